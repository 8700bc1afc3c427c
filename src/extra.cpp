// Extra descriptions: finding, setting and removing keyword texts.
#include "extra.h"

#include "mem.h"
#include "util.h"

EXTRA_DESCR_DATA* extra_descr_find(EXTRA_DESCR_DATA* first, const String& word)
{
    // The head is tried first, so a later record hides an older one.
    for (EXTRA_DESCR_DATA* ed = first; ed; ed = ed->next)
        if (name_matches_keywords(word.c_str(), ed->keyword))
            return ed;
    return nullptr;
}

// Returning a copy means the caller's text does not depend on the record staying alive.
String extra_descr_text(EXTRA_DESCR_DATA* first, const String& word)
{
    const EXTRA_DESCR_DATA* ed = extra_descr_find(first, word);
    return ed ? ed->description : String();
}

// A null keyword is treated as an empty one. When a record already matches, only its text changes
// and its own keywords stay. The returned reference points into the record, so it ends with it.
const String& extra_descr_set(EXTRA_DESCR_DATA*& head, const char* keyword, const String& text)
{
    EXTRA_DESCR_DATA* ed = extra_descr_find(head, keyword ? keyword : "");
    if (!ed) {
        ed = NEW_RECORD EXTRA_DESCR_DATA;
        replace_string(ed->keyword, keyword ? keyword : "");
        ed->next = head;
        head = ed;
    }
    ed->description = text;
    return ed->description;
}

void extra_descr_remove(EXTRA_DESCR_DATA*& head, EXTRA_DESCR_DATA* record)
{
    if (!record)
        return;
    // Walking the links rather than the records lets the head be unlinked in the same way as a
    // record further down.
    for (EXTRA_DESCR_DATA** link = &head; *link; link = &(*link)->next)
        if (*link == record) {
            *link = record->next;
            break;
        }
    record->next = nullptr;
    delete record;
}
