// Every test must leave the process-wide state of the server as it found it,
// so that the tests pass in one process in any order. This listener notes
// that state before each test and fails the test that changed it.
#include "luavm.h"
#include "act_cards.h"
#include "act_move.h"
#include "arena.h"
#include "ban.h"
#include "channels.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "effects.h"
#include "fight_blows.h"
#include "db2.h"
#include "fight.h"
#include "forms.h"
#include "dungeon.h"
#include "game.h"
#include "game_sphere.h"
#include "labirint.h"
#include "login_guard.h"
#include "magic.h"
#include "magic_loot.h"
#include "manuals.h"
#include "mem.h"
#include "necros.h"
#include "ninja.h"
#include "mudstate.h"
#include "murder.h"
#include "newolc.h"
#include "newolc_sidetables.h"
#include "paths.h"
#include "platform/clock.h"
#include "platform/sockets.h"
#include "random.h"
#include "rating.h"
#include "runes.h"
#include "save_files.h"
#include "school.h"
#include "script_events.h"
#include "script_vars.h"
#include "service_standins.h"
#include "services.h"
#include "socials.h"
#include "util.h"
#include "weather.h"
#include "wizard.h"
#include "wiznet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace {

using State = std::map<std::string, std::string>;

template <typename T>
std::string text(const T& value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// State is compared by address: another object behind the pointer shows as a change, the same
// object altered in place does not.
std::string pointer(const void* p)
{
    return text(p);
}

// A function pointer does not turn into const void* by itself; streamed as it is, it would become
// a bool and print 1 for every function.
template <typename F>
std::string function(F* f)
{
    return text(reinterpret_cast<const void*>(f));
}

// Turns the state into name and text pairs, so that numbers, pointers and lists compare alike and
// a failure can print both values. Several lists are noted by size alone: one entry swapped for
// another leaves the text the same.
State snapshot()
{
    State s;
// The # operator makes the expression itself the key, so a failure names the variable as the code
// spells it.
#define VALUE(x) s[#x] = text(x)
#define POINTER(x) s[#x] = pointer(x)
#define FUNCTION(x) s[#x] = function(x)
    VALUE(current_time);
    {
        // The setter hands back the source it replaces, so the current one is read by putting in
        // null for a moment and restoring it in the next line. Nothing that asks for the time may
        // come between the two.
        ClockSource* clock = set_clock_source(nullptr);
        set_clock_source(clock);
        s["clock source"] = pointer(clock);
    }
    s["socket layer"] = pointer(&sockets());
    s["random override"] = text(random_override());
    {
        // Name and switch of each service in list order: one called bugs that is on adds "bugs+ ".
        // A test that adds, reorders or flips a service changes the text.
        std::string services;
        for (const Service* service : get_service_list())
            services += std::string(service->name ? service->name : "-") + (service->enabled ? "+ " : "- ");
        s["services"] = services;
    }
    // With an error code the call does not throw when the directory is gone; the path is then
    // empty and shows up as a change.
    std::error_code ignored;
    s["working directory"] = std::filesystem::current_path(ignored).string();
    VALUE(mud_state);
    s["fights"] = text(FIGHTS::instance().fights.size());
    // A record keeps its clans, which a test's world takes away.
    s["murder records"] = text(Murder::instance().records().size());
    s["arena contests"] = text(get_challenge_list().size());
    s["rating rounds"] = text(Rating::instance().rounds.size()) + (Rating::instance().pending ? " and a pending one" : "");
    s["magic loot pool"] = text(magic_loot_pool.rows.size()) + " rows, " + text(magic_loot_pool.candidates.size()) +
                           " candidates";
    s["rune writings"] = text(rune_writings().count()) + ", next " + text(rune_writings().next_free);
    s["manuals placed"] = text(ManualsGenerator::instance().Count());
    s["lua state"] = pointer(LuaVM::State());
    s["delayed handlers"] = text(LuaVM::DelayedCount());
    {
        const ScriptVarStore& store = get_script_var_store();
        s["script variable store"] = text(store.mobiles.size()) + " mobiles, " + text(store.rooms.size()) +
                                     " rooms, " + text(store.entities.size()) + " entities";
    }
    VALUE(bug_logging);
    VALUE(boot_in_progress);
    VALUE(full_scan_in_progress);
    VALUE(check_containers_at_boot);
    VALUE(reboot_countdown);
    VALUE(pulse_counter);
    VALUE(pass_counter);
    VALUE(shutdown_requested);
    VALUE(port_count);
    VALUE(service_port_number);
    VALUE(command_port_number);
    VALUE(command_session_id);
    VALUE(bind_retry_delay);
    VALUE(bind_retry_forever);
    VALUE(bind_failure_reported);
    VALUE(player_file_version);
    VALUE(side_table_state);
    VALUE(advice_last_line);
    s["helper names"] = text(helper_names().size());
    VALUE(bonus_exp_countdown);
    VALUE(max_players_today);
    VALUE(current_direction);
    VALUE(resolving_thorns);
    VALUE(power_of_elements_computed);
    VALUE(vorpal_mode);
    VALUE(vorpal_aim_point);
    VALUE(removing_room);
    VALUE(help_file_version);
    VALUE(race_file_version);
    // A std::string cannot be built from a null pointer, and the marker keeps a missing text apart
    // from an empty one.
    s["help_greeting"] = help_greeting.c_str() ? help_greeting.c_str() : "(null)";
    s["race_list"] = text(race_list.size());
    POINTER(waiting_room);
    POINTER(waiting_pets_room);
    POINTER(limbo_area);
    POINTER(waiting_area);
    POINTER(arena_template_area);
    POINTER(mine_area);
    POINTER(room_being_reset);
    POINTER(temple_room);
    POINTER(altar_room);
    POINTER(file_area);
    POINTER(ordering_master);
    POINTER(default_race);
    POINTER(unique_race);
    POINTER(char_list);
    POINTER(player_list);
    POINTER(object_list);
    // Head and tail are both noted: a list emptied at the head but with its tail left behind still
    // fails the test.
    POINTER(area_first);
    POINTER(area_last);
    POINTER(descriptor_list);
    POINTER(clan_first);
    POINTER(clan_last);
    POINTER(help_first);
    POINTER(help_last);
    POINTER(help_area_first);
    POINTER(social_first);
    POINTER(ban_list);
    POINTER(badname_list);
    POINTER(undead_list);
    POINTER(mansion_area);
    POINTER(labyrinth_area);
    POINTER(school_area);
    POINTER(card_games);
    POINTER(dungeon_template_area);
    for (int slot = 0; slot < PATH_SLOTS; ++slot)
        s["path " + text(slot)] = mud.path[slot] ? mud.path[slot] : "(null)";
    s["mud.limbo"] = pointer(mud.limbo);
    s["mud.test_server"] = text(mud.test_server);
    s["mud.check_extra_keywords"] = text(mud.check_extra_keywords);
    {
        std::string options;
        // Ports each end in a comma, the nine switches follow without separators, then save_area
        // and the vnums. With port 4000, all switches off and nothing more, the text is
        // "4000,000000000".
        for (int port : server_options.ports)
            options += text(port) + ",";
        options += text(server_options.test_server) + text(server_options.check_containers) +
                   text(server_options.free_lots) + text(server_options.keep_versions) +
                   text(server_options.save_areas) + text(server_options.save_helps) +
                   text(server_options.save_races) + text(server_options.save_clans) +
                   text(server_options.save_for_translate) + server_options.save_area;
        for (int vnum : server_options.compensate_vnums)
            options += "," + text(vnum);
        s["server_options"] = options;
    }
    s["weather"] = text(weather_info.hours) + " " + text(weather_info.hour) + " " + text(weather_info.day) + " " +
                   text(weather_info.month) + " " + text(weather_info.year);
    s["damned"] = text(damned_list_ids().size());
    s["running games"] = text(!GameManager::instance().idle());
    s["reapable clone templates"] = text(reapable_clone_templates().size());
    s["school records"] = text(school_count());
    s["dungeon levels"] = text(dungeon_levels().size());
    s["started dungeons"] = text(started_dungeons().size());
    s["dungeon stamp"] = text(dungeon_stamp_counter());
    s["sphere maps"] = text(sphere_maps().size());
    s["started spheres"] = text(started_spheres().size());
    s["game kinds"] = text(GameManager::instance().entries().size());
    {
        // One sign per form, in table order, so the text tells which form gained or lost its
        // prototype and not just how many did.
        std::string linked = text(form_view_get());
        for (const TRANSMUTTER_FORM& form : transmutter_forms)
            linked += form.prototype ? "+" : "-";
        s["forms"] = linked;
    }
    {
        std::string totals = text(world_totals.areas) + " " + text(world_totals.exits) + " " +
                             text(world_totals.helps) + " " + text(world_totals.mob_prototypes) + " " +
                             text(world_totals.obj_prototypes) + " " + text(world_totals.resets) + " " +
                             text(world_totals.rooms) + " " + text(world_totals.shops) + " " +
                             text(world_totals.npcs);
        s["world_totals"] = totals;
    }
    // Hooks that a test may replace: it has to put the former function back, or later tests would
    // call its own.
    FUNCTION(accept_command_connection);
    FUNCTION(accept_game_connection);
    FUNCTION(boot_step_observer);
    FUNCTION(essence_first_value_answer);
#undef VALUE
#undef POINTER
#undef FUNCTION
    return s;
}

// Keeps the snapshot taken at the start of a test and compares it at the end. GoogleTest reports
// the start before the fixture is built and the end after it is destroyed, so what SetUp() changes
// and TearDown() puts back does not count.
class StateCheck : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        // Wrong passwords typed in one test must not delay the next one's.
        forget_wrong_secrets();
        before_ = snapshot();
    }

    // A failure added here still counts for the test that just ran, as GoogleTest takes the result
    // after its listeners have heard of the end.
    void OnTestEnd(const testing::TestInfo&) override
    {
        State after = snapshot();
        for (const auto& [name, value] : before_) {
            const std::string& now = after[name];
            if (now != value)
                ADD_FAILURE() << "the test left " << name << " changed: " << value << " -> " << now;
        }
    }

    State before_;
};

// The initializer runs before the tests do, so linking this source in is enough to switch the
// check on. Append() hands the listener to GoogleTest, which deletes it. Nothing reads the
// constant.
[[maybe_unused]] const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new StateCheck);
    return true;
}();

} // namespace
