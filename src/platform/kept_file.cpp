#include "platform/kept_file.h"

#include "platform/clock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Texts up to this size go through the mapping of the file's first page.
constexpr size_t MAPPED_BYTES = 4096;

// A copy into a shared mapping of a file that an operator may cut under it:
// touching a page past the file's new end raises SIGBUS, which then ends
// the copy instead of the server.
struct MappedCopy {
    const char* volatile begin = nullptr;
    const char* volatile end = nullptr;
    sigjmp_buf resume;
};
thread_local MappedCopy mapped_copy;
struct sigaction earlier_bus_action;

void on_bus_error(int signal, siginfo_t* info, void*)
{
    MappedCopy& copy = mapped_copy;
    const char* at = static_cast<const char*>(info->si_addr);
    if (info->si_code > 0 && copy.begin && at >= copy.begin && at < copy.end)
        siglongjmp(copy.resume, 1);
    // Not ours: a fault comes again on return, now under the earlier action;
    // a signal sent by someone is raised again.
    sigaction(SIGBUS, &earlier_bus_action, nullptr);
    if (info->si_code <= 0)
        raise(signal);
}

void catch_bus_errors()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action{};
        action.sa_sigaction = on_bus_error;
        // Not blocked in the handler, so the jump out of it leaves the
        // signal mask as it was without saving it for every copy.
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &earlier_bus_action);
    });
}

// False when the mapping lost the pages under it.
bool copy_guarded(char* to, const char* from, size_t size)
{
    // The thread's own record is named afresh after the jump: a local
    // reference to it could be lost with the registers.
    if (sigsetjmp(mapped_copy.resume, 0)) {
        mapped_copy.begin = nullptr;
        mapped_copy.end = nullptr;
        return false;
    }
    mapped_copy.begin = to;
    mapped_copy.end = to + size;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    memcpy(to, from, size);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    mapped_copy.begin = nullptr;
    mapped_copy.end = nullptr;
    return true;
}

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
    if (mapping_)
        munmap(mapping_, MAPPED_BYTES);
    mapping_ = nullptr;
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
}

// An overwritten file whose length is not the one written was cut or
// lengthened from outside: opened again, it is set right by the next write.
bool KeptFile::still_at_path() const
{
    struct stat open_file, at_path;
    return fstat(descriptor_, &open_file) == 0 && stat(path_, &at_path) == 0 &&
           open_file.st_dev == at_path.st_dev && open_file.st_ino == at_path.st_ino &&
           (use_ == Use::append || open_file.st_size == size_);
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
    if (use_ == Use::append) {
        descriptor_ = open(path_, O_WRONLY | O_CREAT | O_CLOEXEC | O_APPEND, 0666);
    } else {
        // A shared mapping needs the file open for reading too.
        descriptor_ = open(path_, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (descriptor_ < 0)
            descriptor_ = open(path_, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    }
    if (descriptor_ < 0)
        return false;
    checked_at_ = now;
    struct stat info;
    size_ = fstat(descriptor_, &info) == 0 ? info.st_size : 0;
    if (use_ == Use::overwrite) {
        void* mapping = mmap(nullptr, MAPPED_BYTES, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor_, 0);
        if (mapping != MAP_FAILED) {
            catch_bus_errors();
            mapping_ = static_cast<char*>(mapping);
        }
    }
    return true;
}

bool KeptFile::write_mapped(const char* data, size_t size)
{
    // Longer: the file grows first, so that every byte copied lies inside
    // it (the kernel clears what lies past the end when it writes a page).
    if (off_t(size) > size_) {
        if (ftruncate(descriptor_, off_t(size)) != 0)
            return false;
        size_ = off_t(size);
    }
    if (!copy_guarded(mapping_, data, size))
        return false;
    if (off_t(size) < size_ && ftruncate(descriptor_, off_t(size)) != 0)
        return false;
    size_ = off_t(size);
    return true;
}

bool KeptFile::write(const char* data, size_t size)
{
    if (!ready())
        return false;
    if (use_ == Use::append)
        return write_all(descriptor_, data, size, -1);
    if (mapping_ && size <= MAPPED_BYTES) {
        if (write_mapped(data, size))
            return true;
        // Cut under the mapping, or not to be resized: opened again and
        // written the plain way.
        close();
        if (!ready())
            return false;
    }
    if (!write_all(descriptor_, data, size, 0)) {
        size_ = std::max(size_, off_t(size)); // unknown: cut next time
        return false;
    }
    if (off_t(size) < size_ && ftruncate(descriptor_, off_t(size)) != 0)
        return false;
    size_ = off_t(size);
    return true;
}
