// The address history of accounts and the ipsec command.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "comm.h"
#include "handlers.h"
#include "ip_history.h"
#include "login.h"
#include "mem.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"
#include "util.h"

namespace {

uint32_t ip_number(const char* text)
{
    return parse_ip_address(text);
}

// Holds the clock still for a test and puts it back afterwards.
class IpHistoryTest : public ::testing::Test {
protected:
    // saved_time_ is filled in the initialiser list, before the body overwrites the global clock.
    // The destructor can therefore give later tests the real value back.
    IpHistoryTest() : saved_time_(current_time) { current_time = 1000; }
    ~IpHistoryTest() override { current_time = saved_time_; }

    // add() with the host's address taken from the text when it is one.
    bool connect(const char* host, const char* address, int64_t at)
    {
        // add() has no time argument; the first, last and visit times in a record come from this
        // global clock, so it has to be moved before the call.
        current_time = at;
        return history.add(host, ip_number(address));
    }

    // Writes the history into a memory stream and returns the text. fclose() must come before text
    // and size are used, because the stream only settles both when flushed or closed; the buffer
    // then belongs to the caller and is released with free().
    std::string written()
    {
        char* text = nullptr;
        size_t size = 0;
        FILE* fp = open_memstream(&text, &size);
        EXPECT_TRUE(history.write(fp));
        fclose(fp);
        std::string result(text, size);
        free(text);
        return result;
    }

    IpHistory history;

private:
    int64_t saved_time_;
};

// Two connections per case show when hosts share a record and how far its mask opens. The mask
// keeps just the leading bits both addresses have in common, and never more than 24 here: third
// octets 2 (010) and 5 (101) differ from bit 2 upwards, so three bits go and 0xFFFFF800 is left,
// while 2 and 3 differ in one bit and leave 0xFFFFFE00.
TEST_F(IpHistoryTest, HostsOfOneDomainShareARecordWhoseMaskWidens)
{
    struct Case {
        const char* name;
        const char* first_host;
        const char* first_ip;
        const char* second_host;
        const char* second_ip;
        int records;
        uint32_t mask; // of the first record
    };
    const Case cases[] = {
        {"far apart in the network", "ppp12.isp.ru", "10.1.2.3", "ppp45.isp.ru", "10.1.5.4", 1, 0xFFFFF800},
        {"neighbouring networks", "ppp12.isp.ru", "10.1.2.3", "ppp45.isp.ru", "10.1.3.4", 1, 0xFFFFFE00},
        {"the same network", "ppp12.isp.ru", "10.1.2.3", "ppp13.isp.ru", "10.1.2.200", 1, 0xFFFFFF00},
        {"a deeper numbered label", "dsl-1-2.city.isp.ru", "10.0.0.1", "dsl-3-4.city.isp.ru", "10.0.0.2", 1,
         0xFFFFFF00},
        {"no numbered label: the whole host", "alpha.isp.ru", "10.1.2.3", "beta.isp.ru", "10.1.2.4", 2, 0xFFFFFF00},
        {"only the last two labels hold digits", "host.isp1.ru2", "10.1.2.3", "host.isp3.ru2", "10.1.2.4", 2,
         0xFFFFFF00},
        {"no common network: the mask runs out", "h1.x.ru", "1.0.0.0", "h2.x.ru", "129.0.0.0", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One fixture serves the whole table, so each case has to start from an empty history or
        // the records of the previous one would be counted too.
        history = IpHistory();
        ASSERT_TRUE(connect(c.first_host, c.first_ip, 1000));
        ASSERT_TRUE(connect(c.second_host, c.second_ip, 2000));
        ASSERT_EQ(c.records, history.count());
        EXPECT_EQ(c.mask, history.records[0].mask);
        // current is the index of the record the latest connection landed in: 0 when the two hosts
        // share a record, 1 when the second host opened its own.
        const IpRecord& now = history.records[history.current];
        EXPECT_STREQ(c.second_host, now.host.c_str());
        EXPECT_EQ(ip_number(c.second_ip), now.ip);
        EXPECT_EQ(2000, now.last);
        // A later visit replaces host, address and last time, but the time of the first one must
        // survive.
        EXPECT_EQ(1000, history.records[0].first);
    }
}

TEST_F(IpHistoryTest, AnUnresolvedAddressIsFoundByItsNetwork)
{
    // The host text is itself an address here, which is how an unresolved connection arrives; the
    // record then stores "-" as its host.
    ASSERT_TRUE(connect("10.1.2.3", "10.1.2.3", 1000));
    ASSERT_EQ(1, history.count());
    EXPECT_STREQ("-", history.records[0].host.c_str());
    EXPECT_EQ(0xFFFFFF00u, history.records[0].mask);

    ASSERT_TRUE(connect("10.1.2.77", "10.1.2.77", 1100));
    ASSERT_EQ(1, history.count());
    EXPECT_STREQ("-", history.records[0].host.c_str());
    EXPECT_EQ(ip_number("10.1.2.77"), history.records[0].ip);

    // A named record is found by the network of a later bare address and
    // keeps its name.
    ASSERT_TRUE(connect("ppp1.isp.ru", "10.9.9.9", 1200));
    ASSERT_TRUE(connect("10.9.9.10", "10.9.9.10", 1300));
    ASSERT_EQ(2, history.count());
    EXPECT_STREQ("ppp1.isp.ru", history.records[1].host.c_str());
    EXPECT_EQ(1, history.current);

    bool dotted = false;
    // With no match find() returns the number of records, 2 here, and not a negative value, so a
    // caller has to compare the result with count() before indexing.
    EXPECT_EQ(2, history.find("11.0.0.1", &dotted));
    EXPECT_TRUE(dotted);
    // ppp77 was never seen; it matches record 1 through its domain, which it shares with
    // ppp1.isp.ru.
    EXPECT_EQ(1, history.find("ppp77.isp.ru", &dotted));
    EXPECT_FALSE(dotted);
}

TEST_F(IpHistoryTest, ANamedHostMeetingARecordWithoutAddressTakesItAlone)
{
    // A record is seven lines: address, mask, host, first time, last time, total and a closing
    // "0". After it ":" announces another record and "#" ends the block.
    ASSERT_TRUE(history.read("0.0.0.0\n255.255.255.0\nppp1.isp.ru\n10\n20\n5\n0\n#\n"));
    ASSERT_TRUE(connect("ppp2.isp.ru", "10.0.0.1", 1000));
    ASSERT_EQ(1, history.count());
    EXPECT_EQ(0xFFFFFFFFu, history.records[0].mask);
    EXPECT_EQ(ip_number("10.0.0.1"), history.records[0].ip);
}

TEST_F(IpHistoryTest, TheFiftyFirstDomainIsRefused)
{
    // The digits stand in one of the last two labels, so every host counts as a domain of its own
    // and fills one record.
    for (int i = 0; i < IpHistory::MAX_RECORDS; ++i) {
        char host[32];
        snprintf(host, sizeof host, "site%d.example", i);
        ASSERT_TRUE(history.add(host, uint32_t(0x0A000000 + (i << 8))));
    }
    // Remembered because a refused connection must leave the current record where it was.
    const int current = history.current;
    {
        LogCapture log;
        EXPECT_FALSE(history.add("one-more.example", 0x0B000001));
        EXPECT_NE(std::string::npos, log.text().find("Too many domains\r\n"));
    }
    {
        LogCapture log;
        // A bare address is refused on a different path from a named host, and its log message
        // differs by the full stop. The separate scopes give each check a log of its own.
        EXPECT_FALSE(history.add("11.0.0.1", 0x0B000001));
        EXPECT_NE(std::string::npos, log.text().find("Too many domains.\r\n"));
    }
    EXPECT_EQ(IpHistory::MAX_RECORDS, history.count());
    EXPECT_EQ(current, history.current);
    // A known domain still gets in.
    EXPECT_TRUE(history.add("site3.example", 0x0A000301));
}

// Playing time is booked when a visit closes: moving to another record closes the visit of the one
// left, so the first record gets 1600 - 1000 = 600 seconds. A visit_start of 0 marks a record with
// no open visit.
TEST_F(IpHistoryTest, VisitsAddUpWhereTheyWerePlayed)
{
    ASSERT_TRUE(connect("ppp1.isp.ru", "10.0.0.1", 1000));
    ASSERT_TRUE(connect("ppp1.other.ru", "20.0.0.1", 1600));
    const IpRecord& first = history.records[0];
    EXPECT_EQ(600, first.total);
    EXPECT_EQ(1600, first.last);
    EXPECT_EQ(0, first.visit_start);
    EXPECT_EQ(1600, history.records[1].visit_start);

    // A second connection from the open record keeps its visit.
    ASSERT_TRUE(connect("ppp2.other.ru", "20.0.0.2", 1700));
    EXPECT_EQ(1600, history.records[1].visit_start);

    // 2000 - 1600 = 400: the time runs from the start of the visit, not from the second connection
    // at 1700.
    history.close_visit(2000);
    EXPECT_EQ(400, history.records[1].total);
    EXPECT_EQ(2000, history.records[1].last);
    history.close_visit(2500); // already closed
    EXPECT_EQ(400, history.records[1].total);

    IpHistory other;
    // The records and the current index move into other, and the source is left empty with current
    // at 0.
    history.take(other);
    EXPECT_EQ(2, other.count());
    EXPECT_EQ(1, other.current);
    EXPECT_EQ(0, history.count());
    EXPECT_EQ(0, history.current);
    history.close_visit(3000); // no record to close
    // Reading an empty block leaves current at -1, so close_visit() has to cope with that as well
    // as with an index of 0 in an empty table.
    history.current = -1;
    history.close_visit(3000);
    EXPECT_EQ(0, history.count());
}

TEST_F(IpHistoryTest, MergeAbsorbsByDomainThenNetworkElseAppends)
{
    ASSERT_TRUE(history.read("10.0.0.1\n255.255.255.0\nppp1.isp.ru\n100\n200\n50\n0\n:\n"
                             "20.0.0.1\n255.255.0.0\n-\n100\n300\n10\n0\n#\n"));
    IpHistory other;
    ASSERT_TRUE(other.read("10.5.0.9\n255.255.255.0\nppp7.isp.ru\n50\n400\n5\n0\n:\n" // domain, later
                           "20.0.7.7\n255.255.255.0\n-\n150\n250\n7\n0\n:\n"          // network, earlier
                           "30.0.0.1\n255.255.255.0\nelse.where\n10\n20\n1\n0\n#\n")); // new
    history.merge(other);
    ASSERT_EQ(3, history.count());

    // Totals add up (50 + 5), the earlier first time and the later last time win. Host and address
    // come from the absorbed record because its last time, 400, is later than 200.
    const IpRecord& by_domain = history.records[0];
    EXPECT_EQ(55, by_domain.total);
    EXPECT_EQ(50, by_domain.first);
    EXPECT_EQ(400, by_domain.last);
    EXPECT_EQ(ip_number("10.5.0.9"), by_domain.ip);
    EXPECT_STREQ("ppp7.isp.ru", by_domain.host.c_str());

    // The absorbed record ended at 250, before 300, so the address here stays; the total still
    // grows to 10 + 7 = 17.
    const IpRecord& by_network = history.records[1];
    EXPECT_EQ(17, by_network.total);
    EXPECT_EQ(100, by_network.first);
    EXPECT_EQ(300, by_network.last);
    EXPECT_EQ(ip_number("20.0.0.1"), by_network.ip);

    EXPECT_STREQ("else.where", history.records[2].host.c_str());
    EXPECT_EQ(1, history.records[2].total);
}

TEST_F(IpHistoryTest, TheBlockReadsBackAsWritten)
{
    EXPECT_EQ("#\n", written());
    ASSERT_TRUE(history.read("#\n"));
    EXPECT_EQ(0, history.count());
    // An empty block leaves no current record, and that is -1 rather than the 0 of a fresh
    // history.
    EXPECT_EQ(-1, history.current);

    const char* block = "10.1.0.3\n255.255.248.0\nppp45.isp.ru\n1000\n2000\n600\n0\n:\n"
                        "20.0.0.1\n255.255.255.0\n-\n3000\n4000\n0\n0\n#\n";
    // read() replaces what the history held; the two records of the block are all there is
    // afterwards.
    ASSERT_TRUE(history.read(block));
    ASSERT_EQ(2, history.count());
    EXPECT_EQ(0xFFFFF800u, history.records[0].mask);
    EXPECT_EQ(600, history.records[0].total);
    EXPECT_EQ(0, history.find("ppp1.isp.ru", nullptr)); // the domain is computed again
    EXPECT_EQ(block, written());

    // A mask written as 0 is a new record's mask; the "0" line is not examined;
    // what follows the block is not read.
    ASSERT_TRUE(history.read("1.2.3.4\r\n0.0.0.0\r\nh.x.ru\r\n1\r\n2\r\n3\r\nzzz\r\n#\r\nrest"));
    ASSERT_EQ(1, history.count());
    EXPECT_EQ(0xFFFFFF00u, history.records[0].mask);
    EXPECT_EQ(3, history.records[0].total);

    // A resolved name cannot add lines to the file.
    ASSERT_TRUE(history.add("evil\n0.0.0.0\r\n#.x.ru", ip_number("9.9.9.9")));
    EXPECT_STREQ("evil?0.0.0.0??#.x.ru", history.records[1].host.c_str());
    IpHistory copy;
    // Line breaks in a host become "?", one for each character, so the record keeps its seven
    // lines and the written block still reads back as two records.
    ASSERT_TRUE(copy.read(written().c_str()));
    EXPECT_EQ(2, copy.count());

    // Times beyond the file's 32 bits are written as the largest it holds.
    history.records[0].last = int64_t(1) << 40;
    // 2147483647 is the largest time read() accepts; one more makes it reject the block, so an
    // unclamped value would make the written history unreadable.
    EXPECT_NE(std::string::npos, written().find("\n2147483647\n"));
}

TEST_F(IpHistoryTest, AMalformedBlockFailsWhole)
{
    const std::string long_host(600, 'h');
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"nothing", ""},
        {"a bad address", "10.1.2\n255.255.255.0\nh\n1\n2\n3\n0\n#\n"},
        {"a bad mask", "10.1.2.3\n255.255.255\nh\n1\n2\n3\n0\n#\n"},
        {"a time beyond 32 bits", "10.1.2.3\n255.255.255.0\nh\n1\n2147483648\n3\n0\n#\n"},
        {"a negative time", "10.1.2.3\n255.255.255.0\nh\n-1\n2\n3\n0\n#\n"},
        {"a time that is no number", "10.1.2.3\n255.255.255.0\nh\n1\nlater\n3\n0\n#\n"},
        {"a line too long", "10.1.2.3\n255.255.255.0\n" + long_host + "\n1\n2\n3\n0\n#\n"},
        {"a bad separator", "10.1.2.3\n255.255.255.0\nh\n1\n2\n3\n0\n;\n"},
        {"cut off in a record", "10.1.2.3\n255.255.255.0\nh\n1\n"},
        {"cut off after a separator", "10.1.2.3\n255.255.255.0\nh\n1\n2\n3\n0\n:\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(history.read(c.text.c_str()));
    }
}

TEST_F(IpHistoryTest, ReadingStopsAtFiftyRecords)
{
    std::string text;
    // Records 0 to 49 end in ":" and only the last in "#". The reader thus stops after the
    // fiftieth although more is announced, and still reports success.
    for (int i = 0; i < 51; ++i)
        text += "10.0." + std::to_string(i) + ".1\n255.255.255.0\nh" + std::to_string(i) + ".x\n1\n2\n3\n0\n" +
                (i < 50 ? ":\n" : "#\n");
    ASSERT_TRUE(history.read(text.c_str()));
    EXPECT_EQ(IpHistory::MAX_RECORDS, history.count());
}

// ipsec on Ivan's own account (id 7), connected from 5.6.7.8.
class IpsecTest : public ::testing::Test {
protected:
    IpsecTest()
    {
        output.attach(world.ivan);
        account().id = 7;
        // The guard on a player's own rules compares them with this address, so it decides which
        // edits of rule 1 are accepted below.
        account().this_ip = ip_number("5.6.7.8");
    }

    LOGIN_DATA& account() { return world.ivan->pcdata->login; }

    std::string run(const char* argument)
    {
        // do_ipsec() takes a writable buffer, so the literal is copied into a string first.
        std::string line = argument;
        do_ipsec(world.ivan, line.data());
        return output.take(world.ivan);
    }

    // Declared before output so that it is destroyed after it: the capture is attached to a
    // character this world owns.
    TinyWorld world;
    OutputCapture output;
};

TEST_F(IpsecTest, RulesAreSetFromAddressesRangesAndMasks)
{
    struct Case {
        const char* argument;
        int rule; // 1..4
        const char* low;
        const char* high;
    };
    const Case cases[] = {
        {"2 10.0.0.0:255.255.0.0", 2, "10.0.0.0", "10.0.255.255"},
        {"3 10.1.2.3:255.255.255.0", 3, "10.1.2.0", "10.1.2.255"},
        {"4 1.2.3.4-1.2.3.9", 4, "1.2.3.4", "1.2.3.9"},
        {"4 1.2.3.4", 4, "1.2.3.4", "1.2.3.4"},
        {"2", 2, "0.0.0.0", "0.0.0.0"},
        {"5.6.7.0-5.6.7.255", 1, "5.6.7.0", "5.6.7.255"},
        {"1 5.6.7.8", 1, "5.6.7.8", "5.6.7.8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        // Both bounds start at values no case expects, so an edit that leaves either of them alone
        // shows up.
        account().min_ip[c.rule - 1] = 0x01010101;
        account().max_ip[c.rule - 1] = 0x02020202;
        EXPECT_TRUE(ipsec_edit(world.ivan, &account(), c.argument));
        EXPECT_EQ(ip_number(c.low), account().min_ip[c.rule - 1]);
        EXPECT_EQ(ip_number(c.high), account().max_ip[c.rule - 1]);
    }

    // Clearing opens rule 1 to every address and empties the others, so the account can be reached
    // from anywhere again.
    EXPECT_TRUE(ipsec_edit(world.ivan, &account(), "clear"));
    EXPECT_EQ(0u, account().min_ip[0]);
    EXPECT_EQ(0xFFFFFFFFu, account().max_ip[0]);
    for (int i = 1; i < LOGIN_DATA::ACCESS_RULES; ++i) {
        EXPECT_EQ(0u, account().min_ip[i]);
        EXPECT_EQ(0u, account().max_ip[i]);
    }
}

TEST_F(IpsecTest, ErrorsChangeNothing)
{
    struct Case {
        const char* argument;
        const char* message;
    };
    const Case cases[] = {
        {"5 1.2.3.4", "Некорректный номер правила.\r\n"},
        {"0 1.2.3.4", "Некорректный номер правила.\r\n"},
        {"2 10.0.0.0:255.0.255.0", "Это - не маска.\r\n"},
        {"2 10.0.0:255.255.0.0",
         "Неверно задан адрес или маска. Пример правильно заданного адреса и маски: 112.5.114.0:255.255.255.0\r\n"},
        {"2 10.0.0.9-10.0.0.1", "Минимальный адрес больше максимального.\r\n"},
        {"2 10.0.0.1-10.0.0",
         "Неверно задан один из адресов. Пример правильно заданного диапазона адресов: "
         "112.5.114.2-112.5.114.6\r\n"},
        {"2 10.0.0.256", "Неверно задан адрес. Пример правильно заданного адреса: 112.5.114.2\r\n"},
        // The immortals' views are not there for a mortal: the word is taken as an address.
        {"dns", "Неверно задан адрес. Пример правильно заданного адреса: 112.5.114.2\r\n"},
        // Option words are typed in full.
        {"cle", "Некорректный параметр.\r\n"},
        {"1 1.2.3.4", "Ваш текущий адрес не подходит под указанные правила. Команда отменена.\r\n"},
        {"Bob", "Некорректный параметр.\r\n"},
    };
    account().min_ip[1] = ip_number("9.9.9.9");
    account().max_ip[1] = ip_number("9.9.9.9");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(c.message, run(c.argument));
        EXPECT_EQ(0u, account().min_ip[0]);
        EXPECT_EQ(0xFFFFFFFFu, account().max_ip[0]);
        EXPECT_EQ(ip_number("9.9.9.9"), account().min_ip[1]);
        EXPECT_EQ(ip_number("9.9.9.9"), account().max_ip[1]);
    }
}

TEST_F(IpsecTest, TheOwnAddressGuardLooksAtAllRules)
{
    // Rule 2 still lets the current address in, so rule 1 may narrow.
    ASSERT_TRUE(ipsec_edit(world.ivan, &account(), "2 5.6.7.0:255.255.255.0"));
    EXPECT_TRUE(ipsec_edit(world.ivan, &account(), "1 1.2.3.4"));
    EXPECT_EQ(ip_number("1.2.3.4"), account().max_ip[0]);

    // Another account is not guarded by the actor's address.
    LOGIN_DATA other;
    // An id different from the actor's 7 makes this someone else's account.
    other.id = 8;
    EXPECT_TRUE(ipsec_edit(world.ivan, &other, "1 1.2.3.4"));
    EXPECT_EQ(ip_number("1.2.3.4"), other.min_ip[0]);
}

TEST_F(IpsecTest, ViewsNeitherChangeNorSave)
{
    // This trust opens the "dns" and "list" views; without it such a word is parsed as an address.
    // A false result tells the caller that there is nothing to save.
    world.ivan->trust = 102;
    for (const char* argument : {"", "show", "показать", "dns", "домен", "list", "список"}) {
        SCOPED_TRACE(argument);
        EXPECT_FALSE(ipsec_edit(world.ivan, &account(), argument));
        EXPECT_EQ(0xFFFFFFFFu, account().max_ip[0]);
    }
    world.ivan->trust = 0;
    // The Russian word for clearing works for a mortal as well, and returns true because it
    // changes the rules.
    EXPECT_TRUE(ipsec_edit(world.ivan, &account(), "убрать"));
}

TEST_F(IpsecTest, OnlyHighImmortalsNameAnotherCharacter)
{
    world.ivan->trust = 102;
    // One level short, the first word is not taken as a name and is rejected as a bad parameter.
    // From 103 on it is looked up, which the "not found" message for Nobody proves.
    EXPECT_EQ("Некорректный параметр.\r\n", run("Maria clear"));
    world.ivan->trust = 103;
    EXPECT_EQ("Персонаж Nobody не обнаружен.\r\n", run("Nobody clear"));
    world.ivan->trust = 0;
}

} // namespace
