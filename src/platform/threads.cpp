#include "platform/threads.h"

#include <csignal>

void* Thread::entry(void* self)
{
    Thread* thread = static_cast<Thread*>(self);
    thread->run_(thread->argument_);
    return nullptr;
}

Thread::~Thread()
{
    join();
}

bool Thread::start(void (*run)(void*), void* argument)
{
    if (started_)
        return false;
    run_ = run;
    argument_ = argument;
    // Signals stay the loop's, where the shutdown and crash handlers run:
    // the new thread starts with all of them blocked.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    started_ = pthread_create(&id_, nullptr, entry, this) == 0;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return started_;
}

void Thread::join()
{
    if (!started_)
        return;
    pthread_join(id_, nullptr);
    started_ = false;
}
