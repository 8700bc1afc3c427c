/*
 * Checks the service list by filling it, driving it tick by tick, and reading back countdowns,
 * recorded calls and command output. The timing tests register count_run, which bumps a shared
 * counter, and tell from that counter on which ticks the service ran. Other tests compare the
 * registered rows with a table, or put recording services in the list to see the order of its
 * calls. The last two send text through do_service and compare the captured answer. Services are
 * numbered from 1 in commands and in set_service but indexed from 0 in the list, so number 44 is
 * element 43.
 */
#include "services.h"

#include "mem.h"
#include "object_sequence.h"
#include "random.h"
#include "support/output_capture.h"
#include "support/service_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each test gets an empty service list; the harness's switches come back
// afterwards.
class ServicesTest : public testing::Test {
protected:
    ServiceListScope services_;
};

// Shared by all the tests here and not reset by the fixture, so a test that counts runs sets it to
// 0 first.
int runs;
void count_run()
{
    ++runs;
}

// Records which of its operations the list called, in order.
class RecordingService : public Service {
public:
    // Keeps a reference to the caller's vector, so that vector must outlive the service; the test
    // using it empties the list while its local vector is still alive.
    RecordingService(std::vector<std::string>& calls, const char* tag, bool enabled)
        : Service(nullptr, 5, false, tag, 5, enabled), calls_(calls), tag_(tag)
    {
    }
    void start() override { calls_.push_back(std::string("start ") + tag_); }
    void switched_on() override { calls_.push_back(std::string("on ") + tag_); }
    void switched_off() override { calls_.push_back(std::string("off ") + tag_); }

private:
    std::vector<std::string>& calls_;
    const char* tag_;
};

// Tick numbers (from 1) on which the service ran.
std::vector<int> ticks_that_ran(int ticks)
{
    std::vector<int> ran;
    for (int tick = 1; tick <= ticks; ++tick) {
        // Comparing the counter around a single tick lists that tick once, however many times the
        // function ran in it.
        const int before = runs;
        tick_services();
        if (runs != before)
            ran.push_back(tick);
    }
    return ran;
}

TEST_F(ServicesTest, RunsOnTheFirstCountdownThenEveryPeriod)
{
    runs = 0;
    add_function_service(count_run, 9, 12, "test", true, false);
    // The first run comes when the countdown of 9 is used up, then one every 12 ticks: 9, 9+12=21,
    // 33, 45.
    EXPECT_EQ(ticks_that_ran(45), (std::vector<int>{9, 21, 33, 45}));
}

TEST_F(ServicesTest, SwitchingOffKeepsTheCountdown)
{
    runs = 0;
    add_function_service(count_run, 9, 12, "test", true, false);
    ticks_that_ran(5); // 4 pulses left
    CHAR_DATA admin;
    set_service(1, false, &admin);
    // 30 ticks are more than the 4 left plus a full period of 12, so a countdown that still moved
    // would show up as a run.
    EXPECT_TRUE(ticks_that_ran(30).empty());
    EXPECT_EQ(get_service_list()[0]->countdown, 4);
    set_service(1, true, &admin);
    // The remaining 4 pulses are used up first, then a whole period passes: 4, then 4+12=16.
    EXPECT_EQ(ticks_that_ran(16), (std::vector<int>{4, 16}));
}

TEST_F(ServicesTest, RandomisedCountdownsStayWithinHalfAndThreeHalvesOfThePeriod)
{
    runs = 0;
    // A fixed seed makes the drawn countdowns the same on every run, so the bounds below cannot
    // fail by chance.
    random_seed(12345, 67890);
    add_function_service(count_run, 1, 40, "random", true, true);
    Service* service = get_service_list()[0];
    // The starting values lie outside the expected range on purpose: if the service never ran,
    // lowest would stay 1000 and the check for less than 25 would fail.
    int lowest = 1000, highest = 0;
    for (int i = 0; i < 20000; ++i) {
        const int before = runs;
        tick_services();
        if (runs != before) {
            // Read right after a run, the countdown is the freshly drawn one, not yet reduced by
            // later ticks. With a period of 40 it must lie between 20 and 60, and 20000 ticks give
            // roughly 500 draws.
            lowest = std::min(lowest, service->countdown);
            highest = std::max(highest, service->countdown);
        }
    }
    EXPECT_GE(lowest, 20);
    EXPECT_LE(highest, 60);
    EXPECT_LT(lowest, 25); // the whole range is used
    EXPECT_GT(highest, 55);
}

TEST_F(ServicesTest, SwitchesNeverRunAndAreFoundByExactName)
{
    EXPECT_FALSE(is_service_enabled("sync")); // nothing registered yet
    register_services();
    EXPECT_TRUE(is_service_enabled("sync"));
    EXPECT_FALSE(is_service_enabled("SYNC"));
    EXPECT_FALSE(is_service_enabled("syn"));
    // This one is registered but switched off, so false does not tell an unknown name from a
    // disabled service.
    EXPECT_FALSE(is_service_enabled("bug_trap"));
    EXPECT_TRUE(is_service_enabled("bugs"));
    for (const Service* service : get_service_list()) {
        if (service->name) {
            EXPECT_EQ(service->period, 0) << service->name;
        }
    }
}

TEST_F(ServicesTest, RegistrationOrderAndRows)
{
    register_services();
    Vector<Service*>& list = get_service_list();
    // Must stop the test on a mismatch, because the rows below index the list up to element 46.
    ASSERT_EQ(list.size(), 47u);
    struct Expected {
        int number;
        const char* name;
        const char* description;
        int countdown;
        int period;
        bool randomise;
        bool enabled;
    };
    const Expected rows[] = {
        {1, nullptr, "Скрипт TICK комнат (выпол)", 4, 4, false, true},
        {2, nullptr, "Исполнение немгновенных скриптов", 1, 4, false, true},
        {13, nullptr, "Возврат мобов домой", 37, 40, true, true},
        {17, nullptr, "Погода", 233, 240, false, true},
        {29, nullptr, "Канал advice", 277, 280, true, true},
        {31, nullptr, "Автоматическое сохранение", 15997, 16000, false, true},
        {37, nullptr, "Действия некропетов", 1, 1, false, true},
        {38, "online_editor", "Редактор десков и нот", 0, 0, false, true},
        {42, "bug_trap", "Неуловимые баги", 0, 0, false, false},
        {43, "bugs", "Bug logging", 0, 0, false, true},
        {47, "player_saving", "Сохранение персонажей", 0, 0, false, true},
    };
    for (const Expected& row : rows) {
        const Service* service = list[row.number - 1];
        SCOPED_TRACE(row.number);
        if (row.name) {
            EXPECT_STREQ(service->name, row.name);
        } else {
            EXPECT_EQ(service->name, nullptr);
        }
        EXPECT_STREQ(service->description, row.description);
        EXPECT_EQ(service->countdown, row.countdown);
        EXPECT_EQ(service->period, row.period);
        EXPECT_EQ(service->randomise, row.randomise);
        EXPECT_EQ(service->enabled, row.enabled);
    }
    int randomised = 0;
    for (const Service* service : list)
        randomised += service->randomise;
    // Rows 13 and 29 above are already checked as randomised, so a total of 2 proves that no other
    // service is.
    EXPECT_EQ(randomised, 2);

    // The object counter's service comes last, when the boot starts it.
    ObjectSequencerService::register_service();
    // The list is held by reference, so the service added just now is visible through it as
    // element 47.
    ASSERT_EQ(list.size(), 48u);
    const Service* counter = list[47];
    EXPECT_EQ(counter->name, nullptr);
    EXPECT_STREQ(counter->description, "Сохранение счётчика объектов");
    EXPECT_EQ(counter->countdown, 10);
    EXPECT_EQ(counter->period, 12);
    EXPECT_FALSE(counter->randomise);
    EXPECT_TRUE(counter->enabled);
}

TEST_F(ServicesTest, StartStopAndDeleteCallTheOperationsInOrder)
{
    std::vector<std::string> calls;
    add_service(new RecordingService(calls, "a", true));
    add_service(new RecordingService(calls, "b", false));
    start_all_services();
    stop_all_services();
    // Each service is switched on straight after its own start, before the next one starts. "b" is
    // disabled, so it is started but gets neither "on" nor "off".
    EXPECT_EQ(calls, (std::vector<std::string>{"start a", "on a", "start b", "off a"}));
    // Stopping leaves the service disabled, which is why deleting it afterwards does not switch it
    // off a second time.
    EXPECT_FALSE(get_service_list()[0]->enabled);
    calls.clear();
    delete_all_services();
    EXPECT_TRUE(calls.empty()); // nothing was still on
    EXPECT_EQ(get_service_list().size(), 0u);
}

TEST_F(ServicesTest, ServiceCommandAnswers)
{
    register_services();
    ObjectSequencerService::register_service(); // number 48, as the boot adds it
    CHAR_DATA admin; // a mobile: colour on, English
    OutputCapture output;
    output.attach(&admin);
    // Colour markup arrives expanded for that reader.
    const char* const syntax = "Синтаксис: \x1b[1;36mservice <N> on|off\x1b[0;37m\r\n";
    struct Case {
        const char* argument;
        const char* answer;
    };
    // The cases share one list and run in order: "44 on" changes nothing because that service
    // starts enabled, and "48 on" answers Ok only because the case before it switched 48 off.
    const Case cases[] = {
        {"0 on", "Выбран неверный номер сервиса.\r\n"},
        {"49 on", "Выбран неверный номер сервиса.\r\n"},
        {"-3 off", "Выбран неверный номер сервиса.\r\n"},
        {"99999999999 off", "Выбран неверный номер сервиса.\r\n"},
        {"44 on", "Состояние сервиса не изменено.\r\n"},
        {"44", syntax},
        {"44 maybe", syntax},
        {"44 off", "Ok.\r\n"},
        {"48 off", "Ok.\r\n"},
        {"48 on", "Ok.\r\n"},
    };
    for (const Case& c : cases) {
        // The command takes a mutable char*, so each case gets its own writable copy of the
        // literal.
        char argument[64];
        strcpy(argument, c.argument);
        do_service(&admin, argument);
        EXPECT_EQ(output.take(&admin), c.answer) << c.argument;
    }
    // Number 44 is "sync": it was left off by the cases, while 48 was switched back on.
    EXPECT_FALSE(is_service_enabled("sync"));
    EXPECT_TRUE(get_service_list()[47]->enabled);
}

TEST_F(ServicesTest, ServiceCommandListsEveryService)
{
    register_services();
    CHAR_DATA admin; // a mobile: colour on
    OutputCapture output;
    output.attach(&admin); // colour arrives expanded
    char empty[] = "";
    do_service(&admin, empty);
    const std::string text = output.take(&admin);
    EXPECT_EQ(text.rfind("Список сервисов\r\n N | Состояние | Название\r\n", 0), 0u);
    // Numbers are padded to two characters and the state words to ten, so the columns line up; an
    // enabled service is shown in green and a disabled one, such as 42, in red.
    EXPECT_NE(text.find("\x1b[1;37m 1\x1b[0;37m | \x1b[1;32mвключён   \x1b[0;37m| Скрипт TICK комнат (выпол)"),
              std::string::npos);
    EXPECT_NE(text.find("\x1b[1;37m42\x1b[0;37m | \x1b[1;31mвыключен  \x1b[0;37m| Неуловимые баги"), std::string::npos);
    EXPECT_NE(text.find("\x1b[1;37m47\x1b[0;37m | "), std::string::npos);
}

} // namespace
