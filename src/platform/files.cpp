#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/threads.h"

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
void sync_directory(const char* directory)
{
    int fd = open(*directory ? directory : ".", O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    sync_file_descriptor(fd);
    close(fd);
}

// The settler's queue. Its texts are malloc'ed, not taken from the game's
// allocator, which belongs to the loop's thread.
struct HandedSync {
    int descriptor;  // a duplicate of the renamed file's
    char* directory; // where its directory entry changed
    char* target;    // for the log, should the sync fail
};

constexpr size_t SETTLER_QUEUE = 1024;

struct Settler {
    std::mutex lock;
    std::condition_variable work;
    std::condition_variable room; // the loop waits while the queue is full
    std::condition_variable idle; // stop waits for the last batch
    HandedSync queue[SETTLER_QUEUE];
    size_t head = 0, count = 0;
    bool busy = false;
    bool running = false;
    bool stopping = false;
    Thread thread;
};

Settler& settler()
{
    // Never destroyed: the thread may still run while static destructors do.
    alignas(Settler) static unsigned char storage[sizeof(Settler)];
    static Settler* one = new (storage) Settler;
    return *one;
}

void report_failed_sync(const char* target, int error)
{
    char line[4352];
    const int length = snprintf(line, sizeof line, "Could not sync the new %s to disk: %s\n", target, strerror(error));
    if (length > 0 && write(STDOUT_FILENO, line, std::min(size_t(length), sizeof line - 1)) < 0)
        return;
}

// One batch: every file, then each directory once.
void settle_batch(HandedSync* batch, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (sync_file_descriptor(batch[i].descriptor) != 0)
            report_failed_sync(batch[i].target, errno);
        close(batch[i].descriptor);
    }
    for (size_t i = 0; i < count; ++i) {
        bool seen = false;
        for (size_t j = 0; j < i && !seen; ++j)
            seen = strcmp(batch[j].directory, batch[i].directory) == 0;
        if (!seen)
            sync_directory(batch[i].directory);
    }
    for (size_t i = 0; i < count; ++i) {
        free(batch[i].directory);
        free(batch[i].target);
    }
}

void settler_loop(void*)
{
    Settler& s = settler();
    static HandedSync batch[SETTLER_QUEUE];
    std::unique_lock<std::mutex> hold(s.lock);
    for (;;) {
        s.work.wait(hold, [&] { return s.count > 0 || s.stopping; });
        if (s.count == 0)
            break;
        const size_t taken = s.count;
        for (size_t i = 0; i < taken; ++i)
            batch[i] = s.queue[(s.head + i) % SETTLER_QUEUE];
        s.head = (s.head + taken) % SETTLER_QUEUE;
        s.count = 0;
        s.busy = true;
        s.room.notify_all();
        hold.unlock();
        settle_batch(batch, taken);
        hold.lock();
        s.busy = false;
        s.idle.notify_all();
    }
}

// Takes the descriptor; false when no settler runs, the caller then syncs
// in place.
bool hand_to_settler(int copy, const std::string& target)
{
    Settler& s = settler();
    std::unique_lock<std::mutex> hold(s.lock);
    if (!s.running)
        return false;
    s.room.wait(hold, [&] { return s.count < SETTLER_QUEUE; });
    const std::string directory = directory_of(target);
    s.queue[(s.head + s.count) % SETTLER_QUEUE] = {copy, strdup(directory.c_str()), strdup(target.c_str())};
    s.count++;
    s.work.notify_one();
    return true;
}

bool settler_running()
{
    Settler& s = settler();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.running;
}

} // namespace

int (*sync_file_descriptor)(int descriptor) = fsync;

void start_replacement_settler()
{
    Settler& s = settler();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.running)
        return;
    s.stopping = false;
    if (!s.thread.start(settler_loop, nullptr))
        return;
    s.running = true;
    static bool stops_at_exit = false;
    if (!stops_at_exit)
        stops_at_exit = atexit(stop_replacement_settler) == 0;
}

void stop_replacement_settler()
{
    Settler& s = settler();
    {
        std::unique_lock<std::mutex> hold(s.lock);
        if (!s.running)
            return;
        s.running = false; // commits from now on sync in place
        s.stopping = true;
        s.work.notify_all();
    }
    s.thread.join();
}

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

// Flushes, syncs if asked and closes; the first failure's errno is kept.
bool ReplacementFile::close_file(bool sync)
{
    int error = 0;
    errno = 0;
    // A write that failed earlier left its bytes in the buffer: the flush
    // tries them again and names the cause (a full disk, a quota).
    if (stream_ && (fflush(stream_) != 0 || ferror(stream_)))
        error = errno != 0 ? errno : EIO;
    if (error == 0 && sync && sync_file_descriptor(descriptor_) != 0)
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
    // Beside a running loop the syncs wait on a copy of the descriptor.
    int kept = settler_running() ? dup(descriptor_) : -1;
    if (!close_file(kept < 0) || rename(temporary_.c_str(), target_.c_str()) != 0) {
        int saved = errno;
        if (kept >= 0)
            close(kept);
        unlink(temporary_.c_str());
        temporary_.clear();
        error_ = saved;
        errno = saved;
        return false;
    }
    temporary_.clear();
    if (kept >= 0 && hand_to_settler(kept, target_))
        return true;
    if (kept >= 0) { // the settler stopped meanwhile
        sync_file_descriptor(kept);
        close(kept);
    }
    sync_directory(directory_of(target_).c_str());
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
