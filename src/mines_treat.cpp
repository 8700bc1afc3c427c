// Treating raw materials: clay into bricks, logs into boards, ore into
// ingots and crystals into cut stones, by the player or by a worker who
// keeps his tenth.
#include "handlers.h"

#include "act.h"
#include "arguments.h"
#include "comm.h"
#include "db.h"
#include "find.h"
#include "item_wear.h"
#include "learning.h"
#include "mem.h"
#include "mines.h"
#include "note.h"
#include "objects.h"
#include "skills.h"
#include "stats.h"
#include "util.h"
#include "visibility.h"

#include <string>

namespace {

// Turns a carried raw material into its product, guided by a table that gives each range of
// materials its furnace, tool, skill, waste and texts. The command first settles who works, the
// player or a non-player worker in the room, then checks sight, place, tool, skill and amount.
// Nothing is changed until these checks pass and the product exists; only then is the material
// destroyed and the product handed over. The product always goes to the player, while the skill
// used and trained is that of whoever does the work.
constexpr int TREAT_WORD_SIZE = 1024;
constexpr int TREAT_REST_SECONDS = 300;
constexpr int TREAT_CLAY = 300040;
constexpr int TREAT_LOG = 300060;
constexpr int TREAT_ORE_FIRST = 300000;
constexpr int TREAT_ORE_LAST = 300008;
constexpr int TREAT_CRYSTAL_FIRST = 300020;
constexpr int TREAT_CRYSTAL_LAST = 300028;

// The tool a material needs in the hands, with what is said when the hands
// are busy or hold something else.
struct TreatTool {
    const char* words;
    const char* hands_busy;
    const char* missing;
};

const TreatTool TREAT_SAW = {"пила saw", "Обе руки должны быть свободны для пилы.\r\n",
                       "Твои зубы недостаточно велики для этого. Возьми в руки пилу.\r\n"};
// Lists the words of the smaller hammer as well, so that one also serves for ore, while an object
// named only молот does not serve for crystals.
const TreatTool TREAT_SLEDGE = {"молот молоток hammer", "Обе руки должны быть свободны для молота.\r\n",
                          "Твоя голова недостаточно прочна для этого. Возьми в руки молот.\r\n"};
const TreatTool TREAT_HAMMER = {"молоток hammer", "Обе руки должны быть свободны для молотка.\r\n",
                          "Твоя голова недостаточно прочна для этого. Возьми в руки молоток.\r\n"};

// One rule for a range of material vnums, both ends included. skill is a pointer, so the skill
// number is read when the command runs and not when the table is built. fee_line is spoken only by
// a worker.
struct TreatRow {
    int first_vnum;
    int last_vnum;
    const char* furnace_words; // null: no furnace needed
    const char* no_furnace;
    const TreatTool* tool;     // null: no tool needed
    int product_vnum;          // 0: the product of the ore
    const int* skill;
    int waste_percent;
    const char* message;
    const char* fee_line;
};

// The ranges do not overlap, so the order of the rows does not matter. A new range must keep this
// up, as the first match wins.
const TreatRow treat_rows[] = {
    {TREAT_CLAY, TREAT_CLAY, "горн forge печь печка furnace oven", "На чём бы обжечь глину? Поищи-ка печь или горн.\r\n",
     nullptr, 300050, &gsn_building, 50, "$c-Ti обжигае$yшь|т| глину на кирпичи.",
     "Десятую часть кирпичей я беру себе в уплату за работу."},
    {TREAT_LOG, TREAT_LOG, nullptr, nullptr, &TREAT_SAW, 300070, &gsn_carpentry, 20, "$c-Ti распиливае$yшь|т| бревно на доски.",
     "Десятую часть досок я беру себе в уплату за работу."},
    {TREAT_ORE_FIRST, TREAT_ORE_LAST, "горн forge furnace", "Не получится: тут нет того, что нужно.\r\n", &TREAT_SLEDGE, 0,
     &gsn_blacksmith, 70, "$c-Ti переплавляе$yшь|т| руду в слитки.",
     "Каждый десятый слиток я беру себе в уплату за работу."},
    {TREAT_CRYSTAL_FIRST, TREAT_CRYSTAL_LAST, nullptr, nullptr, &TREAT_HAMMER, 0, &gsn_jewelry, 0, "$c-Ti ограняе$yшь|т| кристаллы.",
     "Каждый десятый камень я беру себе в уплату за работу."},
};

const TreatRow* treat_row(int vnum)
{
    for (const TreatRow& row : treat_rows)
        if (vnum >= row.first_vnum && vnum <= row.last_vnum)
            return &row;
    return nullptr;
}

// A row without a product of its own looks it up in mine_ores by ore vnum: 300001, gold, gives
// 300011. The result is 0 when no ore matches, so a range that relies on this needs an ore row for
// each of its vnums.
int treat_product_of(const TreatRow& row, int vnum)
{
    if (row.product_vnum)
        return row.product_vnum;
    for (const MineOre& ore : mine_ores)
        if (ore.ore_vnum == vnum)
            return ore.product_vnum;
    return 0;
}

// A forge or an oven burns as furniture does; no other item type keeps a
// fire going.
bool treat_heat_source(const OBJ_DATA* obj)
{
    return obj->item_type == ITEM_FURNITURE;
}

// The one object held in the hands when its name has one of the tool's
// words; null, with the reason told, otherwise.
OBJ_DATA* treat_find_tool(CHAR_DATA* ch, const TreatTool& tool)
{
    int in_hands = 0;
    bool shield = false;
    OBJ_DATA* held = nullptr;
    for (OBJ_DATA* obj = ch->carrying; obj; obj = obj->next_content) {
        if (obj->wear_loc == WEAR_WIELD || obj->wear_loc == WEAR_HOLD || obj->wear_loc == WEAR_SECONDARY) {
            ++in_hands;
            held = obj;
        }
        shield = shield || obj->wear_loc == WEAR_SHIELD;
    }
    if (shield || in_hands >= 2) {
        write_to_char(tool.hands_busy, ch);
        return nullptr;
    }
    if (in_hands == 1 && word_lists_intersect(tool.words, held->name))
        return held;
    write_to_char(tool.missing, ch);
    return nullptr;
}

// The text travels as the $t argument, so it is not itself read as the format.
void treat_worker_tells(CHAR_DATA* worker, CHAR_DATA* ch, const char* text)
{
    act(worker, text, ch, TO_VISALWAYS_ALL | TO_SAVEINBUF | TO_CHECKTWIT | TO_VICT, POS_DEAD,
        "# $n {wговорит тебе {w'{G$t{w'");
}

// do_say is given a writable buffer, so the constant text is copied into a string first.
void treat_worker_says(CHAR_DATA* worker, const char* text)
{
    std::string line = text;
    do_say(worker, line.data());
}

// Ceiling of a non-negative quotient.
int treat_ceil_div(int a, int b)
{
    return (a + b - 1) / b;
}

} // namespace

// Returns false on every path, success included, so the result does not tell whether anything was
// made.
bool do_treat(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    char what[TREAT_WORD_SIZE];
    char whom[TREAT_WORD_SIZE];
    char* rest = split_first_word(argument, what);
    split_first_word(rest, whom);

    CHAR_DATA* worker = nullptr;
    // Without a second word worker stays null, and from here on that means the player does the
    // work himself.
    if (whom[0]) {
        worker = find_char_in_room(ch, whom, FIND_TELL, '4');
        if (!worker)
            return false;
        if (worker == ch) {
            write_to_char("Командуешь сам собой? Хм, интересный способ убивать время.\r\n", ch);
            return false;
        }
        if (!worker->is_npc()) {
            write_to_char("Попроси его сделать это.\r\n", ch);
            return false;
        }
    }
    if (!what[0]) {
        write_to_char("Формат: treat <что обработать> [<кого попросить>]\r\n", ch);
        return false;
    }
    // Found by touch: a blind player still knows what he carries, and is
    // told below that he cannot see to work it.
    OBJ_DATA* material = find_obj_carried(ch, what, nullptr, '4');
    if (!material) {
        write_to_char("У тебя нет этого в инвентаре.\r\n", ch);
        return false;
    }

    if (!worker) {
        const uint64_t affects = uint64_t(ch->affected_by);
        // Infrared sight makes up for blindness, and dark vision for a dark room; neither stands
        // in for the other.
        const bool blind = (affects & AFF_BLIND) && !(affects & AFF_INFRARED);
        if (blind || (room_is_dark(ch->in_room) && !(affects & AFF_DARK_VISION))) {
            write_to_char("Не получится: ничего не видно.\r\n", ch);
            return false;
        }
    } else {
        // With a worker the player's own sight does not matter. The worker must be out of a fight,
        // standing, not have fought within the last 300 seconds, and see both the player and the
        // material.
        if (worker->fighting) {
            write_to_char("После драки - может быть...\r\n", ch);
            return false;
        }
        if (worker->position != POS_STANDING || worker->fought_within(TREAT_REST_SECONDS)) {
            act(ch, nullptr, worker, TO_CHAR, POS_DEAD, "$Cd нужно отдохнуть.");
            return false;
        }
        if (!can_see_char(worker, ch)) {
            treat_worker_says(worker, "Невидимка, покажись?");
            return false;
        }
        if (!can_see_obj(worker, material)) {
            treat_worker_tells(worker, ch, "Не вижу, о чём вы?");
            return false;
        }
    }

    // A material without a prototype gets 0, which lies in no row's range, so it is refused just
    // below.
    const int vnum = material->prototype ? material->prototype->vnum : 0;
    const TreatRow* row = treat_row(vnum);
    if (!row) {
        write_to_char("Ты не можешь это переработать.\r\n", ch);
        return false;
    }
    if (row->furnace_words) {
        OBJ_DATA* furnace = nullptr;
        // The first object with a matching name is the one tested for heat; later ones are not
        // tried.
        for (OBJ_DATA* obj = ch->in_room->contents; obj && !furnace; obj = obj->next_content)
            if (word_lists_intersect(row->furnace_words, obj->name))
                furnace = obj;
        if (!furnace) {
            write_to_char(row->no_furnace, ch);
            return false;
        }
        if (!treat_heat_source(furnace)) {
            act(ch, furnace, nullptr, TO_CHAR, POS_DEAD, "$o4 не получится толком нагреть.");
            return false;
        }
    }
    OBJ_DATA* tool = nullptr;
    // The tool is looked for in the player's hands even when a worker does the job. For rows
    // without a tool it stays null, which the wear step relies on.
    if (row->tool && !(tool = treat_find_tool(ch, *row->tool)))
        return false;

    CHAR_DATA* doer = worker ? worker : ch;
    if (get_skill(doer, *row->skill) < 1) {
        if (worker)
            treat_worker_tells(worker, ch, "Я ничего не могу с этим сделать.");
        else
            write_to_char("Ты ничего не можешь с этим сделать.\r\n", ch);
        return false;
    }

    const int amount = material->weight;
    // Both shares round up against the player. A log of 10 loses 2 as waste and 1 as the fee,
    // leaving 7 through a worker or 8 alone.
    const int waste = treat_ceil_div(amount * row->waste_percent, 100);
    const int fee = worker ? treat_ceil_div(amount, 10) : 0;
    const int result = amount - fee - waste;
    // Refuses when nothing would be left: ore of weight 3 loses all 3 at 70 percent, while weight
    // 4 leaves 1 if the player works alone. A weight of 0 is refused here too.
    if (result < 1 || (worker && fee < 1) || (row->waste_percent > 0 && waste < 1)) {
        if (worker)
            treat_worker_tells(worker, ch, "У вас слишком мало этого материала.");
        else
            write_to_char("У тебя слишком мало этого материала.\r\n", ch);
        return false;
    }
    // Looked up and created before the material is destroyed, so a missing prototype or a failed
    // creation costs the player nothing.
    OBJ_INDEX_DATA* proto = get_obj_index(treat_product_of(*row, vnum));
    if (!proto) {
        log_bug("do_treat: no product prototype for material %d.", vnum);
        write_to_char("Ты не можешь это переработать.\r\n", ch);
        return false;
    }
    OBJ_DATA* product = create_object(proto, proto->level, false);
    if (!product)
        return false;
    // A prototype of amount 0 counts as one unit, rather than dividing by it.
    product->weight = result;
    // The division comes first and drops the remainder, so whole prototype units are priced: 7
    // units against a prototype weight of 2 give 3 times its cost.
    product->cost = result / (proto->weight > 0 ? proto->weight : 1) * proto->cost;
    // The material must not be read past this point; its weight and vnum were copied out above.
    destroy_object(material);
    product->give_to(ch);
    act(doer, nullptr, nullptr, TO_ALL, POS_RESTING, "%s", row->message);
    if (worker)
        treat_worker_tells(worker, ch, row->fee_line);
    // Wears the player's tool whoever did the work, and only after a success, since each refusal
    // has returned earlier.
    if (tool)
        tool_wear(ch, tool);
    // Goes to the one who worked, so a player who hires a worker gains no practice from it.
    learn_by_use(doer, *row->skill, true, 3);
    if (!ch->is_npc())
        ch->save();
    if (worker && !worker->is_npc())
        worker->save();
    return false;
}
