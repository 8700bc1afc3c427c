// Personal quests with the real program on the shipped world, over TCP, as a
// newcomer meets them: he walks from the altar to the pilgrims' hostel,
// greets the mercenary and is whispered a kill errand in the alder hollow,
// finds it in his quest list, walks down to the target and recognises it,
// greets again until the mercenary has nothing more for him, gives one
// errand up, counts his quest points, and keeps his list across quitting
// but not across a restart of the server.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/world_over_tcp.h"

namespace {

// Texts of the shipped world and of the quests (cp1251).
const char* const QUEST_STABLE_NAME = "Храмовая конюшня";
const char* const QUEST_HOSTEL_NAME = "Странноприимный дом";
const char* const QUEST_HOLLOW_DESCENT = "Спуск в лог";
const char* const QUEST_HOLLOW_BOTTOM = "Дно лога";
const char* const QUEST_WHISPER = "наёмник говорит тебе очень тихо: ";
const char* const QUEST_REFUSAL = "Хмурый наёмник кланяется тебе и говорит: 'У меня нет ничего для тебя.'";
const char* const QUEST_NOTHING_FOUND = "Даже не знаю, что предложить... Может быть, зайдёшь попозже?";
const char* const QUEST_NO_QUESTS = "У тебя сейчас нет никаких заданий.";
// The questor's line of the list, up to the target's gender ending.
const char* const QUEST_KILL_LINE = "Хмурый наёмник готов заплатить за голову неко";

constexpr int QUEST_RESTART_MS = 20000;

// A table entry of the whisper: the pieces its text keeps whatever the
// names put between them, in their order.
using QuestVariant = std::vector<std::string>;
using QuestTable = std::vector<QuestVariant>;

const QuestTable QUEST_K1 = {
    {"- Кое-кто крайне... крайне недоволен кое-кем."},
    {"- Есть одно дельце для тебя."},
    {"- Ищешь работу, не так ли?"},
    {"- Кое-кому не суждено прожить долгую жизнь."},
};
const QuestTable QUEST_K2 = {
    {" Надеюсь, ", " не относится к числу твоих друзей?"},
    {" Я говорю о "},
    {" Есть так"},
    {" Может быть, ты слышал", " про "},
};
const QuestTable QUEST_K3 = {
    {" выглядит так,- у тебя в голове вдруг появляется яркий образ,- "},
    {" Тут у меня случайно завалялся рисунок,- показывает тебе его и прячет куда-то,- "},
    {" Особые приметы..., - перечисляет их. - "},
    {" Не хочу, чтобы ты перепутал", ",- подробно описывает внешность,- "},
};
// The hollow's name in the case each entry's letter asks for: R genitive,
// P prepositional.
const QuestTable QUEST_K4 = {
    {" Это где-то в районе 'Ольхового лога'."},
    {" Это где-то в 'Ольховом логе'."},
    {" Советую поискать в 'Ольховом логе'."},
    {" Попробуй поспрашивать в 'Ольховом логе'."},
};
const QuestTable QUEST_K5 = {
    {" Было бы весьма отрадно узнать о ", " смерти. Правда, на слово я не поверю."},
    {" У меня есть мечта: посмотреть на того, кто ", " замочит... и подтвердит это чем-нибудь."},
    {" По слухам, за ", " голову (или другое доказательство смерти) обещают награду."},
    {" Кое-кто будет рад получить доказательства ", " смерти."},
};

// The first piece of any recognition line.
const char* const QUEST_RECOGNITIONS[] = {"Ба! Да это же - ", " кажется тебе знакомой... Не о н", "Очень похож",
                                          "Кажется, ты наш"};

// The hollow's mobiles a newcomer of level 1 may be sent after by a
// greeting (base experience 1..200: level 11 at most), with the way to
// them from the bottom of the hollow.
struct QuestTarget {
    const char* genitive;
    bool female;
    const char* keyword;
    std::vector<const char*> way;
};
const std::vector<QuestTarget> QUEST_TARGETS = {
    {"пасечника", false, "beekeeper", {"east"}},
    {"козы", true, "goat", {"east"}},
    {"угольщика", false, "burner", {"east", "east"}},
    {"травницы", true, "herbwoman", {"west"}},
    {"серой вороны", true, "crow", {"west"}},
    {"длинноногой цапли", true, "heron", {"west", "west"}},
    {"водяной крысы", true, "rat", {"west", "west"}},
    {"дровосека", false, "woodcutter", {"south"}},
};

// The lines of the quest list in a command's text: a number, a dot and a
// blank first.
std::vector<std::string> quest_list_lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t dot = line.find(". ");
        if (dot != std::string::npos && dot > 0 && line.find_first_not_of("0123456789") == dot)
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

const char* quest_way_back(const char* direction)
{
    const std::string d = direction;
    return d == "east" ? "west" : d == "west" ? "east" : d == "south" ? "north" : "south";
}

// Where the variant of the table begins at or after from, its end in end;
// npos when none of the table is there.
size_t quest_find_variant(const std::string& text, size_t from, const QuestTable& table, size_t& end)
{
    size_t best = std::string::npos;
    for (const QuestVariant& variant : table) {
        const size_t start = text.find(utf8(variant[0]), from);
        if (start == std::string::npos || start >= best)
            continue;
        size_t at = start + utf8(variant[0]).size();
        bool whole = true;
        for (size_t i = 1; i < variant.size() && whole; ++i) {
            const size_t next = text.find(utf8(variant[i]), at);
            whole = next != std::string::npos;
            if (whole)
                at = next + utf8(variant[i]).size();
        }
        if (whole) {
            best = start;
            end = at;
        }
    }
    return best;
}

class QuestOverTcp : public WorldOverTcp {
protected:
    // What a command printed up to its prompt. An offer makes the player
    // wait up to 36 pulses, so the answer to the next line may be late.
    static std::string said(TcpDialogue& d, const std::string& line)
    {
        d.set_patience(QUEST_RESTART_MS);
        return plain(command(d, line));
    }

    void restart()
    {
        server_.signal(SIGTERM);
        ASSERT_EQ(server_.wait_for_exit(QUEST_RESTART_MS), 0) << server_.console();
        server_.start({std::to_string(port_)});
        ASSERT_TRUE(server_.wait_until_listening(port_, QUEST_RESTART_MS)) << server_.console();
    }

    // The quest list's line of the target, as the kill list shows it.
    static std::string kill_line(const QuestTarget& t)
    {
        return utf8(std::string(QUEST_KILL_LINE) + (t.female ? "й " : "го ") + t.genitive + ".");
    }
};

TEST_F(QuestOverTcp, ANewcomerTakesKillErrandsAndKeepsThemUntilARestart)
{
    ASSERT_NO_FATAL_FAILURE(make(ALEX));
    auto alex = come_back(ALEX);
    expect_said(said(*alex, "east"), QUEST_STABLE_NAME);
    const std::string hostel = said(*alex, "south");
    expect_said(hostel, QUEST_HOSTEL_NAME);
    expect_said(hostel, "Хмурый наёмник в потёртой кольчуге точит нож у очага.");

    // The whisper: one entry of each of the five tables, in their order,
    // the hollow's name declined by the "where" entry's letter.
    const std::string offer = said(*alex, "greet mercenary");
    const size_t whisper = offer.find(utf8(QUEST_WHISPER));
    ASSERT_NE(whisper, std::string::npos) << visible(offer);
    size_t at = whisper + utf8(QUEST_WHISPER).size();
    const QuestTable* tables[] = {&QUEST_K1, &QUEST_K2, &QUEST_K3, &QUEST_K4, &QUEST_K5};
    for (int i = 0; i < 5; ++i) {
        size_t end = 0;
        const size_t start = quest_find_variant(offer, at, *tables[i], end);
        ASSERT_NE(start, std::string::npos) << "K" << i + 1 << " after " << at << " in\n" << visible(offer);
        // The first part opens the text; each next one follows its
        // predecessor, with at most the names between them.
        if (i == 0) {
            EXPECT_EQ(start, at) << visible(offer);
        }
        at = end;
    }

    // The list names the target: which of the hollow's mobiles it is.
    const std::string list = said(*alex, "quest");
    expect_said(list, "Твои задания:\r\n");
    const std::vector<std::string> first = quest_list_lines(list);
    ASSERT_EQ(first.size(), 1u) << visible(list);
    const QuestTarget* target = nullptr;
    for (const QuestTarget& t : QUEST_TARGETS) {
        if (first[0] == "1. " + kill_line(t))
            target = &t;
    }
    ASSERT_NE(target, nullptr) << visible(list);

    // Down in the hollow the target is where it lives, and looking at it
    // reminds the newcomer of whom the mercenary spoke.
    expect_said(said(*alex, "south"), QUEST_HOLLOW_DESCENT);
    expect_said(said(*alex, "south"), QUEST_HOLLOW_BOTTOM);
    for (const char* step : target->way)
        said(*alex, step);
    const std::string look = said(*alex, std::string("look ") + target->keyword);
    bool recognised = false;
    for (const char* line : QUEST_RECOGNITIONS)
        recognised = recognised || look.find(utf8(line)) != std::string::npos;
    EXPECT_TRUE(recognised) << visible(look);
    EXPECT_NE(look.find(utf8("наёмник")), std::string::npos) << visible(look);
    for (auto step = target->way.rbegin(); step != target->way.rend(); ++step)
        said(*alex, quest_way_back(*step));
    said(*alex, "north");
    expect_said(said(*alex, "north"), QUEST_HOSTEL_NAME);

    // Two active kill errands are all one questor gives; another greeting
    // that finds the first target again gives nothing and waits.
    int given = 0;
    bool refused = false;
    for (int tries = 0; tries < 12 && !refused; ++tries) {
        const std::string answer = said(*alex, "greet mercenary");
        if (answer.find(utf8(QUEST_REFUSAL)) != std::string::npos)
            refused = true;
        else if (answer.find(utf8(QUEST_WHISPER)) != std::string::npos)
            ++given;
        else
            EXPECT_NE(answer.find(utf8(QUEST_NOTHING_FOUND)), std::string::npos) << visible(answer);
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(given, 1);

    // Giving up: numbers count from 1 over the whole list; the list then
    // shows the other errand under its own number.
    expect_said(said(*alex, "quest delete 0"), "Надо указать правильный номер квеста.");
    expect_said(said(*alex, "quest delete 1"), "Квест вычеркнут из списка.");
    expect_said(said(*alex, "quest delete 1"), "Квест уже закончен.");
    const std::string active = said(*alex, "quest");
    const std::vector<std::string> shown = quest_list_lines(active);
    ASSERT_EQ(shown.size(), 1u) << visible(active);
    EXPECT_EQ(shown[0].rfind("2. " + utf8(QUEST_KILL_LINE), 0), 0u) << visible(active);
    const std::string all_text = said(*alex, "quest -all");
    const std::vector<std::string> all = quest_list_lines(all_text);
    ASSERT_EQ(all.size(), 2u) << visible(all_text);
    EXPECT_EQ(all[0], utf8("1. Отменён:  ") + kill_line(*target)) << visible(all_text);
    EXPECT_EQ(all[1], utf8("2. Активен:  ") + shown[0].substr(3)) << visible(all_text);
    expect_said(said(*alex, "quest points"), "У тебя 0 квест-очков.");

    // Quitting keeps the list as it was.
    alex->say("quit");
    alex->expect_closed();
    alex = come_back(ALEX);
    EXPECT_EQ(quest_list_lines(said(*alex, "quest -all")), all);
    alex->say("quit");
    alex->expect_closed();

    // A restart of the server ends every quest.
    ASSERT_NO_FATAL_FAILURE(restart());
    alex = come_back(ALEX);
    expect_said(said(*alex, "quest -all"), QUEST_NO_QUESTS);
    expect_said(said(*alex, "quest"), QUEST_NO_QUESTS);
}

} // namespace
