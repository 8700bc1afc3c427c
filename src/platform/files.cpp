#include "platform/files.h"

#include <cerrno>
#include <cstdio>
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
