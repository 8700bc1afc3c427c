// Cloning a live mobile or object onto another one of the same prototype.
#include "db.h"

#include "mem.h"
#include "util.h"

namespace {

// State is copied field by field from one live mobile or object to another, which must already
// exist and be a different record, because a string field is released before its new text is
// duplicated. Both copying functions return without a change when either record is null. Identity
// stays with the target: its prototype, list links, events and place in the world are not touched.
// Objects carried or contained are not cloned either, so a caller that wants them has to copy them
// itself.
void copy_text(char*& field, const char* text)
{
    release_string(field);
    field = dup_string(text ? text : "");
}

} // namespace

// The source must be a mobile and the target must have no pcdata, so a player is not overwritten.
// The target keeps the mobile_number it got when it was created.
void duplicate_mobile(CHAR_DATA* source, CHAR_DATA* target)
{
    if (!source || !target || !source->is_npc() || target->pcdata)
        return;
    copy_text(target->name, source->name);
    copy_text(target->short_descr, source->short_descr);
    copy_text(target->long_descr, source->long_descr);
    target->description = source->description;

    target->level = source->level;
    target->perm_hitroll = source->perm_hitroll;
    target->perm_damroll = source->perm_damroll;
    // Both the permanent and the current values are copied, which carries over the source's
    // present state without a recalc here.
    target->hitroll = source->hitroll;
    target->damroll = source->damroll;
    target->attack_type = source->attack_type;
    for (int i = 0; i < 4; ++i) {
        target->armor[i] = source->armor[i];
        target->perm_armor[i] = source->perm_armor[i];
    }
    target->alignment = source->alignment;
    target->sex = source->sex;
    target->true_sex = source->true_sex;
    target->gold = source->gold;
    target->silver = source->silver;
    target->position = source->position;
    target->start_pos = source->start_pos;
    target->default_pos = source->default_pos;
    // Current hit is copied along with the maximum, so a source at 30 of 100 gives a clone at 30
    // of 100.
    target->hit = source->hit;
    target->max_hit = source->max_hit;
    target->perm_hit = source->perm_hit;
    target->mana = source->mana;
    target->max_mana = source->max_mana;
    target->perm_mana = source->perm_mana;
    target->move = source->move;
    target->max_move = source->max_move;
    for (int i = 0; i < MAX_STATS; ++i) {
        target->perm_stat[i] = source->perm_stat[i];
        target->mod_stat[i] = source->mod_stat[i];
    }
    target->act = source->act;
    target->off_flags = source->off_flags;
    target->imm_flags = source->imm_flags;
    target->res_flags = source->res_flags;
    target->vuln_flags = source->vuln_flags;
    target->form_flags = source->form_flags;
    target->parts = source->parts;
    target->size = source->size;
    target->race = source->race;
    target->affected = source->affected;
    target->affected_by = source->affected_by;
}

// The target keeps its own sequence, quantity and container_id, since those are not among the
// fields copied.
void duplicate_object(OBJ_DATA* source, OBJ_DATA* target)
{
    if (!source || !target)
        return;
    copy_text(target->name, source->name);
    copy_text(target->short_descr, source->short_descr);
    copy_text(target->long_descr, source->long_descr);
    target->description = source->description;
    target->item_type = source->item_type;
    target->extra_flags = source->extra_flags;
    target->wear_flags = source->wear_flags;
    target->weight = source->weight;
    target->cost = source->cost;
    target->level = source->level;
    target->condition = source->condition;
    target->timer = source->timer;
    for (int i = 0; i < 5; ++i)
        target->value[i] = source->value[i];
    target->charges = source->charges;
    target->material = source->material;
    target->gender = source->gender;
    target->affected = source->affected;
    // Each description gets a record of its own. They are pushed at the head, so a source list A,
    // B, C becomes C, B, A, followed by what the target already had.
    for (const EXTRA_DESCR_DATA* ed = source->extra_descr; ed; ed = ed->next) {
        EXTRA_DESCR_DATA* copy = NEW_RECORD EXTRA_DESCR_DATA;
        copy_text(copy->keyword, ed->keyword);
        copy->description = ed->description;
        copy->next = target->extra_descr;
        target->extra_descr = copy;
    }
}
