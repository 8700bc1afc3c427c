// The login state machine's shared machinery.
#include <gtest/gtest.h>

#include <stdexcept>

#include "comm.h"
#include "mem.h"
#include "nanny.h"
#include "support/fake_sockets.h"
#include "support/log_capture.h"
#include "support/login_dialogue.h"

namespace {

// A state that counts its prompts and records the lines it is given.
struct ProbeState : NannyObj::State {
    int prompts = 0;
    // Differs from an empty string, so a blank line that was handled can be told from no line at
    // all.
    std::string last_line = "(none)";
    bool retire_on_input = false;
    void enter(NannyObj& n) override
    {
        ++prompts;
        write_to_buffer(n.connection, "probe> ", 0);
    }
    void handle(NannyObj& n) override
    {
        last_line = n.line;
        if (retire_on_input) {
            n.retire();
            // The machine must stay usable until its operation returns.
            last_line += n.line ? "+alive" : "";
            return;
        }
        // Setting the same state again runs enter once more, which is what repeats the prompt.
        n.set_state(this);
    }
};

class NannyTest : public testing::Test {
protected:
    void TearDown() override
    {
        while (descriptor_list)
            close_descriptor(descriptor_list);
        FF_ALLOCATOR::instance().garbage_collector();
    }
    FakeSockets fake;
};

TEST_F(NannyTest, BlankLinesArriveEmptyAndEveryLineEchoesItsEnd)
{
    LoginDialogue dialogue(fake);
    dialogue.use_plain_codepage();
    ProbeState probe;
    dialogue.nanny()->set_state(&probe);
    // set_state enters the new state at once, before any input arrives.
    EXPECT_EQ(1, probe.prompts);
    dialogue.take();

    EXPECT_EQ("\r\nprobe> ", dialogue.type(" \t  "));
    EXPECT_EQ("", probe.last_line);
    EXPECT_EQ(2, probe.prompts) << "staying repeats the prompt once";
    dialogue.type("  look north ");
    // Blanks in front of the line are dropped, but the one behind it stays.
    EXPECT_EQ("look north ", probe.last_line);
    // The probe is declared after the dialogue and so is destroyed first. Detaching it keeps the
    // machine from holding a pointer to a dead state while the connection closes.
    dialogue.nanny()->set_state(nullptr);
}

TEST_F(NannyTest, ACommandPortConnectionGetsNoMachine)
{
    LoginDialogue dialogue(fake);
    DESCRIPTOR_DATA* d = dialogue.connection();
    d->port_kind = PORT_COMMAND;
    LogCapture log;
    EXPECT_THROW(create_login_nanny(d), std::logic_error);
    EXPECT_NE(std::string::npos,
              log.text().find("invalid state, create_login_nanny should not be called for command handler socket"));
    // Puts the real kind back before the connection is closed.
    d->port_kind = PORT_GAME;
}

TEST_F(NannyTest, ARetiredMachineLivesUntilItsOperationReturns)
{
    LoginDialogue dialogue(fake);
    ProbeState probe;
    probe.retire_on_input = true;
    dialogue.nanny()->set_state(&probe);
    NannyObj* machine = dialogue.nanny();
    // The machine is called directly, so the line handled is whatever the connection's command
    // buffer holds; only "+alive" shows, because that line is empty.
    machine->handle_input(dialogue.connection()->command);
    EXPECT_EQ("+alive", probe.last_line);
    EXPECT_EQ(nullptr, dialogue.connection()->nanny) << "destroyed once its operation returned";
}

TEST_F(NannyTest, SessionTokensAreMadeOnceAndDifferBetweenConnections)
{
    LoginDialogue first(fake), second(fake);
    const std::string token = first.nanny()->session_token();
    // Asking twice gives the same token, since the first call makes it and later ones return it.
    EXPECT_EQ(token, first.nanny()->session_token());
    EXPECT_NE(token, second.nanny()->session_token());
    EXPECT_NE(std::string::npos, token.find('_'));
}

} // namespace
