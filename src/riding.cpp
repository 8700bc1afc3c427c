#include "riding.h"

#include "act.h"
#include "character.h"
#include "fight.h"
#include "fight_damage.h"
#include "learning.h"
#include "mem.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "util.h"

namespace {

// The rider and the mount of the link ch belongs to; false when it has none.
bool find_pair(CHAR_DATA* ch, CHAR_DATA*& rider, CHAR_DATA*& mount)
{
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
    for (const auto& cover : covers)
        if ((rider->affected_by & cover.bit) && cover.skill > 0)
            rider->remove_affect_type(cover.skill);
}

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
    ch->mount = ch->rider = nullptr;
    if (!strip || !rider->valid)
        return;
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
    if (high > 0)
        learn_by_use(rider, gsn_riding, false, 1);
    set_daze(rider, 48);
    unlink_rider(rider, true);
}

bool mount_may_attack(CHAR_DATA* mount, CHAR_DATA* target)
{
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
