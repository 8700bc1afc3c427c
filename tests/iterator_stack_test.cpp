/*
 * Checks that walks over a linked list survive the removal of records under them while their
 * cursors are registered on an ITERATOR_STACK. A walk registers its cursor through IteratorGuard,
 * and Chain::remove calls iterator_stack_advance before it unlinks a record, so a cursor standing
 * there moves to the next one. Nested walks on one chain share one stack, and cursors must be
 * popped in the reverse order of their pushes. The tests after the table cover a full stack, a pop
 * out of order, a pop of an empty stack and an exception that leaves a walk.
 */
#include "iterator_stack.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char* const OVERFLOW_TEXT = "Overflow iterator stack";
const char* const CORRUPTED_TEXT = "Corrupted iterator stack (bad sequence or overflow was)";
const char* const UNDERFLOW_TEXT = "Underflow iterator stack";

// The whole captured log is compared with this, so a second message or a different line end fails
// the test too.
std::string bug_line(const char* text)
{
    return std::string("[ BUG ] MSG: ") + text + "\n";
}

struct WalkRecord {
    int id;
    WalkRecord* next;
};

// Five linked records, 0 to 4, and a remover that keeps registered walks
// safe. A removed record is poisoned, so a walk that lands on one shows it.
class Chain {
public:
    // The links and head point into this object's own array, so a copied Chain would walk the
    // records of the original.
    explicit Chain(ITERATOR_STACK& stack) : stack_(stack)
    {
        for (int i = 0; i < 5; i++)
            records_[i] = WalkRecord{i, i < 4 ? &records_[i + 1] : nullptr};
        head = &records_[0];
    }

    WalkRecord* at(int id) { return &records_[id]; }

    // The record must still be linked: the search below stops only at r.
    void remove(int id)
    {
        WalkRecord* r = at(id);
        // Comes first, while r->next is intact; once the record is poisoned its next is null and a
        // cursor sent there would end its walk early.
        iterator_stack_advance(stack_, r, r->next);
        WalkRecord** link = &head;
        while (*link != r)
            link = &(*link)->next;
        *link = r->next;
        *r = WalkRecord{-1, nullptr};
    }

    std::vector<int> ids() const
    {
        std::vector<int> left;
        for (WalkRecord* r = head; r; r = r->next)
            left.push_back(r->id);
        return left;
    }

    // A guarded walk; work sees each record after the cursor has moved on.
    std::vector<int> walk(const std::function<void(WalkRecord*)>& work)
    {
        std::vector<int> seen;
        WalkRecord* cursor;
        // Sets cursor to head and registers the variable itself, so remove can move it from inside
        // work. Declared after cursor, the guard is destroyed first and pops while the cursor
        // still exists.
        IteratorGuard<WalkRecord> guard(stack_, cursor, head);
        while (cursor) {
            WalkRecord* current = cursor;
            // Moving on before the call lets work remove current freely; only the removal of the
            // record after it has to move this cursor.
            cursor = current->next;
            seen.push_back(current->id);
            work(current);
        }
        return seen;
    }

    WalkRecord* head;

private:
    ITERATOR_STACK& stack_;
    // Removed records stay in this array, so a stale cursor reads id -1 and a null next rather
    // than freed memory.
    WalkRecord records_[5];
};

struct WalkCase {
    const char* name;
    int act_at;              // the record on which the outer walk acts
    // Removed in this order: with {2, 3} at record 1 the cursor stands on 2, is moved to 3 and
    // then to 4, so the walk sees 0, 1, 4.
    std::vector<int> remove; // what it removes there
    int inner_at;            // or: from there it starts an inner walk that, on
    int inner_removes;       // this record, removes that one (-1: no inner walk)
    std::vector<int> outer_seen;
    std::vector<int> inner_seen;
    std::vector<int> left;
};

// Test names and listings show the case's name, never its bytes.
void PrintTo(const WalkCase& c, std::ostream* os)
{
    *os << c.name;
}

const WalkCase stack_walk_cases[] = {
    {"RemoveCurrent", 2, {2}, -1, -1, {0, 1, 2, 3, 4}, {}, {0, 1, 3, 4}},
    {"RemoveNext", 2, {3}, -1, -1, {0, 1, 2, 4}, {}, {0, 1, 2, 4}},
    {"RemoveCurrentThenNext", 2, {2, 3}, -1, -1, {0, 1, 2, 4}, {}, {0, 1, 4}},
    {"RemoveNextTwo", 1, {2, 3}, -1, -1, {0, 1, 4}, {}, {0, 1, 4}},
    {"RemoveLastFromTheOneBefore", 3, {4}, -1, -1, {0, 1, 2, 3}, {}, {0, 1, 2, 3}},
    {"RemoveHead", 2, {0}, -1, -1, {0, 1, 2, 3, 4}, {}, {1, 2, 3, 4}},
    // Both cursors stand on 2 when the inner walk removes it.
    {"InnerRemovesWhereBothCursorsStand", 1, {}, 1, 2, {0, 1, 3, 4}, {0, 1, 3, 4}, {0, 1, 3, 4}},
    // Only the outer cursor stands on 2; the inner walk removes it as its current.
    {"InnerRemovesItsCurrent", 1, {}, 2, 2, {0, 1, 3, 4}, {0, 1, 2, 3, 4}, {0, 1, 3, 4}},
    // Only the inner cursor stands on 4.
    {"InnerRemovesItsNext", 1, {}, 3, 4, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}},
};

class IteratorWalks : public testing::TestWithParam<WalkCase> {};

TEST_P(IteratorWalks, SurviveRemovals)
{
    const WalkCase& c = GetParam();
    ITERATOR_STACK stack;
    Chain chain(stack);
    std::vector<int> inner_seen;
    LogCapture log;

    std::vector<int> outer_seen = chain.walk([&](WalkRecord* current) {
        if (current->id != c.act_at)
            return;
        for (int id : c.remove)
            chain.remove(id);
        // The inner walk starts again from head, not from current.
        if (c.inner_removes >= 0) {
            inner_seen = chain.walk([&](WalkRecord* r) {
                if (r->id == c.inner_at)
                    chain.remove(c.inner_removes);
            });
            // The inner guard has popped its own cursor by now; the outer one must still be
            // registered.
            EXPECT_EQ(stack.count, 1);
        }
    });

    EXPECT_EQ(outer_seen, c.outer_seen);
    EXPECT_EQ(inner_seen, c.inner_seen);
    EXPECT_EQ(chain.ids(), c.left);
    EXPECT_EQ(stack.count, 0);
    EXPECT_EQ(log.text(), "");
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(IteratorStack, IteratorWalks, testing::ValuesIn(stack_walk_cases),
                         [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

TEST(IteratorStack, EleventhNestedWalkRunsUnguardedAndTheTenStayRegistered)
{
    ITERATOR_STACK stack;
    Chain chain(stack);
    WalkRecord* cursors[ITERATOR_STACK::SIZE];
    LogCapture log;
    for (int i = 0; i < ITERATOR_STACK::SIZE; i++)
        iterator_stack_push(cursors[i], chain.head, stack);
    EXPECT_EQ(log.text(), "");

    WalkRecord* extra;
    // A push on the full stack still sets the cursor, so the walk can run, but does not register
    // it.
    iterator_stack_push(extra, chain.head, stack);
    EXPECT_EQ(extra, chain.head);
    EXPECT_EQ(log.text(), bug_line(OVERFLOW_TEXT));
    EXPECT_EQ(stack.count, ITERATOR_STACK::SIZE);

    // The ten registered cursors stand on 0 and move to 1; extra keeps pointing at the removed
    // record.
    chain.remove(0);
    for (int i = 0; i < ITERATOR_STACK::SIZE; i++)
        EXPECT_EQ(cursors[i], chain.at(1)) << i;
    EXPECT_NE(extra, chain.at(1));

    // A new capture, because log already holds the overflow line.
    LogCapture pop_log;
    iterator_stack_pop(stack, extra);
    EXPECT_EQ(pop_log.text(), bug_line(CORRUPTED_TEXT));
    EXPECT_EQ(stack.count, ITERATOR_STACK::SIZE);

    LogCapture clean;
    // Last pushed, first popped: a pop is accepted only for the cursor on top.
    for (int i = ITERATOR_STACK::SIZE - 1; i >= 0; i--)
        iterator_stack_pop(stack, cursors[i]);
    EXPECT_EQ(stack.count, 0);
    EXPECT_EQ(clean.text(), "");
}

TEST(IteratorStack, PoppingACursorBelowTheTopChangesNothing)
{
    ITERATOR_STACK stack;
    Chain chain(stack);
    WalkRecord *outer, *inner;
    iterator_stack_push(outer, chain.head, stack);
    iterator_stack_push(inner, chain.at(2), stack);

    LogCapture log;
    iterator_stack_pop(stack, outer);
    EXPECT_EQ(log.text(), bug_line(CORRUPTED_TEXT));
    ASSERT_EQ(stack.count, 2);

    // Both are still guarded.
    chain.remove(0);
    // The first removal moves outer from 0 to 1, this one moves inner from 2 to 3, so the refused
    // pop unregistered neither.
    chain.remove(2);
    EXPECT_EQ(outer, chain.at(1));
    EXPECT_EQ(inner, chain.at(3));

    iterator_stack_pop(stack, inner);
    iterator_stack_pop(stack, outer);
    EXPECT_EQ(stack.count, 0);
}

TEST(IteratorStack, PopOfAnEmptyStackIsAnUnderflow)
{
    ITERATOR_STACK stack;
    WalkRecord* cursor = nullptr;
    LogCapture log;
    iterator_stack_pop(stack, cursor);
    EXPECT_EQ(log.text(), bug_line(UNDERFLOW_TEXT));
    EXPECT_EQ(stack.count, 0);
}

TEST(IteratorStack, GuardPopsWhenAnExceptionLeavesTheWalk)
{
    ITERATOR_STACK stack;
    Chain chain(stack);
    LogCapture log;
    // The throw comes with the cursor already on 3 and the guard alive; unwinding destroys the
    // guard, whose pop brings the count back to 0.
    EXPECT_THROW(chain.walk([](WalkRecord* r) {
        if (r->id == 2)
            throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(stack.count, 0);
    EXPECT_EQ(log.text(), "");
}

} // namespace
