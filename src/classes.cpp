// The class tests: every class a player has had counts, and a mobile is of
// the class its act bits and features make it.
#include "classes.h"

#include <algorithm>

#include "mem.h"
#include "mob_features.h"
#include "skills.h"
#include "tables.h"

namespace {

// The act bit of a mobile of the class, by CharClass.
constexpr int64_t CLASS_MOBILE_ACT[CLASS_COUNT] = {ACT_MAGE, ACT_CLERIC, ACT_THIEF, ACT_WARRIOR};

bool mobile_has_class(CHAR_DATA* mobile, int char_class)
{
    if (mobile->act & CLASS_MOBILE_ACT[char_class])
        return true;
    if (char_class == CLASS_MAGE)
        return mobile->has_feature(&feature_cast_mage);
    if (char_class == CLASS_CLERIC)
        return mobile->has_feature(&feature_cast_cleric) || mobile->has_feature(&feature_cast_adept);
    return false;
}

// The highest of a class column over the player's classes; 100 without one.
int best_class_percent(CHAR_DATA* ch, int CLASS_TYPE::*column)
{
    if (!ch || !ch->pcdata || ch->is_npc())
        return 100;
    int best = -1;
    for (int c = 0; c < CLASS_COUNT; ++c)
        if (has_class(ch, c))
            best = std::max(best, class_table[c].*column);
    return best < 0 ? 100 : best;
}

} // namespace

bool has_class(CHAR_DATA* ch, int char_class)
{
    if (!ch || char_class < 0 || char_class >= CLASS_COUNT)
        return false;
    if (ch->is_npc())
        return mobile_has_class(ch, char_class);
    if (!ch->pcdata)
        return false;
    if (ch->pcdata->char_class == char_class)
        return true;
    for (int held : ch->pcdata->more_classes)
        if (held == char_class)
            return true;
    return false;
}

bool is_thief(CHAR_DATA* ch) { return has_class(ch, CLASS_THIEF); }
bool is_warrior(CHAR_DATA* ch) { return has_class(ch, CLASS_WARRIOR); }

bool is_multiclass(CHAR_DATA* ch)
{
    return ch && ch->pcdata && !ch->is_npc() && ch->pcdata->more_classes.size() > 0;
}

int class_hp_percent(CHAR_DATA* ch) { return best_class_percent(ch, &CLASS_TYPE::hp_percent); }
int class_mana_percent(CHAR_DATA* ch) { return best_class_percent(ch, &CLASS_TYPE::mana_percent); }

bool CHAR_DATA::is_caster_class()
{
    if (is_npc())
        return (act & (ACT_MAGE | ACT_CLERIC)) != 0;
    for (int c = 0; c < CLASS_COUNT; ++c)
        if ((class_table[c].flags & CLASS_CASTER) && has_class(this, c))
            return true;
    return false;
}

bool CHAR_DATA::is_cleric() { return has_class(this, CLASS_CLERIC); }
