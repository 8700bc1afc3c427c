// Walks over lists that may lose members while they are walked. A walk keeps
// its "next" record in a cursor registered on its list kind's stack; code
// that unlinks a record first moves every cursor standing on it to its
// successor.
#pragma once

struct ITERATOR_STACK {
    static constexpr int SIZE = 10;
    void** cursors[SIZE] = {};
    int count = 0;
};

extern ITERATOR_STACK connection_iterators;  // the connection list
extern ITERATOR_STACK room_people_iterators; // every room's people
extern ITERATOR_STACK player_iterators;      // the player list
extern ITERATOR_STACK character_iterators;   // the character list
extern ITERATOR_STACK contents_iterators;    // every carried and contents list
extern ITERATOR_STACK object_iterators;      // the object list
extern ITERATOR_STACK undead_iterators;      // the undead servant list

// Registers a cursor; a full stack logs the overflow and leaves it unguarded.
void iterator_stack_push_cursor(ITERATOR_STACK& stack, void** cursor);
// Ends the walk of the cursor on top.
void iterator_stack_pop_cursor(ITERATOR_STACK& stack, void** cursor);
// Every registered cursor standing on removed moves to successor.
void iterator_stack_advance(ITERATOR_STACK& stack, const void* removed, void* successor);

template <class T>
void iterator_stack_push(T*& cursor, T* first, ITERATOR_STACK& stack)
{
    cursor = first;
    iterator_stack_push_cursor(stack, reinterpret_cast<void**>(&cursor));
}

template <class T>
void iterator_stack_pop(ITERATOR_STACK& stack, T*& cursor)
{
    iterator_stack_pop_cursor(stack, reinterpret_cast<void**>(&cursor));
}

// Registers a cursor for the scope of a walk; the walk pops it even when an
// exception leaves it.
template <class T>
class IteratorGuard {
public:
    IteratorGuard(ITERATOR_STACK& stack, T*& cursor, T* first) : stack_(stack), cursor_(cursor)
    {
        iterator_stack_push(cursor_, first, stack_);
    }
    ~IteratorGuard() { iterator_stack_pop(stack_, cursor_); }
    IteratorGuard(const IteratorGuard&) = delete;
    IteratorGuard& operator=(const IteratorGuard&) = delete;

private:
    ITERATOR_STACK& stack_;
    T*& cursor_;
};
