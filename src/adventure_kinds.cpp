// The kill, steal, charm and necromancy errands: a questor sends the player
// after a mobile of another area, to kill it and bring proof, to rob it of
// a thing, to tame it and bring it along, or to bring its corpse.
#include "adventure_kinds.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <string>

#include "act.h"
#include "adventure.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "fight_death.h"
#include "flags.h"
#include "grammar.h"
#include "magic.h"
#include "mem.h"
#include "movement.h"
#include "objects.h"
#include "random.h"
#include "resist.h"
#include "skills.h"
#include "spells.h"
#include "update.h"
#include "util.h"

namespace {

// Bits of the flag words that have no constant of their own yet.
constexpr int64_t IMMUNE_TO_STEAL = int64_t(1) << 26;
// The cast to int64_t comes before the shift because bits 39 and 54 do not exist in a 32-bit int,
// and shifting a plain 1 that far would be undefined.
constexpr int64_t EXTRA_TRAP = int64_t(1) << 39;
constexpr int64_t EXTRA_NOQUEST = int64_t(1) << 54;
constexpr int64_t ROOM_FLAG_NO_RECALL = int64_t(1) << 13;
constexpr int64_t AREA_FLAG_NO_GATING = int64_t(1) << 28;

// ---------------------------------------------------------------------------
// Phrase tables. The "where" rows open with the case letter of the area's
// name; the rest of the row holds it as "%s".

constexpr const char* kill_opening[] = {
    "- Кое-кто крайне... крайне недоволен кое-кем.",
    "- Есть одно дельце для тебя.",
    "- Ищешь работу, не так ли?",
    "- Кое-кому не суждено прожить долгую жизнь.",
};
// The $N and $C codes in the offer tables mean the target, because whisper passes the target as
// the other character. A row that has to name the questor does not belong here.
constexpr const char* kill_who[] = {
    " Надеюсь, $N не относится к числу твоих друзей?",
    " Я говорю о $Cp.",
    " Есть так$Gое|ой|ая|ие|... $N.",
    " Может быть, ты слышал$a про $Cv?",
};
// Each row breaks off the speech for an aside and ends with "- ", so the row from kill_where that
// offer appends next reads as the speech going on. Moving these rows to the end of the offer would
// leave the dash hanging.
constexpr const char* kill_looks[] = {
    " $^$E выглядит так{w,- у тебя в голове вдруг появляется яркий образ,- ",
    " Тут у меня случайно завалялся рисунок{w,- показывает тебе его и прячет куда-то,- ",
    " Особые приметы...{w, - перечисляет их. - ",
    " Не хочу, чтобы ты перепутал$a{w,- подробно описывает внешность,- ",
};
// The letter must agree with the wording of its row: "в районе" needs the genitive, hence R, and a
// plain "в" needs the prepositional, hence P. The space after the letter stays in the text and
// separates the row from the phrase before it.
constexpr const char* kill_where[] = {
    "R Это где-то в районе '{Y%s{w'.",
    "P Это где-то в '{Y%s{w'.",
    "P Советую поискать в '{Y%s{w'.",
    "P Попробуй поспрашивать в '{Y%s{w'.",
};
constexpr const char* kill_proof[] = {
    " Было бы весьма отрадно узнать о $S смерти. Правда, на слово я не поверю.",
    " У меня есть мечта: посмотреть на того, кто $S замочит... и подтвердит это чем-нибудь.",
    " По слухам, за $S голову (или другое доказательство смерти) обещают награду.",
    " Кое-кто будет рад получить доказательства $S смерти.",
};
constexpr const char* kill_not_yours[] = {
    "Я вижу, ты кое-что прин$gесло|ёс|есла||... Похоже, кто-то умер? Я слышал$A также, что не ты повин$Gно|ен|на|| в этой смерти...",
    "Ага... вижу... Знаешь, что я вижу? Я вижу кое-какой мусор. Я не плачу за {Rдоставку{G мусора.",
    "Кто-то сделал эту работу за тебя.",
    "Это не новость для меня. Да и за {Rновости{G я не плачу.",
};
// $N and $C speak of the dead mobile here, so these rows go through say_about. Through say_to the
// same codes would name the questor. {G after a name resumes the colour in which the quoted speech
// was opened.
constexpr const char* kill_done[] = {
    "О! Я вижу, $N{G наконец-то отправил$Gось|ся|ась|| к праотцам! Позволь выразить тебе свою благодарность за это... хм... известие.",
    "$N{G м$Gертво|ёртв|ертва||? Давно бы так...",
    "Я вижу, твоя встреча с $Ct{G была интересной. А уж что меня радует,- так это её финал!",
    "$N{G откинул$A копыта? Прекрасно, прекрасно...",
    "Ага! $N{G сыграл$A в ящик! Приятно видеть столяра, который сделал этот ящик!",
    "$Cv{G унесли вперёд ногами? Отлично!",
    "О покойниках - или хорошо, или ничего. Почтим $Cv{G минутой молчания!",
    "Говорят, $Cv{G замочили? И ты, говорят, был$a где-то поблизости...",
};
// $ov stands for the wanted thing, so the offer must hand whisper the object as well as its
// carrier.
constexpr const char* steal_opening[] = {
    "- Один достойный господин желает сделать покупку. Однако владелец не желает продавать {Y$ov{w. Эту несправедливость следует исправить.",
    "- Есть одно щепетильное дельце для тебя. Ради спасения одной сироты... хе-хе... то есть меня, нужно добыть {Y$ov{w.",
    "- Знаешь, есть много хороших вещей на свете, но никогда не знаешь заранее, которая из них понадобится тебе или твоим знакомым. Я бы хотел заказать у тебя {Y$ov{w.",
    "- Видел$a когда-нибудь {Y$ov{w? Забавная штучка, вот бы подержать её в руках. Не поспособствуешь?",
};
constexpr const char* steal_who[] = {
    " То, что мне нужно, есть у $Cr.",
    " Для этого тебе стоит найти $Cv.",
    " Тебе нужно увидеться с $Ct.",
    " Советую повидаться с $Ct.",
};
constexpr const char* steal_bring[] = {
    " Вещица должна попасть к тебе... без лишнего шума, а потом принеси её мне.",
    " Конфискуй эту вещицу... и неси сюда.",
    " Вещицу надо реквизировать в пользу фонда голодающих сирот. Я в этом фонде председатель.",
    " Принеси мне эту вещицу...",
};
constexpr const char* steal_where[] = {
    "R Говорят, это где-то в районе '{Y%s{w'.",
    "P По слухам это где-то в '{Y%s{w'.",
    "P Искать лучше в '{Y%s{w'.",
    "P Поищи в '{Y%s{w'.",
};
constexpr const char* steal_no_killing[] = {
    " И учти. Мне не нужна вещь, снятая с трупа.",
    " Кстати, заметь: я ищу вора, но не убийцу. Не надо убивать $Cv.",
    " Мне нужна только эта вещь. Смерть $Cr была бы слишком дорогой платой за неё.",
    " Не вздумай убивать $Cv! Это было бы слишком.",
};
constexpr const char* steal_not_yours[] = {
    "Угу... я вижу тебя, вижу $ov, но не вижу того, кому следует за это заплатить.",
    "Лучше бы ты сделал$a эту работу сам$a.",
    "Интересно... Жульё, но жульё вдвойне...",
    "Я не стану платить тебе за чужую работу.",
};
constexpr const char* steal_from_corpse[] = {
    "Я чувствую запах смерти на этой вещи.",
    "Я не хочу иметь дела с убийством. Совесть есть даже у меня.",
    "Нет, нет, вещи мертвеца мне не нужны. Грязно сработано.",
    "Тебе стоит заглянуть к убийцам или некромантам, если ты привык$gло||ла|| делать дела таким образом.",
};
// say_with_action prints these rows and treats text between "(" and a later ")" as a gesture. A
// row with no "(" is spoken whole, so the lone ")" of the smile does no harm.
constexpr const char* steal_done[] = {
    "Прекрасно, прекрасно...(рассматривает $ov)Это стоит награды.",
    "Отличн$fое|ый|ая|ые| $oi! Хорошо, что у тебя всё получилось, как надо.",
    "Прэлэстно :)",
    "А вот и долгожданн$fое|ый|ая|ые| $oi!(ухмыляется). Спасибо тебе!",
    "Умн$gое|ый|ая|| $gсущество|мальчик|девочка||.",
    "Неплохо сработано.(кланяется)",
    "Вот то, что нужно! Как раз вовремя!",
    "О! Давай, давай это сюда, заказчик лопнет от радости!",
};
// Spoken after the row from steal_done when the thing has no smell of blood. The double price
// promised here is the doubled multiplier in steal_pay, so the wording and the formula should
// change together.
constexpr const char* steal_bloodless[] = {
    "Ого! И даже запаха крови не чувствуется! Такое стоит двойной награды.",
    "Я не ощущаю запаха крови. За профессионализм стоит заплатить вдвойне.",
    "Когда на вещи нет следов крови, это делает её вдвое ценнее.",
    "Приятно встретить настоящ$gего|его|ую|| профи. За чистую работу - двойная цена!",
};
constexpr const char* charm_beast[] = {
    "- Одному учёному для опытов требуется $N.",
    "- Религиозному культу для жертвы нуж$Gно|ен|на|| $N.",
    "- Мой знакомый разводит $Cv. Требуется здоровый экземпляр.",
    "- Есть заказ на $Cv в качестве питомца.",
};
constexpr const char* charm_man[] = {
    "- Требуется раб с определёнными навыками. Я говорю о $Cp.",
    "- Заказчица хочет получить $Cv для утех...",
    "- На короткое время требуются услуги $Cr... вне зависимости от его желания.",
    "- Нужно взять в плен $Cv.",
};
constexpr const char* charm_woman[] = {
    "- Заказчику никак не удаётся охмурить $Cv. Надо помочь.",
    "- Нужно взять в плен $Cv.",
    "- Требуется рабыня с определёнными навыками. Я говорю о $Cp.",
    "- Для любовных утех нужна покорная $N.",
};
constexpr const char* charm_where[] = {
    "R Искать надо в районе '{Y%s{w'.",
    "P Это должно быть где-то в '{Y%s{w'.",
    "P Попробуй поискать в '{Y%s{w'.",
    "P Это где-то в '{Y%s{w'.",
};
// Like kill_done, these rows are printed by say_about with the brought pet as $N, which is why the
// pet has to exist until the line is out.
constexpr const char* charm_done[] = {
    "Ха-ха-ха! $N {Gпопал$Gось|ся|ась||!{w",
    "Интересный экземпляр...",
    "У-тю-тю-тю... какая прелесть... Забираю!",
    "То, что нужно. Спасибо тебе!",
    "Ты как раз вовремя и как раз с т$Gем|ем|ой||, кого тут так давно ждали!",
    "Прив$gело|ёл|ела||? Хорошо...",
    "За это полагается награда...",
    "Поздравляю тебя с удачей!",
};
constexpr const char* necro_opening[] = {
    "- Нужен труп {Y$Cr{w.",
    "- Требуется тушка {Y$Cr{w.",
    "- Куплю труп {Y$Cr{w.",
    "- Заплачу за тело {Y$Cr{w.",
};
// The D row asks for the dative because its wording uses "по"; the other rows use "в" and take P.
constexpr const char* necro_where[] = {
    "P Будущий труп обитает в '{Y%s{w'.",
    "P Тело обитает в '{Y%s{w'.",
    "P $^$E живёт (пока) в '{Y%s{w'.",
    "D Труп шляется по '{Y%s{w'.",
};
constexpr const char* necro_freshness[] = {
    " Свежатина - ценнее. Тухлятина - дешевле.",
    " За более свежий трупец я заплачу больше.",
    " Лучше, если мясцо будет посвежее.",
    " Если будет посвежее, добавлю золотишка.",
};
constexpr const char* necro_done[] = {
    "Это подойдёт.",
    "Благодарю вас.",
    "Всё нормально.",
    "Беру.",
    "Годится.",
    "Подойдёт.",
    "Порядок.",
    "В натуре.",
};
constexpr const char* necro_not_yours[] = {
    "И куда катится этот мир? Даже среди некромантов - полно жуликов.",
    "Наколоть меня хочешь, $gрыло|фраерок|кукла||?",
    "Ты меня за фраера держишь?",
    "help dbb",
};

// The row counts are written by hand and must match the arrays above: a larger number would let a
// reader run past the end of a table. The last field is true for the four "where" tables, whose
// rows start with a case letter and hold "%s".
constexpr QuestPhraseTable phrase_tables[] = {
    {"K1", kill_opening, 4, false},     {"K2", kill_who, 4, false},         {"K3", kill_looks, 4, false},
    {"K4", kill_where, 4, true},        {"K5", kill_proof, 4, false},       {"K6", kill_not_yours, 4, false},
    {"K7", kill_done, 8, false},        {"S1", steal_opening, 4, false},    {"S2", steal_who, 4, false},
    {"S3", steal_bring, 4, false},      {"S4", steal_where, 4, true},       {"S5", steal_no_killing, 4, false},
    {"S6", steal_not_yours, 4, false},  {"S7", steal_from_corpse, 4, false}, {"S8", steal_done, 8, false},
    {"S9", steal_bloodless, 4, false},  {"C1", charm_beast, 4, false},      {"C2", charm_man, 4, false},
    {"C3", charm_woman, 4, false},      {"C4", charm_where, 4, true},       {"C5", charm_done, 8, false},
    {"N1", necro_opening, 4, false},    {"N2", necro_where, 4, true},       {"N3", necro_freshness, 4, false},
    {"N4", necro_done, 8, false},       {"N5", necro_not_yours, 4, false},
};

// A random row: the tables hold four or eight.
template <size_t N>
const char* any_of(const char* const (&table)[N])
{
    // The index is drawn as whole random bits, two for four rows and three for eight, so it covers
    // the table exactly. With any other size some rows would be out of reach or the index would
    // overrun, hence the check at compile time.
    static_assert(N == 4 || N == 8);
    return table[random_bits(N == 4 ? 2 : 3)];
}

// ---------------------------------------------------------------------------
// Small helpers

// The three gender forms of a character's sex: neuter, male, female.
int sex_index(int sex)
{
    // A value that is neither neutral nor female falls to the male form, so the result stays
    // within 0 to 2 and can index the three-form arrays without a further check.
    return sex == SEX_NEUTRAL ? 0 : sex == SEX_FEMALE ? 2 : 1;
}

// The four forms of an object's grammatical gender: neuter, male, female,
// plural.
int gender_index(int gender)
{
    // The clamp keeps an odd gender value on an object from reading outside the four-form arrays.
    // It relies on the constants running from neuter to plural in the order of those arrays.
    return std::clamp(gender, SEX_NEUTRAL, SEX_PLURAL);
}

// Zero stands for "no character or no prototype". An unset target is also zero, so callers
// comparing the result with a target test that target for zero too; otherwise a mobile without a
// prototype would match an empty quest.
int proto_vnum(const CHAR_DATA* ch)
{
    return ch && ch->prototype ? ch->prototype->vnum : 0;
}

// A prototype's short name in the case.
std::string proto_name(const MOB_INDEX_DATA* proto, char case_letter)
{
    // The text is built in a local buffer and leaves as a std::string, so the caller holds a copy
    // of its own. The prototype is not checked here: callers look it up and test it first.
    char out[GRAM_TEXT_SIZE];
    return gram_string(out, proto->short_descr, case_letter);
}

std::string proto_name(const OBJ_INDEX_DATA* proto, char case_letter)
{
    char out[GRAM_TEXT_SIZE];
    return gram_string(out, proto->short_descr, case_letter);
}

std::string capitalised(std::string text)
{
    // upper_first changes its argument in place, so it gets a writable copy with its own
    // terminating zero.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    upper_first(buffer.data());
    return buffer.data();
}

// The questor's name as the player sees him, opening a sentence.
std::string seen_name(CHAR_DATA* ch, CHAR_DATA* viewer)
{
    char out[GRAM_TEXT_SIZE];
    return capitalised(ch->seen_name_for(out, viewer, 'i'));
}

// The measure of a target must lie in the range the greeting chose.
struct Range {
    // Both ends belong to the range: {1, 200} accepts 1 and 200 and refuses 201.
    int low;
    int high;
    bool holds(int value) const { return value >= low && value <= high; }
};

// The social picks the row, from the lightest targets for a greeting to the hardest for a bow. A
// value outside that span is clamped to the nearest end instead of indexing past the three rows.
Range range_for(const Range (&ranges)[3], int social)
{
    return ranges[std::clamp(social, SOCIAL_GREET, SOCIAL_BOW)];
}

// Measured in base_experience, for both kill and necromancy. Neighbouring ranges overlap, so a
// target worth 150 can come from a greeting as well as from the middle social.
constexpr Range experience_ranges[3] = {{1, 200}, {100, 300}, {200, 400}};
// Measured in the points of steal_difficulty.
constexpr Range steal_ranges[3] = {{0, 50}, {25, 75}, {50, 100}};
// Measured in the points of charm_measure, which falls by four for each player level and is often
// negative; -999 and 999 serve as practically open ends.
constexpr Range charm_ranges[3] = {{-999, 50}, {25, 125}, {100, 999}};

// Two good or two evil souls do not hunt each other.
bool alignment_refuses(const CHAR_DATA* player, const CHAR_DATA* mobile)
{
    // Both sides must reach the threshold: 350 against 350 refuses, while 349 against 1000 does
    // not. Neutral characters are therefore not held back by this test.
    return (player->alignment >= 350 && mobile->alignment >= 350) ||
           (player->alignment <= -350 && mobile->alignment <= -350);
}

bool immune_to_arms_and_magic(const CHAR_DATA* mobile)
{
    // Both immunities are required for a refusal. A mobile immune to weapons alone can still be
    // killed by magic, and the other way round, so it remains a fair target.
    return (mobile->imm_flags & IMM_MAGIC) && (mobile->imm_flags & IMM_WEAPON);
}

bool other_area(const CHAR_DATA* mobile, const CHAR_DATA* questor)
{
    // The home areas of the prototypes are compared, not the rooms the two stand in, so a mobile
    // that has wandered off still counts as belonging to its own area. A missing prototype on
    // either side gives false and drops the candidate.
    return mobile->prototype && questor->prototype && mobile->prototype->area != questor->prototype->area;
}

// Recall and gates do not reach this place: a long way to bring a pet.
bool hard_to_reach(const ROOM_INDEX_DATA* room)
{
    // No room counts as easy to reach, so it adds nothing to the charm measure.
    if (!room)
        return false;
    return (room->room_flags & ROOM_FLAG_NO_RECALL) || (room->area && (room->area->flags & AREA_FLAG_NO_GATING));
}

// What every kind asks of its pick beyond the scan: at home, and not asked
// for by this questor before.
bool pick_usable(CHAR_DATA* player, CHAR_DATA* questor, CHAR_DATA* mobile)
{
    // The order matters: the null tests guard the calls after them, and a scan that found nobody
    // arrives here as null. This runs on the one pick after the scan, so a pick refused here is
    // not replaced by another candidate and the offer ends without a quest.
    return mobile && mobile->prototype && is_in_home_range(mobile) &&
           !quest_was_given(player, proto_vnum(questor), mobile->prototype->vnum);
}

// The candidates the test accepts, the forced one or a random one of them.
template <typename Test>
CHAR_DATA* scan_for_target(Test accepts)
{
    // The same counter must run through the whole scan and then go to quest_candidate_pick, which
    // chooses among that many.
    int count = 0;
    // A character the test rejects answers true at once, which lets the scan go on; for an
    // accepted one the answer of quest_candidate_add is passed back.
    quest_scan([&](CHAR_DATA* ch) { return !accepts(ch) || quest_candidate_add(ch, count); });
    return quest_candidate_pick(count);
}

// The "where" row with the name of the target's area in its case, in the
// player's language.
std::string where_text(CHAR_DATA* player, CHAR_DATA* target, const char* row)
{
    // For "R Это где-то в районе '{Y%s{w'." the letter R goes to format_name and the text starts
    // at the space after it, so it can be appended directly to the phrase before.
    const char case_letter = row[0];
    std::string text = row + 1;
    // The name starts empty, so a target that stands in no room leaves empty quotes in the text
    // instead of uninitialised memory.
    char name[GRAM_TEXT_SIZE] = "";
    AREA_DATA* area = target->in_room ? target->in_room->area : nullptr;
    if (area)
        area->format_name(name, case_letter, is_russian(player) ? 1 : 0);
    // The name is put in by a plain replace of the first "%s", so the row is not used as a printf
    // format. A row without "%s" passes unchanged.
    const size_t slot = text.find("%s");
    if (slot != std::string::npos)
        text.replace(slot, 2, name);
    return text;
}

// The offer comes quietly: the opening names the questor, the composed
// text speaks of the target (and the object).
void whisper(CHAR_DATA* player, CHAR_DATA* questor, CHAR_DATA* target, OBJ_DATA* obj, const std::string& text)
{
    // Two calls are needed because $N can stand for one character per call: first the questor,
    // then the target. TO_NOLINEFEED lets the offer follow on the same line.
    act(player, nullptr, questor, TO_CHAR | TO_NOLINEFEED, POS_DEAD, "$N говорит тебе очень тихо: ");
    // The text goes in as an argument of "%s", so a percent sign within an area name cannot be
    // taken for a format. The phrase tables count on their $ codes still being expanded, against
    // the target and the object given here.
    act(player, obj, target, TO_CHAR, POS_DEAD, "%s", text.c_str());
}

void say_to(CHAR_DATA* player, CHAR_DATA* questor, OBJ_DATA* obj, const char* phrase)
{
    // $N is the questor here, both in the frame and inside the phrase; use say_about when the
    // phrase speaks of somebody else.
    act(player, obj, questor, TO_CHAR, POS_DEAD, "$N говорит тебе '{G%s{w'", phrase);
}

// A phrase whose $N is the character spoken about, not the questor.
void say_about(CHAR_DATA* player, CHAR_DATA* questor, CHAR_DATA* about, const char* phrase)
{
    // The single $N slot goes to the character spoken about, so the questor's name is worked out
    // beforehand, as this player sees him, and enters as the $t text. The local string lives until
    // act has returned.
    const std::string name = seen_name(questor, player);
    act(player, name.c_str(), about, TO_CHAR, POS_DEAD, "$t говорит тебе '{G%s{w'", phrase);
}

// A target chosen: the levels of those who fought it before no longer count.
void mark_chosen(CHAR_DATA* mobile)
{
    mobile->top_attacker_level = 0;
}

// Ends the quest as lost. COMPLETE alone is how a paid quest ends, so FAILED has to be set with
// it; the other bits, such as QUEST_KILLED, stay as they were.
void spoil(QUEST_DATA* quest)
{
    quest->flags |= QUEST_COMPLETE | QUEST_FAILED;
}

// Writes the part of the record the four kinds share. The fields follow the target with no
// separator of their own, so a non-empty string must begin with a space. The read methods take up
// just these extra fields and must read them in the order save wrote them.
void write_line(FILE* fp, const QUEST_DATA* quest, const char* fields)
{
    fprintf(fp, "QX %d %d %" PRId64 " %d %d%s\n", quest->kind, quest->flags, quest->start, quest->questor,
            quest->target, fields);
}

int read_int(FILE* fp)
{
    return int(quest_read_number(fp));
}

// The cast gives the type that "%2llu" in the stat methods expects.
unsigned long long seconds_since(int64_t start)
{
    return (unsigned long long)(current_time - start);
}

const char* flag_names(const QUEST_DATA* quest)
{
    // The cast through unsigned keeps a set top bit of the int from spreading over the upper half
    // of the 64-bit word and naming flags that are not there.
    return quest_flag_table.names_of(false, uint64_t(unsigned(quest->flags)));
}

// The questor's gender form of a verb: "о", nothing, "а".
const char* verb_ending(int sex)
{
    // This fits words whose masculine is the bare stem, such as "говорил", "готов" or "хотел".
    // "Нашёл" changes its stem, so the recognition lines carry a separate table for it.
    static const char* const forms[3] = {"о", "", "а"};
    return forms[sex_index(sex)];
}

} // namespace

// ---------------------------------------------------------------------------
// Pay

QuestPay kill_pay(int rating)
{
    // A rating of 200 gives b = 15: 24 to 39 quest points, 10 to 25 gold and 80 to 125 experience.
    // Ratings below 13 would divide to zero, so b is held at 1 or more, which gives 10 or 11
    // points.
    const int b = std::max(rating / 13, 1);
    QuestPay pay;
    pay.qp = number_range(0, b) + b + 9;
    pay.gold = number_range(10, b + 10);
    // With b of 10 or less the threshold is zero or below and no practices are paid. The first
    // chance appears at a rating of 143, where b = 11 and the threshold is 3; at b = 15 it is 15,
    // for 1 to 7 practices.
    pay.practices = random_percent() < (b - 10) * 3 ? number_range(1, b / 3 + 2) : 0;
    pay.experience = number_range(2 * b + 50, 5 * (b + 10));
    return pay;
}

QuestPay steal_pay(int flags, int carrier_level, int player_level, bool bloodless)
{
    // The social that opened the quest shifts the pay: a bow, which chose the harder targets, adds
    // to it and a greeting takes away.
    const int f = (flags & QUEST_BY_BOW) ? 6 : (flags & QUEST_BY_GREET) ? -6 : 0;
    // The multiplier ends up as 1, 2 or 4. A carrier exactly ten levels above the player already
    // counts double, and clean work doubles that again. After a bow with both doublings, quest
    // points are (6 + 9 to 18) * 4, that is 60 to 96, and the practice threshold is 6 + 40 = 46.
    int m = carrier_level < player_level + 10 ? 1 : 2;
    if (bloodless)
        m *= 2;
    QuestPay pay;
    pay.qp = (f + number_range(9, 18)) * m;
    pay.gold = (f + number_range(2, 5)) * m;
    pay.practices = random_percent() < f + 10 * m ? number_range(2, m + 3) : 0;
    pay.experience = number_range(80, 11 * f + 179);
    return pay;
}

QuestPay charm_pay(int flags, int c)
{
    // Here c is the experience the pet is worth to the one who brought it. For c = 70 after a bow
    // the points are 5 + 20 to 40 + 14, that is 39 to 59, with a practice threshold of 35 and
    // exactly 115 experience.
    const int f = (flags & QUEST_BY_BOW) ? 5 : (flags & QUEST_BY_GREET) ? -5 : 0;
    QuestPay pay;
    pay.qp = f + number_range(20, 40) + c / 5;
    pay.gold = number_range(25, 55);
    pay.practices = random_percent() < c / 2 ? number_range(1, 6) : 0;
    pay.experience = c / 2 + 80;
    return pay;
}

QuestPay necromancy_pay(int rating, int timer)
{
    // Points and practices follow the same scale as kill_pay; gold and experience differ. A rating
    // of 200 with 20 ticks left gives 210 to 225 gold, of which 200 come from freshness, and 95 to
    // 160 experience.
    const int b = std::max(rating / 13, 1);
    QuestPay pay;
    pay.qp = number_range(0, b) + b + 9;
    // A fresh corpse is worth more: ten gold for every tick it has left.
    pay.gold = number_range(10, b + 10) + 10 * timer;
    pay.practices = random_percent() < (b - 10) * 3 ? number_range(1, b / 3 + 2) : 0;
    pay.experience = number_range(2 * b + 65, 4 * b + 100);
    return pay;
}

namespace {

// Staleness is how many seconds older than the quest the proof is. Just the necromancy errand
// works one out; the others pass zero.
void pay_out(int kind, CHAR_DATA* player, const QuestPay& pay, int64_t staleness)
{
    quest_reward(kind, player, pay.qp, pay.gold, pay.practices, pay.experience, staleness);
}

} // namespace

// ---------------------------------------------------------------------------
// Measures

int steal_difficulty(CHAR_DATA* player, CHAR_DATA* mobile)
{
    // The points add up and are tested against steal_ranges. A mobile with both detections and
    // haste scores 35, which suits a greeting (0 to 50) and the middle social (25 to 75) but not a
    // bow (from 50).
    int difficulty = 0;
    const uint64_t aff = uint64_t(mobile->affected_by);
    // The two detections count together: a mobile with just one of them adds nothing, since either
    // invisibility or hiding still works against it.
    if ((aff & AFF_DETECT_INVIS) && (aff & AFF_DETECT_HIDDEN))
        difficulty = 25;
    if (aff & AFF_HASTE)
        difficulty += 10;
    // Aggression counts while the mobile is at most eight levels below the player; one nine levels
    // below adds nothing.
    if ((mobile->act & ACT_AGGRESSIVE) && mobile->level >= player->level - 8)
        difficulty += 50;
    if (mobile->resistance(DAM_CHARM, true, true) > 50)
        difficulty += 15;
    // Integer division: one to four levels above the player add nothing, ten levels add 2. A
    // weaker mobile does not lower the total.
    if (mobile->level >= player->level)
        difficulty += (mobile->level - player->level) / 5;
    return difficulty;
}

namespace {

// The part of the measure that depends on the player and the questor's room, not on the candidate,
// kept apart so that offer works it out once before scanning. For a level 30 player it is 4 * (10
// - 30) = -80, plus 100 if the questor's room is hard to reach.
int charm_base(CHAR_DATA* player, CHAR_DATA* questor)
{
    return 4 * (10 - player->level) + (hard_to_reach(questor->in_room) ? 100 : 0);
}

// Higher means harder to tame and bring. From a base of -80, an aggressive mobile with charm
// resistance 20 and magic defence 15 measures -80 + 40 + 15 + 50 = 25, which still suits a
// greeting and just enters the middle range. Having to fetch it from a hard place adds another
// 100.
int charm_measure(int base, CHAR_DATA* mobile)
{
    return base + 2 * mobile->resistance(DAM_CHARM, true, true) + magic_defence(mobile) +
           ((mobile->act & ACT_AGGRESSIVE) ? 50 : 0) + (hard_to_reach(mobile->in_room) ? 100 : 0);
}

} // namespace

// Gives the same number that the charm offer tests against its range, in one call for those who
// have no base at hand.
int charm_difficulty(CHAR_DATA* player, CHAR_DATA* questor, CHAR_DATA* mobile)
{
    return charm_measure(charm_base(player, questor), mobile);
}

// The search starts at the given object, not at the head of what the mobile carries. That lets the
// steal offer walk through the suitable things by passing the next_content of the last one found;
// null means there are no more.
OBJ_DATA* find_steal_item(CHAR_DATA* mobile, OBJ_DATA* first)
{
    // One of these bits is enough to rule a thing out.
    constexpr int64_t kept_back = ITEM_NODROP | ITEM_INVENTORY | ITEM_ROT_DEATH | ITEM_VIS_DEATH | ITEM_DEATH_SMELL |
                                  ITEM_MELT_DROP | ITEM_NOUNCURSE | ITEM_REBOOT_ONCE | ITEM_HEAP | ITEM_NO_RESETS |
                                  EXTRA_TRAP | ITEM_HIDDEN | ITEM_NPC_ONLY | ITEM_NODISARM | ITEM_MELT_REMOVE |
                                  EXTRA_NOQUEST;
    if (!mobile || !mobile->prototype)
        return nullptr;
    for (OBJ_DATA* obj = first; obj; obj = obj->next_content) {
        // Worn and wielded things are passed over; the errand asks for something carried loose.
        if (obj->wear_loc != WEAR_NONE || (obj->extra_flags & kept_back))
            continue;
        // The thing must belong to this kind of mobile by its prototype, so something that merely
        // came into its hands is not asked for. A thing without a price is no goal either.
        if (!obj->prototype || obj->prototype->maker != mobile->prototype || obj->cost <= 0)
            continue;
        return obj;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Recognition

void recognize_char(CHAR_DATA* player, int questor_vnum, CHAR_DATA* ch, int variant)
{
    // A questor whose prototype no longer exists, or a missing character, makes the method return
    // without printing.
    MOB_INDEX_DATA* questor = get_mob_index(questor_vnum);
    if (!questor || !player || !ch)
        return;
    const std::string teller = proto_name(questor, 'i');
    const char* told = verb_ending(questor->sex);
    const int mob = sex_index(ch->sex);
    const int own = sex_index(player->sex);
    char name[GRAM_TEXT_SIZE];
    // Masking with 3 folds whatever number comes in, negative ones too, into the four variants, so
    // default is simply the fourth one.
    switch (variant & 3) {
    case 0: {
        static const char* const that[3] = {"то самое", "тот самый", "та самая"};
        static const char* const whom[3] = {"ом", "ом", "ой"};
        print_to_char(player, "Ба! Да это же - %s %s{w, о котор%s говорил%s %s{w!\r\n", that[mob],
                      gram_string(name, ch->short_descr, 'i'), whom[mob], told, teller.c_str());
        break;
    }
    case 1: {
        static const char* const whom[3] = {"ем", "ем", "ей"};
        // The head is tested first: a mobile without one is "тварь" even if it walks on two legs.
        const char* face = !(ch->parts & PART_HEAD) ? "тварь" : (ch->form_flags & FORM_BIPED) ? "рожа" : "морда";
        print_to_char(player, "Эта %s кажется тебе знакомой... Не о н%s ли говорил%s %s{w?\r\n", face, whom[mob],
                      told, teller.c_str());
        break;
    }
    case 2: {
        static const char* const alike[3] = {"е", "", "а"};
        static const char* const whom[3] = {"ом", "ом", "ой"};
        // The name is in the accusative because "на" asks for it; the other endings follow the
        // mobile's sex and the questor's.
        print_to_char(player, "Очень похож%s на %s{w, о котор%s говорил%s %s{w.\r\n", alike[mob],
                      gram_string(name, ch->short_descr, 'v'), whom[mob], told, teller.c_str());
        break;
    }
    default: {
        // Two people are inflected here: "нашёл" and "искал" follow the player, while "того" or
        // "ту" follows the mobile. The questor stands in the genitive after "по описанию", so the
        // nominative prepared above does not fit.
        static const char* const found[3] = {"ло", "ел", "ла"};
        static const char* const one[3] = {"того", "того", "ту"};
        print_to_char(player, "Кажется, ты наш%s %s, кого искал%s по описанию %s{w.\r\n", found[own], one[mob],
                      verb_ending(player->sex), proto_name(questor, 'r').c_str());
        break;
    }
    }
}

void recognize_obj(CHAR_DATA* player, int questor_vnum, OBJ_DATA* obj, int variant)
{
    MOB_INDEX_DATA* questor = get_mob_index(questor_vnum);
    if (!questor || !player || !obj)
        return;
    const std::string teller = proto_name(questor, 'i');
    const char* told = verb_ending(questor->sex);
    // Objects can be plural, so the tables for the thing have four forms while those for the
    // player and the questor keep three.
    const int g = gender_index(obj->gender);
    const int own = sex_index(player->sex);
    static const char* const whom[4] = {"ом", "ом", "ой", "ых"};
    char name[GRAM_TEXT_SIZE];
    switch (variant & 3) {
    case 0: {
        static const char* const that[4] = {"то самое", "тот самый", "та самая", "те самые"};
        print_to_char(player, "Ба! Да это же - %s %s{w, о котор%s говорил%s %s{w!\r\n", that[g],
                      gram_string(name, obj->short_descr, 'i'), whom[g], told, teller.c_str());
        break;
    }
    // "Ней" agrees with "штуковина", not with the thing itself, so the object's gender plays no
    // part.
    case 1:
        print_to_char(player, "Эта штуковина кажется тебе знакомой... Не о ней ли говорил%s %s{w?\r\n", told,
                      teller.c_str());
        break;
    case 2: {
        static const char* const alike[4] = {"е", "", "а", "и"};
        print_to_char(player, "Очень похож%s на %s{w, о котор%s говорил%s %s{w.\r\n", alike[g],
                      gram_string(name, obj->short_descr, 'v'), whom[g], told, teller.c_str());
        break;
    }
    // "Что" has no gender, so here the player's sex alone decides the endings.
    default: {
        static const char* const found[3] = {"ло", "ел", "ла"};
        print_to_char(player, "Кажется, ты наш%s, что искал%s по описанию %s{w.\r\n", found[own],
                      verb_ending(player->sex), proto_name(questor, 'r').c_str());
        break;
    }
    }
}

// Hands out the static array itself and sets count to its length; the caller must not free it.
const QuestPhraseTable* quest_phrase_tables(int& count)
{
    count = int(std::size(phrase_tables));
    return phrase_tables;
}

namespace {

void recognize(CHAR_DATA* player, const QUEST_DATA* quest, CHAR_DATA* ch)
{
    // Two random bits give 0 to 3, one for each variant of the message.
    recognize_char(player, quest->questor, ch, int(random_bits(2)));
}

void recognize(CHAR_DATA* player, const QUEST_DATA* quest, OBJ_DATA* obj)
{
    recognize_obj(player, quest->questor, obj, int(random_bits(2)));
}

} // namespace

// ---------------------------------------------------------------------------
// Kill: bring proof of the target's death. The target is one mobile, known
// by its id.

bool QUEST_KILL_DATA::save(FILE* fp) const
{
    // Two ints of eleven characters with their spaces and the closing zero take 25 bytes at most,
    // so the line is not cut short.
    char fields[32];
    snprintf(fields, sizeof fields, " %d %d", target_id, rating);
    write_line(fp, this, fields);
    return true;
}

bool QUEST_KILL_DATA::read(FILE* fp)
{
    // The same order as in save; swapping the two would turn the rating into the id of the target.
    target_id = read_int(fp);
    rating = read_int(fp);
    return true;
}

void QUEST_KILL_DATA::describe(String& out) const
{
    // If either prototype is gone, nothing is appended and the caller's text stays as it was.
    MOB_INDEX_DATA* teller = get_mob_index(questor);
    MOB_INDEX_DATA* victim = get_mob_index(target);
    if (!teller || !victim)
        return;
    static const char* const whose[3] = {"го", "го", "й"};
    out.appendf("%s{w готов%s заплатить за голову неко%s %s{w.\r\n", capitalised(proto_name(teller, 'i')).c_str(),
                verb_ending(teller->sex), whose[sex_index(victim->sex)], proto_name(victim, 'r').c_str());
}

void QUEST_KILL_DATA::offer(CHAR_DATA* player, CHAR_DATA* questor, int social)
{
    // A refusal here returns without setting a waiting time, unlike the failed search further
    // down, which does call quest_offer_wait.
    if (!quest_offer_allowed(player, questor, 5, 5, 2)) {
        act(player, nullptr, questor, TO_CHAR, POS_DEAD, "$N кланяется тебе и говорит: '{GУ меня нет ничего для тебя.{w'");
        return;
    }
    const Range range = range_for(experience_ranges, social);
    // The joined tests stop at the first failure, so quest_target_suitable shields the later ones
    // from characters that are no targets at all.
    CHAR_DATA* victim = scan_for_target([&](CHAR_DATA* ch) {
        return quest_target_suitable(player, ch) && !immune_to_arms_and_magic(ch) && other_area(ch, questor) &&
               range.holds(base_experience(player, ch)) && !alignment_refuses(player, ch);
    });
    if (!pick_usable(player, questor, victim)) {
        act(player, nullptr, questor, TO_CHAR, POS_DEAD,
            "$N долго думает и говорит тебе '{GДаже не знаю, что предложить... Может быть, зайдёшь попозже?{w'");
        quest_offer_wait(player, false);
        return;
    }
    target = victim->prototype->vnum;
    // The id ties the quest to this one mobile; another of the same prototype will not do. The
    // vnum next to it serves for the name in describe, the likeness shown at the end and stat.
    target_id = instance_id(victim);
    init(player, questor);
    // The rating is fixed now and saved with the quest, so levels the player gains before bringing
    // the proof do not change the pay.
    rating = base_experience(player, victim);
    mark_chosen(victim);
    std::string text = any_of(kill_opening);
    text += any_of(kill_who);
    text += any_of(kill_looks);
    text += where_text(player, victim, any_of(kill_where));
    text += any_of(kill_proof);
    whisper(player, questor, victim, nullptr, text);
    // True tells that a quest was given, false on the failed path above that it was not.
    quest_offer_wait(player, true);
}

bool QUEST_KILL_DATA::on_kill(CHAR_DATA* owner, CHAR_DATA* killer, CHAR_DATA* victim)
{
    // An id of zero means no target is set and must not match.
    if (!victim || target_id == 0 || instance_id(victim) != target_id || !victim->is_npc())
        return false;
    // The owner's kill just marks the quest; the pay waits until on_give receives the proof. Here
    // true means the kill was the one asked for.
    if (killer == owner) {
        flags |= QUEST_KILLED;
        return true;
    }
    // The target was a single mobile, so once somebody else has killed it there is nothing left
    // for the owner to do and the quest is lost.
    spoil(this);
    return false;
}

void QUEST_KILL_DATA::on_char_extracted(CHAR_DATA* ch)
{
    // The dead mobile leaves the world as well, and the QUEST_KILLED test keeps that from spoiling
    // the owner's success. For this to work on_kill must have run before the extraction is
    // reported. A target that disappears without the owner's kill loses the quest.
    if (ch && ch->is_npc() && target_id != 0 && instance_id(ch) == target_id && !(flags & QUEST_KILLED))
        spoil(this);
}

void QUEST_KILL_DATA::on_look_char(CHAR_DATA* owner, CHAR_DATA* ch)
{
    // Compared by id, so a double of the same prototype is not pointed out to the player.
    if (ch && ch->is_npc() && target_id != 0 && instance_id(ch) == target_id)
        recognize(owner, this, ch);
}

int QUEST_KILL_DATA::on_give(CHAR_DATA* giver, OBJ_DATA* obj, CHAR_DATA* receiver)
{
    // One from check_questor means the thing was given to the right questor by the right player;
    // other answers go straight back. Of the results below, 0 leaves the object as no concern of
    // this quest, 1 is a paid quest and -1 a failed one.
    const int step = check_questor(giver, obj, receiver);
    if (step != 1)
        return step;
    // A corpse, food or trash may serve as proof as long as its value[2] holds the id of the
    // target.
    const bool proof = obj->item_type == ITEM_CORPSE_NPC || obj->item_type == ITEM_FOOD || obj->item_type == ITEM_TRASH;
    if (!proof || target_id == 0 || obj->value[2] != target_id)
        return 0;
    flags |= QUEST_COMPLETE;
    // The proof is gone from here on, so the replies below pass no object and obj must not be
    // touched again.
    destroy_object(obj);
    if (!(flags & QUEST_KILLED)) {
        say_to(giver, receiver, nullptr, any_of(kill_not_yours));
        spoil(this);
        return -1;
    }
    // The dead one is shown as it looked alive: a copy stands in for the
    // moment of the message.
    if (MOB_INDEX_DATA* proto = get_mob_index(target); proto && receiver->in_room) {
        // The copy must be taken out again once the line is printed, or a second mobile would stay
        // in the questor's room. If the prototype or the room is missing just the message is
        // dropped; the pay below does not depend on it.
        CHAR_DATA* likeness = create_mobile(proto);
        char_to_room(likeness, receiver->in_room);
        say_about(giver, receiver, likeness, any_of(kill_done));
        remove_char_from_world(likeness);
    }
    pay_out(kind, giver, kill_pay(rating), 0);
    return 1;
}

void QUEST_KILL_DATA::stat(CHAR_DATA* viewer) const
{
    print_to_char(viewer,
                  "Quest Type: {WKill   {w   Flags: {W%s{w\r\n  Time: {W%2llu{w   Questor: {W%-6d{w  Victim: "
                  "{W%-6d{w (id = {W%-4d{w) Rating: {W%d{w\r\n",
                  flag_names(this), seconds_since(start), questor, target, target_id, rating);
}

// ---------------------------------------------------------------------------
// Steal: take a thing from a mobile, without killing it, and bring it.

bool QUEST_STEAL_DATA::save(FILE* fp) const
{
    char fields[16];
    snprintf(fields, sizeof fields, " %d", object);
    write_line(fp, this, fields);
    return true;
}

bool QUEST_STEAL_DATA::read(FILE* fp)
{
    object = read_int(fp);
    return true;
}

void QUEST_STEAL_DATA::describe(String& out) const
{
    // All three prototypes are needed for the sentence; with one missing nothing is appended.
    MOB_INDEX_DATA* teller = get_mob_index(questor);
    MOB_INDEX_DATA* carrier = get_mob_index(target);
    OBJ_INDEX_DATA* thing = get_obj_index(object);
    if (!teller || !carrier || !thing)
        return;
    // The relative pronoun and the verb agree with the thing: "которая принадлежит" for a feminine
    // one, "которые принадлежат" for a plural.
    static const char* const which[4] = {"ое", "ый", "ая", "ые"};
    static const char* const belongs[4] = {"ит", "ит", "ит", "ат"};
    const int g = gender_index(thing->gender);
    out.appendf("%s{w готов%s хорошо заплатить за %s{w, котор%s принадлеж%s %s{w.\r\n",
                capitalised(proto_name(teller, 'i')).c_str(), verb_ending(teller->sex), proto_name(thing, 'v').c_str(),
                which[g], belongs[g], proto_name(carrier, 'd').c_str());
}

void QUEST_STEAL_DATA::offer(CHAR_DATA* player, CHAR_DATA* questor, int social)
{
    if (!quest_offer_allowed(player, questor, 5, 5, 4)) {
        act(player, nullptr, questor, TO_CHAR, POS_DEAD,
            "$N улыбается тебе и говорит: '{GСпасибо тебе, надеюсь когда-нибудь мы сможем быть полезны друг другу.{w'");
        return;
    }
    const Range range = range_for(steal_ranges, social);
    // A candidate must carry something that find_steal_item accepts, so a mobile with nothing but
    // worn or kept-back things is not picked.
    CHAR_DATA* carrier = scan_for_target([&](CHAR_DATA* ch) {
        return quest_target_suitable(player, ch) && ch->carrying && !(ch->imm_flags & IMMUNE_TO_STEAL) &&
               find_steal_item(ch, ch->carrying) && other_area(ch, questor) &&
               range.holds(steal_difficulty(player, ch));
    });
    // The first ten suitable things take part in the draw; the loop stops at the size of the
    // array.
    OBJ_DATA* found[10];
    int count = 0;
    if (pick_usable(player, questor, carrier))
        for (OBJ_DATA* obj = find_steal_item(carrier, carrier->carrying); obj && count < 10;
             obj = find_steal_item(carrier, obj->next_content))
            found[count++] = obj;
    // Zero covers both an unusable pick, for which the loop does not run, and a carrier with
    // nothing suitable. Past this point count is positive, which also proves that carrier is not
    // null.
    if (count == 0) {
        act(player, nullptr, questor, TO_CHAR, POS_DEAD,
            "$N долго думает и говорит тебе '{GСкукотища... вроде бы ничего нет интересного.{w'");
        quest_offer_wait(player, false);
        return;
    }
    OBJ_DATA* wanted = found[number_range(0, count - 1)];
    target = carrier->prototype->vnum;
    // The prototype of the thing is kept, not this particular piece, so later events and on_give
    // recognise it by vnum.
    object = wanted->prototype->vnum;
    init(player, questor);
    mark_chosen(carrier);
    std::string text = any_of(steal_opening);
    text += any_of(steal_who);
    text += any_of(steal_bring);
    text += where_text(player, carrier, any_of(steal_where));
    text += any_of(steal_no_killing);
    whisper(player, questor, carrier, wanted, text);
    quest_offer_wait(player, true);
}

void QUEST_STEAL_DATA::on_obj_taken(CHAR_DATA*, OBJ_DATA* obj, CHAR_DATA*)
{
    // The test is by prototype alone. The mark is what on_give later requires to believe that the
    // player did the work.
    if (obj && obj->prototype && obj->prototype->vnum == object)
        flags |= QUEST_STEALED;
}

void QUEST_STEAL_DATA::on_look_obj(CHAR_DATA* owner, OBJ_DATA* obj)
{
    if (obj && obj->prototype && obj->prototype->vnum == object)
        recognize(owner, this, obj);
}

void QUEST_STEAL_DATA::on_look_char(CHAR_DATA* owner, CHAR_DATA* ch)
{
    // proto_vnum gives zero for a character without a prototype, so a zero target is refused
    // separately.
    if (!ch || proto_vnum(ch) != target || target == 0)
        return;
    recognize(owner, this, ch);
    act(owner, nullptr, ch, TO_CHAR, POS_DEAD, "Интересно, нет ли у н$S нужной тебе вещи?");
}

namespace {

// "Words(action)more words": the part in parentheses is acted out between
// what is said before and after it.
void say_with_action(CHAR_DATA* player, CHAR_DATA* questor, OBJ_DATA* obj, const char* phrase)
{
    // "Прекрасно, прекрасно...(рассматривает $ov)Это стоит награды." comes out as three messages:
    // the words up to the bracket as speech, "рассматривает $ov" after the questor's name, then
    // "Это стоит награды." as speech again.
    const char* open = strchr(phrase, '(');
    const char* close = open ? strchr(open, ')') : nullptr;
    // Without a complete pair of brackets the phrase is said whole. The ")" is searched for after
    // the "(", so one standing alone does not split it.
    if (!close) {
        say_to(player, questor, obj, phrase);
        return;
    }
    const std::string before(phrase, open);
    const std::string action(open + 1, close);
    const std::string after(close + 1);
    act(player, obj, questor, TO_CHAR, POS_DEAD, "$N говорит тебе '{G%s{w'\n", before.c_str());
    act(player, obj, questor, TO_CHAR, POS_DEAD, "$N %s.\n", action.c_str());
    // A phrase that ends with the gesture, such as "Неплохо сработано.(кланяется)", leaves nothing
    // to say, and empty quotes are avoided.
    if (!after.empty())
        say_to(player, questor, obj, after.c_str());
}

} // namespace

int QUEST_STEAL_DATA::on_give(CHAR_DATA* giver, OBJ_DATA* obj, CHAR_DATA* receiver)
{
    const int step = check_questor(giver, obj, receiver);
    if (step != 1)
        return step;
    if (!obj->prototype || obj->prototype->vnum != object)
        return 0;
    // The smells are judged before the QUEST_STEALED mark: a thing from a corpse fails the quest
    // even if the player took it in person. This refusal and the next leave the object alone.
    if (obj->extra_flags & ITEM_DEATH_SMELL) {
        say_to(giver, receiver, obj, any_of(steal_from_corpse));
        spoil(this);
        return -1;
    }
    // The thing must carry the trace of a theft; getting it in some other way does not count.
    if (!(obj->extra_flags & ITEM_STEAL_SMELL)) {
        act(giver, nullptr, receiver, TO_CHAR, POS_DEAD,
            "$N говорит тебе '{GТы то?! Добыл$a это ЧЕСТНО? Смешно-с!{w'");
        spoil(this);
        return -1;
    }
    flags |= QUEST_COMPLETE;
    if (!(flags & QUEST_STEALED)) {
        say_to(giver, receiver, obj, any_of(steal_not_yours));
        destroy_object(obj);
        spoil(this);
        return -1;
    }
    // The phrases name the thing through $o and the smell of blood is read from it, so it is
    // destroyed after the pay, not before the replies as in the kill errand.
    say_with_action(giver, receiver, obj, any_of(steal_done));
    MOB_INDEX_DATA* carrier = get_mob_index(target);
    const bool bloodless = !(obj->extra_flags & ITEM_BLOOD_SMELL);
    if (bloodless)
        say_to(giver, receiver, obj, any_of(steal_bloodless));
    // If the carrier's prototype is gone, level 0 is used, which leaves the base multiplier at 1.
    pay_out(kind, giver, steal_pay(flags, carrier ? carrier->level : 0, giver->level, bloodless), 0);
    destroy_object(obj);
    return 1;
}

void QUEST_STEAL_DATA::stat(CHAR_DATA* viewer) const
{
    print_to_char(viewer,
                  "Quest Type: {WSteal  {w   Flags: {W%s{w\r\n  Time: {W%2llu{w   Questor: {W%-6d{w  Victim: "
                  "{W%-6d{w  Object: {W%d{w\r\n",
                  flag_names(this), seconds_since(start), questor, target, object);
}

// ---------------------------------------------------------------------------
// Charm: tame a mobile and bring it to bow before the questor.

bool QUEST_CHARM_DATA::save(FILE* fp) const
{
    // This kind adds no fields of its own, so read has nothing to take up; a field added here
    // needs its counterpart there.
    write_line(fp, this, "");
    return true;
}

bool QUEST_CHARM_DATA::read(FILE*)
{
    return true;
}

void QUEST_CHARM_DATA::describe(String& out) const
{
    MOB_INDEX_DATA* teller = get_mob_index(questor);
    MOB_INDEX_DATA* beast = get_mob_index(target);
    if (!teller || !beast)
        return;
    out.appendf("%s{w хотел%s бы приручить %s{w.\r\n", capitalised(proto_name(teller, 'i')).c_str(),
                verb_ending(teller->sex), proto_name(beast, 'v').c_str());
}

void QUEST_CHARM_DATA::offer(CHAR_DATA* player, CHAR_DATA* questor, int social)
{
    if (!quest_offer_allowed(player, questor, 5, 4, 3)) {
        act(player, nullptr, questor, TO_CHAR, POS_DEAD,
            "$N улыбается тебе и говорит: '{GЗаказов на рабов или питомцев не поступало.{w'");
        return;
    }
    const Range range = range_for(charm_ranges, social);
    // Worked out once, since it is the same for the whole scan.
    const int base = charm_base(player, questor);
    CHAR_DATA* beast = scan_for_target([&](CHAR_DATA* ch) {
        // Beyond the measure, a beast that is fully resistant to charm or magic is left out, as
        // are fish and plants, those worth more than 70 experience and those more than 20 levels
        // below the player.
        return quest_target_suitable(player, ch) && ch->resistance(DAM_CHARM, true, true) < 100 &&
               ch->resistance(DAM_MAGIC, true, true) < 100 && !(ch->form_flags & (FORM_FISH | FORM_PLANT)) &&
               base_experience(player, ch) <= 70 && ch->level >= player->level - 20 && other_area(ch, questor) &&
               range.holds(charm_measure(base, ch));
    });
    if (!pick_usable(player, questor, beast)) {
        act(player, nullptr, questor, TO_CHAR, POS_DEAD,
            "$N долго думает и говорит тебе '{GМне нечего предложить, приходи попозже.{w'");
        quest_offer_wait(player, false);
        return;
    }
    target = beast->prototype->vnum;
    init(player, questor);
    mark_chosen(beast);
    std::string text;
    // Mind is asked before sex: without FORM_SENTIENT the target is spoken of as an animal. A
    // sentient mobile that is not female, neuter ones included, gets the phrases for a man.
    if (!(beast->form_flags & FORM_SENTIENT))
        text = any_of(charm_beast);
    else if (beast->sex == SEX_FEMALE)
        text = any_of(charm_woman);
    else
        text = any_of(charm_man);
    text += where_text(player, beast, any_of(charm_where));
    text += " Поймай, приручи, приведи сюда и пусть поклонится мне.";
    whisper(player, questor, beast, nullptr, text);
    quest_offer_wait(player, true);
}

void QUEST_CHARM_DATA::on_look_char(CHAR_DATA* owner, CHAR_DATA* ch)
{
    if (ch && target != 0 && proto_vnum(ch) == target)
        recognize(owner, this, ch);
}

void QUEST_CHARM_DATA::on_pet_brought(CHAR_DATA* pet, CHAR_DATA* questor_mob)
{
    // The pet must still be charmed and have a master when it is presented; one that has broken
    // free does not count.
    if (!pet || !pet->valid || !pet->is_npc() || !(pet->affected_by & int64_t(AFF_CHARM)) || !pet->master)
        return;
    if (target == 0 || proto_vnum(pet) != target || !questor_mob || proto_vnum(questor_mob) != questor)
        return;
    // The master is the one who hears the answer and gets the pay. He is read from the pet before
    // it is removed, and the message and base_experience use the pet as well, so the removal comes
    // last.
    CHAR_DATA* master = pet->master;
    flags |= QUEST_COMPLETE;
    say_about(master, questor_mob, pet, any_of(charm_done));
    pay_out(kind, master, charm_pay(flags, base_experience(master, pet)), 0);
    remove_char_from_world(pet);
}

void QUEST_CHARM_DATA::stat(CHAR_DATA* viewer) const
{
    print_to_char(viewer,
                  "Quest Type: {WCharm  {w   Flags: {W%s{w\r\n  Time: {W%2llu{w   Questor: {W%-6d{w  Victim: "
                  "{W%-6d{w\r\n",
                  flag_names(this), seconds_since(start), questor, target);
}

// ---------------------------------------------------------------------------
// Necromancy: the corpse of any mobile of the prototype, killed by the
// owner; the fresher, the better paid.

bool QUEST_NECROMANCY_DATA::save(FILE* fp) const
{
    char fields[16];
    snprintf(fields, sizeof fields, " %d", rating);
    write_line(fp, this, fields);
    return true;
}

bool QUEST_NECROMANCY_DATA::read(FILE* fp)
{
    rating = read_int(fp);
    return true;
}

void QUEST_NECROMANCY_DATA::describe(String& out) const
{
    MOB_INDEX_DATA* teller = get_mob_index(questor);
    MOB_INDEX_DATA* body = get_mob_index(target);
    if (!teller || !body)
        return;
    // The questor stands in the dative as the one who needs the corpse, so no verb ending depends
    // on his sex.
    out.appendf("%s{w для обрядов нужен труп %s{w.\r\n", capitalised(proto_name(teller, 'd')).c_str(),
                proto_name(body, 'r').c_str());
}

void QUEST_NECROMANCY_DATA::offer(CHAR_DATA* player, CHAR_DATA* questor, int social)
{
    if (!quest_offer_allowed(player, questor, 5, 2, 2)) {
        act(player, nullptr, questor, TO_CHAR, POS_DEAD,
            "$N пожимает плечами и говорит: '{GПока ничего мне от тебя не надо.{w'");
        return;
    }
    // One of these forms is enough to rule a mobile out as the source of a corpse.
    constexpr int64_t no_corpse_forms =
        FORM_INSTANT_DECAY | FORM_UNDEAD | FORM_CONSTRUCT | FORM_MIST | FORM_INTANGIBLE | FORM_BLOB | FORM_PLANT;
    const Range range = range_for(experience_ranges, social);
    CHAR_DATA* body = scan_for_target([&](CHAR_DATA* ch) {
        return quest_target_suitable(player, ch) && !immune_to_arms_and_magic(ch) &&
               !(ch->form_flags & no_corpse_forms) && other_area(ch, questor) &&
               range.holds(base_experience(player, ch)) && !alignment_refuses(player, ch);
    });
    if (!pick_usable(player, questor, body)) {
        act(player, nullptr, questor, TO_CHAR, POS_DEAD,
            "$N долго думает и говорит тебе '{GНаш морг переполнен, может зайдёшь потом?{w'");
        quest_offer_wait(player, false);
        return;
    }
    // No id is kept, unlike in the kill errand: another mobile of this prototype serves as well.
    // The rating is not set here either; on_kill takes it from the mobile that was actually
    // killed.
    target = body->prototype->vnum;
    init(player, questor);
    mark_chosen(body);
    std::string text = any_of(necro_opening);
    text += where_text(player, body, any_of(necro_where));
    text += any_of(necro_freshness);
    whisper(player, questor, body, nullptr, text);
    quest_offer_wait(player, true);
}

bool QUEST_NECROMANCY_DATA::on_kill(CHAR_DATA* owner, CHAR_DATA* killer, CHAR_DATA* victim)
{
    // A kill by somebody else changes nothing, because another of the prototype will do. If the
    // owner kills several, the rating of the last one stands. The result is false even for the
    // owner's kill.
    if (victim && victim->is_npc() && target != 0 && proto_vnum(victim) == target && killer == owner) {
        rating = base_experience(owner, victim);
        flags |= QUEST_KILLED;
    }
    return false;
}

namespace {

bool corpse_of(const OBJ_DATA* obj, int vnum)
{
    // value[1] is the vnum of the dead mobile's prototype, whereas the kill errand compares its id
    // in value[2]. The zero test keeps a quest without a target from matching a corpse that has no
    // vnum.
    return obj && obj->item_type == ITEM_CORPSE_NPC && vnum != 0 && obj->value[1] == vnum;
}

} // namespace

void QUEST_NECROMANCY_DATA::on_look_obj(CHAR_DATA* owner, OBJ_DATA* obj)
{
    if (corpse_of(obj, target))
        recognize(owner, this, obj);
}

void QUEST_NECROMANCY_DATA::on_look_char(CHAR_DATA* owner, CHAR_DATA* ch)
{
    if (ch && target != 0 && proto_vnum(ch) == target)
        recognize(owner, this, ch);
}

int QUEST_NECROMANCY_DATA::on_give(CHAR_DATA* giver, OBJ_DATA* obj, CHAR_DATA* receiver)
{
    const int step = check_questor(giver, obj, receiver);
    if (step != 1)
        return step;
    if (!corpse_of(obj, target))
        return 0;
    flags |= QUEST_COMPLETE;
    // Without a kill by the owner the corpse is refused and the quest lost, though the corpse
    // itself is not destroyed.
    if (!(flags & QUEST_KILLED)) {
        say_to(giver, receiver, obj, any_of(necro_not_yours));
        spoil(this);
        return -1;
    }
    // The corpse stays in the world after the deal, and this bit is one of those find_steal_item
    // passes over.
    obj->extra_flags |= EXTRA_NOQUEST;
    say_to(giver, receiver, obj, any_of(necro_done));
    // A corpse made before the quest was asked for was not made for it.
    const int64_t staleness = obj->first_owned > 1 ? start - obj->first_owned : 0;
    // With a quest begun at 5000 and a corpse from 4400, staleness is 600: the questor remarks on
    // it and quest_reward is told. A corpse made after the start draws no remark, and a
    // first_owned of 0 or 1 counts as unknown and gives zero.
    if (staleness > 0)
        act(giver, nullptr, receiver, TO_CHAR, POS_DEAD,
            "$N принюхивается и говорит: '{GА трупик уже того... с душком...{w'");
    pay_out(kind, giver, necromancy_pay(rating, obj->timer), staleness);
    // The questor casts the spell on the corpse he received, unless ITEM_RETAIN is there already.
    if (obj->valid && !(obj->extra_flags & ITEM_RETAIN))
        CastContext(gsn_retain, receiver->level, receiver, obj, AFFECT_FROM_SPELL).invoke(0);
    // Validity is asked again because a spell may have run on the corpse in between. The new price
    // grows with the giver's level and the rating: level 40 and rating 200 make (40 + 200) * 50 =
    // 12000.
    if (obj->valid)
        obj->cost = (giver->level + rating) * 50;
    return 1;
}

void QUEST_NECROMANCY_DATA::stat(CHAR_DATA* viewer) const
{
    print_to_char(viewer,
                  "Quest Type: {WNecro  {w   Flags: {W%s{w\r\n  Time: {W%2llu{w   Questor: {W%-6d{w  Victim: "
                  "{W%-6d{w  Rating: {W%d{w\r\n",
                  flag_names(this), seconds_since(start), questor, target, rating);
}
