/*
 * Moves players into and out of guilds by two roads: a trial that strips the superclass at an
 * altar and grants one in its end room, and dreams that play out step by step while the player
 * sleeps. For a dream, the learned skill cost sets the pace, the matching table record supplies
 * the story, and repeated steps consume the text until the callback changes the class. The running
 * dream hangs off the player's pcdata, one at a time, and is freed when it completes or its
 * conditions break. Superclass markers sit in the upper 32 bits of the act word, while skills and
 * dream records carry them shifted down.
 */
#include "labirint_trial.h"

#include <cstring>

#include "act.h"
#include "act_move.h"
#include "comm.h"
#include "db.h"
#include "game.h"
#include "group.h"
#include "handlers.h"
#include "labirint.h"
#include "learning.h"
#include "mem.h"
#include "riding.h"
#include "save.h"
#include "skills.h"
#include "superclass.h"
#include "tables.h"
#include "util.h"

namespace {

// Tested by start_class_dream only; dream_start itself sets no level limit.
constexpr int GUILD_LEVEL = 40;
// Learned guild skills worth this much make the dream a sure one.
constexpr int DREAM_FULL_COST = 300;
// Below this cost no dream comes, unless riding skills lift the total to DREAM_FULL_COST.
constexpr int DREAM_LEAST_COST = 50;

// The marker is kept in place for testing against ch->act; shifted down by 32 it lines up with a
// skill's high_flags and with the superclass bits that set_char_class takes.
uint64_t class_bits_of(const SUPERCLASS_TYPE& row)
{
    return uint64_t(row.marker) >> 32;
}

bool is_riding_skill(const SKILL_ENTRY& row)
{
    return (row.flags & SKILL_CENTAUR) != 0;
}

// Sums what the learned riding skills would cost this character. Negative prices are refusal
// codes, not amounts, so they are left out rather than lowering the sum.
int learned_riding_cost(CHAR_DATA* ch)
{
    int cost = 0;
    for (int sn = 1; sn < MAX_SKILL; ++sn) {
        const SKILL_ENTRY& row = skill_table[sn];
        if (row.name && is_riding_skill(row) && ch->pcdata->learned[sn] > 0) {
            const int price = skill_price_for(ch, sn);
            if (price > 0)
                cost += price;
        }
    }
    return cost;
}

// The callback start_class_dream hands to dream_start. The record must be a valid index into
// dream_table; returning true lets dream_advance go on to the awakening.
bool dream_done(CHAR_DATA* ch, int record)
{
    const DREAM_TYPE& entry = dream_table[record];
    set_char_class(ch, entry.act_bits, entry.superclass_bits);
    return true;
}

// A connected character that still has a nanny on its descriptor does not count as playing.
bool playing(CHAR_DATA* ch)
{
    return ch->desc && !ch->desc->nanny;
}

// Checked both when a dream starts and before each counted step, so a condition lost midway ends
// the dream.
bool may_dream(CHAR_DATA* ch)
{
    return ch->position == POS_SLEEPING && ch->in_room && !ch->has_adrenaline() && !is_in_game(ch);
}

// Needs pcdata, but not a dream: deleting null does nothing. Clearing the pointer keeps later
// steps from touching freed memory.
void end_dream(CHAR_DATA* ch)
{
    delete ch->pcdata->dream;
    ch->pcdata->dream = nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// The trial

void labyrinth_trial_start(CHAR_DATA* ch, bool all)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return;
    // Without a superclass there is nothing to take, so this returns before riders, followers or
    // skills are touched.
    const SUPERCLASS_TYPE* row = get_char_class(ch);
    if (!row)
        return;
    unlink_rider(ch, true);
    stop_all_followers(ch);
    act(ch, nullptr, nullptr, TO_CHAR | TO_SELF, POS_DEAD,
        "{DКлубы чёрного дыма вырываются из Алтаря и накрывают тебя. Ты чувствуешь, как земля уходит из под ног и "
        "обнаруживаешь себя повисш$gим|им|ей|| во тьме и в пустоте. Здесь нет вообще ничего. Глаза не видят ни "
        "лучика света. Уши не слышат ни звука. Ты пытаешься кричать, но не слышишь собственного голоса, не слышишь "
        "своего дыхания. С нехорошим подозрением, ты решаешь проверить, бьётся ли твоё сердце... Ты хочешь "
        "коснуться рукой груди, и только тут обнаруживаешь, что не ощущаешь ни своих рук, ни лица, ни тела. Ты не "
        "замечаешь, как исчезает последнее чувство: уверенность, что ты есть.{x");
    const uint64_t bits = class_bits_of(*row);
    for (int sn = 1; sn < MAX_SKILL; ++sn) {
        const SKILL_ENTRY& skill = skill_table[sn];
        // Only learned skills carrying this superclass's marker are considered; ordinary skills
        // keep their values.
        if (!skill.name || !(skill.flags & SKILL_SUPERCLASS) || !(skill.high_flags & bits) ||
            ch->pcdata->learned[sn] <= 0)
            continue;
        // A skill another guild shares is given back only at the altar of all.
        const bool own = (skill.high_flags & SKILL_SUPERCLASS_MARKERS) == bits;
        // A shared skill skipped here stays learned and gives no trainings.
        if (!own && !all)
            continue;
        const int cost = skill.ratings[0] > 0 ? skill.ratings[0] : 0;
        // A row with SUPERCLASS_FULL_REFUND returns the whole cost, any other half of it rounded
        // down: a skill costing 5 gives back 5 or 2. A negative rating was already turned into 0,
        // so it cannot take trainings away.
        ch->train += (row->flags & SUPERCLASS_FULL_REFUND) ? cost : cost / 2;
        ch->pcdata->learned[sn] = 0;
    }
    ch->drop_class_affects();
    // Clears every superclass marker at once but leaves the other bits of the act word as they
    // were.
    ch->act &= ~(int64_t(SKILL_SUPERCLASS_MARKERS) << 32);
    // With no altar room the player has still lost the class and stays where he is.
    if (altar_room)
        move_char(ch, altar_room, MOVE_NO_ESCAPE_TEST, nullptr);
    // Saved last, so the file holds the refund, the forgotten skills and the cleared markers
    // together.
    save_character(ch);
}

void labyrinth_trial_check(CHAR_DATA* ch)
{
    if (!ch || ch->is_npc() || !ch->pcdata || !ch->in_room)
        return;
    for (const SUPERCLASS_TYPE& row : superclass_table) {
        // A row is passed over when its marker is already held, so coming back to the end room
        // does not grant the class or print the message again.
        if (row.trial_room != ch->in_room->vnum || (ch->act & row.marker))
            continue;
        char title[64];
        // The male form of the name is used for SEX_MALE and the second form for every other sex.
        // A name too long for the buffer is cut, as snprintf keeps the terminating zero inside it.
        snprintf(title, sizeof title, "%s", row.rus_name[ch->sex == SEX_MALE ? 0 : 1]);
        upper_first(title);
        act(ch, nullptr, nullptr, TO_CHAR | TO_SELF, POS_DEAD,
            "{CПоздравляем! Ты прош$gло|ел|ла|| Испытание Лабиринтом Истины успешно. Теперь ты получаешь звание "
            "'%s'. Ты можешь обратиться к Мастеру Гильдии, если захочешь обучиться новым умениям. Если у тебя был "
            "превышен предел, до которого можно тренировать выносливость (hp) и ману (mana) членам Гильдий, то ты "
            "только что получил$a компенсацию тренировками и квестовыми очками.{x",
            title);
        set_char_class(ch, 0, int64_t(class_bits_of(row)));
        stop_all_followers(ch);
        // A pet whose prototype belongs to the labyrinth's template area may not leave with its
        // owner; pets from elsewhere stay with him.
        if (ch->pet && ch->pet->prototype && labyrinth_area && ch->pet->prototype->area == labyrinth_area)
            abandon_pet(ch);
        save_character(ch);
        // One arrival grants at most one superclass: the first matching row ends the search.
        return;
    }
}

// ---------------------------------------------------------------------------
// Dreams

void start_class_dream(CHAR_DATA* ch, int64_t act_bits, int64_t superclass_bits)
{
    if (!ch || ch->is_npc() || !ch->pcdata || ch->level < GUILD_LEVEL)
        return;
    int cost = DREAM_FULL_COST;
    if (superclass_bits != DREAM_NO_SUPERCLASS) {
        // Nobody dreams of a class he already has, whichever of the two flag words marks it.
        if ((ch->act & act_bits) || ((uint64_t(ch->act) >> 32) & uint64_t(superclass_bits)))
            return;
        cost = learned_guild_cost(ch, uint64_t(superclass_bits));
        const int riding = (ch->act & ACT_RIDING) ? learned_riding_cost(ch) : 0;
        if (cost < DREAM_FULL_COST) {
            // Riding counts only when it completes the full cost; otherwise the pace rests on the
            // guild skills alone.
            if (cost + riding >= DREAM_FULL_COST)
                cost = DREAM_FULL_COST;
            else if (cost < DREAM_LEAST_COST)
                return;
        }
    } else if (!get_char_class(ch)) {
        // The dream that takes the guild away needs a guild to take. Its cost stays at
        // DREAM_FULL_COST, so its period is 1.
        return;
    }
    for (int record = 0; record < DREAM_COUNT; ++record) {
        const DREAM_TYPE& entry = dream_table[record];
        // Both words must match a record exactly; a pair found in no record starts nothing.
        if (entry.act_bits != act_bits || entry.superclass_bits != superclass_bits)
            continue;
        // Must come before dream_start, which refuses anyone who is not asleep.
        ch->position = POS_SLEEPING;
        dream_start(ch, entry.story, entry.final_text, 7 - cost / 50, record, dream_done);
        return;
    }
}

bool dream_start(CHAR_DATA* ch, const char* story, const char* final_text, int period, int record,
                 bool (*done)(CHAR_DATA* ch, int record))
{
    // Tested before anything is replaced, so a refused start leaves a running dream alone.
    if (!ch || !ch->pcdata || !may_dream(ch))
        return false;
    DREAM_DATA* dream = new DREAM_DATA;
    // Remembered so that dream_advance can tell when the sleeper has been moved.
    dream->room = ch->in_room;
    dream->text = story ? story : "";
    dream->final_text = final_text ? final_text : "";
    dream->period = period;
    dream->record = record;
    dream->done = done;
    end_dream(ch);
    ch->pcdata->dream = dream;
    return true;
}

void dream_advance(CHAR_DATA* ch)
{
    // This comes before the test that ends dreams, so a player without a connection keeps both his
    // dream and its count.
    if (!ch || !ch->pcdata || !ch->pcdata->dream || !playing(ch))
        return;
    DREAM_DATA* dream = ch->pcdata->dream;
    if (!may_dream(ch) || ch->in_room != dream->room) {
        end_dream(ch);
        return;
    }
    // With period 5 four steps only count and the fifth acts. A period of 1 or less acts on every
    // step.
    if (++dream->count < dream->period)
        return;
    dream->count = 0;
    if (dream->text.length()) {
        const int end = dream->text.find(';');
        // Takes the text up to the first ';' and removes it with its separator. From "a;;b" come
        // "a", then an empty piece, then "b"; the last piece has no separator and clears the text.
        const String piece = end < 0 ? dream->text : dream->text.substr(0, end);
        if (end < 0)
            dream->text.clear();
        else
            dream->text.erase(0, end + 1);
        // An empty piece prints nothing but still uses up a whole period, which makes the pause.
        if (piece.length())
            act(ch, nullptr, nullptr, TO_CHAR | TO_SELF, POS_SLEEPING, "%s", piece.c_str());
        // The ending waits one more period after the last piece: a story of 8 pieces, pauses
        // included, at period 5 ends on step 45.
        return;
    }
    // The callback must not end or replace the dream, because its final text is read afterwards.
    // If there is no callback, or it returns false, the dream is dropped and the player sleeps on.
    if (dream->done && dream->done(ch, dream->record)) {
        // Sent while the player is still asleep, hence the POS_SLEEPING minimum.
        act(ch, nullptr, nullptr, TO_CHAR | TO_SELF, POS_SLEEPING, "%s", dream->final_text);
        ch->pcdata->last_dream = current_time;
        ch->on = nullptr;
        ch->position = POS_STANDING;
        // A writable array, since do_look is given a modifiable string rather than a literal.
        char look[] = "auto";
        do_look(ch, look);
        save_character(ch);
    }
    end_dream(ch);
}

// ---------------------------------------------------------------------------
// The dream table

constinit const DREAM_TYPE dream_table[DREAM_COUNT] = {
    {0, 0x10,
     "{mСтранно... рисунки на стене кажется оживают.;"
     "{mВсадник в сияющих латах поднимает копьё и скачет тебе навстречу.;"
     "{mЗвенят трубы, над ристалищем трепещут знамёна.;;"
     "{mТы чувствуешь тяжесть меча в руке и щита на плече.;"
     "{mСтарый рыцарь касается клинком твоего плеча и что-то говорит.;"
     "{mЕго слова - клятва, которую ты когда-то уже давал.;"
     "{mЧесть, верность, защита слабых... Ты помнишь каждое слово.",
     "{wВдруг воспоминания хлынули сплошным потоком и ты проснул$gось|ся|ась||."},
    {0, 0x20,
     "{mВ темноте вспыхивает крошечная искра и начинает кружиться.;"
     "{mИскра растёт, превращается в огненный шар, в вихрь, в бурю.;"
     "{mСтихии послушно ждут твоего слова.;;"
     "{mПеред тобой раскрывается огромная книга, её страницы шелестят сами.;"
     "{mЗнаки на страницах тебе знакомы, ты читаешь их без труда.;"
     "{mСедой колдун в звёздной мантии кивает тебе, как старому ученику.;"
     "{mИ ты произносишь слово, от которого дрожит сама земля.",
     "{wТы вспомнил$a всё и от радости проснул$gось|ся|ась||."},
    {0, 0x40,
     "{mНочь. Крыши спящего города тянутся до самого горизонта.;"
     "{mТы бесшумно бежишь по черепице, не задевая ни одной.;"
     "{mВнизу проходит стража и не замечает твоей тени.;;"
     "{mВ руке сам собой появляется метательный нож.;"
     "{mУчитель в чёрном беззвучно смеётся: ты опять забыл$a дышать.;"
     "{mТы исчезаешь в дыму и появляешься у него за спиной.",
     "{wСтоп! Но ведь и я был$a когда-то Ниндзей!"},
    {0, 0x8,
     "{mТёплый золотой свет льётся с высоты храмового купола.;"
     "{mЛюди с надеждой тянут к тебе руки, и раны их затягиваются.;"
     "{mНа пороге храма клубится тьма, и ты выходишь ей навстречу.;;"
     "{mТвой щит сияет, твой голос произносит слова молитвы.;"
     "{mТьма отступает, шипя, и рассеивается без следа.;"
     "{mКто-то рядом шепчет: паладин вернулся.",
     "{wОй, да это же сон! От неожиданности ты просыпаешься, чувствуя, что всё вспомнил$a."},
    {0, 0x4,
     "{mХолодный туман стелется между старыми надгробиями.;"
     "{mЗемля шевелится, и из неё поднимаются бледные руки.;"
     "{mМёртвые смотрят на тебя пустыми глазницами и ждут приказа.;;"
     "{mТы слышишь их шёпот, и он тебя не пугает.;"
     "{mВ склепе горит чёрная свеча, на столе лежит раскрытый гримуар.;"
     "{mТвоим почерком на полях написано: не забудь.",
     "{wНо я ведь вроде уже ложил$gось|ся|ась|| спать? О! Я вспомнил$a!!"},
    {0, 0x100,
     "{mНад лесом встаёт огромная полная луна.;"
     "{mЗапахи ночного леса становятся резкими и ясными.;"
     "{mГде-то далеко воет стая, и ты узнаёшь её голос.;;"
     "{mТвои руки покрываются шерстью, пальцы становятся когтями.;"
     "{mТы бежишь сквозь чащу быстрее ветра, и тебе легко.;"
     "{mВожак стаи встречает тебя на поляне как своего.",
     "{wВедь я - из рода оборотней. Хороший был сон, но пора вставать."},
    {0, 0x80,
     "{mТы стоишь посреди древней рощи, и деревья говорят с тобой.;"
     "{mКорни под ногами медленно шевелятся, трава тянется к рукам.;"
     "{mИз-за дуба выглядывает крошечный фей с венком из листьев.;;"
     "{mОн строго смотрит на тебя и спрашивает, где ты пропадал$a.;"
     "{mТы сажаешь семечко, и оно тут же становится молодым деревцем.;"
     "{mФей довольно кивает: наконец-то.",
     "{wВедь я - друид, а тот фей - мой Мастер Гильдии!"},
    {0, DREAM_NO_SUPERCLASS,
     "{mТы стоишь на широкой арене, и толпа скандирует твоё имя.;"
     "{mНи заклинаний, ни тайных умений - только сила и ловкость.;"
     "{mСоперник за соперником падают на песок.;;"
     "{mТы поднимаешь над головой огромную гирю и смеёшься.;"
     "{mЗачем тебе были все эти гильдии и их секреты?",
     "{wИбо имя мне... Качок!"},
};
