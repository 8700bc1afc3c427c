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
