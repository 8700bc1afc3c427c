// Neutral bodies of the personal quests until each is written.
#include "adventure.h"

#include "db.h"
#include "service_standins.h"

// ---------------------------------------------------------------------------
// The record and its kinds

QUEST_DATA::~QUEST_DATA() = default;
bool QUEST_DATA::on_kill(CHAR_DATA*, CHAR_DATA*, CHAR_DATA*) { return false; }
int QUEST_DATA::check_mine_search(CHAR_DATA*, ROOM_INDEX_DATA*) { return 0; }
void QUEST_DATA::check_mine_lode(CHAR_DATA*, ROOM_INDEX_DATA*, ROOM_INDEX_DATA*) {}
void QUEST_DATA::on_look_obj(CHAR_DATA*, OBJ_DATA*) {}
void QUEST_DATA::on_look_char(CHAR_DATA*, CHAR_DATA*) {}
void QUEST_DATA::on_yell(CHAR_DATA*, const char*) {}
int QUEST_DATA::on_give(CHAR_DATA*, OBJ_DATA*, CHAR_DATA*) { return 0; }
void QUEST_DATA::on_obj_taken(CHAR_DATA*, OBJ_DATA*, CHAR_DATA*) {}
void QUEST_DATA::on_pet_brought(CHAR_DATA*, CHAR_DATA*) {}
bool QUEST_DATA::on_spell(CHAR_DATA*, CHAR_DATA*, int, uint64_t, bool) { return false; }
void QUEST_DATA::on_obj_destroyed(OBJ_DATA*) {}
void QUEST_DATA::on_char_extracted(CHAR_DATA*) {}
void QUEST_DATA::on_end() {}
void QUEST_DATA::init(CHAR_DATA*, CHAR_DATA*) {}

// ---------------------------------------------------------------------------
// The framework

int64_t quest_epoch = 0;
void quest_set_epoch() { note_boot_step("quest_epoch_init"); }

const char* quest_kind_name(int) { return "unknown quest type"; }
QUEST_DATA* quest_create(int) { return nullptr; }
bool quest_was_given(CHAR_DATA*, int, int) { return false; }
int quest_count_completed(const QuestList&) { return 0; }
int quest_count_active(const QuestList&) { return 0; }
void quest_list_clear(QuestList& list) { list.clear(); }
bool is_quest_target(CHAR_DATA*, CHAR_DATA*) { return false; }
void quest_list_stat(CHAR_DATA*, const QuestList&) {}

void quest_block_write(FILE*, const QuestList&) {}
void quest_block_read(FILE*, QuestList&) {}
int64_t quest_read_number(FILE*) { return 0; }
void quest_skip_line(FILE*) {}

void quest_update() {}

void quest_scan(const std::function<bool(CHAR_DATA*)>&) {}
CHAR_DATA* quest_offer_cursor() { return nullptr; }
bool quest_candidate_add(CHAR_DATA*, int&) { return false; }
CHAR_DATA* quest_candidate_pick(int) { return nullptr; }
CHAR_DATA* quest_forced_target = nullptr;
bool quest_target_suitable(CHAR_DATA*, CHAR_DATA*) { return false; }
bool quest_offer_allowed(CHAR_DATA*, CHAR_DATA*, int, int, int) { return false; }
void quest_offer_wait(CHAR_DATA*, bool) {}

bool (*quest_on_kill_answer)(CHAR_DATA*, CHAR_DATA*) = nullptr;
bool quest_on_kill(CHAR_DATA* killer, CHAR_DATA* victim)
{
    return quest_on_kill_answer && quest_on_kill_answer(killer, victim);
}
void quest_on_look_char(CHAR_DATA*, CHAR_DATA*) {}
void quest_on_look_obj(CHAR_DATA*, OBJ_DATA*) {}
bool quest_on_give(CHAR_DATA*, OBJ_DATA*, CHAR_DATA*) { return true; }
void quest_on_yell(CHAR_DATA*, const char*) {}
void quest_on_spell(CHAR_DATA*, CHAR_DATA*, int, uint64_t, bool) {}
void quest_on_obj_taken(CHAR_DATA*, OBJ_DATA*, CHAR_DATA*) {}
void quest_on_obj_destroyed(OBJ_DATA*) {}
void quest_on_char_extracted(CHAR_DATA*) {}
void quest_pet_greets(CHAR_DATA*, CHAR_DATA*) {}
