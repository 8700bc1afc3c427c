// The immortals' world commands with the real program over TCP: an
// implementor whose trust comes from his player file moves, loads, purges,
// clones, forces, echoes, restores and takes over the horse, while a second
// immortal reads the wiznet reports and a mortal finds no such command.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/world_over_tcp.h"

namespace {

bool imm_text_holds(const std::string& text, const std::string& cp1251)
{
    return plain(text).find(utf8(cp1251)) != std::string::npos;
}

class ImmortalWorldOverTcp : public WorldOverTcp {
protected:
    // What the command printed, checked for the text.
    void expect_reply(TcpDialogue& d, const std::string& line, const std::string& cp1251)
    {
        unread_[&d].clear();
        const std::string said = command(d, line);
        EXPECT_TRUE(imm_text_holds(said, cp1251)) << line << ":\n" << visible(said);
    }

    // A command that answers its typist nothing (so no prompt comes).
    void say_quietly(TcpDialogue& d, const std::string& line)
    {
        unread_[&d].clear();
        d.drain(200);
        d.say(line);
    }

    // A text that reaches the player without his asking, colours aside;
    // what came before it is passed over.
    void expect_seen(TcpDialogue& d, const std::string& cp1251)
    {
        std::string& unread = unread_[&d];
        const std::string wanted = utf8(cp1251);
        for (int waited = 0; waited < 3000; waited += 100) {
            const size_t at = unread.find(wanted);
            if (at != std::string::npos) {
                unread.erase(0, at + wanted.size());
                return;
            }
            unread += plain(d.drain(100));
        }
        ADD_FAILURE() << "not seen: " << wanted << "\n" << visible(unread);
    }

    std::map<TcpDialogue*, std::string> unread_;
};

TEST_F(ImmortalWorldOverTcp, AnImplementorActsOnTheWorld)
{
    for (const NewCharacter& c : {ALEX, BORIS, GLEB})
        ASSERT_NO_FATAL_FAILURE(make(c));
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Levl", "102\nTru  110"));
    ASSERT_NO_FATAL_FAILURE(set_line(GLEB.name, "Levl", "110"));

    auto gleb = come_back(GLEB);
    for (const char* channel : {"on", "load", "restore", "switches"})
        command(*gleb, std::string("wiznet ") + channel);
    auto boris = come_back(BORIS);
    auto alex = come_back(ALEX);

    // A mortal has no such command.
    expect_reply(*boris, "goto 3001", "Чего?");

    // Goto a room, a mobile, an object; violate only a private room.
    expect_reply(*alex, "goto room 3001", "Храм Мидгаарда");
    expect_seen(*boris, "Алекс leaves in a swirling mist.");
    expect_reply(*alex, "goto mob horse", "Храмовая конюшня");
    expect_reply(*alex, "goto obj chest", "У алтаря");
    expect_seen(*boris, "Алекс appears in a swirling mist.");
    expect_reply(*alex, "goto nowhere-at-all", "No such location.");
    expect_reply(*alex, "violate room 3001", "That room isn't private, use goto.");

    // At another place he acts there and comes back.
    expect_reply(*alex, "at 3055 look", "Храмовая конюшня");
    expect_reply(*alex, "look", "У алтаря");

    // Transfer one player, then everyone he sees, to where he stands.
    expect_reply(*alex, "transfer Boris 3056", "Ok.");
    expect_seen(*boris, "Алекс переносит тебя.");
    expect_reply(*boris, "look", "Храмовая площадь");
    expect_reply(*alex, "transfer all", "Ok.");
    expect_reply(*boris, "look", "У алтаря");
    expect_reply(*gleb, "look", "У алтаря");

    // Into the horse of the stable and back, while it is the only horse.
    expect_reply(*alex, "switch horse", "Ok.");
    expect_seen(*gleb, "Алекс вселился в лошадь");
    expect_reply(*alex, "look", "Храмовая конюшня");
    expect_reply(*alex, "return", "You return to your original body. Type 'replay' to see missed tells.");
    expect_seen(*gleb, "Алекс отпустил лошадь.");
    expect_reply(*alex, "look", "У алтаря");
    // Back in his own body the command is not his: it is a mobile's row.
    expect_reply(*alex, "return", "Чего?");

    // Loading and cloning, reported to the second immortal. A loaded or
    // cloned mobile has no home and may go at any return update, so the
    // clone is made of the stable's horse, which stays.
    expect_reply(*alex, "load mob 3000", "Ok.");
    expect_seen(*gleb, "Алекс создал лошадь!");
    expect_seen(*gleb, "Алекс создал лошадь.");
    expect_reply(*alex, "load obj 3015", "меч");
    expect_seen(*gleb, "Алекс загрузил меч.");
    // The first sword is the newcomer's own, in his hand.
    expect_reply(*alex, "clone object 2.меч", "Ты клонируешь меч.");
    expect_seen(*gleb, "Алекс клонировал меч.");
    expect_reply(*alex, "at 3055 clone mobile horse", "лошадь");
    expect_seen(*gleb, "Алекс клонировал лошадь.");

    // Purge one horse, wherever it is, then the room; the players stay.
    say_quietly(*alex, "purge horse");
    expect_seen(*boris, "purges");
    expect_reply(*alex, "purge", "Ok.");
    expect_seen(*boris, "Алекс очистил комнату!");
    expect_reply(*boris, "look", "У алтаря");

    // Force, with the command shown as typed.
    say_quietly(*alex, "force Boris look $n");
    expect_seen(*boris, "Алекс forces you to 'look $n'.");

    // Echoes: the prefix only for those of his trust or above.
    expect_reply(*alex, "echo Звонит колокол, $n.", "local> Звонит колокол, $n.");
    const std::string heard = boris->expect("Звонит колокол");
    EXPECT_FALSE(imm_text_holds(heard, "local>")) << visible(heard);
    expect_seen(*gleb, "local> Звонит колокол, $n.");
    expect_reply(*alex, "zecho Гремит гром.", "zone> Гремит гром.");
    expect_seen(*boris, "Гремит гром.");
    expect_reply(*alex, "pecho Boris Тебе шепчет ветер.", "personal> Тебе шепчет ветер.");
    expect_seen(*boris, "Тебе шепчет ветер.");
    expect_reply(*alex, "gecho Над Миром встаёт солнце.", "global> Над Миром встаёт солнце.");
    const std::string dawn = boris->expect("Над Миром встаёт солнце.");
    EXPECT_FALSE(imm_text_holds(dawn, "global>")) << visible(dawn);
    expect_seen(*gleb, "global> Над Миром встаёт солнце.");

    // Smote: the listener reads "you" and "your".
    expect_reply(*alex, "smote Alex waves to Boris and Boris's horse.", "Alex waves to Boris and Boris's horse.");
    expect_seen(*boris, "Alex waves to you and your horse.");
    expect_seen(*gleb, "Alex waves to Boris and Boris's horse.");

    expect_reply(*alex, "peace", "Ok.");

    // Restore one player, then the room.
    expect_reply(*alex, "restore Boris", "Ok.");
    expect_seen(*boris, "Алекс вылечил тебя.");
    expect_seen(*gleb, "Алекс восстановил");
    expect_reply(*alex, "restore", "Комната вылечена.");
    expect_seen(*gleb, "Алекс восстановил комнату 3054.");

}

} // namespace
