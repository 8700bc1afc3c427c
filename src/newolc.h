// Writing area, help, race and clan files.
#pragma once

// Every area whose file name contains ".are".
void save_all_areas();
// Every area whose file name equals file; translate asks for the
// translation form.
void save_area_by_file_name(const char* file, bool translate);
void save_races();
void save_clans();
void save_helps();

#include "std/string.h"

// The version texts of the help and race files, kept from reading for the
// writers; "Version $Id: $" until a file sets them.
extern char help_file_version[1024];
extern char race_file_version[1024];
// The text of the help entry "greeting", shown to new connections.
extern String help_greeting;

// Readers of the tagged format. Each returns false when its file was
// aborted; the boot then ends the process.
bool load_races();
bool load_helps();
bool load_clans();
// Offers one file of the area list to the tagged area reader: 0 loaded,
// 1 aborted, 2 not a tagged file (the classic reader takes it).
int load_tagged_area(const char* path);
