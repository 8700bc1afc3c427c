// Death: the credited killer, experience, the death cry and the corpse.
#pragma once

#include <string>

struct CHAR_DATA;
struct OBJ_DATA;

// The victim's death; returns the corpse (null: none, or a game took the
// death over) and stores the credited killer, who loots, in looter_out.
OBJ_DATA* raw_kill(CHAR_DATA* killer, CHAR_DATA* victim, CHAR_DATA** looter_out);
// Who is credited with the kill (and loots): a servant's master, else the
// strongest player fighting the victim when the killer earns nothing itself.
CHAR_DATA* credited_killer(CHAR_DATA* killer, CHAR_DATA* victim);
// A death without a killer that leaves the victim its carried objects.
void raw_kill_keep_inventory(CHAR_DATA* ch);
// Set while such a death runs: the corpse takes nothing from the victim.
extern bool death_keeps_inventory;
void death_cry(CHAR_DATA* killer, CHAR_DATA* victim, bool force_part);
OBJ_DATA* make_body_part(CHAR_DATA* victim, int vnum);
// What tells the character from every other in remains and quests: a
// player's id, a mobile's number (mobiles carry no id).
int instance_id(CHAR_DATA* ch);
void murder_style(CHAR_DATA* killer, CHAR_DATA* victim);

// loot_level: -1 no corpse (carried objects destroyed), -2 objects not
// bound, otherwise bound to the killer with that level.
OBJ_DATA* make_corpse(CHAR_DATA* killer, CHAR_DATA* victim, int loot_level);
// The trophy's status line of one fighter.
void fighter_status_line(CHAR_DATA* ch, std::string& buffer);

int kill_experience(CHAR_DATA* ch, CHAR_DATA* victim);
int base_experience(CHAR_DATA* ch, CHAR_DATA* victim);
int experience_share(CHAR_DATA* member, CHAR_DATA* victim, int group_level);
// The credited killer's group shares the kill; returns the loot level for
// make_corpse and sets force_part when the kill completes a personal quest.
// The killer is the one who dealt the death (a pet, or the credited killer
// itself): the quests and a credited killer away from the body ask it.
int share_kill_experience(CHAR_DATA* killer, CHAR_DATA* credited, CHAR_DATA* victim, bool* force_part);

// A prototype's text with the one "%s" replaced by the name; every other
// "%" stays as it is (world texts are never formats).
std::string fill_name(const char* text, const char* name);
