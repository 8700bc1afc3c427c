// The world's areas: boot and resets.
#pragma once

// Ages every area and resets those old enough.
void areas_update();
// The RANDOM script events of areas and of objects.
void areas_random_update();
void objects_random_update();
