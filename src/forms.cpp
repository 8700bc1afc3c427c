#include "forms.h"

namespace {
bool form_view = true;
}

bool form_view_get()
{
    return form_view;
}

bool form_view_swap(bool on)
{
    bool previous = form_view;
    form_view = on;
    return previous;
}

void form_view_set(bool on)
{
    form_view = on;
}
