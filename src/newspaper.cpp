// Newspapers.
#include "newspaper.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "bank.h"
#include "db.h"
#include "grammar.h"
#include "mem.h"
#include "util.h"

// Owns the parts of a newspaper, turns an issue into an object that can be read page by page, and
// books the sale of a copy. Both the object and the sale start from an issue and reach the paper
// through its back pointer, so an issue without a paper is refused by both. Both also ask
// newspaper_editor for the editor, and both manage without one.
std::vector<Newspaper*> newspapers;

namespace {

// The result is returned as a std::string because the buffer gram_string fills is gone after the
// return.
std::string paper_declined(const String& text, char case_letter)
{
    char out[GRAM_TEXT_SIZE];
    gram_string(out, text.c_str(), case_letter);
    return out;
}

} // namespace

// Only the articles are freed. Their authors belong to the paper's staff, and the paper itself is
// not touched.
NewspaperIssue::~NewspaperIssue()
{
    for (NewspaperArticle* article : articles)
        delete article;
}

// The staff go before the issues, so while the issues are deleted their articles' author pointers
// no longer point at live records; the issue destructor must not read them. An issue must not be
// both in issues and in preparing, or it would be deleted twice.
Newspaper::~Newspaper()
{
    for (NewspaperStaff* member : staff)
        delete member;
    for (NewspaperIssue* issue : issues)
        delete issue;
    delete preparing;
}

// With several editors on the staff, the first in the list is taken.
NewspaperStaff* newspaper_editor(Newspaper* paper)
{
    if (!paper)
        return nullptr;
    for (NewspaperStaff* member : paper->staff)
        if (member->role == NEWSPAPER_ROLE_EDITOR)
            return member;
    return nullptr;
}

OBJ_DATA* newspaper_issue_object(NewspaperIssue* issue)
{
    OBJ_INDEX_DATA* proto = get_obj_index(OBJ_VNUM_NEWSPAPER);
    if (!issue || !issue->paper || !proto) {
        log_bug("newspaper_issue_object: no issue or no prototype %d", OBJ_VNUM_NEWSPAPER);
        return nullptr;
    }
    Newspaper* paper = issue->paper;
    OBJ_DATA* obj = create_object(proto, 0, false);
    obj->cost = paper->price;
    char text[NEWSPAPER_TEXT_LIMIT * 2];
    // Only the word for the issue carries case endings; the paper's name is put in one fixed form.
    snprintf(text, sizeof text, "выпуск||а|у||ом|е %s", paper_declined(paper->name, '2').c_str());
    obj->set_short_descr(text);

    NewspaperStaff* editor = newspaper_editor(paper);
    snprintf(text, sizeof text,
             "%s, выпуск %d\r\nГлавный редактор: {W{E%s{E{P%s{P{w\r\n\r\nСодержание (чтобы прочитать статью, "
             "используй команду '{C{Elook pageN{E{Pсмотреть страницаN{P{w'):\r\n\r\n",
             paper_declined(paper->name, '1').c_str(), issue->number, editor ? editor->name.c_str() : "(отсутствует)",
             editor ? editor->rus_name.c_str() : "(отсутствует)");
    std::string description = text;

    std::vector<EXTRA_DESCR_DATA*> pages;
    int page = 0;
    for (NewspaperArticle* article : issue->articles) {
        ++page;
        if (article->author)
            snprintf(text, sizeof text,
                     "{y({Epage{E{Pстраница{P%d){w %s {w(автор: {W{E%s{E{P%s{P{w)\r\n", page,
                     article->title.c_str(), article->author->name.c_str(), article->author->rus_name.c_str());
        else
            snprintf(text, sizeof text, "{y({Epage{E{Pстраница{P%d){w %s {w(автор: {W%s{w)\r\n", page,
                     article->title.c_str(), article->author_text.c_str());
        // The limit counts bytes, not letters. At 4560 bytes a line of 60 would make 4620, over
        // 4608, so the list stops; the five bytes of the dots still fit and are added. The check
        // comes before the page is made, so no page exists that the contents do not name.
        if (description.size() + strlen(text) > size_t(NEWSPAPER_TEXT_LIMIT)) {
            if (description.size() + 5 <= size_t(NEWSPAPER_TEXT_LIMIT))
                description += "...\r\n";
            break;
        }
        description += text;

        EXTRA_DESCR_DATA* extra = NEW_RECORD EXTRA_DESCR_DATA;
        snprintf(text, sizeof text, "page%d страница%d", page, page);
        // The keyword the new record came with is released before the pointer is replaced.
        release_string(extra->keyword);
        extra->keyword = dup_string(text);
        std::string body;
        if (article->author)
            body = std::string("{W{E") + article->author->name.c_str() + "{E{P" + article->author->rus_name.c_str() +
                   "{P{w. ";
        else
            body = std::string("{W") + article->author_text.c_str() + "{w. ";
        body += std::string(article->title.c_str()) + "{w\r\n\r\n" + article->text.c_str();
        extra->description = body.c_str();
        pages.push_back(extra);
    }
    obj->description = description.c_str();
    // Pages go in front, the first page first.
    for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
        (*it)->next = obj->extra_descr;
        // With pages 1, 2, 3 the loop puts 3 in front, then 2, then 1, giving 1, 2, 3 and then
        // whatever the object had before.
        obj->extra_descr = *it;
    }
    return obj;
}

void newspaper_sale(NewspaperIssue* issue, int64_t paid)
{
    if (!issue || !issue->paper)
        return;
    Newspaper* paper = issue->paper;
    ++paper->sold;
    // The paper's income takes the whole sum; the editor's share is not subtracted from it. The
    // copy is counted even when there is no editor to pay.
    paper->income += paid;
    NewspaperStaff* editor = newspaper_editor(paper);
    // Whole division: a price of 250 pays the editor 2, and 99 pays nothing, in which case no
    // account is looked up or created.
    if (!editor || paid / 100 <= 0)
        return;
    BankAccount* account = get_bank()->find_or_create(editor->name.c_str());
    if (!account)
        return;
    account->add(paid / 100);
    account->save();
}
