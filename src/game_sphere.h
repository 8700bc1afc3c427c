// The sphere tournament: two cults fight in an arena built from a map of
// sphere.xml, scoring by kills and by fusing the two half-spheres.
#pragma once

#include <vector>

#include "game.h"
#include "std/string.h"
#include "std/vector.h"

class ScriptValue;
struct AREA_DATA;
struct CHAR_DATA;
struct OBJ_DATA;
struct ROOM_INDEX_DATA;

constexpr int SPHERE_AGNIS_VNUM = 90900; // the Agnis half-sphere; also the first template room
constexpr int SPHERE_KSARA_VNUM = 90901; // the Ksara half-sphere
constexpr int SPHERE_LAST_TEMPLATE_VNUM = 90905;
constexpr int SPHERE_BASE_VNUM = 91000;
constexpr int SPHERE_MAP_LEVELS = 5;
constexpr int SPHERE_MAP_SIZE = 60;
// Ordinary rooms of one map: the arena holds 100 vnums, four of them fixed.
constexpr int SPHERE_MAX_ROOMS = 96;

struct SphereMap {
    int levels = 0;
    String name;
    // Each row ends at its first NUL.
    char grid[SPHERE_MAP_LEVELS][SPHERE_MAP_SIZE][SPHERE_MAP_SIZE + 1] = {};
};

// The maps of sphere.xml, in file order.
std::vector<SphereMap>& sphere_maps();
// Reads sphere.xml; with a readable file the sphere kind is scheduled.
void load_sphere_maps();
// Forgets the maps and the sphere kind.
void forget_sphere_maps();

class SPHERE : public GAME {
public:
    ~SPHERE() override;

    const char* name() const override { return "sphere"; }
    const char* russian_name() const override { return "сфера"; }
    const char* tag() const override { return "{R[СФЕРА]"; }
    void tick() override;
    void finish() override;
    void info(CHAR_DATA* ch) override;
    void join(CHAR_DATA* ch, const char* argument) override;
    void leave(CHAR_DATA* ch) override;
    GAME* spawn() override;
    void on_quit(CHAR_DATA* ch) override;
    bool on_kill(CHAR_DATA* killer, CHAR_DATA* victim) override;
    void on_move(CHAR_DATA* ch) override;
    int may_attack(CHAR_DATA* attacker, CHAR_DATA* victim, CHAR_DATA* observer) override;
    bool allows_skill(CHAR_DATA* user, CHAR_DATA* target, int sn) override;
    bool lifts_group_limits(CHAR_DATA* ch) override;
    bool boosts_damage(CHAR_DATA* ch) override;
    int participant_count() override { return int(agnis_members.size() + ksara_members.size()); }
    void admin(CHAR_DATA* ch, const char* argument) override;
    bool is_participant(CHAR_DATA* ch) override { return team_of(ch) != -1; }

    // Null unless 0 < min < max <= 110 and a map is loaded.
    static SPHERE* create(int min, int max);
    // 0 Agnis, 1 Ksara, -1 none.
    int team_of(CHAR_DATA* ch) const;
    void build_arena();
    bool try_fuse(OBJ_DATA* a, OBJ_DATA* b);
    // True when the points ended the game.
    bool add_points(int team, int points);
    bool in_arena(const ROOM_INDEX_DATA* room) const;

    // The callbacks' answers: -1 when the character is not in this arena.
    int on_get(OBJ_DATA* obj, CHAR_DATA* ch);

    std::vector<CHAR_DATA*> agnis_members;
    std::vector<CHAR_DATA*> ksara_members;
    int agnis_energy = 0;
    int ksara_energy = 0;
    int score_limit = 30;
    int base_vnum = SPHERE_BASE_VNUM;
    const SphereMap* map = nullptr;
    bool locked = false;
    AREA_DATA* arena = nullptr;

private:
    void return_to_world(CHAR_DATA* ch);
    void enter_arena(CHAR_DATA* ch, int vnum);
    void send_home(OBJ_DATA* half_sphere);
};

// The tournaments that have started.
std::vector<SPHERE*>& started_spheres();

// Native callbacks of the half-sphere prototypes and the source rooms.
ScriptValue sphere_on_get(const Vector<ScriptValue>& args);
ScriptValue sphere_on_drop(const Vector<ScriptValue>& args);
ScriptValue sphere_on_give(const Vector<ScriptValue>& args);
ScriptValue sphere_source_on_drop(const Vector<ScriptValue>& args);
