// Every test process runs in its own scratch tree shaped like a run
// directory: the working directory is area/, the data files are in ../data/.
#include "support/test_environment.h"

#include "object_sequence.h"
#include "paths.h"
#include "services.h"
#include "skills.h"
#include "support/player_saving.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path scratch_root;

class ScratchWorld : public testing::Environment {
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/zur-test-XXXXXX";
        if (!mkdtemp(pattern))
            FAIL() << "cannot make a scratch directory";
        scratch_root = pattern;
        std::filesystem::create_directories(scratch_root / "area");
        std::filesystem::create_directories(scratch_root / "data");
        std::filesystem::create_directories(scratch_root / "ipsec");
        std::filesystem::create_directories(scratch_root / "bank");
        // Player files of the shared fixtures name these accounts.
        for (const char* account : {"Ivan", "Ivanov", "Newbie", "Petrov"}) {
            std::ofstream file(scratch_root / "ipsec" / (std::string(account) + ".ips"), std::ios::binary);
            file << "#LOGIN\nVer 54\nId 0\n\n#MULTIS\n\n#HISTORY\n#\n";
        }
        std::filesystem::current_path(scratch_root / "area");
        set_default_paths();
        // What the server registers at boot and the code under test asks
        // for: made here, so that no test adds it for those after it.
        add_switch("bugs", "bug lines", true);
        // Handlers that tests install answer as they would in the game.
        add_switch("scripting_events", "script events", true);
        saving_switch();
        ObjectSequencerService::instance();
        // As the boot does, before anything reads a skill number.
        init_skill_table();
    }

    void TearDown() override
    {
        std::filesystem::current_path("/");
        std::error_code ignored;
        std::filesystem::remove_all(scratch_root, ignored);
    }
};

[[maybe_unused]] testing::Environment* const scratch_world =
    testing::AddGlobalTestEnvironment(new ScratchWorld);

} // namespace

const std::filesystem::path& scratch_directory()
{
    return scratch_root;
}
