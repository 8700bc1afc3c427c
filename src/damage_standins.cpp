// Neutral bodies of the damage and death code while it is being written.
#include "fight_damage.h"
#include "fight_death.h"
#include "mem.h"
#include "service_standins.h"

// Messages and statistics.
DamageMessageScope::DamageMessageScope(bool, const char*, int) : saved_by_char_(true), saved_sex_(1) {}
DamageMessageScope::~DamageMessageScope() {}
// The noun is dropped, so noun() stays empty whatever is set here.
void DamageMessageScope::set_noun(const char*) {}
void DamageMessageScope::set_noun_sex(int) {}
void DamageMessageScope::set_by_char(bool) {}
// True even after set_by_char(false), which keeps nothing.
bool DamageMessageScope::by_char() { return true; }
const std::string& DamageMessageScope::noun()
{
    // Static because the function returns a reference: an ordinary local string would be gone
    // before the caller could read it.
    static const std::string none;
    return none;
}
int DamageMessageScope::noun_sex() { return 1; }
const char* Dam_message(CHAR_DATA*, void*) { return nullptr; }
void show_damage_messages(DamageMessage&, int) {}
void show_damage_line(CHAR_DATA*, CHAR_DATA*, int, int, const char*) {}
void reset_fight_stats(CHAR_DATA*) {}
void show_damage_stats(CHAR_DATA*) {}
void fight_stats_add_damage(CHAR_DATA*, CHAR_DATA*, int, DamageSource) {}
void fight_stats_add_attempt(CHAR_DATA*, bool, bool) {}
void fight_stats_add_casts(CHAR_DATA*, int) {}

// Death.
void (*raw_kill_answer)(CHAR_DATA*, CHAR_DATA*) = nullptr;
// Does nothing to the victim itself: both characters go to raw_kill_answer when one is set, the
// third argument is left unwritten and the result is null either way.
OBJ_DATA* raw_kill(CHAR_DATA* killer, CHAR_DATA* victim, CHAR_DATA**)
{
    if (raw_kill_answer)
        raw_kill_answer(killer, victim);
    return nullptr;
}
void raw_kill_keep_inventory(CHAR_DATA*) {}
void death_cry(CHAR_DATA*, CHAR_DATA*, bool) {}
OBJ_DATA* make_body_part(CHAR_DATA*, int) { return nullptr; }
void murder_style(CHAR_DATA*, CHAR_DATA*) {}

// Corpses.
OBJ_DATA* make_corpse(CHAR_DATA*, CHAR_DATA*, int) { return nullptr; }
void fighter_status_line(CHAR_DATA*, std::string&) {}

// Experience.
int kill_experience(CHAR_DATA*, CHAR_DATA*) { return 0; }
int base_experience(CHAR_DATA*, CHAR_DATA*) { return 0; }
int experience_share(CHAR_DATA*, CHAR_DATA*, int) { return 0; }
// Gives -2 for every pair and leaves the bool behind the pointer unwritten, so a caller must set
// it before reading it.
int share_kill_experience(CHAR_DATA*, CHAR_DATA*, bool*) { return -2; }
