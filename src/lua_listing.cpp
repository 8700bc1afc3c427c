/*
 * Decodes a binary Lua chunk into a tree of prototypes and writes those prototypes out as a
 * readable listing. lua_read_dump checks the chunk header first, then read_function fills one
 * prototype and recurses into its nested functions, with a DumpReader carrying the read position
 * and a lasting failure flag. On the output side, lua_list_function appends the header, the code
 * and optionally the debug tables to a String, then descends into the nested prototypes. The
 * opcode table steers how operands are printed, and the address of each prototype links a CLOSURE
 * line to the listing of the function it creates.
 */
#include "lua_listing.h"

#include <cctype>
#include <cstring>

#include "luavm.h"
#include "util.h"

namespace {

// ---------------------------------------------------------------------------
// The instruction set of Lua 5.2: a 6-bit opcode, then A (8 bits), C and
// B (9 bits each); Bx and sBx take the 18 bits of B and C, Ax all 26 above
// the opcode. A B or C with bit 8 set names a constant.

enum OperandUse { UNUSED, USED, REGISTER, CONSTANT };
// The mode decides which fields lua_list_code prints: A with B and C, A with Bx, A with the signed
// sBx, or Ax alone.
enum OperandMode { MODE_ABC, MODE_ABX, MODE_ASBX, MODE_AX };

// In MODE_ABC the listing asks just whether b and c are UNUSED. In MODE_ABX, b decides whether Bx
// prints as a constant, as a plain number or not at all. The other two modes ignore both fields.
struct Opcode {
    const char* name;
    OperandMode mode;
    OperandUse b;
    OperandUse c;
};

// A row's position is its opcode number, since lua_list_code indexes the table with the low six
// bits of the instruction. Reordering or inserting a row would misname what follows and break the
// match with the OP_ values below.
const Opcode opcodes[] = {
    {"MOVE", MODE_ABC, REGISTER, UNUSED},     {"LOADK", MODE_ABX, CONSTANT, UNUSED},
    {"LOADKX", MODE_ABX, UNUSED, UNUSED},     {"LOADBOOL", MODE_ABC, USED, USED},
    {"LOADNIL", MODE_ABC, USED, UNUSED},      {"GETUPVAL", MODE_ABC, USED, UNUSED},
    {"GETTABUP", MODE_ABC, USED, CONSTANT},   {"GETTABLE", MODE_ABC, REGISTER, CONSTANT},
    {"SETTABUP", MODE_ABC, CONSTANT, CONSTANT}, {"SETUPVAL", MODE_ABC, USED, UNUSED},
    {"SETTABLE", MODE_ABC, CONSTANT, CONSTANT}, {"NEWTABLE", MODE_ABC, USED, USED},
    {"SELF", MODE_ABC, REGISTER, CONSTANT},   {"ADD", MODE_ABC, CONSTANT, CONSTANT},
    {"SUB", MODE_ABC, CONSTANT, CONSTANT},    {"MUL", MODE_ABC, CONSTANT, CONSTANT},
    {"DIV", MODE_ABC, CONSTANT, CONSTANT},    {"MOD", MODE_ABC, CONSTANT, CONSTANT},
    {"POW", MODE_ABC, CONSTANT, CONSTANT},    {"UNM", MODE_ABC, REGISTER, UNUSED},
    {"NOT", MODE_ABC, REGISTER, UNUSED},      {"LEN", MODE_ABC, REGISTER, UNUSED},
    {"CONCAT", MODE_ABC, REGISTER, REGISTER}, {"JMP", MODE_ASBX, REGISTER, UNUSED},
    {"EQ", MODE_ABC, CONSTANT, CONSTANT},     {"LT", MODE_ABC, CONSTANT, CONSTANT},
    {"LE", MODE_ABC, CONSTANT, CONSTANT},     {"TEST", MODE_ABC, UNUSED, USED},
    {"TESTSET", MODE_ABC, REGISTER, USED},    {"CALL", MODE_ABC, USED, USED},
    {"TAILCALL", MODE_ABC, USED, USED},       {"RETURN", MODE_ABC, USED, UNUSED},
    {"FORLOOP", MODE_ASBX, REGISTER, UNUSED}, {"FORPREP", MODE_ASBX, REGISTER, UNUSED},
    {"TFORCALL", MODE_ABC, UNUSED, USED},     {"TFORLOOP", MODE_ASBX, REGISTER, UNUSED},
    {"SETLIST", MODE_ABC, USED, USED},        {"CLOSURE", MODE_ABX, USED, UNUSED},
    {"VARARG", MODE_ABC, USED, UNUSED},       {"EXTRAARG", MODE_AX, USED, USED},
};
constexpr int OPCODE_COUNT = int(sizeof opcodes / sizeof opcodes[0]);
// Catches a dropped or added row at compile time. Two swapped rows would still pass.
static_assert(OPCODE_COUNT == 40);

// These are positions in the opcodes table, named for the instructions that get a remark after
// their operands. They have to change together with the table: OP_JMP = 23, for instance, is the
// row "JMP" counted from 0.
enum {
    OP_LOADK = 1, OP_GETUPVAL = 5, OP_GETTABUP = 6, OP_GETTABLE = 7, OP_SETTABUP = 8, OP_SETUPVAL = 9,
    OP_SETTABLE = 10, OP_SELF = 12, OP_ADD = 13, OP_SUB = 14, OP_MUL = 15, OP_DIV = 16, OP_POW = 18,
    OP_JMP = 23, OP_EQ = 24, OP_LT = 25, OP_LE = 26, OP_FORLOOP = 32, OP_FORPREP = 33, OP_TFORLOOP = 35,
    OP_SETLIST = 36, OP_CLOSURE = 37, OP_EXTRAARG = 39,
};

constexpr int CONSTANT_BIT = 1 << 8;
// Half of the largest 18-bit value, 131071. A signed jump is stored with this added, so a stored
// 131074 means +3 and a stored 131070 means -1.
constexpr int SBX_BIAS = ((1 << 18) - 1) >> 1;

int op_of(uint32_t i) { return int(i & 0x3f); }
int a_of(uint32_t i) { return int((i >> 6) & 0xff); }
int c_of(uint32_t i) { return int((i >> 14) & 0x1ff); }
// B sits above C in the word: C starts at bit 14 and B at bit 23, so Bx, taken from bit 14 up,
// covers them both.
int b_of(uint32_t i) { return int((i >> 23) & 0x1ff); }
int bx_of(uint32_t i) { return int(i >> 14); }
int sbx_of(uint32_t i) { return bx_of(i) - SBX_BIAS; }
int ax_of(uint32_t i) { return int(i >> 6); }
bool is_constant(int operand) { return operand & CONSTANT_BIT; }
// Clears the flag bit and leaves the index from 0. An operand of 259 is 256 + 3, so it names
// constant 3, which listed_constant then writes as -4.
int constant_index(int operand) { return operand & ~CONSTANT_BIT; }
// How the compiler's listing writes a constant operand.
int listed_constant(int index) { return -1 - index; }

const char* listing_plural(long n) { return n == 1 ? "" : "s"; }

// Gives "-" for an index out of range or an upvalue without a recorded name. Otherwise the pointer
// belongs to the prototype's own string and holds just as long as that prototype is alive and
// unchanged.
const char* upvalue_name(const LuaPrototype& proto, int index)
{
    if (index < 0 || index >= int(proto.upvalues.size()) || !proto.upvalues[size_t(index)].named)
        return "-";
    return proto.upvalues[size_t(index)].name.c_str();
}

// ---------------------------------------------------------------------------
// The binary chunk. Every count is checked against the bytes left, so a
// chunk cut short ends the reading instead of a read past its end.

constexpr int MAX_NESTING = 200;

// Keeps bare pointers into the caller's string, so the string must outlive the reader and stay
// unmodified. Once a read fails, failed_ stays set and later reads give zeros or empty results,
// which lets callers read a run of fields and check once at the end.
class DumpReader {
public:
    explicit DumpReader(const std::string& dump)
        : p_(reinterpret_cast<const unsigned char*>(dump.data())), end_(p_ + dump.size())
    {
    }

    bool failed() const { return failed_; }
    // The subtraction can't go negative, because bytes and string compare against this value
    // before they move p_.
    size_t left() const { return size_t(end_ - p_); }

    bool bytes(void* out, size_t n)
    {
        if (failed_ || n > left()) {
            failed_ = true;
            return false;
        }
        // memcpy rather than a cast pointer, since values in the chunk have no guaranteed
        // alignment.
        memcpy(out, p_, n);
        p_ += n;
        return true;
    }
    int byte()
    {
        // The zero start value is what the caller gets when the read fails. integer works the same
        // way.
        unsigned char b = 0;
        bytes(&b, 1);
        return b;
    }
    int integer()
    {
        int32_t n = 0;
        bytes(&n, sizeof n);
        return n;
    }
    // A count of items of at least item_size bytes each.
    int count(size_t item_size)
    {
        const int n = integer();
        // Dividing what is left, instead of multiplying n, avoids overflow. With 10 bytes left and
        // items of 4, a count of 2 passes and 3 fails. Callers resize vectors by the result, so
        // this check bounds those allocations by the chunk's length.
        if (n < 0 || size_t(n) > left() / item_size) {
            failed_ = true;
            return 0;
        }
        return n;
    }
    // False for the null string (size 0).
    bool string(std::string& out)
    {
        size_t size = 0;
        // A failed read also returns false here, so a caller that must tell a null string from a
        // damaged chunk has to ask failed().
        if (!bytes(&size, sizeof size) || size == 0)
            return false;
        if (size > left()) {
            failed_ = true;
            return false;
        }
        // The stored size counts the terminating zero.
        out.assign(reinterpret_cast<const char*>(p_), size - 1);
        // Steps over the terminating zero as well, though it is not part of out. A stored size of
        // 1 is therefore an empty string that exists, unlike size 0.
        p_ += size;
        return true;
    }

private:
    const unsigned char* p_;
    const unsigned char* end_;
    bool failed_ = false;
};

// Compares the start of the chunk with the byte order and type sizes of this build. The later
// reads copy integers, sizes and numbers as raw bytes, so they depend on this match and the header
// must be consumed first.
bool header_matches(DumpReader& in)
{
    const uint16_t probe = 1;
    // The first byte in memory of a 16-bit 1 is 1 on a little-endian machine and 0 on a big-endian
    // one.
    const unsigned char little = *reinterpret_cast<const unsigned char*>(&probe);
    const unsigned char expected[] = {
        0x1b, 'L', 'u', 'a', 0x52, 0, little, sizeof(int32_t), sizeof(size_t), sizeof(uint32_t), sizeof(double),
        0, 0x19, 0x93, '\r', '\n', 0x1a, '\n'};
    unsigned char header[sizeof expected];
    return in.bytes(header, sizeof header) && !memcmp(header, expected, sizeof header);
}

// Reads one prototype, fields in the order the chunk stores them; moving any read would shift the
// ones after it. False means the prototype is incomplete and must not be used, and a false from a
// nested function ends the whole reading.
bool read_function(DumpReader& in, LuaPrototype& proto, int depth)
{
    // Bounds the recursion, so that a chunk with deep nesting is refused before it can exhaust the
    // stack. The main function has depth 0.
    if (depth > MAX_NESTING)
        return false;
    proto.line_defined = in.integer();
    proto.last_line_defined = in.integer();
    proto.params = in.byte();
    proto.vararg = in.byte() != 0;
    proto.stack_size = in.byte();

    proto.code.resize(size_t(in.count(sizeof(uint32_t))));
    for (uint32_t& word : proto.code)
        in.bytes(&word, sizeof word);

    // The argument to count is the least an item can occupy: a nil constant is just its type byte.
    proto.constants.resize(size_t(in.count(1)));
    for (LuaPrototype::Constant& k : proto.constants) {
        k.type = in.byte();
        // After a failed read the type comes back as 0, which is nil, so the loop runs out
        // harmlessly and the failure shows at the end. An unknown type returns at once, because
        // the length of its value is unknown and nothing after it could be located.
        switch (k.type) {
        case LUA_LIST_NIL: break;
        case LUA_LIST_BOOLEAN: k.boolean = in.byte() != 0; break;
        case LUA_LIST_NUMBER: in.bytes(&k.number, sizeof k.number); break;
        case LUA_LIST_STRING: in.string(k.text); break;
        default: return false;
        }
    }
    proto.functions.resize(size_t(in.count(1)));
    for (std::unique_ptr<LuaPrototype>& nested : proto.functions) {
        nested = std::make_unique<LuaPrototype>();
        if (in.failed() || !read_function(in, *nested, depth + 1))
            return false;
    }
    // An upvalue takes exactly two bytes at this point. The names come separately, at the end of
    // the debug information.
    proto.upvalues.resize(size_t(in.count(2)));
    for (LuaPrototype::Upvalue& up : proto.upvalues) {
        up.in_stack = in.byte();
        up.index = in.byte();
    }

    // From here on it is debug information, which a stripped chunk leaves empty: a null source and
    // counts of zero.
    proto.has_source = in.string(proto.source);
    proto.lines.resize(size_t(in.count(sizeof(int32_t))));
    for (int& line : proto.lines)
        line = in.integer();
    proto.locals.resize(size_t(in.count(1)));
    for (LuaPrototype::Local& local : proto.locals) {
        in.string(local.name);
        local.start_pc = in.integer();
        local.end_pc = in.integer();
    }
    // The names pair up with the upvalues by position. With fewer names than upvalues, the rest
    // stay unnamed and list as "-".
    const int names = in.count(1);
    for (int i = 0; i < names && !in.failed(); ++i) {
        std::string name;
        const bool named = in.string(name);
        // A name beyond the upvalues is dropped, but it has been read already, so the position
        // stays right for whatever follows.
        if (size_t(i) < proto.upvalues.size()) {
            proto.upvalues[size_t(i)].named = named;
            proto.upvalues[size_t(i)].name = name;
        }
    }
    return !in.failed();
}

// Copies the range [from, to) and writes each '{' twice, as lua_list_string does for quoted
// strings. A closing brace is left single: "t = {}" comes out as "t = {{}".
void append_doubling_braces(String& text, const char* from, const char* to)
{
    for (const char* p = from; p < to; ++p) {
        if (*p == '{')
            text += '{';
        text += *p;
    }
}

} // namespace

// The header goes first because read_function relies on the sizes it confirms. On either failure
// the partly filled tree is freed on return, and the two log lines tell a foreign format from a
// damaged body.
std::unique_ptr<LuaPrototype> lua_read_dump(const std::string& dump)
{
    DumpReader in(dump);
    auto proto = std::make_unique<LuaPrototype>();
    if (!header_matches(in)) {
        log_bug("lua_read_dump: not a binary chunk of this Lua (%zu bytes)", dump.size());
        return nullptr;
    }
    if (!read_function(in, *proto, 0)) {
        log_bug("lua_read_dump: the binary chunk is damaged or cut short (%zu bytes)", dump.size());
        return nullptr;
    }
    return proto;
}

// Walks the value by its length, so zero bytes inside it are listed as \000 instead of ending the
// string.
void lua_list_string(String& text, const std::string& value)
{
    text += '"';
    for (const char c : value) {
        // Where char is signed, bytes from 128 up would be negative and miss the range tests
        // below.
        const unsigned char b = (unsigned char)c;
        switch (b) {
        case 7: text += "\\a"; break;
        case 8: text += "\\b"; break;
        case 9: text += "\\t"; break;
        case 10: text += "\\n"; break;
        case 11: text += "\\v"; break;
        case 12: text += "\\f"; break;
        case 13: text += "\\r"; break;
        case '"': text += "\\\""; break;
        case '{': text += "{{"; break;
        default:
            // Bytes from 192 up are the letters of the game's code page.
            if ((b >= 32 && b < 127) || b >= 192)
                text += c;
            else
                text.appendf("\\%03u", unsigned(b));
        }
    }
    text += '"';
}

void lua_list_constant(String& text, const LuaPrototype& proto, int index)
{
    // Indexes come straight from instruction words, which the reader does not check against the
    // constant table, so a damaged operand has to end up here as "?".
    if (index < 0 || index >= int(proto.constants.size())) {
        text += "?";
        return;
    }
    const LuaPrototype::Constant& k = proto.constants[size_t(index)];
    switch (k.type) {
    case LUA_LIST_NIL: text += "nil"; break;
    case LUA_LIST_BOOLEAN: text += k.boolean ? "true" : "false"; break;
    case LUA_LIST_NUMBER: text.appendf("%.14g", k.number); break;
    case LUA_LIST_STRING: lua_list_string(text, k.text); break;
    default: text.appendf("? type=%d", k.type); break;
    }
}

void lua_list_header(String& text, const LuaPrototype& proto)
{
    // The first character of a source name tells its kind. For '@' and '=' the rest is the name,
    // so "@startup" lists as "startup". Other text is the script itself and is replaced by a
    // label, to keep it out of the heading.
    const char* name = "?";
    if (proto.has_source) {
        const char* source = proto.source.c_str();
        if (*source == '@' || *source == '=')
            name = source + 1;
        else if (*source == '\x1b')
            name = "(bstring)";
        else
            name = "(string)";
    }
    const long count = long(proto.code.size());
    // A line_defined of 0 marks the main function. The address printed is that of the prototype
    // object, the same one a CLOSURE remark and the debug tables show, so readers can match them
    // up.
    text.appendf("\r\n%s <%s:%d,%d> (%ld instruction%s, %ld bytes at %p)\r\n",
                 proto.line_defined == 0 ? "main" : "function", name, proto.line_defined, proto.last_line_defined,
                 count, listing_plural(count), count * 4, static_cast<const void*>(&proto));
    text.appendf("%d%s param%s, %d slot%s, %ld upvalue%s, ", proto.params, proto.vararg ? "+" : "",
                 listing_plural(proto.params), proto.stack_size, listing_plural(proto.stack_size), long(proto.upvalues.size()),
                 listing_plural(long(proto.upvalues.size())));
    text.appendf("%ld local%s, %ld constant%s, %ld function%s\r\n", long(proto.locals.size()),
                 listing_plural(long(proto.locals.size())), long(proto.constants.size()),
                 listing_plural(long(proto.constants.size())), long(proto.functions.size()),
                 listing_plural(long(proto.functions.size())));
}

void lua_list_source_line(String& text, const char* source, int line)
{
    if (!source || line < 1)
        return;
    const char* p = source;
    for (int n = 1; n < line; ++n) {
        p = strchr(p, '\n');
        if (!p)
            return;
        ++p;
    }
    // A newline at the very end of the source does not begin another line. An empty line in the
    // middle still gets through, since p then stands on its newline.
    if (!*p)
        return;
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* end = strchr(p, '\n');
    if (!end)
        end = p + strlen(p);
    // The end > p test keeps the look back at end[-1] within the line when the line is empty.
    if (end > p && end[-1] == '\r')
        --end;
    text += "\r\n";
    append_doubling_braces(text, p, end);
    text += "\r\n";
}

// Writes one row per instruction: its number from 1, name, operands and a remark, with the source
// line ahead of the row where the line changes. Operands are printed as found and checked against
// the tables before use, since the reader accepts any code words.
void lua_list_code(String& text, const LuaPrototype& proto)
{
    // A chunk run from a text is named after its area file and padded to
    // the file's line numbers: its lines are those of the text it came from.
    std::string chunk;
    int first_line = 1;
    const char* source = proto.has_source ? proto.source.c_str() : nullptr;
    // source then points into chunk, which is why chunk is declared outside the test and lives
    // until the function returns.
    if (source && LuaVM::ChunkText(source, chunk, first_line))
        source = chunk.c_str();
    // Without line information the vector is empty and the listing goes on without source lines.
    // The equal sizes also make lines[pc] valid for each pc below.
    const bool has_lines = proto.lines.size() == proto.code.size();

    const int size = int(proto.code.size());
    int previous_line = 0;
    for (int pc = 0; pc < size; ++pc) {
        const uint32_t word = proto.code[size_t(pc)];
        const int op = op_of(word);
        if (has_lines) {
            const int line = proto.lines[size_t(pc)];
            if (line > 0 && line != previous_line)
                lua_list_source_line(text, source, line - first_line + 1);
            previous_line = line;
        }
        text.appendf("\t%d\t", pc + 1);
        // Six bits reach 63 but the table ends at 39. Such a word is printed raw, before it could
        // index past the table.
        if (op >= OPCODE_COUNT) {
            text.appendf("%-9s\t%u\r\n", "?", unsigned(word));
            continue;
        }
        const Opcode& row = opcodes[op];
        text.appendf("%-9s\t", row.name);

        const int a = a_of(word), b = b_of(word), c = c_of(word);
        const int bx = bx_of(word), sbx = sbx_of(word), ax = ax_of(word);
        switch (row.mode) {
        case MODE_ABC:
            text.appendf("%d", a);
            // Constants print as negative numbers and registers as they are. An ADD with A = 0, B
            // = 1 and C = 256 lists "0 1 -1".
            if (row.b != UNUSED)
                text.appendf(" %d", is_constant(b) ? listed_constant(constant_index(b)) : b);
            if (row.c != UNUSED)
                text.appendf(" %d", is_constant(c) ? listed_constant(constant_index(c)) : c);
            break;
        case MODE_ABX:
            text.appendf("%d", a);
            // LOADKX falls through both tests and prints A alone, as its constant is carried by
            // the EXTRAARG that follows.
            if (row.b == CONSTANT)
                text.appendf(" %d", listed_constant(bx));
            else if (row.b == USED)
                text.appendf(" %d", bx);
            break;
        case MODE_ASBX: text.appendf("%d %d", a, sbx); break;
        case MODE_AX: text.appendf("%d", listed_constant(ax)); break;
        }

        switch (op) {
        case OP_LOADK:
            text += "\t; ";
            lua_list_constant(text, proto, bx);
            break;
        case OP_GETUPVAL:
        case OP_SETUPVAL: text.appendf("\t; %s", upvalue_name(proto, b)); break;
        case OP_GETTABUP:
            text.appendf("\t; %s", upvalue_name(proto, b));
            if (is_constant(c)) {
                text += " ";
                lua_list_constant(text, proto, constant_index(c));
            }
            break;
        case OP_SETTABUP:
            // Here the table written to is the upvalue named by A, while GETTABUP takes its
            // upvalue from B.
            text.appendf("\t; %s", upvalue_name(proto, a));
            if (is_constant(b)) {
                text += " ";
                lua_list_constant(text, proto, constant_index(b));
            }
            if (is_constant(c)) {
                text += " ";
                lua_list_constant(text, proto, constant_index(c));
            }
            break;
        case OP_GETTABLE:
        case OP_SELF:
            if (is_constant(c)) {
                text += "\t; ";
                lua_list_constant(text, proto, constant_index(c));
            }
            break;
        // MOD is left out of this group, as it always was here.
        case OP_SETTABLE:
        case OP_ADD:
        case OP_SUB:
        case OP_MUL:
        case OP_DIV:
        case OP_POW:
        case OP_EQ:
        case OP_LT:
        case OP_LE:
            // With two registers there is nothing to explain and no remark is written. With one
            // constant, "-" holds the place of the register, so the reader can see which side the
            // constant is on.
            if (is_constant(b) || is_constant(c)) {
                text += "\t; ";
                if (is_constant(b))
                    lua_list_constant(text, proto, constant_index(b));
                else
                    text += "-";
                text += " ";
                if (is_constant(c))
                    lua_list_constant(text, proto, constant_index(c));
                else
                    text += "-";
            }
            break;
        case OP_JMP:
        case OP_FORLOOP:
        case OP_FORPREP:
        // A jump counts from the instruction after it, and rows are numbered from 1, hence the 2.
        // At pc 4, listed as 5, an sBx of 3 leads to 4 + 3 + 2 = 9.
        case OP_TFORLOOP: text.appendf("\t; to %d", sbx + pc + 2); break;
        case OP_CLOSURE:
            // The address matches the heading of the nested function's own listing. An index past
            // the nested functions prints a null pointer instead of reading outside the vector.
            text.appendf("\t; %p", bx < int(proto.functions.size())
                                       ? static_cast<const void*>(proto.functions[size_t(bx)].get())
                                       : nullptr);
            break;
        case OP_SETLIST:
            // C = 0: the count did not fit and stands in the next word.
            if (c == 0) {
                // Advancing pc inside the call keeps the loop from listing that word as an
                // instruction, so the row numbers skip one here. If the code ends at this point,
                // no remark is written.
                if (pc + 1 < size)
                    text.appendf("\t; %d", int(proto.code[size_t(++pc)]));
            } else {
                text.appendf("\t; %d", c);
            }
            break;
        case OP_EXTRAARG:
            text += "\t; ";
            lua_list_constant(text, proto, ax);
            break;
        default: break;
        }
        text += "\r\n";
    }
}

// Constants are numbered from 1, so the operand -4 in the code refers to row 4. Locals and
// upvalues are numbered from 0, and the upvalue numbers are those the instructions use.
void lua_list_debug(String& text, const LuaPrototype& proto)
{
    const void* address = &proto;
    text.appendf("\r\nconstants (%ld) for %p:", long(proto.constants.size()), address);
    for (size_t i = 0; i < proto.constants.size(); ++i) {
        text.appendf("\r\n\t%ld\t", long(i + 1));
        lua_list_constant(text, proto, int(i));
    }
    text.appendf("\r\nlocals (%ld) for %p:\r\n", long(proto.locals.size()), address);
    for (size_t i = 0; i < proto.locals.size(); ++i) {
        const LuaPrototype::Local& local = proto.locals[i];
        // The stored positions count from 0; adding 1 brings them in line with the row numbers of
        // lua_list_code.
        text.appendf("\t%ld\t%s\t%d\t%d\r\n", long(i), local.name.c_str(), local.start_pc + 1, local.end_pc + 1);
    }
    text.appendf("\r\nupvalues (%ld) for %p:\r\n", long(proto.upvalues.size()), address);
    for (size_t i = 0; i < proto.upvalues.size(); ++i) {
        const LuaPrototype::Upvalue& up = proto.upvalues[i];
        text.appendf("\t%ld\t%s\t%d\t%d\r\n", long(i), upvalue_name(proto, int(i)), up.in_stack, up.index);
    }
}

// Expects the nested pointers to be non-null, which holds for a tree returned by lua_read_dump.
// The recursion goes as deep as the tree, and the reader has already limited that depth.
void lua_list_function(String& text, const LuaPrototype& proto, bool full)
{
    lua_list_header(text, proto);
    lua_list_code(text, proto);
    if (full)
        lua_list_debug(text, proto);
    for (const std::unique_ptr<LuaPrototype>& nested : proto.functions)
        lua_list_function(text, *nested, full);
}
