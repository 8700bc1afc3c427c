// Memorised casting: `memorize` stores spells in the mind, paid for in
// advance, and `mcast` releases them all at one target. The stored spells
// are a block of six affects of the skill memorization (apply: cast a
// spell), each modifier one spell; an empty slot ends the list.
#include "druid.h"

#include <algorithm>
#include <string>

#include "act.h"
#include "affects.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "handlers.h"
#include "interp.h"
#include "keywords.h"
#include "learning.h"
#include "lookup.h"
#include "magic.h"
#include "magic_costs.h"
#include "mem.h"
#include "random.h"
#include "skills.h"
#include "spell_classes.h"
#include "spells.h"
#include "stats.h"

namespace {

constexpr int MEMORY_SLOTS = 6;
// The sixth slot is never filled.
constexpr int SLOTS_AT_PEACE = 5;
// In a fight the search for a slot stops after the first two, so someone with two spells stored
// has to wait for peace to add a third.
constexpr int SLOTS_IN_FIGHT = 2;

constexpr size_t MEMORY_WORD_SIZE = 1024;

// The spells released at once are cast as from inside another spell.
constexpr int MCAST_SOURCE = AFFECT_FROM_SECONDARY;

const char CANNOT_MEMORIZE[] = "Ты не умеешь запоминать заклинания.\r\n";

// The records of the block, at most six; -1 when there is no block.
int block_start(CHAR_DATA* ch) { return ch->affected.find(gsn_memorization); }

// Counts the records of the skill that stand side by side from start, stopping at six or at the
// end of the affects. do_memorize relies on it not to write into a record that belongs to
// something else.
int block_size(CHAR_DATA* ch, int start)
{
    int size = 0;
    while (size < MEMORY_SLOTS && unsigned(start + size) < ch->affected.size() &&
           ch->affected[unsigned(start + size)].type == gsn_memorization)
        ++size;
    return size;
}

// The stored spells in order, up to the first empty slot.
struct StoredSpells {
    int count = 0;
    int spells[MEMORY_SLOTS] = {};
};

// Returns a copy, so do_mcast can walk its list even if the spells it releases change
// ch->affected. Without a block the count is 0.
StoredSpells stored_spells(CHAR_DATA* ch)
{
    StoredSpells stored;
    const int start = block_start(ch);
    if (start < 0)
        return stored;
    const int size = block_size(ch, start);
    for (int slot = 0; slot < size; ++slot) {
        const int sn = ch->affected[unsigned(start + slot)].modifier;
        // Unused slots are created with the modifier 0 and slots are filled from the front, so the
        // first invalid number ends the list.
        if (!valid_skill(sn))
            break;
        stored.spells[stored.count++] = sn;
    }
    return stored;
}

void show_stored_spells(CHAR_DATA* ch)
{
    const StoredSpells stored = stored_spells(ch);
    if (block_start(ch) < 0) {
        write_to_char("Какое заклинание ты хочешь запомнить?\r\n", ch);
        return;
    }
    write_to_char("Запомнено:\r\n", ch);
    for (int i = 0; i < stored.count; ++i)
        print_to_char(ch, ":> %s\r\n", skill_display_name(ch, stored.spells[i]));
}

// The lag of memorising a spell of lag d into the slot (-1: no room was
// left). The mnemonic trance shortens it, most for the later slots out of
// a fight.
int memorizing_lag(CHAR_DATA* ch, int d, int slot)
{
    if (!(uint64_t(ch->affected_by) & AFF_MNEMONIC))
        return d;
    // Covers the first slot and the -1 of a full memory alike.
    if (slot <= 0)
        return d - 1;
    if (ch->fighting)
        return d / 3;
    // Multiplied before dividing, so that the whole-number division loses little: with d 24, slot
    // 3 and skill 75 this is 24 - 3 - 1800 / 150 = 9, where a fight would give 24 / 3 = 8.
    return d - slot - d * get_skill(ch, gsn_mnemonic_trance) / 150;
}

} // namespace

// ---------------------------------------------------------------------------
// The mixing rules

bool spell_mix_allowed(CHAR_DATA* ch, int target_flags)
{
    // The first test that fails gives the message. A spell passes when it can aim at a character,
    // is marked as attack or defensive, and is neither dual nor in need of text.
    const char* refusal = nullptr;
    if (target_flags & TAR_DUAL)
        refusal = "Заклинания двойного действия нельзя смешивать.\r\n";
    else if (target_flags & (TAR_TEXT2 | TAR_TEXT))
        refusal = "Заклинания, требующие особых параметров, нельзя смешивать.\r\n";
    else if (!(target_flags & TAR_CHAR))
        refusal = "Можно смешивать только заклинания, действующие на кого-то.\r\n";
    else if (!(target_flags & (TAR_ATTACK | TAR_DEFENSIVE)))
        refusal = "Можно смешивать только атакующие или защитные заклинания, а это может применяться по-разному.\r\n";
    if (!refusal)
        return true;
    write_to_char(refusal, ch);
    return false;
}

// stored_flags is the union of the target flags of the spells already stored, 0 when there are
// none. Mixing attack with defence is refused; a difference in TAR_SELF only warns, as do_mcast
// then turns the whole release on the caster.
bool spell_mix_compatible(CHAR_DATA* ch, int stored_flags, int new_flags)
{
    const int all = stored_flags | new_flags;
    if ((all & TAR_ATTACK) && (all & TAR_DEFENSIVE)) {
        write_to_char("Нельзя смешивать атакующие и защитные заклинания.\r\n", ch);
        return false;
    }
    if (stored_flags && ((stored_flags ^ new_flags) & TAR_SELF))
        write_to_char("Эту смесь заклинаний можно направить только на себя.\r\n", ch);
    return true;
}

// ---------------------------------------------------------------------------
// Memorising

bool do_memorize(CHAR_DATA* ch, char* argument)
{
    if (!ch)
        return false;
    if (get_skill(ch, gsn_memorization) <= 0) {
        write_to_char(CANNOT_MEMORIZE, ch);
        return false;
    }
    char name[MEMORY_WORD_SIZE];
    split_first_word(argument, name);
    if (!name[0]) {
        show_stored_spells(ch);
        return false;
    }

    const int sn = spell_index(ch, name);
    if (sn < 1 || get_skill(ch, sn) <= 0) {
        write_to_char("Ты не знаешь такого заклинания.\r\n", ch);
        return false;
    }
    const SKILL_ENTRY& row = skill_table[sn];
    const int cost = spell_mana_cost(ch, sn, ch->cast_level());
    if (cost > 0 && ch->mana < cost) {
        write_to_char("У тебя недостаточно маны (mana).\r\n", ch);
        return false;
    }
    if (ch->position < row.min_position) {
        explain_position_concentrate(ch);
        return false;
    }
    if (!spell_mix_allowed(ch, row.target))
        return false;

    // The shorter of the two lags counts, so a slow spell takes no longer to store than
    // memorization's own beats.
    const int d = std::min(skill_table[gsn_memorization].beats, row.beats);
    // Both rolls have to pass, so skills of 80 and 50 succeed about two times in five. A failure
    // costs half the mana, rounded down (7 for a cost of 15), and the full lag d without the
    // trance's help.
    if (random_percent() > get_skill(ch, gsn_memorization) || random_percent() > get_skill(ch, sn)) {
        learn_by_use(ch, gsn_memorization, false, 2);
        print_to_char(ch, "Ты пытаешься запомнить заклинание '%s', но память подводит тебя.\r\n",
                      skill_display_name(ch, sn));
        ch->mana -= cost / 2;
        wait_at_least(ch, d);
        return false;
    }

    int slot = -1;
    const int start = block_start(ch);
    // The first spell creates the whole block at once, with five empty slots. Later spells just
    // fill a slot, so the records stay side by side as block_size expects.
    if (start < 0) {
        char_add_affect(ch, 0, gsn_memorization, AFFECT_FROM_SKILL, -1, ch->magic_level(),
                        {{APPLY_SPELL, sn}, {APPLY_SPELL, 0}, {APPLY_SPELL, 0}, {APPLY_SPELL, 0}, {APPLY_SPELL, 0},
                         {APPLY_SPELL, 0}});
        slot = 0;
    } else {
        const int limit = std::min(ch->fighting ? SLOTS_IN_FIGHT : SLOTS_AT_PEACE, block_size(ch, start));
        int stored_flags = 0;
        for (int i = 0; i < limit; ++i) {
            AFFECT& af = ch->affected[unsigned(start + i)];
            if (af.modifier == sn) {
                write_to_char("Твой разум отказывается воспринимать два одинаковых заклинания.\r\n", ch);
                return false;
            }
            if (!valid_skill(af.modifier)) {
                if (!spell_mix_compatible(ch, stored_flags, row.target))
                    return false;
                af.modifier = sn;
                slot = i;
                break;
            }
            // Builds up the flags of the spells passed so far, so that at the first empty slot the
            // new spell is compared with the whole mixture.
            stored_flags |= skill_table[af.modifier].target;
        }
        // A full memory costs the lag but no mana, whereas a duplicate or a clash of kinds costs
        // neither.
        if (slot < 0) {
            write_to_char("Твой разум отказывается воспринимать такое количество заклинаний.\r\n", ch);
            wait_at_least(ch, memorizing_lag(ch, d, slot));
            return false;
        }
    }
    // Paid only once a slot has been taken, since the refusals above return first.
    ch->mana -= cost;
    learn_by_use(ch, gsn_memorization, true, 2);
    write_to_char("Слова ложатся в стройный рисунок заклинания, и ты запоминаешь его.\r\n", ch);
    wait_at_least(ch, memorizing_lag(ch, d, slot));
    return false;
}

// ---------------------------------------------------------------------------
// Releasing

bool do_mcast(CHAR_DATA* ch, char* argument)
{
    if (!ch)
        return false;
    if (get_skill(ch, gsn_memorization) <= 0) {
        write_to_char(CANNOT_MEMORIZE, ch);
        return false;
    }
    const ArenaWatch arena(ch);
    const StoredSpells stored = stored_spells(ch);
    if (stored.count == 0) {
        write_to_char("Для начала неплохо было бы их запомнить.\r\n", ch);
        return false;
    }

    std::string target = argument ? argument : "";
    char word[MEMORY_WORD_SIZE];
    split_first_word(target.data(), word);
    if (keyword_matches(ch, word_after_dash(word), "-off|-нет")) {
        ch->remove_affect_type(gsn_memorization);
        write_to_char("Ты рассеиваешь накопленную магию.\r\n", ch);
        return false;
    }

    // The saddle costs up to 80 points, less the better the mounted skill is: at 100 the change is
    // 80 - 80 = 0, at 75 it is 60 - 80 = -20, so a memorization of 90 drops to 70.
    int chance = get_skill(ch, gsn_memorization);
    if (ch->mount)
        chance += get_skill(ch, gsn_mounted_casting) * 8 / 10 - 80;
    if (random_percent() > chance) {
        print_to_char(ch, "Ты не смог%s сосредоточиться.\r\n", cast_failure_ending(ch));
        // A failed roll loses the stored spells and the mana paid for them, unlike the later
        // refusals that come before the first spell goes off, which leave the block in place.
        ch->remove_affect_type(gsn_memorization);
        return false;
    }
    if (ch->mount)
        learn_by_use(ch, gsn_mounted_casting, true, 10);

    const int* const first = stored.spells;
    const int* const end = stored.spells + stored.count;
    // One self-only spell in the mixture turns the whole release on the caster, whatever target
    // was typed.
    if (std::any_of(first, end, [](int sn) { return skill_table[sn].target & TAR_SELF; }))
        target = "self";

    // The first spell aims the release, at characters only.
    const int level = ch->cast_level();
    CastContext aim(*first, level, ch, static_cast<CHAR_DATA*>(nullptr), MCAST_SOURCE);
    if (!aim.resolve_target(*first, level, ch, target.c_str(), MCAST_SOURCE, false,
                            TAR_OBJ | TAR_OBJ_WORN | TAR_OBJ_INVENTORY))
        return false;
    CHAR_DATA* victim = aim.victim;
    if (!victim) {
        // With no victim resolved, the first spell that is not an area one decides for the rest:
        // an attack goes to the current opponent, anything else to the caster. If the mixture
        // holds nothing but area spells, victim stays null through the release.
        const int* aimed = std::find_if(first, end, [](int sn) { return !(skill_table[sn].target & TAR_AREA); });
        if (aimed != end) {
            if (skill_table[*aimed].target & TAR_ATTACK) {
                victim = ch->fighting;
                if (!victim) {
                    write_to_char("На кого направить заклинание?\r\n", ch);
                    return false;
                }
            } else {
                victim = ch;
            }
        }
    }
    // Checks each spell before any goes off, so a wrong position cannot leave the release half
    // done.
    for (const int* sn = first; sn != end; ++sn) {
        const SKILL_ENTRY& row = skill_table[*sn];
        const bool fighting_special = ch->position == POS_FIGHTING && (row.flags & SKILL_COMBAT_SPECIAL);
        if (ch->position < row.min_position && !fighting_special) {
            explain_position_concentrate(ch);
            return false;
        }
    }

    if (ch->pcdata)
        ++ch->pcdata->memorized_casts;
    for (const int* sn = first; sn != end; ++sn) {
        // Refusal of the first spell keeps the block for another try. A later refusal ends the
        // loop, and the spells not yet released are lost when the block is removed at the end.
        if (!may_cast_at(ch, victim, true, *sn)) {
            if (sn == first)
                return false;
            act(ch, nullptr, nullptr, TO_CHAR, POS_RESTING, "Заклинание '%s' сорвалось.", skill_display_name(ch, *sn));
            break;
        }
        if (arena.left())
            return false;
        act(ch, nullptr, nullptr, TO_CHAR, POS_RESTING, "$c-Ti освобождае$yшь|т| слова заклинания '%s'.",
            skill_display_name(ch, *sn));
        CastContext cast(*sn, level, ch, victim, MCAST_SOURCE);
        cast.text = target;
        cast.provoke(nullptr, true, 0);
        const bool ran = cast.invoke(INVOKE_DEFLECT | INVOKE_PRECHECK);
        // Tested after each spell, since it may have killed either side; victim may be null for
        // area spells.
        if (!ran || is_dead_or_invalid(ch) || (victim && is_dead_or_invalid(victim)) || ch->position < POS_RESTING)
            break;
    }
    if (is_dead_or_invalid(ch))
        return false;
    // The spells were paid for when they were memorised.
    learn_by_use(ch, gsn_memorization, true, 2);
    ch->remove_affect_type(gsn_memorization);
    return false;
}
