// Small file helpers for tests that look at what was written to disk.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& text);
// The lines of a text, each without its line end ("\n" or "\r\n").
std::vector<std::string> lines_of(const std::string& text);
// The names in a directory, sorted.
std::vector<std::string> entries(const std::filesystem::path& directory);

// A folder the process cannot write into while the guard lives, even when
// the tests run as root (which the permission bits alone would not stop).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::filesystem::path& directory);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    // False when the folder could not be made read-only here.
    bool active() const { return active_; }

private:
    std::filesystem::path directory_;
    bool active_ = false;
    bool capabilities_dropped_ = false;
    unsigned saved_effective_[2] = {};
};
