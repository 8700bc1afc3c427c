// Stand-in, replaced by the output path.
#include "comm.h"

int colour_convert(char* out, int, const char*, bool, bool, bool, CHAR_DATA*) { *out = 0; return 0; }
int colour_convert_for(char* out, int, const char*, CHAR_DATA*) { *out = 0; return 0; }
void write_to_char(const char*, CHAR_DATA*) {}
void write_to_desc(const char*, DESCRIPTOR_DATA*) {}
void print_to_char(CHAR_DATA*, const char*, ...) {}
void write_to_awake_char(const char*, CHAR_DATA*) {}
void write_paged_to_char(const char*, CHAR_DATA*) {}
void write_to_buffer(DESCRIPTOR_DATA*, const char*, int) {}
void begin_repeat_collapse() {}
void end_repeat_collapse() {}
void set_collapse_formats_numbered() {}
void set_collapse_formats_default() {}
void set_collapse_formats_pieces() {}
void collapse_repeated_lines(String&) {}
bool process_output(DESCRIPTOR_DATA*, bool) { return true; }
bool Write_to_descriptor(DESCRIPTOR_DATA*, const char*, int, int*) { return true; }
void send_to_socket(DESCRIPTOR_DATA*, const char*) {}
void show_page(DESCRIPTOR_DATA*, const char*) {}
void build_prompt(CHAR_DATA*) {}
bool check_colour_codes(CHAR_DATA*, const char*, const char*) { return true; }
