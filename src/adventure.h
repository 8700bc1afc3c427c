// Personal quests: errands questor mobiles give to one player at a time.
// A quest lives in its owner's list from the offer until the owner leaves
// the game or the server reboots; the rest of the server reaches the quests
// through the hooks below.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include "mem.h"

// Kinds.
constexpr int QUEST_KILL = 0;
constexpr int QUEST_STEAL = 1;
constexpr int QUEST_CHARM = 2;
constexpr int QUEST_HEAL = 3;
constexpr int QUEST_ENCHANT = 4;
constexpr int QUEST_ALCHEMY = 5;
constexpr int QUEST_NECROMANCY = 6;
constexpr int QUEST_SEARCH = 7;
constexpr int QUEST_MINE = 8;
constexpr int QUEST_KINDS = 9;
// CHAR_DATA::questor_kind of a mobile that gives no quests.
constexpr int QUESTOR_NONE = 9;

// Flags.
constexpr int QUEST_COMPLETE = 0x1;
constexpr int QUEST_KILLED = 0x2;
constexpr int QUEST_STEALED = 0x4;
constexpr int QUEST_CURED_BLIND = 0x8;
constexpr int QUEST_CURED_SLOW = 0x10;
constexpr int QUEST_CURED_WEAKEN = 0x20;
constexpr int QUEST_CURED_CURSE = 0x40;
constexpr int QUEST_CURED_HEADACHE = 0x80;
constexpr int QUEST_CANCELLED = 0x100;
constexpr int QUEST_FAILED = 0x200;
constexpr int QUEST_BY_BOW = 0x400;
constexpr int QUEST_BY_GREET = 0x800;
constexpr int QUEST_CURED_POISON = 0x1000;
constexpr int QUEST_CURED_PLAGUE = 0x2000;

struct FLAG_TABLE;
// The names of the first ten flags, for the immortal view.
extern const FLAG_TABLE quest_flag_table;

// Social values of the four greetings.
constexpr int SOCIAL_GREET = 0;
constexpr int SOCIAL_CURTSEY = 1;
constexpr int SOCIAL_BOW = 2;

// A quest lasts this long before it fails.
constexpr int64_t QUEST_LIFETIME = 3600;

// Made with NEW_RECORD under the quest records' class.
class QUEST_DATA : public ClassedRecord<MC_QUEST_DATA> {
public:
    virtual ~QUEST_DATA();
    // Writes the "QX" line.
    virtual bool save(FILE* fp) const = 0;
    // Reads the kind fields of a "QX" line; false drops the whole block.
    virtual bool read(FILE* fp) = 0;
    // Appends the line of the `quest` list (nothing when a prototype is gone).
    virtual void describe(String& out) const = 0;
    // Chooses a target for the player; `target` stays 0 when none was found.
    virtual void offer(CHAR_DATA* player, CHAR_DATA* questor, int social) = 0;
    virtual bool on_kill(CHAR_DATA* owner, CHAR_DATA* killer, CHAR_DATA* victim);
    virtual int check_mine_search(CHAR_DATA* owner, ROOM_INDEX_DATA* room);
    virtual void check_mine_lode(CHAR_DATA* owner, ROOM_INDEX_DATA* dug, ROOM_INDEX_DATA* receiver);
    virtual void on_look_obj(CHAR_DATA* owner, OBJ_DATA* obj);
    virtual void on_look_char(CHAR_DATA* owner, CHAR_DATA* ch);
    virtual void on_yell(CHAR_DATA* owner, const char* text);
    // 1 accepted, -1 refused, 0 not this quest's business.
    virtual int on_give(CHAR_DATA* giver, OBJ_DATA* obj, CHAR_DATA* receiver);
    virtual void on_obj_taken(CHAR_DATA* owner, OBJ_DATA* obj, CHAR_DATA* mobile);
    virtual void on_pet_brought(CHAR_DATA* pet, CHAR_DATA* questor);
    virtual bool on_spell(CHAR_DATA* owner, CHAR_DATA* target, int skill, uint64_t affect_bits, bool speak);
    // The immortal view's line.
    virtual void stat(CHAR_DATA* viewer) const = 0;
    virtual void on_obj_destroyed(OBJ_DATA* obj);
    virtual void on_char_extracted(CHAR_DATA* ch);
    // Expiry, giving up, a failed search call.
    virtual void on_end();

    // Puts the quest into the player's list, given now by the questor.
    void init(CHAR_DATA* player, CHAR_DATA* questor);
    // The first step of every kind's on_give: 0 not this questor, -1 the
    // object was paid for already (said), 1 go on.
    int check_questor(CHAR_DATA* giver, OBJ_DATA* obj, CHAR_DATA* receiver);
    bool is_active() const { return !(flags & QUEST_COMPLETE); }

    int kind = 0;
    int flags = 0;
    int questor = 0; // prototype vnum
    int target = 0;  // prototype vnum of the wanted mobile
    int64_t start = 0;
};

class QUEST_KILL_DATA : public QUEST_DATA {
public:
    bool save(FILE* fp) const override;
    bool read(FILE* fp) override;
    void describe(String& out) const override;
    void offer(CHAR_DATA* player, CHAR_DATA* questor, int social) override;
    bool on_kill(CHAR_DATA* owner, CHAR_DATA* killer, CHAR_DATA* victim) override;
    void on_look_char(CHAR_DATA* owner, CHAR_DATA* ch) override;
    int on_give(CHAR_DATA* giver, OBJ_DATA* obj, CHAR_DATA* receiver) override;
    void stat(CHAR_DATA* viewer) const override;
    void on_char_extracted(CHAR_DATA* ch) override;

    int target_id = 0;
    int rating = 0;
};

class QUEST_STEAL_DATA : public QUEST_DATA {
public:
    bool save(FILE* fp) const override;
    bool read(FILE* fp) override;
    void describe(String& out) const override;
    void offer(CHAR_DATA* player, CHAR_DATA* questor, int social) override;
    void on_look_obj(CHAR_DATA* owner, OBJ_DATA* obj) override;
    void on_look_char(CHAR_DATA* owner, CHAR_DATA* ch) override;
    int on_give(CHAR_DATA* giver, OBJ_DATA* obj, CHAR_DATA* receiver) override;
    void on_obj_taken(CHAR_DATA* owner, OBJ_DATA* obj, CHAR_DATA* mobile) override;
    void stat(CHAR_DATA* viewer) const override;

    int object = 0; // vnum of the wanted object
};

class QUEST_CHARM_DATA : public QUEST_DATA {
public:
    bool save(FILE* fp) const override;
    bool read(FILE* fp) override;
    void describe(String& out) const override;
    void offer(CHAR_DATA* player, CHAR_DATA* questor, int social) override;
    void on_look_char(CHAR_DATA* owner, CHAR_DATA* ch) override;
    void on_pet_brought(CHAR_DATA* pet, CHAR_DATA* questor) override;
    void stat(CHAR_DATA* viewer) const override;
};

class QUEST_NECROMANCY_DATA : public QUEST_DATA {
public:
    bool save(FILE* fp) const override;
    bool read(FILE* fp) override;
    void describe(String& out) const override;
    void offer(CHAR_DATA* player, CHAR_DATA* questor, int social) override;
    bool on_kill(CHAR_DATA* owner, CHAR_DATA* killer, CHAR_DATA* victim) override;
    void on_look_obj(CHAR_DATA* owner, OBJ_DATA* obj) override;
    void on_look_char(CHAR_DATA* owner, CHAR_DATA* ch) override;
    int on_give(CHAR_DATA* giver, OBJ_DATA* obj, CHAR_DATA* receiver) override;
    void stat(CHAR_DATA* viewer) const override;

    int rating = 0;
};

// Heal: a mobile of another area made sick and sent away; every ailment
// cured by the owner's hand.
class QUEST_HEAL_DATA : public QUEST_DATA {
public:
    bool save(FILE* fp) const override;
    bool read(FILE* fp) override;
    void describe(String& out) const override;
    void offer(CHAR_DATA* player, CHAR_DATA* questor, int social) override;
    bool on_kill(CHAR_DATA* owner, CHAR_DATA* killer, CHAR_DATA* victim) override;
    void on_look_char(CHAR_DATA* owner, CHAR_DATA* ch) override;
    int on_give(CHAR_DATA* giver, OBJ_DATA* obj, CHAR_DATA* receiver) override;
    bool on_spell(CHAR_DATA* owner, CHAR_DATA* target, int skill, uint64_t affect_bits, bool speak) override;
    void stat(CHAR_DATA* viewer) const override;
    void on_char_extracted(CHAR_DATA* ch) override;

    int target_id = 0;
};

// Enchant: an enchanted copy of a weapon or armour some mobile carries.
class QUEST_ENCHANT_DATA : public QUEST_DATA {
public:
    bool save(FILE* fp) const override;
    bool read(FILE* fp) override;
    void describe(String& out) const override;
    void offer(CHAR_DATA* player, CHAR_DATA* questor, int social) override;
    void on_look_obj(CHAR_DATA* owner, OBJ_DATA* obj) override;
    void on_look_char(CHAR_DATA* owner, CHAR_DATA* ch) override;
    int on_give(CHAR_DATA* giver, OBJ_DATA* obj, CHAR_DATA* receiver) override;
    void stat(CHAR_DATA* viewer) const override;

    int object = 0;
};

// Alchemy: a number of potions or pills some mobile carries, in parts.
class QUEST_ALCHEMY_DATA : public QUEST_DATA {
public:
    bool save(FILE* fp) const override;
    bool read(FILE* fp) override;
    void describe(String& out) const override;
    void offer(CHAR_DATA* player, CHAR_DATA* questor, int social) override;
    void on_look_obj(CHAR_DATA* owner, OBJ_DATA* obj) override;
    void on_look_char(CHAR_DATA* owner, CHAR_DATA* ch) override;
    int on_give(CHAR_DATA* giver, OBJ_DATA* obj, CHAR_DATA* receiver) override;
    void stat(CHAR_DATA* viewer) const override;

    int needed = 0;
    int given = 0;
    int object = 0;
};

// Search: a mobile hidden somewhere; its finder yells the questor's name.
class QUEST_SEARCH_DATA : public QUEST_DATA {
public:
    bool save(FILE* fp) const override;
    bool read(FILE* fp) override;
    void describe(String& out) const override;
    void offer(CHAR_DATA* player, CHAR_DATA* questor, int social) override;
    bool on_kill(CHAR_DATA* owner, CHAR_DATA* killer, CHAR_DATA* victim) override;
    void on_look_char(CHAR_DATA* owner, CHAR_DATA* ch) override;
    void on_yell(CHAR_DATA* owner, const char* text) override;
    void stat(CHAR_DATA* viewer) const override;
    void on_char_extracted(CHAR_DATA* ch) override;
    void on_end() override;

    int target_id = 0;
};

// Mining: an object to dig up in a mountain room. `target` is the
// object's prototype vnum.
class QUEST_MINE_DATA : public QUEST_DATA {
public:
    bool save(FILE* fp) const override;
    bool read(FILE* fp) override;
    void describe(String& out) const override;
    void offer(CHAR_DATA* player, CHAR_DATA* questor, int social) override;
    int check_mine_search(CHAR_DATA* owner, ROOM_INDEX_DATA* room) override;
    void check_mine_lode(CHAR_DATA* owner, ROOM_INDEX_DATA* dug, ROOM_INDEX_DATA* receiver) override;
    void on_look_obj(CHAR_DATA* owner, OBJ_DATA* obj) override;
    int on_give(CHAR_DATA* giver, OBJ_DATA* obj, CHAR_DATA* receiver) override;
    void stat(CHAR_DATA* viewer) const override;
    void on_obj_destroyed(OBJ_DATA* obj) override;

    int room = 0;
};

// The mark of an object dug up for a mining quest (extra flag bit 59,
// without a name in the flag table).
constexpr int64_t ITEM_MINED_FIND = int64_t(1) << 59;

// Draws of a random room before an offer or a hiding gives up.
constexpr int QUEST_ROOM_DRAWS = 100;

// The errands' tests of candidates and objects.
bool heal_target_suitable(CHAR_DATA* player, CHAR_DATA* mobile);
// The first object from first on that an enchant quest may ask for.
OBJ_DATA* find_enchant_item(CHAR_DATA* mobile, OBJ_DATA* first, int low, int high);
// What an enchanted copy is worth; 0 for a worthless one.
int enchant_value(OBJ_DATA* obj);
bool alchemy_object_suitable(CHAR_DATA* player, OBJ_INDEX_DATA* proto);
bool mine_object_suitable(CHAR_DATA* player, OBJ_INDEX_DATA* proto);
ROOM_INDEX_DATA* find_room_for_mine_quest();
// A room for a heal or search target, far enough from the temple and not
// above the player's level; null after QUEST_ROOM_DRAWS refused draws.
ROOM_INDEX_DATA* quest_pick_target_room(CHAR_DATA* player, CHAR_DATA* mobile);
// Gives the heal target 3 to social + 5 of the seven ailments, each with the
// quest's mark, and takes its giant strength and haste.
void quest_make_sick(CHAR_DATA* player, CHAR_DATA* target, int social);

// While a heal target drinks or eats what a player handed it, that player
// is the one acting for the cure hooks.
class QuestGiveContext {
public:
    explicit QuestGiveContext(CHAR_DATA* giver);
    ~QuestGiveContext();
    QuestGiveContext(const QuestGiveContext&) = delete;
    QuestGiveContext& operator=(const QuestGiveContext&) = delete;

private:
    CHAR_DATA* saved_;
};
CHAR_DATA* quest_give_actor();

using QuestList = Vector<QUEST_DATA*>;

// The quest epoch: set once at boot; a player file's quest block counts
// only when it carries this value, so quests never survive a reboot.
extern int64_t quest_epoch;
void quest_set_epoch();

// Factory and bookkeeping.
const char* quest_kind_name(int kind);
QUEST_DATA* quest_create(int kind);
bool quest_was_given(CHAR_DATA* player, int questor_vnum, int target_vnum);
int quest_count_completed(const QuestList& list);
int quest_count_active(const QuestList& list);
void quest_list_clear(QuestList& list);
bool is_quest_target(CHAR_DATA* player, CHAR_DATA* mobile);
void quest_list_stat(CHAR_DATA* viewer, const QuestList& list);

// The player file's block: "QB count epoch", one "QX" line per quest, "QE".
void quest_block_write(FILE* fp, const QuestList& list);
// Called after the word "QB" was read.
void quest_block_read(FILE* fp, QuestList& list);
// The tolerant number reader of "QX" lines; 0 for fields missing at the
// end of a line.
int64_t quest_read_number(FILE* fp);
void quest_skip_line(FILE* fp);

// The periodic service: expiry and a new place for the offer cursor.
void quest_update();

// Offer machinery shared by the kinds.
// Walks the character list once around from the offer cursor, wrapping;
// visit answers false to stop.
void quest_scan(const std::function<bool(CHAR_DATA*)>& visit);
CHAR_DATA* quest_offer_cursor();
// Adds a candidate (one per prototype); false when the array is full.
bool quest_candidate_add(CHAR_DATA* mobile, int& count);
CHAR_DATA* quest_candidate_pick(int count);
// Set by an immortal's greeting with a vnum, for one social.
extern CHAR_DATA* quest_forced_target;
bool quest_target_suitable(CHAR_DATA* player, CHAR_DATA* mobile);
bool quest_offer_allowed(CHAR_DATA* player, CHAR_DATA* questor, int max_recent, int max_bad, int max_active);
// The wait after an offer: 12 pulses when a quest was given, 36 when not.
void quest_offer_wait(CHAR_DATA* player, bool given);

// Hooks.
bool quest_on_kill(CHAR_DATA* killer, CHAR_DATA* victim);
void quest_on_look_char(CHAR_DATA* looker, CHAR_DATA* ch);
void quest_on_look_obj(CHAR_DATA* looker, OBJ_DATA* obj);
// True lets the give finish; false: the object does not reach the
// receiver (it may have gone elsewhere meanwhile).
bool quest_on_give(CHAR_DATA* giver, OBJ_DATA* obj, CHAR_DATA* receiver);
void quest_on_yell(CHAR_DATA* speaker, const char* text);
void quest_on_spell(CHAR_DATA* caster, CHAR_DATA* target, int skill, uint64_t affect_bits, bool speak);
void quest_on_obj_taken(CHAR_DATA* taker, OBJ_DATA* obj, CHAR_DATA* mobile);
void quest_on_obj_destroyed(OBJ_DATA* obj);
void quest_on_char_extracted(CHAR_DATA* ch);
void quest_pet_greets(CHAR_DATA* pet, CHAR_DATA* questor);

// Questors and rewards.
void questor_social(CHAR_DATA* actor, char* argument, const char* with_target, const char* alone, int social);
bool questor_gift(CHAR_DATA* giver, OBJ_DATA* obj, CHAR_DATA* questor);
void quest_reward(int kind, CHAR_DATA* player, int qp, int gold, int practices, int experience, int64_t staleness);
