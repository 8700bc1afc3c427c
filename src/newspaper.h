// Newspapers: papers with their staff and issues, the object a shop sells
// for an issue, and what a sale counts and pays the editor.
#pragma once

#include <cstdint>
#include <vector>

#include "std/string.h"

struct OBJ_DATA;

// The prototype every issue object is made from (limbo).
constexpr int OBJ_VNUM_NEWSPAPER = 65;
constexpr int NEWSPAPER_ROLE_EDITOR = 2;
constexpr int NEWSPAPER_TEXT_LIMIT = 4608;

struct NewspaperStaff {
    String name;     // English
    String rus_name;
    int role = 0;
};

struct NewspaperArticle {
    NewspaperStaff* author = nullptr; // null: the author text
    String author_text;
    String title;
    String text;
};

struct Newspaper;

struct NewspaperIssue {
    NewspaperIssue() = default;
    ~NewspaperIssue();
    NewspaperIssue(const NewspaperIssue&) = delete;
    NewspaperIssue& operator=(const NewspaperIssue&) = delete;

    Newspaper* paper = nullptr;
    int number = 0;
    std::vector<NewspaperArticle*> articles; // owned
};

struct Newspaper {
    Newspaper() = default;
    ~Newspaper();
    Newspaper(const Newspaper&) = delete;
    Newspaper& operator=(const Newspaper&) = delete;

    String name; // declinable
    std::vector<NewspaperStaff*> staff;   // owned
    std::vector<NewspaperIssue*> issues;  // owned
    NewspaperIssue* preparing = nullptr;  // owned
    int price = 0;
    int sold = 0;
    int64_t income = 0;
};

// Nothing fills it yet: no paper is on sale.
extern std::vector<Newspaper*> newspapers;

NewspaperStaff* newspaper_editor(Newspaper* paper);
// A new object of the newspaper prototype for the issue; null without the
// prototype.
OBJ_DATA* newspaper_issue_object(NewspaperIssue* issue);
// Counts one copy sold for the money paid and credits the editor's account
// with a hundredth of it, saving the account.
void newspaper_sale(NewspaperIssue* issue, int64_t paid);
