// Skeleton: replaced by the affect lists, joins and the affect update.
#include "affects.h"

#include "memory/clsmanager.h"
#include "mem.h"

AFFECT::AFFECT() { FF_ALLOCATOR::instance().inc_object_count(MC_AFFECT); }
AFFECT::AFFECT(const AFFECT& other)
    : type(other.type), origin(other.origin), duration(other.duration), level(other.level), apply(other.apply),
      modifier(other.modifier), bitvector(other.bitvector)
{
    FF_ALLOCATOR::instance().inc_object_count(MC_AFFECT);
}
AFFECT::~AFFECT() { FF_ALLOCATOR::instance().dec_object_count(MC_AFFECT); }
bool AFFECT::operator==(const AFFECT& o) const
{
    return type == o.type && origin == o.origin && duration == o.duration && level == o.level && apply == o.apply &&
           modifier == o.modifier && bitvector == o.bitvector;
}

int AFFECT_LIST::find(int) const { return -1; }
bool AFFECT_LIST::remove_type(int skill)
{
    bool removed = false;
    for (unsigned i = size(); i-- > 0;)
        if ((*this)[i].type == skill) {
            remove(i, 1);
            removed = true;
        }
    return removed;
}
bool AFFECT_LIST::remove_types(std::initializer_list<int>) { return false; }
bool AFFECT_LIST::remove_same(const AFFECT&) { return false; }
AFFECT_LIST AFFECT_LIST::select_type(int) const { return AFFECT_LIST(); }
void AFFECT_LIST::keep_unfading() {}
bool AFFECT_LIST::add_group(int, int, int, int, int, std::initializer_list<ApplyValue>) { return false; }
bool AFFECT_LIST::join(int, const AFFECT_LIST&) { return false; }
bool AFFECT_LIST::tick(CHAR_DATA*, OBJ_DATA*) { return false; }

bool char_add_affect(CHAR_DATA*, int, int, int, int, int, std::initializer_list<ApplyValue>) { return false; }
bool char_add_affect_secs(CHAR_DATA*, int, int, int, int, int, std::initializer_list<ApplyValue>) { return false; }
bool obj_add_affect(OBJ_DATA*, int, int, int, int, int, std::initializer_list<ApplyValue>) { return false; }
bool char_remove_affect_types(CHAR_DATA*, std::initializer_list<int>) { return false; }
void affects_update() {}
void spread_contagion(CHAR_DATA*, ROOM_INDEX_DATA*) {}

bool CHAR_DATA::remove_affect_type(int skill)
{
    bool removed = affected.remove_type(skill);
    recalc();
    return removed;
}
bool CHAR_DATA::remove_spell(CHAR_DATA*, int) { return false; }
bool CHAR_DATA::try_dispel(CHAR_DATA*, int, int, const char*, const char*) { return false; }
void CHAR_DATA::reset_affects(bool) {}
void CHAR_DATA::reapply_granted_spell(int) {}
void CHAR_DATA::affects_tick() {}

bool OBJ_DATA::remove_affect_type(int skill) { return affected.remove_type(skill); }
bool OBJ_DATA::remove_spell(CHAR_DATA*, int) { return false; }
void OBJ_DATA::cast_wear_spells(CHAR_DATA*) {}
void OBJ_DATA::drop_wear_spells(CHAR_DATA*) {}
void OBJ_DATA::restore_prototype_enchantment(int) {}
void OBJ_DATA::show_message(CHAR_DATA*, const char*) {}
void OBJ_DATA::affects_tick() {}
void OBJ_DATA::copy_prototype_affects() {}
void OBJ_INDEX_DATA::flags_to_affects(int64_t, int64_t) {}
