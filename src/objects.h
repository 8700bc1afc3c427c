// Object places and destruction.
#pragma once

struct OBJ_DATA;

// Takes the object out of its room, container or carrier.
void detach_obj(OBJ_DATA* obj);
// Destroys the object and its contents; the record is freed at the end of
// the pulse.
void destroy_object(OBJ_DATA* obj);
