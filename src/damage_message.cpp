/*
 * Puts a blow into words for the victim, the attacker and the onlookers. show_damage_messages
 * sends each group its own version and passes Dam_message as a callback, which writes the text
 * when a reader needs it. The noun comes from the current DamageMessageScope, the skill table or
 * the attack table, and the verb from one of two damage tables, depending on the reader's
 * settings. The scope is shared state of this file, so it must be set before the messages are
 * shown. Finished texts are kept in the DamageMessage and reused for readers of the same kind.
 */
#include "damage_message.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "act.h"
#include "character.h"
#include "comm.h"
#include "fight_damage.h"
#include "grammar.h"
#include "mem.h"
#include "skills.h"
#include "tables.h"
#include "util.h"
#include "wear.h"

// clang-format off
const DamageWord relative_damage_words[RELATIVE_DAMAGE_WORDS] = {
    {0, "промахивается мимо", "промахиваются мимо"}, // 0
    {2, "чуть царапает", "чуть царапают"}, // 1
    {4, "слегка царапает", "слегка царапают"}, // 2
    {7, "царапает", "царапают"}, // 3
    {10, "слегка задевает", "слегка задевают"}, // 4
    {20, "задевает", "задевают"}, // 5
    {30, "сильно задевает", "сильно задевают"}, // 6
    {40, "чуть ранит", "чуть ранят"}, // 7
    {50, "немного ранит", "немного ранят"}, // 8
    {70, "ранит", "ранят"}, // 9
    {100, "сильно ранит", "сильно ранят"}, // 10
    {140, "тяжело ранит", "тяжело ранят"}, // 11
    {200, "КАЛЕЧИТ", "КАЛЕЧАТ"}, // 12
    {270, "СИЛЬНО КАЛЕЧИТ", "СИЛЬНО КАЛЕЧАТ"}, // 13
    {400, "*** УВЕЧИТ ***", "*** УВЕЧАТ ***"}, // 14
    {600, "****** УРОДУЕТ ******", "****** УРОДУЮТ ******"}, // 15
    {1000, "=== ОБЕЗОБРАЖИВАЕТ ===", "=== ОБЕЗОБРАЖИВАЮТ ==="}, // 16
    {1600, "==== ПЕРЕМАЛЫВАЕТ ====", "==== ПЕРЕМАЛЫВАЮТ ===="}, // 17
    {2200, ">>> СОКРУШАЕТ <<<", ">>> СОКРУШАЮТ <<<"}, // 18
    {3000, "<*>!<*> РАСЧЛЕНЯЕТ <*>!<*>", "<*>!<*> РАСЧЛЕНЯЮТ <*>!<*>"}, // 19
    {4000, "<*><*><*> СТИРАЕТ В ПОРОШОК <*><*><*>", "<*><*><*> СТИРАЮТ В ПОРОШОК <*><*><*>"}, // 20
    {5300, "(*)!(*)!(*) РАЗДИРАЕТ (*)!(*)!(*)", "(*)!(*)!(*) РАЗДИРАЮТ (*)!(*)!(*)"}, // 21
    {6000, "(<*>)!(<*>) ОПОТРОШАЕТ (<*>)!(<*>)", "(<*>)!(<*>) ОПОТРОШАЮТ (<*>)!(<*>)"}, // 22
    {7000, "(*)!<*>!(*) РАЗРЫВАЕТ (*)!<*>!(*)", "(*)!<*>!(*) РАЗРЫВАЮТ (*)!<*>!(*)"}, // 23
    {8500, "<*>!(*)!(*>> РАЗРЫВАЕТ НА КУСКИ <<*)!(*)!<*>", "<*>!(*)!(*>> РАЗРЫВАЮТ НА КУСКИ <<*)!(*)!<*>"}, // 24
    {10000, "=<*) (*>= ! РАЗРЫВАЕТ В КЛОЧЬЯ ! =<*) (*>=", "=<*) (*>= ! РАЗРЫВАЮТ В КЛОЧЬЯ ! =<*) (*>="}, // 25
};

// Thresholds are the highest damage that still gets the row's words, so 50 points fall under the
// row of 52. They must rise from row to row, because the search takes the first one that fits. The
// comments count the rows, whose number is fixed by the array size.
const DamageWord absolute_damage_words[ABSOLUTE_DAMAGE_WORDS] = {
    {0, "промахивается мимо", "промахиваются мимо"}, // 0
    {4, "чуть царапает", "чуть царапают"}, // 1
    {8, "слегка царапает", "слегка царапают"}, // 2
    {12, "царапает", "царапают"}, // 3
    {16, "слегка задевает", "слегка задевают"}, // 4
    {20, "задевает", "задевают"}, // 5
    {24, "сильно задевает", "сильно задевают"}, // 6
    {28, "чуть ранит", "чуть ранят"}, // 7
    {32, "немного ранит", "немного ранят"}, // 8
    {36, "ранит", "ранят"}, // 9
    {42, "сильно ранит", "сильно ранят"}, // 10
    {52, "тяжело ранит", "тяжело ранят"}, // 11
    {65, "КАЛЕЧИТ", "КАЛЕЧАТ"}, // 12
    {80, "СИЛЬНО КАЛЕЧИТ", "СИЛЬНО КАЛЕЧАТ"}, // 13
    {100, "*** УВЕЧИТ ***", "*** УВЕЧАТ ***"}, // 14
    {130, "****** УРОДУЕТ ******", "****** УРОДУЮТ ******"}, // 15
    {175, "=== ОБЕЗОБРАЖИВАЕТ ===", "=== ОБЕЗОБРАЖИВАЮТ ==="}, // 16
    {250, "==== ПЕРЕМАЛЫВАЕТ ====", "==== ПЕРЕМАЛЫВАЮТ ===="}, // 17
    {325, ">>> СОКРУШАЕТ <<<", ">>> СОКРУШАЮТ <<<"}, // 18
    {400, "<*>!<*> РАСЧЛЕНЯЕТ <*>!<*>", "<*>!<*> РАСЧЛЕНЯЮТ <*>!<*>"}, // 19
    {500, "<*><*><*> СТИРАЕТ В ПОРОШОК <*><*><*>", "<*><*><*> СТИРАЮТ В ПОРОШОК <*><*><*>"}, // 20
    {650, "(*)!(*)!(*) РАЗДИРАЕТ (*)!(*)!(*)", "(*)!(*)!(*) РАЗДИРАЮТ (*)!(*)!(*)"}, // 21
    {800, "(<*>)!(<*>) ОПОТРОШАЕТ (<*>)!(<*>)", "(<*>)!(<*>) ОПОТРОШАЮТ (<*>)!(<*>)"}, // 22
    {1000, "(*)!<*>!(*) РАЗРЫВАЕТ (*)!<*>!(*)", "(*)!<*>!(*) РАЗРЫВАЮТ (*)!<*>!(*)"}, // 23
    {1250, "<*>!(*)!(*>> РАЗРЫВАЕТ НА КУСКИ <<*)!(*)!<*>", "<*>!(*)!(*>> РАЗРЫВАЮТ НА КУСКИ <<*)!(*)!<*>"}, // 24
    {1500, "=<*) (*>= ! РАЗРЫВАЕТ В КЛОЧЬЯ ! =<*) (*>=", "=<*) (*>= ! РАЗРЫВАЮТ В КЛОЧЬЯ ! =<*) (*>="}, // 25
    {30000, "=<*] () [*>= !! РАЗРЫВАЕТ В КЛОЧЬЯ !! =<*] () [*>=", "=<*] () [*>= !! РАЗРЫВАЮТ В КЛОЧЬЯ !! =<*] () [*>="}, // 26
};
// clang-format on

const DamageWord& damage_word(int dam, int max_hit, bool absolute)
{
    const DamageWord* rows = absolute ? absolute_damage_words : relative_damage_words;
    const int count = absolute ? ABSOLUTE_DAMAGE_WORDS : RELATIVE_DAMAGE_WORDS;
    // Widened so that the multiplication by 10000 below cannot overflow: an int would already fail
    // at about 215,000 damage.
    int64_t value = dam;
    if (!absolute) {
        // Without a usable maximum there is no share to compute, so the wound gets the strongest
        // relative words and no division takes place.
        if (max_hit <= 0) {
            value = 10000;
        } else {
            // The share of the maximum in hundredths of a percent. A wound of 50 out of 1000 gives
            // 500, which passes the row of 400 and stops at the row of 600.
            value = int64_t(dam) * 10000 / max_hit;
            // The smallest wound never reads as a miss.
            if (value == 0 && dam > 0)
                value = 1;
            // The cap equals the last relative threshold, so the search below finds a row for any
            // relative damage.
            if (value > 10000)
                value = 10000;
        }
    }
    // Negative damage stops at the first row, like zero, and reads as a miss.
    for (int i = 0; i < count; ++i)
        if (rows[i].threshold >= value)
            return rows[i];
    // Reached only by absolute damage above the last threshold, which keeps the strongest words.
    return rows[count - 1];
}

// ---------------------------------------------------------------------------
// The scope

namespace {

// True means that a character deals the blow and is named in the texts. False leaves the noun
// alone as the cause.
bool scope_by_char = true;
// An empty noun means that none has been set, and find_noun then turns to the tables.
std::string scope_noun;
int scope_noun_sex = 1;

} // namespace

// The old values are copied before the body replaces them, so scopes can be nested and an inner
// one hides the outer one completely. A null noun becomes the empty one.
DamageMessageScope::DamageMessageScope(bool by_char, const char* noun, int noun_sex)
    : saved_by_char_(scope_by_char), saved_noun_(scope_noun), saved_sex_(scope_noun_sex)
{
    scope_by_char = by_char;
    scope_noun = noun ? noun : "";
    scope_noun_sex = noun_sex;
}

// Puts back what the constructor found, including over any setter calls made in between. Scopes
// must therefore end in the reverse order of their creation, as local variables do.
DamageMessageScope::~DamageMessageScope()
{
    scope_by_char = saved_by_char_;
    scope_noun = std::move(saved_noun_);
    scope_noun_sex = saved_sex_;
}

// Changes the values now in force and saves nothing. The change lasts until the next setter or
// until the innermost scope ends.
void DamageMessageScope::set_noun(const char* noun)
{
    scope_noun = noun ? noun : "";
}

void DamageMessageScope::set_noun_sex(int sex)
{
    scope_noun_sex = sex;
}

void DamageMessageScope::set_by_char(bool by_char)
{
    scope_by_char = by_char;
}

bool DamageMessageScope::by_char()
{
    return scope_by_char;
}

// Returns the live string and not a copy, so the reference shows later changes by set_noun or by a
// scope that begins or ends.
const std::string& DamageMessageScope::noun()
{
    return scope_noun;
}

int DamageMessageScope::noun_sex()
{
    return scope_noun_sex;
}

// ---------------------------------------------------------------------------
// The texts

namespace {

// An index into attack_table. It becomes a damage type only after PLAIN_BLOW is added.
constexpr int PUNCH = 17;

// Declared apart from its definition because the attribute belongs on a declaration. It lets the
// compiler check the arguments against the format.
std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text;
    append_vprintf(text, format, args);
    va_end(args);
    return text;
}

// The capital is made before the dollar signs are treated, so it is applied to the noun as
// declined.
std::string declined(const char* pattern, char case_letter, bool capital)
{
    char buffer[GRAM_TEXT_SIZE];
    gram_string(buffer, pattern, case_letter);
    if (capital)
        upper_first(buffer);
    // The noun goes into a format of act codes as plain text: a "$" of its
    // own must not start a code.
    return literal_dollars(buffer);
}

// Used only for the log line. A missing attacker, an empty hand and a weapon without a prototype
// all give 0.
int weapon_vnum(CHAR_DATA* ch, int wear_loc)
{
    OBJ_DATA* obj = ch ? worn_object(ch, wear_loc) : nullptr;
    return obj && obj->prototype ? obj->prototype->vnum : 0;
}

// The first source that has a noun wins: the scope, then the skill, then the type of plain blow. A
// skill with an empty noun falls through to the later tests. Index ranges are tested before the
// tables are read.
void find_noun(DamageMessage& m)
{
    m.noun_found = true;
    const char* pattern = nullptr;
    int gender = 1;
    if (!DamageMessageScope::noun().empty()) {
        pattern = DamageMessageScope::noun().c_str();
        gender = DamageMessageScope::noun_sex();
    } else if (m.sn >= 1 && m.sn <= 417 && skill_table[m.sn].noun && *skill_table[m.sn].noun) {
        pattern = skill_table[m.sn].noun;
        gender = skill_table[m.sn].gender;
    } else if (m.sn >= PLAIN_BLOW && m.sn < PLAIN_BLOW + ATTACK_TYPE_COUNT) {
        pattern = attack_table[m.sn - PLAIN_BLOW].noun;
        gender = attack_table[m.sn - PLAIN_BLOW].gender;
    } else {
        log_bug("Dam_message: bad dt %d, char '%s', victim '%s', weapon1 %d, weapon2 %d.", m.sn,
                m.ch && m.ch->name ? m.ch->name : "", m.victim && m.victim->name ? m.victim->name : "",
                weapon_vnum(m.ch, WEAR_WIELD), weapon_vnum(m.ch, WEAR_SECONDARY));
        pattern = attack_table[PUNCH].noun;
        gender = attack_table[PUNCH].gender;
        // The unknown type is replaced in the message itself, so that the later test for a plain
        // blow in Dam_message treats it as a punch too.
        m.sn = PLAIN_BLOW + PUNCH;
    }
    // The gender later selects from arrays of four words, so anything outside 0 to 3 becomes
    // masculine.
    m.noun_gender = gender >= 0 && gender <= 3 ? gender : 1;
    // Capitalised only when no character is named, since the damage texts then begin with the
    // noun.
    m.noun_nominative = declined(pattern, 'i', !DamageMessageScope::by_char());
    m.noun_dative = declined(pattern, 'd', false);
}

// By gender of the noun: neuter, masculine, feminine, plural.
const char* const your[4] = {"Твоё", "Твой", "Твоя", "Твои"};
// Addressed to the attacker about his own attack. The array after it is for onlookers, about
// someone harmed by himself.
const char* const to_your[4] = {"твоему", "твоему", "твоей", "твоим"};
const char* const to_own[4] = {"своему", "своему", "своей", "своим"};

// A missing reader, a mobile or a player without pcdata gets the relative words.
bool reads_absolute(CHAR_DATA* viewer)
{
    return viewer && viewer->is_pc() && viewer->pcdata && (viewer->pcdata->config & CONFIG_ABSDAMAGE);
}

std::string immune_text(const DamageMessage& m, const char* prefix)
{
    const bool by_char = DamageMessageScope::by_char();
    const bool self = m.ch == m.victim;
    const char* n = m.noun_nominative.c_str();
    const char* d = m.noun_dative.c_str();
    // 2 is the victim, 1 is the attacker and anything else is an onlooker. The same numbers are
    // used in damage_text.
    switch (m.recipient) {
    case 2:
        if (!by_char)
            return printed("%s не может повредить тебе.", n);
        if (self)
            return "К счастью, тебе это не вредит.";
        // The victim of a ranged attack or a backstab is not told who was behind it. Otherwise the
        // attacker's name follows the noun.
        if (m.ranged_or_backstab)
            return printed("%s%s не может повредить тебе.", n, prefix);
        return printed("%s $Cr%s не может повредить тебе.", n, prefix);
    case 1:
        if (!by_char)
            return printed("$N нечувствител$Gьно|ен|ьна|| к %s.", d);
        // Somebody who hits himself is addressed as the victim, so the attacker's version stays
        // empty.
        if (self)
            return "";
        return printed("$N неуязвим$A к %s %s%s!", to_your[m.noun_gender], d, prefix);
    default:
        if (!by_char)
            return printed("$n нечувствител$gьно|ен|ьна|| к %s.", d);
        if (self)
            return printed("$n нечувствител$gьно|ен|ьна|| к %s %s.", to_own[m.noun_gender], d);
        if (m.ranged)
            return printed("$n неуязвим$a к %s%s!", d, prefix);
        return printed("$n неуязвим$a к %s $Cr%s!", d, prefix);
    }
}

std::string damage_text(const DamageMessage& m, const char* prefix, bool absolute)
{
    const bool by_char = DamageMessageScope::by_char();
    const bool self = m.ch == m.victim;
    const DamageWord& row = damage_word(m.dam, m.victim ? m.victim->max_hit : 0, absolute);
    // The verb has to agree with the noun, so plural nouns take the plural column.
    const char* w = m.noun_gender == SEX_PLURAL ? row.plural : row.singular;
    const char* n = m.noun_nominative.c_str();
    // Damage below the victim's level ends with a full stop. At level 30, 29 points get the full
    // stop and 30 points the exclamation mark.
    const char e = m.victim && m.dam < m.victim->level ? '.' : '!';
    // The case of the victim's name: accusative after a wounding verb, genitive after the words
    // for a miss, which end in a preposition that needs it.
    const char k = m.dam != 0 ? 'v' : 'r';
    switch (m.recipient) {
    case 2:
        if (!by_char)
            return printed("%s %s тебя%c", n, w, e);
        if (self)
            return printed("%s %s%s %s тебя%c", your[m.noun_gender], n, prefix, w, e);
        if (m.ranged_or_backstab)
            return printed("%s%s %s тебя%c", n, prefix, w, e);
        return printed("%s $Cr%s %s тебя%c", n, prefix, w, e);
    case 1:
        // The miss ends in a preposition, after which the Russian pronoun takes an extra first
        // letter. Both formats use the same three arguments.
        if (!by_char)
            return printed(m.dam == 0 ? "%s %s н$S%c" : "%s %s $S%c", n, w, e);
        if (self)
            return "";
        return printed("%s %s%s %s $C%c%c", your[m.noun_gender], n, prefix, w, k, e);
    default:
        if (!by_char)
            return printed(m.dam == 0 ? "%s %s $cr%c" : "%s %s $cv%c", n, w, e);
        if (self)
            return printed("%s $cr%s %s {W$s{w%c", n, prefix, w, e);
        if (m.ranged)
            return printed("%s%s %s $c%c%c", n, prefix, w, k, e);
        return printed("%s $Cr%s %s $c%c%c", n, prefix, w, k, e);
    }
}

} // namespace

// The context must be the DamageMessage being shown. The returned pointer belongs to it and stays
// good until that text is built again.
const char* Dam_message(CHAR_DATA* recipient, void* context)
{
    DamageMessage& m = *static_cast<DamageMessage*>(context);
    // Immunity has no amount to measure, so its readers share one text whatever their setting.
    const bool absolute = !m.immune && reads_absolute(recipient);
    const int kind = absolute ? 1 : 0;
    if (m.built[kind])
        return m.text[kind].c_str();
    // Before the prefix, because the lookup may correct the damage type that the prefix is chosen
    // by.
    if (!m.noun_found)
        find_noun(m);

    const char* prefix = "";
    if (DamageMessageScope::by_char()) {
        // A rider striking someone on foot strikes from above, but only with a plain blow whose
        // noun no scope has replaced. This is tested first and so wins over the backstab wording.
        // Both prefixes carry their own leading space.
        if (m.ch && m.ch->mount && m.victim && !m.victim->mount && m.sn >= PLAIN_BLOW &&
            DamageMessageScope::noun().empty())
            prefix = " сверху";
        else if (gsn_backstab > 0 && m.sn == gsn_backstab)
            prefix = " в спину";
    }
    m.text[kind] = m.immune ? immune_text(m, prefix) : damage_text(m, prefix, absolute);
    m.built[kind] = true;
    return m.text[kind].c_str();
}

void show_damage_messages(DamageMessage& message, int filters)
{
    static const char fallback[] = "<BUG! Пожалуйста напишите о нём {DБессмертным{w!>";
    CHAR_DATA* const ch = message.ch;
    CHAR_DATA* const victim = message.victim;
    // Both are needed, as the texts name them and the sending is arranged around them.
    if (!ch || !victim)
        return;
    auto send = [&](int recipient, CHAR_DATA* actor, CHAR_DATA* second, int flags) {
        // Each recipient kind has texts of its own.
        message.recipient = recipient;
        // The texts of the previous recipient are dropped here. The noun is kept, since it is the
        // same for everyone and needs to be looked up only once.
        message.built[0] = message.built[1] = false;
        show(fallback, actor, second, nullptr, nullptr, nullptr, nullptr, flags | filters, POS_RESTING, Dam_message,
             &message);
    };
    // One person is both sides here, so he gets a single message in the victim's wording, and the
    // attacker's version is never sent.
    if (ch == victim) {
        send(0, ch, ch, TO_OTHERS | TO_VICT);
        const bool math = ch->is_pc() && ch->pcdata && (ch->pcdata->config & CONFIG_MATH);
        send(2, ch, ch, TO_CHAR | TO_SELF | (math ? TO_FIGHTSPAM : 0));
        return;
    }
    // The victim is the actor and the attacker the second person here, so the lower-case codes of
    // these texts mean the victim. For the attacker's own message the two are swapped, and his
    // texts use the upper-case codes for the victim.
    send(0, victim, ch, TO_OTHERS);
    // Whoever set a trap in another room is not told what it did. The victim and the onlookers
    // still are.
    if (!message.trap_from_other_room)
        send(1, ch, victim, TO_CHAR | TO_SELF);
    send(2, victim, ch, TO_CHAR | TO_SELF);
}
