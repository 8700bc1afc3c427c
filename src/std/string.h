// Reference-counted cp1251 string: one pointer wide, copies share the
// characters until one of them changes its text.
#pragma once

#include <cstdarg>
#include <cstdint>

class String {
public:
    String();
    String(const String& other);
    String(const char* text);
    String(const char* data, unsigned n);
    // n characters of the source from pos (-1: to the end); clamped to the source.
    String(const String& source, unsigned pos, int n = -1);
    String(unsigned n, char c);
    ~String();

    String& operator=(const String& other);
    // A null text empties the String.
    String& operator=(const char* text);
    void assign(const char* data, unsigned n);

    unsigned length() const;
    const char* c_str() const;
    // Past the length: logged, and a harmless spare character is returned.
    const char& operator[](unsigned n) const;
    char& operator[](unsigned n);

    bool operator==(const String& other) const;
    bool operator==(const char* text) const;
    bool operator!=(const String& other) const { return !(*this == other); }
    bool operator!=(const char* text) const { return !(*this == text); }
    // Plain byte order, for sorted containers.
    bool operator<(const String& other) const;
    // 0 when equal or a prefix of other; else the signed difference of the
    // first differing characters, 1 when other ends first.
    int compare(const String& other, bool ignore_case = false) const;
    int find(char c, unsigned start = 0) const;
    int find(const char* text) const;
    int rfind(char c) const;

    String operator+(const String& other) const;
    String operator+(const char* text) const;
    String operator+(char c) const;
    friend String operator+(const char* text, const String& string);
    String substr(unsigned pos, int n = -1) const;
    static String format(const char* format, ...) __attribute__((format(printf, 1, 2)));

    String& operator+=(const String& other);
    String& operator+=(const char* text);
    String& operator+=(char c);
    void appendf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void erase(unsigned pos, int n = -1);
    // Removes the one character at this address inside the String.
    void erase(const char* character);
    // release drops the record; otherwise an unshared empty record is kept.
    void clear(bool release = false);
    void resize(unsigned n);
    void lower();

    // Writable characters of an unshared record; the String must have one.
    char* buffer();
    // Room for n characters (-1: the current ones, 0: null); call
    // update_length after writing.
    char* get_buffer(int n);
    unsigned update_length();
    void reserve(unsigned n);
    void unshare();

    static String from_int(int n);
    static String from_int64(long long n);
    static String from_long(long n);
    static String from_uint(unsigned n);
    static String from_double(double x);
    static String from_cstr(const char* text);

    // Holders of one record at most; beyond it a copy is made.
    static constexpr unsigned MAX_SHARERS = 0xFFFF;

private:
    struct Record;
    Record* record_;

    static Record* new_record(unsigned bytes, int source_line);
    static unsigned record_capacity(const Record* record);
    void share(Record* record);
    void release();
    void append(const char* data, unsigned n);
    void vappendf(const char* format, va_list args);
    static String& scratch();
    static String scratch_join(const char* a, unsigned an, const char* b, unsigned bn);
};

String operator+(const char* text, const String& string);
bool operator==(const char* text, const String& string);
bool operator!=(const char* text, const String& string);
