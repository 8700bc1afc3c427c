// Stand-ins for the connection layer until it exists. Output that would go
// to a connection is handed to the observer, when one is set.
#include "comm.h"

void (*char_output_observer)(const char* text, CHAR_DATA* ch) = nullptr;

void write_to_char(const char* text, CHAR_DATA* ch)
{
    if (char_output_observer && text && ch)
        char_output_observer(text, ch);
}

void write_paged_to_char(const char* text, CHAR_DATA* ch)
{
    write_to_char(text, ch);
}
