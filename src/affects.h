// Affects of characters and objects.
#pragma once

// Counts down every timed affect, every pulse.
void affects_update();
