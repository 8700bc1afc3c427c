// Named on/off switches of the server.
#pragma once

void add_switch(const char* name, const char* description, bool enabled);
// The state of the first switch of that name; false for an unknown name.
bool is_service_enabled(const char* name);
void delete_all_services();
