// Client code pages: a connection's input is converted to cp1251 and the
// server's cp1251 output to what the client displays.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Converts one character. Reads from src, where src_left (at least 1) bytes
// are readable, and writes at dst, where MAX_CONVERTED_BYTES bytes fit.
// Adds the bytes read (1 to src_left) to *consumed and the bytes written
// (0 to MAX_CONVERTED_BYTES) to *produced. Never reads past src_left bytes.
using Converter = void (*)(const char* src, int src_left, char* dst, int* consumed, int* produced);

// The most one converter call writes (a cp1251 byte as UTF-8).
constexpr int MAX_CONVERTED_BYTES = 3;

// Code page flags.
constexpr uint32_t CP_DOUBLE_255 = 1;         // output byte 255 is doubled (telnet IAC)
constexpr uint32_t CP_LENGTH_DIFFERS = 2;     // output may differ in length from the input
constexpr uint32_t CP_INPUT_255_ONCE = 4;     // input 255 255 counts as one 255
constexpr uint32_t CP_UTF8 = 8;
// Clients type я as a bare 255: a 255 before р..щ is a letter, not telnet.
constexpr uint32_t CP_INPUT_BARE_255 = 16;
// The client cannot show or type Cyrillic (only transliteration does this).
constexpr uint32_t CP_TRANSLIT = CP_LENGTH_DIFFERS;

struct CodePage {
    const char* name;
    Converter input;  // client bytes to cp1251
    Converter output; // cp1251 to client bytes
    uint32_t flags;
};

// In the order offered at login; a new connection starts with the first.
// Entry 1 ("Windows(ZMud)") leaves text unchanged and writes the log lines.
constexpr int CODEPAGE_COUNT = 10;
extern const CodePage codepage_table[CODEPAGE_COUNT];

// The converters. Bytes below 128 are copied by all of them; the UTF-8
// input also copies ASCII but decodes longer sequences.
void convert_unchanged(const char* src, int src_left, char* dst, int* consumed, int* produced);
void koi8_to_cp1251(const char* src, int src_left, char* dst, int* consumed, int* produced);
void cp1251_to_koi8(const char* src, int src_left, char* dst, int* consumed, int* produced);
void cp866_to_cp1251(const char* src, int src_left, char* dst, int* consumed, int* produced);
void cp1251_to_cp866(const char* src, int src_left, char* dst, int* consumed, int* produced);
void iso8859_5_to_cp1251(const char* src, int src_left, char* dst, int* consumed, int* produced);
void cp1251_to_iso8859_5(const char* src, int src_left, char* dst, int* consumed, int* produced);
void mac_to_cp1251(const char* src, int src_left, char* dst, int* consumed, int* produced);
void cp1251_to_mac(const char* src, int src_left, char* dst, int* consumed, int* produced);
void cp1251_to_translit(const char* src, int src_left, char* dst, int* consumed, int* produced);
// A malformed, truncated or overlong sequence is dropped by consuming only
// its lead byte, so a line end after it is read on its own; a code point
// that cp1251 lacks is consumed and dropped.
void utf8_to_cp1251(const char* src, int src_left, char* dst, int* consumed, int* produced);
// Byte 152, undefined in cp1251, writes nothing.
void cp1251_to_utf8(const char* src, int src_left, char* dst, int* consumed, int* produced);

// A page's output converter and its rule for a piece ending in 255 (see
// convert_output_text) worked out once for every cp1251 byte: output runs
// through every line a player is sent.
struct OutputTable {
    unsigned char length[256];                  // bytes written for the byte
    char bytes[256][MAX_CONVERTED_BYTES + 1];   // what is written
};
// The table of a page of codepage_table; null for any other page.
const OutputTable* output_table(const CodePage& page);

// Runs one converter over a whole text, nothing more.
std::string convert_text(Converter converter, std::string_view text);

// Client bytes to cp1251 through the page's input converter; under
// CP_INPUT_255_ONCE a 255 followed by another 255 counts once. Every byte is
// converted, control bytes and line ends included (they come out unchanged).
std::string convert_input_text(const CodePage& page, std::string_view text);

// cp1251 to client bytes through the page's output converter. A converted
// character ending in 255 gets a second 255 under CP_DOUBLE_255; on any other
// page that 255 becomes 223.
std::string convert_output_text(const CodePage& page, std::string_view text);
