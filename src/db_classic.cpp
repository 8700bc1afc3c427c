// Classic area files: mobile, object, room, shop and special sections.
#include <cstdlib>
#include <cstring>

#include "affects.h"
#include "arguments.h"
#include "db.h"
#include "db2.h"
#include "druid.h"
#include "mob_features.h"
#include "fread.h"
#include "lookup.h"
#include "level_stats.h"
#include "materials.h"
#include "mem.h"
#include "random.h"
#include "strutil.h"
#include "util.h"


// Turns the mobile, object, room, shop and special sections of classic area files into prototypes
// and rooms of area_last. The record formats are positional: values are read in a fixed order,
// even those that are thrown away, and lettered lines may follow. For mobiles and objects a letter
// that does not belong is put back for the next "#vnum" check. Shops and specials change mobiles
// that are already indexed, and marking shop stock walks the rooms' resets, so those sections have
// to come after the data they use. Broken records mostly end the process instead of being skipped.
void mobold_level_stats(MOB_INDEX_DATA* proto);
void mark_shop_stock(MOB_INDEX_DATA* keeper);

namespace {

// The kind is given to an Event once, when the first trigger or event line of a mobile, object or
// room creates it.
constexpr int EVENTS_MOBILE = 0;
constexpr int EVENTS_OBJECT = 1;
constexpr int EVENTS_ROOM = 2;
// Needs the 64-bit literal, as bit 36 does not fit in an int. Load_objects sets it on each
// prototype it makes.
constexpr int64_t EXTRA_NO_RESETS = 1LL << 36;

// A '~' string as a field's new text; a failed read leaves the field.
void read_text(FILE* fp, char*& field)
{
    char* text = fread_string(fp);
    if (text)
        replace_string(field, text);
    release_string(text);
}

void read_text(FILE* fp, String& field)
{
    // Unlike the version for plain pointers, a failed read empties the field here.
    char* text = fread_string(fp);
    field = text ? text : "";
    release_string(text);
}

void read_upper_text(FILE* fp, char*& field)
{
    read_text(fp, field);
    upper_first(field);
}

void read_upper_text(FILE* fp, String& field)
{
    // The first letter is raised in the text just read, before it is stored in the field.
    char* text = fread_string(fp);
    if (text)
        upper_first(text);
    field = text ? text : "";
    release_string(text);
}

// "#vnum": 0 ends the section. The vnum is the file context's from here on.
int read_record_vnum(FILE* fp, const char* missing)
{
    // The caller's message is used when the '#' is absent, which is also what happens when a
    // record before it had too few or too many values.
    if (fread_next_char(fp) != '#')
        classic_fatal(missing);
    const int vnum = int(fread_int64(fp));
    file_context().vnum = vnum;
    return vnum;
}

void need_area(const char* message)
{
    // Records are attached to area_last, so that pointer is tested and not file_area.
    if (!area_last)
        classic_fatal(message);
}

// "NdS+B" as the dice average, clamped.
int read_dice(FILE* fp, int low_limit, int low_value, int high)
{
    const int count = int(fread_int64(fp));
    // The 'd' and the '+' are stepped over without a check.
    fread_next_char(fp);
    const int size = int(fread_int64(fp));
    fread_next_char(fp);
    const int bonus = int(fread_int64(fp));
    const int value = dice_average(count, size, bonus);
    // A result at or below low_limit becomes low_value. Hit points use 0 and 1, so 0 becomes 1;
    // mana uses -1 and 0, so 0 stays 0 and anything below it becomes 0. Above the upper bound the
    // bound is taken: 250000 hit points become 200000.
    if (value <= low_limit)
        return low_value;
    return value > high ? high : value;
}

void add_event_line(Event*& events, int kind, const char* line, bool old_style, const char* failure)
{
    // The holder is created on the first line, so a record without such lines keeps a null
    // pointer.
    if (!events)
        events = NEW_RECORD Event(kind);
    const bool added = old_style ? events->AddOldTrigger(line) : events->AddEventLine(line);
    // The failure text tells which kind of line was refused; the boot does not go on without it.
    if (!added)
        classic_fatal(failure);
}

EXTRA_DESCR_DATA* read_extra_descr(FILE* fp, EXTRA_DESCR_DATA* head)
{
    EXTRA_DESCR_DATA* extra = NEW_RECORD EXTRA_DESCR_DATA;
    read_text(fp, extra->keyword);
    read_text(fp, extra->description);
    // The new description goes in front, so the list runs in reverse file order. The caller has to
    // store the returned pointer as its new head.
    extra->next = head;
    return extra;
}

// 'F' kind word: the flag word of that kind in the prototype, or null for
// "aff", which works on the spell list.
int64_t* removal_target(MOB_INDEX_DATA* proto, const char* word, bool* affects)
{
    // The order of these words is tied to the case numbers below; a word added or moved here needs
    // the same change there.
    static const char* const kinds[] = {"act", "aff", "off", "imm", "res", "vul", "for", "par"};
    *affects = false;
    for (int i = 0; i < 8; ++i) {
        if (prefix_differs(word, kinds[i]))
            continue;
        switch (i) {
        case 0: return &proto->act;
        case 1: *affects = true; return nullptr;
        case 2: return &proto->off_flags;
        case 3: return &proto->imm_flags;
        case 4: return &proto->res_flags;
        case 5: return &proto->vuln_flags;
        case 6: return &proto->form_flags;
        default: return &proto->parts;
        }
    }
    // Does not return, so a null result can only mean "aff".
    classic_fatal("Flag remove: flag not found.");
}

void read_mobile_options(FILE* fp, MOB_INDEX_DATA* proto)
{
    bool clan_seen = false;
    for (;;) {
        // Options may come in any order and number, except that a second clan ends the process.
        const int letter = fread_next_char(fp);
        if (letter == 'C') {
            if (clan_seen) {
                log_bug("load_mobiles: duplicate clan.");
                fatal_exit("load_mobiles: duplicate clan.");
            }
            clan_seen = true;
            char* name = fread_string(fp);
            proto->clan = clan_by_name(name ? name : "");
            release_string(name);
        } else if (letter == 'F') {
            char word[256];
            const char* read = fread_word(fp);
            strzcpy(word, sizeof word, read ? read : "");
            // These bits are taken off the finished set, race flags included, which is why
            // load_mobiles reads the options after merging the race. With act at 0x21, removing
            // 0x20 leaves 0x01.
            const int64_t bits = fread_flag_number(fp);
            bool affects;
            if (int64_t* target = removal_target(proto, word, &affects))
                *target &= ~bits;
            else
                proto->spells.op_bits(false, bits, 0, false);
        } else if (letter == 'M' || letter == 'V') {
            char* line = fread_string(fp);
            // 'M' lines are in the old trigger form and 'V' lines in the event form; both end up
            // in the same Event.
            add_event_line(proto->events, EVENTS_MOBILE, line ? line : "", letter == 'M',
                           letter == 'M' ? "!pMobIndex->events->AddTrigger(str)"
                                         : "!pMobIndex->events->AddEvent(str)");
            release_string(line);
        } else {
            // The letter is normally the '#' of the next record, which read_record_vnum must still
            // find.
            fread_unget(letter, fp);
            return;
        }
    }
}

// A new prototype of the last area, or the end of the boot on a taken vnum.
MOB_INDEX_DATA* new_mobile(int vnum, bool log_vnum)
{
    // Both mobile formats share one index, so a vnum used in MOBOLD cannot be used again in
    // MOBILES.
    if (get_mob_index(vnum)) {
        if (log_vnum)
            log_bug("Load_mobiles: vnum %d duplicated.", vnum);
        classic_fatal("Load_mobiles: vnum duplicated.");
    }
    MOB_INDEX_DATA* proto = NEW_RECORD MOB_INDEX_DATA;
    proto->vnum = vnum;
    proto->area = area_last;
    return proto;
}

void index_mobile(MOB_INDEX_DATA* proto)
{
    // Called as the last step of a record, when the prototype is filled in.
    index_add_mob(proto);
    if (top_vnum_mob < proto->vnum)
        top_vnum_mob = proto->vnum;
    extend_area_vnums(proto->vnum);
}

int read_type_word(FILE* fp, int (*by_name)(const char*))
{
    const char* word = fread_word(fp);
    if (!word)
        return 0;
    // A number is taken as it stands, so "-1" gives -1 and the caller has to deal with values
    // below zero. No word at all gives 0.
    return is_signed_number(word) ? atoi(word) : by_name(word);
}

} // namespace

void load_mobiles(FILE* fp)
{
    need_area("Load_mobiles: no #AREA seen yet.");
    for (;;) {
        const int vnum = read_record_vnum(fp, "Load_mobiles: # not found.");
        if (vnum == 0)
            return;
        MOB_INDEX_DATA* proto = new_mobile(vnum, false);
        read_text(fp, proto->name);
        read_text(fp, proto->short_descr);
        read_upper_text(fp, proto->long_descr);
        read_upper_text(fp, proto->description);

        char* race_name = fread_string(fp);
        RACE_DATA* race = race_by_name(race_name ? race_name : "", false);
        release_string(race_name);
        // An unknown race name is not an error; the default race takes its place. The checks for
        // null below cover the case where that one is not set either.
        if (!race)
            race = default_race;
        proto->race = race;
        if (race)
            proto->spells.skills = race->spells.skills;

        // The file's flags are added to the race's, so a record can only switch a race flag off
        // with an 'F' line. ACT_IS_NPC is set whatever the file holds.
        proto->act = fread_flag_number(fp) | (race ? race->act : 0) | ACT_IS_NPC;
        proto->spells.op_bits(true, fread_flag_number(fp), 0, true);
        proto->alignment = int(fread_int64(fp));
        fread_int64(fp); // group
        proto->level = int(fread_int64(fp));
        proto->hitroll = int(fread_int64(fp));
        proto->hit = read_dice(fp, 0, 1, 200000);
        proto->mana = read_dice(fp, -1, 0, 200000);
        proto->damroll = read_dice(fp, 0, 1, 10000);
        const char* attack = fread_word(fp);
        proto->attack_type = attack_type_index(attack ? attack : "");
        // The file holds armour in tenths of the stored value: -5 becomes -50.
        for (int& armor : proto->armor)
            armor = int(fread_int64(fp)) * 10;
        proto->off_flags = fread_flag_number(fp) | (race ? race->off_flags : 0);
        proto->imm_flags = fread_flag_number(fp) | (race ? race->imm_flags : 0);
        proto->res_flags = fread_flag_number(fp) | (race ? race->res_flags : 0);
        proto->vuln_flags = fread_flag_number(fp) | (race ? race->vuln_flags : 0);
        const char* word = fread_word(fp);
        proto->start_pos = position_by_name(word ? word : "");
        word = fread_word(fp);
        proto->default_pos = position_by_name(word ? word : "");
        word = fread_word(fp);
        proto->sex = sex_by_name(word ? word : "");
        proto->wealth = int(fread_int64(fp));
        // The file's value is cut to its low 32 bits before the race's flags are added:
        // 0x100000001 counts as 1. If bit 31 is set, the sign extension also fills the bits above
        // it.
        proto->form_flags = int64_t(int32_t(fread_flag_number(fp))) | (race ? race->form : 0);
        proto->parts = int64_t(int32_t(fread_flag_number(fp))) | (race ? race->parts : 0);
        int size = read_type_word(fp, size_by_name);
        // A negative size is logged and loading goes on with 0.
        if (size < 0) {
            log_bug("CHECK_POS : size == %d < 0", size);
            size = 0;
        }
        proto->size = size;
        fread_word(fp); // material
        // Has to follow the race merges above, as 'F' lines remove bits from their result.
        read_mobile_options(fp, proto);
        MOB_INDEX_DATA::complete_texts(proto);
        index_mobile(proto);
    }
}

void mobold_level_stats(MOB_INDEX_DATA* proto)
{
    // Works from the level, which Load_mobiles has read by the time it calls this.
    set_proto_stats_from_level(proto);
    static const int attack_types[] = {3, 7, 11};
    // Drawn anew at each load, so the same record may get a different attack type from one boot to
    // the next.
    proto->attack_type = attack_types[number_range(1, 3) - 1];
    proto->size = 2;
    // The second of two cuts. Load_mobiles has already divided by 20, so 10000 in the file becomes
    // 500 and then 5, and anything under 2000 ends as 0.
    proto->wealth /= 100;
}

void Load_mobiles(FILE* fp)
{
    need_area("Load_mobiles: no #AREA seen yet.");
    for (;;) {
        const int vnum = read_record_vnum(fp, "Load_mobiles: # not found.");
        if (vnum == 0)
            return;
        // This format logs the number of a duplicate before stopping.
        MOB_INDEX_DATA* proto = new_mobile(vnum, true);
        read_text(fp, proto->name);
        read_text(fp, proto->short_descr);
        read_upper_text(fp, proto->long_descr);
        read_upper_text(fp, proto->description);
        // The race's act flags are not added in this format; only the file's own and ACT_IS_NPC
        // count.
        proto->act = fread_flag_number(fp) | ACT_IS_NPC;
        proto->spells.op_bits(true, fread_flag_number(fp), 0, true);
        proto->alignment = int(fread_int64(fp));
        // The format letter stands between the alignment and the level, but it is judged only
        // after the numbers below are read.
        const int letter = fread_next_char(fp);
        proto->level = int(fread_int64(fp));
        // Old hitroll, armour and dice: the level decides them now.
        for (int i = 0; i < 3; ++i)
            fread_int64(fp);
        fread_next_char(fp);
        fread_int64(fp);
        fread_next_char(fp);
        fread_int64(fp);
        // The second dice group starts here. Each read must stay, since the wealth is found only
        // by its place after them.
        fread_int64(fp);
        fread_next_char(fp);
        fread_int64(fp);
        fread_next_char(fp);
        fread_int64(fp);
        proto->wealth = int(fread_int64(fp)) / 20;
        fread_int64(fp);
        proto->start_pos = int(fread_int64(fp));
        proto->default_pos = int(fread_int64(fp));
        // Positions below 4 are replaced in both fields: 3 becomes 8, while 4 is kept.
        if (proto->start_pos < 4)
            proto->start_pos = 8;
        if (proto->default_pos < 4)
            proto->default_pos = 8;
        proto->sex = int(fread_int64(fp));
        if (letter != 'S') {
            log_bug("Load_mobiles: vnum non-S.");
            fatal_exit("Load_mobiles: vnum non-S.");
        }

        char first[1024];
        const char* keywords = proto->name;
        // The race is guessed from the first keyword: "wolf grey" looks up "wolf". A word too long
        // for the buffer is cut to 1023 characters.
        size_t n = strcspn(keywords, " ");
        if (n >= sizeof first)
            n = sizeof first - 1;
        memcpy(first, keywords, n);
        first[n] = '\0';
        // An empty name skips the lookup and takes the default branch.
        if (RACE_DATA* race = first[0] ? race_by_name(first, false) : nullptr) {
            proto->race = race;
            // The race supplies the flags, since the record has none of its own, and a fixed set
            // of attack flags is added.
            proto->off_flags = race->off_flags | 0x22030;
            proto->imm_flags = race->imm_flags;
            proto->res_flags = race->res_flags;
            proto->vuln_flags = race->vuln_flags;
            proto->form_flags = race->form;
            proto->parts = race->parts;
        } else {
            proto->race = default_race;
            // With no race of that name, fixed flags are used; those of default_race itself are
            // not copied.
            proto->off_flags = 0x102030;
            proto->imm_flags = proto->res_flags = proto->vuln_flags = 0;
            proto->form_flags = 0x201081;
            proto->parts = 0x3F;
        }
        // Must come after the level is known and the wealth is read, as it works on both.
        mobold_level_stats(proto);
        index_mobile(proto);
    }
}

void Load_objects(FILE* fp)
{
    need_area("Load_objects: no #AREA seen yet.");
    for (;;) {
        const int vnum = read_record_vnum(fp, "Load_objects: # not found.");
        if (vnum == 0)
            return;
        // Object vnums are checked apart from mobile vnums, so the same number may name one of
        // each.
        if (get_obj_index(vnum))
            classic_fatal("Load_objects: vnum duplicated.");
        OBJ_INDEX_DATA* proto = NEW_RECORD OBJ_INDEX_DATA;
        proto->vnum = vnum;
        proto->area = area_last;
        proto->new_format = true;
        read_text(fp, proto->name);
        read_text(fp, proto->short_descr);
        read_text(fp, proto->long_descr);
        // The prototype keeps the material's table name until it has a
        // number field of its own.
        char* material = fread_string(fp);
        const int material_number = material_index(material ? material : "");
        release_string(material);
        // The index is used without a range check, so material_index has to return a valid entry
        // even for an unknown or empty name.
        replace_string(proto->material, material_table[material_number].name);

        int type = read_type_word(fp, item_type_by_name);
        // Logged only: a negative type is stored and its values are read by the default case.
        if (type < 0)
            log_bug("CHECK_POS : item_type == %d < 0", type);
        proto->item_type = type;
        proto->extra_flags = fread_flag_number(fp);
        proto->wear_flags = fread_flag_number(fp);

        int* value = proto->value;
        // Skills are given by name in the file and stored as their index.
        auto skill_word = [fp]() {
            const char* word = fread_word(fp);
            return skill_index(nullptr, word ? word : "", false);
        };
        // Each case must consume exactly the words its type has in the file. One too many or too
        // few shifts the level, weight and cost that follow.
        switch (type) {
        case 2: case 10: case 26: // scroll, potion, pill
            value[0] = int(fread_int64(fp));
            for (int i = 1; i <= 4; ++i)
                value[i] = skill_word();
            break;
        case 3: case 4: // wand, staff
            value[0] = int(fread_int64(fp));
            value[1] = int(fread_int64(fp));
            // The third number goes to the charges field and not to value[2].
            proto->charges = int(fread_int64(fp));
            value[3] = skill_word();
            value[4] = skill_word();
            // Staffs are stored with the wand's type, so type 4 is not found on prototypes loaded
            // here. The switch works on the local copy and is not affected.
            proto->item_type = 3;
            break;
        case 5: case 40: { // weapon, tail weapon
            const char* word = fread_word(fp);
            value[0] = weapon_class_index(word ? word : "");
            fread_int64(fp);
            // Only the second dice number counts, and it grows with the square: 4 gives 5 * 4 * 5
            // = 100, and 10 gives 550. The first number is read and dropped.
            const int n = int(fread_int64(fp));
            value[1] = 5 * n * (n + 1);
            value[2] = 0;
            word = fread_word(fp);
            value[3] = attack_type_index(word ? word : "");
            value[4] = int(fread_flag_number(fp));
            break;
        }
        case 15: // container
            value[0] = int(fread_int64(fp));
            value[1] = int(fread_flag_number(fp));
            value[2] = int(fread_int64(fp));
            value[3] = int(fread_int64(fp));
            value[4] = int(fread_int64(fp));
            break;
        case 17: case 25: { // drink, fountain
            value[0] = int(fread_int64(fp));
            value[1] = int(fread_int64(fp));
            const char* word = fread_word(fp);
            value[2] = liq_lookup(word ? word : "");
            // An unknown liquid is logged, but the negative index is still stored.
            if (value[2] < 0)
                log_bug("CHECK_POS : liq_lookup == %d < 0", value[2]);
            value[3] = int(fread_int64(fp));
            value[4] = int(fread_int64(fp));
            break;
        }
        case 29: // portal
            // Ten values in all: the first becomes the charges, the next four are dropped, and the
            // last five fill the value array.
            proto->charges = int(fread_flag_number(fp));
            for (int i = 0; i < 4; ++i)
                fread_flag_number(fp);
            for (int i = 0; i < 5; ++i)
                value[i] = int(fread_flag_number(fp));
            break;
        default:
            for (int i = 0; i < 5; ++i)
                value[i] = int(fread_flag_number(fp));
            break;
        }
        const int level = int(fread_int64(fp));
        // Capped before the affect lines are read, so those get the capped level too: 115 counts
        // as 110.
        proto->level = level > 110 ? 110 : level;
        // Needs the extra flags and value[4], so it has to follow the switch.
        proto->flags_to_affects(proto->extra_flags, value[4]);
        proto->weight = int(fread_int64(fp));
        proto->cost = int(fread_int64(fp));
        // Stays at -1 unless an OLIMITS section read later gives this vnum a limit.
        proto->limit = -1;
        // The letter is consumed in any case; one that is not listed gives full condition, 100.
        switch (fread_next_char(fp)) {
        case 'A': proto->condition = 75; break;
        case 'B': proto->condition = 10; break;
        case 'D': proto->condition = 25; break;
        case 'G': proto->condition = 90; break;
        case 'R': proto->condition = 0; break;
        case 'W': proto->condition = 50; break;
        default: proto->condition = 100; break;
        }
        for (;;) {
            const int letter = fread_next_char(fp);
            if (letter == 'A') {
                read_obj_A_line(proto->affected, fp, proto->level);
            } else if (letter == 'F') {
                load_obj_F_tag(proto->affected, fp, proto->level);
            } else if (letter == 'E') {
                // The result replaces the head because each new description is put in front.
                proto->extra_descr = read_extra_descr(fp, proto->extra_descr);
            } else if (letter == 'O' || letter == 'V') {
                char* line = fread_string(fp);
                add_event_line(proto->events, EVENTS_OBJECT, line ? line : "", letter == 'O',
                               letter == 'O' ? "!pObjIndex->events->AddTrigger(str)"
                                             : "!pObjIndex->events->AddEvent(str)");
                release_string(line);
            } else {
                fread_unget(letter, fp);
                break;
            }
        }
        OBJ_INDEX_DATA::complete_texts(proto, true);
        // Added after the file's flags were read, so it holds whatever they say.
        proto->extra_flags |= EXTRA_NO_RESETS;
        index_add_obj(proto);
        if (top_vnum_obj < vnum)
            top_vnum_obj = vnum;
        extend_area_vnums(vnum);
    }
}

// The current and reset flags of a classic door's lock number.
int64_t exit_flags_from_locks(int64_t locks)
{
    // Numbers 1 to 4 pick fixed flag sets; 97 for lock 4 is the sets of 2 and 3 together (33 |
    // 65). A number with bit 0x2000000 carries raw flags, and only that marker is taken off:
    // 0x2000005 gives 5. Anything else, such as 0 or 7, gives no flags.
    switch (locks) {
    case 1: return 1;
    case 2: return 33;
    case 3: return 65;
    case 4: return 97;
    default: return (locks & 0x2000000) ? (locks & ~int64_t(0x2000000)) : 0;
    }
}

void Load_rooms(FILE* fp)
{
    need_area("Load_resets: no #AREA seen yet.");
    for (;;) {
        const int vnum = read_record_vnum(fp, "Load_rooms: # not found.");
        if (vnum == 0)
            return;
        if (get_room_index(vnum))
            classic_fatal("Load_rooms: vnum duplicated.");
        ROOM_INDEX_DATA* room = create_room(area_last, vnum);
        if (!room)
            classic_fatal("Load_rooms: vnum duplicated.");
        read_text(fp, room->name);
        read_text(fp, room->description);
        fread_int64(fp); // the old area number
        room->room_flags = fread_flag_number(fp);
        room->sector = int(fread_flag_number(fp));
        // Defaults for rooms without 'H' or 'M' lines, which replace them below.
        room->heal_rate = room->mana_rate = 100;
        bool clan_seen = false;
        bool owner_seen = false;
        for (;;) {
            // A room must be closed by its own 'S'. Unlike mobiles and objects, a letter that is
            // not known here stops the process and is not put back.
            const int letter = fread_next_char(fp);
            if (letter == 'S')
                break;
            switch (letter) {
            case 'C': {
                if (clan_seen)
                    classic_fatal("Load_rooms: duplicate clan fields.");
                clan_seen = true;
                char* name = fread_string(fp);
                room->clan = clan_by_name(name ? name : "");
                release_string(name);
                break;
            }
            case 'D': {
                const int door = int(fread_int64(fp));
                // The number is used as an index into the room's exits, so it has to be checked
                // before anything is stored.
                if (door < 0 || door > 5)
                    classic_fatal("Fread_rooms: bad door number.");
                EXIT_DATA* exit = NEW_RECORD EXIT_DATA;
                read_text(fp, exit->description);
                read_text(fp, exit->keyword);
                // The current and the reset flags start out equal, so a door begins in the state
                // that a reset gives it.
                exit->exit_info = exit->rs_flags = exit_flags_from_locks(fread_flag_number(fp));
                exit->key = int(fread_int64(fp));
                // The destination stays a number at this point, as its room may come later in this
                // file or in another.
                exit->vnum = int(fread_int64(fp));
                exit->from_room = room;
                exit->direction = exit->slot = door;
                EXIT_DATA::complete_texts(exit);
                // A door given twice keeps the later one.
                delete room->exit[door];
                room->exit[door] = exit;
                break;
            }
            case 'E':
                room->extra_descr = read_extra_descr(fp, room->extra_descr);
                break;
            case 'H':
                room->heal_rate = int(fread_int64(fp));
                break;
            case 'M':
                room->mana_rate = int(fread_int64(fp));
                break;
            case 'O':
                if (owner_seen)
                    classic_fatal("Load_rooms: duplicate owner.");
                owner_seen = true;
                read_text(fp, room->owner_text);
                break;
            case 'P':
            case 'V': {
                char* line = fread_string(fp);
                // The old trigger form has the letter 'P' in rooms, where mobiles use 'M' and
                // objects 'O'; 'V' is the event form in all three.
                add_event_line(room->events, EVENTS_ROOM, line ? line : "", letter == 'P',
                               letter == 'P' ? "Could not add trigger." : "Could not add event.");
                release_string(line);
                break;
            }
            default:
                log_bug("Load_rooms: unknown flag %c", letter);
                fatal_exit("Load_rooms: unknown flag");
            }
        }
        if (room->sector == SECT_FOREST)
            new FOREST_DATA(room); // the room holds it
        ROOM_INDEX_DATA::complete_texts(room);
        extend_area_vnums(vnum);
    }
}

void Load_shops(FILE* fp)
{
    for (;;) {
        // Records here have no '#': each begins with the bare keeper vnum, and 0 ends the section.
        const int keeper_vnum = int(fread_int64(fp));
        if (keeper_vnum == 0)
            return;
        SHOP_DATA* shop = NEW_RECORD SHOP_DATA;
        shop->keeper = keeper_vnum;
        for (int& type : shop->buy_type)
            type = int(fread_int64(fp));
        shop->profit_buy = int(fread_int64(fp));
        shop->profit_sell = int(fread_int64(fp));
        shop->open_hour = int(fread_int64(fp));
        shop->close_hour = int(fread_int64(fp));
        // Whatever follows the closing hour on its line is ignored.
        fread_skip_line(fp);
        MOB_INDEX_DATA* keeper = get_mob_index(keeper_vnum);
        if (!keeper) {
            delete shop;
            classic_fatal("Load_shops: bad shop.");
        }
        // A keeper listed twice keeps only the later shop, and the earlier one is freed here.
        delete keeper->shop;
        keeper->shop = shop;
        // Being a shopkeeper overrides the mobile's own record: these immunities and affects are
        // added, and the level from its section is replaced by 101.
        keeper->imm_flags |= 0xF;
        keeper->spells.op_bits(true, 0x8 | 0x20, 0, true);
        keeper->level = 101;
        // Sees only resets that already hang on the area's rooms, so the resets must be read
        // before the shops for stock to be marked.
        mark_shop_stock(keeper);
    }
}

// Between the keeper's 'M' reset and the first 'O' reset after it, given
// objects are the keeper's stock. Any other mobile's 'M' reset ends the walk.
void mark_shop_stock(MOB_INDEX_DATA* keeper)
{
    if (!keeper->area)
        return;
    // The flag is kept from one room to the next. After the keeper's 'M', the resets G, E, G, O, G
    // become S, E, S, and the walk ends at the 'O' with the last 'G' unchanged.
    bool in_keeper = false;
    for (ROOM_INDEX_DATA* room = keeper->area->rooms; room; room = room->next_in_area)
        for (RESET_DATA* reset = room->resets; reset; reset = reset->next) {
            if (reset->command == 'M') {
                if (reset->arg1 != keeper->vnum)
                    return;
                in_keeper = true;
            } else if (reset->command == 'O' && in_keeper) {
                return;
            } else if (reset->command == 'G' && in_keeper) {
                reset->command = 'S';
            }
        }
}

void Load_specials(FILE* fp)
{
    for (;;) {
        const int letter = fread_next_char(fp);
        if (letter == 'S')
            return;
        if (letter == 'M') {
            const int vnum = int(fread_int64(fp));
            const char* word = fread_word(fp);
            char name[256];
            // The name is copied out of the reader's word before it is used.
            strzcpy(name, sizeof name, word ? word : "");
            MOB_INDEX_DATA* proto = get_mob_index(vnum, true);
            // A name that the list refuses ends the boot, with the vnum logged first.
            if (!proto->specials.add(name)) {
                log_bug("Load_specials: 'M': vnum %d.", vnum);
                fatal_exit("Load_specials: 'M': vnum.");
            }
            // The prototype was finished before this section: only the
            // feature just named is set up, so that none is set up twice.
            proto->specials[proto->specials.size() - 1]->setup(proto);
        } else if (letter != '*') {
            log_bug("Load_specials: letter '%c' not *MS.", letter);
            fatal_exit("Load_specials: letter not *MS.");
        }
        // The rest of the line is free text, both after a special's name and on a '*' line.
        fread_skip_line(fp);
    }
}
