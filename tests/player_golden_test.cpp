// A whole player file against its expected bytes: a character with aliases,
// skills, an affect, a bag holding two objects and a pet is saved, compared
// with the golden file, read back into a fresh record with every field as
// saved, and saved again to the same bytes. The version tests read fixtures
// of older files and check the upgrades each version gets.
#include "affects.h"
#include "db.h"
#include "mem.h"
#include "movement.h"
#include "objects.h"
#include "save.h"
#include "save_files.h"
#include "service_standins.h"
#include "skills.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/player_saving.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path golden_folder = fs::path(ZUR_SOURCE_DIR) / "tests" / "data" / "players";

// What a player record holds that its file carries, one field a line.
std::string describe_player(CHAR_DATA* ch)
{
    std::ostringstream o;
    PC_DATA* pc = ch->pcdata;
    o << "name " << ch->name << "\nshort " << ch->short_descr << "\nid " << ch->id << "\nlevel " << ch->level
      << "\nsex " << ch->sex << " " << ch->true_sex << "\nrace " << (ch->race ? ch->race->name : "-") << "\nclass "
      << pc->char_class << "\nhit " << ch->hit << "/" << ch->max_hit << " mana " << ch->mana << "/" << ch->max_mana
      << " move " << ch->move << "/" << ch->max_move << "\nperm " << ch->perm_hit << " " << ch->perm_mana << " "
      << ch->move_base << "\ngold " << ch->gold << " silver " << ch->silver << " exp " << ch->exp << "\nact "
      << ch->act << " comm " << ch->comm << " config " << pc->config << "\nalign " << ch->alignment << " wimpy "
      << ch->wimpy << " practice " << ch->practice << " train " << ch->train << "\ntitle " << pc->title
      << "\nprompt " << pc->prompt.c_str() << "\nroom " << (ch->in_room ? ch->in_room->vnum : ch->saved_room ? ch->saved_room->vnum : 0)
      << "\nstats";
    for (int i = 0; i < MAX_STATS; ++i)
        o << " " << ch->perm_stat[i] << "+" << ch->mod_stat[i];
    o << "\nconditions";
    for (int c : pc->condition)
        o << " " << c;
    for (int i = 0; i < MAX_ALIAS && pc->alias[i] && pc->alias[i][0]; ++i)
        o << "\nalias " << pc->alias[i] << " = " << pc->alias_sub[i];
    for (int sn = 0; sn < MAX_SKILL; ++sn)
        if (pc->learned[sn])
            o << "\nskill " << sn << " " << pc->learned[sn];
    for (const AFFECT& af : ch->affected)
        o << "\naffect " << af.type << "/" << af.origin << "/" << af.duration << "/" << af.level << "/" << af.apply
          << "/" << af.modifier << "/" << af.bitvector;
    // The objects carried, with their contents, in list order.
    struct Walk {
        static void objects(std::ostringstream& o, OBJ_DATA* first, int depth)
        {
            for (OBJ_DATA* obj = first; obj; obj = obj->next_content) {
                o << "\nobject " << depth << " " << obj->prototype->vnum << " " << obj->short_descr << " lvl "
                  << obj->level << " wear " << obj->wear_loc << " values " << obj->value[0] << " " << obj->value[1]
                  << " " << obj->value[2] << " " << obj->value[3] << " " << obj->value[4];
                objects(o, obj->contains, depth + 1);
            }
        }
    };
    Walk::objects(o, ch->carrying, 0);
    if (CHAR_DATA* pet = ch->pet)
        o << "\npet " << pet->prototype->vnum << " " << pet->short_descr << " lvl " << pet->level << " hit "
          << pet->hit << "/" << pet->max_hit << " align " << pet->alignment;
    return o.str();
}

class PlayerGolden : public ::testing::Test {
protected:
    PlayerGolden() : players_(scratch_directory() / "player")
    {
        fs::create_directories(players_);
    }
    ~PlayerGolden() override
    {
        for (CHAR_DATA* ch : fresh_)
            char_pool().discard(ch);
        fs::remove_all(players_);
    }

    // Ivan as the fixture: what a loaded player has, plus everything the
    // file must carry.
    void dress_ivan()
    {
        CHAR_DATA* ch = w.ivan;
        ch->act = 0x861EA;
        ch->id = 700000001;
        set_player_class(ch, 1);
        ch->pcdata->incarnations = 1;
        ch->gold = 12;
        ch->silver = 345;
        ch->alignment = 350;
        ch->practice = 3;
        ch->train = 2;
        ch->wimpy = 20;
        replace_string(ch->pcdata->title, "из Мидгаарда");
        replace_string(ch->pcdata->alias[0], "пп");
        replace_string(ch->pcdata->alias_sub[0], "посмотреть на $*");
        replace_string(ch->pcdata->alias[1], "k");
        replace_string(ch->pcdata->alias_sub[1], "kill");
        ch->pcdata->learned[gsn_sword] = 75;
        ch->pcdata->learned[gsn_hide] = 40;
        ch->pcdata->learned[gsn_recall] = 1;
        ch->recalc();
        char_add_affect(ch, JOIN_STRONGER, gsn_weaken, AFFECT_FROM_SPELL, 12, 10, {{APPLY_HITROLL, -2}});

        // Objects that cannot be taken are not given back to their owner.
        for (OBJ_INDEX_DATA* proto : {w.bag_proto, w.coins_proto, w.torch_proto})
            proto->wear_flags |= ITEM_TAKE;
        OBJ_DATA* bag = w.give_object(w.bag_proto, ch);
        w.give_object(w.coins_proto, ch)->into_container(bag);
        OBJ_DATA* inner = w.give_object(w.torch_proto, ch);
        inner->into_container(bag);
        OBJ_DATA* torch = w.give_object(w.torch_proto, ch);
        // Numbers the counter has given already; an object read without one
        // would get a new number and the file would not come back the same.
        bag->sequence = 3;
        inner->sequence = 4;
        torch->sequence = 5;
        ch->hit = ch->max_hit - 5;

        CHAR_DATA* pet = w.add_mobile(w.wolf_proto, w.square);
        ch->set_pet(pet);
        pet->level = 17; // above its master's, which a loaded pet is raised to
        pet->recalc();
        pet->hit = pet->max_hit;
    }

    CHAR_DATA* load(const char* name)
    {
        CHAR_DATA* ch = create_player_char(name, nullptr);
        fresh_.push_back(ch);
        EXPECT_EQ(load_char_obj(ch, 1, "../player/", false), 3);
        return ch;
    }

    std::string saved(const char* name) { return read_file(players_ / name); }

    SavingScope saving_{true};
    TinyWorld w;
    fs::path players_;
    std::vector<CHAR_DATA*> fresh_;
};

TEST_F(PlayerGolden, SavesTheExpectedFileAndReadsItBack)
{
    dress_ivan();
    ASSERT_TRUE(w.ivan->save());
    const std::string golden = read_file(golden_folder / "Ivan");
    const std::string first = saved("Ivan");
    EXPECT_EQ(first, golden);

    // Only the loaded copy remains to save the file again.
    const std::string original = describe_player(w.ivan);
    CHAR_DATA* pet = w.ivan->pet;
    w.ivan->set_pet(nullptr);
    remove_char_from_world(pet);
    while (w.ivan->carrying)
        destroy_object(w.ivan->carrying);
    fs::remove(players_ / "Ivan");
    write_file(players_ / "Ivan", first);

    CHAR_DATA* back = load("Ivan");
    back->recalc();
    EXPECT_EQ(describe_player(back), original);
    ASSERT_TRUE(back->save());
    EXPECT_EQ(saved("Ivan"), first);
}

// The golden file as an older version: the version line replaced, lines
// swapped, extra lines at the end of the player section.
std::string older_file(int version, const std::vector<std::pair<std::string, std::string>>& swaps,
                       const std::string& extra_lines)
{
    std::string text = read_file(golden_folder / "Ivan");
    auto swap = [&text](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    };
    swap("Vers 54\n", "Vers " + std::to_string(version) + "\n");
    for (const auto& [from, to] : swaps)
        swap(from, to);
    swap("End\n\n#O", extra_lines + "End\n\n#O");
    return text;
}

int skill_of(CHAR_DATA* ch, const char* english)
{
    const int sn = skill_number(english);
    return sn > 0 ? ch->pcdata->learned[sn] : -100;
}

TEST_F(PlayerGolden, OlderFilesAreUpgraded)
{
    dress_ivan();
    // The maximum hit points of the loaded Ivan are 20; the moves his
    // statistics give are 10 * 13 + 5 * 13.
    const std::vector<std::pair<std::string, std::string>> swaps = {{"Wimp  20\n", "Wimp  5\n"},
                                                                     {"HMVP 20 100 195\n", "HMVP 20 100 50\n"}};
    const std::string skills = "Sk 60 'bow'\nSk 30 'runes'\nSk 10 'literacy'\nSk 50 'masquerade'\n"
                               "Sk 40 'area attack'\n";
    struct Case {
        int version;
        const char* title;
        int wimpy;
        int bowmaster;   // takes bow's value from version 23 down
        int runes;       // -1 once folded into literacy, else never kept
        int literacy;
        int hare_track;  // learned with masquerade below 14
        int trains;      // +39 for area attack below 15
    };
    const Case cases[] = {
        {52, "из Мидгаарда", 5, 0, 0, 10, 0, 2}, // runes is rated -2: its line is not kept
        {20, "из Мидгаарда", 25, 60, -1, 30, 0, 2},
        {12, "", 25, 60, -1, 30, 1, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        write_file(players_ / "Ivan", older_file(c.version, swaps, skills));
        LogCapture log;
        CHAR_DATA* ch = load("Ivan");
        EXPECT_STREQ(ch->pcdata->title, c.title);
        EXPECT_EQ(ch->wimpy, c.wimpy);
        EXPECT_EQ(ch->move_base, 195) << "every version below 53 takes the moves from the statistics";
        EXPECT_EQ(skill_of(ch, "bowmaster"), c.bowmaster);
        EXPECT_EQ(skill_of(ch, "runes"), c.runes);
        EXPECT_EQ(skill_of(ch, "literacy"), c.literacy);
        EXPECT_EQ(skill_of(ch, "hare track"), c.hare_track);
        EXPECT_EQ(ch->train, c.trains);
        EXPECT_EQ(log.text().find("Russian name '") != std::string::npos, c.version < 13) << log.text();
        fs::remove_all(scratch_directory() / "rusnames");
    }
}

} // namespace
