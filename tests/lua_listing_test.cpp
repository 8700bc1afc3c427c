// Lua bytecode listings: the binary chunk read back, each opcode with its
// operands and comment, constants, headers, the script's own lines between
// the instructions, and the listing of a shipped function.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "lua_listing.h"
#include "luavm.h"
#include "support/files.h"
#include "support/log_capture.h"

namespace fs = std::filesystem;

namespace {

// Instruction words of Lua 5.2 for hand-built prototypes.
uint32_t abc(int op, int a, int b, int c)
{
    // The opcode takes the low 6 bits, A the next 8, then C and B with 9 bits each; C lies below B
    // although it is written after it. abc(MOVE, 1, 2, 0) is 64 + (2 << 23). Operands are not
    // masked, so one that is too wide would spill into its neighbour.
    return uint32_t(op) | uint32_t(a) << 6 | uint32_t(c) << 14 | uint32_t(b) << 23;
}
uint32_t abx(int op, int a, int bx)
{
    // Bx is a single 18-bit operand laid over the space of C and B.
    return uint32_t(op) | uint32_t(a) << 6 | uint32_t(bx) << 14;
}
uint32_t asbx(int op, int a, int sbx)
{
    // A signed operand is stored with 131071 added, so that negative jumps fit an unsigned field:
    // -2 is stored as 131069.
    return abx(op, a, sbx + 131071);
}
uint32_t ax(int op, int value)
{
    // Ax fills all 26 bits above the opcode.
    return uint32_t(op) | uint32_t(value) << 6;
}
int k(int index)
{
    // Bit 256 of a B or C operand says that the rest is a constant's index, not a register. k(1)
    // is 257, and the listing shows it as -2, that is, -1 minus the index.
    return 256 | index;
}

// The position of each name is its opcode number in Lua 5.2, from MOVE at 0 to EXTRAARG at 39, so
// the order must not change.
enum {
    MOVE, LOADK, LOADKX, LOADBOOL, LOADNIL, GETUPVAL, GETTABUP, GETTABLE, SETTABUP, SETUPVAL, SETTABLE, NEWTABLE,
    SELF, ADD, SUB, MUL, DIV, MOD, POW, UNM, NOT, LEN, CONCAT, JMP, EQ, LT, LE, TEST, TESTSET, CALL, TAILCALL,
    RETURN, FORLOOP, FORPREP, TFORCALL, TFORLOOP, SETLIST, CLOSURE, VARARG, EXTRAARG
};

std::string text_of(const String& s)
{
    // Copying stops at the first zero byte, which suits listings because they write a zero byte as
    // \000.
    return s.c_str();
}

std::string address(const void* p)
{
    char buffer[32];
    // Must print pointers in the same form as the listing, since the results are compared as text.
    snprintf(buffer, sizeof buffer, "%p", p);
    return buffer;
}

// Constants "print", 2 and "x"; upvalue 0 is _ENV, upvalue 1 has no name;
// one nested function.
LuaPrototype sample(const std::vector<uint32_t>& code)
{
    // No source and no line information is set, so the opcode cases list instructions without
    // script lines between them.
    LuaPrototype proto;
    proto.code = code;
    proto.constants.resize(3);
    proto.constants[0].type = LUA_LIST_STRING;
    proto.constants[0].text = "print";
    proto.constants[1].type = LUA_LIST_NUMBER;
    proto.constants[1].number = 2;
    proto.constants[2].type = LUA_LIST_STRING;
    proto.constants[2].text = "x";
    proto.upvalues.resize(2);
    proto.upvalues[0].named = true;
    proto.upvalues[0].name = "_ENV";
    // CLOSURE needs a nested prototype to point at; its operand 0 refers to this one.
    proto.functions.push_back(std::make_unique<LuaPrototype>());
    return proto;
}

// The code is a vector because some cases need more than one word: a loop that jumps back to an
// earlier instruction, or SETLIST with its count in the following word.
struct OpcodeCase {
    const char* name;
    std::vector<uint32_t> code;
    const char* listed;
};

TEST(LuaListCode, WritesOperandsAndCommentsByOpcode)
{
    // Constants are listed as -1, -2, -3 and spelled out in the comment, where "-" stands for a
    // register operand or an unnamed upvalue. Jump targets count from 1 and are relative to the
    // next instruction: JMP 3 at 1 goes to 1 + 3 + 1 = 5, and FORLOOP -2 at 2 goes back to 1. In
    // the extra-word case 600 would decode as EQ (600 & 63 is 24), so it must be skipped, yet it
    // still uses up number 2 and RETURN is listed as 3.
    const OpcodeCase cases[] = {
        {"move", {abc(MOVE, 1, 2, 0)}, "\t1\tMOVE     \t1 2\r\n"},
        {"loadk", {abx(LOADK, 1, 1)}, "\t1\tLOADK    \t1 -2\t; 2\r\n"},
        {"loadkx", {abx(LOADKX, 1, 0)}, "\t1\tLOADKX   \t1\r\n"},
        {"loadbool", {abc(LOADBOOL, 1, 1, 0)}, "\t1\tLOADBOOL \t1 1 0\r\n"},
        {"loadnil", {abc(LOADNIL, 1, 3, 0)}, "\t1\tLOADNIL  \t1 3\r\n"},
        {"getupval_named", {abc(GETUPVAL, 1, 0, 0)}, "\t1\tGETUPVAL \t1 0\t; _ENV\r\n"},
        {"getupval_unnamed", {abc(GETUPVAL, 1, 1, 0)}, "\t1\tGETUPVAL \t1 1\t; -\r\n"},
        {"setupval_named", {abc(SETUPVAL, 1, 0, 0)}, "\t1\tSETUPVAL \t1 0\t; _ENV\r\n"},
        {"setupval_unnamed", {abc(SETUPVAL, 1, 1, 0)}, "\t1\tSETUPVAL \t1 1\t; -\r\n"},
        {"gettabup_constant", {abc(GETTABUP, 1, 0, k(0))}, "\t1\tGETTABUP \t1 0 -1\t; _ENV \"print\"\r\n"},
        {"gettabup_register", {abc(GETTABUP, 1, 0, 2)}, "\t1\tGETTABUP \t1 0 2\t; _ENV\r\n"},
        {"settabup_constants", {abc(SETTABUP, 0, k(2), k(1))}, "\t1\tSETTABUP \t0 -3 -2\t; _ENV \"x\" 2\r\n"},
        {"settabup_register_value", {abc(SETTABUP, 0, k(2), 3)}, "\t1\tSETTABUP \t0 -3 3\t; _ENV \"x\"\r\n"},
        {"settabup_registers", {abc(SETTABUP, 1, 2, 3)}, "\t1\tSETTABUP \t1 2 3\t; -\r\n"},
        {"gettable_constant", {abc(GETTABLE, 1, 2, k(2))}, "\t1\tGETTABLE \t1 2 -3\t; \"x\"\r\n"},
        {"gettable_register", {abc(GETTABLE, 1, 2, 3)}, "\t1\tGETTABLE \t1 2 3\r\n"},
        {"self", {abc(SELF, 1, 2, k(0))}, "\t1\tSELF     \t1 2 -1\t; \"print\"\r\n"},
        {"settable", {abc(SETTABLE, 1, k(2), k(1))}, "\t1\tSETTABLE \t1 -3 -2\t; \"x\" 2\r\n"},
        {"newtable", {abc(NEWTABLE, 1, 3, 2)}, "\t1\tNEWTABLE \t1 3 2\r\n"},
        {"add_constant_first", {abc(ADD, 1, k(1), 2)}, "\t1\tADD      \t1 -2 2\t; 2 -\r\n"},
        {"sub_constant_second", {abc(SUB, 1, 2, k(1))}, "\t1\tSUB      \t1 2 -2\t; - 2\r\n"},
        {"mul_registers", {abc(MUL, 1, 2, 3)}, "\t1\tMUL      \t1 2 3\r\n"},
        {"div", {abc(DIV, 1, k(1), k(1))}, "\t1\tDIV      \t1 -2 -2\t; 2 2\r\n"},
        {"mod_no_comment", {abc(MOD, 1, k(1), 2)}, "\t1\tMOD      \t1 -2 2\r\n"},
        {"pow", {abc(POW, 1, 2, k(1))}, "\t1\tPOW      \t1 2 -2\t; - 2\r\n"},
        {"unm", {abc(UNM, 1, 2, 0)}, "\t1\tUNM      \t1 2\r\n"},
        {"not", {abc(NOT, 1, 2, 0)}, "\t1\tNOT      \t1 2\r\n"},
        {"len", {abc(LEN, 1, 2, 0)}, "\t1\tLEN      \t1 2\r\n"},
        {"concat", {abc(CONCAT, 1, 2, 3)}, "\t1\tCONCAT   \t1 2 3\r\n"},
        {"jmp", {asbx(JMP, 0, 3)}, "\t1\tJMP      \t0 3\t; to 5\r\n"},
        {"eq", {abc(EQ, 1, k(1), k(2))}, "\t1\tEQ       \t1 -2 -3\t; 2 \"x\"\r\n"},
        {"lt_registers", {abc(LT, 0, 1, 2)}, "\t1\tLT       \t0 1 2\r\n"},
        {"le", {abc(LE, 0, 1, k(1))}, "\t1\tLE       \t0 1 -2\t; - 2\r\n"},
        {"test", {abc(TEST, 1, 0, 1)}, "\t1\tTEST     \t1 1\r\n"},
        {"testset", {abc(TESTSET, 1, 2, 1)}, "\t1\tTESTSET  \t1 2 1\r\n"},
        {"call", {abc(CALL, 1, 2, 1)}, "\t1\tCALL     \t1 2 1\r\n"},
        {"tailcall", {abc(TAILCALL, 1, 2, 0)}, "\t1\tTAILCALL \t1 2 0\r\n"},
        {"return", {abc(RETURN, 0, 1, 0)}, "\t1\tRETURN   \t0 1\r\n"},
        {"forloop_back", {abc(MOVE, 0, 0, 0), asbx(FORLOOP, 1, -2)},
         "\t1\tMOVE     \t0 0\r\n\t2\tFORLOOP  \t1 -2\t; to 1\r\n"},
        {"forprep", {asbx(FORPREP, 1, 2)}, "\t1\tFORPREP  \t1 2\t; to 4\r\n"},
        {"tforcall", {abc(TFORCALL, 1, 0, 2)}, "\t1\tTFORCALL \t1 2\r\n"},
        {"tforloop", {asbx(TFORLOOP, 3, -1)}, "\t1\tTFORLOOP \t3 -1\t; to 1\r\n"},
        {"setlist_count", {abc(SETLIST, 1, 3, 1)}, "\t1\tSETLIST  \t1 3 1\t; 1\r\n"},
        // The count in the next word, which is no instruction.
        {"setlist_extra_word", {abc(SETLIST, 1, 3, 0), 600, abc(RETURN, 0, 1, 0)},
         "\t1\tSETLIST  \t1 3 0\t; 600\r\n\t3\tRETURN   \t0 1\r\n"},
        {"vararg", {abc(VARARG, 1, 2, 0)}, "\t1\tVARARG   \t1 2\r\n"},
        {"extraarg", {ax(EXTRAARG, 2)}, "\t1\tEXTRAARG \t-3\t; \"x\"\r\n"},
    };
    for (const OpcodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LuaPrototype proto = sample(c.code);
        String text;
        lua_list_code(text, proto);
        EXPECT_EQ(text_of(text), c.listed);
    }
    // CLOSURE stands apart from the table because its comment holds the address of the nested
    // prototype, known just when this sample exists. The prototype listed and the one asked for
    // the address must be the same object.
    const LuaPrototype proto = sample({abx(CLOSURE, 1, 0)});
    String text;
    lua_list_code(text, proto);
    EXPECT_EQ(text_of(text), "\t1\tCLOSURE  \t1 0\t; " + address(proto.functions[0].get()) + "\r\n");
}

TEST(LuaListString, EscapesWhatAQuotedListingCannotShow)
{
    // Values are std::string so that a zero byte can be part of them; those cases pass an explicit
    // length, as a plain literal would end at the zero. Bytes from 0xc0 up pass through as
    // letters, while 0xbf and 0x7f become three-digit decimal escapes, \191 and \127. An opening
    // brace is doubled.
    const struct {
        const char* name;
        std::string value;
        const char* listed;
    } cases[] = {
        {"control_letters", "\a\b\t\n\v\f\r", "\"\\a\\b\\t\\n\\v\\f\\r\""},
        {"double_quote", "say \"hi\"", "\"say \\\"hi\\\"\""},
        {"brace", "{R", "\"{{R\""},
        {"printable", "a~ ", "\"a~ \""},
        {"code_page_letters", "\xc0\xff", "\"\xc0\xff\""},
        {"byte_one", std::string("\x01", 1), "\"\\001\""},
        {"byte_zero", std::string("a\0b", 3), "\"a\\000b\""},
        {"delete", "\x7f", "\"\\127\""},
        {"below_letters", "\xbf", "\"\\191\""},
        {"backslash", "\\", "\"\\\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        String text;
        lua_list_string(text, c.value);
        EXPECT_EQ(text_of(text), c.listed);
    }
}

TEST(LuaListConstant, WritesEachType)
{
    // One prototype carries the constants of all cases, pushed in table order, so case i is also
    // constant i.
    LuaPrototype proto;
    // Numbers are written with 14 significant digits, hence 1/3 ends after fourteen threes and 0.1
    // stays short. A type that the listing does not know is reported by its number instead of
    // being dropped.
    const struct {
        int type;
        bool boolean;
        double number;
        const char* text;
        const char* listed;
    } cases[] = {
        {LUA_LIST_NIL, false, 0, "", "nil"},
        {LUA_LIST_BOOLEAN, true, 0, "", "true"},
        {LUA_LIST_BOOLEAN, false, 0, "", "false"},
        {LUA_LIST_NUMBER, false, 0.1, "", "0.1"},
        {LUA_LIST_NUMBER, false, 1e100, "", "1e+100"},
        {LUA_LIST_NUMBER, false, 1.0 / 3, "", "0.33333333333333"},
        {LUA_LIST_STRING, false, 0, "hi", "\"hi\""},
        {9, false, 0, "", "? type=9"},
    };
    for (const auto& c : cases) {
        LuaPrototype::Constant constant;
        constant.type = c.type;
        constant.boolean = c.boolean;
        constant.number = c.number;
        constant.text = c.text;
        proto.constants.push_back(constant);
    }
    // Runs after all constants are in place and looks each one up by index, which also checks that
    // the right entry is picked from a filled list.
    for (size_t i = 0; i < std::size(cases); ++i) {
        String text;
        lua_list_constant(text, proto, int(i));
        EXPECT_EQ(text_of(text), cases[i].listed) << i;
    }
}

TEST(LuaListHeader, NamesTheSourceAndCountsWithPlurals)
{
    const struct {
        const char* name;
        bool has_source;
        std::string source;
        int line_defined;
        int count; // of every kind
        bool vararg;
        const char* first_line; // "%p" for the address
        const char* second_line;
    } cases[] = {
        {"main_file", true, "@lua/x.lua", 0, 1, false, "main <lua/x.lua:0,9> (1 instruction, 4 bytes at %p)",
         "1 param, 1 slot, 1 upvalue, 1 local, 1 constant, 1 function"},
        {"function_named", true, "=stdin", 3, 2, true, "function <stdin:3,9> (2 instructions, 8 bytes at %p)",
         "2+ params, 2 slots, 2 upvalues, 2 locals, 2 constants, 2 functions"},
        {"binary", true, "\x1bLua", 3, 0, false, "function <(bstring):3,9> (0 instructions, 0 bytes at %p)",
         "0 params, 0 slots, 0 upvalues, 0 locals, 0 constants, 0 functions"},
        {"text", true, "return 1", 0, 1, false, "main <(string):0,9> (1 instruction, 4 bytes at %p)",
         "1 param, 1 slot, 1 upvalue, 1 local, 1 constant, 1 function"},
        {"no_source", false, "", 0, 1, false, "main <?:0,9> (1 instruction, 4 bytes at %p)",
         "1 param, 1 slot, 1 upvalue, 1 local, 1 constant, 1 function"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LuaPrototype proto;
        proto.has_source = c.has_source;
        proto.source = c.source;
        proto.line_defined = c.line_defined;
        proto.last_line_defined = 9;
        proto.params = c.count;
        proto.vararg = c.vararg;
        proto.stack_size = c.count;
        // The words are left at zero; the header needs just their number.
        proto.code.resize(size_t(c.count));
        proto.upvalues.resize(size_t(c.count));
        proto.locals.resize(size_t(c.count));
        proto.constants.resize(size_t(c.count));
        // Functions are held by unique_ptr, so they are added one at a time; resizing the list
        // would leave null entries.
        for (int i = 0; i < c.count; ++i)
            proto.functions.push_back(std::make_unique<LuaPrototype>());
        String text;
        lua_list_header(text, proto);
        std::string first = c.first_line;
        // The address of proto differs from case to case and run to run, so it is put into the
        // expected line here.
        first.replace(first.find("%p"), 2, address(&proto));
        EXPECT_EQ(text_of(text), "\r\n" + first + "\r\n" + c.second_line + "\r\n");
    }
}

TEST(LuaListSourceLine, ShowsTheLineTidied)
{
    const struct {
        const char* name;
        const char* source;
        int line;
        const char* listed;
    } cases[] = {
        {"middle", "a\nb\nc", 2, "\r\nb\r\n"},
        {"last_unended", "a\nb", 2, "\r\nb\r\n"},
        {"past_the_end", "a\nb", 3, ""},
        {"after_the_last_line_end", "a\nb\n", 3, ""},
        {"line_zero", "a\nb", 0, ""},
        {"carriage_return", "a\r\nb\r\n", 1, "\r\na\r\n"},
        {"leading_blanks", "  \tx = 1", 1, "\r\nx = 1\r\n"},
        {"braces_doubled", "s = \"{R{x\"", 1, "\r\ns = \"{{R{{x\"\r\n"},
        {"file_name_only", "@lua/startup.lua", 1, "\r\n@lua/startup.lua\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        String text;
        lua_list_source_line(text, c.source, c.line);
        EXPECT_EQ(text_of(text), c.listed);
    }
}

TEST(LuaListCode, PutsEachNewSourceLineBeforeItsInstructions)
{
    // The three instructions stay the same for all cases and just the line numbers change, so the
    // differences in output come from those alone.
    LuaPrototype proto = sample({abc(MOVE, 0, 1, 0), abc(MOVE, 1, 0, 0), abc(RETURN, 0, 1, 0)});
    proto.has_source = true;
    proto.source = "first\nsecond\nthird";
    // A line is shown when it differs from that of the instruction before it, not once per
    // function: {2, 3, 2} prints "second" twice, while {1, 1, 3} prints "first" once. Line numbers
    // outside the text and an empty list must still leave the instructions listed.
    const struct {
        const char* name;
        std::vector<int> lines;
        const char* listed;
    } cases[] = {
        {"all_on_line_zero", {0, 0, 0}, "\t1\tMOVE     \t0 1\r\n\t2\tMOVE     \t1 0\r\n\t3\tRETURN   \t0 1\r\n"},
        {"repeated_line_once", {1, 1, 3},
         "\r\nfirst\r\n\t1\tMOVE     \t0 1\r\n\t2\tMOVE     \t1 0\r\n\r\nthird\r\n\t3\tRETURN   \t0 1\r\n"},
        {"back_to_a_line", {2, 3, 2},
         "\r\nsecond\r\n\t1\tMOVE     \t0 1\r\n\r\nthird\r\n\t2\tMOVE     \t1 0\r\n\r\nsecond\r\n\t3\tRETURN   \t0 1\r\n"},
        {"past_the_text", {7, 7, 7}, "\t1\tMOVE     \t0 1\r\n\t2\tMOVE     \t1 0\r\n\t3\tRETURN   \t0 1\r\n"},
        {"no_line_information", {}, "\t1\tMOVE     \t0 1\r\n\t2\tMOVE     \t1 0\r\n\t3\tRETURN   \t0 1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        proto.lines = c.lines;
        String text;
        lua_list_code(text, proto);
        EXPECT_EQ(text_of(text), c.listed);
    }
}

// Chunks run in the Lua machine, dumped and read back.
class LuaListing : public ::testing::Test {
protected:
    // Every test starts with its own Lua machine, so globals defined by one do not reach the next.
    void SetUp() override { LuaVM::Init(); }
    void TearDown() override { LuaVM::Close(); }

    // EXPECT is used because ASSERT cannot return from a function that yields a value. After a
    // failure the caller still goes on with whatever the dump holds.
    static std::string dump_of(const char* global)
    {
        std::string dump;
        EXPECT_TRUE(LuaVM::DumpGlobalFunction(global, dump)) << global;
        return dump;
    }
    // The full listing, addresses replaced by "ADDR".
    static std::string listing(const char* global)
    {
        // A null result becomes a readable text, so the comparison in the test fails instead of
        // the process crashing on the dereference below.
        const std::unique_ptr<LuaPrototype> proto = lua_read_dump(dump_of(global));
        if (!proto)
            return "(no prototype)";
        String text;
        lua_list_function(text, *proto, true);
        // Addresses change between runs; replacing them lets the expected listings be fixed text.
        // The pattern expects pointers printed as 0x and lowercase hex digits.
        return std::regex_replace(text_of(text), std::regex("0x[0-9a-f]+"), "ADDR");
    }
};

TEST_F(LuaListing, OnlyLuaFunctionsAreDumped)
{
    ASSERT_EQ(LuaVM::RunString("function f() end\ng = {}\n", 1, "t.lua"), 0);
    std::string dump;
    // The names cover a C function, a library table, a table made by the script, an undefined
    // global and the name of the chunk, which is not a global at all.
    for (const char* name : {"print", "string", "g", "nothing", "t.lua"})
        EXPECT_FALSE(LuaVM::DumpGlobalFunction(name, dump)) << name;
    // Shows that the refusals above were about the names and not a dump that fails in general.
    EXPECT_TRUE(LuaVM::DumpGlobalFunction("f", dump));
}

TEST_F(LuaListing, ADumpCutShortGivesNoPrototype)
{
    // The function has a parameter, constants of several types and a nested function with an
    // upvalue, so the cuts below fall inside many different parts of the dump.
    ASSERT_EQ(LuaVM::RunString("function f(a)\n  local t = {1, 'x', true}\n"
                               "  return function() return t[a] end\nend\n",
                               1, "t.lua"),
              0);
    const std::string dump = dump_of("f");
    // The whole dump has to read back first; otherwise the null results below would prove nothing.
    ASSERT_NE(lua_read_dump(dump), nullptr);
    LogCapture log;
    // Tries every shorter length, from the empty string to one byte less than the whole, so each
    // read in the parser meets the end of the data at some point.
    for (size_t size = 0; size < dump.size(); ++size)
        EXPECT_EQ(lua_read_dump(dump.substr(0, size)), nullptr) << size;
    std::string other_version = dump;
    // Byte 4 follows the four-byte signature and holds the Lua version, 0x52 for 5.2. With 0x51
    // the dump claims to be 5.1 and must be refused although it is complete.
    other_version[4] = 0x51;
    EXPECT_EQ(lua_read_dump(other_version), nullptr);
    // The capture began before the cuts, so this asks for at least one logged refusal among them
    // all, not for one per failure.
    EXPECT_NE(log.text().find("lua_read_dump: "), std::string::npos);
}

TEST_F(LuaListing, AnAreaBlockShowsItsOwnLines)
{
    // The block begins at line 40 of its area file.
    ASSERT_EQ(LuaVM::RunString("function f()\n  local a = 1\n  return a\nend\n", 40, "town.are"), 0);
    EXPECT_EQ(listing("f"), "\r\nfunction <town.are:40,43> (3 instructions, 12 bytes at ADDR)\r\n"
                            "0 params, 2 slots, 0 upvalues, 1 local, 1 constant, 0 functions\r\n"
                            "\r\nlocal a = 1\r\n\t1\tLOADK    \t0 -1\t; 1\r\n"
                            "\r\nreturn a\r\n\t2\tRETURN   \t0 2\r\n"
                            "\r\nend\r\n\t3\tRETURN   \t0 1\r\n"
                            "\r\nconstants (1) for ADDR:\r\n\t1\t1\r\n"
                            "locals (1) for ADDR:\r\n\t0\ta\t2\t4\r\n"
                            "\r\nupvalues (0) for ADDR:\r\n");
}

// The Lua block of the shipped town, as the listing of its bell shows it.
// Beside the script's own lines, it is the compiler's full listing without
// the line column, with the size in bytes, blank lines before the sections
// and braces doubled.
TEST_F(LuaListing, ListsTheTownBell)
{
    const std::string area = read_file(fs::path(ZUR_SOURCE_DIR) / "world" / "area" / "midgaard.are");
    const size_t start = area.find("#LUA\n");
    ASSERT_NE(start, std::string::npos);
    const size_t end = area.find("\n#~", start);
    // Adding 5 skips "#LUA" and its newline, and the length stops before the newline that precedes
    // "#~". With start 100 and end 400, the block is the 295 characters from 105.
    const std::string block = area.substr(start + 5, end - start - 5);
    ASSERT_EQ(LuaVM::RunString(block.c_str(), 1, "midgaard.are"), 0);
    // The script line "end" stands before CLOSURE because that instruction carries the line where
    // the inner function closes, and the for line returns before FORLOOP because the body came
    // between. In the upvalue rows the first number is 1 when the value is a register of the
    // enclosing function and 0 when it is one of that function's own upvalues; the second is its
    // index there. So the inner function takes peal from register 2 and stroke_word from upvalue 0
    // of the bell. Any edit to the shipped script changes this text.
    EXPECT_EQ(listing("town_bell"),
        "\r\n"
        "function <midgaard.are:8,18> (29 instructions, 116 bytes at ADDR)\r\n"
        "1 param, 10 slots, 2 upvalues, 8 locals, 10 constants, 1 function\r\n"
        "\r\n"
        "local words = {{\"бом\", \"бам\", \"бим\", \"бом\", \"бам\", \"бим\", \"дон\"}\r\n"
        "\t1\tNEWTABLE \t1 7 0\r\n"
        "\t2\tLOADK    \t2 -1\t; \"бом\"\r\n"
        "\t3\tLOADK    \t3 -2\t; \"бам\"\r\n"
        "\t4\tLOADK    \t4 -3\t; \"бим\"\r\n"
        "\t5\tLOADK    \t5 -1\t; \"бом\"\r\n"
        "\t6\tLOADK    \t6 -2\t; \"бам\"\r\n"
        "\t7\tLOADK    \t7 -3\t; \"бим\"\r\n"
        "\t8\tLOADK    \t8 -4\t; \"дон\"\r\n"
        "\t9\tSETLIST  \t1 7 1\t; 1\r\n"
        "\r\n"
        "local peal = {{}\r\n"
        "\t10\tNEWTABLE \t2 0 0\r\n"
        "\r\n"
        "end\r\n"
        "\t11\tCLOSURE  \t3 0\t; ADDR\r\n"
        "\r\n"
        "for stroke = 1, hours do\r\n"
        "\t12\tLOADK    \t4 -5\t; 1\r\n"
        "\t13\tMOVE     \t5 0\r\n"
        "\t14\tLOADK    \t6 -5\t; 1\r\n"
        "\t15\tFORPREP  \t4 3\t; to 19\r\n"
        "\r\n"
        "toll(stroke)\r\n"
        "\t16\tMOVE     \t8 3\r\n"
        "\t17\tMOVE     \t9 7\r\n"
        "\t18\tCALL     \t8 2 1\r\n"
        "\r\n"
        "for stroke = 1, hours do\r\n"
        "\t19\tFORLOOP  \t4 -4\t; to 16\r\n"
        "\r\n"
        "return \"{{R\" .. table.concat(peal, \"{{x\\1{{R\") .. \"{{x\"\r\n"
        "\t20\tLOADK    \t4 -6\t; \"{{R\"\r\n"
        "\t21\tGETTABUP \t5 1 -7\t; _ENV \"table\"\r\n"
        "\t22\tGETTABLE \t5 5 -8\t; \"concat\"\r\n"
        "\t23\tMOVE     \t6 2\r\n"
        "\t24\tLOADK    \t7 -9\t; \"{{x\\001{{R\"\r\n"
        "\t25\tCALL     \t5 3 2\r\n"
        "\t26\tLOADK    \t6 -10\t; \"{{x\"\r\n"
        "\t27\tCONCAT   \t4 4 6\r\n"
        "\t28\tRETURN   \t4 2\r\n"
        "\r\n"
        "end\r\n"
        "\t29\tRETURN   \t0 1\r\n"
        "\r\n"
        "constants (10) for ADDR:\r\n"
        "\t1\t\"бом\"\r\n"
        "\t2\t\"бам\"\r\n"
        "\t3\t\"бим\"\r\n"
        "\t4\t\"дон\"\r\n"
        "\t5\t1\r\n"
        "\t6\t\"{{R\"\r\n"
        "\t7\t\"table\"\r\n"
        "\t8\t\"concat\"\r\n"
        "\t9\t\"{{x\\001{{R\"\r\n"
        "\t10\t\"{{x\"\r\n"
        "locals (8) for ADDR:\r\n"
        "\t0\thours\t1\t30\r\n"
        "\t1\twords\t10\t30\r\n"
        "\t2\tpeal\t11\t30\r\n"
        "\t3\ttoll\t12\t30\r\n"
        "\t4\t(for index)\t15\t20\r\n"
        "\t5\t(for limit)\t15\t20\r\n"
        "\t6\t(for step)\t15\t20\r\n"
        "\t7\tstroke\t16\t19\r\n"
        "\r\n"
        "upvalues (2) for ADDR:\r\n"
        "\t0\tstroke_word\t1\t0\r\n"
        "\t1\t_ENV\t0\t0\r\n"
        "\r\n"
        "function <midgaard.are:11,13> (9 instructions, 36 bytes at ADDR)\r\n"
        "1 param, 5 slots, 3 upvalues, 1 local, 1 constant, 0 functions\r\n"
        "\r\n"
        "peal[#peal + 1] = stroke_word(words, stroke)\r\n"
        "\t1\tGETUPVAL \t1 0\t; peal\r\n"
        "\t2\tLEN      \t1 1\r\n"
        "\t3\tADD      \t1 1 -1\t; - 1\r\n"
        "\t4\tGETUPVAL \t2 1\t; stroke_word\r\n"
        "\t5\tGETUPVAL \t3 2\t; words\r\n"
        "\t6\tMOVE     \t4 0\r\n"
        "\t7\tCALL     \t2 3 2\r\n"
        "\t8\tSETTABUP \t0 1 2\t; peal\r\n"
        "\r\n"
        "end\r\n"
        "\t9\tRETURN   \t0 1\r\n"
        "\r\n"
        "constants (1) for ADDR:\r\n"
        "\t1\t1\r\n"
        "locals (1) for ADDR:\r\n"
        "\t0\tstroke\t1\t10\r\n"
        "\r\n"
        "upvalues (3) for ADDR:\r\n"
        "\t0\tpeal\t1\t2\r\n"
        "\t1\tstroke_word\t0\t0\r\n"
        "\t2\twords\t1\t1\r\n");
}

} // namespace
