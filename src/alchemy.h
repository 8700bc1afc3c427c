// Alchemy: the elixirs and essences brewed in drink containers.
#pragma once

struct OBJ_DATA;

// An elixir or essence in the container turns back into plain water, and
// the container takes back its prototype's level and names.
void alchemy_discharge(OBJ_DATA* container);
// Changes the amount in the container by delta within 0..capacity and
// keeps its carrier's load right; an emptied container is discharged.
void container_add_amount(OBJ_DATA* container, int delta);
