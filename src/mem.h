// The world records: characters, objects, prototypes, rooms, areas and the
// smaller records they own. Functions that work on them live in their own
// components; this header holds the records, their bit values and the
// record pools.
#pragma once

#include <cstdint>
#include <cstdio>

#include "memory/clsmanager.h"
#include "std/string.h"
#include "std/vector.h"

#include "affects.h"
#include "bank.h"
#include "clan_diplomacy.h"
#include "login.h"
#include "mob_features.h"
#include "script_value.h"
#include "skill_list.h"

struct AREA_DATA;
struct CHAR_DATA;
struct CHAT_DATA;
struct CLAN_DATA;
struct CLANPLR_DATA;
struct PCRACE_DATA;
struct CLIMATE_DATA;
struct DESCRIPTOR_DATA;
struct EXIT_DATA;
struct EXTRA_DESCR_DATA;
struct FIGHT_DATA;
struct FOREST_DATA;
class FOUT;
struct HOME_DATA;
struct MOB_INDEX_DATA;
class NannyObj;
struct NOTE_DATA;
struct OBJ_DATA;
struct OBJ_INDEX_DATA;
struct PC_DATA;
struct Plant;
class QUEST_DATA;
struct RACE_DATA;
struct RESET_DATA;
struct ROOM_INDEX_DATA;
struct SHOP_DATA;
struct SUSTAINED_SPELL;
struct TRACK_DATA;
struct UNDEAD_DATA;

// Records allocated with the source position of their creation:
// new (__FILE__, __LINE__) ROOM_INDEX_DATA. Each class allocates and frees
// under its own memory class.
template <uint8_t Tag>
struct ClassedRecord {
    static void* operator new(size_t size, const char* file, int line)
    {
        return FF_ALLOCATOR::instance().allocate(unsigned(size), Tag, file, line);
    }
    static void operator delete(void* block) noexcept { FF_ALLOCATOR::instance().deallocate(block, Tag); }
    // Runs only when a constructor throws inside the new-expression above.
    static void operator delete(void* block, const char*, int) noexcept
    {
        FF_ALLOCATOR::instance().deallocate(block, Tag);
    }
};
#define NEW_RECORD new (__FILE__, __LINE__)

// ---------------------------------------------------------------------------
// Bit values

// Act flags of characters and mobile prototypes.
constexpr int64_t ACT_IS_NPC = 0x1;
constexpr int64_t ACT_SENTINEL = 0x2; // never wanders
constexpr int64_t ACT_VARS_SAVE = 0x8;  // a mobile's script variables outlive it
constexpr int64_t ACT_AGGRESSIVE = 0x20;
constexpr int64_t ACT_WIMPY = 0x80;
constexpr int64_t ACT_PET = 0x100;
// Teachers.
constexpr int64_t ACT_TRAIN = 0x200;
constexpr int64_t ACT_PRACTICE = 0x400;
constexpr int64_t ACT_GAIN = 0x8000000;
// Service mobiles nobody may attack and who attack nobody.
constexpr int64_t ACT_HEALER = 0x4000000;
constexpr int64_t ACT_CHANGER = 0x20000000;
constexpr int64_t ACT_SAFE = 0x10000000000000;
constexpr int64_t ACT_CLERIC = 0x10000;
constexpr int64_t ACT_MAGE = 0x20000;
constexpr int64_t ACT_THIEF = 0x40000;
constexpr int64_t ACT_WARRIOR = 0x80000;
constexpr int64_t ACT_NOALIGN = 0x100000; // its killers' alignment stays where it is
constexpr int64_t PLR_COLOUR = 0x80000; // a player's act bit: colour on
constexpr int64_t PLR_LOG = 0x400000;   // every command of the player is logged
constexpr int64_t ACT_TRUE_NAME = 0x10000000; // shown by his own name in any form
constexpr int64_t PLR_LOADED = 0x40000;          // loaded from its file for a command, not playing
constexpr int64_t PLR_REMORT = 0x10000000;       // choosing the class of its next life
constexpr int64_t PLR_FULL_REMORT = 0x20000000;  // took the last rebirth: no more trains or practices
constexpr int64_t PLR_PERMIT = 0x100000;       // enters from a site banned with "permit"
// The superclass marks (superclass_table).
constexpr int64_t ACT_NECROMANCER = 0x400000000;
constexpr int64_t ACT_PALADIN = 0x800000000;
constexpr int64_t ACT_KNIGHT = 0x1000000000;
constexpr int64_t ACT_WIZARD = 0x2000000000;
constexpr int64_t ACT_NINJA = 0x4000000000;
constexpr int64_t ACT_DRUID = 0x8000000000;
constexpr int64_t ACT_LYCANTHROPE = 0x10000000000;
constexpr int64_t ACT_RIDING = 0x8000000000000;  // may be ridden
// A prototype's mark while a quest offer scans: one candidate per prototype.
constexpr int64_t ACT_MARKED = 0x2000000000000;
constexpr int64_t ACT_NO_HOLE = 0x20000000000000; // no hole swallows it

// Channel (comm) bits.
constexpr int64_t COMM_QUIET = 0x1; // hears no channels and is told nothing
constexpr int64_t COMM_DEAF = 0x2;  // hears no tells
constexpr int64_t COMM_NOMUSIC = 0x40;
constexpr int64_t COMM_AFK = 0x2000000;
constexpr int64_t COMM_HELPER = 0x4000000;
constexpr int64_t COMM_WILLSAVE = 0x8000000;
constexpr int64_t COMM_HIDDEN = 0x200000; // kept out of searches beyond its room
constexpr int64_t COMM_FIRSTHIT = 0x8000;  // opened a fight; cleared after its first blows
constexpr int64_t COMM_MARK = 0x40000000; // entered from another network soon after its account played
constexpr int64_t COMM_NOMULTILOGIN = 0x10000000; // no other connection from its host
constexpr int64_t COMM_BETA_TESTER = 0x20000000;
constexpr int64_t COMM_FURIOUS = 0x800000000;
constexpr int64_t COMM_CRUSHAGGR = 0x80000000;   // holds its opponent in a grip
constexpr int64_t COMM_CRUSHVICT = 0x100000000; // held in a grip, on the ground
constexpr int64_t COMM_SUSPICIOUS = 0x200000000; // on guard against being charmed
constexpr int64_t COMM_SHELL = 0x1000000000;    // hides under its shell
constexpr int64_t COMM_MULTIATTACK = 0x2000000000; // a knight's stance against all comers
constexpr int64_t COMM_MIRROR = 0x4000000000;   // a knight's mirror stance
constexpr int64_t COMM_VORPAL = 0x8000000000;   // a ninja's vorpal stance
constexpr int64_t COMM_WHISPER = 0x400000000;   // casts in silence when it can
// Bits that hold only while the game runs; never saved, cleared on loading:
// firsthit, hidden, willsave, mark, crushaggr, crushvict, suspicious, furious.
constexpr int64_t COMM_TRANSIENT = 0x8000 | COMM_HIDDEN | COMM_WILLSAVE | 0x40000000 | COMM_CRUSHAGGR | COMM_CRUSHVICT |
                                   0x200000000 | COMM_FURIOUS;

// Affect bits of characters.
constexpr uint64_t AFF_BLIND = 0x1;
constexpr uint64_t AFF_INVISIBLE = 0x2;
constexpr uint64_t AFF_DETECT_EVIL = 0x4;
constexpr uint64_t AFF_DETECT_INVIS = 0x8;
constexpr uint64_t AFF_DETECT_MAGIC = 0x10;
constexpr uint64_t AFF_DETECT_HIDDEN = 0x20;
constexpr uint64_t AFF_DETECT_GOOD = 0x40;
constexpr uint64_t AFF_SANCTUARY = 0x80;
constexpr uint64_t AFF_FAERIE_FIRE = 0x100;
constexpr uint64_t AFF_INFRARED = 0x200;
constexpr uint64_t AFF_CURSE = 0x400;
constexpr uint64_t AFF_FARSIGHT = 0x800;
constexpr uint64_t AFF_POISON = 0x1000;
constexpr uint64_t AFF_PROTECT_EVIL = 0x2000;
constexpr uint64_t AFF_PROTECT_GOOD = 0x4000;
constexpr uint64_t AFF_SNEAK = 0x8000;
constexpr uint64_t AFF_FLYING = 0x80000;
constexpr uint64_t AFF_PASS_DOOR = 0x100000;
constexpr uint64_t AFF_HIDE = 0x10000;
constexpr uint64_t AFF_SLEEP = 0x20000;
constexpr uint64_t AFF_CHARM = 0x40000;
constexpr uint64_t AFF_HASTE = 0x200000;
constexpr uint64_t AFF_SLOW = 0x20000000;
constexpr uint64_t AFF_CRYSTAL_MIND = 0x200000000;
constexpr uint64_t AFF_CALM = 0x400000;
constexpr uint64_t AFF_PLAGUE = 0x800000;
constexpr uint64_t AFF_WEAKEN = 0x1000000;
constexpr uint64_t AFF_BERSERK = 0x4000000;
constexpr uint64_t AFF_DARK_VISION = 0x2000000;
constexpr uint64_t AFF_MASQUERADE = 0x40000000;
constexpr uint64_t AFF_FANCY = 0x80000000;
constexpr uint64_t AFF_MANA_SHIELD = 0x400000000;
constexpr uint64_t AFF_MIRROR = 0x800000000;
constexpr uint64_t AFF_ANESTHESIA = 0x1000000000;
constexpr uint64_t AFF_PARALYSIS = 0x100000000;
constexpr uint64_t AFF_UNDEAD_FEAR = 0x200000000000000; // held by the fear of turn undead
constexpr uint64_t AFF_FORESTER_EYE = 0x100000000000000;
constexpr uint64_t AFF_TIREDNESS = 0x20000000000000;
constexpr uint64_t AFF_AGRIMONY = 0x10000000000000;
constexpr uint64_t AFF_THORNS = 0x8000000000000;
constexpr uint64_t AFF_WILD_FUSION = 0x2000000000000; // a friend of the forests
constexpr uint64_t AFF_BEASTSPITE = 0x2000000000;
constexpr uint64_t AFF_MNEMONIC = 0x1000000000000;  // memorising goes faster
constexpr uint64_t AFF_POLLEN = 0x4000000000000;    // may sneeze instead of acting
constexpr uint64_t AFF_BARK = 0x80000000000000;
constexpr uint64_t AFF_SWIM = 0x8000000;
constexpr uint64_t AFF_REGENERATION = 0x10000000;
constexpr uint64_t AFF_HOLD = 0x40000000000;
constexpr uint64_t AFF_TRANSFUSION = 0x4000000000;
constexpr uint64_t AFF_SCENT = 0x10000000000; // reads tracks by smell
constexpr uint64_t AFF_AFFECTS_CHECKING = 0x8000000000; // some affect is timed
constexpr uint64_t AFF_WANT_STAND = 0x20000000000;      // a position cap holds it down
constexpr uint64_t AFF_MORPHING = 0x80000000000;        // a change of body is under way
// The illusions of the lycanthropes.
constexpr uint64_t AFF_FLICKER = 0x100000000000;
constexpr uint64_t AFF_FALSE_WOUNDS = 0x200000000000;   // shows a false health
constexpr uint64_t AFF_FALSE_AFFECTS = 0x400000000000;  // shows false auras
constexpr uint64_t AFF_DOUBLE = 0x800000000000;         // a double takes some blows

// Immunity, resistance and vulnerability bits (one set each).
constexpr int64_t IMM_SUMMON = 0x1;
constexpr int64_t IMM_CHARM = 0x2;
constexpr int64_t IMM_MAGIC = 0x4;
constexpr int64_t IMM_WEAPON = 0x8;
constexpr int64_t IMM_BASH = 0x10;
constexpr int64_t IMM_PIERCE = 0x20;
constexpr int64_t IMM_SLASH = 0x40;
constexpr int64_t IMM_FIRE = 0x80;
constexpr int64_t IMM_COLD = 0x100;
constexpr int64_t IMM_LIGHTNING = 0x200;
constexpr int64_t IMM_ACID = 0x400;
constexpr int64_t IMM_POISON = 0x800;
constexpr int64_t IMM_NEGATIVE = 0x1000;
constexpr int64_t IMM_HOLY = 0x2000;
constexpr int64_t IMM_ENERGY = 0x4000;
constexpr int64_t IMM_MENTAL = 0x8000;
constexpr int64_t IMM_DISEASE = 0x10000;
constexpr int64_t IMM_WATER = 0x20000;
constexpr int64_t IMM_LIGHT = 0x40000;
constexpr int64_t IMM_SOUND = 0x80000;
constexpr int64_t IMM_AIR = 0x100000;
constexpr int64_t IMM_EARTH = 0x200000;
constexpr int64_t IMM_WOOD = 0x800000;
constexpr int64_t IMM_SILVER = 0x1000000;
constexpr int64_t IMM_IRON = 0x2000000;
constexpr int64_t IMM_HARM = 0x10000000;
constexpr int64_t IMM_QUEST = 0x8000000; // never a quest's target

// Damage kinds; resistances and spell damage bonuses are kept per kind.
constexpr int DAM_KINDS = 23; // 0 none .. 22 magic
constexpr int DAM_MAGIC = 22;

// Body parts a character has.
constexpr int64_t PART_HEAD = 0x1;
constexpr int64_t PART_ARMS = 0x2;
constexpr int64_t PART_LEGS = 0x4;
constexpr int64_t PART_HEART = 0x8;
constexpr int64_t PART_BRAINS = 0x10;
constexpr int64_t PART_GUTS = 0x20;
constexpr int64_t PART_HANDS = 0x40;
constexpr int64_t PART_FEET = 0x80;
constexpr int64_t PART_FINGERS = 0x100;
constexpr int64_t PART_EAR = 0x200;
constexpr int64_t PART_EYE = 0x400;
constexpr int64_t PART_TAIL = 0x10000;
constexpr int64_t PART_NECK = 0x2000000;
// Coverings and natural weapons a change of body grows or sheds.
constexpr int64_t PART_WINGS = 0x8000;
constexpr int64_t PART_CLAWS = 0x100000;
constexpr int64_t PART_FANGS = 0x200000;
constexpr int64_t PART_SCALES = 0x800000;
constexpr int64_t PART_TUSKS = 0x1000000;
constexpr int64_t PART_COAT = 0x4000000;
constexpr int64_t PART_FEATHERS = 0x8000000;
constexpr int64_t PART_SHELL = 0x10000000;
constexpr int64_t PART_COVERINGS = PART_SCALES | PART_FEATHERS | PART_COAT | PART_SHELL;
constexpr int64_t PARTS_HUMANOID = PART_HEAD | PART_ARMS | PART_LEGS | PART_HEART | PART_BRAINS | PART_GUTS |
                                   PART_HANDS | PART_FEET | PART_FINGERS | PART_EAR | PART_EYE | PART_NECK;

// Exit flags.
constexpr int64_t EX_ISDOOR = 0x1;
constexpr int64_t EX_CLOSED = 0x2;
constexpr int64_t EX_LOCKED = 0x4;
constexpr int64_t EX_NOPASS = 0x40; // pass door does not lead through it
constexpr int64_t EX_ONESIDE = 0x1000000; // no reverse exit is made or expected

// Form flags.
constexpr int64_t FORM_ANIMAL = 0x40;
constexpr int64_t FORM_SENTIENT = 0x80;
constexpr int64_t FORM_UNDEAD = 0x100;
constexpr int64_t FORM_CONSTRUCT = 0x200;
constexpr int64_t FORM_MIST = 0x400;
constexpr int64_t FORM_FISH = 0x8000000;
constexpr int64_t FORM_PLANT = 0x20000000;
constexpr int64_t FORM_BIPED = 0x1000;
constexpr int64_t FORM_POISON = 0x2;
constexpr int64_t FORM_MAGICAL = 0x4;
constexpr int64_t FORM_INSTANT_DECAY = 0x8;
constexpr int64_t FORM_INTANGIBLE = 0x800;
constexpr int64_t FORM_BLOB = 0x40000;
// The form bits that tell how many legs a body walks on.
constexpr int64_t FORM_INSECT = 0x4000;
constexpr int64_t FORM_SPIDER = 0x8000;
constexpr int64_t FORM_LEGS_MASK = 0x182d000;

// Offence flags of a mobile: the skills it may open in a round.
constexpr int64_t OFF_AREA_ATTACK = 0x1;
constexpr int64_t OFF_BACKSTAB = 0x2;
constexpr int64_t OFF_BASH = 0x4;
constexpr int64_t OFF_BERSERK = 0x8;
constexpr int64_t OFF_DISARM = 0x10;
constexpr int64_t OFF_DODGE = 0x20;
constexpr int64_t OFF_KICK = 0x100;
constexpr int64_t OFF_PARRY = 0x400;
constexpr int64_t OFF_DIRT_KICK = 0x200;
constexpr int64_t OFF_TRIP = 0x2000;
constexpr int64_t OFF_CRUSH = 0x4000;
// Whom a mobile helps in a fight in its room.
constexpr int64_t OFF_ASSIST_ALL = 0x8000;
constexpr int64_t OFF_ASSIST_ALIGN = 0x10000;
constexpr int64_t OFF_ASSIST_RACE = 0x20000;
constexpr int64_t OFF_ASSIST_PLAYERS = 0x40000;
constexpr int64_t OFF_ASSIST_GUARD = 0x80000;
constexpr int64_t OFF_ASSIST_VNUM = 0x100000;
constexpr int64_t OFF_ASSIST_MASK = 0x1f8000;
constexpr int64_t OFF_SWITCH_TARGET = 0x400000;
constexpr int64_t OFF_TRACKER = 0x4000000; // a born tracker
constexpr int64_t OFF_CHARGE = 0x8000000;

// Race flags.
constexpr int64_t RACE_REMORT_ONLY = 0x1; // only for characters being reborn
constexpr int64_t RACE_FIRST_ONLY = 0x2;  // not for characters being reborn
constexpr int64_t RACE_PC = 0x8; // players may be of the race
// The race may drop and remove objects that others cannot and slips
// through closed doors in flight.
constexpr int64_t RACE_ETHEREAL_BONUS = 0x400;
constexpr int64_t RACE_SCOUT_BONUS = 0x800;
constexpr int64_t RACE_TAIL = 0x2000;
constexpr int64_t RACE_BOW_BONUS = 0x4000;
constexpr int64_t RACE_THROW_BONUS = 0x8000;
constexpr int64_t RACE_AXE_BONUS = 0x10000;

// Room flags.
constexpr int64_t ROOM_DARK = 0x1;
constexpr int64_t ROOM_NO_LOGIN = 0x40; // nobody enters the game here
constexpr int64_t ROOM_NO_MOB = 0x4;
constexpr int64_t ROOM_INDOORS = 0x8;
constexpr int64_t ROOM_OUTDOORS = 0x40000000000;
constexpr int64_t ROOM_OBSERVATORY = 0x2000000000;
constexpr int64_t ROOM_PRIVATE = 0x200;
constexpr int64_t ROOM_SAFE = 0x400;
constexpr int64_t ROOM_SOLITARY = 0x800;
constexpr int64_t ROOM_NO_RECALL = 0x2000;
constexpr int64_t ROOM_IMP_ONLY = 0x4000;
constexpr int64_t ROOM_GODS_ONLY = 0x8000;
constexpr int64_t ROOM_HEROES_ONLY = 0x10000;
constexpr int64_t ROOM_NEWBIES_ONLY = 0x20000;
constexpr int64_t ROOM_PC_ONLY = 0x400000;
constexpr int64_t ROOM_PRISON = 0x800000;
constexpr int64_t ROOM_LABYRINTH = 0x800000000;
constexpr int64_t ROOM_RETURN = 0x1000000000; // the first room of a labyrinth block
constexpr int64_t ROOM_FREE_KILL = 0x100000;
constexpr int64_t ROOM_NON_EXISTENCE = 0x100000000000;
constexpr int64_t ROOM_NOQUEST = 0x200000000000;
constexpr int64_t ROOM_NO_CONVOKE = 0x400000000000; // no servant is called here
constexpr int64_t ROOM_NO_QUIT = 0x100000000; // nobody quits the game here
constexpr int64_t ROOM_PORTALS = 0x800000000000;
constexpr int64_t ROOM_VARS_SAVE = 0x2;
constexpr int64_t ROOM_LIGHT = 0x80000000000;
constexpr int64_t ROOM_PET_SHOP = 0x1000;
constexpr int64_t ROOM_LAW = 0x40000;
constexpr int64_t ROOM_NOWHERE = 0x80000;
constexpr int64_t ROOM_CLEAR_BLOOD = 0x4000000000;
constexpr int64_t ROOM_LABORATORY = 0x1000000; // alchemy and enchanting go better here
constexpr int64_t ROOM_NO_TELEPORT = 0x200000;
constexpr int64_t ROOM_NO_TRANSPORT = 0x20000000000;
constexpr int64_t ROOM_DEPLETED = 0x2000000;
constexpr int64_t ROOM_GRAY_WALL = 0x200000000;
constexpr int64_t ROOM_HAS_TRAPS = 0x400000000; // some object here may be a trap
// A fight goes on here: set and cleared within one run of the assist
// service, so no file or listing ever sees it (no flag name has the bit).
constexpr int64_t ROOM_ASSIST_MARK = 0x1000000000000;

// Area flags.
constexpr int64_t AREA_NO_RESET = 0x8; // a game's clone: resets only when its game asks
constexpr int64_t AREA_NO_QUIT = 0x20;
constexpr int64_t AREA_TESTING = 0x40; // its objects stay out of container files
constexpr int64_t AREA_GODSONLY = 0x80;
constexpr int64_t AREA_NO_QUESTS = 0x8000000;
constexpr int64_t AREA_FULLSAVE = 0x800; // its containers keep their contents in files
constexpr int64_t AREA_BELOW = 0x2000; // under the ground: no sky
constexpr int64_t AREA_MULTIFILE = 0x1000; // stored as a folder of files
constexpr int64_t AREA_LAW = 0x8000000000;
constexpr int64_t AREA_BINDS_OBJECTS = 0x400000000; // objects marked stay_area stay here
constexpr int64_t AREA_INSTANCE = 0x800000000; // a clone made for one game
constexpr int64_t AREA_HIDDEN = 0x200;
constexpr int64_t AREA_LEVEL_STRICT = 0x4000000000; // only its level range may enter
constexpr int64_t AREA_NO_IMPROVESKILL = 0x40000000; // nobody learns by use here

// Sectors.
enum Sector {
    SECT_INSIDE = 0,
    SECT_CITY = 1,
    SECT_FIELD = 2,
    SECT_FOREST = 3,
    SECT_HILLS = 4,
    SECT_MOUNTAIN = 5,
    SECT_WATER_SWIM = 6,
    SECT_WATER_NOSWIM = 7,
    SECT_UNDERWATER = 8,
    SECT_AIR = 9,
    SECT_DESERT = 10,
};
// Swimming, deep or under water.
inline bool is_water_sector(int sector)
{
    return sector >= SECT_WATER_SWIM && sector <= SECT_UNDERWATER;
}
// Water or air: no ground to stand on.
inline bool is_water_or_air_sector(int sector)
{
    return sector >= SECT_WATER_SWIM && sector <= SECT_AIR;
}

// Object extra flags.
constexpr int64_t ITEM_GLOW = 0x1;
constexpr int64_t ITEM_DIVISIBLE = 0x2;   // taken in parts of its weight
constexpr int64_t ITEM_HUM = ITEM_DIVISIBLE; // the same bit, named "hum" in the flag table
constexpr int64_t ITEM_DARK = 0x4;
constexpr int64_t ITEM_BLOOD_SMELL = 0x8;
constexpr int64_t ITEM_CURSE = 0x10;
constexpr int64_t ITEM_INVIS = 0x20;
constexpr int64_t ITEM_MAGIC = 0x40;
constexpr int64_t ITEM_NODROP = 0x80;
constexpr int64_t ITEM_BLESS = 0x100;
constexpr int64_t ITEM_ANTIGOOD = 0x200;
constexpr int64_t ITEM_ANTIEVIL = 0x400;
constexpr int64_t ITEM_ANTINEUTRAL = 0x800;
constexpr int64_t ITEM_NOREMOVE = 0x1000;
constexpr int64_t ITEM_INVENTORY = 0x2000; // a shop's endless supply
constexpr int64_t ITEM_ROT_DEATH = 0x8000;
constexpr int64_t ITEM_VIS_DEATH = 0x10000;
constexpr int64_t ITEM_DEATH_SMELL = 0x20000;
constexpr int64_t ITEM_MELT_DROP = 0x100000;    // melts when dropped
constexpr int64_t ITEM_HADTIMER = 0x200000;
constexpr int64_t ITEM_SELLEXTRACT = 0x400000;
constexpr int64_t ITEM_STEAL_SMELL = 0x800000;
constexpr int64_t ITEM_BURNPROOF = 0x1000000;
constexpr int64_t ITEM_NOUNCURSE = 0x2000000;
constexpr int64_t ITEM_ENCHANTED = 0x4000000;
constexpr int64_t ITEM_NOTSAVE = 0x10000000;
constexpr int64_t ITEM_NOSTEAL = 0x20000000; // kept by "drop all" and thieves
constexpr int64_t ITEM_NOLOCATE = 0x80000;
constexpr int64_t ITEM_REBOOT_ONCE = 0x80000000;   // loaded by resets once per run
constexpr int64_t ITEM_REBOOT_DONE = 0x100000000;  // and it has been
constexpr int64_t ITEM_HEAP = 0x200000000;
constexpr int64_t ITEM_FLY = 0x400000000;    // floats: never stays in a corpse
constexpr int64_t ITEM_NOLOOT = 0x800000000; // stays with a dead player
constexpr int64_t ITEM_NO_RESETS = 0x1000000000;   // no reset has made one yet
constexpr int64_t ITEM_LIFE_SOURCE = 0x2000000000;
constexpr int64_t ITEM_TRAP = 0x8000000000; // a set trap: only its owner takes it
constexpr int64_t ITEM_MANA_SOURCE = 0x4000000000;
constexpr int64_t ITEM_HIDDEN = 0x10000000000;
constexpr int64_t ITEM_STAY_AREA = 0x20000000000;
constexpr int64_t ITEM_NPC_ONLY = 0x40000000000;
constexpr int64_t ITEM_AUTO = 0x80000000000;
constexpr int64_t ITEM_RED_PK = 0x100000000000;
constexpr int64_t ITEM_RETAIN = 0x200000000000;
constexpr int64_t ITEM_NODISARM = 0x400000000000;
constexpr int64_t ITEM_ARCANE = 0x1000000000000;
constexpr int64_t ITEM_AFFECTS_CHECKING = 0x2000000000000; // some affect is timed
constexpr int64_t ITEM_MELT_REMOVE = 0x4000000000000; // melts when taken off
constexpr int64_t ITEM_COUNTHEAP = 0x8000000000000;        // a heap counted by weight
constexpr int64_t ITEM_NOGET = 0x10000000000000;
constexpr int64_t ITEM_NOPUT = 0x20000000000000;
constexpr int64_t ITEM_FOR_SELL = 0x80000000000000;
constexpr int64_t ITEM_DELETED = 0x100000000000000; // kept out of the world when read
constexpr int64_t ITEM_PK = 0x200000000000000;
constexpr int64_t ITEM_AUTO2 = 0x1000000000000000;
constexpr int64_t ITEM_LOG = 0x2000000000000000;   // named "log" in the flag table
constexpr int64_t ITEM_UNIQUE = INT64_MIN; // the top bit

// Weapon flags (a weapon's value 4).
constexpr int WEAPON_FLAMING = 0x1;
constexpr int WEAPON_FROST = 0x2;
constexpr int WEAPON_VAMPIRIC = 0x4;
constexpr int WEAPON_SHARP = 0x8;
constexpr int WEAPON_VORPAL = 0x10;
constexpr int WEAPON_TWO_HANDS = 0x20;
constexpr int WEAPON_SHOCKING = 0x40;
constexpr int WEAPON_POISON = 0x80;
constexpr int WEAPON_VOICE = 0x100;
constexpr int WEAPON_CORROSIVE = 0x200;
constexpr int WEAPON_THROWING = 0x400;

// Container flags (a container's value 1).
constexpr int CONT_CLOSED = 0x4;
constexpr int CONT_PUT_ON = 0x10; // things lie on it, not in it
constexpr int CONT_NOCOUNT = 0x100;

// Item types.
constexpr int ITEM_LIGHT = 1;
constexpr int ITEM_SCROLL = 2;
constexpr int ITEM_WAND = 3;
constexpr int ITEM_STAFF = 4;
constexpr int ITEM_WEAPON = 5;
constexpr int ITEM_TREASURE = 8;
constexpr int ITEM_ARMOR = 9;
constexpr int ITEM_POTION = 10;
constexpr int ITEM_CLOTHING = 11;
constexpr int ITEM_FURNITURE = 12;
constexpr int ITEM_TRASH = 13;
constexpr int ITEM_CONTAINER = 15;
constexpr int ITEM_DRINK_CON = 17;
constexpr int ITEM_KEY = 18;
constexpr int ITEM_FOOD = 19;
constexpr int ITEM_MONEY = 20;
constexpr int ITEM_CORPSE_NPC = 23;
constexpr int ITEM_CORPSE_PC = 24;
constexpr int ITEM_FOUNTAIN = 25;
constexpr int ITEM_BOAT = 22;
constexpr int ITEM_PILL = 26;
constexpr int ITEM_PORTAL = 29;
constexpr int ITEM_GEM = 32;
constexpr int ITEM_JEWELRY = 33;
constexpr int ITEM_JUKEBOX = 34;
constexpr int ITEM_GRAFFITI = 36; // chalk ("writer") or an eraser
constexpr int ITEM_SEED = 37;
constexpr int ITEM_MANUAL = 39;
constexpr int ITEM_ENERGY_CLOT = 21; // makes noise traps
constexpr int ITEM_TAIL_WEAPON = 40;

// Wear flags: where an object can be worn.
constexpr int64_t ITEM_TAKE = 0x1;
constexpr int64_t ITEM_WEAR_FINGER = 0x2;
constexpr int64_t ITEM_WEAR_NECK = 0x4;
constexpr int64_t ITEM_WEAR_BODY = 0x8;
constexpr int64_t ITEM_WEAR_HEAD = 0x10;
constexpr int64_t ITEM_WEAR_LEGS = 0x20;
constexpr int64_t ITEM_WEAR_FEET = 0x40;
constexpr int64_t ITEM_WEAR_HANDS = 0x80;
constexpr int64_t ITEM_WEAR_ARMS = 0x100;
constexpr int64_t ITEM_WEAR_SHIELD = 0x200;
constexpr int64_t ITEM_WEAR_ABOUT = 0x400;
constexpr int64_t ITEM_WEAR_WAIST = 0x800;
constexpr int64_t ITEM_WEAR_WRIST = 0x1000;
constexpr int64_t ITEM_WIELD = 0x2000;
constexpr int64_t ITEM_HOLD = 0x4000;
constexpr int64_t ITEM_WEAR_TAIL = 0x8000;
constexpr int64_t ITEM_WEAR_FLOAT = 0x10000;

// Wear locations.
constexpr int WEAR_NONE = 55555;
constexpr int WEAR_LIGHT = 0;
constexpr int WEAR_FINGER_L = 1;
constexpr int WEAR_FINGER_R = 2;
constexpr int WEAR_NECK_1 = 3;
constexpr int WEAR_NECK_2 = 4;
constexpr int WEAR_BODY = 5;
constexpr int WEAR_HEAD = 6;
constexpr int WEAR_LEGS = 7;
constexpr int WEAR_FEET = 8;
constexpr int WEAR_HANDS = 9;
constexpr int WEAR_ARMS = 10;
constexpr int WEAR_SHIELD = 11;
constexpr int WEAR_ABOUT = 12;
constexpr int WEAR_WAIST = 13;
constexpr int WEAR_WRIST_L = 14;
constexpr int WEAR_WRIST_R = 15;
constexpr int WEAR_WIELD = 16;
constexpr int WEAR_HOLD = 17;
constexpr int WEAR_FLOAT = 18;
constexpr int WEAR_SECONDARY = 19;
constexpr int WEAR_TAIL = 20;
constexpr int MAX_WEAR = 21;

// Positions.
constexpr int POS_DEAD = 0;
constexpr int POS_MORTAL = 1;
constexpr int POS_INCAP = 2;
constexpr int POS_STUNNED = 3;
constexpr int POS_SLEEPING = 4;
constexpr int POS_RESTING = 5;
constexpr int POS_SITTING = 6;
constexpr int POS_FIGHTING = 7;
constexpr int POS_STANDING = 8;

// Sexes (objects also have the plural).
constexpr int SEX_NEUTRAL = 0;
constexpr int SEX_MALE = 1;
constexpr int SEX_FEMALE = 2;
constexpr int SEX_PLURAL = 3;

// Sizes of characters: 0 tiny, 1 small, 2 medium, 3 large, 4 huge, 5 giant.
constexpr int SIZE_SMALL = 1;

// Levels and trust.
constexpr int LEVEL_HERO = 101;
constexpr int LEVEL_IMMORTAL = 102;
constexpr int MAX_LEVEL = 110;

// Statistics.
enum Stat { STAT_STR = 0, STAT_INT = 1, STAT_WIS = 2, STAT_DEX = 3, STAT_CON = 4, MAX_STATS = 5 };

// Conditions of a player.
enum Condition { COND_DRUNK = 0, COND_FULL = 1, COND_THIRST = 2, COND_HUNGER = 3, MAX_CONDITIONS = 4 };

constexpr int MAX_SKILL = 418;
constexpr int MAX_ALIAS = 50;
constexpr int MAX_DIRECTIONS = 6;
constexpr int ROOM_HASH_SIZE = 1024;

// Player configuration: the first option word in the low 32 bits, the
// second in the high ones. The player file stores the words as numbers, so
// these positions are part of its format.
// First word.
constexpr uint64_t CONFIG_HOLYLIGHT = 0x1;
constexpr uint64_t CONFIG_AUTOEXIT = 0x2;               // exits line in the room display
constexpr uint64_t CONFIG_CANCEL = 0x4;                 // others may cast cancellation on him
constexpr uint64_t CONFIG_SUMMON = 0x10;                // others may summon him
constexpr uint64_t CONFIG_CAN_FOLLOW = 0x20;
constexpr uint64_t CONFIG_CAN_SEND = 0x40;              // parcels and transfers accepted
constexpr uint64_t CONFIG_CAN_BEEP = 0x80;
constexpr uint64_t CONFIG_AUTOJOIN = 0x100;             // every invitation accepted
constexpr uint64_t CONFIG_ADDHELP = 0x200;
constexpr uint64_t CONFIG_COMPACT = 0x400;              // no blank line before the prompt
constexpr uint64_t CONFIG_DESC = 0x800;                 // full room descriptions on arrival
constexpr uint64_t CONFIG_PROMPT = 0x1000;              // show the prompt
constexpr uint64_t CONFIG_AUTOAFFECT = 0x2000;          // affects in the score sheet
constexpr uint64_t CONFIG_FIGHTSPAM = 0x4000;
constexpr uint64_t CONFIG_OTHERSPAM = 0x8000;
constexpr uint64_t CONFIG_SKILLSPAM = 0x10000;
constexpr uint64_t CONFIG_AUTOASSIST = 0x20000;
constexpr uint64_t CONFIG_AUTOLOOT = 0x40000;
constexpr uint64_t CONFIG_AUTOLOOK = 0x80000;
constexpr uint64_t CONFIG_AUTOSAC = 0x100000;
constexpr uint64_t CONFIG_AUTOGOLD = 0x200000;
constexpr uint64_t CONFIG_AUTOSPLIT = 0x400000;
constexpr uint64_t CONFIG_AUTORECALL = 0x800000;        // recall when the link drops in a fight
constexpr uint64_t CONFIG_GETEXP = 0x1000000;           // goes on to the next level
constexpr uint64_t CONFIG_CATCHTELL = 0x2000000;
constexpr uint64_t CONFIG_SAVETELL = 0x4000000;
constexpr uint64_t CONFIG_INVTELL = 0x8000000;           // hears those it cannot see
constexpr uint64_t CONFIG_IGNORETWIT = 0x10000000;
constexpr uint64_t CONFIG_AUTOREPLAY = 0x20000000; // missed messages replayed on reconnecting
constexpr uint64_t CONFIG_SHORTFLAGS = 0x40000000;      // short tag names
constexpr uint64_t CONFIG_IGNTRUST = 0x80000000;
// Second word.
constexpr uint64_t CONFIG_AUTOSILVER = 0x200000000;
constexpr uint64_t CONFIG_GRAFFITI = 0x400000000;       // room writings shown
constexpr uint64_t CONFIG_OBJSHOWNAME = 0x800000000;   // object names after their descriptions
constexpr uint64_t CONFIG_MOBSHOWNAME = 0x1000000000;  // mobile names after their descriptions
constexpr uint64_t CONFIG_TRANSLITCMD = 0x2000000000;   // correct the keyboard layout
constexpr uint64_t CONFIG_LINEFEED = 0x4000000000;      // extra line ends for clients that do not echo
constexpr uint64_t CONFIG_SPELLSPAM = 0x8000000000;
constexpr uint64_t CONFIG_SCANSPAM = 0x10000000000;     // detailed look and scan
constexpr uint64_t CONFIG_BUILD = 0x40000000000;        // may be asked to help building
constexpr uint64_t CONFIG_CAN_GATE = 0x80000000000;     // others may gate to him
constexpr uint64_t CONFIG_TAGLETTERS = 0x100000000000;  // tags as first letters
constexpr uint64_t CONFIG_GUEST = 0x200000000000;       // may enter other players' homes
constexpr uint64_t CONFIG_VNUMS = 0x400000000000;       // vnums after names
constexpr uint64_t CONFIG_MATH = 0x800000000000;        // fight figures line
constexpr uint64_t CONFIG_IGNOREMANSIONS = 0x1000000000000; // exits into closed homes hidden
constexpr uint64_t CONFIG_RUSEXITLANG = 0x2000000000000;   // exit names in Russian
constexpr uint64_t CONFIG_VISINCHAN = 0x4000000000000;     // seen in channels while wizard-invisible
constexpr uint64_t CONFIG_RUSCMD = 0x8000000000000;     // types and reads Russian
constexpr uint64_t CONFIG_ONELANG = 0x10000000000000;   // one command language only
constexpr uint64_t CONFIG_FLAGLANG = 0x20000000000000;  // tag names in Russian
constexpr uint64_t CONFIG_CAN_GIVE = 0x40000000000000;  // takes things from anyone
constexpr uint64_t CONFIG_ABSDAMAGE = 0x80000000000000; // damage shown as numbers
constexpr uint64_t CONFIG_SHORTCUT = 0x100000000000000; // one-character command shortcuts
constexpr uint64_t CONFIG_SCORELANG = 0x200000000000000;   // the score sheet in Russian
constexpr uint64_t CONFIG_NEAREMOTES = 0x400000000000000;   // no emotes from other rooms
constexpr uint64_t CONFIG_BONUS = 0x800000000000000;        // extra properties of skills and spells
constexpr uint64_t CONFIG_MORPHEMOTES = 0x1000000000000000; // none from shape-shifted players there
constexpr uint64_t CONFIG_COLORCHANNELS = 0x2000000000000000;
constexpr uint64_t CONFIG_AUTOMAP = 0x4000000000000000; // the map replaces the exits line
constexpr uint64_t CONFIG_OOCCLASSIC = 0x8000000000000000;
constexpr uint64_t CONFIG_DEFAULT = 0x2A60099C29EBDAE2;


// Vnums the world keeps.
constexpr int ROOM_VNUM_LIMBO = 1;
// Idle players wait out of the world there; nothing of theirs runs.
constexpr int ROOM_VNUM_IDLE = 2;
// New and returning players may wait there before entering the world.
constexpr int ROOM_VNUM_WAITING = 90;
constexpr int ROOM_VNUM_TEMPLE = 3001;
constexpr int ROOM_VNUM_ALTAR = 3054;
constexpr int OBJ_VNUM_SILVER_ONE = 1;
constexpr int OBJ_VNUM_GOLD_ONE = 2;
constexpr int OBJ_VNUM_GOLD_SOME = 3;
constexpr int OBJ_VNUM_SILVER_SOME = 4;
constexpr int OBJ_VNUM_COINS = 5;
constexpr int OBJ_VNUM_CORPSE_NPC = 10;
constexpr int OBJ_VNUM_CORPSE_PC = 11;
constexpr int OBJ_VNUM_TROPHY = 47; // the finger of a player killed by a player
constexpr int OBJ_VNUM_DOLL = 54;   // a voodoo doll shaped on a player's remains
constexpr int OBJ_VNUM_FREE_CONTAINER = 3010; // the dump: what goes in costs nothing
constexpr int OBJ_VNUM_SEED_CONTAINER = 6;

// ---------------------------------------------------------------------------
// Records of other components that the world records hold by pointer. Their
// fields grow with their owners.

// A script handler list of a mobile, object, room or area.
class ScriptValue;
// A handler installed by game code: the event's arguments in, its answer out.
typedef ScriptValue (*EventCallback)(const Vector<ScriptValue>& args);
struct EventHandler {
    const char* Describe() const;
    int event_index = -1; // row of the event table; -1 once deleted
    String action;        // as written on the event line, without "()"
    int chance = 100;
    String param;
    int entity_kind = 0;
    int instances = 0;
    EventCallback callback = nullptr;
    String function; // the Lua function path; empty for native callbacks
};

struct Event : ClassedRecord<MC_EVENT> {
    explicit Event(int entity_kind = 0);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    // One handler line of a data file; false (logged) refuses it.
    bool AddEventLine(const char* line);
    // One old-style trigger line, converted; false refuses it.
    bool AddOldTrigger(const char* line);
    bool AddEvent(const char* event, int chance, const char* param, const char* function);
    bool AddEventCallback(const char* event, int chance, const char* param, EventCallback callback);
    bool RemoveEventCallback(const char* event, EventCallback callback);
    Vector<EventHandler*>& Handlers() { return handlers; }
    // The handlers as "event" lines of an area file.
    void Write(FOUT* out) const;
    void Show(CHAR_DATA* viewer) const;
    // Runs the handlers of the event; true when one took it.
    bool Run(const char* event, Vector<ScriptValue>& args);
    bool RunChar(const char* event, CHAR_DATA* ch);
    bool RunObj(const char* event, OBJ_DATA* obj);
    bool RunRoom(const char* event, ROOM_INDEX_DATA* room);
    bool RunArea(const char* event, AREA_DATA* area);

    // Owners free their list through this: a list that is running (its
    // handler destroyed the owner) goes when the run ends. A shared list
    // goes with its last owner.
    static void Release(Event* events);
    // One more owner of the list (clone rooms share their template's).
    static Event* Share(Event* events);

    int entity_kind;
    Vector<EventHandler*> handlers;
    int count = 0;
    int serial;
    // Set when such a handler is added, never cleared: the periodic passes
    // skip lists without them.
    bool has_random = false;
    bool has_tick = false;

private:
    bool append(EventHandler* handler);
    bool run_handlers(const char* event, Vector<ScriptValue>& args);
    int running_ = 0;
    int owners_ = 1;
    bool released_ = false;
};

// A named script variable. Names are single words, compared exactly.
struct ScriptVar {
    String name;
    int64_t expiry = -1; // absolute, on the scale of current_time; -1: never
    ScriptValue value;
};

// Script variables of a record, in the order they were set. Two may share a
// name when their types differ. An expired variable is invisible to every
// lookup, although it stays until PurgeExpired.
struct ScriptVarList {
    bool empty() const { return vars.empty(); }
    // Index of the first live variable of the name and type (any type for
    // 0); -1 when none.
    int Find(const char* name, int type) const;
    // A copy of the value; an INT lookup also finds a TIME of the name.
    // Missing: INT 0 for INT and TIME, "" for STRING, UNDEF otherwise.
    ScriptValue Get(const char* name, int type) const;
    // Sets the variable of the name and the value's type, or appends one.
    // A duration that does not parse to more than 0 seconds never expires.
    ScriptValue SetForDuration(const char* name, const ScriptValue& value, const char* duration);
    ScriptValue SetWithExpiry(const char* name, int64_t expiry, const ScriptValue& value);
    void Delete(const char* name, int type);
    void PurgeExpired();
    void Append(const ScriptVarList& other);
    void Clear() { vars.clear(); }
    // The "#VARS" block of player and object files, up to "#ENDVARS".
    void Read(FILE* fp);
    void Write(FILE* fp) const;
    // One line a variable, for the immortals' stat commands.
    void Show(CHAR_DATA* viewer) const;

    Vector<ScriptVar> vars;
};

struct RACE_DATA : ClassedRecord<MC_RACE_DATA> {
    RACE_DATA();
    ~RACE_DATA();
    int number = 0;            // block order in the race file
    char* name;          // English, unique
    char* rus_name;      // declinable, male form
    char* rus_name_female;
    char* walk_in;       // "приходит"
    char* walk_out;      // "уходит"
    char* hate;
    char* like;
    int64_t flags = 0;   // race flags
    int64_t act = 0;     // act flags its mobiles get ("npc" left out)
    int64_t off_flags = 0;
    int64_t imm_flags = 0;
    int64_t res_flags = 0;
    int64_t vuln_flags = 0;
    int64_t form = 0;
    int64_t parts = PARTS_HUMANOID;
    int resist[DAM_KINDS] = {}; // percent per damage kind
    int size = 2;
    int hit_type = 0;           // attack type
    // Level offsets and percentage modifiers of its mobiles' statistics;
    // armour in the order pierce, bash, slash, exotic.
    int hp = 0, mana = 0, damroll = 0, hitroll = 0;
    int ac[4] = {};
    int hp_pct = 0, mana_pct = 0, damroll_pct = 0, hitroll_pct = 0;
    int ac_pct[4] = {};
    PCRACE_DATA* pc_race = nullptr; // the player race part, when players may be one
    SKILL_LIST spells;
    bool valid = false;
};
// The race named "human", the fallback of every race lookup, and "unique".
extern RACE_DATA* default_race;
extern RACE_DATA* unique_race;

struct CLAN_DATA : ClassedRecord<MC_CLAN_DATA> {
    static constexpr int RANKS = 11;
    static constexpr int SOCIALS = 5;
    CLAN_DATA();
    ~CLAN_DATA();
    CLAN_DATA* next = nullptr;
    char* name;
    char* who_name; // bilingual display name
    String description;
    // 64-bit: deposits add up past what an int holds.
    int64_t bank_gold = 0;
    int64_t bank_qp = 0;
    ROOM_INDEX_DATA* altar_room = nullptr;
    ROOM_INDEX_DATA* recall_room = nullptr;
    HOME_DATA* hall_home = nullptr;
    char* recall_message;       // to the character
    char* recall_leave_message; // to the room
    char* crucifix_long_descr;
    char* crucifix_description;
    // Rank names 0..10: the plain names, then the female and neutral forms.
    char* rank_names[3][RANKS];
    char* social_names[SOCIALS];
    char* socials[SOCIALS];
    CLANPLR_DATA* members = nullptr;
    int member_count = 0;
    String leaders;  // blank-separated names of the members of status 10
    String petition; // the clan's petition text
    ClanDiplomacy diplomacy;
    bool valid = false;
};
extern CLAN_DATA* clan_first;
extern CLAN_DATA* clan_last;

// A player's private conversation: he is its host.
constexpr int CHAT_FREE = 1;   // anyone may join
constexpr int CHAT_LIMIT = 2;  // joining needs an invitation
constexpr int CHAT_SECRET = 3; // unlisted, invitation only, no history
struct CHAT_DATA : ClassedRecord<MC_CHAT_DATA> {
    static constexpr int HISTORY = 20;
    CHAT_DATA();
    ~CHAT_DATA();
    int mode = CHAT_FREE;
    int count = 1; // the host and the participants
    String invited;      // blank-separated names
    String waiting;      // those who asked to join
    String participants;
    String topic;
    String history[HISTORY]; // a ring
    int next_line = 0;       // the ring slot filled next
};

// A mansion home bound to rooms.
struct HOME_DATA {
    explicit HOME_DATA(ROOM_INDEX_DATA* room);
    ~HOME_DATA();
    ROOM_INDEX_DATA* room = nullptr;
    char* area_file_name = nullptr;
    String name;
    int64_t flags = 0;
    int references = 0;
    int price = 10000;
    String reset_message; // heard in its rooms instead of the area's
    String description;
    String guests; // blank-separated names let in besides the owners
    int condition = 0;

    // Binds the home to its entrance room (null unbinds) and names the
    // home's own area file after it.
    void set_room(ROOM_INDEX_DATA* room);
    // The room outside the mansion area that the entrance leads to (null:
    // none) and the direction from there back in.
    void way_out(ROOM_INDEX_DATA** room, int* direction);
};
constexpr int64_t HOME_CLAN = 0x4; // a clan hall
// Also the home's "changed" flag: the home is written with the area.
constexpr int64_t HOME_ROOM_GONE = 0x8;
constexpr int64_t HOME_CHANGED = 0x8;

// Records of the community, help, administration and game components.
// Their owners give them their fields; here they are counted, marked and
// release their texts.

struct CLANPLR_DATA : ClassedRecord<MC_CLANPLR_DATA> {
    CLANPLR_DATA();
    ~CLANPLR_DATA();
    CLANPLR_DATA* next = nullptr;
    String name;
    String short_descr; // the Russian name in the nominative
    String race_name;
    int rank = 0;       // the clan rank; 10 is the leader's
    int true_sex = SEX_MALE;
    int pk_group = 0;
    int level = 0;
    int alignment = 0;
    int64_t last_seen = 0;
    // Up to four class letters or a who name, padded to four, then '+' and
    // the specialisation letter or two blanks.
    char class_tag[8] = {};
};
// The player's member record in his clan, made when missing from the
// member table (a repair); null for a character without a clan.
CLANPLR_DATA* clan_member_record(CHAR_DATA* player);

struct PCRACE_DATA : ClassedRecord<MC_PCRACE_DATA> {
    PCRACE_DATA();
    ~PCRACE_DATA();
    char* who_name;
    char* rus_who_name;
    char* not_classes;     // classes it may not take
    char* spoken_language;
    int points = 0;        // creation points
    SKILL_LIST skills;
    int min_stats[MAX_STATS];
    int max_stats[MAX_STATS];
    bool valid = false;
};

struct HELP_DATA : ClassedRecord<MC_HELP_DATA> {
    HELP_DATA();
    ~HELP_DATA();
    HELP_DATA* next = nullptr;
    int level = 0;
    char* keyword;
    String text;
    bool valid = false;
};
extern HELP_DATA* help_first;
extern HELP_DATA* help_last;

struct HELP_AREA : ClassedRecord<MC_HELP_AREA> {
    HELP_AREA();
    ~HELP_AREA();
    HELP_AREA* next = nullptr;
    HELP_DATA* first = nullptr;
    HELP_DATA* last = nullptr;
    AREA_DATA* area = nullptr;
    char* file_name;
};
// The help groups, the group of the most recently read file first.
extern HELP_AREA* help_area_first;

struct NOTE_DATA : ClassedRecord<MC_NOTE_DATA> {
    NOTE_DATA();
    ~NOTE_DATA();
    NOTE_DATA* next = nullptr;
    int vnum = 0;   // one counter serves all boards; 0 only in old records
    int board = 0;
    String sender;
    String russian_sender; // declinable
    String real_sender;    // empty unless an immortal wrote under another name
    String extra;          // the author's attributes at posting
    String date;
    String to_list;
    String subject;
    String text;
    String label;          // empty when none
    int64_t stamp = 0;
    int flags = 0;         // a bug report's state, type, priority and paid mark
    bool overflow = false; // the text reached its limit while being written
    bool valid = false;

    bool can_read(CHAR_DATA* ch) const;
};

struct PENALTY_DATA : ClassedRecord<MC_PENALTY_DATA> {
    PENALTY_DATA();
    ~PENALTY_DATA();
    PENALTY_DATA* next = nullptr;
    char* imposer;
    char* reason;
    int kind = 0;
    int64_t start = 0;
    int64_t end = -1;
    bool valid = false;
};

struct SOCIAL_DATA : ClassedRecord<MC_SOCIAL_DATA> {
    // The texts, in the order of their keys in the socials file.
    enum Text {
        CHAR_NOARG,
        ROOM_NOARG,
        CHAR_FOUND,
        ROOM_FOUND,
        VICT_FOUND,
        CHAR_NOTFOUND,
        CHAR_AUTO,
        OTHERS_AUTO,
        ANSWERS,
        STYLE,
        TEXTS
    };
    SOCIAL_DATA();
    ~SOCIAL_DATA();
    SOCIAL_DATA* next = nullptr; // file order
    char* name;
    char* rus_name;
    char case_letter = '1'; // the case a target is named in, '1'..'6'
    char* text[TEXTS];
    CLAN_DATA* clan = nullptr;
    uint32_t flags = 0; // social_flag_table
    bool valid = false;
};

// One lot of the auction.
struct AUCTION_DATA : ClassedRecord<MC_AUCTION_DATA> {
    AUCTION_DATA();
    ~AUCTION_DATA();
    bool valid = false;
    OBJ_DATA* obj = nullptr;      // out of the seller's hands while on sale
    CHAR_DATA* seller = nullptr;  // null once he left the game
    CHAR_DATA* bidder = nullptr;  // null when none or once he left
    int bet = 0;                  // gold
    int step = 1;
    String description;
    int going = 0;                // 0..3
    int countdown = 240;          // pulses to the next call
    int slot = 0;                 // 0..9
};

// One standing order of an undead servant (necros.h names the kinds and
// phases).
struct UNDEAD_ORDER {
    int kind = 0;
    String first;           // the order's first argument
    unsigned target_id = 0; // the character meant; 0 when none
    String second;
    int phase = 0;
    int64_t moment = 0;     // the phase's moment or patience counter
};

struct UNDEAD_DATA : ClassedRecord<MC_UNDEAD_DATA> {
    UNDEAD_DATA();
    ~UNDEAD_DATA();
    UNDEAD_DATA* next = nullptr; // the list of every undead servant, newest first
    uint32_t modes = 0;          // UNDEAD_* bits
    String name;                 // given by its master; empty until then
    int rank = 0;                // its kind, 0 skeleton .. 9 lich
    Vector<UNDEAD_ORDER> orders; // the queue, at most rank + 1
    CHAR_DATA* servant = nullptr;
    // Its master is also whom a character follows; a servant that stays
    // behind keeps its master.
    bool stays = false;
    // -1 while it flees or retreats, else 0. Kept here rather than with the
    // character: only servants retreat, and the character's block is full.
    int retreat_mark = 0;
    // Features given to this servant alone (only servants get any: a
    // character's block has no room for a list).
    FEATURES features;
};

struct MURDER_DATA : ClassedRecord<MC_MURDER_DATA> {
    MURDER_DATA();
    ~MURDER_DATA();
    int killer_id = 0;
    int victim_id = 0;
    CLAN_DATA* killer_clan = nullptr;
    CLAN_DATA* victim_clan = nullptr;
    String killer_name; // bilingual, undeclined
    String victim_name;
    int killer_sex = 0;
    int victim_sex = 0;
    int killer_level = 0;
    int victim_level = 0;
    int killer_pk = 0;
    int victim_pk = 0;
    int killer_rank = 0; // title ranks 0..9
    int victim_rank = 0;
    int64_t time = 1;
    int number = 0;
    int room = 0;
    uint8_t duel = 0;
};

struct WAR_PLAYER : ClassedRecord<MC_WAR_PLAYER> {
    WAR_PLAYER();
    ~WAR_PLAYER();
    WAR_PLAYER* next = nullptr;
    char* name;
    int kills = 0;
    int flags = 0; // 1 accepted, 4 waiting for the organiser
    bool valid = false;
};

struct WAR_DATA : ClassedRecord<MC_WAR_DATA> {
    WAR_DATA();
    ~WAR_DATA();
    WAR_DATA* next = nullptr;
    int number = 0;
    char* organizer;
    char* organizer_case; // the organiser's Russian name, instrumental
    int count = 0;        // accepted participants still in
    int duration = 20;
    int time_left = 20;
    int phase = 0;        // 0 template, 1 gathering, 2 running
    int cost_qp = 0;
    int min_level = 1;
    int max_level = 101;
    int cost_gold = 0;
    int death_mode = 1;
    AREA_DATA* area = nullptr;
    int64_t rules = 0;
    int win_condition = 0;
    int bank = 0;
    WAR_PLAYER* players = nullptr;
    bool valid = false;
};

// ---------------------------------------------------------------------------
// World records

struct AREA_DATA : ClassedRecord<MC_AREA_DATA> {
    AREA_DATA();
    ~AREA_DATA();

    // Mode 0 the English name, 1 the Russian name in the case, 2 both.
    char* format_name(char* out, char case_letter, int mode);
    // A name written "Russian (English)" becomes the two names.
    static void complete_names(AREA_DATA* area);

    AREA_DATA* next = nullptr;
    AREA_DATA* source = nullptr;   // the area a clone was made from; itself otherwise
    CHAR_DATA* clone_owner = nullptr; // who a clone was made for
    String clone_owner_name;          // kept when the owner goes, to find it again
    int vnum_offset = 0;              // a clone's vnum less its template's
    ROOM_INDEX_DATA* rooms = nullptr; // through next_in_area
    ROOM_INDEX_DATA* recall_room = nullptr;
    int recall_vnum = 0;
    char* name;          // English
    char* rus_name;      // declinable
    char* file_name;
    char* location_text; // replaces "Ты находишься в ..." when set
    char* credits;
    char* version_text;  // the file's own version line
    char* reset_message;
    int version = 0;     // 30 for tagged files; classic files are older
    int uid_counter = 0;
    int min_level = 1;
    int max_level = 101;
    int min_vnum = 0;
    int max_vnum = 0;
    int room_count = 0;
    int player_count = 0;
    int player_minutes = 0; // minutes players spent here, up to 4,000,000
    // Deaths here: players killed by mobiles, mobiles by players, players
    // by players.
    int players_killed_by_mobiles = 0;
    int mobiles_killed_by_players = 0;
    int players_killed_by_players = 0;
    int age = 15; // minutes since the last reset; the first update resets
    int64_t flags = 0;
    CLIMATE_DATA* climate = nullptr; // null: the world's
    CHAR_DATA* referenced_player = nullptr; // cleared when that player goes
    Event* events = nullptr;
    ScriptVarList vars;
    // Classic files: script text of the area's own sections, the line it
    // began on, and the area's help group.
    String event_text;
    int event_line = 0;
    HELP_AREA* help_area = nullptr;
    int mine_candidates = 0; // rooms where ore veins may open, counted at boot
    // Tagged files: the text of the area's #LUA sections, as read, and the
    // line the last of them began on.
    String lua_text;
    int lua_line = 0;
};

struct RESET_DATA : ClassedRecord<MC_RESET_DATA> {
    RESET_DATA();
    ~RESET_DATA();
    RESET_DATA* next = nullptr;
    char command = 'X';
    int arg1 = 0;
    int arg2 = 0;
    int arg3 = 0;
    int arg4 = 0;
};

struct EXTRA_DESCR_DATA : ClassedRecord<MC_EXTRA_DESCR_DATA> {
    EXTRA_DESCR_DATA();
    ~EXTRA_DESCR_DATA();
    EXTRA_DESCR_DATA* next = nullptr;
    char* keyword;
    String description;
    bool valid = false;
};

struct EXIT_DATA : ClassedRecord<MC_EXIT_DATA> {
    EXIT_DATA();
    // Leads from one room to another and takes its slot in the from-room.
    EXIT_DATA(ROOM_INDEX_DATA* from, int direction, ROOM_INDEX_DATA* to, int64_t flags);
    ~EXIT_DATA();

    // Leads to the room and enters its entrance list; null does nothing.
    void link_to_room(ROOM_INDEX_DATA* room);
    // Leads somewhere else, leaving the old room's entrance list.
    void retarget(ROOM_INDEX_DATA* room);
    // Drops a plain "door" name and a description that only names the target.
    static void complete_texts(EXIT_DATA* exit);

    EXIT_DATA* next = nullptr;     // in the to-room's entrance list
    ROOM_INDEX_DATA* to_room = nullptr;
    ROOM_INDEX_DATA* from_room = nullptr;
    int vnum = 0;                  // of the to-room
    int key = -1;
    char* keyword;                 // declinable door name first
    String description;
    int64_t exit_info = 0;         // current flags
    int64_t rs_flags = 0;          // flags restored by resets
    int lock = 0;                  // how hard the lock is to pick
    int direction = 0;
    int slot = 0;                  // the from-room's slot it sits in
};

struct SHOP_DATA : ClassedRecord<MC_SHOP_DATA> {
    static constexpr int MAX_TRADE = 5;
    SHOP_DATA();
    ~SHOP_DATA();
    int keeper = 0;
    int buy_type[MAX_TRADE] = {};
    int profit_buy = 100;
    int profit_sell = 100;
    int open_hour = 10;
    int close_hour = 20;
};

struct ROOM_INDEX_DATA : ClassedRecord<MC_ROOM_INDEX_DATA> {
    ROOM_INDEX_DATA();
    ~ROOM_INDEX_DATA();

    // Binds the room to a home (or to none), keeping the homes' counts.
    void set_home(HOME_DATA* home);
    // "Ты находишься в ..." for the where and look commands.
    char* where_text(char* out);
    // Trimmed name, a description, normalised extra keywords.
    static void complete_texts(ROOM_INDEX_DATA* room);

    ROOM_INDEX_DATA* next = nullptr;         // in its hash bucket
    ROOM_INDEX_DATA* next_in_area = nullptr;
    CHAR_DATA* people = nullptr;
    OBJ_DATA* contents = nullptr;
    AREA_DATA* area = nullptr;
    SUSTAINED_SPELL* sustained_spells = nullptr; // cast here
    FOREST_DATA* forest = nullptr;               // a druid's magic forest grows here
    TRACK_DATA* track = nullptr;                 // the last walkers' marks; null until the first
    EXIT_DATA* exit[MAX_DIRECTIONS] = {};
    EXIT_DATA* entrances = nullptr;          // exits of other rooms leading here
    EXTRA_DESCR_DATA* extra_descr = nullptr;
    RESET_DATA* resets = nullptr;
    // A description laid over the room for a number of resets: the writing
    // on its walls and who wrote it.
    String temp_description;
    String temp_description_author;
    int temp_description_timer = 0;
    int vnum = 0;
    char* name;
    String description;
    String night_description;
    String owner_text;
    String master;
    int material = 0; // row of the material table
    int uid = 0;
    int64_t room_flags = 0;
    int sector = SECT_INSIDE;
    // A part of its area that feels an earthquake together; no file sets it,
    // so every room of an area shares zone 0.
    int zone = 0;
    int light = 0;
    int heal_rate = 100;
    int mana_rate = 100;
    int64_t last_geyser = 0; // when a geyser last rose here
    // Gray walls: the room they rose in and who raised them.
    int walls_origin = 0;
    String walls_caster;
    CLAN_DATA* clan = nullptr;
    // The strength an eraser must reach to wipe off the writing on the
    // walls (temp_description).
    int graffiti_strength = 0;
    Vector<String> owners;
    HOME_DATA* home = nullptr;
    Event* events = nullptr;
    ScriptVarList vars;
    int ore_kind = 0;         // the vein under a mountain room; 0 none
    Plant* plants = nullptr;  // its flora, through next_in_room
};

// The part a character shares with its prototype.
struct CHAR_COMMON {
    char* name;        // keywords; a player's English name
    char* short_descr; // declinable; a player's Russian name
    char* long_descr;
    String description;
    int64_t act = ACT_IS_NPC;
    int64_t form_flags = 0;
    int64_t parts = PARTS_HUMANOID; // body parts
    int64_t imm_flags = 0;
    int64_t res_flags = 0;
    int64_t vuln_flags = 0;
    int base_resist[DAM_KINDS] = {}; // its own resistances, before race and affects
    int size = 2;
    int start_pos = POS_STANDING;
    int default_pos = POS_STANDING;
};

// Level offsets or percentages of a mobile prototype's statistics; armour in
// the order pierce, bash, slash, exotic.
struct MOB_LEVEL_ADJUST {
    int damroll = 0;
    int hitroll = 0;
    int armor_class[4] = {};
    int hp = 0;
    int mana = 0;
};

// What a slain mobile may leave: entries of a level (0: the victim's own)
// and the wear flags an item may have, and the drop grade.
struct MOB_DROP_ENTRY {
    int level = 0;
    int64_t wear = 0;
};
struct MOB_DROP {
    int chance = 0;
    Vector<MOB_DROP_ENTRY> entries;
};
inline void drop_list_push(MOB_DROP& drop, int level, int64_t wear)
{
    drop.entries.push_back(MOB_DROP_ENTRY{level, wear});
}

struct MOB_INDEX_DATA : CHAR_COMMON, ClassedRecord<MC_MOB_INDEX_DATA> {
    MOB_INDEX_DATA();
    ~MOB_INDEX_DATA();

    // Default texts and a keyword list rebuilt from the keywords, the short
    // description, the long description's parenthesised words and the race.
    // Only for NPCs; returns the keywords.
    static const char* complete_texts(MOB_INDEX_DATA* mobile);
    static const char* complete_texts(CHAR_DATA* ch);
    // Each replaces the text and completes the texts again.
    void set_name(const char* text);
    void set_short_descr(const char* text);
    void set_long_descr(const char* text);

    MOB_INDEX_DATA* next = nullptr; // in its hash bucket
    AREA_DATA* area = nullptr;
    SHOP_DATA* shop = nullptr;
    RACE_DATA* race = nullptr;
    Event* events = nullptr;
    int vnum = 0;
    int level = 0;
    int sex = SEX_MALE;
    int alignment = 0;
    int hitroll = 0;
    int wealth = 0;
    int64_t off_flags = 0;
    int armor[4] = {};    // pierce, bash, slash, exotic
    int count = 0;        // live instances
    int killed = 0;       // its mobiles slain since the boot
    int max_count = 0;    // world maximum of its resets
    SKILL_LIST spells;    // permanent spells, its race's unless changed
    CLAN_DATA* clan = nullptr;
    FEATURES specials;    // behaviours by name, in the order given
    int hit = 0;          // maximum hit points of its mobiles
    int mana = 0;
    int damroll = 0;
    int attack_type = 0;  // 0: chosen at creation
    MOB_LEVEL_ADJUST level_add;
    MOB_LEVEL_ADJUST percent_add;
    int rating_percent = 0;
    int group = 0;
    MOB_DROP drop;
    // Set at boot from the table of mobile specials (mobile_specials.cpp).
    int64_t special_flags = 0; // MOBILE_SPECIAL_* of mobile_specials.h
    bool snarls = false;       // shows its teeth when it falls on the beast-spited
    bool no_experience = false; // its mobiles, unmastered, are worth nothing
};

// Commands that warn once and go on when repeated (PC_DATA::confirm). One
// list, each command its own bit, so that a warning one command left never
// counts as the confirmation of another.
constexpr uint32_t CONFIRM_DELETE = 0x1;
constexpr uint32_t CONFIRM_MULTIS_ADD = 0x2;
constexpr uint32_t CONFIRM_REMORT = 0x4;
constexpr uint32_t CONFIRM_QUIT = 0x8;
constexpr uint32_t CONFIRM_MULTIS_JOIN = 0x10;
constexpr uint32_t CONFIRM_QUIT_NOTE = 0x20;
constexpr uint32_t CONFIRM_PASSWORD_QUESTION = 0x200;

// Per-fight counters of a player with the math option, in this order.
struct FIGHT_STATS {
    int32_t damage_dealt = 0;
    int32_t damage_taken = 0;
    int32_t weapon_damage = 0;
    int32_t hits = 0;
    int32_t spell_damage = 0;
    int32_t casts = 0;
    int32_t skill_damage = 0;
    int32_t actions = 0;
    int32_t misses = 0;
    int64_t start = 0; // when the fight began, seconds
};

// A paladin's facets.
constexpr int FACET_HEALER = 0;
constexpr int FACET_EXORCIST = 1;
constexpr int FACET_INQUISITOR = 2;

// The notes of one board a player may read, ordered by vnum.
struct NoteEntry {
    NOTE_DATA* note = nullptr;
    unsigned char read = 0;
};
struct NoteList {
    Vector<NoteEntry> entries;
    // Inserted unread at its vnum position, or the index it already has.
    unsigned insert(NOTE_DATA* note);
    int index_of(const NOTE_DATA* note) const;
};

// A player's dream: the story told to him piece by piece while he sleeps in
// its room.
struct DREAM_DATA {
    ROOM_INDEX_DATA* room = nullptr; // compared only, never followed
    String text;                     // what is left: pieces separated by ';'
    const char* final_text = "";
    int period = 0;                  // dream steps per piece
    int count = 0;
    int record = 0;                  // its entry of the dream table
    bool (*done)(CHAR_DATA* ch, int record) = nullptr;
};

struct PC_DATA : ClassedRecord<MC_PC_DATA> {
    static constexpr int TIMESTAMPS = 7;
    static constexpr int NOTE_SPOOLS = 7;

    PC_DATA();
    ~PC_DATA();

    // The damned list of player ids.
    bool is_damned() const;
    void damn();
    void undamn();
    void set_afk_message(const char* text);
    // The learned values and creation points kept while a new character
    // picks skill groups, so the choice can be undone.
    void save_skills();
    void restore_skills();
    void discard_saved_skills();

    CHAR_DATA* owner = nullptr; // the character it belongs to
    uint64_t config = CONFIG_DEFAULT;
    String prompt;
    String battle_prompt;
    String prompt_prefix; // the "%s" of the default prompt
    String after_prompt;  // written behind the prompt
    int lines = 22;       // pager page length; 0 means no limit

    char* title;
    char* afk_message;
    char* visible_list;   // names that always see the player
    char* blacklist;      // names the player ignores
    char* bamfin;
    char* bamfout;
    char* email;
    char* password_hash;
    char* alias[MAX_ALIAS];
    char* alias_sub[MAX_ALIAS];
    char* granted;         // immortal commands granted by name, blank-separated
    // Bits of commands waiting to be repeated for confirmation.
    uint32_t confirm = 0;
    // Login: the registered character an unregistered one will join.
    String main_char_name;
    String replay;         // messages missed while away

    int condition[MAX_CONDITIONS] = {0, 0, 100, 100};
    int64_t played = 0;    // seconds before this session
    int64_t logon = 0;     // when this session began
    int64_t timestamps[TIMESTAMPS] = {};
    int64_t strong_adrenaline_end = -1;
    int64_t last_fight_action = 0;
    int incarnations = 0;
    int char_class = -1; // main class; -1 none
    int facet = 0; // FACET_*
    int pk_group = 0;
    int quest_points = 0;
    int pk_status = 0;
    int incog_level = 0;
    int invis_level = 0;   // wizard invisibility
    Vector<FOREST_DATA*> forests; // a druid's forests, oldest first; the rooms own them
    int memorized_casts = 0;       // releases of memorised spells
    int learned[MAX_SKILL] = {};
    int* saved_skills = nullptr; // MAX_SKILL values and one more
    int security = 0;
    int recall_vnum = -1;
    int quest_target = -1;
    int bank_index = -1;
    CLAN_DATA* clan = nullptr;
    CHAT_DATA* chat = nullptr;
    String chat_target; // the host whose conversation gets his lines; empty: none
    CHAR_DATA* guarded_by = nullptr; // the player guarding this one
    NOTE_DATA* note_in_progress = nullptr;
    WAR_DATA* war = nullptr;          // registered in this tournament
    WAR_PLAYER* war_player = nullptr;
    Vector<QUEST_DATA*> quests;      // oldest first; the list owns its records
    NoteList note_lists[NOTE_SPOOLS];
    bool note_lists_built = false; // else board_marks are what counts
    String old_note_marks;         // the read vnums of the old one-line form

    // The account of the player's characters.
    LOGIN_DATA login;
    // Player-file values of the community, administration, magic and game
    // components: kept as read and written back until those give them
    // their meaning.
    static constexpr int PLAYER_STATS = 13;
    static constexpr int BUG_COUNTERS = 4;
    uint64_t wiznet = 0;             // immortal channels
    uint64_t betanet = 0;            // a second channel set
    String spouse;
    int wedding_room = 0;
    int clan_status = 0;
    String clan_petition;            // the clan asked to join
    int default_mansion = 0;
    int64_t last_mansion_change = -1;
    int64_t last_facet_change = 0;
    int64_t last_divorce = -1;
    // The last change of ethos or PK status (bought, or joining a clan):
    // the next one waits three days.
    int64_t last_status_change = -1;
    int64_t last_dream = -1;
    DREAM_DATA* dream = nullptr;     // owned; null while he does not dream
    int64_t last_death = -1;
    String murder_style[4];          // to the victim, to the room; then in werewolf form
    int creation_points = 0;
    int last_level_hours = 0;        // played hours when the last level came
    int ethos = 0;
    Vector<int> more_classes;        // classes held after the first
    int bug_counters[BUG_COUNTERS] = {};
    int stats[PLAYER_STATS] = {};    // kills, deaths, wars, quests, duels
    String remembered_by;            // names of those who remember this one
    PENALTY_DATA* penalties = nullptr;
    int penalty_points = 0;
    int ancient_knowledge[MAX_SKILL] = {}; // manual fragments per skill
    String board_marks[NOTE_SPOOLS]; // read marks per board, as in the file
    BankRef bank;
    int old_mobile_vnum = 0;         // the old "Vnum" key
    // The figures of the current fight for the math option; never saved.
    FIGHT_STATS fight_stats;
    bool valid = false;
};

struct CHAR_DATA : CHAR_COMMON {
    CHAR_DATA();
    ~CHAR_DATA();

    bool is_npc() const { return (act & ACT_IS_NPC) != 0; }
    bool is_pc() const { return !is_npc(); }

    // Properties and tests.
    int gender() const;
    bool sees_surroundings();
    // False for the blind (holy light sees anyway); tell says why.
    bool can_see_things(bool tell);
    bool counts_as_newbie();
    bool is_newbie();
    bool is_immortal();
    bool is_drunk() const;
    bool is_full() const;
    bool quenched() const;
    bool sated() const;
    bool is_thirsty() const;
    bool is_hungry() const;
    bool same_alignment(const CHAR_DATA* other) const;
    bool in_reality() const;
    bool in_arena() const;
    bool in_labyrinth() const;
    bool has_facet(int facet, bool check_game);
    bool groups_fighting(CHAR_DATA* other);
    bool remembers(const CHAR_DATA* other) const;
    bool fought_within(int seconds) const;
    bool has_light_adrenaline() const;
    bool has_adrenaline() const;
    // Whether one of its classes casts; the others regain mana at half rate.
    bool is_caster_class();
    // A player with the cleric class among its classes; a mobile with the
    // cleric act bit or a cleric's or adept's casting feature.
    bool is_cleric();
    int age_years() const;
    int played_hours() const;
    CHAR_DATA* group_leader();
    bool is_affected(int skill) const;
    bool is_morphed() const;

    // Each replaces the text and completes a mobile's texts again.
    void set_name(const char* text);
    void set_short_descr(const char* text);
    void set_long_descr(const char* text);
    void set_alignment(int value);
    void change_alignment(int value);
    void reset_conditions();
    void clear_adrenaline();
    void set_pet(CHAR_DATA* new_pet);
    CHAR_DATA* spawn_owned_mobile(MOB_INDEX_DATA* proto, ROOM_INDEX_DATA* room);
    void release_owned_mobile(CHAR_DATA* mobile);
    void start_adrenaline(CHAR_DATA* opponent);
    void adrenaline_update();
    bool hunger_penalty();
    void update_hunger_affect();
    bool tick_conditions();
    void spread_auras();
    void run_features();
    bool attack_misses(CHAR_DATA* victim, int skill, int armour_kind);
    void check_facet_equipment(bool check_game);
    void check_two_handed();
    void unequip_restricted();
    // Superclass changes (superclass.cpp): the guild's affects go, and
    // whether any went; the trained maxima are cut to the limits and what
    // was cut paid back.
    bool drop_class_affects();
    void trim_to_class_limits();

    // Names as a reader sees them; each writes into out and returns it.
    char* colored_name_for(char* out, CHAR_DATA* viewer, char case_letter, bool true_name);
    char* bilingual_name(char* out, char case_letter, bool true_name);
    char* bilingual_name_raw(char* out, bool true_name);
    char* bilingual_plain_name(char* out, char case_letter);
    char* name_for(char* out, CHAR_DATA* viewer, char case_letter);
    char* name_in_language(char* out, bool russian, char case_letter);
    char* seen_name_for(char* out, CHAR_DATA* viewer, char case_letter);
    // Its line in a room listing, at most 4607 characters.
    char* room_description(char* out);

    // Placement (movement.cpp).
    void put_in_room(ROOM_INDEX_DATA* room, bool leave_fight);
    // Entering a game's room and coming back to the saved one (labirint.cpp).
    void enter_game_room(ROOM_INDEX_DATA* room);
    void return_from_game_room();
    // Follows the master who enters the world, into his copy of its saved
    // labyrinth room when he stands in one.
    void follow_into_world(CHAR_DATA* master);
    void remove_from_room(bool leave_fight);
    void leave_room();
    // Destroys carried objects bound to the area being left for another.
    void drop_area_bound(ROOM_INDEX_DATA* destination);

    // Affects (affects.cpp); every change ends in recalc.
    bool remove_affect_type(int skill);
    // Slot 1 of the skill's spell with actor; false without a spell object.
    bool remove_spell(CHAR_DATA* actor, int skill);
    bool try_dispel(CHAR_DATA* caster, int skill, int dispel_level, const char* text_a, const char* text_b);
    void reset_affects(bool drop_everything);
    void reapply_granted_spell(int skill);
    void affects_tick();

    // Derived values (affects_recalc.cpp): rebuilt after affects or
    // equipment changed.
    void recalc();
    void apply_affect(const AFFECT& af, int percent, float factor);

    // Resistance in percent (resist.cpp), at most 100.
    int resistance(int kind, bool use_flags, bool add_bonuses);

    // Wearing (wear.cpp).
    bool alignment_allows(OBJ_DATA* obj);
    bool may_hold_limited(OBJ_DATA* obj);
    bool has_body_slot(OBJ_DATA* obj, int wear_loc);
    bool strong_enough_for(OBJ_DATA* obj, int wear_loc);
    bool safe_room_allows(OBJ_DATA* obj);
    // True when the object was refused and dropped.
    bool wear_refused(OBJ_DATA* obj, int wear_loc);
    // Bits: 1 alignment, 2 limited objects, 4 strength, 8 size, 0x10 PK objects.
    void check_worn_objects(int checks);

    // The race's (or prototype's) permanent spells cast again.
    void apply_spell_list(const SKILL_LIST* spells, bool force);
    // Writes the player's file; true also while saving is switched off.
    bool save();
    // Whether the player takes part in player killing.
    bool in_pk() const;
    // A mobile's power rating, kept in the character.
    int power_rating();
    bool is_questor();
    // The quest kind its questor feature gives (QUEST_*); QUESTOR_NONE for none.
    int questor_kind();
    // Whether the prototype's features hold it; a raised servant has no
    // service or questor features.
    bool has_feature(const FEATURE* feature);
    // The prototype's features react to a blow of this mobile that hurt other.
    void feature_damage(CHAR_DATA* other, int amount, int damage_flags);
    // level + level_bonus.
    int magic_level() const { return level + level_bonus; }
    // The level its spells are cast at: three quarters of the level for a
    // player outside the caster classes or under transfusion.
    int cast_level();
    // The ceilings of the permanent hit-point and mana maxima.
    int hit_limit();
    int mana_limit();

    CHAR_DATA* next = nullptr;         // the global character list
    CHAR_DATA* next_player = nullptr;  // the player list
    CHAR_DATA* next_in_room = nullptr;
    PC_DATA* pcdata = nullptr;         // null for mobiles
    CHAR_DATA* master = nullptr;
    CHAR_DATA* leader = nullptr;
    CHAR_DATA* pet = nullptr;
    CHAR_DATA* fighting = nullptr;
    CHAR_DATA* reply = nullptr;
    // A mobile: who addressed it with the social being performed, so that
    // its scripts can answer; null otherwise.
    CHAR_DATA* last_social = nullptr;
    CHAR_DATA* hunting = nullptr;
    CHAR_DATA* mount = nullptr;
    CHAR_DATA* rider = nullptr;
    CHAR_DATA* guarding = nullptr;
    CHAR_DATA* owner = nullptr;        // who made this illusion
    // The room read from its file: a loaded player or pet enters the world
    // there.
    ROOM_INDEX_DATA* saved_room = nullptr;
    DESCRIPTOR_DATA* desc = nullptr;
    ROOM_INDEX_DATA* in_room = nullptr;
    ROOM_INDEX_DATA* kept_room = nullptr; // where it returns to
    MOB_INDEX_DATA* prototype = nullptr;
    MOB_INDEX_DATA* form = nullptr;    // a shape-shifted player's form
    RACE_DATA* race = nullptr;
    OBJ_DATA* carrying = nullptr;      // worn objects first
    OBJ_DATA* on = nullptr;            // furniture
    OBJ_DATA* counted_on = nullptr;    // an object that counts its users
    FIGHT_DATA* fight = nullptr;
    UNDEAD_DATA* undead = nullptr;
    char* remember;                    // names a mobile remembers
    char* prefix;                      // its command prefix
    int64_t comm = COMM_NOMUSIC;
    int64_t affected_by = 0;
    int64_t off_flags = 0;
    int64_t chr_flags = 0;
    int64_t last_fight_time = -1;
    unsigned id = 0;                   // a player's unique id
    int mobile_number = 0;
    int level = 0;
    int trust = 0;
    int sex = SEX_MALE;
    int true_sex = SEX_MALE;
    int position = POS_STANDING;
    int wait = 0;  // pulses before its next command
    int daze = 0;  // pulses
    int16_t second_counter = 0; // pulses, up to 36
    // A mobile's attack levels: the one it carries as an attacker (its
    // charmer's) and the highest of those who attacked it (-1 none). Small,
    // so that the record keeps its pool class.
    int8_t attacker_level = 0;
    int8_t top_attacker_level = -1;
    int timer = 0; // idle pulses: since its last input
    int hit = 20, max_hit = 20, perm_hit = 20;
    int mana = 100, max_mana = 100, perm_mana = 100;
    int move = 100, max_move = 100;
    int move_base = 0; // max move from the permanent statistics
    int gold = 0;
    int silver = 0;
    int64_t exp = 0;
    int alignment = 0;
    int hitroll = 0;
    int hitroll_bonus = 0;
    int damroll = 0;
    int armor[4] = {};      // pierce, bash, slash, exotic
    int perm_armor[4] = {}; // a mobile's own armour
    int perm_hitroll = 0;   // a mobile's own rolls, kept through recalc
    int perm_damroll = 0;
    int saving_throw = 0;
    // Sessions to spend, and the wimpy threshold in percent of the maximum
    // hit points.
    int practice = 0;
    int train = 0;
    int wimpy = 0;
    int level_bonus = 0;    // magic level above (or below) the level
    int heal_bonus = 0;
    int resist[DAM_KINDS] = {};            // percent per damage kind, rebuilt by recalc
    int spell_damage[DAM_KINDS] = {};      // spell damage bonus per kind, rebuilt by recalc
    int base_spell_damage[DAM_KINDS] = {};
    int perm_stat[MAX_STATS] = {};
    int mod_stat[MAX_STATS] = {};
    int carry_weight = 0;
    int carry_number = 0;
    int home_vnum = 0;                 // the room whose reset made this mobile
    // A mobile's power rating once computed (power_rating); -999999999
    // until then.
    int cached_power_rating = -999999999;
    // The small fields close ranks here, so that no padding pushes the
    // record out of the 1024-byte pool class (see below).
    bool counted_in_prototype = false; // a mobile in its prototype's live count
    // A mobile's marks for its rest: it fought and was not restored since;
    // it was found away from its home range.
    bool fought_recently = false;
    bool away_from_home = false;
    bool valid = false;
    // Tag bits its false aura flips for those who look at it, while it has
    // the false affects affect (0x7F5 at most).
    int16_t false_aura_mask = 0;
    int8_t attack_type = 0; // a mobile's row of the attack table
    int8_t owned_mobiles = 0;
    // The current_time before which roots do not obey it (32 bits last to
    // 2106).
    uint32_t entangle_moment = 0;
    AFFECT_LIST affected;
    Event* events = nullptr;           // its prototype's or its own
    ScriptVarList vars;
};
// A character's block is the record plus the class tag: one byte more and
// every character takes a 4096-byte block.
static_assert(sizeof(CHAR_DATA) <= 1023, "CHAR_DATA outgrew the 1024-byte pool class");

struct OBJ_COMMON {
    char* name;
    char* short_descr; // declinable
    char* long_descr;
    String description;
    int item_type = ITEM_TRASH;
    int value[5] = {};
    int condition = 100;
    int quantity = 1;
    int charges = 0;  // a wand's charges; a portal's first number; a container's lock difficulty
    EXTRA_DESCR_DATA* extra_descr = nullptr;
    int64_t extra_flags = 0;
    int64_t wear_flags = 0;
    int weight = 0; // tenths
    int cost = 0;
    int level = 0;
    AFFECT_LIST affected;

    // Each replaces the text and completes the texts again (keywords and
    // defaults; extra descriptions stay where they are).
    void set_name(const char* text);
    void set_short_descr(const char* text);
    void set_long_descr(const char* text);
    void set_descr(const String& text);
};

// The actions an object prototype may carry its own message for.
enum ObjMessage {
    OBJ_MSG_REMOVE,
    OBJ_MSG_NOREMOVE,
    OBJ_MSG_WEAR,
    OBJ_MSG_DROP,
    OBJ_MSG_NODROP,
    OBJ_MSG_PICK,
    OBJ_MSG_GETFROM,
    OBJ_MSG_PUTTO,
    OBJ_MSG_GET,
    OBJ_MSG_PUT,
    OBJ_MESSAGE_COUNT
};

struct OBJ_INDEX_DATA : OBJ_COMMON, ClassedRecord<MC_OBJ_INDEX_DATA> {
    OBJ_INDEX_DATA();
    ~OBJ_INDEX_DATA();

    bool limit_reached() const { return limit != -1 && count >= limit; }
    // Old-style flags of area files and the object editor as permanent groups.
    void flags_to_affects(int64_t extra_flags, int64_t second_flags);
    // The object or prototype's texts and keywords, as for mobiles, with the
    // item type's names; fold moves a matching extra description into an
    // empty description.
    static void complete_texts(OBJ_COMMON* object, bool fold);
    // The wear flags in the form the item type allows.
    static void complete_wear(OBJ_COMMON* object);

    OBJ_INDEX_DATA* next = nullptr; // in its hash bucket
    AREA_DATA* area = nullptr;
    MOB_INDEX_DATA* maker = nullptr;
    Event* events = nullptr;
    char* material;
    char* owner_text;
    char* rus_name;
    int vnum = 0;
    int gender = SEX_NEUTRAL; // 3: plural
    int limit = -1;           // -1: unlimited
    int count = 0;            // live objects
    int weapon_percent = 0;   // average damage against the level's, percent
    int armor_percent[4] = {};
    int64_t wear_restrictions = 0; // who may use it; "all" (bit 63) alone: anyone
    int quality = 100;
    int uid = 0;
    // The object's own texts for actions on it, by OBJ_MSG_*; empty: the
    // usual message.
    char* messages[OBJ_MESSAGE_COUNT];
    // OBJ_MSG_* bits of texts given empty on purpose: no message at all.
    unsigned silent_messages = 0;
    bool new_format = false;
    bool valid = false;
};

struct OBJ_DATA : OBJ_COMMON {
    OBJ_DATA();
    ~OBJ_DATA();

    // The container (or the object itself) that holds it outermost.
    OBJ_DATA* outermost();
    // The character carrying it or its outermost container, else null.
    CHAR_DATA* top_carrier();

    // Places (objects.cpp). Each detaches first.
    void remove_from_carrier();
    void detach_from_container();
    void detach_from_room();
    // False when the object did not survive (money, a shop's duplicate, limits).
    bool into_inventory(CHAR_DATA* ch);
    void into_container(OBJ_DATA* container);
    void into_room(ROOM_INDEX_DATA* room);
    void give_to(CHAR_DATA* ch);
    void set_wear_loc(int location);
    // Absorbs an equal heap, which is destroyed.
    void merge_heap(OBJ_DATA* partner);
    void hand_to_shopkeeper(CHAR_DATA* keeper);
    // Wears or wields the object on its carrier (silent: without messages).
    void wear_on_carrier(bool silent);
    // Flags: 8 ignores duels and battles.
    bool may_drop(int flags, bool allow_race);
    // Whether its carrier may let it go (DROP_* flags); tells him why not.
    bool can_release(int flags);
    bool may_remove();
    int unit_count();
    int item_count();
    bool fits_carry_count(CHAR_DATA* ch, int n);
    int gross_weight();
    int weight_multiplier();
    int load_weight();
    const char* condition_text() const;
    bool unlisted_in_room() const;
    bool stacks_with(OBJ_DATA* other);
    bool equal_for_stacking(OBJ_DATA* other);
    bool owned_by_alt(CHAR_DATA* ch);
    void bind_to_player(CHAR_DATA* ch);
    // False when a handler of the object's USE event swallowed it.
    bool use_allowed(CHAR_DATA* ch);
    void check_class_enchantments();
    // The carrier drops it or the wearer takes it off (DROP_* flags of
    // act_obj.h).
    void drop(int flags);
    void take_off(int flags);
    // Whether the restriction word lets ch use it; tell prints why not.
    bool check_restricted(CHAR_DATA* ch, bool tell);

    // Affects (affects.cpp).
    bool remove_affect_type(int skill);
    bool remove_spell(CHAR_DATA* actor, int skill);
    void cast_wear_spells(CHAR_DATA* wearer);
    void drop_wear_spells(CHAR_DATA* wearer);
    void restore_prototype_enchantment(int skill);
    void show_message(CHAR_DATA* second, const char* format);
    void affects_tick();
    void copy_prototype_affects();
    // Rebuilds the affect-granted bits (affects_recalc.cpp).
    void recalc();
    void recalc_and_wearer();
    // The slot its wear flags choose on its carrier; -1 when none.
    int wear_location_for();
    void wear_at(int slot, bool silent);
    // What the object is worth to a wearer of the level, for the immortals'
    // statistics (power_rating.cpp).
    double power_estimate(int level);

    OBJ_DATA* next = nullptr;         // the global object list
    OBJ_DATA* next_content = nullptr; // the list of the place it is in
    OBJ_DATA* contains = nullptr;
    OBJ_DATA* in_obj = nullptr;
    CHAR_DATA* carried_by = nullptr;
    ROOM_INDEX_DATA* in_room = nullptr;
    OBJ_INDEX_DATA* prototype = nullptr;
    char* owner;   // a hidden object's owner; a corpse's
    Event* events = nullptr;
    ScriptVarList vars;
    Vector<int> extra_values;
    int wear_loc = WEAR_NONE;
    int timer = 0;
    unsigned owner_id = 0;
    int64_t first_owned = 0;   // seconds; 0 never owned, 1 never to be bound
    uint64_t sequence = 0;     // the object sequence number
    int64_t container_id = 0;  // a persistent container's id; 0 none
    int users = 0;             // characters counted on it (counted_on)
    // Kept by player and container files: the object's own unique id,
    // material row and grammatical gender (its prototype's when made), and
    // the names a corpse keeps.
    int uid = 0;
    int material = 0;
    int gender = SEX_NEUTRAL;
    String killer;      // a player corpse's killer
    String undead_name; // a mobile corpse's creature, for raising it
    int murder = 0;     // a player corpse's murder record number; 0 none
    int loot_id = 0;    // a script's own mark; never saved
    int essence_pattern = 0; // the essence an alchemist treated it with; it is notsave
    bool valid = false;
};

// The repeat collapser of one connection: identical consecutive lines are
// held and written once with their count.
struct REPEAT_COLLAPSER {
    char* line = nullptr; // 4608 bytes, made on first use
    int length = 0;       // characters of the current line
    int held_length = 0;  // length of the held line, 0 when none
    int count = 0;        // times the held line came
};

// One client connection.
struct DESCRIPTOR_DATA {
    static constexpr int INPUT_SIZE = 4096;
    static constexpr int INPUT_USED = 4086; // never filled beyond this
    static constexpr int COMMAND_SIZE = 1024;
    static constexpr int OUTPUT_START_SIZE = 2000;

    DESCRIPTOR_DATA();
    ~DESCRIPTOR_DATA();
    DESCRIPTOR_DATA(const DESCRIPTOR_DATA&) = delete;
    DESCRIPTOR_DATA& operator=(const DESCRIPTOR_DATA&) = delete;

    DESCRIPTOR_DATA* next;
    CHAR_DATA* character;
    CHAR_DATA* own_character; // the player's own body while switched
    const struct CodePage* codepage;
    char* host; // the name in logs
    char* ip;   // the peer address, dotted decimal
    uint16_t reserved;
    int socket;
    NannyObj* nanny; // the login dialogue; null once playing
    bool open;
    bool had_input;
    bool keep_line;
    bool may_act;
    // While the automatic step of `track` runs for this connection.
    bool replaying;
    char input[INPUT_SIZE];
    char command[COMMAND_SIZE];
    char last_command[COMMAND_SIZE];
    int repeat_count;
    char* output;
    int output_size;
    int output_length;
    REPEAT_COLLAPSER collapser;
    char* pager_text;
    const char* pager_point;
    char* walk_text;
    char* walk_point;
    String* editor_text; // the text the line editor writes back to
    String editor_buffer;
    bool boost_taken;
    int port_kind;
    char injected_input[INPUT_SIZE];
    char* session_token;
    uint8_t telnet_state; // where the client's bytes stand in a telnet command

    // The player's own character, through a switch.
    CHAR_DATA* original() const { return own_character ? own_character : character; }
};

// ---------------------------------------------------------------------------
// Lists, totals and pools

extern CHAR_DATA* char_list;
extern CHAR_DATA* player_list; // through next_player
extern OBJ_DATA* object_list;
// Puts a record at the tail of a head-and-tail list (areas, helps, clans).
template <class T>
void append_head_tail(T*& head, T*& tail, T* record)
{
    record->next = nullptr;
    if (tail)
        tail->next = record;
    else
        head = record;
    tail = record;
}

extern AREA_DATA* area_first;
extern AREA_DATA* area_last;

// Global totals of world records, kept by their constructors and destructors.
struct WorldTotals {
    int areas = 0;
    int exits = 0;
    int helps = 0;
    int mob_prototypes = 0;
    int obj_prototypes = 0;
    int resets = 0;
    int rooms = 0;
    int shops = 0;
    int npcs = 0;
};
extern WorldTotals world_totals;

// Set while a destroyed room's objects are destroyed.
extern bool removing_room;

RecordPool<CHAR_DATA>& char_pool();
RecordPool<OBJ_DATA>& object_pool();
RecordPool<DESCRIPTOR_DATA>& connection_pool();

// A player's own data, made for a character leaving the mobile state.
PC_DATA* new_pc_data(CHAR_DATA* ch);
// The id of a new player: the current second, or one above the last id
// given when that is not smaller, so ids only rise.
unsigned next_player_id();
// The number of a new mobile: one above the last one given.
int next_mobile_number();
// Forgets the connection's pending multi-step walk; always null, for the
// caller to store.
char* drop_walk_path(DESCRIPTOR_DATA* d);
