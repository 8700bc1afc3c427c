#include "mem.h"

CHAR_DATA* char_list;
OBJ_DATA* object_list;

AREA_DATA::AREA_DATA()
{
    FF_ALLOCATOR::instance().inc_object_count(MC_AREA_DATA);
    name = const_cast<char*>(shared_empty_string());
}

AREA_DATA::~AREA_DATA()
{
    FF_ALLOCATOR::instance().dec_object_count(MC_AREA_DATA);
    release_string(name);
}

CHAR_DATA::CHAR_DATA()
{
    FF_ALLOCATOR::instance().inc_object_count(MC_CHAR_DATA);
    name = const_cast<char*>(shared_empty_string());
    valid = true;
}

CHAR_DATA::~CHAR_DATA()
{
    FF_ALLOCATOR::instance().dec_object_count(MC_CHAR_DATA);
    valid = false;
    release_string(name);
}

MOB_INDEX_DATA::MOB_INDEX_DATA()
{
    FF_ALLOCATOR::instance().inc_object_count(MC_MOB_INDEX_DATA);
}

MOB_INDEX_DATA::~MOB_INDEX_DATA()
{
    FF_ALLOCATOR::instance().dec_object_count(MC_MOB_INDEX_DATA);
}

OBJ_DATA::OBJ_DATA()
{
    FF_ALLOCATOR::instance().inc_object_count(MC_OBJ_DATA);
    name = short_descr = description = const_cast<char*>(shared_empty_string());
    valid = true;
}

OBJ_DATA::~OBJ_DATA()
{
    FF_ALLOCATOR::instance().dec_object_count(MC_OBJ_DATA);
    valid = false;
    release_string(name);
    release_string(short_descr);
    release_string(description);
}

OBJ_DATA* OBJ_DATA::outermost_container()
{
    OBJ_DATA* outer = this;
    while (outer->in_obj)
        outer = outer->in_obj;
    return outer;
}

OBJ_INDEX_DATA::OBJ_INDEX_DATA()
{
    FF_ALLOCATOR::instance().inc_object_count(MC_OBJ_INDEX_DATA);
    name = short_descr = description = const_cast<char*>(shared_empty_string());
    valid = true;
}

OBJ_INDEX_DATA::~OBJ_INDEX_DATA()
{
    FF_ALLOCATOR::instance().dec_object_count(MC_OBJ_INDEX_DATA);
    valid = false;
    release_string(name);
    release_string(short_descr);
    release_string(description);
}

ROOM_INDEX_DATA::ROOM_INDEX_DATA()
{
    FF_ALLOCATOR::instance().inc_object_count(MC_ROOM_INDEX_DATA);
    name = const_cast<char*>(shared_empty_string());
}

ROOM_INDEX_DATA::~ROOM_INDEX_DATA()
{
    FF_ALLOCATOR::instance().dec_object_count(MC_ROOM_INDEX_DATA);
    release_string(name);
}

RecordPool<CHAR_DATA>& char_pool()
{
    static RecordPool<CHAR_DATA> pool(MC_CHAR_DATA);
    return pool;
}

RecordPool<OBJ_DATA>& object_pool()
{
    static RecordPool<OBJ_DATA> pool(MC_OBJ_DATA);
    return pool;
}
