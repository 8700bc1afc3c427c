// The side tables: clan members, petitions, helpers and testers as line
// files of keys between a header word and "#END", criminals as XML.
#include "newolc_sidetables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

uint64_t side_table_state = 0;

namespace {

std::string data_path(PathSlot slot)
{
    return std::string(mud.path[PATH_DATA_DIR]) + mud.path[slot];
}

// Sets a loading bit for as long as a table is read.
class LoadingBit {
public:
    explicit LoadingBit(uint64_t bit) : bit_(bit) { side_table_state |= bit_; }
    ~LoadingBit() { side_table_state &= ~bit_; }
    LoadingBit(const LoadingBit&) = delete;
    LoadingBit& operator=(const LoadingBit&) = delete;

private:
    uint64_t bit_;
};

class ReadFile {
public:
    explicit ReadFile(const std::string& path) : fp_(fopen(path.c_str(), "r")) {}
    ~ReadFile()
    {
        if (fp_)
            fclose(fp_);
    }
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;
    FILE* get() const { return fp_; }

private:
    FILE* fp_;
};

// cp1251 order without regard to case.
int compare_nocase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const unsigned char x = static_cast<unsigned char>(lower_char(*a));
        const unsigned char y = static_cast<unsigned char>(lower_char(*b));
        if (x != y || !x)
            return int(x) - int(y);
    }
}

// The first name that sorts after the given one.
unsigned upper_bound_nocase(const Vector<String>& names, const char* name)
{
    unsigned low = 0, high = names.size();
    while (low < high) {
        const unsigned middle = (low + high) / 2;
        if (compare_nocase(names[middle].c_str(), name) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// The first name that does not sort before the given one.
unsigned lower_bound_nocase(const Vector<String>& names, const char* name)
{
    unsigned low = 0, high = names.size();
    while (low < high) {
        const unsigned middle = (low + high) / 2;
        if (compare_nocase(names[middle].c_str(), name) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// The word is the key; in the clan and petition tables a key is picked by
// its first letter exactly as written first.
bool key_is(const char* word, const char* key, bool first_letter_exact)
{
    if (first_letter_exact && word[0] != key[0])
        return false;
    return !text_differs(word, key);
}

// Helpers and testers: "Name" lines between the header and "#END".
void load_name_list(PathSlot slot, const char* header, const char* fatal_text, Vector<String>& names,
                    uint64_t loading_bit)
{
    names.clear();
    ReadFile file(data_path(slot));
    FILE* fp = file.get();
    if (!fp)
        return;
    LoadingBit loading(loading_bit);
    const char* word = fread_word_or_end(fp);
    if (!word || strcmp(word, header) != 0)
        fatal_exit(fatal_text);
    while ((word = fread_word_or_end(fp)) && strcmp(word, "#END") != 0) {
        if (!key_is(word, "Name", false))
            continue;
        char* name = fread_string_eol(fp);
        if (!name)
            break;
        names.insert(upper_bound_nocase(names, name), String(name));
        release_string(name);
    }
}

// One writer of a line table; a failure ends the server.
template <typename Content>
void write_table(PathSlot slot, const char* what, const char* fatal_text, Content content)
{
    const std::string path = data_path(slot);
    bool written = true;
    FOUT out;
    try {
        out.open(path.c_str());
        content(out);
        out.close(false);
    } catch (int) {
        written = false;
    }
    if (!written) {
        try {
            out.close(true);
        } catch (int) {
        }
        log("Can't save %s table in file %s !", what, path.c_str());
        fatal_exit(fatal_text);
    }
}

void write_name_list(FOUT& out, const char* header, const Vector<String>& names)
{
    out.put_format("%s", header);
    out.newline();
    out.newline();
    for (const String& name : names)
        if (name.length())
            out.put_line("Name", name.c_str());
    out.put_format("#END");
    out.newline();
}

// A value that is the rest of its line keeps to one line.
std::string one_line(const char* text)
{
    std::string line = text ? text : "";
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    return line;
}

} // namespace

Vector<String>& helper_names()
{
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

void load_clan_member_table()
{
    LoadingBit loading(SIDE_CLAN_MEMBERS_LOADING);
    ReadFile file(data_path(PATH_CLAN_TABLE_FILE));
    FILE* fp = file.get();
    // A missing table lists nobody; the next save writes it whole.
    if (!fp)
        return;
    const char* word = fread_word_or_end(fp);
    if (!word || strcmp(word, "#CLANS") != 0) {
        log("load_clan_member_table: incorrect file (no #CLANS found.");
        fatal_exit("load_clan_member_table: incorrect file (no #CLANS found.");
    }
    while ((word = fread_word_or_end(fp)) && strcmp(word, "#END") != 0) {
        if (key_is(word, "Loners", true)) {
            fread_int64(fp);
        } else if (key_is(word, "Name", true)) {
            char* name = fread_string_eol(fp);
            if (!name)
                break;
            CLANPLR_DATA* member = new (__FILE__, __LINE__) CLANPLR_DATA;
            if (!optimized_get_player_file(name, member))
                delete member;
            release_string(name);
        }
    }
}

void load_petitions()
{
    ReadFile file(data_path(PATH_PETITION_FILE));
    FILE* fp = file.get();
    if (!fp)
        return;
    const char* word = fread_word_or_end(fp);
    if (!word || strcmp(word, "#PETITIONS") != 0) {
        log("load_petitions: incorrect file (no #PETITIONS found.");
        fatal_exit("load_petitions: incorrect file (no #PETITIONS found).");
    }
    CLAN_DATA* clan = nullptr;
    while ((word = fread_word_or_end(fp)) && strcmp(word, "#END") != 0) {
        const bool is_clan = key_is(word, "Clan", true);
        if (!is_clan && !(key_is(word, "Pet", true) && clan))
            continue;
        char* text = fread_string_eol(fp);
        if (!text)
            break;
        if (is_clan)
            clan = clan_by_name(text);
        else
            clan->petition = text;
        release_string(text);
    }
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
        if (id && end != id && *end == '\0' && value <= 0xFFFFFFFFul)
            damned_list_add(unsigned(value));
    }
}

void update_tester_status(CHAR_DATA* ch)
{
    if (!ch || !ch->name)
        return;
    const Vector<String>& names = tester_names();
    const unsigned at = lower_bound_nocase(names, ch->name);
    const bool tester = at < names.size() && compare_nocase(names[at].c_str(), ch->name) == 0;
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
    const uint64_t previous = side_table_state;
    write_table(PATH_CLAN_TABLE_FILE, "clan member's", "Can't save clan member's table in file!", [](FOUT& out) {
        out.put_format("#CLANS");
        out.newline();
        out.newline();
        for (CLAN_DATA* clan = clan_first; clan; clan = clan->next)
            for (CLANPLR_DATA* member = clan->members; member; member = member->next)
                if (member->name.length())
                    out.put_line("Name", member->name.c_str());
        out.newline();
        out.put_format("#END");
        out.newline();
    });
    side_table_state &= ~SIDE_CLAN_MEMBERS_CHANGED;
    return previous;
}

void save_helpers()
{
    write_table(PATH_HELPER_FILE, "helpers", "Can't save helpers table in file!",
                [](FOUT& out) { write_name_list(out, "#HELPERS", helper_names()); });
    side_table_state &= ~SIDE_HELPERS_CHANGED;
}

void save_testers()
{
    write_table(PATH_TESTER_FILE, "testers", "Can't save testers table in file!",
                [](FOUT& out) { write_name_list(out, "#TESTERS", tester_names()); });
    side_table_state &= ~SIDE_TESTERS_CHANGED;
}

void save_petitions()
{
    write_table(PATH_PETITION_FILE, "petitions", "Can't save petitions table in file!", [](FOUT& out) {
        out.put_format("#PETITIONS");
        out.newline();
        out.newline();
        for (CLAN_DATA* clan = clan_first; clan; clan = clan->next) {
            if (*clan->name)
                out.put_line("Clan", one_line(clan->name).c_str());
            if (clan->petition.length())
                out.put_line("Pet", one_line(clan->petition.c_str()).c_str());
            out.put_format("#~");
            out.newline();
            out.newline();
        }
        out.put_format("#END");
        out.newline();
    });
}

bool save_criminals()
{
    XmlFile document;
    XmlNode* root = document.set_root("criminals");
    for (unsigned id : damned_list_ids()) {
        char text[16];
        snprintf(text, sizeof text, "%u", id);
        if (XmlNode* entry = root->add_child("criminal"))
            entry->set_attribute("id", text);
    }
    if (document.save(mud.path[PATH_CRIMINALS_FILE], mud.path[PATH_DATA_DIR]) < 0) {
        log_bug("save_criminals: %s%s was not saved.", mud.path[PATH_DATA_DIR], mud.path[PATH_CRIMINALS_FILE]);
        return false;
    }
    return true;
}
