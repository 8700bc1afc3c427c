/*
 * Ties two characters together as rider and mount and runs the mounting and dismounting commands
 * on top of that tie. The tie is a pair of pointers, mount on the rider and rider on the mount:
 * link_rider sets both, and unlink_rider clears them from either end. The checks for parted rooms
 * and for a fall first resolve whichever half they were given into a rider and a mount, and end in
 * unlink_rider when the pair must part. do_mount settles on a target, rolls the riding skill and
 * calls link_rider on success. mount_may_attack leaves the tie alone and only judges a target.
 */
#include "riding.h"

#include "act.h"
#include "affects.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "fight.h"
#include "fight_damage.h"
#include "find.h"
#include "forms_powers.h"
#include "game.h"
#include "group.h"
#include "handlers.h"
#include "knight.h"
#include "learning.h"
#include "mem.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "util.h"
#include "visibility.h"

namespace {

// The rider and the mount of the link ch belongs to; false when it has none.
bool find_pair(CHAR_DATA* ch, CHAR_DATA*& rider, CHAR_DATA*& mount)
{
    // On false both outputs are left unset, so a caller must test the result before it reads them.
    // Only ch's own pointers are followed; whether the partner points back is not checked here.
    if (!ch)
        return false;
    if (ch->mount) {
        rider = ch;
        mount = ch->mount;
        return true;
    }
    if (ch->rider) {
        rider = ch->rider;
        mount = ch;
        return true;
    }
    return false;
}

} // namespace

void link_rider(CHAR_DATA* rider, CHAR_DATA* mount)
{
    if (!rider || !mount || rider == mount)
        return;
    // Linking the same pair again is a quiet no-op. It has to come before the next test, which
    // would otherwise log the existing link as a clash.
    if (rider->mount == mount && mount->rider == rider)
        return;
    // Another link on either side would leave a half pointing at a partner
    // that no longer points back, or a character riding and ridden at once.
    if (rider->mount || rider->rider || mount->mount || mount->rider) {
        log_bug("link_rider: %s or %s is already linked.", rider->name, mount->name);
        return;
    }
    rider->mount = mount;
    mount->rider = rider;
    rider->on = nullptr;
    const struct {
        int64_t bit;
        int skill;
    } covers[] = {{AFF_HIDE, gsn_hide}, {AFF_SNEAK, gsn_sneak}, {int64_t(AFF_FLYING), skill_number("fly")}};
    // A cover is taken off only when its bit is set on the rider and its skill number is positive,
    // so a skill lookup that yields 0 or less removes nothing.
    for (const auto& cover : covers)
        if ((rider->affected_by & cover.bit) && cover.skill > 0)
            rider->remove_affect_type(cover.skill);
}

// Works from either half, and does nothing when ch has no link. The rider and mount found at the
// start stay in local variables, because the pointers they came from are cleared before the former
// rider is used again.
void unlink_rider(CHAR_DATA* ch, bool strip)
{
    CHAR_DATA* rider;
    CHAR_DATA* mount;
    if (!find_pair(ch, rider, mount))
        return;
    // A partner that points elsewhere keeps its own link.
    if (mount->rider == rider)
        mount->rider = nullptr;
    if (rider->mount == mount)
        rider->mount = nullptr;
    // Whatever the partner pointed at, ch itself leaves here with neither a mount nor a rider.
    ch->mount = ch->rider = nullptr;
    if (!strip || !rider->valid)
        return;
    // Nothing records which covers link_rider took off, so all three are asked for, whether or not
    // the rider had them before mounting.
    rider->reapply_granted_spell(gsn_hide);
    rider->reapply_granted_spell(gsn_sneak);
    rider->reapply_granted_spell(skill_number("fly"));
}

void unlink_if_apart(CHAR_DATA* ch)
{
    CHAR_DATA* rider;
    CHAR_DATA* mount;
    if (find_pair(ch, rider, mount) && rider->in_room != mount->in_room)
        unlink_rider(ch, true);
}

// The louder counterpart of unlink_if_apart. The link is broken before the messages go out, and
// each side's message is sent only if that character is in a room. The daze is set in either case.
void split_rider_if_apart(CHAR_DATA* ch)
{
    CHAR_DATA* rider;
    CHAR_DATA* mount;
    if (!find_pair(ch, rider, mount) || rider->in_room == mount->in_room)
        return;
    unlink_rider(rider, true);
    if (mount->in_room)
        act(mount, nullptr, rider, TO_OTHERS | TO_VIS_C1, POS_RESTING,
            "$c-Ti остал$gось|ся|аcь|| без всадни$Gка|ка|цы||.");
    if (rider->in_room) {
        act(rider, nullptr, mount, TO_CHAR, POS_RESTING, "Ой! А куда дел$Gось|ся|ась|| $N?! Ты падаешь!");
        act(rider, nullptr, nullptr, TO_OTHERS | TO_VIS_C1, POS_RESTING, "$n падает!");
    }
    set_daze(rider, 48);
}

void keep_in_saddle(CHAR_DATA* ch, int low, int high, bool tell)
{
    CHAR_DATA* rider;
    CHAR_DATA* mount;
    if (!find_pair(ch, rider, mount))
        return;
    if (high > 0) {
        // The chance slides in a straight line from low at skill 0 to high at skill 100. With low
        // 20, high 80 and skill 50 it is 20 + 50 * 60 / 100 = 50, so a roll of 50 holds and 51
        // falls.
        const int chance = low + get_skill(rider, gsn_riding) * (high - low) / 100;
        if (random_percent() <= chance) {
            if (tell) {
                act(rider, nullptr, mount, TO_ROOM | TO_SKILLSPAM, POS_RESTING,
                    "$n пытается удержаться на $C-t6, и это $m удаётся.");
                act(rider, nullptr, mount, TO_CHAR | TO_SKILLSPAM, POS_RESTING,
                    "Ты пытаешься удержаться на $C-t6, и это тебе удаётся.");
            }
            learn_by_use(rider, gsn_riding, true, 1);
            return;
        }
    }
    if (tell)
        act(rider, nullptr, mount, TO_CHAR | TO_ROOM | TO_VIS_C1, POS_RESTING,
            high > 0 ? "$c-Ti пытае$yшься|тся| удержаться на $C-t6, но падае$yшь|т|!" : "$c-Ti падае$yшь|т| с $C-t2!");
    // A fall that had a roll still gives a chance to learn, as a failed use. A certain fall, with
    // high 0 or less, tested no skill and teaches nothing.
    if (high > 0)
        learn_by_use(rider, gsn_riding, false, 1);
    set_daze(rider, 48);
    unlink_rider(rider, true);
}

bool mount_may_attack(CHAR_DATA* mount, CHAR_DATA* target)
{
    // The restrictions bind only a character that is being ridden; without a rider any target is
    // accepted here.
    if (!mount || !mount->rider)
        return true;
    CHAR_DATA* owner = pet_owner(mount);
    // The owner who ordered the attack hears why not; otherwise the mount.
    const bool owner_ordered = owner && ordering_master == owner;
    if (target == mount->rider) {
        if (owner_ordered)
            act(owner, nullptr, mount, TO_CHAR | TO_SELF, POS_RESTING, "Ты хочешь, чтобы тво$Gе|й|я|| $N тебя укусил$A?");
        else
            act(mount, nullptr, owner ? owner : mount->rider, TO_CHAR | TO_SELF, POS_RESTING,
                "Ты хочешь обидеть тво$Gего|его|ю|| хозя$Gина|ина|йку||?");
        return false;
    }
    CHAR_DATA* opponent = mount->fighting;
    // When the mount is not fighting, this test is passed over and any target but the rider is
    // allowed. In a fight the opponent's own mount counts as part of the opponent.
    if (opponent && target != opponent && target != opponent->mount) {
        if (owner_ordered)
            act(owner, nullptr, mount, TO_CHAR | TO_SELF, POS_RESTING,
                "Тво$Gе|й|я|| $N может так напасть только на твоего\r\nнепосредственного противника или его лошадь.");
        else
            act(mount, nullptr, owner ? owner : mount->rider, TO_CHAR | TO_SELF, POS_RESTING,
                "Ты можешь так напасть только на непосредственного противника\r\n"
                "тво$Gего|его|ей|| хозя$Gина|ина|йки|| или его лошадь.");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The commands

namespace {

bool is_rider_class(const CHAR_DATA* ch)
{
    return is_paladin(ch) || is_knight(ch);
}

// Paladins and knights mount in the middle of a fight, unless a game holds
// them or a healer paladin's vows keep him out of the saddle.
bool may_mount_fighting(CHAR_DATA* ch)
{
    return is_rider_class(ch) && GameManager::instance().char_unrestricted(ch) && !ch->has_facet(FACET_HEALER, true);
}

// A fighting mount is taken only by the classes that ride into battle.
bool may_take_fighting(CHAR_DATA* ch)
{
    // This concerns the target's fight, while may_mount_fighting concerns the fight of the one who
    // mounts. do_mount can need both in one call.
    return is_rider_class(ch) && !is_in_game(ch);
}

// The silent test used when no name was given. It covers much the same ground as
// refuse_named_mount, so a rule changed in one usually has to change in the other. A mobile must
// be ch's own pet, a player must be in ch's group, and the mount must be strictly larger than the
// rider.
bool mountable_by(CHAR_DATA* ch, CHAR_DATA* target)
{
    if (target == ch || !(target->act & ACT_RIDING) || target->rider || !can_see_char(ch, target))
        return false;
    if (target->is_npc() ? pet_owner(target) != ch : !in_same_group(ch, target))
        return false;
    if (target->fighting && !may_take_fighting(ch))
        return false;
    return target->size > ch->size;
}

// The refusals of a named mount, in the order the rider hears them.
bool refuse_named_mount(CHAR_DATA* ch, CHAR_DATA* target)
{
    if (target == ch) {
        write_to_char("Сложный случай...\r\n", ch);
        return true;
    }
    if (!(target->act & ACT_RIDING)) {
        act(ch, nullptr, target, TO_CHAR | TO_SELF, POS_DEAD, "На $C6 нельзя ездить.");
        return true;
    }
    // A mobile with no owner at all is nobody's horse either.
    if (target->is_npc() && pet_owner(target) != ch) {
        act(ch, nullptr, target, TO_CHAR | TO_SELF, POS_DEAD, "Ты - не хозя$gин|ин|йка|| $C2.");
        return true;
    }
    if (ch->mount == target) {
        act(ch, nullptr, target, TO_CHAR | TO_SELF, POS_DEAD, "Ты уже оседлал$a $C2.");
        return true;
    }
    if (target->rider) {
        act(ch, nullptr, target, TO_CHAR | TO_SELF, POS_DEAD, "Ты опоздал$a, $C2 уже оседлали.");
        return true;
    }
    if (target->is_pc() && !in_same_group(ch, target)) {
        write_to_char("Нет уж... кобылка больно норовистая!\r\n", ch);
        return true;
    }
    if (target->fighting && !may_take_fighting(ch)) {
        act(ch, nullptr, target, TO_CHAR | TO_SELF, POS_DEAD, "$C3 сейчас не до тебя!");
        return true;
    }
    if (target->size <= ch->size) {
        write_to_char("Маловата лошадка!\r\n", ch);
        return true;
    }
    return false;
}

} // namespace

// Returns false on success as well as on refusal, so the result does not tell whether ch is now
// mounted; ch->mount does.
bool do_mount(CHAR_DATA* ch, char* argument)
{
    if (ch->mount) {
        write_to_char("Ты и так уже верхом.\r\n", ch);
        return false;
    }
    if (ch->rider) {
        act(ch, nullptr, nullptr, TO_CHAR | TO_SELF, POS_DEAD, "На тебе само$gм|м|ой|| едут.");
        return false;
    }
    if (ch->fighting && !may_mount_fighting(ch)) {
        write_to_char("Тебе не до этого, ты воюешь!\r\n", ch);
        return false;
    }
    // Both bits have to be present: having arms without legs, or legs without arms, is refused
    // too.
    if ((ch->parts & (PART_ARMS | PART_LEGS)) != (PART_ARMS | PART_LEGS)) {
        write_to_char("Чтобы ездить верхом нужны руки и ноги. У тебя их нет.\r\n", ch);
        return false;
    }
    // Someone who can be ridden may not ride, which keeps a mount from sitting on another mount.
    if (ch->act & ACT_RIDING) {
        act(ch, nullptr, nullptr, TO_CHAR | TO_SELF, POS_DEAD, "Ты - сам$a себе лошадь.");
        return false;
    }
    if (!ch->in_room)
        return false;

    char word[256];
    split_first_word(argument, word);
    CHAR_DATA* target = nullptr;
    if (!word[0]) {
        // Without a name the first suitable character in the room's list is taken, and unsuitable
        // ones are passed over without a message.
        for (CHAR_DATA* other = ch->in_room->people; other && !target; other = other->next_in_room)
            if (mountable_by(ch, other))
                target = other;
        if (!target) {
            write_to_char("Сесть верхом на кого?\r\n", ch);
            return false;
        }
    } else {
        target = find_char_in_room(ch, word, FIND_TELL, '4');
        if (!target || refuse_named_mount(ch, target))
            return false;
    }

    if (ch->in_room->sector == SECT_INSIDE) {
        if (ch->size > SIZE_SMALL) {
            write_to_char("Здесь мало места, чтобы оседлать кого-либо.\r\n", ch);
            return false;
        }
        // The two sizes together may reach 4 indoors. A rider of size 1 fits on a mount of size 3,
        // but not on one of size 4, since that makes 5.
        if (ch->size + target->size > 4) {
            write_to_char("Здесь мало места, чтобы оседлать такую лошадку.\r\n", ch);
            return false;
        }
    }
    if (target->position < POS_FIGHTING) {
        act(ch, nullptr, target, TO_CHAR | TO_SELF, POS_DEAD, "Надо, чтобы $N встал$A.");
        return false;
    }
    const int skill = get_skill(ch, gsn_riding);
    if (skill <= 0) {
        act(ch, nullptr, target, TO_CHAR | TO_SELF, POS_DEAD, "Ты даже не знаешь, с какой стороны подойти к $C3.");
        return false;
    }
    if (web_hinders_move(ch))
        return false;

    // The attempt fails when the roll exceeds the skill: at skill 75, rolls of 76 to 100 fail.
    // Both outcomes feed the learning and lead to the same wait below.
    if (random_percent() > skill) {
        act(ch, nullptr, target, TO_CHAR | TO_ROOM | TO_VIS_C1, POS_RESTING,
            "$c-Ti пытае$yшься|тся| залезть на $C-t4, но неудачно.");
        learn_by_use(ch, gsn_riding, false, 4);
    } else {
        act(ch, nullptr, target, TO_CHAR | TO_ROOM | TO_VIS_C1, POS_RESTING, "$c-Ti сади$yшься|тся| верхом на $C-t4.");
        learn_by_use(ch, gsn_riding, true, 4);
        // The messages and the learning step run before the link is made, so both characters and
        // their rooms are checked once more. If one is no longer valid or they have parted, no
        // link is made.
        if (ch->valid && target->valid && ch->in_room == target->in_room) {
            link_rider(ch, target);
            char_remove_affect_types(target, {gsn_hide, gsn_masquerade, gsn_sneak});
        }
    }
    if (ch->valid)
        wait_at_least(ch, 4);
    return false;
}

// Serves both ends of the link: a rider gets off, a mount throws its rider. The argument is
// ignored, and false is returned in each case.
bool do_dismount(CHAR_DATA* ch, char*)
{
    if (CHAR_DATA* mount = ch->mount) {
        act(ch, nullptr, mount, TO_CHAR | TO_ROOM | TO_VIS_C1, POS_RESTING, "$c-Ti спешивае$yшься|тся|.");
        unlink_rider(ch, true);
        wait_at_least(ch, 12);
        return false;
    }
    if (CHAR_DATA* rider = ch->rider) {
        if (ch->in_room)
            act(ch, nullptr, rider, TO_CHAR | TO_ROOM | TO_VIS_C2, POS_RESTING, "$c-Ti сбрасывае$yшь|т| $C-t4.");
        wait_at_least(ch, 12);
        // The thrown rider is dazed through the local pointer; unlink_rider clears ch->rider just
        // after.
        inflict_daze(rider, 48);
        unlink_rider(ch, true);
        return false;
    }
    write_to_char("Ты и так ни на ком не едешь.\r\n", ch);
    return false;
}
