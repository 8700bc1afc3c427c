/*
 * Runs the server's timed work and keeps its named on/off switches in one ordered list.
 * register_services fills the list from two static tables and start_all_services starts the
 * entries. From then on each tick_services call lowers the countdown of the enabled periodic
 * entries and runs those that come due. Switches sit in the same list with period 0, so the tick
 * passes them over and they only hold a state for is_service_enabled to read. List order matters
 * twice: it is the run order within a pulse, and the position is the number the service command
 * takes.
 */
#include "adventure.h"
#include "auction.h"
#include "druid.h"
#include "services.h"

#include <cstdlib>
#include <cstring>

#include "affects.h"
#include "arguments.h"
#include "channels.h"
#include "comm.h"
#include "db.h"
#include "fight.h"
#include "necros.h"
#include "objlimits.h"
#include "mines.h"
#include "murder.h"
#include "music.h"
#include "alchemy.h"
#include "periodic_standins.h"
#include "profiler.h"
#include "random.h"
#include "save.h"
#include "template.h"
#include "update.h"
#include "weather.h"
#include "tracks.h"
#include "watchdog.h"
#include "fight_commands.h"

Service::Service(const char* name, int period, bool randomise, const char* description,
                 int countdown, bool enabled)
    : name(name), period(period), randomise(randomise), description(description),
      countdown(countdown), enabled(enabled)
{
}

// The null name keeps periodic entries out of the lookup in is_service_enabled, which must
// therefore test the name before comparing it.
FunctionService::FunctionService(void (*function)(), int first_countdown, int period,
                                 const char* description, bool enabled, bool randomise)
    : Service(nullptr, period, randomise, description, first_countdown, enabled),
      function_(function)
{
}

void FunctionService::run()
{
    // With a null function the service still counts down and restarts, but does nothing when due.
    if (function_)
        function_();
}

DummyService::DummyService(const char* name, const char* description, bool enabled)
    : Service(name, 0, false, description, 0, enabled)
{
}

// The list is created by the first call, so code that asks for a switch before register_services
// finds an empty list.
Vector<Service*>& get_service_list()
{
    // Never destroyed: bug lines logged by static destructors still ask for
    // the "bugs" switch.
    static Vector<Service*>* list = new Vector<Service*>();
    return *list;
}

// New entries go to the end, so the numbers already in use by the service command stay the same.
void add_service(Service* service)
{
    get_service_list().push_back(service);
}

void add_function_service(void (*function)(), int first_countdown, int period,
                          const char* description, bool enabled, bool randomise)
{
    add_service(new FunctionService(function, first_countdown, period, description, enabled, randomise));
}

void add_switch(const char* name, const char* description, bool enabled)
{
    add_service(new DummyService(name, description, enabled));
}

namespace {

// The periodic table holds plain function pointers, so work done by member functions needs small
// adapters like this one and those below.
void weather_hour()
{
    weather_info.update(1);
}

void fights_round()
{
    FIGHTS::instance().update();
}

void limits_expiry()
{
    LimitTable::instance().update();
}

void murders_update()
{
    Murder::instance().update();
}

void games_update()
{
    GameManager::instance().update();
}

// first_countdown is used once and period from then on. The fights row with 9 and 12 runs on
// pulses 9, 21, 33 and so on.
struct PeriodicRow {
    const char* description;
    void (*function)();
    int first_countdown;
    int period;
    bool randomise;
};

// The first countdowns spread the once-a-tick work over the tick.
const PeriodicRow periodic_rows[] = {
    {"Скрипт TICK комнат (выпол)", room_scripts_update_execute, 4, 4, false},
    {"Исполнение немгновенных скриптов", PulseScripting, 1, 4, false},
    {"Леса", forest_update, 1, 4, false},
    {"Сны", dreams_update, 5, 8, false},
    {"Восстановление здоровья", regeneration_update, 9, 12, false},
    {"Бои", fights_round, 9, 12, false},
    {"Ассисты", assist_update, 9, 12, false},
    {"Падение предметов", fall_update, 5, 12, false},
    {"Обновление арий (каждые 3 секунды)", areas_random_update, 5, 12, false},
    {"Событие RANDOM для объектов", objects_random_update, 5, 12, false},
    {"Быстрые действия мобов", MobileUpdate, 15, 16, false},
    {"Музыка", song_update, 21, 24, false},
    {"Возврат мобов домой", return_update, 37, 40, true},
    {"Изменения в шахтах", PulseMine, 49, 52, false},
    {"Создание и уничтожение частей Лабиринта", labyrinth_update, 217, 220, false},
    {"Игры", games_update, 237, 240, false},
    {"Погода", weather_hour, 233, 240, false},
    {"Обновление персонажей", char_update, 229, 240, false},
    {"Турниры", war_update, 225, 240, false},
    {"Скрипт TICK комнат (пометка)", room_scripts_update_mark, 221, 240, false},
    {"Обновление арий (каждую минуту)", areas_update, 213, 240, false},
    {"Объекты", ObjUpdate, 209, 240, false},
    {"Перезагрузка", check_reboot, 205, 240, false},
    {"Алхимия", alchemy_hour_update, 201, 240, false},
    {"Удаление лимит", limits_expiry, 197, 240, false},
    {"Убийства", murders_update, 193, 240, false},
    {"Полное обновление", full_update, 189, 240, false},
    {"Квесты", quest_update, 185, 240, false},
    {"Канал advice", advice_update, 277, 280, true},
    {"Старение следов", track_update, 397, 400, false},
    {"Автоматическое сохранение", save_all_chars, 15997, 16000, false},
    {"Аукцион", auction_update, 1, 1, false},
    {"Агры", AggrUpdate, 1, 1, false},
    {"Аффекты", affects_update, 1, 1, false},
    {"waitstate/dazestate", wait_update, 1, 1, false},
    {"Обновление подкрадывания", sneak_update, 1, 1, false},
    {"Действия некропетов", undead_update, 1, 1, false},
};

// The name must equal the string callers pass to is_service_enabled. After a rename on one side
// only, the switch reads as off, because unknown names answer false.
struct SwitchRow {
    const char* name;
    const char* description;
    bool enabled;
};

const SwitchRow switch_rows[] = {
    {"online_editor", "Редактор десков и нот", true},
    {"nanny", "Нянька (вход чаров в игру)", true},
    {"garbage_collector", "Сборщик мусора", true},
    {"mortal_commands", "Команды смертных", true},
    {"bug_trap", "Неуловимые баги", false},
    {"bugs", "Bug logging", true},
    {"sync", "Синхронизация", true},
    {"update_handler", "Все автоматические действия", true},
    {"scripting_events", "Весь скриптинг", true},
    {"player_saving", "Сохранение персонажей", true},
};

// A randomised service varies around its period: period 40 draws between 20 and 60, period 280
// between 140 and 420. The others restart at exactly their period.
int next_countdown(const Service& service)
{
    if (service.randomise)
        return number_range(service.period / 2, service.period * 3 / 2);
    return service.period;
}

} // namespace

// Meant to run once: it does not empty the list first, so a second call would append every entry
// again and the periodic work would run twice.
void register_services()
{
    for (const PeriodicRow& row : periodic_rows)
        add_function_service(row.function, row.first_countdown, row.period, row.description, true,
                             row.randomise);
    for (const SwitchRow& row : switch_rows)
        add_switch(row.name, row.description, row.enabled);
}

// start() is called on disabled entries too; switched_on() only on those whose flag is already
// set.
void start_all_services()
{
    for (Service* service : get_service_list()) {
        service->start();
        if (service->enabled)
            service->switched_on();
    }
}

// Entries that are already off are skipped, so switched_off() is not repeated for them. The hook
// runs while the flag is still set, the same order as in set_service.
void stop_all_services()
{
    for (Service* service : get_service_list())
        if (service->enabled) {
            service->switched_off();
            service->enabled = false;
        }
}

// Stopping comes first because switched_off() needs live objects. Clearing the list afterwards
// leaves no dangling pointers, and later switch queries simply answer false.
void delete_all_services()
{
    stop_all_services();
    Vector<Service*>& list = get_service_list();
    for (Service* service : list)
        delete service;
    list.clear();
}

bool is_service_enabled(const char* name)
{
    for (const Service* service : get_service_list())
        if (service->name && strcmp(service->name, name) == 0)
            return service->enabled;
    return false;
}

void tick_services()
{
    for (Service* service : get_service_list()) {
        // A disabled service keeps its countdown and resumes from there once enabled. The period
        // test keeps switches from running on every pulse.
        if (!service->enabled || service->period <= 0)
            continue;
        // A countdown of 1 drops to 0 and runs now; 2 drops to 1 and waits for the next pulse.
        if (--service->countdown >= 1)
            continue;
        // Recorded before run(), so that the watchdog's place names this service while it is
        // working. An entry's run() must not add or remove services, as this loop is still walking
        // the list.
        watchdog_where("service", service->description);
        service->run();
        profiler()->add(service->description);
        service->countdown = next_countdown(*service);
    }
}

void set_service(int number, bool on, CHAR_DATA* ch)
{
    Vector<Service*>& list = get_service_list();
    // The test for zero and below comes first, since a negative number cast to unsigned would turn
    // into a huge one.
    if (number <= 0 || unsigned(number) > list.size()) {
        write_to_char("Выбран неверный номер сервиса.\r\n", ch);
        return;
    }
    Service* service = list[number - 1];
    // Returning here keeps the hooks from firing when nothing changes.
    if (service->enabled == on) {
        write_to_char("Состояние сервиса не изменено.\r\n", ch);
        return;
    }
    if (on)
        service->switched_on();
    else
        service->switched_off();
    service->enabled = on;
    write_to_char("Ok.\r\n", ch);
}

namespace {

void list_services(CHAR_DATA* ch)
{
    static const TextTemplate form("Список сервисов\n"
                                   " N | Состояние | Название\n"
                                   "{W$A{x | $B_______ {x| $C_____________________________________\n");
    TextTemplate sheet(form);
    sheet.set_target(ch);
    sheet.print_line(0, true, false);
    sheet.print_line(1, true, false);
    // Numbering starts at 1 and counts switches as well, matching the position that set_service
    // turns back into an index.
    int number = 0;
    for (const Service* service : get_service_list()) {
        sheet.set_int('A', ++number, 0);
        sheet.set_string('B', service->enabled ? "{Gвключён" : "{Rвыключен", 1);
        sheet.set_string('C', service->description, 1);
        sheet.print_line(2, true, false);
    }
    sheet.flush();
}

} // namespace

bool do_service(CHAR_DATA* ch, char* argument)
{
    char number[64];
    char state[64];
    char* rest = split_first_word(argument, number);
    if (!number[0]) {
        list_services(ch);
        return false;
    }
    split_first_word(rest, state);
    const bool on = strcmp(state, "on") == 0;
    if (!on && strcmp(state, "off") != 0) {
        write_to_char("Синтаксис: {C{Eservice{E{Pсервис{P <N> on|off{x\r\n", ch);
        return false;
    }
    // Out-of-range numbers stay out of range instead of wrapping.
    const long value = strtol(number, nullptr, 10);
    // Text that is not a number gives 0, which set_service refuses; 2000000 becomes -1 and is
    // refused the same way.
    set_service(value < 0 || value > 1000000 ? -1 : int(value), on, ch);
    return false;
}
