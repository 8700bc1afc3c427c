// The socials file: read once at boot, never written.
#include "penalty.h"
#include "arena.h"
#include "socials.h"

#include <cstdio>
#include <cstring>

#include <string>
#include <vector>

#include "act.h"
#include "arguments.h"
#include "comm.h"
#include "fight.h"
#include "fight_blows.h"
#include "fight_rules.h"
#include "find.h"
#include "flags.h"
#include "forms.h"
#include "fread.h"
#include "handlers.h"
#include "interp.h"
#include "keywords.h"
#include "lookup.h"
#include "mem.h"
#include "paths.h"
#include "random.h"
#include "script_events.h"
#include "service_standins.h"
#include "stats.h"
#include "strutil.h"
#include "util.h"
#include "visibility.h"

// Head of the list, kept in file order. The lookups below take the first match, so an earlier
// record wins over a later one that fits the same word.
SOCIAL_DATA* social_first;

namespace {

struct TextKey {
    const char* key;
    SOCIAL_DATA::Text text;
};

// Rows are found by key, so their order here is free; the second column is the index into
// SOCIAL_DATA::text.
constexpr TextKey text_keys[] = {
    {"CharNoarg", SOCIAL_DATA::CHAR_NOARG},       {"RoomNoarg", SOCIAL_DATA::ROOM_NOARG},
    {"CharFound", SOCIAL_DATA::CHAR_FOUND},       {"RoomFound", SOCIAL_DATA::ROOM_FOUND},
    {"VictFound", SOCIAL_DATA::VICT_FOUND},       {"CharNotfound", SOCIAL_DATA::CHAR_NOTFOUND},
    {"CharAuto", SOCIAL_DATA::CHAR_AUTO},         {"OthersAuto", SOCIAL_DATA::OTHERS_AUTO},
    {"Answers", SOCIAL_DATA::ANSWERS},            {"Style", SOCIAL_DATA::STYLE},
};

// The rest of the line replaces the field; a failed read keeps the old text.
void read_text(FILE* fp, char*& field)
{
    if (char* text = fread_string_eol(fp)) {
        release_string(field);
        field = text;
    }
}

// "Case" leaves its number in the letter; a record becomes usable when the
// number turns into the letter, at the '#' word after it or at the end of
// the file.
void finish_social(SOCIAL_DATA* social)
{
    // Must run once per record: Case 4 becomes the letter '4', and a second pass would spoil it. A
    // record whose letter is already '1' is left as it is. Null is accepted because the first '#'
    // word has no record before it.
    if (social && social->case_letter != '1')
        social->case_letter = char('0' + social->case_letter);
}

// Handles one key and its value. An unknown key is logged and its line skipped, so that reading
// goes on with the next line's key.
void read_key(FILE* fp, SOCIAL_DATA* social, const char* key)
{
    if (!text_differs(key, "Name")) {
        read_text(fp, social->name);
        return;
    }
    if (!text_differs(key, "RusName")) {
        read_text(fp, social->rus_name);
        return;
    }
    if (!text_differs(key, "Case")) {
        social->case_letter = char(fread_int64(fp));
        return;
    }
    for (const TextKey& row : text_keys) {
        if (!text_differs(key, row.key)) {
            read_text(fp, social->text[row.text]);
            return;
        }
    }
    if (!strcmp(key, "Flags")) {
        if (char* list = fread_string_eol(fp)) {
            // Only the parsed bits are kept, so the list string is released at once.
            social->flags = uint32_t(social_flag_table.list2flag(list, 0, nullptr));
            release_string(list);
        }
        return;
    }
    if (!strcmp(key, "Clan")) {
        // The clans are read later in the boot; until then no name finds one.
        social->clan = clan_by_name(fread_word(fp));
        return;
    }
    log("read_socials: string %s is unknown.", key);
    fread_skip_line(fp);
}

// The records after the head, up to "#END" or the end of the file.
void read_socials(FILE* fp)
{
    // Points at the link to fill next: first social_first, then the next field of the latest
    // record. Appending this way keeps file order and needs no special case for the first record.
    SOCIAL_DATA** tail = &social_first;
    SOCIAL_DATA* social = nullptr;
    while (const char* word = fread_word_or_end(fp)) {
        // Any '#' word except "#END" opens a new record, whatever its text; the rest of that line
        // is ignored.
        if (word[0] == '#') {
            finish_social(social);
            if (!strcmp(word, "#END"))
                return;
            social = NEW_RECORD SOCIAL_DATA;
            *tail = social;
            tail = &social->next;
            fread_skip_line(fp);
            continue;
        }
        // Lines starting with '*' or ';' are remarks in the file.
        if (word[0] == '*' || word[0] == ';') {
            fread_skip_line(fp);
            continue;
        }
        if (!social) {
            log("read_socials: string %s comes before the first social.", word);
            fread_skip_line(fp);
            continue;
        }
        read_key(fp, social, word);
    }
    // A file cut short still gives its last record whole.
    finish_social(social);
}

} // namespace

// Fills the list from the file. A file that can't be opened or lacks the "#SOCIALS" head ends the
// boot, while unknown keys inside it are only logged.
void load_socials()
{
    social_first = nullptr;
    const char* path = mud.path[PATH_SOCIAL_FILE];
    FILE* fp = fopen(path, "r");
    if (!fp) {
        log("load_socials: can't open social filename %s!", path);
        fatal_exit("load_socials: can't open social file");
    }
    // The file context is set before the first word is read and cleared after the file is closed,
    // so it names this file just while it is being read.
    strzcpy(file_context().name, sizeof file_context().name, path);
    file_context().line = 1;
    const char* head = fread_word(fp);
    if (!head || strcmp(head, "#SOCIALS")) {
        fclose(fp);
        log("load_socials: incorrect social file (no #SOCIALS found.");
        fatal_exit("load_socials: incorrect social file (no #SOCIALS found).");
    }
    read_socials(fp);
    fclose(fp);
    clear_file_context();
}

// ---------------------------------------------------------------------------
// Performing socials

namespace {

// Bits of SOCIAL_DATA::flags (social_flag_table).
constexpr uint32_t SOCIAL_IMMS_ONLY = 0x1;
constexpr uint32_t SOCIAL_ANTI_GOOD = 0x2;
constexpr uint32_t SOCIAL_ANTI_EVIL = 0x4;
constexpr uint32_t SOCIAL_ANTI_NEUTRAL = 0x8;
constexpr uint32_t SOCIAL_CLAN_ONLY = 0x10;
constexpr uint32_t SOCIAL_MARRY_ONLY = 0x20;
// Unlike the bits above, this one bars nobody: it picks the default answers of a mobile, as
// SOCIAL_AGRESSIVE and SOCIAL_SNEER do.
constexpr uint32_t SOCIAL_SEXUAL = 0x40;
constexpr uint32_t SOCIAL_ANTIMALE = 0x80;
constexpr uint32_t SOCIAL_ANTIFEMALE = 0x100;
constexpr uint32_t SOCIAL_ANTISEXLESS = 0x200;
constexpr uint32_t SOCIAL_AGRESSIVE = 0x400;
constexpr uint32_t SOCIAL_SNEER = 0x800;

// Recipient flags of the social texts.
constexpr int TO_ROOM_UNLESS_IGNORED = TO_CHECKTWIT | TO_ROOM;
constexpr int TO_OTHERS_UNLESS_IGNORED = TO_CHECKTWIT | TO_OTHERS;
constexpr int TO_VICT_UNLESS_IGNORED = TO_CHECKTWIT | TO_VICT;
constexpr int TO_ACTOR = TO_SELF | TO_CHAR;
// The speech checks' messages reach the speaker whoever he sees.
constexpr int TO_SPEAKER = TO_VISALWAYS_ALL | TO_ACTOR;

constexpr int PENALTY_NOEMOTE = 2;
constexpr int PENALTY_NOTELL = 3;

// A mobile answers an agressive social with an attack from this percent on.
constexpr int ANSWER_ATTACK_PERCENT = 71;

const char* const NOBODY_HERE = "Таких тут нет.\r\n";

// Turns a missing text into an empty one, so callers can dereference or search the result without
// a null test.
const char* text_of(const SOCIAL_DATA* social, SOCIAL_DATA::Text which)
{
    const char* text = social->text[which];
    return text ? text : "";
}

// The first social of the name the character may use. The word comes
// corrected for the keyboard layout already (or raw, from a script).
SOCIAL_DATA* social_for_word(CHAR_DATA* ch, const char* word)
{
    if (!word || !*word)
        return nullptr;
    for (SOCIAL_DATA* social = social_first; social; social = social->next) {
        const NAME_PAIR pair{social->name, social->rus_name};
        // A record that matches but is not allowed is passed over, so a later one fitting the same
        // word can still be used.
        if (pair_name_matches(&pair, nullptr, word) && social_allowed(ch, social))
            return social;
    }
    return nullptr;
}

// Asleep only snoring is possible.
bool position_allows(CHAR_DATA* ch, const SOCIAL_DATA* social)
{
    // Below sleeping nothing is possible, not even snoring. The exception is tested on the English
    // name, whichever name was typed.
    if (ch->position < POS_SLEEPING)
        return false;
    return ch->position != POS_SLEEPING || (social->name && !strcmp(social->name, "snore"));
}

// A mobile addressed by a social remembers who did it while the social is
// performed (a mobile actor stands for its master), so that its scripts can
// answer.
class SocialMemory {
public:
    // For a player or no target target_ stays null, and both constructor and destructor then do
    // nothing.
    SocialMemory(CHAR_DATA* target, CHAR_DATA* actor) : target_(target && target->is_npc() ? target : nullptr)
    {
        if (!target_)
            return;
        // The old value is kept so that nested socials unwind properly: when a script starts
        // another social at the same mobile, the inner one ends by restoring the outer actor.
        previous_ = target_->last_social;
        target_->last_social = actor->is_npc() && actor->master ? actor->master : actor;
    }
    ~SocialMemory()
    {
        // Scripts or a fight may make the target invalid while the social runs; then nothing is
        // written back.
        if (target_ && target_->valid)
            target_->last_social = previous_;
    }
    // A copy would restore the old value a second time, and too early.
    SocialMemory(const SocialMemory&) = delete;
    SocialMemory& operator=(const SocialMemory&) = delete;

private:
    CHAR_DATA* target_;
    CHAR_DATA* previous_ = nullptr;
};

// The texts of a social aimed at somebody else.
void show_to_target(const SOCIAL_DATA* social, CHAR_DATA* ch, CHAR_DATA* victim)
{
    act_prefixed(ch, nullptr, victim, TO_OTHERS_UNLESS_IGNORED, text_of(social, SOCIAL_DATA::ROOM_FOUND));
    act_prefixed(ch, nullptr, victim, TO_ACTOR, text_of(social, SOCIAL_DATA::CHAR_FOUND));
    act_prefixed(ch, nullptr, victim, TO_VICT_UNLESS_IGNORED, text_of(social, SOCIAL_DATA::VICT_FOUND));
}

// The texts of the social: without a target word, to a target, to oneself,
// or for a target word that found nobody.
void show_social(const SOCIAL_DATA* social, CHAR_DATA* ch, CHAR_DATA* victim, bool target_word)
{
    // The order of the tests matters: without a target word victim is not looked at, and a target
    // word with a null victim means nobody was found. perform_social relies on the second case for
    // a target in another room.
    if (!target_word) {
        act_prefixed(ch, nullptr, nullptr, TO_ROOM_UNLESS_IGNORED, text_of(social, SOCIAL_DATA::ROOM_NOARG));
        act_prefixed(ch, nullptr, nullptr, TO_ACTOR, text_of(social, SOCIAL_DATA::CHAR_NOARG));
    } else if (!victim) {
        const char* text = text_of(social, SOCIAL_DATA::CHAR_NOTFOUND);
        if (*text)
            act_prefixed(ch, nullptr, nullptr, TO_ACTOR, text);
        else
            write_to_char(NOBODY_HERE, ch);
    } else if (victim != ch) {
        show_to_target(social, ch, victim);
    } else {
        // Here the room text goes out without TO_CHECKTWIT, unlike the other room texts of
        // socials.
        act_prefixed(ch, nullptr, ch, TO_ROOM, text_of(social, SOCIAL_DATA::OTHERS_AUTO));
        act_prefixed(ch, nullptr, ch, TO_ACTOR, text_of(social, SOCIAL_DATA::CHAR_AUTO));
    }
}

// The target word in the room in the social's case, then in the world;
// immortals look through other players' forms there.
CHAR_DATA* find_social_target(CHAR_DATA* ch, const char* word, char case_letter)
{
    // Somebody in the room wins over anybody elsewhere, even if the world search would find
    // another first.
    if (CHAR_DATA* here = find_char_in_room(ch, word, 0, case_letter))
        return here;
    if (!ch->is_immortal())
        return find_char_in_world(ch, word, 0, case_letter);
    // The scope object lives until the return, so the changed view covers this search only.
    FormViewScope view(false);
    return find_char_in_world(ch, word, 0, case_letter);
}

// Players in another room may refuse emotes from afar, or from
// shape-shifted players.
bool refuses_from_afar(CHAR_DATA* ch, CHAR_DATA* victim)
{
    // No target, a mobile or somebody in the same room is never refused here.
    if (!victim || victim->is_npc() || !victim->pcdata || victim->in_room == ch->in_room)
        return false;
    const uint64_t config = victim->pcdata->config;
    // This option refuses every sender from afar; the next one refuses only those who are morphed.
    // The message is sent here, so the caller just stops.
    if (config & CONFIG_NEAREMOTES) {
        write_to_char("Адресат не хочет принимать эмоции на расстоянии.\r\n", ch);
        return true;
    }
    if ((config & CONFIG_MORPHEMOTES) && ch->is_morphed()) {
        write_to_char("Адресат не хочет принимать эмоции на расстоянии от оборотней в форме.\r\n", ch);
        return true;
    }
    return false;
}

// The social a mobile answers with: one word of the social's answers, else
// of the defaults of its kind, else the social itself.
SOCIAL_DATA* answer_for(const SOCIAL_DATA* social)
{
    const char* answers = text_of(social, SOCIAL_DATA::ANSWERS);
    // Answers made of blanks alone count as none. The kinds are tried in order, so a social both
    // agressive and sexual gets the agressive list.
    if (!*skip_blanks(answers)) {
        if (social->flags & SOCIAL_AGRESSIVE)
            answers = "whap curse growl";
        else if (social->flags & SOCIAL_SEXUAL)
            answers = "slap yae curse ignore";
        else if (social->flags & SOCIAL_SNEER)
            answers = "polite frown shrug sniff yawn tease";
        else
            answers = social->name;
    }
    std::string list = answers ? answers : "";
    std::vector<std::string> words;
    size_t at = 0;
    // Splits the list at blanks. Runs of blanks and a blank tail add no empty words, which the end
    // > at test ensures.
    while (at < list.size()) {
        while (at < list.size() && is_blank(list[at]))
            ++at;
        size_t end = at;
        while (end < list.size() && !is_blank(list[end]))
            ++end;
        if (end > at)
            words.push_back(list.substr(at, end - at));
        at = end;
    }
    if (words.empty())
        return nullptr;
    // Each word has its own place in the draw, so a word listed twice comes up more often. Three
    // words give indexes 0 to 2. A word that names no social yields null, and the mobile then
    // shows no answer.
    return social_by_name(words[size_t(number_range(0, int(words.size()) - 1))].c_str());
}

// Left to itself means no master, no descriptor and no fight. It must also be awake and sentient.
bool answers_socials(CHAR_DATA* mobile)
{
    return mobile->is_npc() && mobile->valid && !mobile->master && mobile->position > POS_SLEEPING &&
           !mobile->desc && !mobile->fighting && (mobile->form_flags & FORM_SENTIENT);
}

// A sentient mobile left to itself answers a player's social in kind, and
// may answer an agressive one with an attack.
void mobile_answers(const SOCIAL_DATA* social, CHAR_DATA* ch, CHAR_DATA* mobile)
{
    // Mobiles don't answer mobiles. The answer itself goes straight to show_to_target and not
    // through check_social, so it can't set off a further answer.
    if (!ch->valid || ch->is_npc() || !answers_socials(mobile))
        return;
    if (const SOCIAL_DATA* answer = answer_for(social))
        show_to_target(answer, mobile, ch);
    // Depends on the flags of the player's social, not on those of the answer, and happens even if
    // no answer was found. A roll of 71 may attack, 70 does not. The roll comes before
    // attack_forbidden, which is asked only when an attack is due.
    if ((social->flags & SOCIAL_AGRESSIVE) && random_percent() >= ANSWER_ATTACK_PERCENT &&
        !attack_forbidden(mobile, ch, 1))
        attack_char(mobile, ch);
}

} // namespace

bool social_allowed(CHAR_DATA* ch, SOCIAL_DATA* social)
{
    // Each bit is a separate bar and one is enough to refuse. Alignment has three bands without
    // gaps: evil up to -350, good from 350, neutral from -349 to 349.
    const uint32_t flags = social->flags;
    if ((flags & SOCIAL_IMMS_ONLY) && trust_level(ch) < LEVEL_IMMORTAL)
        return false;
    if ((flags & SOCIAL_ANTI_EVIL) && ch->alignment <= -350)
        return false;
    if ((flags & SOCIAL_ANTI_GOOD) && ch->alignment >= 350)
        return false;
    if ((flags & SOCIAL_ANTI_NEUTRAL) && ch->alignment > -350 && ch->alignment < 350)
        return false;
    if ((flags & SOCIAL_ANTIMALE) && ch->sex == SEX_MALE)
        return false;
    if ((flags & SOCIAL_ANTIFEMALE) && ch->sex == SEX_FEMALE)
        return false;
    if ((flags & SOCIAL_ANTISEXLESS) && ch->sex == SEX_NEUTRAL)
        return false;
    // Clan and spouse are kept in the player data, so a mobile fails both of the tests below.
    const bool player = ch->is_pc() && ch->pcdata;
    if ((flags & SOCIAL_CLAN_ONLY) && (!player || !ch->pcdata->clan))
        return false;
    if ((flags & SOCIAL_MARRY_ONLY) && (!player || ch->pcdata->spouse.length() == 0))
        return false;
    return true;
}

// Looks at the English name only, through prefix_differs, and returns the first match in file
// order. It does not ask whether anybody may use the social; that is left to social_allowed.
SOCIAL_DATA* social_by_name(const char* name)
{
    if (!name || !*name)
        return nullptr;
    for (SOCIAL_DATA* social = social_first; social; social = social->next)
        if (!prefix_differs(name, social->name))
            return social;
    return nullptr;
}

// Runs a typed social. False means that the word is no social this character may use; once one is
// found the result is true, even if the social is then refused, since the player has been dealt
// with.
bool check_social(CHAR_DATA* ch, const char* word, char* argument)
{
    SOCIAL_DATA* social = social_for_word(ch, word);
    if (!social)
        return false;
    if (!ch->in_reality() && trust_level(ch) <= LEVEL_HERO) {
        write_to_char("Ты не можешь этого сделать вне реальности.\r\n", ch);
        return true;
    }
    if (!position_allows(ch, social)) {
        explain_position(ch);
        return true;
    }

    // The argument is a writable string, so a missing one is replaced by a local buffer and not by
    // a literal.
    char empty[] = "";
    if (!argument)
        argument = empty;
    char target_word[COMMAND_WORDS_SIZE];
    split_first_word(argument, target_word);
    const bool has_target_word = target_word[0] != '\0';
    CHAR_DATA* victim = has_target_word ? find_social_target(ch, target_word, social->case_letter) : nullptr;
    // Made before the checks and scripts, so that scripts can already see who acts; every return
    // below restores the old value.
    SocialMemory memory(victim, ch);

    // Runs without a victim too, because the penalty on emotes holds for socials aimed at nobody.
    if (!can_speak_to(ch, victim, false, false) || !can_reach_player(ch, victim, false))
        return true;
    if (refuses_from_afar(ch, victim))
        return true;
    // A true result from the scripts stops the social before any text is shown.
    if (AllEventsInRoom5(ch->in_room, ch, social->name, victim, argument))
        return true;
    // The scripts just run may have removed either character, so both are tested again before use.
    if (!ch->valid || (victim && !victim->valid))
        return true;

    show_social(social, ch, victim, has_target_word);
    // Comes last because the answer may turn into an attack. Socials aimed at oneself get no
    // answer.
    if (victim && victim != ch && victim->is_npc())
        mobile_answers(social, ch, victim);
    return true;
}

// Performs a social by name on a target already found. Unlike check_social it skips the speech
// checks and room events and lets no mobile answer.
bool perform_social(const char* name, CHAR_DATA* ch, CHAR_DATA* target_or_null)
{
    SOCIAL_DATA* social = social_for_word(ch, name);
    if (!social)
        return false;
    // Tested before the position, so a sleeper too gets the text for a target not found.
    if (target_or_null && target_or_null->in_room != ch->in_room) {
        show_social(social, ch, nullptr, true);
        return true;
    }
    if (!position_allows(ch, social)) {
        explain_position(ch);
        return true;
    }
    SocialMemory memory(target_or_null, ch);
    show_social(social, ch, target_or_null, target_or_null != nullptr);
    return true;
}

// ---------------------------------------------------------------------------
// Speech checks

namespace {

void tell_speaker(CHAR_DATA* a, CHAR_DATA* b, const char* text)
{
    // The listener is passed as the act's victim, so that $N in the text stands for him.
    act(a, nullptr, b, TO_SPEAKER, POS_RESTING, "%s", text);
}

// Whoever speaks is no longer quiet, deaf or away.
void end_own_silence(CHAR_DATA* a)
{
    char none[] = "";
    // Each state is tested first, so a command is called only for a state that is on.
    if (a->comm & COMM_QUIET)
        do_quiet(a, none);
    if (a->comm & COMM_DEAF)
        do_deaf(a, none);
    if (is_afk(a))
        do_afk(a, none);
}

} // namespace

// Decides whether a may address b and tells a the reason if not. With speech false it judges an
// emote; to_sleeper asks for a listener who is asleep. Some refusals are only notices to an
// immortal: he gets the message and true.
bool can_speak_to(CHAR_DATA* a, CHAR_DATA* b, bool speech, bool to_sleeper)
{
    a = responsible_char(a);
    // Penalties hold when there is no listener or the listener is a player; a penalized player can
    // still address mobiles.
    if (a->is_pc() && !(b && b->is_npc())) {
        if (speech && has_penalty(a, PENALTY_NOTELL)) {
            tell_speaker(a, b, "Тебе запретили разговаривать.");
            return false;
        }
        if (!speech && has_penalty(a, PENALTY_NOEMOTE)) {
            tell_speaker(a, b, "Тебе запретили выражать свои эмоции.");
            return false;
        }
    }
    if (!b || b == a)
        return true;
    const bool immortal = a->is_immortal();
    if (!b->in_reality()) {
        tell_speaker(a, b, "$N тебя не слышит.");
        return immortal;
    }
    // Placed after the penalty and reality checks, so an attempt refused there leaves the
    // speaker's quiet, deaf and AFK states alone. Later refusals come after those states have
    // ended.
    end_own_silence(a);
    if (is_blacklisted_by(b, a, nullptr)) {
        tell_speaker(a, b, "Тебе пора проверить свой чёрный список.");
        return false;
    }
    // The two position tests are opposites: ordinary speech needs a listener at least resting,
    // speech to a sleeper needs one below that. An immortal gets past the first but not the
    // second.
    if (!to_sleeper && b->position < POS_RESTING) {
        tell_speaker(a, b, "$N тебя не слышит.");
        return immortal;
    }
    if (to_sleeper && b->position >= POS_RESTING) {
        tell_speaker(a, b, "$N уже не спит.");
        return false;
    }
    // If both bits are set, the quiet message is the one shown. Immortals and mobiles see it too,
    // yet may go on, and the checks below are then skipped.
    if (b->comm & (COMM_QUIET | COMM_DEAF)) {
        tell_speaker(a, b,
                     (b->comm & COMM_QUIET) ? "$N сейчас слишком занят$A и ничего не слышит (quiet)."
                                            : "$N сейчас не хочет ни с кем разговаривать (deaf).");
        return immortal || a->is_npc();
    }
    const bool hears_unseen = b->is_pc() && b->pcdata && (b->pcdata->config & CONFIG_INVTELL);
    // Any one of the four is enough to get past the visibility rule. What remains is the speaker's
    // own list, tested with the roles swapped against the check above.
    if (immortal || b->is_npc() || hears_unseen || can_see_char(b, a))
        return !is_blacklisted_by(a, b, speech ? "$N не желает тебя слушать." : "$S не интересуют твои эмоции.");
    tell_speaker(a, b, "$N не хочет общаться с теми, кого не может увидеть.");
    return false;
}

// Tells whether b is there to react at once; oneself, nobody and mobiles always pass. The tell
// flag changes only the wording, never the result.
bool can_reach_player(CHAR_DATA* a, CHAR_DATA* b, bool tell)
{
    if (a == b || !b || b->is_npc())
        return true;
    // Comes before the immortal exemption below, so an immortal too is told that the player is AFK
    // and gets false.
    if (is_afk(b)) {
        act(a, nullptr, b, TO_SPEAKER, POS_DEAD, "%s",
            tell ? "$N в режиме AFK, но $E прочитает твоё сообщение, когда вернётся."
                 : "$N тебя не услышал$A. $^$E сейчас вне игры (AFK).");
        // The reason is the player's own text, shown as typed.
        if (b->pcdata && b->pcdata->afk_message && *b->pcdata->afk_message)
            print_to_char(a, "Причина: %s{x\r\n", b->pcdata->afk_message);
        return false;
    }
    // With a connection only is_away can stop the message, and not for an immortal. Without one
    // the result is false for everybody.
    if (b->desc) {
        if (a->is_immortal() || !is_away(b))
            return true;
        act(a, nullptr, b, TO_SPEAKER, POS_DEAD, "%s",
            tell ? "$E запомнил$A твоё сообщение и, возможно, ответит на него позже."
                 : "Извини, но $C3 сейчас не до тебя.");
        return false;
    }
    act(a, nullptr, b, TO_SPEAKER, POS_DEAD, "%s",
        tell ? "У $C2 сейчас потеряна связь, но $E прочитает твоё сообщение как только связь восстановится."
             : "Не выйдет: у $C2 сейчас потеряна связь.");
    return false;
}

// ---------------------------------------------------------------------------
// The socials command

namespace {

constexpr int SOCIALS_PER_LINE = 6;
// Checked once per social and not per line, so the output can run over: after 49 lines one social
// may add eight more, making 57.
constexpr int SOCIAL_SEARCH_LINES = 50;

struct VariantLabel {
    SOCIAL_DATA::Text text;
    const char* label;
};

// The order is the order of display. ANSWERS and STYLE have no row, so the search leaves them out.
constexpr VariantLabel variant_labels[] = {
    {SOCIAL_DATA::CHAR_NOARG, "без параметров, ты видишь:\r\n"},
    {SOCIAL_DATA::ROOM_NOARG, "без параметров, другие видят:\r\n"},
    {SOCIAL_DATA::CHAR_FOUND, "с параметром, ты видишь:\r\n"},
    {SOCIAL_DATA::VICT_FOUND, "с параметром, цель видит:\r\n"},
    {SOCIAL_DATA::ROOM_FOUND, "с параметром, другие видят:\r\n"},
    {SOCIAL_DATA::CHAR_NOTFOUND, "когда не найдена цель:\r\n"},
    {SOCIAL_DATA::CHAR_AUTO, "сам себе, ты видишь:\r\n"},
    {SOCIAL_DATA::OTHERS_AUTO, "сам себе, другие видят:\r\n"},
};

const char* social_name_for(SOCIAL_DATA* social, CHAR_DATA* ch)
{
    const NAME_PAIR pair{social->name, social->rus_name};
    return bilingual_name(&pair, ch);
}

// Whom the texts are shown with: somebody else, a mortal, when there is one.
CHAR_DATA* sample_victim(CHAR_DATA* ch)
{
    // Takes the first fit in char_list, mobile or player. Falling back on ch keeps the result
    // non-null.
    for (CHAR_DATA* other = char_list; other; other = other->next)
        if (other != ch && !other->is_immortal())
            return other;
    return ch;
}

void list_socials(CHAR_DATA* ch)
{
    std::string out;
    int count = 0;
    char cell[64];
    for (SOCIAL_DATA* social = social_first; social; social = social->next) {
        if (!social_allowed(ch, social))
            continue;
        snprintf(cell, sizeof cell, "%-12s", social_name_for(social, ch));
        out += cell;
        // Breaks the line after every sixth cell; the test after the loop closes a row left short.
        // With 14 socials there are two full rows and one of two cells.
        if (++count % SOCIALS_PER_LINE == 0)
            out += "\r\n";
    }
    if (count % SOCIALS_PER_LINE)
        out += "\r\n";
    write_to_char(out.c_str(), ch);
}

} // namespace

// Without an argument lists the socials the character may use, otherwise searches their texts for
// it.
bool do_socials(CHAR_DATA* ch, char* argument)
{
    const char* wanted = strip_blanks(argument);
    if (!wanted || !*wanted) {
        list_socials(ch);
        return false;
    }
    write_to_char("Поиск социальных команд, содержащих заданную строку:\r\n", ch);
    CHAR_DATA* sample = sample_victim(ch);
    int shown = 0;
    for (SOCIAL_DATA* social = social_first; social; social = social->next) {
        if (!social_allowed(ch, social))
            continue;
        // Tested after social_allowed, so the closing line appears only if another social open to
        // this character is left, whether or not it matches.
        if (shown >= SOCIAL_SEARCH_LINES) {
            write_to_char("...и другие.\r\n", ch);
            return false;
        }
        for (const VariantLabel& variant : variant_labels) {
            const char* text = text_of(social, variant.text);
            // The search is exact in letter case and runs over the raw text, so codes such as $N
            // can be found. An empty text never matches, as wanted is not empty here.
            if (!strstr(text, wanted))
                continue;
            act(ch, nullptr, sample, TO_SPEAKER, POS_DEAD, "Команда '%s' %s%s", social_name_for(social, ch),
                variant.label, text);
            ++shown;
        }
    }
    if (!shown)
        write_to_char("Ни одной команды не найдено.\r\n", ch);
    return false;
}
