// Small file helpers for tests that look at what was written to disk.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& text);
// The names in a directory, sorted.
std::vector<std::string> entries(const std::filesystem::path& directory);
