// The orders a master gives its undead servants, one row per order word.
#pragma once

#include <cstdint>

#include "keywords.h"

struct CHAR_DATA;

// A handler answers for its row: the reply to give, "" for none, null for
// the plain "yes". obeyed turns false when the servant refused.
using UndeadOrderHandler = const char* (*)(CHAR_DATA* master, CHAR_DATA* servant, const char* argument,
                                           bool& obeyed);

struct UNDEAD_ORDER_ROW {
    NAME_PAIR name;
    int min_rank;
    uint32_t mode;         // the UNDEAD_* bit the order switches; 0 none
    int kind;              // the UNDEAD_ORDER_* it queues; 0 none
    const int* skill;      // the servant must have it; null none
    const char* on_reply;  // switched on or queued
    const char* off_reply; // switched off or cancelled
    const char* missing_first;
    const char* missing_second; // a row with it takes two words
    UndeadOrderHandler handler;
    bool synonym_next; // the next row is another name of this one
};

// Ended by a row without a name.
constexpr int UNDEAD_ORDER_ROWS = 29;
extern const UNDEAD_ORDER_ROW undead_order_table[UNDEAD_ORDER_ROWS + 1];

// The English name of a queued order's kind; "" for none.
const char* undead_order_kind_name(int kind);
