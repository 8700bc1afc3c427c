// The smith's paid services, the identifier's, and who may use what the
// smith marked for player killers.
#include "blacksmith.h"

#include "act.h"
#include "affects.h"
#include "arguments.h"
#include "comm.h"
#include "effects.h"
#include "find.h"
#include "handlers.h"
#include "keywords.h"
#include "magic.h"
#include "mem.h"
#include "mob_features.h"
#include "names.h"
#include "skills.h"
#include "speech.h"
#include "tables.h"
#include "util.h"
#include "visibility.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Sells changes to carried objects for quest points and identification for gold, and judges who
// may use objects sold at a discount. do_blacksmith parses the command, finds the smith and the
// object, then runs the handler of the matching blacksmith_options row. A handler checks the
// object before it changes anything and answers null on refusal, so points, marks and level change
// only after success. The same table drives the list, where blacksmith_applicable filters the
// rows. The discount leaves a mark in the object's extra_flags, and pk_object_usable later reads
// it against the carrier's pk_status.
constexpr int BLACKSMITH_LEVEL_CAP = 101;
// The origins of what the smith puts on an object: his own craft, and the
// lasting invisibility a mended object of an invisible kind gets back.
constexpr int BLACKSMITH_ORIGIN = AFFECT_FROM_NATURE;
constexpr int BLACKSMITH_INVIS_ORIGIN = 0x83000;
// The identifying spell is cast at this level whatever the customer's own level is; the customer's
// level sets only the cost.
constexpr int IDENTIFY_LEVEL = 101;

// Tail weapons count as weapons for every service that asks.
bool is_weapon(const OBJ_DATA* obj)
{
    return obj->item_type == ITEM_WEAPON || obj->item_type == ITEM_TAIL_WEAPON;
}

// Reads value[0] as a weapon class, so callers test is_weapon first. The test lists the classes
// without a blade: a class not named here counts as bladed and can be sharpened.
bool has_blade(const OBJ_DATA* obj)
{
    const int weapon_class = obj->value[0];
    return weapon_class != WEAPON_CLASS_MACE && weapon_class != WEAPON_CLASS_FLAIL &&
           weapon_class != WEAPON_CLASS_WHIP && weapon_class != WEAPON_CLASS_STAFF;
}

// Objects the smith never works on: limited ones, those that never stay in a
// file, and those of areas still being tested.
bool beyond_the_smith(const OBJ_DATA* obj)
{
    const OBJ_INDEX_DATA* proto = obj->prototype;
    // A limit of -1 is the one value that means unlimited; 0 already rules the object out. An
    // object without a prototype can be ruled out only by its own ITEM_NOTSAVE bit.
    return (proto && proto->limit != -1) || (obj->extra_flags & ITEM_NOTSAVE) ||
           (proto && proto->area && (proto->area->flags & AREA_TESTING));
}

// The first affect of the skill, or null.
const AFFECT* first_affect(const OBJ_DATA* obj, int skill)
{
    // find answers a negative index when the skill is absent. The pointer returned goes into the
    // object's own affect list, so a caller must be done with it before changing that list.
    const int i = obj->affected.find(skill);
    return i < 0 ? nullptr : &obj->affected[unsigned(i)];
}

// A refusal in the smith's voice, to the customer alone.
const char* smith_refuses(CHAR_DATA* customer, CHAR_DATA* smith, OBJ_DATA* obj, const char* text)
{
    // Here the customer is the first person given to act and the smith the last, the reverse of
    // the success message in do_blacksmith. Codes for persons inside a handler's text therefore
    // have to suit the path that text takes.
    act(customer, obj, smith, TO_CHAR, POS_DEAD, "$N {wговорит тебе '{G%s{w'", text);
    // Always null, so that a handler can refuse, with the reason told, in a single return
    // statement.
    return nullptr;
}

// Shown after a refusal as well as after finished work, because do_blacksmith announces the
// handing over before the handler has decided. Both are messages only: the object stays with the
// customer throughout.
void hand_back(CHAR_DATA* ch, CHAR_DATA* smith, OBJ_DATA* obj)
{
    act(smith, obj, ch, TO_OTHERS, POS_RESTING, "$n возвращает {W$o4{w $C3.");
    act(smith, obj, ch, TO_VICT, POS_DEAD, "$n возвращает тебе {W$o4{w.");
}

// Builds the whole list in one string and sends it once. With an object, only the rows
// blacksmith_applicable accepts are shown, with prices worked out for it; with none, every row is
// shown.
void show_list(CHAR_DATA* ch, CHAR_DATA* smith, OBJ_DATA* obj, int divisor)
{
    act(smith, nullptr, ch, TO_OTHERS, POS_RESTING, "$N спрашивает у $c2, что тот может сделать для н$S.");
    act(ch, nullptr, smith, TO_CHAR, POS_DEAD, "$N {wговорит тебе '{GЯ могу сделать для тебя следующее:{w'");
    std::string text;
    char line[512];
    for (const BlacksmithOption* row = blacksmith_options; row->keyword; ++row) {
        if (!blacksmith_applicable(ch, obj, row->kind))
            continue;
        snprintf(line, sizeof line, "{C%9s {w%45s ", row->keyword, row->description);
        text += line;
        // A price of -1 depends on the object's level, so without an object the rate is shown in
        // words. The rates are 5 levels' worth divided by the discount: x 5, x 2.5 or x 1. They
        // are written out by hand and must be changed together with blacksmith_price.
        if (row->price == -1 && !obj) {
            text += divisor == 5   ? "{Gуровень предмета * 1{w qp"
                    : divisor == 2 ? "{Gуровень предмета * 2,5{w qp"
                                   : "{Gуровень предмета * 5{w qp";
        } else {
            snprintf(line, sizeof line, "{G%4d{w qp", blacksmith_price(row->price, obj, divisor));
            text += line;
        }
        if (row->level_increase) {
            snprintf(line, sizeof line, ", уровень +%d", row->level_increase);
            text += line;
        }
        text += "\r\n";
    }
    text += "\r\n";
    text += "Hабери 'blacksmith <команда> <объект>' для нужного тебе действия.\r\n"
            "Команды написаны в таблице слева, {Cголубым цветом{w.\r\n";
    text += "Если ты хочешь получить скидку в цене, набери blacksmith discount\r\n"
            "вместо blacksmith. Такие предметы могут надевать на себя и класть в контейнеры\r\n"
            "только игроки {Y(PK){w (скидка в 2 раза) и {R(-PK-){w (скидка в 5 раз).\r\n";
    write_to_char(text.c_str(), ch);
}

void smith_tells(CHAR_DATA* smith, CHAR_DATA* ch, const char* text)
{
    tell_to_char(smith, ch, text);
}

} // namespace

int blacksmith_price(int price, OBJ_DATA* obj, int divisor)
{
    // A level 50 object gives 250, which becomes 125 with divisor 2 and 50 with divisor 5. Without
    // an object the -1 stays and is returned by the next test, so callers have to deal with it
    // first, as show_list does.
    if (price == -1 && obj)
        price = obj->level * 5;
    // Keeps free services at 0 and very low prices as they are; without it the floor below would
    // raise a price of 0 to 5.
    if (price < 6)
        return price;
    // Integer division rounds down and the floor then applies: 100 / 5 is 20, while 6 / 5 is 1 and
    // becomes 5. The inner max keeps a divisor of 0 from dividing by zero.
    return std::max(5, price / std::max(1, divisor));
}

// Used only to filter the list; do_blacksmith does not ask it before running a handler. A new kind
// needs its case here and its own checks in the handler, and a change to one side should be
// weighed against the other.
bool blacksmith_applicable(CHAR_DATA* customer, OBJ_DATA* obj, int kind)
{
    if (!obj)
        return true;
    if (beyond_the_smith(obj))
        return false;
    const int64_t flags = obj->extra_flags;
    switch (kind) {
    case 1:
        return is_weapon(obj) && !(obj->value[4] & WEAPON_SHARP) && has_blade(obj);
    // Offered when the object bars the customer's present alignment: 350 and above is good, -350
    // and below is evil, 349 is still neutral. A null customer is taken as neutral. The same
    // bounds stand in blacksmith_togganti.
    case 2: {
        const int alignment = customer ? customer->alignment : 0;
        if (alignment >= 350)
            return (flags & ITEM_ANTIGOOD) != 0;
        if (alignment <= -350)
            return (flags & ITEM_ANTIEVIL) != 0;
        return (flags & ITEM_ANTINEUTRAL) != 0;
    }
    case 3:
        return (flags & (ITEM_ANTIGOOD | ITEM_ANTIEVIL | ITEM_ANTINEUTRAL)) != 0;
    case 4:
        return !(flags & ITEM_NODROP);
    case 5:
        return !(flags & ITEM_NOREMOVE);
    case 6:
        return !(flags & ITEM_NOUNCURSE);
    case 7: {
        // A burnproof object is still offered the service when its protection comes from a
        // fireproof affect that will run out (duration 0 or more), since the smith can make it
        // lasting. A burnproof bit with no such affect behind it is not offered.
        if (!(flags & ITEM_BURNPROOF))
            return true;
        const AFFECT* fireproof = first_affect(obj, gsn_fireproof);
        return fireproof && fireproof->duration >= 0;
    }
    case 8:
        return obj->item_type == ITEM_ARMOR;
    case 9:
        // Asks what the prototype was, not what the weapon is now; a weapon that already has the
        // lasting effect is listed too, and blacksmith_vamp refuses it.
        return is_weapon(obj) && obj->prototype && (obj->prototype->value[4] & WEAPON_VAMPIRIC);
    case 10:
        // Only a bit added after the object was made can be lifted, hence the comparison with the
        // prototype.
        return (flags & ITEM_NOUNCURSE) && obj->prototype && !(obj->prototype->extra_flags & ITEM_NOUNCURSE);
    case 11:
        return (flags & ITEM_NOPUT) != 0;
    default:
        return false;
    }
}

// The weapon test has to come first, because the sharp bit in value[4] and the class in value[0]
// are read as weapon data.
const char* blacksmith_sharp(CHAR_DATA* customer, CHAR_DATA* smith, OBJ_DATA* obj)
{
    if (!is_weapon(obj))
        return smith_refuses(customer, smith, obj, "Заточить можно только оружие.");
    if (obj->value[4] & WEAPON_SHARP)
        return smith_refuses(customer, smith, obj, "$o1{G уже заточе$fно|н|на|ны|!");
    if (!has_blade(obj))
        return smith_refuses(customer, smith, obj,
                             "У $o2{G отсутствует лезвие, нечего затачивать.");
    obj->value[4] |= WEAPON_SHARP;
    return "Теперь твоё оружие будет острым, как бритва.";
}

// Turns the bar around: the bit against the customer's own alignment is cleared and the other two
// are set. A customer at 400 with an ITEM_ANTIGOOD object gets one barred to neutral and evil
// instead. The object is refused when it does not bar him, even if it bars others.
const char* blacksmith_togganti(CHAR_DATA* customer, CHAR_DATA* smith, OBJ_DATA* obj)
{
    const int alignment = customer->alignment;
    if (alignment >= 350) {
        if (!(obj->extra_flags & ITEM_ANTIGOOD))
            return smith_refuses(customer, smith, obj,
                                 "$o4{G уже может использовать добрый персонаж.");
        obj->extra_flags = (obj->extra_flags & ~ITEM_ANTIGOOD) | ITEM_ANTINEUTRAL | ITEM_ANTIEVIL;
        return "Теперь ты сможешь носить $ov{G до тех пор, пока будешь оставаться добр$Gое|ым|ой||.";
    }
    if (alignment <= -350) {
        if (!(obj->extra_flags & ITEM_ANTIEVIL))
            return smith_refuses(customer, smith, obj,
                                 "$ov{G уже может использовать злой персонаж.");
        obj->extra_flags = (obj->extra_flags & ~ITEM_ANTIEVIL) | ITEM_ANTINEUTRAL | ITEM_ANTIGOOD;
        return "Теперь ты сможешь носить $ov{G до тех пор, пока будешь оставаться зл$Gое|ым|ой||.";
    }
    if (!(obj->extra_flags & ITEM_ANTINEUTRAL))
        return smith_refuses(customer, smith, obj,
                             "$ov{G уже может использовать нейтральный персонаж.");
    obj->extra_flags = (obj->extra_flags & ~ITEM_ANTINEUTRAL) | ITEM_ANTIGOOD | ITEM_ANTIEVIL;
    return "Теперь ты сможешь носить $o4{G до тех пор, пока будешь оставаться нейтральн$Gым|ым|ой||.";
}

// Clears all three alignment bits at once; one of them being set is enough for the work to be
// done.
const char* blacksmith_remoanti(CHAR_DATA* customer, CHAR_DATA* smith, OBJ_DATA* obj)
{
    constexpr int64_t anti = ITEM_ANTIGOOD | ITEM_ANTIEVIL | ITEM_ANTINEUTRAL;
    if (!(obj->extra_flags & anti))
        return smith_refuses(customer, smith, obj,
                             "$o1{G не име$fет|ет|ет|ют| ограничений по характеру.");
    obj->extra_flags &= ~anti;
    return "Теперь ты можешь носить $o4{G с любым характером.";
}

const char* blacksmith_nodrop(CHAR_DATA* customer, CHAR_DATA* smith, OBJ_DATA* obj)
{
    if (obj->extra_flags & ITEM_NODROP)
        return smith_refuses(customer, smith, obj, "Ты и так не сможешь избавиться от $o2{G.");
    obj->extra_flags |= ITEM_NODROP;
    return "Теперь ты не сможешь избавиться от $o2{G.";
}

const char* blacksmith_noremove(CHAR_DATA* customer, CHAR_DATA* smith, OBJ_DATA* obj)
{
    if (obj->extra_flags & ITEM_NOREMOVE)
        return smith_refuses(customer, smith, obj, "Ты уже не можешь снять $o4{G.");
    obj->extra_flags |= ITEM_NOREMOVE;
    return "Теперь, одев, ты не сможешь снять $o4{G.";
}

// Sets the bit on this object only, leaving the prototype alone; that difference is how
// blacksmith_uncurse later tells an added bit from an inborn one.
const char* blacksmith_nouncurse(CHAR_DATA* customer, CHAR_DATA* smith, OBJ_DATA* obj)
{
    if (obj->extra_flags & ITEM_NOUNCURSE)
        return smith_refuses(customer, smith, obj, "С $o2{G уже нельзя снять проклятие.");
    obj->extra_flags |= ITEM_NOUNCURSE;
    return "Теперь с $o2{G нельзя будет снять проклятие.";
}

const char* blacksmith_uncurse(CHAR_DATA* customer, CHAR_DATA* smith, OBJ_DATA* obj)
{
    if (!(obj->extra_flags & ITEM_NOUNCURSE))
        return smith_refuses(customer, smith, obj, "С $o2{G уже можно снимать проклятие.");
    // An inborn bit is refused. With no prototype there is nothing to compare with, and the
    // object's own bit is simply cleared.
    if (obj->prototype && (obj->prototype->extra_flags & ITEM_NOUNCURSE))
        return smith_refuses(customer, smith, obj,
                             "Я не смогу снять проклятие с $o2{G, ибо не я его накладывал.");
    obj->extra_flags &= ~ITEM_NOUNCURSE;
    return "Теперь с $o2{G можно снимать проклятие.";
}

const char* blacksmith_burnproof(CHAR_DATA* customer, CHAR_DATA* smith, OBJ_DATA* obj)
{
    const AFFECT* fireproof = first_affect(obj, gsn_fireproof);
    // A negative duration marks a lasting affect, so there is nothing to improve. A timed one
    // passes and is replaced below.
    if (fireproof && fireproof->duration < 0)
        return smith_refuses(customer, smith, obj,
                             "Но $oi{G уже защищ$fено|ён|ена|ены| от магии!");
    // The timed affect goes before the lasting one is added. first_affect sees only the first of
    // its skill, so a leftover timed one could hide the lasting one and let the service be sold
    // again.
    if (fireproof)
        obj->remove_affect_type(gsn_fireproof);
    obj_add_affect(obj, 3, gsn_fireproof, BLACKSMITH_ORIGIN, -1, 220, {{APPLY_OBJECT_BITS, ITEM_BURNPROOF}});
    return "Теперь $oi{G защищ$fено|ён|ена|ены| от магии... насколько это возможно.";
}

const char* blacksmith_rust(CHAR_DATA* customer, CHAR_DATA* smith, OBJ_DATA* obj)
{
    // Acid and sand leave a record of -1 right after the first enchantment;
    // an enchantment with nothing after it is no damage.
    const int i = obj->affected.find(gsn_enchant_armor);
    // The size test guards the read of the next record: an enchantment at index 0 of a list of one
    // is refused before index 1 is touched. With a second record whose modifier is -1 the repair
    // goes ahead.
    if (i < 0 || unsigned(i) + 1 >= obj->affected.size() || obj->affected[unsigned(i) + 1].modifier != -1)
        return smith_refuses(customer, smith, obj, "Этот предмет не повреждён магией.");
    obj->remove_affect_type(gsn_enchant_armor);
    constexpr int64_t looks = ITEM_GLOW | ITEM_DARK | ITEM_MAGIC;
    // Cost and the three look bits return to the prototype's values, other bits stay. An object
    // with glow, magic and nodrop whose prototype only glows ends with glow and nodrop. Without a
    // prototype both cost and bits are left as they are.
    if (obj->prototype) {
        obj->cost = obj->prototype->cost;
        obj->extra_flags = (obj->extra_flags & ~looks) | (obj->prototype->extra_flags & looks);
    }
    return "$o1{G теперь так$fое|ой|ая|ие|, как прежде.";
}

// Gives back vampirism only to weapons whose prototype has it. A weapon vampiric through a timed
// affect passes the second check, since only a negative duration counts as lasting.
const char* blacksmith_vamp(CHAR_DATA* customer, CHAR_DATA* smith, OBJ_DATA* obj)
{
    if (!is_weapon(obj))
        return smith_refuses(customer, smith, obj, "$o1{G - не оружие.");
    if (!obj->prototype || !(obj->prototype->value[4] & WEAPON_VAMPIRIC))
        return smith_refuses(customer, smith, obj,
                             "$o1{G раньше не обладал$fо||а|и| эффектом вампиризма.");
    const AFFECT* vampiric = first_affect(obj, gsn_vampiric);
    if ((obj->value[4] & WEAPON_VAMPIRIC) && vampiric && vampiric->duration < 0)
        return smith_refuses(customer, smith, obj,
                             "$o1{G уже име$fет|ет|ет|ют| постоянный эффект вампиризма.");
    obj_effect_vampiric(obj, BLACKSMITH_ORIGIN, -1, obj->level);
    return "Теперь $o1{G буд$fет|ет|ет|ут| вытягивать жизнь в бою.";
}

const char* blacksmith_remnoput(CHAR_DATA* customer, CHAR_DATA* smith, OBJ_DATA* obj)
{
    if (!(obj->extra_flags & ITEM_NOPUT))
        return smith_refuses(customer, smith, obj,
                             "Но на $op{G нет ограничения по засовыванию!");
    obj->extra_flags &= ~ITEM_NOPUT;
    obj->owner_id = 1;
    return "Теперь ты можешь засунуть $ov куда угодно!";
}

// The order here is the order of the list. A row's kind must match its case in
// blacksmith_applicable, and its keyword is compared exactly with the typed word. Adding a row
// means raising BLACKSMITH_OPTION_COUNT as well, or the initializers no longer fit; the null row
// ends both loops that walk the table. As constinit, the table is ready before any dynamic
// initialization.
constinit const BlacksmithOption blacksmith_options[BLACKSMITH_OPTION_COUNT + 1] = {
    {"vamp", "Вернуть оружию флаг vampiric", 0, 0, 9, "$n нехорошо улыбается, обнажая длинные клыки.",
     "$n кусает {W$o4{w!", blacksmith_vamp},
    {"togganti", "Переделать предмет под твой текущий характер", 500, 1, 2,
     "$n бормочет 'eusen tadi gorus vedus evil good neutral'.",
     "{W$o1{w дела$fет|ет|ет|ют| несколько резких движений в руках $cr и начина$fет|ет|ет|ют| светиться.",
     blacksmith_togganti},
    {"remoanti", "Переделать предмет под любой характер", 700, 2, 3,
     "$n бормочет 'eusen tadi aqua tofana chtob ya zdoh'.", "{W$o1{w изда$fет|ет|ет|ют| громкий отчаянный {Rкрик{w.",
     blacksmith_remoanti},
    {"nodrop", "Сделать предмет небросаемым (nodrop)", 100, 0, 4, "$n что-то несвязно бормочет... яркая {Yвспышка{w.",
     "{W$o1{w покрыва$fется|ется|ется|ются| чем-то непонятным и липким.", blacksmith_nodrop},
    {"noremove", "Сделать предмет неснимаемым (noremove)", 100, 0, 5,
     "$n что-то несвязно бормочет... яркая {Cвспышка{w.",
     "{W$o1{w покрыва$fется|ется|ется|ются| чем-то непонятным и липким.", blacksmith_noremove},
    {"nouncurse", "Сделать проклятие на предмете неснимаемым", 1500, 0, 6,
     "$n бормочет 'aqua grandi magus judas gavana {RBANZAI{w'.",
     "{W$o1{w окружа$fется|ется|ется|ются| мягким {Gзеленоватым{w свечением.", blacksmith_nouncurse},
    {"uncurse", "Сделать проклятие на предмете снимаемым", 100, 0, 10,
     "$n бормочет 'aqua sindi vandi gavana mora {RBANZAI{w'.", "{GЗеленоватое {wсвечение вокруг $o2{w гаснет.",
     blacksmith_uncurse},
    {"burnproof", "Обезопасить предмет от возгорания (burnproof)", 250, 1, 7,
     "$n бормочет 'terra britta lies argosi zdreni kak mne eto nadoelo'.",
     "{W$o1{w раскаля$fется|ется|ется|ются| {Rдокрасна{w и медленно остывает.", blacksmith_burnproof},
    {"sharp", "Заточить (sharp) оружие", -1, 2, 1, "$n, держа оружие в руке, проводит пальцем по лезвию.",
     "Лезвие {W$o2{w на мгновение раскаляется докрасна.", blacksmith_sharp},
    {"rust", "Починить предмет, испорченный магией", 100, 0, 8, "$n изрыгает поток изумрудного пламени.",
     "Пламя стирает следы ржавчины и кислоты с {W$o2{w.", blacksmith_rust},
    {"remnoput", "Снять ограничение по засовыванию в контейнер", 150, 0, 11, "$n издаёт неприличный звук.",
     "Неприличный звук очищает {W$o4{w от гадкого {Enoput{E{Pне_положить{P.", blacksmith_remnoput},
    {nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
};

// Every path returns false, so the result does not tell whether a service was done. The checks run
// from the cheapest to the handler itself, and nothing is paid or changed before the handler has
// succeeded.
bool do_blacksmith(CHAR_DATA* ch, char* argument)
{
    // Mobiles are turned away because pk_status and quest_points live in pcdata, which is read
    // without further checks below.
    if (!ch || ch->is_npc() || !ch->pcdata)
        return false;
    char word[256];
    argument = split_first_word(argument, word);
    int divisor = 1;
    if (keyword_matches(ch, word, "discount|скидка")) {
        const int status = ch->pcdata->pk_status;
        if (status != 2 && status != 3) {
            write_to_char("Тебе скидка не положена.\r\n", ch);
            return false;
        }
        divisor = status == 3 ? 5 : 2;
        // The discount word is only a prefix, so the service is read again from what follows:
        // "discount sharp sword" ends with word "sharp" and phrase "sword", just as "sharp sword"
        // does, but with divisor 2 or 5.
        argument = split_first_word(argument, word);
    }
    char phrase[256];
    split_phrase(argument, phrase);
    CHAR_DATA* smith = find_feature_mobile(ch, &feature_blacksmith);
    if (!smith)
        return false;
    if (!word[0]) {
        write_to_char("Кто-то шепчет 'Посмотри на трон'.\r\n", ch);
        return false;
    }
    // May be null here: the list works without an object, and the services refuse a null one
    // further down, after the keyword is known.
    OBJ_DATA* obj = phrase[0] ? find_obj_carried(ch, phrase, ch, '1') : nullptr;
    // An object bought at the fifth of the price cannot take the milder mark afterwards. Together
    // with the clearing of ITEM_PK below, this keeps the command from putting both marks on one
    // object. It comes before the list, so a discounted list for such an object is refused too.
    if (obj && (obj->extra_flags & ITEM_RED_PK) && divisor == 2) {
        write_to_char("Предмет уже получил скидку для жёсткого уровня {R(-PK-){w.\r\n", ch);
        return false;
    }
    if (keyword_matches(ch, word, "list|список")) {
        show_list(ch, smith, obj, divisor);
        return false;
    }
    const BlacksmithOption* row = blacksmith_options;
    // An exact comparison: a shortened keyword is not found.
    while (row->keyword && strcmp(row->keyword, word) != 0)
        ++row;
    if (!row->keyword) {
        smith_tells(smith, ch, "Я не умею это делать.");
        return false;
    }
    if (!obj) {
        smith_tells(smith, ch, "У тебя нет этой вещи.");
        return false;
    }
    if (beyond_the_smith(obj)) {
        smith_tells(smith, ch, "Я ничего не смогу сделать с этой вещью.");
        return false;
    }
    // A heap heavier than its prototype is taken as several things in one object; serving it would
    // improve them all for one price.
    if ((obj->extra_flags & ITEM_HEAP) && obj->prototype && obj->weight > obj->prototype->weight) {
        smith_tells(smith, ch, "Для начала отдели одну вещь.");
        return false;
    }
    // Worked out before the work, so a level gained from this service does not raise its own
    // price: sharp on a level 40 object costs 200 without discount, although it leaves at level
    // 42.
    const int price = blacksmith_price(row->price, obj, divisor);
    // Free services skip the balance test, so they are open at any balance.
    if (price > 0 && ch->pcdata->quest_points < price) {
        smith_tells(smith, ch, "У тебя слишком мало квестовых очков для этого.");
        return false;
    }
    // The customer hands the object over (the giver is the customer).
    act(smith, obj, ch, TO_ALL, POS_RESTING, "$C-Ti даё$Yшь|т| {W$ov{w $cd.");
    // Both checks the object and does the work. Null means it was refused and the customer already
    // knows why, so only the return of the object remains to be shown.
    const char* said = row->handler(ch, smith, obj);
    if (!said) {
        hand_back(ch, smith, obj);
        return false;
    }
    ch->pcdata->quest_points -= price;
    // The stronger mark replaces the weaker one, while divisor 2 just adds its own. At full price
    // no mark is added, and one already there stays.
    if (divisor == 5)
        obj->extra_flags = (obj->extra_flags & ~ITEM_PK) | ITEM_RED_PK;
    else if (divisor == 2)
        obj->extra_flags |= ITEM_PK;
    log("QP_spent: %s blacksmith %s %s (%d QP)", ch->name, word, phrase, price);
    // A rise stops at the cap: 100 + 2 gives 101. Objects already above it are skipped, because
    // the min would otherwise pull a level 105 object down to 101.
    if (obj->level <= BLACKSMITH_LEVEL_CAP)
        obj->level = std::min(BLACKSMITH_LEVEL_CAP, obj->level + row->level_increase);
    act(smith, obj, ch, TO_ROOM, POS_RESTING, "%s", row->room_message);
    if (row->second_room_message)
        act(smith, obj, ch, TO_ROOM, POS_RESTING, "%s", row->second_room_message);
    hand_back(ch, smith, obj);
    act(smith, obj, ch, TO_VICT, POS_DEAD, "$n {wговорит тебе '{G%s{w'", said);
    // Belongs to the rust service but is done here, so calling blacksmith_rust by itself does not
    // bring the invisibility back.
    if (row->handler == blacksmith_rust && obj->prototype && (obj->prototype->extra_flags & ITEM_INVIS))
        obj_effect_invis(obj, BLACKSMITH_INVIS_ORIGIN, -1, obj->level);
    return false;
}

// The cost is tested before the spell and taken after it, so each early return leaves the gold
// untouched. Like do_blacksmith, it returns false on every path.
bool do_identify(CHAR_DATA* ch, char* argument)
{
    if (!ch)
        return false;
    char phrase[256];
    split_phrase(argument, phrase);
    CHAR_DATA* identifier = find_feature_mobile(ch, &feature_identify);
    if (!identifier) {
        write_to_char("Здесь тебе никто с этим не поможет.\r\n", ch);
        return false;
    }
    if (!can_see_char(identifier, ch)) {
        act(identifier, nullptr, nullptr, TO_ALL, POS_RESTING, "# $n произносит '{GС невидимками не работаю.{w'");
        return false;
    }
    // Two gold per level of the customer: level 30 pays 60. The object plays no part in the cost.
    const int cost = ch->level * 2;
    char money[GRAM_TEXT_SIZE];
    money_text(money, 'v', cost, 0);
    if (ch->gold < cost) {
        act(ch, nullptr, identifier, TO_CHAR, POS_DEAD, "$N {wговорит тебе '{GУ тебя слишком мало денег, это стоит %s.{w'",
            money);
        return false;
    }
    if (!phrase[0]) {
        write_to_char("Что пpоидентифициpовать (identify)?\r\n", ch);
        return false;
    }
    OBJ_DATA* obj = find_obj_carried(ch, phrase, ch, '1');
    if (!obj) {
        act(ch, nullptr, identifier, TO_CHAR, POS_DEAD, "$N {wговорит тебе '{GУ тебя нет этой вещи.{w'");
        return false;
    }
    act(identifier, obj, ch, TO_OTHERS, POS_RESTING, "$N даёт $o4 $c3, $e задумывается и произносит:");
    act(identifier, obj, ch, TO_VICT, POS_DEAD, "Ты даёшь $o4 $c3, $e задумывается и произносит:");
    // The customer, not the identifier, is the caster, and the spell runs at the fixed
    // IDENTIFY_LEVEL.
    CastContext(gsn_identify, IDENTIFY_LEVEL, ch, obj, AFFECT_FROM_SPELL).invoke(INVOKE_PRECHECK | INVOKE_DEFLECT);
    // Invoking a spell can have effects beyond the object, so both characters are checked again
    // before they are used in messages; if either is gone, no gold is taken.
    if (!ch->valid || !identifier->valid)
        return false;
    act(identifier, obj, ch, TO_OTHERS, POS_RESTING,
        "$n возвращает $o4 $Cd и берёт за свою работу несколько золотых монет.");
    act(identifier, obj, ch, TO_VICT, POS_DEAD, "$n возвращает тебе $o4 и берёт с тебя %s.", money);
    ch->gold -= cost;
    return false;
}

// Unmarked objects, objects nobody carries and those carried by mobiles are usable; only a player,
// or a pet's player owner, is held to the mark.
bool pk_object_usable(OBJ_DATA* obj)
{
    if (!obj || !(obj->extra_flags & (ITEM_RED_PK | ITEM_PK)))
        return true;
    CHAR_DATA* user = obj->carried_by;
    // A pet uses what its owner may use.
    if (user && user->is_npc() && (user->act & ACT_PET))
        user = user->master;
    // Tested after the step to the owner, so a pet without a master, or one whose master is a
    // mobile, is not restricted.
    if (!user || user->is_npc())
        return true;
    // A player without pcdata counts as status 0 and is refused any marked object.
    const int status = user->pcdata ? user->pcdata->pk_status : 0;
    // The stronger mark is tested first and decides alone: status 2 may use an ITEM_PK object but
    // not one with ITEM_RED_PK, while status 3 may use both.
    if (obj->extra_flags & ITEM_RED_PK)
        return status == 3;
    return status == 2 || status == 3;
}
