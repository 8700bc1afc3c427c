// Finding characters, objects and rooms by the words players type; money
// objects and payments; players loaded from their files for a command.
#include "find.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "act_comm.h"
#include "arguments.h"
#include "comm.h"
#include "db.h"
#include "fight_death.h"
#include "grammar.h"
#include "iterator_stack.h"
#include "mem.h"
#include "labirint.h"
#include "names.h"
#include "newolc.h"
#include "paths.h"
#include "random.h"
#include "russian.h"
#include "save.h"
#include "service_standins.h"
#include "strutil.h"
#include "util.h"
#include "visibility.h"

namespace {

constexpr int WORD_SIZE = TargetSpec::NAME_SIZE;
constexpr int SEND_BUFFER_SIZE = 4608;

bool is_latin_letter(unsigned char c)
{
    // Plain ranges instead of a locale-dependent test, so a Cyrillic byte can never pass as a
    // letter here.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digits(const char* text)
{
    // An empty text is not a number, and neither is one with a sign or a blank.
    if (!text || !*text)
        return false;
    for (; *text; ++text)
        if (*text < '0' || *text > '9')
            return false;
    return true;
}

// A bounded copy of a typed word, blanks around it dropped: the parsers take
// writable text and the caller's may be a literal.
void copy_word(char (&out)[WORD_SIZE], const char* word)
{
    strzcpy(out, WORD_SIZE, word ? skip_blanks(word) : "");
    strip_blanks(out);
}

// A declinable text in one case, normalised as keywords are.
char* declined(char* out, const char* text, char case_letter)
{
    gram_string(out, text ? text : "", case_letter);
    normalize_keywords(out);
    return out;
}

// The whole word equals the nominative, or the form of the asked case.
bool names_declinable(const char* word, const char* text, char case_letter)
{
    if (!word || !*word)
        return false;
    char form[GRAM_TEXT_SIZE];
    // text_differs is false on equality, hence the negation. The nominative is tried first, so
    // players may type the plain form whatever case the command asks for.
    if (!text_differs(word, declined(form, text, '1')))
        return true;
    // Case 1 has just been compared, so only numbers from 2 up need a second form.
    return case_number(case_letter) >= 2 && !text_differs(word, declined(form, text, case_letter));
}

// ---------------------------------------------------------------------------
// Characters

bool is_person_selector(int selector)
{
    switch (selector) {
    case SELECT_SELF:
    case SELECT_TANK:
    case SELECT_VICTIM:
    case SELECT_CARRIER:
    case SELECT_PET:
    case SELECT_BOSS:
        return true;
    default:
        return false;
    }
}

CHAR_DATA* selected_person(CHAR_DATA* viewer, int selector)
{
    CHAR_DATA* opponent = viewer->fighting;
    switch (selector) {
    case SELECT_SELF:
        return viewer;
    case SELECT_TANK:
        // The tank is whoever the opponent is hitting. If that is the viewer himself, there is no
        // other tank to name.
        return opponent && opponent->fighting != viewer ? opponent->fighting : nullptr;
    case SELECT_VICTIM:
        return opponent;
    case SELECT_CARRIER:
        return viewer->mount;
    case SELECT_PET:
        return viewer->pet;
    case SELECT_BOSS:
        // A mobile or charmed opponent stands for its master; without a master the opponent itself
        // is the boss.
        if (opponent && (opponent->is_npc() || (opponent->affected_by & AFF_CHARM)) && opponent->master)
            return opponent->master;
        return opponent;
    default:
        return nullptr;
    }
}

const char* nobody_here_text(int selector)
{
    switch (selector) {
    case SELECT_TANK:
        return "tank - это тот, кто принимает на себя удары твоего противника. Таких тут не найдено.\r\n";
    case SELECT_VICTIM:
        return "victim (vict) - это тот, с кем ты сражаешься. Таких тут не найдено.\r\n";
    case SELECT_CARRIER:
        return "carrier (car) - это тот, на ком ты едешь. Таких тут не найдено.\r\n";
    case SELECT_PET:
        return "pet - это твой питомец. Таких тут не найдено.\r\n";
    default:
        return "Таких тут не найдено.\r\n";
    }
}

CHAR_DATA* search_room(CHAR_DATA* viewer, TargetSpec& target, int flags, char case_letter)
{
    ROOM_INDEX_DATA* room = viewer->in_room;
    if (target.single && is_person_selector(target.selector)) {
        CHAR_DATA* ch = selected_person(viewer, target.selector);
        // These selectors name one particular person, so there is no search: he is either here and
        // visible or the answer is null.
        return ch && ch->in_room == room && target_visible(viewer, ch, flags) ? ch : nullptr;
    }
    if (target.selector == SELECT_PLAYER || target.selector == SELECT_MOBILE) {
        const int kind = flags | (target.selector == SELECT_PLAYER ? FIND_PLAYERS : FIND_MOBILES);
        for (CHAR_DATA* rch = room->people; rch; rch = rch->next_in_room) {
            // A player means somebody else when he asks for any player; a mobile viewer is not
            // skipped.
            if (rch == viewer && viewer->is_pc())
                continue;
            // Visibility is asked first because matches keeps a count: an unseen character must
            // not use up a place in it.
            if (target_visible(viewer, rch, kind) && target.matches(nullptr, nullptr, rch))
                return rch;
        }
        return nullptr;
    }
    // The exact name forms first, so that a "guard" is found before a
    // captain who merely has the keyword.
    if (target.single) {
        for (CHAR_DATA* rch = room->people; rch; rch = rch->next_in_room)
            if (target_visible(viewer, rch, flags) && char_name_matches(rch, target, case_letter))
                return rch;
    }
    for (CHAR_DATA* rch = room->people; rch; rch = rch->next_in_room) {
        // A target without a name would fit the viewer as well, so he is passed over.
        if (!target.name[0] && rch == viewer)
            continue;
        if (target_visible(viewer, rch, flags) && target.matches(nullptr, nullptr, rch))
            return rch;
    }
    return nullptr;
}

CHAR_DATA* npc_by_vnum(int vnum)
{
    for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
        if (ch->is_npc() && ch->prototype && ch->prototype->vnum == vnum)
            return ch;
    return nullptr;
}

CHAR_DATA* online_player(const char* name)
{
    // Also finds records brought in by get_or_load_player, so a second request for the same player
    // reuses the first record.
    for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player)
        if (ch->valid && !text_differs(ch->name, name))
            return ch;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Objects

OBJ_DATA* match_inventory(TargetSpec& target, OBJ_DATA* first)
{
    for (OBJ_DATA* obj = first; obj; obj = obj->next_content)
        if (obj->wear_loc == WEAR_NONE && target.matches(nullptr, obj, nullptr))
            return obj;
    return nullptr;
}

// Worn objects come first in a carried list. rest gets the first one that
// is not worn.
OBJ_DATA* match_worn(TargetSpec& target, OBJ_DATA* first, OBJ_DATA** rest)
{
    OBJ_DATA* obj = first;
    for (; obj && obj->wear_loc != WEAR_NONE; obj = obj->next_content)
        if (target.matches(nullptr, obj, nullptr))
            return obj;
    // Filled only when nothing worn matched. It is null when everything carried is worn, and the
    // inventory search then has nothing to walk.
    if (rest)
        *rest = obj;
    return nullptr;
}

OBJ_DATA* match_list(TargetSpec& target, OBJ_DATA* first)
{
    for (OBJ_DATA* obj = first; obj; obj = obj->next_content)
        if (target.matches(nullptr, obj, nullptr))
            return obj;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Money

int64_t clamp_to_int(int64_t value)
{
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : value;
}

void settle_purse(int& amount, const char* format, CHAR_DATA* ch)
{
    // The format must take the amount as %d and the name as %s, in that order. A debt is logged
    // and becomes zero.
    if (amount >= 0)
        return;
    log_bug(format, amount, ch->name);
    amount = 0;
}

// ---------------------------------------------------------------------------
// Player names and files

// A player who logs in while his file is loaded for a command would become a
// second copy of him.
void close_connections_of(CHAR_DATA* loaded)
{
    // An id of 0 identifies nobody and would match other characters without one.
    if (loaded->id == 0)
        return;
    DESCRIPTOR_DATA* cursor;
    IteratorGuard<DESCRIPTOR_DATA> walk(connection_iterators, cursor, descriptor_list);
    while (cursor) {
        DESCRIPTOR_DATA* d = cursor;
        // The cursor moves on before the connection may be closed, since d cannot be relied on
        // afterwards.
        cursor = d->next;
        CHAR_DATA* them = d->original();
        if (them && them != loaded && them->id == loaded->id)
            close_descriptor(d);
    }
}

bool same_directory(const std::string& directory, const char* configured)
{
    if (!configured || !*configured)
        return false;
    std::string wanted = configured;
    // The configured path may lack its closing slash, while the directory cut from a file path
    // keeps it: "player" has to equal "player/".
    if (wanted.back() != '/' && wanted.back() != '\\')
        wanted += '/';
    return directory == wanted;
}

bool is_player_file_directory(const std::string& directory)
{
    // Plain text comparison, so another spelling of the same directory does not pass.
    for (PathSlot slot : {PATH_PLAYER_DIR, PATH_GODS_DIR, PATH_REMORT_DIR, PATH_DELETED_DIR})
        if (same_directory(directory, mud.path[slot]))
            return true;
    return false;
}

// The next blank-separated word, at most size - 1 characters kept.
bool read_word(FILE* file, char* word, size_t size)
{
    // An int, so that the end of the file stays distinct from every byte value.
    int c;
    while ((c = fgetc(file)) != EOF && is_blank(char(c))) {
    }
    if (c == EOF)
        return false;
    size_t length = 0;
    // An overlong word is read to its end and only its start kept, so the next call begins at the
    // next word.
    for (; c != EOF && !is_blank(char(c)); c = fgetc(file))
        if (length + 1 < size)
            word[length++] = char(c);
    word[length] = '\0';
    return true;
}

// The text after the blanks up to "~" (or the end of the file). False when it
// does not fit.
bool read_tilde_string(FILE* file, std::string& out)
{
    constexpr size_t MAX_TEXT = 4608;
    int c;
    while ((c = fgetc(file)) != EOF && is_blank(char(c))) {
    }
    for (; c != EOF && c != '~'; c = fgetc(file)) {
        // Exactly 4608 characters still fit; one more makes the read fail, with the text so far
        // left in out.
        if (out.size() >= MAX_TEXT)
            return false;
        out += char(c);
    }
    return true;
}

} // namespace

bool is_latin_name(const char* name)
{
    // The alphabet check covers the name as a whole; the first letter then tells which alphabet it
    // is.
    return check_name_alphabet(name) >= 0 && is_latin_letter(static_cast<unsigned char>(name[0]));
}

// ---------------------------------------------------------------------------
// Character lookups

bool target_visible(CHAR_DATA* viewer, CHAR_DATA* target, int flags)
{
    if (!target || !target->valid)
        return false;
    // A viewer who was himself loaded from his file finds nobody in a search that may load
    // players.
    if ((flags & FIND_LOAD) && viewer && (viewer->act & PLR_LOADED))
        return false;
    if (viewer) {
        // A target elsewhere is judged in the viewer's light.
        ROOM_INDEX_DATA* room = target->in_room;
        const bool relit = room && viewer->in_room && room != viewer->in_room;
        const int saved_light = room ? room->light : 0;
        // The room's real light is changed for the test and must be put back on every path, which
        // is why the result is kept in seen and returned on only after the restore.
        if (relit)
            room->light = viewer->in_room->light;
        bool seen;
        // Without the sight test a player's invisibility level still holds against the viewer's
        // trust; mobiles are always found.
        if (flags & FIND_NO_VISIBILITY)
            seen = target->is_npc() || !target->pcdata || target->pcdata->invis_level <= viewer->trust;
        else
            seen = can_see_char(viewer, target);
        if (relit)
            room->light = saved_light;
        if (!seen)
            return false;
    }
    if ((flags & FIND_PLAYERS) && target->is_npc())
        return false;
    if ((flags & FIND_MOBILES) && target->is_pc())
        return false;
    if ((flags & FIND_SKIP_MORPHED) && target->is_morphed())
        return false;
    if ((flags & FIND_SKIP_UNDEAD) && target->undead)
        return false;
    return true;
}

CHAR_DATA* find_char_parsed(CHAR_DATA* viewer, TargetSpec& target, int flags, char case_letter)
{
    if (!viewer)
        return nullptr;
    // The search may use up the count inside target, so a caller who goes on searching has to
    // parse the word again.
    CHAR_DATA* found = viewer->in_room ? search_room(viewer, target, flags, case_letter) : nullptr;
    if (!found && (flags & FIND_TELL))
        write_to_char(nobody_here_text(target.selector), viewer);
    return found;
}

// Copies the typed word; an empty one is told (with FIND_TELL) and refused.
static bool take_char_word(char (&text)[WORD_SIZE], const char* word, CHAR_DATA* viewer, int flags)
{
    copy_word(text, word);
    if (text[0])
        return true;
    if ((flags & FIND_TELL) && viewer)
        write_to_char("Не указано имя.\r\n", viewer);
    return false;
}

CHAR_DATA* find_char_in_room(CHAR_DATA* viewer, const char* word, int flags, char case_letter)
{
    char text[WORD_SIZE];
    if (!take_char_word(text, word, viewer, flags))
        return nullptr;
    TargetSpec target;
    target.parse((flags & FIND_NO_VISIBILITY) ? nullptr : viewer, text, 0, case_letter);
    return find_char_parsed(viewer, target, flags, case_letter);
}

// The search widens step by step: the viewer's room, a vnum for immortals, exact names in the
// world, then keywords, and a player file last. The first hit ends it.
CHAR_DATA* find_char_in_world(CHAR_DATA* viewer, const char* word, int flags, char case_letter)
{
    char text[WORD_SIZE];
    if (!take_char_word(text, word, viewer, flags))
        return nullptr;
    CHAR_DATA* const target_viewer = (flags & FIND_NO_VISIBILITY) ? nullptr : viewer;
    TargetSpec target;
    target.parse(target_viewer, text, 0, case_letter);

    if (target.single && !(flags & FIND_WORLD_ONLY) && viewer) {
        // FIND_TELL is taken out because a miss in the room is not yet a failure; the final text
        // comes at the end.
        if (CHAR_DATA* here = find_char_parsed(viewer, target, flags & ~FIND_TELL, case_letter))
            return here;
        // The room search has counted its matches.
        target.parse(target_viewer, text, 0, case_letter);
    }

    // A vnum names a mobile, which a search for players must not return.
    const bool players = (flags & FIND_PLAYERS) != 0;
    int vnum;
    // A number that fits no mobile is not an error; the text then goes on as a name.
    if (!players && viewer && viewer->is_immortal() && is_digits(text) &&
        parse_int_in_range(text, 1, INT_MAX, &vnum)) {
        if (CHAR_DATA* mob = npc_by_vnum(vnum))
            return mob;
    }

    CHAR_DATA* const first = players ? player_list : char_list;
    // The two lists are linked through different fields, so the step has to match the list chosen
    // above.
    auto next_of = [players](CHAR_DATA* ch) { return players ? ch->next_player : ch->next; };
    if (target.single) {
        for (CHAR_DATA* ch = first; ch; ch = next_of(ch))
            if (ch->in_room && target_visible(viewer, ch, flags) && char_name_matches(ch, target, case_letter))
                return ch;
    }
    // With FIND_WORLD_ONLY keywords and counted targets are left out, so only the exact forms
    // above can match.
    if (!(flags & FIND_WORLD_ONLY)) {
        for (CHAR_DATA* ch = first; ch; ch = next_of(ch))
            if (ch->in_room && target_visible(viewer, ch, flags) && target.matches(nullptr, nullptr, ch))
                return ch;
    }
    // Last, because it reads files and puts a new character into the world. It takes the typed
    // text, not the parsed target.
    if (flags & FIND_LOAD) {
        if (CHAR_DATA* loaded = get_or_load_player(text))
            return loaded;
    }
    if ((flags & FIND_TELL) && viewer)
        write_to_char(players ? "Игрока с таким именем не найдено.\r\n" : "Никого с таким именем не найдено.\r\n",
                      viewer);
    return nullptr;
}

CHAR_DATA* find_player_by_name(const char* name)
{
    if (!name || !*name)
        return nullptr;
    char form[GRAM_TEXT_SIZE];
    for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player) {
        if (!ch->in_room)
            continue;
        // Either the Latin name or the nominative of the short description will do.
        if (!text_differs(name, ch->name) || !text_differs(name, gram_string(form, ch->short_descr, '1')))
            return ch;
    }
    return nullptr;
}

CHAR_DATA* lookup_online_player(const char* name)
{
    if (!name || !*name)
        return nullptr;
    for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player)
        if (ch->valid && ch->in_room && !(ch->act & PLR_LOADED) && !text_differs(ch->name, name))
            return ch;
    return nullptr;
}

CHAR_DATA* lookup_online_player_by_id(int id)
{
    // Zero stands for "no id" and must not match a character that has none.
    if (id == 0)
        return nullptr;
    for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player)
        if (ch->valid && ch->in_room && !(ch->act & PLR_LOADED) && int(ch->id) == id)
            return ch;
    return nullptr;
}

CHAR_DATA* lookup_char_by_id(int id)
{
    if (id == 0)
        return nullptr;
    for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
        if (ch->valid && instance_id(ch) == id)
            return ch;
    return nullptr;
}

bool char_name_matches(CHAR_DATA* ch, const TargetSpec& target, char case_letter)
{
    if (!ch || !target.name[0])
        return false;
    // Latin words are compared with a player's name only, without declension. Other words go
    // against the short description, or that of the form while he is morphed.
    if (ch->is_pc() && is_latin_letter(static_cast<unsigned char>(target.name[0])))
        return !text_differs(target.name, ch->name);
    return names_declinable(target.name, ch->is_morphed() ? ch->form->short_descr : ch->short_descr, case_letter);
}

bool obj_name_matches(OBJ_DATA* obj, const char* word, char case_letter)
{
    return obj && names_declinable(word, obj->short_descr, case_letter);
}

const char* char_display_name(CHAR_DATA* ch)
{
    // One shared buffer: the text lasts until the next call, so two names in one message need a
    // copy of the first.
    static char buffer[GRAM_TEXT_SIZE];
    if (!ch)
        return "";
    if (ch->is_npc() || ch->is_morphed())
        return gram_string(buffer, ch->is_npc() ? ch->short_descr : ch->form->short_descr, '1');
    return strzcpy(buffer, sizeof buffer, ch->name);
}

// ---------------------------------------------------------------------------
// Object lookups

OBJ_DATA* find_obj_parsed(CHAR_DATA* ch, TargetSpec& target, int places)
{
    if (!ch)
        return nullptr;
    OBJ_DATA* found = nullptr;
    if (places & FIND_INVENTORY_FIRST) {
        if ((found = match_inventory(target, ch->carrying)))
            return found;
    }
    // Starts at the head of the list; match_worn moves it past the worn part, so those objects are
    // not walked a second time.
    OBJ_DATA* inventory = ch->carrying;
    if (places & FIND_WORN) {
        if ((found = match_worn(target, ch->carrying, &inventory)))
            return found;
    }
    if (places & FIND_INVENTORY) {
        if ((found = match_inventory(target, inventory)))
            return found;
    }
    // The same target goes through all the places, so a count begun among worn objects continues
    // in the inventory and on the floor.
    if ((places & FIND_ROOM) && ch->in_room)
        return match_list(target, ch->in_room->contents);
    return nullptr;
}

OBJ_DATA* find_obj_here(CHAR_DATA* ch, const char* word, int places, char case_letter)
{
    char text[WORD_SIZE];
    copy_word(text, word);
    TargetSpec target;
    target.parse(ch, text, 0, case_letter);
    return find_obj_parsed(ch, target, places);
}

OBJ_DATA* find_obj_carried(CHAR_DATA* carrier, const char* word, CHAR_DATA* viewer, char case_letter)
{
    if (!carrier)
        return nullptr;
    char text[WORD_SIZE];
    copy_word(text, word);
    TargetSpec target;
    target.parse(viewer, text, 0, case_letter);
    // The word is read for the viewer, but the list is the carrier's, so one character can search
    // another's inventory.
    return match_inventory(target, carrier->carrying);
}

OBJ_DATA* find_obj_worn(CHAR_DATA* ch, const char* word, char case_letter)
{
    if (!ch)
        return nullptr;
    char text[WORD_SIZE];
    copy_word(text, word);
    TargetSpec target;
    target.parse(ch, text, 0, case_letter);
    return match_worn(target, ch->carrying, nullptr);
}

OBJ_DATA* find_obj_in_list(CHAR_DATA* viewer, const char* word, OBJ_DATA* first, char case_letter)
{
    char text[WORD_SIZE];
    copy_word(text, word);
    TargetSpec target;
    target.parse(viewer, text, 0, case_letter);
    return match_list(target, first);
}

OBJ_DATA* find_obj_in_world(CHAR_DATA* ch, const char* word, char case_letter)
{
    char text[WORD_SIZE];
    copy_word(text, word);
    if (ch && ch->is_immortal() && is_digits(text)) {
        // strtoull reports an overflow only through errno, which has to be cleared first. A number
        // too large falls through to the name search.
        errno = 0;
        const unsigned long long number = strtoull(text, nullptr, 10);
        if (errno == 0) {
            // A vnum goes before a sequence number when both fit. The test for a negative vnum
            // keeps the unsigned cast from turning it into a huge number that could match.
            for (OBJ_DATA* obj = object_list; obj; obj = obj->next)
                if (obj->prototype && uint64_t(obj->prototype->vnum) == number && obj->prototype->vnum >= 0)
                    return obj;
            for (OBJ_DATA* obj = object_list; obj; obj = obj->next)
                if (obj->sequence == number)
                    return obj;
        }
    }

    TargetSpec target;
    target.parse(ch, text, 0, case_letter);
    if (OBJ_DATA* near = find_obj_parsed(ch, target, FIND_WORN | FIND_INVENTORY | FIND_ROOM))
        return near;
    // The search near the character has counted its matches.
    target.parse(ch, text, 0, case_letter);
    if (target.single) {
        // The exact form first; without a character there is no sight to test and every object
        // qualifies.
        for (OBJ_DATA* obj = object_list; obj; obj = obj->next)
            if ((!ch || can_see_obj(ch, obj)) && obj_name_matches(obj, target.name, case_letter))
                return obj;
    }
    for (OBJ_DATA* obj = object_list; obj; obj = obj->next)
        if (target.matches(nullptr, obj, nullptr))
            return obj;
    return nullptr;
}

OBJ_DATA* carried_object_by_vnum(CHAR_DATA* ch, int vnum)
{
    if (!ch)
        return nullptr;
    // Worn objects hang in the same list and are found too; the contents of containers are not
    // searched.
    for (OBJ_DATA* obj = ch->carrying; obj; obj = obj->next_content)
        if (obj->prototype && obj->prototype->vnum == vnum)
            return obj;
    return nullptr;
}

int prototype_count_in_list(OBJ_INDEX_DATA* proto, OBJ_DATA* first)
{
    int count = 0;
    for (OBJ_DATA* obj = first; obj; obj = obj->next_content) {
        if (obj->prototype != proto)
            continue;
        // An ordinary object counts as one. A heap counts for what it holds, so a heap with a
        // quantity of 5 adds 5, not 1.
        if (!(obj->extra_flags & ITEM_HEAP))
            ++count;
        else
            count += (obj->extra_flags & ITEM_COUNTHEAP) ? obj->unit_count() : obj->quantity;
    }
    return count;
}

ROOM_INDEX_DATA* find_room_by_name(CHAR_DATA* ch, const char* word)
{
    char text[WORD_SIZE];
    copy_word(text, word);
    if (!text[0])
        return nullptr;
    int vnum;
    // For an immortal a number is final: whatever the lookup gives is returned, and no room name
    // is tried.
    if (ch && ch->is_immortal() && is_digits(text) && parse_int_in_range(text, 1, INT_MAX, &vnum))
        return get_room_index(vnum);

    // Room names run to several words.
    TargetSpec target;
    target.parse(ch, text, TARGET_PHRASE, '1');
    // The full name is compared across all buckets before keywords, so a partial match in an early
    // bucket cannot hide the exact room.
    if (target.single) {
        for (int bucket = 0; bucket < ROOM_HASH_SIZE; ++bucket)
            for (ROOM_INDEX_DATA* room = room_index_bucket(bucket); room; room = room->next)
                if (can_see_room(ch, room) && !text_differs(target.name, room->name))
                    return room;
    }
    for (int bucket = 0; bucket < ROOM_HASH_SIZE; ++bucket)
        for (ROOM_INDEX_DATA* room = room_index_bucket(bucket); room; room = room->next)
            if (can_see_room(ch, room) && target.matches(room->name, nullptr, nullptr))
                return room;
    return nullptr;
}

AREA_DATA* pick_random_area(int64_t excluded_flags)
{
    auto eligible = [excluded_flags](const AREA_DATA* area) {
        return !(area->flags & excluded_flags) && area->room_count != 0;
    };
    int count = 0;
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (eligible(area))
            ++count;
    if (count == 0)
        return nullptr;
    // Every eligible area has the same chance: with three of them and a pick of 2, the second walk
    // passes two and returns the third. Both walks must use the same test or the count would not
    // fit.
    int pick = number_range(0, count - 1);
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (eligible(area) && pick-- == 0)
            return area;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Money

OBJ_DATA* create_money(int gold, int silver)
{
    // A bad amount is logged and repaired instead of refused: 0 and 0 become one of each, -5 gold
    // with 30 silver becomes 1 and 30.
    if (gold < 0 || silver < 0 || (gold == 0 && silver == 0)) {
        log_bug("Create_money: zero or negative money.");
        if (gold <= 0)
            gold = 1;
        if (silver <= 0)
            silver = 1;
    }
    int vnum;
    if (gold == 0 && silver == 1)
        vnum = OBJ_VNUM_SILVER_ONE;
    else if (gold == 1 && silver == 0)
        vnum = OBJ_VNUM_GOLD_ONE;
    else if (silver == 0)
        vnum = OBJ_VNUM_GOLD_SOME;
    else if (gold == 0)
        vnum = OBJ_VNUM_SILVER_SOME;
    else
        vnum = OBJ_VNUM_COINS;

    OBJ_DATA* obj = create_object(get_obj_index(vnum), 0, false);
    if (!obj)
        return nullptr;
    char text[GRAM_TEXT_SIZE];
    replace_string(obj->short_descr, money_text(text, '1', gold, silver));
    obj->value[0] = silver;
    obj->value[1] = gold;
    // The cost is in silver, a hundred to a gold coin: 3 gold and 50 silver cost 350. The sum is
    // 64-bit and capped, since gold times 100 can pass the int range.
    obj->cost = int(clamp_to_int(int64_t(silver) + int64_t(gold) * 100));
    // Each kind is rounded down by itself: 12 gold and 45 silver weigh 2 + 2 = 4, and 4 gold alone
    // weigh nothing.
    obj->weight = gold / 5 + silver / 20;
    return obj;
}

// Whether ch can pay is for the caller to check; a shortfall is only logged here. Players spend
// silver first, mobiles gold first.
void charge_money(CHAR_DATA* ch, int cost)
{
    if (!ch)
        return;
    int64_t gold = ch->gold;
    int64_t silver = ch->silver;
    if (ch->is_pc()) {
        // With 5 gold and 30 silver against a cost of 250, 220 is missing, so (220 + 99) / 100 = 3
        // coins are broken. 330 - 250 leaves 2 gold and 80 silver.
        if (silver < cost) {
            // Break just enough gold; the change stays in silver.
            const int64_t coins = (cost - silver + 99) / 100;
            gold -= coins;
            silver += coins * 100;
        }
        silver -= cost;
    } else {
        // The same purse on a mobile: 2 whole gold go first and leave 50 to pay. With only 30
        // silver one more coin is broken, so 2 gold and 80 silver remain.
        const int64_t whole = cost / 100 < gold ? cost / 100 : gold;
        gold -= whole;
        const int64_t rest = cost - whole * 100;
        if (silver < rest) {
            const int64_t coins = (rest - silver) / 100 + 1;
            gold -= coins;
            silver += coins * 100;
        }
        silver -= rest;
    }
    // The sums above run in 64 bits, so the change from broken gold cannot overflow before it is
    // capped here.
    int new_gold = int(clamp_to_int(gold));
    int new_silver = int(clamp_to_int(silver));
    settle_purse(new_gold, "deduct costs: gold %d < 0 from %s", ch);
    settle_purse(new_silver, "deduct costs: silver %d < 0 from %s", ch);
    ch->gold = new_gold;
    ch->silver = new_silver;
}

// ---------------------------------------------------------------------------
// Loaded players

CHAR_DATA* get_or_load_player(const char* name)
{
    if (!name)
        return nullptr;
    char text[WORD_SIZE];
    char word[WORD_SIZE];
    strzcpy(text, WORD_SIZE, name);
    split_first_word(text, word);
    if (!word[0])
        return nullptr;
    // Asked before anything is loaded, so a player already in memory does not get a second record.
    if (CHAR_DATA* online = online_player(word))
        return online;

    to_name_case(word);
    // Player files go by the Latin name, so a Cyrillic one is first looked up in its name file,
    // which holds the Latin form.
    if (is_cyrillic_letter(static_cast<unsigned char>(word[0]))) {
        const char* path = check_name_alphabet(word) < 0 ? nullptr : rus_name_path(word);
        char english[MAX_NAME_LENGTH + 1];
        if (!path || !read_name_file(path, english))
            return nullptr;
        strzcpy(word, WORD_SIZE, english);
        to_name_case(word);
        // The first check used the Cyrillic word and may have missed him, so it is repeated with
        // the Latin name.
        if (CHAR_DATA* online = online_player(word))
            return online;
    }
    // The name becomes a file name.
    if (!is_latin_name(word))
        return nullptr;

    CHAR_DATA* ch = create_player_char(word, nullptr);
    if (!ch)
        return nullptr;
    // Any result but 3 counts as a failed load. The character is on no list yet, so it can simply
    // be discarded.
    if (load_char_obj(ch, LOAD_QUIET, mud.path[PATH_PLAYER_DIR], false) != 3) {
        discard_unplaced_player(ch);
        return nullptr;
    }
    ch->next = char_list;
    char_list = ch;
    ch->next_player = player_list;
    player_list = ch;
    load_to_room(ch, false);
    ch->recalc();
    // The mark tells this record from a real login: release quits it, save leaves it alone, and
    // lookup_online_player passes over it.
    ch->act |= PLR_LOADED;
    close_connections_of(ch);
    return ch;
}

void LoadedPlayer::load(const char* name)
{
    // An earlier record is given back first; otherwise it would stay in the world with nobody to
    // quit it.
    release();
    OutputMute mute;
    ch_ = get_or_load_player(name);
}

CHAR_DATA* LoadedPlayer::get(CHAR_DATA* viewer)
{
    // Quit by someone else meanwhile: the record is on its way out.
    if (ch_ && !ch_->valid)
        ch_ = nullptr;
    if (!ch_ && viewer)
        write_to_char("Такой персонаж не найден.\r\n", viewer);
    return ch_;
}

void LoadedPlayer::save()
{
    // Only for a player who is really online. A loaded record is written when release quits it
    // with QUIT_SAVE.
    if (ch_ && ch_->valid && !(ch_->act & PLR_LOADED))
        save_character(ch_);
}

void LoadedPlayer::release()
{
    CHAR_DATA* ch = ch_;
    // Cleared before the quit, so a second release finds nothing to do.
    ch_ = nullptr;
    // A player who was online anyway is just let go; only a record carrying the mark is taken out
    // of the world.
    if (ch && ch->valid && (ch->act & PLR_LOADED)) {
        OutputMute mute;
        raw_quit(ch, QUIT_SILENT | QUIT_SAVE);
    }
}

// Gives 0 when the stored login equals the given one, 1 when it differs, and -1 when the file
// cannot be used or names no login.
int player_file_login_differs(const char* path, const char* login)
{
    if (!path || !login)
        return -1;
    const char* file_name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            file_name = p + 1;
    const std::string directory(path, size_t(file_name - path));
    char checked[1024];
    // Only files directly in one of the configured player directories are opened, whatever path
    // the caller passes.
    if (!is_player_file_directory(directory) ||
        !player_file_path(checked, sizeof checked, directory.c_str(), file_name))
        return -1;

    FILE* file = fopen(checked, "rb");
    if (!file)
        return -1;
    int result = -1;
    char word[256];
    while (read_word(file, word, sizeof word)) {
        // Reaching the end word without a login leaves the result at -1.
        if (!text_differs(word, "End"))
            break;
        if (!text_differs(word, "Login")) {
            std::string stored;
            // The comparison is exact, including upper and lower case. A login too long to read
            // counts as different.
            result = read_tilde_string(file, stored) && stored == login ? 0 : 1;
            break;
        }
    }
    fclose(file);
    return result;
}

// ---------------------------------------------------------------------------
// Small helpers

int furniture_user_count(OBJ_DATA* obj)
{
    if (!obj || !obj->in_room)
        return 0;
    int count = 0;
    // Someone standing on the furniture does not count, only positions from sleeping to sitting.
    for (CHAR_DATA* ch = obj->in_room->people; ch; ch = ch->next_in_room)
        if (ch->on == obj && ch->position >= POS_SLEEPING && ch->position <= POS_SITTING)
            ++count;
    return count;
}

// Adds the first keyword made of Latin letters alone and stops there: the keywords "меч sword
// blade" add " [sword]".
void append_english_keyword(char* buffer, size_t size, const char* keywords)
{
    if (!buffer || size == 0 || !keywords)
        return;
    const char* p = keywords;
    while (*p) {
        while (is_blank(*p))
            ++p;
        const char* start = p;
        bool latin = true;
        for (; *p && !is_blank(*p); ++p)
            latin = latin && is_latin_letter(static_cast<unsigned char>(*p));
        // The length test matters at trailing blanks, where the empty rest would still count as
        // Latin.
        if (p > start && latin) {
            const std::string keyword(start, size_t(p - start));
            strzcat(buffer, int(size), (" [" + keyword + "]").c_str());
            return;
        }
    }
}

const char* quote_if_blank(const char* text)
{
    // Shared between calls, so the result must be used or copied before the next one.
    static char buffer[GRAM_TEXT_SIZE];
    if (!text)
        text = "";
    bool blank = false;
    for (const char* p = text; *p && !blank; ++p)
        blank = is_blank(*p);
    if (blank)
        snprintf(buffer, sizeof buffer, "'%s'", text);
    else
        snprintf(buffer, sizeof buffer, "%s", text);
    return buffer;
}

void send_formatted(void (*send)(const char*, CHAR_DATA*), CHAR_DATA* ch, const char* format, ...)
{
    if (!send || !format)
        return;
    char buffer[SEND_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    // Longer texts are cut to 4607 characters. The sender receives finished text, with the format
    // already applied.
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    send(buffer, ch);
}
