// Limited objects and their owners.
#pragma once

struct CHAR_DATA;
struct OBJ_DATA;

// How objects are counted: in play, while a player file is read, while a
// player leaves with its objects.
constexpr int LIMIT_MODE_PLAY = 0;
constexpr int LIMIT_MODE_LOAD = 1;
constexpr int LIMIT_MODE_QUIT = 2;

class LimitTable {
public:
    static LimitTable& instance();
    // Returns the previous mode.
    int set_mode(int mode);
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

private:
    int mode_ = LIMIT_MODE_PLAY;
};
