#include "platform/kept_file.h"

#include "platform/clock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes all of it at offset, or at the end when offset is negative.
bool write_all(int fd, const char* data, size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = offset < 0 ? write(fd, data, size) : pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
        if (offset >= 0)
            offset += n;
    }
    return true;
}

} // namespace

KeptFile::KeptFile(const char* path, Use use) : path_(path ? path : ""), use_(use) {}

KeptFile::~KeptFile()
{
    close();
}

void KeptFile::close()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
}

bool KeptFile::still_at_path() const
{
    struct stat open_file, at_path;
    return fstat(descriptor_, &open_file) == 0 && stat(path_, &at_path) == 0 &&
           open_file.st_dev == at_path.st_dev && open_file.st_ino == at_path.st_ino;
}

bool KeptFile::ready()
{
    const uint64_t now = monotonic_microseconds();
    if (descriptor_ >= 0 && (now < checked_at_ || now - checked_at_ >= RECHECK_MICROSECONDS)) {
        checked_at_ = now;
        if (!still_at_path())
            close();
    }
    if (descriptor_ >= 0)
        return true;
    // A file that cannot be opened is tried again at the next write, as a
    // file opened for every write would be.
    // Linux's pwrite appends under O_APPEND whatever the offset.
    const int append = use_ == Use::append ? O_APPEND : 0;
    descriptor_ = open(path_, O_WRONLY | O_CREAT | O_CLOEXEC | append, 0666);
    if (descriptor_ < 0)
        return false;
    checked_at_ = now;
    struct stat info;
    size_ = fstat(descriptor_, &info) == 0 ? info.st_size : 0;
    return true;
}

bool KeptFile::write(const char* data, size_t size)
{
    if (!ready())
        return false;
    if (use_ == Use::append)
        return write_all(descriptor_, data, size, -1);
    if (!write_all(descriptor_, data, size, 0)) {
        size_ = std::max(size_, off_t(size)); // unknown: cut next time
        return false;
    }
    if (off_t(size) < size_ && ftruncate(descriptor_, off_t(size)) != 0)
        return false;
    size_ = off_t(size);
    return true;
}
