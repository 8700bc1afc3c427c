// The login dialogue driven by a common player's client, tt++, running a
// script against the real program: what a client that waits for prompts
// sees must be enough to make a character and to come back to it.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/files.h"
#include "support/server_process.h"

namespace fs = std::filesystem;

namespace {

constexpr int CLIENT_SECONDS = 45;

// The client as the test command installs it (Debian puts it out of the
// usual PATH).
fs::path find_tintin()
{
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    path += ":/usr/games";
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find(':', start), path.size());
        const fs::path candidate = fs::path(path.substr(start, end - start)) / "tt++";
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

std::string u8_text(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}

// Runs the client on a terminal of its own (it will not start without
// one) until it ends; the terminal's output is read and dropped. False when
// it has to be killed.
bool run_on_terminal(const fs::path& program, const fs::path& script, const fs::path& directory)
{
    winsize size{};
    size.ws_row = 40;
    size.ws_col = 120;
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
    if (pid < 0)
        return false;
    if (pid == 0) {
        if (chdir(directory.c_str()) != 0)
            _exit(127);
        execl(program.c_str(), program.c_str(), "-G", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(CLIENT_SECONDS);
    int status = 0;
    bool ended = false;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{terminal, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buffer[4096];
            if (read(terminal, buffer, sizeof buffer) <= 0 && waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
        }
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(terminal);
    return ended;
}

TEST(TintinLoginTest, ScriptedClientCreatesACharacterAndComesBackWithItsPassword)
{
    const fs::path tintin = find_tintin();
    ASSERT_FALSE(tintin.empty()) << "tt++ not found; scripts/install-deps installs the tintin++ package";

    ServerProcess server;
    const int port = free_loopback_port();
    server.start({std::to_string(port)});
    ASSERT_TRUE(server.wait_until_listening(port, TIMEOUT_MS)) << server.console();

    const fs::path log = server.directory() / "tintin.log";
    const fs::path driver = server.directory() / "driver.tin";
    write_file(driver, "#variable {port} {" + std::to_string(port) + "}\n#variable {log} {" + log.string() +
                           "}\n#variable {name} {Tintin}\n" + u8_text(u8"#variable {rus_name} {Тинтин}\n") +
                           "#variable {password} {Tin4tin}\n#read {" ZUR_SOURCE_DIR
                           "/tests/tintin/login_dialogue.tin}\n");
    EXPECT_TRUE(run_on_terminal(tintin, driver, server.directory())) << "tt++ did not end by itself";

    // Both visits, in order, as the client logged them (UTF-8 was chosen).
    const std::string seen = read_file(log);
    size_t at = 0;
    for (const char8_t* text : {u8"Codepage: ", u8"Введите имя (английский вариант)", u8"Выберите расу",
                                u8"Оружие", u8"[Нажмите Enter для продолжения]", u8"Codepage: ", u8"Введите пароль",
                                u8"Предыдущее посещение:", u8"[Нажмите Enter для продолжения]"}) {
        at = seen.find(u8_text(text), at);
        ASSERT_NE(at, std::string::npos) << "missing " << u8_text(text) << " in:\n" << seen;
    }
    EXPECT_NE(read_file(server.directory() / "player" / "Tintin").find("\nRoom 3054\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(server.directory() / "ipsec" / "Tintin.ips"));
}

} // namespace
