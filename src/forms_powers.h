// What a lycanthrope does with its animal bodies and its illusions: the
// natural abilities, the shell, the pack, and the hooks by which combat,
// movement and looking are deceived.
#pragma once

struct CHAR_DATA;
struct ROOM_INDEX_DATA;

// Options of the ability preamble.
constexpr int ABILITY_AIRBORNE = 0x1;   // must fly, not under water
constexpr int ABILITY_OPEN_SKY = 0x2;   // not indoors
constexpr int ABILITY_NOT_SELF = 0x4;
constexpr int ABILITY_NEEDS_VICTIM = 0x8;
constexpr int ABILITY_SEARCH_AREA = 0x10; // swoop: look for the victim from the air

// The common start of a natural ability: the skill's percentage in
// `percent`, the victim found (or the opponent) in `victim`, the energy
// paid. True when a victim exists and may be attacked, or when none is
// needed.
bool form_ability_preamble(CHAR_DATA* ch, char* argument, int sn, int& percent, int options, int cost,
                           CHAR_DATA*& victim);

// The first thing of the area that fits the description, seen from the air:
// a character, then an object, then the room's name; its room, or null.
// With `tell` the searcher is told what it found, or that nothing was;
// `found` is the character, if any.
ROOM_INDEX_DATA* find_from_the_air(CHAR_DATA* ch, const char* description, CHAR_DATA** found, bool tell = true);

// Whether the victim's shell takes the attack (a skill, or a blow's attack
// number from 1000).
bool shell_absorbs(CHAR_DATA* attacker, CHAR_DATA* victim, int sn);
// A lycanthrope's venom glands poison its natural weapons.
void venom_glands(CHAR_DATA* ch);
// A lycanthrope leader takes a mobile of its form's race into its pack.
void pack_add(CHAR_DATA* leader, CHAR_DATA* follower);
// Whether the leader leads no more than `limit` mobiles of its group yet.
bool pack_has_room(CHAR_DATA* leader, int limit);

// The illusions' hooks.
// The blow falls on the victim's double; true when it did.
bool double_takes_blow(CHAR_DATA* attacker, CHAR_DATA* victim, int blow_flags);
// Whether the blow passes through a lycanthrope's ephemeral body.
bool ephemerality_evades(CHAR_DATA* attacker, CHAR_DATA* victim);
// Whether an entangled character spends its move trying to get free.
bool web_hinders_move(CHAR_DATA* ch);
// The health percentage others see: false wounds distort it.
int shown_health_percent(CHAR_DATA* ch);
// Whether the caster may make one more illusory creature.
bool illusion_allowed(CHAR_DATA* caster, int cast_flags);
// A prototype is going: the illusions forget it if it was theirs.
void illusion_prototype_gone(const void* proto);
