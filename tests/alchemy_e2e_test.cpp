// Alchemy with the real program on the shipped world, over TCP: an
// alchemist of level 30 with 200 mana charges the laboratory's red wine
// into an elixir, looks into it and tests it; with a flask of essence he
// makes a potion and drinks it, reads the essence's power, and after a
// restart finds the essence in the alchemy file at full power.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "alchemy.h"
#include "skills.h"

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

const NewCharacter ALCHEMIST{"Svyatoslav", "Святослав", "Secr3t", "", "mage"};
const NewCharacter NOVICE{"Dobrynya", "Добрыня", "Secr3t", "", "warrior"};

const char* const ALCHEMY_LABORATORY = "3083";
const char* const ALCHEMY_SQUARE = "3056";

class AlchemyOverTcp : public WorldOverTcp {
protected:
    // The file is read from disk afresh at each call, so a check sees what the server has written
    // by that moment.
    std::string alchemy_file() { return read_file(server_.directory() / "data" / "alchemy.txt"); }
};

// A pattern of the protection kind whose essence, charged to level 1,
// lends "armor" to potions no higher than level 30.
int alchemy_e2e_armor_pattern(int* properties)
{
    const int armor = skill_number("armor");
    for (int strength = 3; strength <= 7; ++strength)
        for (int low = 0; low < 200000; ++low) {
            // The loop value stays below 200000, far under 1 << 24, so it fills only the low bits
            // and the kind bit above them is kept: low = 5 gives 0x1000005.
            const int pattern = 1 << 24 | low;
            const int props = strength << ALCH_STRENGTH_SHIFT;
            const EssenceSpell spell = essence_spell(pattern, props, 1, ESSENCE_POTION);
            if (spell.skill == armor && spell.level <= 30) {
                *properties = props;
                return pattern;
            }
        }
    // Every pattern tried has bit 24 set, so 0 cannot be a hit and can stand for failure; the out
    // parameter is then left as it was.
    return 0;
}

TEST_F(AlchemyOverTcp, AnAlchemistBrewsAnElixirAndMakesAPotionFromAnEssence)
{
    ASSERT_NO_FATAL_FAILURE(make(NOVICE));
    ASSERT_NO_FATAL_FAILURE(set_line(NOVICE.name, "Room", ALCHEMY_SQUARE));
    ASSERT_NO_FATAL_FAILURE(make(ALCHEMIST));
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(ALCHEMIST.name, "Act ", 'T', false));
    ASSERT_NO_FATAL_FAILURE(set_line(ALCHEMIST.name, "Levl", "30"));
    ASSERT_NO_FATAL_FAILURE(set_line(ALCHEMIST.name, "HMV ", " 300 300 200 200 100 100"));
    ASSERT_NO_FATAL_FAILURE(set_line(ALCHEMIST.name, "HMVP", "300 200 100"));
    ASSERT_NO_FATAL_FAILURE(set_line(ALCHEMIST.name, "Room", ALCHEMY_SQUARE));
    {
        // The inserted text starts with its own newline and goes in front of the newline before
        // End, so it becomes a full line inside the block. Only the first End found is used, so
        // the character's block must come before any object's; with no End at all, find would give
        // npos and insert would throw.
        std::string text = read_file(player_file(ALCHEMIST.name));
        text.insert(text.find("\nEnd\n"), "\nSk 100 'alchemy'");
        write_file(player_file(ALCHEMIST.name), text);
    }
    ASSERT_NO_FATAL_FAILURE(drop_objects(ALCHEMIST.name));
    ASSERT_NO_FATAL_FAILURE(add_block(ALCHEMIST.name, "#O\nVnum 76\nEnd\n\n"));
    {
        // The novice stands in the square too, yet hears that he is no alchemist rather than that
        // he needs a laboratory: the skill is checked before the place.
        auto novice = come_back(NOVICE);
        expect_said(command(*novice, "alchemy mana колба"), "Ты не алхимик.");
        novice->say("quit");
        novice->expect_closed();
    }
    {
        auto alchemist = come_back(ALCHEMIST);
        expect_said(command(*alchemist, "alchemy"), "Надо указать действие (help alchemy).");
        expect_said(command(*alchemist, "alchemy mana колба"), "Для этого тебе надо прийти в лабораторию.");
        alchemist->say("quit");
        alchemist->expect_closed();
    }
    ASSERT_NO_FATAL_FAILURE(set_line(ALCHEMIST.name, "Room", ALCHEMY_LABORATORY));
    {
        auto alchemist = come_back(ALCHEMIST);
        expect_said(command(*alchemist, "look"), "Мензурка с водой стоит на столе.");
        command(*alchemist, "get мензурка");
        // Water is refused without cost, so the flask charged next still meets the full mana.
        expect_said(command(*alchemist, "alchemy mana мензурка"), "Вода не может быть основой эликсира.");
        expect_said(command(*alchemist, "alchemy mana колба"),
                    "Жидкость в стеклянной колбе наполняется энергией и начинает тихо бурлить.");
        expect_said(command(*alchemist, "look in колба"), "До краёв наполнено мутным эликсиром тёмно-красного цвета.");
        const std::string tested = command(*alchemist, "alchemy test колба");
        expect_said(tested, "Ты нюхаешь жидкость в стеклянной колбе и бормочешь: 'нусс'.");
        expect_said(tested, "Эликсир вида 'кровь льва'. Крепость: выше средней.");
        alchemist->say("quit");
        alchemist->expect_closed();
    }
    // A flask of essence.
    int properties = 0;
    const int pattern = alchemy_e2e_armor_pattern(&properties);
    ASSERT_NE(pattern, 0);
    ASSERT_NO_FATAL_FAILURE(drop_objects(ALCHEMIST.name));
    // The five values are capacity, amount, liquid, properties and pattern. Level 1 must match the
    // level the search above used, since the spell lent depends on it.
    ASSERT_NO_FATAL_FAILURE(add_block(ALCHEMIST.name, "#O\nVnum 76\nLev 1\nVal 100 100 2 " + std::to_string(properties) +
                                                          " " + std::to_string(pattern) + "\nEnd\n\n"));
    {
        auto alchemist = come_back(ALCHEMIST);
        const std::string tested = command(*alchemist, "alchemy test колба");
        expect_said(tested, "Эта эссенция может применяться для добавления к зелью");
        expect_said(command(*alchemist, "inventory"), "из-под эссенции для зелья с '");
        const std::string made = command(*alchemist, "alchemy potion колба");
        expect_said(made, "Ты берёшь маленький пузырёк, наливаешь туда немного эссенции");
        expect_said(made, "Ты ощущаешь, как магическая энергия вливается в алхимическое зелье.");
        expect_said(command(*alchemist, "inventory"), "алхимическое зелье");
        // Read while the server is still running, so the record must have been written when the
        // potion was made and not only at shutdown.
        const std::string file = alchemy_file();
        EXPECT_NE(file.find("E " + ALCHEMIST.name + " "), std::string::npos) << file;
        // The spaces around the number keep it from matching inside a longer one.
        EXPECT_NE(file.find(" " + std::to_string(pattern) + " "), std::string::npos) << file;
        expect_said(command(*alchemist, "quaff зелье"), "Ты чувствуешь, как что-то защищает тебя.");
        // This has to follow the drink: using the potion draws on the essence's power, so the
        // reading is a band below full. The same words after the restart get the full reading.
        expect_said(command(*alchemist, "alchemy power колба"),
                    "Ты видишь яркое сияние и чувствуешь струящуюся энергию.");
        alchemist->say("quit");
        alchemist->expect_closed();
    }
    ASSERT_NO_FATAL_FAILURE(restart());
    EXPECT_NE(alchemy_file().find("E " + ALCHEMIST.name + " "), std::string::npos);
    {
        auto alchemist = come_back(ALCHEMIST);
        // Power is not part of a record in the file; loading sets it to 100, which gives the
        // strongest of the readings.
        expect_said(command(*alchemist, "alchemy power колба"),
                    "Ты видишь слепящий свет и ощущаешь мощный поток энергии.");
    }
}

} // namespace
