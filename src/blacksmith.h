// The smith's and the identifier's paid services, and who may use the
// objects the smith marked for player killers.
#pragma once

struct CHAR_DATA;
struct OBJ_DATA;

// A smith's service: what the player types, what the list shows, the price
// in quest points (-1: the object's level x 5), what it adds to the
// object's level, which objects it is offered for, the room's two messages
// (smith, object, customer) and the work itself. The work answers the
// smith's text of success, or null when it refused (and told why).
struct BlacksmithOption {
    const char* keyword;
    const char* description;
    int price;
    int level_increase;
    int kind;
    const char* room_message;
    const char* second_room_message;
    const char* (*handler)(CHAR_DATA* customer, CHAR_DATA* smith, OBJ_DATA* obj);
};

constexpr int BLACKSMITH_OPTION_COUNT = 11;
// The services in list order, ended by a row with a null keyword.
extern const BlacksmithOption blacksmith_options[BLACKSMITH_OPTION_COUNT + 1];

// The price paid with the discount divisor (1, 2 or 5); prices below 6 are
// never divided, and a divided one is at least 5.
int blacksmith_price(int price, OBJ_DATA* obj, int divisor);
// Whether a service of the kind (1..11) is offered for the object; every
// service is offered when there is none.
bool blacksmith_applicable(CHAR_DATA* customer, OBJ_DATA* obj, int kind);

const char* blacksmith_vamp(CHAR_DATA* customer, CHAR_DATA* smith, OBJ_DATA* obj);
const char* blacksmith_togganti(CHAR_DATA* customer, CHAR_DATA* smith, OBJ_DATA* obj);
const char* blacksmith_remoanti(CHAR_DATA* customer, CHAR_DATA* smith, OBJ_DATA* obj);
const char* blacksmith_nodrop(CHAR_DATA* customer, CHAR_DATA* smith, OBJ_DATA* obj);
const char* blacksmith_noremove(CHAR_DATA* customer, CHAR_DATA* smith, OBJ_DATA* obj);
const char* blacksmith_nouncurse(CHAR_DATA* customer, CHAR_DATA* smith, OBJ_DATA* obj);
const char* blacksmith_uncurse(CHAR_DATA* customer, CHAR_DATA* smith, OBJ_DATA* obj);
const char* blacksmith_burnproof(CHAR_DATA* customer, CHAR_DATA* smith, OBJ_DATA* obj);
const char* blacksmith_sharp(CHAR_DATA* customer, CHAR_DATA* smith, OBJ_DATA* obj);
const char* blacksmith_rust(CHAR_DATA* customer, CHAR_DATA* smith, OBJ_DATA* obj);
const char* blacksmith_remnoput(CHAR_DATA* customer, CHAR_DATA* smith, OBJ_DATA* obj);

// Whether the object's carrier (a pet judged by its owner) may use an object
// marked pk or red_pk.
bool pk_object_usable(OBJ_DATA* obj);
