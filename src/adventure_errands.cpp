// The heal, enchant, alchemy, search and mining errands: a questor makes a
// mobile sick and sends it away, wants an enchanted copy of a thing, a
// number of potions or pills, a hidden mobile found, or an object dug up.
#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <string>
#include <vector>

#include "act.h"
#include "act_enter.h"
#include "act_move.h"
#include "adventure.h"
#include "adventure_kinds.h"
#include "arguments.h"
#include "classes.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "effects.h"
#include "fight_death.h"
#include "find.h"
#include "flags.h"
#include "game.h"
#include "gquest.h"
#include "grammar.h"
#include "lookup.h"
#include "handlers.h"
#include "magic.h"
#include "making_spells.h"
#include "materials.h"
#include "mem.h"
#include "mines.h"
#include "movement.h"
#include "name_lists.h"
#include "newolc.h"
#include "objects.h"
#include "position.h"
#include "random.h"
#include "skills.h"
#include "stats.h"
#include "strutil.h"
#include "update.h"
#include "util.h"

namespace errands {

// This bit goes onto mobiles that settle_target or hide_in has placed. QUEST_SEARCH_DATA::on_end
// takes it off again when a search ends without its mobile being found.
constexpr int64_t ACT_NOPURGE = 0x200000;
constexpr int64_t EXTRA_TRAP = int64_t(1) << 39;
// Set on an object once an errand's on_give has taken it for payment. As a member of
// excluded_objects it also keeps find_enchant_item from picking that object for a later errand.
constexpr int64_t EXTRA_NOQUEST = int64_t(1) << 54;
constexpr uint64_t AFF_HEADACHE = uint64_t(1) << 58;
// quest_pick_target_room turns this vnum down, so a heal or search target is not put there.
constexpr int TEMPLE_VNUM = 3001;

// One mask serves the enchant, alchemy and mining tests, so a bit added here narrows what all
// three may ask for. The enchant test applies it to the flags of a live object, the other two to
// the flags of a prototype.
constexpr int64_t excluded_objects = ITEM_NODROP | ITEM_INVENTORY | ITEM_ROT_DEATH | ITEM_VIS_DEATH | ITEM_MELT_DROP |
                                     ITEM_NOUNCURSE | ITEM_REBOOT_ONCE | ITEM_NO_RESETS | EXTRA_TRAP | ITEM_HIDDEN |
                                     ITEM_NPC_ONLY | ITEM_NODISARM | ITEM_MELT_REMOVE | EXTRA_NOQUEST;

// ---------------------------------------------------------------------------
// Phrase tables. The "where" rows open with the case letter of the area's
// name; the rest of the row holds it as "%s".

constexpr const char* heal_who[] = {
    "P- Заболел$A $N, котор$Gое|ый|ая|ые| сейчас находится где-то в '{Y%s{w'.",
    "P- $^$N, котор$Gое|ый|ая|ые| сейчас гуля$Gет|ет|ет|ют| где-то в '{Y%s{w', тяжело бол$Gьно|ен|ьна|ьны|.",
    "R- $^$N из '{Y%s{w' просит о помощи. Какая-то болезнь.",
    "P- В '{Y%s{w' путешествует $N, котор$Gое|ый|ая|ые| зов$Gёт|ёт|ёт|ют| лекаря. Что-то с н$Gим|им|ей|| не так.",
};
// Rows of this table and of the two after it open with a space, because offer joins them straight
// onto the heal_who sentence. The forms between bars after $G run neuter, masculine, feminine,
// plural, and agree with the sick mobile, which whisper passes as the character spoken about.
constexpr const char* heal_symptoms[] = {
    " Жалуется на сухость в горле, обострение геморроя и чесотку.",
    " Жалобы: понос, сыпь, косоглазие.",
    " Жалуется на постоянную сонливость, слабость и, что самое ужасное, непрекращающееся похмелье.",
    " Жалобы на тошноту, кожа шелушится, облысение... причём везде.",
    " Больн$Gой|ой|ая|| всё время слышит голоса, однако ни мухоморов, ни волчьих ягод, ни вороньего глаза не ел$A.",
    " Больн$Gой|ой|ая|| покрыт$A язвами, нос провалился, х...вост отвалился.",
    " Жалуется на злую $Gкуму|тёщу|свекровь||, которая заразила $S.",
    " Жалуется на непрерывную отрыжку, вшей, блох и тараканов.",
};
constexpr const char* heal_magic[] = {
    " Довольно странное сочетание симптомов, похоже на порчу.",
    " Весьма необычные симптомы, подозреваю магическое воздействие.",
    " Судя по симптомам, это что-то магическое.",
    " Наверное, это какое-то проклятье, на обычную болезнь по симптомам непохоже.",
};
constexpr const char* heal_task[] = {
    " Найди больн$Gого|ого|ую|| и вылечи, награду получишь от н$S.",
    " Найди больн$Gого|ого|ую|| и вылечи. Диагноз поставишь сам$a. Награду получишь на месте.",
    " Найди больн$Gого|ого|ую|| и постарайся вылечить. $^$E тебя отблагодарит.",
    " Найди $Cv и вылечи эту болезнь. У н$S же получишь награду.",
};
constexpr const char* heal_thanks[] = {
    "Спасибо вам, лекарь!",
    "Лекарь, Вы меня спасли!",
    "О, лекарь, вы безусловно лапочка...",
    "Благодарю, Вы - прекрасный лекарь!",
    "Таких крутых коновалов мне ещё не встречалось! Спасибо!",
    "Премного благодарю, мой Айболит!",
    "Огромное Вам спасибо, лекарь!",
    "Ура-а!! Я снова в здравии!!",
};
// Here the endings come from $f, which agrees with the wanted object ($o), while $C, $E and $S in
// enchant_who and enchant_where speak of its carrier. One whisper call must therefore be given
// both the object and the mobile.
constexpr const char* enchant_wanted[] = {
    "- Мне нуж$fно|ен|на|ны| {Y$o1{w. Но не прост$fое|ой|ая|ые|, а усиленн$fое|ый|ая|ые|.",
    "- Куплю {Y$ov{w. Но не прост$fое|ой|ую|ые|, а усиленн$fое|ый|ую|ые|.",
    "- Очень хорошо заплачу за {Y$ov{w. Но не за прост$fое|ой|ую|ые|, а за усиленн$fое|ый|ую|ые|.",
    "- Сейчас был$fо||а|и| бы очень кстати усиленн$fое|ый|ая|ые| {Y$o1{w.",
};
constexpr const char* enchant_quality[] = {
    " Чем больше усилено, тем больше награда. И старья тоже не надо.",
    " За лучшую вещь я заплачу больше, за плохую - и заплачу плохо.",
    " Постарайся. Цена очень сильно зависит от качества.",
    " Учти: халтуру не принимаю. Вещь должна быть усиленной как следует и новенькой.",
};
constexpr const char* enchant_who[] = {
    " Насколько я знаю, од$fно|ин|на|ни| $o1 есть у $Cr.",
    " Добыть $o4 можно у $Cr.",
    " Од$fно|ин|ну|ни| $o4 видели у $Cr.",
    " Что-то весьма похожее есть у $Cr.",
};
constexpr const char* enchant_where[] = {
    "R Встретить $S можно в районе '{Y%s{w'.",
    "P $^$E живёт где-то в '{Y%s{w'.",
    "P $^$S дом находится в '{Y%s{w'.",
    "P $^$E обитает в '{Y%s{w'.",
};
constexpr const char* enchant_accepted[] = {
    "Я покупаю это!",
    "Это мне нравится!",
    "Это вполне подойдёт.",
    "Хорошо, давай я это у тебя куплю.",
};
constexpr const char* enchant_worthless[] = {
    "И ЭТО ты называешь усиленной вещью?!",
    "Нет, нет, халтуру продашь кому-нибудь другому.",
    "Брак.",
    "Продай это старьёвщику. Один такой в Остранде живёт, держит оружейный магазин.",
};
// $a and $g agree with the player being addressed, unlike $G in alchemy_where, which follows the
// carrier of the reagent.
constexpr const char* alchemy_story[] = {
    "- Варю я тут одну забавную похлёбку (указывает на котёл, где что-то или кто-то пищит). Может слышал$a об Озере Порождения? Вот тут у меня одно... маленькое такое...",
    "- Видишь ножик? - показывает кинжал,- С виду ничего особенного, верно? Ножик как ножик. И правда - в ножике ничего интересного. Особенным будет то, чем я его смажу.",
    "- Вот зеркало. Сейчас я его полью кое-чем (брызгает из какого-то флакона). Глянь-ка в зеркало теперь. Видишь себя? Что? Видишь только свою одежду? Зато я вижу всё остальное! (мерзко хихикает)",
    "- Возьмём вот эту баночку (вынимает из неё солёный огурец). Капнем вот этого... теперь смажем этим... на, попробуй. Да не шугайся, это вкусно! Понравилось?",
    "- Есть у меня один флакончик (достаёт пузырёк с тёмно-красным содержимым). Это - кровь василиска. Из неё можно сделать много всяких полезных снадобий... хотя казалось бы - жуткий яд!",
    "- Пытаюсь я тут соорудить одну эссенцию и, похоже, рассчитано всё правильно. Если всё пойдёт как надо, получу тройную ленту Норхат!",
    "- Самое странное зелье из всех... (задумчиво смотрит на баночку со светящимся туманом). Который год пытаюсь понять, как оно действует и не могу.",
    "- Мне нужно много крови! Твоей! Сейчас же!!! Не дёргайся, это у меня такие шутки. Кровь уже есть, правда не твоя, из твоей разве что самогонку приготовить можно...",
    "- Слыхал$a? Хассан завёл себе огород! Только тыква у него не растёт. Вернее, растёт, но только одна, да и та на шее. Придётся составить рецепт волшебного удобрения.",
    "- Остолопуз, шнобеляр, кукешар. Что-нибудь понял$a? Ну-ка тяпни вот из этой мензурки! Твой нос похож на кукиш. Теперь понял$a? Во! Волшебное снадобье, для перевода с языка ёжиков!",
    "- Эххх... как бывало, возьмёшь бутылочку красного эльфийского. Добавишь пару капель огрятской самогонки. К ним - понюшку желчи зелёного драка. Опять же, пару напёрстков водочки, что в Аркхаме варят...",
    "- Тут мне принесли чуток пойла, из погребов короля гоблинов спи... эээ... позаимствованного. Престраннейший, я тебе скажу, напиточек... архипрестраннейший... Надо над ним поколдовать, испробовать разные эликсиры.",
    "- Есть у меня один флакончик (достаёт пузырёк с тёмно-красным содержимым). Это - кровь василиска. Из неё можно сделать много всяких полезных снадобий... хотя казалось бы - жуткий яд!",
    "- Ууу... явил$gось|ся|ась||. Ладно, что с тобой поделаешь, есть одна работёнка, вроде непыльная...",
    "- У меня тут как раз зелье одно готовится. С У П Е Р! Самое Главное Самое Важное Зелье На Свете. Огуречный рассол называется. Гы... А ты что думал$a, только у тебя голова по утрам, бывает, болит? У меня рассольчик-то особенный, с градусом!",
    "- Хочешь выпить? (достаёт бутылку с какой-то коричневой жижей). И правильно, что не хочешь. Один огр как-то хлебнул. Идиот. Где я ещё столько драконьих фекалий достану? Такая вот, в прямом смысле слова, лажа. Входит в состав многих лекарств.",
};
// These rows serve as snprintf formats in QUEST_ALCHEMY_DATA::offer, so a row must hold %d and
// then %s, in that order, for the number and its counting word. The $ codes pass through untouched
// and are left for act.
constexpr const char* alchemy_what[] = {
    " Тут как раз понадобились кое-какие реактивы: {Y$oi{w (%d %s).",
    " Вот как раз для работы нуж$fно|ен|на|ны| {Y$oi{w (%d %s).",
    " Принеси-ка мне {Y$ov{w (%d %s), тогда я смогу продолжить работу.",
    " У меня кончил$fось|ся|ась|ись| {Y$oi{w. Нужно %d %s.",
};
constexpr const char* alchemy_where[] = {
    "R Что-то такое, я знаю, есть у $Cr из '{Y%s{w'. Кстати, не буду возражать, если тебе кто-нибудь поможет.",
    "R Что-то в этом роде, я знаю, есть у $Cr из '{Y%s{w'. Кстати, можешь выполнять это вместе с кем-нибудь, но оплату получишь только ты.",
    "R Можешь спросить у $Cr из '{Y%s{w', где $E так$fое|ой|ую|ие| берёт. Кстати, можешь выполнять это вместе с кем-нибудь - так быстрее.",
    "R Я знаю, у $Cr из '{Y%s{w' таких - завались! Но не делится, $Gрыло|жлоб|жаба|| $Gпятачковое|фонарный|прыщавая||. Кстати, не буду возражать, если ты займёшься этим вместе с кем-нибудь.",
};
constexpr const char* alchemy_more[] = {
    "Угу, только надо ещё.",
    "Маловато будет.",
    "Ещё надо.",
    "Мало. Поищи ещё, ладно?",
};
constexpr const char* alchemy_done[] = {
    "Вот! Теперь всё, что надо, у меня есть!",
    "Как я люблю, когда не надо само$Gму|му|й|| париться в поисках реагентов!",
    "Ну ваще! Ты мне теперь $gдруг|друг|подруга|| до гроба, понимаешь!",
    "Ты меня уважаешь? Ик!..",
};
constexpr const char* mine_story[] = {
    "- Недавно, копаясь в своих архивах, в одной из книг я обнаружил$a странную надпись, которая, вероятно, указывает на местоположение ценного артефакта.",
    "- Недавно был переведён древний манускрипт, обнаруженный исследователями в пещерах Мории, в нём говорится о предмете, который представляет для меня исследовательскую ценность.",
    "- Пару дней назад ко мне зашёл один знакомый рудокоп. Он рассказал мне очень интересную историю об уникальном предмете, изготовленном когда-то орденом кузнецов Старого Талоса.",
    "- Анализируя хроники клана Чёрной Розы один исследователь, имя которого тебе всё равно ничего не скажет, обнаружил запись о том, что примерно 500 лет назад был изготовлен и спрятан артефакт, представляющий музейную ценность.",
};
constexpr const char* mine_what[] = {
    " Откопай и принеси мне $o4.",
    " Судя по описанию это $o1. Необходимо $Gэто|его|её|| раскопать.",
    " Я говорю о $o6. Раскопай и принеси $Gэто|его|её|| мне.",
    " Необходимо отыскать и принести $o4.",
};
constexpr const char* mine_where[] = {
    "R По имеющейся информации искать $Gэто|его|её|| следует где-то в районе '{Y%s{w'. Будь аккурат$gно|ен|на||, вещь очень хрупкая, на воздухе её держать долго нельзя.",
    "6 Предполагается, что $Gэто|его|её|| зарыли где-то в районе '{Y%s{w'. После раскопки доставь $Gэто|его|её|| ко мне как можно быстрей. Я не шучу.",
    "R Насколько мне известно, $Gэто|его|её|| закопали в районе '{Y%s{w'. Да, чуть не забыл. Вещь древняя, сразу после раскопок принеси её мне, чтобы я о ней позаботился.",
    "R По косвенным данным ты можешь найти $Gэто|его|её|| в районе '{Y%s{w'. Учти, что после раскопки $E начнёт портиться, так что доставь $Gэто|его|её|| как можно быстрее.",
};
constexpr const char* mine_done[] = {
    "Да! Это именно то, что нужно!",
    "О! Таки откопал$a? Здорово!",
    "Вовремя, я как раз думал, как ты там?",
    "Кладоискатель из тебя что надо!",
};
constexpr const char* search_sentient[] = {
    "- Кое-кого разыскивают рассерженные кредиторы.",
    "- Мне нужно расспросить одного важного свидетеля.",
    "- Я подозреваю в краже ценного артефакта одну личность.",
    "- Мои заказчики разыскивают пропавшего родственника.",
};
constexpr const char* search_creature[] = {
    "- Знакомый друид прослышал о существовании странного существа.",
    "- Звёзды сказали колдунам, что им нужно найти одно существо.",
    "- Гильдии паладинов для какого-то предсказания понадобилось одно существо.",
    "- Оборотни заинтересовались изучением одного существа.",
};
constexpr const char* search_look[] = {
    " Я сейчас применю магию поиска... будь внимательнее!",
    " Я попытаюсь определить, где искать. Смотри!",
    " Дай мне сосредоточиться, я попытаюсь понять, где это...",
    " Я сделаю за тебя часть работы, выясню кое-что...",
};
constexpr const char* search_wonder[] = {
    "Где же я сейчас?",
    "Куда же меня занесло?",
    "Что же это за местность?",
    "Куда я попал$a?",
};
// Said through say_about, so $S and $Cv mean the hidden mobile and not the questor who is talking.
constexpr const char* search_after[] = {
    "- Только помни: $S смерть всё испортит. Просто прокричи (yell) моё имя, и я приду.",
    "- Запомни: не надо убивать, просто найди и позови меня (yell).",
    "- Главное - найти, убивать $Cv не надо, только позови меня (yell).",
    "- Не вздумай убивать $Cv! Только найди! И позови (yell) меня по имени...",
};
// In these rows and the next table's, $n is the copy of the questor that on_yell brings in and $N
// the mobile that was found. The line goes to the whole room, so nothing in it may address the
// player alone.
constexpr const char* search_found_sentient[] = {
    "$n восклицает: - Наконец-то, я наш$gло|ел|ла|| тебя, $N! Нам надо поговорить...",
    "$n восклицает: - Вот ты где, $N! У нас будет долгий разговор...",
    "$n восклицает: - Вот где ты прятал$Gось|ся|ась||, $N! Пойдём со мной...",
    "$n восклицает: - Как я рад$a тебя видеть, $N! Нам надо многое обсудить...",
};
constexpr const char* search_found_creature[] = {
    "$n произносит: - Вот $E как$Gое|ой|ая||...",
    "$n произносит: - И что в н$Gем|ем|ей|| особенного? Не понимаю...",
    "$n произносит: - Ух ты! Вот ты как$Gое|ой|ая||, $N! Интересно...",
    "$n произносит: - Забавное существо! Посмотрим...",
};

// N is deduced from the table, so rows can be added or dropped without touching a count. Both
// bounds of the draw are inclusive: a table of four rows draws from 0 to 3.
template <size_t N>
const char* any_of(const char* const (&table)[N])
{
    return table[number_range(0, int(N) - 1)];
}

// ---------------------------------------------------------------------------
// Small helpers

int sex_index(int sex) { return sex == SEX_NEUTRAL ? 0 : sex == SEX_FEMALE ? 2 : 1; }

// upper_first changes a C string in place, so the text is copied into a writable buffer with its
// own terminator and the result is copied out again.
std::string capitalised(const std::string& text)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    upper_first(buffer.data());
    return buffer.data();
}

// The string that gram_string returns is copied into the std::string before the local buffer goes
// out of scope, so callers may chain the result or use its c_str() within the same expression.
std::string declined(const char* short_descr, char case_letter)
{
    char out[GRAM_TEXT_SIZE];
    return gram_string(out, short_descr, case_letter);
}

// Gives 0 for a null character as well as for one without a prototype, so 0 must not be taken for
// a real match; recognize_carrier tests for it first.
int proto_vnum(const CHAR_DATA* ch) { return ch && ch->prototype ? ch->prototype->vnum : 0; }

// The "where" row with the area's name in the row's case, in the player's
// language.
std::string where_row(CHAR_DATA* player, AREA_DATA* area, const char* row)
{
    // Skips the case letter but keeps what follows it. A row such as "R Встретить" thus yields
    // text with a leading space, ready to be appended to an earlier sentence, and "P- Заболел"
    // yields text that can open one.
    std::string text = row + 1;
    // Starts empty, so with no area the slot is filled with nothing and the sentence still goes
    // out. The enchant offer relies on this when the carrier stands in no room.
    char name[GRAM_TEXT_SIZE] = "";
    if (area)
        area->format_name(name, row[0], is_russian(player) ? 1 : 0);
    // The slot is filled by replacement and not by printf, so other text in the row needs no
    // escaping. Just the first "%s" is replaced; a second one would reach the player as it stands.
    const size_t slot = text.find("%s");
    if (slot != std::string::npos)
        text.replace(slot, 2, name);
    return text;
}

// Needs two act calls, because $N stands for the questor in the opening words and for `about` in
// the text. TO_NOLINEFEED lets both parts appear as one line. The $ codes in `text` depend on act
// expanding them after "%s" has been filled in.
void whisper(CHAR_DATA* player, CHAR_DATA* questor, CHAR_DATA* about, OBJ_DATA* obj, const std::string& text)
{
    act(player, nullptr, questor, TO_CHAR | TO_NOLINEFEED, POS_DEAD, "$N говорит тебе очень тихо: ");
    act(player, obj, about, TO_CHAR, POS_DEAD, "%s", text.c_str());
}

// Here $N is the speaker, so a phrase given to this function can use $ codes for the questor, the
// player and the object, but not for a third character. say_about covers that case.
void say_to(CHAR_DATA* player, CHAR_DATA* questor, OBJ_DATA* obj, const char* phrase)
{
    act(player, obj, questor, TO_CHAR, POS_DEAD, "$N говорит тебе '{G%s{w'", phrase);
}

// A phrase whose $N is the character spoken about, not the speaker.
void say_about(CHAR_DATA* player, CHAR_DATA* speaker, CHAR_DATA* about, const char* phrase)
{
    // The speaker's name goes in as plain text through $t, which leaves the $N slot free for the
    // character spoken about. The name is taken as the player sees the speaker.
    char out[GRAM_TEXT_SIZE];
    const std::string name = capitalised(speaker->seen_name_for(out, player, 'i'));
    act(player, name.c_str(), about, TO_CHAR, POS_DEAD, "$t говорит тебе '{G%s{w'", phrase);
}

// Failure sets QUEST_COMPLETE too, since is_active() looks at that bit alone; QUEST_FAILED by
// itself would leave the quest running.
void spoil(QUEST_DATA* quest) { quest->flags |= QUEST_COMPLETE | QUEST_FAILED; }

// The fields shared by all kinds come first. `fields` follows the target with no separator in the
// format, so it must begin with a space, as the strings built by the save methods do.
void write_line(FILE* fp, const QUEST_DATA* quest, const char* fields)
{
    fprintf(fp, "QX %d %d %" PRId64 " %d %d%s\n", quest->kind, quest->flags, quest->start, quest->questor,
            quest->target, fields);
}

// A field missing at the end of the line comes back as 0, which is why the kinds' read methods can
// return true without checking. They must read their fields in the order in which save wrote them.
int read_int(FILE* fp) { return int(quest_read_number(fp)); }

// Unsigned to match the %2llu of the stat lines; it counts on a start that is not later than
// current_time.
unsigned long long seconds_since(int64_t start) { return (unsigned long long)(current_time - start); }

// Converted through unsigned first so that a set top bit of the int would not spread into the
// upper half of the 64-bit value. Flags above the first ten, such as QUEST_BY_BOW or
// QUEST_CURED_PLAGUE, have no name in this table.
const char* flag_names(const QUEST_DATA* quest)
{
    return quest_flag_table.names_of(false, uint64_t(unsigned(quest->flags)));
}

// The bow bonus: up with a bow, down with a plain greeting.
int bow_bonus(int flags, int step)
{
    // With a step of 6 this gives 6 for a bow, -6 for a plain greeting and 0 when neither flag is
    // set.
    return (flags & QUEST_BY_BOW) ? step : (flags & QUEST_BY_GREET) ? -step : 0;
}

// "штука", "штуки", "штук" and the like, by the Russian rule of the number.
int plural_form(int n)
{
    // The result indexes a table of three forms. 1 and 21 give 0, 3 and 22 give 1, and 0, 5, 11
    // and 13 give 2: the teens are held back by the tests on n % 100, without which 11 would count
    // like 1 and 13 like 3.
    n = std::abs(n);
    if (n % 10 == 1 && n % 100 != 11)
        return 0;
    if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20))
        return 1;
    return 2;
}

// Both overloads hand over the questor's vnum along with two random bits, a number from 0 to 3.
void recognize(CHAR_DATA* player, const QUEST_DATA* quest, CHAR_DATA* ch)
{
    recognize_char(player, quest->questor, ch, int(random_bits(2)));
}

void recognize(CHAR_DATA* player, const QUEST_DATA* quest, OBJ_DATA* obj)
{
    recognize_obj(player, quest->questor, obj, int(random_bits(2)));
}

// For the kinds whose `target` is the carrier of a wanted object. It goes by prototype and not by
// instance, so another mobile of the same sort is pointed out as well.
void recognize_carrier(CHAR_DATA* owner, const QUEST_DATA* quest, CHAR_DATA* ch)
{
    // A target of 0 is refused before the comparison, because proto_vnum gives 0 for a character
    // without a prototype and the two would match.
    if (!ch || quest->target == 0 || proto_vnum(ch) != quest->target)
        return;
    recognize(owner, quest, ch);
    act(owner, nullptr, ch, TO_CHAR, POS_DEAD, "Интересно, нет ли у н$S нужной тебе вещи?");
}

// An id of 0 means no mobile and is not looked up. A player is never returned, so callers may
// change the mobile flags of what they get, but they must expect null when the mobile has gone.
CHAR_DATA* mobile_with_id(int id)
{
    CHAR_DATA* ch = id ? lookup_char_by_id(id) : nullptr;
    return ch && ch->is_npc() ? ch : nullptr;
}

// Collects the mobiles that pass the test and draws one of them. The visitor answers true for a
// rejected mobile so that the walk goes on; for an accepted one it passes on quest_candidate_add's
// answer, which ends the walk when the array is full. The offers check the result for null.
template <typename Test>
CHAR_DATA* scan_for_target(Test accepts)
{
    int count = 0;
    quest_scan([&](CHAR_DATA* ch) { return !accepts(ch) || quest_candidate_add(ch, count); });
    return quest_candidate_pick(count);
}

// Compares the home areas of the two prototypes, not the rooms where the mobiles now stand. If
// either has no prototype the answer is false and the candidate is dropped.
bool other_area(const CHAR_DATA* mobile, const CHAR_DATA* questor)
{
    return mobile->prototype && questor->prototype && mobile->prototype->area != questor->prototype->area;
}

// True when both stand on the same far side: 400 against 350 is refused, 400 against 0 is not, and
// two neutrals are not. Both limits are inclusive.
bool alignment_refuses(int player, int mobile)
{
    return (player >= 350 && mobile >= 350) || (player <= -350 && mobile <= -350);
}

// A mobile made only to name the carrier in a message, gone right after.
class Likeness {
public:
    // A null prototype makes an empty holder, so get() may return null and the destructor then has
    // nothing to remove. The mobile lives as long as this object does, so it must stay in scope
    // until the message is sent.
    explicit Likeness(MOB_INDEX_DATA* proto) : mob_(proto ? create_mobile(proto) : nullptr) {}
    ~Likeness()
    {
        if (mob_)
            remove_char_from_world(mob_);
    }
    // Copying is barred because two holders of one mobile would each remove it from the world.
    Likeness(const Likeness&) = delete;
    Likeness& operator=(const Likeness&) = delete;
    CHAR_DATA* get() const { return mob_; }

private:
    CHAR_DATA* mob_;
};

// An object made only to name it in a message, gone right after; the
// prototype's count stays as it was.
class ObjLikeness {
public:
    explicit ObjLikeness(OBJ_INDEX_DATA* proto) : obj_(proto ? create_object(proto, proto->level, false) : nullptr) {}
    ~ObjLikeness()
    {
        if (obj_)
            destroy_object(obj_);
    }
    ObjLikeness(const ObjLikeness&) = delete;
    ObjLikeness& operator=(const ObjLikeness&) = delete;
    OBJ_DATA* get() const { return obj_; }

private:
    OBJ_DATA* obj_;
};

// Every object prototype the test accepts, up to a thousand, bucket by
// bucket.
template <typename Test>
std::vector<OBJ_INDEX_DATA*> scan_prototypes(Test accepts)
{
    // The cap bounds the list the offer draws from. Buckets are walked from 0 up, so prototypes
    // met after the thousandth accepted one have no chance of being chosen. Both loops test the
    // size, which ends the walk in the middle of a bucket too.
    constexpr size_t MAX_PROTOTYPES = 1000;
    std::vector<OBJ_INDEX_DATA*> found;
    for (int bucket = 0; bucket < INDEX_HASH_SIZE && found.size() < MAX_PROTOTYPES; ++bucket)
        for (OBJ_INDEX_DATA* proto = obj_index_bucket(bucket); proto && found.size() < MAX_PROTOTYPES;
             proto = proto->next)
            if (accepts(proto))
                found.push_back(proto);
    return found;
}

// Without a questor prototype this is false, so the offers, which negate it, then accept things
// from any area.
bool in_quest_area(OBJ_INDEX_DATA* proto, CHAR_DATA* questor)
{
    return questor->prototype && proto->area == questor->prototype->area;
}

// The target as a quest leaves it: in its new room, quiet, going nowhere.
void settle_target(CHAR_DATA* target, ROOM_INDEX_DATA* room)
{
    // ACT_SENTINEL keeps the mobile in the room whose area was named to the player. Clearing
    // ACT_AGGRESSIVE and COMM_FURIOUS lets the player come near without a fight that could kill
    // the target and fail the quest.
    transfer_char(target, room, false);
    target->act &= ~ACT_AGGRESSIVE;
    target->comm &= ~COMM_FURIOUS;
    target->act |= ACT_SENTINEL | ACT_NOPURGE;
}

} // namespace errands

using namespace errands;

// ---------------------------------------------------------------------------
// Shared tests

ROOM_INDEX_DATA* quest_pick_target_room(CHAR_DATA* player, CHAR_DATA* mobile)
{
    constexpr int64_t areas = AREA_TESTING | AREA_GODSONLY | AREA_HIDDEN | AREA_NO_QUESTS | AREA_LEVEL_STRICT;
    constexpr int64_t rooms = ROOM_PRIVATE | ROOM_SAFE | ROOM_SOLITARY | ROOM_GODS_ONLY | ROOM_HEROES_ONLY |
                              ROOM_NEWBIES_ONLY | ROOM_NON_EXISTENCE | ROOM_NOQUEST;
    // A room whose area lies above the player's level uses up a draw and the loop goes on: for a
    // level 25 player an area with min_level 30 is refused, one with 25 is not.
    for (int draw = 0; draw < QUEST_ROOM_DRAWS; ++draw) {
        // The area and room masks are 64 bits wide but are passed as pairs of 32-bit halves, low
        // half first. Swapping the halves would test quite different flags.
        ROOM_INDEX_DATA* room = pick_random_room(mobile, nullptr, uint32_t(areas), uint32_t(uint64_t(areas) >> 32),
                                                 uint32_t(rooms), uint32_t(uint64_t(rooms) >> 32));
        // No room at all ends the search at once instead of using up the remaining draws.
        if (!room)
            return nullptr;
        // The area is checked for null here, so the offers can use room->area without a test of
        // their own.
        if (room->area && room->area->min_level <= player->level && room->vnum != TEMPLE_VNUM)
            return room;
    }
    return nullptr;
}

bool heal_target_suitable(CHAR_DATA* player, CHAR_DATA* mobile)
{
    constexpr int64_t unfit_forms = FORM_INSTANT_DECAY | FORM_UNDEAD | FORM_CONSTRUCT | FORM_MIST | FORM_INTANGIBLE;
    constexpr uint64_t ailments = AFF_BLIND | AFF_CURSE | AFF_POISON | AFF_PLAGUE | AFF_WEAKEN | AFF_SLOW | AFF_HEADACHE;
    if (!quest_target_suitable(player, mobile))
        return false;
    // A mobile that already has one of the seven ailments is unfit, because on_spell withholds the
    // reward until all of them are gone, whatever caused them. IMM_MAGIC is refused because the
    // errand must first make the target sick and then have it cured.
    if ((mobile->imm_flags & IMM_MAGIC) || (mobile->act & ACT_AGGRESSIVE) || !(mobile->form_flags & FORM_SENTIENT) ||
        (mobile->form_flags & unfit_forms) || (uint64_t(mobile->affected_by) & ailments))
        return false;
    // Ten levels either way are allowed: for a player of level 30, mobiles of 20 to 40 pass and
    // one of 41 does not. Shopkeepers are left out, since the errand moves its target away from
    // where it was.
    return !mobile->prototype->shop && std::abs(mobile->level - player->level) <= 10;
}

OBJ_DATA* find_enchant_item(CHAR_DATA* mobile, OBJ_DATA* first, int low, int high)
{
    if (!mobile || !mobile->prototype)
        return nullptr;
    for (OBJ_DATA* obj = first; obj; obj = obj->next_content) {
        if (obj->item_type != ITEM_WEAPON && obj->item_type != ITEM_ARMOR && obj->item_type != ITEM_TAIL_WEAPON)
            continue;
        if (obj->extra_flags & (excluded_objects | ITEM_ENCHANTED))
            continue;
        // maker has to be this mobile's own prototype, so a thing it merely picked up or was
        // handed does not count. A limit other than -1 also rules the object out.
        if (!obj->prototype || obj->prototype->maker != mobile->prototype || obj->prototype->limit != -1)
            continue;
        if (obj->level < low || obj->level > high)
            continue;
        return obj;
    }
    return nullptr;
}

namespace errands {

// The enchantment's record, or -1.
int enchant_affect(OBJ_DATA* obj)
{
    // Anything that is not ITEM_ARMOR is looked up under the weapon enchantment, and that includes
    // ITEM_TAIL_WEAPON.
    const int skill = obj->item_type == ITEM_ARMOR ? gsn_enchant_armor : gsn_enchant_weapon;
    return obj->affected.find(skill);
}

} // namespace errands

int enchant_value(OBJ_DATA* obj)
{
    if (!obj || !(obj->extra_flags & ITEM_ENCHANTED))
        return 0;
    const int at = enchant_affect(obj);
    // The plus is read from the record after the one found, so that record has to exist as well;
    // the index is checked before it is used.
    if (at < 0 || unsigned(at) + 1 >= obj->affected.size())
        return 0;
    // v is the plus the object has and m the highest that obj_max_plus allows it. A plus of zero
    // or less, or one above m, makes the copy worthless.
    const int v = obj->affected[unsigned(at) + 1].modifier;
    const int m = obj_max_plus(obj);
    if (v > m || v <= 0)
        return 0;
    // Armour counts its plus as it is, other things four fifths of it, rounded. A weapon with v =
    // 10 gives int(8.5) = 8, and with m = 12 it lacks 2, so it is worth 8 * (5 - 2) = 24.
    const int base = obj->item_type == ITEM_ARMOR ? v : int(v * 0.2 * 4 + 0.5);
    // The factor falls from 5 at the full plus to 2 when 3 are lacking. From 4 to 10 lacking the
    // base counts once, and beyond that the copy is worth 0, which on_give refuses.
    if (m - v <= 3)
        return base * (5 - (m - v));
    if (m - v <= 10)
        return base;
    return 0;
}

bool alchemy_object_suitable(CHAR_DATA* player, OBJ_INDEX_DATA* proto)
{
    constexpr int64_t service_acts = ACT_PET | ACT_TRAIN | ACT_PRACTICE | ACT_HEALER | ACT_GAIN | ACT_CHANGER | ACT_SAFE;
    constexpr int64_t closed_areas = AREA_TESTING | AREA_GODSONLY | AREA_HIDDEN | AREA_NO_QUESTS;
    if (!proto || (proto->item_type != ITEM_PILL && proto->item_type != ITEM_POTION))
        return false;
    if (proto->extra_flags & excluded_objects)
        return false;
    MOB_INDEX_DATA* carrier = proto->maker;
    // Twice the carrier's level may not exceed the player's level plus 10: a player of level 30 is
    // sent to carriers of level 20 at most. A prototype without a maker is refused here, which
    // lets the offer read reagent->maker without a check.
    if (!carrier || carrier->level * 2 > player->level + 10 || (carrier->act & service_acts))
        return false;
    // Mobiles that belong to one of the GameManager's games are not used as carriers.
    if (GameManager::instance().game_of_mob_index(carrier))
        return false;
    // Any one of these immunities is enough to refuse the carrier, whereas the enchant offer
    // refuses a mobile only when it has both IMM_MAGIC and IMM_WEAPON.
    if (carrier->imm_flags & (IMM_MAGIC | IMM_WEAPON | IMM_QUEST))
        return false;
    if (!carrier->area || (carrier->area->flags & closed_areas))
        return false;
    return !alignment_refuses(player->alignment, carrier->alignment);
}

bool mine_object_suitable(CHAR_DATA* player, OBJ_INDEX_DATA* proto)
{
    if (!proto || (proto->extra_flags & (excluded_objects | ITEM_HEAP)))
        return false;
    if (!(material_table[material_index(proto->material)].flags & (MATERIAL_METAL | MATERIAL_PRECIOUS)))
        return false;
    if (!(proto->wear_flags & ITEM_TAKE))
        return false;
    const int top = player->magic_level();
    // The window reaches from the player's magic level down by a fifth of the character level.
    // With both at 50, objects of level 40 to 50 pass. The division drops the remainder, so below
    // level 5 just the exact level fits.
    if (proto->level > top || proto->level < top - player->level / 5)
        return false;
    if (proto->item_type == ITEM_WAND || proto->item_type == ITEM_TRASH || proto->item_type == ITEM_GEM)
        return false;
    return proto->limit == -1;
}

ROOM_INDEX_DATA* find_room_for_mine_quest()
{
    // Both passes use this one test, so the index drawn from the first count points at the same
    // rooms in the second. A room with another below it is left out, which agrees with
    // check_mine_search: it reports nothing where the downward exit leads somewhere.
    auto counted = [](ROOM_INDEX_DATA* room) {
        ROOM_INDEX_DATA* below = nullptr;
        return room_ore_kind(room) == 0 && !(room->room_flags & ROOM_DEPLETED) &&
               is_mine_candidate_room(room, &below) && !below;
    };
    int count = 0;
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (area_mine_candidate_count(area) > 0)
            for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area)
                count += counted(room);
    // The first pass counted the rooms, so one draw is enough and no list has to be kept. With
    // count = 3 and index = 2 the second pass skips two counted rooms and returns the third. With
    // no rooms the index stays 0 and the second pass finds nothing.
    const int index = count > 0 ? number_range(0, count - 1) : 0;
    // Goes up just for counted rooms, because the test stands before the increment in the same
    // condition.
    int seen = 0;
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (area_mine_candidate_count(area) > 0)
            for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area)
                if (counted(room) && seen++ == index)
                    return room;
    log_bug("find_room_for_mine_quest: not found count=%d, index=%d", count, index);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Heal

bool QUEST_HEAL_DATA::save(FILE* fp) const
{
    // Room for a space, the longest int of 11 characters and the terminator, 13 bytes in all.
    char fields[16];
    snprintf(fields, sizeof fields, " %d", target_id);
    write_line(fp, this, fields);
    return true;
}

bool QUEST_HEAL_DATA::read(FILE* fp)
{
    target_id = read_int(fp);
    return true;
}

void QUEST_HEAL_DATA::describe(String& out) const
{
    MOB_INDEX_DATA* teller = get_mob_index(questor);
    MOB_INDEX_DATA* sick = get_mob_index(target);
    if (!teller || !sick)
        return;
    out.appendf("%s{w просит вылечить %s{w.\r\n", capitalised(declined(teller->short_descr, 'i')).c_str(),
                declined(sick->short_descr, 'v').c_str());
}

// Seven ailments in a random order, the first count of them applied with
// the quest's mark.
void quest_make_sick(CHAR_DATA* player, CHAR_DATA* target, int social)
{
    // The player's gsn_healer skill sets how hard some ailments are: below 1 the bonus is 10,
    // otherwise 13 plus one for every 30 levels, so 15 at level 60. It is added for blindness,
    // headache, poison and plague and left out for weaken, slow and curse.
    const int bonus = get_skill(player, gsn_healer) < 1 ? 10 : player->level / 30 + 13;
    // The greeting shifts the strength of the ailments by 5 per step: at level 40 a plain greeting
    // gives 35, a curtsey 40 and a bow 45.
    const int o = player->level + 5 * social - 5;
    target->remove_affect_type(gsn_giant_strength);
    target->remove_affect_type(gsn_haste);
    // A greeting gives 3 to 5 ailments, a curtsey 3 to 6 and a bow 3 to 7. As the reward grows
    // with the number cured, the politer greeting brings harder but better paid work.
    const int count = number_range(3, social + 5);
    int order[7] = {0, 1, 2, 3, 4, 5, 6};
    // Swapping entries of a full list of 0 to 6 keeps every number in it exactly once, so the loop
    // below cannot apply the same ailment twice.
    for (int i = 0; i < 7; ++i)
        std::swap(order[i], order[number_range(0, 6)]);
    for (int i = 0; i < count && i < 7; ++i) {
        switch (order[i]) {
        // The quest's mark passed in each of these calls is what on_spell later looks for in
        // affect_bits; an ailment given without it would earn nothing when cured.
        case 0: blind_char(target, gsn_blindness, AFFECT_FROM_QUEST, 3600, bonus + o); break;
        case 1: weaken_char(target, AFFECT_FROM_QUEST, 60, o); break;
        case 2: headache_char(target, AFFECT_FROM_QUEST, 60, bonus + o); break;
        case 3: slow_char(target, AFFECT_FROM_QUEST, 60, o); break;
        case 4: curse_char(target, AFFECT_FROM_QUEST, 60, o); break;
        case 5: poison_char(target, AFFECT_FROM_QUEST, 60, bonus + o); break;
        default: plague_char(target, AFFECT_FROM_QUEST, 60, bonus + o); break;
        }
    }
}

void QUEST_HEAL_DATA::offer(CHAR_DATA* player, CHAR_DATA* questor_mob, int social)
{
    // The three limits are those for recent, bad and active quests, and differ from kind to kind.
    // A refusal here costs the player no quest_offer_wait, whereas a failed search for a target
    // further down does.
    if (!quest_offer_allowed(player, questor_mob, 5, 5, 2)) {
        act(player, nullptr, questor_mob, TO_CHAR, POS_DEAD,
            "$N улыбается тебе и говорит: '{GПока вроде бы все здоровы... или просто не жалуются.{w'");
        return;
    }
    CHAR_DATA* sick = scan_for_target(
        [&](CHAR_DATA* ch) { return heal_target_suitable(player, ch) && other_area(ch, questor_mob); });
    ROOM_INDEX_DATA* room = sick ? quest_pick_target_room(player, sick) : nullptr;
    // The test of room must stay first: room is null whenever sick is, and the calls after it use
    // sick. Nothing has been changed up to this point, so giving up leaves the mobile as it was
    // and `target` at 0.
    if (!room || !is_in_home_range(sick) || quest_was_given(player, proto_vnum(questor_mob), proto_vnum(sick))) {
        act(player, nullptr, questor_mob, TO_CHAR, POS_DEAD,
            "$N долго думает и говорит тебе '{GНет ничего подходящего...{w'");
        quest_offer_wait(player, false);
        return;
    }
    // Both are kept: the vnum lets describe name the mobile from its prototype, while target_id
    // ties the quest to this one instance, so that other mobiles of the same prototype do not
    // affect it.
    target = sick->prototype->vnum;
    target_id = instance_id(sick);
    init(player, questor_mob);
    // The area named is that of the new room, although the mobile is moved there only after the
    // player has been told.
    std::string text = where_row(player, room->area, any_of(heal_who));
    text += any_of(heal_symptoms);
    text += any_of(heal_magic);
    text += any_of(heal_task);
    whisper(player, questor_mob, sick, nullptr, text);
    quest_make_sick(player, sick, social);
    settle_target(sick, room);
    sick->top_attacker_level = 0;
    // The target is left at four fifths of its full hit points, 160 of 200 for instance, and at no
    // less than 1 when max_hit is very small.
    sick->hit = std::max(1, sick->max_hit * 4 / 5);
    strip_concealment(sick);
    quest_offer_wait(player, true);
}

bool QUEST_HEAL_DATA::on_kill(CHAR_DATA*, CHAR_DATA*, CHAR_DATA* victim)
{
    // The test for 0 keeps a quest without an instance, such as one whose saved line lacked the
    // field, from matching a mobile. The death of the patient fails the quest whoever killed it.
    if (victim && victim->is_npc() && target_id != 0 && instance_id(victim) == target_id)
        spoil(this);
    return false;
}

void QUEST_HEAL_DATA::on_char_extracted(CHAR_DATA* ch)
{
    if (ch && ch->is_npc() && target_id != 0 && instance_id(ch) == target_id)
        spoil(this);
}

void QUEST_HEAL_DATA::on_look_char(CHAR_DATA* owner, CHAR_DATA* ch)
{
    if (ch && ch->is_npc() && target_id != 0 && instance_id(ch) == target_id)
        recognize(owner, this, ch);
}

// Lets the patient take a potion or pill at once instead of keeping it. Returns 0 for other
// receivers and other things, 1 when the object has been used up, and -1 when it still exists and
// the give must not go on. On 1 the object may no longer be valid.
int QUEST_HEAL_DATA::on_give(CHAR_DATA* giver, OBJ_DATA* obj, CHAR_DATA* receiver)
{
    if (!receiver || !receiver->is_npc() || target_id == 0 || instance_id(receiver) != target_id)
        return 0;
    if (obj->item_type != ITEM_POTION && obj->item_type != ITEM_PILL)
        return 0;
    obj->remove_from_carrier();
    obj->give_to(receiver);
    // Handing the object over can already destroy it or send it elsewhere, so both are checked
    // before the patient is made to use it.
    if (!obj->valid || obj->carried_by != receiver)
        return obj->valid ? -1 : 1;
    {
        // The object is first in the receiver's hands: its own first
        // keyword finds it.
        std::vector<char> names(obj->name ? obj->name : "", (obj->name ? obj->name : "") + strlen(obj->name ? obj->name : "") + 1);
        char keyword[256];
        split_first_word(names.data(), keyword);
        // The inner block ends right after the drinking or eating, so the giver stops counting as
        // the acting player before the object is looked at again.
        QuestGiveContext context(giver);
        if (obj->item_type == ITEM_POTION)
            do_quaff(receiver, keyword);
        else
            do_eat(receiver, keyword);
    }
    // The last cure can end the quest while the patient is still drinking, and on_spell then
    // removes the patient from the world. From here on receiver is therefore just compared as a
    // pointer and no field of the quest is read.
    if (!obj->valid)
        return 1;
    // An object that was not used goes back to the giver, provided the patient still holds it and
    // the giver is still there.
    if (obj->carried_by == receiver && giver->valid) {
        obj->remove_from_carrier();
        obj->give_to(giver);
    }
    return -1;
}

// Books one cured ailment and, once none is left, pays the owner and removes the patient. It
// returns true when the cure counted for this quest and false when it was not its business.
bool QUEST_HEAL_DATA::on_spell(CHAR_DATA* owner, CHAR_DATA* sick, int skill, uint64_t affect_bits, bool speak)
{
    if (!sick || !sick->is_npc() || target_id == 0 || instance_id(sick) != target_id)
        return false;
    struct Cure {
        int skill;
        int flag;
    };
    const Cure cures[] = {
        {gsn_headache, QUEST_CURED_HEADACHE}, {gsn_weaken, QUEST_CURED_WEAKEN},
        {gsn_slow, QUEST_CURED_SLOW},         {gsn_curse, QUEST_CURED_CURSE},
        {gsn_blindness, QUEST_CURED_BLIND},   {gsn_poison, QUEST_CURED_POISON},
        {gsn_plague, QUEST_CURED_PLAGUE},
    };
    // Without the quest's mark the cure does not count, so making the patient sick again by other
    // means and curing that earns nothing.
    if (!(affect_bits & uint64_t(AFFECT_FROM_QUEST)))
        return false;
    int flag = 0;
    for (const Cure& cure : cures)
        if (cure.skill == skill)
            flag = cure.flag;
    // An ailment is booked once. A skill outside the table leaves flag at 0 and is ignored.
    if (flag == 0 || (flags & flag))
        return false;
    flags |= flag;

    struct Complaint {
        int skill;
        const char* text;
    };
    const Complaint complaints[] = {
        {gsn_slow, "$N говорит тебе '{GУже лучше... но я что-то жутко торможу...{w'"},
        {gsn_weaken, "$N говорит тебе '{GУже лучше... но мучает ужасная слабость...{w'"},
        {gsn_headache, "$N говорит тебе '{GУже лучше... но башка раскалывается...{w'"},
        {gsn_blindness, "$N говорит тебе '{GУже лучше... но в глазах темно...{w'"},
        {gsn_curse, "$N говорит тебе '{GУже лучше... но какая-то жуткая тоска...{w'"},
        {gsn_poison, "$N говорит тебе '{GУже лучше... только живот болит...{w'"},
        {gsn_plague, "$N говорит тебе '{GУже лучше... только всё тело покрыто язвами...{w'"},
    };
    // The first ailment still present, in this table's order, is the one complained of, and the
    // quest goes on. is_affected is asked by skill alone, so an ailment from another source also
    // holds up the reward. The complaint is voiced only if `speak` is set and the patient is at
    // least resting; the cure is booked either way.
    for (const Complaint& complaint : complaints)
        if (sick->is_affected(complaint.skill)) {
            if (speak && sick->position >= POS_RESTING)
                act(owner, nullptr, sick, TO_CHAR, POS_DEAD, "%s", complaint.text);
            return true;
        }

    // d counts the ailments cured through this hook, not those first given, so one that ended in
    // some other way lowers the pay.
    int d = 0;
    for (const Cure& cure : cures)
        d += (flags & cure.flag) != 0;
    if (d == 0) {
        spoil(this);
        return true;
    }
    act(owner, nullptr, sick, TO_CHAR, POS_DEAD, "$N говорит тебе '{G%s{w'", any_of(heal_thanks));
    // The greeting moves the ranges: a bow draws q from 26 to 46, a curtsey from 20 to 40 and a
    // plain greeting from 14 to 34. Gold shifts by twice as much, 32 to 72 after a bow.
    const int f = bow_bonus(flags, 6);
    const int q = number_range(f + 20, f + 40);
    const int g = number_range(2 * f + 20, 2 * f + 60);
    const int p = random_percent() < f + 20 ? number_range(1, 6) : 0;
    flags |= QUEST_COMPLETE;
    // The drawn amounts are meant for five cures and scaled by d: q = 30 pays 18 for three cures
    // and 42 for seven. The divisions drop the remainder, so a single practice with d = 3 becomes
    // 0. The upper bound for experience is 58 at its lowest (f = -6, d = 1) and so stays above 50.
    quest_reward(kind, owner, d * q / 5, d * g / 5, d * p / 5, number_range(50, 5 * f + 8 * d + 80), 0);
    act(sick, nullptr, nullptr, TO_ROOM, POS_RESTING, "$c1 исчезает.");
    // Comes last because the messages and the reward above still need the patient, and after
    // QUEST_COMPLETE has been set for the same reason of order: by now the errand is over.
    remove_char_from_world(sick);
    return true;
}

void QUEST_HEAL_DATA::stat(CHAR_DATA* viewer) const
{
    print_to_char(viewer,
                  "Quest Type: {WHeal   {w   Flags: {W%s{w\r\n  Time: {W%2llu{w   Questor: {W%-6d{w  Victim: "
                  "{W%-6d{w (id = {W%-4d{w)\r\n",
                  flag_names(this), seconds_since(start), questor, target, target_id);
}

// ---------------------------------------------------------------------------
// Enchant

bool QUEST_ENCHANT_DATA::save(FILE* fp) const
{
    char fields[16];
    snprintf(fields, sizeof fields, " %d", object);
    write_line(fp, this, fields);
    return true;
}

bool QUEST_ENCHANT_DATA::read(FILE* fp)
{
    object = read_int(fp);
    return true;
}

void QUEST_ENCHANT_DATA::describe(String& out) const
{
    MOB_INDEX_DATA* teller = get_mob_index(questor);
    OBJ_INDEX_DATA* thing = get_obj_index(object);
    if (!teller || !thing)
        return;
    static const char* const good[4] = {"ее", "ий", "ую", "ие"};
    // The ending agrees with the object's gender. Clamping keeps an odd value in the prototype
    // from reading outside the four forms.
    out.appendf("%s{w ищет хорош%s %s{w.\r\n", capitalised(declined(teller->short_descr, 'i')).c_str(),
                good[std::clamp(thing->gender, SEX_NEUTRAL, SEX_PLURAL)], declined(thing->short_descr, 'v').c_str());
}

void QUEST_ENCHANT_DATA::offer(CHAR_DATA* player, CHAR_DATA* questor_mob, int social)
{
    if (!quest_offer_allowed(player, questor_mob, 5, 4, 4)) {
        act(player, nullptr, questor_mob, TO_CHAR, POS_DEAD,
            "$N приветствует тебя и говорит: '{GСейчас никаких срочных заказов. Если хочешь, можешь продать или "
            "купить усиленную броню или оружие.{w'");
        return;
    }
    // Bounds for the experience the carrier would be worth to the player, one row per greeting,
    // both ends included. The rows overlap: a carrier worth 100 can come up after a greeting or a
    // curtsey, one worth 200 after a curtsey or a bow.
    static const int ranges[3][2] = {{0, 150}, {75, 225}, {150, 999}};
    const int* range = ranges[std::clamp(social, SOCIAL_GREET, SOCIAL_BOW)];
    const int level = player->level;
    CHAR_DATA* carrier = scan_for_target([&](CHAR_DATA* ch) {
        if (std::abs(ch->level - level) > 10 || !quest_target_suitable(player, ch))
            return false;
        // One of the two immunities is tolerated, because the player still has the other way to
        // beat the carrier.
        if ((ch->imm_flags & IMM_MAGIC) && (ch->imm_flags & IMM_WEAPON))
            return false;
        if (!find_enchant_item(ch, ch->carrying, level - 20, level - 2) || !other_area(ch, questor_mob))
            return false;
        const int experience = base_experience(player, ch);
        return experience >= range[0] && experience <= range[1];
    });
    // Up to ten suitable things are gathered from what the carrier holds, each search resuming at
    // the object after the last find. A count of 0 covers every way to fail: no carrier, one out
    // of its home range, a quest given before, or nothing suitable.
    OBJ_DATA* found[10];
    int count = 0;
    if (carrier && is_in_home_range(carrier) &&
        !quest_was_given(player, proto_vnum(questor_mob), proto_vnum(carrier)))
        for (OBJ_DATA* obj = find_enchant_item(carrier, carrier->carrying, level - 20, level); obj && count < 10;
             obj = find_enchant_item(carrier, obj->next_content, level - 20, level))
            found[count++] = obj;
    if (count == 0) {
        act(player, nullptr, questor_mob, TO_CHAR, POS_DEAD,
            "$N долго думает и говорит тебе '{GНаверное, не сегодня...{w'");
        quest_offer_wait(player, false);
        return;
    }
    OBJ_DATA* wanted = found[number_range(0, count - 1)];
    target = carrier->prototype->vnum;
    // find_enchant_item has already refused objects without a prototype, so this needs no test.
    // The vnum is kept rather than the object, which means any copy of that prototype can be
    // brought.
    object = wanted->prototype->vnum;
    init(player, questor_mob);
    std::string text = any_of(enchant_wanted);
    text += any_of(enchant_quality);
    text += any_of(enchant_who);
    text += where_row(player, carrier->in_room ? carrier->in_room->area : nullptr, any_of(enchant_where));
    whisper(player, questor_mob, carrier, wanted, text);
    carrier->top_attacker_level = 0;
    quest_offer_wait(player, true);
}

void QUEST_ENCHANT_DATA::on_look_obj(CHAR_DATA* owner, OBJ_DATA* obj)
{
    if (obj && obj->prototype && obj->prototype->vnum == object)
        recognize(owner, this, obj);
}

void QUEST_ENCHANT_DATA::on_look_char(CHAR_DATA* owner, CHAR_DATA* ch) { recognize_carrier(owner, this, ch); }

int QUEST_ENCHANT_DATA::on_give(CHAR_DATA* giver, OBJ_DATA* obj, CHAR_DATA* receiver)
{
    const int step = check_questor(giver, obj, receiver);
    if (step != 1)
        return step;
    if (!obj->prototype || obj->prototype->vnum != object)
        return 0;
    int a = enchant_value(obj);
    // A poor copy is refused but the quest stays open, so the player can try again with another.
    if (a <= 0) {
        say_to(giver, receiver, obj, any_of(enchant_worthless));
        return -1;
    }
    const int at = enchant_affect(obj);
    // The enchantment's own level is compared, with 3 levels of grace: for a giver of level 20 an
    // enchantment of 23 is accepted. One of 24 not only is refused but fails the quest for good.
    if (at >= 0 && obj->affected[unsigned(at)].level > giver->level + 3) {
        act(giver, nullptr, receiver, TO_CHAR, POS_DEAD, "$N говорит тебе '{GА без большого дяди слабо?{w'");
        spoil(this);
        return -1;
    }
    obj->extra_flags |= EXTRA_NOQUEST;
    flags |= QUEST_COMPLETE;
    say_to(giver, receiver, obj, any_of(enchant_accepted));
    int chance = 20;
    // A value of 24 becomes 12 after a plain greeting, stays 24 after a curtsey and rises to 36
    // after a bow. Experience follows from the changed value, since it is drawn from 2a to 3a.
    if (flags & QUEST_BY_GREET) {
        a /= 2;
        chance = 10;
    } else if (flags & QUEST_BY_BOW) {
        a = a * 3 / 2;
        chance = 30;
    }
    const int practices = random_percent() < chance ? number_range(1, 6) : 0;
    // Gold is one more than the cost in thousands, so 2500 gives 3 and a cheap thing still gives
    // 1. The last argument is how long before the quest's start the object was first owned: start
    // 5000 and first_owned 2000 give 3000. A first_owned of 1 or less counts as unknown and gives
    // 0, and a thing obtained after the start gives a negative number.
    quest_reward(kind, giver, a, obj->cost / 1000 + 1, practices, number_range(2 * a, 3 * a),
                 obj->first_owned > 1 ? start - obj->first_owned : 0);
    return 1;
}

void QUEST_ENCHANT_DATA::stat(CHAR_DATA* viewer) const
{
    print_to_char(viewer,
                  "Quest Type: {WEnchant{w   Flags: {W%s{w\r\n  Time: {W%2llu{w   Questor: {W%-6d{w  Victim: "
                  "{W%-6d{w  Object: {W%d{w\r\n",
                  flag_names(this), seconds_since(start), questor, target, object);
}

// ---------------------------------------------------------------------------
// Alchemy

bool QUEST_ALCHEMY_DATA::save(FILE* fp) const
{
    // Three numbers of up to 12 characters with their spaces and the terminator take 37 bytes at
    // most.
    char fields[48];
    snprintf(fields, sizeof fields, " %d %d %d", needed, given, object);
    write_line(fp, this, fields);
    return true;
}

bool QUEST_ALCHEMY_DATA::read(FILE* fp)
{
    needed = read_int(fp);
    given = read_int(fp);
    object = read_int(fp);
    return true;
}

void QUEST_ALCHEMY_DATA::describe(String& out) const
{
    MOB_INDEX_DATA* teller = get_mob_index(questor);
    OBJ_INDEX_DATA* reagent = get_obj_index(object);
    if (!teller || !reagent)
        return;
    // These are endings added to the stem "штук" in the format, so the empty one is a real form: 5
    // gives "штук".
    static const char* const pieces[3] = {"а", "и", ""};
    out.appendf("%s{w требуются реактивы: %s{w (%d штук%s, уже отдано: %d).\r\n",
                capitalised(declined(teller->short_descr, 'd')).c_str(), declined(reagent->short_descr, 'i').c_str(),
                needed, pieces[plural_form(needed)], given);
}

void QUEST_ALCHEMY_DATA::offer(CHAR_DATA* player, CHAR_DATA* questor_mob, int social)
{
    if (!quest_offer_allowed(player, questor_mob, 5, 2, 3)) {
        act(player, nullptr, questor_mob, TO_CHAR, POS_DEAD,
            "$N пожимает плечами и говорит: '{GСбегай за пивом, что ли?{w'");
        return;
    }
    // Prototypes are searched, not living mobiles, so the carrier need not be in the world when
    // the errand is offered.
    const std::vector<OBJ_INDEX_DATA*> found = scan_prototypes(
        [&](OBJ_INDEX_DATA* proto) { return alchemy_object_suitable(player, proto) && !in_quest_area(proto, questor_mob); });
    OBJ_INDEX_DATA* reagent = found.empty() ? nullptr : found[size_t(number_range(0, int(found.size()) - 1))];
    if (!reagent || quest_was_given(player, proto_vnum(questor_mob), reagent->maker->vnum)) {
        act(player, nullptr, questor_mob, TO_CHAR, POS_DEAD,
            "$N говорит тебе '{GМожет, обратишься к кому-нибудь другому?{w'");
        quest_offer_wait(player, false);
        return;
    }
    object = reagent->vnum;
    // The carrier's prototype is stored as the target, which is what lets recognize_carrier point
    // such a mobile out later.
    target = reagent->maker->vnum;
    init(player, questor_mob);
    // A plain greeting asks for 1 to 4 pieces, a curtsey for 2 to 5 and a bow for 3 to 6. The pay
    // is multiplied by this number.
    needed = number_range(social + 1, social + 4);
    static const char* const pieces[3] = {"штука", "штуки", "штук"};
    char what[512];
    snprintf(what, sizeof what, any_of(alchemy_what), needed, pieces[plural_form(needed)]);
    std::string text = any_of(alchemy_story);
    text += what;
    text += where_row(player, reagent->maker->area, any_of(alchemy_where));
    // The carrier and the reagent are known just as prototypes, while act wants a live character
    // and object to decline their names. Both likenesses last until the function ends and so
    // outlive the whisper.
    Likeness carrier(reagent->maker);
    ObjLikeness sample(reagent);
    whisper(player, questor_mob, carrier.get(), sample.get(), text);
    quest_offer_wait(player, true);
}

void QUEST_ALCHEMY_DATA::on_look_obj(CHAR_DATA* owner, OBJ_DATA* obj)
{
    if (obj && obj->prototype && obj->prototype->vnum == object)
        recognize(owner, this, obj);
}

void QUEST_ALCHEMY_DATA::on_look_char(CHAR_DATA* owner, CHAR_DATA* ch) { recognize_carrier(owner, this, ch); }

int QUEST_ALCHEMY_DATA::on_give(CHAR_DATA* giver, OBJ_DATA* obj, CHAR_DATA* receiver)
{
    const int step = check_questor(giver, obj, receiver);
    if (step != 1)
        return step;
    if (!obj->prototype || obj->prototype->vnum != object)
        return 0;
    // A stack counts with all its units. With 2 of 3 given, a stack of 4 brings the total to 6 and
    // finishes the quest; the surplus is neither returned nor paid for, as the reward goes by
    // `needed`.
    given += obj->unit_count();
    obj->extra_flags |= EXTRA_NOQUEST;
    if (given < needed) {
        say_to(giver, receiver, obj, any_of(alchemy_more));
        // A part delivery is accepted, so the object is handed over and `given` remembers it; save
        // writes that number too.
        return 1;
    }
    flags |= QUEST_COMPLETE;
    say_to(giver, receiver, obj, any_of(alchemy_done));
    const int64_t staleness = obj->first_owned > 1 ? start - obj->first_owned : 0;
    if (staleness > 0)
        act(giver, nullptr, receiver, TO_CHAR, POS_DEAD,
            "$N принюхивается и говорит '{GНесвежий товар ты мне подсовываешь...{w'");
    // Above level 25, or with more than one class, experience per piece drops from 20-50 to 10-20.
    // For needed = 4 a seasoned player gets 40 to 80, another 80 to 200, while quest points are 28
    // to 40 for both.
    const bool seasoned = giver->level > 25 || is_multiclass(giver);
    const int r1 = seasoned ? 10 : 20;
    const int r2 = seasoned ? 20 : 50;
    const int qp = number_range(7, 10) * needed;
    const int gold = number_range(3, 5) * needed;
    const int practices = random_percent() <= 19 ? number_range(1, 6) : 0;
    quest_reward(kind, giver, qp, gold, practices, number_range(r1, r2) * needed, staleness);
    return 1;
}

void QUEST_ALCHEMY_DATA::stat(CHAR_DATA* viewer) const
{
    print_to_char(viewer,
                  "Quest Type: {WAlchemy{w   Flags: {W%s{w\r\n  Time: {W%2llu{w   Questor: {W%-6d{w  Victim: "
                  "{W%-6d{w  Object: {W%d{w ({W%d{w of {W%d{w)\r\n",
                  flag_names(this), seconds_since(start), questor, target, object, given, needed);
}

// ---------------------------------------------------------------------------
// Mining

bool QUEST_MINE_DATA::save(FILE* fp) const
{
    char fields[16];
    snprintf(fields, sizeof fields, " %d", room);
    write_line(fp, this, fields);
    return true;
}

bool QUEST_MINE_DATA::read(FILE* fp)
{
    room = read_int(fp);
    return true;
}

void QUEST_MINE_DATA::describe(String& out) const
{
    MOB_INDEX_DATA* teller = get_mob_index(questor);
    OBJ_INDEX_DATA* thing = get_obj_index(target);
    if (!teller || !thing)
        return;
    out.appendf("%s{w разыскивает %s{w.\r\n", capitalised(declined(teller->short_descr, 'i')).c_str(),
                declined(thing->short_descr, 'v').c_str());
}

// The greeting makes no difference to this kind, so the last parameter has no name.
void QUEST_MINE_DATA::offer(CHAR_DATA* player, CHAR_DATA* questor_mob, int)
{
    if (!quest_offer_allowed(player, questor_mob, 5, 3, 2)) {
        act(player, nullptr, questor_mob, TO_CHAR, POS_DEAD, "$N внимательно смотрит на тебя и говорит: '{GНе сейчас.{w'");
        return;
    }
    const std::vector<OBJ_INDEX_DATA*> found = scan_prototypes(
        [&](OBJ_INDEX_DATA* proto) { return mine_object_suitable(player, proto) && !in_quest_area(proto, questor_mob); });
    OBJ_INDEX_DATA* wanted = found.empty() ? nullptr : found[size_t(number_range(0, int(found.size()) - 1))];
    // The walk over all areas is made only when there is an object to bury.
    ROOM_INDEX_DATA* place = wanted ? find_room_for_mine_quest() : nullptr;
    if (!wanted || !place) {
        act(player, nullptr, questor_mob, TO_CHAR, POS_DEAD,
            "$N говорит тебе '{GПохоже, у меня для тебя ничего нет.{w'");
        quest_offer_wait(player, false);
        return;
    }
    // For this kind `target` holds the vnum of an object, so anything that reads it as a mobile's
    // vnum would go wrong.
    room = place->vnum;
    target = wanted->vnum;
    init(player, questor_mob);
    std::string text = any_of(mine_story);
    text += any_of(mine_what);
    text += where_row(player, place->area, any_of(mine_where));
    ObjLikeness sample(wanted);
    act(player, nullptr, questor_mob, TO_CHAR | TO_NOLINEFEED, POS_DEAD, "$N говорит тебе: ");
    act(player, sample.get(), questor_mob, TO_CHAR, POS_DEAD, "%s", text.c_str());
    quest_offer_wait(player, true);
}

// Answers with the material index of the buried object when the search is made in the quest's
// room, and with 0 when there is nothing to report.
int QUEST_MINE_DATA::check_mine_search(CHAR_DATA*, ROOM_INDEX_DATA* where)
{
    if (!where || where->vnum != room)
        return 0;
    // The exit is looked at again now and not just at the offer, so a room that has since gained a
    // way down yields nothing.
    EXIT_DATA* down = where->exit[5];
    if (down && down->to_room)
        return 0;
    OBJ_INDEX_DATA* proto = get_obj_index(target);
    if (!proto) {
        log_bug("QUEST_MINE_DATA::check_mine_search cannot find obj index for vnum=%d", target);
        return 0;
    }
    return material_index(proto->material ? proto->material : "");
}

void QUEST_MINE_DATA::check_mine_lode(CHAR_DATA*, ROOM_INDEX_DATA* dug, ROOM_INDEX_DATA* receiver)
{
    // A depleted room gives no find. The object is put into `receiver`, which need not be the room
    // that was dug.
    if (!dug || !receiver || dug->vnum != room || (dug->room_flags & ROOM_DEPLETED))
        return;
    OBJ_INDEX_DATA* proto = get_obj_index(target);
    OBJ_DATA* find = proto ? create_object(proto, proto->level, true) : nullptr;
    if (!find) {
        log_bug("QUEST_MINE_DATA::check_mine_lode cannot create obj with vnum=%d", target);
        return;
    }
    // The mark tells this object from ordinary copies of the same prototype; fresh_find rejects
    // those without it.
    find->extra_flags |= ITEM_MINED_FIND;
    find->timer = 5;
    // Stamps the find with the time of digging, so on_give can reject one dug up before the
    // present quest began. owner_id is not set here, yet on_give wants the giver's id in it, so it
    // has to be filled in between the digging and the delivery.
    find->first_owned = current_time;
    find->into_room(receiver);
}

namespace errands {

bool fresh_find(const QUEST_DATA* quest, const OBJ_DATA* obj)
{
    return obj && obj->prototype && obj->prototype->vnum == quest->target && (obj->extra_flags & ITEM_MINED_FIND);
}

} // namespace errands

void QUEST_MINE_DATA::on_look_obj(CHAR_DATA* owner, OBJ_DATA* obj)
{
    if (!fresh_find(this, obj))
        return;
    // A find that belongs to no one yet is recognized too, because it lies unowned right after the
    // digging. One that carries another player's id is not.
    if (obj->owner_id != 0 && obj->owner_id != owner->id)
        return;
    if (obj->first_owned > 1 && obj->first_owned < start)
        return;
    recognize(owner, this, obj);
}

int QUEST_MINE_DATA::on_give(CHAR_DATA* giver, OBJ_DATA* obj, CHAR_DATA* receiver)
{
    const int step = check_questor(giver, obj, receiver);
    if (step != 1)
        return step;
    // Stricter than on_look_obj: the find must carry the giver's own id and come from the time of
    // this quest, so neither someone else's find nor one left from an earlier errand is paid for.
    if (!fresh_find(this, obj) || obj->owner_id != giver->id || obj->first_owned < start)
        return 0;
    obj->extra_flags |= EXTRA_NOQUEST;
    flags |= QUEST_COMPLETE;
    say_to(giver, receiver, obj, any_of(mine_done));
    const int practices = random_percent() <= 19 ? number_range(1, 6) : 0;
    quest_reward(kind, giver, number_range(60, 79), obj->cost / 1000 + 1, practices, number_range(150, 200), 0);
    // The find is destroyed rather than kept by the questor, and last of all, because the phrase
    // and the gold still read it. The result is 1 although the object no longer exists.
    destroy_object(obj);
    return 1;
}

// Fails the quest when the owner loses the find while carrying it. One destroyed on the ground, or
// in someone else's hands, has no matching carrier here and leaves the quest open.
void QUEST_MINE_DATA::on_obj_destroyed(OBJ_DATA* obj)
{
    if (!fresh_find(this, obj) || obj->first_owned < start)
        return;
    CHAR_DATA* carrier = obj->carried_by;
    // The same object may be wanted by several players' quests, so besides the owner's id the
    // carrier's own list is searched for this very quest before it is failed.
    if (carrier && !carrier->is_npc() && carrier->pcdata && obj->owner_id == carrier->id)
        for (QUEST_DATA* own : carrier->pcdata->quests)
            if (own == this)
                spoil(this);
}

void QUEST_MINE_DATA::stat(CHAR_DATA* viewer) const
{
    print_to_char(viewer,
                  "Quest Type: {WMine {w   Flags: {W%s{w\r\n      Time: {W%2llu{w   Questor: {W%-6d{w\r\n      Room: "
                  "{W%-6d{w   Object: {W%-6d{w)\r\n",
                  flag_names(this), seconds_since(start), questor, room, target);
}

// ---------------------------------------------------------------------------
// Search

bool QUEST_SEARCH_DATA::save(FILE* fp) const
{
    char fields[16];
    snprintf(fields, sizeof fields, " %d", target_id);
    write_line(fp, this, fields);
    return true;
}

bool QUEST_SEARCH_DATA::read(FILE* fp)
{
    target_id = read_int(fp);
    return true;
}

void QUEST_SEARCH_DATA::describe(String& out) const
{
    MOB_INDEX_DATA* teller = get_mob_index(questor);
    MOB_INDEX_DATA* hidden = get_mob_index(target);
    if (!teller || !hidden)
        return;
    out.appendf("%s{w разыскивает %s{w.\r\n", capitalised(declined(teller->short_descr, 'i')).c_str(),
                declined(hidden->short_descr, 'v').c_str());
}

namespace errands {

// Compared with strcmp, line ending included, to tell a mobile without a description of its own; a
// change of a single character here would let the stock sentence through as a clue.
constexpr const char* NOTHING_SPECIAL = "Ты не видишь ничего особенного.\r\n";

// What the questor's vision shows of the place.
std::string vision_clue(CHAR_DATA* target, ROOM_INDEX_DATA* room, int bonus)
{
    CHAR_DATA* local = nullptr;
    // Looks for a native of the area that follows no one, since a pet or a wanderer from elsewhere
    // would tell the player nothing about the place. The first one in the room is taken.
    for (CHAR_DATA* ch = room->people; ch; ch = ch->next_in_room)
        if (ch != target && ch->is_npc() && !ch->master && ch->prototype && ch->prototype->area == room->area) {
            local = ch;
            break;
        }
    // With even draws and a native present, the clue is its description in 3 cases of 8, its name
    // in 3 of 8, and the room's description or name in 1 of 8 each. A native with just the stock
    // description is always named, not described. Without a native the room itself is used.
    if (local && number_range(0, 3) != 0) {
        if (number_range(0, 1) == 0 && strcmp(local->description.c_str(), NOTHING_SPECIAL))
            return std::string(" Тут есть кто-то, о ком известно: ") + garble_text(local->description.c_str(), bonus);
        return std::string(" Вот кто-то... это - ") + garble_text(declined(local->short_descr, 'i').c_str(), bonus);
    }
    if (number_range(0, 1) == 0)
        return std::string(" Ты находишься в странно знакомом месте: ") +
               garble_text(room->description.c_str(), bonus);
    return std::string(" Кажется, это - ") + garble_text(room->name ? room->name : "", bonus);
}

void hide_in(CHAR_DATA* target, ROOM_INDEX_DATA* room)
{
    // The move comes first, so the hide spell is cast on the mobile in its new room, after the two
    // faerie effects have been taken off.
    transfer_char(target, room, false);
    target->remove_affect_type(gsn_faerie_fire);
    target->remove_affect_type(gsn_faerie_fog);
    CastContext(gsn_hide, 110, target, target, AFFECT_FROM_SPELL).invoke(0);
    // The search offer skips mobiles with this mark or with ACT_SENTINEL, so one that is hidden
    // for a player is not hidden again for another.
    target->comm |= COMM_HIDDEN;
    target->act |= ACT_SENTINEL | ACT_NOPURGE;
    target->act &= ~ACT_AGGRESSIVE;
    target->comm &= ~COMM_FURIOUS;
    forget_all(target);
}

// Whether some word of the text is a whole word of the name list.
bool names_in(const char* names, const char* text)
{
    // Both strings are copied because normalize_keywords and split_first_word work on writable
    // text, and the caller's name list belongs to the prototype.
    std::vector<char> list(names, names + strlen(names) + 1);
    normalize_keywords(list.data());
    std::vector<char> said(text, text + strlen(text) + 1);
    normalize_keywords(said.data());
    char word[256];
    char* rest = said.data();
    for (;;) {
        rest = split_first_word(rest, word);
        // An empty word marks the end of the text, so an empty or exhausted yell answers false.
        // "hermit help" matches the list "old hermit" at its first word.
        if (!word[0])
            return false;
        if (exact_word_in_list(word, list.data()))
            return true;
    }
}

} // namespace errands

void QUEST_SEARCH_DATA::offer(CHAR_DATA* player, CHAR_DATA* questor_mob, int social)
{
    if (!quest_offer_allowed(player, questor_mob, 5, 4, 1)) {
        act(player, nullptr, questor_mob, TO_CHAR, POS_DEAD, "$N приветствует тебя и говорит: '{GПока всё...{w'");
        return;
    }
    CHAR_DATA* hidden = scan_for_target([&](CHAR_DATA* ch) {
        return quest_target_suitable(player, ch) && !(ch->act & ACT_SENTINEL) && !(ch->comm & COMM_HIDDEN);
    });
    ROOM_INDEX_DATA* room = hidden ? quest_pick_target_room(player, hidden) : nullptr;
    // As in the heal offer, room is null when no mobile was found, so it has to be tested before
    // `hidden` is used.
    if (!room || !is_in_home_range(hidden) || quest_was_given(player, proto_vnum(questor_mob), proto_vnum(hidden))) {
        act(player, nullptr, questor_mob, TO_CHAR, POS_DEAD,
            "$N долго думает и говорит тебе '{GДаже не знаю... загляни попозже, ладно?{w'");
        quest_offer_wait(player, false);
        return;
    }
    target = hidden->prototype->vnum;
    target_id = instance_id(hidden);
    init(player, questor_mob);
    // Gives 0, 2 or 4 for a greeting, curtsey or bow, and is handed to garble_text for each part
    // of the vision.
    const int bonus = 2 * social;

    std::string text = (hidden->form_flags & FORM_SENTIENT) ? any_of(search_sentient) : any_of(search_creature);
    text += " Я говорю о $C6.";
    text += any_of(search_look);
    whisper(player, questor_mob, hidden, nullptr, text);
    act(player, nullptr, questor_mob, TO_OTHERS, POS_RESTING,
        "$N закрывает глаза... но даже из-под век пробивается яркое сияние!");
    act(player, nullptr, questor_mob, TO_CHAR | TO_NOLINEFEED, POS_DEAD,
        "$N закрывает глаза... но даже из-под век пробивается яркое сияние! Внезапно ты видишь какую-то серую массу "
        "и неуловимые обрывки видений мелькают в ней...");
    char where[FORMAT_TEXT_SIZE];
    // The clue is made from the room while the mobile is still elsewhere; the hiding waits until
    // the player has been told everything.
    std::string vision = vision_clue(hidden, room, bonus);
    vision += ". ";
    // The vision goes in as the $t argument and not through "%s" like the phrases: it holds text
    // from rooms and mobiles, whereas the phrase tables are written with act's $ codes in mind.
    act(player, vision.c_str(), nullptr, TO_CHAR | TO_NOLINEFEED, POS_DEAD, "$t");
    act(player, nullptr, nullptr, TO_CHAR | TO_NOLINEFEED, POS_DEAD, "%s", any_of(search_wonder));
    std::string whispered = " Кто-то шепчет тебе: ";
    whispered += garble_text(room->where_text(where), bonus);
    whispered += ".. Видения внезапно исчезают.";
    act(player, whispered.c_str(), nullptr, TO_CHAR, POS_DEAD, "$t");
    say_about(player, questor_mob, hidden, any_of(search_after));

    hide_in(hidden, room);
    quest_offer_wait(player, true);
}

bool QUEST_SEARCH_DATA::on_kill(CHAR_DATA*, CHAR_DATA*, CHAR_DATA* victim)
{
    if (victim && victim->is_npc() && target_id != 0 && instance_id(victim) == target_id)
        spoil(this);
    return false;
}

void QUEST_SEARCH_DATA::on_char_extracted(CHAR_DATA* ch)
{
    if (ch && ch->is_npc() && target_id != 0 && instance_id(ch) == target_id)
        spoil(this);
}

void QUEST_SEARCH_DATA::on_look_char(CHAR_DATA* owner, CHAR_DATA* ch)
{
    if (ch && ch->is_npc() && target_id != 0 && instance_id(ch) == target_id)
        recognize(owner, this, ch);
}

// Any yell with a word of the questor's name brings a copy of the questor to the owner's room. If
// the hidden mobile is there the quest is paid; if not, the quest has failed, so a call in the
// wrong place cannot be repeated.
void QUEST_SEARCH_DATA::on_yell(CHAR_DATA* owner, const char* text)
{
    MOB_INDEX_DATA* teller = get_mob_index(questor);
    // Tested before anything is created, so an ordinary yell leaves no copy behind.
    if (!teller || !owner->in_room || !text || !names_in(teller->name ? teller->name : "", text))
        return;
    CHAR_DATA* copy = create_mobile(teller);
    char_to_room(copy, owner->in_room);
    act(owner, nullptr, copy, TO_CHAR, POS_DEAD, "Из волшебных врат появляется $N.");
    CHAR_DATA* hidden = nullptr;
    // Matched by instance, so a mobile that merely looks like the hidden one does not count.
    for (CHAR_DATA* ch = owner->in_room->people; ch; ch = ch->next_in_room)
        if (ch->is_npc() && instance_id(ch) == target_id)
            hidden = ch;
    if (hidden) {
        const char* line =
            (hidden->form_flags & FORM_SENTIENT) ? any_of(search_found_sentient) : any_of(search_found_creature);
        act(copy, nullptr, hidden, TO_ALL, POS_RESTING, "%s", line);
        flags |= QUEST_COMPLETE;
        act(copy, nullptr, hidden, TO_ALL, POS_RESTING, "$n исчезает вместе с $Ct в волшебных вратах.");
        const int practices = random_percent() <= 24 ? number_range(1, 5) : 0;
        quest_reward(kind, owner, number_range(25, 40), number_range(15, 25), practices, number_range(40, 110), 0);
        // The hidden mobile leaves the world only after the messages and the reward, since the
        // messages name it. on_end is not needed on this path, as no mobile remains whose flags
        // would have to be put back.
        remove_char_from_world(hidden);
    } else {
        act(copy, nullptr, nullptr, TO_ALL, POS_RESTING, "$n оглядывается вокруг и презрительно пожимает плечами.");
        act(copy, nullptr, nullptr, TO_ALL, POS_RESTING, "$n исчезает в волшебных вратах.");
        spoil(this);
        // The mobile is still hidden somewhere, so its purge protection and hidden mark are lifted
        // here.
        on_end();
    }
    // Shared by both outcomes: the copy exists for this scene alone and would otherwise stay in
    // the room as a second questor.
    remove_char_from_world(copy);
}

void QUEST_SEARCH_DATA::on_end()
{
    // The mobile may have died or been removed meanwhile; then there is nothing to put back.
    if (CHAR_DATA* hidden = mobile_with_id(target_id)) {
        hidden->act &= ~ACT_NOPURGE;
        hidden->comm &= ~COMM_HIDDEN;
    }
}

void QUEST_SEARCH_DATA::stat(CHAR_DATA* viewer) const
{
    print_to_char(viewer,
                  "Quest Type: {WSearch {w   Flags: {W%s{w\r\n  Time: {W%2llu{w   Questor: {W%-6d{w  Victim: "
                  "{W%-6d{w (id = {W%-4d{w)\r\n",
                  flag_names(this), seconds_since(start), questor, target, target_id);
}
