// Neutral behaviours until the trades of mobiles are built.
#include "mob_features_classes.h"

void FEATURE_fido::act(CHAR_DATA*) const {}
void FEATURE_guard::act(CHAR_DATA*) const {}
void FEATURE_janitor::act(CHAR_DATA*) const {}
void FEATURE_executioner::act(CHAR_DATA*) const {}
void FEATURE_thief::act(CHAR_DATA*) const {}
void FEATURE_nasty::act(CHAR_DATA*) const {}
