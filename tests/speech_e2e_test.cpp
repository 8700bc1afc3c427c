// Speech and channels with the real program over TCP: say, tell, reply,
// emote, pose, AFK and replay, the twit list and the censor at the altar;
// the channels, their switches and the arrivals and departures.
#include <gtest/gtest.h>

#include <string>

#include "speech.h"

#include "support/world_over_tcp.h"

namespace {

bool speech_holds(const std::string& text, const std::string& cp1251)
{
    return plain(text).find(utf8(cp1251)) != std::string::npos;
}

class SpeechOverTcp : public WorldOverTcp {};

// Alex and Boris in the square, Gleb (an immortal) with them; Vera, a
// mortal, by the altar where the censor listens.
TEST_F(SpeechOverTcp, SayTellEmoteAfkTwitlistAndTheCensor)
{
    for (const NewCharacter& c : {ALEX, BORIS, GLEB, VERA})
        ASSERT_NO_FATAL_FAILURE(make(c));
    for (const NewCharacter& c : {ALEX, BORIS, GLEB})
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Room", SQUARE));
    ASSERT_NO_FATAL_FAILURE(set_line(GLEB.name, "Levl", "110"));
    // Boris reads "replay" himself: no automatic replay (setting bit
    // 0x20000000, letter d), which new players have.
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(BORIS.name, "Config", 'd', false));
    auto alex = come_back(ALEX);
    auto boris = come_back(BORIS);
    auto gleb = come_back(GLEB);
    alex->drain(300);
    boris->drain(300);

    EXPECT_TRUE(speech_holds(command(*alex, "say привет всем"), "Ты произносишь 'привет всем'"));
    EXPECT_TRUE(speech_holds(boris->expect("привет всем"), "Алекс произносит 'привет всем"));
    EXPECT_TRUE(speech_holds(command(*alex, "tell борису как дела?"), "Ты говоришь Борису 'как дела?'"));
    EXPECT_TRUE(speech_holds(boris->expect("как дела?"), "Алекс говорит тебе 'как дела?"));
    EXPECT_TRUE(speech_holds(command(*boris, "reply хорошо"), "Ты говоришь Алексу 'хорошо'"));
    EXPECT_TRUE(speech_holds(alex->expect("хорошо"), "Борис говорит тебе 'хорошо"));
    command(*alex, "emote весело подмигивает.");
    EXPECT_TRUE(speech_holds(boris->expect("подмигивает."), "Алекс весело подмигивает."));
    const std::string posed = command(*alex, "pose");
    bool known_pose = false;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < POSE_COLUMNS; ++column)
            known_pose = known_pose || speech_holds(posed, pose_table[row][column].to_char + 2);
    EXPECT_TRUE(known_pose) << visible(posed);

    // An immortal's codes arrive as typed.
    command(*gleb, "say $n и $N");
    EXPECT_TRUE(speech_holds(boris->expect("$n и $N"), "Глеб произносит '$n и $N"));

    // The prompt of the away is another.
    boris->say("afk");
    EXPECT_NO_THROW(boris->expect("Состояние AFK включено."));
    EXPECT_TRUE(speech_holds(command(*alex, "tell борису ты тут?"),
                      "Борис в режиме AFK, но он прочитает твоё сообщение, когда вернётся.\r\n"));
    EXPECT_TRUE(speech_holds(command(*boris, "afk"),
                      "Состояние AFK снято.\r\nНаберите 'replay', чтобы увидеть пропущенные сообщения.\r\n"));
    EXPECT_TRUE(speech_holds(command(*boris, "replay"), "Алекс говорит тебе 'ты тут?'"));
    EXPECT_TRUE(speech_holds(command(*boris, "replay"), "Повторять нечего.\r\n"));

    EXPECT_TRUE(speech_holds(command(*boris, "twitlist add alex"), "Игрок Alex добавлен в чёрный список.\r\n"));
    EXPECT_TRUE(speech_holds(command(*boris, "twitlist"), "Твой чёрный список: Alex\r\n"));
    EXPECT_TRUE(speech_holds(command(*alex, "tell борису эй"), "Борис не желает тебя слушать.\r\n"));
    EXPECT_TRUE(speech_holds(command(*boris, "twitlist remove alex"), "Игрок Alex удалён из твоего чёрного списка.\r\n"));
    EXPECT_TRUE(speech_holds(command(*boris, "twitlist add ../../etc/passwd"), "Игрока с таким именем не найдено.\r\n"));

    // The censor does not listen in the square, and listens by the altar.
    EXPECT_TRUE(speech_holds(command(*gleb, "censor add жаба"), "Ok.\r\n"));
    EXPECT_TRUE(speech_holds(command(*alex, "say жаба"), "Ты произносишь 'жаба'"));
    auto vera = come_back(VERA);
    EXPECT_TRUE(speech_holds(command(*vera, "say жаба"), "Фразу не одобрила цензура.\r\n"));
    EXPECT_TRUE(speech_holds(command(*vera, "say привет"), "Тебе запретили разговаривать.\r\n"));
}

// Alex and Boris are newcomers by the altar, Vera (a man, as every
// character the dialogue makes) a level-5 player in the square, Gleb an
// immortal by the altar.
TEST_F(SpeechOverTcp, ChannelsSwitchesAndAnnouncements)
{
    for (const NewCharacter& c : {ALEX, BORIS, GLEB, VERA})
        ASSERT_NO_FATAL_FAILURE(make(c));
    ASSERT_NO_FATAL_FAILURE(set_line(GLEB.name, "Levl", "110"));
    ASSERT_NO_FATAL_FAILURE(set_line(VERA.name, "Levl", "5"));
    ASSERT_NO_FATAL_FAILURE(set_line(VERA.name, "Room", SQUARE));
    auto alex = come_back(ALEX);
    auto boris = come_back(BORIS);
    auto gleb = come_back(GLEB);
    alex->drain(300);

    auto vera = come_back(VERA);
    EXPECT_TRUE(speech_holds(alex->expect("нашем Мире."), "Вера появился в нашем Мире."));

    const std::string channels = command(*alex, "channels");
    EXPECT_TRUE(speech_holds(channels, "Канал новичков")) << visible(channels);
    EXPECT_FALSE(speech_holds(channels, "Канал Бессмертных")) << visible(channels);

    command(*alex, "newbie как тут ходить?");
    const std::string to_boris = boris->expect("ходить?");
    EXPECT_TRUE(speech_holds(to_boris, "[newbie] Алекс: как тут ходить?")) << visible(to_boris);
    const std::string to_gleb = gleb->expect("ходить?");
    EXPECT_TRUE(speech_holds(to_gleb, "[newbie] [RUS] Алекс: как тут ходить?")) << visible(to_gleb);
    EXPECT_TRUE(speech_holds(command(*gleb, "newbie набери help"), "[newbie] [Immortal] Глеб: набери help"));
    const std::string answered = alex->expect("набери help");
    EXPECT_TRUE(speech_holds(answered, "[newbie] [Бессмертный] Глеб: набери help")) << visible(answered);

    EXPECT_TRUE(speech_holds(command(*alex, "gossip привет"), "Ты ещё слишком мал для этого."));
    EXPECT_TRUE(speech_holds(command(*vera, "gossip всем привет"), "Ты болтаешь 'всем привет'"));
    for (TcpDialogue* d : {alex.get(), boris.get(), gleb.get()})
        EXPECT_TRUE(speech_holds(d->expect("всем привет"), "Вера болтает 'всем привет"));
    EXPECT_TRUE(speech_holds(command(*boris, "gossip"), "Канал разговоров сейчас выключен.\r\n"));
    command(*vera, "gossip ещё раз");
    EXPECT_TRUE(speech_holds(alex->expect("ещё раз"), "Вера болтает 'ещё раз"));
    EXPECT_FALSE(speech_holds(boris->drain(300), "ещё раз")) << "Boris muted gossip";

    // A yell stays in the area and reaches the awake.
    command(*vera, "yell эй!");
    EXPECT_TRUE(speech_holds(alex->expect("эй!"), "Вера кричит 'эй!"));

    vera->say("quit");
    vera->expect_closed();
    EXPECT_TRUE(speech_holds(alex->expect("наш Мир."), "Вера покидает наш Мир."));
}

} // namespace
