// A small layer over SQLite: every error and every misuse becomes an
// SQLite::Exception; nothing is logged here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <type_traits>

#include "std/string.h"

struct sqlite3;
struct sqlite3_stmt;

namespace SQLite {

// SQLite's error text and code, or the wrapper's own text with code -1.
class Exception : public std::runtime_error {
public:
    explicit Exception(sqlite3* database);
    explicit Exception(const char* message, int code = -1);

    const char* message() const noexcept { return what(); }
    int code() const noexcept { return code_; }

private:
    int code_;
};

// ---------------------------------------------------------------------------
// Formats of Database::exec, checked at compile time. They follow SQLite's
// printf: flags "-+ #!0,", a width and a precision (digits or '*'), the
// lengths "l" and "ll". Text goes in only quoted: %q (inside '...'), %Q
// (quoted, or NULL) and %w (an identifier inside "..."). %s, which would
// put text into the SQL as it stands, is refused, as are %z, %p, %n and
// SQLite's internal conversions.

enum class ArgumentKind : uint8_t { Integer, Floating, Text, Unsupported };

struct ArgumentType {
    ArgumentKind kind;
    uint8_t size;
};

template <class T>
constexpr ArgumentType argument_type()
{
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>)
        return {ArgumentKind::Text, sizeof(D)};
    else if constexpr (std::is_integral_v<D>)
        return {ArgumentKind::Integer, sizeof(D)};
    else if constexpr (std::is_floating_point_v<D>)
        return {ArgumentKind::Floating, sizeof(D)};
    else
        return {ArgumentKind::Unsupported, 0};
}

// Why the format does not fit arguments of these types; NULL when it does.
constexpr const char* format_problem(const char* format, const ArgumentType* types, size_t count)
{
    size_t used = 0;
    // Integers narrower than int arrive promoted to int.
    auto integer = [&](unsigned size) -> const char* {
        if (used == count)
            return "fewer arguments than conversions";
        ArgumentType type = types[used++];
        if (type.kind != ArgumentKind::Integer)
            return "an integer conversion for an argument that is not an integer";
        if (size == sizeof(int) ? type.size > size : type.size != size)
            return "the integer argument's size does not fit the conversion's length";
        return nullptr;
    };
    auto other = [&](ArgumentKind kind) -> const char* {
        if (used == count)
            return "fewer arguments than conversions";
        ArgumentType type = types[used++];
        if (type.kind != kind)
            return "the argument's type does not fit the conversion";
        if (kind == ArgumentKind::Floating && type.size > sizeof(double))
            return "long double is not a double";
        return nullptr;
    };
    // A width or precision: digits, or '*' taking an int argument.
    auto width = [&](const char*& p) -> const char* {
        if (*p == '*') {
            ++p;
            return integer(sizeof(int));
        }
        while (*p >= '0' && *p <= '9')
            ++p;
        return nullptr;
    };

    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '!' || *p == '0' || *p == ',')
            ++p;
        if (const char* problem = width(p))
            return problem;
        if (*p == '.') {
            ++p;
            if (const char* problem = width(p))
                return problem;
        }
        unsigned longs = 0;
        while (*p == 'l' && longs < 2) {
            ++longs;
            ++p;
        }
        const char* problem = nullptr;
        switch (*p) {
        case '\0':
            return "the format ends inside a conversion";
        case '%':
            break;
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            problem = integer(longs == 0 ? sizeof(int) : longs == 1 ? sizeof(long) : sizeof(long long));
            break;
        case 'c':
            problem = longs ? "a length on %c" : integer(sizeof(int));
            break;
        case 'f':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            problem = longs ? "a length on a floating conversion" : other(ArgumentKind::Floating);
            break;
        case 'q':
        case 'Q':
        case 'w':
            problem = longs ? "a length on a text conversion" : other(ArgumentKind::Text);
            break;
        case 's':
            return "%s would put the text into the SQL unquoted: bind it, or use %Q";
        default:
            return "an unsupported conversion";
        }
        if (problem)
            return problem;
    }
    return used == count ? nullptr : "more arguments than conversions";
}

template <class... Args>
constexpr const char* format_problem(const char* format)
{
    const ArgumentType types[] = {argument_type<Args>()..., {ArgumentKind::Unsupported, 0}};
    return format_problem(format, types, sizeof...(Args));
}

// Reached only while a Format is checked at compile time; calling it there
// is what makes a bad format fail to compile.
inline void sql_format_does_not_fit_its_arguments() {}

// A format known at compile time and checked against the argument types:
// a format built at run time does not compile.
template <class... Args>
class Format {
public:
    consteval Format(const char* text) : text_(text)
    {
        if (format_problem<Args...>(text))
            sql_format_does_not_fit_its_arguments();
    }

    const char* text() const { return text_; }

private:
    const char* text_;
};

// ---------------------------------------------------------------------------

class Database;

// A prepared statement, finalized by the destructor. After a step that
// returned false it must be reset before it is stepped again.
class Statement {
public:
    // Prepares the first statement of sql at once.
    Statement(Database& database, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void prepare();
    // SQLite keeps its own copy of the text.
    void bind_text(int index, const char* text);
    // True when a row came; false when the statement is done.
    bool step();
    void reset();

    bool prepared() const { return prepared_; }
    bool done() const { return done_; }
    bool has_row() const { return has_row_; }
    // For reading the current row's columns.
    sqlite3_stmt* handle() const { return handle_; }
    // The SQL after the first statement.
    const char* tail() const { return tail_.c_str(); }

private:
    String sql_;
    String tail_;
    sqlite3_stmt* handle_ = nullptr;
    sqlite3* database_;
    bool prepared_ = false;
    bool done_ = false;
    bool has_row_ = false;
};

// A connection the caller opens and closes.
class Database {
public:
    explicit Database(sqlite3* handle) : handle_(handle) {}

    sqlite3* handle() const { return handle_; }
    Statement prepare(const char* sql);

    // Formats with SQLite's printf, then prepares the statement, steps it
    // once and finalizes it. Outside text goes through bound parameters of
    // a prepared statement instead.
    template <class... Args>
    void exec(Format<std::type_identity_t<Args>...> format, Args... args)
    {
        run(format.text(), args...);
    }

private:
    sqlite3* handle_;

    // Reached only through exec, whose Format has checked the arguments:
    // the compiler's printf check would reject %q, %Q and %w.
    void run(const char* format, ...);
};

} // namespace SQLite
