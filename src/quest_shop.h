// The quest-point shop of the questmasters: trains, inscribed magic items, a
// full restoration, and oaths that change the ethos or the PK status.
#pragma once

struct CHAR_DATA;

// The rows of the shop, in the order they are listed and tried.
struct QUEST_SHOP_ROW {
    const char* keyword;       // alternatives: "trains|тренировки"
    const char* text;          // the line of the list
    int price;                 // fixed; 0: the price function's answer
    int char_class;            // 0: for every class
    int vnum;                  // the object given; 0: the action runs
    bool (*buy)(CHAR_DATA* ch, CHAR_DATA* questmaster);
    int (*price_of)(CHAR_DATA* ch);
};
constexpr int QUEST_SHOP_ROWS = 13;
extern const QUEST_SHOP_ROW quest_shop_table[QUEST_SHOP_ROWS];

// What the row costs the player; negative: not offered to him.
int quest_shop_price(CHAR_DATA* ch, const QUEST_SHOP_ROW& row);

// The "quest list" and "quest buy" sub-commands.
void quest_shop_list(CHAR_DATA* ch);
void quest_buy(CHAR_DATA* ch, char* argument);

// Makes the object at the player's level with his name inscribed, and the
// questmaster hands it over; false when there is no such object.
bool quest_shop_give_item(CHAR_DATA* ch, CHAR_DATA* questmaster, int vnum);
// The questmaster says the text to the room; its act codes name the player
// as $N.
void questmaster_say(CHAR_DATA* questmaster, CHAR_DATA* ch, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// An ethos or PK change costs base times the class count, once in three
// whole days; the first change is free (0); -1 while the days run.
int ethos_change_price(CHAR_DATA* ch, int base);
