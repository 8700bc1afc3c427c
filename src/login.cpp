// Accounts: the record, its file, its secrets and its characters.
#include "login.h"

#include <crypt.h>
#include <sys/random.h>
#include <sys/stat.h>

#include <cinttypes>
#include <cstring>
#include <string>

#include "affects.h"
#include "comm.h"
#include "db.h"
#include "fread.h"
#include "grammar.h"
#include "iterator_stack.h"
#include "mem.h"
#include "password_hashing.h"
#include "paths.h"
#include "platform/files.h"
#include "russian.h"
#include "labirint.h"
#include "service_standins.h"
#include "save.h"
#include "util.h"
#include "wear.h"
#include "wiznet.h"

namespace {

// The longest account line the reader accepts, in bytes without the line end. A line of 511 bytes
// loads, and one of 512 makes the whole load fail.
constexpr unsigned MAX_LINE = 511;

// Stored values the library accepts as a setting are hashes; anything else
// is an older clear-text value.
bool is_hash(const char* value)
{
    // The test for '$' comes first, so an empty value or ordinary text is turned down without
    // asking the library. secret() relies on this answer to avoid hashing a value twice.
    return value[0] == '$' && crypt_checksalt(value) == CRYPT_SALT_OK;
}

// Gives a lower-case copy, with null read as empty text. The working copy is wiped before it goes,
// because it may hold a restore answer in clear text; the returned String is not wiped here.
String lowered(const char* text)
{
    std::string copy(text ? text : "");
    lower_string(copy.data());
    String result(copy.c_str());
    explicit_bzero(copy.data(), copy.size());
    return result;
}

String dotted(uint32_t address)
{
    char buffer[16];
    return String(ip_to_text(buffer, address));
}

// Writes the format that AccountReader reads back, so a key added here needs a branch in
// data_line(), or the next load fails on it as unsupported. The order matters too: the history
// goes last because the reader hands it everything after the #HISTORY line.
bool write_account(FILE* fp, const LOGIN_DATA& a)
{
    bool ok = true;
    // Both helpers stop writing once a call has failed, so one check of ok at the end covers the
    // whole file. An empty value still leaves "Key " with its blank, which data_line() needs to
    // tell an empty value from a missing one.
    auto line = [&](const char* key, const char* value) { ok = ok && fprintf(fp, "%s %s\n", key, value) >= 0; };
    auto number = [&](const char* key, int64_t value) { ok = ok && fprintf(fp, "%s %" PRId64 "\n", key, value) >= 0; };
    ok = fputs("#LOGIN\n", fp) >= 0;
    number("Ver", 54);
    number("Id", a.id);
    line("Pass", a.password.c_str());
    line("Email", a.email.c_str());
    line("RestQuestion", a.restore_question.c_str());
    line("RestAnswer", a.restore_answer.c_str());
    line("RestPassword", a.restore_code.c_str());
    line("LastDNS", a.last_dns.c_str());
    line("LastIP", dotted(a.last_ip).c_str());
    number("LastTime", a.last_time);
    line("ThisDNS", a.this_dns.c_str());
    line("ThisIP", dotted(a.this_ip).c_str());
    number("ThisTime", a.this_time);
    number("OutTime", a.out_time);
    number("QuitTime", a.quit_time);
    number("LastVote", a.last_vote);
    number("Death", a.death_time);
    number("Vict", a.victim);
    // Cut to 32 bits because the reader refuses numbers outside the int32 range, and one refused
    // number would fail the whole account.
    number("Plyd", int32_t(a.played));
    // Minimum before maximum: the reader moves on to the next rule when it has read a MaxIP.
    for (int i = 0; i < LOGIN_DATA::ACCESS_RULES; ++i) {
        line("MinIP", dotted(a.min_ip[i]).c_str());
        line("MaxIP", dotted(a.max_ip[i]).c_str());
    }
    ok = ok && fputs("\n#MULTIS\n", fp) >= 0;
    for (const LoginMulti& m : a.multis) {
        // MId has to open the group, since the reader applies the four name lines to the multi
        // that the latest MId selected.
        number("MId", m.id);
        line("Eng0", m.eng0.c_str());
        line("Rus0", m.rus0.c_str());
        line("Eng", m.eng.c_str());
        line("Rus", m.rus.c_str());
    }
    ok = ok && fputs("\n#HISTORY\n", fp) >= 0;
    return ok && a.history.write(fp);
}

// Reads the whole file; false when it cannot be opened.
bool read_whole_file(const char* path, std::string& out)
{
    FILE* fp = fopen(path, "rb");
    if (!fp)
        return false;
    char chunk[4096];
    size_t n;
    // fread() gives 0 both at the end of the file and on an error, so ferror() decides the result.
    // Text is appended to out, which the callers pass in empty; after a read error it keeps what
    // was read so far.
    while ((n = fread(chunk, 1, sizeof chunk, fp)) > 0)
        out.append(chunk, n);
    const bool ok = !ferror(fp);
    fclose(fp);
    return ok;
}

// A player's own character (in the game or on a connection) with the id.
template <typename F>
void for_each_playing(int character_id, F f)
{
    // A character that is in the player list and also on a connection is visited twice, so f must
    // do no harm when repeated. Its callers here set a flag or assign a name.
    for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player)
        if (ch->pcdata && int(ch->id) == character_id)
            f(ch);
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next) {
        CHAR_DATA* ch = d->original();
        if (ch && ch->pcdata && int(ch->id) == character_id)
            f(ch);
    }
}

// The multi with the id in every other copy of the account held by a player
// in the game or on a connection.
template <typename F>
void for_each_copy(LOGIN_DATA* account, int multi_id, F f)
{
    // Each player's pcdata holds an account record of its own, so two characters of one account in
    // the game mean two records. Copies are recognised by the account id, and the caller's own
    // record is left out by its address.
    auto visit = [&](CHAR_DATA* other) {
        if (!other || !other->pcdata || &other->pcdata->login == account || other->pcdata->login.id != account->id)
            return;
        if (LoginMulti* copy = other->pcdata->login.find_multi(multi_id))
            f(*copy);
    };
    for (CHAR_DATA* other = player_list; other; other = other->next_player)
        visit(other);
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next) // a second visit changes nothing
        visit(d->original());
}

} // namespace

LOGIN_DATA::LOGIN_DATA() = default;

// Empties the texts and the character list only. The id, times, addresses, access rules, history
// and the loaded flag keep their values, which is why hand_over() sets the numbers one by one
// after calling this.
void LOGIN_DATA::clear()
{
    name.clear();
    password.clear();
    email.clear();
    restore_question.clear();
    restore_answer.clear();
    restore_code.clear();
    last_dns.clear();
    this_dns.clear();
    multis.clear();
}

// The account's name is its file name, with ".ips" added, so a change of name means another file;
// see rename(). False means that no path could be made from the name.
bool LOGIN_DATA::file_path(char* out, unsigned size) const
{
    const char* folder = mud.path[PATH_ACCOUNT_DIR] ? mud.path[PATH_ACCOUNT_DIR] : "";
    return player_file_path(out, size, folder, name.c_str(), ".ips");
}

bool LOGIN_DATA::save()
{
    if (name.length() == 0) {
        log_bug("(null) login name");
        return false;
    }
    char path[1024];
    if (!file_path(path, sizeof path)) {
        log_bug("LOGIN_DATA::save(): fopen() file %s", name.c_str());
        return false;
    }
    ReplacementFile file(path);
    FILE* fp = file.stream();
    if (!fp) {
        log_bug("LOGIN_DATA::save(): fopen() file %s", file.path());
        return false;
    }
    // Hashes and e-mail: for the server's user only.
    fchmod(fileno(fp), 0600);
    // commit() is reached only when every line was written, so a write that failed halfway is not
    // committed.
    if (!write_account(fp, *this) || !file.commit()) {
        log_bug("Error saving %s.ips", name.c_str());
        return false;
    }
    return true;
}

namespace {

struct AccountReader {
    LOGIN_DATA& a;
    int rule = 0;           // the next MinIP/MaxIP pair
    LoginMulti* multi = nullptr;

    // The format gets the account name first and the value second; formats with a single %s just
    // leave the second unused. The finished text is logged through "%s", so a percent sign that
    // came from the file is not taken as a format.
    bool fail(const char* format, const char* value = "") __attribute__((format(printf, 2, 0)))
    {
        char text[1200];
        snprintf(text, sizeof text, format, a.name.c_str(), value);
        log_bug("%s", text);
        return false;
    }
    bool bad_value(const char* key, const char* value)
    {
        log_bug("Invalid '%s' param value in %s.ips file: %s", key, a.name.c_str(), value);
        return false;
    }
    bool number(const char* key, const char* value, int64_t& out)
    {
        int n;
        // Anything that is not a number from INT32_MIN to INT32_MAX fails the load. The int
        // overload below depends on this range: it makes its narrowing cast lossless.
        if (!parse_int_in_range(value, INT32_MIN, INT32_MAX, &n))
            return bad_value(key, value);
        out = n;
        return true;
    }
    bool number(const char* key, const char* value, int& out)
    {
        int64_t n;
        if (!number(key, value, n))
            return false;
        out = int(n);
        return true;
    }
    bool address(const char* key, const char* value, uint32_t& out)
    {
        // BAD_IP_ADDRESS is the parser's error value. On a bad address out keeps what it had.
        const uint32_t ip = parse_ip_address(value);
        if (ip == BAD_IP_ADDRESS)
            return bad_value(key, value);
        out = ip;
        return true;
    }
    // Hashes an older clear-text secret as soon as it is read.
    static String secret(const char* value, bool lower_first)
    {
        // Empty stays empty and a hash stays as it is; other text is hashed in memory and reaches
        // the file with the next save(). Restore answers are lowered first because
        // check_restore_answer() lowers what the player types, and the two would not match
        // otherwise.
        if (!value[0] || is_hash(value))
            return String(value);
        return hash_secret(lower_first ? lowered(value).c_str() : value);
    }

    // Handles one "Key value" line; false stops the whole load. The key ends at the first blank
    // and the value is all the rest, so "RestQuestion my first pet" gives the value "my first pet"
    // with its blanks.
    bool data_line(const char* line)
    {
        const char* blank = strchr(line, ' ');
        if (!blank)
            return fail("Unspecified param in %s.ips file: %s", line);
        const std::string key(line, blank);
        const char* v = blank + 1;
        const char* k = key.c_str();
        if (key == "Ver")
            return true;
        if (key == "Id")
            return number(k, v, a.id);
        if (key == "Pass") {
            a.password = secret(v, false);
            return true;
        }
        if (key == "Email") {
            a.email = v;
            return true;
        }
        if (key == "RestQuestion") {
            a.restore_question = v;
            return true;
        }
        if (key == "RestAnswer") {
            a.restore_answer = secret(v, true);
            return true;
        }
        if (key == "RestPassword") {
            a.restore_code = secret(v, false);
            return true;
        }
        if (key == "LastDNS") {
            a.last_dns = v;
            return true;
        }
        if (key == "ThisDNS") {
            a.this_dns = v;
            return true;
        }
        if (key == "LastIP")
            return address(k, v, a.last_ip);
        if (key == "ThisIP")
            return address(k, v, a.this_ip);
        if (key == "LastTime")
            return number(k, v, a.last_time);
        if (key == "ThisTime")
            return number(k, v, a.this_time);
        if (key == "OutTime")
            return number(k, v, a.out_time);
        if (key == "QuitTime")
            return number(k, v, a.quit_time);
        if (key == "LastVote")
            return number(k, v, a.last_vote);
        if (key == "Death")
            return number(k, v, a.death_time);
        if (key == "Vict")
            return number(k, v, a.victim);
        if (key == "Plyd")
            return number(k, v, a.played);
        // MinIP fills the current rule without moving on, and MaxIP fills the same rule and then
        // steps to the next. With the lines MinIP, MaxIP, MinIP, MaxIP, the pairs go to rules 0
        // and 1. A line beyond ACCESS_RULES pairs fails the load.
        if (key == "MinIP") {
            if (rule >= LOGIN_DATA::ACCESS_RULES)
                return fail("Too many 'MinIP's in %s.ips file.");
            return address(k, v, a.min_ip[rule]);
        }
        if (key == "MaxIP") {
            if (rule >= LOGIN_DATA::ACCESS_RULES)
                return fail("Too many 'MaxIP's in %s.ips file.");
            if (!address(k, v, a.max_ip[rule]))
                return false;
            ++rule;
            return true;
        }
        if (key == "MId") {
            int multi_id;
            if (!number(k, v, multi_id))
                return false;
            // For an id that is already listed, multi points at the existing entry, so the name
            // lines that follow overwrite that entry and no second one is made.
            multi = a.find_multi(multi_id);
            if (multi) {
                log_bug("Duplicate multis: %s", multi->eng.c_str());
                return true;
            }
            LoginMulti fresh;
            fresh.id = multi_id;
            // New entries go to the front, so a file that lists ids 5 and then 9 loads as 9, 5.
            // The pointer is taken after the insertion because inserting may move the entries.
            a.multis.insert(0, fresh);
            multi = &a.multis[0];
            return true;
        }
        String* field = nullptr;
        // Name lines count only once an MId has selected an entry. Before that they end up as
        // unsupported, like an unknown key.
        if (multi) {
            if (key == "Eng0")
                field = &multi->eng0;
            else if (key == "Rus0")
                field = &multi->rus0;
            else if (key == "Eng")
                field = &multi->eng;
            else if (key == "Rus")
                field = &multi->rus;
        }
        if (!field)
            return fail("Unsupported param in %s.ips file: %s", line);
        *field = v;
        return true;
    }

    // text must be the rest of the file, or the whole of an old one. A history that cannot be read
    // fails the account load.
    bool history_from(const char* text)
    {
        if (!a.history.read(text))
            return fail("Error loading ipsec from %s.ips file.");
        return true;
    }

    // Goes through the text line by line and returns true at its end. Section lines start with
    // '#'; other lines go to data_line(). The first refused line ends the reading, and what was
    // stored before it stays in the record.
    bool read(const std::string& file)
    {
        const char* p = file.c_str();
        const char* end = p + file.size();
        bool started = false;
        for (;;) {
            // Skips line ends, blank lines and leading blanks. The cast matters: with a signed
            // char, bytes from 0x80 up, such as Cyrillic letters, would be negative and would be
            // skipped too.
            while (p < end && static_cast<unsigned char>(*p) < '!') {
                if (*p == '\0')
                    return fail("Fail loading %s.ips file: ptr == NULL");
                ++p;
            }
            if (p >= end)
                return true;
            const char* start = p;
            // A line runs up to the first control character, so a tab ends it just as a line end
            // does. Blanks at its end are kept, which lets "Email " load as an empty value.
            while (p < end && static_cast<unsigned char>(*p) >= ' ')
                ++p;
            if (unsigned(p - start) > MAX_LINE)
                return fail("Fail loading %s.ips file: ptr == NULL");
            const std::string line(start, p);
            if (line[0] == '#') {
                if (line == "#LOGIN")
                    started = true;
                else if (line == "#HISTORY") {
                    // Steps over the rest of the section line, so the history starts right after
                    // its line end. With no line end it gets empty text.
                    while (p < end && *p != '\n')
                        ++p;
                    return history_from(p < end ? p + 1 : end);
                } else if (line != "#MULTIS")
                    return fail("Unsupported param in %s.ips file: %s", line.c_str());
                continue;
            }
            if (!started) // an old file that holds only a history
                return history_from(file.c_str());
            if (!data_line(line.c_str()))
                return false;
        }
    }
};

} // namespace

// The name is set even when the load fails. With missing_ok a file that cannot be read counts as
// success, but loaded is not set, so the caller can still tell that nothing was read. An empty
// file fails either way.
bool LOGIN_DATA::load(const char* account_name, const char* path, bool missing_ok)
{
    clear();
    name = account_name ? account_name : "";
    std::string file;
    if (!read_whole_file(path, file))
        return missing_ok;
    if (file.empty())
        return false;
    AccountReader reader{*this};
    const bool ok = reader.read(file);
    // The file text may contain secrets in clear from an older account, so it is wiped whether or
    // not the reading worked.
    explicit_bzero(file.data(), file.size());
    if (!ok) {
        log_bug("Error loading %s.ips", name.c_str());
        return false;
    }
    loaded = true;
    return true;
}

// ---------------------------------------------------------------------------
// Secrets

bool LOGIN_DATA::set_password(const char* text)
{
    if (name.length() == 0) {
        log_bug("Unknown 'name' in set_password()");
        return false;
    }
    // No text means no password, never the hash of an empty one: an empty
    // stored password matches nothing.
    if (!text || !text[0]) {
        password.clear();
        return true;
    }
    password = hash_secret(text);
    // An empty result means the hashing failed. By then the old password is already gone.
    return password.length() > 0;
}

// Makes the record ch's own first, taking its name and id and adding it to the list, because the
// plain set_password() refuses a record without a name.
bool LOGIN_DATA::set_password(CHAR_DATA* ch, const char* text)
{
    if (!take_character(ch))
        return false;
    return set_password(text);
}

// The value is stored as given, so it must be a hash already. Clear text put here would be hashed
// only at the next load, by secret().
bool LOGIN_DATA::set_password_hash(CHAR_DATA* ch, const char* hash)
{
    if (!take_character(ch))
        return false;
    password = hash;
    return password.length() > 0;
}

bool LOGIN_DATA::take_character(CHAR_DATA* ch)
{
    if (!ch || !ch->name || !ch->name[0]) {
        log_bug("Unknown 'name' in set_password()");
        return false;
    }
    name = ch->name;
    id = int(ch->id);
    add_multi(ch);
    return true;
}

bool LOGIN_DATA::set_email(const char* text)
{
    if (name.length() == 0) {
        log_bug("Unknown 'name' in set_email()");
        return false;
    }
    email = text ? text : "";
    return true;
}

bool LOGIN_DATA::set_restore_info(const char* question, const char* answer)
{
    if (name.length() == 0) {
        log_bug("Unknown 'name' in set_restore_info()");
        return false;
    }
    // A new question cancels a restore code that is still outstanding. This is done before the
    // question is looked at, so an empty question clears the code, the question and the answer
    // together.
    restore_code.clear();
    if (!question || !question[0]) {
        restore_question.clear();
        restore_answer.clear();
        return true;
    }
    restore_question = question;
    restore_answer = hash_secret(lowered(answer).c_str());
    return true;
}

bool LOGIN_DATA::set_restore_hash(const char* question, const char* answer_hash)
{
    if (name.length() == 0) {
        log_bug("Unknown 'name' in set_restore_info()");
        return false;
    }
    // Here an empty question or hash is refused and the old values stay, the code included, unlike
    // set_restore_info(), where an empty question clears them.
    if (!question || !question[0] || !answer_hash || !answer_hash[0])
        return false;
    restore_code.clear();
    restore_question = question;
    restore_answer = answer_hash;
    return true;
}

bool LOGIN_DATA::check_password(const char* text) const
{
    return secret_matches(text, password);
}

bool LOGIN_DATA::check_restore_answer(const char* text) const
{
    // Lowered just as the answer was before it was hashed, so case does not matter. Passwords and
    // restore codes are compared as typed.
    return text && secret_matches(lowered(text).c_str(), restore_answer);
}

bool LOGIN_DATA::check_restore_code(const char* text) const
{
    return secret_matches(text, restore_code);
}

// Returns the code in clear this once; the record keeps just its hash, and a later call replaces
// it. The result is empty when there were no random bytes or the hashing failed. Nothing is saved
// here, so the caller has to call save().
String LOGIN_DATA::new_restore_code()
{
    char code[RESTORE_CODE_SIZE];
    if (!make_restore_code(code)) {
        restore_code.clear();
        return String();
    }
    restore_code = hash_secret(code);
    String shown(code);
    explicit_bzero(code, sizeof code);
    return restore_code.length() ? shown : String();
}

bool make_restore_code(char (&code)[RESTORE_CODE_SIZE])
{
    static const char alphabet[] = ".,ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[RESTORE_CODE_SIZE - 1];
    // Fewer bytes than asked for count as a failure, since the rest of the array would be unset.
    if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) {
        log_bug("No random bytes for a restore code.");
        code[0] = '\0';
        return false;
    }
    // The last place is kept for the terminator, so the code has RESTORE_CODE_SIZE - 1 characters.
    // A random byte of 130 gives 130 % 64 = 2, the third character of the alphabet, 'A'.
    for (unsigned i = 0; i < sizeof random; ++i)
        code[i] = alphabet[random[i] % 64]; // 64 divides 256: no bias
    code[sizeof random] = '\0';
    explicit_bzero(random, sizeof random);
    return true;
}

// ---------------------------------------------------------------------------
// Characters of the account

void LOGIN_DATA::add_multi(CHAR_DATA* ch)
{
    if (!ch || find_multi(int(ch->id)))
        return;
    LoginMulti m;
    m.id = int(ch->id);
    // eng0 and rus0 keep the names the character had when it was added; later renames change only
    // eng and rus.
    m.eng = m.eng0 = ch->name ? ch->name : "";
    char rus[GRAM_TEXT_SIZE];
    gram_string(rus, ch->short_descr ? ch->short_descr : "", 'i');
    m.rus = m.rus0 = rus;
    multis.insert(0, m);
}

bool LOGIN_DATA::add_multi_and_save(CHAR_DATA* ch)
{
    add_multi(ch);
    return save();
}

bool LOGIN_DATA::create_for(CHAR_DATA* ch)
{
    if (!ch || !ch->name || !ch->name[0]) {
        log_bug("(null) login name");
        return false;
    }
    name = ch->name;
    id = int(ch->id);
    return add_multi_and_save(ch);
}

// The result points into multis, so it must not be used after an entry has been inserted or
// removed.
LoginMulti* LOGIN_DATA::find_multi(int multi_id)
{
    for (LoginMulti& m : multis)
        if (m.id == multi_id)
            return &m;
    return nullptr;
}

// Like find_multi(), but for callers that expect the character to be there: a miss is logged. A
// null ch also counts as a miss.
LoginMulti* LOGIN_DATA::multi_of(CHAR_DATA* ch)
{
    LoginMulti* m = ch ? find_multi(int(ch->id)) : nullptr;
    if (!m)
        log_bug("Multis %s not found in account %s.", ch && ch->name ? ch->name : "", name.c_str());
    return m;
}

bool LOGIN_DATA::any_multi_playing() const
{
    bool playing = false;
    for (const LoginMulti& m : multis)
        for_each_playing(m.id, [&](CHAR_DATA*) { playing = true; });
    return playing;
}

// Works in both directions: the English name gives the Russian one and the other way round. The
// first entry that matches wins, and an unknown name gives empty text.
String LOGIN_DATA::paired_name(const char* text) const
{
    for (const LoginMulti& m : multis) {
        if (!text_differs(m.eng.c_str(), text))
            return m.rus;
        if (!text_differs(m.rus.c_str(), text))
            return m.eng;
    }
    return String();
}

void LOGIN_DATA::id_from_first_multi()
{
    if (!multis.empty())
        id = multis[0].id;
}

// ---------------------------------------------------------------------------
// Address rules

bool LOGIN_DATA::ip_allowed(uint32_t address) const
{
    // Both ends belong to the range, and one fitting rule is enough. A rule left at 0..0 lets in
    // nothing but the address 0, so it serves as an unused one.
    for (int i = 0; i < ACCESS_RULES; ++i)
        if (min_ip[i] <= address && address <= max_ip[i])
            return true;
    return false;
}

// Leaves rule 0 covering the full range and the others at 0..0, so every address is allowed. The
// two methods below start from this and then narrow rule 0.
void LOGIN_DATA::reset_access_rules()
{
    for (int i = 0; i < ACCESS_RULES; ++i)
        min_ip[i] = max_ip[i] = 0;
    max_ip[0] = 0xFFFFFFFF;
}

void LOGIN_DATA::allow_address(uint32_t address)
{
    reset_access_rules();
    min_ip[0] = max_ip[0] = address;
}

void LOGIN_DATA::allow_subnet(uint32_t address)
{
    reset_access_rules();
    // Clears and then sets the low eight bits: 0x0A01024D gives the range 0x0A010200 to
    // 0x0A0102FF, 256 addresses.
    min_ip[0] = address & 0xFFFFFF00;
    max_ip[0] = address | 0xFF;
}

// ---------------------------------------------------------------------------
// Bookkeeping

// Leaving from or coming back to these rooms never costs a PK player the
// waiting room.
constexpr int64_t PK_SHELTER_ROOMS = ROOM_PRISON | ROOM_LABYRINTH;

bool LOGIN_DATA::note_exit(CHAR_DATA* ch)
{
    if (!ch)
        return true;
    if (ch->desc && ch->desc->nanny)
        return true; // still logging in
    // For a character with PLR_LOADED the times and the total stay untouched; just the visit is
    // closed and the account saved.
    if (!(ch->act & PLR_LOADED)) {
        ROOM_INDEX_DATA* room = ch->in_room;
        // quit_time is what must_wait() measures from. It is stamped only for a PK player leaving
        // from a room outside the waiting room's area and without a shelter flag; in other cases
        // the older stamp stays.
        if (room && waiting_room && room->area != waiting_room->area && ch->pcdata && ch->pcdata->pk_group != 0 &&
            !(room->room_flags & PK_SHELTER_ROOMS))
            quit_time = current_time;
        out_time = current_time;
        // this_time is the start of the visit, set by note_connect() and left alone on a
        // reconnect. A visit begun at 1000 and ended at 1600 adds 600, however often the link was
        // lost in between.
        played += current_time - this_time;
    }
    history.close_visit(current_time);
    return save();
}

// Counts for PK characters only. The id of the dead character is kept with the time because
// must_wait() holds back the account's other characters and not, on this ground, the one that
// died.
void LOGIN_DATA::note_death(CHAR_DATA* ch)
{
    if (!ch || !ch->pcdata || ch->pcdata->pk_group == 0)
        return;
    death_time = current_time;
    victim = int(ch->id);
    save();
}

namespace {

// "host (1.2.3.4) " keeps "host" and gives the address; " (..." is no host.
void split_host(String& host, uint32_t& ip)
{
    const char* text = host.c_str();
    if (strncmp(text, " (", 2) == 0) {
        host.clear();
        ip = 0;
        return;
    }
    const char* open = strstr(text, " (");
    if (!open)
        return;
    const char* close = strstr(open, ") ");
    if (!close)
        return;
    const std::string inside(open + 2, close);
    const uint32_t address = parse_ip_address(inside.c_str());
    // A bad address in the brackets leaves ip as it was, but the host is still cut. Without the
    // closing ") ", blank included, nothing changes at all.
    if (address != BAD_IP_ADDRESS)
        ip = address;
    // text points into host, so the shortened copy is built before host is overwritten.
    host = String(text, unsigned(open - text));
}

} // namespace

// Mends the previous address first, because the current one falls back on it, and splits "host
// (address) " forms last, once both fields are filled. The text "(null)" counts as missing.
bool LOGIN_DATA::repair_addresses(CHAR_DATA* ch)
{
    if (last_dns.length() == 0 || last_dns == "(null)") {
        DESCRIPTOR_DATA* d = ch ? ch->desc : nullptr;
        if (d && d->ip) {
            last_dns = d->ip;
            const uint32_t address = parse_ip_address(d->ip);
            last_ip = address == BAD_IP_ADDRESS ? 0 : address;
        } else {
            last_dns = "0.0.0.0";
            last_ip = 0;
        }
    }
    if (this_dns.length() == 0 || this_dns == "(null)")
        this_dns = last_dns;
    if (this_ip == 0)
        this_ip = last_ip;
    split_host_ip();
    return true;
}

void LOGIN_DATA::split_host_ip()
{
    split_host(last_dns, last_ip);
    split_host(this_dns, this_ip);
}

// ---------------------------------------------------------------------------
// Finding a character's account

int LOGIN_DATA::load_by_char(const char* character_name)
{
    if (!character_name || !character_name[0] || check_name_alphabet(character_name) < 0)
        return 2;
    char english[MAX_NAME_LENGTH + 1];
    snprintf(english, sizeof english, "%s", character_name);
    to_name_case(english);
    const unsigned char first = static_cast<unsigned char>(english[0]);
    // Player files go by the English name, so a Russian one is first looked up in its name file,
    // which holds the English spelling.
    if (first >= 0xC0 || first == 0xA8) { // Cyrillic
        const char* rus_path = rus_name_path(english);
        char found[MAX_NAME_LENGTH + 1];
        if (!rus_path || !read_name_file(rus_path, found))
            return 0;
        snprintf(english, sizeof english, "%s", found);
    }
    char path[1024];
    const char* players = mud.path[PATH_PLAYER_DIR] ? mud.path[PATH_PLAYER_DIR] : "";
    if (!player_file_path(path, sizeof path, players, english))
        return 2;
    FILE* fp = fopen(path, "rb");
    if (!fp)
        return 0;
    char head[513];
    // The search is limited to the first 512 bytes, and a shorter file counts as broken. The two
    // strchr() calls skip the first two lines, so the tags are looked for from the third.
    const size_t got = fread(head, 1, 512, fp);
    fclose(fp);
    if (got < 512)
        return 1;
    head[512] = '\0';
    const char* p = strchr(head, '\n');
    p = p ? strchr(p + 1, '\n') : nullptr;
    if (!p)
        return 1;
    const char* folder = mud.path[PATH_ACCOUNT_DIR] ? mud.path[PATH_ACCOUNT_DIR] : "";
    int rule = 0;
    for (++p;;) {
        const char* line_end = strchr(p, '\n');
        if (!line_end)
            return 1;
        // The value: the rest of the line without its last character ("~").
        auto value = [&](size_t key) {
            const char* v = p + key;
            // A '\r' before the line end is dropped first, then the closing character: "Login
            // Foo~" gives "Foo" with either kind of line end. An empty value stays empty instead
            // of running backwards.
            const char* stop = line_end > v && line_end[-1] == '\r' ? line_end - 1 : line_end;
            return std::string(v, stop > v ? stop - 1 : v);
        };
        // A Login line links to an account file, which decides the result alone; that file has to
        // exist.
        if (strncmp(p, "Login ", 6) == 0) {
            const std::string login = value(6);
            char account[1024];
            if (!player_file_path(account, sizeof account, folder, login.c_str(), ".ips"))
                return 1;
            return load(login.c_str(), account, false) ? 3 : 1;
        }
        // A file with its own password has no link. The account file under the character's name is
        // loaded if there is one, and then the password from here replaces its own. load() also
        // sets the name that set_password() needs.
        if (strncmp(p, "Pass ", 5) == 0) {
            char account[1024];
            if (!player_file_path(account, sizeof account, folder, english, ".ips") ||
                !load(english, account, true))
                return 1;
            std::string text = value(5);
            set_password(text.c_str());
            explicit_bzero(text.data(), text.size());
        } else if (strncmp(p, "MinIP ", 6) == 0 || strncmp(p, "MaxIP ", 6) == 0) {
            // The second letter tells the tags apart: 'a' in MaxIP, 'i' in MinIP. As in the
            // account file, the maximum closes a pair. Here bad addresses and surplus rules are
            // passed over without failing.
            const bool upper = p[1] == 'a';
            const uint32_t address = parse_ip_address(value(6).c_str());
            if (rule < ACCESS_RULES && address != BAD_IP_ADDRESS) {
                if (upper)
                    max_ip[rule++] = address;
                else
                    min_ip[rule] = address;
            }
        } else if (strncmp(p, "Desc ", 5) == 0 || strncmp(p, "Prom ", 5) == 0) {
            if (name.length() == 0)
                name = english;
            return 3;
        }
        p = line_end + 1;
    }
}

// ---------------------------------------------------------------------------

bool account_has_multi(CHAR_DATA* player, unsigned id)
{
    return player && player->pcdata && player->pcdata->login.find_multi(int(id));
}

bool note_exit(CHAR_DATA* ch)
{
    if (!ch || !ch->pcdata)
        return true;
    return ch->pcdata->login.note_exit(ch);
}

bool update_multi_rus_name(CHAR_DATA* ch)
{
    if (!ch || !ch->pcdata)
        return false;
    return ch->pcdata->login.update_multi_rus_name(ch);
}

bool LOGIN_DATA::update_multi_rus_name(CHAR_DATA* ch)
{
    LoginMulti* m = multi_of(ch);
    if (!m)
        return false;
    char rus[GRAM_TEXT_SIZE];
    gram_string(rus, ch->short_descr ? ch->short_descr : "", 'i');
    m->rus = rus;
    // The other records of this account must learn the new name as well, because a save() from one
    // of them writes its whole list and would bring the old name back.
    for_each_copy(this, m->id, [&](LoginMulti& copy) { copy.rus = rus; });
    return save();
}

// ---------------------------------------------------------------------------
// Renaming and relinking

namespace {

// The result of remove() is ignored, so a file that does not exist is no error.
void delete_account_file(const char* account_name)
{
    char path[1024];
    const char* folder = mud.path[PATH_ACCOUNT_DIR] ? mud.path[PATH_ACCOUNT_DIR] : "";
    if (player_file_path(path, sizeof path, folder, account_name, ".ips"))
        remove(path);
}

} // namespace

// Points one character at this account: first its live record, then the Login line in its player
// file. A character without a player file is fine; a file that cannot be read, lacks the tag or
// cannot be written gives false.
bool LOGIN_DATA::relink_player_file(const LoginMulti& multi)
{
    for_each_playing(multi.id, [&](CHAR_DATA* ch) { ch->pcdata->login.name = name; });
    char path[1024];
    const char* players = mud.path[PATH_PLAYER_DIR] ? mud.path[PATH_PLAYER_DIR] : "";
    if (!player_file_path(path, sizeof path, players, multi.eng.c_str())) {
        log_warning("Bad multi name %s in account %s", multi.eng.c_str(), name.c_str());
        return false;
    }
    std::string text;
    if (!file_exists(path))
        return true;
    if (!read_whole_file(path, text)) {
        log_warning("Cannot read file %s", path);
        return false;
    }
    const size_t tag = text.substr(0, 100).find("Login ");
    if (tag == std::string::npos) {
        log_warning("Tag 'Login ' not found in file %s", path);
        return false;
    }
    const size_t tilde = text.find('~', tag);
    if (tilde == std::string::npos) {
        log_warning("End of tag 'Login ' not found in file %s", path);
        return false;
    }
    // Replaces what stands between "Login " (six characters) and the '~'. With the account Bar,
    // "Login Foo~" becomes "Login Bar~" and the rest of the file is copied unchanged.
    const std::string relinked = text.substr(0, tag + 6) + name.c_str() + text.substr(tilde);
    ReplacementFile file(path);
    FILE* fp = file.stream();
    if (!fp) {
        log_warning("Cannot create temporary file");
        return false;
    }
    if (fwrite(relinked.data(), 1, relinked.size(), fp) != relinked.size() || !file.commit()) {
        log_warning("Disk full");
        return false;
    }
    // An account file named after the character is superseded by this account, so it goes. This
    // comes after the commit, so an earlier failure leaves it in place. If the account bears the
    // character's name, that file is its own and stays.
    if (text_differs(name.c_str(), multi.eng.c_str()))
        delete_account_file(multi.eng.c_str());
    return true;
}

bool LOGIN_DATA::relink_all()
{
    bool ok = true;
    for (const LoginMulti& m : multis)
        ok = relink_player_file(m) && ok;
    return ok;
}

bool LOGIN_DATA::rename(const char* new_name, int new_id)
{
    // Copied because the name is overwritten next and the old file still has to be found. The
    // order keeps a file on disk throughout: the new one is written first, the old one is deleted
    // only if that worked, and then the characters are pointed to the new name.
    const String old_name = name;
    name = new_name ? new_name : "";
    id = new_id;
    if (!save()) {
        log_bug("Could not save renamed account: %s", name.c_str());
        return false;
    }
    if (text_differs(old_name.c_str(), name.c_str()))
        delete_account_file(old_name.c_str());
    relink_all();
    return true;
}

bool LOGIN_DATA::remove_multi(CHAR_DATA* ch)
{
    if (!ch)
        return multi_of(ch) != nullptr;
    return remove_multi(int(ch->id), ch->name);
}

bool LOGIN_DATA::remove_multi(int multi_id, const char* multi_name)
{
    if (!find_multi(multi_id)) {
        log_bug("Multis %s not found in account %s.", multi_name ? multi_name : "", name.c_str());
        return false;
    }
    for (unsigned i = 0; i < multis.size(); ++i)
        if (multis[i].id == multi_id) {
            multis.remove(i, 1);
            break;
        }
    // If another character gave the account its name, saving is enough. Otherwise the first one
    // left takes over: with Foo and Bar in the account Foo, removing Foo writes Bar.ips, deletes
    // Foo.ips and relinks Bar's player file. When nobody is left, the file goes.
    if (text_differs(name.c_str(), multi_name))
        return save();
    if (!multis.empty()) {
        const LoginMulti next = multis[0];
        return rename(next.eng.c_str(), next.id);
    }
    delete_account_file(name.c_str());
    return true;
}

bool LOGIN_DATA::rename_multi(CHAR_DATA* ch)
{
    LoginMulti* m = multi_of(ch);
    if (!m)
        return false;
    // Must be found out before the entry gets its new name, since it compares the account's name
    // with the old one. If they agree, the account is renamed along with the character and keeps
    // its id.
    const bool named_after = !text_differs(name.c_str(), m->eng.c_str());
    m->eng = ch->name;
    if (named_after)
        return rename(ch->name, id);
    for_each_copy(this, int(ch->id), [&](LoginMulti& copy) { copy.eng = ch->name; });
    return save();
}

// ---------------------------------------------------------------------------
// Handing over and merging

void LOGIN_DATA::hand_over(CHAR_DATA* ch)
{
    if (!ch || !ch->pcdata)
        return;
    // The character takes the id listed under its name, so that later lookups by id find its
    // entry.
    for (const LoginMulti& m : multis)
        if (ch->name && m.eng == ch->name) {
            ch->id = unsigned(m.id);
            break;
        }
    LOGIN_DATA& to = ch->pcdata->login;
    to.clear();
    for (int i = 0; i < ACCESS_RULES; ++i) {
        to.min_ip[i] = min_ip[i];
        to.max_ip[i] = max_ip[i];
    }
    history.take(to.history);
    to.name = name;
    to.password = password;
    to.email = email;
    to.restore_question = restore_question;
    to.restore_answer = restore_answer;
    to.restore_code = restore_code;
    to.id = id;
    to.last_ip = last_ip;
    to.this_ip = this_ip;
    to.last_dns = last_dns;
    to.this_dns = this_dns;
    to.this_time = this_time;
    to.last_time = last_time;
    to.out_time = out_time;
    to.quit_time = quit_time;
    to.death_time = death_time;
    to.victim = victim;
    to.played = played;
    to.multis = multis;
    to.last_vote = last_vote;
    to.loaded = true;
    clear();
}

// Joins the account held by ch into this one. On success both records carry this account's id and
// name, and the other account's file has been dropped.
bool LOGIN_DATA::absorb_account(CHAR_DATA* ch)
{
    if (!ch || !ch->pcdata)
        return false;
    LOGIN_DATA& other = ch->pcdata->login;
    bool moved = false;
    if (!other.multis.empty()) {
        for (const LoginMulti& m : other.multis)
            if (!find_multi(m.id)) {
                multis.insert(0, m);
                moved = true;
            }
        Vector<LoginMulti> joined = multis;
        for (const LoginMulti& m : other.multis)
            if (!find_multi(m.id))
                joined.push_back(m);
        other.multis = joined;
        // With the same id the other record now counts as a copy of this account for
        // for_each_copy().
        other.id = id;
        // Nothing moved means that each character of the other account was already listed here.
        // The wizards are told, the other file is dropped, and the played time and history are not
        // merged.
        if (!moved) {
            char text[512];
            snprintf(text, sizeof text, "Одинаковые аккаунты: %s и %s. Останется только %s.ips", other.name.c_str(),
                     name.c_str(), name.c_str());
            wiznet_text(text, nullptr, WIZ_DEBUG, 0, 0);
            delete_account_file(other.name.c_str());
            relink_all();
            other.name = name;
            other.id = id;
            return true;
        }
    } else {
        add_multi(ch);
    }
    relink_all();
    // The larger total is kept, not the sum: 500 and 300 give 500.
    if (other.played > played)
        played = other.played;
    history.merge(other.history);
    delete_account_file(other.name.c_str());
    if (!save())
        return false;
    other.name = name;
    return true;
}

void LOGIN_DATA::report_refusal(DESCRIPTOR_DATA* d, const char* text) const
{
    char this_address[16];
    std::string report;
    char line[1024];
    const CHAR_DATA* ch = d ? d->original() : nullptr;
    const char* address = d && d->ip ? d->ip : "";
    // Falls back on the address when there is no host name. Without a connection both stay empty,
    // and the report names "new char".
    const char* host = d && d->host && d->host[0] ? d->host : address;
    snprintf(line, sizeof line, "%s for %s (from %s:%s). Old login was %s:%s\r\n", text,
             ch && ch->name ? ch->name : "new char", host, address, this_dns.c_str(), ip_to_text(this_address, this_ip));
    report = line;
    report += "Allowed addresses:\r\n";
    for (int i = 0; i < ACCESS_RULES; ++i) {
        // Two buffers, because both addresses are used in the same snprintf() call and would
        // overwrite each other in one.
        char low[16], high[16];
        snprintf(line, sizeof line, "%d: %s..%s\r\n", i + 1, ip_to_text(low, min_ip[i]), ip_to_text(high, max_ip[i]));
        report += line;
    }
    wiznet_text(report.c_str(), nullptr, WIZ_LOGINS, 0, 0);
    log("%s", report.c_str());
}

// ---------------------------------------------------------------------------

// Soon after a death that was not its own, or long after it left from a
// room that was not safe.
bool LOGIN_DATA::must_wait(const CHAR_DATA* ch) const
{
    // Characters from level 102 up and those outside PK groups are exempt. So is one whose saved
    // room is a shelter, whatever the times say.
    if (!ch || !ch->pcdata || ch->level >= 102 || ch->pcdata->pk_group == 0)
        return false;
    if (ch->saved_room && (ch->saved_room->room_flags & PK_SHELTER_ROOMS))
        return false;
    const int64_t since_death = current_time - death_time;
    // Within 300 of a death the account's other characters wait. The one that died goes on to the
    // check below, as does everyone once that time is over.
    if (since_death < 300 && victim != int(ch->id))
        return true;
    // Having left at 1000, a character back at 1200 goes straight in, as 200 is not over 300; back
    // at 1400 it has to wait.
    return current_time - quit_time > 300;
}

namespace {

// What the character wears is checked again and rune affects, which do not
// outlive a session, are dropped; worn objects cast their spells anew.
void refresh_equipment(CHAR_DATA* ch)
{
    ch->check_two_handed();
    ch->unequip_restricted();
    if (ch->affected.remove_origin(AFFECT_FROM_RUNE))
        ch->recalc();
    OBJ_DATA* cursor;
    IteratorGuard<OBJ_DATA> guard(contents_iterators, cursor, ch->carrying);
    // The loop ends at the first object that is not worn, so it counts on worn objects standing at
    // the front of the carrying list.
    while (cursor && cursor->wear_loc != WEAR_NONE) {
        OBJ_DATA* obj = cursor;
        // Moves on before the object's methods run, so the walk does not need obj's own link
        // afterwards.
        cursor = obj->next_content;
        obj->recalc_and_wearer();
        obj->cast_wear_spells(ch);
    }
}

} // namespace

bool LOGIN_DATA::note_connect(DESCRIPTOR_DATA* d, bool reconnect)
{
    // A connection without a usable address is refused before anything in the record changes.
    if (!d || !d->ip || !d->ip[0]) {
        fputs("IP not found\n", stderr);
        return false;
    }
    const uint32_t address = parse_ip_address(d->ip);
    if (address == BAD_IP_ADDRESS) {
        fprintf(stderr, "Bad ip found: %s\n", d->ip);
        return false;
    }
    CHAR_DATA* ch = d->original();
    // What the character may no longer wear on entering comes off into its
    // inventory rather than onto the floor.
    KeepRefusedObjectsScope keep_worn;
    const char* who = ch && ch->name ? ch->name : "";
    const char* host = d->host ? d->host : "";
    char line[1024];
    if (reconnect) {
        snprintf(line, sizeof line, "%s@%s:%s reconnected.", who, host, d->ip);
    } else {
        // The first visit of an account has none before it and stands for
        // its own previous one, so the next login names an address too.
        if (this_dns.length() == 0 && this_ip == 0) {
            this_dns = host;
            this_ip = address;
        }
        // Each current value has to move to its "last" field before the new one is written over
        // it; the other way round both would describe this visit.
        last_ip = this_ip;
        this_ip = address;
        last_dns = this_dns;
        this_dns = host;
        last_time = this_time;
        this_time = current_time;
        snprintf(line, sizeof line, "%s@%s:%s has connected.", who, host, d->ip);
        // Decided before the character is placed, since load_to_room() needs the answer. It rests
        // on the death and exit times kept from before this login.
        const bool wait = must_wait(ch);
        out_time = current_time;
        if (ch) {
            load_to_room(ch, wait);
            ch->check_facet_equipment(true);
        }
    }
    // If the visit cannot be entered in the history, the call ends here without a log line, a
    // wiznet message or a save.
    if (!history.add(host, address))
        return false;
    log("%s", line);
    wiznet_text(line, ch, WIZ_SITES, 0, ch ? ch->level : 0);
    if (ch)
        refresh_equipment(ch);
    // Comes after refresh_equipment(), which may still take off restricted items while this scope
    // is open.
    keep_worn.tell();
    return save();
}
