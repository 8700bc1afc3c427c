// Log lines and bug reports.
#pragma once

// A bug report: an error the server survives.
void log_bug(const char* format, ...) __attribute__((format(printf, 1, 2)));

// cp1251 case of one character: Latin and Cyrillic letters, Ё and ё.
char lower_char(char c);
char upper_char(char c);
