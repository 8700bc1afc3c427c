// How the world reads to a looker: object lists, the people of a room, one
// character's line and its details, the equipment, and the inventory and
// equipment commands.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "act.h"
#include "character.h"
#include "comm.h"
#include "forms_powers.h"
#include "grammar.h"
#include "handlers.h"
#include "info.h"
#include "keywords.h"
#include "arguments.h"
#include "find.h"
#include "fight.h"
#include "learning.h"
#include "mem.h"
#include "necros.h"
#include "names.h"
#include "adventure.h"
#include "random.h"
#include "script_vars.h"
#include "service_standins.h"
#include "tables.h"
#include "wizard.h"
#include "skills.h"
#include "stats.h"
#include "std/string.h"
#include "std/vector.h"
#include "strutil.h"
#include "util.h"
#include "visibility.h"
#include "wear.h"

// The row index is the bit number that char_tag_bits sets and FALSE_AURA_LIMIT masks, so a row
// cannot move without changing both. Rows 8 and 14 are two looks of the same sanctuary, and they
// share their English names.
const TAG_ROW char_tags[CHAR_TAG_ROWS] = {
    {"w", "Charm", "Очар", "Charmed", "Очаровано"}, // 0
    {"R", "Und", "Мёрт", "Undead", "Мёртвое"}, // 1
    {"D", "Inv", "Невид", "Invisible", "Невидимо"}, // 2
    {"D", "Hide", "Укр", "Hide", "Укрыто"}, // 3
    {"w", "Pass", "Прозр", "Pass door", "Прозрачно"}, // 4
    {"M", "Faer", "Розов", "Faerie fire", "Розовая Аура"}, // 5
    {"R", "Evil", "Красн", "Evil Aura", "Красная Аура"}, // 6
    {"Y", "Good", "Золот", "Good Aura", "Золотая Аура"}, // 7
    {"W", "Sanc", "Белая", "Sanctuary", "Белая Аура"}, // 8
    {"w", "Fly", "Лет", "Fly", "Летает"}, // 9
    {"r", "Hold", "Парал", "Hold", "Парализовано"}, // 10
    {"g", "Thorns", "Колюч", "Thorns", "Колючки"}, // 11
    {"y", "Bark", "Кора", "Bark", "Кора"}, // 12
    {"g", "Green", "Зелён", "Green Aura", "Зелёная Аура"}, // 13
    {"D", "Sanc", "Чёрн", "Sanctuary", "Чёрная Аура"}, // 14
};

// The row index is the bit number used in obj_tag_bits. render_tags walks the rows from the top,
// so this order is also the order on the screen.
const TAG_ROW obj_tags[OBJ_TAG_ROWS] = {
    {"b", "In", "Внут", "In body", "Внутри тела"}, // 0
    {"B", "Bless", "Син", "Bless", "Синяя Аура"}, // 1
    {"C", "Proof", "Гол", "Burnproof", "Голубая Аура"}, // 2
    {"M", "Glow", "Пыл", "Glow", "Пылает"}, // 3
    {"r", "Runes", "Рун", "Runes", "Руны"}, // 4
    {"D", "Inv", "Невид", "Invisible", "Невидимо"}, // 5
    {"R", "Curse", "Крас", "Cursed", "Красная Аура"}, // 6
    {"Y", "Spark", "Искр", "Sparked", "Искрится"}, // 7
    {"w", "Mag", "Магия", "Magic Aura", "Магическая аура"}, // 8
    {"w", "Hum", "Гудит", "Hum", "Гудит"}, // 9
    {"W", "Tied", "Прив", "Tied", "Привязано"}, // 10
    {"b", "Vigour", "Энер", "Vigour Aura", "Энергетическая аура"}, // 11
    {"w", "Fly", "Лет", "Flying", "Летает"}, // 12
    {"w", "Swim", "Плав", "Swimmed", "Плавает"}, // 13
};

CHAR_DATA* viewer_of(CHAR_DATA* ch)
{
    // The original is reached through the body's connection. Without a connection or an original
    // the character stands for itself, and null is handed back as null.
    if (ch && ch->desc && ch->desc->original())
        return ch->desc->original();
    return ch;
}

uint64_t settings_of(CHAR_DATA* viewer)
{
    // Null, a mobile and a player without pcdata all yield 0, so callers may test setting bits
    // without checking the viewer first.
    return viewer && viewer->is_pc() && viewer->pcdata ? viewer->pcdata->config : 0;
}

namespace {

// The green aura's bit, which the flag table leaves unnamed.
constexpr uint64_t AFF_GREEN = uint64_t(1) << 60;

// Tags a false aura may show or hide; undead and hide stay true.
constexpr unsigned FALSE_AURA_LIMIT = 0x7F5;

// These are bits 34 and 62, beyond the reach of a 32-bit int. The flags tested against them must
// stay 64 bits wide.
constexpr int64_t ITEM_FLYING = 0x400000000;
constexpr int64_t ITEM_SWIMMING = 0x4000000000000000;

// show_list_to_char refuses a list of this many objects or more. Its search for equal lines may
// compare each object with all earlier lines, so the work can grow with the square of the length.
constexpr int LIST_BOUND = 8000;
constexpr int CHAR_LINE_SIZE = 4608;
constexpr int OBJ_LINE_SIZE = 9216;

// A line built in a fixed buffer; what does not fit is cut.
template <int N>
class LineBuffer {
public:
    // The buffer must start as an empty string, because put appends to whatever text is already
    // there.
    LineBuffer() { clear(); }
    void clear()
    {
        text_[0] = '\0';
        length_ = 0;
    }
    void put(const char* text)
    {
        // A null text counts as empty. The length is measured again after the append, since a text
        // that did not fit was cut and added fewer characters than it has.
        if (length_ < size_t(N - 1))
            length_ = strlen(strzcat(text_, N, text ? text : ""));
    }
    void putf(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        // At N - 1 characters only the terminator has room left. Returning here also keeps the
        // size passed to vsnprintf above one.
        if (length_ >= size_t(N - 1))
            return;
        va_list args;
        va_start(args, format);
        vsnprintf(text_ + length_, N - length_, format, args);
        va_end(args);
        // vsnprintf returns the length that the full text would have had, not what was stored, so
        // the stored text is measured instead.
        length_ = strlen(text_);
    }
    char* text() { return text_; }
    char* end() { return text_ + length_; }
    // Needed after a function has written into text() directly. With a stale length_ the next putf
    // would start inside the added text and overwrite it.
    void resync() { length_ = strlen(text_); }

private:
    char text_[N];
    size_t length_ = 0;
};

bool has_aff(const CHAR_DATA* ch, uint64_t bits)
{
    // True when at least one of the bits is set, not only when all are; show_room_people passes
    // two at once.
    return (uint64_t(ch->affected_by) & bits) != 0;
}

bool player_with(CHAR_DATA* viewer, uint64_t setting)
{
    // Reads the settings of exactly the character given. For a switched body the caller has to
    // pass viewer_of(ch), as a mobile has no setting bits.
    return (settings_of(viewer) & setting) != 0;
}

bool object_has_affect(const OBJ_DATA* obj, int sn)
{
    // Skill numbers of zero or less are turned away first, so an affect whose type is 0 cannot
    // match a skill that has no number.
    if (sn <= 0)
        return false;
    for (const AFFECT& af : obj->affected)
        if (af.type == sn)
            return true;
    return false;
}

bool sparked_weapon(const OBJ_DATA* obj)
{
    // value[4] is read as weapon flags only after the type check, because the values of an object
    // mean different things for each item type.
    return (obj->item_type == ITEM_WEAPON || obj->item_type == ITEM_TAIL_WEAPON) && (obj->value[4] & WEAPON_VOICE);
}

// Builds the bit set that render_tags turns into text, bit n for row n of obj_tags. Blessing,
// curse and the magical auras depend on what the looker can detect; glow, hum and the other plain
// marks show to anyone for whom the line is built.
unsigned obj_tag_bits(CHAR_DATA* looker, OBJ_DATA* obj)
{
    const int64_t flags = obj->extra_flags;
    unsigned bits = 0;
    // The parameter is a bool, so a 64-bit mask result converts by being non-zero. An int would
    // lose high bits such as ITEM_SWIMMING.
    auto set = [&bits](int bit, bool holds) {
        if (holds)
            bits |= 1u << bit;
    };
    set(0, flags & ITEM_VIS_DEATH);
    set(1, has_aff(looker, AFF_DETECT_GOOD) && (flags & ITEM_BLESS));
    set(2, has_aff(looker, AFF_DETECT_MAGIC) && (flags & ITEM_BURNPROOF));
    set(3, flags & ITEM_GLOW);
    set(4, object_has_affect(obj, gsn_runes));
    set(5, flags & ITEM_INVIS);
    set(6, has_aff(looker, AFF_DETECT_EVIL) && (flags & ITEM_CURSE));
    set(7, sparked_weapon(obj) || object_has_affect(obj, gsn_razors));
    set(8, has_aff(looker, AFF_DETECT_MAGIC) && (flags & ITEM_MAGIC));
    set(9, flags & ITEM_HUM);
    set(10, (flags & ITEM_NODISARM) || sparked_weapon(obj)); // tied
    set(11, has_aff(looker, AFF_DETECT_MAGIC) && (flags & (ITEM_LIFE_SOURCE | ITEM_MANA_SOURCE)));
    set(12, flags & ITEM_FLYING);
    // An object that is carried or inside another has no room here; -1 matches none of the water
    // sectors, so it never reads as swimming.
    const int sector = obj->in_room ? obj->in_room->sector : -1;
    set(13, (sector == SECT_WATER_SWIM || sector == SECT_WATER_NOSWIM || sector == SECT_UNDERWATER) &&
                (flags & ITEM_SWIMMING));
    return bits;
}

// Rows of the worn looks, grouped by wear location; in a group the first
// row of the object's type (or of any type) is used.
struct WORN_LOOK {
    // Rows of one location must stand together with the row of type -1 last. list_worn_looks takes
    // the first row that fits, so a general row placed earlier would hide the special ones after
    // it.
    int location;
    // Each format has to begin with three %s, because list_worn_looks passes the same three
    // strings for every row.
    const char* format; // tags, condition word, blank, then the act codes
    int item_type;      // -1: any
};

const WORN_LOOK worn_looks[] = {
    {WEAR_FLOAT, "%s%s%s$oi круж$fится|ится|ится|атся| вокруг.", -1},
    {WEAR_LIGHT, "%s%s%s$oi служ$fит|ит|ит|ат| источником света.", -1},
    {WEAR_HEAD, "%s%s%s$oi защища$fет|ет|ет|ют| голову.", ITEM_ARMOR},
    {WEAR_HEAD, "%s%s%s$oi украша$fет|ет|ет|ют| голову.", ITEM_TREASURE},
    {WEAR_HEAD, "%s%s%s$oi украша$fет|ет|ет|ют| голову.", ITEM_JEWELRY},
    {WEAR_HEAD, "%s%s%s$oi надет$b на голову.", -1},
    {WEAR_NECK_1, "%s%s%s$oi защища$fет|ет|ет|ют| шею.", ITEM_ARMOR},
    {WEAR_NECK_1, "%s%s%s$oi украша$fет|ет|ет|ют| шею.", ITEM_TREASURE},
    {WEAR_NECK_1, "%s%s%s$oi украша$fет|ет|ет|ют| шею.", ITEM_JEWELRY},
    {WEAR_NECK_1, "%s%s%s$oi надет$b на шею.", -1},
    {WEAR_NECK_2, "%s%s%s$oi защища$fет|ет|ет|ют| шею.", ITEM_ARMOR},
    {WEAR_NECK_2, "%s%s%s$oi украша$fет|ет|ет|ют| шею.", ITEM_TREASURE},
    {WEAR_NECK_2, "%s%s%s$oi украша$fет|ет|ет|ют| шею.", ITEM_JEWELRY},
    {WEAR_NECK_2, "%s%s%s$oi надет$b на шею.", -1},
    {WEAR_ABOUT, "%s%s%s$oi накинут$b вокруг тела.", -1},
    {WEAR_ARMS, "%s%s%s$oi защища$fет|ет|ет|ют| плечи.", ITEM_ARMOR},
    {WEAR_ARMS, "%s%s%s$oi украша$fет|ет|ет|ют| плечи.", ITEM_TREASURE},
    {WEAR_ARMS, "%s%s%s$oi украша$fет|ет|ет|ют| плечи.", ITEM_JEWELRY},
    {WEAR_ARMS, "%s%s%s$oi надет$b на плечи.", -1},
    {WEAR_BODY, "%s%s%s$oi защища$fет|ет|ет|ют| тело.", ITEM_ARMOR},
    {WEAR_BODY, "%s%s%s$oi украша$fет|ет|ет|ют| тело.", ITEM_TREASURE},
    {WEAR_BODY, "%s%s%s$oi украша$fет|ет|ет|ют| тело.", ITEM_JEWELRY},
    {WEAR_BODY, "%s%s%s$oi надет$b на тело.", -1},
    {WEAR_HANDS, "%s%s%s$oi защища$fет|ет|ет|ют| руки.", ITEM_ARMOR},
    {WEAR_HANDS, "%s%s%s$oi украша$fет|ет|ет|ют| руки.", ITEM_TREASURE},
    {WEAR_HANDS, "%s%s%s$oi украша$fет|ет|ет|ют| руки.", ITEM_JEWELRY},
    {WEAR_HANDS, "%s%s%s$oi надет$b на руки.", -1},
    {WEAR_WRIST_L, "%s%s%s$oi украша$fет|ет|ет|ют| левое запястье.", ITEM_TREASURE},
    {WEAR_WRIST_L, "%s%s%s$oi украша$fет|ет|ет|ют| левое запястье.", ITEM_JEWELRY},
    {WEAR_WRIST_L, "%s%s%s$oi обхватыва$fет|ет|ет|ют| левое запястье.", -1},
    {WEAR_WRIST_R, "%s%s%s$oi украша$fет|ет|ет|ют| правое запястье.", ITEM_TREASURE},
    {WEAR_WRIST_R, "%s%s%s$oi украша$fет|ет|ет|ют| правое запястье.", ITEM_JEWELRY},
    {WEAR_WRIST_R, "%s%s%s$oi обхватыва$fет|ет|ет|ют| правое запястье.", -1},
    {WEAR_FINGER_L, "%s%s%s$oi украша$fет|ет|ет|ют| палец левой руки.", ITEM_TREASURE},
    {WEAR_FINGER_L, "%s%s%s$oi украша$fет|ет|ет|ют| палец левой руки.", ITEM_JEWELRY},
    {WEAR_FINGER_L, "%s%s%s$oi надет$b на палец левой руки.", -1},
    {WEAR_FINGER_R, "%s%s%s$oi украша$fет|ет|ет|ют| палец правой руки.", ITEM_TREASURE},
    {WEAR_FINGER_R, "%s%s%s$oi украша$fет|ет|ет|ют| палец правой руки.", ITEM_JEWELRY},
    {WEAR_FINGER_R, "%s%s%s$oi надет$b на палец правой руки.", -1},
    {WEAR_WIELD, "%s%s%s$oi - в правой руке.", -1},
    {WEAR_SHIELD, "%s%s%s$oi использу$fется|ется|ется|ются| как щит.", -1},
    {WEAR_HOLD, "%s%s%s$oi зажат$b в левой ладони.", -1},
    {WEAR_SECONDARY, "%s%s%s$oi - в левой руке.", -1},
    {WEAR_WAIST, "%s%s%s$oi украша$fет|ет|ет|ют| талию.", ITEM_TREASURE},
    {WEAR_WAIST, "%s%s%s$oi украша$fет|ет|ет|ют| талию.", ITEM_JEWELRY},
    {WEAR_WAIST, "%s%s%s$oi обхватыва$fет|ет|ет|ют| талию.", -1},
    {WEAR_LEGS, "%s%s%s$oi надет$b на бёдра.", -1},
    {WEAR_TAIL, "%s%s%s$oi надет$b на хвост.", -1},
    {WEAR_FEET, "%s%s%s$oi надет$b на ноги.", -1},
};

// Both marks are negative so that they cannot be taken for an index into the show array of
// equipment_rows, which skips the header and stops at the end mark before it indexes.
constexpr int SLOT_HEADER = -1;
constexpr int SLOT_END = -2;

struct WORN_SLOT {
    const char* label_ru;
    const char* label_en;
    int location;
};

// The order of the rows is the order of the listing. A header row applies to the slots after it
// until the next header, and the end row stops the loop in place of a count.
const WORN_SLOT worn_slots[] = {
    {"< кружится  >", "< float  >", WEAR_FLOAT},
    {"< {Mосвещение{x >", "< {Mlight{x  >", WEAR_LIGHT},
    {"__ одежда ___", "__ wear __", SLOT_HEADER},
    {"< голова    >", "< head   >", WEAR_HEAD},
    {"< шея       >", "< neck   >", WEAR_NECK_1},
    {"< шея       >", "< neck   >", WEAR_NECK_2},
    {"< накидка   >", "< about  >", WEAR_ABOUT},
    {"< плечи     >", "< arms   >", WEAR_ARMS},
    {"< тело      >", "< body   >", WEAR_BODY},
    {"< руки      >", "< hands  >", WEAR_HANDS},
    {"< запястье  >", "< wrist  >", WEAR_WRIST_L},
    {"< запястье  >", "< wrist  >", WEAR_WRIST_R},
    {"< палец     >", "< finger >", WEAR_FINGER_L},
    {"< палец     >", "< finger >", WEAR_FINGER_R},
    {"< пояс      >", "< waist  >", WEAR_WAIST},
    {"< бёдра     >", "< legs   >", WEAR_LEGS},
    {"< хвост     >", "< tail   >", WEAR_TAIL},
    {"< обувь     >", "< feet   >", WEAR_FEET},
    {"__ в руках __", "__ wield _", SLOT_HEADER},
    {"< держит    >", "< hold   >", WEAR_HOLD},
    {"< щит       >", "< shield >", WEAR_SHIELD},
    {"< оружие    >", "< weapon >", WEAR_WIELD},
    {"< оружие    >", "< weapon >", WEAR_SECONDARY},
    {nullptr, nullptr, SLOT_END},
};

// Which empty slots are shown, worked out for each listing.
void empty_slot_rules(CHAR_DATA* target, bool show[MAX_WEAR])
{
    // Every slot starts as shown and the rules below take slots away; the tail alone is assigned
    // outright. The array matters for empty slots only, as a worn object is listed whatever it
    // says.
    for (int i = 0; i < MAX_WEAR; ++i)
        show[i] = true;
    OBJ_DATA* wielded = worn_object(target, WEAR_WIELD);
    // An empty second weapon slot is worth showing only to one who has the skill and whose other
    // hand is not taken by a shield or a held object.
    if (get_skill(target, skill_number("second weapon")) <= 0 || worn_object(target, WEAR_SHIELD) ||
        worn_object(target, WEAR_HOLD))
        show[WEAR_SECONDARY] = false;
    // With a bow in hand neither a second weapon nor a held object is offered, while the shield
    // slot is left to the other rules.
    if (wielded && wielded->value[0] == WEAPON_CLASS_BOW)
        show[WEAR_SECONDARY] = show[WEAR_HOLD] = false;
    const bool two_handed = wielded && (wielded->value[4] & WEAPON_TWO_HANDS);
    // A two-handed weapon closes the other hand unless the target has the hard hand skill, and
    // inside a global or dungeon game even that skill does not help.
    if (two_handed && (get_skill(target, gsn_hard_hand) <= 0 || in_global_or_dungeon_game(target)))
        show[WEAR_SECONDARY] = show[WEAR_SHIELD] = false;
    // Applies even with the hard hand skill: a target of size 2 keeps the shield slot open but not
    // the second weapon.
    if (two_handed && target->size < 3)
        show[WEAR_SECONDARY] = false;
    RACE_DATA* race = char_race(target);
    // The race must have a tail and this particular body must still have the part, so a tailed
    // race without the part shows no slot.
    show[WEAR_TAIL] = race && (race->flags & RACE_TAIL) && (target->parts & PART_TAIL);
    if (worn_object(target, WEAR_SECONDARY))
        show[WEAR_HOLD] = show[WEAR_SHIELD] = false;
}

// Empty slots of a mobile show only to the master of a pet or servant, and
// only where its body can wear something.
bool empty_slot_shown(CHAR_DATA* looker, CHAR_DATA* target, int location)
{
    if (!target->is_npc())
        return true;
    // The looker must be the master, and the mobile must be his pet or undead. Any other follower
    // shows only what it really wears.
    if (target->master != looker || !(looker->pet == target || target->undead))
        return false;
    return target->has_body_slot(nullptr, location);
}

// The lines of the equipment list after its first line; whether there are
// any.
bool equipment_rows(CHAR_DATA* looker, CHAR_DATA* target, Vector<String>& rows)
{
    rows.clear();
    if (!looker || !target)
        return false;
    const bool russian = is_russian(looker);
    bool show[MAX_WEAR];
    empty_slot_rules(target, show);
    // A header is held back until a slot under it has something to show, so a group without rows
    // leaves no bare heading; the next header simply replaces it.
    const char* header = nullptr;
    for (const WORN_SLOT* slot = worn_slots; slot->location != SLOT_END; ++slot) {
        const char* label = russian ? slot->label_ru : slot->label_en;
        if (slot->location == SLOT_HEADER) {
            header = label;
            continue;
        }
        // Null means that the slot gives no row. That happens for an empty slot that the rules
        // hide and for an unseen object with ITEM_VIS_DEATH.
        const char* text = nullptr;
        OBJ_DATA* obj = worn_object(target, slot->location);
        if (obj) {
            if (can_see_obj(looker, obj))
                text = format_obj_line(obj, looker, true);
            else if (!(obj->extra_flags & ITEM_VIS_DEATH))
                text = "(== Что-то ==)";
        } else if (show[slot->location] && empty_slot_shown(looker, target, slot->location)) {
            text = "{D(== Ничего ==){x";
        }
        if (!text)
            continue;
        if (header) {
            rows.push_back(String::format("{x %s{x\r\n", header));
            header = nullptr;
        }
        // The text may point into the buffer that format_obj_line reuses, so it is copied into the
        // row before the next slot is formatted.
        rows.push_back(String::format("{x %s %s{x\r\n", label, text));
    }
    return !rows.empty();
}

// Builds the bit set for char_tags, bit n for row n. The state comes from the target, but the red
// and golden auras also need the looker's own detection, so two lookers can get different tags for
// one target.
unsigned char_tag_bits(CHAR_DATA* looker, CHAR_DATA* target)
{
    const uint64_t aff = uint64_t(target->affected_by);
    unsigned bits = 0;
    auto set = [&bits](int bit, bool holds) {
        if (holds)
            bits |= 1u << bit;
    };
    // A sanctuary shows black when its bearer is above hero level and has alignment -350 or lower.
    // The flag here steers both rows, so bit 8 is left out when bit 14 is set.
    const bool black_sanctuary =
        (aff & AFF_SANCTUARY) && trust_level(target) > LEVEL_HERO && target->alignment < -349;
    set(0, aff & AFF_CHARM);
    set(1, target->form_flags & FORM_UNDEAD);
    set(2, aff & AFF_INVISIBLE);
    set(3, aff & AFF_HIDE);
    set(4, aff & AFF_PASS_DOOR);
    set(5, aff & AFF_FAERIE_FIRE);
    set(6, has_aff(looker, AFF_DETECT_EVIL) && target->alignment < -349);
    set(7, has_aff(looker, AFF_DETECT_GOOD) && target->alignment >= 350);
    set(8, (aff & AFF_SANCTUARY) && !black_sanctuary);
    set(9, aff & AFF_FLYING);
    set(10, aff & AFF_HOLD);
    set(11, aff & AFF_THORNS);
    set(12, aff & AFF_BARK);
    set(13, aff & AFF_GREEN);
    set(14, black_sanctuary);
    // The mask flips tags instead of setting them: 0x40 removes a red aura that would show and
    // adds one that would not. The limit 0x7F5 leaves out bits 1, 3 and everything from 11 up.
    // This must come last, after the true bits are complete.
    if (aff & AFF_FALSE_AFFECTS)
        bits ^= unsigned(target->false_aura_mask) & FALSE_AURA_LIMIT;
    return bits;
}

} // namespace

// Three settings choose the style: letters or names, short or long, Russian or English. With names
// in long English, bits 0x5 of char_tags give "({wCharmed{w) ({DInvisible{w) ". Each style ends in
// a blank, so the caller can put a name directly after it.
String render_tags(CHAR_DATA* viewer, unsigned bits, const TAG_ROW* table, int rows)
{
    String out;
    if (!bits)
        return out;
    const uint64_t settings = settings_of(viewer);
    const bool is_mobile = !viewer || viewer->is_npc();
    // A mobile has no setting bits, which would select long names; this forces the short English
    // ones for it.
    const bool short_names = is_mobile || (settings & CONFIG_SHORTFLAGS);
    const bool letters = (settings & CONFIG_TAGLETTERS) != 0;
    const bool russian = (settings & CONFIG_FLAGLANG) != 0;
    auto present = [bits](int row) { return (bits & (1u << row)) != 0; };
    auto short_name = [russian](const TAG_ROW& row) { return russian ? row.short_ru : row.short_en; };
    if (letters) {
        out += "[";
        for (int i = 0; i < rows; ++i) {
            if (present(i))
                out.appendf("{%s%c", table[i].colour, short_name(table[i])[0]);
            else if (!short_names)
                out += "{w.";
        }
        out += "{w] ";
        return out;
    }
    for (int i = 0; i < rows; ++i) {
        if (!present(i))
            continue;
        const char* name = short_names ? short_name(table[i]) : (russian ? table[i].long_ru : table[i].long_en);
        out.appendf("({%s%s{w) ", table[i].colour, name);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Objects

const char* format_obj_line(OBJ_DATA* obj, CHAR_DATA* viewer, bool short_form)
{
    // One buffer serves all calls, so a caller that needs two lines has to copy the first. It is
    // cleared before the early returns, which makes "not listed" an empty string and not the
    // previous line.
    static LineBuffer<OBJ_LINE_SIZE> storage;
    LineBuffer<OBJ_LINE_SIZE>* line = &storage;
    line->clear();
    if (!obj || !viewer)
        return line->text();
    const bool no_short_name = !obj->short_descr || !*obj->short_descr;
    const bool no_room_line = !obj->long_descr || !*obj->long_descr;
    // A short form needs a short name. An object without a room line is left out unless somebody
    // carries it, and this holds for the short form too.
    if ((short_form && no_short_name) || (no_room_line && !obj->carried_by))
        return line->text();

    // The settings come from the player behind a switched body, while the tags below use the
    // viewer's own detection.
    CHAR_DATA* reader = viewer_of(viewer);
    const bool trap = (obj->extra_flags & ITEM_TRAP) != 0;
    line->put("{w");
    if (!trap)
        line->put(render_tags(reader, obj_tag_bits(viewer, obj), obj_tags, OBJ_TAG_ROWS).c_str());

    char text[GRAM_TEXT_SIZE];
    // A trap is worded from the short name even in a room, with its first letter raised, since "
    // закреплено в ловушке." and its gendered forms complete the sentence.
    if (short_form || trap) {
        gram_string(text, obj->short_descr, 'i');
        if (trap)
            upper_first(text);
    } else {
        room_line_in(text, obj->long_descr, obj->in_room);
    }
    line->put(text);
    if (trap) {
        static const char* const fixed[] = {" закреплено", " закреплён", " закреплена", " закреплены"};
        // The gender serves as an index into four endings, so a value outside the range is
        // replaced by neutral before the array is read.
        line->put(fixed[obj->gender >= SEX_NEUTRAL && obj->gender <= SEX_PLURAL ? obj->gender : SEX_NEUTRAL]);
        line->put(" в ловушке.");
    }
    if (player_with(reader, CONFIG_OBJSHOWNAME)) {
        append_english_keyword(line->text(), OBJ_LINE_SIZE, obj->name);
        // The keyword was written straight into the buffer. Without this the putf calls below
        // would overwrite it from the old end.
        line->resync();
    }
    if (!trap) {
        // Charges show as current over full. The full number is value[1] for a wand but comes from
        // the prototype for a weapon, and a weapon whose prototype has no charges shows none.
        if (obj->item_type == ITEM_WAND)
            line->putf(" {D:%d/%d{x", obj->charges, obj->value[1]);
        else if ((obj->item_type == ITEM_WEAPON || obj->item_type == ITEM_TAIL_WEAPON) && obj->prototype &&
                 obj->prototype->charges > 0)
            line->putf(" {D:%d/%d{x", obj->charges, obj->prototype->charges);
        else if (obj->item_type == ITEM_SEED && (obj->extra_flags & ITEM_HUM))
            line->putf(" {D:%d{x", obj->charges);
        // 100 is the whole state and goes unmentioned; any other value adds the condition's
        // wording.
        if (obj->condition != 100) {
            line->put(" ");
            line->put(obj->condition_text());
        }
    }
    if (player_with(reader, CONFIG_VNUMS) && obj->prototype)
        line->putf(" [%d] %s", obj->prototype->vnum, obj->prototype->limit != -1 ? "[{RL{w]" : "");
    return line->text();
}

void show_list_to_char(OBJ_DATA* list, CHAR_DATA* ch, bool short_form, bool show_nothing)
{
    if (!ch || !ch->desc)
        return;
    // The first pass counts everything, worn and unseen objects included, so an oversized list is
    // refused before any line is built.
    int size = 0;
    for (OBJ_DATA* obj = list; obj; obj = obj->next_content)
        ++size;
    if (size >= LIST_BOUND) {
        log_bug("show_list_to_char: size too large");
        return;
    }

    // Lines, counts and the object of each entry.
    Vector<String> lines;
    // The three vectors run in parallel: entry i has a line, a count and the first object that
    // gave that line. They must be pushed together.
    Vector<int> counts;
    Vector<OBJ_DATA*> firsts;
    for (OBJ_DATA* obj = list; obj; obj = obj->next_content) {
        if (obj->wear_loc != WEAR_NONE || !can_see_obj(ch, obj))
            continue;
        // Objects are combined by their finished line, so anything the viewer sees differently,
        // such as a tag, a charge or the condition, keeps two objects apart.
        const char* text = format_obj_line(obj, ch, short_form);
        if (!*text)
            continue;
        bool combined = false;
        // A heap always gets its own entry, as its number tells units or weight. The entry it is
        // compared with is checked too, or a plain object could be counted into a heap with the
        // same line.
        if (!(obj->extra_flags & ITEM_HEAP)) {
            // The search runs backwards because equal objects often lie next to each other, and
            // then the last entry already matches.
            for (int i = int(lines.size()) - 1; i >= 0; --i) {
                if (!(firsts[i]->extra_flags & ITEM_HEAP) && lines[i] == text) {
                    ++counts[i];
                    combined = true;
                    break;
                }
            }
        }
        if (!combined) {
            lines.push_back(String(text));
            counts.push_back(1);
            firsts.push_back(obj);
        }
    }

    String out;
    for (unsigned i = 0; i < lines.size(); ++i) {
        OBJ_DATA* obj = firsts[i];
        char count[32] = "";
        // The amount of a heap shows when nobody carries it or when the looker does. In another's
        // inventory it falls to the branch below, where its count of 1 prints nothing.
        if ((obj->extra_flags & ITEM_HEAP) && (!obj->carried_by || obj->carried_by == ch)) {
            if (obj->extra_flags & ITEM_COUNTHEAP) {
                const int units = obj->unit_count();
                if (units != 1)
                    snprintf(count, sizeof count, "(%d)", units);
            } else {
                // The weight is kept in tenths: 235 prints as "(23.5)".
                snprintf(count, sizeof count, "(%d.%d)", obj->weight / 10, obj->weight % 10);
            }
        } else if (counts[i] != 1) {
            snprintf(count, sizeof count, "(%d)", counts[i]);
        }
        out.appendf("{D%-5s{w %s\r\n", count, lines[i].c_str());
    }
    if (lines.empty() && show_nothing)
        out += "     Ничего.\r\n";
    if (out.length() > 0)
        write_paged_to_char(out.c_str(), ch);
}

// ---------------------------------------------------------------------------
// Characters

bool show_room_people(CHAR_DATA* first, CHAR_DATA* looker, bool show_own_mount)
{
    if (!looker)
        return false;
    // Decided once for the whole room. In the dark a looker without infrared, dark vision or
    // holylight gets a pair of eyes for each person instead of a line.
    const bool eyes = looker->in_room && room_is_dark(looker->in_room) &&
                      !has_aff(looker, AFF_INFRARED | AFF_DARK_VISION) && !player_with(looker, CONFIG_HOLYLIGHT);
    const Sight sight(looker);
    bool any = false;
    for (CHAR_DATA* person = first; person; person = person->next_in_room) {
        if (person == looker || !can_see_wizinvis(sight, person))
            continue;
        if (person == looker->mount && !show_own_mount)
            continue;
        // One random bit decides whether a flickering person is passed over, drawn anew for each
        // look and each person. Lookers above hero level skip the draw.
        if (sight.trust() <= LEVEL_HERO && has_aff(person, AFF_FLICKER) && random_bits(1))
            continue;
        // Set before the sight test, so the result is true for a person who passed the checks
        // above even when no line is written for him.
        any = true;
        if (eyes)
            write_to_char("Ты видишь пылающие красные глаза, смотрящие на ТЕБЯ!\r\n", looker);
        else if (can_see_char(sight, person))
            show_char_line(person, looker);
    }
    return any;
}

namespace {

// The columns at, on and in need the furniture's name in the case their preposition demands. A row
// with at null ignores furniture altogether, which is how the first four positions read the same
// on a bed as on the floor.
struct POSITION_SENTENCE {
    const char* alone;
    const char* at; // furniture flag at_flag: the name in the instrumental
    int at_flag;
    const char* on; // on_flag: the name in the prepositional
    int on_flag;
    const char* in; // followed by the name in the prepositional and "."
};

// By position; fighting (7) is told apart.
const POSITION_SENTENCE position_sentences[] = {
    {" УМИРАЕТ!!", nullptr, 0, nullptr, 0, nullptr},
    {" Смертельно Ранили.", nullptr, 0, nullptr, 0, nullptr},
    {" вывели из строя.", nullptr, 0, nullptr, 0, nullptr},
    {" оглушили.", nullptr, 0, nullptr, 0, nullptr},
    {" спит тут.", " спит за %s.", 0x200, " спит на %s.", 0x400, " спит в "},
    {" отдыхает тут.", " отдыхает за %s.", 0x40, " отдыхает на %s.", 0x80, " отдыхает в "},
    {" сидит тут.", " сидит за %s.", 0x08, " сидит на %s.", 0x10, " сидит в "},
    {nullptr, nullptr, 0, nullptr, 0, nullptr}, // fighting
    {" тут.", " стоит за %s.", 0x01, " стоит на %s.", 0x02, " стоит в "},
};

bool is_shape_shifted(CHAR_DATA* ch)
{
    // Only a player can count as shifted. Callers rely on a true result to read target->form
    // without a further check.
    return ch->is_pc() && ch->form && ch->is_morphed();
}

// The character guarding the target, when the looker sees it there.
CHAR_DATA* visible_guard(CHAR_DATA* target, CHAR_DATA* looker)
{
    // The guard is kept as a script variable on the target. It counts only while the guard stands
    // in the same room and the looker can see him, so an unseen guard is not given away.
    CHAR_DATA* guard = script_char_variable(target->vars, "gryphon_guarded_by");
    if (!guard || guard->in_room != target->in_room || !can_see_char(looker, guard))
        return nullptr;
    return guard;
}

void put_name(LineBuffer<CHAR_LINE_SIZE>& line, CHAR_DATA* ch, CHAR_DATA* looker, char case_letter)
{
    char name[GRAM_TEXT_SIZE];
    line.put(ch->seen_name_for(name, looker, case_letter));
}

// The name after a preposition, which follows the name's first sound ("со").
void put_name_after_preposition(LineBuffer<CHAR_LINE_SIZE>& line, const char* name)
{
    static_assert(CHAR_LINE_SIZE >= GRAM_TEXT_SIZE, "fix_preposition may grow the text to GRAM_TEXT_SIZE");
    // The place is remembered before the name is added, because fix_preposition needs to know
    // where the preposition ends. It may lengthen the text in place, so the length is measured
    // again afterwards.
    char* insert = line.end();
    line.put(name);
    fix_preposition(line.text(), insert);
    line.resync();
}

void put_position(LineBuffer<CHAR_LINE_SIZE>& line, CHAR_DATA* target, CHAR_DATA* looker)
{
    if (target->position == POS_FIGHTING) {
        CHAR_DATA* foe = target->fighting;
        if (!foe || foe->in_room != target->in_room) {
            line.put(" тут.");
            // Showing a line can change the fight: with the foe gone or in another room the target
            // is shown as merely standing by, and the stale fight is ended here.
            cease_fighting(target);
            return;
        }
        char name[GRAM_TEXT_SIZE];
        if (target->comm & COMM_CRUSHAGGR) {
            line.put(" тут, душит ");
            if (foe == looker) {
                line.put("ТЕБЯ!");
            } else {
                // The three verbs need different cases: choking takes the accusative 'v',
                // wrestling and fighting the instrumental 't'. The latter two end in a preposition
                // that may change before the name.
                line.put(foe->seen_name_for(name, looker, 'v'));
                line.put(".");
            }
            return;
        }
        line.put((target->comm & COMM_CRUSHVICT) ? " тут, борется с " : " тут, сражается с ");
        if (foe == looker) {
            line.put("ТОБОЙ!");
        } else {
            put_name_after_preposition(line, foe->seen_name_for(name, looker, 't'));
            line.put(".");
        }
        return;
    }
    // The clamp keeps the index within the nine rows. The empty row for fighting cannot be
    // reached, as that position returned above.
    const int position = std::clamp(target->position, POS_DEAD, POS_STANDING);
    const POSITION_SENTENCE& row = position_sentences[position];
    OBJ_DATA* furniture = target->on;
    if (!furniture || !row.at) {
        line.put(row.alone);
        return;
    }
    char name[GRAM_TEXT_SIZE];
    const int flags = furniture->value[2];
    // The standing place "at" wins when the furniture carries both flags. With neither flag the
    // wording is "in", and only there does the preposition have to be adjusted to the name.
    if (flags & row.at_flag) {
        line.putf(row.at, gram_string(name, furniture->short_descr, 't'));
    } else if (flags & row.on_flag) {
        line.putf(row.on, gram_string(name, furniture->short_descr, 'p'));
    } else {
        line.put(row.in);
        put_name_after_preposition(line, gram_string(name, furniture->short_descr, 'p'));
        line.put(".");
    }
}

} // namespace

void show_char_line(CHAR_DATA* target, CHAR_DATA* looker)
{
    if (!target || !looker)
        return;
    CHAR_DATA* viewer = viewer_of(looker);
    const uint64_t settings = settings_of(viewer);
    const bool player_viewer = viewer->is_pc();
    LineBuffer<CHAR_LINE_SIZE> line;

    line.put("{w");
    if (viewer->is_pc() && target->is_pc() && war_enemies(viewer, target))
        line.put("{R[ВРАГ]{w ");
    if (target->is_pc() && target->pcdata) {
        // The viewer's own player body is never marked as lost, which matters when he looks at it
        // from a switched body.
        if (!target->desc && target != viewer) {
            const bool brief = !player_viewer || (settings & (CONFIG_SHORTFLAGS | CONFIG_TAGLETTERS));
            line.putf("(%s%s%s) ", "{C", brief ? "Lost" : "Lostlink", "{w");
        }
        if (target->comm & COMM_AFK)
            line.putf("[%sAFK%s] ", "{G", "{w");
        if (target->pcdata->is_damned())
            line.put(target->gender() == SEX_FEMALE ? "{R(Проклятая){w " : "{R(Проклятый){w ");
        if (target->pcdata->invis_level > LEVEL_HERO)
            line.putf("(%sWizi%s) ", "{D", "{w");
    }
    line.put(render_tags(viewer, char_tag_bits(looker, target), char_tags, CHAR_TAG_ROWS).c_str());

    const bool scanspam = player_viewer && (settings & CONFIG_SCANSPAM);
    // A rider the looker cannot see is treated as absent, so the mount gets an ordinary line and
    // the rider is not revealed.
    CHAR_DATA* rider = target->rider && can_see_char(looker, target->rider) ? target->rider : nullptr;
    // A mount with a visible rider is already named in the rider's line, so its own is dropped
    // before anything is written. It stays when the looker is the rider or has the scanspam
    // setting.
    if (rider && rider != looker && !scanspam)
        return;
    CHAR_DATA* guard = visible_guard(target, looker);
    const bool shape_shifted = is_shape_shifted(target);

    bool short_form = false;
    // The stored room line describes the default state only. A mount, a rider, furniture, a guard
    // or another position would make it untrue, and then the sentence is built from parts below.
    if (!target->mount && !rider && target->position == target->default_pos && !target->on && !guard) {
        if (target->is_npc() && target->long_descr && *target->long_descr) {
            line.put("{Y");
            line.put(target->long_descr);
            short_form = true;
        } else if (shape_shifted) {
            line.put("{Y");
            line.put(target->form->long_descr);
            short_form = true;
        } else if (target->is_pc() && scanspam) {
            put_name(line, target, looker, 'i');
            if (target->pcdata && target->pcdata->title && *target->pcdata->title) {
                line.put(", ");
                line.put(literal_dollars(target->pcdata->title).c_str());
            }
            line.put(" тут.");
            short_form = true;
        }
    }
    if (!short_form) {
        line.put("{w");
        char name[GRAM_TEXT_SIZE];
        // The sentences from mortally wounded to stunned speak of what was done to the person, so
        // the name stands in the accusative: name in 'v' plus " оглушили.". The dead position is
        // outside the range and keeps the nominative.
        const bool wounded = target->position >= POS_MORTAL && target->position <= POS_STUNNED;
        line.put(upper_first(target->seen_name_for(name, looker, wounded ? 'v' : 'i')));
        const bool female = target->gender() == SEX_FEMALE;
        if (target->mount) {
            line.put(" верхом на ");
            if (target->mount == looker)
                line.put("тебе");
            else
                put_name(line, target->mount, looker, 'p');
        }
        if (rider) {
            if (rider == looker) {
                // Only the female gender has its own form of the relative pronoun; all the others
                // share the second one.
                line.put(female ? ", на которой ты сидишь," : ", на котором ты сидишь,");
            } else {
                line.put(female ? ", на которой сидит " : ", на котором сидит ");
                put_name(line, rider, looker, 'i');
                line.put(",");
            }
        }
        if (guard) {
            if (guard == looker) {
                line.put(female ? ", которую ты охраняешь," : ", которого ты охраняешь,");
            } else {
                line.put(female ? ", которую охраняет " : ", которого охраняет ");
                put_name(line, guard, looker, 'i');
                line.put(",");
            }
        }
        put_position(line, target, looker);
    }

    line.put("{x");
    // A player has no keywords to show unless he is shifted, and then the form's are used. A
    // servant's name, shown to its master alone, takes precedence over the mobile's own keywords.
    const bool has_prototype = target->is_npc() ? target->prototype != nullptr : shape_shifted;
    if (player_viewer && (settings & CONFIG_MOBSHOWNAME) && has_prototype) {
        const char* keywords = target->name;
        const char* servant_name = target->undead && target->master == looker ? undead_servant_name(target) : "";
        if (*servant_name)
            keywords = servant_name;
        else if (shape_shifted)
            keywords = target->form->name;
        append_english_keyword(line.text(), CHAR_LINE_SIZE, keywords);
        line.resync();
    }
    if (target->is_npc() && target->prototype && player_viewer && (settings & CONFIG_VNUMS))
        line.putf(" [%d]", target->prototype->vnum);
    // The name of the player inside a form is given away to immortals and to viewers who detect
    // magic; others see the form alone.
    if (shape_shifted && (trust_level(viewer) >= LEVEL_IMMORTAL || has_aff(viewer, AFF_DETECT_MAGIC)))
        line.putf(" <%s>", target->name);
    line.put("\r\n");
    write_to_char(line.text(), looker);
}

namespace {

// The separator between the blocks of a detailed look.
struct BlockWriter {
    CHAR_DATA* to;
    bool written = false;
    void begin()
    {
        // The blank line goes before each block but the first, so a look never ends in one. The
        // flag also tells show_char_details at the end whether anything came out.
        if (written)
            write_to_char("\r\n", to);
        written = true;
    }
};

// The equipment list; a detailed look opens its block before the first line.
void list_equipment(CHAR_DATA* looker, CHAR_DATA* target, BlockWriter* block)
{
    Vector<String> rows;
    // Returning before the block opens keeps an empty list from leaving a separator or a heading
    // behind.
    if (!equipment_rows(looker, target, rows))
        return;
    if (block)
        block->begin();
    if (looker == target)
        write_to_char("Ты используешь:\r\n", looker);
    else
        act(looker, nullptr, target, TO_CHAR, POS_DEAD, "$N использует:");
    for (const String& row : rows)
        write_to_char(row.c_str(), looker);
}

// The worn looks, likewise; whether any line was written.
bool list_worn_looks(CHAR_DATA* looker, CHAR_DATA* target, BlockWriter* block)
{
    if (!looker || !target)
        return false;
    CHAR_DATA* reader = viewer_of(looker);
    bool any = false;
    int done = -1; // the location whose line is settled
    for (const WORN_LOOK& row : worn_looks) {
        if (row.location == done)
            continue;
        OBJ_DATA* obj = worn_object(target, row.location);
        if (obj && !can_see_obj(looker, obj))
            obj = nullptr;
        // Leaves done untouched so that the next row of the location gets its turn: a treasure on
        // the head fails the armour row and is taken by the second row.
        if (obj && row.item_type != -1 && row.item_type != obj->item_type)
            continue; // a later row of the location fits it
        // Set for an empty or unseen place as well, which skips the other rows of that location at
        // once.
        done = row.location;
        if (!obj)
            continue;
        if (block && !any)
            block->begin();
        const String tags = render_tags(reader, obj_tag_bits(looker, obj), obj_tags, OBJ_TAG_ROWS);
        const bool worn_out = obj->condition != 100;
        // The three strings fill the %s at the start of the format; for an object in whole
        // condition the word and its blank are both empty.
        act(looker, obj, nullptr, TO_CHAR | TO_SELF, POS_DEAD, row.format, tags.c_str(),
            worn_out ? obj->condition_text() : "", worn_out ? " " : "");
        any = true;
    }
    return any;
}

// The affect lines an observer notices; null stands for the illusions'
// own glance.
void observed_lines(CHAR_DATA* target, Vector<const char*>& lines)
{
    const uint64_t aff = uint64_t(target->affected_by);
    auto add = [&lines](bool holds, const char* format) {
        if (holds)
            lines.push_back(format);
    };
    add(aff & AFF_BLIND, "$N, судя по всему, ничего не видит.");
    if (aff & AFF_PLAGUE) {
        // Several spells share the plague flag, so the specific affect picks the line. If the flag
        // comes from something else, no line is added; poison and paralysis work the same way.
        add(target->is_affected(gsn_plague), "$N корчится в агонии, покрываясь чумными язвочками.");
        add(target->is_affected(gsn_necro_contagion), "$N кашляет и харкает кровью.");
    }
    if (aff & AFF_POISON) {
        add(target->is_affected(gsn_poison), "$N дрожит и испытывает боль.");
        add(target->is_affected(gsn_upas), "$Cv рвёт зелёной слизью.");
    }
    add(aff & AFF_WEAKEN, "$N выглядит беспомощно.");
    // A null format is pushed on purpose: show_char_details calls fancy_glance for it, at this
    // place among the other lines.
    add(aff & AFF_FANCY, nullptr);
    // Speed can be noticed only in someone who is awake.
    if (target->position > POS_SLEEPING) {
        add(aff & AFF_SLOW, "$N передвигается очень медленно.");
        add(aff & AFF_HASTE, "Ты не успеваешь уследить за движениями $C2.");
    }
    if (aff & AFF_PARALYSIS) {
        add(target->is_affected(skill_number("freezing")), "Руки $C2 покрыты инеем.");
        add(target->is_affected(skill_number("petrifaction")), "Руки $C2 покрыты серой коркой.");
    }
    add(aff & AFF_THORNS, "$N покрыт$A колючками.");
    add(aff & AFF_GREEN, "$N переливается зелёными оттенками, как изумрудная ящерица.");
}

} // namespace

void show_char_details(CHAR_DATA* target, CHAR_DATA* looker, int options)
{
    if (!target || !looker)
        return;
    CHAR_DATA* viewer = viewer_of(looker);
    // The arguments are reversed here: the question is whether the target sees the looker. If not,
    // neither the target nor the others in the room are told of the look.
    if (can_see_char(target, looker)) {
        if (target == looker) {
            act(looker, nullptr, nullptr, TO_OTHERS, POS_RESTING, "$n смотрит на себя.");
        } else {
            act(looker, nullptr, target, TO_VICT, POS_RESTING, "$n смотрит на тебя.");
            act(looker, nullptr, target, TO_OTHERS, POS_RESTING, "$n смотрит на $C4.");
        }
    }

    BlockWriter blocks{looker};
    const int mask = look_detail_mask(looker, target);
    if (mask == 0) {
        act(looker, nullptr, target, TO_CHAR | TO_SELF, POS_DEAD,
            "$N окутан$A {Dклубами тумана{w. Ты видишь только {Dр=а=з=м=ы=т=ы=й с=и=л=у=э=т{w.");
        return;
    }
    // Some of the wanted details are hidden, so they are dropped from the options. With a mask of
    // 0x21 the look options 0x6A shrink to 0x20, the worn looks alone.
    if (options & ~mask) {
        act(looker, nullptr, target, TO_CHAR | TO_SELF, POS_DEAD,
            "$N окутан$A {Dклубами тумана{w. Можно рассмотреть только экипировку.");
        // The fog message counts as a block, so the next one is set apart from it and the closing
        // "nothing special" line is not written.
        blocks.written = true;
        options &= mask;
    }

    if (options & LOOK_DESCRIPTION) {
        blocks.begin();
        const bool shape_shifted = is_shape_shifted(target);
        const String& description = shape_shifted ? target->form->description : target->description;
        if (description.length() > 0)
            write_to_char(description.c_str(), looker);
        else
            write_to_char("Выглядит вполне обычно.\r\n", looker);
        if (looker->is_pc() && target->is_npc() && !target->undead)
            quest_on_look_char(looker, target);
    }
    // The worn looks replace the equipment list when both are asked for.
    if (options & LOOK_WORN)
        list_worn_looks(looker, target, &blocks);
    else if (options & LOOK_EQUIPMENT)
        list_equipment(looker, target, &blocks);
    // Looking into one's own things or those of an immortal is passed over without a word and
    // without practice.
    if ((options & LOOK_PEEK) && target != looker && trust_level(target) < LEVEL_IMMORTAL) {
        blocks.begin();
        const int peek = skill_number("peek");
        const bool success = random_percent() < get_skill(looker, peek) || trust_level(looker) > LEVEL_HERO;
        if (success) {
            act(looker, nullptr, target, TO_CHAR, POS_DEAD, "Ты всматриваешься в снаряжение $Cr:");
            show_list_to_char(target->carrying, looker, true, true);
        } else {
            act(looker, nullptr, target, TO_CHAR, POS_DEAD, "Ты не смог$gло||ла|| заглянуть в снаряжение $Cr.");
        }
        // Both outcomes are reported, so a failed attempt also goes to the learning.
        learn_by_use(looker, peek, success, 4);
    }
    if (options & LOOK_AFFECTS) {
        const int observation = skill_number("observation");
        // Skill and practice belong to the player behind the body here, while the peek above uses
        // the looker's own skill.
        const bool success = random_percent() < get_skill(viewer, observation);
        Vector<const char*> lines;
        if (success)
            observed_lines(target, lines);
        const bool full = (options & LOOK_FULL) != 0;
        // Within a full look the affects stay silent when there is nothing to tell. On its own,
        // the observation always gets its heading and, without lines, a closing remark.
        if (!full || !lines.empty())
            blocks.begin();
        if (!full)
            act(looker, nullptr, target, TO_CHAR | TO_SELF, POS_DEAD, "Ты наблюдаешь за $Ct:");
        for (const char* format : lines) {
            if (!format)
                fancy_glance(looker, target);
            else
                act(looker, nullptr, target, TO_CHAR | TO_SELF, POS_DEAD, "%s", format);
        }
        learn_by_use(viewer, observation, success, 2);
        // A failed roll and a target without visible affects end in the same message, so the
        // looker cannot tell one from the other.
        if (lines.empty() && !full)
            write_to_char("Магических воздействий не обнаружено.\r\n", looker);
    }
    if (options & LOOK_CONDITION) {
        blocks.begin();
        show_health_line(looker, target);
    }
    if (!blocks.written)
        write_to_char("Ничего особенного.\r\n", looker);
}

void show_health_line(CHAR_DATA* looker, CHAR_DATA* target)
{
    if (!looker || !target)
        return;
    const int p = shown_health_percent(target);
    const char* grade;
    // The grades are tried from the top, so each branch needs its lower bound only: 60 fails 75
    // and stops at 50. Values below zero reach the last branch.
    if (p >= 100)
        grade = "{Cв прекрасном состоянии{w.";
    else if (p >= 90)
        grade = "{Bимеет несколько царапин{w.";
    else if (p >= 75)
        grade = "{Bимеет несколько маленьких ран и синяков{w.";
    else if (p >= 50)
        grade = "{Gимеет довольно много ран{w.";
    else if (p >= 30)
        grade = "{Yимеет несколько больших, опасных ран и царапин{w.";
    else if (p >= 15)
        grade = "{Mвыглядит сильно повреждённ$Gым|ым|ой||{w.";
    else if (p >= 0)
        grade = "{Rв ужасном состоянии{w.";
    else
        grade = "{Rумирает от потери крови{w.";
    // The grade may hold act codes itself, as the $G of the sixth one does, so it has to go
    // through act and not be written directly.
    act(looker, nullptr, target, TO_CHAR | TO_SELF, POS_DEAD, "$N %s", grade);
}

// ---------------------------------------------------------------------------
// Equipment

void show_equipment_list(CHAR_DATA* looker, CHAR_DATA* target)
{
    list_equipment(looker, target, nullptr);
}

bool show_worn_looks(CHAR_DATA* looker, CHAR_DATA* target)
{
    return list_worn_looks(looker, target, nullptr);
}

// ---------------------------------------------------------------------------
// Commands

namespace {

// "name|англ" shows the objects' English keywords for this one listing.
class EnglishNamesOnce {
public:
    EnglishNamesOnce(CHAR_DATA* ch, char* argument)
    {
        char word[256];
        split_first_word(argument, word);
        player_ = viewer_of(ch);
        // player_ doubles as the switch: null means that the word was not given or there are no
        // settings to change, and the destructor then does nothing.
        if (!player_ || !player_->is_pc() || !player_->pcdata || !keyword_matches(ch, word, "name|англ"))
            player_ = nullptr;
        if (player_) {
            saved_ = player_->pcdata->config;
            // The bit is set on the player behind the body, which is where format_obj_line reads
            // it.
            player_->pcdata->config |= CONFIG_OBJSHOWNAME;
        }
    }
    ~EnglishNamesOnce()
    {
        if (player_ && player_->pcdata)
            player_->pcdata->config = (player_->pcdata->config & ~CONFIG_OBJSHOWNAME) | (saved_ & CONFIG_OBJSHOWNAME);
    }
    // A copy would put the setting back twice, the first time too early.
    EnglishNamesOnce(const EnglishNamesOnce&) = delete;
    EnglishNamesOnce& operator=(const EnglishNamesOnce&) = delete;

private:
    CHAR_DATA* player_ = nullptr;
    uint64_t saved_ = 0;
};

} // namespace

bool do_inventory(CHAR_DATA* ch, char* argument)
{
    // The object must have a name and live until the end of the command; a temporary would restore
    // the setting before the list is built.
    EnglishNamesOnce names(ch, argument);
    write_to_char("Ты несёшь:\r\n", ch);
    show_list_to_char(ch->carrying, ch, true, true);
    return false;
}

bool do_equipment(CHAR_DATA* ch, char* argument)
{
    EnglishNamesOnce names(ch, argument);
    show_equipment_list(ch, ch);
    return false;
}

bool do_dequipment(CHAR_DATA* ch, char*)
{
    // Without a connection there is nobody to read the list, so nothing is built.
    if (!ch->desc)
        return false;
    write_to_char("Ты осматриваешь своё снаряжение:\r\n", ch);
    // The result decides on the closing line, so a character who wears only things he cannot see
    // is also told that there is nothing.
    if (!show_worn_looks(ch, ch))
        write_to_char("... ничего нет.\r\n", ch);
    return false;
}
