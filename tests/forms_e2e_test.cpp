// Shape-shifting with the real program on the shipped world, over TCP: a
// lycanthrope of the form's level, who knows the wolf and every art of
// changing at their best, turns into a wolf step by step before a newcomer
// at the altar, stays a wolf through quitting and coming back, and turns
// back into himself; a second "morph" during a change breaks it off; and
// the newcomer, no lycanthrope, is refused every use of the command.
#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

const NewCharacter LYC_WEREWOLF{"Alex", "Алекс", "Secr3t", ""};
const NewCharacter LYC_NEWCOMER{"Boris", "Борис", "Secr3t", ""};

// The act flag letter of the lycanthropes in the player file.
constexpr char LYC_ACT_LETTER = 'o';
// The level of the form skills.
const char* const LYC_LEVEL = "40";
// A step comes every 2 pulses with a fast change, every 8 without: well
// within this, on a loaded machine too.
constexpr int LYC_STEP_MS = 8000;

const char* const LYC_STARTS = "Ты начинаешь превращение.";
const char* const LYC_ABORTED = "Твоё превращение было прервано.";
const char* const LYC_NOT_ONE = "Ты - не оборотень.";

// Reads a connection's text in order: each awaited line must come after
// the one found before it.
class LycReader {
public:
    explicit LycReader(TcpDialogue& d) : d_(d) {}

    bool next(const char* cp1251, int timeout_ms = LYC_STEP_MS)
    {
        const std::string awaited = utf8(cp1251);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            const std::string seen = plain(got_);
            const size_t at = seen.find(awaited, from_);
            if (at != std::string::npos) {
                from_ = at + awaited.size();
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            got_ += d_.next_bytes(100);
        }
        ADD_FAILURE() << utf8(cp1251) << " did not come after the text read before it:\n" << visible(got_);
        return false;
    }

    // Whether the text came anywhere in what was read so far.
    bool came(const char* cp1251) const { return plain(got_).find(utf8(cp1251)) != std::string::npos; }

private:
    TcpDialogue& d_;
    std::string got_;
    size_t from_ = 0;
};

class FormsOverTcp : public WorldOverTcp {
protected:
    void SetUp() override
    {
        WorldOverTcp::SetUp();
        ASSERT_NO_FATAL_FAILURE(make(LYC_WEREWOLF));
        ASSERT_NO_FATAL_FAILURE(make(LYC_NEWCOMER));
        const std::string& name = LYC_WEREWOLF.name;
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(name, "Act ", LYC_ACT_LETTER, true));
        ASSERT_NO_FATAL_FAILURE(set_line(name, "Levl", LYC_LEVEL));
        for (const char* skill : {"wolf", "skin transformation", "claws transformation", "awake transformation",
                                  "fast transformation", "battle transformation", "gland transformation"})
            ASSERT_NO_FATAL_FAILURE(add_line_before(name, "Sk", std::string("Sk 100 '") + skill + "'"));
    }

    bool saved_in_form() { return read_file(player_file(LYC_WEREWOLF.name)).find("\nTrans ") != std::string::npos; }
};

// From the first change to the return, with the newcomer watching.
TEST_F(FormsOverTcp, ALycanthropeBecomesAWolfKeepsItAndComesBack)
{
    auto boris = come_back(LYC_NEWCOMER);
    auto alex = come_back(LYC_WEREWOLF);
    boris->drain(300);

    // A human's body turns into a wolf's in this order: fur, the arms, the
    // tail, claws, fangs, then two more legs; the size stays.
    alex->say("morph wolf");
    LycReader own(*alex);
    for (const char* step : {LYC_STARTS, "Ты покрываешься шерстью.", "У тебя исчезают руки.", "У тебя вырастает хвост.",
                             "У тебя вырастают когти.", "У тебя вырастают клыки.", "У тебя появляются ещё две ноги.",
                             "Ты окончательно превращаешься в волка."})
        ASSERT_TRUE(own.next(step));
    EXPECT_FALSE(own.came("на глазах")) << "the size changed";

    LycReader watched(*boris);
    for (const char* step : {"Алекс покрывается шерстью.", "У Алекса исчезают руки.",
                             "У Алекса появляются ещё две ноги.", "Оборотень окончательно превращается в волка."})
        EXPECT_TRUE(watched.next(step));

    // The form is saved and comes back with him.
    alex->drain(300);
    alex->say("quit");
    alex->expect_closed();
    EXPECT_NE(read_file(player_file(LYC_WEREWOLF.name)).find("\nTrans 42\n"), std::string::npos)
        << read_file(player_file(LYC_WEREWOLF.name));

    alex = come_back(LYC_WEREWOLF);
    boris->drain(300);
    // Back in a wolf's body, "morph" alone turns him into himself: the
    // same steps the other way.
    alex->say("morph");
    LycReader back(*alex);
    for (const char* step : {LYC_STARTS, "У тебя облезает шерсть.", "У тебя появляются руки.",
                             "У тебя укорачивается хвост, а потом и вовсе исчезает.", "У тебя пропадают когти.",
                             "У тебя пропадают клыки.", "У тебя исчезают две ноги.",
                             "Ты возвращаешься в нормальный вид."})
        ASSERT_TRUE(back.next(step));
    // The room sees a wolf change until he is himself again.
    LycReader returned(*boris);
    for (const char* step : {"У волка облезает шерсть.", "Оборотень окончательно превращается в Алекса."})
        EXPECT_TRUE(returned.next(step));

    expect_said(command(*alex, "morph"), "Ты уже находишься в нормальном обличье.");
    alex->say("quit");
    alex->expect_closed();
    EXPECT_FALSE(saved_in_form());
}

// A second "morph" in the middle of a change ends it: he stays himself,
// and the room sees him stop.
TEST_F(FormsOverTcp, ASecondMorphBreaksTheChangeOff)
{
    auto boris = come_back(LYC_NEWCOMER);
    auto alex = come_back(LYC_WEREWOLF);
    boris->drain(300);

    alex->say("morph wolf");
    LycReader own(*alex);
    ASSERT_TRUE(own.next(LYC_STARTS));
    alex->say("morph wolf");
    ASSERT_TRUE(own.next(LYC_ABORTED));
    EXPECT_FALSE(own.came("Ты окончательно превращаешься"));
    LycReader watched(*boris);
    EXPECT_TRUE(watched.next("Алекс прекратил превращение."));

    // No change goes on: no step comes any more, and he is in his body.
    alex->drain(1500);
    expect_said(command(*alex, "morph"), "Ты уже находишься в нормальном обличье.");
    alex->say("quit");
    alex->expect_closed();
    EXPECT_FALSE(saved_in_form());
}

// Whoever is no lycanthrope cannot change, nor read a form's card.
TEST_F(FormsOverTcp, ANewcomerIsNoLycanthrope)
{
    auto boris = come_back(LYC_NEWCOMER);
    for (const char* line : {"morph wolf", "morph info wolf", "morph info", "morph", "обернуться волк"})
        expect_said(command(*boris, line), LYC_NOT_ONE);
}

} // namespace
