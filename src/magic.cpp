// Casting by a character's own will: the cast command, finding the target,
// the procedure every such cast goes through, the spoken words and the
// refusals of charmed casters.
#include "magic.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "act.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "druid.h"
#include "fight.h"
#include "fight_damage.h"
#include "fight_rules.h"
#include "find.h"
#include "handlers.h"
#include "interp.h"
#include "learning.h"
#include "lookup.h"
#include "magic_costs.h"
#include "mem.h"
#include "ninja.h"
#include "periodic_standins.h"
#include "random.h"
#include "script_events.h"
#include "paladin.h"
#include "service_standins.h"
#include "wizard.h"
#include "skills.h"
#include "spells.h"
#include "stats.h"

// Turns a typed cast command into a spell taking effect. do_cast picks the spell by the first
// word, checks that the caster knows it and is in a fit position, then fills a CastContext:
// through resolve_target, or by its own search when the words point in a direction. cast() expects
// those target fields to be set already and runs its refusals, lag, spoken words and skill roll in
// a fixed order before provoke() and invoke() take over. The silent flag and the outcome code are
// globals, so a CastScope guards both for the length of each cast.
bool cast_is_silent = false;
int action_outcome = 0;

namespace {

// What undead servants' orders read when the caster lacked mana.
constexpr int OUTCOME_NO_MANA = 2;

// Target flags of skill number 0: scripts cast "nothing" at anything.
constexpr int CAST_ANY_TARGET = 0xbd9;

// Target flag: an empty argument is accepted as it is.
constexpr int TAR_EMPTY_OK = 0x800;

// The damage flags of the provocation a failed cast makes.
constexpr int DAMAGE_FAILED_CAST = 0x800;

// Words taken from a command line.
constexpr size_t WORD_SIZE = 1024;

// The most the spoken words may grow to.
constexpr size_t SPELL_WORDS_LIMIT = 4607;

// One row of the table spell_words() walks. The english part must be lower case, because
// starts_with_folded() folds only the text and not the prefix.
struct Syllable {
    const char* english;
    const char* spoken;
};

// Tried in this order at each position; the single letters come last.
constexpr Syllable syllables[] = {
    {" ", " "},        {"ar", "abra"},    {"au", "kada"},    {"bless", "fido"}, {"blind", "nose"},
    {"bur", "mosa"},   {"cu", "judi"},    {"de", "oculo"},   {"en", "unso"},    {"light", "dies"},
    {"lo", "hi"},      {"mor", "zak"},    {"move", "sido"},  {"ness", "lacri"}, {"ning", "illa"},
    {"per", "duda"},   {"ra", "gru"},     {"fresh", "ima"},  {"re", "candus"},  {"son", "sabru"},
    {"tect", "infra"}, {"tri", "cula"},   {"ven", "nofo"},   {"a", "a"},        {"b", "b"},
    {"c", "q"},        {"d", "e"},        {"e", "z"},        {"f", "y"},        {"g", "o"},
    {"h", "p"},        {"i", "u"},        {"j", "y"},        {"k", "t"},        {"l", "r"},
    {"m", "w"},        {"n", "i"},        {"o", "a"},        {"p", "s"},        {"q", "d"},
    {"r", "f"},        {"s", "g"},        {"t", "h"},        {"u", "j"},        {"v", "z"},
    {"w", "x"},        {"x", "n"},        {"y", "l"},        {"z", "k"},
};

// Only Latin letters fold: the names are English.
bool starts_with_folded(const char* text, const char* prefix)
{
    // Running out of text before the prefix ends is a mismatch, so a short tail such as "n" does
    // not match "ness". Bytes from 0x80 up are compared unchanged, which keeps tolower() to plain
    // ASCII.
    for (; *prefix; ++text, ++prefix) {
        const unsigned char a = static_cast<unsigned char>(*text);
        const unsigned char b = static_cast<unsigned char>(*prefix);
        if (!a || (a < 0x80 ? std::tolower(a) : a) != b)
            return false;
    }
    return true;
}

// Spells that need free hands: a grapple keeps them busy.
bool needs_free_hands(int sn)
{
    return sn == gsn_shocking_grasp || sn == gsn_burning_hands || sn == gsn_ray_of_truth || sn == gsn_fancy;
}

// What a caster pinned to the ground can still bring out: breath and the
// cause and harm spells.
bool castable_pinned_down(int sn)
{
    // Both tests are inclusive ranges of skill numbers, so they depend on the breath spells and
    // the cause-to-harm spells each keeping their numbers together. A skill numbered in between
    // becomes castable while pinned.
    return (sn >= gsn_acid_breath && sn <= gsn_lightning_breath) || (sn >= gsn_cause_critical && sn <= gsn_harm);
}

// The cast's silent flag starts clear and is put back on every exit; the
// outcome code is kept from what the spell's own actions do to it, while
// the cast's own answer (no mana) stays for the order that asked for it.
class CastScope {
public:
    // The old values are saved before the flag is cleared. Since they are put back and not reset,
    // a cast that starts within another one leaves the outer cast's silence as it was.
    CastScope() : silent_(cast_is_silent), outcome_(action_outcome) { cast_is_silent = false; }
    ~CastScope()
    {
        cast_is_silent = silent_;
        // Without answer_no_mana() the code from before the cast returns, whatever was written
        // meanwhile; with it the code is 2, even if it was something else before.
        action_outcome = answered_ ? OUTCOME_NO_MANA : outcome_;
    }
    // A copy would run the destructor a second time and write the globals again, so copying is
    // ruled out.
    CastScope(const CastScope&) = delete;
    CastScope& operator=(const CastScope&) = delete;

    void answer_no_mana() { answered_ = true; }

private:
    bool silent_;
    int outcome_;
    bool answered_ = false;
};

} // namespace

// Both splits write into the same buffer, so the first word is overwritten by the second and only
// the latter is returned. The work is done on a copy because the splitter needs writable text.
std::string oasis_spell_word(const std::string& text)
{
    std::string copy = text;
    char word[WORD_SIZE];
    char* rest = split_first_word(copy.data(), word);
    split_first_word(rest, word);
    return word;
}

const char* cast_failure_ending(CHAR_DATA* ch)
{
    switch (ch->gender()) {
    case SEX_NEUTRAL:
        return "ло";
    case SEX_FEMALE:
        return "ла";
    default:
        return "";
    }
}

// ---------------------------------------------------------------------------
// The spoken words

std::string spell_words(const char* name)
{
    // Greedy replacement from left to right: the first matching row wins, not the longest, so the
    // order of the table matters. For "armor", "ar" gives "abra" and then "mor" gives "zak", hence
    // "abrazak"; were the single letters listed first, no longer syllable would ever be reached. A
    // null name gives an empty string.
    std::string words;
    if (!name)
        return words;
    for (const char* at = name; *at && words.size() < SPELL_WORDS_LIMIT;) {
        const Syllable* match = nullptr;
        for (const Syllable& row : syllables) {
            if (starts_with_folded(at, row.english)) {
                match = &row;
                break;
            }
        }
        // Characters with no row, such as digits or hyphens, are dropped and add nothing to the
        // words.
        if (!match) {
            ++at;
            continue;
        }
        words += match->spoken;
        at += std::strlen(match->english);
    }
    // The loop tests the size before adding, so the last syllable can overshoot the limit by a few
    // letters; this trims it back.
    if (words.size() > SPELL_WORDS_LIMIT)
        words.resize(SPELL_WORDS_LIMIT);
    return words;
}

void say_spell_words(CHAR_DATA* caster, int skill)
{
    if (!caster || !caster->in_room || skill <= 0 || skill >= MAX_SKILL || !skill_table[skill].name)
        return;
    const std::string words = spell_words(skill_table[skill].name);
    for (CHAR_DATA* rch = caster->in_room->people; rch; rch = rch->next_in_room)
        if (rch != caster)
            act(caster, nullptr, rch, TO_VICT, POS_RESTING, "$n бормочет '%s'.", words.c_str());
}

// ---------------------------------------------------------------------------
// Charmed casters

bool CastContext::check_charmed_caster()
{
    // True means the cast is refused. Casters who are not charmed, object targets and spells
    // without TAR_ATTACK pass at once.
    if (!caster || !(caster->affected_by & AFF_CHARM) || obj)
        return false;
    if (skill <= 0 || skill >= MAX_SKILL || !(skill_table[skill].target & TAR_ATTACK))
        return false;
    // For a cast that is not of the caster's own will, such as one from an item, the danger is
    // noticed only under AFF_DETECT_MAGIC; without it the cast goes ahead.
    if (!is_own_will(source) && !(caster->affected_by & AFF_DETECT_MAGIC))
        return false;

    CHAR_DATA* responsible = responsible_char(caster);
    // Somebody else answers for the caster, so an attack is obeyed unless it is aimed at the
    // caster itself or at its master. When the caster answers for itself, the code below refuses
    // every attack that got this far, whoever the victim is.
    if (responsible != caster) {
        if (victim == caster) {
            act(responsible, nullptr, caster, TO_CHAR, POS_RESTING,
                "$N очень любит тебя... но себя $E любит гораздо больше!");
            act(caster, nullptr, responsible, TO_CHAR, POS_RESTING,
                "Ты хочешь выполнить команду хозя$Gина|ина|йки||, но на себя, любим$gого|ого|ую||, рука не поднимается.");
            return true;
        }
        if (victim && victim == caster->master) {
            act(responsible, nullptr, caster, TO_CHAR, POS_RESTING,
                "$N выглядит несчастн$Gым|ым|ой||: $E готов$A послушаться тебя, но не смеет сделать тебе больно...");
            act(caster, nullptr, responsible, TO_CHAR, POS_RESTING,
                "Ты в растерянности: хозя$Gин|ин|йка||, будет в гневе, если ты не выполнишь приказ, но если ты "
                "сделаешь $M больно, $E будет страдать!");
            return true;
        }
        return false;
    }
    if (!is_own_will(source))
        write_to_char("Ты чувствуешь опасность и ... останавливаешься.\r\n", caster);
    else if (victim == caster)
        write_to_char("Ты ведь не хочешь делать это, правда?\r\n", caster);
    else
        write_to_char("Тебе не хочется воевать, пока не прикажут.\r\n", caster);
    return true;
}

// Overwrites the context's skill with each spell it tests, because check_charmed_caster() reads it
// from there. A caller must set skill again before casting; after a refusal it holds the refused
// spell.
bool CastContext::check_item_spells(OBJ_DATA* item, int first, int last)
{
    if (!item)
        return true;
    // The range is clamped to the value array, so a caller may pass a wider one. The first slot
    // below 1 ends the list, and slots after it are not looked at.
    first = std::max(first, 0);
    last = std::min(last, int(std::size(item->value)) - 1);
    for (int slot = first; slot <= last; ++slot) {
        if (item->value[slot] < 1)
            return true;
        skill = item->value[slot];
        if (check_charmed_caster())
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Target resolution

bool CastContext::resolve_target(int skill_, int level_, CHAR_DATA* caster_, const char* text_, int source_,
                                 bool quiet, int ignored_flags)
{
    // Always returns false, so each failure can be a single return statement. It stays mute when
    // quiet is set or there is no caster to tell.
    auto refuse = [&](const char* why) {
        if (!quiet && caster_)
            write_to_char(why, caster_);
        return false;
    };

    skill = skill_;
    level = level_;
    caster = caster_;
    source = source_;
    if (skill < 0 || skill >= MAX_SKILL)
        return refuse("Ты не знаешь такого заклинания.\r\n");

    // Everything is reset to a text target in the caster's room, so nothing from an earlier
    // resolution survives. The paths below change only what they find.
    target_kind = CAST_TARGET_TEXT;
    text = text_ ? text_ : "";
    room = caster ? caster->in_room : nullptr;
    victim = nullptr;
    obj = nullptr;

    // Skill 0 has its flags replaced by a constant that includes TAR_EMPTY_OK, so it also accepts
    // an empty argument. Flags the caller ignores are removed here, before any test reads them.
    const int flags = (skill == 0 ? CAST_ANY_TARGET : skill_table[skill].target) & ~ignored_flags;
    if ((flags & TAR_TEXT) || !(flags & (TAR_CHAR | TAR_OBJ)))
        return true;
    if (!caster)
        return false;

    // Parsing gets its own writable copy, while the text field keeps the player's words whole for
    // the spell and for room events. An argument made only of spaces counts as not given.
    std::string words = text;
    TargetSpec target;
    target.parse(caster, words.data(), (flags & TAR_TEXT2) ? 0 : TARGET_PHRASE, '4');
    const bool given = text.find_first_not_of(' ') != std::string::npos;

    if (given) {
        // Characters are tried before objects, so a word that fits both picks the character. At
        // most one of victim and obj is set.
        if (flags & TAR_CHAR) {
            victim = find_char_parsed(caster, target, 0, '4');
            if (victim)
                target_kind = CAST_TARGET_CHAR;
        }
        if (!victim && (flags & TAR_OBJ)) {
            obj = find_obj_parsed(caster, target, flags & TAR_OBJ_PLACES);
            if (obj)
                target_kind = CAST_TARGET_OBJ;
        }
        if (!victim && !obj) {
            // Skill 0 accepts words that match nothing: the target kind stays text and both
            // pointers stay null.
            if (skill == 0)
                return true;
            if (!(flags & TAR_CHAR))
                return refuse("Указанный предмет не найден.\r\n");
            if (!(flags & TAR_OBJ))
                return refuse("Указанный персонаж не найден.\r\n");
            return refuse("Указанный предмет или персонаж не найден.\r\n");
        }
        if ((flags & TAR_SELF) && victim && victim != caster && caster->trust <= 101)
            return refuse("Ты можешь колдовать это только на себя.\r\n");
        if (victim)
            room = victim->in_room;
        return true;
    }

    if (flags & TAR_EMPTY_OK)
        return true;
    // With no words, an attack goes to the current opponent and a defensive spell to the caster.
    // An attack outside a fight therefore leaves victim null and is refused below unless the spell
    // has TAR_AREA.
    if (flags & TAR_CHAR) {
        if (flags & TAR_ATTACK)
            victim = caster->fighting;
        else if (flags & TAR_DEFENSIVE)
            victim = caster;
    }
    if (!victim) {
        if (!(flags & TAR_CHAR))
            return refuse("Не указан предмет.\r\n");
        if (!(flags & TAR_AREA))
            return refuse((flags & TAR_OBJ) ? "Не указан персонаж или предмет.\r\n" : "Не указан персонаж.\r\n");
    }
    // An area spell gets here with a null victim, so a character target kind does not promise a
    // character; the room then remains the caster's.
    target_kind = CAST_TARGET_CHAR;
    if (victim)
        room = victim->in_room;
    return true;
}

// ---------------------------------------------------------------------------
// The procedure

void CastContext::cast()
{
    // Skill 0 can be resolved but is not cast by this procedure.
    if (!caster || skill <= 0 || skill >= MAX_SKILL)
        return;
    CastScope scope;
    const SKILL_ENTRY& row = skill_table[skill];

    if ((caster->comm & (COMM_CRUSHAGGR | COMM_CRUSHVICT)) && needs_free_hands(skill)) {
        act(caster, nullptr, caster->fighting, TO_CHAR, POS_RESTING,
            "У тебя руки чем-то заняты... Ах, да! Ты же борешься с $Ct.");
        return;
    }
    if (caster->affected_by & AFF_SLEEP) {
        write_to_char("Тебя усыпили, в таком состоянии ты не можешь колдовать.\r\n", caster);
        return;
    }
    if (!sneeze_check(caster, skill))
        return;

    // Mana is only tested here and is taken later: all of it on a successful roll, half on a
    // failed one. The refusals down to the lag call return without cast() charging anything. A
    // cost of zero or less skips the test.
    int cost = spell_mana_cost(caster, skill, caster->cast_level());
    if (cost > 0 && caster->mana < cost) {
        scope.answer_no_mana();
        write_to_char("У тебя недостаточно маны (mana).\r\n", caster);
        return;
    }
    if (check_charmed_caster())
        return;
    if (!may_cast_at(caster, victim, true, skill))
        return;
    if (!paladin_position_check(caster, skill))
        return;
    if (!GameManager::instance().allows_skill(caster, victim, skill))
        return;
    if ((row.target & TAR_ATTACK) && (caster->comm & COMM_AFK)) {
        char none[] = "";
        do_afk(caster, none);
    }
    if (!spell_object(skill).precheck(skill, level, caster, victim, obj, source, room, *this))
        return;

    // The price of oasis is ten times that of the spell it draws on, so mana has to be tested
    // again. If that spell costs 20, the caster needs 200, and a failed roll takes 100. The new
    // cost also feeds every charge below.
    if (skill == gsn_oasis) {
        const int drawn = spell_index(caster, oasis_spell_word(text).c_str());
        cost = 10 * spell_mana_cost(caster, drawn, caster->cast_level());
        if (cost > 0 && caster->mana < cost) {
            scope.answer_no_mana();
            write_to_char("У тебя недостаточно маны (mana).\r\n", caster);
            return;
        }
    }

    wizard_cast_lag(caster, skill);

    // The room was set along with the target, so a difference from the caster's room means casting
    // from afar. Failing that extra roll costs half the mana, and the lag has been applied by
    // then.
    const bool distant = room && room != caster->in_room;
    if (distant && !far_casting_roll(caster)) {
        caster->mana -= cost / 2;
        return;
    }

    if (row.high_flags & SKILL_SILENT)
        cast_is_silent = true;
    else
        silent_cast_check(caster, skill);

    // Has to follow the silence checks above, since a silent cast needs no voice and gets past the
    // choke. No mana is taken on this refusal.
    if ((caster->comm & COMM_CRUSHVICT) && !cast_is_silent && !castable_pinned_down(skill)) {
        write_to_char("Твоё придушенное попискивание никак не тянет на заклинание.\r\n", caster);
        return;
    }
    if (!cast_is_silent)
        say_spell_words(caster, skill);

    // Riding costs up to 80 points, and mounted casting buys them back: at 100 the change is 0, at
    // 50 it is 40 - 80 = -40, so a spell known at 90 is rolled at 50.
    int chance = get_skill(caster, skill);
    if (caster->mount)
        chance += get_skill(caster, gsn_mounted_casting) * 8 / 10 - 80;

    // The attempt still provokes the victim, but the caster pays no mana and learns nothing.
    if (crowd_blocks_attack(caster, victim, skill, "Вокруг $Cr слишком много противников, они помешали тебе.", "")) {
        provoke(nullptr, false, 0);
        return;
    }

    // A roll equal to the chance succeeds. After a failure a player goes on to the learning step
    // below, while an NPC stops.
    const bool success = random_percent() <= chance;
    if (!success) {
        print_to_char(caster, "Ты не смог%s сосредоточиться.\r\n", cast_failure_ending(caster));
        caster->mana -= cost / 2;
        provoke(nullptr, false, DAMAGE_FAILED_CAST);
        if (caster->is_npc())
            return;
    } else {
        // Events may claim the cast, first in the caster's room and then in the target's if that
        // is another one. A claimed cast ends before mana is taken, so it costs nothing and
        // teaches nothing.
        bool claimed = AllEventsInRoom3(caster->in_room, caster, row.name, text.c_str(), level, victim, obj);
        if (!claimed && room && room != caster->in_room)
            claimed = AllEventsInRoom3(room, caster, row.name, text.c_str(), level, victim, obj);
        if (claimed) {
            provoke(nullptr, false, 0);
            return;
        }
        caster->mana -= cost;
        if (caster->is_pc())
            fight_stats_add_casts(caster, 1);

        // The victim reacts before the spell's body runs, and the result decides whether it runs
        // at all. Geyser alone still goes off when the victim evades.
        const int reaction = provoke(nullptr, true, 0);
        // A victim in another room is not engaged, yet the spell was paid
        // for and aimed: it lands.
        const bool lands_afar = reaction == PROVOKE_NOT_ENGAGED && distant && victim && !is_dead_or_invalid(victim);
        if (reaction == PROVOKE_GO_ON || lands_afar || (reaction == PROVOKE_EVADED && skill == gsn_geyser))
            invoke(INVOKE_DEFLECT);
    }

    // Read after invoke(), so a bit set on this context while the spell ran still counts. The
    // spell learns by the real result of the roll, whereas mounted casting is recorded as a
    // success even when the spell failed.
    if (!(state & CAST_STATE_NO_LEARNING)) {
        learn_by_use(caster, skill, success, 1);
        if (caster->mount)
            learn_by_use(caster, gsn_mounted_casting, true, 10);
    }
    if (distant && (row.target & TAR_ATTACK))
        cover_after_ranged_attack(room);
}

// ---------------------------------------------------------------------------
// The cast command

bool do_cast(CHAR_DATA* ch, char* argument)
{
    char name[WORD_SIZE];
    char* rest = split_first_word(argument, name);
    if (!name[0]) {
        write_to_char("Колдовать что, на кого?\r\n", ch);
        return false;
    }
    // Points at the terminator of name, an empty string, so the code below never handles a null
    // argument.
    if (!rest)
        rest = name + std::strlen(name);

    const int sn = spell_index(ch, name);
    if (sn < 1) {
        // An unknown word is first offered to the room's events, and the player is told it is no
        // spell only if none of them takes it.
        if (!AllEventsInRoom4(ch->in_room, ch, name, rest, ch->cast_level()))
            write_to_char("Это не заклинание.\r\n", ch);
        return false;
    }
    if (get_skill(ch, sn) < 1) {
        if (ordering_master)
            act(ch, nullptr, ordering_master, TO_VICT, POS_RESTING,
                "$n {wговорит тебе '{GХозя$Gин|ин|йка||, я не знаю такого заклинания.{w'{x");
        else
            write_to_char("Ты не знаешь такого заклинания.\r\n", ch);
        return false;
    }
    const SKILL_ENTRY& row = skill_table[sn];
    if (ch->position < row.min_position && !paladin_may_cast_low(ch, sn)) {
        explain_position_concentrate(ch);
        return false;
    }

    // Aiming in a direction needs the far casting skill, a spell marked SKILL_DISTANT and one that
    // takes a character. These are settled before the search for the victim.
    if (is_direction_target(rest)) {
        if (get_skill(ch, gsn_far_casting) < 1) {
            write_to_char("Ты не умеешь применять магию на расстоянии.\r\n", ch);
            return false;
        }
        if (!(row.flags & SKILL_DISTANT)) {
            write_to_char("Это нельзя колдовать издали.\r\n", ch);
            return false;
        }
        if (!(row.target & TAR_CHAR)) {
            write_to_char("Это нельзя колдовать на кого-либо.\r\n", ch);
            return false;
        }
        if (ch->is_pc() && ch->pcdata && (ch->pcdata->config & CONFIG_BONUS) && ch->pcdata->ancient_knowledge[sn] > 0) {
            write_to_char("Тебе не удалось применить эту магию на расстоянии.\r\n", ch);
            return false;
        }
        // The search works on a copy, so rest stays intact for cast.text. This branch bypasses
        // resolve_target(), and the constructor sets the room to the victim's, which is how cast()
        // knows that the target is distant.
        std::string words = rest;
        CHAR_DATA* victim = nullptr;
        find_char_in_direction(ch, &victim, words.data(), (row.target & TAR_TEXT2) ? 0 : TARGET_PHRASE);
        if (!victim)
            return false;
        CastContext cast(sn, ch->cast_level(), ch, victim, AFFECT_FROM_SPELL);
        // The words after the target stay for spells that say something.
        cast.text = rest;
        cast.cast();
        return false;
    }

    // The cast to CHAR_DATA* picks one of three constructors that would all accept a bare nullptr.
    // resolve_target() then fills in the real target, and cast() runs only if it succeeds.
    CastContext cast(sn, ch->cast_level(), ch, static_cast<CHAR_DATA*>(nullptr), AFFECT_FROM_SPELL);
    if (cast.resolve_target(sn, ch->cast_level(), ch, rest, AFFECT_FROM_SPELL, false))
        cast.cast();
    return false;
}
