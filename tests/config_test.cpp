/*
 * Runs read_config on a config.txt written to the working directory and checks the global state it
 * leaves: path slots, mode flags, local ports, script limits and the long-pass limit. Each test
 * first plants values that no case expects, so a default passes only if read_config really puts it
 * back. The log is captured around the call, because a bad line must be reported without stopping
 * the boot. All this state belongs to the process, so the tests end by restoring what later ones
 * could trip over.
 */
#include "save.h"

#include "comm.h"
#include "luavm.h"
#include "mudstate.h"
#include "paths.h"
#include "watchdog.h"

#include "support/files.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// One file and the state expected after it. A row that names no other slot still checks the clan
// file, which must go from the planted old.txt back to clan.txt.
struct ConfigCase {
    const char* name;
    const char* content; // null: no config.txt at all
    const char* player_dir;
    // Compared with the whole of mud_state, so an extra flag fails the case as surely as a missing
    // one.
    int64_t state;
    const char* logged; // a bug line, or null for none
    PathSlot other_slot = PATH_CLAN_FILE;
    const char* other_value = "clan.txt";
};

// GoogleTest finds this overload by the argument's type and prints the case name on failure.
// Without it the struct would be shown as raw bytes.
void PrintTo(const ConfigCase& c, std::ostream* os)
{
    *os << c.name;
}

// A text value runs up to its tilde and may start on the next line: "DirPlayer", a line break and
// "../pl~" give "../pl/", with the slash added. A flag takes its whole line, so in "LogTo866
// LogToKOI8" only the first counts. A value without a tilde runs into the end of the file and
// leaves the default, while the WizLock read before it stays set.
const ConfigCase config_cases[] = {
    {"MissingFileKeepsDefaults", nullptr, "../player/", 0, nullptr},
    {"EmptyFileKeepsDefaults", "", "../player/", 0, nullptr},
    {"DirKeyIgnoresCase", "dirplayer ../pl/~\n", "../pl/", 0, nullptr},
    {"DirValueGetsItsSlash", "DirPlayer\n  ../pl~\n", "../pl/", 0, nullptr},
    {"TempFileGetsNoSlash", "DIRTEMP ../data/tmpsave~", "../player/", 0, nullptr, PATH_TEMP_FILE,
     "../data/tmpsave"},
    {"FileKey", "FileClan clans.txt~\r\nFILEHELP help.txt~\r\n", "../player/", 0, nullptr, PATH_CLAN_FILE,
     "clans.txt"},
    {"FlagKeysAreExact", "wizlock\n", "../player/", 0, "read_config: string wizlock is unknown."},
    {"FlagKeyIgnoresTheRestOfItsLine", "WizLock on\nLocalHostMode\nLogTo866 LogToKOI8\n", "../player/",
     MUD_WIZLOCK | MUD_LOCALHOST | MUD_LOG866, nullptr},
    {"KOI8Flag", "LogToKOI8", "../player/", MUD_LOGKOI8, nullptr},
    {"DollarStopsReading", "DirPlayer ../a/~\n$\nWizLock\nDirPlayer ../b/~\n", "../a/", 0, nullptr},
    {"CommentsSkipTheirLines", "# WizLock\n;LocalHostMode\n*x DirPlayer ../c/~\nLogTo866\n", "../player/",
     MUD_LOG866, nullptr},
    {"UnknownWordIsSkipped", "Port 4000\nWizLock\n", "../player/", MUD_WIZLOCK,
     "read_config: string Port is unknown."},
    {"UnknownDirKey", "DirHome ../h/~\n", "../player/", 0, "read_config: string DirHome is unknown."},
    {"ValueWithoutTilde", "WizLock\nDirPlayer ../p/\n", "../player/", MUD_WIZLOCK, "fread_string: unexpected EOF"},
};

class Config : public testing::TestWithParam<ConfigCase> {};

TEST_P(Config, ReadsKeysOverTheDefaults)
{
    const ConfigCase& c = GetParam();
    // What an earlier boot left must not survive.
    set_path(PATH_PLAYER_DIR, "../old/");
    set_path(PATH_CLAN_FILE, "old.txt");
    mud_state = MUD_SHUTDOWN;
    // A file left by an interrupted run would spoil the case that needs no file at all.
    std::filesystem::remove("config.txt");
    if (c.content)
        write_file("config.txt", c.content);

    LogCapture log;
    read_config();
    std::filesystem::remove("config.txt");

    EXPECT_STREQ(mud.path[PATH_PLAYER_DIR], c.player_dir);
    EXPECT_STREQ(mud.path[c.other_slot], c.other_value);
    EXPECT_EQ(mud_state, c.state);
    // Where no message is expected the log must be completely empty, so a stray warning on good
    // input also fails.
    if (c.logged)
        EXPECT_NE(log.text().find(std::string("MSG: ") + c.logged), std::string::npos) << log.text();
    else
        EXPECT_EQ(log.text(), "");
    set_default_paths();
}

// The case name becomes the last part of the test name, as in
// ReadConfig/Config.ReadsKeysOverTheDefaults/KOI8Flag. Names must therefore be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ReadConfig, Config, testing::ValuesIn(config_cases),
                         [](const testing::TestParamInfo<ConfigCase>& info) { return std::string(info.param.name); });

// The local ports and the command-session id. The id is a secret: no case
// may show it in the log.
struct LocalPortCase {
    const char* name;
    const char* content;
    // Zero stands for a port that is not configured, or whose value was refused.
    int service;
    int command;
    const char* session_id;
    const char* logged; // a bug line, or null for none
};

void PrintTo(const LocalPortCase& c, std::ostream* os)
{
    *os << c.name;
}

// These values end with their line and need no tilde. The whole word must be a number, so 51x is
// refused rather than read as 51, and 70000 lies above the highest port, 65535. With ValueMissing,
// CommandPort stays 0 and the following ServicePort 5100 is still read as a key of its own.
const LocalPortCase local_port_cases[] = {
    {"NoneConfigured", "WizLock\n", 0, 0, "", nullptr},
    {"AllThree", "ServicePort 5100\nCommandPort 5101\nCommandSessionId s3cret_word\n", 5100, 5101, "s3cret_word",
     nullptr},
    {"CrLfLines", "ServicePort 5100\r\nCommandSessionId s3cret_word\r\nCommandPort 5101\r\n", 5100, 5101,
     "s3cret_word", nullptr},
    {"RestOfTheLineIgnored", "CommandSessionId s3cret_word and more\nCommandPort 5101 # admin\n", 0, 5101,
     "s3cret_word", nullptr},
    {"KeysAreExact", "commandport 5101\n", 0, 0, "", "read_config: string commandport is unknown."},
    {"PortOutOfRange", "ServicePort 70000\n", 0, 0, "", "read_config: ServicePort needs a port number"},
    {"PortNotANumber", "CommandPort 51x\n", 0, 0, "", "read_config: CommandPort needs a port number"},
    // A key without its value never takes the next line's key as one.
    {"ValueMissing", "CommandPort\nServicePort 5100\n", 5100, 0, "", "read_config: CommandPort needs a port number"},
    {"IdMissing", "CommandSessionId\nServicePort 5100\n", 5100, 0, "",
     "read_config: CommandSessionId is not usable; the command port stays closed."},
    {"IdWithDollar", "CommandSessionId s3cret$word\n", 0, 0, "",
     "read_config: CommandSessionId is not usable; the command port stays closed."},
};

class LocalPortConfig : public testing::TestWithParam<LocalPortCase> {};

TEST_P(LocalPortConfig, ReadsTheLocalPortKeys)
{
    const LocalPortCase& c = GetParam();
    // What an earlier boot left must not survive.
    const int saved_service = service_port_number, saved_command = command_port_number;
    const std::string saved_id = command_session_id;
    // Three values that no row expects, so a key missing from the file must bring its setting back
    // to 0 or to an empty id.
    service_port_number = 1;
    command_port_number = 2;
    command_session_id = "old_secret";
    const int64_t saved_state = mud_state;
    write_file("config.txt", c.content);

    LogCapture log;
    read_config();
    std::filesystem::remove("config.txt");

    EXPECT_EQ(service_port_number, c.service);
    EXPECT_EQ(command_port_number, c.command);
    EXPECT_EQ(command_session_id, c.session_id);
    if (c.logged)
        EXPECT_NE(log.text().find(std::string("MSG: ") + c.logged), std::string::npos) << log.text();
    else
        EXPECT_EQ(log.text(), "");
    // Both the accepted id and the refused s3cret$word contain this piece, so the complaint about
    // a bad id may not quote it either.
    EXPECT_EQ(log.text().find("s3cret"), std::string::npos) << log.text();

    service_port_number = saved_service;
    command_port_number = saved_command;
    command_session_id = saved_id;
    mud_state = saved_state;
    set_default_paths();
}

// The scripts' limits: megabytes and instructions within their ranges; a
// bad value keeps the default, and a file without them gives the defaults.
TEST(LuaLimitsConfig, ReadsTheScriptLimits)
{
    const struct {
        const char* content;
        // In bytes, while the file gives megabytes: 64 shifted left by 20 bits is 67108864.
        size_t memory;
        int budget;
        const char* logged;
    } cases[] = {
        {"LuaMemoryLimit 64\nLuaInstructionBudget 2000000\n", size_t(64) << 20, 2000000, nullptr},
        {"WizLock\n", LUA_MEMORY_LIMIT, LUA_INSTRUCTION_BUDGET, nullptr},
        {"LuaMemoryLimit 8\n", LUA_MEMORY_LIMIT, LUA_INSTRUCTION_BUDGET,
         "read_config: LuaMemoryLimit needs a number from 16 to 65536."},
        {"LuaInstructionBudget lots\n", LUA_MEMORY_LIMIT, LUA_INSTRUCTION_BUDGET,
         "read_config: LuaInstructionBudget needs a number from 10000 to 1000000000."},
    };
    const int64_t saved_state = mud_state;
    for (const auto& c : cases) {
        // Planted anew for each row, so the limits read by one row cannot satisfy the next.
        LuaVM::SetLimits({123, 456});
        write_file("config.txt", c.content);
        // Made inside the loop, so each row sees only its own messages.
        LogCapture log;
        read_config();
        std::filesystem::remove("config.txt");
        EXPECT_EQ(LuaVM::Limits().memory_limit, c.memory) << c.content;
        EXPECT_EQ(LuaVM::Limits().instruction_budget, c.budget) << c.content;
        if (c.logged)
            EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        else
            EXPECT_EQ(log.text(), "");
    }
    LuaVM::SetLimits(LuaLimits());
    mud_state = saved_state;
    set_default_paths();
}

INSTANTIATE_TEST_SUITE_P(ReadConfig, LocalPortConfig, testing::ValuesIn(local_port_cases),
                         [](const testing::TestParamInfo<LocalPortCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

namespace {

// How long a pass may run before the log names it: any value that is not a
// number of seconds above 0 keeps the default and is told.
struct LongPassCase {
    const char* content;
    double seconds;
    bool told;
};

TEST(LongPassConfig, ReadsTheLimitOrKeepsTheDefault)
{
    // Zero, a negative number and a word are all refused. In the last row the value is missing,
    // and the next line must not be taken for it.
    const LongPassCase cases[] = {
        {"WizLock\n", DEFAULT_LONG_PASS_SECONDS, false},
        {"LongPassSeconds 2.5\n", 2.5, false},
        {"LongPassSeconds 0\n", DEFAULT_LONG_PASS_SECONDS, true},
        {"LongPassSeconds -3\n", DEFAULT_LONG_PASS_SECONDS, true},
        {"LongPassSeconds soon\n", DEFAULT_LONG_PASS_SECONDS, true},
        {"LongPassSeconds\nServicePort 5100\n", DEFAULT_LONG_PASS_SECONDS, true},
    };
    const int64_t saved_state = mud_state;
    for (const LongPassCase& c : cases) {
        long_pass_seconds = 99; // what an earlier boot left must not survive
        write_file("config.txt", c.content);
        LogCapture log;
        read_config();
        std::filesystem::remove("config.txt");
        EXPECT_DOUBLE_EQ(long_pass_seconds, c.seconds) << c.content;
        // Comparing with told checks both directions: a bad value must be reported, and a good or
        // absent one must not be.
        EXPECT_EQ(log.text().find("LongPassSeconds needs") != std::string::npos, c.told) << c.content << log.text();
    }
    // The last row also sets the service port to 5100, which must not leak into other tests.
    service_port_number = 0;
    long_pass_seconds = DEFAULT_LONG_PASS_SECONDS;
    mud_state = saved_state;
    set_default_paths();
}

} // namespace
