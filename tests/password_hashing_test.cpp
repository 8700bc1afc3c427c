// Password hashes made beside the game loop: the answers and the line of
// requests waiting for room, the secrets zeroed once hashed, answers
// dropped for waiters that left, and the format the account files keep.
#include <gtest/gtest.h>

#include <crypt.h>
#include <cstring>
#include <string>
#include <vector>

#include "password_hashing.h"

namespace {

// "Secret77" as the accounts stored it before hashing moved beside the loop.
const char STORED_BEFORE[] = "$y$j9T$k2XAnEHBqQ1Ct2aMXFKNa/$LrZaqEQkshwriWrSIIW/E6CSjuMZCl6YGSvc7Q6dbV1";
const char HASHED_PASSWORD[] = "Secret77";

// Keeps the answers as a login state would take them, and whether any trace
// of the secret was left in the request handed back.
struct Answers : HashWaiter {
    struct Answer {
        int context;
        bool matched[HashRequest::JOBS];
        std::string made;
        bool secret_left;
    };
    std::vector<Answer> got;
    std::vector<std::string> secrets; // looked for in every byte of each request

    void hashed(const HashRequest& r) override
    {
        bool left = r.holds_secret();
        for (const std::string& s : secrets)
            left = left || (!s.empty() && memmem(&r, sizeof r, s.data(), s.size()) != nullptr);
        got.push_back({r.context, {r.matched(0), r.matched(1)}, r.made(0), left});
    }
    const Answer* of(int context) const
    {
        for (const Answer& a : got)
            if (a.context == context)
                return &a;
        return nullptr;
    }
};

// Takes answers as the passes of the loop do, until none is pending.
void take_all_answers()
{
    for (int i = 0; i < 600 && hashes_pending() > 0; i++) {
        wait_for_hash_answer(100);
        take_hash_answers();
    }
    ASSERT_EQ(0u, hashes_pending());
}

TEST(PasswordHashing, ChecksBesideTheLoopAnswerAsTheSynchronousForms)
{
    const String lowered_answer = hash_secret("мурзик");
    const std::string too_long(CRYPT_MAX_PASSPHRASE_SIZE, 'x');
    const struct {
        const char* label;
        std::string text;
        const char* stored;
        bool lower_first;
        bool matches;
    } cases[] = {
        {"the password stored before", HASHED_PASSWORD, STORED_BEFORE, false, true},
        {"another letter case", "secret77", STORED_BEFORE, false, false},
        {"one letter more", "Secret777", STORED_BEFORE, false, false},
        {"an empty text", "", STORED_BEFORE, false, false},
        {"nothing stored", HASHED_PASSWORD, "", false, false},
        {"stored text that is no hash", HASHED_PASSWORD, "plain text", false, false},
        {"longer than a hashable text", too_long, STORED_BEFORE, false, false},
        {"an answer lower-cased first", "МУРЗИК", lowered_answer.c_str(), true, true},
        {"an answer taken as typed", "МУРЗИК", lowered_answer.c_str(), false, false},
    };
    Answers answers;
    for (size_t i = 0; i < std::size(cases); i++) {
        auto* request = new HashRequest;
        request->context = int(i);
        request->check(cases[i].text.c_str(), cases[i].stored, cases[i].lower_first);
        answers.secrets.push_back(cases[i].text);
        hash_beside_loop(request, &answers);
    }
    take_all_answers();
    ASSERT_EQ(std::size(cases), answers.got.size());
    for (size_t i = 0; i < std::size(cases); i++) {
        const auto& c = cases[i];
        const Answers::Answer* a = answers.of(int(i));
        ASSERT_NE(nullptr, a) << c.label;
        EXPECT_EQ(c.matches, a->matched[0]) << c.label;
        EXPECT_FALSE(a->secret_left) << c.label;
        if (!c.lower_first) {
            EXPECT_EQ(c.matches, secret_matches(c.text.c_str(), String(c.stored))) << c.label;
        }
    }
}

// The code that wrote the account files before checks what is made now
// with crypt_rn alone, and the cost stays that of crypt_gensalt_rn's
// default for yescrypt.
TEST(PasswordHashing, MadeHashesKeepTheStoredFormat)
{
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    ASSERT_NE(nullptr, crypt_gensalt_rn("$y$", 0, nullptr, 0, setting, sizeof setting));
    const std::string cost(setting, strchr(setting + 3, '$') + 1); // "$y$j9T$"

    Answers answers;
    answers.secrets = {HASHED_PASSWORD};
    auto* request = new HashRequest;
    request->make(HASHED_PASSWORD);
    request->check("Wrong1x", STORED_BEFORE);
    hash_beside_loop(request, &answers);
    take_all_answers();
    ASSERT_EQ(1u, answers.got.size());
    const Answers::Answer& a = answers.got[0];
    EXPECT_FALSE(a.secret_left);
    EXPECT_FALSE(a.matched[1]);

    for (const std::string& made : {a.made, std::string(hash_secret(HASHED_PASSWORD).c_str())}) {
        EXPECT_EQ(0u, made.rfind(cost, 0)) << made;
        EXPECT_EQ(strlen(STORED_BEFORE), made.size()) << made;
        struct crypt_data data;
        memset(&data, 0, sizeof data);
        EXPECT_STREQ(made.c_str(), crypt_rn(HASHED_PASSWORD, made.c_str(), &data, sizeof data));
        EXPECT_TRUE(secret_matches(HASHED_PASSWORD, String(made.c_str())));
        EXPECT_FALSE(secret_matches("Secret78", String(made.c_str())));
    }
    EXPECT_NE(answers.got[0].made, std::string(hash_secret(HASHED_PASSWORD).c_str())) << "every hash has its own salt";
}

// More requests than the workers take at once wait in line and are all
// answered; a waiter that leaves, in line or while its hash runs, gets no
// answer and its request is freed.
TEST(PasswordHashing, AFullQueueMakesRequestsWaitAndLeaversGetNoAnswer)
{
    struct Refuses : HashWaiter {
        int called = 0;
        void hashed(const HashRequest&) override { called++; }
    } gone;

    auto* running = new HashRequest;
    running->make(HASHED_PASSWORD);
    hash_beside_loop(running, &gone);

    const int total = int(2 * HASH_QUEUE_SIZE + 1);
    Answers answers;
    std::vector<HashRequest*> requests;
    for (int i = 0; i < total; i++) {
        auto* request = new HashRequest;
        request->context = i;
        request->check("Secret1x", ""); // quick: the queue is what is looked at
        requests.push_back(request);
        hash_beside_loop(request, &answers);
    }
    EXPECT_EQ(unsigned(total) + 1, hashes_pending());
    abandon_hash(running);
    abandon_hash(requests.back()); // still in line: freed at once
    EXPECT_EQ(unsigned(total), hashes_pending());

    take_all_answers();
    EXPECT_EQ(0, gone.called);
    ASSERT_EQ(size_t(total - 1), answers.got.size());
    for (int i = 0; i < total - 1; i++) {
        const Answers::Answer* a = answers.of(i);
        ASSERT_NE(nullptr, a) << i;
        EXPECT_FALSE(a->matched[0]) << i;
    }
}

// A request whose answers are known needs no hashing; later jobs are
// skipped once one matches.
TEST(PasswordHashing, KnownAnswersAndTheFirstMatch)
{
    HashRequest nothing_stored;
    nothing_stored.check(HASHED_PASSWORD, "");
    nothing_stored.check(nullptr, STORED_BEFORE);
    EXPECT_FALSE(nothing_stored.needs_hashing());

    HashRequest first_match;
    first_match.check(HASHED_PASSWORD, STORED_BEFORE);
    first_match.check(HASHED_PASSWORD, STORED_BEFORE);
    first_match.stop_at_match = true;
    ASSERT_TRUE(first_match.needs_hashing());
    first_match.run();
    EXPECT_TRUE(first_match.matched(0));
    EXPECT_FALSE(first_match.matched(1));
    EXPECT_FALSE(first_match.holds_secret());
}

} // namespace
