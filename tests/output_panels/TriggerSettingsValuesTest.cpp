// The trigger settings texts read strictly, and the reference tooth table written into a real
// configuration-data manager, cut where the ECU's table ends.
#include "dialogs/outputs/TriggerSettingsValues.h"
#include "comm/packets/VEZADescriptor.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "tests/data/ModelFixtures.h"
#include "tests/support/RecordingSink.h"

#include <gtest/gtest.h>

using namespace TriggerSettingsValues;

TEST(TriggerSettingsValues, TextsThatAreNotWhollyNumbersAreRefused)
{
    // The two flags are separate because the parsers differ: "3.5" and "1e2" are refused as
    // integers but read as reals. The expected numbers i and r are compared only when their flag
    // is true.
    struct Case
    {
        const char* text;
        bool integer;
        long i;
        bool real;
        double r;
    };
    const Case cases[] = {
        {"12", true, 12, true, 12},  {" 7 ", true, 7, true, 7},   {"12abc", false, 0, false, 0},
        {"abc", false, 0, false, 0}, {"", false, 0, false, 0},    {"3.5", false, 0, true, 3.5},
        {"-4", true, -4, true, -4},  {"3,5", false, 0, false, 0}, {"1e2", false, 0, true, 100},
    };
    for (const Case& c : cases)
    {
        // No case expects -99, so a parser that reports success without storing a value is caught.
        long i = -99;
        double r = -99;
        EXPECT_EQ(parseInteger(c.text, i), c.integer) << c.text;
        if (c.integer)
        {
            EXPECT_EQ(i, c.i) << c.text;
        }
        EXPECT_EQ(parseReal(c.text, r), c.real) << c.text;
        if (c.real)
        {
            EXPECT_DOUBLE_EQ(r, c.r) << c.text;
        }
    }
    // The lenient readers take the number at the start of the text and ignore the rest; without
    // one at the start they give 0, as for "x12".
    EXPECT_DOUBLE_EQ(leadingReal(wxString::FromUTF8("6.0 \u00b0")), 6.0);
    EXPECT_DOUBLE_EQ(leadingReal("12.5abc"), 12.5);
    EXPECT_DOUBLE_EQ(leadingReal("abc"), 0.0);
    EXPECT_EQ(leadingInteger("12abc"), 12);
    EXPECT_EQ(leadingInteger("x12"), 0);
    // Entries are split at commas and read strictly: blanks around a number are accepted, empty or
    // partly numeric entries are skipped. So "1y" is dropped, although leadingInteger() would
    // accept a text like it.
    EXPECT_EQ(parseToothTable("0, 6,4 ,2"), (std::vector<long>{0, 6, 4, 2}));
    EXPECT_EQ(parseToothTable("5,,7"), (std::vector<long>{5, 7}));
    EXPECT_EQ(parseToothTable("x,1y, ,"), std::vector<long>{});
}

TEST(TriggerSettingsValues, ToothTableLandsInTheConfigurationAndIsCutAtTheEcusTable)
{
    VEZADescriptor layout;
    layout.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
    Symbols symbols;
    symbols.scalar("ignchmax", 1, 0);
    symbols.scalar("alternateCyl", 1, 1);
    // Defines h10 to h13 at offsets 8 to 11. These four symbols are what limits the length of the
    // table.
    for (int j = 0; j < 4; ++j)
        symbols.scalar(wxString::Format("h1%d", j), 1, 8 + j);
    STDataModelSerial edited(symbols.table, &layout);
    STDataModelSerial device(symbols.table, &layout);
    RecordingSink sink;
    STDataIOSIPR io(&sink, nullptr);
    STDataMgrFacade mgr;
    mgr.setModel(&edited);
    mgr.setDeviceModel(&device);
    mgr.setInput(&io);

    // Without a single usable number nothing is queued for writing, although a valid third
    // argument is passed.
    EXPECT_EQ(applyToothTable(mgr, symbols.table, "a,b", 3), 0);
    EXPECT_TRUE(mgr.m_writingQueue.empty());

    // Six numbers meet four symbols, so 0, 6, 4, 2 are stored, both 9s are dropped and the number
    // stored is returned.
    EXPECT_EQ(applyToothTable(mgr, symbols.table, "0,6,4,2,9,9", 3), 4);
    const unsigned char* page = edited.getRawBuffer(1);
    EXPECT_EQ(page[0], 3);
    EXPECT_EQ(page[1], 3);
    // Reads one byte more than the table has: offset 12 must still be 0, which shows that the
    // first dropped 9 was not written past the end.
    EXPECT_EQ(std::vector<int>(page + 8, page + 13), (std::vector<int>{0, 6, 4, 2, 0}));
    for (const char* name : {"ignchmax", "alternateCyl", "h11", "h12", "h13"})
        EXPECT_EQ(mgr.m_writingQueue.count(name), 1u) << name;
}

#include "dialogs/outputs/PanelDrop.h"
#include "tests/support/TempDir.h"

TEST(PanelDrop, OneExistingConfigurationFileIsImported)
{
    TempDir dir;
    // The files share the same content, so the differing decisions come from their names. They
    // have to exist, since a missing file is refused even with the right extension.
    const wxString cfg = dir.write("a.quorcfg", "x");
    const wxString txt = dir.write("b.txt", "x");
    const wxString upper = dir.write("c.QUORCFG", "x");
    const wxString msq = dir.write("d.msq", "x");
    const wxString bare = dir.write("quorcfg", "x");
    using D = PanelDrop::Decision;
    struct Case
    {
        wxArrayString names;
        D decision;
    };
    auto list = [](std::initializer_list<wxString> names) {
        wxArrayString out;
        for (const wxString& n : names)
            out.Add(n);
        return out;
    };
    // One existing file is either imported or, with another extension, ignored; the comparison is
    // case-sensitive and needs the dot. Two files are refused together even though each would be
    // imported alone, and so is an empty list.
    const Case cases[] = {
        {list({cfg}), D::Import},    {list({txt}), D::Import},
        {list({upper}), D::Ignored}, {list({msq}), D::Ignored},
        {list({bare}), D::Ignored},  {list({cfg, txt}), D::Refused},
        {list({}), D::Refused},      {list({dir.file("missing.quorcfg")}), D::Refused},
    };
    // The empty list has no first name to print, so the failure message tests for it before
    // indexing.
    for (const Case& c : cases)
        EXPECT_EQ(PanelDrop::decide(c.names), c.decision) << (c.names.empty() ? wxString() : c.names[0]);
}
