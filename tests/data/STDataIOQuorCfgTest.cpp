// Configuration text writer: the whole ".quorcfg" text of a small configuration, the lambda
// conversion, and failures that leave the old file and are reported.
#include "data/STDataIOQuorCfg.h"
#include "common/AtomicFile.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"
#include "tests/data/ModelFixtures.h"
#include "tests/support/TempDir.h"

#include <wx/mstream.h>

#include <gtest/gtest.h>

namespace {
// Each test starts from the same small model: scalars on page 3, arrays on pages 2, 4 and 5. The
// members are built in declaration order, so the registry must stay above the model, whose
// constructor takes its symbol list.
class QuorCfgTest : public ::testing::Test
{
protected:
    QuorCfgTest() : model(registry.m_allSymbols, nullptr)
    {
        scalar("rpmlimit", 0, 0x05);
        // The bracketed index is read as hex and written as one base-36 digit: A stays A, 1F (31)
        // comes out as V and 10 (16) as G.
        scalar("ign[A]", 1, 0xAB);
        scalar("ign[1F]", 2, 0x10);
        scalar("ign[10]", 3, 0xFF);

        // Two rows of three cells; the values sit on both sides of the lambda conversion's jump
        // between 71 and 70, so the converted text differs clearly from the raw one.
        fill(array("l", 2, 0, 3, 2), {127, 200, 254, 71, 70, 0});
        fill(array("a5", 2, 10, 2, 2), {1, 2, 3, 4});
        std::vector<unsigned char> rows;
        for (unsigned char r = 0; r < 17; ++r)
            rows.insert(rows.end(), {r, r});
        // Seventeen rows, one more than a single hex digit can number, so the last row has to be
        // written as v[10]. They fill bytes 0 to 33 of page 4, clear of the arrays at 100 and 200.
        fill(array("v", 4, 0, 2, 17), rows);
        fill(array("v_r", 4, 100, 3, 1), {0x21, 0x22, 0x23});
        fill(array("q", 4, 200, 1, 1), {9});
        fill(array("eeprom_area", 5, 0, 2, 2), {0x0A, 0x0B, 0x0C, 0x0D});
    }
    ~QuorCfgTest() override
    {
        // The scalars were never added to the registry, so clearing it does not reach them and
        // they are deleted here one by one.
        registry.clear();
        for (Symbol* s : scalars)
            delete s;
    }

    // The symbol goes only into the list handed to the writer as header scalars, not into the
    // registry; its byte is stored at the same page and offset.
    void scalar(const wxString& name, int offset, unsigned char value)
    {
        Symbol* s = Symbol::createScalar(name, 3, offset, -1);
        scalars.Add(s);
        model.setRawData(value, 3, offset, ECU);
    }
    // The arguments come in another order than those of createArray: page and offset first here,
    // last there.
    Symbol* array(const wxString& name, int page, int offset, int cols, int rows)
    {
        return registry.addSymbol(Symbol::createArray(name, cols, rows, page, offset));
    }
    // Bytes go in one after the other from the symbol's offset, whatever its columns and rows, so
    // the caller lists them row by row.
    void fill(Symbol* s, const std::vector<unsigned char>& bytes)
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            model.setRawData(bytes[i], s->m_pageNo, s->m_offset + static_cast<int>(i), ECU);
    }
    // A failed save is only recorded, since a function that returns a value cannot use the ASSERT
    // macros; the text gathered so far is still returned. The string gets its full size first
    // because CopyTo fills existing memory.
    std::string write(bool rawLambda)
    {
        wxMemoryOutputStream out;
        EXPECT_TRUE(STDataIOQuorCfg(&model).saveTo(header, scalars, &registry, out, rawLambda));
        std::string text(out.GetLength(), '\0');
        out.CopyTo(&text[0], text.size());
        return text;
    }

    const wxString header = "# CurrentTime: 2026-01-02 03:04:05\n# Creator: QuorDesk 1.0\n";
    SymbolMgr registry;
    SymbolArray scalars;
    STDataModelSerial model;
};

// Row r holds the byte r twice, and both the index and the bytes are in hex: row 15 gives "v[F]=0F
// 0F", row 16 "v[10]=10 10".
std::string vRows()
{
    std::string text;
    for (int r = 0; r < 17; ++r)
    {
        char line[32];
        snprintf(line, sizeof line, "v[%X]=%02X %02X\n", r, r, r);
        text += line;
    }
    return text;
}
} // namespace

TEST_F(QuorCfgTest, WritesTheWholeText)
{
    // Order and spacing count. Both rows of a5 carry the same label a[5], v_r becomes v[r], and
    // the EEPROM block puts its two rows on one line that ends in a space.
    const std::string expected = "# CurrentTime: 2026-01-02 03:04:05\n"
                                 "# Creator: QuorDesk 1.0\n"
                                 "\n"
                                 "rpmlimit=05\n"
                                 "ign[A]=AB\n"
                                 "ign[V]=10\n"
                                 "ign[G]=FF\n"
                                 "l[0]=7F 28 00\n"
                                 "l[1]=FF 02 B9\n"
                                 "a[5]=01 02\n"
                                 "a[5]=03 04\n" +
                                 vRows() +
                                 "v[r]=21 22 23\n"
                                 "q[0]=09\n"
                                 "eeprom_area[0]=0A 0B 0C 0D \n";
    EXPECT_EQ(write(false), expected);
    EXPECT_NE(expected.find("v[F]=0F 0F\nv[10]=10 10\n"), std::string::npos);
}

TEST_F(QuorCfgTest, ItemsNoNamedLineHoldsAreKeptInPageLinesOfTheirBytes)
{
    // A description's own names: a table of 20 bytes with its axis right behind it, a 16-bit scalar, and a
    // bit field sharing a byte with a header scalar (the header's line holds that byte already).
    std::vector<unsigned char> cells;
    for (unsigned char i = 0; i < 20; ++i)
        cells.push_back(static_cast<unsigned char>(0xA0 + i));
    // Table and axis touch: bytes 0 to 19 and 20 to 21 form one run of 22, split after 16. The
    // second line therefore starts at hex 10 and holds the last four cells and both axis bytes.
    fill(array("veTable", 6, 0, 5, 4), cells);
    fill(array("rpmBinsVE", 6, 20, 2, 1), {0x11, 0x12});
    Symbol* crank = registry.addSymbol(Symbol::createScalar("crank", 7, 4, -1));
    // Two bytes wide, so the page line must hold offsets 4 and 5.
    crank->setType(false, 2, false);
    fill(crank, {0x01, 0x02});
    Symbol* mode = registry.addSymbol(Symbol::createScalar("injMode", 3, 0, -1));
    mode->m_bitLo = 2;
    mode->m_bitHi = 3;
    const std::string text = write(false);
    const std::string pages = "page6[0]=A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF\n"
                              "page6[10]=B0 B1 B2 B3 11 12\n"
                              "page7[4]=01 02\n";
    // Without this stop a shorter text would make the subtraction below wrap round, and substr
    // would throw instead of the test failing plainly.
    ASSERT_GE(text.size(), pages.size());
    EXPECT_EQ(text.substr(text.size() - pages.size()), pages) << text;
    EXPECT_EQ(text.find("page3"), std::string::npos) << "a byte the header's line holds is written twice";
}

TEST_F(QuorCfgTest, RawLambdaKeepsTheBytes)
{
    const std::string text = write(true);
    EXPECT_NE(text.find("l[0]=7F C8 FE\nl[1]=47 46 00\n"), std::string::npos);
}

TEST_F(QuorCfgTest, LambdaConversion)
{
    // 254 and 255 both give 0, and the result jumps from FF to 02 between 71 and 70, so each side
    // of these edges has its own case.
    const std::vector<std::pair<int, int>> cases = {{127, 0x7F}, {200, 0x28}, {254, 0x00}, {255, 0x00},
                                                    {71, 0xFF},  {70, 0x02},  {0, 0xB9}};
    for (const auto& c : cases)
        EXPECT_EQ(STDataIOQuorCfg::convertLambda(static_cast<unsigned char>(c.first)), c.second) << c.first;
}

TEST_F(QuorCfgTest, FileWritesReportFailureAndKeepTheOldFile)
{
    TempDir dir;
    STDataIOQuorCfg writer(&model);
    EXPECT_FALSE(writer.saveTo(header, scalars, &registry, dir.file("missing/x.quorcfg"), false));
    EXPECT_FALSE(wxFileExists(dir.file("missing/x.quorcfg")));

    const wxString path = dir.write("a.quorcfg", "old");
    {
        // The fault lasts only as long as this block; it must be gone before the save further
        // down, which has to succeed.
        AtomicFile::ScopedFault fault(
            [](AtomicFile::Stage stage) { return stage == AtomicFile::STAGE_WRITE; });
        EXPECT_FALSE(writer.saveTo(header, scalars, &registry, path, false));
    }
    EXPECT_EQ(TempDir::read(path), "old");

    ASSERT_TRUE(writer.saveTo(header, scalars, &registry, path, false));
    EXPECT_EQ(TempDir::read(path), write(false));
}

namespace {
// One row of typed values with the exact line expected for it; size is the bytes per element.
struct TypedTable
{
    const char* name;
    bool isSigned;
    int size;
    std::vector<double> values;
    const char* line;
};

const std::vector<TypedTable>& typedTables()
{
    // Wide elements are written high byte first and negative ones in two's complement: 500 is 01
    // F4, and -300 is 65536 - 300 = 65236, FE D4. The names must stay one letter long, because the
    // test cuts off a five-character prefix such as "c[0]=".
    static const std::vector<TypedTable> tables = {
        {"c", false, 1, {200, 7, 0}, "c[0]=C8 07 00\n"},
        {"d", false, 2, {500, 65535, 256}, "d[0]=01 F4 FF FF 01 00\n"},
        {"e", true, 1, {-5, 127, -128}, "e[0]=FB 7F 80\n"},
        {"f", true, 2, {-300, 32767, -32768}, "f[0]=FE D4 7F FF 80 00\n"},
    };
    return tables;
}

Symbol* typedArray(SymbolMgr& registry, const TypedTable& t, int offset)
{
    Symbol* s =
        registry.addSymbol(Symbol::createArray(t.name, static_cast<int>(t.values.size()), 1, 4, offset));
    s->setType(t.isSigned, t.size, false);
    return s;
}
} // namespace

TEST(QuorCfgTypedTables, EachElementIsWrittenInItsOwnBytesAndReadsBackAsTheSameValue)
{
    SymbolMgr registry;
    STDataModelSerial model(registry.m_allSymbols, nullptr);
    std::vector<Symbol*> symbols;
    // Tables start 16 bytes apart and the longest takes 6, so none overlaps the next.
    for (size_t i = 0; i < typedTables().size(); ++i)
        symbols.push_back(typedArray(registry, typedTables()[i], static_cast<int>(i) * 16));
    for (size_t i = 0; i < symbols.size(); ++i)
        for (size_t c = 0; c < typedTables()[i].values.size(); ++c)
            model.setModelData(*symbols[i], 0, static_cast<unsigned>(c), typedTables()[i].values[c]);

    wxMemoryOutputStream out;
    ASSERT_TRUE(STDataIOQuorCfg(&model).saveTo("# h\n", SymbolArray(), &registry, out, false));
    std::string text(out.GetLength(), '\0');
    out.CopyTo(&text[0], text.size());

    // The bytes of each line, put back at the table's offset of an empty image, give every value again.
    SymbolMgr readRegistry;
    STDataModelSerial readBack(readRegistry.m_allSymbols, nullptr);
    // The symbols of the first registry serve the second model too: they supply the page offset
    // and type, while the bytes come only from the text.
    for (size_t i = 0; i < symbols.size(); ++i)
    {
        const TypedTable& t = typedTables()[i];
        const size_t at = text.find(t.line);
        ASSERT_NE(at, std::string::npos) << t.name << " in\n" << text;
        const std::string bytes = std::string(t.line).substr(5);
        int index = 0;
        // Each byte takes three characters, two digits and a space or the line end. "C8 07 00"
        // with its line end has nine, so p runs 0, 3, 6 and stops.
        for (size_t p = 0; p + 1 < bytes.size(); p += 3)
            readBack.setRawData(static_cast<unsigned char>(std::stoi(bytes.substr(p, 2), nullptr, 16)), 4,
                                symbols[i]->m_offset + index++, ECU);
        // A missing or extra byte shows here, for instance 3 values of 2 bytes must give 6.
        EXPECT_EQ(index, static_cast<int>(t.values.size()) * t.size) << t.name;
        for (size_t c = 0; c < t.values.size(); ++c)
            EXPECT_EQ(readBack.getViewerData(*symbols[i], 0, static_cast<unsigned>(c)), t.values[c])
                << t.name << "[" << c << "]";
    }
    registry.clear();
}
