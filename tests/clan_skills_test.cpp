/*
 * Runs the clan skills in a small in-memory world and checks what the players are told, what the
 * clan bank pays and what is left in rooms and variables. Two ways lead in: command() goes through
 * do_clanskill, with its checks of clan, points and roll, while skill() calls one handler directly
 * and reports whether it took effect. Rolls are fixed with random_set_override, and that override
 * and the murder records are global, so the fixture's destructor resets them. Captured text piles
 * up until take() returns and empties it, so text from the preparation has to be taken before the
 * step under test. Tests that loop over cases put the world back after a row, or before the next
 * one.
 */
#include "clan_skills.h"

#include "affects.h"
#include "clan_diplomacy.h"
#include "db.h"
#include "events.h"
#include "fight.h"
#include "handlers.h"
#include "mem.h"
#include "murder.h"
#include "objects.h"
#include "random.h"
#include "script_value.h"
#include "script_vars.h"
#include "skills.h"
#include "util.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Ivan (level 10) of the clan "Hunters", Maria (level 12) of "Keepers";
// the clans are at war unless a test makes peace.
class ClanSkillsTest : public testing::Test {
protected:
    // The base constructor gives both players a clan and an id before a derived fixture runs, and
    // CrucifyTest relies on that: the murder record it adds is built from these values. The two
    // ids differ so that a killer can be told from somebody else.
    ClanSkillsTest()
    {
        // The clan's name decides which skills it has. Tests rename this clan to "Shadow",
        // "Darkarmy" or "Dragon" to reach the others.
        set_text(w.clan->name, "Hunters");
        keepers = NEW_RECORD CLAN_DATA;
        set_text(keepers->name, "Keepers");
        append_head_tail(clan_first, clan_last, keepers);
        w.ivan->pcdata->clan = w.clan;
        w.maria->pcdata->clan = keepers;
        w.ivan->id = 501;
        w.maria->id = 502;
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            out.attach(ch);
    }
    // The body runs before the members are destroyed, so the world is still whole here. The
    // players must lose their clan pointers before keepers is deleted, or they would point to
    // freed memory while the world is torn down.
    ~ClanSkillsTest() override
    {
        random_set_override(0);
        Murder::instance().clear();
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            ch->pcdata->clan = nullptr;
        delete keepers;
    }

    // Takes the full route of a typed command, so points, roll and waiting time count. The
    // argument is copied first because do_clanskill wants a writable char buffer.
    std::string command(CHAR_DATA* ch, const std::string& argument)
    {
        std::string line = argument;
        do_clanskill(ch, line.data());
        return out.take(ch);
    }
    // Calls a handler without the price, the roll for success and the wait of do_clanskill. The
    // handler's return value says whether the skill took effect, which is what decides about
    // payment; it is stored only if the caller passes a pointer for it.
    template <typename Handler>
    std::string skill(Handler handler, CHAR_DATA* ch, const std::string& argument, bool* result = nullptr)
    {
        std::string line = argument;
        const bool took = handler(ch, line.data());
        if (result)
            *result = took;
        return out.take(ch);
    }

    // Declared first and so destroyed last: the capture, attached to characters of this world,
    // goes before them.
    TinyWorld w;
    CLAN_DATA* keepers = nullptr;
    OutputCapture out;
};

// Follows the checks in turn: membership, then whether the skill belongs to the clan, then whether
// the bank holds enough points.
TEST_F(ClanSkillsTest, OnlyClanMembersAndOnlyTheirClansSkills)
{
    // Even the bare list is refused without a clan. The pointer is put back right away, as the
    // rest of the test needs it.
    w.ivan->pcdata->clan = nullptr;
    EXPECT_EQ(command(w.ivan, ""), "Эта возможность доступна только клановым игрокам.\r\n");
    w.ivan->pcdata->clan = w.clan;

    const std::string list = command(w.ivan, "");
    // rfind with position 0 can match only at the very start, so a result of 0 means that the text
    // begins with this heading.
    EXPECT_EQ(list.rfind("Список навыков клана Hunters", 0), 0u) << list;
    EXPECT_NE(list.find("распятие"), std::string::npos) << list;
    EXPECT_NE(list.find(" 6 Позволяет распять труп противника из вражеского клана"), std::string::npos) << list;
    EXPECT_EQ(list.find("облако"), std::string::npos) << list;
    EXPECT_EQ(list.find("У Вашего клана нет навыков."), std::string::npos) << list;

    // Another clan's row shows for its own clan, whatever the letter case.
    set_text(w.clan->name, "sHADOW");
    EXPECT_NE(command(w.ivan, "").find("облако тени"), std::string::npos);
    set_text(w.clan->name, "Hunters");

    // A skill that exists but belongs to another clan gets its own refusal, before points are
    // looked at.
    EXPECT_EQ(command(w.ivan, "облако"), "Вашему клану этот навык недоступен.\r\n");
    // Five points are too few for crucify. Getting the refusal about points therefore proves that
    // the word was recognised: a full English name, the beginning of the Russian one, and
    // capitals.
    w.clan->bank_qp = 5;
    for (const char* word : {"crucify", "расп", "CRUC"})
        EXPECT_EQ(command(w.ivan, word), "Клановые навыки недоступны, пока не хватает очков могущества.\r\n") << word;
}

// The chance is 75 in 100, with 75 itself still a success. Points leave the bank after the handler
// has returned true, so neither a failed roll nor a handler's refusal costs anything.
TEST_F(ClanSkillsTest, TheRollDecidesThePriceOnlyASuccessPaysAndEveryAttemptWaits)
{
    set_text(w.clan->name, "Darkarmy"); // soul seeker: 3 points, 3 seconds, always takes effect
    // points_after is counted from a bank of 10: 7 means the price of 3 was paid, 10 means nothing
    // was taken.
    struct Case {
        const char* name;
        int roll;
        const char* argument;
        int64_t points_after;
        const char* text;
    } cases[] = {
        {"a roll of 75 runs it", 75, "поиск", 7, "Все души покоятся с миром.\r\n"},
        {"76 fails for nothing", 76, "soul", 10, "У тебя ничего не получилось.\r\n"},
        {"a refusal costs nothing", 1, "crucify", 10, "Распять что?\r\n"},
    };
    for (const Case& c : cases) {
        // Bank and wait are reset for each row, otherwise the payment or the delay of one row
        // would show up in the next.
        w.clan->bank_qp = 10;
        w.ivan->wait = 0;
        random_set_override(c.roll);
        w.ivan->in_room->room_flags &= ~ROOM_SAFE;
        EXPECT_EQ(command(w.ivan, c.argument), c.text) << c.name;
        EXPECT_EQ(w.clan->bank_qp, c.points_after) << c.name;
        // The delay is due after a success, a failed roll and a refusal alike. Soul seeker's 3
        // seconds make 12 units, 4 to the second; crucify must give at least 40.
        EXPECT_GE(w.ivan->wait, std::string(c.argument) == "crucify" ? 40 : 12) << c.name;
    }
}

// A murder record of Ivan's kill of Maria, a corpse carrying it with a torch
// inside, and a log in the square.
class CrucifyTest : public ClanSkillsTest {
protected:
    // Builds the one situation in which crucify succeeds, so that a test has to spoil a single
    // thing to see a refusal. The crucifix prototype is needed because the skill creates its
    // object from it.
    CrucifyTest()
    {
        AREA_DATA* limbo = w.add_limbo();
        w.add_obj_proto(limbo, CRUCIFIX_VNUM, ITEM_TRASH, "крест cross", "крест||а|у||ом|е");
        log_proto = w.add_obj_proto(w.city, CRUCIFY_LOG_VNUM, ITEM_TRASH, "бревно log", "бревн|о|а|у|о|ом|е");
        // The record keeps killer, victim and clans as they are at this moment, and the corpse
        // refers to it by number alone. Changing a player's clan later does not change the record.
        number = Murder::instance().add(w.ivan, w.maria, 0);
        corpse = w.add_object(get_obj_index(OBJ_VNUM_CORPSE_PC), w.square);
        corpse->murder = number;
        w.torch_proto->limit = -1;
        w.torch_proto->count = 0;
        torch = w.add_object(w.torch_proto, w.square);
        // An object is in one place at a time, so the torch has to leave the room before it goes
        // into the corpse.
        torch->detach_from_room();
        torch->into_container(corpse);
        log = w.add_object(log_proto, w.square);
    }

    int number = 0;
    OBJ_INDEX_DATA* log_proto = nullptr;
    OBJ_DATA* corpse = nullptr;
    OBJ_DATA* torch = nullptr;
    OBJ_DATA* log = nullptr;
};

// Each row breaks one condition and leaves the others met, so the text shows which check answered.
// A refusal must also return false, which is what keeps the clan from paying.
TEST_F(CrucifyTest, RefusalsComeInTheirOrder)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* argument;
        const char* text;
    } cases[] = {
        {"law room", [&] { w.square->room_flags |= ROOM_LAW; }, "труп", "Боги запрещают заниматься распятием в этом месте.\r\n"},
        {"no argument", [] {}, "", "Распять что?\r\n"},
        {"nothing of the name", [] {}, "кувшин", "Тут нет этого.\r\n"},
        {"not a player's corpse", [] {}, "log", "Это не труп игрока.\r\n"},
        {"no murder record", [&] { corpse->murder = 0; }, "труп", "Хм.. Плохой труп.\r\n"},
        {"a record that is gone", [&] { corpse->murder = number + 7; }, "труп", "Хм.. Плохой труп.\r\n"},
        {"no log", [&] { log->detach_from_room(); log->into_inventory(w.maria); }, "труп", "Тут нет бревна.\r\n"},
        {"another's kill", [&] { Murder::instance().find(number)->killer_id = 999; }, "труп",
         "Этот труп появился на свет не с твоей помощью.\r\n"},
        {"changed clans", [&] { w.ivan->pcdata->clan = keepers; }, "труп", "Ты слишком часто меняешь кланы.\r\n"},
        {"victim without clan", [&] { Murder::instance().find(number)->victim_clan = nullptr; }, "труп",
         "Ваши кланы не находятся в состоянии войны.\r\n"},
        {"at peace", [&] {
             w.clan->diplomacy.set_state(keepers, DIPLOMACY_PEACE, false);
             keepers->diplomacy.set_state(w.clan, DIPLOMACY_PEACE, false);
         }, "труп", "Ваши кланы не находятся в состоянии войны.\r\n"},
    };
    for (const Case& c : cases) {
        // Some rows write into the live record, so a copy is taken before arrange() runs and the
        // changed fields are restored from it.
        MURDER_DATA saved = *Murder::instance().find(number);
        const int64_t flags = w.square->room_flags;
        c.arrange();
        bool took = true;
        EXPECT_EQ(skill(clanskill_crucify, w.ivan, c.argument, &took), c.text) << c.name;
        EXPECT_FALSE(took) << c.name;
        MURDER_DATA* record = Murder::instance().find(number);
        record->killer_id = saved.killer_id;
        record->victim_clan = saved.victim_clan;
        // Two rows change this number: to 0, meaning no record, and to number + 7, which no record
        // has.
        corpse->murder = number;
        w.square->room_flags = flags;
        w.ivan->pcdata->clan = w.clan;
        // With no entries the clans fall back to war, which is the state crucify requires.
        w.clan->diplomacy.entries.clear();
        keepers->diplomacy.entries.clear();
        // The row without a log gives it to Maria, since a log in another's inventory does not
        // count as lying in the room. It must go back, or the later rows would stop at this same
        // refusal.
        if (log->carried_by) {
            log->remove_from_carrier();
            log->into_room(w.square);
        }
    }
    // After all the refusals the corpse and the log are still there: a refused attempt uses
    // nothing up.
    EXPECT_TRUE(corpse->valid);
    EXPECT_TRUE(log->valid);
}

// With carpentry at 0 a roll of 50 spoils the work. The handler still returns true, so a botched
// attempt is paid for: the log is lost while the corpse remains and can be tried again with
// another log.
TEST_F(CrucifyTest, PoorCarpentryWastesTheLogAndStillPays)
{
    w.ivan->pcdata->learned[gsn_carpentry] = 0;
    random_set_override(50);
    bool took = false;
    EXPECT_EQ(skill(clanskill_crucify, w.ivan, "труп", &took), "Ты испортил бревно, пытаясь сделать распятие.\r\n");
    EXPECT_TRUE(took);
    EXPECT_FALSE(log->valid);
    EXPECT_TRUE(corpse->valid);
}

// With carpentry at 100 and a roll of 1 the work succeeds. Corpse and log are used up, and what
// lay in the corpse must drop into the room and not vanish with it.
TEST_F(CrucifyTest, ACrucifixReplacesTheCorpseAndItsContentsStay)
{
    w.ivan->pcdata->learned[gsn_carpentry] = 100;
    random_set_override(1);
    bool took = false;
    const std::string text = skill(clanskill_crucify, w.ivan, "труп", &took);
    EXPECT_TRUE(took) << text;
    EXPECT_NE(text.find("распинаешь жертву!"), std::string::npos) << text;
    // Maria stands in the same room and gets the wording for onlookers, in the third person.
    EXPECT_NE(out.take(w.maria).find("распинает жертву!"), std::string::npos);
    EXPECT_FALSE(corpse->valid);
    EXPECT_FALSE(log->valid);
    // Stops the test if the torch went with the corpse, since the next line reads its room.
    ASSERT_TRUE(torch->valid);
    EXPECT_EQ(torch->in_room, w.square);
    // The handler does not return the new object, so it is looked for among the room's contents by
    // the number of its prototype.
    OBJ_DATA* crucifix = nullptr;
    for (OBJ_DATA* obj = w.square->contents; obj; obj = obj->next_content)
        if (obj->prototype && obj->prototype->vnum == CRUCIFIX_VNUM)
            crucifix = obj;
    ASSERT_NE(crucifix, nullptr);
    // The victim's name is put into the genitive, "Мария" becoming "Марии". It is in small letters
    // among the keywords and has its capital in the long description.
    EXPECT_NE(std::string(crucifix->name).find("распятие марии"), std::string::npos) << crucifix->name;
    EXPECT_NE(std::string(crucifix->long_descr).find("Марии"), std::string::npos) << crucifix->long_descr;
    EXPECT_TRUE(w.ivan->is_affected(gsn_crucify));
}

// The cloud lives in the area: a variable "shadow_cloud" holds the caster, and a random event
// checks whether he is still there. The test follows it from a refused area through creation and
// thickening to its end.
TEST_F(ClanSkillsTest, AShadowCloudThickensAndDissolvesOnceItsCasterLeft)
{
    set_text(w.clan->name, "Shadow");
    w.city->flags |= AREA_GODSONLY;
    bool took = true;
    EXPECT_EQ(skill(clanskill_shadow_cloud, w.ivan, "", &took), "Тень медленно сгущается, но сразу же рассеивается.\r\n");
    EXPECT_FALSE(took);
    w.city->flags &= ~AREA_GODSONLY;

    // The first call creates the cloud and the next one, at line's end the same skill again, finds
    // it and merely thickens it. Both count as a success and differ in their text.
    const std::string first = skill(clanskill_shadow_cloud, w.ivan, "", &took);
    EXPECT_TRUE(took);
    EXPECT_EQ(first.rfind("Плотная субстанция окутывает тебя.", 0), 0u) << first;
    EXPECT_EQ(script_char_variable(w.city->vars, "shadow_cloud"), w.ivan);
    ASSERT_NE(w.city->events, nullptr);
    EXPECT_TRUE(w.city->events->has_random);
    EXPECT_EQ(skill(clanskill_shadow_cloud, w.ivan, "", &took), "Тень всё более сгущается.\r\n");
    EXPECT_TRUE(took);

    // The handler expects the area as its first argument, so it can be called directly here,
    // without going through the area's events.
    Vector<ScriptValue> args;
    args.push_back(ScriptValue(w.city));
    shadow_cloud_random(args);
    EXPECT_EQ(script_char_variable(w.city->vars, "shadow_cloud"), w.ivan) << "the caster is still here";
    // The glade belongs to another area than the square, so this move is what the handler sees as
    // the caster having left.
    w.ivan->put_in_room(w.glade, false);
    // Drops what Maria was told so far, so that the next take() holds the line about dissolving
    // and nothing else.
    out.take(w.maria);
    w.city->events->RunArea("RANDOM", w.city);
    EXPECT_EQ(script_char_variable(w.city->vars, "shadow_cloud"), nullptr);
    EXPECT_EQ(out.take(w.maria), "Тень медленно рассеивается.\r\n");
    // A handler still registered would run again here. Silence shows that it took itself off the
    // area's events when the cloud ended.
    w.city->events->RunArea("RANDOM", w.city);
    EXPECT_EQ(out.take(w.maria), "") << "the handler removed itself";
}

// Directions come from the difference of the two points, with x growing to the east and y to the
// north. For the offset -5, 5 the call is from (10, 20) to (5, 25), which is north-west. Starting
// away from zero shows that the raw coordinates play no part.
TEST(ClanSkillSouls, TheDirectionFollowsTheCoordinates)
{
    struct Case {
        int x, y;
        const char* text;
    } cases[] = {
        {0, 0, " где-то неподалёку.\r\n"},   {0, 5, " далеко на севере.\r\n"},
        {0, -5, " далеко на юге.\r\n"},      {5, 0, " далеко на востоке.\r\n"},
        {-5, 0, " далеко на западе.\r\n"},   {5, 5, " на северо-востоке.\r\n"},
        {-5, 5, " на северо-западе.\r\n"},   {5, -5, " на юго-востоке.\r\n"},
        {-5, -5, " на юго-западе.\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(soul_direction(10, 20, 10 + c.x, 20 + c.y), c.text) << c.x << "," << c.y;
}

// The first row is a soul that is felt; the others each take away one condition, and she is no
// longer found. The handler's result is not read, because a search that finds nobody counts as a
// success too.
TEST_F(ClanSkillsTest, OnlyRestlessSoulsAreFelt)
{
    random_set_override(50);
    w.maria->pcdata->pk_status = 1;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool felt;
    } cases[] = {
        {"a PK player in range", [] {}, true},
        {"without PK status", [&] { w.maria->pcdata->pk_status = 0; }, false},
        {"in a safe room", [&] { w.maria->in_room->room_flags |= ROOM_SAFE; }, false},
        {"of the seeker's clan", [&] { w.maria->pcdata->clan = w.clan; }, false},
        {"an immortal", [&] { w.maria->trust = 105; }, false},
        {"out of level range", [&] { w.maria->level = 90; }, false},
    };
    // Moved before the loop, so the row that marks her room as safe marks the glade, and that is
    // the room cleared at the end of each pass.
    w.maria->put_in_room(w.glade, false);
    for (const Case& c : cases) {
        c.arrange();
        const std::string text = skill(clanskill_soul_seeker, w.ivan, "");
        if (c.felt)
            EXPECT_EQ(text.rfind("Ты ощущаешь неспокойную душу, блуждающую по миру.\r\nТы чувствуешь душу ", 0), 0u)
                << c.name << ": " << text;
        else
            EXPECT_EQ(text, "Все души покоятся с миром.\r\n") << c.name;
        w.maria->pcdata->pk_status = 1;
        w.glade->room_flags &= ~ROOM_SAFE;
        w.maria->pcdata->clan = keepers;
        w.maria->trust = 0;
        w.maria->level = 12;
    }
}

// Flags on either room, on either area and on the player can each close the gate. Most rows set
// one bar; level strict also needs a minimum level, 20 here, above Ivan's 10.
TEST_F(ClanSkillsTest, HolyGateRefusesEveryForbiddenPlace)
{
    ROOM_INDEX_DATA* target = w.glade;
    struct Case {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"cloned target area", [&] { w.forest->flags |= 0x800000000; }},
        {"cloned own area", [&] { w.city->flags |= 0x800000000; }},
        {"private", [&] { target->room_flags |= ROOM_PRIVATE; }},
        {"safe", [&] { target->room_flags |= ROOM_SAFE; }},
        {"solitary", [&] { target->room_flags |= ROOM_SOLITARY; }},
        {"imp only", [&] { target->room_flags |= ROOM_IMP_ONLY; }},
        {"gods only", [&] { target->room_flags |= ROOM_GODS_ONLY; }},
        {"heroes only", [&] { target->room_flags |= ROOM_HEROES_ONLY; }},
        {"newbies only", [&] { target->room_flags |= ROOM_NEWBIES_ONLY; }},
        {"prison", [&] { target->room_flags |= ROOM_PRISON; }},
        {"gray wall", [&] { target->room_flags |= ROOM_GRAY_WALL; }},
        {"labyrinth", [&] { target->room_flags |= ROOM_LABYRINTH; }},
        {"no transport", [&] { target->room_flags |= ROOM_NO_TRANSPORT; }},
        {"standing in prison", [&] { w.square->room_flags |= ROOM_PRISON; }},
        {"no gating", [&] { w.forest->flags |= 0x10000000; }},
        {"heaven for a mobile", [&] {
             // The area flag alone would be lifted by this file name for a player. Making Ivan a
             // mobile is what turns the row into a refusal.
             w.forest->flags |= 0x10000000;
             set_text(w.forest->file_name, "heaven.are");
             w.ivan->act |= ACT_IS_NPC;
         }},
        {"level strict", [&] {
             w.forest->flags |= AREA_LEVEL_STRICT;
             w.forest->min_level = 20;
         }},
        {"cursed", [&] { w.ivan->affected_by |= AFF_CURSE; }},
        {"damned", [&] { w.ivan->pcdata->damn(); }},
    };
    // Shows that the gate is open to begin with; without this the refusals below would prove
    // nothing about the flag each row sets.
    ASSERT_TRUE(holy_gate_room_ok(w.ivan, target));
    for (const Case& c : cases) {
        // Whole values are saved and written back, so flags the world had set on its own survive
        // the rows.
        const int64_t forest = w.forest->flags, city = w.city->flags, glade = target->room_flags,
                      square = w.square->room_flags, act = w.ivan->act;
        const uint64_t affected = w.ivan->affected_by;
        // A std::string must not be built from a null pointer, so a missing name is kept as an
        // empty one.
        const std::string file = w.forest->file_name ? w.forest->file_name : "";
        c.arrange();
        EXPECT_FALSE(holy_gate_room_ok(w.ivan, target)) << c.name;
        w.forest->flags = forest;
        w.city->flags = city;
        target->room_flags = glade;
        w.square->room_flags = square;
        w.ivan->act = act;
        w.ivan->affected_by = affected;
        w.forest->min_level = 1;
        set_text(w.forest->file_name, file);
        if (w.ivan->pcdata->is_damned())
            w.ivan->pcdata->undamn();
    }
    // The named areas keep their gates open; heaven only to players.
    w.forest->flags |= 0x10000000;
    // The flag against gating stays set through this loop, so the file name alone decides. Ivan is
    // a player again by now, which is why heaven passes here.
    for (const char* file : {"dragonspyre2.are", "avallon.are", "frigate.are", "harsh.are", "heaven.are"}) {
        set_text(w.forest->file_name, file);
        EXPECT_TRUE(holy_gate_room_ok(w.ivan, target)) << file;
    }
}

// The glade's name also begins with "Поляна", but the thicket bears exactly that name and wins. A
// word from the middle of a name is enough when no exact match exists, and case does not matter.
TEST_F(ClanSkillsTest, HolyGateFindsTheExactNameFirstAndCarriesThePlayer)
{
    set_text(w.glade->name, "Поляна у ручья");
    set_text(w.thicket->name, "Поляна");
    EXPECT_EQ(holy_gate_find_room(w.ivan, "поляна"), w.thicket);
    EXPECT_EQ(holy_gate_find_room(w.ivan, "ручья"), w.glade);
    EXPECT_EQ(holy_gate_find_room(w.ivan, "пустыня"), nullptr);

    EXPECT_EQ(skill(clanskill_holy_gate, w.ivan, ""), "К чему ты хочешь перенестись?\r\n");
    EXPECT_EQ(skill(clanskill_holy_gate, w.ivan, "пустыня"), "У тебя ничего не получилось.\r\n");
    bool took = false;
    const std::string text = skill(clanskill_holy_gate, w.ivan, "ручья", &took);
    EXPECT_TRUE(took);
    EXPECT_EQ(w.ivan->in_room, w.glade);
    EXPECT_NE(text.find("Ты входишь в них."), std::string::npos) << text;
    // take() empties the buffer, so the text is kept and searched twice: Maria sees Ivan enter the
    // gates and then sees them disappear.
    const std::string left = out.take(w.maria);
    EXPECT_NE(left.find("входит в них."), std::string::npos) << left;
    EXPECT_NE(left.find("исчезают в"), std::string::npos) << left;
}

// The plea for help is printed even when no dragon comes, so the text does not tell success from
// failure; the returned value does.
TEST_F(ClanSkillsTest, ADragonComesOnlyInAFightOnceAnHour)
{
    set_text(w.clan->name, "Dragon");
    bool took = true;
    const std::string text = skill(clanskill_dragon_call, w.ivan, "дракон", &took);
    EXPECT_EQ(text, "Ты просишь Замок Драконов о помощи.\r\n");
    EXPECT_FALSE(took) << "no fight";
    w.ivan->vars.SetForDuration("clanskill_dragon_summon", ScriptValue(1), "1 hour");
    skill(clanskill_dragon_call, w.ivan, "дракон", &took);
    EXPECT_FALSE(took) << "within the hour";
    w.ivan->vars.Clear();
}

// The skill finds a resident of a nursery room by keyword and creates a new mobile from the same
// prototype beside the caller. The resident stays in its lair, and the newcomer becomes the
// caller's pet and draws his enemy onto itself.
TEST_F(ClanSkillsTest, ACalledDragonComesWeakenedDivesAndBecomesThePet)
{
    AREA_DATA* nursery = w.add_area("Nursery", "Питомник||а|у||ом|е", 408000, 408099);
    ROOM_INDEX_DATA* lair = w.add_room(nursery, DRAGON_NURSERY_VNUMS[1], "Логово");
    MOB_INDEX_DATA* proto = w.add_mob_proto(nursery, 408001, "drake дракон", "дракон||а|у|а|ом|е");
    set_text(proto->long_descr, "Дракон дремлет здесь.\r\n");
    CHAR_DATA* resident = w.add_mobile(proto, lair);
    CHAR_DATA* foe = w.add_mobile(w.wolf_proto, w.square);
    // Both sides are set fighting, so the foe's target is Ivan before the call. That makes the
    // later change of target to the dragon the work of the skill.
    begin_fighting(w.ivan, foe);
    begin_fighting(foe, w.ivan);
    out.take(w.ivan);

    bool took = false;
    const std::string text = skill(clanskill_dragon_call, w.ivan, "drake", &took);
    ASSERT_TRUE(took) << text;
    CHAR_DATA* dragon = w.ivan->pet;
    ASSERT_NE(dragon, nullptr);
    EXPECT_NE(dragon, resident) << "a new one of its kind";
    EXPECT_EQ(dragon->prototype, proto);
    EXPECT_EQ(dragon->in_room, w.square);
    EXPECT_EQ(resident->in_room, lair);
    EXPECT_NE(text.find("Над тобой открываются тёмные врата."), std::string::npos) << text;
    // The collar's line, its "H" Latin; a long description keeps no final line end.
    EXPECT_STREQ(dragon->long_descr, "Дракон дремлет здесь.\r\nHадпись на ошейнике гласит 'Я принадлежу {GIvan{x'.");
    EXPECT_TRUE(dragon->is_affected(gsn_scripting));
    EXPECT_LE(dragon->hit, dragon->max_hit);
    EXPECT_EQ(foe->fighting, dragon) << "the dragon took the blows";
    // One variable name has two uses. On the dragon it counts the ticks left, starting from 15; on
    // the caller it marks that the hour between calls is running.
    EXPECT_EQ(script_int_variable(dragon->vars, "clanskill_dragon_summon"), 15);
    EXPECT_EQ(script_int_variable(w.ivan->vars, "clanskill_dragon_summon"), 1);
    // The dragon needs events of its own. A tick handler added to those of the prototype would
    // reach every mobile that shares them, the resident included.
    EXPECT_NE(dragon->events, proto->events);
    EXPECT_TRUE(dragon->events && dragon->events->has_tick);

    skill(clanskill_dragon_call, w.ivan, "drake", &took);
    EXPECT_FALSE(took) << "once an hour";
    w.ivan->vars.Clear();
    cease_fighting(w.ivan);
    cease_fighting(foe);
}

// The counter starts at 4. The first tick lowers it to 3 in silence, the second finds 3 and warns,
// two more bring it to 0, and the fifth finds 0 and takes the dragon away. The warning thus comes
// three ticks before the farewell.
TEST_F(ClanSkillsTest, TheDragonWarnsThreeTicksAheadAndLeavesAtTheEnd)
{
    // A wolf will do, because the handler works from the variable and the link to the master, not
    // from the kind of mobile.
    CHAR_DATA* dragon = w.add_mobile(w.wolf_proto, w.square);
    w.ivan->set_pet(dragon);
    out.take(w.ivan);
    dragon->vars.SetForDuration("clanskill_dragon_summon", ScriptValue(4), "4 min");
    Vector<ScriptValue> args;
    args.push_back(ScriptValue(dragon));
    dragon_tick(args);
    EXPECT_EQ(script_int_variable(dragon->vars, "clanskill_dragon_summon"), 3);
    EXPECT_EQ(out.take(w.ivan), "");
    dragon_tick(args);
    EXPECT_NE(out.take(w.ivan).find("Хозяин, время, отведённое мне, подходит к концу."), std::string::npos);
    dragon_tick(args);
    dragon_tick(args);
    EXPECT_EQ(script_int_variable(dragon->vars, "clanskill_dragon_summon"), 0);
    // Reaching 0 does not yet end the service; the pet is dismissed on the tick that finds the
    // counter there.
    EXPECT_EQ(w.ivan->pet, dragon);
    dragon_tick(args);
    EXPECT_NE(out.take(w.ivan).find("Хозяин, время моё вышло. Прощай!"), std::string::npos);
    EXPECT_EQ(w.ivan->pet, nullptr);
}

} // namespace
