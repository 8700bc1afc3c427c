// The spells that glow, frighten, lull and bind: faerie fire and fog, fear,
// sleep, charm person and calm. One table of scenes, each with its cast,
// forced rolls, the effect it leaves and the exact texts read.
#include "harm_spells.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "affects.h"
#include "fight.h"
#include "fight_death.h"
#include "group.h"
#include "magic.h"
#include "magic_costs.h"
#include "mem.h"
#include "random.h"
#include "riding.h"
#include "service_standins.h"
#include "skills.h"
#include "spell_classes.h"
#include "spells.h"
#include "stats.h"
#include "weather.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace glows_spells {

constexpr int ROLL_HIGH = 512; // every percent roll 100: no saving throw succeeds
constexpr int ROLL_LOW = -512; // every percent roll 0: every saving throw succeeds
constexpr const char* FAILED = "У тебя ничего не получилось.\r\n";
// The caster reads what the room reads.
constexpr const char* AS_WATCHER = "(as the watcher)";

// Ivan (level 30) casts in the square; Maria is in his group, Oleg (level
// 20) watches, and a goblin and an orc (level 10 mobiles) stand by. The
// players' output is captured.
struct Scene {
    // Builds the cast in the order that the expected texts depend on: the goblin enters the square
    // before the orc, yet the texts that name both put the orc first. Swapping the two would break
    // those rows. Output capture is attached last, once all three players exist.
    Scene()
    {
        caster = w.ivan;
        caster->level = 30;
        maria = w.maria;
        oleg = w.add_player("Oleg", "Олег||а|у|а|ом|е", SEX_MALE, 20, w.square);
        // The prototype is kept because the charm rows create their extra pets from it.
        goblin_proto = w.add_mob_proto(w.city, 3050, "goblin гоблин", "гоблин||а|у|а|ом|е");
        goblin = w.add_mobile(goblin_proto, w.square);
        orc = w.add_mobile(w.add_mob_proto(w.city, 3051, "orc орк", "орк||а|у|а|ом|е"), w.square);
        group_add_member(caster, maria);
        for (CHAR_DATA* ch : {caster, maria, oleg})
            out.attach(ch);
    }
    // Undoes what a scene may have changed outside itself. The city's climate pointer must be
    // cleared here, because the climate object belongs to this scene and is destroyed right after
    // this body, before the world. The mansion area is a global, so leaving it set would carry one
    // row's home into the next.
    ~Scene()
    {
        w.city->climate = nullptr;
        mansion_area = saved_mansion_area;
        for (CHAR_DATA* ch = w.square->people; ch; ch = ch->next_in_room)
            cease_fighting(ch);
    }

    // Sets both sides fighting each other. One call to begin_fighting is made for each direction,
    // so that checks on either character's opponent have something to read.
    void fight(CHAR_DATA* a, CHAR_DATA* b)
    {
        begin_fighting(a, b);
        begin_fighting(b, a);
    }
    // Gives the city a climate owned by the scene. With sky 3, a temperature of 10 is what the
    // rows treat as rain and -5 as snow.
    void weather(int sky, int temperature)
    {
        climate = std::make_unique<CLIMATE_DATA>();
        climate->init();
        climate->has_weather = true;
        climate->sky = sky;
        climate->temperature = temperature;
        w.city->climate = climate.get();
    }
    // A first faerie fire of the rows' strength.
    void light(CHAR_DATA* victim)
    {
        CastContext context(gsn_faerie_fire, 30, caster, victim, AFFECT_FROM_SPELL);
        // Calls perform directly, without the precheck. It runs during setup, before the row's
        // roll is forced, so nothing that follows may depend on how a saving throw went here.
        Class_spell_faerie_fire::object.perform(gsn_faerie_fire, 30, caster, victim, nullptr, AFFECT_FROM_SPELL, nullptr,
                                                context);
        // The spell engages its victim, so the caster is taken out of the fight again and the
        // second cast starts from peace.
        cease_fighting(caster);
    }
    // Taking the text also empties the buffer, so whatever setup printed cannot mix with the texts
    // of the cast under test.
    void forget_output()
    {
        for (CHAR_DATA* ch : {caster, maria, oleg})
            out.take(ch);
    }

    // Declared first so that it is destroyed last: the capture and the climate both go while the
    // world and its characters still exist.
    TinyWorld w;
    OutputCapture out;
    std::unique_ptr<CLIMATE_DATA> climate;
    // Initialised before the constructor body runs, so it holds the value from before the scene
    // touched anything.
    AREA_DATA* saved_mansion_area = mansion_area;
    CHAR_DATA* caster = nullptr;
    CHAR_DATA* maria = nullptr;
    CHAR_DATA* oleg = nullptr;
    MOB_INDEX_DATA* goblin_proto = nullptr;
    CHAR_DATA* goblin = nullptr;
    CHAR_DATA* orc = nullptr;
};

// Returns null when the character has no such affect. The pointer refers to the element inside the
// character's own list, so read it before adding or removing affects.
const AFFECT* affect_of(CHAR_DATA* ch, int skill)
{
    const int at = ch->affected.find(skill);
    return at < 0 ? nullptr : &ch->affected[unsigned(at)];
}

// The modifier of the group's record for the apply; 0 when none.
int modifier_of(CHAR_DATA* ch, int skill, int apply)
{
    // One skill can leave several records, one for each apply, so both fields must match. The
    // first match wins, and a stored modifier of 0 looks the same as no record.
    for (const AFFECT& af : ch->affected)
        if (af.type == skill && af.apply == apply)
            return int(af.modifier);
    return 0;
}

// True when at least one bit of the mask is set. A false answer for a combined mask such as
// AFF_HIDE | AFF_SNEAK therefore proves that both are gone.
bool has_bit(CHAR_DATA* ch, uint64_t bit)
{
    return (uint64_t(ch->affected_by) & bit) != 0;
}

// Puts an affect on a character as if a spell had left it. The level matters to the calm rows,
// where the cast lowers it or removes the affect.
void give(CHAR_DATA* ch, int skill, int level, std::initializer_list<ApplyValue> applies)
{
    char_add_affect(ch, JOIN_STRONGER, skill, AFFECT_FROM_SPELL, 10, level, applies);
}

// Names the victim before any scene exists. Each test turns it into a pointer after setup, and
// NOBODY becomes a null victim for spells that work on the whole room or on the caster's foe.
enum Who { CASTER, GOBLIN, MARIA, NOBODY };

// One cast and what it must leave behind. A null text means that the output is not compared, while
// an empty string demands silence, so the two are not interchangeable.
struct Row {
    const char* name;
    const CastFunctor* spell;
    // Held by address and read only when the test runs, so a skill number assigned after this
    // table is initialised is still seen correctly.
    const int* skill;
    Who target;
    // Runs before the roll is forced and before the captured output is dropped.
    std::function<void(Scene&)> setup;
    // The level of the spell, not of the caster, who is level 30 unless setup changes him. The
    // sleep and calm rows rely on the two being separate.
    int level;
    int source;
    int roll;
    // May be AS_WATCHER, in which case the caster's text is compared with what Oleg actually
    // received.
    const char* caster_text;
    const char* watcher_text; // Oleg's
    std::function<void(Scene&)> check;
};

// Serves as both an empty setup and an empty check. An empty std::function would throw when
// called, so rows without work must name this instead.
void nothing(Scene&) {}

// Each row gets a new Scene, so rows cannot influence one another and may be added or reordered
// freely.
const Row rows[] = {
    // Faerie fire
    {"faerie fire lights the goblin and engages it", &Class_spell_faerie_fire::object, &gsn_faerie_fire, GOBLIN,
     nothing, 30, AFFECT_FROM_SPELL, ROLL_HIGH, "Гоблин обрамляется розовым ореолом.\r\n", "Гоблин обрамляется розовым ореолом.\r\n",
     [](Scene& s) {
         const AFFECT* af = affect_of(s.goblin, gsn_faerie_fire);
         // An ASSERT inside a lambda leaves only that lambda. Here it keeps the null pointer from
         // being read below.
         ASSERT_TRUE(af);
         EXPECT_TRUE(has_bit(s.goblin, AFF_FAERIE_FIRE));
         // The armour penalty follows the caster's intelligence: a value of 20 would give -80.
         EXPECT_EQ(modifier_of(s.goblin, gsn_faerie_fire, APPLY_AC), -4 * current_stat(s.caster, STAT_INT));
         // spell_duration counts in ticks while the affect stores pulses, hence the
         // multiplication.
         EXPECT_EQ(af->duration, spell_duration(2, 30, s.goblin) * PULSES_PER_TICK);
         EXPECT_EQ(s.caster->fighting, s.goblin);
     }},
    {"faerie fire in the rain goes out", &Class_spell_faerie_fire::object, &gsn_faerie_fire, GOBLIN,
     [](Scene& s) { s.weather(3, 10); }, 30, AFFECT_FROM_SPELL, ROLL_HIGH,
     "Ты пытаешься зажечь розовую ауру, но дождь быстро тушит её.\r\n",
     "Иван пытается зажечь розовую ауру, но дождь быстро тушит её.\r\n",
     [](Scene& s) { EXPECT_FALSE(affect_of(s.goblin, gsn_faerie_fire)); }},
    {"faerie fire in the snow still burns", &Class_spell_faerie_fire::object, &gsn_faerie_fire, GOBLIN,
     [](Scene& s) { s.weather(3, -5); }, 30, AFFECT_FROM_SPELL, ROLL_HIGH, "Гоблин обрамляется розовым ореолом.\r\n",
     "Гоблин обрамляется розовым ореолом.\r\n",
     [](Scene& s) { EXPECT_TRUE(has_bit(s.goblin, AFF_FAERIE_FIRE)); }},
    {"faerie fire under a roof in the rain burns", &Class_spell_faerie_fire::object, &gsn_faerie_fire, GOBLIN,
     [](Scene& s) {
         // As warm as the rain row, with sky 4 instead of 3. The indoor flag is what must keep the
         // rain off, since without it the aura would be put out.
         s.weather(4, 10);
         s.w.square->room_flags |= ROOM_INDOORS;
     },
     30, AFFECT_FROM_SPELL, ROLL_HIGH, "Гоблин обрамляется розовым ореолом.\r\n", "Гоблин обрамляется розовым ореолом.\r\n",
     [](Scene& s) { EXPECT_TRUE(has_bit(s.goblin, AFF_FAERIE_FIRE)); }},
    {"faerie fire dries up the magic cloud of a victim that fails its throw", &Class_spell_faerie_fire::object,
     &gsn_faerie_fire, GOBLIN, [](Scene& s) { give(s.goblin, gsn_magic_cloud, 10, {{APPLY_AC, -10}}); }, 30,
     AFFECT_FROM_SPELL, ROLL_HIGH, nullptr,
     "Розовая аура иссушила волшебный туман вокруг гоблина.\r\nГоблин обрамляется розовым ореолом.\r\n",
     [](Scene& s) {
         // The high roll makes the goblin fail its throw, so the cloud goes first and the glow
         // follows, in the order the watcher reads.
         EXPECT_FALSE(affect_of(s.goblin, gsn_magic_cloud));
         EXPECT_TRUE(has_bit(s.goblin, AFF_FAERIE_FIRE));
     }},
    {"faerie fire leaves the cloud of a victim that saves", &Class_spell_faerie_fire::object, &gsn_faerie_fire,
     GOBLIN, [](Scene& s) { give(s.goblin, gsn_magic_cloud, 10, {{APPLY_AC, -10}}); }, 30, AFFECT_FROM_SPELL,
     ROLL_LOW, "Гоблин обрамляется розовым ореолом.\r\n", "Гоблин обрамляется розовым ореолом.\r\n",
     [](Scene& s) {
         // The low roll saves the cloud but not the goblin: the throw decides only whether the
         // cloud is dispersed, and the glow lands either way.
         EXPECT_TRUE(affect_of(s.goblin, gsn_magic_cloud));
         EXPECT_TRUE(has_bit(s.goblin, AFF_FAERIE_FIRE));
     }},
    {"faerie fire strips a hidden, sneaking victim", &Class_spell_faerie_fire::object, &gsn_faerie_fire, GOBLIN,
     [](Scene& s) {
         // Hiding and sneaking are given as real affects rather than bare bits, so the spell has
         // to remove the records as well as the flags.
         give(s.goblin, gsn_hide, 10, {{APPLY_AFFECT_BITS, int64_t(AFF_HIDE)}});
         give(s.goblin, gsn_sneak, 10, {{APPLY_AFFECT_BITS, int64_t(AFF_SNEAK)}});
     },
     30, AFFECT_FROM_SPELL, ROLL_HIGH, "Гоблин обрамляется розовым ореолом.\r\n", "Гоблин обрамляется розовым ореолом.\r\n",
     [](Scene& s) {
         EXPECT_FALSE(has_bit(s.goblin, AFF_HIDE | AFF_SNEAK));
         EXPECT_FALSE(affect_of(s.goblin, gsn_hide));
     }},
    {"faerie fire on a lit victim", &Class_spell_faerie_fire::object, &gsn_faerie_fire, GOBLIN,
     [](Scene& s) { s.light(s.goblin); }, 30,
     AFFECT_FROM_SPELL, ROLL_HIGH, "Гоблин уже в розовом тумане.\r\n", "", nothing},
    {"faerie fire on oneself lit", &Class_spell_faerie_fire::object, &gsn_faerie_fire, CASTER,
     [](Scene& s) { s.light(s.caster); }, 30,
     AFFECT_FROM_SPELL, ROLL_HIGH, "Ты уже как ёжик в тумане.\r\n", "", nothing},
    {"faerie fire on a lit victim whose cloud held", &Class_spell_faerie_fire::object, &gsn_faerie_fire, GOBLIN,
     [](Scene& s) {
         // The light must come before the cloud. In the other order this first cast could disperse
         // the cloud by itself, as its throw is not forced, and the row would have nothing left to
         // test.
         s.light(s.goblin);
         give(s.goblin, gsn_magic_cloud, 10, {{APPLY_AC, -10}});
     },
     30, AFFECT_FROM_SPELL, ROLL_LOW, "Волшебный туман разогнать не удалось.\r\n", "", nothing},
    {"faerie fire on a lit victim from a wand is quiet", &Class_spell_faerie_fire::object, &gsn_faerie_fire, GOBLIN,
     [](Scene& s) { s.light(s.goblin); }, 30,
     AFFECT_FROM_WAND, ROLL_HIGH, "", "", nothing},

    // Faerie fog
    {"faerie fog finds the mobiles, not the caster's group", &Class_spell_faerie_fog::object, &gsn_faerie_fog,
     NOBODY, [](Scene& s) { give(s.goblin, gsn_hide, 10, {{APPLY_AFFECT_BITS, int64_t(AFF_HIDE)}}); }, 30,
     AFFECT_FROM_SPELL, ROLL_HIGH, nullptr,
     "Иван колдует - и появляется облако розового дыма.\r\nЛипкие клубы розового дыма окутывают орка.\r\n"
     "Гоблин обнаружен!\r\nЛипкие клубы розового дыма окутывают гоблина.\r\n",
     [](Scene& s) {
         for (CHAR_DATA* mob : {s.goblin, s.orc}) {
             const AFFECT* af = affect_of(mob, gsn_faerie_fog);
             ASSERT_TRUE(af);
             // Fog leaves a record under its own skill for a fixed two ticks, yet sets the same
             // glow bit as faerie fire.
             EXPECT_EQ(af->duration, 2 * PULSES_PER_TICK);
             EXPECT_TRUE(has_bit(mob, AFF_FAERIE_FIRE));
         }
         EXPECT_FALSE(has_bit(s.goblin, AFF_HIDE));
         // Maria stands in the same room and is passed over because she is in the caster's group.
         EXPECT_FALSE(affect_of(s.maria, gsn_faerie_fog));
         EXPECT_FALSE(affect_of(s.caster, gsn_faerie_fog));
     }},
    {"faerie fog from a staff", &Class_spell_faerie_fog::object, &gsn_faerie_fog, NOBODY, nothing, 30,
     AFFECT_FROM_STAFF, ROLL_HIGH, nullptr,
     "Иван испускает облако розового дыма.\r\nЛипкие клубы розового дыма окутывают орка.\r\n"
     "Липкие клубы розового дыма окутывают гоблина.\r\n",
     nothing},
    {"faerie fog in a home the caster may enter reaches players too, not a hidden god",
     &Class_spell_faerie_fog::object, &gsn_faerie_fog, NOBODY,
     [](Scene& s) {
         // Turns the square into a home owned by Ivan, which is what opens players to the fog. The
         // scene's destructor puts the global back.
         mansion_area = s.w.city;
         s.w.square->owner_text = "Ivan";
         // Without this Maria would be skipped as a group member, and the row could not show that
         // players are reached.
         group_leave_all(s.maria, nullptr, nullptr, nullptr);
         // Oleg is now neither grouped nor visible, so his invisibility level is the only reason
         // left for the fog to miss him.
         s.oleg->pcdata->invis_level = 102;
     },
     30, AFFECT_FROM_SPELL, ROLL_HIGH, nullptr, nullptr,
     [](Scene& s) {
         EXPECT_TRUE(affect_of(s.maria, gsn_faerie_fog));
         EXPECT_FALSE(affect_of(s.oleg, gsn_faerie_fog));
         EXPECT_TRUE(affect_of(s.goblin, gsn_faerie_fog));
         // The fog marks a player without starting a fight with her.
         EXPECT_EQ(s.maria->fighting, nullptr);
     }},

    // Fear
    {"fear out of a fight", &Class_spell_fear::object, &gsn_fear, NOBODY, nothing, 30, AFFECT_FROM_SPELL, ROLL_HIGH,
     FAILED, "", [](Scene& s) { EXPECT_EQ(s.goblin->in_room, s.w.square); }},
    {"fear sends the caster's foe running", &Class_spell_fear::object, &gsn_fear, NOBODY,
     [](Scene& s) { s.fight(s.caster, s.goblin); }, 30, AFFECT_FROM_SPELL, ROLL_HIGH, AS_WATCHER, nullptr,
     [](Scene& s) {
         EXPECT_NE(s.goblin->in_room, s.w.square);
         // rfind with position 0 tests for a prefix. The end of the line is left open, so the row
         // does not depend on which way the goblin fled.
         EXPECT_EQ(s.out.text(s.oleg).rfind("Гоблина вдруг охватывает панический ужас!\r\nГоблин сбежал", 0), 0u)
             << s.out.text(s.oleg);
         // The orc was not fighting the caster, so fear must leave it where it stands.
         EXPECT_EQ(s.orc->in_room, s.w.square);
     }},
    {"fear on a foe that keeps its head", &Class_spell_fear::object, &gsn_fear, NOBODY,
     [](Scene& s) { s.fight(s.caster, s.goblin); }, 30, AFFECT_FROM_SPELL, ROLL_LOW, FAILED, "",
     [](Scene& s) { EXPECT_EQ(s.goblin->in_room, s.w.square); }},
    {"fear from a wand out of a fight", &Class_spell_fear::object, &gsn_fear, NOBODY,
     [](Scene& s) { s.fight(s.goblin, s.caster); }, 30, AFFECT_FROM_WAND, ROLL_HIGH, AS_WATCHER, nullptr,
     [](Scene& s) { EXPECT_NE(s.goblin->in_room, s.w.square); }},
    {"fear: a mount stays while its rider keeps his head", &Class_spell_fear::object, &gsn_fear, NOBODY,
     [](Scene& s) {
         // The first argument is the rider and the second the mount, so Oleg sits on the goblin.
         link_rider(s.oleg, s.goblin);
         s.fight(s.caster, s.goblin);
         // Full resistance to fear's damage kind lets Oleg keep his head even under the high roll.
         // The goblin has no such help, so its staying put shows that the rider's nerve decides.
         s.oleg->resist[skill_damage_kind(gsn_fear)] = 100;
     },
     30, AFFECT_FROM_SPELL, ROLL_HIGH, FAILED, "", [](Scene& s) { EXPECT_EQ(s.goblin->in_room, s.w.square); }},
    {"fear: a mount bolts when its rider panics, whatever its own nerve", &Class_spell_fear::object, &gsn_fear,
     NOBODY,
     [](Scene& s) {
         link_rider(s.oleg, s.goblin);
         s.fight(s.caster, s.goblin);
         // The mirror of the row above: the goblin itself is fully resistant, Oleg is not, and the
         // mount still runs.
         s.goblin->resist[skill_damage_kind(gsn_fear)] = 100;
     },
     30, AFFECT_FROM_SPELL, ROLL_HIGH, nullptr, nullptr,
     [](Scene& s) { EXPECT_NE(s.goblin->in_room, s.w.square); }},

    // Sleep
    {"sleep lulls a resting goblin", &Class_spell_sleep::object, &gsn_sleep, GOBLIN,
     [](Scene& s) { s.goblin->position = POS_RESTING; }, 30, AFFECT_FROM_SPELL, ROLL_HIGH, AS_WATCHER,
     "Гоблин засыпает... хр-р... пс-с...\r\n",
     [](Scene& s) {
         const AFFECT* af = affect_of(s.goblin, gsn_sleep);
         ASSERT_TRUE(af);
         // Six ticks for a spell of level 30 cast in the ordinary way. The script row below gets
         // thirty from the same level.
         EXPECT_EQ(af->duration, 6 * PULSES_PER_TICK);
         EXPECT_EQ(af->level, 30);
         EXPECT_TRUE(has_bit(s.goblin, AFF_SLEEP));
         // Sleep is held by a position apply on the affect as well as by the bit, and the current
         // position must change too.
         EXPECT_EQ(modifier_of(s.goblin, gsn_sleep, APPLY_POSITION), POS_SLEEPING);
         EXPECT_EQ(s.goblin->position, POS_SLEEPING);
     }},
    {"sleep on a sleeper only deepens it", &Class_spell_sleep::object, &gsn_sleep, GOBLIN,
     [](Scene& s) { s.goblin->position = POS_SLEEPING; }, 30, AFFECT_FROM_SPELL, ROLL_HIGH, AS_WATCHER,
     "Гоблин погружён в магический сон... хр-p...\r\n",
     [](Scene& s) { EXPECT_TRUE(has_bit(s.goblin, AFF_SLEEP)); }},
    {"sleep on a victim that saves", &Class_spell_sleep::object, &gsn_sleep, GOBLIN, nothing, 30, AFFECT_FROM_SPELL,
     ROLL_LOW, FAILED, "",
     [](Scene& s) {
         EXPECT_FALSE(has_bit(s.goblin, AFF_SLEEP));
         // A failed sleep is still an attack, so the goblin turns on the caster.
         EXPECT_EQ(s.goblin->fighting, s.caster);
     }},
    {"sleep never takes the undead", &Class_spell_sleep::object, &gsn_sleep, GOBLIN,
     [](Scene& s) { s.goblin->form_flags |= FORM_UNDEAD; }, 30, AFFECT_FROM_SPELL, ROLL_HIGH, FAILED, "",
     [](Scene& s) { EXPECT_FALSE(has_bit(s.goblin, AFF_SLEEP)); }},
    // Reach 30 + 1 + 4 = 35 of magic level.
    {"sleep reaches a magic level of 35", &Class_spell_sleep::object, &gsn_sleep, GOBLIN,
     [](Scene& s) { s.goblin->level = 35; }, 30, AFFECT_FROM_SPELL, ROLL_HIGH, AS_WATCHER,
     "Гоблин засыпает... хр-р... пс-с...\r\n", nothing},
    {"sleep falls short of a magic level of 36", &Class_spell_sleep::object, &gsn_sleep, GOBLIN,
     [](Scene& s) {
         s.goblin->level = 35;
         // The bonus counts towards magic level here: 35 + 1 = 36, one more than the reach of 35.
         s.goblin->level_bonus = 1;
     },
     30, AFFECT_FROM_SPELL, ROLL_HIGH, FAILED, "", nothing},
    // A level-10 caster's reach 14 is below the spell's 30: the victim's level counts, up to 32.
    {"sleep above the caster's own reach takes level 32", &Class_spell_sleep::object, &gsn_sleep, GOBLIN,
     [](Scene& s) {
         s.caster->level = 10;
         s.goblin->level = 32;
         // The bonus brings the goblin's magic level to 52, far past the limit of 32. The spell
         // still works, which shows that the plain level alone counts on this path.
         s.goblin->level_bonus = 20;
     },
     30, AFFECT_FROM_SPELL, ROLL_HIGH, AS_WATCHER, "Гоблин засыпает... хр-р... пс-с...\r\n", nothing},
    {"sleep above the caster's own reach misses level 33", &Class_spell_sleep::object, &gsn_sleep, GOBLIN,
     [](Scene& s) {
         s.caster->level = 10;
         // One level past the limit of 32, with no bonus needed to make the spell fail.
         s.goblin->level = 33;
     },
     30, AFFECT_FROM_SPELL, ROLL_HIGH, FAILED, "", nothing},
    {"sleep throws a rider from the saddle", &Class_spell_sleep::object, &gsn_sleep, GOBLIN,
     [](Scene& s) {
         s.goblin->level = 10;
         // Here the goblin is the rider and the orc the mount. The fall must clear the link from
         // both ends, otherwise one of them would still point at the other.
         link_rider(s.goblin, s.orc);
     },
     30, AFFECT_FROM_SPELL, ROLL_HIGH, AS_WATCHER, "Гоблин внезапно падает с орка.\r\nГоблин засыпает... хр-р... пс-с...\r\n",
     [](Scene& s) {
         EXPECT_EQ(s.goblin->mount, nullptr);
         EXPECT_EQ(s.orc->rider, nullptr);
         EXPECT_EQ(s.goblin->daze, 48);
     }},
    {"sleep from a script holds for the spell level at the caster's level", &Class_spell_sleep::object, &gsn_sleep,
     GOBLIN, [](Scene& s) { s.caster->level = 25; }, 30, AFFECT_FROM_SCRIPT, ROLL_LOW, AS_WATCHER,
     "Гоблин засыпает... хр-р... пс-с...\r\n",
     [](Scene& s) {
         const AFFECT* af = affect_of(s.goblin, gsn_sleep);
         ASSERT_TRUE(af);
         // The low roll would let the goblin save from an ordinary cast, so falling asleep at all
         // shows that a script's sleep ignores the throw. Its duration is the spell level itself:
         // 30 ticks.
         EXPECT_EQ(af->duration, 30 * PULSES_PER_TICK);
         // Setup lowered the caster to 25 while the spell stayed at 30, so this tells the two
         // levels apart.
         EXPECT_EQ(af->level, 25);
     }},

    // Charm person
    {"charm binds the goblin to the caster", &Class_spell_charm_person::object, &gsn_charm_person, GOBLIN, nothing,
     30, AFFECT_FROM_SPELL, ROLL_HIGH,
     "Гоблин смотрит на тебя как-то очень странно...\r\nГоблин смотрит на тебя влюблёнными глазами.\r\n"
     "Гоблин теперь следует за тобой.\r\n", "",
     [](Scene& s) {
         EXPECT_TRUE(has_bit(s.goblin, AFF_CHARM));
         // Charm must set the master and the group membership as well as the bit, since following
         // and grouping are recorded separately.
         EXPECT_EQ(s.goblin->master, s.caster);
         EXPECT_TRUE(in_same_group(s.caster, s.goblin));
         EXPECT_EQ(s.goblin->attacker_level, 30);
         const AFFECT* af = affect_of(s.goblin, gsn_charm_person);
         ASSERT_TRUE(af);
         // Seven ticks, give or take one.
         EXPECT_GE(af->duration, 6 * PULSES_PER_TICK);
         EXPECT_LE(af->duration, 8 * PULSES_PER_TICK);
     }},
    {"charm on a victim that saves makes it wary and hostile", &Class_spell_charm_person::object, &gsn_charm_person,
     GOBLIN, nothing, 30, AFFECT_FROM_SPELL, ROLL_LOW,
     "Гоблин смотрит на тебя как-то очень странно...\r\nУ тебя ничего не получилось.\r\n", "",
     [](Scene& s) {
         EXPECT_FALSE(has_bit(s.goblin, AFF_CHARM));
         // The mark that makes a victim wary of later attempts. The next row sets the same bit by
         // hand.
         EXPECT_TRUE(s.goblin->comm & 0x200000000);
         EXPECT_EQ(s.goblin->fighting, s.caster);
     }},
    {"charm on a wary thinking victim", &Class_spell_charm_person::object, &gsn_charm_person, GOBLIN,
     [](Scene& s) {
         // With the high roll the goblin would fail its throw, so the refusal has to come from
         // this mark on a sentient victim.
         s.goblin->comm |= 0x200000000;
         s.goblin->form_flags |= FORM_SENTIENT;
     },
     30, AFFECT_FROM_SPELL, ROLL_HIGH,
     "Гоблин смотрит на тебя как-то очень странно...\r\nГоблин был готов к такой атаке и успел отвернуться.\r\n", "",
     [](Scene& s) {
         EXPECT_FALSE(has_bit(s.goblin, AFF_CHARM));
         EXPECT_EQ(s.goblin->fighting, s.caster);
     }},
    {"charm on a mobile worth 71 experience", &Class_spell_charm_person::object, &gsn_charm_person, GOBLIN,
     [](Scene& s) {
         s.goblin->level = 33;
         make_standard_mobile(s.goblin);
         // Checks the premise of the row: 71 is the first value that is refused. If the experience
         // formula changes, the failure appears here and not as a puzzling charm result.
         ASSERT_GE(base_experience(s.caster, s.goblin), 71);
     },
     30, AFFECT_FROM_SPELL, ROLL_HIGH,
     "Гоблин смотрит на тебя как-то очень странно...\r\nУ тебя ничего не получилось.\r\n", "",
     [](Scene& s) { EXPECT_FALSE(has_bit(s.goblin, AFF_CHARM)); }},
    {"charm on a mobile worth less", &Class_spell_charm_person::object, &gsn_charm_person, GOBLIN,
     [](Scene& s) {
         s.goblin->level = 31;
         // The other side of the same limit: anything up to 70 can still be charmed under a failed
         // throw.
         ASSERT_LT(base_experience(s.caster, s.goblin), 71);
     },
     30, AFFECT_FROM_SPELL, ROLL_HIGH,
     "Гоблин смотрит на тебя как-то очень странно...\r\nГоблин смотрит на тебя влюблёнными глазами.\r\n"
     "Гоблин теперь следует за тобой.\r\n", "",
     [](Scene& s) { EXPECT_TRUE(has_bit(s.goblin, AFF_CHARM)); }},
    {"charm with ten pets led", &Class_spell_charm_person::object, &gsn_charm_person, GOBLIN,
     [](Scene& s) {
         // Each pet needs both a master and a place in the group to count as led. Ten already led
         // still leave room for the goblin as the eleventh.
         for (int i = 0; i < 10; ++i) {
             CHAR_DATA* pet = s.w.add_mobile(s.goblin_proto, s.w.square);
             pet->master = s.caster;
             group_add_member(s.caster, pet);
         }
     },
     30, AFFECT_FROM_SPELL, ROLL_HIGH,
     "Гоблин смотрит на тебя как-то очень странно...\r\nГоблин смотрит на тебя влюблёнными глазами.\r\n"
     "Гоблин теперь следует за тобой.\r\n", "",
     [](Scene& s) { EXPECT_TRUE(has_bit(s.goblin, AFF_CHARM)); }},
    {"charm with eleven pets led", &Class_spell_charm_person::object, &gsn_charm_person, GOBLIN,
     [](Scene& s) {
         // One pet more than in the row above, which makes the charm fail although the roll
         // favours it.
         for (int i = 0; i < 11; ++i) {
             CHAR_DATA* pet = s.w.add_mobile(s.goblin_proto, s.w.square);
             pet->master = s.caster;
             group_add_member(s.caster, pet);
         }
     },
     30, AFFECT_FROM_SPELL, ROLL_HIGH,
     "Гоблин смотрит на тебя как-то очень странно...\r\nУ тебя ничего не получилось.\r\n", "",
     [](Scene& s) { EXPECT_FALSE(has_bit(s.goblin, AFF_CHARM)); }},

    // Calm
    {"calm where nobody fights", &Class_spell_calm::object, &gsn_calm, NOBODY, nothing, 30, AFFECT_FROM_SPELL,
     ROLL_HIGH, "Ты пытаешься остановить бой, а драки-то и нет.\r\n", "", nothing},
    {"calm parts two fighting mobiles", &Class_spell_calm::object, &gsn_calm, NOBODY,
     [](Scene& s) { s.fight(s.goblin, s.orc); }, 30, AFFECT_FROM_SPELL, ROLL_HIGH,
     "Ты заставил орка прекратить бой!\r\nТы заставил гоблина прекратить бой!\r\n"
     "Абсолютное спокойствие окружает тебя.\r\n",
     "Иван заставил орка прекратить бой!\r\nИван заставил гоблина прекратить бой!\r\n",
     [](Scene& s) {
         // Being calm and having stopped fighting are separate results, so both are checked on
         // both sides.
         for (CHAR_DATA* mob : {s.goblin, s.orc}) {
             EXPECT_TRUE(has_bit(mob, AFF_CALM));
             EXPECT_EQ(mob->fighting, nullptr);
         }
     }},
    // Level 3: power 12 pays for one level-10 fighter.
    {"calm runs out of power", &Class_spell_calm::object, &gsn_calm, NOBODY,
     [](Scene& s) { s.fight(s.goblin, s.orc); }, 3, AFFECT_FROM_SPELL, ROLL_HIGH,
     "Ты заставил орка прекратить бой!\r\nУ тебя не хватило сил успокоить гоблина!\r\n", nullptr,
     [](Scene& s) {
         // The orc is reached first and uses up the power. The 12 points cover one level-10
         // fighter but not two, so the goblin is left out.
         EXPECT_TRUE(has_bit(s.orc, AFF_CALM));
         EXPECT_FALSE(has_bit(s.goblin, AFF_CALM));
     }},
    {"calm wears a berserk fighter's rage down", &Class_spell_calm::object, &gsn_calm, NOBODY,
     [](Scene& s) {
         s.fight(s.goblin, s.orc);
         give(s.goblin, gsn_berserk, 30, {{APPLY_HITROLL, 5}});
         // Weaker than the goblin's rage on purpose: the same cut of 12 would bring 17 down to 5,
         // and the frenzy is expected to vanish entirely.
         give(s.orc, gsn_frenzy, 17, {{APPLY_HITROLL, 5}});
     },
     30, AFFECT_FROM_SPELL, ROLL_HIGH, "Ярость в глазах орка угасает.\r\n", "Ярость в глазах орка угасает.\r\n",
     [](Scene& s) {
         const AFFECT* berserk = affect_of(s.goblin, gsn_berserk);
         ASSERT_TRUE(berserk);
         // A level-30 cast takes 2 + 30 / 3 = 12 levels, so the berserk affect drops from 30 to 18
         // and survives.
         EXPECT_EQ(berserk->level, 30 - (2 + 30 / 3));
         EXPECT_FALSE(affect_of(s.orc, gsn_frenzy));
         // While rage remains the goblin is only worn down, not calmed.
         EXPECT_FALSE(has_bit(s.goblin, AFF_CALM));
     }},
    {"calm leaves the undead", &Class_spell_calm::object, &gsn_calm, NOBODY,
     [](Scene& s) {
         s.fight(s.goblin, s.orc);
         // Only the goblin is undead, so the orc must still be calmed in the same cast.
         s.goblin->form_flags |= FORM_UNDEAD;
     },
     30, AFFECT_FROM_SPELL, ROLL_HIGH,
     "Ты заставил орка прекратить бой!\r\nГоблин неуязвим к такой магии!\r\n", nullptr,
     [](Scene& s) { EXPECT_FALSE(has_bit(s.goblin, AFF_CALM)); }},
    {"calm may not part a player's fight", &Class_spell_calm::object, &gsn_calm, NOBODY,
     [](Scene& s) {
         // Takes Maria out of the caster's group so that her own permission is what is tested.
         group_leave_all(s.maria, nullptr, nullptr, nullptr);
         s.fight(s.maria, s.goblin);
     },
     30, AFFECT_FROM_SPELL, ROLL_HIGH, "Ты не имеешь права мешать Марии.\r\n", "",
     [](Scene& s) { EXPECT_EQ(s.maria->fighting, s.goblin); }},
    {"calm parts a player's fight when he allows it", &Class_spell_calm::object, &gsn_calm, NOBODY,
     [](Scene& s) {
         group_leave_all(s.maria, nullptr, nullptr, nullptr);
         // This setting is Maria's consent and the only difference from the row above.
         s.maria->pcdata->config |= CONFIG_CANCEL;
         s.fight(s.maria, s.goblin);
     },
     30, AFFECT_FROM_SPELL, ROLL_HIGH, nullptr, nullptr,
     [](Scene& s) { EXPECT_EQ(s.maria->fighting, nullptr); }},
};

// Runs each row through the same steps: build, set up, drop old output, force the roll, cast, then
// compare the texts and the state. The order matters, because the roll and the captured text must
// belong to the cast alone.
TEST(GlowsTest, EachSceneLeavesItsEffectAndTexts)
{
    // The override is global to the random module, so the value found here is put back after each
    // row for other tests.
    const int saved_roll = random_override();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scene s;
        row.setup(s);
        // A failed ASSERT in setup returns only from the lambda, so the test has to look for it. A
        // fatal failure in an earlier row's check is seen here too and ends the loop at the next
        // row. The roll is not forced at this point, so leaving needs no restore.
        if (::testing::Test::HasFatalFailure())
            break;
        s.forget_output();
        CHAR_DATA* victim = row.target == CASTER ? s.caster
                            : row.target == GOBLIN ? s.goblin
                            : row.target == MARIA  ? s.maria
                                                   : nullptr;
        // Forced only now, so that affects and fights made by setup did not use this roll.
        random_set_override(row.roll);
        // One context goes to both precheck and perform, so that anything the first records is
        // there for the second.
        CastContext context(*row.skill, row.level, s.caster, victim, row.source);
        // A refused precheck skips perform. The comparisons below still run, so a row fails if the
        // refusal does not match its texts.
        if (row.spell->precheck(*row.skill, row.level, s.caster, victim, nullptr, row.source, nullptr, context))
            row.spell->perform(*row.skill, row.level, s.caster, victim, nullptr, row.source, nullptr, context);
        if (row.caster_text) {
            // Compares pointers, not contents: a row has to use the AS_WATCHER constant itself, as
            // a literal with the same words would be treated as expected text.
            EXPECT_EQ(s.out.text(s.caster), row.caster_text == AS_WATCHER ? s.out.text(s.oleg) : row.caster_text);
        }
        if (row.watcher_text) {
            EXPECT_EQ(s.out.text(s.oleg), row.watcher_text);
        }
        // Runs while the roll is still forced.
        row.check(s);
        random_set_override(saved_roll);
    }
}

// Refusals before the cast: the caster is told and nothing happens.
TEST(GlowsTest, PrechecksRefuseWithTheirTexts)
{
    // A shorter row for casts that must be refused. Level 30 and the two sources are fixed in the
    // loop, and no roll is forced.
    struct Case {
        const char* name;
        const CastFunctor* spell;
        const int* skill;
        Who target;
        std::function<void(Scene&)> setup;
        const char* text;
    };
    const Case cases[] = {
        {"sleep on oneself", &Class_spell_sleep::object, &gsn_sleep, CASTER, nothing,
         "Ты пытаешься усыпить себя... Попробуй лучше считать овец.\r\n"},
        {"sleep on a fighter", &Class_spell_sleep::object, &gsn_sleep, GOBLIN,
         [](Scene& s) { s.fight(s.goblin, s.orc); }, "Твоей жертве сейчас не до сна.\r\n"},
        {"sleep on a stunned victim", &Class_spell_sleep::object, &gsn_sleep, GOBLIN,
         [](Scene& s) { s.goblin->position = POS_STUNNED; }, "Твоей жертве сейчас не до сна.\r\n"},
        {"charm on oneself", &Class_spell_charm_person::object, &gsn_charm_person, CASTER, nothing,
         "Ты нравишься себе всё больше и больше!\r\n"},
        {"charm on a fighter", &Class_spell_charm_person::object, &gsn_charm_person, GOBLIN,
         [](Scene& s) { s.fight(s.goblin, s.orc); }, "Твоя жертва не смотрит тебе в глаза.\r\n"},
        {"charm on a sleeper", &Class_spell_charm_person::object, &gsn_charm_person, GOBLIN,
         [](Scene& s) { s.goblin->position = POS_SLEEPING; }, "Твоя жертва не смотрит тебе в глаза.\r\n"},
        {"charm on a blind victim", &Class_spell_charm_person::object, &gsn_charm_person, GOBLIN,
         [](Scene& s) { give(s.goblin, gsn_blindness, 10, {{APPLY_AFFECT_BITS, int64_t(AFF_BLIND)}}); },
         "Твоя жертва тебя не видит.\r\n"},
        {"calm in a safe room", &Class_spell_calm::object, &gsn_calm, NOBODY,
         [](Scene& s) {
             s.w.square->room_flags |= ROOM_SAFE;
             // The fight is needed so that calm has something to stop. Otherwise the refusal could
             // not be put down to the safe room alone.
             s.fight(s.goblin, s.orc);
         },
         "Тут и без твоей магии всегда мирно.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        c.setup(s);
        s.forget_output();
        // Only the caster and the goblin are mapped; any other target becomes a null victim.
        CHAR_DATA* victim = c.target == CASTER ? s.caster : c.target == GOBLIN ? s.goblin : nullptr;
        CastContext context(*c.skill, 30, s.caster, victim, AFFECT_FROM_SPELL);
        EXPECT_FALSE(c.spell->precheck(*c.skill, 30, s.caster, victim, nullptr, AFFECT_FROM_SPELL, nullptr, context));
        // Taking the text empties the buffer, so the second cast below is judged on its own
        // output.
        EXPECT_EQ(s.out.take(s.caster), c.text);
        // An object's cast is refused in silence.
        CastContext quiet(*c.skill, 30, s.caster, victim, AFFECT_FROM_WAND);
        // The result is ignored on purpose: for a wand only the silence is checked, not whether
        // the cast is refused.
        c.spell->precheck(*c.skill, 30, s.caster, victim, nullptr, AFFECT_FROM_WAND, nullptr, quiet);
        EXPECT_EQ(s.out.take(s.caster), "");
    }
}

} // namespace glows_spells
