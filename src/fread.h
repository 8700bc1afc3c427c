// Reading line-format data files: characters, numbers, words and strings
// from a stream opened in text mode. The readers share one string buffer
// and one word buffer and count lines into the file context's line number.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Allocates the shared string buffer on the first call.
void Fread_init();

// Skips blanks and returns the next character, or EOF.
int fread_next_char(FILE* fp);
// The next character without skipping.
int fread_char(FILE* fp);
// Puts a character back; EOF is not put back.
void fread_unget(int ch, FILE* fp);

// A number with optional letter flags and '|' continuations.
int64_t fread_flag_number(FILE* fp);
// A signed decimal number with optional '|' continuations; 0 after a
// logged error.
int64_t fread_time_number(FILE* fp);
int64_t fread_int64(FILE* fp);
// What went wrong in the file being read, for the readers that care; a
// reader that does resets it when it opens a file.
struct ReadMarks {
    bool clamped = false;     // a number was clamped and logged ...
    std::string clamped_file; // ... in this file
    bool damaged = false;     // a word or text was refused or cut by the file's end
};
ReadMarks& read_marks();

// A number for a field that holds only [low, high]: a value outside is
// clamped, and the first such value of a file is logged with its key.
int64_t fread_bounded(FILE* fp, const char* key, int64_t low, int64_t high);
int64_t clamp_read_number(int64_t value, const char* key, int64_t low, int64_t high);
// A number for a 32-bit field: clamped, never wrapped.
int fread_int32(FILE* fp, const char* key);

// A string ended by '~': a new managed copy, the shared empty string for
// "~" alone, or NULL after a logged error.
char* fread_string(FILE* fp);
// As fread_string, but the shared buffer itself, valid until the next read.
char* fread_string_temp(FILE* fp);
// The rest of the line as a new managed copy, without the CR of a CR LF
// line end, or NULL.
char* fread_string_eol(FILE* fp);
// One word, quotes allowed; valid until the next call. NULL after an error.
char* fread_word(FILE* fp);
// The next word, or NULL quietly at the end of the file.
const char* fread_word_or_end(FILE* fp);
// Skips the rest of the line and the empty lines after it.
void fread_skip_line(FILE* fp);

// The file can be opened for reading.
bool file_exists(const char* path);
