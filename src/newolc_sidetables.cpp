// The side tables: clan members, petitions, helpers and testers as line
// files of keys between a header word and "#END", criminals as XML.
#include "newolc_sidetables.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "character.h"
#include "comm.h"
#include "fout.h"
#include "fread.h"
#include "lookup.h"
#include "mem.h"
#include "paths.h"
#include "util.h"
#include "xml.h"

// Reads and writes the small tables that live beside the world data. The line tables share one
// reader, read_table, and one writer, write_table; each loader or saver passes in only the
// handling of its own keys or content. The criminals go through an XML document instead. The
// helper and tester lists are kept sorted while loading, because update_tester_status looks names
// up by binary search. The word below carries the loading bits, held by a LoadingBit during a
// read, and the changed bits, which the savers of members, helpers and testers clear after a
// successful write.
uint64_t side_table_state = 0;

namespace {

// The two parts are joined as they stand, with no separator added, so the directory entry has to
// end in its own slash.
std::string data_path(PathSlot slot)
{
    return std::string(mud.path[PATH_DATA_DIR]) + mud.path[slot];
}

// Sets a loading bit for as long as a table is read.
class LoadingBit {
public:
    // A bit of 0, as load_petitions passes, leaves the state word untouched both here and in the
    // destructor. The destructor clears the bit on each return from read_table, whether at a
    // missing file, at "#END" or when a key handler stops early.
    explicit LoadingBit(uint64_t bit) : bit_(bit) { side_table_state |= bit_; }
    ~LoadingBit() { side_table_state &= ~bit_; }
    LoadingBit(const LoadingBit&) = delete;
    LoadingBit& operator=(const LoadingBit&) = delete;

private:
    uint64_t bit_;
};

// The name lists' order: cp1251 without regard to case.
struct NameOrder {
    // Both argument orders are needed: std::lower_bound calls the first form and std::upper_bound
    // the second.
    bool operator()(const String& a, const char* b) const { return compare_names(a.c_str(), b) < 0; }
    bool operator()(const char* a, const String& b) const { return compare_names(a, b.c_str()) < 0; }
};

// The word is the key; in the clan and petition tables a key is picked by
// its first letter exactly as written first.
bool key_is(const char* word, const char* key, bool first_letter_exact)
{
    // With the flag set, "name" is refused for "Name" here, whatever text_differs would say about
    // case.
    if (first_letter_exact && word[0] != key[0])
        return false;
    return !text_differs(word, key);
}

// The one reader of a line table: the header word, then each key up to
// "#END" goes to read_key, which returns false to stop. A wrong header ends
// the server, after a log line when log_text is given.
template <typename ReadKey>
void read_table(PathSlot slot, const char* header, const char* log_text, const char* fatal_text,
                uint64_t loading_bit, ReadKey read_key)
{
    LoadingBit loading(loading_bit);
    // fclose is the deleter, and unique_ptr does not call it for a null pointer, so a file that
    // failed to open needs no care.
    const std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(data_path(slot).c_str(), "r"), fclose);
    FILE* fp = file.get();
    if (!fp)
        return;
    const char* word = fread_word_or_end(fp);
    if (!word || strcmp(word, header) != 0) {
        if (log_text)
            log("%s", log_text);
        fatal_exit(fatal_text);
    }
    // The loop reads one word at a time. A handler has to consume the value of its key, or the
    // words of that value come back here as keys. A word no handler knows is passed over, and the
    // end of the file ends the table as "#END" does.
    while ((word = fread_word_or_end(fp)) && strcmp(word, "#END") != 0)
        if (!read_key(word, fp))
            return;
}

// Helpers and testers: "Name" lines between the header and "#END".
void load_name_list(PathSlot slot, const char* header, const char* fatal_text, Vector<String>& names,
                    uint64_t loading_bit)
{
    // Cleared before the file is opened, so a missing file leaves an empty list and a second load
    // does not double the names.
    names.clear();
    read_table(slot, header, nullptr, fatal_text, loading_bit, [&names](const char* word, FILE* fp) {
        if (!key_is(word, "Name", false))
            return true;
        char* name = fread_string_eol(fp);
        if (!name)
            return false;
        // Each name goes in at its sorted place: Zed, Adam, Mia in the file become Zed, then Adam
        // Zed, then Adam Mia Zed. A duplicate is kept and lands after its equal.
        const String* after = std::upper_bound(names.begin(), names.end(), name, NameOrder{});
        names.insert(unsigned(after - names.begin()), String(name));
        release_string(name);
        return true;
    });
}

// The one writer of a line table: the header and an empty line, the
// content, "#END". A failure ends the server.
template <typename Content>
void write_table(PathSlot slot, const char* header, const char* what, Content content)
{
    const std::string path = data_path(slot);
    FOUT out;
    // The callback runs inside write_whole and captures by reference, which is sound only because
    // it is used up before this function returns.
    const bool written = out.write_whole(path.c_str(), [&out, header, &content] {
        out.put_format("%s", header);
        out.newline();
        out.newline();
        content(out);
        out.put_format("#END");
        out.newline();
    });
    if (!written) {
        log("Can't save %s table in file %s !", what, path.c_str());
        char fatal_text[64];
        // The fixed words take 26 characters, so the buffer has room for 37 of what and the ending
        // zero; snprintf cuts anything longer. The path goes to the log line only.
        snprintf(fatal_text, sizeof fatal_text, "Can't save %s table in file!", what);
        fatal_exit(fatal_text);
    }
}

// Empty names are left out, so no "Name" key is written without a value.
void write_names(FOUT& out, const Vector<String>& names)
{
    for (const String& name : names)
        if (name.length())
            out.put_line("Name", name.c_str());
}

// A value that is the rest of its line keeps to one line.
std::string one_line(const char* text)
{
    // Each carriage return or line feed becomes one space, so the length stays the same, and null
    // gives an empty text. A break left in would make the reader take the next line as keys: a
    // petition with "#END" on its second line would end the table there.
    std::string line = text ? text : "";
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    return line;
}

} // namespace

Vector<String>& helper_names()
{
    // The list is built at the first call, so other static objects may use it whatever their order
    // of construction. Callers share this one list and may change it, but must keep it sorted.
    static Vector<String> names;
    return names;
}

Vector<String>& tester_names()
{
    static Vector<String> names;
    return names;
}

// ---------------------------------------------------------------------------
// Readers

// A missing table lists nobody; the next save writes it whole.
void load_clan_member_table()
{
    const char* wrong = "load_clan_member_table: incorrect file (no #CLANS found.";
    read_table(PATH_CLAN_TABLE_FILE, "#CLANS", wrong, wrong, SIDE_CLAN_MEMBERS_LOADING,
               [](const char* word, FILE* fp) {
                   if (key_is(word, "Loners", true)) {
                       // The number is read only to get past it; otherwise it would come back as
                       // the next key.
                       fread_int64(fp);
                   } else if (key_is(word, "Name", true)) {
                       char* name = fread_string_eol(fp);
                       if (!name)
                           return false;
                       CLANPLR_DATA* member = new (__FILE__, __LINE__) CLANPLR_DATA;
                       // On success the record belongs to its clan's member list and must not be
                       // deleted here. On failure it is linked nowhere, so this is the last chance
                       // to free it. A name listed twice fails the second time.
                       if (!optimized_get_player_file(name, member))
                           delete member;
                       release_string(name);
                   }
                   return true;
               });
}

void load_petitions()
{
    // Lives outside the handler because it has to last from a "Clan" line to the "Pet" line after
    // it.
    CLAN_DATA* clan = nullptr;
    read_table(PATH_PETITION_FILE, "#PETITIONS", "load_petitions: incorrect file (no #PETITIONS found.",
               "load_petitions: incorrect file (no #PETITIONS found).", 0, [&clan](const char* word, FILE* fp) {
                   // "Pet" counts only while a clan is current. An unknown name on a "Clan" line
                   // sets clan to null, so the petition that follows is not given to the clan
                   // before it.
                   const bool is_clan = key_is(word, "Clan", true);
                   if (!is_clan && !(key_is(word, "Pet", true) && clan))
                       return true;
                   char* text = fread_string_eol(fp);
                   if (!text)
                       return false;
                   if (is_clan)
                       clan = clan_by_name(text);
                   else
                       clan->petition = text;
                   release_string(text);
                   return true;
               });
}

void load_helpers()
{
    load_name_list(PATH_HELPER_FILE, "#HELPERS", "load_helpers: incorrect file (no #HELPERS found).",
                   helper_names(), SIDE_HELPERS_LOADING);
}

void load_testers()
{
    load_name_list(PATH_TESTER_FILE, "#TESTERS", "load_testers: incorrect file (no #TESTERS found).",
                   tester_names(), SIDE_TESTERS_LOADING);
}

void load_criminals()
{
    // Emptied first, so a missing document or one with another root leaves no criminals.
    damned_list_clear();
    XmlFile document(mud.path[PATH_CRIMINALS_FILE], mud.path[PATH_DATA_DIR]);
    XmlNode* root = document.root();
    if (!root || text_differs(root->name(), "criminals"))
        return;
    for (XmlNode* child : root->children()) {
        if (text_differs(child->name(), "criminal"))
            continue;
        const char* id = child->attribute("id");
        char* end = nullptr;
        const unsigned long value = id ? strtoul(id, &end, 10) : 0;
        // The id must be a whole decimal number: an empty text fails on end != id and "12x" on the
        // character left over. Where unsigned long has 64 bits, 4294967296 is refused by the limit
        // instead of being cut to 0.
        if (id && end != id && *end == '\0' && value <= 0xFFFFFFFFul)
            damned_list_add(unsigned(value));
    }
}

namespace {

bool listed(const Vector<String>& names, const char* name)
{
    // lower_bound gives the first name not less than the one sought, which may be a different,
    // later name, so equality is checked as well. The list must be sorted by the same
    // compare_names.
    const String* at = std::lower_bound(names.begin(), names.end(), name, NameOrder{});
    return at != names.end() && compare_names(at->c_str(), name) == 0;
}

} // namespace

void update_tester_status(CHAR_DATA* ch)
{
    if (!ch || !ch->name)
        return;
    // The list decides and the bit in comm follows it. The player is told only when the bit
    // changes, so a repeated call with the same list is silent.
    const bool tester = listed(tester_names(), ch->name);
    const bool marked = (ch->comm & COMM_BETA_TESTER) != 0;
    if (tester && !marked) {
        ch->comm |= COMM_BETA_TESTER;
        write_to_char("Ты стал тестером.\r\n", ch);
    } else if (!tester && marked) {
        ch->comm &= ~COMM_BETA_TESTER;
        write_to_char("Ты перестал быть тестером.\r\n", ch);
    }
}

// ---------------------------------------------------------------------------
// Writers

uint64_t save_clan_members()
{
    // Taken before the write, so the caller can still see whether the changed bit was set.
    const uint64_t previous = side_table_state;
    // Members of all clans go into one flat list without the clan, which the loader finds from
    // each player's file. Since loading puts each record at the head, a load followed by a save
    // reverses the order within a clan.
    write_table(PATH_CLAN_TABLE_FILE, "#CLANS", "clan member's", [](FOUT& out) {
        for (CLAN_DATA* clan = clan_first; clan; clan = clan->next)
            for (CLANPLR_DATA* member = clan->members; member; member = member->next)
                if (member->name.length())
                    out.put_line("Name", member->name.c_str());
        out.newline();
    });
    // Reached only after a good write, as a failed one ends the server inside write_table.
    side_table_state &= ~SIDE_CLAN_MEMBERS_CHANGED;
    return previous;
}

void save_helpers()
{
    write_table(PATH_HELPER_FILE, "#HELPERS", "helpers", [](FOUT& out) { write_names(out, helper_names()); });
    side_table_state &= ~SIDE_HELPERS_CHANGED;
}

void save_testers()
{
    write_table(PATH_TESTER_FILE, "#TESTERS", "testers", [](FOUT& out) { write_names(out, tester_names()); });
    side_table_state &= ~SIDE_TESTERS_CHANGED;
}

void save_petitions()
{
    write_table(PATH_PETITION_FILE, "#PETITIONS", "petitions", [](FOUT& out) {
        for (CLAN_DATA* clan = clan_first; clan; clan = clan->next) {
            if (*clan->name)
                out.put_line("Clan", one_line(clan->name).c_str());
            if (clan->petition.length())
                out.put_line("Pet", one_line(clan->petition.c_str()).c_str());
            // Closes the block of each clan, even one without a petition. The reader knows no such
            // key and passes over it.
            out.put_format("#~");
            out.newline();
            out.newline();
        }
    });
}

bool save_criminals()
{
    XmlFile document;
    XmlNode* root = document.set_root("criminals");
    for (unsigned id : damned_list_ids()) {
        // The largest 32-bit id, 4294967295, takes ten digits and the ending zero, so 16 is
        // enough.
        char text[16];
        snprintf(text, sizeof text, "%u", id);
        if (XmlNode* entry = root->add_child("criminal"))
            entry->set_attribute("id", text);
    }
    // A failure here is logged and returned, and the server goes on, unlike with the line tables.
    if (document.save(mud.path[PATH_CRIMINALS_FILE], mud.path[PATH_DATA_DIR]) < 0) {
        log_bug("save_criminals: %s%s was not saved.", mud.path[PATH_DATA_DIR], mud.path[PATH_CRIMINALS_FILE]);
        return false;
    }
    return true;
}
