/*
 * Makes and checks salted password hashes, either at once on the calling thread or on worker
 * threads beside the game loop. A HashRequest is filled by check() or make() and then run; the
 * synchronous forms do this on the stack. hash_beside_loop() takes ownership of a heap request and
 * puts it on the held list or in the line, from where it passes through a fixed ring to a worker
 * and comes back in the answers. take_hash_answers(), called on each pass of the loop, collects
 * the answers, moves the line up, calls the waiters and deletes the requests.
 */
#include "password_hashing.h"

#include <sys/random.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/clock.h"
#include "platform/threads.h"
#include "util.h"

namespace {

constexpr int SALT_BYTES = 16;

// Compares without leaving the position of the first difference in the time.
bool same_bytes(const char* a, const char* b)
{
    const size_t length = strlen(a);
    if (length != strlen(b))
        return false;
    // Gathers the differing bits of all bytes, so the loop runs to the end wherever the first
    // difference lies.
    unsigned char difference = 0;
    for (size_t i = 0; i < length; ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// Copies text when it fits whole; false leaves the buffer empty.
bool copy_whole(char* buffer, size_t size, const char* text)
{
    const size_t length = strlen(text);
    // The terminator needs a byte too: a buffer of 8 takes at most seven characters.
    if (length >= size) {
        buffer[0] = '\0';
        return false;
    }
    memcpy(buffer, text, length + 1);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Requests

HashRequest::HashRequest() = default;

HashRequest::~HashRequest()
{
    // A plain memset on an object about to end may be optimised away; explicit_bzero may not.
    explicit_bzero(job_, sizeof job_);
}

HashRequest::Job* HashRequest::add_job()
{
    // Jobs are numbered in the order of the calls, which is the index matched() and made() expect.
    // One too many is logged and dropped.
    if (count_ == JOBS) {
        log_bug("A hash request holds at most %u hashes.", JOBS);
        return nullptr;
    }
    return &job_[count_++];
}

void HashRequest::check(const char* text, const char* stored, bool lower_first)
{
    Job* job = add_job();
    if (!job)
        return;
    // Set before the early returns, so a check that cannot be hashed still counts as a check. Its
    // hashes flag stays false, and the answer is then no match.
    job->checks = true;
    if (!text || !stored || !stored[0] || !copy_whole(job->setting, sizeof job->setting, stored))
        return;
    if (!copy_whole(job->secret, sizeof job->secret, text))
        return; // too long to hash: it matches nothing, as libcrypt refuses it
    if (lower_first)
        lower_string(job->secret);
    job->hashes = true;
}

void HashRequest::make(const char* text)
{
    Job* job = add_job();
    if (!job)
        return;
    char random[SALT_BYTES];
    // A short read of random bytes counts as failure, like a refused salt; the zero count leaves
    // the cost to libcrypt's default.
    const bool salted = getrandom(random, sizeof random, 0) == ssize_t(sizeof random) &&
                        crypt_gensalt_rn("$y$", 0, random, sizeof random, job->setting, sizeof job->setting);
    explicit_bzero(random, sizeof random);
    if (!salted) {
        log_bug("No salt for a password hash.");
        return;
    }
    if (!copy_whole(job->secret, sizeof job->secret, text ? text : ""))
        return;
    job->hashes = true;
}

bool HashRequest::matched(unsigned job) const
{
    return job < count_ && job_[job].matched;
}

const char* HashRequest::made(unsigned job) const
{
    // A check never hands out a hash: its result is wiped in run(), and an index out of range
    // gives the empty string too.
    return job < count_ && !job_[job].checks ? job_[job].result : "";
}

bool HashRequest::needs_hashing() const
{
    for (unsigned i = 0; i < count_; ++i)
        if (job_[i].hashes)
            return true;
    return false;
}

bool HashRequest::checks_text() const
{
    for (unsigned i = 0; i < count_; ++i)
        if (job_[i].checks)
            return true;
    return false;
}

bool HashRequest::holds_secret() const
{
    // Looks through all the buffers, not only the first count_ of them.
    for (const Job& job : job_)
        for (char c : job.secret)
            if (c)
                return true;
    return false;
}

void HashRequest::run()
{
    bool skip = false;
    for (unsigned i = 0; i < count_; ++i) {
        Job& job = job_[i];
        if (job.hashes && !skip) {
            struct crypt_data data;
            memset(&data, 0, sizeof data);
            const char* hashed = crypt_rn(job.secret, job.setting, &data, sizeof data);
            // libcrypt reports failure by null or by a string that starts with an asterisk;
            // neither may be kept as a hash, so the result stays empty.
            if (hashed && hashed[0] != '*')
                copy_whole(job.result, sizeof job.result, hashed);
            explicit_bzero(&data, sizeof data);
            if (job.checks) {
                // The stored hash was the setting, so the right text reproduces it whole. The test
                // of the first byte keeps a failed hash from matching.
                job.matched = job.result[0] && same_bytes(job.result, job.setting);
                // A wrong text's hash tells something of the text.
                explicit_bzero(job.result, sizeof job.result);
            }
        }
        // Outside the condition on purpose, so that the secrets of skipped jobs are wiped as well.
        explicit_bzero(job.secret, sizeof job.secret);
        skip = skip || (stop_at_match && job.matched);
    }
}

// ---------------------------------------------------------------------------
// The synchronous forms

String hash_secret(const char* text)
{
    HashRequest request;
    request.make(text);
    request.run();
    return String(request.made(0));
}

bool secret_matches(const char* text, const String& stored)
{
    HashRequest request;
    request.check(text, stored.c_str());
    request.run();
    return request.matched(0);
}

// ---------------------------------------------------------------------------
// The worker
//
// One mutex guards what the loop and the workers share: the queue of
// requests handed over and the answers. A worker allocates nothing (the
// game's allocator is the loop's alone); requests are made and freed on the
// loop, and only their fixed buffers are written beside it.

struct HashLine {
    std::mutex lock;
    std::condition_variable work;     // the worker waits for requests
    std::condition_variable answered; // a test waits for answers
    // A ring: with the head at 14 and three queued, slots 14, 15 and 0 are taken and the next
    // request goes to (14 + 3) % 16 = 1.
    HashRequest* queue[HASH_QUEUE_SIZE] = {};
    unsigned queue_head = 0, queued = 0;
    HashRequest* answers[HASH_QUEUE_SIZE] = {};
    unsigned answer_count = 0;
    // hand_over_line() keeps this within HASH_QUEUE_SIZE. Queued and answered requests are both
    // part of it, so neither array can overflow.
    unsigned handed = 0; // queued, running or answered, not yet taken
    bool stopping = false;
    Thread workers[HASH_WORKERS];

    // The loop's side alone.
    HashRequest* line_head = nullptr;
    HashRequest* line_tail = nullptr;
    unsigned in_line = 0;
    // Linked through the same next_in_line_ as the line, so a request may be in only one of the
    // two at a time.
    HashRequest* held_head = nullptr; // in no order
    unsigned held = 0;

    static void work_loop(void* self);
    void hand_over_line();
    void take(HashRequest* request) const
    {
        request->in_line_ = false;
        request->next_in_line_ = nullptr;
    }
    void enqueue(HashRequest* request);
    void dequeue_line(HashRequest* request);
    void join_line(HashRequest* request);
    void release_due(uint64_t now);
    void unhold(HashRequest* request);
    void release(HashRequest* request) { delete request; }
};

namespace {

// Built in static storage and never destroyed: a worker may still wait on
// its condition while static destructors run at exit.
HashLine& hash_line()
{
    alignas(HashLine) static unsigned char storage[sizeof(HashLine)];
    static HashLine* line = new (storage) HashLine;
    return *line;
}

} // namespace

void HashLine::work_loop(void* self)
{
    HashLine& h = *static_cast<HashLine*>(self);
    std::unique_lock<std::mutex> guard(h.lock);
    for (;;) {
        h.work.wait(guard, [&] { return h.stopping || h.queued > 0; });
        // Stopping alone does not end a worker; it leaves only when the queue is empty, so
        // requests already handed over are still answered.
        if (h.queued == 0)
            return;
        HashRequest* request = h.queue[h.queue_head];
        h.queue_head = (h.queue_head + 1) % HASH_QUEUE_SIZE;
        h.queued--;
        // The slow hash runs without the mutex. Meanwhile the request is in neither array, and the
        // loop may touch only its waiter_.
        guard.unlock();
        request->run();
        guard.lock();
        h.answers[h.answer_count++] = request;
        h.answered.notify_all();
    }
}

void HashLine::enqueue(HashRequest* request)
{
    bool started = true;
    {
        std::lock_guard<std::mutex> guard(lock);
        queue[(queue_head + queued) % HASH_QUEUE_SIZE] = request;
        queued++;
        handed++;
    }
    work.notify_one();
    // Threads are started by the first request, and again after a stop. One that starts after the
    // notification finds queued above zero and does not sleep. A later worker's failure is
    // forgiven while the first one runs.
    for (Thread& worker : workers)
        if (!worker.started())
            started = worker.start(work_loop, this) || workers[0].started();
    if (started)
        return;
    // No thread to be had: the hash is made here rather than a login lost.
    log_bug("No thread for password hashing; hashing on the game loop.");
    std::lock_guard<std::mutex> guard(lock);
    // Empties the whole queue, not just the new request, and leaves the answers where a worker
    // would, so waiters are still called from take_hash_answers().
    while (queued > 0) {
        HashRequest* waiting = queue[queue_head];
        queue_head = (queue_head + 1) % HASH_QUEUE_SIZE;
        queued--;
        waiting->run();
        answers[answer_count++] = waiting;
    }
}

void HashLine::hand_over_line()
{
    while (line_head) {
        {
            std::lock_guard<std::mutex> guard(lock);
            // Only the loop raises this count, so the room seen here is still there when enqueue()
            // takes the mutex again.
            if (handed >= HASH_QUEUE_SIZE)
                return;
        }
        HashRequest* request = line_head;
        // Must come before take(), which clears the link to the next request.
        line_head = request->next_in_line_;
        if (!line_head)
            line_tail = nullptr;
        in_line--;
        take(request);
        enqueue(request);
    }
}

void HashLine::dequeue_line(HashRequest* request)
{
    HashRequest* previous = nullptr;
    for (HashRequest* r = line_head; r; previous = r, r = r->next_in_line_) {
        if (r != request)
            continue;
        (previous ? previous->next_in_line_ : line_head) = r->next_in_line_;
        if (line_tail == r)
            line_tail = previous;
        in_line--;
        take(r);
        return;
    }
}

void HashLine::join_line(HashRequest* request)
{
    request->in_line_ = true;
    request->next_in_line_ = nullptr;
    (line_tail ? line_tail->next_in_line_ : line_head) = request;
    line_tail = request;
    in_line++;
}

void HashLine::unhold(HashRequest* request)
{
    for (HashRequest** link = &held_head; *link; link = &(*link)->next_in_line_) {
        if (*link != request)
            continue;
        *link = request->next_in_line_;
        request->next_in_line_ = nullptr;
        request->held_ = false;
        held--;
        return;
    }
}

void HashLine::release_due(uint64_t now)
{
    for (HashRequest** link = &held_head; *link;) {
        HashRequest* request = *link;
        if (request->not_before_ > now) {
            link = &request->next_in_line_;
            continue;
        }
        *link = request->next_in_line_;
        request->held_ = false;
        held--;
        // The request is unlinked first because join_line() overwrites its link. New ones are held
        // at the head, so of two released in one pass the later one joins first.
        join_line(request);
    }
}

void hash_beside_loop(HashRequest* request, HashWaiter* waiter, uint64_t not_before)
{
    HashLine& h = hash_line();
    request->waiter_ = waiter;
    if (not_before > monotonic_microseconds()) {
        request->held_ = true;
        request->not_before_ = not_before;
        request->next_in_line_ = h.held_head;
        h.held_head = request;
        h.held++;
        return;
    }
    // Goes through the line even when a worker is idle, so that earlier requests keep their turn.
    h.join_line(request);
    h.hand_over_line();
}

void abandon_hash(HashRequest* request)
{
    if (!request)
        return;
    HashLine& h = hash_line();
    if (request->held_) {
        h.unhold(request);
        h.release(request);
        return;
    }
    if (request->in_line_) {
        h.dequeue_line(request);
        h.release(request);
        return;
    }
    // In the worker's hands: freed when its answer is taken.
    request->waiter_ = nullptr;
}

void take_hash_answers()
{
    HashLine& h = hash_line();
    // Copied out so that the waiters are called without the mutex: hashed() may ask for another
    // hash, which locks it again.
    HashRequest* answers[HASH_QUEUE_SIZE];
    unsigned count;
    {
        std::lock_guard<std::mutex> guard(h.lock);
        count = h.answer_count;
        for (unsigned i = 0; i < count; ++i)
            answers[i] = h.answers[i];
        h.answer_count = 0;
        h.handed -= count;
    }
    // Room first, so that a waiter that asks again queues behind the line.
    if (h.held_head)
        h.release_due(monotonic_microseconds());
    h.hand_over_line();
    for (unsigned i = 0; i < count; ++i) {
        HashRequest* request = answers[i];
        // Read when its turn comes and not while copying, since an earlier waiter's hashed() may
        // have abandoned this request.
        if (HashWaiter* waiter = request->waiter_) {
            request->waiter_ = nullptr;
            waiter->hashed(*request);
        }
        h.release(request);
    }
}

bool wait_for_hash_answer(int timeout_ms)
{
    HashLine& h = hash_line();
    std::unique_lock<std::mutex> guard(h.lock);
    return h.answered.wait_for(guard, std::chrono::milliseconds(timeout_ms), [&] { return h.answer_count > 0; });
}

unsigned hashes_pending()
{
    HashLine& h = hash_line();
    std::lock_guard<std::mutex> guard(h.lock);
    // The line's count belongs to the loop and is not covered by the mutex, so this is to be
    // called from the loop.
    return h.handed + h.in_line;
}

unsigned hashes_held()
{
    return hash_line().held;
}

void stop_hashing_workers()
{
    HashLine& h = hash_line();
    {
        std::lock_guard<std::mutex> guard(h.lock);
        // Changed under the mutex so that a worker about to sleep cannot miss it.
        h.stopping = true;
    }
    h.work.notify_all();
    for (Thread& worker : h.workers)
        worker.join();
    std::lock_guard<std::mutex> guard(h.lock);
    // Cleared only after all have been joined; otherwise newly started workers would quit as soon
    // as the queue was empty. Answers not yet taken stay in place.
    h.stopping = false;
}
