// Stand-in until limited objects exist: nothing expires, nobody owns a
// limited object and no object is refused.
#include "objlimits.h"

#include "mem.h"

LimitTable& LimitTable::instance()
{
    static LimitTable table;
    return table;
}

int LimitTable::set_mode(int mode)
{
    const int previous = mode_;
    mode_ = mode;
    return previous;
}

void LimitTable::update() {}
void LimitTable::register_object(OBJ_DATA*) {}
void LimitTable::on_obj_to_char(OBJ_DATA*, CHAR_DATA*) {}
void LimitTable::release_owner(OBJ_DATA*) {}

// create_object counts every new object in its prototype, so the live count
// falls here to stay balanced.
void LimitTable::on_destroy(OBJ_DATA* obj)
{
    if (obj && obj->prototype && obj->prototype->count > 0)
        --obj->prototype->count;
}
