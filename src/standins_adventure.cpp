// Neutral bodies of the personal quests until each is written.
#include "adventure.h"

#include "db.h"
#include "service_standins.h"

// ---------------------------------------------------------------------------
// The record and its kinds

bool QUEST_KILL_DATA::save(FILE*) const { return true; }
// Returns false without reading a byte, so the stream stays where the caller left it. It does not
// mirror save, which reports true having written nothing: a true from save is no sign that a
// record exists to be read back.
bool QUEST_KILL_DATA::read(FILE*) { return false; }
// Appends nothing and does not clear the string, so text already in it survives.
void QUEST_KILL_DATA::describe(String&) const {}
void QUEST_KILL_DATA::offer(CHAR_DATA*, CHAR_DATA*, int) {}
bool QUEST_KILL_DATA::on_kill(CHAR_DATA*, CHAR_DATA*, CHAR_DATA*) { return false; }
void QUEST_KILL_DATA::on_look_char(CHAR_DATA*, CHAR_DATA*) {}
// The object is neither moved nor destroyed here; the answer is 0 whatever was given.
int QUEST_KILL_DATA::on_give(CHAR_DATA*, OBJ_DATA*, CHAR_DATA*) { return 0; }
void QUEST_KILL_DATA::stat(CHAR_DATA*) const {}
void QUEST_KILL_DATA::on_char_extracted(CHAR_DATA*) {}

// True means that no write was attempted, so it is returned even for a null stream.
bool QUEST_STEAL_DATA::save(FILE*) const { return true; }
bool QUEST_STEAL_DATA::read(FILE*) { return false; }
void QUEST_STEAL_DATA::describe(String&) const {}
void QUEST_STEAL_DATA::offer(CHAR_DATA*, CHAR_DATA*, int) {}
void QUEST_STEAL_DATA::on_look_obj(CHAR_DATA*, OBJ_DATA*) {}
void QUEST_STEAL_DATA::on_look_char(CHAR_DATA*, CHAR_DATA*) {}
int QUEST_STEAL_DATA::on_give(CHAR_DATA*, OBJ_DATA*, CHAR_DATA*) { return 0; }
void QUEST_STEAL_DATA::on_obj_taken(CHAR_DATA*, OBJ_DATA*, CHAR_DATA*) {}
void QUEST_STEAL_DATA::stat(CHAR_DATA*) const {}

bool QUEST_CHARM_DATA::save(FILE*) const { return true; }
bool QUEST_CHARM_DATA::read(FILE*) { return false; }
void QUEST_CHARM_DATA::describe(String&) const {}
void QUEST_CHARM_DATA::offer(CHAR_DATA*, CHAR_DATA*, int) {}
void QUEST_CHARM_DATA::on_look_char(CHAR_DATA*, CHAR_DATA*) {}
// The pet is not looked at, so bringing one changes neither the quest nor the characters.
void QUEST_CHARM_DATA::on_pet_brought(CHAR_DATA*, CHAR_DATA*) {}
void QUEST_CHARM_DATA::stat(CHAR_DATA*) const {}

bool QUEST_NECROMANCY_DATA::save(FILE*) const { return true; }
bool QUEST_NECROMANCY_DATA::read(FILE*) { return false; }
void QUEST_NECROMANCY_DATA::describe(String&) const {}
void QUEST_NECROMANCY_DATA::offer(CHAR_DATA*, CHAR_DATA*, int) {}
// The killing leaves no mark on the record, and false comes back whoever died.
bool QUEST_NECROMANCY_DATA::on_kill(CHAR_DATA*, CHAR_DATA*, CHAR_DATA*) { return false; }
void QUEST_NECROMANCY_DATA::on_look_obj(CHAR_DATA*, OBJ_DATA*) {}
void QUEST_NECROMANCY_DATA::on_look_char(CHAR_DATA*, CHAR_DATA*) {}
int QUEST_NECROMANCY_DATA::on_give(CHAR_DATA*, OBJ_DATA*, CHAR_DATA*) { return 0; }
void QUEST_NECROMANCY_DATA::stat(CHAR_DATA*) const {}

