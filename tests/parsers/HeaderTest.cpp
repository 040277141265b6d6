/*
 * Checks the steps that turn firmware sources into symbols with offsets: struct layouts and
 * defines come from headers, start addresses from the linker map, and the results serve to plan
 * read packets and to name SRAM symbols. Header and map inputs are mostly written to a temporary
 * folder and parsed from there, while the layout and read plan tests build descriptors by hand. A
 * descriptor gets its offset when it is added to a struct, so the order of addVariable calls is
 * the memory layout.
 */
#include "data/symbols/SymbolMgr.h"
#include "parsers/HeaderParser.h"
#include "parsers/MapFileParser.h"
#include "parsers/ParseHeader.h"
#include "parsers/SramSectionFiller.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {
// Owns the symbols that ParseHeader puts into the table it is given by reference. The destructor
// deletes each stored pointer, so one symbol must not be stored under two names.
struct Table
{
    SymbolTable symbols;
    ~Table()
    {
        for (auto& e : symbols)
            delete e.second;
    }
    // count() is asked first, so probing a name that should be missing gives null and does not go
    // through operator[].
    Symbol* at(const wxString& name) { return symbols.count(name) ? symbols[name] : nullptr; }
};

// A count of 0 means a plain variable; for an empty array m_isArray has to be set afterwards. The
// type text stays uint8_t whatever the size is.
VariableDescriptor basic(const wxString& name, int size, int count = 0)
{
    VariableDescriptor v;
    v.m_name = name;
    v.m_type = "uint8_t";
    v.m_size = size;
    v.m_isBasic = true;
    v.m_isArray = count > 0;
    v.m_count = count;
    return v;
}
} // namespace

TEST(ParseHeader, NamesEveryConfigurationByte)
{
    TempDir dir;
    Table t;
    ParseHeader reader(t.symbols);
    // Multi-byte members become one symbol per byte. With int16_t taking nothing, first is at 0,
    // limit at 1 and 2, and the eight bytes of big at 3 to 10, so big[7] lands on 10. config_t and
    // config_ext_t have different pages, while config_shared_t is not read.
    reader.parse(dir.write("global.h", "struct config_t {\n"
                                       "  uint8_t first;\n"
                                       "  int16_t skipped;\n"
                                       "  uint16_t limit;\n"
                                       "  uint32_t big[2];\n"
                                       "  uint8_t spaced ;\n"
                                       "  // comment\n"
                                       "};\n"
                                       "   struct config_ext_t {\n"
                                       "\tuint8_t flags; // x\n"
                                       "};\n"
                                       "struct config_shared_t{\n"
                                       "  uint8_t notRead;\n"
                                       "};\n"
                                       "struct config_t {\n"
                                       "  uint8_t again;\n"
                                       "  uint8_t huge[99999999];\n"),
                 true);
    ASSERT_NE(t.at("limit[0]"), nullptr);
    EXPECT_EQ(t.at("first")->m_pageNo, 5);
    EXPECT_EQ(t.at("limit[0]")->m_offset, 1) << "int16_t is skipped and takes no bytes";
    EXPECT_EQ(t.at("limit[1]")->m_offset, 2);
    EXPECT_NE(t.at("big[7]"), nullptr);
    EXPECT_EQ(t.at("big[7]")->m_offset, 10);
    EXPECT_NE(t.at("spaced "), nullptr) << "the declarator is kept up to the ';'";
    EXPECT_EQ(t.at("flags")->m_pageNo, 9);
    EXPECT_EQ(t.at("notRead"), nullptr);
    EXPECT_EQ(t.at("again")->m_offset, 0) << "a second config_t restarts at 0";
    EXPECT_EQ(t.at("huge[0]"), nullptr) << "absurd counts are refused";
}

TEST(HeaderParser, StructsDefinesAndConditions)
{
    TempDir dir;
    // The blank in "-D NAME" is needed, so -DNOPE defines nothing. A name without a value gets -1
    // here, but 1 when it comes from a #define.
    const wxString options = dir.write("my_make", "# c\nMY_CONF += -D DEBUG\nMY_CONF += -D LEVEL=3\n"
                                                  "MY_CONF += -DNOPE\n");
    // The constructor reads the option file, so DEBUG is known before the first #if of a.h is
    // evaluated.
    HeaderParser reader(options);
    EXPECT_EQ(reader.m_defines["DEBUG"], -1);
    EXPECT_EQ(reader.m_defines["LEVEL"], 3);
    EXPECT_FALSE(reader.m_defines.exist("NOPE"));
    reader.parse(dir.write("a.h", "#define ONE\n#define TWO (ONE + 1)\n#define FN(x) x\n"
                                  "#if defined(DEBUG) && !defined NOTHING\n#define BOTH 1\n#endif\n"
                                  "#ifdef NOTHING\n#ifdef DEBUG\n#else\n#define NESTED 1\n#endif\n#endif\n"
                                  "/* multi\n line */ struct x {\n"
                                  "struct x {\n"
                                  "  uint8_t a, b;\n"
                                  "  uint16_t m[2][3]; // c\n"
                                  "  struct x *p;\n"
                                  "  uint32_t n[TWO];\n"
                                  "  uint8_t z[0];\n"
                                  "  int bad;\n"
                                  "  struct unknown u;\n"
                                  "} x_t;\n"
                                  "static const uint8_t table[] = {\n 1, 2,\n};\n"
                                  "struct y { \n"
                                  "struct y {\n  struct x inner[2];\n  uint8_t last;\n};\n"
                                  "extern volatile struct y ys[TWO];\n"
                                  "struct y single;\n"
                                  "#endif\n#else\n"),
                 true);
    EXPECT_EQ(reader.m_defines["ONE"], 1);
    EXPECT_EQ(reader.m_defines["TWO"], 2);
    EXPECT_FALSE(reader.m_defines.exist("FN"));
    EXPECT_TRUE(reader.m_defines.exist("BOTH"));
    EXPECT_FALSE(reader.m_defines.exist("NESTED")) << "an #else inside an inactive block stays inactive";
    StructDescriptor* x = reader.findStructDescr("x");
    ASSERT_NE(x, nullptr);
    // The five entries are "a,b" as one, m, p, n and the empty z; int bad and the unknown struct
    // are dropped.
    ASSERT_EQ(x->m_variables.size(), 5u);
    EXPECT_EQ(x->m_variables[0].m_name, "a,b");
    EXPECT_EQ(x->m_variables[1].m_count, 2);
    EXPECT_EQ(x->m_variables[2].m_name, "^p^");
    EXPECT_EQ(x->m_variables[2].m_size, 2);
    EXPECT_EQ(x->m_variables[3].m_offset, 1 + 4 + 2);
    // One byte for the "a,b" entry, two elements of two bytes for m (its second dimension is not
    // counted), two bytes for the pointer and 2 * 4 for n give 15. z adds nothing.
    EXPECT_EQ(x->m_size, 1 + 4 + 2 + 8);
    EXPECT_EQ(x->toString().Left(10), "struct x {");
    StructDescriptor* y = reader.findStructDescr("y");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->m_size, 2 * x->m_size + 1);
    ASSERT_TRUE(reader.m_structVars.contains("ys"));
    EXPECT_EQ(reader.m_structVars["ys"].m_count, 2);
    EXPECT_EQ(reader.m_structVars["single"].m_count, 1);
    EXPECT_EQ(reader.m_structVars.keys()[0], "ys");
    EXPECT_EQ(reader.getProblems().size(), 2u) << "the stray #endif and #else are reported";
}

TEST(HeaderParser, DeepNestingStaysInsideTheStack)
{
    TempDir dir;
    std::string text;
    // X is defined, so each level is true by itself and depth alone makes INSIDE inactive. The
    // forty #endif lines must then bring the level back to zero, or AFTER would be skipped.
    for (int i = 0; i < 40; ++i)
        text += "#ifdef X\n";
    text += "#define INSIDE 1\n";
    for (int i = 0; i < 40; ++i)
        text += "#endif\n";
    text += "#define AFTER 1\n#error stop here\n#define NEVER 1\n";
    HeaderParser reader("");
    reader.m_defines.add("X", 1);
    reader.parse(dir.write("deep.h", text), true);
    EXPECT_FALSE(reader.m_defines.exist("INSIDE")) << "levels beyond the stack count as inactive";
    EXPECT_TRUE(reader.m_defines.exist("AFTER")) << "the levels balance again";
    EXPECT_FALSE(reader.m_defines.exist("NEVER"));
    EXPECT_TRUE(reader.IsAborted());
    EXPECT_EQ(reader.getProblems().size(), 1u);
}

TEST(StructDescriptor, PackedLayout)
{
    StructDescriptor s;
    s.m_name = "x";
    VariableDescriptor a = basic("a", 1), b = basic("b", 2), c = basic("c", 4), z = basic("z", 2, 0);
    z.m_isArray = true;
    for (VariableDescriptor* v : {&a, &b, &c, &z})
        s.addVariable(*v);
    // Members follow each other without alignment padding: sizes 1, 2 and 4 give offsets 0, 1 and
    // 3 and a total of 7. The empty array z is still recorded, at offset 7, and adds no bytes.
    EXPECT_EQ(s.m_variables[1].m_offset, 1);
    EXPECT_EQ(s.m_variables[2].m_offset, 3);
    EXPECT_EQ(s.m_size, 7);
    EXPECT_EQ(s.m_variables[3].m_offset, 7);
    StructDescriptor copy = s;
    s.m_variables.clear();
    EXPECT_EQ(copy.m_variables.size(), 4u);
    StructDescriptor two;
    two.m_name = "x";
    VariableDescriptor first = basic("a", 1), arr = basic("b", 2, 3);
    arr.m_type = "uint16_t";
    two.addVariable(first);
    two.addVariable(arr);
    EXPECT_EQ(two.toString(),
              "struct x {\n\tuint8_t\ta;\t/* starts_on 0 */\n\tuint16_t\tb[3];\t/* starts_on 1 */\n};");
}

TEST(MapFileParser, LineFormats)
{
    // A matching line starts with a blank and holds an address of 8 or 16 hex digits in the wanted
    // memory space, followed by a name. The address comes back without the space part, so
    // 0x00800100 gives 0x100. On a section line the word after the address is the size, hence a
    // name such as 0x4.
    struct Case
    {
        const char* line;
        const char* space;
        bool anyName;
        bool match;
        int address;
        const char* name;
    } cases[] = {
        {"                0x00800100                rpm", "0080", false, true, 0x100, "rpm"},
        {"                0x0000000000800100                rpm", "0080", false, true, 0x100, "rpm"},
        {" .bss           0x00800100        0x4 main.o", "0080", false, true, 0x100, "0x4"},
        {" .eeprom        0x00810000       0x20 c.o", "0081", true, true, 0, "0x20"},
        {"                0x00810010                cfg.x$1", "0081", true, true, 0x10, "cfg.x$1"},
        {"                0x00820100                rpm", "0080", false, false, 0, ""},
        {"0x00800100                rpm", "0080", false, false, 0, ""},
        {"                0x0080010                 rpm", "0080", false, false, 0, ""},
        {"                0x00800100", "0080", false, false, 0, ""},
    };
    for (const Case& c : cases)
    {
        int address = -1;
        wxString name;
        EXPECT_EQ(MapFileParserBase::matchLine(c.line, c.space, c.anyName, address, name), c.match) << c.line;
        if (c.match)
        {
            EXPECT_EQ(address, c.address) << c.line;
            EXPECT_EQ(name, c.name) << c.line;
        }
    }
    TempDir dir;
    // rpm occurs twice and the later address wins. other is left out because it is not wanted, and
    // x_complement_dummy is not taken although it lies in the EEPROM space.
    const wxString map = dir.write("quor.map", "  0x00800100  rpm\n  0x00800200  other\n  0x00800104  rpm\n"
                                               "  0x00810000  cfg\n  0x00810002  x_complement_dummy\n");
    InsertionOrderHash<wxString, int> sram, eeprom;
    wxArrayString wanted;
    wanted.Add("rpm");
    SramMapParser(sram, wanted).parse(map, true);
    EepromMapParser(eeprom).parse(map, true);
    ASSERT_EQ(sram.size(), 1u);
    EXPECT_EQ(sram["rpm"], 0x104);
    EXPECT_EQ(eeprom.size(), 1u);
    InsertionOrderHash<wxString, int> none;
    // An empty list of wanted names selects nothing, not everything.
    SramMapParser(none, wxArrayString()).parse(map, true);
    EXPECT_TRUE(none.empty());
}

TEST(SramSectionFiller, ReadPlan)
{
    StructureVar var;
    var.m_count = 1;
    VariableDescriptor members[] = {basic("a", 10), basic("b", 4), basic("c", 4), basic("d", 2)};
    for (VariableDescriptor& m : members)
        var.m_struct.addVariable(m);
    std::vector<std::vector<SramReadPart>> packets;
    wxString tooLarge;
    // A read holds whole members and at most 16 bytes: 10 + 4 = 14 fits, another 4 would make 18,
    // so c opens a second read and shares it with d.
    ASSERT_TRUE(SramSectionFiller::planReads(var, 0x200, 16, 128, packets, tooLarge));
    ASSERT_EQ(packets.size(), 1u);
    ASSERT_EQ(packets[0].size(), 2u);
    EXPECT_EQ(packets[0][0].address, 0x200u);
    EXPECT_EQ(packets[0][0].size, 14);
    EXPECT_EQ(packets[0][1].address, 0x200u + 14);
    EXPECT_EQ(packets[0][1].size, 6);

    StructureVar sixteen;
    sixteen.m_count = 11;
    VariableDescriptor block = basic("blk", 16);
    sixteen.m_struct.addVariable(block);
    // 11 * 16 = 176 bytes. A packet takes 128 / 16 = 8 reads, which leaves 3 for the next one. The
    // vector still holds the previous plan, so planReads has to start it afresh.
    ASSERT_TRUE(SramSectionFiller::planReads(sixteen, 0, 16, 128, packets, tooLarge));
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].size(), 8u);
    EXPECT_EQ(packets[1].size(), 3u);

    StructureVar large;
    large.m_count = 3;
    VariableDescriptor wide = basic("wide", 20);
    large.m_struct.addVariable(wide);
    // A member is not split over two reads: 20 bytes exceed the limit of 16, so planning fails and
    // names the member.
    EXPECT_FALSE(SramSectionFiller::planReads(large, 0, 16, 128, packets, tooLarge));
    EXPECT_EQ(tooLarge, "wide");

    // A read limit above the packet limit must not make the planner close a packet before anything
    // is in it.
    ASSERT_TRUE(SramSectionFiller::planReads(sixteen, 0, 200, 100, packets, tooLarge));
    EXPECT_FALSE(packets.empty());
    for (const auto& packet : packets)
        EXPECT_FALSE(packet.empty()) << "no empty packets";
}

TEST(SramSectionFiller, SwitchesAndSymbolNames)
{
    SymbolMgr symbols;
    SramSection off;
    off.realtimeStructs.resize(2);
    SramSectionFiller(off, symbols, FirmwareVersion(1, 2, 3), "/nonexistent").fill();
    // Nothing sets the switch here, and fill() discards the two structs. The next section has the
    // opposite mismatch, switched on with no struct, and gets switched off.
    EXPECT_TRUE(off.realtimeStructs.empty());
    SramSection empty;
    empty.readRealtimeEnabled = true;
    SramSectionFiller(empty, symbols, FirmwareVersion(1, 2, 3), "/nonexistent").fill();
    EXPECT_FALSE(empty.readRealtimeEnabled);
    SramSection missing;
    missing.readRealtimeEnabled = true;
    missing.realtimeStructs.resize(1);
    missing.realtimeStructs[0].name = "status";
    SramSectionFiller(missing, symbols, FirmwareVersion(1, 2, 3), "/nonexistent").fill();
    EXPECT_TRUE(missing.realtimeStructs.empty());
    EXPECT_TRUE(missing.readRealtimeEnabled) << "losing every struct keeps the switch";

    String2StructVarHash vars;
    // One element takes 2 + 3 * 1 = 5 bytes, so pair[1] starts at 0x305 and its b at 0x307.
    StructureVar& pair = vars["pair"];
    pair.m_count = 2;
    VariableDescriptor a = basic("a", 2), b = basic("b", 1, 3);
    pair.m_struct.addVariable(a);
    pair.m_struct.addVariable(b);
    SymbolTableFiller(&symbols).fillSymbolTable(vars, "pair", 0x300);
    // Neither an unknown variable nor a null manager may move existing symbols; pair[0]@a still
    // being at 0x300 shows it.
    SymbolTableFiller(&symbols).fillSymbolTable(vars, "unknown", 0x400);
    SymbolTableFiller(nullptr).fillSymbolTable(vars, "pair", 0x400);
    ASSERT_NE(symbols.getSymbol("pair[1]@a"), nullptr);
    EXPECT_EQ(symbols.getSymbol("pair[0]@a")->m_offset, 0x300);
    EXPECT_EQ(symbols.getSymbol("pair[0]@b")->m_shape[0], 3);
    EXPECT_EQ(symbols.getSymbol("pair[1]@a")->m_offset, 0x305);
    EXPECT_EQ(symbols.getSymbol("pair[1]@a")->m_source, 1);
    EXPECT_FALSE(symbols.getSymbol("pair[1]@a")->m_const);
    EXPECT_EQ(symbols.getSramSymbol(0x307), symbols.getSymbol("pair[1]@b"));
    symbols.clear();
}
