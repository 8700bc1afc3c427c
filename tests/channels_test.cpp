// Channels: who receives which line on each kind of channel, the sender's
// refusals and switches, the announcement filter, the advice line and the
// helper list.
#include "channels.h"

#include "comm.h"
#include "handlers.h"
#include "mem.h"
#include "mudstate.h"
#include "newolc_sidetables.h"
#include "tables.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

constexpr int64_t VETERAN_SECONDS = 400 * 3600;

// Ivan (the sender) and Petr (the receiver) in the square, on playing
// connections; both have played long enough not to be newcomers.
class ChannelsTest : public testing::Test {
public:
    ChannelsTest() : saved_state_(mud_state)
    {
        mud_state &= ~MUD_OUTPUTLOCK;
        ivan = w.ivan;
        // The name is a stem followed by its six case endings: Петр, Петра, Петру, Петра, Петром,
        // Петре.
        petr = w.add_player("Petr", "Пет|р|ра|ру|ра|ром|ре", 1, 10, w.square);
        for (CHAR_DATA* ch : {ivan, petr}) {
            ch->pcdata->played = VETERAN_SECONDS;
            // Announcements sent with ANNOUNCE_FILTER reach Petr just while he has this bit, as
            // the filter test shows.
            ch->act |= SHOW_PLAYERS;
            cap.attach_playing(ch);
        }
        // Maria's output is caught too, but unlike the two above she is not on a playing
        // connection, so channel lines must pass her by.
        cap.attach(w.maria);
    }
    // Runs before the members are destroyed, so the characters still exist when their penalties
    // are lifted. The helper list and mud_state are global and would leak into the next test.
    ~ChannelsTest() override
    {
        lift_penalties(ivan);
        lift_penalties(petr);
        helper_names().clear();
        mud_state = saved_state_;
    }

    // Commands take a writable char*, so they get a private copy of the argument. Their bool
    // result is dropped: the tests judge by the captured text.
    void run(bool (*command)(CHAR_DATA*, char*), CHAR_DATA* ch, const std::string& argument)
    {
        std::string text = argument;
        command(ch, text.data());
    }
    void move(CHAR_DATA* ch, ROOM_INDEX_DATA* room)
    {
        ch->remove_from_room(false);
        ch->put_in_room(room, false);
    }

    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* ivan = nullptr;
    CHAR_DATA* petr = nullptr;

private:
    int64_t saved_state_;
};

struct DeliveryCase {
    const char* name;
    std::function<void(ChannelsTest&)> scene;
    bool (*command)(CHAR_DATA*, char*);
    std::string sender_reads;
    std::string receiver_reads;
};

// googletest prints a parameter through this operator, so a failure shows the case's name instead
// of raw bytes.
std::ostream& operator<<(std::ostream& out, const DeliveryCase& c)
{
    return out << c.name;
}

void make_immortal(CHAR_DATA* ch)
{
    ch->level = 105;
}

void make_newbie(CHAR_DATA* ch)
{
    ch->pcdata->played = 0;
}


// Ivan sends the same text in each row, and the colour code {W in it is gone from the expected
// lines. The market is in the square's area and the glade is not, so moving Petr parts gossip,
// which crosses areas, from yell, which does not. A sender reads his own line even when it reaches
// nobody.
const DeliveryCase delivery_cases[] = {
    {"gossip", [](ChannelsTest&) {}, do_gossip, "# Ты болтаешь 'всем привет'\r\n", "# Человек Иван болтает 'всем привет'\r\n"},
    {"gossip to the quiet", [](ChannelsTest& t) { t.petr->comm |= COMM_QUIET; }, do_gossip,
     "# Ты болтаешь 'всем привет'\r\n", ""},
    {"gossip to who muted it", [](ChannelsTest& t) { t.petr->comm |= 0x10; }, do_gossip,
     "# Ты болтаешь 'всем привет'\r\n", ""},
    {"gossip to another area", [](ChannelsTest& t) { t.move(t.petr, t.w.glade); }, do_gossip,
     "# Ты болтаешь 'всем привет'\r\n", "# Человек Иван болтает 'всем привет'\r\n"},
    {"yell", [](ChannelsTest& t) { t.move(t.petr, t.w.market); }, do_yell, "# Ты кричишь 'всем привет'\r\n",
     "# Человек Иван кричит 'всем привет'\r\n"},
    {"yell to another area", [](ChannelsTest& t) { t.move(t.petr, t.w.glade); }, do_yell,
     "# Ты кричишь 'всем привет'\r\n", ""},
    {"yell to a sleeper", [](ChannelsTest& t) { t.petr->position = POS_SLEEPING; }, do_yell,
     "# Ты кричишь 'всем привет'\r\n", ""},
    {"clan talk to another clan", [](ChannelsTest& t) { t.ivan->pcdata->clan = t.w.clan; }, do_clantalk,
     "# Ты говоришь клану 'всем привет'\r\n", ""},
    {"clan talk without a clan", [](ChannelsTest&) {}, do_clantalk, "Нет такого канала.\r\n", ""},
    {"immtalk between immortals",
     [](ChannelsTest& t) {
         make_immortal(t.ivan);
         make_immortal(t.petr);
     },
     do_immtalk, "# [Иван]: всем привет\r\n", "# [Иван]: всем привет\r\n"},
    {"immtalk to a mortal", [](ChannelsTest& t) { make_immortal(t.ivan); }, do_immtalk,
     "# [Иван]: всем привет\r\n", ""},
    {"newbie between newcomers",
     [](ChannelsTest& t) {
         make_newbie(t.ivan);
         make_newbie(t.petr);
     },
     do_newbie, "# [newbie] Иван: всем привет\r\n", "# [newbie] Иван: всем привет\r\n"},
    {"newbie to a veteran", [](ChannelsTest& t) { make_newbie(t.ivan); }, do_newbie,
     "# [newbie] Иван: всем привет\r\n", ""},
    {"newbie to an immortal",
     [](ChannelsTest& t) {
         // An immortal hears newcomers without being one. He also gets a language tag, [RUS],
         // taken from the sender's CONFIG_RUSCMD.
         make_newbie(t.ivan);
         make_immortal(t.petr);
     },
     do_newbie, "# [newbie] Иван: всем привет\r\n", "# [newbie] [RUS] Иван: всем привет\r\n"},
    {"newbie to a helper",
     [](ChannelsTest& t) {
         make_newbie(t.ivan);
         // Clearing this turns the tag into [ENG] and puts Ivan's name in Latin letters in his own
         // line; Petr, whose setting is untouched, still reads it in Russian.
         t.ivan->pcdata->config &= ~CONFIG_RUSCMD;
         t.petr->comm |= COMM_HELPER;
     },
     do_newbie, "# [newbie] Ivan: всем привет\r\n", "# [newbie] [ENG] Иван: всем привет\r\n"},
    {"newbie from a helper",
     [](ChannelsTest& t) {
         t.ivan->comm |= COMM_HELPER;
         make_newbie(t.petr);
     },
     do_newbie, "# [newbie] [Помощник] Иван: всем привет\r\n", "# [newbie] [Помощник] Иван: всем привет\r\n"},
    {"newbie from an immortal",
     [](ChannelsTest& t) {
         make_immortal(t.ivan);
         make_newbie(t.petr);
     },
     do_newbie, "# [newbie] [Immortal] Иван: всем привет\r\n", "# [newbie] [Бессмертный] Иван: всем привет\r\n"},
    {"newbie to a newcomer holding nonewbie",
     [](ChannelsTest& t) {
         make_newbie(t.ivan);
         make_newbie(t.petr);
         // But for this penalty the row equals "newbie between newcomers": it stops Petr from
         // hearing, and Ivan is told nothing of it.
         impose_penalty(t.petr, 11);
     },
     do_newbie, "# [newbie] Иван: всем привет\r\n", ""},
};

class ChannelDelivery : public ChannelsTest, public testing::WithParamInterface<DeliveryCase> {};

TEST_P(ChannelDelivery, EachReceiverReadsHisLine)
{
    const DeliveryCase& c = GetParam();
    c.scene(*this);
    run(c.command, ivan, "всем {Wпривет");
    EXPECT_EQ(cap.take(ivan), c.sender_reads);
    EXPECT_EQ(cap.take(petr), c.receiver_reads);
    EXPECT_EQ(cap.take(w.maria), "") << "no connection in the list, no channel";
}

INSTANTIATE_TEST_SUITE_P(Channels, ChannelDelivery, testing::ValuesIn(delivery_cases),
                         [](const testing::TestParamInfo<DeliveryCase>& info) {
                             // googletest allows just letters, digits and underscores in these
                             // names, so "gossip to the quiet" becomes gossip_to_the_quiet. Two
                             // case names must not become equal this way.
                             std::string name;
                             // isalnum is undefined for negative values, which a plain char may
                             // hold, hence the cast.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(ChannelsTest, ColourCodesStayOnlyWhereWanted)
{
    const CHANNEL_ROW& gossip = channel_table[0];
    const CHANNEL_ROW& quest = channel_table[17];
    // With the setting off, gossip loses its codes {W and {x, while the quest channel keeps them.
    // A dollar sign comes back doubled, "$n" as "$$n".
    petr->pcdata->config &= ~CONFIG_COLORCHANNELS;
    EXPECT_EQ(channel_text(petr, "{Wярко{x и $n", gossip), "ярко и $$n");
    EXPECT_EQ(channel_text(petr, "{Wярко", quest), "{Wярко");
    petr->pcdata->config |= CONFIG_COLORCHANNELS;
    EXPECT_EQ(channel_text(petr, "{Wярко", gossip), "{Wярко");
}

TEST_F(ChannelsTest, SenderRefusalsAndSwitches)
{
    struct Step {
        std::function<void()> scene;
        bool (*command)(CHAR_DATA*, char*);
        const char* argument;
        const char* reads;
    };
    // The steps run in order on one Ivan and build on each other. Gossip without text switches the
    // channel off, "go" finds it by prefix and switches it on and off again, and sending text to
    // the closed channel opens it. Level 4 is then too low until an entry in more_classes lifts
    // the limit, and from there the general penalty blocks gossip but leaves newbie open.
    const Step steps[] = {
        {[] {}, do_gossip, "", "Канал разговоров сейчас выключен.\r\n"},
        {[] {}, do_channels, "go", "Канал разговоров сейчас включён.\r\n"},
        {[] {}, do_channels, "go", "Канал разговоров сейчас выключен.\r\n"},
        {[] {}, do_gossip, "снова тут", "# Ты болтаешь 'снова тут'\r\n"},
        {[] {}, do_channels, "immtalk", "Нет такого канала.\r\n"},
        {[] {}, do_channels, "pray", "Канал общения с Бессмертными сейчас выключен.\r\n"},
        {[] {}, do_advice, "что-то", "Это не разговорный канал.\r\n"},
        {[this] { ivan->level = 4; }, do_gossip, "привет", "Ты ещё слишком мал для этого.\r\n"},
        {[this] { ivan->pcdata->more_classes.push_back(1); }, do_gossip, "привет", "# Ты болтаешь 'привет'\r\n"},
        {[this] { impose_penalty(ivan, 0); }, do_gossip, "привет", "Тебе запрещено общаться в общих каналах.\r\n"},
        {[this] { ivan->pcdata->played = 0; }, do_newbie, "вопрос", "# [newbie] Иван: вопрос\r\n"},
        {[this] { ivan->comm |= COMM_QUIET; }, do_newbie, "вопрос",
         "Для начала выключи состояние quiet, чтобы всё слышать.\r\n"},
        {[this] {
             ivan->comm &= ~COMM_QUIET;
             ivan->comm |= COMM_HELPER;
         },
         do_newbie, "", "Ты не можешь выключить этот канал.\r\n"},
    };
    for (const Step& s : steps) {
        s.scene();
        run(s.command, ivan, s.argument);
        EXPECT_EQ(cap.take(ivan), s.reads) << s.argument;
    }
    EXPECT_FALSE(ivan->comm & 0x10) << "sending switched gossip on";
    cap.take(petr);
}

TEST_F(ChannelsTest, ChannelsListsWhatThePlayerMayUse)
{
    ivan->comm |= 0x10;
    run(do_channels, ivan, "");
    const std::string list = cap.take(ivan);
    EXPECT_NE(list.find("болтать      ВЫКЛ Канал разговоров\r\n"), std::string::npos) << list;
    EXPECT_NE(list.find("цитировать   ВКЛ  Канал цитат\r\n"), std::string::npos) << list;
    EXPECT_EQ(list.find("Канал новичков"), std::string::npos) << "no newcomers' channel for a veteran";
    EXPECT_EQ(list.find("гбогам"), std::string::npos) << "no immortal channel for a mortal";
    EXPECT_NE(list.find("Количество строк в странице при листании: 24.\r\n"), std::string::npos);
}

struct AnnounceCase {
    const char* name;
    std::function<void(ChannelsTest&)> scene;
    int64_t filter;
    bool heard;
};

TEST_F(ChannelsTest, AnnouncementFilter)
{
    // The first row is heard; the other ANNOUNCE_FILTER rows each bring in one more condition to
    // test. The rows for helpers leave Petr in Ivan's room, since there the receiver's standing
    // decides and not the room.
    const AnnounceCase cases[] = {
        {"elsewhere, showing players", [](ChannelsTest& t) { t.move(t.petr, t.w.market); }, ANNOUNCE_FILTER, true},
        {"in the same room", [](ChannelsTest&) {}, ANNOUNCE_FILTER, false},
        {"not showing players",
         [](ChannelsTest& t) {
             // Petr leaves the room first, or the same-room rule alone would silence him and the
             // bit below would prove nothing.
             t.move(t.petr, t.w.market);
             t.petr->act &= ~SHOW_PLAYERS;
         },
         ANNOUNCE_FILTER, false},
        {"infonet muted",
         [](ChannelsTest& t) {
             t.move(t.petr, t.w.market);
             t.petr->comm |= COMM_NOINFONET;
         },
         ANNOUNCE_FILTER, false},
        {"the actor is immortal",
         [](ChannelsTest& t) {
             t.move(t.petr, t.w.market);
             make_immortal(t.ivan);
         },
         ANNOUNCE_FILTER, false},
        {"same clan, not showing the clan",
         [](ChannelsTest& t) {
             t.move(t.petr, t.w.market);
             // SHOW_PLAYERS does not cover a fellow clan member; for him SHOW_CLAN decides, as the
             // next row shows.
             t.ivan->pcdata->clan = t.petr->pcdata->clan = t.w.clan;
         },
         ANNOUNCE_FILTER, false},
        {"same clan, showing the clan",
         [](ChannelsTest& t) {
             t.move(t.petr, t.w.market);
             t.ivan->pcdata->clan = t.petr->pcdata->clan = t.w.clan;
             t.petr->act |= SHOW_CLAN;
         },
         ANNOUNCE_FILTER, true},
        {"helpers only, to a player", [](ChannelsTest&) {}, SHOW_HELPERS_ONLY, false},
        {"helpers only, to a helper", [](ChannelsTest& t) { t.petr->comm |= COMM_HELPER; }, SHOW_HELPERS_ONLY, true},
        {"helpers only, to an immortal", [](ChannelsTest& t) { make_immortal(t.petr); }, SHOW_HELPERS_ONLY, true},
    };
    for (const AnnounceCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.scene(*this);
        // $G picks the ending by the actor's sex, so "появил" gets "ся" for Ivan. The level range
        // 0 to MAX_LEVEL leaves the outcome to the filter.
        announcef(ivan, nullptr, POS_DEAD, 0, MAX_LEVEL, c.filter, 0, "{w$C-ri появил$Gось|ся|ась|| в нашем Мире.");
        EXPECT_EQ(cap.take(petr), c.heard ? "Человек Иван появился в нашем Мире.\r\n" : "");
        EXPECT_EQ(cap.take(ivan), "") << "the actor hears nothing";
        // One fixture serves the whole loop, so what the scenes change is undone here; a new row
        // that touches another field needs its own line.
        move(petr, w.square);
        petr->act = (petr->act | SHOW_PLAYERS) & ~SHOW_CLAN;
        petr->comm &= ~(COMM_NOINFONET | COMM_HELPER);
        petr->level = 10;
        ivan->level = 10;
        ivan->pcdata->clan = petr->pcdata->clan = nullptr;
    }
}

TEST_F(ChannelsTest, AnnouncementLevelsBindMortalsOnly)
{
    move(petr, w.market);
    // Petr, at level 10, is outside 20 to 30 and hears nothing. At 105 he is outside it too, but
    // the range does not hold back an immortal. The first letter is raised on the way, "новость"
    // to "Новость".
    announcef(nullptr, nullptr, POS_DEAD, 20, 30, SHOW_PLAYERS, 0, "новость");
    EXPECT_EQ(cap.take(petr), "");
    make_immortal(petr);
    announcef(nullptr, nullptr, POS_DEAD, 20, 30, SHOW_PLAYERS, 0, "новость");
    EXPECT_EQ(cap.take(petr), "Новость\r\n");
}

TEST_F(ChannelsTest, AdviceComesFromTheHelpAndNeverTwiceInARow)
{
    const int saved_last = advice_last_line;
    HELP_DATA* help = NEW_RECORD HELP_DATA;
    release_string(help->keyword);
    help->keyword = dup_string("'ADVICES LIST'");
    help->text = "Совет дня.\n";
    HELP_DATA* const saved_first = help_first;
    HELP_DATA* const saved_last_help = help_last;
    help->next = help_first;
    help_first = help;
    if (!help_last)
        help_last = help;
    // -1 matches no line, so the first line may be sent.
    advice_last_line = -1;

    ivan->comm |= COMM_NOADVISE;
    petr->comm |= COMM_NOADVISE;
    // With nobody listening the line is not used up: the next call still sends it.
    advice_update();
    EXPECT_EQ(cap.take(petr), "") << "nobody wants advice";

    petr->comm &= ~COMM_NOADVISE;
    advice_update();
    EXPECT_EQ(cap.take(petr), "СОВЕТ: Совет дня.\r\n");
    EXPECT_EQ(cap.take(ivan), "");
    advice_update();
    EXPECT_EQ(cap.take(petr), "") << "the same line is not sent twice in a row";

    // The record is unlinked before it is deleted, so that the global list does not point at freed
    // memory. The checks above are EXPECT, which carry on after a failure, so this cleanup is
    // reached.
    help_first = help->next;
    help->next = nullptr;
    help_last = saved_last_help;
    delete help;
    help_first = saved_first;
    help_last = saved_last_help;
    advice_last_line = saved_last;
}

} // namespace

namespace {

TEST(ChannelTable, RowsInTheirOrder)
{
    ASSERT_EQ(CHANNEL_COUNT, 18);
    EXPECT_STREQ(channel_table[0].name, "gossip");
    EXPECT_STREQ(channel_table[17].name, "questchannel");
    EXPECT_EQ(channel_table[3].rus_name[0], 'c') << "the question channel's Russian name begins with a Latin c";
    for (const CHANNEL_ROW& row : channel_table) {
        EXPECT_TRUE(row.title) << row.name;
        // A row marked CHANNEL_SWITCH_ONLY can be turned on and off but not spoken on: it has no
        // line for the sender, and the next check ties the receiver's line to it. Rows must have
        // both or neither.
        EXPECT_EQ(row.to_sender == nullptr, (row.flags & CHANNEL_SWITCH_ONLY) != 0) << row.name;
        EXPECT_EQ(row.to_receiver == nullptr, row.to_sender == nullptr) << row.name;
        EXPECT_NE(row.mute, 0) << row.name;
        EXPECT_TRUE(row.penalty >= 0 && row.penalty < PENALTY_COUNT) << row.name;
    }
}

} // namespace
