// Preloaded into the server (LD_PRELOAD) to play a slow disk: every fsync
// and fdatasync waits SLOW_FSYNC_MS milliseconds (100 by default) before it
// syncs. With it the login benchmark shows which syncs the game loop waits
// for.
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace {

void wait_like_a_slow_disk()
{
    const char* setting = getenv("SLOW_FSYNC_MS");
    const long milliseconds = setting ? atol(setting) : 100;
    if (milliseconds > 0)
        usleep(useconds_t(milliseconds * 1000));
}

template <class Function>
Function next_definition(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int descriptor)
{
    static auto real = next_definition<int (*)(int)>("fsync");
    wait_like_a_slow_disk();
    return real(descriptor);
}

extern "C" int fdatasync(int descriptor)
{
    static auto real = next_definition<int (*)(int)>("fdatasync");
    wait_like_a_slow_disk();
    return real(descriptor);
}
