// Over TCP on the shipped world: the storyteller's scene east of the
// forest edge, and an immortal editing handlers and running Lua with the
// script command.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace script_command_e2e {

// These literals are cp1251 like the rest of the source. They go to expect() as they are, but must
// pass through utf8() before being searched for in the result of plain().
const char* const FIRST_LINE = "Садись поближе, путник, послушай старика.";
const char* const BOW = "кланяется тебе.";
const char* const FOR_MEN = "Такому молодцу пригодится история о храбрецах.";
const char* const FOR_WOMEN = "Для красавицы у меня есть история получше.";
// Just the opening words of the two stories. The scene picks one, so the tests add up both counts
// instead of expecting a particular story.
const char* const STORIES[] = {"Жил-был кузнец", "Давным-давно в этой роще"};

class ScriptCommandOverTcp : public WorldOverTcp {
protected:
    // The room is set after the character is made and before come_back, so the character enters
    // the game already at the edge. An ASSERT in a helper leaves only that helper; the macro here
    // and at the callers passes the failure on and stops the test.
    void make_at_edge(const NewCharacter& c)
    {
        ASSERT_NO_FATAL_FAILURE(make(c));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Room", "3062"));
    }
    // Both sides are brought to UTF-8 before counting. The search resumes one byte after each hit,
    // so repeats are all counted, and text that is absent gives 0.
    static int count_of(const std::string& text, const char* cp1251)
    {
        const std::string p = plain(text);
        const std::string word = utf8(cp1251);
        int count = 0;
        for (size_t at = p.find(word); at != std::string::npos; at = p.find(word, at + 1))
            ++count;
        return count;
    }
    // Reads the file anew on every call, so call it after the actions whose entries matter.
    std::string debug_log() const { return read_file(server_.directory() / "data" / "debug.log"); }
};

// Alex comes into the glade: the first line at once, the bow two to three
// seconds later with the line for men and exactly one story. Vera, a
// woman, walks away before the bow and reads nothing more; nothing is
// logged.
TEST_F(ScriptCommandOverTcp, StorytellerPlaysHisSceneAndForgetsWhoLeft)
{
    ASSERT_NO_FATAL_FAILURE(make_at_edge(ALEX));
    ASSERT_NO_FATAL_FAILURE(make_at_edge(VERA));
    ASSERT_NO_FATAL_FAILURE(set_line(VERA.name, "Sex", "2"));
    ASSERT_NO_FATAL_FAILURE(set_line(VERA.name, "TSex", "2"));

    auto alex = come_back(ALEX);
    // Clears what the login printed, so that the checks below see the walk into the glade and
    // nothing older.
    alex->drain(200);
    alex->say("east");
    const std::string first = alex->expect(FIRST_LINE);
    // The clock starts when the first line has been read, which may be later than the moment it
    // was sent. The measured pause can therefore come out shorter than the real one, and the lower
    // bound below is 1.5 seconds rather than 2.
    const auto arrived = std::chrono::steady_clock::now();
    EXPECT_EQ(plain(first).find(utf8(BOW)), std::string::npos) << visible(first);
    std::string rest = alex->expect(BOW);
    // The pause holds the bow back; how late it comes depends on the load.
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - arrived).count();
    EXPECT_GE(waited, 1.5);
    // Keeps collecting for a second after the bow, so that the line for men, the story and also an
    // unwanted second story all land in the counted text.
    rest += alex->drain(1000);
    EXPECT_EQ(count_of(rest, FOR_MEN), 1) << visible(rest);
    EXPECT_EQ(count_of(rest, FOR_WOMEN), 0) << visible(rest);
    EXPECT_EQ(count_of(rest, STORIES[0]) + count_of(rest, STORIES[1]), 1) << visible(rest);

    auto vera = come_back(VERA);
    vera->drain(200);
    vera->say("east");
    vera->expect(FIRST_LINE);
    vera->say("west");
    // Waits until she is seen back at the edge, so the silence measured next begins after she has
    // left the glade.
    vera->expect("Опушка");
    // Four seconds outlast the pause of two to three seconds, so a bow still following her would
    // arrive within this time.
    const std::string later = vera->drain(4000);
    EXPECT_EQ(count_of(later, BOW), 0) << visible(later);
    EXPECT_EQ(count_of(later, FOR_WOMEN), 0) << visible(later);
    EXPECT_EQ(count_of(later, STORIES[0]) + count_of(later, STORIES[1]), 0) << visible(later);

    // Read last, so it covers both visits, including the time when the delayed part came due after
    // Vera had gone.
    const std::string log = debug_log();
    EXPECT_EQ(log.find("LuaVM::"), std::string::npos) << log;
    EXPECT_EQ(log.find("Char.action"), std::string::npos) << log;
}

TEST_F(ScriptCommandOverTcp, AnImmortalEditsHandlersAndRunsLua)
{
    ASSERT_NO_FATAL_FAILURE(make(ALEX));
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Levl", "106"));
    ASSERT_NO_FATAL_FAILURE(make(BORIS));
    const std::filesystem::path lua = server_.directory() / "area" / "lua";
    // Written before any command runs; the row with "@fails" executes it by name and expects the
    // error text in the answer.
    write_file(lua / "fails", "error('the file fails')\n");

    auto alex = come_back(ALEX);
    struct Row {
        const char* line;
        // Text may stand between the parts, but their order counts.
        std::vector<const char*> answer; // each present, in order
        // Text that must not appear; null means there is nothing to check.
        const char* absent = nullptr;
    };
    // The rows share one server and build on each other, so their order matters: the first adds
    // handler 2, the second lists it, the fifth removes it and the sixth finds no " 2: ". The rows
    // also record which refusals still end in "Готово." and which stop short of it: a wrong index
    // stops, a bad handler line or file name does not.
    const Row rows[] = {
        {"script event add mob storyteller GREET lua:other_scene", {"Цель: персонаж ", "сказитель", "Готово."}},
        {"script event list mob storyteller",
         {"Список событий:", " 1: GREET", "storyteller.greet", " 2: GREET", "other_scene", "Готово."}},
        {"script event remove mob storyteller 0", {"Некорректный индекс события."}, "Готово."},
        {"script event remove mob storyteller 9", {"Индексу не соответствует ни одно событие."}, "Готово."},
        {"script event remove mob storyteller 2", {"Удаляется событие 'GREET", "other_scene", "Готово."}},
        {"script event list mob storyteller", {" 1: GREET", "Готово."}, " 2: "},
        {"script event add room 3001 GREETING lua:x",
         {"Цель: комната ", "Ошибка добавления события. Проверьте формат строки.", "Готово."}},
        {"script execute @bad/name", {"Некорректное имя файла.", "Готово."}},
        {"script execute @fails", {"lua: ", "the file fails", "Готово."}},
        {"script execute print(", {"lua: "}, "Готово."},
        {"script execute return 1", {"Готово."}, "lua: "},
        {"script stat", {"Memory used: ", " KB."}},
    };
    for (const Row& row : rows) {
        const std::string answer = plain(command(*alex, row.line));
        size_t at = 0;
        for (const char* part : row.answer) {
            const size_t found = answer.find(utf8(part), at);
            EXPECT_NE(found, std::string::npos) << row.line << ": " << utf8(part) << " in\n" << answer;
            // Moves past the part just found, so the next one must come after it. A missing part
            // leaves the position alone, and the remaining parts are still checked.
            if (found != std::string::npos)
                at = found + utf8(part).size();
        }
        if (row.absent) {
            EXPECT_EQ(answer.find(utf8(row.absent)), std::string::npos) << row.line << ":\n" << answer;
        }
    }
    // The failing file is reported in the log as well as to the immortal who ran it.
    EXPECT_NE(debug_log().find("the file fails"), std::string::npos);

    // Boris was made without a raised level. The command answers him as if it did not exist and
    // shows no memory figure.
    auto boris = come_back(BORIS);
    const std::string refused = plain(command(*boris, "script stat"));
    EXPECT_NE(refused.find(utf8("Чего?")), std::string::npos) << refused;
    EXPECT_EQ(refused.find("Memory used"), std::string::npos) << refused;
}

} // namespace script_command_e2e
