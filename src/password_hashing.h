// Salted one-way hashes of secrets: passwords, restore answers and codes.
// yescrypt is slow on purpose, so the login dialogue has its hashes made by
// a worker thread beside the game loop, and the loop never waits for one.
// Callers that need the answer at once (tools, tests, reading older files)
// use the synchronous forms.
#pragma once

#include <crypt.h>

#include <cstdint>

#include "std/string.h"

// A fresh salted hash of text; empty (logged) when no salt could be made.
String hash_secret(const char* text);
// Whether text hashes to stored under stored's own salt; an empty stored
// hash matches nothing.
bool secret_matches(const char* text, const String& stored);

// Threads that make hashes beside the loop. Each takes a core while it
// hashes; two halve the wait of a crowd logging in at once.
constexpr unsigned HASH_WORKERS = 2;
// Requests handed to the workers at once. More wait in line on the loop's
// side and are handed over as answers come back: a login never fails for a
// full queue, it waits its turn.
constexpr unsigned HASH_QUEUE_SIZE = 16;

class HashRequest;

// The side waiting for a request's answer, on the game loop.
class HashWaiter {
public:
    virtual void hashed(const HashRequest& answer) = 0;

protected:
    ~HashWaiter() = default;
};

// Up to two hashes run one after the other. Only copies of the secrets and
// the salts (or stored hashes) are in it, in fixed buffers, so the worker
// neither allocates nor touches a game record; every secret byte is zeroed
// as soon as its hash is made.
class HashRequest {
public:
    static constexpr unsigned JOBS = 2;

    HashRequest();
    ~HashRequest();
    HashRequest(const HashRequest&) = delete;
    HashRequest& operator=(const HashRequest&) = delete;

    // A check of text, lower-cased first when asked, against a stored hash.
    void check(const char* text, const char* stored, bool lower_first = false);
    // A fresh salted hash of text.
    void make(const char* text);
    // The jobs after the first one that matches are skipped.
    bool stop_at_match = false;
    // What the waiting side needs to know to go on.
    int context = 0;

    unsigned jobs() const { return count_; }
    bool matched(unsigned job) const;
    // The hash a make job made; "" when it failed.
    const char* made(unsigned job) const;
    // False when every job's answer is known without hashing.
    bool needs_hashing() const;
    // Whether any byte of a secret is left in the request.
    bool holds_secret() const;
    // Whether a job checks a typed text (rather than hashing a new one).
    bool checks_text() const;
    // Runs the jobs on the calling thread.
    void run();

private:
    struct Job {
        char secret[CRYPT_MAX_PASSPHRASE_SIZE]; // a longer text cannot be hashed
        char setting[CRYPT_OUTPUT_SIZE];        // the salt, or the stored hash
        char result[CRYPT_OUTPUT_SIZE];         // made hashes only
        bool checks = false;
        bool hashes = false; // false: the answer is known, no match and nothing made
        bool matched = false;
    };
    Job* add_job();

    Job job_[JOBS] = {};
    unsigned count_ = 0;

    // Kept by the loop alone.
    friend struct HashLine;
    friend void hash_beside_loop(HashRequest*, HashWaiter*, uint64_t);
    friend void abandon_hash(HashRequest*);
    friend void take_hash_answers();
    HashWaiter* waiter_ = nullptr;
    HashRequest* next_in_line_ = nullptr;
    bool in_line_ = false;
    bool held_ = false;
    uint64_t not_before_ = 0; // monotonic microseconds
};

// The request goes to a worker, or waits in line for room; the waiter's
// hashed() is called with the answer at the start of a later pass, and the
// request is freed after it. A request with a time (monotonic microseconds)
// is held aside, taking no worker's time, and joins the line at the first
// pass from then on.
void hash_beside_loop(HashRequest* request, HashWaiter* waiter, uint64_t not_before = 0);
// The waiter is gone (a client hung up): the answer is dropped.
void abandon_hash(HashRequest* request);
// At the start of a pass: the answers go to their waiters and the line
// moves up.
void take_hash_answers();
// Blocks until an answer is ready or the time has passed; for tests and the
// end of the game, never for the loop. True when one is ready.
bool wait_for_hash_answer(int timeout_ms);
// Requests in the workers' hands or in line (handed over, not yet taken);
// held ones are not counted.
unsigned hashes_pending();
// Requests held aside until their time.
unsigned hashes_held();
// The workers finish the requests they hold and stop; the next request
// starts them again.
void stop_hashing_workers();
