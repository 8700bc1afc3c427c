// The one door of every point of damage, its messages and the per-fight
// statistics of players who asked for them.
#pragma once

#include <string>

struct CHAR_DATA;
struct OBJ_DATA;

// deal_damage flags.
constexpr int DAMAGE_MESSAGES = 0x1;
constexpr int DAMAGE_SECOND_HAND = 0x2;   // the weapon is the one in the second hand
constexpr int DAMAGE_SPELL = 0x4;         // a spell's: its texts are spellspam
constexpr int DAMAGE_STIRRUP = 0x8;       // a mounted blow from the stirrups
constexpr int DAMAGE_RAW = 0x10;          // no multiplier, protections, guards or shields
constexpr int DAMAGE_VORPAL = 0x20;
constexpr int DAMAGE_SECONDARY = 0x80;    // weapon effects, a reflected part
constexpr int DAMAGE_SKILL_ATTACK = 0x100;
constexpr int DAMAGE_NO_ENGAGE = 0x200;

// Plain blows are numbered 1000 + attack type.
constexpr int PLAIN_BLOW = 1000;

// sn: a skill 1..417, PLAIN_BLOW + attack type, or -1; kind: the damage
// kind; bash_stage 0, or 1..3 from bash. True when damage was dealt. The
// victim may be gone afterwards: test is_dead_or_invalid.
bool deal_damage(CHAR_DATA* ch, CHAR_DATA* victim, int dam, int sn, int kind, int flags, int bash_stage);
// Clears suspicious and raises the daze to at least the pulses.
int set_daze(CHAR_DATA* ch, int pulses);
// The attacker's level multiplier of its damage.
double damage_level_multiplier(int level);

// Names the damage of its lifetime that no skill names: by a character or
// not, a declinable noun (inserted as text) and its gender. Nested scopes
// give back the values they found.
class DamageMessageScope {
public:
    DamageMessageScope(bool by_char, const char* noun, int noun_sex);
    ~DamageMessageScope();
    DamageMessageScope(const DamageMessageScope&) = delete;
    DamageMessageScope& operator=(const DamageMessageScope&) = delete;

    static void set_noun(const char* noun);
    static void set_noun_sex(int sex);
    static void set_by_char(bool by_char);
    static bool by_char();
    static const std::string& noun(); // empty: none
    static int noun_sex();

private:
    bool saved_by_char_;
    std::string saved_noun_;
    int saved_sex_;
};

// One deal_damage call's messages. recipient: 0 the room, 1 the attacker,
// 2 the victim. Each text is built once per viewer kind (0 plain, 1 with
// absdamage).
struct DamageMessage {
    int recipient = 0;
    int dam = 0;
    int sn = 0;
    CHAR_DATA* ch = nullptr;
    CHAR_DATA* victim = nullptr;
    bool immune = false;
    bool same_room = true;
    bool ranged = false;             // throwing, the weapon trap, a bow
    bool ranged_or_backstab = false;
    bool trap_from_other_room = false;
    OBJ_DATA* weapon = nullptr;      // the weapon shown; a bow's arrow
    std::string text[2];
    bool built[2] = {false, false};
    // The damage noun, found once per message: nominative and dative ready
    // to splice into a format, and its gender.
    bool noun_found = false;
    std::string noun_nominative;
    std::string noun_dative;
    int noun_gender = 1;
};
// The builder of act_per_recipient for the damage texts.
const char* Dam_message(CHAR_DATA* recipient, void* context);
// The room's, the attacker's and the victim's texts with the filter bits.
void show_damage_messages(DamageMessage& message, int filters);
// One statistics line: prefix, damage, the source and the other's name.
void show_damage_line(CHAR_DATA* viewer, CHAR_DATA* other, int dam, int sn, const char* prefix);

// Per-fight statistics of players with the math option; others are not counted.
void reset_fight_stats(CHAR_DATA* player);
void show_damage_stats(CHAR_DATA* player);
enum class DamageSource { weapon, spell, skill };
void fight_stats_add_damage(CHAR_DATA* attacker, CHAR_DATA* victim, int dam, DamageSource source);
// A blow attempted: a weapon hit or a skill action; a missed one is counted too.
void fight_stats_add_attempt(CHAR_DATA* player, bool skill_action, bool missed);
void fight_stats_add_casts(CHAR_DATA* player, int change);
