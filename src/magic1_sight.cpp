// The sight spells: one routine for every spell that gives a way of seeing
// or sensing, and the seven spells of the table that go through it.
#include "act.h"
#include "affects.h"
#include "mem.h"
#include "protect_spells.h"
#include "skills.h"
#include "spell_classes.h"

// Every sight here is one affect bit for the duration of the skill's row, so a spell differs from
// the next only in the bit and the four texts it hands over. The text is chosen by two questions:
// whether the add took, and whether the caster is the victim.
void sight_spell(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, int source, uint64_t bit,
                 const SightTexts& texts)
{
    // The check also guards the skill_table lookup below, which is why the perform methods call in
    // without testing the skill or the victim themselves.
    if (!victim || !valid_skill(skill))
        return;
    // A second cast of the same sight does not stack: the add refuses it.
    if (char_add_affect(victim, JOIN_REFUSE_WEAKER, skill, source, skill_table[skill].duration, level,
                        {{APPLY_AFFECT_BITS, int64_t(bit)}})) {
        // The text is passed as an argument and not as the format itself, so a percent sign in a
        // spell's text would not be read as a conversion.
        act(victim, nullptr, nullptr, TO_CHAR, POS_RESTING, "%s", texts.success_target);
        // Success is told whatever the source, whereas the refusals below depend on
        // quiet_text_shown. A cast without a caster still tells the victim.
        if (caster && caster != victim)
            act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "%s", texts.success_caster);
        return;
    }
    // A refused cast says nothing to a victim who is not the caster, so a wasted spell is news for
    // its caster alone.
    if (!caster || !quiet_text_shown(source))
        return;
    if (caster == victim)
        act(caster, nullptr, nullptr, TO_CHAR, POS_RESTING, "%s", texts.already_self);
    else
        act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "%s", texts.already_other);
}

// ---------------------------------------------------------------------------
// Dark vision

constinit const Class_spell_dark_vision Class_spell_dark_vision::object{};

void Class_spell_dark_vision::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                      int source, ROOM_INDEX_DATA*, CastContext&) const
{
    // The texts are positional: refusal to oneself, refusal about another, success for the target,
    // success for the caster. Swapping a pair still compiles and only shows up as wrong words in
    // the game.
    static constexpr SightTexts texts = {
        "Ты не можешь видеть в темноте ещё лучше.",
        "$N не может видеть в темноте ещё лучше.",
        "Теперь ты видишь в темноте.",
        "Теперь $N видит в темноте.",
    };
    sight_spell(skill, level, caster, victim, source, AFF_DARK_VISION, texts);
}

// ---------------------------------------------------------------------------
// Detect evil

constinit const Class_spell_detect_evil Class_spell_detect_evil::object{};

void Class_spell_detect_evil::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                      int source, ROOM_INDEX_DATA*, CastContext&) const
{
    // The first and third texts address the reader; the second and fourth name the victim through
    // $N, since the caster reads them about somebody else.
    static constexpr SightTexts texts = {
        "Ты уже можешь чувствовать зло.",
        "$N уже может чувствовать зло.",
        "Ты теперь можешь чувствовать зло.",
        "$N теперь может чувствовать зло.",
    };
    sight_spell(skill, level, caster, victim, source, AFF_DETECT_EVIL, texts);
}

// ---------------------------------------------------------------------------
// Detect good

constinit const Class_spell_detect_good Class_spell_detect_good::object{};

void Class_spell_detect_good::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                      int source, ROOM_INDEX_DATA*, CastContext&) const
{
    static constexpr SightTexts texts = {
        "Ты уже можешь чувствовать добро.",
        "$N уже может чувствовать добро.",
        "Ты теперь можешь чувствовать добро.",
        "$N теперь может чувствовать добро.",
    };
    sight_spell(skill, level, caster, victim, source, AFF_DETECT_GOOD, texts);
}

// ---------------------------------------------------------------------------
// Detect hidden

constinit const Class_spell_detect_hidden Class_spell_detect_hidden::object{};

void Class_spell_detect_hidden::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                        int source, ROOM_INDEX_DATA*, CastContext&) const
{
    static constexpr SightTexts texts = {
        "Ты уже видишь скрытые формы жизни.",
        "$N уже видит скрытые формы жизни.",
        "Ты начинаешь видеть скрытое от невооружённого глаза.",
        "$N начинает видеть скрытое от невооружённого глаза.",
    };
    // Nothing is revealed during the cast itself: the routine only sets the bit, and what it lets
    // the victim see is decided where the bit is read.
    sight_spell(skill, level, caster, victim, source, AFF_DETECT_HIDDEN, texts);
}

// ---------------------------------------------------------------------------
// Detect invis

constinit const Class_spell_detect_invis Class_spell_detect_invis::object{};

void Class_spell_detect_invis::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA*, CastContext&) const
{
    static constexpr SightTexts texts = {
        "Ты уже видишь невидимое.",
        "$N уже видит невидимое.",
        "Ты начинаешь видеть невидимое.",
        "$N начинает видеть невидимое.",
    };
    sight_spell(skill, level, caster, victim, source, AFF_DETECT_INVIS, texts);
}

// ---------------------------------------------------------------------------
// Detect magic

constinit const Class_spell_detect_magic Class_spell_detect_magic::object{};

void Class_spell_detect_magic::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA*, CastContext&) const
{
    // Target and caster read different things here: a tingling in the eyes for the one, the result
    // for the other. The third text alone does not name what was gained.
    static constexpr SightTexts texts = {
        "Ты не можешь чувствовать магию ещё лучше.",
        "$N не может чувствовать магию ещё лучше.",
        "Ты чувствуешь покалывание в глазах.",
        "$N теперь лучше чувствует магию.",
    };
    sight_spell(skill, level, caster, victim, source, AFF_DETECT_MAGIC, texts);
}

// ---------------------------------------------------------------------------
// Scent

constinit const Class_spell_scent Class_spell_scent::object{};

void Class_spell_scent::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                ROOM_INDEX_DATA*, CastContext&) const
{
    static constexpr SightTexts texts = {
        "Ты не можешь чувствовать запахи ещё лучше.",
        "$N не может чувствовать запахи ещё лучше.",
        "Ты чувствуешь тысячи запахов!",
        "$N теперь отлично чувствует запахи.",
    };
    // The level goes into the affect but not into its duration, which comes from the skill's row.
    // Casts at level 10 and at level 50 therefore hand over the same duration.
    sight_spell(skill, level, caster, victim, source, AFF_SCENT, texts);
}
