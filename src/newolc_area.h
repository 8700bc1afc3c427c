// The tagged area reader, shared by the files that read one block kind
// each: the header (newolc_area.cpp), mobiles (newolc_mob.cpp), objects
// (newolc_obj.cpp), rooms with their doors, resets and script sections
// (newolc_room.cpp). Only those files include this header.
#pragma once

#include "fin.h"

struct AREA_DATA;
struct EXTRA_DESCR_DATA;
struct MOB_INDEX_DATA;
struct OBJ_INDEX_DATA;
struct ROOM_INDEX_DATA;

class InAreaFormat : public FIN {
public:
    explicit InAreaFormat(const char* path) : path_(path) {}
    ~InAreaFormat() override;

    int tag_kind(const char* name) override;
    int header_kind() override;
    bool read_key() override;
    void read_raw() override;
    void init_block() override;
    void finit_block() override;
    void end() override;

private:
    // Header block.
    bool read_area_key();
    bool read_climate_key();
    void finish_header();

    // MOB blocks.
    void start_mob();
    bool read_mob_key();
    void finish_mob();
    void read_mob_race();
    bool read_mob_number();
    bool read_mob_flags();
    void read_mob_resist();
    void read_mob_drop();

    // OBJ blocks.
    void start_obj();
    bool read_obj_key();
    void finish_obj();
    bool read_obj_common_key();
    bool read_obj_value_key();

    // ROOM blocks and the raw script sections.
    void start_room();
    bool read_room_key();
    void finish_room();
    bool read_home_key(ROOM_INDEX_DATA* room);
    bool get_door(ROOM_INDEX_DATA* room);
    bool get_reset(ROOM_INDEX_DATA* room);
    void append_reset(ROOM_INDEX_DATA* room, char command, int arg1, int arg2, int arg3, int arg4);

    const char* path_;
    AREA_DATA* area_in_header_ = nullptr; // owned until the header ends
    AREA_DATA* area_ = nullptr;           // the area the blocks belong to

    // MOB block state.
    MOB_INDEX_DATA* mob_ = nullptr; // owned until its block ends

    // OBJ block state.
    OBJ_INDEX_DATA* obj_ = nullptr; // owned until its block ends
    EXTRA_DESCR_DATA* obj_extra_tail_ = nullptr;

    // ROOM block state.
    ROOM_INDEX_DATA* room_ = nullptr; // owned until its block ends
    ROOM_INDEX_DATA* previous_room_ = nullptr;
    EXTRA_DESCR_DATA* room_extra_tail_ = nullptr;
    // Reset lines: the object a 'put' goes into, and the limits waiting
    // for their 'mob' or 'put' line (-1: none).
    int last_object_vnum_ = -1;
    int pending_moblimit_ = -1;
    int pending_putlimit_ = -1;
};
