/*
 * Exercises socials, the speech checks and the socials command by acting as one character and
 * comparing, line for line, what each player receives. A fixture builds a small world, writes
 * social.txt, loads it into the list that starts at social_first, and hooks a recording callback
 * to the room's SOCIAL event. Tests then go through the interpreter by run(), or call functions
 * such as perform_social() and can_speak_to() directly, and drain the captured output after a step
 * so that the next one starts empty. The social list, the recorded events, claim_events, mud_state
 * and the random override are global, so the fixture's destructor puts them back. Most tests are
 * tables of cases whose loop undoes the changes of one case before the next.
 */
#include "script_value.h"
#include "socials.h"

#include "comm.h"
#include "fight.h"
#include "fight_blows.h"
#include "flags.h"
#include "handlers.h"
#include "interp.h"
#include "mem.h"
#include "mudstate.h"
#include "random.h"
#include "script_events.h"
#include "service_standins.h"
#include "tables.h"
#include "util.h"

#include "std/scoped_value.h"
#include "support/damage_watch.h"
#include "support/files.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Six socials: a plain one, one a sleeper may use, an agressive one without
// a text for a missing target, the three defaults an agressive social is
// answered with, and one for the married.
const char* const social_file = "#SOCIALS\n"
                                "#SOCIAL\n"
                                "Name smile\n"
                                "RusName улыбнуться\n"
                                "Case 3\n"
                                "CharNoarg Ты улыбаешься.\n"
                                "RoomNoarg $n улыбается.\n"
                                "CharFound Ты улыбаешься $C3.\n"
                                "RoomFound $n улыбается $C3.\n"
                                "VictFound $n улыбается тебе.\n"
                                "CharNotfound Некому улыбаться.\n"
                                "CharAuto Ты улыбаешься своим мыслям.\n"
                                "OthersAuto $n улыбается своим мыслям.\n"
                                "#SOCIAL\n"
                                "Name snore\n"
                                "RusName храпеть\n"
                                "CharNoarg Ты храпишь.\n"
                                "RoomNoarg $n храпит.\n"
                                "#SOCIAL\n"
                                "Name punch\n"
                                "RusName ударить\n"
                                "Case 4\n"
                                "CharFound Ты бьёшь $C4.\n"
                                "VictFound $n бьёт тебя.\n"
                                "Flags agressive\n"
                                "#SOCIAL\n"
                                "Name whap\n"
                                "VictFound $n шлёпает тебя.\n"
                                "#SOCIAL\n"
                                "Name curse\n"
                                "VictFound $n проклинает тебя.\n"
                                "#SOCIAL\n"
                                "Name growl\n"
                                "VictFound $n рычит на тебя.\n"
                                "#SOCIAL\n"
                                "Name kiss\n"
                                "RusName поцеловать\n"
                                "Answers smile\n"
                                "CharFound Ты целуешь $C4.\n"
                                "VictFound $n целует тебя.\n"
                                "Flags marry_only\n"
                                "#END\n";

// One run of blows in a row by the same attacker on the same victim, however many blows it had.
struct SocialAttack {
    CHAR_DATA* attacker;
    CHAR_DATA* victim;
};

// What the callback saw at the moment it ran. The pointers are borrowed from the test world and
// are not freed here.
struct SocialEvent {
    std::string social;
    CHAR_DATA* victim;
    CHAR_DATA* remembered; // the victim's last_social while the event ran
};
// Global because record_event is a plain function and has no fixture to reach. The destructor
// clears it, so pointers into one test's world do not remain for the next.
std::vector<SocialEvent> events;
// When true, record_event returns 1 and thereby claims the social: in the refusals test "smile
// maria" then prints nothing to either player.
bool claim_events = false;

// Takes the social's name from args[2] and the character addressed from args[3], which may be
// null. The victim's last_social must be copied here, during the event, since it is null again by
// the time the command returns.
ScriptValue record_event(const Vector<ScriptValue>& args)
{
    CHAR_DATA* victim = args[3].GetChar();
    events.push_back({args[2].GetString(), victim, victim ? victim->last_social : nullptr});
    return ScriptValue(claim_events ? 1 : 0);
}

// Ivan and Maria in the square with connections, the she-wolf there too
// (sentient, idle, masterless), and the socials above.
class SocialsTest : public testing::Test {
public:
    SocialsTest() : saved_state_(mud_state)
    {
        // The bit is off only for the length of the test; the destructor restores the whole word
        // from saved_state_.
        mud_state &= ~MUD_OUTPUTLOCK;
        // The file has to exist before load_socials() runs. Its name is relative, so it lands in
        // the working directory and the destructor deletes it from there.
        write_file("social.txt", social_file);
        load_socials();
        ivan = w.ivan;
        maria = w.maria;
        wolf = w.add_mobile(w.wolf_proto, w.square);
        // Without this form flag the wolf does not answer a social, which the "not sentient" case
        // relies on.
        wolf->form_flags |= FORM_SENTIENT;
        cap.attach(ivan);
        cap.attach(maria);
        // An attack shows as the attacker's blows, all of which land, on
        // the victim, who has hit points to spare.
        for (CHAR_DATA* ch : {ivan, maria, wolf}) {
            ch->max_hit = ch->hit = 30000;
            watch.watch(ch);
        }
        w.square->events = NEW_RECORD Event(2);
        // The callback hangs on the square itself, so the tests that count events perform their
        // socials there.
        w.square->events->AddEventCallback("SOCIAL", 100, "", record_event);
    }
    ~SocialsTest() override
    {
        // The list outlives the fixture, so socials left in it would still be there when the next
        // test loads its own.
        release_socials();
        std::error_code ignored;
        // The overload with an error_code reports a failure through its argument instead of
        // throwing, which matters inside a destructor.
        std::filesystem::remove("social.txt", ignored);
        // The attack test finishes with the override at 100. Resetting it here also covers a test
        // that a failed ASSERT ends early.
        random_set_override(0);
        w.square->room_flags &= ~ROOM_SAFE;
        lift_penalties(ivan);
        claim_events = false;
        events.clear();
        mud_state = saved_state_;
    }

    // Moves the head to the next social before deleting the old one, so no freed node is read. It
    // leaves social_first null, so it can be called again, as the fifty-line test does: once
    // itself to swap the list and once more in the destructor.
    static void release_socials()
    {
        while (SOCIAL_DATA* social = social_first) {
            social_first = social->next;
            delete social;
        }
    }

    // Copies the text into a writable buffer, as a string literal must not be modified; anything
    // beyond 1023 bytes is cut off. The result tells whether the word was handled, not whether the
    // social was performed: a refused "smile" still gives true, while "kiss" from the unmarried
    // gives false.
    bool run(CHAR_DATA* ch, const char* text)
    {
        char line[1024];
        snprintf(line, sizeof line, "%s", text);
        return interpret(ch, line, false);
    }

    // Declared first and so destroyed last: cap and watch hold characters of this world and go
    // before it.
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* ivan = nullptr;
    CHAR_DATA* maria = nullptr;
    CHAR_DATA* wolf = nullptr;
    DamageWatch watch;
    ScopedValue<int> every_blow_lands_{forced_outcome, 1};

    // An attack shows as the attacker's blows on the victim.
    std::vector<SocialAttack> social_attacks() const
    {
        // Merges neighbouring blows of one pair. Two blows of the wolf on Ivan give one entry; if
        // Ivan then strikes back, that is a second entry, and a further blow of the wolf would be
        // a third, since only the last entry is compared.
        std::vector<SocialAttack> attacks;
        for (const DealtDamage& blow : watch.blows())
            if (attacks.empty() || attacks.back().attacker != blow.attacker || attacks.back().victim != blow.victim)
                attacks.push_back({blow.attacker, blow.victim});
        return attacks;
    }

private:
    // Declared after w, so it is initialised after the world is built and keeps mud_state as that
    // left it, whatever the order in the constructor's text suggests. The destructor body writes
    // it back before w is destroyed.
    int64_t saved_state_;
};

// The line's argument selects the text: none, another character, oneself, or a name nobody has.
// Command and target may both be shortened, as "улыб мари" shows, and the text names the target in
// the case its $C code asks for. Performed texts carry a "# " in front which the file does not
// contain; the general refusal to "punch nobody" does not.
TEST_F(SocialsTest, EachVariantReachesItsRecipients)
{
    struct Case {
        const char* line;
        std::string to_ivan;
        std::string to_maria;
    };
    const Case cases[] = {
        {"smile", "# Ты улыбаешься.\r\n", "# Иван улыбается.\r\n"},
        {"улыб мари", "# Ты улыбаешься Марии.\r\n", "# Иван улыбается тебе.\r\n"},
        {"smile ivan", "# Ты улыбаешься своим мыслям.\r\n", "# Иван улыбается своим мыслям.\r\n"},
        {"smile nobody", "# Некому улыбаться.\r\n", ""},
        // No text for a missing target.
        {"punch nobody", "Таких тут нет.\r\n", ""},
        // Nothing written for the others: they get nothing, not an empty line.
        {"punch maria", "# Ты бьёшь Марию.\r\n", "# Иван бьёт тебя.\r\n"},
    };
    for (const Case& c : cases) {
        // The word counts as handled even where the target is missing, so the interpreter does not
        // go on to call it unknown.
        EXPECT_TRUE(run(ivan, c.line)) << c.line;
        EXPECT_EQ(cap.take(ivan), c.to_ivan) << c.line;
        EXPECT_EQ(cap.take(maria), c.to_maria) << c.line;
    }
}

// The wolf returns the same social to the one who addressed her, and her text comes after his.
// Maria, as a bystander, sees both.
TEST_F(SocialsTest, IdleSentientMobileAnswersInKind)
{
    EXPECT_TRUE(run(ivan, "smile волчице"));
    EXPECT_EQ(cap.take(ivan), "# Ты улыбаешься волчице.\r\n# Волчица улыбается тебе.\r\n");
    EXPECT_EQ(cap.take(maria), "# Иван улыбается волчице.\r\n# Волчица улыбается Ивану.\r\n");

    // The SOCIAL event saw who addressed the wolf; afterwards it is forgotten.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].social, "smile");
    EXPECT_EQ(events[0].victim, wolf);
    EXPECT_EQ(events[0].remembered, ivan);
    EXPECT_EQ(wolf->last_social, nullptr);
    EXPECT_TRUE(social_attacks().empty());
}

// Each case takes away one condition for an answer, while Ivan's social itself still goes out.
TEST_F(SocialsTest, MobileAnswersOnlyWhenFreeAndSentient)
{
    struct Case {
        const char* name;
        std::function<void(SocialsTest&)> setup;
    };
    const Case cases[] = {
        {"has a master", [](SocialsTest& t) { t.wolf->master = t.maria; }},
        {"asleep", [](SocialsTest& t) { t.wolf->position = POS_SLEEPING; }},
        {"fighting", [](SocialsTest& t) { t.wolf->fighting = t.maria; }},
        {"not sentient", [](SocialsTest& t) { t.wolf->form_flags &= ~FORM_SENTIENT; }},
    };
    for (const Case& c : cases) {
        c.setup(*this);
        run(ivan, "smile волчице");
        // Maria is the witness: she is awake in the same room and would see an answer to Ivan.
        // Taking her text also empties it for the next case.
        EXPECT_EQ(cap.take(maria).find("Волчица улыбается"), std::string::npos) << c.name;
        cap.take(ivan);
        // The setups wrote these fields directly, without starting a real fight or following, so
        // plain assignments are enough to undo them.
        wolf->master = nullptr;
        wolf->fighting = nullptr;
        wolf->position = POS_STANDING;
        wolf->form_flags |= FORM_SENTIENT;
    }
}

TEST_F(SocialsTest, AgressiveSocialDrawsARoughAnswerAndSometimesAnAttack)
{
    // The override picks the last of "whap curse growl" and is the percent
    // rolled for the attack.
    struct Case {
        int roll;
        bool forbidden;
        bool attacked;
    };
    // The limit lies between 70 and 71: an attack follows only a roll above 70. Even a roll of 100
    // brings none in the safe room, though the rough answer is still given.
    const Case cases[] = {{70, false, false}, {71, false, true}, {100, true, false}};
    for (const Case& c : cases) {
        random_set_override(c.roll);
        // Nobody attacks in a safe room.
        w.square->room_flags = c.forbidden ? (w.square->room_flags | ROOM_SAFE) : (w.square->room_flags & ~ROOM_SAFE);
        // Drops the blows of the case before, which would otherwise count as an attack in this
        // one.
        watch.clear();
        run(ivan, "punch волчицу");
        // The texts of the blows may follow.
        const std::string seen = cap.take(ivan);
        // rfind with position 0 can match only at the very start, so this tests the beginning of
        // the text and allows anything after it.
        EXPECT_EQ(seen.rfind("# Ты бьёшь волчицу.\r\n# Волчица рычит на тебя.\r\n", 0), 0u) << c.roll << seen;
        const std::vector<SocialAttack> attacks = social_attacks();
        // Exactly one entry also means that Ivan struck no blow back during the command, as that
        // would be a second pair. A failure has to stop the test before attacks[0] is read.
        ASSERT_EQ(attacks.size(), c.attacked ? 1u : 0u) << c.roll;
        if (c.attacked) {
            EXPECT_EQ(attacks[0].attacker, wolf);
            EXPECT_EQ(attacks[0].victim, ivan);
        }
        // Both sides must be out of the fight, because a fighting wolf does not answer and the
        // next case expects her to.
        cease_fighting(wolf);
        cease_fighting(ivan);
    }
}

// The refusal depends on the position as well as on the social: sleeping lets "snore" through,
// stunned stops it with a text of its own. Nothing in the record of "snore" marks the exception.
// All three calls count as handled.
TEST_F(SocialsTest, SleepersMaySnoreOnly)
{
    ivan->position = POS_SLEEPING;
    EXPECT_TRUE(run(ivan, "smile"));
    EXPECT_EQ(cap.take(ivan), "Ты собираешься сделать это во сне?\r\n");
    // Asleep, he does not see his own snoring; the others do.
    EXPECT_TRUE(run(ivan, "snore"));
    EXPECT_EQ(cap.take(ivan), "");
    EXPECT_EQ(cap.take(maria), "# Иван храпит.\r\n");

    ivan->position = POS_STUNNED;
    EXPECT_TRUE(run(ivan, "snore"));
    EXPECT_EQ(cap.take(ivan), "Ты оглушён. Так что лежи спокойно.\r\n");
}

// Every refusal is still a handled command, and Maria must notice nothing of it. What Ivan reads
// depends on the reason; a claim by a script leaves him without any text.
TEST_F(SocialsTest, RefusalsAnswerWithoutPerforming)
{
    struct Case {
        const char* name;
        std::function<void(SocialsTest&)> setup;
        const char* line;
        std::string to_ivan;
    };
    const Case cases[] = {
        {"outside reality",
         [](SocialsTest& t) { t.w.square->room_flags |= ROOM_NON_EXISTENCE; },
         "smile", "Ты не можешь этого сделать вне реальности.\r\n"},
        {"nearemotes from another room",
         [](SocialsTest& t) {
             t.maria->pcdata->config |= CONFIG_NEAREMOTES;
             // Only her in_room pointer changes, and the loop sets it back the same way before the
             // next case.
             t.maria->in_room = t.w.temple;
         },
         "smile maria", "Адресат не хочет принимать эмоции на расстоянии.\r\n"},
        {"a script claimed it", [](SocialsTest&) { claim_events = true; }, "smile maria", ""},
        {"noemote penalty",
         [](SocialsTest& t) { impose_penalty(t.ivan, PENALTY_NOEMOTE); },
         "smile", "Тебе запретили выражать свои эмоции.\r\n"},
    };
    for (const Case& c : cases) {
        c.setup(*this);
        EXPECT_TRUE(run(ivan, c.line)) << c.name;
        EXPECT_EQ(cap.take(ivan), c.to_ivan) << c.name;
        EXPECT_EQ(cap.take(maria), "") << c.name;
        w.square->room_flags &= ~ROOM_NON_EXISTENCE;
        maria->pcdata->config &= ~CONFIG_NEAREMOTES;
        maria->in_room = w.square;
        claim_events = false;
        lift_penalties(ivan);
    }
}

TEST_F(SocialsTest, WordsThatNameNoUsableSocialAreLeftToOthers)
{
    char none[] = "";
    // False tells the caller that the word is no social for this character, which lets it try
    // something else or report an unknown command.
    EXPECT_FALSE(check_social(ivan, "frown", none));
    // Only the married may kiss; for the others the word is unknown.
    EXPECT_FALSE(check_social(ivan, "kiss", none));
    EXPECT_FALSE(run(ivan, "kiss maria"));
    EXPECT_EQ(cap.take(ivan), "Чего?\r\n");
    // The same word and the same target now work, so a spouse is the only thing that was missing.
    ivan->pcdata->spouse = "Maria";
    EXPECT_TRUE(run(ivan, "kiss maria"));
    EXPECT_EQ(cap.take(ivan), "# Ты целуешь Марию.\r\n");
}

// The loaded "smile" serves as a carrier whose flags are replaced for each case. The alignment
// cases sit on the borders: -350 is already evil and -349 is not, 350 is already good and 349 is
// not, and anti_neutral refuses 349 but passes -350.
TEST_F(SocialsTest, SocialAllowedFollowsFlagsAndCharacter)
{
    SOCIAL_DATA* social = social_by_name("smile");
    ASSERT_NE(social, nullptr);
    struct Case {
        const char* flags;
        std::function<void(CHAR_DATA*)> setup;
        bool allowed;
    };
    const Case cases[] = {
        {"imms_only", [](CHAR_DATA*) {}, false},
        {"imms_only", [](CHAR_DATA* ch) { ch->level = 102; }, true},
        {"anti_evil", [](CHAR_DATA* ch) { ch->alignment = -350; }, false},
        {"anti_evil", [](CHAR_DATA* ch) { ch->alignment = -349; }, true},
        {"anti_good", [](CHAR_DATA* ch) { ch->alignment = 350; }, false},
        {"anti_good", [](CHAR_DATA* ch) { ch->alignment = 349; }, true},
        {"anti_neutral", [](CHAR_DATA* ch) { ch->alignment = 349; }, false},
        {"anti_neutral", [](CHAR_DATA* ch) { ch->alignment = -350; }, true},
        {"antimale", [](CHAR_DATA*) {}, false},
        {"antifemale", [](CHAR_DATA*) {}, true},
        {"antisexless", [](CHAR_DATA* ch) { ch->sex = SEX_NEUTRAL; }, false},
        {"clan_only", [](CHAR_DATA*) {}, false},
        {"marry_only", [](CHAR_DATA* ch) { ch->pcdata->spouse = "Maria"; }, true},
        {"sexual sneer agressive", [](CHAR_DATA*) {}, true},
    };
    for (const Case& c : cases) {
        // A new character for each case, male and of level 10, so that a changed level, alignment,
        // sex or spouse does not carry over. The level explains the first two cases: 10 is refused
        // by imms_only, 102 is not.
        CHAR_DATA* ch = w.add_player("Probe", "Проб||а|у|а|ом|е", SEX_MALE, 10, w.square);
        c.setup(ch);
        // Assigned, not added, so the flags of the case before are gone.
        social->flags = uint32_t(social_flag_table.list2flag(c.flags, 0, nullptr));
        EXPECT_EQ(social_allowed(ch, social), c.allowed) << c.flags << " " << ch->alignment;
    }
    // A mobile has neither clan nor spouse.
    social->flags = uint32_t(social_flag_table.list2flag("marry_only", 0, nullptr));
    EXPECT_FALSE(social_allowed(wolf, social));
}

TEST_F(SocialsTest, ScriptsPerformWithoutChecksOrAnswers)
{
    // Nobody is asked, nothing is raised, the wolf does not answer.
    ivan->position = POS_RESTING;
    // Through the interpreter the same social draws an answer from the wolf and raises an event;
    // the direct call does neither.
    EXPECT_TRUE(perform_social("smile", ivan, wolf));
    EXPECT_EQ(cap.take(ivan), "# Ты улыбаешься волчице.\r\n");
    EXPECT_EQ(cap.take(maria), "# Иван улыбается волчице.\r\n");
    EXPECT_TRUE(events.empty());

    // A target elsewhere is not found.
    maria->in_room = w.temple;
    // A target in another room still gives true, with the social's own text for a missing target.
    // False is for a name that matches no social, as with "frown" below.
    EXPECT_TRUE(perform_social("smile", ivan, maria));
    EXPECT_EQ(cap.take(ivan), "# Некому улыбаться.\r\n");
    EXPECT_EQ(cap.take(maria), "");
    maria->in_room = w.square;

    EXPECT_TRUE(perform_social("smile", ivan, nullptr));
    EXPECT_EQ(cap.take(ivan), "# Ты улыбаешься.\r\n");
    EXPECT_FALSE(perform_social("frown", ivan, nullptr));
    // A beginning is enough to find a social: both calls return the same record.
    EXPECT_EQ(social_by_name("gro"), social_by_name("growl"));
    EXPECT_EQ(social_by_name("xyz"), nullptr);
}

// ---------------------------------------------------------------------------
// Speech checks: Ivan addresses Maria.

TEST_F(SocialsTest, CanSpeakToTellsTheSpeakerWhy)
{
    // The result and the text are separate. An immortal speaker may go on and still reads the
    // warning, so to_ivan can be filled where result is true. The flag speech tells words from
    // emotes, and to_sleeper marks an address meant for someone asleep, which fails if she is
    // awake.
    struct Case {
        const char* name;
        std::function<void(SocialsTest&)> setup;
        bool speech;
        bool to_sleeper;
        bool result;
        std::string to_ivan;
    };
    const Case cases[] = {
        {"plain", [](SocialsTest&) {}, true, false, true, ""},
        {"notell", [](SocialsTest& t) { impose_penalty(t.ivan, PENALTY_NOTELL); },
         true, false, false, "Тебе запретили разговаривать.\r\n"},
        {"notell does not stop an emote",
         [](SocialsTest& t) { impose_penalty(t.ivan, PENALTY_NOTELL); }, false, false,
         true, ""},
        {"outside reality", [](SocialsTest& t) { t.maria->in_room = t.w.altar; }, true, false, false,
         "Мария тебя не слышит.\r\n"},
        {"outside reality, immortal speaker",
         [](SocialsTest& t) {
             t.maria->in_room = t.w.altar;
             t.ivan->level = 102;
         },
         true, false, true, "Мария тебя не слышит.\r\n"},
        {"own blacklist", [](SocialsTest& t) { replace_string(t.ivan->pcdata->blacklist, "Maria"); }, true, false,
         false, "Тебе пора проверить свой чёрный список.\r\n"},
        {"asleep", [](SocialsTest& t) { t.maria->position = POS_SLEEPING; }, true, false, false,
         "Мария тебя не слышит.\r\n"},
        {"asleep, to a sleeper", [](SocialsTest& t) { t.maria->position = POS_SLEEPING; }, true, true, true, ""},
        {"awake, to a sleeper", [](SocialsTest&) {}, true, true, false, "Мария уже не спит.\r\n"},
        {"quiet", [](SocialsTest& t) { t.maria->comm |= COMM_QUIET; }, true, false, false,
         "Мария сейчас слишком занята и ничего не слышит (quiet).\r\n"},
        {"deaf", [](SocialsTest& t) { t.maria->comm |= COMM_DEAF; }, false, false, false,
         "Мария сейчас не хочет ни с кем разговаривать (deaf).\r\n"},
        {"deaf, immortal speaker",
         [](SocialsTest& t) {
             t.maria->comm |= COMM_DEAF;
             t.ivan->level = 102;
         },
         false, false, true, "Мария сейчас не хочет ни с кем разговаривать (deaf).\r\n"},
        {"her blacklist, speech", [](SocialsTest& t) { replace_string(t.maria->pcdata->blacklist, "Ivan"); }, true,
         false, false, "Мария не желает тебя слушать.\r\n"},
        {"her blacklist, emote", [](SocialsTest& t) { replace_string(t.maria->pcdata->blacklist, "Ivan"); },
         false, false, false, "Её не интересуют твои эмоции.\r\n"},
        {"unseen",
         [](SocialsTest& t) {
             t.ivan->affected_by |= AFF_INVISIBLE;
             t.maria->pcdata->config &= ~CONFIG_INVTELL;
         },
         true, false, false, "Мария не хочет общаться с теми, кого не может увидеть.\r\n"},
        {"unseen, she hears the unseen", [](SocialsTest& t) { t.ivan->affected_by |= AFF_INVISIBLE; }, true, false,
         true, ""},
    };
    // Puts the altar outside reality, so the cases that place Maria there need only change her
    // room.
    w.altar->room_flags |= ROOM_NON_EXISTENCE;
    for (const Case& c : cases) {
        c.setup(*this);
        EXPECT_EQ(can_speak_to(ivan, maria, c.speech, c.to_sleeper), c.result) << c.name;
        EXPECT_EQ(cap.take(ivan), c.to_ivan) << c.name;
        EXPECT_EQ(cap.take(maria), "") << c.name;
        lift_penalties(ivan);
        maria->in_room = w.square;
        maria->position = POS_STANDING;
        // Whole-word assignment drops quiet and deaf together.
        maria->comm = ivan->comm = COMM_NOMUSIC;
        // The "unseen" case switches this off, and the case after it expects it on: there Maria
        // hears an invisible Ivan.
        maria->pcdata->config |= CONFIG_INVTELL;
        replace_string(ivan->pcdata->blacklist, "");
        replace_string(maria->pcdata->blacklist, "");
        ivan->affected_by = 0;
        // Undoes the 102 of the immortal cases; at that level the later refusals would turn into
        // mere warnings.
        ivan->level = 10;
    }
    // With no listener, or with oneself, there is nothing to refuse.
    EXPECT_TRUE(can_speak_to(ivan, nullptr, true, false));
    EXPECT_TRUE(can_speak_to(ivan, ivan, true, false));
}

TEST_F(SocialsTest, CanReachPlayerOnlyWhenSheIsThere)
{
    // A tell and other speech fail for the same reasons but with different texts: for a tell the
    // speaker learns that she can read it later, and the result is false all the same.
    struct Case {
        const char* name;
        std::function<void(SocialsTest&)> setup;
        bool tell;
        bool result;
        std::string to_ivan;
    };
    const Case cases[] = {
        {"there", [](SocialsTest&) {}, true, true, ""},
        {"afk, tell", [](SocialsTest& t) { t.maria->comm |= COMM_AFK; }, true, false,
         "Мария в режиме AFK, но она прочитает твоё сообщение, когда вернётся.\r\n"},
        {"afk with a reason",
         [](SocialsTest& t) {
             t.maria->comm |= COMM_AFK;
             // The "%s" must reach Ivan as it stands, which shows that the reason is printed as
             // text and not taken as a format.
             replace_string(t.maria->pcdata->afk_message, "обед 100%s");
         },
         false, false, "Мария тебя не услышала. Она сейчас вне игры (AFK).\r\nПричина: обед 100%s\r\n"},
        {"keeps tells, tell", [](SocialsTest& t) { t.maria->pcdata->config |= CONFIG_CATCHTELL; }, true, false,
         "Она запомнила твоё сообщение и, возможно, ответит на него позже.\r\n"},
        {"keeps tells", [](SocialsTest& t) { t.maria->pcdata->config |= CONFIG_CATCHTELL; }, false, false,
         "Извини, но Марии сейчас не до тебя.\r\n"},
        {"keeps tells, immortal speaker",
         [](SocialsTest& t) {
             t.maria->pcdata->config |= CONFIG_CATCHTELL;
             // Here the immortal passes without any warning, unlike in can_speak_to().
             t.ivan->level = 102;
         },
         false, true, ""},
        {"link lost, tell", [](SocialsTest& t) { t.maria->desc = nullptr; }, true, false,
         "У Марии сейчас потеряна связь, но она прочитает твоё сообщение как только связь восстановится.\r\n"},
        {"link lost", [](SocialsTest& t) { t.maria->desc = nullptr; }, false, false,
         "Не выйдет: у Марии сейчас потеряна связь.\r\n"},
    };
    // The link-lost cases set desc to null, so the pointer is kept here to give Maria her
    // connection back after each case.
    DESCRIPTOR_DATA* const maria_desc = maria->desc;
    for (const Case& c : cases) {
        c.setup(*this);
        EXPECT_EQ(can_reach_player(ivan, maria, c.tell), c.result) << c.name;
        EXPECT_EQ(cap.take(ivan), c.to_ivan) << c.name;
        maria->desc = maria_desc;
        maria->comm = COMM_NOMUSIC;
        maria->pcdata->config &= ~CONFIG_CATCHTELL;
        // A reason left in place would still be there for a later AFK case.
        replace_string(maria->pcdata->afk_message, "");
        ivan->level = 10;
    }
    // The wolf was given no connection, yet she counts as reachable: a lost link matters only for
    // players.
    EXPECT_TRUE(can_reach_player(ivan, wolf, true));
    EXPECT_TRUE(can_reach_player(ivan, nullptr, true));
    EXPECT_EQ(cap.take(ivan), "");
}

// ---------------------------------------------------------------------------
// The socials command.

TEST_F(SocialsTest, SocialsListsWhatTheCharacterMayUse)
{
    char none[] = "";
    // Names are padded to twelve letters, Russian ones too, so "улыбнуться" gets two spaces and
    // "whap" eight. A social without a Russian name is listed under its English one, in the order
    // of the file.
    do_socials(ivan, none);
    // Russian names for a Russian reader, six to a line; kiss is not his.
    EXPECT_EQ(cap.take(ivan), "улыбнуться  храпеть     ударить     whap        curse       growl       \r\n");
    // Without this setting the English names are shown. The spouse adds "kiss" as a seventh name,
    // which shows the wrap after six.
    ivan->pcdata->config &= ~CONFIG_RUSCMD;
    ivan->pcdata->spouse = "Maria";
    do_socials(ivan, none);
    EXPECT_EQ(cap.take(ivan), "smile       snore       punch       whap        curse       growl       \r\n"
                              "kiss        \r\n");
}

TEST_F(SocialsTest, SocialsSearchShowsMatchingTextsWithASampleVictim)
{
    // The spaces around the word are ignored: in the text "тебе" is followed by a full stop, so a
    // search with the spaces kept would find nothing.
    char word[] = " тебе ";
    do_socials(ivan, word);
    // Maria is the first other mortal; case-sensitive search.
    EXPECT_EQ(cap.take(ivan), "Поиск социальных команд, содержащих заданную строку:\r\n"
                              "Команда 'улыбнуться' с параметром, цель видит:\r\n"
                              "Иван улыбается тебе.\r\n");
    // Differs from the first search only in its capital letter.
    char missing[] = "Тебе";
    do_socials(ivan, missing);
    EXPECT_EQ(cap.take(ivan), "Поиск социальных команд, содержащих заданную строку:\r\n"
                              "Ни одной команды не найдено.\r\n");
}

TEST_F(SocialsTest, SocialsSearchStopsAfterFiftyLines)
{
    // Sixty socials whose every text matches: the check before each social
    // lets lines run past 50 within the social that reached it.
    std::string file = "#SOCIALS\n";
    for (int i = 0; i < 60; ++i)
        file += "#SOCIAL\nName s" + std::to_string(i) + "\nCharNoarg x\nRoomNoarg x\nCharAuto x\n";
    file += "#END\n";
    // The fixture's socials have to go first, so that the list holds just the sixty written here.
    release_socials();
    write_file("social.txt", file);
    load_socials();
    char word[] = "x";
    do_socials(ivan, word);
    const std::string out = cap.take(ivan);
    size_t lines = 0;
    // Stepping one past each match keeps find() from returning the same place forever.
    for (size_t at = 0; (at = out.find("Команда '", at)) != std::string::npos; ++at)
        ++lines;
    // Each social gives three lines. After s0 to s15 there are 48, still below the limit, so s16
    // is printed in full and brings 51; the check before s17 then stops the search.
    EXPECT_EQ(lines, 51u);
    // The text for oneself is the third and last of s16, so the closing note must follow it
    // directly.
    EXPECT_NE(out.find("Команда 's16' сам себе, ты видишь:\r\nx\r\n...и другие.\r\n"), std::string::npos);
}

} // namespace
