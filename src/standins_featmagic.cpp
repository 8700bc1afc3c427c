// Neutral behaviours until the breathing, casting and attacking features
// are built.
#include "mob_features_classes.h"

// Makes the breathing, casting and attacking features do nothing when their turn to act comes:
// each act returns at once without reading the mobile. Since act is void, a caller cannot tell an
// idle feature from one that acted.
void FEATURE_breath_any::act(CHAR_DATA*) const {}
void FEATURE_breath_acid::act(CHAR_DATA*) const {}
void FEATURE_breath_fire::act(CHAR_DATA*) const {}
void FEATURE_breath_frost::act(CHAR_DATA*) const {}
void FEATURE_breath_gas::act(CHAR_DATA*) const {}
void FEATURE_breath_lightning::act(CHAR_DATA*) const {}
void FEATURE_cast_adept::act(CHAR_DATA*) const {}
void FEATURE_cast_cleric::act(CHAR_DATA*) const {}
void FEATURE_cast_judge::act(CHAR_DATA*) const {}
void FEATURE_cast_mage::act(CHAR_DATA*) const {}
void FEATURE_cast_undead::act(CHAR_DATA*) const {}
void FEATURE_poison::act(CHAR_DATA*) const {}
void FEATURE_plague::act(CHAR_DATA*) const {}
void FEATURE_vampire::act(CHAR_DATA*) const {}
void FEATURE_fear::act(CHAR_DATA*) const {}
void FEATURE_necromagic::act(CHAR_DATA*) const {}
void FEATURE_chill::act(CHAR_DATA*) const {}
void FEATURE_weaken::act(CHAR_DATA*) const {}
// No opponent is looked up and no spell is started, whatever number is given.
void cast_at_opponent(CHAR_DATA*, int) {}
