// Manuals of ancient power: the kinds of manual, and the ancient knowledge
// that players spend for stronger spells and skills.
#include "manuals.h"

#include <cmath>
#include <unordered_map>

#include "act.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "grammar.h"
#include "mem.h"
#include "random.h"
#include "skills.h"
#include "util.h"

namespace {

// Tracks which mobiles hold manuals as light entries (holder plus row of manual_table) and makes a
// real object only when a player earns one. boot_manuals fills the entries through GenItems,
// GenItem and PlaceItem; check_manual_holder then has to run for a departing holder before its
// record goes, because the entries keep bare pointers. It either hands the manual to the killer or
// moves the entry on with ReGenItem, and the generator's leaving field makes PlaceItem skip the
// departing mobile meanwhile. Apart from these entries, use_ancient_knowledge spends a player's
// points and create_random_manual builds reward objects.
constexpr const char* MANUAL_NAME = "свит|ок|ка|ку|ок|ком|ке древней силы";

constexpr int MANUAL_VNUM = 99197;
// Reward prototypes 1..5 of create_random_manual; the last for PK players only.
constexpr int REWARD_VNUMS[6] = {0, 99195, 99198, 99199, 103039, 99101};
constexpr int MANUALS_AT_BOOT = 35;
// Caps the work and memory of one PlaceItem call: once this many eligible mobiles are gathered,
// the later part of char_list is not considered.
constexpr size_t MAX_COLLECTED_MOBILES = 10000;

// The masks are tested with one AND each, so a single matching bit is enough to refuse a mobile,
// its room or its area.
constexpr int64_t NOT_HOLDER_ACTS = ACT_PET | ACT_TRAIN | ACT_PRACTICE | ACT_HEALER | ACT_GAIN | ACT_CHANGER | ACT_SAFE;
constexpr int64_t NOT_HOLDER_ROOMS = ROOM_PRIVATE | ROOM_SAFE | ROOM_SOLITARY | ROOM_GODS_ONLY | ROOM_HEROES_ONLY |
                                     ROOM_NEWBIES_ONLY | ROOM_NON_EXISTENCE | ROOM_NOQUEST;
constexpr int64_t NOT_HOLDER_AREAS = AREA_TESTING | AREA_GODSONLY | AREA_HIDDEN | AREA_NO_QUESTS;

bool may_hold_manual(CHAR_DATA* ch)
{
    // The order of the tests matters: in_room and its area are checked for null before their flags
    // are read.
    return ch->valid && ch->is_npc() && !(ch->act & NOT_HOLDER_ACTS) && !(ch->imm_flags & IMM_QUEST) &&
           ch->home_vnum != 0 && ch->in_room && !(ch->in_room->room_flags & NOT_HOLDER_ROOMS) &&
           ch->in_room->area && !(ch->in_room->area->flags & NOT_HOLDER_AREAS);
}

OBJ_DATA* make_manual(const MANUAL_ROW& row)
{
    OBJ_INDEX_DATA* proto = get_obj_index(MANUAL_VNUM);
    // Callers must expect null: without the prototype there is nothing to build, and the failure
    // is only logged.
    if (!proto) {
        log_bug("The manual prototype %d is missing.", MANUAL_VNUM);
        return nullptr;
    }
    OBJ_DATA* manual = create_object(proto, proto->level, true);
    manual->set_short_descr(row.short_name);
    // The row holds the address of a skill number variable, so the number is read when the manual
    // is made. show_manual_details reads it back from the same slot.
    manual->value[1] = *row.skill;
    return manual;
}

const char* const FINDER_TEXTS[3] = {
    "  {WН{wанеся решающий удар своему противнику и увидев его затухающий взгляд,\r\n"
    "ты вдруг слышишь за спиной противное хихиканье и, обернувшись, замечаешь\r\n"
    "{Dбесёнка-курьера{w, удобно устроившегося для наблюдения за твоей битвой.\r\n"
    "Разозлившись, ты собираешься пинками объяснить наглецу, что не являешься\r\n"
    "клоуном на его представлении, но тот вдруг исчезает в портале, обронив при\r\n"
    "бегстве какой-то ветхий {Yсвиток{x, который он нёс. Решив, что разобраться\r\n"
    "с добычей всегда успеешь, ты кладёшь свиток в свой инвентарь.",
    "  {WТ{wы начинаешь осматриваться в поисках следующего противника и едва\r\n"
    "останавливаешь свой удар прямо перед маленьким человечком, внимательно\r\n"
    "следящим за поединком. Здороваясь, он прикрывает глаза ладонью: '{GВижу\r\n"
    "тебя как наяву{x'. Затем опять пристально смотрит на тебя и произносит:\r\n"
    "'{GТы неплохо сражался, но мастерство тебе ещё повышать и повышать. Взял\r\n"
    "бы тебя в ученики, да совсем нет времени. Хотя...{x' Человечек снимает с\r\n"
    "плеча {Dтёмный мешок{x и начинает в нём рыться, доставая из него, к твоему\r\n"
    "изумлению, то чистый выглаженный костюм, то кавалериста вместе с лошадью,\r\n"
    "пока не вытаскивает невзрачный пропылённый свиток. '{GИзучи пока{x' - говорит\r\n"
    "он тебе, отдаёт свиток и внезапно исчезает.",
    "  {WВ{wдруг прямо тебе в лицо бьёт мощный {Yлуч света{x. На секунду ослепнув, ты слышишь\r\n"
    "громкий стук и горестный вопль: '{MОпять!{x'. Когда к тебе возвращается зрение, ты\r\n"
    "видишь перед собой светящегося паренька с растрёпанной причёской, пытающегося\r\n"
    "утихомирить свои крылатые сандалии. Он очень смущается: '{GИзвините, никак не могу\r\n"
    "научиться приземляться... Вам объявляется благодарность свыше за...{x' Паренёк\r\n"
    "мучительно пытается вспомнить, за что именно тебе благодарны, комкает конец фразы\r\n"
    "и, вручив тебе какой-то древний свиток, вероятно в качестве награды, исчезает во\r\n"
    "{Yвспышке света{x, от которой ты опять на секунду слепнешь.",
};

const char* finder_text(int alignment)
{
    // The middle text covers -349 to 349 inclusive: -350 gives text 0, -349 and 349 give text 1,
    // 350 gives text 2.
    return FINDER_TEXTS[alignment < -349 ? 0 : alignment <= 349 ? 1 : 2];
}

} // namespace

// A row with pk_only set is paid out only to a player for whom in_pk() holds. The null row at the
// end must stay last, since manual_table_size subtracts exactly one row.
const MANUAL_ROW manual_table[] = {
    {MANUAL_NAME, false, &gsn_regeneration},
    {MANUAL_NAME, true, &gsn_earthquake},
    {MANUAL_NAME, false, &gsn_fear},
    {MANUAL_NAME, true, &gsn_magic_missile},
    {MANUAL_NAME, true, &gsn_kick},
    {MANUAL_NAME, false, &gsn_fast_healing},
    {MANUAL_NAME, false, &gsn_meditation},
    {MANUAL_NAME, true, &gsn_dispel_magic},
    {MANUAL_NAME, true, &gsn_call_lightning},
    {MANUAL_NAME, true, &gsn_energy_drain},
    {MANUAL_NAME, true, &gsn_curse},
    {MANUAL_NAME, true, &gsn_armor},
    {MANUAL_NAME, true, &gsn_shield},
    {MANUAL_NAME, true, &gsn_stone_skin},
    {MANUAL_NAME, true, &gsn_magic_cloud},
    {MANUAL_NAME, true, &gsn_health_mantle},
    {MANUAL_NAME, true, &gsn_disarm},
    {nullptr, false, nullptr},
};
// 18 rows less the empty one make 17, so a draw from 0 to 16 never reaches the null skill pointer.
const int manual_table_size = int(sizeof(manual_table) / sizeof(manual_table[0])) - 1;

bool use_ancient_knowledge(CHAR_DATA* ch, int skill, bool roll)
{
    // Skill number 0 is refused along with negative ones, and the upper bound keeps the index
    // inside ancient_knowledge.
    if (!ch || ch->is_npc() || !ch->pcdata || skill <= 0 || skill >= MAX_SKILL)
        return false;
    // A reference, so the subtraction below changes the player's record itself.
    int& knowledge = ch->pcdata->ancient_knowledge[skill];
    if (knowledge <= 0)
        return false;
    if (roll) {
        // The power of 0.4 favours small amounts: 1 point gives a chance of 15, 10 points 39, 50
        // points 75 and 100 points 100.
        const int chance = int(100 * std::pow(knowledge / 100.0, 0.4));
        if (random_percent() > chance)
            return false;
    }
    // Tested before anything is subtracted, so a player without CONFIG_BONUS gets no help and
    // keeps the points.
    if (!(ch->pcdata->config & CONFIG_BONUS))
        return false;
    knowledge -= number_range(2, 3);
    // The cost may exceed what is left: 1 point less 3 is -2, which becomes 0. This last use still
    // counts as helped.
    if (knowledge <= 0) {
        knowledge = 0;
        // Told whatever the player is doing: the loss is for good.
        act(ch, nullptr, nullptr, TO_CHAR | TO_SELF, POS_DEAD,
            " {WТ{xы внезапно ощущаешь пустоту внутри себя и понимаешь, что в мире что-то необратимо\r\n"
            "изменилось. Последний фрагмент одного из древних знаний покинул тебя, повинуясь\r\n"
            "проклятию, наложенному некогда богами на гордых и могучих, но всё-таки смертных\r\n"
            "обитателей этого мира...");
    }
    return true;
}

ManualsGenerator& ManualsGenerator::instance()
{
    // Built on the first call and shared by all callers afterwards.
    static ManualsGenerator generator;
    return generator;
}

// Draws twice, first an area and then a mobile in it. With one eligible mobile in area A and 99 in
// area B, the one in A is chosen half the time and each in B once in 198.
BonusLocationData ManualsGenerator::PlaceItem(int row)
{
    // The eligible mobiles by area, areas in order of first appearance.
    std::vector<std::vector<CHAR_DATA*>> by_area;
    std::unordered_map<const AREA_DATA*, size_t> area_index;
    size_t collected = 0;
    for (CHAR_DATA* ch = char_list; ch && collected < MAX_COLLECTED_MOBILES; ch = ch->next) {
        if (ch == leaving || !may_hold_manual(ch))
            continue;
        // The size is taken before the new list is appended, so a newly seen area gets exactly the
        // index its list is about to have; a known area keeps its old one.
        auto [it, added] = area_index.try_emplace(ch->in_room->area, by_area.size());
        if (added)
            by_area.emplace_back();
        by_area[it->second].push_back(ch);
        ++collected;
    }
    // The null holder is the signal that Placed and ReGenItem test for; the row is kept.
    if (by_area.empty())
        return BonusLocationData{nullptr, row};
    // A list is created only together with its first mobile, so neither draw can meet an empty
    // range.
    const std::vector<CHAR_DATA*>& mobiles = by_area[size_t(number_range(0, int(by_area.size()) - 1))];
    return BonusLocationData{mobiles[size_t(number_range(0, int(mobiles.size()) - 1))], row};
}

BonusLocationData ManualsGenerator::GenItem()
{
    // Rows are drawn independently, so 35 entries over 17 rows must repeat some, and one mobile
    // may hold several.
    return PlaceItem(number_range(0, manual_table_size - 1));
}

bool ManualsGenerator::Placed(const BonusLocationData& item) const
{
    // GenItems drops an entry refused here, so the world may start with fewer manuals than asked
    // for.
    if (!item.holder)
        log_bug("No mobile may hold a manual; one of the %d is not placed.", MANUALS_AT_BOOT);
    return item.holder != nullptr;
}

void ManualsGenerator::ReGenItem(int index)
{
    if (index < 0 || index >= Count())
        throw ItemGeneratorError("ManualsGenerator::ReGenItem() - invalid index");
    BonusLocationData& item = items_[size_t(index)];
    // PlaceItem does not touch items_, so the reference taken above still names the same entry
    // afterwards.
    const BonusLocationData placed = PlaceItem(item.row);
    if (placed.holder) {
        item = placed;
        return;
    }
    // Logged before the extraction, after which the reference would name the entry moved into this
    // slot, or none.
    log_bug("No mobile may hold the manual of row %d any more; it leaves the world.", item.row);
    ExtractItem(index);
}

void boot_manuals()
{
    // GenItems clears the old entries first, so calling this again replaces them and does not add
    // to them.
    ManualsGenerator::instance().GenItems(MANUALS_AT_BOOT);
}

void check_manual_holder(CHAR_DATA* killer, CHAR_DATA* leaving)
{
    if (!leaving)
        return;
    ManualsGenerator& generator = ManualsGenerator::instance();
    // Kept and put back at the end, so a call made inside another one does not end the outer
    // call's exclusion.
    CHAR_DATA* const previous = generator.leaving;
    // The loop below depends on this: an entry moved on can't land on the same mobile again, so
    // each pass either advances or leaves one entry fewer on it.
    generator.leaving = leaving;
    int index = 0;
    while (index < generator.Count()) {
        // A copy, since ExtractItem overwrites the slot.
        const BonusLocationData item = generator.PeekItem(index);
        if (item.holder != leaving) {
            ++index;
            continue;
        }
        const MANUAL_ROW& row = manual_table[item.row];
        // A pk_only manual whose killer is not in PK is not lost; its entry goes to another mobile
        // like that of a holder nobody killed.
        if (killer && killer != leaving && killer->is_pc() && (killer->in_pk() || !row.pk_only)) {
            // The index stays put, because the last entry now fills this slot and must be looked
            // at too. No new entry replaces a manual given out.
            generator.ExtractItem(index);
            if (OBJ_DATA* manual = make_manual(row)) {
                manual->give_to(killer);
                act(killer, nullptr, nullptr, TO_FORMAT | TO_CHAR | TO_SELF, POS_DEAD, "%s",
                    finder_text(killer->alignment));
            }
        } else {
            // Either moved on to another holder or taken out: index now
            // names another entry or the end.
            generator.ReGenItem(index);
        }
    }
    generator.leaving = previous;
}

OBJ_DATA* create_random_manual(CHAR_DATA* ch)
{
    const bool pk = ch && ch->is_pc() && ch->in_pk();
    // Zero stands for a manual, the other numbers for REWARD_VNUMS. A manual thus comes up once in
    // 5 draws, or once in 6 for a PK player, who can also draw number 5. A null ch is treated as
    // not PK.
    const int r = number_range(0, pk ? 5 : 4);
    if (r > 0) {
        OBJ_INDEX_DATA* proto = get_obj_index(REWARD_VNUMS[r]);
        if (!proto) {
            log_bug("The reward prototype %d is missing.", REWARD_VNUMS[r]);
            return nullptr;
        }
        return create_object(proto, proto->level, true);
    }
    // Without PK the rows 0, 2, 5 and 6 remain, so the list is not empty and the draw below has a
    // valid range.
    std::vector<int> rows;
    for (int row = 0; row < manual_table_size; ++row)
        if (!manual_table[row].pk_only || pk)
            rows.push_back(row);
    return make_manual(manual_table[rows[size_t(number_range(0, int(rows.size()) - 1))]]);
}

void show_bonus_locations(CHAR_DATA* viewer)
{
    ManualsGenerator& generator = ManualsGenerator::instance();
    write_to_char("Доступные свитки:\r\n", viewer);
    for (int index = 0; index < generator.Count(); ++index) {
        const BonusLocationData item = generator.PeekItem(index);
        // Used without a null test: Placed and ReGenItem keep entries without a holder out of the
        // list.
        CHAR_DATA* holder = item.holder;
        char name[GRAM_TEXT_SIZE];
        holder->colored_name_for(name, viewer, 'i', false);
        ROOM_INDEX_DATA* room = holder->in_room;
        print_to_char(viewer, "Свиток с '{W%s{x' у {Y%s{x [%d] в комнате %s{x [%d]\r\n",
                      skill_table[*manual_table[item.row].skill].name, name,
                      holder->prototype ? holder->prototype->vnum : 0, room ? room->name : "",
                      room ? room->vnum : 0);
    }
}

void show_manual_details(CHAR_DATA* viewer, OBJ_DATA* manual)
{
    const int skill = manual->value[1];
    // value[1] comes from the object, so it is checked before it indexes skill_table; a bad number
    // only ends the line.
    if (skill <= 0 || skill >= MAX_SKILL || !skill_table[skill].name) {
        write_to_char("\r\n", viewer);
        return;
    }
    print_to_char(viewer, " '%s'\r\n", is_russian(viewer) ? skill_table[skill].rus_name : skill_table[skill].name);
}
