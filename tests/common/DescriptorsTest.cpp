// The small shared descriptors: SD-card log ranges, patch file names, server descriptors that never
// show a password, message-dialog buttons, CSV data-log lines, the step result and TxData's log line.
#include "common/Descriptors.h"
#include "common/StateWizardStepResult.h"
#include "common/TxData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

TEST(MMCFilesDesc, FreshDescriptorAndSummaryNeverDividesByZero)
{
    MMCFilesDesc desc;
    EXPECT_EQ(desc.m_spare, -1);
    EXPECT_EQ(desc.m_fwWord, -1);
    EXPECT_EQ(desc.m_serial, -1);
    EXPECT_EQ(desc.m_readBlockCount, 0u);
    EXPECT_TRUE(desc.m_properties.empty());

    struct Case
    {
        unsigned int start, end, samples, expectedSamples, expectedStep;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 1},                              // one block, count left open
        {100, 1099, 0, 100, 10},                      // the default count
        {100, 1099, 50, 50, 20}, {10, 14, 100, 5, 1}, // never more samples than blocks
        {20, 10, 0, 1, 1},                            // a reversed range counts as one block
    };
    for (const Case& c : cases)
    {
        desc.m_startIdx = c.start;
        desc.m_endIdx = c.end;
        desc.m_readBlockCount = c.samples;
        EXPECT_EQ(desc.effectiveSummarySamples(), c.expectedSamples) << c.start << "-" << c.end;
        EXPECT_EQ(desc.summaryStep(), c.expectedStep) << c.start << "-" << c.end;
    }
}

TEST(MMCFilesDesc, ArrayHoldsOwnedCopiesFoundByAddress)
{
    MMCFilesDescA files;
    MMCFilesDesc desc;
    desc.m_properties["k"] = 1L;
    files.Add(desc);
    EXPECT_EQ(files.Index(desc), wxNOT_FOUND);
    EXPECT_EQ(files.Index(files[0]), 0);
    desc.m_properties["k"] = 2L;
    EXPECT_EQ(files[0].m_properties["k"].GetLong(), 1);
}

TEST(PatchDesc, ParsesFileNames)
{
    struct Case
    {
        const char* name;
        bool parses;
        const char* kind;
        const char* rref;
        const char* aref;
        bool celsius;
        bool airFactor;
    };
    const Case cases[] = {
        {"cltfactor_2252_256_Celsius", true, "NTC", "2252", "256", true, false},
        {"airXfactorptc_aref260_425_Celsius", true, "PTC", "425", "260", true, true},
        {"airXfactor_2252_256_Celsius", true, "NTC", "2252", "256", true, true},
        {"cltfactor_2252_256", true, "NTC", "2252", "256", false, false},
        {"cltfactor_2252_256_Fahrenheit", true, "NTC", "2252", "256", false, false},
        {"cltfactor_2252", false, "", "", "", false, false},
    };
    for (const Case& c : cases)
    {
        PatchDesc patch;
        EXPECT_EQ(patch.ParseFileNameStr(c.name), c.parses) << c.name;
        EXPECT_EQ(patch.m_kind, c.kind) << c.name;
        EXPECT_EQ(patch.m_rref, c.rref) << c.name;
        EXPECT_EQ(patch.m_aref, c.aref) << c.name;
        EXPECT_EQ(patch.m_celsius, c.celsius) << c.name;
        EXPECT_EQ(patch.m_airFactor, c.airFactor) << c.name;
    }

    // Without a unit field the flag keeps what it was.
    PatchDesc kept;
    kept.m_celsius = true;
    ASSERT_TRUE(kept.ParseFileNameStr("cltfactor_2252_256"));
    EXPECT_TRUE(kept.m_celsius);
}

TEST(PatchDesc, EqualityIgnoresWhereTheFileIs)
{
    PatchDesc air, plain;
    air.ParseFileNameStr("airXfactorptc_aref260_425_Celsius");
    plain.ParseFileNameStr("airXfactor_2252_256_Celsius");
    EXPECT_NE(air, plain);
    PatchDesc moved = plain;
    moved.m_path = "/elsewhere/airXfactor_2252_256_Celsius.inc";
    moved.m_valid = true;
    EXPECT_EQ(moved, plain);
}

TEST(PatchDesc, ParseFileNeedsAnExistingFile)
{
    TempDir dir;
    const wxString path = dir.file("cltfactor_2252_256_Celsius.inc");
    PatchDesc missing;
    EXPECT_FALSE(missing.ParseFile(wxFileName(path), dir.path()));
    EXPECT_FALSE(missing.m_valid);

    dir.write("cltfactor_2252_256_Celsius.inc", "x");
    PatchDesc found;
    ASSERT_TRUE(found.ParseFile(wxFileName(path), dir.path()));
    EXPECT_TRUE(found.m_valid);
    EXPECT_EQ(found.m_extension, "inc");
    EXPECT_EQ(found.m_path, dir.path() + "/cltfactor_2252_256_Celsius.inc");

    const wxString badName = dir.write("factor.inc", "x");
    PatchDesc bad;
    EXPECT_FALSE(bad.ParseFile(wxFileName(badName), dir.path()));
    EXPECT_FALSE(bad.m_valid);
}

TEST(URLDesc, TextNeverShowsAPassword)
{
    struct Case
    {
        URLDesc desc;
        bool all;
        const char* text;
    };
    const Case cases[] = {
        {URLDesc("quor.example"), false, "Host=quor.example,IsUseProxy=0"},
        {URLDesc(), true,
         "Host=,Username=,Password=,IsUseProxy=0,ProxyHost=,ProxyUsername=,ProxyPassword=,ProxyPort=-1"},
        {URLDesc("h", "user", "secret", true, "proxy", "puser", "psecret", 8080), false,
         "Host=h,Username=user,Password=***,IsUseProxy=1,ProxyHost=proxy,ProxyUsername=puser,"
         "ProxyPassword=***,ProxyPort=8080"},
        {URLDesc("h", "", "secret"), false, "Host=h,Password=***,IsUseProxy=0"},
    };
    for (const Case& c : cases)
    {
        const wxString text = c.desc.ToString(c.all);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(text.Find("secret"), wxNOT_FOUND);
    }
}

TEST(URLDesc, TravelsInAVariantAndComparesByContent)
{
    const URLDesc desc("h", "user", "pw", true, "proxy", "", "", 3128);
    wxVariant variant;
    variant << desc;
    EXPECT_EQ(variant.GetType(), "URLDesc");
    URLDesc back;
    back << variant;
    EXPECT_EQ(back, desc);

    wxVariant other;
    other << URLDesc("h", "user", "changed", true, "proxy", "", "", 3128);
    EXPECT_FALSE(variant == other);
    wxVariant same;
    same << desc;
    EXPECT_TRUE(variant == same);

    std::unique_ptr<wxObject> made(wxCreateDynamicObject("URLDesc"));
    ASSERT_NE(wxDynamicCast(made.get(), URLDesc), nullptr);
    EXPECT_EQ(static_cast<URLDesc*>(made.get())->m_proxyPort, -1);
}

TEST(MsgDlgExtraButtons, HoldIdAndLabelAndCopyDeeply)
{
    MsgDlgExtraButtonsObjArray buttons;
    buttons.Add(MsgDlgExtraButtons(5001, "Send report"));
    buttons.Add(MsgDlgExtraButtons(5002, "Copy to clipboard"));
    MsgDlgExtraButtonsObjArray copy = buttons;
    buttons[0][1] = wxString("changed");
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0].size(), 2u);
    EXPECT_EQ(copy[0].GetButtonId(), 5001);
    EXPECT_EQ(copy[0].GetLabel(), "Send report");
    EXPECT_EQ(copy[1].GetLabel(), "Copy to clipboard");
}

TEST(CSVConverter, BuildsTabbedLinesAndRejectsUnfitFormats)
{
    DataLogEntry rpm("rpm", "RPM", "int", "%d");
    DataLogEntry map("map", "MAP", "float", "%.1f");
    DataLogEntry clt("clt", "CLT", "float", "%5.2f");
    DataLogEntry hostile("afr", "AFR", "float", "%s%n");
    DataLogEntry twoValues("tps", "TPS", "int", "%d %d");
    DataLogEntry hex("flags", "Flags", "int", "%04X");

    DoubleHash values;
    values["rpm"] = 1234.9;
    EXPECT_EQ(CSVConverter::getLine(DataLogEntryArray(), values), "");

    DataLogEntryArray entries;
    entries.Add(&rpm);
    entries.Add(&map);
    EXPECT_EQ(CSVConverter::getLine(entries, values), "1234\t---\t");

    values["map"] = 101.25;
    values["clt"] = 90.0;
    values["afr"] = 14.7;
    values["tps"] = -3.9;
    values["flags"] = 255.0;
    entries.Add(&clt);
    entries.Add(&hostile);
    entries.Add(&twoValues);
    entries.Add(&hex);
    EXPECT_EQ(CSVConverter::getLine(entries, values), "1234\t101.2\t90.00\t14.7\t-3\t00FF\t");
}

TEST(CSVConverter, FormatCheck)
{
    struct Case
    {
        const char* format;
        bool isInt;
        bool safe;
    };
    const Case cases[] = {
        {"%d", true, true},   {"%5i", true, true},   {"%-08x", true, true}, {"%.3f", false, true},
        {"%lf", false, true}, {"%g%%", false, true}, {"%d", false, false},  {"%f", true, false},
        {"%s", true, false},  {"%n", true, false},   {"%*d", true, false},  {"%ld", true, false},
        {"abc", true, false}, {"%", true, false},    {"%d%d", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSVConverter::isSafeFormat(c.format, c.isInt), c.safe) << c.format;
}

TEST(StateWizardStepResult, DefaultsAndVariantTransport)
{
    const StateWizardStepResult fresh;
    EXPECT_EQ(fresh.m_state, 1);
    EXPECT_TRUE(fresh.m_message.empty());
    EXPECT_FALSE(fresh.m_flag);
    EXPECT_TRUE(fresh.m_values.empty());

    wxVariantHash values;
    values["page"] = 2L;
    const StateWizardStepResult result(0, "ok", true, values);
    wxVariant variant;
    variant << result;
    EXPECT_EQ(variant.GetType(), "StateWizardStepResult");
    StateWizardStepResult back;
    back << variant;
    EXPECT_EQ(back, result);
    EXPECT_EQ(back.m_values["page"].GetLong(), 2L);
    // Equality is about the reported outcome; the values it carries do not count.
    back.m_values["page"] = 3L;
    EXPECT_EQ(back, result);
    back.m_flag = false;
    EXPECT_NE(back, result);
}

TEST(TxData, ToStringLogsItsSize)
{
    LogCapture log;
    const TxData data("AB");
    EXPECT_EQ(data.toString(), "AB");
    const auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("TXData:toString size:2"), std::string::npos);
}
