/*
 * Reads, writes and lists files for tests, splits text into lines, and keeps a folder read-only
 * while a guard object lives. Files are opened in binary mode, so line ends reach the disk and
 * come back unchanged. The guard takes away write permission and, under root, also the
 * capabilities that bypass it; its destructor raises them again and gives the owner full access.
 */
#include "support/files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

std::string read_file(const std::filesystem::path& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::filesystem::path& path, const std::string& text)
{
    // Replaces any earlier content; the temporary stream closes at the end of the statement, so
    // the text is written out before the return.
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> entries(const std::filesystem::path& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so sorting is what makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Root passes permission checks through these two capabilities; without
// them in its effective set it obeys the bits like anyone else.
constexpr unsigned override_capabilities = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// Version 3 of the interface spreads the capability bits over two 32-bit words, hence the array of
// two. Pid 0 in the header means the calling thread.
bool get_capabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool set_capabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

ReadOnlyFolder::ReadOnlyFolder(const std::filesystem::path& directory) : directory_(directory)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::permissions(directory_, fs::perms::owner_read | fs::perms::owner_exec, error);
    if (error)
        return;
    // For other users the permission bits are enough. An early return in this branch leaves
    // active() false.
    if (geteuid() == 0) {
        __user_cap_data_struct data[2];
        if (!get_capabilities(data))
            return;
        saved_effective_[0] = data[0].effective;
        saved_effective_[1] = data[1].effective;
        // Both override bits lie in the first word. Only the effective set shrinks; the permitted
        // set keeps them, which lets the destructor raise them again.
        data[0].effective &= ~override_capabilities;
        if (!set_capabilities(data))
            return;
        capabilities_dropped_ = true;
    }
    active_ = true;
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (capabilities_dropped_) {
        __user_cap_data_struct data[2];
        if (get_capabilities(data)) {
            data[0].effective = saved_effective_[0];
            data[1].effective = saved_effective_[1];
            set_capabilities(data);
        }
    }
    std::error_code error;
    std::filesystem::permissions(directory_, std::filesystem::perms::owner_all, error);
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A line end at the close of the text adds no empty line: "a\r\n\nb\n" gives "a", "" and "b".
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}
