// The object a newspaper shop sells for an issue, the editor lookup and what
// a sale counts and pays the editor.
#include "newspaper.h"

#include "bank.h"
#include "mem.h"

#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The world is declared before the paper and the issue, so it is built first and torn down last.
// The issue points at the paper, and the helpers only append to these two, so the order of calls
// in a test is the order of staff and pages.
class NewspaperTest : public testing::Test {
public:
    NewspaperTest()
    {
        AREA_DATA* limbo = w.add_limbo();
        w.add_obj_proto(limbo, OBJ_VNUM_NEWSPAPER, 38, "newspaper газета", "газет|а|ы|е|у|ой|е");
        // The stem comes first, then six case endings between bars. The heading uses the stem with
        // the empty first ending, "Вестник", and the object's short description the second,
        // "Вестника".
        paper.name = "Вестник||а|у||ом|е";
        paper.price = 250;
        issue.paper = &paper;
        issue.number = 7;
    }
    NewspaperArticle* article(NewspaperStaff* author, const char* author_text, const char* title)
    {
        NewspaperArticle* a = new NewspaperArticle;
        a->author = author;
        a->author_text = author_text;
        a->title = title;
        a->text = "Текст статьи.";
        issue.articles.push_back(a);
        return a;
    }
    NewspaperStaff* staff(const char* name, const char* rus_name, int role)
    {
        NewspaperStaff* member = new NewspaperStaff;
        member->name = name;
        member->rus_name = rus_name;
        member->role = role;
        paper.staff.push_back(member);
        return member;
    }

    TinyWorld w;
    Newspaper paper;
    NewspaperIssue issue;
};

TEST_F(NewspaperTest, IssueObjectWithoutEditor)
{
    // With no staff the lookup gives null, and the description below then prints a placeholder in
    // each language instead of a name.
    EXPECT_EQ(nullptr, newspaper_editor(&paper));
    article(nullptr, "Гость", "Новости");
    OBJ_DATA* obj = newspaper_issue_object(&issue);
    ASSERT_NE(nullptr, obj);
    EXPECT_EQ(250, obj->cost);
    EXPECT_STREQ("выпуск||а|у||ом|е Вестника", obj->short_descr);
    const std::string text = obj->description.c_str();
    // A position of 0 pins this to the very start of the text. Between a pair of {E marks stands
    // the English wording, between a pair of {P marks the Russian one.
    EXPECT_EQ(0u, text.find("Вестник, выпуск 7\r\nГлавный редактор: {W{E(отсутствует){E{P(отсутствует){P{w\r\n\r\n"
                            "Содержание (чтобы прочитать статью, используй команду "
                            "'{C{Elook pageN{E{Pсмотреть страницаN{P{w'):\r\n\r\n"))
        << text;
    EXPECT_TRUE(holds(text, "{y({Epage{E{Pстраница{P1){w Новости {w(автор: {WГость{w)\r\n")) << text;
    ASSERT_NE(nullptr, obj->extra_descr);
    EXPECT_STREQ("page1 страница1", obj->extra_descr->keyword);
    EXPECT_STREQ("{WГость{w. Новости{w\r\n\r\nТекст статьи.", obj->extra_descr->description.c_str());
}

TEST_F(NewspaperTest, EditorAndTwoNamedAuthorsPagesInOrder)
{
    // The reporter is added first to show that the editor is found by role and not by place in the
    // staff list.
    staff("Reporter", "Репортёр", 1);
    NewspaperStaff* editor = staff("Editor", "Редактор", NEWSPAPER_ROLE_EDITOR);
    EXPECT_EQ(editor, newspaper_editor(&paper));
    // A staff author is printed by both names, and an article without one falls back on its author
    // text.
    article(editor, "", "Первая");
    article(nullptr, "Гость", "Вторая");
    OBJ_DATA* obj = newspaper_issue_object(&issue);
    const std::string text = obj->description.c_str();
    EXPECT_TRUE(holds(text, "Главный редактор: {W{EEditor{E{PРедактор{P{w\r\n")) << text;
    EXPECT_TRUE(holds(text, "{y({Epage{E{Pстраница{P1){w Первая {w(автор: {W{EEditor{E{PРедактор{P{w)\r\n"))
        << text;
    ASSERT_NE(nullptr, obj->extra_descr);
    EXPECT_STREQ("page1 страница1", obj->extra_descr->keyword);
    EXPECT_STREQ("{W{EEditor{E{PРедактор{P{w. Первая{w\r\n\r\nТекст статьи.",
                 obj->extra_descr->description.c_str());
    ASSERT_NE(nullptr, obj->extra_descr->next);
    EXPECT_STREQ("page2 страница2", obj->extra_descr->next->keyword);
}

TEST_F(NewspaperTest, LongContentsEndWithDots)
{
    // The forty titles alone are 8000 characters, enough to run into the limit.
    const std::string title(200, 'x');
    for (int i = 0; i < 40; ++i)
        article(nullptr, "Гость", title.c_str());
    OBJ_DATA* obj = newspaper_issue_object(&issue);
    const std::string text = obj->description.c_str();
    EXPECT_LE(text.size(), size_t(NEWSPAPER_TEXT_LIMIT));
    // The ending is five characters long, so finding it last at size minus 5 means that the text
    // stops right there.
    EXPECT_EQ(text.size() - 5, text.rfind("...\r\n")) << text.size();
    int pages = 0;
    for (EXTRA_DESCR_DATA* ed = obj->extra_descr; ed; ed = ed->next)
        ++pages;
    // Pages are cut along with the contents: some of the forty articles get no extra description.
    EXPECT_GT(pages, 10);
    EXPECT_LT(pages, 40);
}

TEST_F(NewspaperTest, SaleCountsAndCreditsTheEditor)
{
    staff("Editor", "Редактор", NEWSPAPER_ROLE_EDITOR);
    // The balance is read before the sales, because only the difference counts: two sales of 250
    // bring the paper 500 and the editor 4.
    BankAccount* account = get_bank()->find_or_create("Editor");
    const int64_t before = account->balance;
    newspaper_sale(&issue, 250);
    newspaper_sale(&issue, 250);
    EXPECT_EQ(2, paper.sold);
    EXPECT_EQ(500, paper.income);
    EXPECT_EQ(before + 4, account->balance);
    // A second Bank shares no accounts in memory with the first, so it sees the new balance only
    // if the sale stored it.
    Bank fresh;
    EXPECT_EQ(before + 4, fresh.find_or_create("Editor")->balance) << "the account was saved";
}

} // namespace
