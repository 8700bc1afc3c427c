// Extra descriptions of rooms, objects and prototypes: texts found by a
// keyword, kept in a singly linked list owned by their holder.
#pragma once

#include "std/string.h"

struct EXTRA_DESCR_DATA;

// The first record whose keywords match the word, or null.
EXTRA_DESCR_DATA* extra_descr_find(EXTRA_DESCR_DATA* first, const String& word);
// A copy of the matching record's text, or "" when none matches.
String extra_descr_text(EXTRA_DESCR_DATA* first, const String& word);
// Gives the text to the first record matching the keyword, or to a new
// record put at the head of the list; returns the stored text.
const String& extra_descr_set(EXTRA_DESCR_DATA*& head, const char* keyword, const String& text);
// Unlinks the record and destroys it; null does nothing.
void extra_descr_remove(EXTRA_DESCR_DATA*& head, EXTRA_DESCR_DATA* record);
