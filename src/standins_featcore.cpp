// Neutral set-ups until the features' set-ups and the questors are built.
#include "mob_features_classes.h"

// Gives mobile features empty bodies, so that setting them up leaves the mobile's index data as it
// was, and acting or showing prints and changes nothing.
void FEATURE_questor::act(CHAR_DATA*) const {}
void FEATURE_questor::setup(MOB_INDEX_DATA*) const {}
void FEATURE_stays_put::setup(MOB_INDEX_DATA*) const {}
void FEATURE_cast_adept::setup(MOB_INDEX_DATA*) const {}
void FEATURE_cast_cleric::setup(MOB_INDEX_DATA*) const {}
void FEATURE_cast_mage::setup(MOB_INDEX_DATA*) const {}
void FEATURE_enchant_questor::setup(MOB_INDEX_DATA*) const {}
void FEATURE_alchemy_questor::setup(MOB_INDEX_DATA*) const {}
void FEATURE_necromancy_questor::setup(MOB_INDEX_DATA*) const {}
// Sends nothing to the character, whatever features are held.
void FEATURES::show(CHAR_DATA*) const {}
