#include "mem.h"

#include <cstring>

#include "nanny.h"
#include "periodic_standins.h"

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

RecordPool<DESCRIPTOR_DATA>& connection_pool()
{
    static RecordPool<DESCRIPTOR_DATA> pool(MC_DESCRIPTOR_DATA);
    return pool;
}

DESCRIPTOR_DATA::DESCRIPTOR_DATA()
{
    // Counted by the pool, which takes every connection record.
    next = nullptr;
    character = own_character = nullptr;
    codepage = nullptr;
    host = ip = nullptr;
    reserved = 0;
    socket = -1;
    nanny = nullptr;
    open = true;
    had_input = keep_line = may_act = false;
    input[0] = '\0';
    injected_input[0] = '\0';
    command[0] = '\0';
    last_command[0] = '\0';
    repeat_count = 0;
    output = nullptr;
    output_size = output_length = 0;
    collapser = REPEAT_COLLAPSER();
    pager_text = nullptr;
    pager_point = nullptr;
    walk_text = walk_point = nullptr;
    editor_text = nullptr;
    boost_taken = false;
    port_kind = 0;
    session_token = nullptr;
}

DESCRIPTOR_DATA::~DESCRIPTOR_DATA()
{
    if (host)
        release_string(host);
    if (output)
        release_string(output);
    if (walk_text)
        release_string(walk_text);
    if (pager_text)
        release_string(pager_text);
    if (ip)
        release_string(ip);
    if (session_token)
        release_string(session_token);
    host = output = walk_text = pager_text = ip = session_token = nullptr;
    walk_point = nullptr;
    pager_point = nullptr;
    helpedit_release_connection(this);
    delete[] collapser.line;
    collapser = REPEAT_COLLAPSER();
    delete nanny;
    nanny = nullptr;
    editor_text = nullptr;
    open = false;
}
