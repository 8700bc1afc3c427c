// Player files: the name-to-path rule, a new player record, reading a whole
// file with the upgrades of older versions, and saving one or all players.
#include "save.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "bank.h"
#include "character.h"
#include "comm.h"
#include "find.h"
#include "fread.h"
#include "mem.h"
#include "necros.h"
#include "newolc_containers.h"
#include "newolc_sidetables.h"
#include "object_sequence.h"
#include "objlimits.h"
#include "paths.h"
#include "platform/files.h"
#include "russian.h"
#include "save_files.h"
#include "save_obj.h"
#include "building.h"
#include "service_standins.h"
#include "services.h"
#include "skills.h"
#include "stats.h"
#include "strutil.h"
#include "util.h"

// Loading walks the file's '#' sections in order, hands each to its reader and, at END, runs the
// version steps and the healing for time spent away. Saving writes the character, its objects,
// variables, pet and servants to a replacement file that takes the old one's place only on commit.
// Result 3 means "go on" throughout the load; any other value stops it and goes back to the
// caller. The load state lives in globals that load_char_obj sets up and clears, so one load must
// finish before another starts.
int player_file_version = -1;
// Cleared before the first section and again after the load. If it is set in between, a load that
// ends with 3 writes the player back at once, except under LOAD_TAKEOVER.
bool player_file_needs_save = false;
// Unlike the two values above, this one is not reset when a load ends, so the caller can still
// read it until the next load begins.
bool player_file_damaged = false;

namespace {

// A character read to take over a deleted one's rights forgets its spouse,
// wedding room, remember lists and clan status.
void forget_takeover_ties(PC_DATA* pc)
{
    replace_string(pc->owner->remember, "");
    pc->remembered_by = "";
    pc->spouse = "";
    pc->wedding_room = 0;
    pc->clan_status = 0;
}

// The player-flag word a new player starts with.
constexpr int64_t NEW_PLAYER_ACT = 0x861EA;
// Set again before each section, so a section that replaces ch->act cannot lose it for the next
// one; load_char_obj clears it on the way out, after failed sections too.
constexpr int64_t PLR_READING_FILE = int64_t(1) << 25;
constexpr int64_t PLR_BIT_36 = int64_t(1) << 36;
constexpr int64_t PLR_BIT_37 = int64_t(1) << 37;
constexpr uint64_t CONFIG_BIT_32 = uint64_t(1) << 32;
constexpr uint64_t CONFIG_FIRST_IP_FROM_CONNECTION = uint64_t(1) << 41;
constexpr int64_t COMM_NONEWBIE = 0x40000;

// ---------------------------------------------------------------------------
// Skills by their English names: the version steps name them so, since
// their numbers change with the table.

int learned(CHAR_DATA* ch, const char* english)
{
    // A number of 0 or below reads as "not learned", so the version steps, which mostly test for >
    // 0, pass over such a skill.
    const int sn = skill_number(english);
    return sn > 0 ? ch->pcdata->learned[sn] : 0;
}

void set_learned(CHAR_DATA* ch, const char* english, int value)
{
    if (const int sn = skill_number(english))
        ch->pcdata->learned[sn] = value;
}

// Writes 1 whatever the old value was, so a step that must keep a higher value has to test
// learned() first, as the one for version 24 does.
void learn_at_one(CHAR_DATA* ch, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        set_learned(ch, name, 1);
}

// The skill itself stays learned; only the trains are credited.
void add_trains_if_learned(CHAR_DATA* ch, const char* english, int trains)
{
    if (learned(ch, english) > 0)
        ch->train += trains;
}

// Tries the transliterated name once. Only a valid name whose file does not exist yet is declined,
// shown and reserved; in the other two cases the short description falls back to the English name
// and no file is written.
void russian_name_from_english(CHAR_DATA* ch)
{
    char russian[64];
    transliterate_name(ch->name, russian, ch->true_sex);
    const char* path = check_name_alphabet(russian) < 0 ? nullptr : rus_name_path(russian);
    if (!path) {
        log_bug("Failed convert to russian name '%s' for '%s'.\r\n", russian, ch->name);
        replace_string(ch->short_descr, ch->name);
    } else if (file_exists(path)) {
        // An existing file means the name is already reserved, so it is not written over.
        log_bug("Busy russian name '%s' for '%s'.\r\n", russian, ch->name);
        replace_string(ch->short_descr, ch->name);
    } else {
        log("Russian name '%s' for '%s'.\r\n", russian, ch->name);
        char declined[256];
        make_name_declension(russian, declined, ch->true_sex);
        replace_string(ch->short_descr, declined);
        write_name_file(path, ch->name);
    }
}

} // namespace

// Each step tests the version the file was written with, so an old file passes through all later
// steps in ascending order, and later ones see what earlier ones changed. A file of version 47
// skips everything up to the step for 49, then runs those for 49, 51 and 53. Keep the order when
// adding a step. Returns 3, or 1 when the login record cannot be saved.
int upgrade_player_version(CHAR_DATA* ch, int version)
{
    PC_DATA* pc = ch->pcdata;
    if (version < 13) {
        russian_name_from_english(ch);
        ch->pcdata->login.split_host_ip();
    }
    if (version < 14 && learned(ch, "masquerade") > 0)
        learn_at_one(ch, {"hare track", "rider trap", "fade", "scent", "flee jump"});
    if (version < 15) {
        if ((ch->act & PLR_BIT_37) && learned(ch, "razors") > 0) {
            set_learned(ch, "razors", 0);
            ch->train += 12;
        }
        add_trains_if_learned(ch, "area attack", 39);
        add_trains_if_learned(ch, "crush", 6);
    }
    // A file older than 15 may already have lost razors and gained 12 trains in the step above;
    // the skill is then 0, so the trains are not paid twice.
    if (version < 16 && !(ch->act & PLR_BIT_36) && learned(ch, "razors") > 0) {
        set_learned(ch, "razors", 0);
        ch->train += 12;
    }
    if (version < 17) {
        if (learned(ch, "resurrect") > 0)
            learn_at_one(ch, {"ashes"});
        // Both razors steps have run by now, so a file older than 15 still has the skill only with
        // PLR_BIT_36 set and PLR_BIT_37 clear.
        if (learned(ch, "razors") > 0)
            learn_at_one(ch, {"endurance"});
    }
    if (version < 18) {
        add_trains_if_learned(ch, "release vorpal", 16);
        add_trains_if_learned(ch, "release weaken", 14);
        add_trains_if_learned(ch, "release slow", 14);
    }
    if (version < 19)
        add_trains_if_learned(ch, "resurrect", 55);
    if (version < 20)
        replace_string(pc->title, "");
    // Needs a live connection for the address; without one the bit stays set. A readable address
    // becomes a range of one, with lowest and highest the same. The bit is cleared even when the
    // address cannot be parsed.
    if (version < 22 && ch->desc && (pc->config & CONFIG_FIRST_IP_FROM_CONNECTION)) {
        const uint32_t address = parse_ip_address(ch->desc->ip);
        if (address != BAD_IP_ADDRESS)
            pc->login.min_ip[0] = pc->login.max_ip[0] = address;
        pc->config &= ~CONFIG_FIRST_IP_FROM_CONNECTION;
    }
    if (version < 24) {
        if (learned(ch, "cure blindness") > 0 && learned(ch, "remove splinters") <= 0)
            learn_at_one(ch, {"remove splinters"});
        // The new skill starts at the level of the old one, so bow at 75 gives bowmaster at 75,
        // unless bowmaster is already learned.
        if (learned(ch, "bow") > 0 && learned(ch, "bowmaster") <= 0)
            set_learned(ch, "bowmaster", learned(ch, "bow"));
        if (learned(ch, "throwing") > 0 && learned(ch, "throwmaster") <= 0)
            set_learned(ch, "throwmaster", learned(ch, "throwing"));
    }
    if (version < 25 && learned(ch, "faerie fire") > 0 && learned(ch, "continual light") <= 0)
        learn_at_one(ch, {"continual light", "create food", "create spring", "create water", "create rose",
                          "floating disc"});
    // Turns wimpy from hit points into a percentage of the maximum: 40 with max_hit 200 becomes 40
    // * 100 / 200 = 20. The test on max_hit also guards the division.
    if (version < 26 && ch->max_hit > 0)
        ch->wimpy = ch->wimpy * 100 / ch->max_hit;
    if (version < 27) {
        if (pc->pk_group == 0)
            pc->config &= ~CONFIG_FLAGLANG;
        pc->config &= ~CONFIG_CAN_GIVE;
    }
    if (version < 29 && learned(ch, "curse") > 0 && learned(ch, "dispel magic") <= 0)
        learn_at_one(ch, {"dispel magic"});
    if (version < 30 && learned(ch, "blackjack") > 0)
        learn_at_one(ch, {"face to face"});
    if (version < 31)
        pc->config &= ~CONFIG_BIT_32;
    if (version < 40)
        add_trains_if_learned(ch, "healer", 6);
    // One or the other: a player who already has the skill gets quest points, and only one without
    // it can receive it through blackjack.
    if (version < 42) {
        if (learned(ch, "blind fighting") > 0)
            pc->quest_points += 1500;
        else if (learned(ch, "blackjack") > 0)
            learn_at_one(ch, {"blind fighting"});
    }
    if (version < 43) {
        // A failed save ends the upgrade with 1, so the later steps do not run and load_char_obj
        // does not write the player file back.
        pc->login.repair_addresses(ch);
        if (!pc->login.save())
            return 1;
    }
    // Also sets the bit again for files older than 27, where the step for that version has just
    // cleared it.
    if (version < 46)
        pc->config |= CONFIG_CAN_GIVE;
    if (version < 49) {
        // Literacy takes the higher of the two values before runes is dropped to -1: runes 80 and
        // literacy 60 give literacy 80, while runes 50 leaves it at 60.
        const int runes = learned(ch, "runes");
        if (runes > learned(ch, "literacy"))
            set_learned(ch, "literacy", runes);
        set_learned(ch, "runes", -1);
    }
    if (version < 51 && (pc->clan || ch->in_pk()))
        ++pc->pk_group;
    // Works together with the step for 51. A clan member's group 0 from an older file becomes 1
    // there and 0 again here, while group 1 becomes 2 and stays. A file of version 51 or 52 only
    // has its 1 turned into 0.
    if (version < 53) {
        if (pc->pk_group == 1)
            pc->pk_group = 0;
        // With constitution 18 and dexterity 16 this gives 180 + 80 = 260.
        ch->move_base = 10 * current_stat(ch, STAT_CON) + 5 * current_stat(ch, STAT_DEX);
    }
    return 3;
}

namespace {

// The last steps once "#END" is read.
int finish_load(CHAR_DATA* ch, CHAR_DATA* pet, int mode, bool check_copies)
{
    ch->comm &= ~COMM_NOT_SAVED;
    if (mode == LOAD_TAKEOVER)
        forget_takeover_ties(ch->pcdata);
    // When the version steps fail, the healing and the check for copies below are skipped as well.
    if (player_file_version < PLAYER_FILE_VERSION) {
        const int result = upgrade_player_version(ch, player_file_version);
        if (result != 3)
            return result;
    }
    if (pet)
        regen_offline(pet);
    regen_offline(ch);
    if (check_copies) {
        check_object_copies(ch->carrying, ch);
        if (ch->pet)
            check_object_copies(ch->pet->carrying, ch->pet);
    }
    if ((ch->comm & COMM_HELPER) && trust_level_raw(ch) < LEVEL_IMMORTAL)
        ch->comm &= ~COMM_NONEWBIE;
    return 3;
}

// The bytes of a damaged player file, kept before a save can write the
// part that was read over them: "<file>.damaged1" is the newest copy.
// Older copies move up, and the oldest falls away, so that logging in again
// and again cannot fill the disk.
bool keep_damaged_file(const char* path)
{
    auto copy_name = [path](int generation) {
        return std::string(path) + DAMAGED_COPY_SUFFIX + std::to_string(generation);
    };
    const std::string newest = copy_name(1);
    if (same_file_bytes(path, newest.c_str()))
        return true; // kept at an earlier load
    // Runs from the oldest copy down, so each file moves into a slot already vacated. With three
    // generations, 2 goes to 3 and then 1 to 2; the other way round, copy 1 would be carried
    // through every slot over the rest. A generation that does not exist yet just fails to rename.
    for (int generation = DAMAGED_COPIES; generation > 1; --generation)
        rename(copy_name(generation - 1).c_str(), copy_name(generation).c_str());
    if (!copy_file(path, newest.c_str())) {
        log_bug("load_char_obj: %s is damaged and cannot be copied to %s: %s.", path, newest.c_str(), strerror(errno));
        return false;
    }
    log_bug("load_char_obj: %s is damaged; its bytes are kept in %s.", path, newest.c_str());
    return true;
}

// ---------------------------------------------------------------------------
// Saving

void write_gods_file(CHAR_DATA* ch)
{
    // Failures here are only logged, and save() goes on to write the player file.
    char path[1024];
    if (!player_file_path(path, sizeof path, mud.path[PATH_GODS_DIR], ch->name)) {
        log_bug("CHAR_DATA::save(): fopen() GODS file %s", ch->name);
        return;
    }
    ReplacementFile file(path);
    FILE* fp = file.stream();
    if (!fp) {
        log_bug("CHAR_DATA::save(): fopen() GODS file %s: %s", path, strerror(file.error()));
        return;
    }
    fprintf(fp, "Lev %2d Trust %2d  %s%s\n", ch->level, ch->trust, ch->name, ch->pcdata->title);
    if (ch->pcdata->granted && ch->pcdata->granted[0])
        fprintf(fp, "Grant: %s\n", ch->pcdata->granted);
    if (!file.commit())
        log_bug("CHAR_DATA::save(): fopen() GODS file %s: %s", path, strerror(errno));
}

// The old file stays as it was. The immortals read the cause on the bug
// channel; the player learns that the progress is not on disk yet.
bool save_failed(CHAR_DATA* ch, const char* path, int error)
{
    log_bug("CHAR_DATA::save(): can't write %s: %s", path, strerror(error));
    write_to_char(SAVE_FAILED_TEXT, ch);
    return false;
}

// An entry in the undead list may have no servant or one no longer valid, so both are checked
// before its master is read.
bool owns_servant(CHAR_DATA* ch, UNDEAD_DATA* undead)
{
    CHAR_DATA* servant = undead->servant;
    if (!servant || !servant->valid)
        return false;
    return servant->master == ch;
}

// No descriptor means the link is lost but the character is still in the game; a descriptor with
// nanny set is still in the login dialogue and is left out of the mass saves.
bool playing_or_link_dead(CHAR_DATA* ch)
{
    return !ch->desc || !ch->desc->nanny;
}

void flush_side_tables()
{
    save_containers();
    if (side_table_state & SIDE_CLAN_MEMBERS_CHANGED)
        save_clan_members();
}

} // namespace

// ---------------------------------------------------------------------------
// Names and records

bool player_file_path(char* out, size_t size, const char* directory, const char* name, const char* extension)
{
    // Only letters of one alphabet pass, so no separator, dot or ".." can
    // reach the path; the case is fixed because the file system keeps it.
    char file_name[MAX_NAME_LENGTH + 1];
    if (!out || size == 0)
        return false;
    // From here on, every refusal leaves an empty string in out, never a partial path.
    out[0] = '\0';
    // The length is checked before the copy, since file_name holds 12 letters and the terminator.
    if (!name || !directory || strlen(name) > MAX_NAME_LENGTH || !is_latin_name(name))
        return false;
    strzcpy(file_name, int(sizeof file_name), name);
    to_name_case(file_name);
    // snprintf returns the length the whole path needs, so a result equal to size is refused too:
    // the terminator would not fit, and a cut path could name another file.
    const int written = snprintf(out, size, "%s%s%s", directory, file_name, extension ? extension : "");
    if (written < 0 || size_t(written) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

// Only the character's side of the link is cleared; a descriptor that still points to the
// character is left as it is.
void discard_unplaced_player(CHAR_DATA* ch)
{
    LimitModeScope limits(LIMIT_MODE_QUIT);
    ch->desc = nullptr;
    char_pool().discard(ch);
}

// Returns null when the player record cannot be made, with the character already back in the pool.
// A null name becomes an empty one, which load_char_obj refuses. With d, both sides of the link
// are set.
CHAR_DATA* create_player_char(const char* name, DESCRIPTOR_DATA* d)
{
    CHAR_DATA* ch = char_pool().take(__FILE__, __LINE__);
    if (!new_pc_data(ch)) {
        char_pool().discard(ch);
        return nullptr;
    }
    ch->act = NEW_PLAYER_ACT;
    ch->id = next_player_id();
    replace_string(ch->name, name ? name : "");
    sentence_case(ch->name);
    if (d) {
        ch->desc = d;
        d->character = ch;
    }
    return ch;
}

// Returns 0 when there is no usable name or the file cannot be opened, 3 when the player was read,
// 1 for a bad section or a damaged file that could not be copied, and otherwise the value of the
// reader or version step that stopped it. After anything but 0 or 3, ch may be partly filled.
int load_char_obj(CHAR_DATA* ch, int mode, const char* directory, bool check_copies)
{
    // The limited objects in the file find their places in the limit table.
    LimitModeScope limits(LIMIT_MODE_LOAD);
    if (!ch || !ch->name || !ch->name[0] || !ch->pcdata)
        return 0;
    char path[1024];
    if (!player_file_path(path, sizeof path, directory, ch->name))
        return 0;
    FILE* fp = fopen(path, "rb");
    if (!fp)
        return 0;
    Fread_init();
    // Starts as the current version, so unless reading lowers it, finish_load runs no version
    // steps.
    player_file_version = PLAYER_FILE_VERSION;
    strzcpy(file_context().name, sizeof file_context().name, path);
    file_context().line = 1;
    read_marks() = ReadMarks();
    player_file_damaged = false;
    player_file_needs_save = false;

    clear_object_nest();
    CHAR_DATA* pet = nullptr; // the pet or servant read last
    int result = 3;
    for (;;) {
        int c = fread_next_char(fp);
        if (c == '*') {
            fread_skip_line(fp);
            continue;
        }
        if (c != '#') {
            // Tolerated: what was read so far stays, but the file is kept
            // as it is before anything is saved over it.
            log_bug("load_char_obj: # not found in %s.", path);
            // The result stays 3; the mark is acted on after the loop, where the bytes are copied.
            read_marks().damaged = true;
            break;
        }
        ch->act |= PLR_READING_FILE;
        const char* word = fread_word(fp);
        int section = 3;
        if (!word) {
            log_bug("load_char_obj: bad section '%s' in %s.", "", path);
            result = 1;
            break;
        } else if (!text_differs(word, "PLAYER")) {
            section = Fread_char(ch, fp, mode);
        } else if (!text_differs(word, "OBJECT")) {
            section = Fread_obj(ch, nullptr, fp, player_file_version);
        } else if (!text_differs(word, "VARS")) {
            ch->vars.Read(fp);
        } else if (!text_differs(word, "O")) {
            // Goes to the pet or servant read last, or to the character when there is none yet, so
            // the order of sections decides the owner. save() therefore writes each one's objects
            // straight after it.
            section = Fread_obj(pet ? pet : ch, nullptr, fp, player_file_version);
        } else if (!text_differs(word, "PET")) {
            section = Fread_pet(ch, &pet, fp);
        } else if (!text_differs(word, "END")) {
            result = finish_load(ch, pet, mode, check_copies);
            break;
        } else {
            log_bug("load_char_obj: bad section '%s' in %s.", word, path);
            result = 1;
            break;
        }
        if (section != 3) {
            result = section;
            break;
        }
    }
    fclose(fp);
    // Must come before the save below, which would replace the damaged bytes. A load that already
    // failed is not saved, so it needs no copy.
    if (read_marks().damaged && result == 3) {
        player_file_damaged = true;
        // Without its copy, the file must not be written over: refused.
        if (!keep_damaged_file(path))
            result = 1;
    }
    ch->act &= ~(PLR_READING_FILE | PLR_LOADED);
    // A deleted player's file is read from another folder: not saved here.
    if (result == 3 && player_file_needs_save && mode != LOAD_TAKEOVER)
        ch->save();
    player_file_needs_save = false;
    player_file_version = -1;
    clear_file_context();
    return result;
}

// Heals a player or pet for the time since the player's logout, at 25% of what is missing per two
// hours (7200 seconds). Two hours away with 40 of 200 hit points gives p = 25 and 40 + 160 * 25 /
// 100 = 80. Eight hours fill everything, and less than 288 seconds round down to nothing.
void regen_offline(CHAR_DATA* ch)
{
    if (!ch)
        return;
    ch->recalc();
    // A pet has no login record of its own, so its master's logout time counts.
    CHAR_DATA* player = ch->is_pc() ? ch : ch->master;
    if (!player || player->is_npc() || !player->pcdata)
        return;
    const int64_t offline = current_time - player->pcdata->login.out_time;
    const int64_t p = offline * 25 / 7200;
    // Also covers a logout time later than the current one, which would otherwise take points
    // away. Poison and plague stop the healing entirely.
    if (p <= 0 || (uint64_t(ch->affected_by) & (AFF_POISON | AFF_PLAGUE)))
        return;
    const int64_t q = p < 100 ? p : 100;
    ch->hit += int((int64_t(ch->max_hit) - ch->hit) * q / 100);
    ch->mana += int((int64_t(ch->max_mana) - ch->mana) * q / 100);
    ch->move += int((int64_t(ch->max_move) - ch->move) * q / 100);
}

void reset_char_race_traits(CHAR_DATA* ch, bool force)
{
    if (!ch)
        return;
    OutputMute mute;
    MOB_INDEX_DATA* proto = ch->is_npc() ? ch->prototype : ch->form;
    // For an NPC the prototype comes first, for a player the form taken. Its race wins over the
    // character's own, and the first race in the list is the last resort.
    RACE_DATA* race = proto && proto->race ? proto->race : ch->race;
    if (!race && race_list.size() > 0)
        race = race_list[0];

    if (proto) {
        ch->attack_type = proto->attack_type;
        ch->size = proto->size;
        ch->form_flags = proto->form_flags;
        ch->parts = proto->parts;
        ch->imm_flags = proto->imm_flags;
        ch->res_flags = proto->res_flags;
        ch->vuln_flags = proto->vuln_flags;
        ch->off_flags = proto->off_flags;
    } else if (race) {
        ch->attack_type = race->hit_type ? race->hit_type : 17;
        ch->form_flags = race->form;
        ch->parts = race->parts;
        ch->imm_flags = race->imm_flags;
        ch->res_flags = race->res_flags;
        ch->vuln_flags = race->vuln_flags;
        ch->off_flags = race->off_flags;
        ch->size = race->size;
        if (ch->pcdata && race->pc_race) {
            const SKILL_LIST& skills = race->pc_race->skills;
            for (int i = 0; i < skills.size(); ++i) {
                const int sn = skills[i];
                // Only raises skills not yet learned, including those at -1, and keeps higher
                // values. Since this is the race branch, a player in a form gets no racial skills
                // here.
                if (sn > 0 && sn < MAX_SKILL && ch->pcdata->learned[sn] <= 0)
                    ch->pcdata->learned[sn] = 1;
            }
        }
    }
    ch->recalc();

    // Granted affects whose grant is gone lapse into ordinary ones, or end.
    bool changed = false;
    // The index moves on only when the entry stays; after an erase the next affect has slid into
    // the same place.
    for (unsigned i = 0; i < ch->affected.size();) {
        AFFECT& af = ch->affected[i];
        bool stays = true;
        if (af.origin == AFFECT_FROM_RACESKILL)
            stays = race && race->spells.find(af.type) >= 0;
        else if (af.origin == AFFECT_FROM_EQUIPMENT) {
            // Stays only while some worn object still grants this very spell; objects merely
            // carried do not count.
            stays = false;
            for (OBJ_DATA* obj = ch->carrying; obj && !stays; obj = obj->next_content) {
                if (obj->wear_loc == WEAR_NONE)
                    continue;
                for (const AFFECT& granted : obj->affected)
                    if (granted.apply == APPLY_SPELL && granted.modifier == af.type)
                        stays = true;
            }
        } else if (af.origin == AFFECT_FROM_NATURE)
            stays = proto && proto->spells.find(af.type) >= 0;
        if (stays) {
            ++i;
            continue;
        }
        changed = true;
        // A player who has learned the spell and may use it keeps the affect as an ordinary one
        // lasting level * 48, so 1440 at level 30; for anyone else it is removed.
        const bool keeps = ch->pcdata && af.type > 0 && af.type < MAX_SKILL && ch->pcdata->learned[af.type] > 0 &&
                           skill_allowed_for(ch, skill_table[af.type].flags, skill_table[af.type].high_flags);
        if (keeps) {
            af.origin = AFFECT_FROM_SPELL;
            af.duration = ch->level * 48;
            ++i;
        } else {
            ch->affected.erase(i, 1);
        }
    }
    if (changed)
        ch->recalc();
    // The lists are applied after the sweep, so it judges only affects that were there before.
    if (proto)
        ch->apply_spell_list(&proto->spells, force);
    if (race)
        ch->apply_spell_list(&race->spells, force);
}

// ---------------------------------------------------------------------------
// Saving

bool CHAR_DATA::save()
{
    CoreSection section("CHAR_DATA::save", name);
    // With the service off this reports success although nothing is written.
    if (!is_service_enabled("player_saving"))
        return true;
    if (is_npc() || !pcdata)
        return false;
    // When the connection belongs to another character, that one is saved instead of this body.
    if (desc && desc->own_character && desc->own_character != this)
        return desc->own_character->save();

    if (trust_level_raw(this) > LEVEL_HERO || (pcdata->granted && pcdata->granted[0]))
        write_gods_file(this);

    char path[1024];
    if (!player_file_path(path, sizeof path, mud.path[PATH_PLAYER_DIR], name)) {
        log_bug("CHAR_DATA::save(): no file name for the player %s", name);
        return false;
    }
    // A file of its own beside the old one: the old file stays whole until
    // the new one is complete on disk.
    ReplacementFile file(path);
    FILE* fp = file.stream();
    if (!fp)
        return save_failed(this, path, file.error());
    // The counter on disk stays ahead of every number this file keeps.
    ObjectSequencerService::save();
    fwrite_char(this, fp);
    if (carrying)
        fwrite_obj(this, carrying, fp, 0);
    if (!vars.empty())
        vars.Write(fp);
    if (pet && pet->valid) {
        fwrite_pet(pet, fp);
        reset_lost_on_quit_count();
        if (pet->carrying)
            fwrite_obj(pet, pet->carrying, fp, 0);
    }
    // The list holds the undead of all masters, so only valid servants of this character are
    // written, each followed by its objects.
    for (UNDEAD_DATA* undead = undead_list; undead; undead = undead->next) {
        if (!owns_servant(this, undead))
            continue;
        fwrite_pet(undead->servant, fp);
        if (undead->servant->carrying)
            fwrite_obj(undead->servant, undead->servant->carrying, fp, 0);
    }
    // load_char_obj runs finish_load only when it meets this line, so it must come last.
    fputs("#END\n", fp);
    // A write that failed on the way is found here, with its cause.
    if (!file.commit())
        return save_failed(this, path, errno);
    // Reached only after the commit: a failed save keeps COMM_WILLSAVE, and a later save_character
    // tries again.
    save_bank_account(this);
    comm &= ~COMM_WILLSAVE;
    return true;
}

// Saves ch, then all players marked COMM_WILLSAVE, then the side tables. If ch cannot be saved, it
// returns false before the rest; if ch is still logging in, it stops after its own file. With null
// only the marked players and the tables are saved. Failures among the marked players do not
// change the result.
bool save_character(CHAR_DATA* ch)
{
    if (ch) {
        if (!ch->save())
            return false;
        if (ch->desc && ch->desc->nanny)
            return true;
    }
    for (CHAR_DATA* player = player_list; player; player = player->next_player)
        if (playing_or_link_dead(player) && (player->comm & COMM_WILLSAVE))
            player->save();
    flush_side_tables();
    return true;
}

void save_all_chars()
{
    CoreSection section("save_all_chars", nullptr);
    // Checked here as well because save() returns true with the service off, and every player
    // would be told of a save that did not happen.
    if (!is_service_enabled("player_saving"))
        return;
    for (CHAR_DATA* player = player_list; player; player = player->next_player) {
        if (!playing_or_link_dead(player))
            continue;
        if (player->save())
            write_to_char("{wАвтоматическое сохранение.{x\r\n", player);
    }
    flush_side_tables();
}

// ---------------------------------------------------------------------------
// Homes

bool can_enter_home(CHAR_DATA* ch, ROOM_INDEX_DATA* room)
{
    if (!ch || !room)
        return false;
    // The room's owner text is matched against the character's name first and the clan's name
    // last, so one entry can admit a whole clan. A clan with an empty name is not tried.
    const char* owners = room->owner_text.c_str();
    if (ch->name && ch->name[0] && name_matches_keywords(ch->name, owners))
        return true;
    if (is_room_owner(ch, room))
        return true;
    if (ch->is_pc() && ch->pcdata && ch->pcdata->clan && ch->pcdata->clan->name[0])
        return name_matches_keywords(ch->pcdata->clan->name, owners);
    return false;
}

// Only crossing into the mansion area is checked: moves within it are free, and a null from counts
// as coming from outside. A null ch is refused there, since can_enter_home returns false for it.
bool home_entry_forbidden(ROOM_INDEX_DATA* from, ROOM_INDEX_DATA* to, CHAR_DATA* ch)
{
    if (!to || !mansion_area || to->area != mansion_area)
        return false;
    if (from && from->area == mansion_area)
        return false;
    return !can_enter_home(ch, to);
}
