// A thread beside the game loop.
#pragma once

#include <pthread.h>

// Started with a plain function and argument, so that nothing the new
// thread must free is allocated for it: the game's allocator belongs to the
// loop's thread alone.
class Thread {
public:
    Thread() = default;
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // False when the system refuses a thread.
    bool start(void (*run)(void*), void* argument);
    // Waits until the running function has returned.
    void join();
    bool started() const { return started_; }

private:
    static void* entry(void* self);

    pthread_t id_{};
    bool started_ = false;
    void (*run_)(void*) = nullptr;
    void* argument_ = nullptr;
};
