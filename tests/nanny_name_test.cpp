// Logging in up to the password: the service front end, the greeting, the
// code page, the character's name and the ban decision.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "ban.h"
#include "codepage.h"
#include "comm.h"
#include "login.h"
#include "mem.h"
#include "memory/clsmanager.h"
#include "mudstate.h"
#include "nanny.h"
#include "newolc.h"
#include "paths.h"
#include "russian.h"
#include "save.h"
#include "support/fake_sockets.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/login_dialogue.h"
#include "support/test_environment.h"

namespace fs = std::filesystem;

namespace {

// Plain ASCII, with Latin letters and digits shaped like the Russian ones, so the menu looks the
// same before any code page is chosen. It opens with a line break and is compared byte for byte.
const std::string MENU = "\r\nBbI6EPuTE HOMEP KOgupoBKu (EC(lu COMHEBAETECb, BBEguTE CuMBO(l '?'): "
                         "\r\n1. KOI-8      2. Windows(ZMud)    3. DOS(866)        "
                         "\r\n4. Translit   5. Windows(JMC)     6. ISO8859-5       "
                         "\r\n7. Mac        8. Windows(ZMud6)   9. Windows(MUSH)   "
                         "\r\n10. UTF8      "
                         "\r\n";
// Kept apart from MENU because the answer to a question mark ends in this prompt without the menu.
const std::string NANNY_CODEPAGE_PROMPT = "Codepage: ";
const std::string NO_SUCH_CHARACTER = "Нет такого персонажа.\r\n\r\n";
const std::string BAD_NAME = "Некорректное имя.\r\n\r\n";
// What a cp1251 client reads: byte 255 ("я") cannot pass as itself.
std::string in_plain_page(const std::string& text)
{
    // Row 1 of the table is what a player gets by answering "2". Expected Russian text has to pass
    // through the same conversion as the real output before the two are compared.
    return convert_output_text(codepage_table[1], text);
}

// There is no "я" in this text, so the address test can compare it without in_plain_page. Wording
// that brings that letter in would need the conversion.
const std::string REFUSED = "Сработала защита: сервер запретил вход данным персонажем с данного адреса.\r\n";

class NannyNameTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Zero flags and no test server mean that character creation is open. Tests that close it
        // set these globals before they build a LoginDialogue, because the greeting is already
        // sent by the time the constructor returns.
        mud_state = 0;
        mud.test_server = false;
        help_greeting = ".Hello, traveller!\r\n";
    }
    void TearDown() override
    {
        // Each call has to take the head off the global list, or the loop would not end. The same
        // holds for the bans below, which would otherwise still apply to the next test.
        while (descriptor_list)
            close_descriptor(descriptor_list);
        while (ban_list)
            ban_remove(ban_list);
        mud_state = 0;
        mud.test_server = false;
        help_greeting = "";
        FF_ALLOCATOR::instance().garbage_collector();
    }

    // The pattern is a regular expression, so callers escape the dots of an address. The rule goes
    // in at the head of ban_list, which makes the newest rule the first; TearDown takes it off
    // again with ban_remove.
    void add_ban(const char* pattern, int64_t target)
    {
        auto* rule = new BAN_DATA(pattern);
        rule->target = target;
        rule->level = 110;
        rule->next = ban_list;
        ban_list = rule;
    }

    FakeSockets fake;
};

TEST_F(NannyNameTest, TheGameGreetsWithTheCodePageMenu)
{
    LoginDialogue dialogue(fake);
    const std::string sent = dialogue.take();
    // The help entry's first character only protects its leading blanks.
    EXPECT_NE(std::string::npos, sent.find("Hello, traveller!\r\n" + MENU + NANNY_CODEPAGE_PROMPT)) << sent;
    EXPECT_EQ(std::string::npos, sent.find(".Hello"));
    // The prompt must be the very last thing sent. It is 10 characters long, so in 500 bytes of
    // output its last occurrence has to start at 490.
    EXPECT_EQ(sent.size() - NANNY_CODEPAGE_PROMPT.size(), sent.rfind(NANNY_CODEPAGE_PROMPT));
    EXPECT_TRUE(dialogue.at(&NannyObj::GET_CODEPAGE));
    EXPECT_EQ(LOGIN_STATUS_LOGIN, dialogue.nanny()->login_status());
}

struct CodepageCase {
    const char* label;
    const char* line;
    int row; // chosen row, 0-based; -1 none
    // Expected in front of the redisplayed menu, and read only when row is -1. A blank line has an
    // empty message: the menu returns without a complaint.
    const char* message;
};

// Lets a failing case print its label instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const CodepageCase& c)
{
    return out << c.label;
}

class CodepageChoice : public NannyNameTest, public testing::WithParamInterface<CodepageCase> {};

TEST_P(CodepageChoice, ANumberPicksARowAndAnythingElseShowsTheMenu)
{
    const CodepageCase& c = GetParam();
    LoginDialogue dialogue(fake);
    // Drops the greeting, so that the answer below holds only the reply to the typed line.
    dialogue.take();
    const std::string answer = dialogue.type(c.line);
    if (c.row >= 0) {
        EXPECT_EQ(&codepage_table[c.row], dialogue.connection()->codepage);
        EXPECT_TRUE(dialogue.at(&NannyObj::GET_NAME));
        // Position 0 means that the reply starts with the echoed line end and then the prompt,
        // already converted by the row just picked. For "3 please" that is codepage_table[2]. Only
        // the opening words are compared, because the rest of the prompt differs between code
        // pages.
        EXPECT_EQ(0u, answer.find("\r\n" + convert_output_text(codepage_table[c.row], "Введите имя")));
    } else {
        // A line that picks nothing leaves the connection on row 0, the page it started with.
        EXPECT_EQ(&codepage_table[0], dialogue.connection()->codepage);
        EXPECT_TRUE(dialogue.at(&NannyObj::GET_CODEPAGE));
        EXPECT_EQ("\r\n" + std::string(c.message) + MENU + NANNY_CODEPAGE_PROMPT, answer);
    }
}

// The rows sit on the edges of the range: "10" is the last row and "11" is one past it. Digits are
// read up to the first other character, and "04" counts as 4, which is row 3. "4294967297" is 2^32
// + 1 and would turn into a valid 1 if it were cut to 32 bits, so it has to be refused at its full
// size.
const CodepageCase CODEPAGE_CASES[] = {
    {"first", "1", 0, ""},
    {"plain", "2", 1, ""},
    {"last", "10", 9, ""},
    {"digits_then_text", "3 please", 2, ""},
    {"leading_zero", "04", 3, ""},
    {"empty", "", -1, ""},
    {"zero", "0", -1, "Invalid codepage, try again.\r\n"},
    {"eleven", "11", -1, "Invalid codepage, try again.\r\n"},
    {"word", "abc", -1, "Invalid codepage, try again.\r\n"},
    {"negative", "-1", -1, "Invalid codepage, try again.\r\n"},
    {"huge", "4294967297", -1, "Invalid codepage, try again.\r\n"},
};

// The label becomes part of the test's name, so labels must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, CodepageChoice, testing::ValuesIn(CODEPAGE_CASES),
                         [](const testing::TestParamInfo<CodepageCase>& info) { return std::string(info.param.label); });

TEST_F(NannyNameTest, AQuestionMarkShowsTheTestTextInEveryCodePage)
{
    LoginDialogue dialogue(fake);
    dialogue.take();
    std::string expected = "\r\n";
    // n is the number the player would type, and its row is n - 1. Each block is converted by its
    // own row, so the block that reads correctly on the client's screen names the number to answer
    // with.
    for (int n = 1; n <= CODEPAGE_COUNT; ++n)
        expected += convert_output_text(codepage_table[n - 1],
                                        "Если Вы видите здесь слова 'ФАНТАЗИЯ' и 'фантазия',\r\n"
                                        "написанные без ошибок, то введите сейчас цифру '" +
                                            std::to_string(n) +
                                            "'\r\n__________________________________________________\r\n");
    expected += NANNY_CODEPAGE_PROMPT;
    // Only the leading question mark counts; the word after it changes nothing.
    EXPECT_EQ(expected, dialogue.type("?what"));
    // The sample is only a preview: the connection keeps row 0 and is still asked for a code page.
    EXPECT_EQ(&codepage_table[0], dialogue.connection()->codepage);
    EXPECT_TRUE(dialogue.at(&NannyObj::GET_CODEPAGE));
}

struct PromptCase {
    const char* label;
    int row;
    bool test_server;
    int64_t state;
    const char* prompt;
};

std::ostream& operator<<(std::ostream& out, const PromptCase& c)
{
    return out << c.label;
}

class NamePrompt : public NannyNameTest, public testing::WithParamInterface<PromptCase> {};

// Two things shape the prompt. A test server or MUD_NEWBIELOCK removes the whole parenthesis about
// new characters, and the translit row keeps the parenthesis but offers only the Latin word.
TEST_P(NamePrompt, OffersCreationOnlyWhereItIsOpenAndInLettersTheClientHas)
{
    const PromptCase& c = GetParam();
    mud.test_server = c.test_server;
    mud_state = c.state;
    LoginDialogue dialogue(fake);
    dialogue.take();
    // The typed number is one more than the row: row 9 is chosen by "10". The whole expected
    // prompt, colour codes included, goes through the conversion of that row.
    EXPECT_EQ("\r\n" + convert_output_text(codepage_table[c.row], c.prompt),
              dialogue.type(std::to_string(c.row + 1)));
}

// The colour codes come out as the bright white and grey of a client
// without a character.
const PromptCase PROMPT_CASES[] = {
    {"cyrillic", 1, false, 0,
     "Введите имя Вашего персонажа (\"\x1b[1;37mcreate\x1b[0;37m\" или \"\x1b[1;37mсоздать\x1b[0;37m\" "
     "для создания нового): "},
    {"utf8", 9, false, 0,
     "Введите имя Вашего персонажа (\"\x1b[1;37mcreate\x1b[0;37m\" или \"\x1b[1;37mсоздать\x1b[0;37m\" "
     "для создания нового): "},
    {"translit", 3, false, 0,
     "Введите имя Вашего персонажа (\"\x1b[1;37mcreate\x1b[0;37m\" для создания нового): "},
    {"test_server", 1, true, 0, "Введите имя Вашего персонажа: "},
    {"newbielock", 1, false, MUD_NEWBIELOCK, "Введите имя Вашего персонажа: "},
    {"translit_newbielock", 3, false, MUD_NEWBIELOCK, "Введите имя Вашего персонажа: "},
};

INSTANTIATE_TEST_SUITE_P(Settings, NamePrompt, testing::ValuesIn(PROMPT_CASES),
                         [](const testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.label); });

TEST_F(NannyNameTest, NewCharacterWordsLeadToTheAccountQuestion)
{
    // Letter case does not matter in either alphabet. Every word gets a fresh connection, because
    // an accepted word moves the machine on from GET_NAME.
    for (const char* word : {"create", "Create", "CREATE", "new", "NeW", "создать", "СОЗДАТЬ", "Новый"}) {
        LoginDialogue dialogue(fake);
        dialogue.use_plain_codepage();
        dialogue.go_to(&NannyObj::GET_NAME);
        dialogue.take();
        dialogue.type(word);
        EXPECT_TRUE(dialogue.at(&NannyObj::GET_MULTIS)) << word;
        // The account question comes before any character exists, so the connection must still
        // have none.
        EXPECT_EQ(nullptr, dialogue.connection()->character) << word;
    }
}

TEST_F(NannyNameTest, ClosedCreationRefusesNewCharactersAndCloses)
{
    // The second row sets both conditions and expects the testers' message, which fixes the order
    // of the two checks. The newbielock text begins with its own line break, so a blank line
    // follows the echoed line end.
    const struct {
        const char* label;
        bool test_server;
        int64_t state;
        const char* answer;
    } cases[] = {
        {"test server", true, 0, "Извините, но тестовый сервер открыт только для тестеров.\r\n"},
        {"test server wins", true, MUD_NEWBIELOCK, "Извините, но тестовый сервер открыт только для тестеров.\r\n"},
        {"newbielock", false, MUD_NEWBIELOCK,
         "\r\nВ данный момент появление новых игровых персонажей приостановлено.\r\n"
         "Пожалуйста, попробуйте через 10-15 минут.\r\n"},
    };
    for (const auto& c : cases) {
        mud.test_server = c.test_server;
        mud_state = c.state;
        LoginDialogue dialogue(fake);
        dialogue.use_plain_codepage();
        dialogue.go_to(&NannyObj::GET_NAME);
        dialogue.take();
        EXPECT_EQ("\r\n" + in_plain_page(c.answer), dialogue.type("create")) << c.label;
        EXPECT_TRUE(dialogue.closed()) << c.label;
    }
}

TEST_F(NannyNameTest, ADashGoesBackToTheMenuOnlyOnTheGamePort)
{
    LoginDialogue game(fake);
    game.type("2");
    // The reply is the menu and its prompt alone; the greeting is not sent a second time.
    EXPECT_EQ("\r\n" + MENU + NANNY_CODEPAGE_PROMPT, game.type("-"));
    EXPECT_TRUE(game.at(&NannyObj::GET_CODEPAGE));

    // Through the front end there is no code page dialogue to go back to:
    // the dash is a name, and no name.
    LoginDialogue service(fake, "127.0.0.1", PORT_SERVICE);
    service.type("10.4.4.4");
    // This has to follow the address line, because accepting an address puts the connection back
    // on row 0.
    service.use_plain_codepage();
    service.type("-");
    EXPECT_TRUE(service.at(&NannyObj::GET_NAME));
    EXPECT_EQ(nullptr, service.connection()->character);
}

TEST_F(NannyNameTest, TheFrontEndNamesTheClientsAddressFirst)
{
    LoginDialogue service(fake, "127.0.0.1", PORT_SERVICE);
    // The session token is the last thing the front end is sent, and the machine then waits in
    // SERVICE for the client's address.
    EXPECT_TRUE(service.take().ends_with(service.connection()->session_token));
    EXPECT_TRUE(service.at(&NannyObj::SERVICE));

    // Starts from a row other than 0, so that the check below proves a reset and not merely an
    // untouched default.
    service.connection()->codepage = &codepage_table[9];
    const std::string answer = service.type("10.20.30.40");
    EXPECT_STREQ("10.20.30.40", service.connection()->ip);
    EXPECT_EQ(&codepage_table[0], service.connection()->codepage);
    EXPECT_TRUE(service.at(&NannyObj::GET_NAME));
    // No code page menu: the front end speaks for the client.
    EXPECT_EQ("\r\nHello, traveller!\r\n\r\n" +
                  convert_output_text(codepage_table[0], "Введите имя Вашего персонажа (\"\x1b[1;37mcreate\x1b[0;37m\" "
                                                         "или \"\x1b[1;37mсоздать\x1b[0;37m\" для создания нового): "),
              answer);

    // Only a complete dotted address is accepted. These lines are blank, a host name, one number
    // short, out of range (400 is above 255), or an address with text after it, and each of them
    // closes the connection.
    for (const char* line : {"", "localhost", "10.20.30", "10.20.30.400", "10.20.30.40; rm"}) {
        LoginDialogue other(fake, "127.0.0.1", PORT_SERVICE);
        other.type(line);
        EXPECT_TRUE(other.closed()) << line;
    }
}

TEST_F(NannyNameTest, AConnectionOfAnUnknownKindIsClosedAtTheGreeting)
{
    LoginDialogue dialogue(fake);
    // The constructor has already greeted this connection as an ordinary one. The kind is changed
    // afterwards and the GREETING state entered again, with the log captured from just before that
    // step.
    dialogue.connection()->port_kind = PORT_COMMAND;
    LogCapture log;
    dialogue.go_to(&NannyObj::GREETING);
    EXPECT_TRUE(dialogue.closed());
    EXPECT_NE(std::string::npos, log.text().find("WTF?"));
}

TEST_F(NannyNameTest, AConnectionWithoutAHostNameIsLoggedOnItsWayIn)
{
    LoginDialogue named(fake, "10.6.6.6");
    named.go_to(&NannyObj::GET_NAME);
    LogCapture quiet;
    named.type("create");
    EXPECT_EQ(std::string::npos, quiet.text().find("@10.6.6.6"));

    LoginDialogue nameless(fake, "10.7.7.7");
    replace_string(nameless.connection()->host, "");
    nameless.go_to(&NannyObj::GET_NAME);
    LogCapture log;
    nameless.type("create");
    EXPECT_NE(std::string::npos, log.text().find("create@10.7.7.7"));
    EXPECT_TRUE(nameless.at(&NannyObj::GET_MULTIS));
}

TEST_F(NannyNameTest, BansKeepOutEveryoneOrOnlyNewCharacters)
{
    // The two rules match different addresses, so each case below meets at most one of them.
    add_ban("10\\.3\\.3\\.3", BAN_ALL);
    add_ban("10\\.5\\.5\\.5", BAN_NEWBIE);
    const struct {
        const char* label;
        const char* address;
        bool existing;
        const char* answer; // "" when it goes on
    } cases[] = {
        {"banned new", "10.3.3.3", false, "Вы забанены.\r\n"},
        {"banned existing", "10.3.3.3", true, "Вы забанены.\r\n"},
        {"no newbies, new", "10.5.5.5", false, "\r\nВам запрещено создавать новых персонажей.\r\n"},
        {"no newbies, existing", "10.5.5.5", true, ""},
        {"elsewhere, new", "10.9.9.9", false, ""},
        {"elsewhere, existing", "10.9.9.9", true, ""},
    };
    for (const auto& c : cases) {
        LoginDialogue dialogue(fake, c.address);
        dialogue.use_plain_codepage();
        if (c.existing) {
            // A character on the connection is what makes CHECK treat the login as an existing
            // one; without it the player counts as new.
            ASSERT_NE(nullptr, create_player_char("Boris", dialogue.connection()));
        }
        dialogue.go_to(&NannyObj::CHECK);
        const std::string answer = dialogue.take();
        if (c.answer[0]) {
            // Nothing was taken before this, so the output still begins with the greeting and only
            // its end can be compared.
            EXPECT_TRUE(answer.ends_with(in_plain_page(c.answer))) << c.label << ": " << answer;
            EXPECT_TRUE(dialogue.closed()) << c.label;
        } else if (c.existing) {
            // With no ban in the way, CHECK leads an existing character to its password and a new
            // player to the account question.
            EXPECT_TRUE(dialogue.at(&NannyObj::GET_OLD_PASSWORD)) << c.label;
        } else {
            EXPECT_TRUE(dialogue.at(&NannyObj::GET_MULTIS)) << c.label;
        }
    }
}

// ---------------------------------------------------------------------------
// Names of existing characters

class ExistingCharacter : public NannyNameTest {
protected:
    ExistingCharacter() : players_(scratch_directory() / "player"), accounts_(scratch_directory() / "ipsec")
    {
        fs::create_directories(players_);
        fs::create_directories(scratch_directory() / "russian");
    }
    // Runs after TearDown, so the connections are closed before the files go. Removing a file that
    // a test never made is not an error.
    ~ExistingCharacter() override
    {
        fs::remove(players_ / "Borislav");
        fs::remove(accounts_ / "Borislav.ips");
        rus_delete("Борислав");
    }

    // Borislav's player file and account; the account allows only the
    // addresses from..to when they are given.
    void make_borislav(const char* from = nullptr, const char* to = nullptr)
    {
        LOGIN_DATA account;
        account.name = "Borislav";
        account.id = 41;
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // and its own checks fail too.
        ASSERT_TRUE(account.set_password("Secret77"));
        // Both ends are read as soon as from is given, so to must come with it. Only the first of
        // the account's ranges is filled.
        if (from) {
            account.min_ip[0] = parse_ip_address(from);
            account.max_ip[0] = parse_ip_address(to);
        }
        ASSERT_TRUE(account.save());
        std::string file = "#PLAYER\nName Borislav~\nLogin Borislav~\nDesc x~\n";
        // Pads the file to exactly 512 bytes. The filler comes after the Desc line, so the lines
        // above it stay whole.
        file.resize(512, 'x');
        write_file(players_ / "Borislav", file);
        // Ties the Russian spelling to the Latin name of the player file, which is how "Борислав"
        // finds Borislav.
        ASSERT_TRUE(write_name_file(rus_name_path("Борислав"), "Borislav"));
    }

    fs::path players_;
    fs::path accounts_;
};

TEST_F(ExistingCharacter, IsFoundByEitherNameAndTakesItsAccount)
{
    make_borislav();
    for (const char* typed : {"borislav", "BORISLAV", "Борислав", "бориСЛАВ"}) {
        LoginDialogue dialogue(fake, "10.8.8.8");
        dialogue.use_plain_codepage();
        dialogue.go_to(&NannyObj::GET_NAME);
        dialogue.type(typed);
        CHAR_DATA* ch = dialogue.connection()->character;
        ASSERT_NE(nullptr, ch) << typed;
        EXPECT_STREQ("Borislav", ch->name) << typed;
        EXPECT_EQ(dialogue.connection(), ch->desc) << typed;
        EXPECT_STREQ("Borislav", ch->pcdata->login.name.c_str()) << typed;
        // Proves that the saved account was really loaded, not just its name filled in.
        EXPECT_TRUE(ch->pcdata->login.check_password("Secret77")) << typed;
        EXPECT_TRUE(dialogue.at(&NannyObj::GET_OLD_PASSWORD)) << typed;
    }
}

TEST_F(ExistingCharacter, UnknownAndBadNamesAreAskedForAgain)
{
    make_borislav();
    // Stops at the parenthesis because colour codes follow it. It contains "я", so it has to be
    // converted along with the message in front of it.
    const std::string prompt = "Введите имя Вашего персонажа (";
    // The first three names are well formed but belong to nobody. The others are refused for their
    // form: two letters, nothing at all, a path, and a mix of two alphabets. The path ends in the
    // name of a character that exists, yet the answer is still a bad name.
    const struct {
        const char* typed;
        std::string message;
    } cases[] = {
        {"Nobody", NO_SUCH_CHARACTER},
        {"cre", NO_SUCH_CHARACTER}, // only whole words ask for a new character
        {"Никто", NO_SUCH_CHARACTER},
        {"Bo", BAD_NAME},
        {"", BAD_NAME},
        {"../Borislav", BAD_NAME},
        {"Борislav", BAD_NAME},
    };
    // One connection serves every row, so each refusal must leave it ready for the next name.
    LoginDialogue dialogue(fake);
    dialogue.use_plain_codepage();
    dialogue.go_to(&NannyObj::GET_NAME);
    for (const auto& c : cases) {
        const std::string answer = dialogue.type(c.typed);
        EXPECT_EQ(0u, answer.find("\r\n" + in_plain_page(c.message + prompt))) << c.typed << ": " << answer;
        EXPECT_TRUE(dialogue.at(&NannyObj::GET_NAME)) << c.typed;
        EXPECT_EQ(nullptr, dialogue.connection()->character) << c.typed;
    }
}

TEST_F(ExistingCharacter, AnAddressOutsideTheAccountsRulesIsRefused)
{
    make_borislav("10.1.0.0", "10.1.255.255");
    LoginDialogue inside(fake, "10.1.2.3");
    inside.use_plain_codepage();
    inside.go_to(&NannyObj::GET_NAME);
    inside.type("Borislav");
    EXPECT_TRUE(inside.at(&NannyObj::GET_OLD_PASSWORD));

    LoginDialogue outside(fake, "10.2.2.3");
    outside.use_plain_codepage();
    outside.go_to(&NannyObj::GET_NAME);
    LogCapture log;
    const std::string answer = outside.type("Borislav");
    // The refusal follows the echoed line end directly, so no password question is sent before it.
    EXPECT_EQ(0u, answer.find("\r\n" + REFUSED)) << answer;
    EXPECT_TRUE(outside.closed());
    EXPECT_NE(std::string::npos, log.text().find("IP security RANGE defence at NANNY_GET_NAME for Borislav"));
}

} // namespace
