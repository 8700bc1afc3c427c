// Corpses readied for necromancy and turned from kind to kind, raised as
// undead servants, and the making of a servant out of a mobile.
#include "necro_spells.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "act.h"
#include "affects.h"
#include "db.h"
#include "fight_death.h"
#include "find.h"
#include "grammar.h"
#include "group.h"
#include "iterator_stack.h"
#include "magic.h"
#include "mem.h"
#include "mob_features.h"
#include "movement.h"
#include "name_lists.h"
#include "objects.h"
#include "random.h"
#include "skills.h"
#include "util.h"

// Turns corpses into undead servants, with the kind kept in the corpse's value[0]. morph_corpse
// moves a corpse from one kind to the next, and the raise makes a mobile from its prototype and
// hands it to make_undead_servant. Both start with necro_corpse_check, which returns that
// prototype or tells the caster what is wrong. A corpse with an undead_name rises without a roll
// and is offered to the caster; a nameless one may stay down, and what rises from it is masterless
// and on a timer. kill_and_raise writes kind and name on a fresh corpse itself and then invokes
// the raise.
constinit const Class_spell_raise Class_spell_raise::object{};

namespace {

// No necromancy where the gods keep the peace.
constexpr int64_t FORBIDDING_ROOMS = ROOM_SAFE | ROOM_NEWBIES_ONLY | ROOM_LAW | ROOM_PRISON;
// Bodies without flesh and blood to bend.
constexpr int64_t UNFIT_FORMS = FORM_INSTANT_DECAY | FORM_UNDEAD | FORM_CONSTRUCT | FORM_MIST | FORM_INTANGIBLE |
                                FORM_BLOB | FORM_PLANT;
// The largest prototype size that can be raised: size 3 passes, size 4 is refused.
constexpr int LARGEST_BODY = 3;
// A corpse this many levels above the necromancer is beyond his strength.
constexpr int LEVEL_REACH = 10;
// A woken servant without master crumbles within this many seconds.
constexpr int MASTERLESS_MIN_SECONDS = 30;
constexpr int MASTERLESS_MAX_SECONDS = 45;

// Callers pass whatever number a corpse's value[0] holds, so the range is tested before the table
// is indexed; null means the number is no kind.
const UNDEAD_KIND* kind_row(int kind)
{
    return kind >= 0 && kind < UNDEAD_RANKS ? &undead_kinds[kind] : nullptr;
}

// The death code makes its corpses from the prototypes of the area that
// holds room 2; a corpse of any other prototype is some area's prop.
bool built_in_object(const OBJ_DATA* obj)
{
    // Without the room or its area there is nothing to compare with, and the answer is no.
    const ROOM_INDEX_DATA* room = get_room_index(ROOM_VNUM_IDLE);
    return room && room->area && obj->prototype && obj->prototype->area == room->area;
}

// English names come with an article the kinds' patterns have no room for.
std::string without_article(std::string name)
{
    // At most one article goes, since the first match returns: "the rat" becomes "rat".
    for (const char* article : {"a ", "the "})
        if (!prefix_differs(article, name.c_str()))
            return name.erase(0, std::strlen(article));
    return name;
}

// The creature's name in the case of a kinds-table column, article
// stripped; whole keeps a case-1 name declinable as it is.
std::string creature_name(const char* short_descr, int case_number, bool whole)
{
    const char* text = short_descr ? short_descr : "";
    if (whole && case_number == 1)
        return without_article(text);
    // gram_string gets this local buffer to write to, so its result is copied into a std::string
    // before the buffer goes out of scope.
    char declined[GRAM_TEXT_SIZE];
    return without_article(gram_string(declined, text, case_letter_of(case_number)));
}

// The pattern with its holes filled in turn; only the pattern is searched,
// so a name holding "%s" stays what it is.
std::string fill_holes(const char* pattern, std::initializer_list<const char*> values)
{
    std::string out;
    const char* const* value = values.begin();
    for (const char* p = pattern; *p; ++p) {
        // A hole takes the next value, and the extra step skips its 's'. Once the values run out,
        // a further "%s" is copied as plain text: "%s, %s" with the single value "rat" gives "rat,
        // %s". Values left over are dropped.
        if (p[0] == '%' && p[1] == 's' && value != values.end()) {
            out += *value++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

const char* participle_ending(int sex)
{
    switch (sex) {
    case SEX_NEUTRAL: return "ое";
    case SEX_FEMALE: return "ая";
    case SEX_PLURAL: return "ые";
    default: return "ый";
    }
}

// The affect's modifier holds the kind of the sacrificed animal, so a wolf, kind 7, helps only a
// morph to kind 7. The affect is read here, not removed.
bool bloody_sacrifice_eases(CHAR_DATA* caster, int kind)
{
    for (const AFFECT& af : caster->affected)
        if (af.type == gsn_bloody_sacrifice && af.modifier == kind)
            return true;
    return false;
}

void lag_by_kind(CHAR_DATA* caster, int kind)
{
    // Kind 0 costs 12 and kind 9 costs 48. The larger value stays, so a caster who already waits
    // longer is not let off sooner.
    caster->wait = std::max(caster->wait, 4 * kind + 12);
}

// The creature's texts turned into those of its kind.
void give_kind_texts(CHAR_DATA* servant, const MOB_INDEX_DATA* proto, const UNDEAD_KIND& kind)
{
    const char* creature = proto ? proto->short_descr : servant->short_descr;
    const std::string short_name = creature_name(creature, kind.short_case, true);
    servant->set_short_descr(fill_holes(kind.short_pattern, {short_name.c_str()}).c_str());

    const std::string room_name = creature_name(creature, kind.room_case, false);
    std::string room_line = fill_holes(kind.room_pattern, {room_name.c_str(), participle_ending(servant->sex)});
    upper_first(room_line.data());
    servant->set_long_descr(room_line.c_str());
    servant->description = kind.description;

    // The old keywords stay and the kind's and the creature's names are added, so the servant can
    // be addressed by each of them.
    const std::string keywords = std::string(proto ? proto->name : servant->name) + " " + kind.name + " " +
                                 creature_name(creature, 1, false);
    servant->set_name(keywords.c_str());
}

bool casts_mage_spells(CHAR_DATA* servant)
{
    return (servant->act & ACT_MAGE) || servant->has_feature(&feature_cast_mage) ||
           servant->has_feature(&feature_cast_undead);
}

bool casts_cleric_spells(CHAR_DATA* servant)
{
    return (servant->act & ACT_CLERIC) || servant->has_feature(&feature_cast_cleric) ||
           servant->has_feature(&feature_cast_adept);
}

} // namespace

// Asked of a corpse's prototype and of a living sacrifice alike; one unfit bit is enough. Servants
// carry FORM_UNDEAD themselves and so never pass.
bool necro_body_fit(int64_t form)
{
    return !(form & UNFIT_FORMS);
}

// The first test that fails tells its reason and returns null. A non-null result therefore also
// promises the callers that caster and corpse exist and that the corpse's creature is known.
MOB_INDEX_DATA* necro_corpse_check(CHAR_DATA* caster, OBJ_DATA* corpse, int source)
{
    auto refuse = [caster, source](const char* text) -> MOB_INDEX_DATA* {
        tell_speaking(caster, source, text);
        return nullptr;
    };
    if (!caster)
        return nullptr;
    if (caster->in_room && (caster->in_room->room_flags & FORBIDDING_ROOMS))
        return refuse("Боги запрещают заниматься Некромагией в этом месте.\r\n");
    // Comes before the general test so that a player's corpse gets its own message instead of
    // being called no corpse.
    if (corpse && corpse->item_type == ITEM_CORPSE_PC)
        return refuse("Это - труп игрока.\r\n");
    if (!corpse || corpse->item_type != ITEM_CORPSE_NPC)
        return refuse("Это - не труп.\r\n");
    if (!built_in_object(corpse))
        return refuse("Труп какой-то... несвежий.\r\n");
    MOB_INDEX_DATA* proto = get_mob_index(corpse->value[1]);
    if (!proto)
        return refuse("Непонятно, чей это такой труп.\r\n");
    if (!necro_body_fit(proto->form_flags))
        return refuse("Негодный труп, нужна плоть и кровь.\r\n");
    // The body is fit by now: what is left unfit is the creature's nature.
    if (undead_prototype_unfit(proto) || proto->size > LARGEST_BODY)
        return refuse("Этот труп не поддаётся твоим чарам.\r\n");
    if (corpse->extra_flags & ITEM_RETAIN)
        return refuse("Труп заколдован для хранения, надо вернуть в \"свежий\" вид.\r\n");
    // A caster of level 40 can work on a corpse of level 49, but not on one of level 50.
    if (corpse->level >= caster->level + LEVEL_REACH)
        return refuse("Ты чувствуешь, что тебе не хватает сил для этого.\r\n");
    return proto;
}

void set_corpse_kind_texts(OBJ_DATA* corpse, MOB_INDEX_DATA* prototype, int kind)
{
    const UNDEAD_KIND* row = kind_row(kind);
    if (!corpse || !row)
        return;
    const std::string name = creature_name(prototype ? prototype->short_descr : "", row->corpse_case, false);
    corpse->set_long_descr(fill_holes(row->corpse_room_line, {name.c_str()}).c_str());
    corpse->set_descr(row->corpse_description);
    // This number is what morph_corpse and the raise read back later; the texts above are only
    // what players see of it.
    corpse->value[0] = kind;
}

void morph_corpse(CHAR_DATA* caster, OBJ_DATA* corpse, int kind, int source)
{
    // An unknown kind ends the call in silence, while a bad corpse is explained by the check.
    const UNDEAD_KIND* row = kind_row(kind);
    MOB_INDEX_DATA* proto = row ? necro_corpse_check(caster, corpse, source) : nullptr;
    if (!proto)
        return;
    // The kinds form chains: a row names the one value a corpse must hold before it can be turned
    // into that kind.
    const int current = corpse->value[0];
    if (current != row->from) {
        tell_speaking(caster, source, "Этот труп не годится для выбранного превращения.\r\n");
        return;
    }
    // The first risk grows with the corpse's level: at level 60 a roll below 30 fizzles. The
    // corpse is unharmed and no lag is set, so the caster can try again.
    if (random_percent() < corpse->level / 2) {
        act(caster, corpse, nullptr, TO_ALL, POS_RESTING, "Тонкая струйка дыма поднимается от $o2 и рассеивается.");
        return;
    }
    const UNDEAD_KIND* from = kind_row(current);
    // The chance, in thousandths, is the ratio of the new difficulty to the old: 600 after 800
    // gives 750. A starting value that is no kind counts as 1000, so the row's own difficulty is
    // then the chance.
    int chance = row->difficulty * 1000 / (from ? from->difficulty : 1000);
    // The sacrifice halves the risk: 750 becomes 875, and even 0 becomes 500.
    if (bloody_sacrifice_eases(caster, kind))
        chance = chance / 2 + 500;
    // A failure here costs the corpse. A chance of 1000 cannot fail, because the roll goes no
    // higher.
    if (chance < number_range(0, 1000)) {
        act(caster, corpse, nullptr, TO_ALL, POS_RESTING,
            "Жаркое пламя охватывает $o4! Остаётся лишь горстка пепла...");
        destroy_object(corpse);
        return;
    }
    act(caster, nullptr, nullptr, TO_ALL, POS_RESTING, "%s", row->turn_text);
    set_corpse_kind_texts(corpse, proto, kind);
    lag_by_kind(caster, kind);
}

void make_undead_servant(CHAR_DATA* master, CHAR_DATA* mobile, int rank)
{
    const UNDEAD_KIND* kind = kind_row(rank);
    if (!kind || !mobile || !mobile->is_npc() || !mobile->valid)
        return;
    UNDEAD_DATA* undead = undead_record_of(mobile);
    // The rank has to be in the record first: setup_raised_undead does nothing without a record
    // and picks the servant's feature by rank.
    undead->rank = rank;
    setup_raised_undead(mobile);
    mobile->gold = 0;
    mobile->silver = 0;

    give_kind_texts(mobile, mobile->prototype, *kind);
    mobile->recalc();
    mobile->alignment = -1000;
    if (master && master->in_room && mobile->in_room != master->in_room)
        char_to_room(mobile, master->in_room);
    mobile->apply_spell_list(&kind->skills, true);
    mobile->position = POS_STANDING;
    // A servant rises weak: a max_hit of 500 leaves it 51. The added one keeps it above zero when
    // the tenth rounds down to nothing.
    mobile->hit = mobile->max_hit / 10 + 1;
    mobile->mana = mobile->max_mana / 10 + 1;
    mobile->sex = kind->sex;
    // Asked only after setup_raised_undead has masked the act bits and added the rank's feature,
    // so that the answer fits the servant and not the former mobile.
    if (casts_mage_spells(mobile))
        undead->modes |= UNDEAD_MAGE_SPELLS;
    if (casts_cleric_spells(mobile))
        undead->modes |= UNDEAD_CLERIC_SPELLS;
    undead->modes |= UNDEAD_PASSIVE;
    mobile->act |= ACT_SENTINEL;
    mobile->form_flags |= FORM_UNDEAD | FORM_INSTANT_DECAY;
    undead->retreat_mark = 0;

    if (!master)
        return;
    // Obedience counts its stages in these same bits; a servant raised for a master gets them all
    // at once. The master himself is set only if may_control_undead agrees, so callers must look
    // at mobile->master afterwards.
    undead->modes |= UNDEAD_OBEYS;
    if (mobile->master != master && may_control_undead(master, mobile)) {
        group_leave_all(mobile, nullptr, nullptr, nullptr);
        group_add_member(master, mobile);
        mobile->master = master;
    }
}

void Class_spell_raise::perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA* corpse, int source,
                                ROOM_INDEX_DATA*, CastContext&) const
{
    MOB_INDEX_DATA* proto = necro_corpse_check(caster, corpse, source);
    if (!proto)
        return;
    const int kind = corpse->value[0];
    const UNDEAD_KIND* row = kind_row(kind);
    if (!row) {
        tell_speaking(caster, source, "Этот труп не прошёл нужных превращений.\r\n");
        return;
    }
    const String name = corpse->undead_name;
    const bool named = name.length() > 0;
    // The odds are one in 1 + kind * level / 110. Kind 3 at level 50 gives 150 / 110 = 1, so one
    // in two; a product below 110 makes the rising certain. A failure leaves the corpse for
    // another try.
    if (!named && number_range(0, kind * corpse->level / 110) != 0) {
        act(caster, corpse, nullptr, TO_ALL, POS_RESTING, "$o1 вздрагивает, но больше ничего не происходит.");
        return;
    }
    if (undead_prototype_unfit(proto)) {
        tell_speaking(caster, source, "Этот мертвяк больше не подвластен некромагии.\r\n");
        return;
    }

    CHAR_DATA* servant = create_mobile(proto);
    // The corpse's level replaces the prototype's before make_undead_servant recalculates the
    // servant.
    servant->level = corpse->level;
    char_to_room(servant, caster->in_room);
    make_undead_servant(named ? caster : nullptr, servant, kind);
    // A free servant stays where it rose until it crumbles: without a home
    // the return update would take it out of the world long before.
    if (!servant->master && servant->in_room)
        servant->home_vnum = servant->in_room->vnum;
    // The servant was just given no money; what the body held is its own.
    OBJ_DATA* cursor;
    {
        // Taking an object out relinks it, so the cursor moves on before into_inventory is called,
        // and the guard keeps the cursor registered during the walk.
        IteratorGuard<OBJ_DATA> walk(contents_iterators, cursor, corpse->contains);
        while (cursor) {
            OBJ_DATA* obj = cursor;
            cursor = obj->next_content;
            obj->into_inventory(servant);
        }
    }
    if (named) {
        servant->undead->name = name;
    } else if (caster->is_pc()) {
        // Only players are remembered, by their name.
        remember_enemy(servant, caster);
    }

    act(caster, nullptr, nullptr, TO_ALL, POS_RESTING, "%s", row->rise_text);
    // The corpse goes only after its contents and name have been handed over.
    destroy_object(corpse);
    lag_by_kind(caster, kind);
    if (!servant->valid || servant->master)
        return;
    // The countdown is a negative number of pulses; obedience_done writes 0 over it when the
    // servant is tamed in time.
    servant->timer = -PULSES_PER_SECOND * number_range(MASTERLESS_MIN_SECONDS, MASTERLESS_MAX_SECONDS);
    // A name without a master at this point means that may_control_undead turned the caster down.
    if (named)
        act(caster, nullptr, servant, TO_CHAR, POS_RESTING, "$N не подчиняется тебе.");
}

void kill_and_raise(CHAR_DATA* killer, CHAR_DATA* victim, int kind)
{
    const UNDEAD_KIND* row = kind_row(kind);
    if (!killer || !victim || !row)
        return;
    OBJ_DATA* corpse = raw_kill(killer, victim, nullptr);
    if (corpse && corpse->valid && killer->valid) {
        // Writing the kind directly skips the chain of morphs, and the name spares the raise its
        // roll and offers the servant to the killer.
        corpse->value[0] = kind;
        corpse->undead_name = row->name;
        CastContext(gsn_raise, killer->level + 2, killer, corpse, AFFECT_FROM_SPELL).invoke(INVOKE_PRECHECK);
    }
    // Takes back the lag the raise has set, along with whatever wait the killer had before.
    if (killer->valid)
        killer->wait = 0;
}
