/*
 * Feeds whole command lines to parse_command_line and compares the returned options and the
 * collected messages with what each case expects. A case names only the fields that differ from
 * the defaults in Expected, and the parameterised test checks the others as well, so an option
 * with an unwanted side effect shows up. Small helpers build the long runs of numbers that reach
 * the limits. A separate test checks that a message carries the program's own first word.
 */
#include "comm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What a command line should give; every field is compared, so a case also
// shows that nothing else was set.
struct Expected {
    // This port stands when no argument gives a valid one, so cases with only refused ports still
    // expect 4000. Designated initializers in the table must follow the order of these fields.
    std::vector<int> ports = {4000};
    std::vector<std::string> errors = {};
    // Compared with the result of a method, not with a field. The cases expect it true for the
    // save options that have what they need and for -checkcontainers, but not for -freelots.
    bool save_only = false;
    std::string save_area = "";
    bool translate = false;
    bool save_areas = false, save_helps = false, save_races = false, save_clans = false;
    // keep_versions is the one switch here that starts true; -cvsignore turns it off.
    bool check_containers = false, free_lots = false, test_server = false, keep_versions = true;
    std::vector<int> vnums = {};
    bool usage = false;
};

struct CommandLineCase {
    const char* name;
    std::vector<std::string> args; // after the program name
    Expected expected;
};

// Test names and listings show the case's name, never its bytes.
void PrintTo(const CommandLineCase& c, std::ostream* os)
{
    *os << c.name;
}

// Gives consecutive numbers as words: numbers(5001, 3) would be "5001", "5002", "5003".
// number_values gives the same run as integers for the expected side.
std::vector<std::string> numbers(int first, int count)
{
    std::vector<std::string> args;
    for (int i = 0; i < count; i++)
        args.push_back(std::to_string(first + i));
    return args;
}

std::vector<int> number_values(int first, int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; i++)
        values.push_back(first + i);
    return values;
}

// args is taken by value, so the caller's list stays unchanged and the longer copy is returned.
std::vector<std::string> plus(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Two limits are traced here. Nineteen ports fit; the twentieth, 5020, ends the parse, so the
// -test after it is not read. A compensate list keeps 1000 numbers and swallows the rest: of 1 to
// 1001 and then 5000 the last two are dropped, and 5000 does not become a port.
const CommandLineCase command_line_cases[] = {
    {"NoArguments", {}, {}},
    {"OnePort", {"5000"}, {.ports = {5000}}},
    {"PortsKeepTheirOrder", {"6001", "5000", "+7000"}, {.ports = {6001, 5000, 7000}}},
    {"Duplicate", {"4000", "4000"}, {.errors = {"zur: Duplicate port specified 4000, ignoring.\n"}}},
    {"PortLimitIsAbove1024",
     {"1024", "1025"},
     {.ports = {1025}, .errors = {"zur: Port number must be above 1024, ignoring.\n"}}},
    {"NegativePort", {"-5000"}, {.errors = {"zur: Port number must be above 1024, ignoring.\n"}}},
    {"NotANumber",
     {"abc", "12x", "-", ""},
     {.errors = {"zur: Invalid port number 'abc', ignoring.\n", "zur: Invalid port number '12x', ignoring.\n",
                 "zur: Invalid port number '-', ignoring.\n", "zur: Invalid port number '', ignoring.\n"}}},
    {"PortBeyondTcpRange",
     {"70000", "99999999999999999999"},
     {.errors = {"zur: Invalid port number '70000', ignoring.\n",
                 "zur: Invalid port number '99999999999999999999', ignoring.\n"}}},
    {"OptionsCompareExactly", {"-TEST"}, {.errors = {"zur: Invalid port number '-TEST', ignoring.\n"}}},
    {"NineteenPortsFit", numbers(5001, 19), {.ports = number_values(5001, 19)}},
    {"TwentiethPortStopsTheParse",
     plus(numbers(5001, 20), {"-test"}),
     {.ports = number_values(5001, 19), .errors = {"Too many ports specified.\n"}}},
    {"RefusedPortsDoNotCountTowardsTheLimit",
     plus(numbers(5001, 19), {"5001", "abc", "-test"}),
     {.ports = number_values(5001, 19),
      .errors = {"zur: Duplicate port specified 5001, ignoring.\n", "zur: Invalid port number 'abc', ignoring.\n"},
      .test_server = true}},
    {"CompensateEndsAtANonNumber",
     {"-compensate", "3001", "-3002", "+3003", "-test"},
     {.test_server = true, .vnums = {3001, -3002, 3003}}},
    {"CompensateEndsAtAPortLikeWord",
     {"-compensate", "3001", "x5000"},
     {.errors = {"zur: Invalid port number 'x5000', ignoring.\n"}, .vnums = {3001}}},
    {"CompensateSkipsVnumsBeyondInt", {"-compensate", "1", "99999999999", "2"}, {.vnums = {1, 2}}},
    {"CompensateListsAdd", {"-compensate", "1", "-test", "-compensate", "2"}, {.test_server = true, .vnums = {1, 2}}},
    {"CompensateHoldsAThousand",
     plus({"-compensate"}, plus(numbers(1, 1001), {"5000"})),
     {.vnums = number_values(1, 1000)}},
    {"SaveWithoutAreaIsANormalRun", {"5000", "-save"}, {.ports = {5000}}},
    {"SaveTakesAnyNextWord", {"-save", "-test"}, {.save_only = true, .save_area = "-test"}},
    {"Save", {"-save", "town.are"}, {.save_only = true, .save_area = "town.are"}},
    {"SaveArea",
     {"-savearea", "town.are", "5000"},
     {.ports = {5000}, .save_only = true, .save_area = "town.are"}},
    {"SaveForTranslate", {"-save_for_translate", "x"}, {.save_only = true, .save_area = "x", .translate = true}},
    {"SaveForTranslateWithoutArea", {"-save_for_translate"}, {}},
    {"SaveAreas", {"-saveareas"}, {.save_only = true, .save_areas = true}},
    {"SaveHelps", {"-savehelps"}, {.save_only = true, .save_helps = true}},
    {"SaveRaces", {"-saveraces"}, {.save_only = true, .save_races = true}},
    {"SaveClans", {"-saveclans"}, {.save_only = true, .save_clans = true}},
    {"CheckContainers", {"-checkcontainers"}, {.save_only = true, .check_containers = true}},
    {"FreeLotsAlone", {"-freelots"}, {.free_lots = true}},
    {"CvsIgnore", {"-cvsignore"}, {.keep_versions = false}},
    {"Test", {"-test"}, {.test_server = true}},
    {"Help", {"--help"}, {.usage = true}},
    {"HelpEndsTheParse", {"5000", "--help", "abc", "-test"}, {.ports = {5000}, .usage = true}},
    {"HelpIsNotAPrefix", {"--helpme"}, {.errors = {"zur: Invalid port number '--helpme', ignoring.\n"}}},
};

class CommandLineCases : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineCases, Parses)
{
    const CommandLineCase& c = GetParam();
    // The first word is the program name, which the parser puts in front of its complaints about
    // ports; hence the "zur: " in the table.
    std::vector<const char*> argv = {"zur"};
    // Only pointers are stored, into the strings of the case, which outlive the call. No null
    // pointer closes the array, so the count passed on is its only bound.
    for (const std::string& arg : c.args)
        argv.push_back(arg.c_str());
    std::vector<std::string> errors;
    ServerOptions options = parse_command_line(int(argv.size()), argv.data(), &errors);

    const Expected& e = c.expected;
    EXPECT_EQ(options.ports, e.ports);
    EXPECT_EQ(errors, e.errors);
    EXPECT_EQ(options.save_only(), e.save_only);
    EXPECT_EQ(options.save_area, e.save_area);
    EXPECT_EQ(options.save_for_translate, e.translate);
    EXPECT_EQ(options.save_areas, e.save_areas);
    EXPECT_EQ(options.save_helps, e.save_helps);
    EXPECT_EQ(options.save_races, e.save_races);
    EXPECT_EQ(options.save_clans, e.save_clans);
    EXPECT_EQ(options.check_containers, e.check_containers);
    EXPECT_EQ(options.free_lots, e.free_lots);
    EXPECT_EQ(options.test_server, e.test_server);
    EXPECT_EQ(options.keep_versions, e.keep_versions);
    EXPECT_EQ(options.compensate_vnums, e.vnums);
    EXPECT_EQ(options.show_usage, e.usage);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, CommandLineCases, testing::ValuesIn(command_line_cases),
                         [](const testing::TestParamInfo<CommandLineCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(CommandLineProgramName, ComesFromTheFirstWord)
{
    // The "1" is a valid number below the port limit, so exactly one message results, and its
    // beginning shows the whole path.
    const char* argv[] = {"/srv/zur/bin/zur", "1"};
    std::vector<std::string> errors;
    parse_command_line(2, argv, &errors);
    EXPECT_EQ(errors, std::vector<std::string>{"/srv/zur/bin/zur: Port number must be above 1024, ignoring.\n"});
}

} // namespace
