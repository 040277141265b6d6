// MSQ writer: the whole document of a small configuration (every constant of the pages, no realtime
// channel), and a failed write reported with its reason.
#include "data/STDataIOMSQ.h"
#include "comm/packets/VEZADescriptor.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"
#include "tests/data/ModelFixtures.h"
#include "tests/support/TempDir.h"

#include <wx/xml/xml.h>

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {
// Builds a small configuration in memory: symbols go into the registry, raw bytes go into the
// model, and each test points a writer at a path in its own temporary directory. The tests share
// this setup, so a changed byte, offset or format here must be matched in the expected text of the
// whole-document test.
class MSQTest : public ::testing::Test
{
protected:
    MSQTest() : model(registry.m_allSymbols, &layout)
    {
        layout.addPage(0, "r", "w", "VEZA_GET_CONFIG_1", 0);
        layout.addPage(7, "r", "w", "VEZA_GET_CONFIG_2", 1);
        layout.addPage(1, "r", "w", "VEZA_GET_TABLEDATA", 0);
        // Six raw bytes fill offsets 0 to 5 row by row. With scale 0.5 and one decimal, raw 90
        // becomes 45.0 and raw 93 opens the second row as 46.5.
        Symbol* ve = array("veTable", 0, 3, 2, {90, 91, 92, 93, 94, 95});
        ve->setFormat(0.5, 0, 0, 100, 1);
        ve->m_units = "%";
        // Three columns and one row, yet the document lists such an array as a column with
        // rows="3" and no cols attribute.
        array("rpmBinsVE", 10, 3, 1, {10, 20, 30});
        array("other", 20, 2, 1, {1, 2});
        Symbol* map = registry.addSymbol(Symbol::createScalar("mapBinsVE", 0, 30, -1));
        map->setFormat(0.25, 0, 0, 0, 2);
        model.setRawData(7, 0, 30, ECU);
        Symbol* mode = registry.addSymbol(Symbol::createScalar("injMode", 0, 31, -1));
        // The value occupies bits 2 and 3 of its byte: 0x0C is binary 1100, so the field reads 3,
        // not 12.
        mode->m_bitLo = 2;
        mode->m_bitHi = 3;
        model.setRawData(0x0C, 0, 31, ECU);
        // A realtime channel numbered on the same page is no setting.
        Symbol* rpm = registry.addSymbol(Symbol::createScalar("rpm", 0, 2, 1));
        // This channel's offset 2 lies inside veTable's bytes. Clearing the flag is what marks it
        // as no setting, and the expected document has no entry for it.
        rpm->m_const = false;
        Symbol* timing = registry.addSymbol(Symbol::createScalar("advance", 1, 4, -1));
        // The offset is added before scaling: (60 - 20) * 0.5 = 20.0. Scaling first would give
        // 10.0.
        timing->setFormat(0.5, -20, 0, 0, 1);
        model.setRawData(60, 1, 4, ECU);
    }
    ~MSQTest() override { registry.clear(); }

    // Stores one raw byte per element on page 0, so it suits byte-sized arrays. The symbol is
    // returned so the caller can still set its format or units.
    Symbol* array(const wxString& name, int offset, int cols, int rows,
                  const std::vector<unsigned char>& bytes)
    {
        Symbol* s = registry.addSymbol(Symbol::createArray(name, cols, rows, 0, offset));
        for (size_t i = 0; i < bytes.size(); ++i)
            model.setRawData(bytes[i], 0, offset + static_cast<int>(i), ECU);
        return s;
    }

    // Declaration order matters: the model is constructed from the registry's symbol list and the
    // layout's address, so both must be declared before it.
    VEZADescriptor layout;
    SymbolMgr registry;
    STDataModelSerial model;
    TempDir dir;
};
} // namespace

TEST_F(MSQTest, WritesEveryConstantAsPhysicalValues)
{
    const wxString path = dir.file("tune.msq");
    STDataIOMSQ writer(&registry, &layout, wxArrayString(1, &path));
    writer.setModel(&model);
    ASSERT_TRUE(writer.writeAllData());
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
        "<msq xmlns=\"http://www.msefi.com/:msq\">\n"
        " <page number=\"0\">\n"
        "  <constant name=\"veTable\" rows=\"2\" cols=\"3\" units=\"%\" offset=\"0\">\n"
        "     45.0 45.5 46.0\n"
        "     46.5 47.0 47.5\n"
        "     </constant>\n"
        "  <constant name=\"rpmBinsVE\" rows=\"3\" offset=\"10\">\n"
        "     10\n"
        "     20\n"
        "     30\n"
        "     </constant>\n"
        "  <constant name=\"other\" rows=\"2\" offset=\"20\">\n"
        "     1\n"
        "     2\n"
        "     </constant>\n"
        "  <constant name=\"mapBinsVE\" offset=\"30\">1.75</constant>\n"
        "  <constant name=\"injMode\" offset=\"31\">3</constant>\n"
        " </page>\n"
        " <page number=\"1\">\n"
        "  <constant name=\"advance\" offset=\"4\">20.0</constant>\n"
        " </page>\n"
        "</msq>\n";
    // The comparison is exact, so indentation, constant order, attribute order and the number of
    // decimals are all part of the contract.
    EXPECT_EQ(TempDir::read(path), expected);
}

TEST_F(MSQTest, FailedWriteIsReported)
{
    // The directory "missing" is not created, so the file cannot be opened for writing. The error
    // must carry the system's own reason, not just a general failure.
    const wxString path = dir.file("missing/tune.msq");
    STDataIOMSQ writer(&registry, &layout, wxArrayString(1, &path));
    writer.setModel(&model);
    EXPECT_FALSE(writer.writeAllData());
    EXPECT_FALSE(wxFileExists(path));
    EXPECT_TRUE(writer.getError().Contains("No such file or directory")) << writer.getError();
}

// Makes a round trip: physical values are stored through the model, written to a file, parsed back
// from the XML and compared as numbers, so layout does not matter here.
TEST(MSQTypedTables, EachElementIsWrittenAsTheValueOfItsTypeAndReadsBackTheSame)
{
    struct Case
    {
        const char* name;
        bool isSigned;
        int size;
        std::vector<double> values;
    };
    // The values sit at the edges of each type or need more than its low byte. 256, for instance,
    // has a zero low byte and would read as 0 if the high byte were lost.
    const std::vector<Case> cases = {
        {"u08Table", false, 1, {200, 7, 0}},
        {"u16Table", false, 2, {500, 65535, 256}},
        {"s08Table", true, 1, {-5, 127, -128}},
        {"s16Table", true, 2, {-300, 32767, -32768}},
        {"s32Table", true, 4, {-70000, 2147483647, -2147483648.0}},
    };
    VEZADescriptor layout;
    layout.addPage(0, "r", "w", "VEZA_GET_CONFIG_1", 0);
    SymbolMgr registry;
    STDataModelSerial model(registry.m_allSymbols, &layout);
    std::vector<Symbol*> symbols;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        // Tables start 8 bytes apart. Three 2-byte elements fit in that, but the 4-byte table
        // needs 12 bytes (32 to 43), so it has to stay last; the scalars begin at 100.
        Symbol* s = registry.addSymbol(Symbol::createArray(
            cases[i].name, static_cast<int>(cases[i].values.size()), 1, 0, static_cast<int>(i) * 8));
        s->setType(cases[i].isSigned, cases[i].size, false);
        for (size_t c = 0; c < cases[i].values.size(); ++c)
            model.setModelData(*s, 0, static_cast<unsigned>(c), cases[i].values[c]);
    }
    // Scalars wider than a byte are written whole too.
    const std::vector<Case> scalars = {{"u16Scalar", false, 2, {65535}},
                                       {"s16Scalar", true, 2, {-1234}},
                                       {"u32Scalar", false, 4, {4000000000.0}}};
    for (size_t i = 0; i < scalars.size(); ++i)
    {
        Symbol* s =
            registry.addSymbol(Symbol::createScalar(scalars[i].name, 0, 100 + static_cast<int>(i) * 4, -1));
        s->setType(scalars[i].isSigned, scalars[i].size, false);
        model.setScalarValue(s, scalars[i].values[0]);
    }
    // A quarter step that the description's digits (none) do not show is written with the decimals it needs.
    Symbol* quarter = registry.addSymbol(Symbol::createScalar("quarterScalar", 0, 120, -1));
    quarter->setType(false, 2, false);
    // The limit is the largest 16-bit raw value scaled: 65535 * 0.25 = 16383.75. The value 4000.75
    // set below corresponds to raw 16003.
    quarter->setFormat(0.25, 0, 0, 16383.75, 0);
    model.setScalarValue(quarter, 4000.75);
    TempDir dir;
    const wxString path = dir.file("typed.msq");
    STDataIOMSQ writer(&registry, &layout, wxArrayString(1, &path));
    writer.setModel(&model);
    ASSERT_TRUE(writer.writeAllData());

    wxXmlDocument doc;
    ASSERT_TRUE(doc.Load(path));
    std::map<wxString, std::vector<double>> read;
    for (wxXmlNode* page = doc.GetRoot()->GetChildren(); page; page = page->GetNext())
        for (wxXmlNode* constant = page->GetChildren(); constant; constant = constant->GetNext())
        {
            // Stream extraction skips the line breaks and indentation between elements, so tables
            // and scalars are read the same way. A constant written twice would gather extra
            // values and fail the comparison.
            std::istringstream numbers(constant->GetNodeContent().ToStdString());
            double value = 0;
            while (numbers >> value)
                read[constant->GetAttribute("name")].push_back(value);
        }
    for (const std::vector<Case>* all : {&cases, &scalars})
        for (const Case& c : *all)
            EXPECT_EQ(read[c.name], c.values) << c.name;
    EXPECT_EQ(read["quarterScalar"], std::vector<double>({4000.75}));
    registry.clear();
}

TEST(MsqWriterFormulas, AValueIsWrittenAsTheWindowsShowItAndOneThatCannotBeComputedIsLeftOutAndNamed)
{
    VEZADescriptor layout;
    layout.addPage(0, "r", "w", "VEZA_GET_CONFIG_1", 0);
    SymbolMgr registry;
    STDataModelSerial model(registry.m_allSymbols, &layout);
    Symbol* prime = registry.addSymbol(Symbol::createScalar("prime", 0, 0, -1));
    // The scale is 0, so the values checked below can only come from the formulas.
    prime->setFormat(0, 0, 0, 255, 1);
    // The two branches meet at raw 200, where both give 20. Raw 55 takes the first: 0.1 * 55 =
    // 5.5.
    prime->setExpressionsForTransformations("x < 200 ? 0.1 * x : (x - 200) * 0.5 + 20",
                                            "x < 20 ? x / 0.1 : (x - 20) / 0.5 + 200");
    Symbol* lambda = registry.addSymbol(Symbol::createArray("lambda", 2, 1, 0, 1));
    lambda->setFormat(0, 0, 0, 255, 3);
    lambda->setExpressionsForTransformations("255 / (x + 200)", "255 / x - 200");
    // A from-raw formula naming what the description does not define gives no value at all.
    Symbol* unknown = registry.addSymbol(Symbol::createScalar("unknown", 0, 3, -1));
    unknown->setFormat(0, 0, 0, 255, 0);
    unknown->setExpressionsForTransformations("x * undefinedFactor", "x / undefinedFactor");
    // Offset 0 belongs to prime, 1 and 2 to lambda, 3 to unknown. Lambda's raw 0 gives 255 / 200 =
    // 1.275 and raw 55 gives 255 / 255 = 1.
    for (const auto& [offset, raw] :
         std::vector<std::pair<int, unsigned char>>{{0, 55}, {1, 0}, {2, 55}, {3, 7}})
        model.setRawData(raw, 0, offset, ECU);
    // The windows' values of the same bytes.
    EXPECT_DOUBLE_EQ(model.getViewerData(*prime, 0, 0), 5.5);
    EXPECT_DOUBLE_EQ(model.getViewerData(*lambda, 0, 1), 1.0);

    TempDir dir;
    const wxString path = dir.file("formulas.msq");
    STDataIOMSQ writer(&registry, &layout, wxArrayString(1, &path));
    writer.setModel(&model);
    // A constant that cannot be computed does not fail the write: the call still returns true, and
    // the omission is reported through getUncomputed().
    ASSERT_TRUE(writer.writeAllData()) << writer.getError();
    const std::string text = TempDir::read(path);
    EXPECT_NE(text.find("<constant name=\"prime\" offset=\"0\">5.5</constant>"), std::string::npos) << text;
    EXPECT_NE(text.find("<constant name=\"lambda\" rows=\"2\" offset=\"1\">\n     1.275\n     1.000\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("\"unknown\""), std::string::npos) << text;
    ASSERT_EQ(writer.getUncomputed().size(), 1u);
    EXPECT_EQ(writer.getUncomputed()[0],
              "unknown: its conversion x * undefinedFactor gives no value for raw 7");
    registry.clear();
}
