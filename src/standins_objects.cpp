// Services of later components that object places and destruction call,
// with their neutral answers.
#include "service_standins.h"

#include "mem.h"

// Until scripts exist tests may stand in for an object's handlers.
void (*object_event_answer)(OBJ_DATA* obj, const char* event) = nullptr;
void raise_object_event(OBJ_DATA* obj, const char* event)
{
    if (object_event_answer)
        object_event_answer(obj, event);
}
void quest_forget_object(OBJ_DATA*) {}
void RuneWritings::forget_object(OBJ_DATA*) {}

bool (*object_timer_answer)(OBJ_DATA* obj) = nullptr;
bool raise_object_timer(OBJ_DATA* obj)
{
    return object_timer_answer && object_timer_answer(obj);
}
