// Undead servants: the kinds table, the servant list, the capacity rule,
// their reports and the necromancer's own commands.
#include "necros.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "act.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "find.h"
#include "flags.h"
#include "grammar.h"
#include "handlers.h"
#include "learning.h"
#include "name_lists.h"
#include "objects.h"
#include "random.h"
#include "skills.h"
#include "stats.h"
#include "strutil.h"
#include "util.h"

// Head of a singly linked list threaded through UNDEAD_DATA::next. New records go in at the front,
// so walks meet the newest first. A record may have no servant, which is why the loops below test
// that pointer before following it.
UNDEAD_DATA* undead_list = nullptr;

// Indexed by rank, so the row order is part of the rules: costs and level limits are worked out
// from the same number. The values are positional and must keep the field order of UNDEAD_KIND. In
// the texts %s stands for the name of the dead; the ghoul and vampire room lines hold a second %s
// for the ending of the participle, so formatting those two takes two strings. Bars in the second
// string separate the stem and its case endings.
UNDEAD_KIND undead_kinds[UNDEAD_RANKS] = {
    {
        "skeleton",
        "скелет||а|у||ом|е %s",
        "Скелет %s{Y стучит костями.",
        "Ты видишь скелет, который движется, словно кукла.\r\n",
        "Чёрный дым окутывает лежащие кости. Вдруг какая-то сила подбрасывает их высоко\r\n"
        "вверх! Хрясь!! Это они резко опустились назад, сложившись в белую фигуру.\r\n"
        "Скелет делает два неуклюжих шага и останавливается, осматриваясь пустыми\r\n"
        "глазницами.",
        "Плоть на трупе превращается в жёлтую слизь и исчезает, обнажая кости,\r\n"
        "словно отступающая волна прибоя, открывающая камни на берегу.",
        "Это - чей-то скелет.",
        "Скелет %s {wлежит перед твоими ногами.",
        IMM_CHARM | IMM_POISON,
        IMM_COLD | IMM_NEGATIVE,
        IMM_BASH | IMM_HOLY | IMM_SILVER,
        SEX_MALE, 2, 2, 2, 1000, {}, -1, nullptr, 5,
    },
    {
        "zombie",
        "зомби-%s",
        "Труп %s{Y, превращённый в зомби, шатается и воет.",
        "Перед тобой - разлагающийся труп, оживлённый чёрной магией.\r\n",
        "Вдруг труп открывает рот. Затем глаза. Раздаётся тяжкий стон. Вздох - и\r\n"
        "смрад гниения долетает до тебя. Труп встаёт на ноги, смотрит на своё\r\n"
        "изуродованное тело и издаёт громкий возглас отвращения.",
        "Лежащее тело взрогнуло, выгнув спину. Раздался возглас, полный ненависти, и\r\n"
        "тело обмякло вновь.",
        "Это - чей-то труп.",
        "Разлагающийся труп %s{w, вызывает отвращение.",
        IMM_CHARM | IMM_POISON,
        IMM_COLD | IMM_NEGATIVE,
        IMM_LIGHTNING | IMM_HOLY | IMM_SILVER,
        SEX_MALE, 1, 2, 2, 900, {}, -1, nullptr, 10,
    },
    {
        "ghost",
        "привидени|е|я|ю|е|ем|и %s",
        "Привидение %s{Y тихо парит в воздухе.",
        "Полупрозрачная фигура движется плавно, словно облако при сильном ветре.\r\n",
        "Тысяча трупных червей появляется из ниоткуда и в мгновение ока пожирает\r\n"
        "лежащий труп, а затем исчезает, превратившись в пыль. Привидение, которое\r\n"
        "льнуло к мёртвому телу, воспаряет над землёй.",
        "Ты слышишь неясный тихий звук: то ли шелест, то ли шёпот, то ли вздох.\r\n"
        "Странная полупрозрачная дымка поднимается над распростёртым телом.",
        "Это - чей-то труп, над которым витает полупрозрачная дымка.",
        "Скелет %s, {wокружённый тёмным маревом, лежит перед твоими ногами.",
        IMM_CHARM | IMM_POISON,
        IMM_COLD | IMM_NEGATIVE,
        IMM_HOLY | IMM_SILVER,
        SEX_NEUTRAL, 2, 2, 2, 750, {}, 0, nullptr, 2,
    },
    {
        "ghoul",
        "гул|ь|я|ю|я|ем|е-%s",
        "%s{Y, превращенн%s в опасного гуля.",
        "Чёрная магия сделала этого гуля намного сильнее, чем при жизни.\r\n",
        "Глаза трупа лопаются и вытекают. На их месте вспыхивает красный огонь.\r\n"
        "Руки деформируются и на них вырастают когти больше похожие на кривые ножи.\r\n"
        "Так же вытягиваются клыки и гуль, весь покрытый трупными пятнами, легко\r\n"
        "встаёт во весь рост.",
        "Ты слышишь потрескивание, похожее на звук рвущегося полотна. У лежащего\r\n"
        "перед тобой тела внезапно начали расти когти и клыки.",
        "Это - чей-то труп, с сильно выросшими когтями и зубами.",
        "Мутировавший труп %s {wнапоминает страшного монстра из кошмара.",
        IMM_CHARM | IMM_POISON,
        IMM_COLD | IMM_NEGATIVE,
        IMM_LIGHTNING | IMM_HOLY | IMM_SILVER,
        SEX_MALE, 1, 1, 2, 600, {}, 1, nullptr, 8,
    },
    {
        "spirit",
        "дух||а|у|а|ом|е %s",
        "Дух %s{Y ищет кого-нибудь беззащитного.",
        "Этот дух отделён от тела. Он готов выместить свою злобу на ком-нибудь.\r\n",
        "Мёртвое тело превращается в кучу бурого праха. Мгновение этот прах образует\r\n"
        "прежнюю фигуру, которая встаёт прямо. Вдруг эта фигура издаёт оглушающий\r\n"
        "вой и окончательно воплощается в духа.",
        "Полупрозрачная дымка над лежащим телом уплотняется, превращаясь в чёрный\r\n"
        "дым. Чувствуется запах горящей плоти.",
        "Это - чей-то прах, от которого поднимается холодный чёрный дым.",
        "Холодный чёрный дым образует силуэт, контурами напоминающий %s{w.",
        IMM_CHARM | IMM_POISON | IMM_DISEASE,
        IMM_FIRE | IMM_COLD | IMM_NEGATIVE,
        IMM_HOLY | IMM_SILVER,
        SEX_MALE, 2, 2, 4, 450, {}, 2, nullptr, 3,
    },
    {
        "ghast",
        "упыр|ь|я|ю|я|ем|е-%s",
        "В этом отвратительном упыре трудно распознать черты %s{Y.",
        "Покрытая гнилостной слизью кожа упыря поблёскивает на свету.\r\n",
        "Какая-то сила заставляет труп распластаться на земле. Ты видишь, как его\r\n"
        "конечности вытягиваются, в то время как плоть, обтягивающая кости, начинает\r\n"
        "стремительно гнить и тут же высыхать. Кожа во вмогих местах лопается, и\r\n"
        "из-под неё вытекает чёрная слизь. Постепенно сглаживаются и пропадают все\r\n"
        "черты, напоминавшие о том, кому принадлежало это тело при жизни. Труп\r\n"
        "превращается в упыря, нежить с цепкими конечностями, готовыми вцепиться\r\n"
        "в живую плоть.",
        "Хлюп! Чпок! Труп вдруг покрывается чёрной блестящей слизью. Из неё быстро\r\n"
        "вырастают сотни маленьких щупалец, которые вяло шевелятся, словно черви.",
        "Это - чей-то труп. Вся кожа покрыта бахромой противных маленьких щупалец.",
        "Труп %s{w, окружённый бахромой маленьких щупалец и покрытый слизью.",
        IMM_CHARM | IMM_POISON | IMM_DISEASE,
        IMM_FIRE | IMM_COLD | IMM_NEGATIVE,
        IMM_LIGHT | IMM_SILVER,
        SEX_MALE, 1, 2, 2, 333, {}, 3, nullptr, 7,
    },
    {
        "wraith",
        "призрак||а|у|а|ом|е %s",
        "Призрак %s{Y излучает злую силу.",
        "Призрак излучает агрессию и ненависть. Он хорошо осознаёт свою силу.\r\n",
        "Кости конвульсивно дёргаются пару раз. Вдруг с сухим треском по ним\r\n"
        "проскакивает {Gзелёная искра{w! Ещё одна! Искр становится всё больше, они\r\n"
        "сталкиваются, сливаются в струи жидкого {Gизумрудного огня{w. Этот огонь\r\n"
        "постепенно охватывает всё мёртвое тело. Наконец, он сливается в единое\r\n"
        "целое и плавно вытягивается вверх, образуя грозную фигуру призрака.",
        "Под звуки заклинания {Dчёрный дым{w над трупом начинает странный танец, а мёртвое\r\n"
        "тело конвульсивно дёргается в том же ритме.",
        "Это - чьи-то кости. Они конвульсивно дёргаются.",
        "Конвульсивно дёргающиеся кости %s{w.",
        IMM_CHARM | IMM_POISON | IMM_DISEASE,
        IMM_COLD | IMM_NEGATIVE,
        IMM_HOLY | IMM_SILVER,
        SEX_MALE, 2, 2, 2, 250, {}, 4, nullptr, 4,
    },
    {
        "mummy",
        "муми|я|и|и|ю|ей|и %s",
        "Мумия %s{Y стоит неподвижно и бесстрастно.",
        "Эта мумия вместе с кровью потеряла и страх перед любыми опасностями.\r\n",
        "Полотно, вернее пропитанные чем-то бинты, которыми обмотано это тело,\r\n"
        "зашевелились. Длинный кусок ткани жадно вытягивается в твою сторону, касаясь\r\n"
        "лица. Вдруг все эти тряпки поднимаются вверх и ты видишь, что тела, которое\r\n"
        "они обматывали, больше нет. Тряпки ведут себя как живое существо. Мумия\r\n"
        "делает один шаг к тебе и ты чувствуешь, как земля болезненно вздрагивает от\r\n"
        "поступи создания, от которого веет могильным холодом.",
        "Рот трупа открывается. Из него появляется голова волосатой гусеницы толщиной\r\n"
        "с руку. Гусеница медленно вылезает наружу. По мере того, как она покидает\r\n"
        "тело, труп на глазах усыхает, кожа обтягивает кости. Наконец, наружу\r\n"
        "показывается тонкий хвост гусеницы и она превращается в полосу ткани,\r\n"
        "обмотавшую мумию.",
        "Это - чей-то труп, высушенный и обмотанный полотном.",
        "Мумифицированный труп %s{w, выглядит полностью мёртвым{w.",
        IMM_CHARM | IMM_POISON | IMM_DISEASE,
        IMM_COLD | IMM_NEGATIVE | IMM_ENERGY,
        IMM_HOLY | IMM_SILVER,
        SEX_FEMALE, 2, 2, 2, 200, {}, 3, nullptr, 6,
    },
    {
        "vampire",
        "вампир||а|у|а|ом|е-%s",
        "%s{Y, превращенн%s в вампира, с интересом изучает твоё горло.",
        "Это существо, питающееся кровью и маной живых существ.\r\n",
        "Маленький огонёк появляется над головой трупа. Огонёк гаснет, превращаясь в\r\n"
        "большой гнилой плод, висящий в воздухе. Вдруг в нём появляется отверстие,\r\n"
        "через которое с шипением вылезает ядовитая змея. Чей-то невидимый нож или\r\n"
        "коготь делает длинный глубокий разрез в брюхе гадины и поток её крови\r\n"
        "изливается прямо в открывшийся рот трупа. Труп открывает глаза и встаёт,\r\n"
        "обнажая в холодной ухмылке два длинных клыка.",
        "В горле трупа появляется два отверстия. Из них начинает изливаться почерневшая\r\n"
        "кровь, быстро впитываясь в землю.",
        "Это - чей-то труп, из которого высосана вся кровь.",
        "Сморщенный труп %s {wвыглядит как высушенная губка.",
        IMM_CHARM | IMM_POISON | IMM_NEGATIVE | IMM_DISEASE,
        IMM_PIERCE | IMM_COLD | IMM_NEGATIVE,
        IMM_HOLY | IMM_LIGHT | IMM_SILVER,
        SEX_MALE, 1, 1, 2, 166, {}, 5, nullptr, 9,
    },
    {
        "lich",
        "лич||а|у|а|ом|е-%s",
        "Лич-%s{Y ждёт приказов хозяина.",
        "Лич холодно смотрит на тебя, верный своему умелому хозяину.\r\n",
        "Чёрная тень опустилась на то, что когда-то было телом живого существа.\r\n"
        "Прильнув к нему, тень окутала тело, сливаясь с ним воедино. Неясная фигура\r\n"
        "спокойно встала. Сквозь её зыбкие очертания ты замечаешь то кость, то\r\n"
        "кусочек пепельно-серой кожи, то желтоватые когти. Это - Лич, Неупокоенный\r\n"
        "высшего ранга, существо, почти целиком состоящее из чёрной магии.",
        "Конвульсии тела усиливаются. Оно начинает дёргаться всё быстрее и быстрее и\r\n"
        "вдруг рассыпается, оставляя одни лишь отдельные кости. Они остаются лежать на\r\n"
        "земле, постоянно шевелясь и отвратительно изгибаясь.",
        "Ты не можешь описать это... нечто, твёрдое, как тело, но изменчивое, как дух.",
        "Твёрдая, как тело, но изменчивая, как дух, субстанция, напоминающая %s{w.",
        IMM_CHARM | IMM_POISON | IMM_NEGATIVE | IMM_DISEASE,
        IMM_MAGIC,
        IMM_HOLY,
        SEX_MALE, 1, 1, 4, 100, {}, 6, nullptr, 1,
    },
};

// Gives null for a missing character, one without an undead record, or a rank outside the table,
// so callers can pass in any character but must test the result.
const UNDEAD_KIND* undead_kind_row(CHAR_DATA* ch)
{
    if (!ch || !ch->undead || ch->undead->rank < 0 || ch->undead->rank >= UNDEAD_RANKS)
        return nullptr;
    return &undead_kinds[ch->undead->rank];
}

// Never returns null. The pointer leads into the record's own string, so it must not be kept past
// a rename or the end of the record.
const char* undead_servant_name(CHAR_DATA* ch)
{
    return ch && ch->undead ? ch->undead->name.c_str() : "";
}

// Finds or creates: the first call for a mobile builds and links a record, later calls return that
// same one. The mobile itself must not be null.
UNDEAD_DATA* undead_record_of(CHAR_DATA* mobile)
{
    if (!mobile->undead) {
        UNDEAD_DATA* undead = NEW_RECORD UNDEAD_DATA;
        undead->servant = mobile;
        // The old head has to be stored before undead_list changes; the other way round the record
        // would point to itself and the walks would never end.
        undead->next = undead_list;
        undead_list = undead;
        mobile->undead = undead;
    }
    return mobile->undead;
}

// ---------------------------------------------------------------------------
// Capacity

int undead_cost(int rank)
{
    // The price rises by one about every 2.6 ranks: ranks 0 to 2 cost 8, 3 to 5 cost 9, 6 and 7
    // cost 10, 8 and 9 cost 11. For rank 5, 5 / 2.6 is 1.92, which rounds down to 1 and gives 9.
    return 8 + int(std::floor(rank / 2.6));
}

int undead_takeover_cost(int rank)
{
    // Priced as if the servant stood one rank higher, so rank 2 costs 9 instead of 8 and rank 7
    // costs 11 instead of 10. For rank 9 this asks for rank 10, which is harmless because the cost
    // is pure arithmetic and reads no table.
    return undead_cost(rank + 1);
}

namespace {

// The wisdom the necromancer's servants take at the price given, the one
// left out not counted.
int wisdom_taken(CHAR_DATA* necromancer, int (*cost)(int rank), CHAR_DATA* left_out)
{
    // The price is a function pointer so that keeping servants and taking one over can share the
    // same walk. Passing null as left_out leaves out nobody, since records without a servant are
    // skipped first.
    int taken = 0;
    for (UNDEAD_DATA* undead = undead_list; undead; undead = undead->next)
        if (undead->servant && undead->servant != left_out && undead->servant->master == necromancer)
            taken += cost(undead->rank);
    return taken;
}

} // namespace

// The higher the rank, the lower the servant's level must be. A rank 0 servant may stand up to 8
// levels above the necromancer, while a rank 9 servant must be at least one level below: at level
// 50 the limits are 58 and 49. A character without an undead record fails.
bool undead_within_level(CHAR_DATA* necromancer, CHAR_DATA* servant)
{
    return servant->undead && servant->level - necromancer->level <= 8 - servant->undead->rank;
}

// Tests the servants already held, at the plain price, and an exact fit passes. With wisdom 25,
// three servants of rank 0 take 24 and are allowed; three of rank 3 take 27 and are not.
bool undead_capacity_ok(CHAR_DATA* necromancer)
{
    return current_stat(necromancer, STAT_WIS) >= wisdom_taken(necromancer, undead_cost, nullptr);
}

// Stricter than undead_capacity_ok, because both the newcomer and the servants already held are
// charged the takeover price. With wisdom 25 and two rank 1 servants (16), a rank 3 servant adds 9
// and just fits, while a rank 5 servant adds 10 and is refused.
bool may_control_undead(CHAR_DATA* necromancer, CHAR_DATA* servant)
{
    // Must come first: it also fails for a character without an undead record, which makes the
    // reads of servant->undead below valid.
    if (!undead_within_level(necromancer, servant))
        return false;
    // The servant is left out of the sum because its own price is added separately. Otherwise one
    // that already follows this necromancer would be counted twice.
    const int needed = undead_takeover_cost(servant->undead->rank) +
                       wisdom_taken(necromancer, undead_takeover_cost, servant);
    return current_stat(necromancer, STAT_WIS) >= needed;
}

// ---------------------------------------------------------------------------
// Finding a servant

CHAR_DATA* find_undead_by_name(const char* text)
{
    // The text is const and the split works on a writable line, so a local copy is cut instead.
    // Null is treated as an empty line.
    char line[DESCRIPTOR_DATA::COMMAND_SIZE];
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    strzcpy(line, sizeof line, text ? text : "");
    split_first_word(line, word);
    // One leading dash is dropped, so a name typed with or without it finds the same servant. A
    // second dash would count as part of the name.
    const char* name = word[0] == '-' ? word + 1 : word;
    // An empty word, or a dash alone, must stop here, or it would match a record that has no name
    // yet.
    if (!name[0])
        return nullptr;
    // Names are not required to be unique: the first match wins, which is the most recently
    // created record. Servants no longer valid are passed over.
    for (UNDEAD_DATA* undead = undead_list; undead; undead = undead->next)
        if (undead->servant && undead->servant->valid && !text_differs(name, undead->name.c_str()))
            return undead->servant;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Orders

void undead_clear_orders(CHAR_DATA* servant)
{
    // Accepts null and ordinary characters, so callers need not know whether the character is
    // undead.
    if (!servant || !servant->undead)
        return;
    UNDEAD_DATA* undead = servant->undead;
    forget_all(servant);
    undead->orders.clear();
    // The mage and cleric spell bits are carried over and assisting is switched on; the other
    // modes fall away. That includes the report bits, so undead_say stays silent until reporting
    // is turned on again.
    undead->modes = (undead->modes & (UNDEAD_MAGE_SPELLS | UNDEAD_CLERIC_SPELLS)) | UNDEAD_ASSIST;
    // The obeying bit depends on the present master, so a change of master should be made before
    // the orders are cleared.
    if (servant->master)
        undead->modes |= UNDEAD_OBEYS;
    undead->retreat_mark = 0;
    // With stays off, a servant that has a master counts as following again, which do_undead shows
    // as a capital F.
    undead->stays = false;
}

// ---------------------------------------------------------------------------
// Reports

namespace {

// The room's name for the reader, at most width visible characters.
void cut_room_name(char* out, bool russian, const char* name, int width)
{
    // Selects the reader's language and cuts to the width. The length below must be measured in
    // the same language, or the wrong number of blanks would come off.
    copy_language_variant(russian, out, name, width);
    // The copy pads short names with blanks; a report does not.
    for (int padding = width - visible_length(russian, name); padding > 0; --padding)
        out[strlen(out) - 1] = '\0';
}

} // namespace

// Sends the master a report in the style chosen by the servant's modes. Both texts are formatted
// from the same arguments, so their conversions must match in number, type and order. Either text
// may be null and then gives an empty part.
void undead_say(CHAR_DATA* servant, bool always, const char* long_text, const char* short_text, ...)
{
    if (!servant || !servant->undead || !(servant->undead->modes & UNDEAD_REPORTS))
        return;
    CHAR_DATA* master = servant->master;
    if (!master || !master->valid)
        return;
    // A master in the same room who is not blind gets no report unless always is set; one who is
    // blind or elsewhere does.
    if (!always && master->in_room == servant->in_room && !(uint64_t(master->affected_by) & AFF_BLIND))
        return;
    // The master must be connected, past the nanny stage, and his connection must be driving this
    // very character, not another body.
    if (!master->desc || master->desc->nanny || master->desc->character != master)
        return;
    // Two bits give four styles: none set is the full two-line report, normal is one line, short
    // is the brief form, and both together mean silence.
    const uint32_t style = servant->undead->modes & (UNDEAD_REPORT_NORMAL | UNDEAD_REPORT_SHORT);
    if (style == (UNDEAD_REPORT_NORMAL | UNDEAD_REPORT_SHORT))
        return;

    char long_part[1024];
    char short_part[1024];
    va_list args;
    va_start(args, short_text);
    // vsnprintf uses up the argument list it is given, so the second text needs a copy made before
    // the first is formatted. Each list is closed with its own va_end.
    va_list copy;
    va_copy(copy, args);
    long_part[0] = short_part[0] = '\0';
    if (long_text)
        vsnprintf(long_part, sizeof long_part, long_text, args);
    if (short_text)
        vsnprintf(short_part, sizeof short_part, short_text, copy);
    va_end(copy);
    va_end(args);

    const bool russian = is_russian(master);
    const char* room_name = servant->in_room && servant->in_room->name ? servant->in_room->name : "";
    char room[256];
    const char* name = servant->undead->name.c_str();
    char line[ACT_TYPED_SIZE];
    // The full style shows the whole room name. The other two cut it to 30 visible characters
    // first, and room is filled in only for them.
    if (style == 0) {
        snprintf(line, sizeof line, "{Y[Доклад]{w: {W%s{w [%s{w]\r\n{Y[Доклад]{w: %s{w", name, room_name, long_part);
    } else if (style == UNDEAD_REPORT_NORMAL) {
        cut_room_name(room, russian, room_name, 30);
        snprintf(line, sizeof line, "{Y[Доклад]{w {W%s{w [{W%s{w]: %s{x", name, room, long_part);
    } else {
        cut_room_name(room, russian, room_name, 30);
        snprintf(line, sizeof line, "{Y[Д] {W%s{w %s {w[{W%s{x]", name, short_part, room);
    }
    // The finished line goes in through %s because it may hold percent signs of its own, such as
    // the health figure of an attack report. Codes like $A pass through vsnprintf untouched and
    // are left for act, which gets the servant as an argument.
    act(master, nullptr, servant, TO_CHAR, POS_SLEEPING, "%s", line);
}

// Builds the attack report and leaves the choice of style and the question of delivery to
// undead_say. The attacker may be null.
void undead_report_attacked(CHAR_DATA* attacker, CHAR_DATA* servant, int skill)
{
    // undead_say repeats most of these tests, but the master is needed earlier, when the language
    // of the skill name is chosen.
    if (!servant || !servant->undead || !(servant->undead->modes & UNDEAD_REPORTS) || !servant->master)
        return;
    // A blow struck by a mount is reported under the name of its rider.
    if (attacker && attacker->rider)
        attacker = attacker->rider;
    char skill_part[256] = "";
    // Without a usable skill number or name the part stays empty, so the message carries no stray
    // brackets.
    if (skill >= 1 && skill < MAX_SKILL && skill_table[skill].name) {
        const SKILL_ENTRY& row = skill_table[skill];
        // Falls back to the other name when the Russian one is null or empty, even for a master
        // who reads Russian.
        const bool russian = is_russian(servant->master) && row.rus_name && row.rus_name[0];
        snprintf(skill_part, sizeof skill_part, " (%s)", russian ? row.rus_name : row.name);
    }
    char attacker_name[GRAM_TEXT_SIZE];
    // The name is taken as the servant sees the attacker, not as the master would. Form '5' fits
    // the sentence \"attacked by\", and the substitute for a missing attacker stands in the same
    // case.
    if (attacker)
        attacker->seen_name_for(attacker_name, servant, '5');
    else
        strzcpy(attacker_name, sizeof attacker_name, "кем-то");
    // Whole percent, rounded down: 45 of 60 gives 75 and 2 of 3 gives 66. A maximum of zero or
    // less gives 0 instead of a division by zero.
    const int percent = servant->max_hit > 0 ? servant->hit * 100 / servant->max_hit : 0;
    // always is false, so a master who is present and can see is not told. Both texts take the
    // same three arguments in the same order, as undead_say requires.
    undead_say(servant, false, "Я атакован$A%s {W%s{w[{W%d{w%%]{w!", "[{RАТАКОВАН{w]%s {W%s{w[{W%d{w%%]", skill_part,
               attacker_name, percent);
}

// ---------------------------------------------------------------------------
// The necromancer's commands

bool do_undead(CHAR_DATA* ch, char* argument)
{
    // Immortals skip the necromancer test and may name an online player to see that player's
    // servants. With no name they see their own.
    const bool immortal = trust_level(ch) >= LEVEL_IMMORTAL;
    if (!immortal && !(ch->act & ACT_NECROMANCER)) {
        write_to_char("Ты - не некромант.\r\n", ch);
        return false;
    }
    CHAR_DATA* master = ch;
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument, word);
    // For a mortal the typed word is ignored, not refused: the list shown is still the caller's
    // own.
    if (immortal && word[0]) {
        master = lookup_online_player(word);
        if (!master) {
            write_to_char("Player not found.\r\n", ch);
            return false;
        }
    }

    const bool russian = is_russian(ch);
    bool any = false;
    for (UNDEAD_DATA* undead = undead_list; undead; undead = undead->next) {
        CHAR_DATA* servant = undead->servant;
        if (!servant || !servant->valid || servant->master != master)
            continue;
        any = true;
        const UNDEAD_KIND* kind = undead_kind_row(servant);
        char short_name[GRAM_TEXT_SIZE];
        servant->name_in_language(short_name, russian, '1');
        // Colour codes take no room in the column.
        char column[GRAM_TEXT_SIZE + 32];
        // Padding is done here by visible characters because printf widths count bytes, and colour
        // codes or multi-byte letters would push the later columns out of line. The row format
        // therefore prints this column with a plain %s.
        copy_language_variant(russian, column, short_name, 20);
        const uint32_t modes = undead->modes;
        const bool follows = servant->master && !undead->stays;
        // The order of this table is the order shown on screen. A capital letter means the mode is
        // on: a servant that only assists and reports, and has been told to stay, shows AfewpRsg.
        const struct {
            char letter;
            bool on;
        } letters[] = {
            {'a', (modes & UNDEAD_ASSIST) != 0},  {'f', follows},
            {'e', (modes & UNDEAD_ESCAPE) != 0},  {'w', (modes & UNDEAD_WIMPY) != 0},
            {'p', (modes & UNDEAD_PASSIVE) != 0}, {'r', (modes & UNDEAD_REPORTS) != 0},
            {'s', (modes & UNDEAD_SPELLS) != 0},  {'g', (modes & UNDEAD_GET) != 0},
        };
        // Room for exactly the eight letters above and the closing zero. A ninth letter needs a
        // larger array.
        char mode_text[9];
        int i = 0;
        for (const auto& mode : letters)
            mode_text[i++] = mode.on ? char(mode.letter - 'a' + 'A') : mode.letter;
        mode_text[i] = '\0';
        const int hit = servant->max_hit > 0 ? servant->hit * 100 / servant->max_hit : 0;
        const int mana = servant->max_mana > 0 ? servant->mana * 100 / servant->max_mana : 0;
        // A rank without a table row prints an empty kind. The last column is the number of stored
        // orders, then the rank counted from 1, so rank 0 shows as 1 and rank 9 as 10.
        print_to_char(ch, "%-12s %-10s(%s{w) [%s] %3d%%hp %3d%%mana %6s %2d/%-2d\r\n", undead->name.c_str(),
                      kind ? kind->name : "", column, mode_text, hit, mana,
                      position_table.names_of(false, uint64_t(servant->position)), int(undead->orders.size()),
                      undead->rank + 1);
    }
    if (!any)
        write_to_char("У тебя нет ни одного Неупокоенного.\r\n", ch);
    return false;
}

// Eats a carried piece of flesh to regain mana and movement. The refusals come before the roll and
// leave the object whole; once the roll is made the piece is destroyed, whether it worked or not.
bool do_consume(CHAR_DATA* ch, char* argument)
{
    const int skill = get_skill(ch, gsn_consume);
    if (skill <= 0) {
        write_to_char("Ты не умеешь превращать жизненные соки в ману.\r\n", ch);
        return false;
    }
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("Что употребить для восстановления маны?\r\n", ch);
        return false;
    }
    OBJ_DATA* obj = find_obj_carried(ch, word, ch, '4');
    if (!obj) {
        write_to_char("У тебя этого нет.\r\n", ch);
        return false;
    }
    // Only flesh of a body part a death left is fresh enough.
    const int vnum = obj->prototype ? obj->prototype->vnum : 0;
    // An object without a prototype gets number 0, which falls outside 12 to 46 and is refused.
    // The timer must be above zero because it also serves as a factor in the mana gained below.
    if (obj->item_type != ITEM_FOOD || vnum < 12 || vnum > 46 || obj->timer <= 0) {
        write_to_char("Это не годится.\r\n", ch);
        return false;
    }
    // A piece carrying the retain flag is refused even when its kind and timer would do.
    if (obj->extra_flags & ITEM_RETAIN) {
        write_to_char("Оно высушено для хранения, надо восстановить.\r\n", ch);
        return false;
    }
    // The bite is shown before the level test, so the room sees the attempt even when the piece
    // then proves too big.
    act(ch, obj, nullptr, TO_ALL, POS_RESTING,
        "$c-Ti берё$yшь|т| $ov и, сделав страшное лицо, вгрызае$yшься|тся| в н$s зубами.");
    // Pieces up to ten levels above the eater will do: at level 30, level 40 passes and level 41
    // does not. Leaving here costs neither the object nor any wait.
    if (obj->level > ch->level + 10) {
        write_to_char("Этот кусок оказался великоват для тебя.\r\n", ch);
        return false;
    }
    const bool success = random_percent() <= skill;
    if (success) {
        write_to_char("Ты чувствуешь, как энергия наполняет тебя!\r\n", ch);
        // The test keeps mana that already stands above the maximum from being cut down by the
        // min. A piece with timer 20 and level 10 gives 20 * 10 + 5 = 205, so 100 mana out of 250
        // ends at 250, not 305.
        if (ch->mana < ch->max_mana)
            ch->mana = std::min(ch->max_mana, ch->mana + obj->timer * obj->level + 5);
        // Movement is doubled up to the maximum: 40 of 100 becomes 80 and 60 becomes 100. An eater
        // with none left gains none.
        if (ch->move < ch->max_move)
            ch->move = std::min(ch->max_move, 2 * ch->move);
    } else {
        write_to_char("И... ничего не произошло.\r\n", ch);
    }
    // Called for failure as well as success, with the outcome passed along.
    learn_by_use(ch, gsn_consume, success, 2);
    // Raises the delay to at least 12 but never shortens a longer one already running.
    ch->wait = std::max(ch->wait, 12);
    // Comes last because the mana gain above still reads the object's timer and level.
    destroy_object(obj);
    return false;
}
