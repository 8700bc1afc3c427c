#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The directory part of a path, "" for a bare name.
std::string directory_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The new file gets the old one's permissions, or what a plain creation
// would give: mkstemp's 0600 would hide data files from the group.
mode_t permissions_for(const std::string& target)
{
    struct stat info;
    if (stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return info.st_mode & 07777;
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A rename is only durable once the directory entry is on disk as well.
void sync_directory(const std::string& target)
{
    std::string directory = directory_of(target);
    int fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

} // namespace

ReplacementFile::ReplacementFile(const char* target) : target_(target ? target : "")
{
    if (target_.empty() || target_.back() == '/')
        return;
    std::string directory = directory_of(target_);
    std::string pattern = directory + "." + target_.substr(directory.size()) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) {
        error_ = errno;
        return;
    }
    temporary_ = name.data();
    descriptor_ = fd;
    fchmod(fd, permissions_for(target_));
}

ReplacementFile::~ReplacementFile()
{
    discard();
}

FILE* ReplacementFile::stream()
{
    if (!stream_ && descriptor_ >= 0)
        stream_ = fdopen(descriptor_, "wb");
    return stream_;
}

// Flushes, syncs and closes; the first failure's errno is kept.
bool ReplacementFile::close_file()
{
    int error = 0;
    errno = 0;
    // A write that failed earlier left its bytes in the buffer: the flush
    // tries them again and names the cause (a full disk, a quota).
    if (stream_ && (fflush(stream_) != 0 || ferror(stream_)))
        error = errno != 0 ? errno : EIO;
    if (error == 0 && fsync(descriptor_) != 0)
        error = errno;
    int closed = stream_ ? fclose(stream_) : close(descriptor_);
    if (error == 0 && closed != 0)
        error = errno;
    stream_ = nullptr;
    descriptor_ = -1;
    if (error != 0) {
        errno = error;
        return false;
    }
    return true;
}

bool ReplacementFile::commit()
{
    if (descriptor_ < 0) {
        errno = error_ != 0 ? error_ : EBADF;
        return false;
    }
    if (!close_file() || rename(temporary_.c_str(), target_.c_str()) != 0) {
        int saved = errno;
        unlink(temporary_.c_str());
        temporary_.clear();
        error_ = saved;
        errno = saved;
        return false;
    }
    temporary_.clear();
    sync_directory(target_);
    return true;
}

void ReplacementFile::discard()
{
    int saved = errno;
    if (stream_)
        fclose(stream_);
    else if (descriptor_ >= 0)
        close(descriptor_);
    stream_ = nullptr;
    descriptor_ = -1;
    if (!temporary_.empty())
        unlink(temporary_.c_str());
    temporary_.clear();
    errno = saved;
}

bool copy_file(const char* from, const char* to)
{
    FILE* in = fopen(from, "rb");
    if (!in)
        return false;
    ReplacementFile out(to);
    FILE* stream = out.stream();
    bool copied = stream != nullptr;
    char buffer[8192];
    size_t length;
    while (copied && (length = fread(buffer, 1, sizeof buffer, in)) > 0)
        copied = fwrite(buffer, 1, length, stream) == length;
    copied = copied && !ferror(in);
    fclose(in);
    if (!copied) {
        out.discard();
        return false;
    }
    return out.commit();
}

bool same_file_bytes(const char* first, const char* second)
{
    FILE* a = fopen(first, "rb");
    FILE* b = a ? fopen(second, "rb") : nullptr;
    bool same = a && b;
    char left[8192];
    char right[8192];
    while (same) {
        const size_t got = fread(left, 1, sizeof left, a);
        same = fread(right, 1, sizeof right, b) == got && memcmp(left, right, got) == 0;
        if (got < sizeof left)
            break;
    }
    same = same && !ferror(a) && !ferror(b);
    if (a)
        fclose(a);
    if (b)
        fclose(b);
    return same;
}

namespace {

// ".<target>.XXXXXX", as the constructor names it.
bool unfinished_replacement_name(const char* name)
{
    const size_t length = strlen(name);
    if (name[0] != '.' || length < 9 || name[length - 7] != '.')
        return false;
    for (size_t i = length - 6; i < length; ++i)
        if (!isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

} // namespace

std::vector<std::string> remove_unfinished_replacements(const char* directory)
{
    std::vector<std::string> removed;
    const std::string folder = directory && *directory ? directory : ".";
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return removed;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir))
        if (unfinished_replacement_name(entry->d_name))
            names.push_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    for (const std::string& name : names) {
        const std::string path = prefix + name;
        struct stat info;
        if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && unlink(path.c_str()) == 0)
            removed.push_back(path);
    }
    return removed;
}
