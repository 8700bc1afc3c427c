// The README's run command, scripts/start, as a newcomer runs it: in a
// fresh run folder on a port of its own, it must build nothing the test
// command has not built already, copy the world, start the server, let a
// new character in and out, and stop cleanly on a terminating signal.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/files.h"
#include "support/server_process.h"
#include "support/tcp_dialogue.h"

namespace fs = std::filesystem;

namespace {

// The script configures the build and asks ninja for the server: a few
// seconds when all is built, longer on a loaded machine.
constexpr auto START_TIMEOUT = std::chrono::seconds(180);

class StartScriptOverTcp : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zur-start-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        scratch_ = name;
        run_dir_ = scratch_ / "run";
        output_ = scratch_ / "start.txt";
    }

    void TearDown() override
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (HasFailure())
            ADD_FAILURE() << "scripts/start said:\n" << read_file(output_);
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
    }

    void start(int port)
    {
        pid_ = fork();
        if (pid_ != 0)
            return;
        setenv("ZUR_RUN_DIR", run_dir_.c_str(), 1);
        const int output = open(output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(output, 1);
        dup2(output, 2);
        const std::string script = ZUR_SOURCE_DIR "/scripts/start";
        execl(script.c_str(), script.c_str(), std::to_string(port).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }

    // Until a client can connect; false when the script ends first or the
    // time runs out.
    bool wait_until_listening(int port)
    {
        const auto deadline = std::chrono::steady_clock::now() + START_TIMEOUT;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Client(port).connected())
                return true;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // The exit status once the server ended, or -1 after the timeout.
    int wait_for_exit(std::chrono::seconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    fs::path scratch_;
    fs::path run_dir_;
    fs::path output_;
    pid_t pid_ = -1;
};

TEST_F(StartScriptOverTcp, BuildsNothingNewStartsTheWorldAndLetsANewcomerInAndOut)
{
    const int port = free_loopback_port();
    start(port);
    ASSERT_TRUE(wait_until_listening(port)) << "the server did not start listening";

    const std::string said = read_file(output_);
    // The test command built everything before its tests ran.
    EXPECT_NE(said.find("ninja: no work to do."), std::string::npos) << "scripts/start built something";
    EXPECT_NE(said.find("World copied to " + run_dir_.string()), std::string::npos);
    for (const char* folder : {"player", "ipsec", "log/player", "data"})
        EXPECT_TRUE(fs::is_directory(run_dir_ / folder)) << folder;

    {
        TcpDialogue d(port);
        ASSERT_TRUE(d.connected());
        d.choose_utf8_codepage();
        d.create(ALEX);
        d.say("quit");
        d.expect_closed();
    }
    EXPECT_TRUE(fs::exists(run_dir_ / "player" / ALEX.name));
    EXPECT_NE(read_file(output_).find("ZUR is ready to rock on port(s): " + std::to_string(port)), std::string::npos);

    kill(pid_, SIGTERM);
    EXPECT_EQ(wait_for_exit(std::chrono::seconds(EXIT_TIMEOUT_MS / 1000)), 0);
    EXPECT_NE(read_file(run_dir_ / "data" / "debug.log").find("Normal termination of game."), std::string::npos);
}

} // namespace
