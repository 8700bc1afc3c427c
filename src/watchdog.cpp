/*
 * Measures each pass of the game loop from a second thread and logs a pass that exceeds the limit,
 * once per pass. The loop's thread publishes a start time, a pass number and a text of its current
 * step in the shared watch object; watch_loop polls them and calls report, which prints the line
 * and, where stacks are shown, signals the loop's thread to print its own. Starting comes first,
 * from the thread to be watched, since start_loop_watchdog records its caller as the target.
 */
#include "watchdog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

#include "platform/threads.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WATCHDOG_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define WATCHDOG_SANITIZED 1
#endif

#if defined(WATCHDOG_SANITIZED)
#include <sanitizer/common_interface_defs.h>
#elif !defined(NDEBUG)
#include <execinfo.h>
#endif

double long_pass_seconds = DEFAULT_LONG_PASS_SECONDS;

namespace {

constexpr size_t WHERE_SIZE = 160;
// How often the watchdog looks at the loop.
constexpr auto LOOK_INTERVAL = std::chrono::milliseconds(100);

// The watchdog thread never touches the game's data nor its allocator: it
// reads these, formats into its own stack and writes with one write(2).
struct Watch {
    std::atomic<int64_t> pass_started_us{0}; // 0 while the loop sleeps
    std::atomic<uint64_t> pass_number{0};
    // Guards where, which the loop rewrites while report may be copying it.
    std::mutex where_lock;
    char where[WHERE_SIZE] = "";

    // Guards stopping and pairs with wake; watch_loop holds it except while waiting.
    std::mutex run_lock;
    std::condition_variable wake;
    bool stopping = false;
    Thread thread;
    pthread_t loop_thread{};
    int64_t limit_us = 0;
};

Watch watch;

int64_t steady_microseconds()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(now).count();
}

// Runs on the loop's thread, interrupted wherever it is stuck.
void show_loop_stack(int)
{
#if defined(WATCHDOG_SANITIZED)
    __sanitizer_print_stack_trace();
#elif !defined(NDEBUG)
    void* frames[64];
    const int count = backtrace(frames, 64);
    // Writes straight to the descriptor, without the malloc that backtrace_symbols would need
    // inside a signal handler.
    backtrace_symbols_fd(frames, count, STDOUT_FILENO);
#endif
}

constexpr bool shows_stack()
{
#if defined(WATCHDOG_SANITIZED) || !defined(NDEBUG)
    return true;
#else
    return false;
#endif
}

void report(double seconds)
{
    char where[WHERE_SIZE];
    {
        std::lock_guard<std::mutex> hold(watch.where_lock);
        memcpy(where, watch.where, WHERE_SIZE);
    }
    char stamp[64];
    const time_t now = time(nullptr);
    if (!ctime_r(&now, stamp))
        stamp[0] = '\0';
    // ctime_r ends its text with a newline, which would split the log line.
    stamp[strcspn(stamp, "\n")] = '\0';
    char line[WHERE_SIZE + 160];
    const int length = snprintf(line, sizeof line, "%s :: Long pass: %.1f sec so far in %s%s\n", stamp, seconds,
                                where[0] ? where : "the loop", shows_stack() ? "; the loop's stack follows" : "");
    // snprintf returns the untruncated length, so it is capped: with the 320-byte buffer, a result
    // of 400 writes 319 bytes.
    if (length > 0 && write(STDOUT_FILENO, line, size_t(std::min<int>(length, int(sizeof line) - 1))) < 0)
        return;
    // The signal is aimed at the loop's thread because a backtrace shows only the stack of the
    // thread that takes it.
    if (shows_stack())
        pthread_kill(watch.loop_thread, SIGUSR2);
}

void watch_loop(void*)
{
    uint64_t reported_pass = 0;
    bool reported = false;
    std::unique_lock<std::mutex> hold(watch.run_lock);
    while (!watch.stopping) {
        watch.wake.wait_for(hold, LOOK_INTERVAL);
        if (watch.stopping)
            break;
        const int64_t started = watch.pass_started_us.load(std::memory_order_acquire);
        const uint64_t number = watch.pass_number.load(std::memory_order_acquire);
        // Zero means the loop is between passes; a matching number means this pass has already
        // been logged.
        if (started == 0 || (reported && reported_pass == number))
            continue;
        const int64_t running = steady_microseconds() - started;
        // With a limit of 5.0 this compares against 5000000, so a stall is normally noticed within
        // about 100 ms after the fifth second.
        if (running < watch.limit_us)
            continue;
        reported = true;
        reported_pass = number;
        report(double(running) / 1e6);
    }
}

} // namespace

void start_loop_watchdog(double limit_seconds)
{
    // A zero or negative limit leaves the watchdog off, and a second start while it runs changes
    // nothing.
    if (watch.thread.started() || limit_seconds <= 0)
        return;
    watch.limit_us = int64_t(limit_seconds * 1e6);
    watch.loop_thread = pthread_self();
    watch.stopping = false;
    if (shows_stack()) {
#if !defined(WATCHDOG_SANITIZED) && !defined(NDEBUG)
        // The first backtrace loads the unwinder, which allocates: not in a
        // signal handler.
        void* frame[1];
        backtrace(frame, 1);
#endif
        struct sigaction action{};
        action.sa_handler = show_loop_stack;
        sigemptyset(&action.sa_mask);
        // SA_RESTART lets restartable system calls resume after the handler instead of failing
        // with EINTR.
        action.sa_flags = SA_RESTART;
        sigaction(SIGUSR2, &action, nullptr);
    }
    watch.thread.start(watch_loop, nullptr);
}

void stop_loop_watchdog()
{
    if (!watch.thread.started())
        return;
    {
        std::lock_guard<std::mutex> hold(watch.run_lock);
        watch.stopping = true;
    }
    watch.wake.notify_all();
    watch.thread.join();
    // Cleared after the join, so a later start doesn't measure from a stale pass.
    watch.pass_started_us.store(0);
}

void watchdog_pass_begins()
{
    watch.pass_number.fetch_add(1, std::memory_order_relaxed);
    watch.pass_started_us.store(steady_microseconds(), std::memory_order_release);
    watchdog_where("the pass's start");
}

void watchdog_pass_ends()
{
    watch.pass_started_us.store(0, std::memory_order_release);
}

void watchdog_where(const char* what, const char* detail)
{
    std::lock_guard<std::mutex> hold(watch.where_lock);
    // ("command", "look") becomes command "look"; longer text is cut to 159 bytes, and a null what
    // becomes empty.
    if (detail)
        snprintf(watch.where, WHERE_SIZE, "%s \"%s\"", what ? what : "", detail);
    else
        snprintf(watch.where, WHERE_SIZE, "%s", what ? what : "");
}
