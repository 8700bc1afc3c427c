// Who sees whom and what, darkness and privacy.
#pragma once

struct CHAR_DATA;
struct OBJ_DATA;
struct ROOM_INDEX_DATA;

bool can_see_char(CHAR_DATA* viewer, CHAR_DATA* target);
bool can_see_obj(CHAR_DATA* viewer, OBJ_DATA* obj);
// A null viewer sees every room.
bool can_see_room(CHAR_DATA* viewer, ROOM_INDEX_DATA* room);
// Everything can_see_room reads of a viewer: viewers with equal keys see the
// same rooms, so a search over rooms made for one serves the other.
struct RoomSightKey {
    bool present = false;
    bool npc = false;
    bool has_pcdata = false;
    int trust = 0;
    int level = 0;
    int incarnations = 0;
    bool helper = false;
    bool adrenaline = false;
    bool pet_or_undead = false;
    const void* home_area = nullptr; // the prototype's area
    const void* clan = nullptr;
    bool prisoner = false;
    bool operator==(const RoomSightKey&) const = default;
};
RoomSightKey room_sight_key(CHAR_DATA* viewer);
// 127 everything, 33 equipment only, 0 nothing (through the fog).
int look_detail_mask(CHAR_DATA* looker, CHAR_DATA* target);
bool room_is_dark(ROOM_INDEX_DATA* room);
bool room_is_private(ROOM_INDEX_DATA* room);
// Whether a player's incognito (from outside its room) or wizard
// invisibility hides it from the viewer; mobiles are always seen.
bool can_see_wizinvis(CHAR_DATA* viewer, CHAR_DATA* target);

// A viewer about to be asked about many others (the people of a room): what
// depends on the viewer alone is worked out once, at the first question
// that needs it. Valid while the viewer's trust stays as it is.
class Sight {
public:
    explicit Sight(CHAR_DATA* viewer);
    CHAR_DATA* viewer() const { return viewer_; }
    int trust() const;

private:
    CHAR_DATA* viewer_;
    mutable int trust_ = 0;
    mutable bool trust_known_ = false;
};
bool can_see_char(const Sight& sight, CHAR_DATA* target);
bool can_see_wizinvis(const Sight& sight, CHAR_DATA* target);
