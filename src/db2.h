// Classic area files: the area list's older format, read at boot only.
#pragma once

#include <cstdio>

struct AREA_DATA;

// Reads one classic area file; "-" is standard input.
void load_area_file(const char* name);
// Widens the last area's vnum range to take in vnum.
void extend_area_vnums(int vnum);

// Section readers, each from just after its section name to its end marker.
void load_area(FILE* fp);
void load_areadata(FILE* fp);
void load_events(FILE* fp);
void load_area_helps(FILE* fp, const char* file_name);
void Load_olimits(FILE* fp);
void Load_progs(FILE* fp, char kind);
void load_mobiles(FILE* fp);
void Load_mobiles(FILE* fp);
void Load_objects(FILE* fp);
void Load_rooms(FILE* fp);
void Load_shops(FILE* fp);
void Load_specials(FILE* fp);

// Logs the text as a bug with the file's place and stops the process.
[[noreturn]] void classic_fatal(const char* text);
// The area the current classic file's header made; null before it.
extern AREA_DATA* file_area;
