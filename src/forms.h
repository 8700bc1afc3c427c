// Shape-shifting: the animal forms a lycanthrope takes, the switch that
// decides whether code sees a player's form or his own self, and the change
// of body itself.
#pragma once

struct CHAR_DATA;
struct MOB_INDEX_DATA;

bool form_view_get();
// Sets the form view and returns the previous value.
bool form_view_swap(bool on);
void form_view_set(bool on);
// Sets the form view for its lifetime and puts the old value back on every
// exit; off, players are seen as their own selves, not their forms.
class FormViewScope {
public:
    explicit FormViewScope(bool on) : previous_(form_view_swap(on)) {}
    ~FormViewScope() { form_view_set(previous_); }
    FormViewScope(const FormViewScope&) = delete;
    FormViewScope& operator=(const FormViewScope&) = delete;

private:
    bool previous_;
};

constexpr int FORM_COUNT = 26;
// Row n takes its body from the mobile prototype of vnum FORM_FIRST_VNUM + n.
constexpr int FORM_FIRST_VNUM = 19;
constexpr int FORM_LAST_VNUM = FORM_FIRST_VNUM + FORM_COUNT - 1;
// Resistances to damage kinds 1..22, kind k at index k - 1.
constexpr int FORM_RESISTS = 22;
constexpr int FORM_MAX_EXTRA_SKILLS = 20;
constexpr int FORM_SKILL_SLOTS = 418; // one allowed byte per skill number

// Side effects of a form's alternative attack.
constexpr int FORM_ATTACK_VAMPIRIC = 0x1;
constexpr int FORM_ATTACK_MANA = 0x2;
constexpr int FORM_ATTACK_SHOCK = 0x4;
constexpr int FORM_ATTACK_POISON = 0x8;
constexpr int FORM_ATTACK_CRITICAL = 0x10;
constexpr int FORM_ATTACK_EYE_BURN = 0x20;
constexpr int FORM_ATTACK_BLIND = 0x40;
constexpr int FORM_ATTACK_FROST = 0x80;
constexpr int FORM_ATTACK_VENOM_BLIND = 0x100;
constexpr int FORM_ATTACK_PAIN_POINT = 0x200;

// The transformation affect: its first record carries the target row
// (-1: the own body), the second the size change, the third the bit.
constexpr int APPLY_FORM_TARGET = 29;
constexpr int APPLY_FORM_SIZE = 27;
constexpr int MORPH_AFFECT_KIND = 0x1000;

// One animal form. Skill numbers are held through their gsn variables,
// which are numbered at boot.
struct TRANSMUTTER_FORM {
    const char* name;     // English
    const char* rus_name;
    const char* description;
    MOB_INDEX_DATA* prototype; // linked at boot
    int* form_skill;           // mastery of the form
    int stats[5];              // Str Int Wis Dex Con
    double hitroll, armor, saves, hit, mana, move;
    int* extra_skills[FORM_MAX_EXTRA_SKILLS + 1]; // null-ended
    int* attack;                                  // the alternative attack; null none
    double attack_factor;                         // its damage is level x factor
    int eye_chance;                               // percent; 0 none
    const char* attack_messages[3];               // attacker, room, victim
    int attack_extras;                            // FORM_ATTACK_*
    unsigned char allowed[FORM_SKILL_SLOTS];      // computed at boot
    int resist[FORM_RESISTS];
};

// The 26 forms in table order.
extern TRANSMUTTER_FORM transmutter_forms[FORM_COUNT];

// Links every row to its prototype and computes the allowed skills; a
// missing prototype ends the process.
void boot_transmutter_forms();

// The row of a player whose body is a form's; null for anyone else.
const TRANSMUTTER_FORM* get_char_form(CHAR_DATA* ch);
// The first row whose English or Russian name the text begins; null for an
// empty text.
const TRANSMUTTER_FORM* form_by_name(CHAR_DATA* ch, const char* text);
// The row of the prototype vnum 19..44; null otherwise.
const TRANSMUTTER_FORM* form_by_vnum(int vnum);
// The percentage of a skill learned at `learned` for a player in a form.
int form_skill_percent(CHAR_DATA* ch, int sn, int learned);
// The name of a shape-shifted player's form in the language; "" for anyone
// else.
const char* form_name(CHAR_DATA* ch, bool russian);
// The information page of `morph`: the named row, else the character's own
// form.
void show_form_information(CHAR_DATA* ch, const char* name);

// The change of body. Loading a player only sets the link (the character is
// in no room yet).
void enter_form(CHAR_DATA* ch, const TRANSMUTTER_FORM* form);
void leave_form(CHAR_DATA* ch);
// A player dying in a form gets its own body back, all steps at once.
void lycanthrope_death(CHAR_DATA* ch);
