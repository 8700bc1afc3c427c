// The #MOB block of tagged area files. Every key whose value is what the
// reader would assume (the race's value for the race's keys) is left out.
#include "fout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "flags.h"
#include "grammar.h"
#include "mem.h"
#include "newolc.h"
#include "skill_list.h"
#include "util.h"

namespace {

constexpr int MAX_KEYWORD_LENGTH = 30;

// Act bits the game sets by itself: npc always, the shop bit from the shop.
constexpr int64_t ACT_REGISTRATOR = 1LL << 4;
constexpr int64_t ACT_SHOPLOADED = 1LL << 12;
constexpr int64_t ACT_NOT_WRITTEN = ACT_IS_NPC | ACT_REGISTRATOR | ACT_SHOPLOADED;

const char* const DEFAULT_SHORT = "монстр||а|у|а|ом|е";
const char* const DEFAULT_LONG = "Тут кто-то есть.";
const char* const DEFAULT_DESCRIPTION = "Ты не видишь ничего особенного.\r\n";

// The drop_tc kind words, as the reader knows them.
struct DropKind {
    const char* word;
    int64_t wear;
};
constexpr DropKind drop_kinds[] = {{"any", 0x1FE}, {"armor", 0x1F8}, {"treasure", 0x6}};

constexpr int RESIST_KIND_BASE = 100;
constexpr int RESIST_KINDS = 22;
// The reader takes at most this much per resist line.
constexpr int RESIST_LINE_LIMIT = 100;

// The nominative of a declinable name, as keywords of min_length and more.
void add_name_forms(char (&list)[KEYWORD_BUFFER_SIZE], const char* text, int min_length)
{
    char form[GRAM_TEXT_SIZE];
    gram_string(form, text ? text : "", '1');
    normalize_keywords(form);
    add_keywords(list, form, min_length, MAX_KEYWORD_LENGTH, nullptr);
}

void write_resists(FOUT& out, const MOB_INDEX_DATA* mob)
{
    for (int kind = 1; kind <= RESIST_KINDS; ++kind) {
        const FLAG_ROW* row = nullptr;
        for (const FLAG_ROW* r = resist_kind_table.rows; r->name; ++r)
            if (int(r->value) == kind + RESIST_KIND_BASE) {
                row = r;
                break;
            }
        if (!row)
            continue;
        // The reader adds up its lines, each within -100..100.
        for (int left = mob->base_resist[kind]; left != 0;) {
            const int step = std::clamp(left, -RESIST_LINE_LIMIT, RESIST_LINE_LIMIT);
            char text[64];
            snprintf(text, sizeof text, "%s %d", row->name, step);
            out.put_str("resist", text, "");
            left -= step;
        }
    }
}

void write_drops(FOUT& out, const MOB_DROP& drop)
{
    for (unsigned i = 0; i < drop.entries.size(); ++i) {
        const MOB_DROP_ENTRY& entry = drop.entries[i];
        const char* word = nullptr;
        for (const DropKind& kind : drop_kinds)
            if (entry.wear == kind.wear)
                word = kind.word;
        char names[512];
        if (!word) {
            wear_flag_table.flag2list(uint64_t(entry.wear), names, 0);
            word = names;
        }
        // The reader takes the level within 1..101 and caps it at the
        // mobile's own, which may be 0.
        char text[600];
        snprintf(text, sizeof text, strchr(word, ' ') ? "'%s' %d" : "%s %d", word, std::max(entry.level, 1));
        out.put_str("drop_tc", text, "");
    }
    out.put_int("drop_chance", drop.chance, 0);
}

void write_shop(FOUT& out, const SHOP_DATA* shop)
{
    int types[SHOP_DATA::MAX_TRADE];
    int count = 0;
    for (int type : shop->buy_type)
        if (type)
            types[count++] = type;
    const bool defaults = shop->profit_buy == 100 && shop->profit_sell == 100 && shop->open_hour == 10 &&
                          shop->close_hour == 20;
    // A shop that buys nothing and keeps every default still needs one
    // line, or the next load would find no shop at all.
    if (count == 0 && defaults)
        out.put_str("SHOP", "none", "");
    out.put_shop("SHOP", types, count, item_type_table);
    out.put_int("shop_buy", shop->profit_buy, 100);
    out.put_int("shop_sell", shop->profit_sell, 100);
    out.put_int("shop_open", shop->open_hour, 10);
    out.put_int("shop_close", shop->close_hour, 20);
}

} // namespace

void write_mob_block(FOUT& out, MOB_INDEX_DATA* mob, bool translation)
{
    FOUT::set_block("MOB", mob->vnum);
    out.put_format("#MOB %d\r\n", mob->vnum);

    const RACE_DATA* race = mob->race;
    if (!translation) {
        if (race)
            out.put_str("RACE", race->name, "");
        out.put_int("LEVEL", mob->level, -1);
    }

    // Keywords the reader makes from the short description and the race
    // need no "keys" line.
    char generated[KEYWORD_BUFFER_SIZE] = "";
    add_name_forms(generated, mob->short_descr, 3);
    if (race) {
        add_name_forms(generated, race->name, 1);
        add_name_forms(generated, race->rus_name, 1);
    }
    out.put_keys("keys", mob->name, generated);
    out.put_str("name", mob->short_descr, DEFAULT_SHORT);
    out.put_long(mob->long_descr, DEFAULT_LONG);
    out.put_text("desc", mob->description.c_str(), DEFAULT_DESCRIPTION);

    if (!translation) {
        out.put_int("align", mob->alignment, 0);
        out.put_flags("form", mob->form_flags, form_flag_table, race ? race->form : 0);
        out.put_flags("part", mob->parts, body_part_flag_table, race ? race->parts : 0);
        out.put_flags("flag", mob->act & ~ACT_NOT_WRITTEN, mob_act_flag_table,
                      (race ? race->act : 0) & ~ACT_NOT_WRITTEN);
        out.put_flags("off", mob->off_flags, offensive_flag_table, race ? race->off_flags : 0);
        out.put_flags("imm", mob->imm_flags, immunity_flag_table, race ? race->imm_flags : 0);
        out.put_flags("res", mob->res_flags, resistance_flag_table, race ? race->res_flags : 0);
        out.put_flags("vuln", mob->vuln_flags, vulnerability_flag_table, race ? race->vuln_flags : 0);
        out.put_key("sex", mob->sex, sex_table, SEX_MALE);
        out.put_key("pos", mob->default_pos, position_table, POS_STANDING);
        out.put_key("start_pos", mob->start_pos, position_table, POS_STANDING);
        out.put_key("size", mob->size, size_table, race ? race->size : 2);
        out.put_hittype(mob->attack_type, race ? race->hit_type : 0);
        for (int i = 0; i < mob->specials.size(); ++i)
            out.put_str("feature", feature_name(mob->specials[i]), "");
        // With what the reader adds, or a mobile from a classic file would
        // gain them in its second save.
        SKILL_LIST spells = mob->spells;
        add_given_spells(mob->off_flags, spells);
        out.put_skills("spell", spells, race ? &race->spells : nullptr);
        if (mob->clan)
            out.put_str("clan", mob->clan->name, "");
        out.put_int("group", mob->group, 0);
        out.put_int("money", mob->wealth, 0);
        if (mob->shop && (mob->act & ACT_SHOPLOADED))
            write_shop(out, mob->shop);

        // Level offsets, then percentages under the same keys with '%'.
        for (const char* suffix : {"", "%"}) {
            const MOB_LEVEL_ADJUST& adjust = suffix[0] ? mob->percent_add : mob->level_add;
            const int values[] = {adjust.hp, adjust.damroll, adjust.mana, adjust.armor_class[0],
                                  adjust.armor_class[1], adjust.armor_class[2], adjust.armor_class[3],
                                  adjust.hitroll};
            const char* const keys[] = {"hp", "dr", "mana", "ac1", "ac2", "ac3", "ac4", "hr"};
            for (int k = 0; k < 8; ++k) {
                char key[8];
                snprintf(key, sizeof key, "%s%s", keys[k], suffix);
                out.put_signed(key, values[k]);
            }
        }
        out.put_signed("rating%", mob->rating_percent);

        write_resists(out, mob);
        write_drops(out, mob->drop);
        if (mob->events)
            mob->events->Write(&out);
    }
    out.newline();
}
