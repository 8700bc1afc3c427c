// Limited objects and their owners.
#pragma once

struct CHAR_DATA;
struct OBJ_DATA;

class LimitTable {
public:
    static LimitTable& instance();
    // Expires the limited objects whose time is over.
    void update();

    // A new object; one beyond its prototype's limit is destroyed.
    void register_object(OBJ_DATA* obj);
    // The object reached a character's inventory; it may be destroyed.
    void on_obj_to_char(OBJ_DATA* obj, CHAR_DATA* ch);
    // The object left its carrier's list or was taken off.
    void release_owner(OBJ_DATA* obj);
    // The object is being destroyed.
    void on_destroy(OBJ_DATA* obj);
};
