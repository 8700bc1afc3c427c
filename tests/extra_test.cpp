/*
 * Checks the keyword-and-text records of a singly linked list, which callers hold by its head
 * pointer. Setting a text changes the record a word prefix finds, or else puts a new one in front,
 * so searches meet the newest first. Removal takes the head too, since unlinking the first record
 * has to move it. The fixture owns the list and empties it after each test.
 */
#include "extra.h"

#include "mem.h"
#include "util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A list owned by the test, freed at its end.
class ExtraList : public testing::Test {
protected:
    ~ExtraList() override
    {
        // Ends only because each removal moves head on to the next record.
        while (head)
            extra_descr_remove(head, head);
    }

    std::vector<std::string> keywords() const
    {
        std::vector<std::string> out;
        for (const EXTRA_DESCR_DATA* ed = head; ed; ed = ed->next)
            out.push_back(ed->keyword);
        return out;
    }

    EXTRA_DESCR_DATA* head = nullptr;
};

TEST_F(ExtraList, WordPrefixFindsARecordAndTextCopiesIt)
{
    extra_descr_set(head, "sign board", "A weathered sign.");
    extra_descr_set(head, "inscription", "Runes.");
    // The sign was set first and then pushed back by the inscription, hence head->next; the
    // capitals show that case is ignored.
    EXPECT_EQ(extra_descr_find(head, "SI"), head->next);
    EXPECT_STREQ(extra_descr_text(head, "bo").c_str(), "A weathered sign.");
    EXPECT_EQ(extra_descr_find(head, "gate"), nullptr);
    EXPECT_STREQ(extra_descr_text(head, "gate").c_str(), "");
    EXPECT_EQ(extra_descr_find(nullptr, "sign"), nullptr);
}

TEST_F(ExtraList, SettingAKnownKeywordChangesThatRecordOnly)
{
    extra_descr_set(head, "sign board", "old");
    extra_descr_set(head, "gate", "iron");
    EXPECT_STREQ(extra_descr_set(head, "sign", "new").c_str(), "new");
    // The shorter word only finds the record; its full keyword stays, and so does its place.
    EXPECT_EQ(keywords(), (std::vector<std::string>{"gate", "sign board"}));
    EXPECT_STREQ(head->next->description.c_str(), "new");
}

TEST_F(ExtraList, NewRecordsGoFirstAndHideOlderOnes)
{
    extra_descr_set(head, "sign", "first");
    EXTRA_DESCR_DATA* old = head;
    // A record made elsewhere (an area reader) with the same keyword.
    EXTRA_DESCR_DATA* later = NEW_RECORD EXTRA_DESCR_DATA;
    // Linked in by hand, because extra_descr_set would find the old record and change that
    // instead.
    replace_string(later->keyword, "sign plaque");
    later->description = "second";
    later->next = head;
    head = later;
    EXPECT_STREQ(extra_descr_text(head, "sign").c_str(), "second");
    extra_descr_remove(head, later);
    EXPECT_EQ(head, old);
    EXPECT_STREQ(extra_descr_text(head, "sign").c_str(), "first");
}

TEST_F(ExtraList, RemoveUnlinksAnyRecordAndIgnoresNull)
{
    extra_descr_set(head, "c", "3");
    extra_descr_set(head, "b", "2");
    extra_descr_set(head, "a", "1");
    extra_descr_remove(head, nullptr);
    // Takes out the middle record, b, so a must be joined to c.
    extra_descr_remove(head, head->next);
    EXPECT_EQ(keywords(), (std::vector<std::string>{"a", "c"}));
    extra_descr_remove(head, head->next);
    extra_descr_remove(head, head);
    EXPECT_EQ(head, nullptr);

    // A record of no list is still destroyed, and the list is untouched.
    extra_descr_set(head, "kept", "x");
    EXTRA_DESCR_DATA* stray = NEW_RECORD EXTRA_DESCR_DATA;
    extra_descr_remove(head, stray);
    EXPECT_EQ(keywords(), (std::vector<std::string>{"kept"}));
}

} // namespace
