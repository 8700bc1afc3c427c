/*
 * Keeps the cursors of nested list walks in one small stack for each kind of list, popped in the
 * reverse order of pushing, so that code unlinking a record can shift the walks that stand on it.
 */
#include "iterator_stack.h"

#include <cstring>

#include "util.h"

ITERATOR_STACK connection_iterators;
ITERATOR_STACK room_people_iterators;
ITERATOR_STACK player_iterators;
ITERATOR_STACK character_iterators;
ITERATOR_STACK contents_iterators;
ITERATOR_STACK object_iterators;
ITERATOR_STACK undead_iterators;

void iterator_stack_push_cursor(ITERATOR_STACK& stack, void** cursor)
{
    if (stack.count >= ITERATOR_STACK::SIZE) {
        log_bug("Overflow iterator stack");
        return;
    }
    stack.cursors[stack.count++] = cursor;
}

void iterator_stack_pop_cursor(ITERATOR_STACK& stack, void** cursor)
{
    if (stack.count <= 0) {
        log_bug("Underflow iterator stack");
        return;
    }
    // The pop of a cursor that a full stack refused also ends here, which keeps the count right
    // for those registered.
    if (stack.cursors[stack.count - 1] != cursor) {
        log_bug("Corrupted iterator stack (bad sequence or overflow was)");
        return;
    }
    stack.count--;
}

void iterator_stack_advance(ITERATOR_STACK& stack, const void* removed, void* successor)
{
    // The cursors are record pointers of their own types: they are read and
    // written as bytes, never through a void* lvalue.
    for (int i = 0; i < stack.count; i++) {
        void* cursor;
        // The removed record is compared by address and is not read.
        memcpy(&cursor, stack.cursors[i], sizeof cursor);
        if (cursor == removed)
            memcpy(stack.cursors[i], &successor, sizeof successor);
    }
}
