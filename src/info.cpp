// The information commands: what a character learns of itself and the world.
// The look engine lives here; the formatters of lines it prints are in
// info_display.cpp.
#include "info.h"

#include "act.h"
#include "act_enter.h"
#include "act_move.h"
#include "alchemy.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "druid.h"
#include "fight_rules.h"
#include "find.h"
#include "forms.h"
#include "handlers.h"
#include "keywords.h"
#include "mem.h"
#include "necros.h"
#include "names.h"
#include "newolc_containers.h"
#include "adventure.h"
#include "ninja.h"
#include "random.h"
#include "save.h"
#include "script_vars.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "strutil.h"
#include "tables.h"
#include "util.h"
#include "visibility.h"
#include "weather.h"

#include <algorithm>
#include <cstring>

// Answers the commands for looking, exits, time and weather with text for the character. The look
// commands differ mainly in the option bits they hand to look_core, which checks position and
// sight, strips leading option words, and then shows the room, a target or the inside of an
// object. One TargetSpec is carried through the search for a named target, so its count runs on
// from characters to objects, extra descriptions and doors. last_looked_object links two steps of
// examining: do_examine clears it, look_at_object sets it, and do_examine then looks inside that
// object.
OBJ_DATA* last_looked_object = nullptr;

namespace {

// The buffers that hold an argument, a word or a target phrase share the size of the input buffer,
// so a piece cut from a typed line fits.
constexpr int LINE_SIZE = DESCRIPTOR_DATA::INPUT_SIZE;

// Words typed whole; each is also taken with a leading "-" ("-in",
// "-door"), the way many players write them.
const char IN_WORDS[] = "-in|-on|-в|--in|--on|--в";
// A word from this list makes look_core print the hint about direction commands and stop, before
// the word could serve as a target name.
const char DOOR_WORDS[] = "-door|-дверь|--door|--дверь";
// A preposition that is dropped wherever it stands before the target: "смотреть на меч" looks at
// "меч".
const char SKIPPED_WORDS[] = "-на|--на";

// Indexed by a character's size, clamped to 0..5 in look_at_target, so the order has to follow the
// sizes and the count has to match the clamp.
const char* const size_words[] = {"Крошечного размера.\n", "Маленького размера.\n", "Среднего размера.\n",
                                  "Большого размера.\n",   "Огромного размера.\n",  "Гигантского размера.\n"};

struct OptionWord {
    const char* words;
    int bit;
};
// Scanned from the top, and the first row that matches gives the bit. Several option words before
// a target add up, since look_core ORs their bits.
const OptionWord option_words[] = {
    {"peek|inventory|инвентарь", LOOK_PEEK},
    {"equipment|экипировка", LOOK_EQUIPMENT},
    {"hp|раны", LOOK_CONDITION},
    {"desc|описание", LOOK_DESCRIPTION},
    {"affects|воздействия|эффекты", LOOK_AFFECTS},
};

bool holy_light(CHAR_DATA* viewer)
{
    return settings_of(viewer) & CONFIG_HOLYLIGHT;
}

// Returns 0 when no row matches, which look_core takes as the sign that the target begins at this
// word.
int option_bit(CHAR_DATA* ch, const char* word)
{
    for (const OptionWord& option : option_words)
        if (keyword_matches(ch, word, option.words))
            return option.bit;
    return 0;
}

void tell_door_commands(CHAR_DATA* ch)
{
    const bool russian = is_russian(viewer_of(ch));
    print_to_char(ch, "Чтобы смотреть на двери, используйте команды %s или сокращённо: %s.\r\n",
                  russian ? "{Wсмотреть север{x, {Wсмотреть восток{x, ..." : "{Wlook north{x, {Wlook east{x, ...",
                  russian ? " {Wсмотреть с{x" : " {Wlook n{x");
}

// A shadow cloud cast over the area hides every exit from those in its
// level range.
bool exits_under_shadow_cloud(CHAR_DATA* ch)
{
    AREA_DATA* area = ch->in_room->area;
    if (!area)
        return false;
    // The cloud is a character variable of the area. Without a caster stored there, or with one
    // out of level range, the exits stay visible.
    CHAR_DATA* caster = script_char_variable(area->vars, "shadow_cloud");
    return caster && in_level_range(ch, caster, true);
}

// True only when crossing from outside, so exits between two rooms of the mansions are not marked.
// The test of mansion_area comes first because a null one would otherwise equal the area of a room
// that has none.
bool leads_into_mansions(ROOM_INDEX_DATA* from, ROOM_INDEX_DATA* to)
{
    return mansion_area && to->area == mansion_area && from->area != mansion_area;
}

// Prints either one bracketed line of direction names (automatic) or a line for each exit with
// what lies behind it. An exit the character cannot see, or one hidden by the mansions setting, is
// left out of both.
void show_exits(CHAR_DATA* ch, bool automatic)
{
    if (!ch->can_see_things(true))
        return;
    ROOM_INDEX_DATA* room = ch->in_room;
    if (!room)
        return;
    // Language, settings and holy light are taken from the viewer, while trust and the rooms that
    // can be seen are judged by ch. The two must not be mixed up, as they need not be the same
    // character.
    CHAR_DATA* viewer = viewer_of(ch);
    const uint64_t settings = settings_of(viewer);
    const bool immortal = trust_level(ch) >= LEVEL_IMMORTAL;
    const bool russian = is_russian(viewer);

    String out;
    if (automatic)
        out += "{C[Выходы:";
    else if (immortal)
        out.appendf("Видимые выходы из комнаты %d:\r\n", room->vnum);
    else
        out += "Видимые выходы:\r\n";

    bool any = false;
    // A cloud keeps the loop from starting, so any stays false and the character reads that there
    // are no exits.
    const bool clouded = exits_under_shadow_cloud(ch);
    for (int door = 0; door < MAX_DIRECTIONS && !clouded; ++door) {
        EXIT_DATA* exit = room->exit[door];
        if (!exit || !exit->to_room || !can_see_room(ch, exit->to_room))
            continue;
        ROOM_INDEX_DATA* to = exit->to_room;
        if ((settings & CONFIG_IGNOREMANSIONS) && home_entry_forbidden(room, to, ch))
            continue;
        // Set only after the skips above, so a room whose exits are all hidden reports none
        // instead of printing an empty list.
        any = true;
        const bool closed = exit->exit_info & EX_CLOSED;
        const bool mansion = leads_into_mansions(room, to);
        // A closed exit north into the mansions comes out as " {c*north*{C": the colour marks the
        // mansions, the stars mark the closed door, and {C returns to the colour of the bracket.
        if (automatic) {
            out += " ";
            if (mansion)
                out += "{c";
            if (closed)
                out += "*";
            out += language_text(viewer, direction_names[door], direction_names_ru[door]);
            if (closed)
                out += "*";
            if (mansion || closed)
                out += "{C";
            continue;
        }
        char name[64];
        copy_upper_first(name, russian ? direction_names_ru[door] : direction_names[door]);
        // Filled only for an exit into the mansions and read only then. A name has at most 63
        // characters, so with the two colour codes it fits.
        char coloured[80];
        if (mansion)
            snprintf(coloured, sizeof coloured, "{c%s{x", name);
        char target[GRAM_TEXT_SIZE];
        // The order matters: a closed door shows its own name and gives away nothing of the room
        // behind it. Darkness is considered only for an open way, and holy light or dark vision
        // overcomes it.
        if (closed) {
            upper_first(door_name_in_case(target, exit, '1'));
        } else if (room_is_dark(to) && !holy_light(viewer) && !(ch->affected_by & int64_t(AFF_DARK_VISION))) {
            strzcpy(target, sizeof target, "Слишком темно для того, чтобы сказать что-то.");
        } else {
            strzcpy(target, sizeof target, to->name);
        }
        // The colour codes take four characters that do not show, so the coloured name is padded
        // to 9 and the plain one to 5. "{cEast{x" has 8 characters and gets one space, just as
        // "East" does at width 5.
        out.appendf(mansion ? "%-9s %s%s" : "%-5s %s%s", mansion ? coloured : name, closed ? "(закрыто) " : "- ",
                    target);
        if (immortal)
            out.appendf(" (комната %d)\r\n", to->vnum);
        else
            out += "\r\n";
    }
    if (automatic)
        out += any ? "]{x\r\n" : " нет]{x\r\n";
    else if (!any)
        out += "Нет.\r\n";
    write_to_char(out.c_str(), ch);
}

// Expects ch->desc and ch->in_room to be set, as look_core has checked before calling. The title
// goes first, then the texts and exits for a player viewer, then objects and people.
void show_room(CHAR_DATA* ch, bool automatic)
{
    ROOM_INDEX_DATA* room = ch->in_room;
    CHAR_DATA* viewer = viewer_of(ch);
    const uint64_t settings = settings_of(viewer);

    print_to_char(ch, "{W%s{x", room->name);
    if (settings & CONFIG_VNUMS)
        print_to_char(ch, " [%d]", room->vnum);
    write_to_char("\r\n", ch);
    // While walk_text is set, the title line is all that is shown of the room.
    if (ch->desc->walk_text)
        return;

    if (viewer->is_pc()) {
        // The description is left out only on an automatic look with CONFIG_DESC off; a look the
        // player asked for shows it whatever the setting.
        if (!automatic || (settings & CONFIG_DESC)) {
            print_to_char(ch, "{w%s{x", room->description.c_str());
            if (room->forest)
                forest_room_line(room->forest, viewer);
        }
        if (room->temp_description.length() && (settings & CONFIG_GRAFFITI))
            print_to_char(ch, "Присмотревшись, ты видишь надпись:\r\n%s\r\n",
                          literal_dollars(room->temp_description.c_str()).c_str());
        // The map takes the place of the exit line. do_map gets an empty argument when automatic
        // exits are on and "short" when they are off, so the exits setting still has an effect.
        if (settings & CONFIG_AUTOMAP) {
            write_to_char("\r\n", ch);
            run_with_copy(ch, do_map, (settings & CONFIG_AUTOEXIT) ? "" : "short");
        } else if (settings & CONFIG_AUTOEXIT) {
            write_to_char("\r\n", ch);
            show_exits(ch, true);
        }
    }

    show_list_to_char(room->contents, ch, false, false);
    // The former value is kept and put back once the people are shown. A return added between the
    // two calls would leave the swapped view in force.
    const bool form_view = form_view_swap(true);
    show_room_people(room->people, ch, !automatic);
    form_view_set(form_view);
    if (room->room_flags & ROOM_GRAY_WALL)
        write_to_char("{DС=Е=Р=Ы=Е С=Т=Е=Н=Ы Ж=Д=У=Т{x\r\n", ch);
}

// The object itself or one of its extra descriptions, when the target names
// it; whether something was shown.
bool look_at_object(CHAR_DATA* ch, TargetSpec& target, OBJ_DATA* obj)
{
    // An unseen object is passed over before the target is tried on it, so it does not use up a
    // number: "2.sword" means the second sword the character can see.
    if (!can_see_obj(ch, obj))
        return false;
    // Remembered to tell whether the object's own descriptions matched without reaching the wanted
    // number. If they did, the prototype's list is skipped, or "2.rune" could count the same rune
    // once in each list. A list shared with the prototype is not searched twice either.
    const int counted = target.counted;
    if (find_extra_descr(ch, target, obj->extra_descr))
        return true;
    if (target.counted == counted && obj->prototype && obj->prototype->extra_descr != obj->extra_descr &&
        find_extra_descr(ch, target, obj->prototype->extra_descr))
        return true;
    if (!target.matches(nullptr, obj, nullptr))
        return false;
    write_text_to_char(obj->description.length() ? obj->description.c_str() : obj->long_descr, ch);
    write_to_char("\r\n", ch);
    quest_on_look_obj(ch, obj);
    // Set only when the object itself was named. A hit on an extra description returns earlier, so
    // examining a detail does not go on to look inside the object.
    last_looked_object = obj;
    return true;
}

// Searches worn objects, then the rest of the inventory, then the room, and numbers run in that
// order: with one matching ring in each place, "3.ring" is the one on the floor. Each loop ends at
// the first hit, so next_content is not read after the quest hook has run.
bool look_at_objects(CHAR_DATA* ch, TargetSpec& target)
{
    for (OBJ_DATA* obj = ch->carrying; obj; obj = obj->next_content)
        if (obj->wear_loc != WEAR_NONE && look_at_object(ch, target, obj))
            return true;
    for (OBJ_DATA* obj = ch->carrying; obj; obj = obj->next_content)
        if (obj->wear_loc == WEAR_NONE && look_at_object(ch, target, obj))
            return true;
    for (OBJ_DATA* obj = ch->in_room->contents; obj; obj = obj->next_content)
        if (look_at_object(ch, target, obj))
            return true;
    return false;
}

// Full look at a named target: a direction letter, a character, objects and
// their extra descriptions, the room's extra descriptions, a door. A
// numbered target counts its candidates across all of them.
void look_at_target(CHAR_DATA* ch, char* text, bool examining, int options)
{
    TargetSpec target;
    target.parse(ch, text, TARGET_PHRASE, '4');
    if (!target.usable) {
        write_to_char("На что смотреть?\r\n", ch);
        return;
    }

    // A single direction letter is tried before characters and objects, so "n" means north even
    // when something here has a name with that letter. Passing the target its own name makes the
    // door count as one candidate, so a numbered target can go on past it.
    int letter_door = -1;
    if (strlen(target.name) == 1 && keyword_matches(ch, target.name, "-n|-e|-s|-w|-u|-d|-с|-в|-з|-ю|-х|-н"))
        letter_door = lookup_door(ch, target.name, 0);
    if (letter_door >= 0 && target.matches(target.name, nullptr, nullptr)) {
        look_direction(ch, letter_door);
        return;
    }

    // Called without FIND_TELL, because a miss here is no failure yet: objects, descriptions and
    // doors still follow.
    if (CHAR_DATA* victim = find_char_parsed(ch, target, 0, '4')) {
        if (examining)
            write_to_char(size_words[std::clamp(victim->size, 0, 5)], ch);
        show_char_details(victim, ch, options);
        return;
    }

    if (look_at_objects(ch, target))
        return;
    if (find_extra_descr(ch, target, ch->in_room->extra_descr))
        return;

    const int door = lookup_door(ch, target.name, '4');
    // The comparison with letter_door keeps a door already counted as a letter from being counted
    // again.
    if (door >= 0 && door != letter_door && target.matches(target.name, nullptr, nullptr)) {
        look_direction(ch, door);
        return;
    }

    // Reached when a number was higher than the candidates met: "5.sword" with two swords in sight
    // answers that there are only 2.
    if (target.ordinal > 0 && target.counted < target.ordinal)
        print_to_char(ch, "Тут есть только %d %s.\r\n", target.counted, target.name);
    else
        write_to_char("Тут этого не видно.\r\n", ch);
}

// Ends in a view of the far room, a fall through the portal, or a plain refusal. Looking can
// therefore call enter_portal, and a caller must not assume that the character is still in the
// same room afterwards.
void look_into_portal(CHAR_DATA* ch, OBJ_DATA* portal)
{
    static const char* const nothing_seen = "Ты вглядываешься во мрак портала и ничего не можешь рассмотреть.\r\n";
    // A portal's value 1 holds exit flags.
    if ((portal->value[1] & EX_CLOSED) && !(ch->is_pc() && trust_level(ch) > LEVEL_IMMORTAL)) {
        write_to_char("Ты не видишь пути внутрь.\r\n", ch);
        return;
    }
    if (ch->fighting)
        return;
    ROOM_INDEX_DATA* destination = get_room_index(portal->value[3]);
    // An instance area is never shown or stumbled into from here; such a portal ends in the
    // message that nothing can be made out.
    const bool viewable = destination && !(destination->area && (destination->area->flags & AREA_INSTANCE));

    // With a skill of 75 a roll below 65 succeeds. On success a viewable room is shown; a failed
    // roll goes on to the risk of stumbling.
    if ((ch->affected_by & AFF_DETECT_MAGIC) &&
        random_percent() < get_skill(ch, skill_number("detect magic")) - 10) {
        if (!destination) {
            write_to_char(nothing_seen, ch);
            return;
        }
        if (viewable) {
            write_to_char("Ты вглядываешься во мрак портала и видишь...\r\n", ch);
            // Has to be a named variable: it lives until the return and so spans look_core, which
            // reads the room from ch. The empty argument makes that call show the room in full.
            ViewFrom view(ch, destination);
            look_core(ch, "", LOOK_OPTIONS_LOOK);
            return;
        }
    }
    // Only a portal lying in the room can be fallen into, not a carried one, and charmed or
    // masquerading characters are spared. A roll above 90 also escapes.
    if (viewable && portal->in_room && !(ch->affected_by & int64_t(AFF_CHARM | AFF_MASQUERADE)) &&
        random_percent() <= 90) {
        write_to_char("Ты вглядываешься во мрак портала, вытягивая шею... и внезапно спотыкаешься!\r\n", ch);
        enter_portal(ch, portal, true);
        return;
    }
    write_to_char(nothing_seen, ch);
}

} // namespace

// A player's own holy light outweighs blindness. With tell set, the blind character is told here,
// so callers can return without a message.
bool CHAR_DATA::can_see_things(bool tell)
{
    if (!is_npc() && pcdata && (pcdata->config & CONFIG_HOLYLIGHT))
        return true;
    if (!(affected_by & int64_t(AFF_BLIND)))
        return true;
    if (tell)
        write_to_char("Ты не можешь видеть вещи!\r\n", this);
    return false;
}

// The common path of the look commands. It first turns away those who cannot look, then reads
// leading words, then adjusts the options to the viewer's skills, and only then picks what to
// show. The early check of desc also serves the helpers, which use it without a test.
void look_core(CHAR_DATA* ch, const char* argument, int options)
{
    if (!ch || !ch->desc)
        return;
    // Marked before the checks of position and sight, so even a look that shows nothing counts.
    if (ch->undead)
        ch->undead->modes |= UNDEAD_LOOKED;
    if (ch->position < POS_SLEEPING) {
        write_to_char("Ты можешь видеть только звёзды!\r\n", ch);
        return;
    }
    if (ch->position == POS_SLEEPING) {
        write_to_char("Ты ничего не видишь. Ты же спишь!\r\n", ch);
        return;
    }
    if (!ch->can_see_things(true) || !ch->in_room)
        return;

    char line[LINE_SIZE];
    // Works on a copy, with a null argument read as an empty one, so the caller may pass a literal
    // as look_into_portal does.
    strzcpy(line, sizeof line, argument ? argument : "");
    char* rest = line;
    bool automatic = false;
    bool look_inside = false;
    bool option_given = false;
    int given = 0;
    // Eats words from the front until one is neither an option nor a filler; rest moves on only
    // past eaten words, so it ends at the target. "hp desc guard" gathers LOOK_CONDITION and
    // LOOK_DESCRIPTION and leaves "guard".
    for (;;) {
        char word[LINE_SIZE];
        char* after = split_first_word(rest, word);
        if (!word[0])
            break;
        // A lone "i" and the option words count as such only when more text follows. At the end of
        // the line they are taken as a target, so "look hp" looks for something called hp.
        const bool more = after && *after;
        if (!text_differs(word, "auto")) {
            automatic = true;
        } else if (keyword_matches(ch, word, IN_WORDS) || (!text_differs(word, "i") && more)) {
            look_inside = true;
            rest = after;
            break;
        } else if (keyword_matches(ch, word, DOOR_WORDS)) {
            tell_door_commands(ch);
            return;
        } else if (!keyword_matches(ch, word, SKIPPED_WORDS)) {
            const int bit = strlen(word) >= 2 && more ? option_bit(ch, word) : 0;
            if (!bit)
                break;
            given |= bit;
            option_given = true;
        }
        rest = after;
    }

    // Typed options replace those of the command instead of adding to them: "examine hp guard"
    // looks with LOOK_CONDITION alone.
    if (option_given)
        options = given;
    // Examining a character begins with its size, whatever skills drop below.
    const bool examining = options == LOOK_OPTIONS_EXAMINE;
    CHAR_DATA* viewer = viewer_of(ch);
    // Without the skill, a request that is no full look is refused aloud, while a full look just
    // goes on without the inventory. The observation bit below is dropped silently in both cases.
    if ((options & LOOK_PEEK) && get_skill(viewer, skill_number("peek")) <= 0) {
        if (!(options & LOOK_FULL)) {
            write_to_char("Ты не умеешь подглядывать в инвентарь.\r\n", ch);
            return;
        }
        options &= ~LOOK_PEEK;
    }
    if ((options & LOOK_AFFECTS) && get_skill(viewer, skill_number("observation")) <= 0)
        options &= ~LOOK_AFFECTS;

    char target_text[LINE_SIZE];
    split_phrase(rest, target_text);

    // In the dark a named target is refused at once, but a bare look still tries the people of the
    // room and reports darkness only if none of them was shown.
    if (!ch->sees_surroundings()) {
        if (target_text[0])
            write_to_char("Слишком темно.\r\n", ch);
        else if (ch->desc->walk_text)
            write_to_char("Темнота.\r\n", ch);
        else if (!show_room_people(ch->in_room->people, ch, false))
            write_to_char("Ничего не видно в темноте.\r\n", ch);
        return;
    }

    // Narrower looks such as do_hp and do_peek work on characters only, so they need a target and
    // never fall back to the room or to objects.
    if (!(options & LOOK_FULL)) {
        if (!target_text[0]) {
            write_to_char("На кого смотреть?\r\n", ch);
            return;
        }
        TargetSpec target;
        target.parse(ch, target_text, TARGET_PHRASE, '4');
        if (CHAR_DATA* victim = find_char_parsed(ch, target, FIND_TELL, '4'))
            show_char_details(victim, ch, options);
        return;
    }

    if (look_inside) {
        if (!target_text[0]) {
            write_to_char("На что смотреть?\r\n", ch);
            return;
        }
        TargetSpec target;
        target.parse(ch, target_text, TARGET_PHRASE, '4');
        OBJ_DATA* obj = find_obj_parsed(ch, target, FIND_INVENTORY_FIRST | FIND_WORN | FIND_ROOM);
        if (!obj)
            write_to_char("Ты не видишь этого тут.\r\n", ch);
        else if (!look_in(ch, obj))
            write_to_char("Ничего особенного не видно.\r\n", ch);
        return;
    }

    if (!target_text[0]) {
        show_room(ch, automatic);
        return;
    }
    look_at_target(ch, target_text, examining, options);
}

// Shows the first entry that the target accepts. Entries that match below the wanted number raise
// the count in target, which is why it is passed by reference from list to list.
bool find_extra_descr(CHAR_DATA* ch, TargetSpec& target, EXTRA_DESCR_DATA* list)
{
    for (EXTRA_DESCR_DATA* ed = list; ed; ed = ed->next) {
        if (target.matches(ed->keyword, nullptr, nullptr)) {
            write_text_to_char(ed->description.c_str(), ch);
            return true;
        }
    }
    return false;
}

void look_direction(CHAR_DATA* ch, int direction)
{
    // The range is checked before the array is indexed, so a direction outside it is answered like
    // a missing exit.
    EXIT_DATA* exit = ch->in_room && direction >= 0 && direction < MAX_DIRECTIONS ? ch->in_room->exit[direction]
                                                                                  : nullptr;
    if (!exit) {
        print_to_char(ch, "Ничего особенного тут (на %s).\r\n",
                      direction >= 0 && direction < MAX_DIRECTIONS ? direction_names[direction] : "");
        return;
    }
    const bool door = exit->exit_info & EX_ISDOOR;
    const bool closed = exit->exit_info & EX_CLOSED;
    const bool described = exit->description.length() > 0;
    if (described) {
        write_text_to_char(exit->description.c_str(), ch);
        write_to_char("\r\n", ch);
        if (door)
            write_to_char(closed ? "Тут закрыто.\r\n" : "Тут открыто.\r\n", ch);
    } else if (door) {
        write_to_char(closed ? "Ты видишь обычную дверь. Она закрыта.\r\n"
                             : "Ты видишь обычную дверь. Она открыта.\r\n",
                      ch);
    } else if (!exit->to_room || room_is_dark(exit->to_room)) {
        print_to_char(ch, "Там слишком темно (на %s).\r\n", direction_names[direction]);
    }
    // A true result ends the look here. Otherwise the name of the next room is added, but only for
    // a lit way with neither a door nor a description.
    if (eagle_eye_peek(ch, exit))
        return;
    if (!described && !door && exit->to_room && !room_is_dark(exit->to_room))
        print_to_char(ch, "%s\r\n", exit->to_room->name);
}

// Returns whether the type of object has an inside to speak of, even if it is closed or empty.
// look_core turns false into a message, while do_examine ignores it.
bool look_in(CHAR_DATA* ch, OBJ_DATA* obj)
{
    // Weight is kept in tenths: 25 is shown as 2.5.
    if (obj->extra_flags & ITEM_HEAP)
        act(ch, obj, nullptr, TO_CHAR, POS_RESTING, "$p вес$fит|ит|ит|ят| %.1f.", obj->weight / 10.0);
    switch (obj->item_type) {
    case ITEM_CONTAINER:
        // Only containers have this flag tested; corpses enter below it and always list their
        // contents.
        if (obj->value[1] & CONT_CLOSED) {
            write_to_char("Тут закрыто.\r\n", ch);
            return true;
        }
        [[fallthrough]];
    case ITEM_CORPSE_NPC:
    case ITEM_CORPSE_PC:
        write_to_char("Содержимое:\r\n", ch);
        show_list_to_char(get_contents(obj), ch, true, true);
        return true;
    case ITEM_DRINK_CON:
        show_container_contents(ch, obj);
        return true;
    case ITEM_MONEY: {
        if (obj->value[0] < 1 && obj->value[1] < 1)
            log_bug("Bad money object: vnum %d", obj->prototype ? obj->prototype->vnum : 0);
        char money[GRAM_TEXT_SIZE];
        print_to_char(ch, "Тут %s.\r\n", money_text(money, '1', obj->value[1], obj->value[0]));
        return true;
    }
    case ITEM_FOUNTAIN: {
        int liquid = obj->value[2];
        // The value is an index into liquid_table, so one out of range is logged and replaced by 0
        // before the table is read.
        if (liquid < 0 || liquid >= LIQUID_COUNT) {
            log_bug("look_in: fountain vnum %d holds liquid %d", obj->prototype ? obj->prototype->vnum : 0, liquid);
            liquid = 0;
        }
        act(ch, nullptr, liquid_table[liquid].rus_name, TO_CHAR, POS_RESTING, "Здесь $Zi.");
        return true;
    }
    case ITEM_PORTAL:
        look_into_portal(ch, obj);
        return true;
    case ITEM_JUKEBOX:
        run_with_copy(ch, do_play, "list");
        return true;
    default:
        return false;
    }
}

bool do_look(CHAR_DATA* ch, char* argument)
{
    look_core(ch, argument, LOOK_OPTIONS_LOOK);
    return false;
}

bool do_examine(CHAR_DATA* ch, char* argument)
{
    // A blank argument is stopped here, since look_core would answer it with the whole room.
    if (!argument || !*skip_blanks(argument)) {
        write_to_char("Исследовать что?\r\n", ch);
        return false;
    }
    // Cleared first, or a look that finds no object would go on to open the one from an earlier
    // command.
    last_looked_object = nullptr;
    look_core(ch, argument, LOOK_OPTIONS_EXAMINE);
    // A quest hook may have done away with the object meanwhile.
    if (last_looked_object && last_looked_object->valid)
        look_in(ch, last_looked_object);
    return false;
}

bool do_hp(CHAR_DATA* ch, char* argument)
{
    look_core(ch, argument, LOOK_CONDITION);
    return false;
}

bool do_observe(CHAR_DATA* ch, char* argument)
{
    look_core(ch, argument, LOOK_AFFECTS);
    return false;
}

bool do_peek(CHAR_DATA* ch, char* argument)
{
    look_core(ch, argument, LOOK_PEEK);
    return false;
}

bool do_exits(CHAR_DATA* ch, char* argument)
{
    // text_differs is false for equal texts, so only "auto" gives the bracketed line; a null or
    // other argument gives the full list.
    show_exits(ch, argument && !text_differs(argument, "auto"));
    return false;
}

bool do_time(CHAR_DATA* ch, char*)
{
    time_command(ch);
    return false;
}

bool do_weather(CHAR_DATA* ch, char*)
{
    weather_command(ch);
    return false;
}
