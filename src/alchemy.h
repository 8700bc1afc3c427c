// Alchemy: the elixirs and essences brewed in drink containers.
#pragma once

struct OBJ_DATA;

// An elixir or essence in the container turns back into plain water, and
// the container takes back its prototype's level and names.
void alchemy_discharge(OBJ_DATA* container);
