// The knights' fighting skills and the helpers blows and casts ask of them.
#include "knight.h"

#include <algorithm>
#include <iterator>

#include "act.h"
#include "affects.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "effects.h"
#include "fight.h"
#include "fight_blows.h"
#include "fight_damage.h"
#include "fight_rules.h"
#include "find.h"
#include "forms.h"
#include "group.h"
#include "handlers.h"
#include "iterator_stack.h"
#include "keywords.h"
#include "learning.h"
#include "lookup.h"
#include "magic.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "resist.h"
#include "riding.h"
#include "script_value.h"
#include "service_standins.h"
#include "skills.h"
#include "spells.h"
#include "stats.h"
#include "std/scoped_value.h"
#include "tables.h"
#include "util.h"
#include "wear.h"

// A knight's hard hand makes every defence against his plain blow harder.
double hard_hand_factor(CHAR_DATA* attacker)
{
    if (!is_knight(attacker))
        return defence_factor;
    const int skill = get_skill(attacker, gsn_hard_hand);
    if (skill <= 0)
        return defence_factor;
    // Every call that gets this far rolls and trains the skill, so this is no plain query and a
    // second call for the same defence may answer differently. On success a defence_factor of 1.0
    // becomes 0.8; a roll equal to the skill still succeeds.
    const bool success = random_percent() <= skill;
    learn_by_use(attacker, gsn_hard_hand, success, 2);
    return success ? 0.8 * defence_factor : defence_factor;
}

namespace {

constexpr int RAZORS_LAG = 24;
constexpr int VOICE_LAG = 24;
// do_slam refuses at 19 moves or fewer, one below this cost. Change the two together, or the clamp
// at 0 there will hide a slam that was not fully paid for.
constexpr int SLAM_MOVES = 20;
// A spell sent back by a mirror carries this source bit.
constexpr int CAST_FROM_REFLECTION = 0x100000;
// The casts of magic objects: wands, staves, scrolls, pills and potions.
constexpr int CAST_FROM_OBJECTS =
    AFFECT_FROM_WAND | AFFECT_FROM_STAFF | AFFECT_FROM_SCROLL | AFFECT_FROM_PILL | AFFECT_FROM_POTION;
// The attack type of a shield's spikes.
constexpr int PIERCE_ATTACK = 11;

bool has_affect_bit(const CHAR_DATA* ch, uint64_t bit)
{
    // With several bits joined in one argument, any one of them is enough for true;
    // area_attack_extra asks for blindness and charm in this way.
    return (uint64_t(ch->affected_by) & bit) != 0;
}

bool is_weapon_item(const OBJ_DATA* obj)
{
    return obj && (obj->item_type == ITEM_WEAPON || obj->item_type == ITEM_TAIL_WEAPON);
}

void mirror_on(CHAR_DATA* ch, int spell)
{
    // Either skill will do, because reflect_magic uses the first with a shield and the second with
    // two weapons. Which one applies is settled when a spell arrives, not here.
    if (get_skill(ch, gsn_mirror) <= 0 && get_skill(ch, gsn_crossed_blades) <= 0) {
        write_to_char("Ты не умеешь этого делать.\r\n", ch);
        return;
    }
    if (spell > 0) {
        print_to_char(ch, "Ты реже бьёшь, но следишь за магическими атаками, особенно {W%s{w.\r\n",
                      skill_display_name(ch, spell));
        ch->remove_affect_type(gsn_mirror);
        // The spell number travels as the modifier of an APPLY_SPELL entry, where watched_spell
        // reads it back. The old affect is removed first, so that one spell at a time is watched.
        char_add_affect(ch, 0, gsn_mirror, AFFECT_FROM_SKILL, -1, ch->level, {{APPLY_SPELL, spell}});
    } else {
        write_to_char("Ты реже бьёшь, но следишь за магическими атаками.\r\n", ch);
    }
    ch->comm |= COMM_MIRROR;
}

void mirror_off(CHAR_DATA* ch)
{
    write_to_char("Ты больше не следишь за магическими атаками.\r\n", ch);
    // The affect has to go along with the flag. If it stayed, a later switch-on without a spell
    // would still favour the spell named before, since mirror_on leaves the affect alone when
    // spell is 0.
    ch->remove_affect_type(gsn_mirror);
    ch->comm &= ~COMM_MIRROR;
}

// A switch word written "-on" is typed with its dash, so that a plain "on"
// stays free to name a spell.
bool switch_word(CHAR_DATA* ch, const char* word, const char* dashed, const char* plain)
{
    // The dash is cut from the typed word but kept in the pattern, where it demands the whole
    // word: "-on" matches, "-o" does not. The plain pattern has no dash, so a beginning of the
    // Russian word is accepted.
    return word[0] == '-' ? keyword_matches(ch, word + 1, dashed) : keyword_matches(ch, word, plain);
}

} // namespace

int watched_spell(CHAR_DATA* ch)
{
    const int at = ch->affected.find(gsn_mirror);
    if (at < 0)
        return 0;
    // An affect may span several neighbouring entries of the same type. The loop stops at the
    // first entry of another type, so it relies on those of one affect standing together.
    for (unsigned i = unsigned(at); i < ch->affected.size() && ch->affected[i].type == gsn_mirror; ++i)
        if (ch->affected[i].apply == APPLY_SPELL)
            return ch->affected[i].modifier;
    return 0;
}

bool do_mirror(CHAR_DATA* ch, char* argument)
{
    if (!ch)
        return false;
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument, word);
    const bool on = (ch->comm & COMM_MIRROR) != 0;
    // Without an argument the command toggles. The switch words are tried next and spell names
    // last, so a word that fits a switch does not reach skill_index.
    if (!word[0]) {
        if (on)
            mirror_off(ch);
        else
            mirror_on(ch, 0);
        return false;
    }
    if (switch_word(ch, word, "-on", "включить")) {
        if (on)
            write_to_char("Уже.\r\n", ch);
        else
            mirror_on(ch, 0);
        return false;
    }
    if (keyword_matches(ch, word, "off|выключить")) {
        if (!on)
            write_to_char("Уже.\r\n", ch);
        else
            mirror_off(ch);
        return false;
    }
    const int spell = skill_index(ch, word, false);
    if (spell <= 0) {
        write_to_char("Неправильный параметр.\r\n", ch);
        return false;
    }
    // The same two flags are demanded by reflect_magic, so a spell that could not be turned away
    // there cannot be chosen for watching here.
    if (!(skill_table[spell].flags & (SKILL_SHIELD_REFLECTS | SKILL_WEAPON_REFLECTS))) {
        write_to_char("Эту атаку невозможно отразить.\r\n", ch);
        return false;
    }
    // Naming another spell while the mirror is on is allowed and replaces the watched one; just
    // the repeated choice is refused.
    if (on && watched_spell(ch) == spell) {
        write_to_char("Уже.\r\n", ch);
        return false;
    }
    mirror_on(ch, spell);
    return false;
}

bool do_multiattack(CHAR_DATA* ch, char* argument)
{
    if (!ch)
        return false;
    // The off flag alone is enough for anybody. Without it a mobile is refused whatever its skill,
    // while a player needs the skill above 0.
    if (!(ch->off_flags & OFF_AREA_ATTACK) && (ch->is_npc() || get_skill(ch, gsn_area_attack) <= 0)) {
        write_to_char("Это умение тебе недоступно.\r\n", ch);
        return false;
    }
    // A charmed character may change this setting only while it carries out an order, that is
    // while ordering_master is set.
    if (has_affect_bit(ch, AFF_CHARM) && !ordering_master) {
        write_to_char("Без приказа горячо любимого начальства?! Ну уж нет...\r\n", ch);
        return false;
    }
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument, word);
    // The toggle is the default: an empty word, or one that is neither "on" nor "off", flips the
    // current state.
    bool on = !(ch->comm & COMM_MULTIATTACK);
    if (!text_differs(word, "on"))
        on = true;
    else if (!text_differs(word, "off"))
        on = false;
    if (on) {
        ch->comm |= COMM_MULTIATTACK;
        write_to_char("Теперь ты будешь наносить удары по нескольким противникам.\r\n", ch);
    } else {
        ch->comm &= ~COMM_MULTIATTACK;
        write_to_char("Теперь ты будешь атаковать только одного противника.\r\n", ch);
    }
    return false;
}

bool do_razors(CHAR_DATA* ch, char* argument)
{
    if (!ch)
        return false;
    const int skill = get_skill(ch, gsn_razors);
    if (skill <= 0) {
        write_to_char("Ты не умеешь это делать.\r\n", ch);
        return false;
    }
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("Какой предмет усеять шипами?\r\n", ch);
        return false;
    }
    OBJ_DATA* obj = find_obj_here(ch, word, FIND_INVENTORY | FIND_WORN, '4');
    // The search may yield an object that is not in the character's own hands, so the owner is
    // checked as well.
    if (!obj || obj->carried_by != ch) {
        write_to_char("У тебя нет такой вещи.\r\n", ch);
        return false;
    }
    if (obj->item_type != ITEM_ARMOR || !(obj->wear_flags & ITEM_WEAR_SHIELD) || obj->level > ch->level) {
        write_to_char("Неподходящий предмет.\r\n", ch);
        return false;
    }
    // The spikes stay until the shield is gone.
    if (!obj_effect_razors(obj, AFFECT_FROM_SKILL, -1, ch->level)) {
        write_to_char("Здесь уже некуда прикрепить ещё шипов.\r\n", ch);
        return false;
    }
    // The spikes are attached before this roll and taken off again if it fails. In this order a
    // shield that cannot take them is turned down above, with no roll, no training and no lag.
    const bool success = random_percent() <= skill;
    if (!success)
        obj->remove_affect_type(gsn_razors);
    learn_by_use(ch, gsn_razors, success, 2);
    wait_at_least(ch, RAZORS_LAG);
    return false;
}

bool do_slam(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    // The shared attack_outcome reports how the slam went: 3 for a refusal before the blow, 2 for
    // a target that is down, 1 for a miss and 0 for a blow that lands. It is set first so that the
    // early returns below leave 3 behind.
    attack_outcome = 3;
    const int skill = get_skill(ch, gsn_slam);
    if (skill <= 0) {
        write_to_char("Ты не знаешь такого удара!\r\n", ch);
        return false;
    }
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument, word);
    CHAR_DATA* target = nullptr;
    if (word[0]) {
        target = find_char_in_room(ch, word, FIND_TELL, '4');
        if (!target)
            return false;
    } else {
        target = ch->fighting;
        if (!target) {
            write_to_char("Но ты ни с кем не сражаешься!\r\n", ch);
            return false;
        }
    }
    OBJ_DATA* shield = worn_object(ch, WEAR_SHIELD);
    if (!shield) {
        write_to_char("Для этого приёма нужен щит!\r\n", ch);
        return false;
    }
    if (ch->move <= 19) {
        write_to_char("У тебя нет сил для этого!\r\n", ch);
        return false;
    }
    // A mobile that slams a rider strikes the mount instead. The swap comes before the checks
    // below, so that they judge the character who will really be hit.
    if (ch->is_npc() && target->mount)
        target = target->mount;
    if (!mount_may_attack(ch, target) || !hold_allows_target(ch, target))
        return false;
    if (target == ch) {
        write_to_char("Ты бьёшь щитом себя по голове. Умней от этого не станешь!\r\n", ch);
        return false;
    }
    if (target->position < POS_FIGHTING || is_on_ground(target)) {
        act(ch, nullptr, target, TO_CHAR | TO_SELF, POS_RESTING, "Дай $M сначала встать.");
        attack_outcome = 2;
        return false;
    }
    if (engage_victim(ch, target, gsn_slam, 0, 0) != 0)
        return false;
    attack_outcome = 0;
    // A third of the skill is the chance to hit: with skill 75 a roll of 25 still lands and 26
    // misses.
    if (random_percent() > skill / 3) {
        attack_outcome = 1;
        act(ch, nullptr, target, TO_CHAR | TO_SELF, POS_RESTING, "Твой мощный удар щитом промахивается мимо $Cr");
        act(ch, nullptr, target, TO_ROOM, POS_RESTING, "Мощный удар щитом $cr промахивается мимо $C-tr!");
        return false;
    }
    const bool spiked = shield->affected.find(gsn_razors) >= 0;
    const int kind = spiked ? DAM_PIERCE : DAM_BASH;
    // With damroll 40 and level 50 the base is 90. A plain shield raises it to 150, spikes leave
    // it at 90 but pierce, and a protection shield on the target then cuts these to 112 and 67.
    int damage = ch->damroll + ch->level;
    if (!spiked)
        damage = damage * 5 / 3;
    if (target->is_affected(gsn_protection_shield))
        damage = damage * 3 / 4;
    // Read before the damage is dealt, because the blow itself may start or change the target's
    // fight and the answer would then be lost.
    const bool was_fighting_ch = target->fighting == ch;
    deal_damage(ch, target, damage, gsn_slam, kind, DAMAGE_MESSAGES, 0);
    learn_by_use(ch, gsn_slam, true, 6);
    ch->move = std::max(0, ch->move - SLAM_MOVES);
    wait_at_least(ch, skill_table[gsn_slam].beats);
    // The blow may have killed or moved either side, so nothing below may touch the target until
    // this has passed. Moves, training and lag were settled above, so a killing slam is paid for
    // as well.
    if (is_dead_or_invalid(target) || is_dead_or_invalid(ch) || target->in_room != ch->in_room)
        return false;
    keep_in_saddle(target, 0, 50, true);
    if (!was_fighting_ch) {
        act(ch, nullptr, target, TO_VICT, POS_RESTING, "$c-Ti атакуе$yшь|т| $C-tr!");
        if (!target->fighting)
            begin_fighting(target, ch);
        else if (target->fighting != ch)
            switch_opponent(target, ch);
    }
    // A target with full resistance to this kind of damage cannot lose its protection shield.
    // Otherwise level counts most: skill 80 at level 50 against level 45 gives 4 + 5 = 9, so a
    // roll below 9 tries the dispel, while a target some levels higher brings the chance to
    // nothing.
    const int dispel = target->resistance(kind, true, true) >= 100 ? 0 : skill / 20 + ch->level - target->level;
    if (random_percent() < dispel)
        target->try_dispel(ch, gsn_protection_shield, 110, nullptr, nullptr);
    return false;
}

namespace {

// A weapon's words: the knights understand the incantation, everybody else
// hears nonsense.
struct VoiceText {
    // Compared with value[0] of the weapon. The general text carries -1 and stands outside the
    // table, so the search does not meet it.
    int weapon_class;
    const char* incantation;
    const char* mocking;
};

// The sword's pair speaks to a sword, so swords use it.
const VoiceText voice_texts[] = {
    {1,
     "Подняв $ov над головой, $c-ti выкрикивае$yшь|т| слова заклятия на древнем языке: \"Меч мой, "
     "отведай крови врага! Вспомни, как лезвие твоё с тяжёлым вздохом режет плоть и рубит кости! "
     "Проснись, клинок, и пусть ярость придёт к тебе!\"",
     "$n поднимает $ov над головой и начинает дико орать какую-то тарабарщину. $^$e выглядит очень "
     "глупо."},
    {2,
     "$c-Ti аккуратно проводи$yшь|т| $ot по ладони. Выступает кровь. $c-Ti тщательно "
     "размазывае$yшь|т| её по лезвию и, поднеся оружие к самым глазам, тихо шепче$yшь|т|: \"Ну что, "
     "кинжальчик, вкусно? Ещё хочешь? Тогда давай перережем пару глоток!\"",
     "$c-Ti аккуратно проводи$yшь|т| $ot по ладони. Выступает кровь. $c-Ti тщательно "
     "размазывае$yшь|т| её по лезвию и, поднеся оружие к самым глазам, что-то тихо шепче$yшь|т|."},
    {3,
     "$c-Ti с силой ударяе$yшь|т| $ot оземь, приговаривая: \"Кровь! Кровь! Плоть! Плоть! Сердце! "
     "Сердце! Враг! Враг! Пронзить! Убить!\"",
     "$c-Ti с силой ударяе$yшь|т| $ot оземь, сопровождая это словами какой-то дурацкой детской "
     "считалочки."},
    {4,
     "$c-Ti осторожно постукивае$yшь|т| $ot по своей голове, яростно шипя: \"Крушшшшшшиии! "
     "Чччереппаааа! Смааачччноо! Мозззгиии! {RКРОВИИИИЩЩЩЩАААААА!{x\"",
     "$c-Ti слегка постукивае$yшь|т| $ot по своей голове. Звук - как от битья половником по пустой "
     "кастрюле. Это незамысловатое действо сопровождается шипением подыхающего ужа."},
    {5,
     "$c-Ti кладё$yшь|т| тяжёлое лезвие $or на ладонь и нежно поглаживае$yшь|т|, ласково "
     "приговаривая: \"Хорошая собачка! Ээ.. то есть, я хотел$a сказать: хороший топорик! Умный "
     "топорик! Рубить головы будем? Будем! Броню крушить будем? Будем! Чужие клинки ломать будем? "
     "Будем!\"",
     "$c-Ti кладё$yшь|т| тяжёлое лезвие $or на ладонь и нежно поглаживае$yшь|т|, ласково "
     "приговаривая какую-то абракадабру. Хмм... обычно таким тоном разговаривают с "
     "любим$gым|ой|ым||... Это что - новомодное извращение?"},
    {6,
     "$c-Ti раскручивае$yшь|т| $ov над головой. Под басовитое гудение рассекаемого воздуха $c-ti "
     "приговаривае$yшь|т|: \"Скоро, оружие, мы с тобой пойдём воевать. Будь умницей, попади вражине "
     "в глаз, в голову, в сердце или по... эй! Вот и я об этом: попадай по ВРАЖИНЕ, а не по мне. Я - "
     "твой хозяин, будь послушно!\"",
     "$c-Ti раскручивае$yшь|т| $ov над головой. Эффектно, ничего не скажешь, но что это $e там "
     "говорит? Что-то отдалённо напоминающее старый неприличный стишок: \"То по заду, то по пальцам, "
     "то по ...у, то по я...м!\""},
    {7,
     "$c-Ti обматывае$yшь|т| $ov вокруг руки. Пусть привыкн$fет|ет|ет|ут| к хозя$gину|ину|йке||. "
     "Пусть запомн$fит|ит|ит|ят|. Сжав руку в кулак, $c-ti начинае$yшь|т| монотонно повторять одно "
     "слово: \"Бей! Бей! Бей!...\"",
     "$c-Ti зачем-то наматывае$yшь|т| $ov себе на руку. Потом сжимает кулак и начинает дебильно "
     "повторять одно и то же матерное ругательство."},
    {8,
     "$c-Ti аккуратно упирае$yшь|т| древко $or в землю и заводи$yшь|т| такой разговор на древнем "
     "языке: \"Ну ты! Оглобля недоделанная! Работать будем или впустую махать? Смотри у меня, а то "
     "оставлю ржаветь в ближайшей канаве! Ага! Испугалось!\"",
     "$c-Ti аккуратно упирае$yшь|т| древко $or в землю и начинает разговаривать сам$a с собой. Мелет "
     "что-то непонятное. Может у н$s головка болит?"},
    {9,
     "$c-Ti натягивае$yшь|т| $ov и, нацелившись куда-то в небо, приговариваешь: \"Найди, моя стрела, "
     "мишень, найди её сердце, найди её глаз!\"",
     "$c-Ti натягивае$yшь|т| $ov и, нацелившись куда-то в небо, бубни$yшь|т| что-то себе под нос."},
    {10,
     "$c-Ti размахивае$yшь|т| $ot над головой и бубни$yшь|т| на древнем языке: \"Дрына долбаная, "
     "долблю тебе: долби обдолбков как должно долбать!\"",
     "$c-Ti размахивае$yшь|т| $ot над головой и с увлечением, многоэтажно ругае$yшься|тся| не то "
     "по-гоблински, не то по-оркски."},
};
const VoiceText general_voice_text = {
    -1,
    "$c-Ti обращае$yшься|тся| к $od, убеждая $fего|его|её|их| помочь $yтебе|$m| в бою, обещая "
    "кровавую награду и угрожая, иначе, сломать.",
    "$c-Ti закрывае$yшь|т| глаза и... медитирует $e что ли?"};

const VoiceText& voice_text(int weapon_class)
{
    // The result refers to a table row or to the general text, both of which live as long as the
    // program. do_voice may therefore pass its address on as the context of the message.
    for (const VoiceText& row : voice_texts)
        if (row.weapon_class == weapon_class)
            return row;
    return general_voice_text;
}

const char* voice_for_viewer(CHAR_DATA* viewer, void* context)
{
    // The context is the VoiceText that do_voice hands to act_per_recipient. Its const was cast
    // away for the call, so it must only be read here.
    const VoiceText* text = static_cast<const VoiceText*>(context);
    return is_knight(viewer) ? text->incantation : text->mocking;
}

} // namespace

bool do_voice(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument, word);
    int slot = WEAR_WIELD;
    // No word means the main weapon, or the second one when the main hand is empty. A beginning
    // such as "sec" is enough for a named slot, and any word that fits none of them selects the
    // held object.
    if (!word[0])
        slot = worn_object(ch, WEAR_WIELD) ? WEAR_WIELD : WEAR_SECONDARY;
    else if (keyword_matches(ch, word, "first|основное|первое"))
        slot = WEAR_WIELD;
    else if (keyword_matches(ch, word, "second|второе"))
        slot = WEAR_SECONDARY;
    else if (keyword_matches(ch, word, "tail|хвост|хвостовое"))
        slot = WEAR_TAIL;
    else
        slot = WEAR_HOLD;
    OBJ_DATA* weapon = worn_object(ch, slot);
    if (!weapon) {
        write_to_char("Для заговора оружия сначала им нужно вооружиться!\r\n", ch);
        return false;
    }
    if (!is_weapon_item(weapon)) {
        write_to_char("Увы, это не оружие.\r\n", ch);
        return false;
    }
    if (!is_knight(ch)) {
        write_to_char("Это умение доступно только для рыцарей.\r\n", ch);
        return false;
    }
    const int skill = get_skill(ch, gsn_weapon_voice);
    if (skill <= 0) {
        write_to_char("Ты не умеешь говорить на древнем языке оружия.\r\n", ch);
        return false;
    }
    // The words are spoken and the lag is set before the condition and the skill are tested, so a
    // failed attempt is heard by the room and costs the same time as a good one.
    const VoiceText& text = voice_text(weapon->value[0]);
    act(ch, weapon, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "%s", text.incantation);
    act_per_recipient(ch, weapon, nullptr, TO_OTHERS | TO_VIS_C1, POS_RESTING, voice_for_viewer,
                      const_cast<VoiceText*>(&text), "%s", text.mocking);
    wait_at_least(ch, VOICE_LAG);
    // A worn weapon does not answer. As crash_obj takes away both condition and voice, a weapon
    // silenced in a parry has to be brought back to 100 before it can be enchanted again.
    if (weapon->condition < 100) {
        act(ch, weapon, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "$p не откликается тебе.");
        return false;
    }
    // The mean of the voice skill and the skill with this weapon: 80 and 60 give 70, so a roll of
    // 70 succeeds and 71 fails.
    const int chance = (skill + weapon_skill_percent(ch, weapon_skill_number(ch, weapon))) / 2;
    if (random_percent() > chance) {
        learn_by_use(ch, gsn_weapon_voice, false, 5);
        write_to_char("У тебя ничего не получилось.\r\n", ch);
        return false;
    }
    learn_by_use(ch, gsn_weapon_voice, true, 2);
    // Wisdom above 10 lengthens the effect and wisdom below 10 shortens it: 25 adds 15 to the
    // duration in the table. The result does not fall under 2.
    const int duration = std::max(2, skill_table[gsn_weapon_voice].duration + current_stat(ch, STAT_WIS) - 10);
    if (!obj_effect_voice(weapon, AFFECT_FROM_SKILL, duration, ch->cast_level()))
        act(ch, weapon, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "$p уже и так послуш$fно|ен|на|ны| тебе.");
    return false;
}

// ---------------------------------------------------------------------------
// Inside other characters' blows and casts

bool area_attack_extra(CHAR_DATA* ch, CHAR_DATA* victim, int sn)
{
    // The result tells the caller whether the main fight was cut short: true means that one of the
    // two is gone, they are apart or ch has another opponent. False covers both no extra blows and
    // blows that changed nothing.
    if (!ch || !victim || !ch->in_room || !(ch->comm & COMM_MULTIATTACK))
        return false;
    if (has_affect_bit(ch, AFF_BLIND | AFF_CHARM) || ch->daze > 0 || game_forbids_superclass_skills(ch))
        return false;
    // A character in another form keeps this flat 200 and needs no skill. For the others dexterity
    // 25, a speed mark of 1 and skill 100 give (50 + 50 + 100) / 2 = 100.
    int base = 200;
    if (!get_char_form(ch)) {
        const int skill = get_skill(ch, gsn_area_attack);
        if (skill <= 0)
            return false;
        base = (10 * (current_stat(ch, STAT_DEX) - 20) + 50 * speed_mark(ch) + skill) / 2;
    }
    int count = 0;
    int attacked = 0;
    CHAR_DATA* cursor;
    // The extra blows can take people out of the room. Registered on this stack, the cursor is
    // moved along when the record it stands on is unlinked, and the guard pops it on every way
    // out, the early return included.
    IteratorGuard<CHAR_DATA> walk(room_people_iterators, cursor, ch->in_room->people);
    while (CHAR_DATA* q = cursor) {
        // Stepped on before the blow, since q may be dead or out of the list afterwards and its
        // link must not be followed then.
        cursor = q->next_in_room;
        if (q == ch || q == victim || q->fighting != ch || is_dead_or_invalid(q))
            continue;
        ++count;
        // Every opponent considered lowers the chance for the next, even when the roll for it
        // failed. With base 100 and size 2 the chances run 100, 50, 33; each size step above 2
        // adds 30 before the division.
        const int chance = (base + 30 * (q->size - 2)) / count;
        if (chance <= 0 || random_percent() > chance)
            continue;
        learn_by_use(ch, gsn_area_attack, true, 6);
        {
            // The raised count marks the blow as an extra one for the code that player_hit runs,
            // and the former value returns at the end of this block, even after an exception.
            ScopedValue<int> counting(area_attack_count, area_attack_count + 1);
            player_hit(ch, q, sn);
        }
        if (is_dead_or_invalid(ch) || is_dead_or_invalid(victim) || victim->in_room != ch->in_room ||
            ch->fighting != victim)
            return true;
        // Two extra opponents are the most for one call; failed rolls do not count towards them.
        if (++attacked == 2)
            break;
    }
    return false;
}

bool circular_defence(CHAR_DATA* attacker, CHAR_DATA* victim, OBJ_DATA* weapon)
{
    if (!victim)
        return false;
    // A rider protects its mount first. Only without a rider does a player's guarded_by come into
    // question, and mobiles have no such second choice because they lack pcdata.
    CHAR_DATA* protector = victim->rider;
    if (!protector && victim->pcdata)
        protector = victim->pcdata->guarded_by;
    if (!protector || protector == victim || !in_same_group(protector, victim) ||
        protector->in_room != victim->in_room || !protector->fighting)
        return false;
    const int skill = get_skill(protector, gsn_circular_defence);
    if (skill <= 0)
        return false;
    // Passing this roll does not stop the blow; it merely lets the protector try an ordinary parry
    // in the victim's place. With skill 80 that happens on rolls up to 40, and check_parry then
    // decides.
    if (random_percent() > skill / 2) {
        learn_by_use(protector, gsn_circular_defence, false, 1);
        return false;
    }
    learn_by_use(protector, gsn_circular_defence, true, 1);
    return check_parry(attacker, victim, protector, weapon);
}

namespace {

// The shield strikes as a spiked weapon in the second hand for one blow;
// its own values come back however the blow ends.
class ShieldAsWeapon {
public:
    ShieldAsWeapon(CHAR_DATA* owner, OBJ_DATA* shield) : owner_(owner), shield_(shield)
    {
        // Everything that is overwritten below must be saved first. The owner's armour values are
        // kept too, as a later difference shows that the owner was recalculated during the blow.
        item_type_ = shield->item_type;
        std::copy(std::begin(shield->value), std::end(shield->value), std::begin(values_));
        std::copy(std::begin(owner->armor), std::end(owner->armor), std::begin(armor_));
        shield->item_type = ITEM_WEAPON;
        shield->value[0] = WEAPON_CLASS_SHIELD;
        // Three fifths of the power for the shield's level: a power of 50 gives 30.
        shield->value[1] = object_power_by_level(shield->level, false) * 3 / 5;
        shield->value[2] = 0;
        shield->value[3] = PIERCE_ATTACK;
        shield->value[4] = 0;
        // The slot is changed because the blow is asked to strike with WEAR_SECONDARY and should
        // find the shield there.
        shield->wear_loc = WEAR_SECONDARY;
    }
    ~ShieldAsWeapon()
    {
        // Type and values are given back wherever the shield is now, because a shield that was
        // taken off must not remain a weapon.
        shield_->item_type = item_type_;
        std::copy(std::begin(values_), std::end(values_), std::begin(shield_->value));
        // Taken off or gone with a corpse meanwhile: its new place stays.
        if (shield_->carried_by == owner_ && shield_->wear_loc == WEAR_SECONDARY) {
            // The slot has to be right before recalc runs, or the shield's armour would be left
            // out once more.
            shield_->wear_loc = WEAR_SHIELD;
            // Recalculated while the shield was a weapon: its armour was left out.
            if (!std::equal(std::begin(armor_), std::end(armor_), std::begin(owner_->armor)))
                owner_->recalc();
        }
    }
    // A copy would restore the same shield a second time, perhaps after a later blow has disguised
    // it again.
    ShieldAsWeapon(const ShieldAsWeapon&) = delete;
    ShieldAsWeapon& operator=(const ShieldAsWeapon&) = delete;

private:
    CHAR_DATA* owner_;
    OBJ_DATA* shield_;
    int item_type_ = 0;
    // These lengths must match the value array of the object and the armor array of the character:
    // std::copy writes as many elements as those have.
    int values_[5] = {};
    int armor_[4] = {};
};

// One strike of the spiked shield; whether the fight is over.
bool strike_with_shield(CHAR_DATA* ch, CHAR_DATA* victim, OBJ_DATA* shield, int skill)
{
    ShieldAsWeapon as_weapon(ch, shield);
    // The result is computed while the disguise is still on; the destructor turns the shield back
    // before the caller goes on.
    return offhand_blow(ch, victim, gsn_shield_hit, WEAR_SECONDARY, gsn_shield_hit, skill);
}

} // namespace

bool shield_hit(CHAR_DATA* ch, CHAR_DATA* victim)
{
    if (!ch || !victim)
        return false;
    OBJ_DATA* shield = worn_object(ch, WEAR_SHIELD);
    if (!shield || shield->affected.find(gsn_razors) < 0)
        return false;
    const int skill = get_skill(ch, gsn_shield_hit);
    if (skill <= 0)
        return false;
    // The true returned at the end says that the shield struck, not that the fight is over; the
    // latter is used here just to hold back the second blow.
    const bool over = strike_with_shield(ch, victim, shield, skill);
    // Haste grants a second strike. By now the first disguise is undone, so the shield is back in
    // its own slot unless it was lost during the blow, and the comparison tells the two cases
    // apart.
    if (!over && has_affect_bit(ch, AFF_HASTE) && worn_object(ch, WEAR_SHIELD) == shield)
        strike_with_shield(ch, victim, shield, skill);
    return true;
}

namespace {

// Set while a mirrored spell runs, so that it is never mirrored again.
bool reflecting = false;

// The cast back: the caster becomes the victim of its own spell.
class ReflectedRoles {
public:
    // The old roles are stored by the initializers before the body swaps them. The mark also
    // raises reflecting, which makes reflect_magic refuse at once during the cast back.
    explicit ReflectedRoles(CastContext& cast)
        : cast_(cast), caster_(cast.caster), victim_(cast.victim), source_(cast.source), mark_(reflecting, true)
    {
        cast.caster = victim_;
        cast.victim = caster_;
        cast.source = CAST_FROM_REFLECTION;
    }
    ~ReflectedRoles()
    {
        // The caller goes on using the same context after the reflection, so it must find its own
        // roles and source again. The mark is released after this body has run.
        cast_.caster = caster_;
        cast_.victim = victim_;
        cast_.source = source_;
    }
    ReflectedRoles(const ReflectedRoles&) = delete;
    ReflectedRoles& operator=(const ReflectedRoles&) = delete;

private:
    CastContext& cast_;
    CHAR_DATA* caster_;
    CHAR_DATA* victim_;
    int source_;
    ScopedValue<bool> mark_;
};

bool paladin_mirror(CastContext& cast)
{
    CHAR_DATA* caster = cast.caster;
    CHAR_DATA* victim = cast.victim;
    // This mirror asks for no shield, weapon or moves: the facet, the affect and a roll of at most
    // 40 are enough.
    if (!victim->has_facet(2, true) || !has_affect_bit(victim, AFF_MIRROR) || random_percent() > 40)
        return false;
    act(victim, nullptr, caster, TO_OTHERS, POS_RESTING, "Магическое зеркало $c-Tr отклоняет магию $Cr!");
    act(victim, nullptr, caster, TO_VICT, POS_RESTING, "Магическое зеркало $c-Tr отклоняет твою магию!");
    act(victim, nullptr, caster, TO_CHAR | TO_SELF, POS_RESTING, "Твоё магическое зеркало отклоняет магию $Cr!");
    // The spell is stopped without being sent back; what the caster gets instead is this variable,
    // which lasts ten seconds.
    caster->vars.SetForDuration("double_mana", ScriptValue(1), "10 second");
    return true;
}

} // namespace

bool reflect_magic(CastContext& cast)
{
    CHAR_DATA* caster = cast.caster;
    CHAR_DATA* victim = cast.victim;
    const int sn = cast.skill;
    // Spells cast on oneself and those from magic objects pass through, and so does any spell
    // while another one is being sent back. Without that last test two mirrors could throw a spell
    // to and fro without end.
    if (reflecting || !caster || !victim || victim == caster || (cast.source & CAST_FROM_OBJECTS))
        return false;
    // The number is used as an index into skill_table just below, so the range has to be tested
    // first.
    if (sn <= 0 || sn >= MAX_SKILL)
        return false;
    const uint64_t spell_flags = skill_table[sn].flags;
    if (!(spell_flags & (SKILL_SHIELD_REFLECTS | SKILL_WEAPON_REFLECTS)))
        return false;
    // The two mirrors exclude each other: the paladin's one gets its chance only when the victim
    // is not watching for spells by skill.
    if (!(victim->comm & COMM_MIRROR))
        return paladin_mirror(cast);

    OBJ_DATA* shield = worn_object(victim, WEAR_SHIELD);
    int skill_sn = 0;
    if (shield) {
        // A worn shield settles the matter. If it is not burnproof or the spell cannot be turned
        // by shields, the weapons are not considered as a substitute.
        if (!(shield->extra_flags & ITEM_BURNPROOF) || !(spell_flags & SKILL_SHIELD_REFLECTS))
            return false;
        skill_sn = gsn_mirror;
    } else {
        OBJ_DATA* main = worn_object(victim, WEAR_WIELD);
        OBJ_DATA* second = worn_object(victim, WEAR_SECONDARY);
        if (!main || !second || !(main->extra_flags & ITEM_BURNPROOF) || !(second->extra_flags & ITEM_BURNPROOF) ||
            !(spell_flags & SKILL_WEAPON_REFLECTS))
            return false;
        skill_sn = gsn_crossed_blades;
    }
    const int skill = get_skill(victim, skill_sn);
    // At least 2% of the full moves must be left, though a success takes 1%: with a maximum of 500
    // one needs 10 and pays 5. A failed attempt costs none.
    if (skill <= 0 || victim->move < victim->max_move / 50)
        return false;
    // Watching for the right spell more than doubles the chance: skill 90 gives 63 instead of 30.
    const int chance = watched_spell(victim) == sn ? skill * 7 / 10 : skill / 3;
    if (random_percent() > chance) {
        learn_by_use(victim, skill_sn, false, 2);
        return false;
    }
    victim->move -= victim->max_move / 100;
    learn_by_use(victim, skill_sn, true, 2);
    const int kind = skill_table[sn].damage_kind;
    if (shield) {
        act(victim, nullptr, caster, TO_CHAR | TO_OTHERS, POS_RESTING,
            "$c-Ti молниеносно заслоняе$yшься|тся| щитом, отражая магию $Cr!");
        act(victim, nullptr, caster, TO_VICT, POS_RESTING, "$c-Ti молниеносно заслоняется щитом, отражая твою магию!");
        // The spell is already stopped here; this second roll decides whether it also flies back.
        // From another room it is sent back whatever the roll, so the plain exchange of blows
        // below happens only between two in the same room.
        if (random_percent() <= skill / 3 || caster->in_room != victim->in_room) {
            ReflectedRoles back(cast);
            // The cast starts again from its precheck with the roles exchanged. The inner block
            // matters, as it restores them before the function returns.
            cast.invoke(INVOKE_PRECHECK);
        } else {
            deal_damage(victim, caster, 0, sn, kind, DAMAGE_MESSAGES, 0);
        }
    } else {
        act(victim, nullptr, caster, TO_CHAR | TO_OTHERS, POS_RESTING,
            "$c-Ti молниеносно скрещивае$yшь|т| своё оружие, рассеивая магию $Cr!");
        act(victim, nullptr, caster, TO_VICT, POS_RESTING,
            "$c-Ti молниеносно скрещивает своё оружие, рассеивая твою магию!");
        // Crossed weapons merely scatter the spell and do not return it. The blow of 0 runs from
        // the caster to the victim and without DAMAGE_MESSAGES, unlike the shield's, which goes
        // the other way.
        deal_damage(caster, victim, 0, sn, kind, 0, 0);
    }
    // True tells the caller that the spell was turned away, whether it was sent back or just
    // dispersed.
    return true;
}
