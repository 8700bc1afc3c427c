// Moving objects and coins between rooms, containers and characters:
// taking, dropping, putting, giving, sending and looting corpses.
#pragma once

struct CHAR_DATA;
struct OBJ_DATA;
struct OBJ_INDEX_DATA;

// Flags of OBJ_DATA::drop, OBJ_DATA::take_off and drop_check.
constexpr int DROP_FORCED = 0x1;
constexpr int DROP_SILENT = 0x2;
constexpr int DROP_ANNOUNCE_VANISHING = 0x4;
constexpr int DROP_IN_ARENA_FIGHT = 0x8;  // drop_check and drop: allowed during a duel or battle
constexpr int TAKE_OFF_WEARER_ONLY = 0x8; // take_off: the message goes to the wearer alone

// Null when the taker may take the object (out of the container, or off the
// floor or out of someone's hands when container is null), else the act()
// format of the refusal: the taker's own form, or the form told to someone
// else.
const char* can_get_obj(CHAR_DATA* taker, OBJ_DATA* obj, OBJ_DATA* container, bool first_person);
bool corpse_access(CHAR_DATA* ch, OBJ_DATA* corpse);
// One line naming the attack type (1..43) and its damage kind; nothing for
// other types.
void print_attack_type(CHAR_DATA* ch, int type);
// Objects a thief never takes: nodrop, visdeath or nosteal.
bool obj_not_stealable(OBJ_DATA* obj);
// Destroys the object for a reward in silver; false, after telling why,
// when the gods will not have it.
bool sacrifice_obj(CHAR_DATA* ch, OBJ_DATA* obj);
// The number-th object prototype, in index order, that the lore command
// recalls by the name; null when there is none.
OBJ_INDEX_DATA* lore_prototype(const char* name, int number);
// The character takes the object, telling it why not when it may not.
bool take_obj(CHAR_DATA* ch, OBJ_DATA* obj, OBJ_DATA* container);
// Whether the carrier may let go of the object; tells it why not.
bool drop_check(OBJ_DATA* obj, int flags);
bool put_obj(CHAR_DATA* ch, OBJ_DATA* obj, OBJ_DATA* container);
// The give command (send false) and the send spell (send true).
bool give_or_send(CHAR_DATA* ch, char* argument, bool send);
bool give_obj(CHAR_DATA* giver, OBJ_DATA* obj, CHAR_DATA* receiver, bool send);
bool give_money(CHAR_DATA* giver, CHAR_DATA* receiver, int gold, int silver, bool send);
// The killer takes what its looting settings ask from the corpse.
void autoloot_corpse(CHAR_DATA* killer, OBJ_DATA* corpse);
// Destroys every money object of the list that starts at first, adding its
// coins to gold and silver.
void merge_coins(OBJ_DATA* first, int& gold, int& silver);

// Shared by the commands.

// Coins weigh gold / 5 + silver / 20.
int coin_weight(int gold, int silver);
// The amounts of a drop, put or give: "all" (TargetSpec::ALL) becomes all the
// coins of that kind carried; false after telling ch why they will not do.
bool coin_amounts_valid(CHAR_DATA* ch, int& gold, int& silver);
// The container the word names (in the case given), the character's own
// objects first, then the room's; null after telling ch why there is none
// to use.
OBJ_DATA* find_container(CHAR_DATA* ch, char* word, char case_letter);
// The prototype's own text for the action (OBJ_MSG_*): its text when it has
// one, null when it was given empty (no message at all), else fallback.
const char* object_message(const OBJ_DATA* obj, int which, const char* fallback);
