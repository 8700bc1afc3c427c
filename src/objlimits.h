// Limited objects: how many of a prototype may exist in the whole world,
// those kept in player files included, who owns each and until when.
#pragma once

#include <cstdint>

#include "std/string.h"
#include "std/vector.h"

struct CHAR_DATA;
struct OBJ_DATA;

// How objects are counted: in play, while a player file is read, while a
// player leaves with its objects.
constexpr int LIMIT_MODE_PLAY = 0;
constexpr int LIMIT_MODE_LOAD = 1;
constexpr int LIMIT_MODE_QUIT = 2;

// An owner keeps a dropped or unworn limited object this long.
constexpr int64_t LIMIT_RELEASE_SECONDS = 172800;
// What an administrator's renewal gives.
constexpr int64_t LIMIT_RENEW_SECONDS = 259200;

// One existing limited object.
struct LimitEntry {
    OBJ_DATA* obj = nullptr; // null while its owner is out of the game
    String owner;            // the owner's name in the nominative; empty: nobody
    unsigned owner_id = 0;   // 0: nobody
    int vnum = 0;
    int64_t deadline = 0;    // seconds; 0: none
};

class LimitTable {
public:
    // Built on first use, which reads the file.
    static LimitTable& instance();

    // Returns the previous mode.
    int set_mode(int mode);
    int mode() const { return mode_; }

    // A new object; one beyond its prototype's limit is destroyed.
    void register_object(OBJ_DATA* obj);
    // The object reached a character's inventory; it may be destroyed.
    void on_obj_to_char(OBJ_DATA* obj, CHAR_DATA* ch);
    // The object left its carrier's list or was taken off.
    void release_owner(OBJ_DATA* obj);
    // The object is being destroyed.
    void on_destroy(OBJ_DATA* obj);
    // A player attacked a player of another clan: what he carries expires
    // sooner.
    void on_pk_attack(CHAR_DATA* attacker);

    // Takes the limited objects whose time is over from their owners.
    void update();
    // Every owned entry expires at the next update.
    void expire_all();

    // The administrators' list and renewal of an object they carry.
    void show(CHAR_DATA* ch);
    void renew(CHAR_DATA* ch, OBJ_DATA* obj);

    // Reads the file in place of the entries held; a missing file is an
    // empty table.
    void load();
    // False when the file could not be written.
    bool save();
    // Forgets every entry without touching the prototypes' counts (the
    // prototypes are going away).
    void clear();

    const Vector<LimitEntry>& entries() const { return entries_; }
    // The file exists but could not be read: objects the table does not know
    // are then kept, and the file is left for repair.
    bool file_unreadable() const { return file_unreadable_; }

private:
    LimitTable();

    int find(const OBJ_DATA* obj) const;

    Vector<LimitEntry> entries_;
    int mode_ = LIMIT_MODE_PLAY;
    bool file_unreadable_ = false;
};

// Sets the table's mode for its life and puts the previous one back on every
// way out.
class LimitModeScope {
public:
    explicit LimitModeScope(int mode) : previous_(LimitTable::instance().set_mode(mode)) {}
    ~LimitModeScope() { LimitTable::instance().set_mode(previous_); }
    LimitModeScope(const LimitModeScope&) = delete;
    LimitModeScope& operator=(const LimitModeScope&) = delete;

private:
    int previous_;
};

// Writes the table when it was used in this run; called once on the way out.
void save_limits_at_exit();
