// Manuals of ancient power: the kinds of manual, and the ancient knowledge
// that players spend for stronger spells and skills.
#include "manuals.h"

#include <cmath>

#include "act.h"
#include "mem.h"
#include "random.h"
#include "skills.h"

namespace {

constexpr const char* MANUAL_NAME = "свит|ок|ка|ку|ок|ком|ке древней силы";

} // namespace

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
const int manual_table_size = int(sizeof(manual_table) / sizeof(manual_table[0])) - 1;

bool use_ancient_knowledge(CHAR_DATA* ch, int skill, bool roll)
{
    if (!ch || ch->is_npc() || !ch->pcdata || skill <= 0 || skill >= MAX_SKILL)
        return false;
    int& knowledge = ch->pcdata->ancient_knowledge[skill];
    if (knowledge <= 0)
        return false;
    if (roll) {
        const int chance = int(100 * std::pow(knowledge / 100.0, 0.4));
        if (random_percent() > chance)
            return false;
    }
    if (!(ch->pcdata->config & CONFIG_BONUS))
        return false;
    knowledge -= number_range(2, 3);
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
