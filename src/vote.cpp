// Polls and the vote command.
#include "vote.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "editor.h"
#include "handlers.h"
#include "interp.h"
#include "login.h"
#include "mem.h"
#include "paths.h"
#include "platform/files.h"
#include "save.h"
#include "stats.h"
#include "strutil.h"
#include "util.h"

// The one poll the commands work on. start is -1 from reset until the first start, and again after
// deletion. VOTE_CREATED stays set while the poll is stopped; VOTE_RUNNING is set only between
// start and stop. The text editor is given a pointer to its text, so this object must outlive any
// open editor.
VOTE_DATA vote_data;

namespace {

using VoteAction = void (*)(CHAR_DATA* ch);

// One subcommand. Both names are accepted whatever the reader's language, and trust is the least
// trust at which the row is matched or listed.
struct VoteRow {
    const char* name;
    const char* rname;
    int trust;
    VoteAction action;
};

std::string vote_path() { return std::string(mud.path[PATH_DATA_DIR]) + mud.path[PATH_VOTE_FILE]; }

// A poll exists from its first start on.
bool vote_has_poll() { return vote_data.start != -1; }

// Gives a reference, so callers can write the stamp through it; ch must have pcdata.
int64_t& vote_stamp_of(CHAR_DATA* ch) { return ch->pcdata->login.last_vote; }

// The stamp goes to the account and to the copies of it the player's other
// characters in the game hold.
void vote_set_stamp(CHAR_DATA* ch, int64_t when)
{
    LOGIN_DATA& account = ch->pcdata->login;
    account.last_vote = when;
    // Without this, another character of the same account already in the game would keep the old
    // stamp and could vote again. Id 0 is not treated as a shared account.
    for (CHAR_DATA* other = player_list; other; other = other->next_player)
        if (other != ch && other->pcdata && other->pcdata->login.id == account.id && account.id != 0)
            other->pcdata->login.last_vote = when;
    account.save();
}

// True only when the flag really changed and the poll was passed to save; vote_visible relies on
// this to announce the results once.
bool vote_flag_change(CHAR_DATA* ch, int flag, bool on)
{
    // The cast matters: a set bit such as 4 would compare unequal to true, which counts as 1.
    if (bool(vote_data.flags & flag) == on) {
        write_to_char("Уже.\r\n", ch);
        return false;
    }
    if (on)
        vote_data.flags |= flag;
    else
        vote_data.flags &= ~flag;
    vote_data.save();
    write_to_char("Готово.\r\n", ch);
    return true;
}

void vote_read(CHAR_DATA* ch)
{
    print_to_char(ch, "%s\r\n", vote_data.text.c_str());
    vote_data.show(ch);
}
void vote_show(CHAR_DATA* ch) { vote_data.show(ch); }

void vote_cat(CHAR_DATA* ch)
{
    // Skipping leaves the same stamp as a vote but raises no counter. Reminders stop, and a later
    // vote in this poll is refused as already counted.
    vote_set_stamp(ch, current_time);
    write_to_char("Готово.\r\n", ch);
}

void vote_new(CHAR_DATA* ch)
{
    // Stopping a poll does not clear VOTE_CREATED, so the old poll has to be deleted before a new
    // one is made.
    if (vote_data.flags & VOTE_CREATED) {
        write_to_char("Сначала закончите предыдущее голосование.\r\n", ch);
        return;
    }
    vote_data.reset();
    write_to_char("Готово.\r\n", ch);
    start_text_editor(ch, &vote_data.text);
}

void vote_edit(CHAR_DATA* ch)
{
    if (vote_data.flags & VOTE_RUNNING) {
        write_to_char("Сначала остановите голосование.\r\n", ch);
        return;
    }
    // A stopped poll keeps its counters through an edit. They go by answer number, so votes stay
    // with the number even when its wording changes.
    if (!(vote_data.flags & VOTE_CREATED))
        vote_data.reset();
    start_text_editor(ch, &vote_data.text);
}

void vote_start(CHAR_DATA* ch)
{
    if (!(vote_data.flags & VOTE_CREATED)) {
        write_to_char("Голосование ещё не создано.\r\n", ch);
        return;
    }
    if (vote_data.flags & VOTE_RUNNING) {
        write_to_char("Голосование уже запущено.\r\n", ch);
        return;
    }
    // The count becomes the upper bound for cast and the range shown to players, so it is worked
    // out again at each start, after any edit.
    const int answers = vote_count_answers(vote_data.text.c_str());
    if (answers < 2 || answers > VOTE_MAX_ANSWERS) {
        print_to_char(ch,
                      "В тексте голосования должно быть от 2 до %d строк вида: '1: первый вариант ответа', "
                      "'2: второй вариант ответа',... \r\n",
                      VOTE_MAX_ANSWERS);
        return;
    }
    vote_data.count = answers;
    // Must be tested before start is set below: -1 marks the first start, and a restart after a
    // stop is not announced.
    if (vote_data.start == -1)
        vote_broadcast("{B[{YГОЛОСОВАНИЕ{B]{Y Объявляется новое голосование{x.\r\n"
                       "Используйте команду vote (голос) если хотите участвовать.\r\n");
    vote_data.start = current_time;
    vote_data.flags |= VOTE_RUNNING;
    vote_data.save();
    write_to_char("Готово.\r\n", ch);
}

void vote_stop(CHAR_DATA* ch)
{
    if (!(vote_data.flags & VOTE_RUNNING)) {
        write_to_char("Уже.\r\n", ch);
        return;
    }
    // start and the counters are left alone, so the poll still exists and its results can still be
    // shown.
    vote_data.flags &= ~VOTE_RUNNING;
    // The end is set before the save, so that a restart shows it.
    vote_data.end = current_time;
    vote_data.save();
    write_to_char("Готово.\r\n", ch);
    write_to_char("Используйте 'vote visible', если хотите, чтобы игроки могли увидеть результаты голосования.\r\n",
                  ch);
}

void vote_visible(CHAR_DATA* ch)
{
    if (vote_flag_change(ch, VOTE_VISIBLE, true))
        vote_broadcast("{B[{YГОЛОСОВАНИЕ{B]{Y Результаты голосования доступны для просмотра{x.\r\n");
}
void vote_invisible(CHAR_DATA* ch) { vote_flag_change(ch, VOTE_VISIBLE, false); }
void vote_open(CHAR_DATA* ch) { vote_flag_change(ch, VOTE_OPEN, true); }
void vote_close(CHAR_DATA* ch) { vote_flag_change(ch, VOTE_OPEN, false); }
void vote_log(CHAR_DATA* ch) { vote_flag_change(ch, VOTE_LOG, true); }
void vote_nolog(CHAR_DATA* ch) { vote_flag_change(ch, VOTE_LOG, false); }

void vote_delete(CHAR_DATA* ch)
{
    vote_broadcast("{B[{YГОЛОСОВАНИЕ{B]{Y Голосование окончено{x.\r\n");
    // Done before the text is emptied, because vote_new and vote_edit hand editors a pointer to
    // this same string.
    release_text_editors(&vote_data.text);
    vote_data.text = "";
    vote_data.start = -1;
    vote_data.end = -1;
    vote_data.flags = 0;
    // save writes nothing once VOTE_CREATED is gone, so the file has to be removed here or load
    // would bring the poll back at the next boot. The counters can stay, as the next vote_new or
    // vote_edit resets them.
    remove(vote_path().c_str());
    write_to_char("Готово.\r\n", ch);
}

// Order matters, since do_vote takes the first row the typed word is a prefix of: "s" gives show,
// "st" gives start and only "sto" reaches stop. Rows above the character's trust are passed over
// first.
const VoteRow vote_rows[] = {
    {"read", "читать", 1, vote_read},
    {"show", "показать", 1, vote_show},
    {"cat", "пропустить", 1, vote_cat},
    {"new", "новое", 102, vote_new},
    {"delete", "удалить", 102, vote_delete},
    {"edit", "править", 102, vote_edit},
    {"open", "открытое", 102, vote_open},
    {"close", "закрытое", 102, vote_close},
    {"visible", "видимо", 102, vote_visible},
    {"invisible", "невидимо", 102, vote_invisible},
    {"log", "лог", 102, vote_log},
    {"nolog", "нелог", 102, vote_nolog},
    {"start", "старт", 102, vote_start},
    {"stop", "стоп", 102, vote_stop},
};

// These three can work before a poll has started; do_vote refuses the others while start is -1.
bool vote_needs_poll(VoteAction action) { return action != vote_new && action != vote_edit && action != vote_start; }

// Whole-text numbers of the file: a sign and digits, nothing else.
bool vote_read_number(const char*& p, int64_t& out)
{
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    const char* begin = p;
    if (*p == '-')
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    while (*p >= '0' && *p <= '9')
        ++p;
    // A number must end at a blank or at the end of the content, so "12x" fails instead of being
    // read as 12.
    if (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
        return false;
    // strtoll stops at the nearest 64-bit limit for a number too large, so overflow does not fail
    // here.
    out = strtoll(begin, nullptr, 10);
    return true;
}

} // namespace

bool vote_eligible(CHAR_DATA* ch)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return false;
    // Any one of these is enough: a first-incarnation character of level 12 may vote when its
    // stats[4] is 100.
    return ch->pcdata->incarnations > 1 || ch->level >= 40 || ch->pcdata->stats[4] >= 100 ||
           trust_level(ch) >= LEVEL_IMMORTAL;
}

// A vote in the very second the poll started counts too: the clock has
// whole seconds, and a vote must not be taken twice.
bool vote_done(CHAR_DATA* ch)
{
    // The test for -1 is needed: with no poll started, a stamp of 0 would be above start and count
    // as a vote.
    return ch->pcdata && vote_data.start != -1 && vote_stamp_of(ch) >= vote_data.start;
}

// Looks for "1: ", "2: " and so on anywhere in the text and stops at the first one missing: a text
// with 1, 2 and 4 gives 2.
int vote_count_answers(const char* text)
{
    int n = 0;
    char mark[8];
    // Goes one past the limit, so that vote_start can tell too many answers from exactly
    // VOTE_MAX_ANSWERS.
    while (n < VOTE_MAX_ANSWERS + 1) {
        snprintf(mark, sizeof mark, "%d: ", n + 1);
        if (!strstr(text, mark))
            break;
        ++n;
    }
    return n;
}

void VOTE_DATA::reset()
{
    // text and count are not touched: the editor opens on the text as it stands, and vote_start
    // sets count.
    flags = VOTE_CREATED;
    for (int& c : counters)
        c = 0;
    start = -1;
    end = -1;
}

void VOTE_DATA::cast(CHAR_DATA* ch, const char* number)
{
    if (!vote_has_poll()) {
        write_to_char("Сейчас нет голосования.\r\n", ch);
        return;
    }
    if (ch->trust >= LEVEL_IMMORTAL) {
        write_to_char("Ну... тебе то зачем?\r\n", ch);
        return;
    }
    if (!(flags & VOTE_RUNNING)) {
        write_to_char("Голосование уже окончено.\r\n", ch);
        return;
    }
    if (vote_done(ch)) {
        write_to_char("Твоё мнение уже учтено.\r\n", ch);
        return;
    }
    if (ch->in_room && waiting_area && ch->in_room->area == waiting_area) {
        write_to_char("Ты пока ещё в Преддверии.\r\n", ch);
        return;
    }
    // atoi stops at the first character that is not a digit, so "2 please" votes for 2.
    const int n = atoi(number);
    // Keeps the index below within the counters: vote_start and load both hold count to
    // VOTE_MAX_ANSWERS at most. "0" is turned away here too.
    if (n < 1 || n > count) {
        print_to_char(ch, "Надо указать номер варианта от 1 до %d.\r\n", count);
        return;
    }
    ++counters[n - 1];
    write_to_char("Принято. Спасибо за участие.\r\n", ch);
    vote_set_stamp(ch, current_time);
    if (flags & VOTE_LOG)
        log("Vote %s case %d", ch->name, n);
    if (flags & VOTE_OPEN)
        vote_broadcast("{B[{YГОЛОСОВАНИЕ{B] %s {wголосует за вариант {W%d{w.\r\n", ch->name, n);
    save();
    save_character(ch);
}

void VOTE_DATA::show(CHAR_DATA* ch)
{
    if (!vote_has_poll()) {
        write_to_char("Сейчас нет голосования.\r\n", ch);
        return;
    }
    const bool russian = is_russian(ch);
    const bool immortal = trust_level(ch) >= LEVEL_IMMORTAL;
    // time_to_text reuses one buffer, so start and end are printed by separate calls.
    print_to_char(ch, "{wГолосование начато: {W%s{x\r\n", time_to_text(time_t(start)));
    if (flags & VOTE_RUNNING)
        print_to_char(ch, "Чтобы проголосовать наберите: '%s 1...%d'\r\n", russian ? "голос" : "vote", count);
    else
        print_to_char(ch, "Голосование закончено: {W%s{x\r\n", time_to_text(time_t(end)));
    const bool done = vote_done(ch);
    if (!done)
        print_to_char(ch, "Чтобы не видеть напоминаний о голосовании наберите: '%s'\r\n",
                      russian ? "голос пропустить" : "vote cat");
    if ((flags & VOTE_LOG) && immortal)
        write_to_char("{RВедётся лог.\r\n{x", ch);
    print_to_char(ch, "Тип голосования: {W%s{x.\r\n", (flags & VOTE_OPEN) ? "открытое" : "закрытое");
    int total = 0;
    for (int i = 0; i < VOTE_MAX_ANSWERS; ++i)
        total += counters[i];
    // Players see results only after these are made visible and they have voted or skipped;
    // immortals see them at any time.
    if (immortal || ((flags & VOTE_VISIBLE) && done)) {
        write_to_char("Результаты голосования:\r\n", ch);
        const char* body = text.c_str();
        char mark[8];
        for (int i = 1; i <= VOTE_MAX_ANSWERS; ++i) {
            snprintf(mark, sizeof mark, "%d: ", i);
            // A number no longer in the text gets no line, though its votes still count in the
            // total.
            const char* at = strstr(body, mark);
            if (!at)
                continue;
            at += strlen(mark);
            const size_t length = strcspn(at, "\r\n");
            const int votes = counters[i - 1];
            // Percentages round down: 1 and 2 votes of 3 show as 33 and 66. With no votes the
            // division is avoided and 0 shown.
            print_to_char(ch, "%4d (%3d%%) - Вариант %.*s\r\n", votes, total ? votes * 100 / total : 0,
                          int(length), at);
        }
    }
    print_to_char(ch, "Количество проголосовавших: %d.\r\n", total);
}

bool VOTE_DATA::save()
{
    // No poll to write is a success, not an error.
    if (!(flags & VOTE_CREATED))
        return true;
    const std::string path = vote_path();
    ReplacementFile file(path.c_str());
    FILE* fp = file.stream();
    if (!fp) {
        log_bug("VOTE_DATA::save: can't open file %s!", path.c_str());
        return false;
    }
    // load reads this layout back in the same order: start, end, flags and count, then a line of
    // counters, then the text closed by "~".
    fprintf(fp, "%" PRId64 " %" PRId64 " %d %d\n", start, end, flags, count);
    for (int c : counters)
        fprintf(fp, "%d ", c);
    fprintf(fp, "\n%s~\n", text.c_str());
    if (!file.commit()) {
        log_bug("VOTE_DATA::save: can't open file %s!", path.c_str());
        return false;
    }
    return true;
}

void VOTE_DATA::load()
{
    const std::string path = vote_path();
    FILE* fp = fopen(path.c_str(), "rb");
    // A missing file just means no poll, so nothing is logged.
    if (!fp)
        return;
    std::string content;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, fp)) > 0;)
        content.append(buffer, got);
    fclose(fp);

    const char* p = content.c_str();
    // The file holds one counter for each possible answer, used or not, so changing
    // VOTE_MAX_ANSWERS changes its layout.
    int64_t numbers[4 + VOTE_MAX_ANSWERS];
    bool good = true;
    for (int64_t& n : numbers)
        if (!vote_read_number(p, n)) {
            good = false;
            break;
        }
    // The text follows the counters' line and ends at its "~".
    const char* body = good ? strchr(p, '\n') : nullptr;
    // The last "~" is taken, so one inside the text does not cut it short.
    const char* tilde = body ? strrchr(body + 1, '~') : nullptr;
    if (!good || !tilde || numbers[3] < 0 || numbers[3] > VOTE_MAX_ANSWERS) {
        log_bug("VOTE_DATA::load: damaged file %s, no poll", path.c_str());
        return;
    }
    // Fields are set only after every check has passed, so a damaged file leaves the poll as it
    // was.
    start = numbers[0];
    end = numbers[1];
    flags = int(numbers[2]);
    count = int(numbers[3]);
    for (int i = 0; i < VOTE_MAX_ANSWERS; ++i)
        counters[i] = int(numbers[4 + i]);
    // The length leaves out the line feed and the "~": for "\nabc~" they are 4 apart, which gives
    // 3.
    text = std::string(body + 1, size_t(tilde - body - 1)).c_str();
}

void vote_broadcast(const char* format, ...)
{
    char text[4608];
    va_list args;
    va_start(args, format);
    // A longer message is cut to 4607 characters.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next) {
        if (d->nanny || !d->character)
            continue;
        // Eligibility is judged on the character original() gives, while the text goes to the one
        // the connection holds now.
        CHAR_DATA* player = d->original();
        if (vote_eligible(player))
            write_to_char(text, d->character);
    }
}

void vote_remind(CHAR_DATA* ch)
{
    // vote_eligible turns away a null ch, so it must stay ahead of the trust and stamp tests.
    if (!(vote_data.flags & VOTE_RUNNING) || !vote_eligible(ch) || trust_level(ch) >= LEVEL_IMMORTAL ||
        vote_done(ch))
        return;
    print_to_char(ch, "     {WТы можешь проголосовать{w (%s)\r\n", is_russian(ch) ? "справка голосовать" : "help vote");
}

void vote_login_check(CHAR_DATA* ch)
{
    if (!ch || !ch->pcdata)
        return;
    // A stamp from before this poll is cleared, while one at or after start stays, so a voter who
    // logs in again is not asked twice.
    if (!vote_has_poll() || vote_stamp_of(ch) < vote_data.start)
        vote_stamp_of(ch) = 0;
}

void load_vote()
{
    note_boot_step("load_vote");
    vote_data.load();
}

bool do_vote(CHAR_DATA* ch, char* argument)
{
    if (!vote_eligible(ch)) {
        write_to_char("Чего?\r\n", ch);
        return false;
    }
    argument = skip_blanks(argument);
    if (argument[0] >= '0' && argument[0] <= '9') {
        vote_data.cast(ch, argument);
        return false;
    }
    char word[256];
    split_first_word(argument, word);
    const int trust = trust_level(ch);
    // An empty or unmatched word falls through to the list of parameters, which shows only the
    // rows this trust may use.
    if (word[0])
        for (const VoteRow& row : vote_rows) {
            if (trust < row.trust || (prefix_differs(word, row.name) && prefix_differs(word, row.rname)))
                continue;
            if (vote_needs_poll(row.action) && !vote_has_poll()) {
                write_to_char("Сейчас нет голосования.\r\n", ch);
                return false;
            }
            row.action(ch);
            return false;
        }
    const bool russian = is_russian(ch);
    std::string out = "Допустимые параметры: <номер>";
    for (const VoteRow& row : vote_rows) {
        if (trust < row.trust)
            continue;
        out += "{x, ";
        if (row.trust >= LEVEL_IMMORTAL)
            out += "{C";
        out += russian ? row.rname : row.name;
    }
    out += "{x.\r\n";
    write_to_char(out.c_str(), ch);
    return false;
}
