// Alchemy: the elixirs and essences brewed in drink containers.
#pragma once

struct OBJ_DATA;

// An elixir or essence in the container turns back into plain water, and
// the container takes back its prototype's level and names.
void alchemy_discharge(OBJ_DATA* container);
// Changes the amount in the container by delta within 0..capacity and
// keeps its carrier's load right; an emptied container is discharged.
void container_add_amount(OBJ_DATA* container, int delta);

struct CHAR_DATA;

// Whether a potion, pill, wand or magic weapon still works for the user: an
// object brewed from an essence draws on the essence's power, and may flare
// up, smoke or spark instead. count spells of the list (ending at a value
// below 1) are costed.
bool alchemy_item_works(CHAR_DATA* user, OBJ_DATA* obj, int count, const int* skills);
// Pours amount units (-1: all) of the source into the target, or out onto
// the ground when the target is null, mixing elixirs by the alchemists' rules.
void alchemy_pour(CHAR_DATA* ch, OBJ_DATA* source, OBJ_DATA* target, int amount);

// Writes the alchemy file.
void alchemy_save();
