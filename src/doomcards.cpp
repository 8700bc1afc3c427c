// Doom cards.
#include "doomcards.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "act.h"
#include "comm.h"
#include "db.h"
#include "game.h"
#include "grammar.h"
#include "handlers.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "script_value.h"
#include "strutil.h"
#include "util.h"
#include "visibility.h"
#include "wiznet.h"

// Runs a card-collecting quest around a fortune-teller whose state lives in expiring script
// variables on the character. doom_start stores a deck as a string of rune letters; doom_get
// removes one letter, picks five object prototypes and writes hints about them into an extra
// description on the board. doom_enchant takes the five objects, clears the request and hands over
// a card named after the rune, and doom_prize exchanges one card of each rune for a larger reward.
// The steps must come in that order, since each refuses to run until the variables or objects left
// by the earlier one are there.
const DoomRune doom_runes[DOOM_RUNES] = {
    {'a', "fehu", "феху"},       {'b', "uruz", "уруз"},       {'c', "thurisaz", "турисаз"},
    {'d', "ansuz", "ансуз"},     {'e', "raidho", "райдо"},    {'f', "kenaz", "кеназ"},
    {'g', "gebo", "гебо"},       {'h', "wunjo", "вунжо"},     {'i', "hagalaz", "хагалаз"},
    {'j', "nauthiz", "наутиз"},  {'k', "isa", "иса"},         {'l', "jera", "жера"},
    {'m', "eihwaz", "эйваз"},    {'n', "perthiro", "пертиро"}, {'o', "algiz", "алгиз"},
    {'p', "sowilo", "совило"},   {'q', "tiwaz", "тиваз"},     {'r', "berkano", "беркано"},
    {'s', "ehwaz", "эхваз"},     {'t', "mannaz", "манназ"},   {'u', "laguz", "лагуз"},
    {'v', "ingwaz", "ингваз"},   {'w', "dagaz", "дагаз"},     {'x', "othala", "отала"},
};

namespace {

// Each letter must have a row in doom_runes, because doom_get turns the drawn letter into a rune
// through that table.
constexpr const char* FULL_DECK = "abcdefghijklmnopqrstuvwx";
// Holds the letters not yet drawn, or "1" once the last one is gone. While it exists in either
// form, doom_start gives no new deck.
constexpr const char* VAR_CARDS = "doom_cards";
// Holds the rune keyword and five vnums separated by blanks, for example "uruz 11 12 13 14 15".
// doom_get writes this form and doom_enchant parses it, so both must change together.
constexpr const char* VAR_REQUEST = "doom_request";
constexpr const char* VAR_REQUEST_TIME = "doom_request_time";

// The masks of objects, their home mobiles and areas that are never asked
// for: the second flag word in the high half.
constexpr int64_t DOOM_OBJ_EXCLUDED = (int64_t(0x444590) << 32) | 0x8211a080;
constexpr int64_t DOOM_MOB_ACT_EXCLUDED = (int64_t(0x100000) << 32) | 0x2c000700;
constexpr int64_t DOOM_MOB_SPECIAL_EXCLUDED = 0x800000c;
constexpr int64_t DOOM_AREA_EXCLUDED = 0x80002c0;
constexpr int64_t DOOM_AREA_LEVEL_BOUND = 0x40;
constexpr int ITEM_MONEY_TYPE = 20;
constexpr int ITEM_PC_CORPSE_TYPE = 23;
constexpr int DOOM_MAX_WEIGHT = 2000;

// Gives null for a letter outside the table; doom_get then falls back to the first rune.
const DoomRune* doom_rune_by_letter(char letter)
{
    for (const DoomRune& rune : doom_runes)
        if (rune.letter == letter)
            return &rune;
    return nullptr;
}

// The match is exact, letter case included. doom_enchant relies on the null result to reject a
// stored request whose first word is no rune.
const DoomRune* doom_rune_by_keyword(const char* keyword)
{
    for (const DoomRune& rune : doom_runes)
        if (!strcmp(rune.keyword, keyword))
            return &rune;
    return nullptr;
}

bool doom_has_var(CHAR_DATA* ch, const char* name, int type) { return ch->vars.Find(name, type) >= 0; }

std::string doom_string_var(CHAR_DATA* ch, const char* name) { return ch->vars.Get(name, SVT_STRING).GetString(); }

void doom_teller_says(CHAR_DATA* ch, CHAR_DATA* teller, const char* text)
{
    act(ch, nullptr, teller, TO_CHAR, POS_DEAD, "$C1 говорит тебе '{G%s{w'", text);
}

// Common gate of the quest commands: checks the room, then fighting, then that the teller is
// present and visible. On failure the player has already been told why, so callers just return
// false on null.
CHAR_DATA* doom_find_teller(CHAR_DATA* ch)
{
    if (!ch->in_room || ch->in_room->vnum != DOOM_TELLER_ROOM) {
        write_to_char("Для начала найди гадалку.\r\n", ch);
        return nullptr;
    }
    if (ch->fighting) {
        write_to_char("Подерись и уж потом обращайся к гадалке.\r\n", ch);
        return nullptr;
    }
    for (CHAR_DATA* mob = ch->in_room->people; mob; mob = mob->next_in_room)
        if (mob->is_npc() && mob->prototype && mob->prototype->vnum == DOOM_TELLER_MOB) {
            if (can_see_char(ch, mob))
                return mob;
            // Only the first teller in the room counts; if that one can't be seen, the search ends
            // with the same message as for an absent teller.
            break;
        }
    write_to_char("Ты не видишь гадалку рядом.\r\n", ch);
    return nullptr;
}

// A null text is treated as empty, so callers may pass optional names straight from a prototype.
std::string doom_declined(const char* text, char case_letter)
{
    char out[GRAM_TEXT_SIZE];
    gram_string(out, text ? text : "", case_letter);
    return out;
}

std::string doom_reflowed(const char* text)
{
    std::string out = format_text(text ? text : "");
    // The trailing line breaks go because the hint templates add their own full stop or line break
    // after the text.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// A live character of the area, drawn uniformly; null when none.
CHAR_DATA* doom_random_char(AREA_DATA* area)
{
    // There is no test for mobiles, so a player standing in the area can be drawn as well.
    std::vector<CHAR_DATA*> found;
    for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
        if (ch->valid && ch->in_room && ch->in_room->area && ch->in_room->area->source == area)
            found.push_back(ch);
    if (found.empty())
        return nullptr;
    return found[size_t(number_range(0, int(found.size()) - 1))];
}

// A copy of the object carried by a mobile of its home prototype that
// stands in the home area (or a copy of it) and no game holds.
OBJ_DATA* doom_live_copy(OBJ_INDEX_DATA* proto)
{
    MOB_INDEX_DATA* home = proto->maker;
    for (OBJ_DATA* obj = object_list; obj; obj = obj->next) {
        if (!obj->valid || obj->prototype != proto)
            continue;
        // The carrier is asked for through top_carrier rather than read from the object, and
        // doom_hint calls it again on the returned copy. The checks below guarantee that this
        // carrier is non-null and stands in a room.
        CHAR_DATA* carrier = obj->top_carrier();
        if (!carrier || !carrier->is_npc() || carrier->prototype != home || !carrier->in_room)
            continue;
        AREA_DATA* area = carrier->in_room->area;
        if (!area || (area != home->area && area->source != home->area))
            continue;
        if (GameManager::instance().game_of_char(carrier))
            continue;
        return obj;
    }
    return nullptr;
}

// Whether the blank-separated keywords hold the word, letter case aside.
bool doom_keyword_has(const char* keywords, const char* word)
{
    // Whole words are compared, so "_ann_" isn't found inside "_joann_". Runs of blanks are
    // skipped, and null keywords hold nothing.
    const size_t length = strlen(word);
    for (const char* p = keywords ? keywords : ""; *p;) {
        while (*p == ' ')
            ++p;
        const char* end = p;
        while (*end && *end != ' ')
            ++end;
        if (size_t(end - p) == length && !compare_names(std::string(p, length).c_str(), word))
            return true;
        p = end;
    }
    return false;
}

// Works on a list collected beforehand, so that no walk over the carried objects is under way
// while they are destroyed.
void doom_destroy_cards(std::vector<OBJ_DATA*>& cards)
{
    for (OBJ_DATA* card : cards)
        destroy_object(card);
}

} // namespace

// Decides whether the teller may ask this character for the object. A prototype that passes has a
// non-null maker and area, which doom_hint and doom_live_copy depend on when called from doom_get.
bool doom_candidate(OBJ_INDEX_DATA* proto, CHAR_DATA* ch)
{
    if (!proto || (proto->extra_flags & DOOM_OBJ_EXCLUDED))
        return false;
    if (proto->item_type == ITEM_MONEY_TYPE || proto->item_type == ITEM_PC_CORPSE_TYPE)
        return false;
    // The object must have a limit of exactly -1, be takeable and weigh less than DOOM_MAX_WEIGHT;
    // a weight of exactly 2000 is already too much.
    if (proto->limit != -1 || !(proto->wear_flags & ITEM_TAKE) || proto->weight >= DOOM_MAX_WEIGHT)
        return false;
    MOB_INDEX_DATA* home = proto->maker;
    // The home mobile may be at most nine levels above the character: at level 40 a level 49
    // mobile passes and a level 50 one doesn't.
    if (!home || home->level > ch->level + 9)
        return false;
    if ((home->act & DOOM_MOB_ACT_EXCLUDED) || (home->special_flags & DOOM_MOB_SPECIAL_EXCLUDED))
        return false;
    if (GameManager::instance().game_of_mob_index(home))
        return false;
    AREA_DATA* area = proto->area;
    if (!area || (area->flags & DOOM_AREA_EXCLUDED))
        return false;
    if ((area->flags & DOOM_AREA_LEVEL_BOUND) && (ch->level < area->min_level || ch->level > area->max_level))
        return false;
    return true;
}

// Gives request k (0 to 4) its own slice of the n candidates, as inclusive indexes. With n = 11
// the slices are 0-2, 2-4, 4-6, 6-8 and 8-10. Neighbours share an edge, so one prototype can be
// asked for twice; with n = 1 every slice is 0-0. The value n must be at least 1, which doom_get
// ensures by refusing an empty list.
void doom_draw_range(int k, int n, int* low, int* high)
{
    *low = k * (n - 1) / 5;
    *high = (k + 1) * (n - 1) / 5;
}

// Builds the declined object name followed by one clue. A negative forced_kind means a random
// kind; otherwise the given kind is used, subject to the same fallbacks.
std::string doom_hint(OBJ_INDEX_DATA* proto, int forced_kind)
{
    MOB_INDEX_DATA* home = proto->maker;
    std::string out = doom_declined(proto->short_descr, '1') + ", ";
    const bool described = home && home->description.c_str()[0];
    // Kind 0 quotes the owner's description, so it is left out of the draw when there is none. The
    // test after this line covers a forced 0, turning it into kind 1.
    int kind = forced_kind >= 0 ? forced_kind : number_range(described ? 0 : 1, 5);
    if (kind == 0 && !described)
        kind = 1;
    // Kinds 4 and 5 describe the room of a real copy, so without one they become kind 3, which
    // needs only the prototype. This must be settled before the switch, where copy is used
    // unchecked.
    OBJ_DATA* copy = (kind == 4 || kind == 5) ? doom_live_copy(proto) : nullptr;
    if ((kind == 4 || kind == 5) && !copy)
        kind = 3;
    AREA_DATA* area = home ? home->area : proto->area;
    // This runs after the change from kind 0 to 1, so a forced 0 without a description can still
    // end up as 3 when the area has nobody in it.
    CHAR_DATA* near = kind == 1 ? doom_random_char(area) : nullptr;
    // Nobody to be seen near: the owner is named instead.
    if (kind == 1 && !near)
        kind = 3;
    char text[GRAM_TEXT_SIZE * 2];
    switch (kind) {
    case 0:
        snprintf(text, sizeof text, "об обладателе вещи известно:\r\n%s\r\n",
                 doom_reflowed(home->description.c_str()).c_str());
        break;
    case 1:
        snprintf(text, sizeof text, "неподалёку я видела {Y%s{x.\r\n", doom_declined(near->short_descr, '4').c_str());
        break;
    case 2: {
        std::string about;
        // The area's own location text is preferred, and its declined name stands in when that
        // text is missing or empty.
        if (area && area->location_text && area->location_text[0])
            about = area->location_text;
        else if (area)
            about = doom_declined(area->rus_name, '1');
        snprintf(text, sizeof text, "об области известно: %s.\r\n", doom_reflowed(about.c_str()).c_str());
        break;
    }
    case 4:
    case 5: {
        ROOM_INDEX_DATA* room = copy->top_carrier()->in_room;
        if (kind == 4)
            snprintf(text, sizeof text, "вещь находится в месте с названием '%s'.\r\n", room->name ? room->name : "");
        else
            snprintf(text, sizeof text, "о месте нахождения известно: %s.\r\n",
                     doom_reflowed(room->description.c_str()).c_str());
        break;
    }
    default:
        snprintf(text, sizeof text, "обладатель этой вещицы - {Y%s{x.\r\n",
                 home ? doom_declined(home->short_descr, '1').c_str() : "");
        break;
    }
    return out + text;
}

void doom_reward(CHAR_DATA* ch, int qp, int gold)
{
    // A non-zero pk_status multiplies both amounts before they are shown, paid and logged: with
    // status 2, 40 points and 300 gold become 80 and 600. Zero leaves them as they are instead of
    // wiping out the reward.
    if (ch->pcdata && ch->pcdata->pk_status != 0) {
        qp *= ch->pcdata->pk_status;
        gold *= ch->pcdata->pk_status;
    }
    print_to_char(ch, "Ты получаешь в награду {Y%d{x %s и {Y%d{x %s.\r\n", qp,
                  plural_form(qp, "квестовое очко", "квестовых очка", "квестовых очков"), gold,
                  plural_form(gold, "золотой", "золотых", "золотых"));
    // Quest points need pcdata and are skipped without it, while gold is added to any character.
    if (ch->pcdata)
        ch->pcdata->quest_points += qp;
    ch->gold += gold;
    log("DOOMCARDS: %s get %d QP", ch->name, qp);
    wiznet_printf(ch, nullptr, WIZ_QUESTS, 0, 0, "[DOOMCARD QUEST] %s get %d qp, %d gold", ch->name, qp, gold);
}

// Only prints the subcommand names; the work is done by the doom_ functions below, which return
// true when the step went through and false when it was refused.
bool do_doomcards(CHAR_DATA* ch, char*)
{
    write_to_char("Допустимые команды: {C{Estart, get, enchant, prize{E{Pначать, взять, заколдовать, награда{P{x.\r\n",
                  ch);
    return false;
}

bool doom_start(CHAR_DATA* ch, char*)
{
    CHAR_DATA* teller = doom_find_teller(ch);
    if (!teller)
        return false;
    if (ch->level < 40) {
        doom_teller_says(ch, teller, "Подрасти немного, потом снова приходи");
        return false;
    }
    // An existing variable blocks a new deck whether cards remain or not; its value only selects
    // the reply.
    if (doom_has_var(ch, VAR_CARDS, SVT_STRING)) {
        doom_teller_says(ch, teller,
                    doom_string_var(ch, VAR_CARDS) == "1" ? "У меня для тебя всего одна колода"
                                                     : "Но ты ещё не окончил нашу последнюю игру");
        return false;
    }
    ch->vars.SetWithExpiry(VAR_CARDS, current_time + DOOM_DECK_LIFE, ScriptValue(FULL_DECK));
    act(teller, nullptr, nullptr, TO_ROOM, POS_RESTING, "$ci достаёт новую колоду карт.");
    return true;
}

bool doom_get(CHAR_DATA* ch, char*)
{
    CHAR_DATA* teller = doom_find_teller(ch);
    if (!teller)
        return false;
    // One request at a time: a second draw would overwrite the stored vnums and use up another
    // letter.
    if (doom_has_var(ch, VAR_REQUEST, SVT_STRING)) {
        doom_teller_says(ch, teller, "Но я тебе уже дал$A задание");
        return false;
    }
    if (!doom_has_var(ch, VAR_CARDS, SVT_STRING)) {
        doom_teller_says(ch, teller, "Но ты не начинал игру");
        return false;
    }
    std::string deck = doom_string_var(ch, VAR_CARDS);
    if (deck == "1" || deck.empty()) {
        doom_teller_says(ch, teller, "У меня кончилась колода, приходи позже");
        return false;
    }
    OBJ_DATA* board = nullptr;
    for (OBJ_DATA* obj = ch->in_room->contents; obj && !board; obj = obj->next_content)
        if (obj->prototype && obj->prototype->vnum == DOOM_BOARD_OBJ)
            board = obj;
    // The board is checked before a letter is drawn, so a missing board doesn't cost the player a
    // card.
    if (!board) {
        doom_teller_says(ch, teller, "Не могу найти свою доску...");
        return false;
    }
    std::vector<OBJ_INDEX_DATA*> candidates;
    // Both loops test the cap, so the walk ends as soon as the list is full. Candidates stay in
    // bucket order, and the five slices are cut from that order.
    for (int bucket = 0; bucket < INDEX_HASH_SIZE && int(candidates.size()) < DOOM_MAX_CANDIDATES; ++bucket)
        for (OBJ_INDEX_DATA* proto = obj_index_bucket(bucket);
             proto && int(candidates.size()) < DOOM_MAX_CANDIDATES; proto = proto->next)
            if (doom_candidate(proto, ch))
                candidates.push_back(proto);
    // Nothing to ask for: the deck stays as it is.
    if (candidates.empty()) {
        doom_teller_says(ch, teller, "Сегодня мне нечего тебе загадать");
        return false;
    }

    // Drawing index 1 from "acd" yields 'c' and leaves "ad". Drawing the last letter would leave
    // an empty string, so "1" is stored to mark the deck as used up.
    const size_t at = size_t(number_range(0, int(deck.size()) - 1));
    const DoomRune* rune = doom_rune_by_letter(deck[at]);
    deck.erase(at, 1);
    if (deck.empty())
        deck = "1";
    // Each draw rewrites the variable and so starts the deck's lifetime anew from now.
    ch->vars.SetWithExpiry(VAR_CARDS, current_time + DOOM_DECK_LIFE, ScriptValue(deck.c_str()));
    if (!rune)
        rune = &doom_runes[0];
    doom_teller_says(ch, teller, "Для руны мне понадобятся... Хотя я лучше всё запишу");

    std::string list = std::string("Для руны ") + rune->russian + " мне понадобятся:\r\n";
    // The board text gets the Russian rune name and the hints, while the request keeps the keyword
    // and bare vnums for doom_enchant to check against.
    std::string request = rune->keyword;
    const int n = int(candidates.size());
    for (int k = 0; k < 5; ++k) {
        int low, high;
        doom_draw_range(k, n, &low, &high);
        OBJ_INDEX_DATA* proto = candidates[size_t(number_range(low, high))];
        char head[16];
        snprintf(head, sizeof head, "\r\n%d) ", k + 1);
        list += head;
        list += doom_hint(proto);
        request += " " + std::to_string(proto->vnum);
    }
    ch->vars.SetWithExpiry(VAR_REQUEST, current_time + DOOM_REQUEST_LIFE, ScriptValue(request.c_str()));
    ch->vars.SetWithExpiry(VAR_REQUEST_TIME, current_time + DOOM_REQUEST_LIFE, ScriptValue((long long)current_time));
    act(teller, nullptr, nullptr, TO_ROOM, POS_RESTING, "$ci что-то пишет на доске.");

    // The name is wrapped in underscores to make a keyword that marks this player's entry on the
    // shared board. A later request finds that entry and replaces its text instead of adding
    // another.
    const std::string word = std::string("_") + ch->name + "_";
    EXTRA_DESCR_DATA* entry = nullptr;
    EXTRA_DESCR_DATA* last = nullptr;
    for (EXTRA_DESCR_DATA* ed = board->extra_descr; ed; ed = ed->next) {
        last = ed;
        if (!entry && doom_keyword_has(ed->keyword, word.c_str()))
            entry = ed;
    }
    if (!entry) {
        entry = NEW_RECORD EXTRA_DESCR_DATA;
        release_string(entry->keyword);
        // The declined name comes first and the plain word after a blank, because doom_keyword_has
        // looks for the plain word as a separate keyword on the next request.
        entry->keyword = dup_string(("_" + doom_declined(ch->short_descr, '1') + "_ " + word).c_str());
        if (last)
            last->next = entry;
        else
            board->extra_descr = entry;
    }
    // Assigned for new and reused entries alike, so the previous list of this player disappears.
    entry->description = list.c_str();
    return true;
}

bool doom_enchant(CHAR_DATA* ch, char*)
{
    CHAR_DATA* teller = doom_find_teller(ch);
    if (!teller)
        return false;
    if (!doom_has_var(ch, VAR_REQUEST, SVT_STRING)) {
        doom_teller_says(ch, teller, "Что ты от меня хочешь?");
        return false;
    }
    if (ch->vars.Find(VAR_REQUEST_TIME, 0) < 0)
        log_bug("doom_request_time not set");
    const std::string request = doom_string_var(ch, VAR_REQUEST);
    char keyword[64];
    int vnums[5];
    char tail;
    // Exactly six conversions are wanted. Missing vnums give fewer, and anything but blanks after
    // the fifth vnum fills tail and gives seven, so both are refused. The width 63 leaves room for
    // the terminator in keyword.
    if (sscanf(request.c_str(), "%63s %d %d %d %d %d %c", keyword, &vnums[0], &vnums[1], &vnums[2], &vnums[3],
               &vnums[4], &tail) != 6 ||
        !doom_rune_by_keyword(keyword)) {
        write_to_char("Bad doom_request format\r\n", ch);
        return false;
    }
    const DoomRune* rune = doom_rune_by_keyword(keyword);

    // Each request takes an object of its own: a vnum asked for twice
    // needs two.
    OBJ_DATA* chosen[5] = {};
    for (int i = 0; i < 5; ++i) {
        for (OBJ_DATA* obj = ch->carrying; obj; obj = obj->next_content) {
            // Worn objects don't count, nor do those inside containers, since only the direct
            // carrying list is walked.
            if (!obj->valid || obj->wear_loc != WEAR_NONE || !obj->prototype || obj->prototype->vnum != vnums[i])
                continue;
            // An object without an owner is accepted, but one that belongs to somebody else isn't.
            if (obj->owner_id != 0 && obj->owner_id != ch->id)
                continue;
            bool taken = false;
            for (int j = 0; j < i; ++j)
                taken = taken || chosen[j] == obj;
            if (taken)
                continue;
            // Among several matches the one with the highest sequence is taken. If the same vnum
            // is asked for twice, the second pass skips that object and takes the next highest.
            if (!chosen[i] || obj->sequence > chosen[i]->sequence)
                chosen[i] = obj;
        }
        if (!chosen[i]) {
            doom_teller_says(ch, teller, "Но ты мне не прин$gесло|ёс|есла|если|, что я просил$A");
            return false;
        }
    }
    // Looked up before anything is destroyed, so a missing prototype costs the player neither the
    // objects nor the request.
    OBJ_INDEX_DATA* card_proto = get_obj_index(DOOM_CARD_OBJ);
    if (!card_proto) {
        log_bug("doom_enchant: no card prototype %d", DOOM_CARD_OBJ);
        return false;
    }
    act(ch, nullptr, teller, TO_ALL, POS_RESTING, "$c-ti даё$yшь|т| $Cd вещи.");
    // A handler of the message may have taken an object already.
    for (OBJ_DATA* obj : chosen)
        if (obj->valid)
            destroy_object(obj);
    act(teller, nullptr, nullptr, TO_ALL, POS_RESTING, "Словно из воздуха, в руках $cr появляется магическая карта.");
    // With the request gone, doom_get will accept the player again.
    ch->vars.Delete(VAR_REQUEST, 0);
    ch->vars.Delete(VAR_REQUEST_TIME, 0);

    OBJ_DATA* card = create_object(card_proto, 0, false);
    // The rune keyword must stay the first word of the name, as doom_prize identifies a card by
    // that word alone.
    card->set_name((std::string(rune->keyword) + " card").c_str());
    card->set_short_descr((std::string("Магическая карта с руной '") + rune->keyword + "'").c_str());
    // The owner and the time are what doom_prize reads later: the first decides whether the card
    // counts as the player's own, the second whether it is still young enough.
    card->owner_id = ch->id;
    card->first_owned = current_time;
    card->give_to(ch);
    act(teller, nullptr, ch, TO_ALL, POS_RESTING, "$ci даёт $C-td магическую карту.");
    doom_reward(ch, number_range(35, 65), number_range(250, 550));
    if (ch->pcdata)
        ++ch->pcdata->stats[4];
    return true;
}

bool doom_prize(CHAR_DATA* ch, char* argument)
{
    CHAR_DATA* teller = doom_find_teller(ch);
    if (!teller)
        return false;
    if (skip_blanks(argument)[0]) {
        doom_teller_says(ch, teller, "Я не понимаю, что ты хочешь");
        return false;
    }
    std::vector<OBJ_DATA*> cards;
    int own = 0;
    // Looks for a card for every rune in turn and stops at the first one missing. Nothing has been
    // destroyed by then, so an incomplete set is kept.
    for (const DoomRune& rune : doom_runes) {
        OBJ_DATA* found = nullptr;
        for (OBJ_DATA* obj = ch->carrying; obj; obj = obj->next_content) {
            if (!obj->valid || !obj->prototype || obj->prototype->vnum != DOOM_CARD_OBJ)
                continue;
            // A card whose age has reached DOOM_CARD_LIFE is passed over as if the player didn't
            // have it.
            if (current_time - obj->first_owned >= DOOM_CARD_LIFE)
                continue;
            char first[64];
            sscanf(obj->name ? obj->name : "", "%63s", first);
            if (strcmp(first, rune.keyword))
                continue;
            found = obj;
        }
        if (!found) {
            doom_teller_says(ch, teller, "Но у тебя нет целой колоды");
            return false;
        }
        cards.push_back(found);
        if (found->owner_id == ch->id)
            ++own;
    }
    // Cards obtained by others may fill gaps in the set, but at least DOOM_OWN_CARDS_NEEDED of the
    // chosen ones must carry this player's id.
    if (own < DOOM_OWN_CARDS_NEEDED) {
        doom_teller_says(ch, teller, "А сам добыть не можешь?");
        return false;
    }
    // The cards go only after every check has passed, and before the reward, so one set pays once.
    doom_destroy_cards(cards);
    doom_reward(ch, number_range(2500, 3500), number_range(10000, 15000));
    return true;
}
