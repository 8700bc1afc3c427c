// Writers of the clan, help and race files: what their readers take back,
// every key left out whose value the reader would assume.
#include "newolc.h"

#include <cinttypes>
#include <cstdio>

#include "character.h"
#include "comm.h"
#include "db.h"
#include "flags.h"
#include "fout.h"
#include "mem.h"
#include "paths.h"

namespace {

// Writes the clan, help and race lists back in the form their readers accept. Each writer
// overrides FOUT's write_content to put out a header tag, one block per record in list order, and
// "#END"; the save functions at the bottom pick the path and start it. Keys, ranges and omitted
// defaults are a contract with the readers, so a default changed on one side alone alters records
// at the next load.
const char* const UNKEPT_VERSION = "Version $Id: $";
// Where a clan without its own rooms goes; the reader needs both numbers.
constexpr int DEFAULT_ALTAR_VNUM = 3054;
// A clan given both default rooms still has to pass the reader's test that they exist and share
// one home.
constexpr int DEFAULT_RECALL_VNUM = 3001;

void put_version(FOUT& out, const char* version)
{
    out.put_str("ver", server_options.keep_versions ? version : UNKEPT_VERSION, nullptr);
}

class OutClanFormat : public FOUT {
protected:
    void write_content() override
    {
        put_format("#CLANS\r\n");
        for (CLAN_DATA* clan = clan_first; clan; clan = clan->next)
            write_clan(clan);
        put_format("#END");
    }

private:
    void write_clan(CLAN_DATA* clan)
    {
        set_block("#CLAN", -1);
        put_format("#CLAN\r\n");
        put_str("Name", clan->name, nullptr);
        put_str("Whoname", clan->who_name, nullptr);
        put_str("Description", clan->description.c_str(), nullptr);
        // Always written: a clan file without them stops the next boot.
        put_format("AltarHall %d\r\n", clan->altar_room ? clan->altar_room->vnum : DEFAULT_ALTAR_VNUM);
        put_format("RecallHall %d\r\n", clan->recall_room ? clan->recall_room->vnum : DEFAULT_RECALL_VNUM);
        put_str("RecMsgChar", clan->recall_message, nullptr);
        put_str("RecMsgRoom", clan->recall_leave_message, nullptr);
        // Zero may be left out only as long as a new CLAN_DATA starts with an empty bank, since
        // the reader then leaves the field alone.
        if (clan->bank_gold)
            put_format("ClanbankGold %" PRId64 "\r\n", clan->bank_gold);
        if (clan->bank_qp)
            put_format("ClanbankQP %" PRId64 "\r\n", clan->bank_qp);
        put_str("CrucifixLongDescr", clan->crucifix_long_descr, nullptr);
        put_text("CrucifixDescription", clan->crucifix_description, nullptr);
        static const char* const rank_keys[3] = {"StatusName", "StatusNameF", "StatusNameN"};
        // Names the reader copied from form 0 into an empty form go out as keys of their own, so
        // after a load and a save they no longer follow form 0.
        for (int form = 0; form < 3; ++form)
            for (int rank = 0; rank < CLAN_DATA::RANKS; ++rank) {
                char key[32];
                snprintf(key, sizeof key, "%s%d", rank_keys[form], rank);
                put_str(key, clan->rank_names[form][rank], nullptr);
            }
        for (int social = 0; social < CLAN_DATA::SOCIALS; ++social) {
            char key[32];
            snprintf(key, sizeof key, "SocialName%d", social);
            put_str(key, clan->social_names[social], nullptr);
            snprintf(key, sizeof key, "Social%d", social);
            put_str(key, clan->socials[social], nullptr);
        }
        // diplomacy.write has to supply the key word itself, as nothing here puts out "diplomacy",
        // the word the reader looks for. put_buf takes the text by length, without treating it as
        // a format.
        String diplomacy;
        clan->diplomacy.write(diplomacy);
        put_buf(diplomacy.c_str(), diplomacy.length());
        newline();
    }
};

class OutHelpFormat : public FOUT {
protected:
    void write_content() override
    {
        put_format("#HELPS\r\n");
        put_version(*this, help_file_version);
        newline();
        for (HELP_DATA* help = help_first; help; help = help->next) {
            set_block("#HELP", -1);
            put_format("#HELP\r\n");
            // The reader takes levels from 0 to 110, so a negative one is left out rather than
            // written as a line it would refuse.
            if (help->level > 0)
                put_int("level", help->level, 0);
            put_str("name", help->keyword, nullptr);
            put_text("text", help->text.c_str(), nullptr);
            newline();
        }
        put_format("#END");
    }
};

class OutRaceFormat : public FOUT {
protected:
    void write_content() override
    {
        put_format("#RACES\r\n");
        put_version(*this, race_file_version);
        newline();
        // List order has to be kept: where a player and a non-player race share a name, the reader
        // accepts the pair only with the player race first.
        for (RACE_DATA* race : race_list)
            write_race(race);
        put_format("#END");
    }

private:
    void write_race(RACE_DATA* race)
    {
        set_block("#RACE", -1);
        put_format("#RACE %s\r\n", race->name);
        put_str("rname", race->rus_name, nullptr);
        put_flags("flag", race->act & ~ACT_IS_NPC, mob_act_flag_table, 0);
        put_flags("off", race->off_flags, offensive_flag_table, 0);
        // The reader takes all three damage lists by the immunity names.
        put_flags("imm", race->imm_flags, immunity_flag_table, 0);
        put_flags("res", race->res_flags, immunity_flag_table, 0);
        put_flags("vuln", race->vuln_flags, immunity_flag_table, 0);
        put_flags("form", race->form, form_flag_table, 0);
        put_flags("part", race->parts, body_part_flag_table, 0);
        // Carries RACE_PC, without which the reader throws away the player lines written further
        // down.
        put_flags("flag2", race->flags, race_flag_table, 0);
        // Size 2, like the two default walk texts below, has to equal what a new RACE_DATA holds;
        // otherwise a race with that value comes back changed.
        put_key("size", race->size, size_table, 2);
        put_str("incoming", race->walk_in, "приходит");
        put_str("outgoing", race->walk_out, "уходит");
        put_str("hate", race->hate, nullptr);
        put_str("like", race->like, nullptr);
        put_hittype(race->hit_type, 0);
        put_skills("spell", race->spells, nullptr);
        put_resists(race);
        const struct {
            const char* key;
            int value;
        } adjustments[] = {
            {"hp", race->hp},           {"dr", race->damroll},         {"mana", race->mana},
            {"ac1", race->ac[0]},       {"ac2", race->ac[1]},          {"ac3", race->ac[2]},
            {"ac4", race->ac[3]},       {"hr", race->hitroll},         {"hp%", race->hp_pct},
            {"dr%", race->damroll_pct}, {"mana%", race->mana_pct},     {"ac1%", race->ac_pct[0]},
            {"ac2%", race->ac_pct[1]},  {"ac3%", race->ac_pct[2]},     {"ac4%", race->ac_pct[3]},
            {"hr%", race->hitroll_pct},
        };
        // These are the keys of the reader's number table except cp, which belongs to the player
        // part. A new adjustment needs a row in both tables, or it is lost on saving or refused on
        // loading.
        for (const auto& adjustment : adjustments)
            put_signed(adjustment.key, adjustment.value);
        if (PCRACE_DATA* pc = race->pc_race) {
            put_str("whoname", pc->who_name, nullptr);
            put_str("rwhoname", pc->rus_who_name, nullptr);
            put_str("notclasses", pc->not_classes, nullptr);
            put_str("spokenlanguage", pc->spoken_language, nullptr);
            put_skills("skill", pc->skills, nullptr);
            put_int("cp", pc->points, 0);
            static const char* const stat_names[MAX_STATS] = {"str", "int", "wis", "dex", "con"};
            char key[16];
            // A minimum of 13 and, below, a maximum of 18 are left out. A race with 13 and 21 for
            // str yields just "maxstr 21", so a new PCRACE_DATA has to start at 13 to restore the
            // pair.
            for (int i = 0; i < MAX_STATS; ++i) {
                snprintf(key, sizeof key, "min%s", stat_names[i]);
                put_int(key, pc->min_stats[i], 13);
            }
            for (int i = 0; i < MAX_STATS; ++i) {
                snprintf(key, sizeof key, "max%s", stat_names[i]);
                put_int(key, pc->max_stats[i], 18);
            }
        }
        newline();
    }

    // The reader takes the resistances per damage kind, so a race that has
    // any keeps them through a save.
    void put_resists(RACE_DATA* race)
    {
        bool any = false;
        for (int i = 1; i < DAM_KINDS; ++i)
            any |= race->resist[i] != 0;
        if (!any)
            return;
        // Zeros are written too, because the reader assigns by position: with resist[2] at 15 and
        // the rest 0, the line starts "resists 0 15".
        String line("resists");
        for (int i = 1; i < DAM_KINDS; ++i)
            line.appendf(" %d", race->resist[i]);
        put_format("%s\r\n", line.c_str());
    }
};

} // namespace

void save_clan_file()
{
    char path[2048];
    snprintf(path, sizeof path, "%s%s", mud.path[PATH_DATA_DIR], mud.path[PATH_CLAN_FILE]);
    OutClanFormat out;
    out.save(path);
}

void save_help_file()
{
    OutHelpFormat out;
    out.save(mud.path[PATH_HELP_FILE]);
}

void save_race_file()
{
    OutRaceFormat out;
    out.save(mud.path[PATH_RACE_FILE]);
}
