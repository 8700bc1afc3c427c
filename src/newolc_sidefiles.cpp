// Readers of the clan, help and race files.
#include "newolc.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "character.h"
#include "db.h"
#include "fin.h"
#include "flags.h"
#include "fread.h"
#include "lookup.h"
#include "mem.h"
#include "paths.h"
#include "rating.h"
#include "service_standins.h"
#include "util.h"

// Reads the race, help and clan files into the global lists used elsewhere. Three readers derive
// from FIN and share one pattern: init_block makes a record when its block opens, read_key fills
// it line by line, and finit_block checks it, links it into its list and clears the member
// pointer. From then on the list holds the record; one that never got so far is deleted by the
// reader's destructor. Clans look up their rooms while loading, so rooms and their homes have to
// exist before load_clans runs.
char help_file_version[1024] = "Version $Id: $";
char race_file_version[1024] = "Version $Id: $";
String help_greeting;

namespace {

// Offensive flags that give a race's mobiles a spell.
constexpr int64_t offensive_fast = 0x80;
constexpr int64_t offensive_fly = 0x1000000;
constexpr int64_t offensive_invis = 0x2000000;

// Taking the array by reference makes sizeof the full 1024 bytes, so a longer text is cut to 1023
// characters and still terminated.
void copy_version(char (&version)[1024], const char* text)
{
    snprintf(version, sizeof version, "%s", text);
}

// A key of an indexed family ("statusname3"): its index, or -1.
int indexed_key(const char* key, const char* stem, int count)
{
    // The whole rest of the key has to equal the printed index: with a count of 5, "statusname3"
    // gives 3, while "statusname03", "statusname5" and "statusnamef3" give -1. Case counts, so the
    // key has to arrive in lower case.
    const size_t length = strlen(stem);
    if (strncmp(key, stem, length) != 0)
        return -1;
    for (int i = 0; i < count; ++i) {
        char number[8];
        snprintf(number, sizeof number, "%d", i);
        if (strcmp(key + length, number) == 0)
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------

class InRaceFormat : public FIN {
public:
    ~InRaceFormat() override { delete race; }

    int tag_kind(const char* name) override { return block_kind_by_name(name, BLOCK_RACES, BLOCK_RACE); }
    int header_kind() override { return BLOCK_RACES; }

    bool read_key() override
    {
        if (current == BLOCK_RACES) {
            if (!key_is("ver"))
                return false;
            copy_version(race_file_version, get_str_static(true));
            return true;
        }
        return current == BLOCK_RACE && read_race_key();
    }

    void init_block() override
    {
        if (current != BLOCK_RACE)
            return;
        race = NEW_RECORD RACE_DATA;
        // Made for each race, since the cp, stat and whoname lines write through it and the flag
        // that marks a player race may come later in the block.
        race->pc_race = NEW_RECORD PCRACE_DATA;
        // The writer leaves out an empty body-part list, so none is the
        // file's default.
        race->parts = 0;
        replace_string(race->name, get_str_static(true));
        race->number = counter++;
    }

    void finit_block() override
    {
        if (current != BLOCK_RACE || !race)
            return;
        // RACE_PC is settled only after the block's last line. This step has to precede the checks
        // below, which take a non-null pc_race to mean a player race.
        if (!(race->flags & RACE_PC)) {
            delete race->pc_race;
            race->pc_race = nullptr;
        }
        if (PCRACE_DATA* pc = race->pc_race) {
            if (!pc->who_name[0])
                fail("FIN::finit_block: 'whoname' tag not found.");
            // Equal bounds are accepted; minstr 20 with maxstr 18 is an error. The test waits for
            // the end of the block because the two lines may come in either order.
            for (int i = 0; i < MAX_STATS; ++i)
                if (pc->max_stats[i] < pc->min_stats[i])
                    fail("FIN::finit_block: error in race statistics.");
        }
        // A non-player race may reuse a name if the first race of that name is a player race. The
        // search stops at the first match, so the player race has to come earlier in the file.
        for (RACE_DATA* earlier : race_list) {
            if (text_differs(earlier->name, race->name))
                continue;
            if (race->pc_race || !earlier->pc_race)
                fail("FIN::init_block: duplicate race name '%s' (allowed only non-pc race after npc race).",
                     race->name);
            // The two then share a number. With a player human as 0 and an orc as 1, a later
            // non-player human starts as 2 and is set back to 0; counter is not wound back, so the
            // next race gets 3.
            race->number = earlier->number;
            break;
        }
        if (strcmp(race->name, "human") == 0)
            default_race = race;
        if (strcmp(race->name, "unique") == 0)
            unique_race = race;
        // Done here rather than at the "off" line, so the order of keys in the block does not
        // matter. An off_flags of 0x1000080 holds the first two bits and gives haste and fly.
        const struct {
            int64_t bit;
            const char* spell;
        } given_spells[] = {{offensive_fast, "haste"}, {offensive_fly, "fly"}, {offensive_invis, "invisibility"}};
        for (const auto& given : given_spells)
            if (race->off_flags & given.bit)
                race->spells.op_sn(true, skill_index(nullptr, given.spell, false), true);
        race->act &= ~ACT_IS_NPC;
        race_list.push_back(race);
        race = nullptr;
    }

private:
    bool read_race_key()
    {
        PCRACE_DATA* pc = race->pc_race;
        static const char* const stat_names[MAX_STATS] = {"str", "int", "wis", "dex", "con"};
        struct Number {
            const char* key;
            const char* alias;
            int* field;
            int min, max;
        };
        const Number numbers[] = {
            {"cp", nullptr, &pc->points, 0, 10000},
            {"hp", nullptr, &race->hp, -10000, 10000},
            {"mana", nullptr, &race->mana, -10000, 10000},
            {"dr", "damroll", &race->damroll, -10000, 10000},
            {"hr", "hitroll", &race->hitroll, -10000, 10000},
            {"ac1", "ac_pierce", &race->ac[0], -10000, 10000},
            {"ac2", "ac_bash", &race->ac[1], -10000, 10000},
            {"ac3", "ac_slash", &race->ac[2], -10000, 10000},
            {"ac4", "ac_exotic", &race->ac[3], -10000, 10000},
            {"hp%", nullptr, &race->hp_pct, -100, 10000},
            {"mana%", nullptr, &race->mana_pct, -100, 10000},
            {"dr%", "damroll%", &race->damroll_pct, -100, 10000},
            {"hr%", "hitroll%", &race->hitroll_pct, -100, 10000},
            {"ac1%", "ac_pierce%", &race->ac_pct[0], -100, 10000},
            {"ac2%", "ac_bash%", &race->ac_pct[1], -100, 10000},
            {"ac3%", "ac_slash%", &race->ac_pct[2], -100, 10000},
            {"ac4%", "ac_exotic%", &race->ac_pct[3], -100, 10000},
        };
        for (const Number& number : numbers)
            if (key_is(number.key) || (number.alias && key_is(number.alias))) {
                *number.field = get_val(number.min, number.max);
                pass_line();
                return true;
            }
        for (int i = 0; i < MAX_STATS; ++i) {
            char min_key[8], max_key[8];
            snprintf(min_key, sizeof min_key, "min%s", stat_names[i]);
            snprintf(max_key, sizeof max_key, "max%s", stat_names[i]);
            if (key_is(min_key) || key_is(max_key)) {
                (key_is(min_key) ? pc->min_stats : pc->max_stats)[i] = get_val(3, 25);
                pass_line();
                return true;
            }
        }
        struct Text {
            const char* key;
            char** field;
        };
        const Text texts[] = {
            {"rname", &race->rus_name},           {"whoname", &pc->who_name},
            {"rwhoname", &pc->rus_who_name},      {"notclasses", &pc->not_classes},
            {"spokenlanguage", &pc->spoken_language}, {"incoming", &race->walk_in},
            {"outgoing", &race->walk_out},        {"hate", &race->hate},
            {"like", &race->like},
        };
        for (const Text& text : texts)
            if (key_is(text.key)) {
                replace_string(*text.field, get_str_static(true));
                return true;
            }
        struct Flags {
            const char* key;
            const FLAG_TABLE& table;
            int64_t* field;
        };
        // All three damage lists take the immunity names, "steal" and
        // "quest" included.
        const Flags flag_lines[] = {
            {"flag", mob_act_flag_table, &race->act},
            {"flag2", race_flag_table, &race->flags},
            {"off", offensive_flag_table, &race->off_flags},
            {"imm", immunity_flag_table, &race->imm_flags},
            {"res", immunity_flag_table, &race->res_flags},
            {"vuln", immunity_flag_table, &race->vuln_flags},
            {"form", form_flag_table, &race->form},
            {"part", body_part_flag_table, &race->parts},
        };
        // The mask is assigned, not merged, so a second line with the same key replaces the first.
        // "flag2" carries RACE_PC and so decides whether pc_race survives finit_block.
        for (const Flags& line : flag_lines)
            if (key_is(line.key)) {
                *line.field = int64_t(get_flags(line.table, 0));
                return true;
            }
        if (key_is("size")) {
            race->size = get_key(size_table);
            pass_line();
        } else if (key_is("hittype")) {
            race->hit_type = get_HT();
            pass_line();
        } else if (key_is("spell")) {
            set_skill_list(race->spells, nullptr, true);
        } else if (key_is("skill")) {
            set_skill_list(pc->skills, nullptr, true);
        } else if (key_is("resists")) {
            // Index 0 is skipped: the first number on the line belongs to resist[1]. put_resists
            // in the writer keeps the same order.
            get_int_array(race->resist + 1, DAM_KINDS - 1, -100, 100);
        } else {
            return false;
        }
        return true;
    }

    RACE_DATA* race = nullptr;
    int counter = 0;
};

// ---------------------------------------------------------------------------

class InHelpFormat : public FIN {
public:
    ~InHelpFormat() override { delete help; }

    int tag_kind(const char* name) override { return block_kind_by_name(name, BLOCK_HELPS, BLOCK_HELP); }
    int header_kind() override { return BLOCK_HELPS; }

    bool read_key() override
    {
        if (current == BLOCK_HELPS) {
            if (!key_is("ver"))
                return false;
            copy_version(help_file_version, get_str_static(true));
            return true;
        }
        if (current != BLOCK_HELP)
            return false;
        if (key_is("level")) {
            help->level = get_val(0, 110);
            pass_line();
        } else if (key_is("name")) {
            replace_string(help->keyword, get_str_static(false));
        } else if (key_is("text")) {
            help->text = get_strs_static();
        } else {
            return false;
        }
        return true;
    }

    void init_block() override
    {
        if (current != BLOCK_HELP)
            return;
        pass_line();
        help = NEW_RECORD HELP_DATA;
    }

    void finit_block() override
    {
        if (current != BLOCK_HELP || !help)
            return;
        if (!help->keyword[0])
            fail("FIN::finit_block: 'name' tag not found.");
        // Lowering comes before the comparison, so "GREETING" is recognised too. The match is on
        // the whole keyword, so "greeting news" stays an ordinary entry. If several match, the
        // last one read supplies help_greeting.
        lower_string(help->keyword);
        if (strcmp(help->keyword, "greeting") == 0)
            help_greeting = help->text;
        append_head_tail(help_first, help_last, help);
        help = nullptr;
    }

private:
    HELP_DATA* help = nullptr;
};

// ---------------------------------------------------------------------------

class InClanFormat : public FIN {
public:
    ~InClanFormat() override { delete clan; }

    int tag_kind(const char* name) override { return block_kind_by_name(name, BLOCK_CLANS, BLOCK_CLAN); }
    int header_kind() override { return BLOCK_CLANS; }

    bool read_key() override { return current == BLOCK_CLAN && read_clan_key(); }

    void init_block() override
    {
        if (current != BLOCK_CLAN)
            return;
        pass_line();
        clan = NEW_RECORD CLAN_DATA;
        // These numbers live in the reader, not in the clan. Without the reset, a clan lacking
        // AltarHall would pass the check in finit_block with the previous clan's room.
        altar_vnum = altar_uid = recall_vnum = recall_uid = 0;
    }

    void finit_block() override
    {
        if (current != BLOCK_CLAN || !clan)
            return;
        if (!clan->name[0] || !clan->who_name[0])
            fail("FIN::finit_block: 'whoname/name' tag not found.");
        // Zero can stand for a missing line because the key table accepts these numbers from 1 up.
        if (!altar_vnum)
            fail("FIN::finit_block: 'AltarHall' tag not found.");
        if (!recall_vnum)
            fail("FIN::finit_block: 'RecallHall' tag not found.");
        // Rooms carry no uid yet, so a given uid is not compared.
        clan->altar_room = get_room_index(altar_vnum);
        if (!clan->altar_room)
            fail("FIN::finit_block: Clan Altar room not found for clan %s.", clan->name);
        clan->recall_room = get_room_index(recall_vnum);
        if (!clan->recall_room)
            fail("FIN::finit_block: Clan Recall room not found for clan %s..", clan->name);
        // Both rooms have to point to the same home record, which then becomes the clan's hall.
        // The null checks above come first because both room pointers are followed here.
        HOME_DATA* home = clan->recall_room->home;
        if (!home || clan->altar_room->home != home)
            fail("FIN::finit_block: Clan Recall or Altar room in different or unnamed homes for clan %s.",
                 clan->name);
        // Forms 1 and 2 fall back to form 0, rank by rank: with statusname3 "guard" and no
        // statusnamef3, rank_names[1][3] becomes "guard". This waits for the end of the block,
        // since the form 0 line may come after the others.
        for (int rank = 0; rank < CLAN_DATA::RANKS; ++rank)
            for (int form = 1; form < 3; ++form)
                if (!clan->rank_names[form][rank][0])
                    replace_string(clan->rank_names[form][rank], clan->rank_names[0][rank]);
        clan->hall_home = home;
        append_head_tail(clan_first, clan_last, clan);
        Rating::add_clan(clan);
        clan = nullptr;
    }

private:
    bool read_clan_key()
    {
        struct Text {
            const char* key;
            char** field;
            bool trim;
        };
        const Text texts[] = {
            {"name", &clan->name, true},
            {"whoname", &clan->who_name, false},
            {"recmsgchar", &clan->recall_message, true},
            {"recmsgroom", &clan->recall_leave_message, true},
            {"crucifixlongdescr", &clan->crucifix_long_descr, true},
        };
        for (const Text& text : texts)
            if (key_is(text.key)) {
                replace_string(*text.field, get_str_static(text.trim));
                return true;
            }
        struct Number {
            const char* key;
            const char* alias;
            int* field;
            int min, max;
        };
        // The bank fields are 64-bit and do not fit the int table below; a balance such as
        // 5000000000 needs strtoll. For other keys bank stays null and the search goes on.
        int64_t* const bank = key_is("clanbankgold") ? &clan->bank_gold : key_is("clanbankqp") ? &clan->bank_qp : nullptr;
        if (bank) {
            const char* word = get_word_static();
            char* end = nullptr;
            // strtoll sets errno on overflow but never clears it, so an old ERANGE would otherwise
            // reject a good number.
            errno = 0;
            const long long value = strtoll(word, &end, 10);
            // Rejects a word without digits, one with something after them such as "100x", a
            // number too large for long long, and a negative one. Zero passes.
            if (end == word || *end || errno == ERANGE || value < 0)
                fail("FIN::get_val: number %s is out of bounds 0..%lld", word, LLONG_MAX);
            *bank = value;
            pass_line();
            return true;
        }
        // The rating and stat keys are checked for range and then dropped. Their rows let files
        // that hold them load; the clan writer does not put them out, so a save removes them.
        int ignored = 0;
        const Number numbers[] = {
            {"altarhall", "clanhall", &altar_vnum, 1, 700000000},
            {"altarhalluid", "clanhalluid", &altar_uid, 1, 700000000},
            {"recallhall", nullptr, &recall_vnum, 1, 700000000},
            {"recallhalluid", nullptr, &recall_uid, 1, 700000000},
            {"clanrating", nullptr, &ignored, 0, 32767},
            {"statkill", nullptr, &ignored, 0, 32767},
            {"statpump", nullptr, &ignored, 0, 32767},
            {"statgqwin", nullptr, &ignored, 0, 32767},
            {"statgqtotal", nullptr, &ignored, 0, 32767},
            {"statadventure", nullptr, &ignored, 0, 32767},
            {"statmining", nullptr, &ignored, 0, 32767},
        };
        for (const Number& number : numbers)
            if (key_is(number.key) || (number.alias && key_is(number.alias))) {
                *number.field = get_val(number.min, number.max);
                pass_line();
                return true;
            }
        if (key_is("description")) {
            clan->description = get_str_static(false);
            return true;
        }
        if (key_is("crucifixdescription")) {
            // The new text is read before the old one is released, and its pointer is stored
            // directly instead of through replace_string, so the clan keeps the very string get_t
            // returned.
            char* text = get_t();
            release_string(clan->crucifix_description);
            clan->crucifix_description = text;
            pass_line();
            return true;
        }
        if (key_is("diplomacy")) {
            // Only this line: an empty list must not take the next key.
            std::string line;
            // The loop takes the newline too, so no pass_line follows. Carriage returns are
            // dropped, and characters past FIN_TOKEN_SIZE - 1 are read but not kept. An empty line
            // hands diplomacy.read an empty string.
            for (int c = fread_char(file); c != EOF && c != '\n'; c = fread_char(file))
                if (c != '\r' && line.size() < FIN_TOKEN_SIZE - 1)
                    line += char(c);
            if (!clan->diplomacy.read(line.c_str()))
                fail("FIN::get_diplomacy: bad diplomacy entry in '%s'.", line.c_str());
            return true;
        }
        if (key_is("independent")) {
            pass_line();
            return true;
        }
        static const char* const rank_stems[3] = {"statusname", "statusnamef", "statusnamen"};
        // A stem's position is the first index of rank_names, as with rank_keys in the writer. The
        // loop's direction does not decide the match: for "statusnamef2" the plain stem leaves
        // "f2", which is no index.
        for (int form = 2; form >= 0; --form) {
            const int rank = indexed_key(key(), rank_stems[form], CLAN_DATA::RANKS);
            if (rank >= 0) {
                replace_string(clan->rank_names[form][rank], get_str_static(true));
                return true;
            }
        }
        if (int social = indexed_key(key(), "socialname", CLAN_DATA::SOCIALS); social >= 0) {
            replace_string(clan->social_names[social], get_str_static(true));
            return true;
        }
        // "socialname1" cannot match here: after "social" it leaves "name1", which indexed_key
        // refuses.
        if (int social = indexed_key(key(), "social", CLAN_DATA::SOCIALS); social >= 0) {
            replace_string(clan->socials[social], get_str_static(true));
            return true;
        }
        return false;
    }

    CLAN_DATA* clan = nullptr;
    int altar_vnum = 0, altar_uid = 0, recall_vnum = 0, recall_uid = 0;
};

} // namespace

bool load_races()
{
    InRaceFormat reader;
    return reader.get_file(mud.path[PATH_RACE_FILE]) == 0;
}

bool load_helps()
{
    InHelpFormat reader;
    return reader.get_file(mud.path[PATH_HELP_FILE]) == 0;
}

bool load_clans()
{
    char path[1024];
    // The parts are joined with no separator, so the directory has to bring its own.
    // save_clan_file builds its path the same way; the two must stay in step, or the file saved is
    // not the one loaded.
    snprintf(path, sizeof path, "%s%s", mud.path[PATH_DATA_DIR], mud.path[PATH_CLAN_FILE]);
    InClanFormat reader;
    return reader.get_file(path) == 0;
}
