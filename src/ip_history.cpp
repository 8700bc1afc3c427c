// The address history of an account and the ipsec command that sets the
// account's address rules.
#include "ip_history.h"

#include <climits>
#include <cstring>

#include "arguments.h"
#include "comm.h"
#include "handlers.h"
#include "keywords.h"
#include "login.h"
#include "mem.h"
#include "stats.h"
#include "util.h"

namespace {

// A new record covers the 256 addresses that share its first three numbers; add widens the mask
// later when the same domain turns up elsewhere.
constexpr uint32_t NEW_MASK = 0xFFFFFF00;
constexpr int LINE_LIMIT = 512; // the account file's line reader

bool has_digit(const char* begin, const char* end)
{
    for (const char* p = begin; p < end; ++p)
        if (*p >= '0' && *p <= '9')
            return true;
    return false;
}

// Hosts of one provider differ in a numbered label (ppp12.isp.ru); the
// domain is what follows the rightmost such label, the last two labels
// never counting as one.
int domain_offset(const char* host)
{
    const char* dots[256];
    int count = 0;
    for (const char* p = host; *p && count < 256; ++p)
        if (*p == '.')
            dots[count++] = p;
    // Labels 0..count; the candidates are 0..count-2.
    for (int label = count - 2; label >= 0; --label) {
        // For "ppp12.isp.ru" label 0 holds a digit, so the result is 6 and the domain is "isp.ru".
        // For "a.b7.isp.ru" label 1 is met first and gives 5.
        const char* begin = label == 0 ? host : dots[label - 1] + 1;
        if (has_digit(begin, dots[label]))
            return int(dots[label] + 1 - host);
    }
    // Without a numbered label the whole name is the domain, as with "mail.isp.ru".
    return 0;
}

// The offset fits just the host text it was computed from, so host and domain have to change
// together, as set_host does. The pointer lasts until the host string changes.
const char* domain_of(const IpRecord& record)
{
    return record.host.c_str() + record.domain;
}

// A name from the resolver is written on a line of its own in the account
// file: a line end in it would break the file.
void set_host(IpRecord& record, const char* host)
{
    char clean[LINE_LIMIT];
    size_t i = 0;
    // Names are cut to 511 characters, which next_line can still read back. The unsigned cast
    // keeps bytes above 127 from looking negative and being replaced as control characters.
    for (; host[i] && i + 1 < sizeof clean; ++i)
        clean[i] = static_cast<unsigned char>(host[i]) < ' ' ? '?' : host[i];
    clean[i] = '\0';
    record.host = clean;
    record.domain = domain_offset(clean);
}

bool same_network(uint32_t a, uint32_t b, uint32_t mask)
{
    return (a & mask) == (b & mask);
}

// Adds the length of the open visit to the total: started at 1000 and ended at 1600, it adds 600.
// Resetting visit_start makes a second call harmless, so no time is counted twice.
void end_visit(IpRecord& record, int64_t now)
{
    if (record.visit_start == 0)
        return;
    record.total += now - record.visit_start;
    record.last = now;
    record.visit_start = 0;
}

void absorb(IpRecord& into, const IpRecord& from)
{
    into.total += from.total;
    if (from.first < into.first)
        into.first = from.first;
    // The address and host of the more recently used record win, but an unknown address (0) or an
    // unresolved host ("-") does not replace a known one. On equal times the receiving record
    // keeps its own.
    if (from.last > into.last) {
        into.last = from.last;
        if (from.ip != 0)
            into.ip = from.ip;
        if (strcmp(from.host.c_str(), "-") != 0)
            set_host(into, from.host.c_str());
    }
}

// Times are 32-bit in the file.
long file_time(int64_t value)
{
    // Negative times become 0 and larger ones stop at INT_MAX, the same range that read_time
    // accepts when the file is read back.
    if (value < 0)
        return 0;
    return value > INT_MAX ? long(INT_MAX) : long(value);
}

// The next line of text without its line end; false at the end of the text
// or for a line the account reader would not take.
bool next_line(const char*& text, char* line)
{
    if (!*text)
        return false;
    const char* end = text + strcspn(text, "\n");
    size_t length = size_t(end - text);
    const char* next = *end ? end + 1 : end;
    if (length > 0 && text[length - 1] == '\r')
        --length;
    // The line and its terminator must fit in LINE_LIMIT bytes, so 511 characters pass and 512
    // fail. On failure text is not advanced.
    if (length >= size_t(LINE_LIMIT))
        return false;
    memcpy(line, text, length);
    line[length] = '\0';
    text = next;
    return true;
}

bool read_time(const char*& text, char* line, int64_t* out)
{
    int value = 0;
    if (!next_line(text, line) || !parse_int_in_range(line, 0, INT_MAX, &value))
        return false;
    *out = value;
    return true;
}

bool is_mask(uint32_t mask)
{
    const uint32_t rest = ~mask;
    return (rest & (rest + 1)) == 0;
}

void set_rule(LOGIN_DATA* account, int rule, uint32_t low, uint32_t high)
{
    account->min_ip[rule] = low;
    account->max_ip[rule] = high;
}

// The address the character is connected from now.
uint32_t connection_address(CHAR_DATA* ch, const LOGIN_DATA* account)
{
    // Without a connection, or when its address text cannot be parsed, the address stored in the
    // account stands in.
    if (ch->desc && ch->desc->ip) {
        const uint32_t address = parse_ip_address(ch->desc->ip);
        if (address != BAD_IP_ADDRESS)
            return address;
    }
    return account->this_ip;
}

// The range an address argument names; false (with the message sent)
// when it is malformed.
bool parse_range(CHAR_DATA* ch, const char* text, uint32_t* low, uint32_t* high)
{
    char first[LINE_LIMIT];
    // No address yields the pair 0 and 0, which is how "ipsec 2" with nothing after the number
    // overwrites rule 2.
    if (!*text) {
        *low = *high = 0;
        return true;
    }
    if (const char* dash = strchr(text, '-')) {
        snprintf(first, sizeof first, "%.*s", int(dash - text), text);
        const uint32_t a = parse_ip_address(first);
        const uint32_t b = parse_ip_address(dash + 1);
        if (a == BAD_IP_ADDRESS || b == BAD_IP_ADDRESS) {
            write_to_char("Неверно задан один из адресов. Пример правильно заданного диапазона адресов: "
                          "112.5.114.2-112.5.114.6\r\n",
                          ch);
            return false;
        }
        // Equal ends are accepted and name a single address.
        if (b < a) {
            write_to_char("Минимальный адрес больше максимального.\r\n", ch);
            return false;
        }
        *low = a;
        *high = b;
        return true;
    }
    if (const char* colon = strchr(text, ':')) {
        snprintf(first, sizeof first, "%.*s", int(colon - text), text);
        const uint32_t a = parse_ip_address(first);
        const uint32_t mask = parse_ip_address(colon + 1);
        if (a == BAD_IP_ADDRESS || mask == BAD_IP_ADDRESS) {
            write_to_char("Неверно задан адрес или маска. Пример правильно заданного адреса и маски: "
                          "112.5.114.0:255.255.255.0\r\n",
                          ch);
            return false;
        }
        if (!is_mask(mask)) {
            write_to_char("Это - не маска.\r\n", ch);
            return false;
        }
        *low = a & mask;
        *high = a | ~mask;
        return true;
    }
    const uint32_t a = parse_ip_address(text);
    if (a == BAD_IP_ADDRESS) {
        write_to_char("Неверно задан адрес. Пример правильно заданного адреса: 112.5.114.2\r\n", ch);
        return false;
    }
    *low = *high = a;
    return true;
}

} // namespace

// A dotted address is matched by network, other text by domain, so "ppp99.isp.ru" finds the record
// of "ppp12.isp.ru". The first match wins, and a miss is count(), not -1.
int IpHistory::find(const char* host, bool* dotted) const
{
    const uint32_t address = parse_ip_address(host);
    const bool is_address = address != BAD_IP_ADDRESS;
    if (dotted)
        *dotted = is_address;
    if (is_address) {
        // Records with an unknown address are skipped, since 0 is a marker there and not an
        // address to compare.
        for (int i = 0; i < count(); ++i)
            if (records[i].ip != 0 && same_network(records[i].ip, address, records[i].mask))
                return i;
        return count();
    }
    const char* domain = host + domain_offset(host);
    for (int i = 0; i < count(); ++i)
        if (strcmp(domain_of(records[i]), domain) == 0)
            return i;
    return count();
}

bool IpHistory::add(const char* host, uint32_t ip)
{
    const int64_t now = current_time;
    if (!host)
        host = "-";
    bool dotted = false;
    int index = find(host, &dotted);
    if (index >= count()) {
        // A full history refuses the newcomer before any visit is opened or ended; hosts already
        // recorded are still accepted.
        if (count() >= MAX_RECORDS) {
            log(dotted ? "Too many domains." : "Too many domains");
            return false;
        }
        IpRecord record;
        record.mask = NEW_MASK;
        record.host = "-";
        record.first = now;
        records.push_back(record);
        index = count() - 1;
    } else if (!dotted) {
        IpRecord& found = records[index];
        if (found.ip == 0)
            found.mask = 0xFFFFFFFF;
        else
            while (found.mask != 0 && !same_network(found.ip, ip, found.mask))
                found.mask <<= 1;
    }
    IpRecord& record = records[index];
    // A dotted address carries no name, so a name resolved earlier is kept.
    if (!dotted)
        set_host(record, host);
    record.ip = ip;
    record.last = now;
    current = index;

    // A second connection from the same record continues the open visit instead of restarting its
    // clock.
    if (record.visit_start == 0)
        record.visit_start = now;
    // Ending the other visits leaves this record as the one with a visit open, which is the one
    // close_visit will end.
    for (int i = 0; i < count(); ++i)
        if (i != index)
            end_visit(records[i], now);
    return true;
}

void IpHistory::close_visit(int64_t now)
{
    // The index can point nowhere: read sets it to -1, and take leaves 0 with no records.
    if (current < 0 || current >= count())
        return;
    end_visit(records[current], now);
}

void IpHistory::merge(IpHistory& other)
{
    for (int j = 0; j < other.count(); ++j) {
        const IpRecord& r = other.records[j];
        int into = count();
        if (strcmp(r.host.c_str(), "-") != 0) {
            // The domain is tried first and the network second; into stays equal to count() until
            // a match is found. Records appended in this loop can take in later ones from other.
            for (int i = 0; i < count() && into == count(); ++i)
                if (strcmp(domain_of(records[i]), domain_of(r)) == 0)
                    into = i;
        }
        if (into == count() && r.ip != 0) {
            for (int i = 0; i < count() && into == count(); ++i)
                if (records[i].ip != 0 && same_network(records[i].ip, r.ip, records[i].mask))
                    into = i;
        }
        if (into < count()) {
            absorb(records[into], r);
        } else if (count() < MAX_RECORDS) {
            records.push_back(r);
        } else {
            // The record is dropped, but the loop goes on because later ones may still fold into
            // existing records.
            log("Too many domains.");
        }
    }
}

void IpHistory::take(IpHistory& other)
{
    other.Clear();
    other.records = records;
    other.current = current;
    Clear();
    current = 0;
}

// The current index is left alone, so a caller that empties the records has to set it, as read and
// take do.
void IpHistory::Clear()
{
    records.clear();
}

bool IpHistory::read(const char* text)
{
    Clear();
    current = -1;
    if (!text)
        return false;
    char line[LINE_LIMIT];
    if (!next_line(text, line))
        return false;
    // A lone "#" is a valid, empty history.
    if (strcmp(line, "#") == 0)
        return true;
    for (;;) {
        IpRecord record;
        // At the top of each pass line already holds the address: the first was read before the
        // loop, later ones by the check after ":".
        record.ip = parse_ip_address(line);
        if (record.ip == BAD_IP_ADDRESS || !next_line(text, line))
            return false;
        record.mask = parse_ip_address(line);
        if (record.mask == BAD_IP_ADDRESS)
            return false;
        if (record.mask == 0)
            record.mask = NEW_MASK;
        if (!next_line(text, line))
            return false;
        set_host(record, line);
        // Of the two lines read last, the first is skipped; it is where write puts its constant 0.
        // The second stays in line and is the separator, ":" before another record or "#" at the
        // end.
        if (!read_time(text, line, &record.first) || !read_time(text, line, &record.last) ||
            !read_time(text, line, &record.total) || !next_line(text, line) || !next_line(text, line))
            return false;
        records.push_back(record);
        // Reading also stops successfully once MAX_RECORDS are held, whatever follows.
        if (strcmp(line, "#") == 0 || count() >= MAX_RECORDS)
            return true;
        if (strcmp(line, ":") != 0 || !next_line(text, line))
            return false;
    }
}

// An open visit is not written, nor is its time part of the total, so close_visit has to come
// first for that time to be kept.
bool IpHistory::write(FILE* fp) const
{
    if (records.size() == 0)
        return fputs("#\n", fp) >= 0;
    for (int i = 0; i < count(); ++i) {
        const IpRecord& r = records[i];
        char ip[16], mask[16];
        if (fprintf(fp, "%s\n%s\n%s\n%ld\n%ld\n%ld\n0\n%s\n", ip_to_text(ip, r.ip), ip_to_text(mask, r.mask),
                    r.host.c_str(), file_time(r.first), file_time(r.last), file_time(r.total),
                    i + 1 < count() ? ":" : "#") < 0)
            return false;
    }
    return true;
}

// Edits the account in memory and reports whether it changed; saving is left to do_ipsec. Showing,
// malformed input and a cancelled rule return false.
bool ipsec_edit(CHAR_DATA* ch, LOGIN_DATA* account, const char* argument)
{
    char buffer[LINE_LIMIT];
    snprintf(buffer, sizeof buffer, "%s", argument ? argument : "");
    char word[LINE_LIMIT];
    char* rest = split_first_word(buffer, word);

    if (!word[0] || keyword_matches(ch, word, "-show|-показать")) {
        account->show_access_rules(ch);
        return false;
    }
    // Below the needed trust the word is not refused here but falls through and is read as a
    // range.
    if (trust_level(ch) > 101 && keyword_matches(ch, word, "-dns|-домен")) {
        account->show_history(ch);
        return false;
    }
    if (trust_level(ch) >= 102 && keyword_matches(ch, word, "-list|-список")) {
        account->show_history_brief(ch);
        return false;
    }
    if (keyword_matches(ch, word, "-clear|-убрать")) {
        account->reset_access_rules();
        account->show_access_rules(ch);
        return true;
    }

    // Without a number the range goes to rule 1.
    int rule = 1;
    const char* range_text = word;
    if (is_number_text(word)) {
        if (!parse_int_in_range(word, 1, LOGIN_DATA::ACCESS_RULES, &rule)) {
            write_to_char("Некорректный номер правила.\r\n", ch);
            return false;
        }
        char second[LINE_LIMIT];
        split_first_word(rest, second);
        // range_text still points at word, so replacing its contents with the second word is what
        // hands the range to parse_range.
        snprintf(word, sizeof word, "%s", second);
    }
    uint32_t low = 0, high = 0;
    if (!parse_range(ch, range_text, &low, &high))
        return false;

    const int index = rule - 1;
    // The old pair is kept because ip_allowed judges the rules stored in the account: the new rule
    // has to be set first and put back if it would shut out the address the player is using. This
    // check applies just to the player's own account.
    const uint32_t old_low = account->min_ip[index];
    const uint32_t old_high = account->max_ip[index];
    set_rule(account, index, low, high);
    if (ch->pcdata && ch->pcdata->login.id == account->id &&
        !account->ip_allowed(connection_address(ch, account))) {
        set_rule(account, index, old_low, old_high);
        write_to_char("Ваш текущий адрес не подходит под указанные правила. Команда отменена.\r\n", ch);
        return false;
    }
    account->show_access_rules(ch);
    return true;
}

bool do_ipsec(CHAR_DATA* ch, char* argument)
{
    if (!ch->pcdata)
        return false;
    char word[LINE_LIMIT];
    char* rest = split_first_word(argument, word);
    // A first word that is no number, holds none of "-:." and matches no keyword is taken as a
    // character's name, whose account is then loaded, edited and saved separately.
    if (word[0] && !is_number_text(word) && !strpbrk(word, "-:.") &&
        !keyword_matches(ch, word, "-show|-показать|-dns|-домен|-list|-список|-clear|-убрать")) {
        if (trust_level(ch) <= 102) {
            write_to_char("Некорректный параметр.\r\n", ch);
            return false;
        }
        LOGIN_DATA account;
        if (account.load_by_char(word) != 3) {
            print_to_char(ch, "Персонаж %s не обнаружен.\r\n", word);
            return false;
        }
        if (ipsec_edit(ch, &account, rest))
            account.save();
        return false;
    }
    // The whole argument is passed on, because here its first word belongs to the rule and is not
    // a name.
    if (ipsec_edit(ch, &ch->pcdata->login, argument))
        ch->pcdata->login.save();
    return false;
}
