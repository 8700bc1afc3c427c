// The kill, steal, charm and necromancy errands: what their offers measure,
// what they pay and how the player recognises what he is after. The quests
// themselves are the classes of adventure.h; these are the pieces that
// stand on their own.
#pragma once

struct CHAR_DATA;
struct OBJ_DATA;

// What one completed errand asks quest_reward to pay.
struct QuestPay {
    int qp = 0;
    int gold = 0;
    int practices = 0;
    int experience = 0;
};

// rating: the base experience recorded with the quest.
QuestPay kill_pay(int rating);
// flags: the quest's (bow and greet bits); the multiplier grows for a
// carrier ten levels above the player and again for an object without blood.
QuestPay steal_pay(int flags, int carrier_level, int player_level, bool bloodless);
// c: the base experience of the master against the pet.
QuestPay charm_pay(int flags, int c);
// timer: the ticks the corpse has left.
QuestPay necromancy_pay(int rating, int timer);

// How hard the mobile is to rob, or to tame for the player at this questor.
int steal_difficulty(CHAR_DATA* player, CHAR_DATA* mobile);
int charm_difficulty(CHAR_DATA* player, CHAR_DATA* questor, CHAR_DATA* mobile);

// The first object from first on in the mobile's carried list that may be
// asked for: not worn, of a kind that may change hands, loaded on this
// mobile's prototype by the resets, and worth something.
OBJ_DATA* find_steal_item(CHAR_DATA* mobile, OBJ_DATA* first);

// One of the four recognition lines (variant 0..3) for what the questor of
// the vnum told the player about; nothing when that prototype is gone.
void recognize_char(CHAR_DATA* player, int questor_vnum, CHAR_DATA* ch, int variant);
void recognize_obj(CHAR_DATA* player, int questor_vnum, OBJ_DATA* obj, int variant);

// The phrase tables, for the check of their copies.
struct QuestPhraseTable {
    const char* name;
    const char* const* rows;
    int count;
    bool where; // each row starts with a case letter for the area's name
};
const QuestPhraseTable* quest_phrase_tables(int& count);
