// The #PET sections of a player file: the pet and each undead servant.
#include "save_files.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "building.h"
#include "db.h"
#include "flags.h"
#include "fread.h"
#include "lookup.h"
#include "group.h"
#include "mem.h"
#include "necros.h"
#include "save.h"
#include "service_standins.h"
#include "skills.h"
#include "util.h"
#include "wizard_walls.h"

namespace {

// Used when a section gives no vnum or one that get_mob_index does not know. If this one is
// unknown as well, Fread_pet skips the section.
constexpr int FALLBACK_PET_VNUM = 3090;
constexpr int ROOM_LIMBO_PLACE = 2;
// The widening to int64_t comes before the shift, because bit 32 lies outside a 32-bit int.
constexpr int64_t ROOM_NOQUIT = int64_t(1) << 32;

// Searches by name, so the number follows the skill table if that is reordered. The scan stops at
// the first entry without a name. Slot 0 is not searched, which leaves 0 free to mean "not found";
// Fread_pet tests for it before removing anything.
int entangles_skill()
{
    for (int sn = 1; sn < MAX_SKILL && skill_table[sn].name; ++sn)
        if (!strcmp(skill_table[sn].name, "entangles"))
            return sn;
    return 0;
}

// A '~' inside a text would end it early and let the rest be read as keys.
std::string field(const char* text)
{
    // A null text becomes an empty one, so a caller may pass an unset field.
    std::string out = text ? text : "";
    for (char& c : out)
        if (c == '~')
            c = '-';
    return out;
}

int written_money(int amount)
{
    return amount < 1 ? 0 : amount;
}

// The room to name in the file: a clone's room by its original's vnum.
int room_vnum_to_write(CHAR_DATA* pet)
{
    // The steps below run in order and each may replace the room chosen before it. A pet that
    // stands nowhere starts from its saved room.
    ROOM_INDEX_DATA* room = pet->in_room ? pet->in_room : pet->saved_room;
    if (room && room->vnum == ROOM_LIMBO_PLACE && pet->kept_room)
        room = pet->kept_room;
    // Waiting beside its master's waiting room, it keeps its own room.
    if (room && waiting_area && room->area == waiting_area && pet->saved_room)
        room = pet->saved_room;
    // The lookup can yield no room, so the null test has to come after this step.
    if (is_gray_walls_room(room))
        room = get_room_index(room->walls_origin);
    if (!room)
        return ROOM_VNUM_TEMPLE;
    AREA_DATA* area = room->area;
    // The offset is taken off again so that the file names the original room: with a vnum_offset
    // of 50000, room 53001 is written as 3001.
    if (area && (area->flags & AREA_INSTANCE))
        return room->vnum - area->vnum_offset;
    return room->vnum;
}

// The key is printed as given, so a caller that wants padding puts it in the key, as with "Act ".
// The reader takes these values back through fread_flag_number.
void write_flags(FILE* fp, const char* key, uint64_t value)
{
    char letters[FLAG_LETTERS_SIZE];
    fprintf(fp, "%s %s\n", key, flag_letters(letters, value));
}

// Consumes the section up to and including its End, or to the end of the file. The rest of each
// line is dropped, so values on it are not mistaken for keys.
void skip_to_end(FILE* fp)
{
    while (const char* word = fread_word(fp)) {
        if (!text_differs(word, "End"))
            return;
        fread_skip_line(fp);
    }
}

// What a pet's fields hold when the game sets them, as for players.
constexpr int STAT_HIGH = 25;
constexpr int STAT_MOD_LIMIT = 1000;
constexpr int POINTS_LIMIT = 100000;
constexpr int ALIGN_LIMIT = 1000;
constexpr int SAVES_LIMIT = 1000;
constexpr int POSITION_HIGH = 8;
constexpr int SEX_HIGH = 4;

// The default bounds are the full range of int, so a call without bounds sets no limit of its own.
int read_int(FILE* fp, const char* key, int low = INT32_MIN, int high = INT32_MAX)
{
    return int(fread_bounded(fp, key, low, high));
}

// Takes exactly count numbers and applies the same bounds to each. The count must match what
// fwrite_pet prints for the key, or the next key is read from the wrong place.
void read_ints(FILE* fp, const char* key, int* values, int count, int low = INT32_MIN, int high = INT32_MAX)
{
    for (int i = 0; i < count; ++i)
        values[i] = read_int(fp, key, low, high);
}

// The old text is released only once a new one has been read; if fread_string gives null, the
// field keeps what it had. The field owns the new string afterwards.
void replace_text(char*& field, FILE* fp)
{
    if (char* text = fread_string(fp)) {
        release_string(field);
        field = text;
    }
}

// The room must not be null. A home is judged by the owner's right to enter, a mansion by the
// pet's own access.
bool room_refused(CHAR_DATA* owner, CHAR_DATA* pet, ROOM_INDEX_DATA* room)
{
    if ((room->room_flags & ROOM_NOQUIT) && !can_enter_home(owner, room))
        return true;
    if (room->area && (room->area->flags & AREA_NO_QUIT))
        return true;
    return mansion_access(pet, room) == -1;
}

// Reads one key; false at the section's end.
bool read_pet_key(CHAR_DATA* owner, CHAR_DATA* pet, const char* word, FILE* fp, bool& first_affect, bool& riding)
{
    // Fetched anew for each key, so the U_ keys see the record only after an Undead line has been
    // read. Before that, or for an ordinary pet, their values are still read but then dropped,
    // which keeps the file position right.
    UNDEAD_DATA* undead = pet->undead;
    int scratch[6];
    if (!text_differs(word, "End"))
        return false;
    if (word[0] == '*') {
        fread_skip_line(fp);
    } else if (!text_differs(word, "Vnum") || !text_differs(word, "Dam") || !text_differs(word, "Hit") ||
               !text_differs(word, "LogO")) {
        // The number is read and thrown away. A Vnum met here comes too late to matter, since the
        // creature has already been made from its prototype.
        fread_int64(fp);
    } else if (!text_differs(word, "ACs")) {
        read_ints(fp, word, scratch, 4);
    } else if (!text_differs(word, "Act")) {
        pet->act = fread_flag_number(fp);
    } else if (!text_differs(word, "AfBy")) {
        pet->affected_by = fread_flag_number(fp);
    } else if (!text_differs(word, "Affect")) {
        // The flag lives in Fread_pet's loop, so it is true for the first Affect line of a section
        // and false for those after it.
        pet->affected.fread_affect(fp, first_affect, player_file_version);
        first_affect = false;
    } else if (!text_differs(word, "Alig")) {
        pet->alignment = read_int(fp, word, -ALIGN_LIMIT, ALIGN_LIMIT);
    } else if (!text_differs(word, "AMod")) {
        read_ints(fp, word, pet->mod_stat, MAX_STATS, -STAT_MOD_LIMIT, STAT_MOD_LIMIT);
    } else if (!text_differs(word, "Attr")) {
        read_ints(fp, word, pet->perm_stat, MAX_STATS, 0, STAT_HIGH);
    } else if (!text_differs(word, "Comm")) {
        // The unsaved bits are masked here as well as in fwrite_pet, so a file that contains them
        // cannot set them.
        pet->comm = fread_flag_number(fp) & ~COMM_NOT_SAVED;
    } else if (!text_differs(word, "Desc")) {
        if (char* text = fread_string(fp)) {
            pet->description = text;
            release_string(text);
        }
    } else if (!text_differs(word, "Form")) {
        pet->form_flags = fread_flag_number(fp);
    } else if (!text_differs(word, "Gold")) {
        pet->gold = read_int(fp, word, 0);
    } else if (!text_differs(word, "HMV")) {
        read_ints(fp, word, scratch, 6, -POINTS_LIMIT, POINTS_LIMIT);
        // The odd places hold the maxima, which are raised to at least 1. "HMV 20 0 100 100 50 -5"
        // gives maxima of 1, 100 and 1, while the current values 20, 100 and 50 stay as read.
        for (int i = 1; i < 6; i += 2)
            scratch[i] = std::max(scratch[i], 1);
        pet->hit = scratch[0];
        pet->max_hit = scratch[1];
        pet->mana = scratch[2];
        pet->max_mana = scratch[3];
        pet->move = scratch[4];
        pet->max_move = scratch[5];
    } else if (!text_differs(word, "HMVP")) {
        read_ints(fp, word, scratch, 3, 0, POINTS_LIMIT);
        pet->perm_hit = scratch[0];
        pet->perm_mana = scratch[1];
        pet->move_base = scratch[2];
    } else if (!text_differs(word, "Levl")) {
        pet->level = read_int(fp, word, 0, MAX_LEVEL);
    } else if (!text_differs(word, "LnD")) {
        replace_text(pet->long_descr, fp);
    } else if (!text_differs(word, "Name")) {
        replace_text(pet->name, fp);
    } else if (!text_differs(word, "PermAC")) {
        read_ints(fp, word, pet->perm_armor, 4);
    } else if (!text_differs(word, "PermDR")) {
        pet->perm_damroll = read_int(fp, word);
    } else if (!text_differs(word, "PermHR")) {
        pet->perm_hitroll = read_int(fp, word);
    } else if (!text_differs(word, "Pos")) {
        pet->position = read_int(fp, word, 0, POSITION_HIGH);
    } else if (!text_differs(word, "Race")) {
        if (char* name = fread_string(fp)) {
            // An unknown race name leaves the race the creature was made with.
            if (RACE_DATA* race = race_by_name(name, false))
                pet->race = race;
            release_string(name);
        }
    } else if (!text_differs(word, "Riding")) {
        // Only noted here. Fread_pet links rider and mount once the pet has been given to its
        // owner.
        riding = true;
    } else if (!text_differs(word, "Room")) {
        ROOM_INDEX_DATA* room = get_room_index(read_int(fp, word));
        // An unknown or refused room leaves null, which Fread_pet later turns into the altar.
        pet->saved_room = room && !room_refused(owner, pet, room) ? room : nullptr;
    } else if (!text_differs(word, "Save")) {
        pet->saving_throw = read_int(fp, word, -SAVES_LIMIT, SAVES_LIMIT);
    } else if (!text_differs(word, "Sex")) {
        pet->sex = read_int(fp, word, 0, SEX_HIGH);
    } else if (!text_differs(word, "ShD")) {
        replace_text(pet->short_descr, fp);
    } else if (!text_differs(word, "Silv")) {
        pet->silver = read_int(fp, word, 0);
    } else if (!text_differs(word, "Undead")) {
        const int number = read_int(fp, word);
        undead = undead_record_of(pet);
        // A rank outside 0 to UNDEAD_RANKS - 1 becomes 0. The rank also limits the order queue, so
        // this line must come before the U_O lines.
        undead->rank = number >= 0 && number < UNDEAD_RANKS ? number : 0;
    } else if (!text_differs(word, "U_N")) {
        if (char* text = fread_string(fp)) {
            if (undead)
                undead->name = text;
            release_string(text);
        }
    } else if (!text_differs(word, "U_F")) {
        const int64_t flags = fread_int64(fp);
        // fwrite_pet prints the modes as a signed int, so a set top bit appears as a negative
        // number. Cutting the 64-bit value to 32 bits restores the same bits: -2147483648 becomes
        // 0x80000000.
        if (undead)
            undead->modes = uint32_t(flags);
    } else if (!text_differs(word, "U_M")) {
        if (undead)
            undead->stays = true;
    } else if (!text_differs(word, "U_C")) {
        // The entries follow; the count only announces them.
        fread_int64(fp);
    } else if (!text_differs(word, "U_O")) {
        // The whole entry is read before deciding whether to keep it, so a dropped order leaves no
        // words behind. Rank 0 keeps one order and rank 2 keeps three; later ones are discarded.
        UNDEAD_ORDER order;
        order.kind = read_int(fp, word, UNDEAD_ORDER_NONE, UNDEAD_ORDER_DO);
        char* first = fread_string(fp);
        char* second = fread_string(fp);
        order.first = first ? first : "";
        order.second = second ? second : "";
        release_string(first);
        release_string(second);
        int values[3];
        read_ints(fp, word, values, 3);
        order.target_id = unsigned(values[0]);
        // A phase outside the known range is replaced by 0 and the order itself is kept.
        order.phase = values[1] >= UNDEAD_PHASE_WELL && values[1] <= UNDEAD_PHASE_GIVEN_UP ? values[1] : 0;
        order.moment = values[2];
        // A queue never holds more than its kind allows.
        if (undead && int(undead->orders.size()) <= undead->rank)
            undead->orders.push_back(order);
    } else if (!text_differs(word, "Wimp") || !text_differs(word, "Wimpy")) {
        pet->wimpy = read_int(fp, word, 0, POINTS_LIMIT);
    } else {
        // An unknown key costs only its own line; reading goes on with the next one.
        log_bug("Fread_pet: [%s] no match.", word);
        fread_skip_line(fp);
    }
    return true;
}

} // namespace

// Writes one section in the form Fread_pet expects, with Vnum directly after the header. Several
// fields are written only when they differ from the prototype, because the reader starts from a
// creature newly made from it. A pet without a prototype writes nothing.
void fwrite_pet(CHAR_DATA* pet, FILE* fp)
{
    MOB_INDEX_DATA* proto = pet->prototype;
    if (!proto)
        return;
    fprintf(fp, "#PET\n");
    fprintf(fp, "Vnum %d\n", proto->vnum);
    fprintf(fp, "Name %s~\n", field(pet->name).c_str());
    if (text_differs(pet->short_descr, proto->short_descr))
        fprintf(fp, "ShD  %s~\n", field(pet->short_descr).c_str());
    if (text_differs(pet->long_descr, proto->long_descr))
        fprintf(fp, "LnD  %s~\n", field(pet->long_descr).c_str());
    if (text_differs(pet->description.c_str(), proto->description.c_str()))
        fprintf(fp, "Desc %s~\n", field(pet->description.c_str()).c_str());
    if (pet->race && pet->race != proto->race)
        fprintf(fp, "Race %s~\n", field(pet->race->name).c_str());
    fprintf(fp, "Sex  %d\n", pet->sex);
    if (pet->level != proto->level)
        fprintf(fp, "Levl %d\n", pet->level);
    fprintf(fp, "HMV  %d %d %d %d %d %d\n", pet->hit, pet->max_hit, pet->mana, pet->max_mana, pet->move,
            pet->max_move);
    fprintf(fp, "HMVP %d %d %d\n", pet->perm_hit, pet->perm_mana, pet->move_base);
    fprintf(fp, "Gold %d\n", written_money(pet->gold));
    fprintf(fp, "Silv %d\n", written_money(pet->silver));
    if (pet->act != proto->act)
        write_flags(fp, "Act ", uint64_t(pet->act));
    if (pet->perm_damroll != proto->damroll)
        fprintf(fp, "PermDR %d\n", pet->perm_damroll);
    if (pet->perm_hitroll != proto->hitroll)
        fprintf(fp, "PermHR %d\n", pet->perm_hitroll);
    if (memcmp(pet->perm_armor, proto->armor, sizeof pet->perm_armor) != 0)
        fprintf(fp, "PermAC %d %d %d %d\n", pet->perm_armor[0], pet->perm_armor[1], pet->perm_armor[2],
                pet->perm_armor[3]);
    if (pet->form_flags != proto->form_flags)
        write_flags(fp, "Form", uint64_t(pet->form_flags));
    if (pet->affected_by)
        write_flags(fp, "AfBy", uint64_t(pet->affected_by));
    if (const int64_t comm = pet->comm & ~COMM_NOT_SAVED)
        write_flags(fp, "Comm", uint64_t(comm));
    // The section records no opponent, so a fighting pet is stored as standing.
    fprintf(fp, "Pos  %d\n", pet->position == POS_FIGHTING ? POS_STANDING : pet->position);
    if (pet->saving_throw)
        fprintf(fp, "Save %d\n", pet->saving_throw);
    if (pet->alignment != proto->alignment)
        fprintf(fp, "Alig %d\n", pet->alignment);
    // The reader fills perm_stat and mod_stat by index from 0, so the order printed here and in
    // AMod must follow the STAT_ constants, with MAX_STATS values on each line.
    fprintf(fp, "Attr %d %d %d %d %d\n", pet->perm_stat[STAT_STR], pet->perm_stat[STAT_INT],
            pet->perm_stat[STAT_WIS], pet->perm_stat[STAT_DEX], pet->perm_stat[STAT_CON]);
    fprintf(fp, "AMod %d %d %d %d %d\n", pet->mod_stat[STAT_STR], pet->mod_stat[STAT_INT], pet->mod_stat[STAT_WIS],
            pet->mod_stat[STAT_DEX], pet->mod_stat[STAT_CON]);
    if (pet->master && pet->master->mount == pet)
        fprintf(fp, "Riding\n");
    if (UNDEAD_DATA* undead = pet->undead) {
        // Must precede the U_ lines, since reading it is what gives the pet the record they fill.
        fprintf(fp, "Undead %d\n", undead->rank);
        fprintf(fp, "U_N %s~\n", field(undead->name.c_str()).c_str());
        if (undead->modes)
            fprintf(fp, "U_F %d\n", int(undead->modes));
        if (undead->stays)
            fprintf(fp, "U_M\n");
        if (pet->wimpy)
            fprintf(fp, "Wimp  %d\n", pet->wimpy);
        if (undead->orders.size() > 0) {
            fprintf(fp, "U_C %u\n", undead->orders.size());
            for (const UNDEAD_ORDER& order : undead->orders)
                fprintf(fp, "U_O %d %s~ %s~ %d %d %d\n", order.kind, field(order.first.c_str()).c_str(),
                        field(order.second.c_str()).c_str(), int(order.target_id), order.phase, int(order.moment));
        }
    }
    fprintf(fp, "Room %d\n", room_vnum_to_write(pet));
    pet->affected.fwrite(fp);
    fprintf(fp, "End\n\n");
}

// Expects the #PET header to have been consumed already. It makes the creature first, lets
// read_pet_key change it key by key, then ties it to its owner and stores it in the slot. The
// result is 3 whether or not a pet was made; when none was, the slot is left as it was.
int Fread_pet(CHAR_DATA* owner, CHAR_DATA** pet_slot, FILE* fp)
{
    // The slot may still hold the pet of an earlier section. It is handed to regen_offline now,
    // because the slot is overwritten at the end.
    if (*pet_slot)
        regen_offline(*pet_slot);

    // Vnum has to be the first key, since the prototype must be known before there is a creature
    // for the other keys to change.
    const char* word = fread_word(fp);
    MOB_INDEX_DATA* proto = nullptr;
    if (word && !text_differs(word, "Vnum")) {
        const int vnum = read_int(fp, "Vnum");
        proto = get_mob_index(vnum);
        if (!proto)
            log_bug("Fread_pet: bad vnum %d.", vnum);
    } else {
        log_bug("Fread_pet: no vnum in file.");
    }
    if (!proto)
        proto = get_mob_index(FALLBACK_PET_VNUM);
    if (!proto) {
        // Without the fallback creature the pet is lost, not the server.
        log_bug("Fread_pet: no mobile %d, the pet of %s is skipped.", FALLBACK_PET_VNUM, owner->name);
        // Moves past this section so that its keys are not taken for the start of the next one.
        skip_to_end(fp);
        return 3;
    }
    CHAR_DATA* pet = create_mobile(proto);
    bool first_affect = true;
    bool riding = false;
    // Ends at End or when the file runs out; in the latter case the pet is kept with what was read
    // so far.
    for (;;) {
        word = fread_word(fp);
        if (!word || !read_pet_key(owner, pet, word, fp, first_affect, riding))
            break;
    }

    // Done after the loop, when all Affect lines have been applied; an earlier removal would miss
    // those still to come.
    if (const int entangles = entangles_skill())
        pet->affected.remove_type(entangles);
    // A servant joins the group and does not go through set_pet, so it does not displace the
    // owner's pet. A Riding line has no effect on it.
    if (pet->undead) {
        // Its master whether or not it follows; the servant's own set-up
        // comes after.
        group_add_member(owner, pet);
        pet->master = owner;
        setup_raised_undead(pet);
    } else {
        // The earlier pet is dismissed before set_pet puts the new one in its place.
        if (owner->pet && owner->pet != pet) {
            log_bug("fread_pet: pet already exists");
            dismiss_pet(owner);
        }
        owner->set_pet(pet);
        // Both ends of the link are set together. fwrite_pet looks at the master's mount to decide
        // whether to write Riding again.
        if (riding) {
            owner->mount = pet;
            pet->rider = owner;
        }
    }
    // Covers a section without a Room line as well as a room that was unknown or refused.
    if (!pet->saved_room)
        pet->saved_room = get_room_index(ROOM_VNUM_ALTAR);
    *pet_slot = pet;
    return 3;
}
