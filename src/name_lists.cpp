// Name lists, ownership, remembered enemies and the charm that keeps a
// player near its master.
#include "name_lists.h"

#include <string>
#include <vector>

#include "act.h"
#include "character.h"
#include "comm.h"
#include "find.h"
#include "mem.h"
#include "random.h"
#include "skills.h"
#include "stats.h"
#include "strutil.h"
#include "util.h"
#include "visibility.h"

namespace {

// Edits blank-separated name lists and keeps pairs of them in step: whom a character remembers,
// and by whom a player is remembered. edit_words works out the new list and the words that no
// longer fit, and word_list_update stores the one and returns the other. remember_enemy and the
// forgetting functions then use such names to clean the opposite list of the player concerned,
// loading that player if needed. Also here are an editor for lists set by command, ownership tests
// that accept a spouse, and the check that holds a charmed player beside the master.
constexpr int MOBILE_REMEMBERS = 6;
constexpr int REMEMBERED_BY = 10;
// Removing never pushes a word out.
constexpr int NO_LIMIT = 1000000;

// The blank-separated words of a list.
std::vector<std::string> words_of(const char* list)
{
    // A null list and one made of blanks both give no words. The words are copies, so the source
    // may change while the result is used.
    std::vector<std::string> words;
    if (!list)
        return words;
    const char* p = list;
    for (;;) {
        while (*p && is_blank(*p))
            ++p;
        if (!*p)
            break;
        const char* start = p;
        while (*p && !is_blank(*p))
            ++p;
        words.emplace_back(start, size_t(p - start));
    }
    return words;
}

std::string upper_first_letter(std::string word)
{
    if (!word.empty())
        word[0] = upper_char(word[0]);
    return word;
}

bool same_word(const std::string& a, const char* b)
{
    return !text_differs(a.c_str(), b);
}

// The list after the edit and the words pushed out; false when the list
// stays as it is.
bool edit_words(const char* old_list, const char* word, int mode, int maximum, std::string& list,
                std::string& pushed_out)
{
    // Refuses a null or empty word before the list is looked at.
    if (!word || !*word)
        return false;
    const std::vector<std::string> old_words = words_of(old_list);
    // The first word of an empty list goes in without a look at the maximum or the size; removing
    // from an empty list changes nothing.
    if (old_words.empty()) {
        if (mode != WORD_LIST_ADD)
            return false;
        list = upper_first_letter(word);
        return true;
    }
    if (mode != WORD_LIST_ADD && mode != WORD_LIST_REMOVE)
        return false;
    bool present = false;
    for (const std::string& old : old_words)
        present = present || same_word(old, word);
    // One test for two cases: adding a word already there and removing one that is absent both
    // leave the list alone. A repeated add therefore does not move the word to the front.
    if (present == (mode == WORD_LIST_ADD))
        return false;

    std::vector<std::string> candidates;
    // The new word goes first, so the oldest words stand at the end and are the ones pushed out.
    if (mode == WORD_LIST_ADD)
        candidates.push_back(word);
    for (const std::string& old : old_words)
        if (mode == WORD_LIST_ADD || !same_word(old, word))
            candidates.push_back(old);

    int taken = 0;
    bool full = false;
    for (const std::string& candidate : candidates) {
        const std::string piece = upper_first_letter(candidate);
        const size_t needed = list.size() + (list.empty() ? 0 : 1) + piece.size();
        // Once set, full stays set, so a short old word cannot slip in behind a longer one that
        // was refused. With a maximum of 3, adding "Dima" to "Anna Boris Clara" gives "Dima Anna
        // Boris" and pushes out "Clara".
        full = full || taken >= maximum || needed >= size_t(KEYWORD_LIST_SIZE);
        std::string& into = full ? pushed_out : list;
        if (!into.empty())
            into += ' ';
        // Words that stay get a capital first letter; those pushed out are handed back as they
        // were written.
        into += full ? candidate : piece;
        if (!full)
            ++taken;
    }
    return true;
}

// The message with its "%s" replaced by the word; any other '%' stays.
void tell_with_word(CHAR_DATA* ch, const char* message, const char* word)
{
    // A null message means that the caller wants nothing said.
    if (!message)
        return;
    std::string text(message);
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, word);
    write_to_char(text.c_str(), ch);
}

// The words of a command-edited list; a word in quotes keeps its blanks.
struct ListWord {
    // Both forms are kept because names are compared without quotes, while a list is rebuilt from
    // what was written.
    std::string raw;  // as written, quotes included
    std::string text; // without the quotes
};

std::vector<ListWord> list_words(const char* list)
{
    std::vector<ListWord> words;
    const char* p = list ? list : "";
    for (;;) {
        while (*p && is_blank(*p))
            ++p;
        if (!*p)
            break;
        const char* start = p;
        ListWord word;
        if (*p == '\'' || *p == '"') {
            const char quote = *p++;
            const char* inner = p;
            while (*p && *p != quote)
                ++p;
            word.text.assign(inner, size_t(p - inner));
            // Steps over the closing quote. If it is missing, the word runs to the end of the list
            // and there is nothing to step over.
            if (*p)
                ++p;
        } else {
            while (*p && !is_blank(*p))
                ++p;
            word.text.assign(start, size_t(p - start));
        }
        word.raw.assign(start, size_t(p - start));
        words.push_back(word);
    }
    return words;
}

// The player of the name forgets ch: its Remember (remember_list true) or
// its RememberBy loses ch's name. An offline player is loaded, changed and
// saved.
void player_forgets(const std::string& name, CHAR_DATA* ch, bool remember_list)
{
    LoadedPlayer holder;
    holder.load(name.c_str());
    // Null when no player could be had under that name; the entry is then passed over.
    CHAR_DATA* player = holder.get(nullptr);
    if (!player)
        return;
    if (remember_list)
        word_list_update(player->remember, ch->name, WORD_LIST_REMOVE, NO_LIMIT);
    else if (player->pcdata)
        word_list_update(player->pcdata->remembered_by, ch->name, WORD_LIST_REMOVE, NO_LIMIT);
}

// Runs player_forgets for each name. False strikes ch from their remembered_by lists, true from
// their remember lists: the side opposite to the one the names came from.
void each_forgets(const char* names, CHAR_DATA* ch, bool remember_list)
{
    // A copy: loading and quitting players may change the list walked.
    for (const std::string& name : words_of(names))
        player_forgets(name, ch, remember_list);
}

} // namespace

// ---------------------------------------------------------------------------
// Editing

String word_list_update(String& list, const char* word, int mode, int maximum)
{
    // Returns the words pushed out, separated by blanks, and an empty string when nothing was. A
    // caller that keeps paired lists has to pass them on to each_forgets, or the other side would
    // still name this character.
    if (mode == WORD_LIST_FREE) {
        list.clear(true);
        return String();
    }
    std::string edited, pushed_out;
    if (!edit_words(list.c_str(), word, mode, maximum, edited, pushed_out))
        return String();
    if (edited.empty())
        list.clear(true);
    else
        list = edited.c_str();
    return String(pushed_out.c_str());
}

// The same edit for a list held as a plain string. replace_string swaps the text, and an emptied
// list becomes "" here.
String word_list_update(char*& list, const char* word, int mode, int maximum)
{
    if (mode == WORD_LIST_FREE) {
        replace_string(list, "");
        return String();
    }
    std::string edited, pushed_out;
    if (!edit_words(list, word, mode, maximum, edited, pushed_out))
        return String();
    replace_string(list, edited.c_str());
    return String(pushed_out.c_str());
}

// Naming a word works as a switch: an absent word is added and a listed one removed, as far as the
// permission bits allow. "all" and "none" are special when their bits are set and replace the
// whole list.
void name_list_command(CHAR_DATA* ch, const char* word, String& list, int permissions, const char* added,
                       const char* removed, const char* too_long, const char* none)
{
    if (!word || !*word)
        return;
    if ((permissions & NAME_LIST_ALL) && !text_differs(word, "all")) {
        list = "all";
        tell_with_word(ch, added, "all");
        return;
    }
    if ((permissions & NAME_LIST_NONE) && !text_differs(word, "none")) {
        list.clear(true);
        if (none)
            write_to_char(none, ch);
        return;
    }
    // "all" cannot stand beside names, so it is dropped first: adding "Anna" to "all" leaves
    // "Anna".
    if (!text_differs(list.c_str(), "all"))
        list.clear(true);

    std::vector<ListWord> words = list_words(list.c_str());
    bool present = false;
    for (const ListWord& listed : words)
        present = present || !text_differs(listed.text.c_str(), word);
    if (present) {
        if (!(permissions & NAME_LIST_REMOVE))
            return;
        std::string kept;
        for (const ListWord& listed : words) {
            if (!text_differs(listed.text.c_str(), word))
                continue;
            if (!kept.empty())
                kept += ' ';
            // The raw form keeps the quotes; without them an entry of two words would come back as
            // two entries.
            kept += listed.raw;
        }
        list = kept.c_str();
        tell_with_word(ch, removed, word);
        return;
    }
    if (!(permissions & NAME_LIST_ADD))
        return;
    std::string entry = word;
    // An entry with a blank needs quotes for list_words to read it back as one: "red dragon" is
    // stored as 'red dragon'.
    if (entry.find(' ') != std::string::npos)
        entry = "'" + entry + "'";
    std::string grown = list.c_str();
    if (!grown.empty())
        grown += ' ';
    grown += entry;
    // The length is checked on a copy, so an entry that does not fit leaves the list as it was.
    if (grown.size() >= size_t(KEYWORD_LIST_SIZE)) {
        tell_with_word(ch, too_long, word);
        return;
    }
    list = grown.c_str();
    tell_with_word(ch, added, word);
}

// ---------------------------------------------------------------------------
// Ownership

bool owner_or_spouse(CHAR_DATA* ch, const char* owner)
{
    // What has no owner is open to anyone, even to a null character, so this test comes before the
    // one for ch.
    if (!owner || !*owner)
        return true;
    if (!ch)
        return false;
    if (!text_differs(owner, ch->name))
        return true;
    return ch->pcdata && ch->pcdata->spouse.length() && !text_differs(owner, ch->pcdata->spouse.c_str());
}

bool owns_room(CHAR_DATA* ch, ROOM_INDEX_DATA* room)
{
    // The empty text must be caught here, because owner_or_spouse would answer true for it and
    // make everybody the owner.
    if (!ch || !room || !room->owner_text.length())
        return false;
    // The owner text may list several names and each is matched as a word. The spouse test
    // compares the whole text, so it helps when a single owner is named.
    return exact_word_in_list(ch->name, room->owner_text.c_str()) || owner_or_spouse(ch, room->owner_text.c_str());
}

// ---------------------------------------------------------------------------
// Remembered enemies

void remember_enemy(CHAR_DATA* ch, LoadedPlayer& holder)
{
    remember_enemy(ch, holder.get(nullptr));
}

void remember_enemy(CHAR_DATA* ch, CHAR_DATA* other)
{
    if (!ch || !other || !other->valid || other->is_npc())
        return;
    // A player's room for names grows with intelligence: 18 gives 18 / 4 = 4 names, 20 gives 5.
    // Mobiles have a fixed number.
    const int maximum = ch->is_npc() ? MOBILE_REMEMBERS : current_stat(ch, STAT_INT) / 4;
    const String forgotten = word_list_update(ch->remember, other->name, WORD_LIST_ADD, maximum);
    // Those pushed out are no longer remembered by ch, so ch's name leaves their remembered_by
    // lists.
    each_forgets(forgotten.c_str(), ch, false);

    if (ch->is_npc() || !other->pcdata)
        return;
    // The other half of the pair. If this list overflows, the characters pushed out of it must
    // forget the enemy in turn, hence true in the next call.
    const String unremembered = word_list_update(other->pcdata->remembered_by, ch->name, WORD_LIST_ADD, REMEMBERED_BY);
    each_forgets(unremembered.c_str(), other, true);
}

void forget_all(CHAR_DATA* ch)
{
    if (!ch)
        return;
    if (ch->is_npc() || !ch->pcdata) {
        word_list_update(ch->remember, nullptr, WORD_LIST_FREE, 0);
        return;
    }
    // Both lists are copied before other players are loaded and changed, and ch's own lists are
    // freed when that is done.
    const std::string remembered = ch->remember ? ch->remember : "";
    const std::string remembered_by = ch->pcdata->remembered_by.c_str();
    each_forgets(remembered.c_str(), ch, false);
    each_forgets(remembered_by.c_str(), ch, true);
    word_list_update(ch->remember, nullptr, WORD_LIST_FREE, 0);
    word_list_update(ch->pcdata->remembered_by, nullptr, WORD_LIST_FREE, 0);
    // A last pass over the players in the world strikes the name even where remembered_by did not
    // mention them.
    for (CHAR_DATA* player = char_list; player; player = player->next)
        if (player->is_pc() && player != ch)
            word_list_update(player->remember, ch->name, WORD_LIST_REMOVE, NO_LIMIT);
}

void forget_on_death(CHAR_DATA* killer, LoadedPlayer& holder)
{
    CHAR_DATA* victim = holder.get(nullptr);
    if (!victim)
        return;
    if (victim->is_npc() || !victim->pcdata) {
        word_list_update(victim->remember, nullptr, WORD_LIST_FREE, 0);
        return;
    }
    if (killer && killer->has_feature(&feature_executioner) && victim->pcdata->is_damned()) {
        victim->pcdata->undamn();
        // An executioner's kill lifts the damnation at the price of one point of intelligence or
        // strength, chosen evenly. The loss stops at 3: a 4 becomes 3 and a 3 stays.
        int& stat = victim->perm_stat[number_range(0, 1) ? STAT_INT : STAT_STR];
        if (stat > 3)
            --stat;
    }
    // Has to come before the list is freed, since it takes the names from there.
    each_forgets(victim->remember, victim, false);
    word_list_update(victim->remember, nullptr, WORD_LIST_FREE, 0);
    if (killer && killer != victim) {
        // The killer and the victim are quits, so the pair is removed from both sides. Others who
        // remember the victim go on doing so, and their names stay in remembered_by.
        word_list_update(killer->remember, victim->name, WORD_LIST_REMOVE, NO_LIMIT);
        word_list_update(victim->pcdata->remembered_by, killer->name, WORD_LIST_REMOVE, NO_LIMIT);
    }
}

// ---------------------------------------------------------------------------
// Charm

bool charm_holds(CHAR_DATA* ch, bool leaving, bool tell)
{
    // True means the action must be refused. The charm holds a player just while the master is in
    // the same room and visible to the player; mobiles are not held by this check.
    if (!ch || ch->is_npc() || !(ch->affected_by & int64_t(AFF_CHARM)))
        return false;
    CHAR_DATA* master = ch->master;
    if (!master || !ch->in_room || master->in_room != ch->in_room || !can_see_char(ch, master))
        return false;
    if (tell) {
        static const char* const leaving_refusals[] = {
        "Как? И покинуть любим$Gого|ого|ую|| хозя$Gина|ина|йку||?",
        "Hеужели ты хочешь уйти от любим$Gого|ого|ой|| хозя$Gина|ина|йки||?",
        "Твоё сердце не выдержит разлуки с любим$Gым|ым|ой|| хозя$Gином|ином|йкой||.",
        "Ты слишком сильно любишь хозя$Gина|ина|йку||, чтобы расстаться с $Gним|ним|ней||.",
        };
        static const char* const looking_refusals[] = {
        "Но ведь тогда ты не сможешь смотреть на любим$Gого|ого|ую|| хозя$Gина|ина|йку||!",
        "Ничто не должно мешать тебе любоваться на хозя$Gина|ина|йку||!",
        "А вдруг это помешает тебе видеть красоту хозя$Gина|ина|йки||?",
        "Тебе хочется смотреть на хозя$Gина|ина|йку||, а это может помешать.",
        };
        const char* const* refusals = leaving ? leaving_refusals : looking_refusals;
        // The range 0 to 3 matches the four phrases in each table; a phrase added to one table
        // needs the range widened and the other table filled up.
        act(ch, nullptr, master, TO_CHAR, POS_DEAD, "%s", refusals[number_range(0, 3)]);
    }
    return true;
}
