// The sacrifice command: rewards, refusals and the shared silver.
#include "act_obj.h"
#include "db.h"
#include "fight_damage.h"
#include "handlers.h"
#include "mem.h"
#include "objects.h"
#include "resist.h"
#include "wiznet.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Looks for a fragment, because a sacrifice may print other lines around the one a test cares
// about.
bool sacrifice_holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class SacrificeTest : public ::testing::Test {
public:
    SacrificeTest()
    {
        ivan = w.ivan;
        // The tests compare the reward with the whole purse, so it has to start empty.
        ivan->silver = 0;
        stone_proto = w.add_obj_proto(w.city, 3085, ITEM_TRASH, "камень stone", "камен|ь|я|ю|ь|ем|е");
        // Without this flag the gods refuse the object, as the "no take" row below shows.
        stone_proto->wear_flags = ITEM_TAKE;
        corpse_proto = w.add_obj_proto(w.city, 3086, ITEM_CORPSE_NPC, "труп corpse", "труп||а|у||ом|е");
        corpse_proto->wear_flags = ITEM_TAKE;
        // Repeated lines are held until the walk ends: on the connection list.
        cap.attach_playing(ivan);
        cap.attach(w.maria);
    }

    // Lays a takeable stone in the square, where Ivan stands. Level and cost are set on the object
    // itself, since these two decide the reward.
    OBJ_DATA* stone(int level, int cost)
    {
        OBJ_DATA* obj = w.add_object(stone_proto, w.square);
        obj->level = level;
        obj->cost = cost;
        obj->wear_flags = ITEM_TAKE;
        return obj;
    }

    // do_sacrifice gets a writable string. The take returns Ivan's text and empties it, so each
    // call yields only the lines of its own command.
    std::string sacrifice(const char* argument)
    {
        std::string line = argument;
        do_sacrifice(ivan, line.data());
        return cap.take(ivan);
    }

    // Built before the capture and destroyed after it, so the characters outlast their attachment.
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* ivan = nullptr;
    OBJ_INDEX_DATA* stone_proto = nullptr;
    OBJ_INDEX_DATA* corpse_proto = nullptr;
};

// For a stone of level 10 the reward is 30, cut to 5 when it costs 5 and paid in full when it
// costs 100. An npc corpse ignores the cost: 0 still brings 30. Level 0 is raised to one coin, but
// a stone of cost 0 brings nothing, and the line then names no silver.
TEST_F(SacrificeTest, TheRewardIsThreeTimesTheLevelUpToTheCost)
{
    const struct {
        const char* name;
        int level;
        int cost;
        int type;
        int silver;
        const char* told;
    } cases[] = {
        {"level 10, cost 5", 10, 5, ITEM_TRASH, 5, "Боги дают тебе 5 серебряных монет за твоё жертвоприношение."},
        {"level 10, cost 100", 10, 100, ITEM_TRASH, 30, "Боги дают тебе 30 серебряных монет"},
        {"an npc corpse of level 10", 10, 0, ITEM_CORPSE_NPC, 30, "Боги дают тебе 30 серебряных монет"},
        {"level 0: one coin", 0, 10, ITEM_TRASH, 1, "Боги дают тебе одну серебряную монету за твоё жертвоприношение."},
        {"worth nothing", 5, 0, ITEM_TRASH, 0, "Ты приносишь камень в жертву Богам."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ivan->silver = 0;
        OBJ_DATA* obj = c.type == ITEM_CORPSE_NPC ? w.add_object(corpse_proto, w.square) : stone(c.level, c.cost);
        // The corpse comes straight from its prototype, so its level and cost have to be set here;
        // for a stone this only repeats the same values.
        obj->level = c.level;
        obj->cost = c.cost;
        const std::string seen = sacrifice(c.type == ITEM_CORPSE_NPC ? "труп" : "камень");
        EXPECT_EQ(ivan->silver, c.silver);
        EXPECT_TRUE(sacrifice_holds(seen, c.told)) << seen;
        EXPECT_FALSE(obj->valid);
    }
}

TEST_F(SacrificeTest, RefusalsLeaveTheObject)
{
    // With no argument Ivan offers himself: he reads the thanks and Maria, standing by, sees the
    // act.
    EXPECT_TRUE(sacrifice_holds(sacrifice(""), "Боги благодарят тебя за пожертвование и, возможно, примут его позже."));
    EXPECT_TRUE(sacrifice_holds(cap.take(w.maria), "Иван приносит жертву Богам."));
    // The square must still be empty for this line and the next, so the stone is made only after
    // them. A name that matches nothing and "all" in an empty room have different answers.
    EXPECT_TRUE(sacrifice_holds(sacrifice("камень"), "В комнате нет ничего похожего."));
    EXPECT_TRUE(sacrifice_holds(sacrifice("all"), "В комнате ничего нет."));

    OBJ_DATA* obj = stone(10, 50);
    const struct {
        const char* name;
        int64_t extra;
        int64_t wear;
        const char* told;
    } cases[] = {
        {"no take", 0, 0, "Богам не нужен камень."},
        {"nosac", 0x40000000, ITEM_TAKE, "Богам не нужен камень."},
        {"a trap", ITEM_TRAP, ITEM_TAKE, "Так ловушку не обезвредить."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both flag words are overwritten in every row, so a refusal comes from that row's flags
        // alone. Only the first row lacks ITEM_TAKE; the others are takeable and are refused for
        // their extra flag.
        obj->extra_flags = c.extra;
        obj->wear_flags = c.wear;
        EXPECT_TRUE(sacrifice_holds(sacrifice("камень"), c.told));
        EXPECT_TRUE(obj->valid && obj->in_room == w.square);
    }
    // The last row left the trap flag on. It must go, or the stone would be refused as a trap
    // before anyone looks at who is using it.
    obj->extra_flags = 0;
    obj->wear_flags = ITEM_TAKE;
    w.maria->on = obj;
    const std::string seen = sacrifice("камень");
    EXPECT_TRUE(sacrifice_holds(seen, "Hо камень использует Мария!")) << seen;
    // Maria must not be left pointing at the stone once the test is over.
    w.maria->on = nullptr;
    EXPECT_EQ(ivan->silver, 0);
}

// The refusals come in order: a corpse with something inside is refused first, then an empty one
// that is neither Ivan's own nor his kill. Once the killer is set to him it is accepted, although
// the name is in lower case.
TEST_F(SacrificeTest, PlayerCorpses)
{
    OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, 3087, ITEM_CORPSE_PC, "останки remains", "останк|и|ов|ам|и|ами|ах");
    OBJ_DATA* corpse = w.add_object(proto, w.square);
    corpse->wear_flags = ITEM_TAKE;
    set_text(corpse->owner, "Maria");
    OBJ_DATA* inside = w.add_object(stone_proto, w.square);
    // add_object has put the stone on the floor, so it is taken out of the room's list before it
    // enters the corpse's.
    detach_obj(inside);
    inside->into_container(corpse);
    EXPECT_TRUE(sacrifice_holds(sacrifice("останки"), "Богам это не нравится."));
    destroy_object(inside);
    EXPECT_TRUE(sacrifice_holds(sacrifice("останки"), "Ты ничего не можешь сделать с этим трупом."));
    corpse->killer = "ivan";
    sacrifice("останки");
    EXPECT_FALSE(corpse->valid);
}

TEST_F(SacrificeTest, ANpcCorpseLeavesItsNosacContentsBehind)
{
    OBJ_DATA* corpse = w.add_object(corpse_proto, w.square);
    OBJ_DATA* kept = w.add_object(stone_proto, w.square);
    detach_obj(kept);
    // The same bit that the refusal table calls nosac. Inside a sacrificed corpse it saves the
    // object, which drops to the floor, while the torch beside it perishes with the corpse.
    kept->extra_flags |= 0x40000000;
    kept->into_container(corpse);
    OBJ_DATA* lost = w.add_object(w.torch_proto, w.square);
    detach_obj(lost);
    lost->into_container(corpse);
    sacrifice("труп");
    EXPECT_FALSE(corpse->valid);
    EXPECT_FALSE(lost->valid);
    ASSERT_TRUE(kept->valid);
    EXPECT_EQ(kept->in_room, w.square);
}

TEST_F(SacrificeTest, AutosilverAndAutosplit)
{
    // Level 0 brings the smallest reward, a single coin, which is the sum the autosilver check
    // needs.
    stone(0, 10);
    ivan->pcdata->config |= CONFIG_AUTOSILVER;
    sacrifice("камень");
    EXPECT_EQ(ivan->silver, 0) << "one coin is thrown away again";
    ivan->pcdata->config &= ~CONFIG_AUTOSILVER;

    WiznetListener listener(0x400);
    // Three times level 10 is 30, below the cost of 100. With autosilver off again, the purse goes
    // from 0 to 30.
    stone(10, 100);
    sacrifice("камень");
    EXPECT_EQ(ivan->silver, 30);
    EXPECT_TRUE(sacrifice_holds(listener.take(), "преподносит камень в качестве дара."));
}

TEST_F(SacrificeTest, AKillWithAutosacGivesTheCorpseToTheGods)
{
    AREA_DATA* limbo = w.add_area("Limbo", "Лимб||а|у||ом|е", 1, 99);
    // The killing blow makes the wolf's corpse from the prototype with this number, so it has to
    // exist before the blow.
    OBJ_INDEX_DATA* remains =
        w.add_obj_proto(limbo, OBJ_VNUM_CORPSE_NPC, ITEM_CORPSE_NPC, "труп corpse", "труп||а|у||ом|е %s");
    remains->wear_flags = ITEM_TAKE;
    set_text(remains->long_descr, "Труп %s лежит здесь.");
    ivan->pcdata->config = CONFIG_AUTOLOOT | CONFIG_AUTOGOLD | CONFIG_AUTOSAC;
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    // With an empty purse on the wolf, autogold has nothing to collect, and silver found on Ivan
    // can only be the reward.
    wolf->gold = 0;
    wolf->silver = 0;
    // The damage exceeds the wolf's hit points by 1000, so that one blow kills it.
    deal_damage(ivan, wolf, wolf->hit + 1000, PLAIN_BLOW + 3, DAM_SLASH, DAMAGE_NO_ENGAGE, 0);
    ASSERT_FALSE(wolf->valid);
    for (OBJ_DATA* obj = w.square->contents; obj; obj = obj->next_content)
        EXPECT_NE(obj->item_type, ITEM_CORPSE_NPC);
    // A corpse of level 5: three silver a level.
    EXPECT_EQ(ivan->silver, 15);
    const std::string seen = cap.take(ivan);
    EXPECT_TRUE(sacrifice_holds(seen, "Боги дают тебе 15 серебряных монет за твоё жертвоприношение.")) << seen;
}

} // namespace
