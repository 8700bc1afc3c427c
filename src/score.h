// The score sheet: the words it puts into its fields, and the sheet itself
// for a viewer looking at a character.
#pragma once

#include "std/string.h"

struct CHAR_DATA;

// Both languages in their markup; the sheet's field shows the reader's.
const char* score_alignment_word(int alignment);
String score_position_sentence(CHAR_DATA* ch);
// The sheet of ch as the viewer reads it, with the viewer's affects when he
// looks at himself with autoaffect on, and ch's penalties.
void show_score(CHAR_DATA* viewer, CHAR_DATA* ch);
