/*
 * Implements a reference-counted string that copies its text on the first write. A String is one
 * pointer to a record holding a small header and then the characters; copying a String shares the
 * record, and the changing methods obtain a private record before they write. A null pointer
 * stands for the empty string. Joined and formatted results are built in one static scratch String
 * and returned by sharing its record. The sharer counts and the scratch have no locking, so
 * Strings must not be used from several threads at once.
 */
#include "std/string.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "memory/clsmanager.h"
#include "util.h"

static const char* const STRING_SOURCE = "src\\std\\string";
static constexpr uint32_t LENGTH_MASK = 0xFFFFFF; // the high byte is a flag field we keep
static constexpr unsigned MAX_LENGTH = LENGTH_MASK;

// The characters start right after this header in the same block and end with a terminator that
// the length does not count. sharers is the number of Strings pointing here; the record is freed
// when it reaches 0.
struct String::Record {
    uint32_t length_flags;
    uint16_t sharers;
    uint16_t unused;

    char* text() { return reinterpret_cast<char*>(this + 1); }
    unsigned length() const { return length_flags & LENGTH_MASK; }
    void set_length(unsigned n) { length_flags = (length_flags & ~LENGTH_MASK) | (n & LENGTH_MASK); }
};
static_assert(sizeof(String) == sizeof(void*), "a String is one pointer wide");

static const char empty_text[1] = "";

// The byte count includes the header. The caller owns the single hold and must write at least a
// terminator, as the text is left uninitialised.
String::Record* String::new_record(unsigned bytes, int source_line)
{
    static_assert(sizeof(Record) == 8, "the growth points depend on the 8-byte header");
    void* memory = FF_ALLOCATOR::instance().allocate(bytes, MC_STRING, STRING_SOURCE, source_line);
    auto* record = static_cast<Record*>(memory);
    record->length_flags = 0;
    record->sharers = 1;
    record->unused = 0;
    return record;
}

// The size includes the header, so code that wants room for text has to subtract it.
unsigned String::record_capacity(const Record* record)
{
    return FF_ALLOCATOR::instance().block_size(record);
}

// Each constructor adds one and the destructor takes it away, so a new constructor must call this
// too.
static void count_instance(int delta)
{
    memory_class(MC_STRING).instances += delta;
}

// --- construction -----------------------------------------------------------

String::String() : record_(nullptr)
{
    count_instance(1);
}

String::String(const String& other) : record_(nullptr)
{
    count_instance(1);
    share(other.record_);
}

String::String(const char* text) : record_(nullptr)
{
    count_instance(1);
    // A null pointer leaves the String without a record, while an empty text still gets one of
    // length 0.
    if (text)
        assign(text, unsigned(strlen(text)));
}

String::String(const char* data, unsigned n) : record_(nullptr)
{
    count_instance(1);
    assign(data, n);
}

String::String(const String& source, unsigned pos, int n) : record_(nullptr)
{
    count_instance(1);
    unsigned length = source.length();
    // A bad range is logged and then cut to what exists, where substr returns an empty string.
    // With length 5, pos 3 and n 4, the result is the last 2 characters. A negative n means up to
    // the end.
    if (pos > length || (n >= 0 && unsigned(n) > length - pos)) {
        log_bug("Trying to get substring at wrong position: pos = %d, n = %d, len = %d", int(pos), n, int(length));
        if (pos > length)
            pos = length;
    }
    unsigned count = length - pos;
    if (n >= 0 && unsigned(n) < count)
        count = unsigned(n);
    assign(source.c_str() + pos, count);
}

String::String(unsigned n, char c) : record_(nullptr)
{
    count_instance(1);
    reserve(n);
    memset(record_->text(), c, n);
    record_->text()[n] = '\0';
    record_->set_length(n);
}

String::~String()
{
    release();
    count_instance(-1);
}

void String::share(Record* record)
{
    if (record && record->sharers >= MAX_SHARERS) {
        // The count would wrap: this holder gets its own copy.
        assign(record->text(), record->length());
        return;
    }
    // Our old hold goes before the new one is taken, so the given record must be kept alive by
    // another holder.
    release();
    record_ = record;
    if (record_)
        record_->sharers++;
}

void String::release()
{
    if (record_ && --record_->sharers == 0)
        FF_ALLOCATOR::instance().deallocate(record_, MC_STRING);
    record_ = nullptr;
}

String& String::operator=(const String& other)
{
    // Needed for self-assignment: share releases first, which would free a record that has no
    // other holder.
    if (record_ != other.record_)
        share(other.record_);
    return *this;
}

String& String::operator=(const char* text)
{
    // Null empties the text but keeps a record for reuse.
    if (!text)
        clear(false);
    else
        assign(text, unsigned(strlen(text)));
    return *this;
}

void String::assign(const char* data, unsigned n)
{
    if (record_ && data >= record_->text() && data <= record_->text() + record_->length()) {
        // The source lives in our own record, which reserve may replace.
        String copy(data, n);
        // Swapping records lets the destructor of copy drop our old one, after the characters have
        // been taken from it. The copy starts without a record, so its own assign cannot enter
        // this branch again.
        Record* own = copy.record_;
        copy.record_ = record_;
        record_ = own;
        return;
    }
    // An overlong text is cut here, whereas append refuses it and changes nothing.
    if (n > MAX_LENGTH) {
        log_bug("String: text of %u characters is too long", n);
        n = MAX_LENGTH;
    }
    // Besides making room, this gives us a private record, so the write below does not reach other
    // sharers.
    reserve(n);
    memcpy(record_->text(), data, n);
    record_->text()[n] = '\0';
    record_->set_length(n);
}

// --- reading ---------------------------------------------------------------

unsigned String::length() const
{
    return record_ ? record_->length() : 0;
}

const char* String::c_str() const
{
    return record_ ? record_->text() : empty_text;
}

static char& spare_character()
{
    static char spare;
    // Reset on each call, so whatever a caller wrote through an earlier reference is gone.
    spare = '\0';
    return spare;
}

const char& String::operator[](unsigned n) const
{
    unsigned length = this->length();
    // An index equal to the length is allowed and yields the terminator.
    if (n > length) {
        log_bug("Index out of range. n = %d, len = %d", int(n), int(length));
        return spare_character();
    }
    return record_ ? record_->text()[n] : empty_text[0];
}

// The reference is good until the next change of this String. A copy made while it is held shares
// the record, so a later write through it would change the copy as well.
char& String::operator[](unsigned n)
{
    unsigned length = this->length();
    if (n > length) {
        log_bug("Index out of range. n = %d, len = %d", int(n), int(length));
        return spare_character();
    }
    // Index 0 of an empty String ends up here; there is no terminator to lend out, so the spare
    // stands in.
    if (!record_)
        return spare_character();
    unshare(); // the caller may write through the reference
    return record_->text()[n];
}

bool String::operator==(const String& other) const
{
    unsigned length = this->length();
    // Comparing lengths first keeps memcmp inside both texts, and bytes after an embedded NUL
    // still count.
    return length == other.length() && memcmp(c_str(), other.c_str(), length) == 0;
}

bool String::operator==(const char* text) const
{
    if (!text)
        return length() == 0;
    unsigned length = this->length();
    const char* own = c_str();
    for (unsigned i = 0; i < length; i++)
        if (text[i] == '\0' || text[i] != own[i])
            return false;
    return text[length] == '\0';
}

bool operator==(const char* text, const String& string)
{
    return string == text;
}

bool operator!=(const char* text, const String& string)
{
    return !(string == text);
}

bool String::operator<(const String& other) const
{
    return strcmp(c_str(), other.c_str()) < 0;
}

int String::compare(const String& other, bool ignore_case) const
{
    unsigned length = this->length(), other_length = other.length();
    const char* own = c_str();
    const char* theirs = other.c_str();
    for (unsigned i = 0; i < length; i++) {
        if (i >= other_length)
            return 1;
        char a = own[i], b = theirs[i];
        if (ignore_case) {
            a = lower_char(a);
            b = lower_char(b);
        }
        if (a != b)
            return int(static_cast<signed char>(a)) - int(static_cast<signed char>(b));
    }
    return 0;
}

int String::find(char c, unsigned start) const
{
    unsigned length = this->length();
    const char* own = c_str();
    for (unsigned i = start; i < length; i++)
        if (own[i] == c)
            return int(i);
    return -1;
}

int String::find(const char* text) const
{
    unsigned length = this->length();
    // An empty String finds nothing, not even an empty text; a non-empty one finds an empty text
    // at 0.
    if (length == 0 || !text)
        return -1;
    size_t text_length = strlen(text);
    if (text_length > length)
        return -1;
    const char* own = c_str();
    for (unsigned i = 0; i + text_length <= length; i++)
        if (memcmp(own + i, text, text_length) == 0)
            return int(i);
    return -1;
}

int String::rfind(char c) const
{
    const char* own = c_str();
    // The test comes before the decrement, so index 0 is examined and the unsigned counter does
    // not wrap inside the loop.
    for (unsigned i = length(); i-- > 0;)
        if (own[i] == c)
            return int(i);
    return -1;
}

// --- new Strings through the scratch ------------------------------------------

String& String::scratch()
{
    // Never destroyed: Strings are still joined by static destructors at exit.
    alignas(String) static unsigned char storage[sizeof(String)];
    static String* the = new (storage) String();
    return *the;
}

// The returned copy shares the scratch's record. On the next use clear sees two holders and moves
// the scratch to a fresh record, leaving the result intact; if the result is already gone, the
// same record is reused. Arguments that point into a shared scratch record stay valid because the
// String they came from still holds it.
String String::scratch_join(const char* a, unsigned an, const char* b, unsigned bn)
{
    String& result = scratch();
    result.clear(false); // a result still holding the old record keeps it
    result.append(a, an);
    result.append(b, bn);
    return result;
}

String String::operator+(const String& other) const
{
    // With one side empty the other is returned by sharing, without copying characters.
    if (other.length() == 0)
        return *this;
    if (length() == 0)
        return other;
    return scratch_join(c_str(), length(), other.c_str(), other.length());
}

String String::operator+(const char* text) const
{
    if (!text)
        return *this;
    if (length() == 0)
        return String(text);
    return scratch_join(c_str(), length(), text, unsigned(strlen(text)));
}

String String::operator+(char c) const
{
    return scratch_join(c_str(), length(), &c, 1);
}

String operator+(const char* text, const String& string)
{
    return String(text) + string;
}

String String::substr(unsigned pos, int n) const
{
    unsigned length = this->length();
    // The subtraction runs after pos has been checked, so it cannot wrap below zero.
    if (pos > length || (n >= 0 && unsigned(n) > length - pos)) {
        log_bug("Trying to get substring at wrong position: pos = %d, n = %d, len = %d", int(pos), n, int(length));
        return String("");
    }
    unsigned count = n < 0 ? length - pos : unsigned(n);
    return scratch_join(c_str() + pos, count, "", 0);
}

String String::format(const char* format, ...)
{
    String& result = scratch();
    result.clear(false);
    va_list args;
    va_start(args, format);
    result.vappendf(format, args);
    va_end(args);
    return result;
}

// --- changing in place ---------------------------------------------------------

void String::unshare()
{
    // A record with one holder may be written directly, so the copy is made only for a shared one.
    if (!record_ || record_->sharers <= 1)
        return;
    Record* own = new_record(record_capacity(record_), 553);
    own->length_flags = record_->length_flags;
    memcpy(own->text(), record_->text(), record_->length() + 1);
    // A plain decrement is enough, since at least one other holder remains and the record cannot
    // reach 0 here.
    record_->sharers--;
    record_ = own;
}

void String::reserve(unsigned n)
{
    // Keeps at least 10 spare bytes beyond the characters reserved for.
    if (record_ && size_t(n) + 10 < record_capacity(record_)) {
        unshare();
        return;
    }
    unsigned bytes = 1;
    // Rounds the characters plus terminator up to a power of two, so repeated appends seldom
    // reallocate. For n = 20, 21 bytes become 32 and the block requested is 40.
    while (bytes < n + 1)
        bytes <<= 1;
    Record* grown = new_record(unsigned(sizeof(Record)) + bytes, 185);
    if (record_) {
        grown->length_flags = record_->length_flags;
        memcpy(grown->text(), record_->text(), record_->length() + 1);
        release();
    } else {
        grown->text()[0] = '\0';
    }
    record_ = grown;
}

void String::append(const char* data, unsigned n)
{
    unsigned length = this->length();
    // Written as a subtraction so that length + n cannot overflow. A refused append leaves the
    // text as it was.
    if (n > MAX_LENGTH - length) {
        log_bug("String: cannot append %u characters to %u", n, length);
        return;
    }
    if (record_ && data >= record_->text() && data <= record_->text() + length) {
        // Appending part of ourselves: find the source again after reserving.
        size_t offset = data - record_->text();
        reserve(length + n);
        data = record_->text() + offset;
    } else {
        reserve(length + n);
    }
    memmove(record_->text() + length, data, n);
    record_->text()[length + n] = '\0';
    record_->set_length(length + n);
}

String& String::operator+=(const String& other)
{
    if (other.length())
        append(other.c_str(), other.length());
    return *this;
}

String& String::operator+=(const char* text)
{
    if (text && *text)
        append(text, unsigned(strlen(text)));
    return *this;
}

String& String::operator+=(char c)
{
    append(&c, 1);
    return *this;
}

void String::vappendf(const char* format, va_list args)
{
    size_t room = strlen(format);
    while (room < MAX_LENGTH) {
        unsigned length = this->length();
        reserve(unsigned(length + room));
        va_list attempt;
        // vsnprintf uses up its argument list, so each attempt needs a fresh copy.
        va_copy(attempt, args);
        int written = vsnprintf(record_->text() + length, room, format, attempt);
        va_end(attempt);
        if (written >= 0 && size_t(written) < room) {
            update_length();
            return;
        }
        // vsnprintf reports the length it needed, so the second try normally fits. Formatting
        // 12345 with "%d" starts with room 2, gets 5 back and retries with 6. The stored length is
        // unchanged until success, so each retry writes over the cut-off output.
        room = written >= 0 ? size_t(written) + 1 : room * 2;
    }
    // Longer results are not appended; keep the old text terminated.
    if (record_)
        record_->text()[record_->length()] = '\0';
}

void String::appendf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vappendf(format, args);
    va_end(args);
}

void String::printf(const char* format, ...)
{
    // The old text is wiped before the arguments are read, so none of them may point into this
    // String.
    clear(false);
    va_list args;
    va_start(args, format);
    vappendf(format, args);
    va_end(args);
}

void String::erase(unsigned pos, int n)
{
    unsigned length = this->length();
    // Signed 64-bit arithmetic makes a pos past the end come out negative instead of wrapping:
    // length 5 with pos 7 and n -1 gives -2 and is rejected.
    long long count = n < 0 ? (long long)length - pos : n;
    if (count < 0 || pos + count > length) {
        log_bug("Attempt to erase too many characters: pos = %d, n = %d, len = %d", int(pos), n, int(length));
        return;
    }
    if (count == 0)
        return;
    unshare();
    char* text = record_->text();
    // The extra byte carries the terminator along. Erasing 2 at position 1 of "abcde" moves 3
    // bytes and leaves "ade".
    memmove(text + pos, text + pos + count, length - pos - count + 1);
    record_->set_length(unsigned(length - count));
}

void String::erase(const char* character)
{
    if (!record_ || character < record_->text() || character >= record_->text() + record_->length()) {
        log_bug("Attempt to erase a character outside the string");
        return;
    }
    // The pointer becomes an index because erase may move the text to a private record.
    erase(unsigned(character - record_->text()), 1);
}

// With false the record and its capacity are kept for the next text; with true our hold is
// dropped.
void String::clear(bool release_record)
{
    if (release_record || !record_) {
        release();
        return;
    }
    // Other holders keep the old text. The replacement has the same capacity and flags, but the
    // characters are not copied as they would be discarded at once.
    if (record_->sharers > 1) {
        Record* own = new_record(record_capacity(record_), 553);
        own->length_flags = record_->length_flags;
        record_->sharers--;
        record_ = own;
    }
    record_->set_length(0);
    record_->text()[0] = '\0';
}

void String::resize(unsigned n)
{
    unsigned length = this->length();
    if (!record_ && n == 0)
        return;
    if (n > MAX_LENGTH) {
        log_bug("String: text of %u characters is too long", n);
        return;
    }
    if (n > length) {
        reserve(n);
        // The added characters are NULs that count towards the length, though C functions stop at
        // the first one.
        memset(record_->text() + length, 0, n - length);
    } else {
        unshare();
    }
    record_->set_length(n);
    record_->text()[n] = '\0';
}

void String::lower()
{
    if (!record_)
        return;
    unshare();
    char* text = record_->text();
    for (unsigned i = 0, length = record_->length(); i < length; i++)
        text[i] = lower_char(text[i]);
}

// Gives a writable, private text that is not null, even for an empty String. After writing a text
// of another length the caller must call update_length, or the stored length stays stale.
char* String::buffer()
{
    if (!record_)
        reserve(0);
    unshare();
    return record_->text();
}

char* String::get_buffer(int n)
{
    if (n == 0)
        return nullptr;
    if (n < 0)
        return buffer();
    // Leaves room for n characters and the terminator, keeping the present text and length.
    reserve(unsigned(n));
    return record_->text();
}

unsigned String::update_length()
{
    if (!record_)
        return 0;
    unsigned room = record_capacity(record_) - unsigned(sizeof(Record));
    // The search is bounded by the block, so a missing terminator does not lead past its end, and
    // one is then written. The record must already be private, as it is after buffer or
    // get_buffer, because this writes without unsharing.
    unsigned length = unsigned(strnlen(record_->text(), room - 1));
    if (length > MAX_LENGTH)
        length = MAX_LENGTH;
    record_->text()[length] = '\0';
    record_->set_length(length);
    return length;
}

// --- numbers -----------------------------------------------------------------

String String::from_int(int n)
{
    return format("%d", n);
}

String String::from_int64(long long n)
{
    return format("%lld", n);
}

String String::from_long(long n)
{
    return format("%ld", n);
}

String String::from_uint(unsigned n)
{
    return format("%u", n);
}

String String::from_double(double x)
{
    // Prints six decimals, so 2.5 becomes "2.500000".
    return format("%lf", x);
}

String String::from_cstr(const char* text)
{
    return String(text);
}
