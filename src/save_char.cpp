// The #PLAYER section of a player file: the character and its player data,
// written in a fixed order and read back key by key, with the keys older
// files still carry.
#include "save_files.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <strings.h>

#include "adventure.h"
#include "arena.h"
#include "bank.h"
#include "clans.h"
#include "comm.h"
#include "db.h"
#include "flags.h"
#include "forms.h"
#include "fread.h"
#include "lookup.h"
#include "mem.h"
#include "paths.h"
#include "penalty.h"
#include "save.h"
#include "note.h"
#include "service_standins.h"
#include "skills.h"
#include "strutil.h"
#include "tables.h"
#include "util.h"
#include "wizard_walls.h"

namespace {

// Bits of the Act flags in older files. read_act turns each into a penalty without end and clears
// the bit, so the state lives on in the Penalty lines alone.
constexpr int64_t PLR_FROZEN_OLD = int64_t(1) << 24;
constexpr int64_t PLR_DENIED_OLD = int64_t(1) << 23;
// Room flag: read_room keeps such a room only when can_enter_home lets the character in.
constexpr int64_t ROOM_NOQUIT = int64_t(1) << 32;
// Area flag, tested against area->flags rather than room_flags; read_room drops every room of such
// an area.
constexpr int64_t AREA_NOQUIT = int64_t(1) << 5;
// Home flag: with a clan, the saved room survives loading only when the home is that clan's own.
constexpr int64_t HOME_CLAN_ONLY = 0x4;
// Where finish_reading puts every character of level 0, whatever room the file named.
constexpr int ROOM_VNUM_NEWBIE_START = 99200;
// Number of texts after Notes2 in files of version 17 and older; newer ones carry NOTE_SPOOLS of
// them.
constexpr int OLD_NOTE_BOARDS = 6;

// What the fields hold when the game sets them. A number outside is clamped
// as it is read, so that no sum or product made of it later can overflow.
constexpr int STAT_LOW = 0; // a new character's, before its statistics are rolled
constexpr int STAT_HIGH = 25;
constexpr int STAT_MOD_LIMIT = 1000;
constexpr int POINTS_LIMIT = 100000; // hit points, mana, moves and their maxima
constexpr int ALIGN_LIMIT = 1000;
constexpr int SAVES_LIMIT = 1000;
constexpr int CONDITION_LOW = -1;
constexpr int CONDITION_HIGH = 100;
// Sessions and quest points leave room for what the version steps add.
constexpr int SESSIONS_HIGH = 1000000;
// Two values at this limit add up to 2000000000, still below the int maximum of 2147483647.
constexpr int QUEST_POINTS_LIMIT = 1000000000;
// The writer leaves out values of 0 and below, so -1 is accepted from a file but not written to
// one.
constexpr int LEARNED_LOW = -1;
constexpr int LEARNED_HIGH = 100;
// Upper ends for values that start at 0. If the game gains a higher value, raise the limit here
// too, or the value is clamped down at the next load.
constexpr int CLAN_STATUS_HIGH = 11;
constexpr int PK_GROUP_HIGH = 3;
constexpr int ETHOS_HIGH = 3;
constexpr int POSITION_HIGH = 8;
constexpr int SEX_HIGH = 4;
constexpr int PAGER_LINES_HIGH = 100;

// The position in this table is the index into PC_DATA::stats and must agree with the read_stat<N>
// rows of key_rows: "StatPCdeath" is index 1 here and read_stat<1> there. Reordering one side
// alone would swap players' counters.
const char* const stat_keys[PC_DATA::PLAYER_STATS] = {
    "StatPCkilled",    "StatPCdeath",     "StatWarkilled",   "StatWardeath",    "StatWinQuests",
    "StatAllGlQuests", "StatWinGlQuests", "StatLevGlQuests", "StatAllWarsWin",  "StatClanWarsWin",
    "StatRaceWarsWin", "StatAllDuels",    "StatWinDuels"};
// Same order as bug_counters; the rows BugS, BugG, BugB and BugT store into 0, 1, 2 and 3.
const char* const bug_keys[PC_DATA::BUG_COUNTERS] = {"Bugs", "BugG", "BugB", "BugT"};
// Same order as murder_style, which the four MurderStyle rows fill by fixed index.
const char* const murder_style_keys[4] = {"MurderStyleToChar", "MurderStyleToRoom", "MurderStyleLycToChar",
                                          "MurderStyleLycToRoom"};

// ---------------------------------------------------------------------------
// Writing

// A '~' inside a '~'-terminated text would end it early and let the rest be
// read back as keys.
String tilde_safe(const char* text)
{
    // A null text is treated as empty, so callers may pass unset fields. The length does not
    // change: "a~b" becomes "a-b".
    String out(text ? text : "");
    for (unsigned i = 0; i < out.length(); ++i)
        if (out[i] == '~')
            out[i] = '-';
    return out;
}

// As above, for texts that must stay on their line.
String line_safe(const char* text)
{
    // Each '\r' and '\n' turns into its own blank, so a "\r\n" leaves two. The '~' is replaced
    // first by tilde_safe.
    String out = tilde_safe(text);
    for (unsigned i = 0; i < out.length(); ++i)
        if (out[i] == '\r' || out[i] == '\n')
            out[i] = ' ';
    return out;
}

// A word as the word reader takes it back: quoted when it is empty, holds
// a blank or begins with a quote, with a quote it does not hold.
String word_safe(const char* text)
{
    String out = line_safe(text);
    // Line breaks are already blanks here, so a text that held one gets quoted. A quote further in
    // does no harm: it's stays bare, since it neither begins with a quote nor holds a blank.
    const bool plain = out.length() > 0 && out.find(' ') < 0 && out.find('\t') < 0 && out[0] != '\'' &&
                       out[0] != '"';
    if (plain)
        return out;
    if (out.find('\'') < 0)
        return "'" + out + "'";
    if (out.find('"') < 0)
        return "\"" + out + "\"";
    // Both quotes occur in the text, so neither can enclose it unchanged. The single ones become
    // backquotes, which means this case does not read back exactly as it was.
    for (unsigned i = 0; i < out.length(); ++i)
        if (out[i] == '\'')
            out[i] = '`';
    return "'" + out + "'";
}

// Keeps line breaks, for texts of several lines such as the description. The key must bring its
// own trailing blank, as nothing is put between key and text.
void put_text(FILE* fp, const char* key, const char* text)
{
    fprintf(fp, "%s%s~\n", key, tilde_safe(text).c_str());
}

// For texts that stay on one line; like put_text it expects the blank inside the key.
void put_line_text(FILE* fp, const char* key, const char* text)
{
    fprintf(fp, "%s%s~\n", key, line_safe(text).c_str());
}

// Writes the bits as letters; the reader takes them back with fread_flag_number.
void put_letters(FILE* fp, const char* key, uint64_t value)
{
    char letters[FLAG_LETTERS_SIZE];
    fprintf(fp, "%s%s\n", key, flag_letters(letters, value));
}

// The room the character should come back to, and the vnum it is saved
// under.
ROOM_INDEX_DATA* saved_room(CHAR_DATA* ch, int* vnum)
{
    // The steps below replace the room one after another, each working on the result of the one
    // before, so their order matters. *vnum is set on every way out, also when null is returned.
    ROOM_INDEX_DATA* room = ch->in_room;
    if (!room)
        room = ch->saved_room; // loaded for a command, not placed
    if (!room) {
        *vnum = ROOM_VNUM_TEMPLE;
        return nullptr;
    }
    // Waiting to enter the world, he keeps the room he is going to: the
    // waiting room has no way out.
    auto waits = [ch](const ROOM_INDEX_DATA* r) { return waiting_area && r->area == waiting_area && ch->saved_room; };
    // Vnum 2, the waiting area and the arena template area are places of passage. kept_room stands
    // in for them, unless the character waits with a saved_room: then that destination wins.
    // waits() is asked again after the exchange because kept_room may itself lie in the waiting
    // area.
    const bool passing = room->vnum == 2 || (room->area && (room->area == waiting_area ||
                                                            room->area == arena_template_area));
    if (passing && ch->kept_room && !waits(room))
        room = ch->kept_room;
    if (waits(room))
        room = ch->saved_room;
    // A fighter saved in a copy of the arena comes back where he stood before
    // the contest: the copy is gone by his next login.
    if (room->area && is_arena_clone(room->area) && ch->saved_room)
        room = ch->saved_room;
    // The gray walls are gone by the next login: the room they rose in, or
    // the usual entry when that room is gone too.
    if (is_gray_walls_room(room))
        room = get_room_index(room->walls_origin);
    // The origin of the walls may no longer exist, so the lookup above can give null; the temple
    // is saved then.
    if (!room) {
        *vnum = ROOM_VNUM_TEMPLE;
        return nullptr;
    }
    *vnum = room->vnum;
    AREA_DATA* area = room->area;
    // An instance holds its rooms under shifted vnums, so the file gets the vnum of the original:
    // with an offset of 50000, room 51234 is saved as 1234. The pointer returned is still the room
    // of the instance.
    if (area && (area->flags & AREA_INSTANCE))
        *vnum -= area->vnum_offset;
    return room;
}

void write_penalties(FILE* fp, PC_DATA* pc)
{
    // Each record goes to the head of the list when read: the list is
    // written backwards so that it reads back in its order.
    Vector<PENALTY_DATA*> list;
    for (PENALTY_DATA* penalty = pc->penalties; penalty; penalty = penalty->next)
        list.push_back(penalty);
    // Entries are grouped by kind, and within a kind the last comes first. With A before B of one
    // kind, the file holds B, A; restore_penalty puts B at the head and then A before it, giving
    // A, B again. The countdown tests i before lowering it, so an empty list runs no pass and the
    // unsigned index does not wrap inside the loop.
    for (int kind = 0; kind < PENALTY_COUNT; ++kind)
        for (unsigned i = list.size(); i-- > 0;) {
            const PENALTY_DATA* penalty = list[i];
            if (penalty->kind != kind)
                continue;
            // Field order must match read_penalty: kind, imposer, start, end, reason. The imposer
            // goes through word_safe because it is read as one word; without quotes an empty one
            // would shift every later field.
            fprintf(fp, "Penalty %s %s %" PRId64 " %" PRId64 " %s~\n", penalty_table[kind].name,
                    word_safe(penalty->imposer).c_str(), penalty->start, penalty->end,
                    tilde_safe(penalty->reason).c_str());
        }
}

// ---------------------------------------------------------------------------
// Reading

int skill_by_name(const char* name)
{
    // Returns -1 for a null, empty or unknown name. The search starts at 1, so 0 is never a result
    // and callers may test either sn > 0 or sn < 0.
    if (!name || !*name)
        return -1;
    for (int sn = 1; sn < MAX_SKILL; ++sn)
        if (skill_table[sn].name && !strcasecmp(skill_table[sn].name, name))
            return sn;
    return -1;
}

// Gives a reference to assign through, so the conversions below need no check that a skill exists.
// For an unknown name it is a shared dummy, cleared on each such call: what is written there is
// lost, and reading it gives 0.
int& learned(PC_DATA* pc, const char* name)
{
    static int nowhere;
    const int sn = skill_by_name(name);
    if (sn < 0) {
        nowhere = 0;
        return nowhere;
    }
    return pc->learned[sn];
}

// Replaces a managed text with the string read; false after a read error.
bool read_text(FILE* fp, char*& field)
{
    // The string read becomes the field's own and the old one is released, in that order: after a
    // failed read the field still holds its valid old text. Callers that ignore the result rely on
    // this.
    char* text = fread_string(fp);
    if (!text)
        return false;
    release_string(field);
    field = text;
    return true;
}

bool read_text(FILE* fp, String& field)
{
    // Overload for String fields. As above, a failed read leaves the field as it was.
    const char* text = fread_string_temp(fp);
    if (!text)
        return false;
    field = text;
    return true;
}

// Whether the next character of the line starts a number; leaves it unread.
bool number_follows(FILE* fp)
{
    // Skips blanks and tabs but not a line break, so a list of numbers ends with its line. The
    // character looked at is pushed back for the next read.
    int c = fread_char(fp);
    while (c == ' ' || c == '\t')
        c = fread_char(fp);
    fread_unget(c, fp);
    return (c >= '0' && c <= '9') || c == '-';
}

// A Penalty line as it was written: two entries of one kind stay two.
PENALTY_DATA* restore_penalty(PC_DATA* pc, int kind, const char* imposer, int64_t start, int64_t end,
                              const char* reason)
{
    PENALTY_DATA* penalty = NEW_RECORD PENALTY_DATA;
    penalty->kind = kind;
    replace_string(penalty->imposer, imposer);
    replace_string(penalty->reason, reason);
    penalty->start = start;
    penalty->end = end;
    // Put at the head; write_penalties writes backwards to match. Appending here instead would
    // turn the order round at each save and load.
    penalty->next = pc->penalties;
    pc->penalties = penalty;
    return penalty;
}

// State of one pass over a section. Fread_char fills the first four members and hands the object
// to one key reader after another, which is how a key can influence a later one: Clan sets
// clan_lost for Room, and each alias or address moves its counter on.
struct CharReader {
    CHAR_DATA* ch;
    PC_DATA* pc;
    FILE* fp;
    // One of the LOAD_ values: 1 drops the log line, 2 leaves the clan unset.
    int mode;
    // The value Fread_char returns: 3 for a section read, 1 after fail().
    int result = 3;
    bool finished = false;
    // False until the first Affect line is done, so fread_affect can be told which line is the
    // first.
    bool affects_read = false;
    // Next free alias slot.
    int aliases = 0;
    // Index of the address pair being filled; MaxIP completes a pair and moves it on.
    int ip_pair = 0;
    // The file names a clan that no longer exists; read_room then drops the saved room.
    bool clan_lost = false;
    const char* key = ""; // the key being read, for the log

    // The loop in Fread_char ends once the current reader returns, and finish_reading is not run.
    // Values already stored stay in the character, so a caller must go by the result.
    void fail() { result = 1; finished = true; }
    // Out-of-range numbers are clamped to low and high. Both limits are ints, so the narrowing
    // cast cannot lose anything.
    int number(int low = INT32_MIN, int high = INT32_MAX) { return int(fread_bounded(fp, key, low, high)); }
};

using KeyReader = void (*)(CharReader&);

// One key and the function that consumes its value. A reader has to leave the file just after its
// value, as the next word is taken for a key.
struct KeyRow {
    const char* key;
    KeyReader read;
};

// Old skill names: each maps its value onto the skills that replaced it.
void map_old_skill(CharReader& r, const char* name, int value)
{
    PC_DATA* pc = r.pc;
    // The version comes from the Vers line, so that line has to be read before any skill. The
    // writer puts it near the top.
    const int v = player_file_version;
    if (v < 15 && !strcasecmp(name, "blademaster")) {
        // Training sessions are added to what is there, while the Trai key assigns. The bonus
        // survives because Trai stands before the skill lines. Only sting stab takes over the old
        // value; the nine skills below start at 75 whatever it was.
        r.ch->train += 4;
        learned(pc, "sting stab") = value;
        for (const char* skill : {"catchlight", "circle attack", "circle trip", "dive", "thunder strike", "deadly blow",
                                  "strange attack", "savage hit", "noose"})
            learned(pc, skill) = 75;
    } else if (v < 18 && !strcasecmp(name, "whirpool")) {
        learned(pc, "whirlpool") = value;
    } else if (v < 21 && !strcasecmp(name, "acid spite")) {
        learned(pc, "acid spit") = value;
    } else if (v < 24 && !strcasecmp(name, "vorpal")) {
        for (const char* skill : {"vorpal shoot", "vorpal throw", "vorpal blade"})
            learned(pc, skill) = value;
    } else if (v < 39 && !strcasecmp(name, "somerset")) {
        // Ten sessions in return for the lost skill, of which eight are taken back when target is
        // not yet known and the value goes there instead. Somerset 80 with target 60 gives target
        // 80 and 10 sessions; without target it gives target 80 and 2 sessions.
        r.ch->train += 10;
        int& target = learned(pc, "target");
        if (target > 0) {
            target = std::max(target, value);
        } else {
            target = value;
            r.ch->train -= 8;
        }
    } else if (v < 49 && !strcasecmp(name, "scrolls")) {
        learned(pc, "literacy") = value;
    } else if (v < 49 && (!strcasecmp(name, "detect undead") || !strcasecmp(name, "vortex"))) {
        // No successor skill here: each of the two names brings four sessions and its value is
        // dropped.
        r.ch->train += 4;
    } else if (v < 54 && !strcasecmp(name, "cat paw")) {
        learned(pc, "deadly blow") = value;
    } else if (!strcasecmp(name, "flight hit")) {
        // Has no version test, so this name is converted in a file of any version.
        learned(pc, "thunder strike") = value;
    }
}

void read_skill(CharReader& r)
{
    // The value stands before the name, as in "Sk 75 'deadly blow'". Old names are converted
    // first; then the name is looked up as it stands, so a name that is still in the table keeps
    // its own value as well.
    const int value = r.number(LEARNED_LOW, LEARNED_HIGH);
    const char* word = fread_word(r.fp);
    if (!word)
        return;
    char name[256];
    strzcpy(name, sizeof name, word);
    map_old_skill(r, name, value);
    // Rows rated -2 or lower are affect-only entries, not skills to keep;
    // only the runes of files older than 49 are read, for the upgrade that
    // folds them into literacy.
    const int sn = skill_by_name(name);
    const bool folded_later = player_file_version < 49 && !strcasecmp(name, "runes");
    // A name missing from the table gives -1 and is dropped without a log line.
    if (sn > 0 && (skill_table[sn].ratings[0] >= RATING_NOT_FOR_CLASS || folded_later))
        r.pc->learned[sn] = value;
}

void read_ancient(CharReader& r)
{
    const int value = r.number(0);
    const char* word = fread_word(r.fp);
    // A missing word is null here, which skill_by_name answers with -1, so nothing is stored.
    const int sn = skill_by_name(word);
    if (sn > 0)
        r.pc->ancient_knowledge[sn] = value;
}

void read_alias(CharReader& r, bool one_word)
{
    // When the slots are full, the rest of the line must still be consumed, or the alias word
    // would be taken for the next key.
    if (r.aliases >= MAX_ALIAS) {
        fread_skip_line(r.fp);
        return;
    }
    const char* word = fread_word(r.fp);
    if (!word)
        return;
    // The slot is taken only after its word was read, so slots fill from 0 upward. The writer
    // stops at the first empty name and needs them without gaps.
    const int slot = r.aliases++;
    replace_string(r.pc->alias[slot], word);
    // The old key Alia holds a single word as its expansion; Alias holds a text up to '~'.
    if (one_word) {
        const char* sub = fread_word(r.fp);
        replace_string(r.pc->alias_sub[slot], sub ? sub : "");
    } else {
        read_text(r.fp, r.pc->alias_sub[slot]);
    }
}

void read_room(CharReader& r)
{
    // Each test below can only take the room away. can_enter_home goes by name, ownership or clan,
    // so the Clan line has to come before Room. A null saved_room is written back as the temple
    // unless the character has been placed elsewhere.
    ROOM_INDEX_DATA* room = get_room_index(r.number());
    if (room && (room->room_flags & ROOM_NOQUIT) && !can_enter_home(r.ch, room))
        room = nullptr;
    if (room && room->area && (room->area->flags & AREA_NOQUIT))
        room = nullptr;
    // Any room is dropped here, not just a clan home.
    if (r.clan_lost)
        room = nullptr;
    if (room && room->home && (room->home->flags & HOME_CLAN_ONLY) && r.pc->clan) {
        const CLAN_DATA* clan = r.pc->clan;
        // The clan's own home is its hall or, failing that, the home of its recall room. With
        // neither, own is null and differs from room->home, so the room is dropped.
        const HOME_DATA* own = clan->hall_home ? clan->hall_home
                                               : clan->recall_room ? clan->recall_room->home : nullptr;
        if (own != room->home)
            room = nullptr;
    }
    r.ch->saved_room = room;
}

void read_clan(CharReader& r)
{
    String name;
    // The text is read before the mode is tested: in mode 2 the membership is not taken over, but
    // the name still has to leave the file.
    if (!read_text(r.fp, name) || r.mode == 2)
        return;
    r.pc->clan = clan_by_name(name.c_str());
    if (!r.pc->clan) {
        // Remembered for the Room line that follows. The character carries on without a clan; this
        // does not make the file a bad one.
        r.clan_lost = true;
        clan_forget_member(r.ch, name.c_str());
    }
}

void read_login(CharReader& r)
{
    String login;
    // An account that is already loaded is kept, and the name in the file is read just to get past
    // it.
    if (!read_text(r.fp, login) || r.pc->login.loaded)
        return;
    char path[1024];
    const char* folder = mud.path[PATH_ACCOUNT_DIR] ? mud.path[PATH_ACCOUNT_DIR] : "";
    // The account file lies in its own folder with the extension .ips. A name that cannot be a
    // file name and an account that does not load both end the reading with result 1.
    if (!player_file_path(path, sizeof path, folder, login.c_str(), ".ips") ||
        !r.pc->login.load(login.c_str(), path, false)) {
        log_bug("Fread_char: the account '%s' of %s cannot be read.", line_safe(login.c_str()).c_str(), r.ch->name);
        r.fail();
        return;
    }
}

void read_password(CharReader& r)
{
    char* text = fread_string_temp(r.fp);
    if (!text)
        return;
    r.pc->login.set_password(text);
    // Clears the password from the temporary text once it has been handed on. explicit_bzero is
    // used because an ordinary memset of memory that is not read again may be optimised away.
    explicit_bzero(text, strlen(text));
}

// Addresses come in pairs, MinIP before MaxIP: the lower bound goes into the current slot, the
// upper into the same slot and then moves to the next. A MaxIP without its MinIP would still use
// up a slot.
void read_ip_bound(CharReader& r, bool upper)
{
    const char* word = fread_word(r.fp);
    const uint32_t address = word ? parse_ip_address(word) : BAD_IP_ADDRESS;
    // A missing word counts as a bad address too. Either ends the reading with result 1, so a
    // character does not load with one of its access rules left out.
    if (address == BAD_IP_ADDRESS) {
        log_bug("Fread_char: bad address in the access rules of %s.", r.ch->name);
        r.fail();
        return;
    }
    // Pairs beyond the table are ignored, though their addresses have already been checked above.
    if (r.ip_pair >= LOGIN_DATA::ACCESS_RULES)
        return;
    if (upper)
        r.pc->login.max_ip[r.ip_pair++] = address;
    else
        r.pc->login.min_ip[r.ip_pair] = address;
}

void read_act(CharReader& r)
{
    r.ch->act = fread_flag_number(r.fp);
    // The bits are tested before they are cleared below. Clearing them keeps the next save from
    // writing them again, which would add the same penalty at every load.
    if (r.ch->act & PLR_FROZEN_OLD)
        add_penalty(r.ch, nullptr, PENALTY_NO_END, PENALTY_FREEZE, nullptr, false);
    if (r.ch->act & PLR_DENIED_OLD)
        add_penalty(r.ch, nullptr, PENALTY_NO_END, PENALTY_DENY, nullptr, false);
    r.ch->act &= ~(PLR_FROZEN_OLD | PLR_DENIED_OLD);
}

void read_name(CharReader& r)
{
    String name;
    if (!read_text(r.fp, name))
        return;
    // The file must belong to the character being loaded. A file copied or renamed to another name
    // is refused with result 1.
    if (text_differs(name.c_str(), r.ch->name)) {
        log_bug("Fread_char: the file of %s names %s.", r.ch->name, line_safe(name.c_str()).c_str());
        r.fail();
        return;
    }
    // Without a loaded account, the character's own name serves as the login name. Login follows
    // Name in the file and may still load an account.
    if (!r.pc->login.loaded)
        r.pc->login.name = r.ch->name;
}

void read_seen_times(CharReader& r)
{
    // Starts all stamps at the present, so boards a shorter line does not reach count as seen up
    // to now. "Not 100 200" sets the first two to 100 and 200 and leaves the rest at the current
    // time.
    for (int64_t& stamp : r.pc->timestamps)
        stamp = current_time;
    for (int board = 0; board < PC_DATA::TIMESTAMPS; ++board) {
        int c = fread_char(r.fp);
        while (c == ' ' || c == '\t')
            c = fread_char(r.fp);
        fread_unget(c, r.fp);
        // Anything but a digit ends the list, including the line break, which was pushed back. A
        // minus sign ends it as well, unlike in number_follows.
        if (c < '0' || c > '9')
            break;
        r.pc->timestamps[board] = fread_int64(r.fp);
    }
}

void read_board_marks(CharReader& r)
{
    // The count has to match the file: too many would swallow the keys after the marks, too few
    // would leave marks to be read as keys.
    const int boards = player_file_version > 17 ? PC_DATA::NOTE_SPOOLS : OLD_NOTE_BOARDS;
    for (int board = 0; board < boards; ++board) {
        String marks;
        if (!read_text(r.fp, marks))
            return;
        // Kept without the blank before the '~', which the writer puts back.
        unsigned length = marks.length();
        // Cuts every trailing blank: "5 9 ~" is kept as "5 9". Without this the text would grow by
        // one blank with each save and load.
        while (length > 0 && marks[length - 1] == ' ')
            --length;
        r.pc->board_marks[board] = marks.substr(0, int(length));
    }
}

void read_penalty(CharReader& r)
{
    // All five parts are read before the kind is judged, so a line with an unknown kind is
    // consumed whole and the next word is a key again.
    const char* word = fread_word(r.fp);
    const int kind = word ? penalty_index(word) : -1;
    String imposer;
    if (const char* who = fread_word(r.fp))
        imposer = who;
    const int64_t start = fread_int64(r.fp);
    const int64_t end = fread_int64(r.fp);
    String reason;
    read_text(r.fp, reason);
    if (kind < 0 || kind >= PENALTY_COUNT) {
        log_bug("Fread_char: unknown penalty %d", kind);
        return;
    }
    restore_penalty(r.pc, kind, imposer.c_str(), start, end, reason.c_str());
}

// The older forms of deny, freeze and prison: a time and nothing else.
template <int kind>
void read_old_penalty(CharReader& r)
{
    // The number on the line is the end of the penalty. The mark below asks for a save, which
    // writes it as a Penalty line instead of this old key.
    add_penalty(r.ch, nullptr, fread_int64(r.fp), kind, nullptr, false);
    player_file_needs_save = true;
}

void read_bank_data(CharReader& r)
{
    // An old key that fwrite_char does not write. The count of pairs comes first.
    const int pairs = r.number();
    if (pairs < 1) {
        log_bug("Fread_char: error in MAX_ACCOUNT or Bank Data=0. ");
        fread_skip_line(r.fp);
        return;
    }
    BankRef* bank = bank_ref(r.ch);
    // Brings the balance to 0, so the amounts of the file replace it instead of adding to it.
    bank->add(-bank->balance());
    // The first number of each pair goes to the one balance and the second is thrown away: "2 100
    // 5 50 7" gives 150. At most three pairs are used; the rest of a longer line is skipped below.
    for (int i = 0; i < std::min(pairs, 3); ++i) {
        bank->add(r.number());
        r.number();
    }
    if (pairs > 3)
        fread_skip_line(r.fp);
}

void read_more_classes(CharReader& r)
{
    r.pc->more_classes.clear();
    // Needs the Incr line before it: the first class has its own key, so 3 incarnations allow 2
    // further classes. With 0 or 1 incarnations the loop does not run.
    const int wanted = std::min(r.pc->incarnations - 1, CLASS_COUNT - 1);
    // Stops at the line end when the file lists fewer classes than wanted, instead of taking
    // numbers from the next line.
    for (int i = 0; i < wanted && number_follows(r.fp); ++i)
        r.pc->more_classes.push_back(r.number(0, CLASS_COUNT - 1));
}

void read_affect(CharReader& r)
{
    // The version goes along because the layout of an affect is read by the version of the file.
    r.ch->affected.fread_affect(r.fp, !r.affects_read, player_file_version);
    r.affects_read = true;
}

// Field and limits are template arguments, so each use is a plain function that fits into KeyRow
// without any stored state. Without limits given, the full int range is accepted.
template <int CHAR_DATA::*Field, int Low = INT32_MIN, int High = INT32_MAX>
void into_char(CharReader& r)
{
    r.ch->*Field = r.number(Low, High);
}

template <int PC_DATA::*Field, int Low = INT32_MIN, int High = INT32_MAX>
void into_pc(CharReader& r)
{
    r.pc->*Field = r.number(Low, High);
}

// For times, which are 64 bits wide and are read without limits.
template <int64_t PC_DATA::*Field>
void time_into_pc(CharReader& r)
{
    r.pc->*Field = fread_int64(r.fp);
}

// The parameter names CHAR_COMMON because that is where these fields are declared: a template
// argument is not converted from a base member to one of CHAR_DATA.
template <char* CHAR_COMMON::*Field>
void text_into_char(CharReader& r)
{
    read_text(r.fp, r.ch->*Field);
}

template <char* PC_DATA::*Field>
void text_into_pc(CharReader& r)
{
    read_text(r.fp, r.pc->*Field);
}

// Differs from text_into_pc only in the field's type, which picks the String overload of
// read_text.
template <String PC_DATA::*Field>
void string_into_pc(CharReader& r)
{
    read_text(r.fp, r.pc->*Field);
}

void read_hmv(CharReader& r)
{
    CHAR_DATA* c = r.ch;
    // The order is that of the HMV line: current value and maximum in turn. Maxima are kept at 1
    // or more. The current values may be negative and are not held to their maximum here.
    c->hit = r.number(-POINTS_LIMIT, POINTS_LIMIT);
    c->max_hit = r.number(1, POINTS_LIMIT);
    c->mana = r.number(-POINTS_LIMIT, POINTS_LIMIT);
    c->max_mana = r.number(1, POINTS_LIMIT);
    c->move = r.number(-POINTS_LIMIT, POINTS_LIMIT);
    c->max_move = r.number(1, POINTS_LIMIT);
}

void read_hmv_perm(CharReader& r)
{
    CHAR_DATA* c = r.ch;
    c->perm_hit = r.number(1, POINTS_LIMIT);
    c->perm_mana = r.number(1, POINTS_LIMIT);
    // Unlike the two permanent values above, the base for moves may be 0.
    c->move_base = r.number(0, POINTS_LIMIT);
}

void read_attr(CharReader& r)
{
    for (int& stat : r.ch->perm_stat)
        stat = r.number(STAT_LOW, STAT_HIGH);
}

void read_attr_mod(CharReader& r)
{
    for (int& stat : r.ch->mod_stat)
        stat = r.number(-STAT_MOD_LIMIT, STAT_MOD_LIMIT);
}

// Consumes the values of old keys that are no longer stored, such as the four numbers after ACs.
void skip_numbers(FILE* fp, int count)
{
    for (int i = 0; i < count; ++i)
        fread_int64(fp);
}

void skip_line(CharReader& r)
{
    fread_skip_line(r.fp);
}

void read_description(CharReader& r)
{
    read_text(r.fp, r.ch->description);
}

void read_long_description(CharReader& r)
{
    read_text(r.fp, r.ch->long_descr);
}

void read_prompt(CharReader& r)
{
    read_text(r.fp, r.pc->prompt);
}

void read_position(CharReader& r)
{
    // The writer replaces fighting by standing, so a file it made does not bring a character back
    // in a fight.
    r.ch->position = r.number(0, POSITION_HIGH);
}

void read_true_sex(CharReader& r)
{
    r.ch->true_sex = r.number(0, 2);
}

void read_version(CharReader& r)
{
    // Kept in a global that skills, note marks and affects consult. It has to be read before them,
    // because a line read earlier would be judged by whatever value was there before.
    player_file_version = r.number();
}

void read_level(CharReader& r)
{
    r.ch->level = r.number(0, MAX_LEVEL);
}

void read_trust(CharReader& r)
{
    r.ch->trust = r.number(0, MAX_LEVEL);
}

// A class outside the class table would index past its level columns.
void read_class(CharReader& r)
{
    set_player_class(r.ch, r.number());
}

void read_conditions(CharReader& r, int count)
{
    // Cnd brings four values, the older Cond and Condition three; with those the fourth condition
    // keeps the value it had.
    for (int i = 0; i < count; ++i)
        r.pc->condition[i] = r.number(CONDITION_LOW, CONDITION_HIGH);
}

void read_race(CharReader& r)
{
    String name;
    if (!read_text(r.fp, name))
        return;
    // An unknown race becomes default_race and the file still counts as good. The body is reset to
    // the race's here, so a Parts line must follow Race to have an effect.
    RACE_DATA* race = race_by_name(name.c_str(), true);
    r.ch->race = race ? race : default_race;
    // "Parts" is written only where the body differs from the race's.
    if (r.ch->race)
        r.ch->parts = r.ch->race->parts;
}

void read_room_uid(CharReader& r)
{
    const int uid = r.number();
    // Must follow the Room line. When the vnum now belongs to a room with another uid, say 23
    // where 17 was saved, it is no longer the same room and is forgotten.
    if (r.ch->saved_room && r.ch->saved_room->uid != uid)
        r.ch->saved_room = nullptr;
}

void read_form(CharReader& r)
{
    // A form that no longer exists is passed over, and the character stays in its own shape.
    if (const TRANSMUTTER_FORM* form = form_by_vnum(r.number()))
        enter_form(r.ch, form);
}

void read_quest_block(CharReader& r)
{
    quest_block_read(r.fp, r.pc->quests);
}

// Index is not checked against the size of stats; the rows 0 to 12 cover the 13 names in
// stat_keys.
template <int Index>
void read_stat(CharReader& r)
{
    r.pc->stats[Index] = r.number(0);
}

void read_end(CharReader& r)
{
    r.finished = true;
}

// The keys of the section and the old keys still read. Rows are found by
// the upper-cased first letter, then compared without regard to case.
const KeyRow key_rows[] = {
    {"AC", skip_line},
    {"ACs", [](CharReader& r) { skip_numbers(r.fp, 4); }},
    {"Act", read_act},
    {"AfBy", [](CharReader& r) { r.ch->affected_by = fread_flag_number(r.fp); }},
    {"Affect", read_affect},
    {"Alia", [](CharReader& r) { read_alias(r, true); }},
    {"Alias", [](CharReader& r) { read_alias(r, false); }},
    {"Alig", [](CharReader& r) { r.ch->alignment = r.number(-ALIGN_LIMIT, ALIGN_LIMIT); }},
    {"Alignment", [](CharReader& r) { r.ch->alignment = r.number(-ALIGN_LIMIT, ALIGN_LIMIT); }},
    {"Altar", skip_line},
    {"AMod", read_attr_mod},
    {"Armor", skip_line},
    {"Attr", read_attr},
    {"AttrMod", read_attr_mod},
    {"AttrPerm", read_attr},
    {"Bamfin", text_into_pc<&PC_DATA::bamfin>},
    {"Bamfout", text_into_pc<&PC_DATA::bamfout>},
    {"BankData", read_bank_data},
    {"Betanet", [](CharReader& r) { r.pc->betanet = uint64_t(fread_flag_number(r.fp)); }},
    {"Bin", text_into_pc<&PC_DATA::bamfin>},
    {"Bout", text_into_pc<&PC_DATA::bamfout>},
    {"BSk", read_ancient},
    {"BSkill", read_ancient},
    {"BugB", [](CharReader& r) { r.pc->bug_counters[2] = r.number(0); }},
    {"BugG", [](CharReader& r) { r.pc->bug_counters[1] = r.number(0); }},
    {"Bugs", [](CharReader& r) { r.pc->bug_counters[0] = r.number(0); }},
    {"BugT", [](CharReader& r) { r.pc->bug_counters[3] = r.number(0); }},
    {"Cla", read_class},
    {"Clan", read_clan},
    {"ClanS", into_pc<&PC_DATA::clan_status, 0, CLAN_STATUS_HIGH>},
    {"Class", read_class},
    {"Classes", read_more_classes},
    {"Cnd", [](CharReader& r) { read_conditions(r, 4); }},
    {"Comm", [](CharReader& r) { r.ch->comm = fread_flag_number(r.fp); }},
    {"Cond", [](CharReader& r) { read_conditions(r, 3); }},
    {"Condition", [](CharReader& r) { read_conditions(r, 3); }},
    {"Config", [](CharReader& r) { r.pc->config = uint64_t(fread_flag_number(r.fp)); }},
    {"Dam", [](CharReader& r) { skip_numbers(r.fp, 1); }},
    {"Damroll", [](CharReader& r) { skip_numbers(r.fp, 1); }},
    {"DefaultMansion", into_pc<&PC_DATA::default_mansion>},
    {"Desc", read_description},
    {"Description", read_description},
    {"End", read_end},
    {"Ethos", into_pc<&PC_DATA::ethos, 0, ETHOS_HIGH>},
    {"Exp", [](CharReader& r) { r.ch->exp = r.number(); }},
    {"Facet", into_pc<&PC_DATA::facet>},
    {"Gold", into_char<&CHAR_DATA::gold, 0>},
    {"Gr", skip_line},
    {"Group", skip_line},
    {"Hit", [](CharReader& r) { skip_numbers(r.fp, 1); }},
    {"Hitroll", [](CharReader& r) { skip_numbers(r.fp, 1); }},
    {"HMV", read_hmv},
    {"HMVP", read_hmv_perm},
    {"Homerecall", into_pc<&PC_DATA::recall_vnum>},
    {"HpManaMove", read_hmv},
    {"HpManaMovePerm", read_hmv_perm},
    {"Id",
     [](CharReader& r) {
         // The writer prints the id as a signed int, so one above 2147483647 stands in the file as
         // a negative number: 4294967295 as -1. The cast back to unsigned restores it.
         r.ch->id = unsigned(r.number());
         if (!r.pc->login.loaded)
             r.pc->login.id = int(r.ch->id);
     }},
    {"Inco", into_pc<&PC_DATA::incog_level, 0, MAX_LEVEL>},
    {"InMind", skip_line},
    {"Incr", into_pc<&PC_DATA::incarnations, 0, CLASS_COUNT>},
    {"Invi", into_pc<&PC_DATA::invis_level, 0, MAX_LEVEL>},
    {"InvisLevel", into_pc<&PC_DATA::invis_level, 0, MAX_LEVEL>},
    {"LastBuy", time_into_pc<&PC_DATA::last_status_change>},
    {"LastChangeMansion", time_into_pc<&PC_DATA::last_mansion_change>},
    {"LastDivorce", time_into_pc<&PC_DATA::last_divorce>},
    {"LastDream", time_into_pc<&PC_DATA::last_dream>},
    {"LastFacet", time_into_pc<&PC_DATA::last_facet_change>},
    {"LastLevel", into_pc<&PC_DATA::last_level_hours>},
    {"LastLogin", [](CharReader& r) { read_text(r.fp, r.pc->login.last_dns); }},
    {"LastTime", [](CharReader& r) { r.pc->login.last_time = fread_int64(r.fp); }},
    {"Lev", read_level},
    {"Level", read_level},
    {"Levl", read_level},
    {"LFT", [](CharReader& r) { r.ch->last_fight_time = fread_int64(r.fp); }},
    {"LLev", into_pc<&PC_DATA::last_level_hours>},
    {"LnD", read_long_description},
    {"LogLO", [](CharReader& r) { r.pc->login.quit_time = fread_int64(r.fp); }},
    {"LogO", [](CharReader& r) { r.pc->login.out_time = fread_int64(r.fp); }},
    {"Login", read_login},
    {"LongDescr", read_long_description},
    {"MarryRoom", into_pc<&PC_DATA::wedding_room>},
    {"Marryed", string_into_pc<&PC_DATA::spouse>},
    {"MaxIP", [](CharReader& r) { read_ip_bound(r, true); }},
    {"MinIP", [](CharReader& r) { read_ip_bound(r, false); }},
    {"MurderStyleLycToChar", [](CharReader& r) { read_text(r.fp, r.pc->murder_style[2]); }},
    {"MurderStyleLycToRoom", [](CharReader& r) { read_text(r.fp, r.pc->murder_style[3]); }},
    {"MurderStyleToChar", [](CharReader& r) { read_text(r.fp, r.pc->murder_style[0]); }},
    {"MurderStyleToRoom", [](CharReader& r) { read_text(r.fp, r.pc->murder_style[1]); }},
    {"Name", read_name},
    {"Not", read_seen_times},
    {"Note", [](CharReader& r) { r.pc->timestamps[0] = r.number(); }},
    {"Notes",
     [](CharReader& r) {
         if (const char* marks = fread_string_temp(r.fp))
             apply_old_note_marks(r.ch, marks);
     }},
    {"Notes2", read_board_marks},
    {"Off", [](CharReader& r) { fread_flag_number(r.fp); }},
    {"Parts", [](CharReader& r) { r.ch->parts = fread_flag_number(r.fp); }},
    {"Pass", read_password},
    {"Password", read_password},
    {"PDenyto", read_old_penalty<PENALTY_DENY>},
    {"Penalty", read_penalty},
    {"PenaltyPoints", into_pc<&PC_DATA::penalty_points>},
    {"Petit", string_into_pc<&PC_DATA::clan_petition>},
    {"PFreezeto", read_old_penalty<PENALTY_FREEZE>},
    // The file's one PK field: the status the game plays by comes back too.
    {"PKGroup", [](CharReader& r) { r.pc->pk_group = r.pc->pk_status = r.number(0, PK_GROUP_HIGH); }},
    {"Played", [](CharReader& r) { r.pc->login.played = r.number(0); }},
    {"Plyd", [](CharReader& r) { r.pc->login.played = r.number(0); }},
    {"Pnts", into_pc<&PC_DATA::creation_points>},
    {"Points", into_pc<&PC_DATA::creation_points>},
    {"Pos", read_position},
    {"Position", read_position},
    {"PPrisonto", read_old_penalty<PENALTY_PRISON>},
    {"Prac", into_char<&CHAR_DATA::practice, 0, SESSIONS_HIGH>},
    {"Practice", into_char<&CHAR_DATA::practice, 0, SESSIONS_HIGH>},
    {"Prom", read_prompt},
    {"Prompt", read_prompt},
    {"PromptBattle", [](CharReader& r) { read_text(r.fp, r.pc->battle_prompt); }},
    {"QB", read_quest_block},
    {"QE", [](CharReader&) {}},
    {"QuestPnts", into_pc<&PC_DATA::quest_points, -QUEST_POINTS_LIMIT, QUEST_POINTS_LIMIT>},
    {"QX", skip_line},
    {"Race", read_race},
    {"Recall", skip_line},
    {"Remember", [](CharReader& r) { read_text(r.fp, r.ch->remember); }},
    {"RememberBy", string_into_pc<&PC_DATA::remembered_by>},
    {"Room", read_room},
    {"RoomUID", read_room_uid},
    {"Save", into_char<&CHAR_DATA::saving_throw, -SAVES_LIMIT, SAVES_LIMIT>},
    {"SavingThrow", into_char<&CHAR_DATA::saving_throw, -SAVES_LIMIT, SAVES_LIMIT>},
    {"Scro", into_pc<&PC_DATA::lines, 0, PAGER_LINES_HIGH>},
    {"Sec", into_pc<&PC_DATA::security>},
    {"Sex", into_char<&CHAR_DATA::sex, 0, SEX_HIGH>},
    {"ShD", text_into_char<&CHAR_COMMON::short_descr>},
    {"ShortDescr", text_into_char<&CHAR_COMMON::short_descr>},
    {"Silv", into_char<&CHAR_DATA::silver, 0>},
    {"Sk", read_skill},
    {"Skill", read_skill},
    {"StatPCkilled", read_stat<0>},
    {"StatPCdeath", read_stat<1>},
    {"StatWarkilled", read_stat<2>},
    {"StatWardeath", read_stat<3>},
    {"StatWinQuests", read_stat<4>},
    {"StatAllGlQuests", read_stat<5>},
    {"StatWinGlQuests", read_stat<6>},
    {"StatLevGlQuests", read_stat<7>},
    {"StatAllWarsWin", read_stat<8>},
    {"StatClanWarsWin", read_stat<9>},
    {"StatRaceWarsWin", read_stat<10>},
    {"StatAllDuels", read_stat<11>},
    {"StatWinDuels", read_stat<12>},
    {"ThisLogin", [](CharReader& r) { read_text(r.fp, r.pc->login.this_dns); }},
    {"ThisTime", [](CharReader& r) { r.pc->login.this_time = fread_int64(r.fp); }},
    {"Titl", text_into_pc<&PC_DATA::title>},
    {"Title", text_into_pc<&PC_DATA::title>},
    {"Trai", into_char<&CHAR_DATA::train, 0, SESSIONS_HIGH>},
    {"Trans", read_form},
    {"Tru", read_trust},
    {"TrueSex", read_true_sex},
    {"Trust", read_trust},
    {"TSex", read_true_sex},
    {"Twitlist", text_into_pc<&PC_DATA::blacklist>},
    {"Version", read_version},
    {"Vers", read_version},
    {"Visible", text_into_pc<&PC_DATA::visible_list>},
    {"Vnum", into_pc<&PC_DATA::old_mobile_vnum>},
    {"Wimp", into_char<&CHAR_DATA::wimpy, 0, POINTS_LIMIT>},
    {"Wimpy", into_char<&CHAR_DATA::wimpy, 0, POINTS_LIMIT>},
    {"WizComm", text_into_pc<&PC_DATA::granted>},
    {"Wizn", [](CharReader& r) { r.pc->wiznet = uint64_t(fread_flag_number(r.fp)); }},
};

// The rows of each first letter, in table order.
struct KeyIndex {
    Vector<const KeyRow*> rows[26];
    KeyIndex()
    {
        // The letter minus 'A' is used directly as an index, so each key in the table has to begin
        // with a letter.
        for (const KeyRow& row : key_rows)
            rows[upper_char(row.key[0]) - 'A'].push_back(&row);
    }
};

const KeyRow* find_key(const char* word)
{
    // Built once, at the first lookup, and shared by all later loads.
    static const KeyIndex index;
    const char first = upper_char(word[0]);
    // A word that begins with something else cannot be a key and must not reach the array. Whole
    // words are compared, so "Cla" and "Clan" stay apart.
    if (first >= 'A' && first <= 'Z')
        for (const KeyRow* row : index.rows[first - 'A'])
            if (!strcasecmp(row->key, word))
                return row;
    return nullptr;
}

// Corrections that need the whole section: they run after End, and only when no reader called
// fail().
void finish_reading(CharReader& r)
{
    CHAR_DATA* ch = r.ch;
    PC_DATA* pc = r.pc;
    // Group 1 is not carried over a login. pk_status, which the PKGroup line set to the same
    // number, is left alone.
    if (pc->pk_group == 1)
        pc->pk_group = 0;
    // Charm and sleep go only when their bit is set in the flags, entangles in any case. The
    // Affect lines stand behind the flags, so this cannot be done while AfBy is read.
    if (ch->affected_by & AFF_CHARM)
        ch->affected.remove_type(gsn_charm_person);
    if (ch->affected_by & AFF_SLEEP)
        ch->affected.remove_type(skill_by_name("sleep"));
    ch->affected.remove_type(skill_by_name("entangles"));
    // Overrides the room from the file for a character still at level 0.
    if (ch->level == 0)
        ch->saved_room = get_room_index(ROOM_VNUM_NEWBIE_START);
    // Set to 0 at every load; if the skill is not in the table, this writes to the dummy of
    // learned().
    learned(pc, "astrology") = 0;
}

} // namespace

// ---------------------------------------------------------------------------

void fwrite_char(CHAR_DATA* ch, FILE* fp)
{
    // The order of the lines is part of the format, as readers build on earlier keys: Vers before
    // skills, affects and marks, Clan before Room, Room before RoomUID, Race before Parts, Incr
    // before Classes, Trai before the skills. Move a line only after checking what its reader
    // uses.
    PC_DATA* pc = ch->pcdata;
    fprintf(fp, "#PLAYER\n");
    put_line_text(fp, "Name ", ch->name);
    // A character without an account name is saved under its own name as the login.
    put_line_text(fp, "Login ", pc->login.name.length() ? pc->login.name.c_str() : ch->name);
    if (ch->short_descr && *ch->short_descr)
        put_line_text(fp, "ShD  ", ch->short_descr);
    fprintf(fp, "Id   %d\n", int(ch->id));
    fprintf(fp, "Vers %d\n", PLAYER_FILE_VERSION);
    // The description keeps its line breaks, hence put_text; the other texts are forced onto one
    // line.
    if (ch->description.length())
        put_text(fp, "Desc ", ch->description.c_str());
    if (pc->prompt.length())
        put_line_text(fp, "Prom ", pc->prompt.c_str());
    if (pc->battle_prompt.length())
        put_line_text(fp, "PromptBattle ", pc->battle_prompt.c_str());
    if (*pc->blacklist)
        put_line_text(fp, "Twitlist ", pc->blacklist);
    if (*pc->granted)
        put_line_text(fp, "WizComm ", pc->granted);
    if (pc->spouse.length()) {
        put_line_text(fp, "Marryed ", pc->spouse.c_str());
        fprintf(fp, "MarryRoom %d\n", pc->wedding_room);
    }
    if (*pc->visible_list)
        put_line_text(fp, "Visible ", pc->visible_list);
    // Without a race the file names "human", and the body is compared with
    // the race the reader will find by that name.
    const RACE_DATA* race = ch->race ? ch->race : race_by_name("human", true);
    if (!race)
        race = default_race;
    put_line_text(fp, "Race ", race ? race->name : "human");
    if (pc->clan) {
        put_line_text(fp, "Clan ", pc->clan->name);
        fprintf(fp, "ClanS %d\n", pc->clan_status);
    }
    fprintf(fp, "Homerecall  %d\n", pc->recall_vnum);
    fprintf(fp, "DefaultMansion %d\n", pc->default_mansion);
    // -1 stands for no time set here. The line is then left out, and the reader leaves the field
    // untouched.
    if (pc->last_mansion_change != -1)
        fprintf(fp, "LastChangeMansion %" PRId64 "\n", pc->last_mansion_change);
    fprintf(fp, "Sex  %d\n", ch->sex);
    fprintf(fp, "Cla  %d\n", pc->char_class);
    fprintf(fp, "Levl %d\n", ch->level);
    // Zero values are left out here and below. A missing key changes nothing on loading, so this
    // relies on a new character starting with 0 in these fields.
    if (ch->trust)
        fprintf(fp, "Tru  %d\n", ch->trust);
    fprintf(fp, "Sec  %d\n", pc->security);
    fprintf(fp, "Not ");
    for (int64_t stamp : pc->timestamps)
        fprintf(fp, " %" PRId64, stamp);
    fprintf(fp, "\n");
    if (pc->facet != -1)
        fprintf(fp, "Facet %d\n", pc->facet);
    if (pc->last_facet_change)
        fprintf(fp, "LastFacet %" PRId64 "\n", pc->last_facet_change);
    if (pc->last_divorce != -1)
        fprintf(fp, "LastDivorce %" PRId64 "\n", pc->last_divorce);
    if (pc->last_status_change != -1)
        fprintf(fp, "LastBuy %" PRId64 "\n", pc->last_status_change);
    if (pc->last_dream != -1)
        fprintf(fp, "LastDream %" PRId64 "\n", pc->last_dream);
    fprintf(fp, "Scro %d\n", pc->lines);
    int room_vnum;
    // Fills room_vnum in every case. The room is null when the temple was chosen as a fallback,
    // and then no uid is written.
    const ROOM_INDEX_DATA* room = saved_room(ch, &room_vnum);
    fprintf(fp, "Room %d\n", room_vnum);
    if (room && room->uid)
        fprintf(fp, "RoomUID %d\n", room->uid);
    fprintf(fp, "HMV  %d %d %d %d %d %d\n", ch->hit, ch->max_hit, ch->mana, ch->max_mana, ch->move, ch->max_move);
    // A negative amount is saved as 0, the lower limit the reader applies as well.
    fprintf(fp, "Gold %d\n", std::max(ch->gold, 0));
    fprintf(fp, "Silv %d\n", std::max(ch->silver, 0));
    fprintf(fp, "Exp  %" PRId64 "\n", ch->exp);
    // PLR_LOADED is masked out of the saved flags, as the COMM_TRANSIENT bits are further down.
    const uint64_t act = uint64_t(ch->act) & ~uint64_t(PLR_LOADED);
    if (ch->act)
        put_letters(fp, "Act  ", act);
    if (ch->affected_by)
        put_letters(fp, "AfBy ", ch->affected_by);
    // Compared with the race the reader will find. Without any race there is nothing to compare
    // with, so the parts are written.
    if (!race || ch->parts != race->parts)
        put_letters(fp, "Parts ", uint64_t(ch->parts));
    put_letters(fp, "Comm ", uint64_t(ch->comm) & ~uint64_t(COMM_TRANSIENT));
    put_letters(fp, "Config ", pc->config);
    if (pc->wiznet)
        put_letters(fp, "Wizn ", pc->wiznet);
    if (pc->betanet)
        put_letters(fp, "Betanet ", pc->betanet);
    if (pc->invis_level)
        fprintf(fp, "Invi %d\n", pc->invis_level);
    if (pc->incog_level)
        fprintf(fp, "Inco %d\n", pc->incog_level);
    // The fight does not outlast the session, so the character is saved as standing.
    fprintf(fp, "Pos  %d\n", ch->position == POS_FIGHTING ? POS_STANDING : ch->position);
    if (ch->practice)
        fprintf(fp, "Prac %d\n", ch->practice);
    if (ch->train)
        fprintf(fp, "Trai %d\n", ch->train);
    if (ch->saving_throw)
        fprintf(fp, "Save  %d\n", ch->saving_throw);
    fprintf(fp, "Alig  %d\n", ch->alignment);
    if (ch->wimpy)
        fprintf(fp, "Wimp  %d\n", ch->wimpy);
    fprintf(fp, "Attr %d %d %d %d %d\n", ch->perm_stat[0], ch->perm_stat[1], ch->perm_stat[2], ch->perm_stat[3],
            ch->perm_stat[4]);
    fprintf(fp, "AMod %d %d %d %d %d\n", ch->mod_stat[0], ch->mod_stat[1], ch->mod_stat[2], ch->mod_stat[3],
            ch->mod_stat[4]);
    if (*pc->bamfin)
        put_line_text(fp, "Bin  ", pc->bamfin);
    if (*pc->bamfout)
        put_line_text(fp, "Bout ", pc->bamfout);
    for (int i = 0; i < 4; ++i)
        if (pc->murder_style[i].length())
            fprintf(fp, "%s %s~\n", murder_style_keys[i], line_safe(pc->murder_style[i].c_str()).c_str());
    put_line_text(fp, "Titl ", pc->title);
    fprintf(fp, "Pnts %d\n", pc->creation_points);
    fprintf(fp, "TSex %d\n", ch->true_sex);
    fprintf(fp, "LLev %d\n", pc->last_level_hours);
    fprintf(fp, "HMVP %d %d %d\n", ch->perm_hit, ch->perm_mana, ch->move_base);
    fprintf(fp, "Cnd  %d %d %d %d\n", pc->condition[0], pc->condition[1], pc->condition[2], pc->condition[3]);
    if (pc->ethos)
        fprintf(fp, "Ethos  %d\n", pc->ethos);
    fprintf(fp, "Incr %d\n", pc->incarnations);
    if (pc->incarnations > 1) {
        fprintf(fp, "Classes");
        // At most one class per further incarnation. With fewer in the list the line is just
        // shorter, which read_more_classes accepts.
        for (unsigned i = 0; i < pc->more_classes.size() && int(i) < pc->incarnations - 1; ++i)
            fprintf(fp, " %d", pc->more_classes[i]);
        fprintf(fp, "\n");
    }
    if (pc->quest_points)
        fprintf(fp, "QuestPnts %d\n", pc->quest_points);
    for (int i = 0; i < PC_DATA::BUG_COUNTERS; ++i)
        if (pc->bug_counters[i])
            fprintf(fp, "%s %d\n", bug_keys[i], pc->bug_counters[i]);
    if (ch->last_fight_time > 0)
        fprintf(fp, "LFT %" PRId64 "\n", ch->last_fight_time);
    // The extra blank after the second key is spacing only; the reader gets the same number.
    for (int i = 0; i < PC_DATA::PLAYER_STATS; ++i)
        fprintf(fp, i == 1 ? "%s  %d\n" : "%s %d\n", stat_keys[i], pc->stats[i]);
    if (pc->pk_group)
        fprintf(fp, "PKGroup %d\n", pc->pk_group);
    if (*ch->remember)
        put_line_text(fp, "Remember ", ch->remember);
    if (pc->remembered_by.length())
        put_line_text(fp, "RememberBy ", pc->remembered_by.c_str());
    // Stands after race, parts and statistics, so enter_form finds them already loaded.
    if (ch->form)
        fprintf(fp, "Trans %d\n", ch->form->vnum);
    fprintf(fp, "Notes2\n");
    for (int board = 0; board < PC_DATA::NOTE_SPOOLS; ++board) {
        // One text for each board, also for a board without marks, which gets "0": the reader
        // counts texts and would otherwise assign them to the wrong boards.
        const String marks = note_marks_text(ch, board);
        fprintf(fp, "%s ~\n", marks.length() ? line_safe(marks.c_str()).c_str() : "0");
    }
    write_penalties(fp, pc);
    fprintf(fp, "PenaltyPoints %d\n", pc->penalty_points);
    // Stops at the first empty name, so a gap in the slots would lose the aliases behind it.
    for (int i = 0; i < MAX_ALIAS && *pc->alias[i]; ++i)
        fprintf(fp, "Alias %s %s~\n", word_safe(pc->alias[i]).c_str(), line_safe(pc->alias_sub[i]).c_str());
    for (int sn = 1; sn < MAX_SKILL; ++sn) {
        if (!skill_table[sn].name)
            continue;
        // Skills at 0 or below are not written. The names are quoted since many hold blanks and
        // each is read back as one word.
        if (pc->learned[sn] > 0)
            fprintf(fp, "Sk %d '%s'\n", pc->learned[sn], skill_table[sn].name);
        if (pc->ancient_knowledge[sn] > 0)
            fprintf(fp, "BSk %d '%s'\n", pc->ancient_knowledge[sn], skill_table[sn].name);
    }
    ch->affected.fwrite(fp);
    quest_block_write(fp, pc->quests);
    // Without this line the reader runs into the end of the file and marks it as damaged.
    fprintf(fp, "End\n\n");
}

int Fread_char(CHAR_DATA* ch, FILE* fp, int mode)
{
    // Nothing has been read in this case, and the file position is unchanged.
    if (!ch || !ch->pcdata)
        return 1;
    // The members not listed keep the defaults given in the struct, among them result 3.
    CharReader r{ch, ch->pcdata, fp, mode};
    if (mode != 1)
        log("Loading %s.", ch->name);
    while (!r.finished) {
        // Looks ahead to tell the end of the file from a word, and puts the character back for
        // fread_word.
        const int next = fread_next_char(fp);
        fread_unget(next, fp);
        if (next == EOF)
            read_marks().damaged = true; // cut before its End
        const char* read = next == EOF ? nullptr : fread_word(fp);
        char word[1024];
        // At the end of the file, or when no word can be read, "End" is put in its place. The loop
        // then ends through read_end, and what was read so far is kept with result 3.
        strzcpy(word, sizeof word, read ? read : "End");
        if (const KeyRow* row = find_key(word)) {
            // Set before the call, since number() passes it on with each value. A word without a
            // row costs the rest of its line, and reading goes on with the next.
            r.key = row->key;
            row->read(r);
        }
        else
            fread_skip_line(fp);
    }
    // After a failure the character is left as it stands, without the closing corrections.
    if (r.result == 3)
        finish_reading(r);
    return r.result;
}
