// Shape-shifted forms: whether code sees a player's form or his own self.
#pragma once

bool form_view_get();
// Sets the form view and returns the previous value.
bool form_view_swap(bool on);
void form_view_set(bool on);
