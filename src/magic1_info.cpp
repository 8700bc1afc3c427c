// Bodies of the spells that tell the caster something: detect poison, know
// alignment and locate object; and ventriloquate, which makes another
// seem to speak.
#include <string>

#include "act.h"
#include "arguments.h"
#include "censor.h"
#include "comm.h"
#include "find.h"
#include "info_spells.h"
#include "magic.h"
#include "mem.h"
#include "names.h"
#include "penalty.h"
#include "random.h"
#include "resist.h"
#include "spell_classes.h"
#include "spells.h"
#include "tables.h"
#include "util.h"
#include "visibility.h"

namespace {

// Answers a caster's questions about poison, alignment and the whereabouts of objects, and lets
// him put words in another's mouth. The perform methods do the casting, while the helpers choose
// texts and decide what may be revealed. Locate object filters the global object list and asks
// locate_line about each survivor, so its secrecy rules are split between the loop and that
// helper. Ventriloquate cuts the words from the cast argument, has them approved, and then gives
// each awake bystander a version that depends on his own saving throw.
void tell_caster(CHAR_DATA* caster, CHAR_DATA* victim, const char* text)
{
    act(caster, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "%s", text);
}

// The bounds are strict and tested from good to evil, so a value on a bound falls into the band
// below: 100 is still neutral, while -100 already reads as a liar and -700 as evil itself.
const char* alignment_text(int alignment)
{
    if (alignment > 700)
        return "$N - воплощение добра.";
    if (alignment > 350)
        return "$N чест$Gно|ен|на|| и справедлив$A.";
    if (alignment > 100)
        return "$N часто совершает добрые поступки.";
    if (alignment > -100)
        return "$N не имеет чётких принципов и убеждений.";
    if (alignment > -350)
        return "$N лжёт даже своим друзьям.";
    if (alignment > -700)
        return "$N - безжалостн$Gый|ый|ая|| убийца.";
    return "$N - воплощение самого зла!";
}

// Trust from which a caster gets the fixed result limit and sees room numbers.
constexpr int LOCATE_IMMORTAL_TRUST = 102;
constexpr int LOCATE_IMMORTAL_RESULTS = 200;
// Either bit hides an object. The widening to 64 bits must come before the shift, because shifting
// a 32-bit int by 32 is undefined.
constexpr int64_t LOCATE_HIDDEN_OBJECTS = ITEM_NOLOCATE | (int64_t(0x100) << 32);
// One matching bit is enough to keep everything in the room out of the results.
constexpr int64_t LOCATE_CLOSED_ROOMS = 0x8da00;
constexpr int64_t LOCATE_CLOSED_AREA = 0x80; // seen only from inside

// The character holding the object's outermost container; null when it
// lies on the ground.
CHAR_DATA* outer_carrier(OBJ_DATA* obj)
{
    return obj->outermost()->carried_by;
}

// Uses the carrier's room for a carried container and the container's own room otherwise. The
// result can be null, which locate_line checks first.
ROOM_INDEX_DATA* outer_room(OBJ_DATA* obj)
{
    OBJ_DATA* outer = obj->outermost();
    return outer->carried_by ? outer->carried_by->in_room : outer->in_room;
}

// An NPC always counts. A player needs a connection whose nanny is unset, so what a disconnected
// player carries is not reported.
bool playing(CHAR_DATA* ch)
{
    return ch->is_npc() || (ch->desc && !ch->desc->nanny);
}

// One line about where the object is; "" when the caster may not learn it.
std::string locate_line(CHAR_DATA* caster, OBJ_DATA* obj)
{
    OBJ_DATA* outer = obj->outermost();
    ROOM_INDEX_DATA* room = outer_room(obj);
    // Both the object and its outermost container must be visible: a visible ring inside an unseen
    // bag stays secret.
    if (!room || !can_see_obj(caster, obj) || !can_see_obj(caster, outer))
        return {};
    if (room->room_flags & LOCATE_CLOSED_ROOMS)
        return {};
    // The exemption is for the caster's own room; another room of the same closed area is still
    // refused.
    if (room != caster->in_room && room->area && (room->area->flags & LOCATE_CLOSED_AREA))
        return {};

    char object_name[GRAM_TEXT_SIZE];
    object_name_for(object_name, obj, "1", true);
    // A carrier the caster cannot see suppresses the whole line, since even a line without the
    // name would give away that someone holds the object.
    if (CHAR_DATA* carrier = outer_carrier(obj)) {
        if (!playing(carrier) || !can_see_char(caster, carrier))
            return {};
        char carrier_name[GRAM_TEXT_SIZE];
        carrier->name_for(carrier_name, caster, '1');
        return std::string("{w") + object_name + "{w - у " + carrier_name + "{x\r\n";
    }
    std::string line = std::string("{w") + object_name + "{w - в месте с названием '" + room->name + "'{x";
    // The room number is added for ground objects; the carrier branch has already returned without
    // it.
    if (caster->trust >= LOCATE_IMMORTAL_TRUST)
        line += " [Room " + std::to_string(room->vnum) + "]";
    return line + "\r\n";
}

// Must keep exactly eight entries, because ventriloquate indexes it with three random bits, 0 to
// 7.
const char* const LOVING_PHRASES[] = {
    "Жизнь прекрасна!",
    "Всё что нам нужно - это любовь!",
    "Миру - мир!",
    "Давайте жить дружно?!",
    "Пьянству - бой!",
    "Я люблю этот Мир...",
    "Я всех вас просто обожаю!",
    "Пойдём в кабак, хлебнём свежего эля?",
};

// What follows the target's name in the argument.
std::string spoken_text(const std::string& argument)
{
    // The split takes a writable pointer, so it works on a copy and the cast argument stays as it
    // was.
    std::string words = argument;
    char name[256];
    const char* rest = split_first_word(words.data(), name);
    // The returned string is built before the local copy is destroyed, so the caller never holds a
    // pointer into it.
    return rest ? rest : "";
}

} // namespace

// Returns true when the words may be spoken. Every refusal is explained to the caster, even when
// the obstacle lies with the victim, and the first failed test ends the check.
bool words_may_be_put_in_mouth(CHAR_DATA* caster, CHAR_DATA* victim, const char* text)
{
    // Words put in another's mouth pass what the caster's own would.
    if (get_censor().check_text(caster, text, CENSOR_NO_PENALTY)) {
        write_to_char("Фразу не одобрила магическая цензура.\r\n", caster);
        return false;
    }
    if (has_penalty(caster, PENALTY_NOSAY)) {
        write_to_char("Тебе запретили разговаривать, и с чужой помощью тоже.\r\n", caster);
        return false;
    }
    // Without this test a silenced character could still be heard through a friend's spell. If
    // caster and victim are the same, the previous test has already answered.
    if (has_penalty(victim, PENALTY_NOSAY)) {
        write_to_char("Твоей жертве запрещено разговаривать.\r\n", caster);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Detect poison

constinit const Class_spell_detect_poison Class_spell_detect_poison::object{};

void Class_spell_detect_poison::perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA* obj, int,
                                        ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster)
        return;
    if (!obj) {
        write_to_char("Что проверить на наличие яда?\r\n", caster);
        return;
    }
    // The poison mark is read from value[3], and only for these three types is that slot taken to
    // mean poison.
    if (obj->item_type != ITEM_DRINK_CON && obj->item_type != ITEM_FOOD && obj->item_type != ITEM_FOUNTAIN) {
        write_to_char("Это не годится для еды или питья.\r\n", caster);
        return;
    }
    // An empty container is answered before value[3] is read, so a mark left from its last
    // contents is not reported as poison.
    if (obj->item_type == ITEM_DRINK_CON && obj->value[1] <= 0) {
        write_to_char("Ты ничего не чувствуешь.\r\n", caster);
        return;
    }
    write_to_char(obj->value[3] ? "Ты чувствуешь яд. Отравлено!\r\n" : "Вроде бы яда тут нет.\r\n", caster);
}

// ---------------------------------------------------------------------------
// Know alignment

constinit const Class_spell_know_alignment Class_spell_know_alignment::object{};

// Gives the absolute band first and then a comparison with the caster. A victim at 200 seen by a
// caster at 300 is called a frequent doer of good, then more evil than the caster. Casting on
// oneself stops after the band.
void Class_spell_know_alignment::perform(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int,
                                         ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !victim)
        return;
    tell_caster(caster, victim, alignment_text(victim->alignment));
    if (victim == caster)
        return;
    if (victim->alignment > caster->alignment)
        tell_caster(caster, victim, "$N добрее тебя.");
    else if (victim->alignment < caster->alignment)
        tell_caster(caster, victim, "$N злее тебя.");
    else
        tell_caster(caster, victim, "$N так$Gое|ой|ая|| же, как ты.");
}

// ---------------------------------------------------------------------------
// Locate object

bool Class_spell_locate_object::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                         int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // Text made of spaces alone counts as empty. It is refused before the base precheck runs, even
    // when there is no caster to tell.
    if (cast.text.find_first_not_of(' ') == std::string::npos) {
        if (caster)
            write_to_char("Найти что?\r\n", caster);
        return false;
    }
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}

void Class_spell_locate_object::perform(int, int level, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int,
                                        ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster)
        return;
    // Leading spaces are dropped so they do not become part of the keyword; the blank test is
    // repeated so that perform does not depend on precheck.
    const size_t start = cast.text.find_first_not_of(' ');
    const std::string wanted = start == std::string::npos ? "" : cast.text.substr(start);
    if (wanted.empty()) {
        write_to_char("Найти что?\r\n", caster);
        return;
    }
    // An ordinary caster at spell level 30 gets at most 60 lines. At level 0 the limit is 0, the
    // loop never starts and the caster is told nothing was found.
    const int most = caster->trust >= LOCATE_IMMORTAL_TRUST ? LOCATE_IMMORTAL_RESULTS : 2 * level;
    std::string found;
    int count = 0;
    for (OBJ_DATA* obj = object_list; obj && count < most; obj = obj->next) {
        // Cheap tests come first and the null name test must precede the keyword match. The roll
        // comes last, so it is made just for matching objects: at level 30 each has about a 60
        // percent chance, and from level 50 the roll no longer excludes anything. Object level is
        // compared with the caster's level, not the spell's.
        if (!obj->valid || obj->level > caster->level || (obj->extra_flags & LOCATE_HIDDEN_OBJECTS) ||
            obj->unlisted_in_room() || !obj->name || !name_matches_keywords(wanted.c_str(), obj->name) || random_percent() > 2 * level)
            continue;
        const std::string line = locate_line(caster, obj);
        // An object that may not be revealed does not use up a place in the limit.
        if (line.empty())
            continue;
        found += line;
        ++count;
    }
    if (found.empty())
        write_to_char("Hичего не найдено ни на небе, ни на земле.\r\n", caster);
    else
        write_paged_to_char(found.c_str(), caster);
}

// ---------------------------------------------------------------------------
// Ventriloquate

void Class_spell_ventriloquate::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                        int source, ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !victim)
        return;
    // A victim below resting position fails before resistance is tried, and both cases give the
    // same text, so the caster cannot tell which it was.
    if (victim->position < POS_RESTING || check_mresist(caster, victim, skill)) {
        write_to_char("У тебя ничего не получилось.\r\n", caster);
        return;
    }
    std::string text = spoken_text(cast.text);
    if (!words_may_be_put_in_mouth(caster, victim, text.c_str()))
        return;
    // Done after the approval, so the caster's words are checked as he typed them. With no words
    // given, a stock phrase takes their place.
    text = text.empty() ? LOVING_PHRASES[random_bits(3)] : literal_dollars(text.c_str());

    // The text is only ever an argument ($t), never part of a format.
    if (victim->in_room) {
        for (CHAR_DATA* listener = victim->in_room->people; listener; listener = listener->next_in_room) {
            // Victim and caster get their own versions after the loop, so they are skipped here.
            if (listener == victim || listener == caster || listener->position < POS_RESTING)
                continue;
            // The roll is made per listener, so in one room some may believe the victim spoke
            // while others notice the compulsion.
            const bool believes = !skill_saving_throw(level, caster, listener, skill, source);
            act_output(listener, caster, victim, nullptr, nullptr, text.c_str(), nullptr,
                       believes ? "$N произносит '{G$t{w'" : "Кто-то заставляет $C4 произнести '{G$t{w'", 0);
        }
    }
    // A caster who willingly targets himself gets the pretence text and stops here. If it was not
    // his own will, he falls through and is told, like any victim, that someone is forcing him.
    if (victim == caster && is_own_will(source)) {
        act_output(caster, caster, caster, nullptr, nullptr, text.c_str(), nullptr,
                   "Ты делаешь вид, что кто-то заставляет тебя произнести '{G$t{w'\r\n"
                   "Ты чувствуешь себя очень хитр$gым|ым|ой|ыми|.",
                   0);
        return;
    }
    act_output(victim, caster, victim, nullptr, nullptr, text.c_str(), nullptr,
               "Кто-то заставляет тебя произнести '{G$t{w'", 0);
    // Prevents a second message when caster and victim are the same character.
    if (caster != victim)
        act_output(caster, caster, victim, nullptr, nullptr, text.c_str(), nullptr,
                   "Ты заставляешь $C4 произнести '{G$t{w'", 0);
}
