// The firmware and patch list of the guided upgrade: patch names read field by field, the list JSON read key
// by key, strict but for comments, bounded, wrong-typed entries skipped.
#include "firmware/config/web/FirmwareDescs.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <wx/arrstr.h>

#include <string>

namespace {
// Spelled as UTF-8 bytes so that the degree sign does not depend on the source file's encoding.
// The letter comes before the sign, as GetTempStr() is expected to give it.
const wxString guidedC = wxString::FromUTF8("C\xC2\xB0");
const wxString guidedF = wxString::FromUTF8("F\xC2\xB0");

// Keeps the order of the list, so a comparison of the joined names also catches a swapped, doubled
// or lost patch.
wxArrayString guidedNames(const FirmwarePatchDescArray& patches)
{
    wxArrayString names;
    for (const auto& patch : patches)
        names.Add(patch->m_fileName);
    return names;
}
} // namespace

TEST(GuidedPatchNames, FieldsTellTypeReferencesAndUnit)
{
    struct Case
    {
        const char* name;
        // When false, ParseFileNameStr() must return null, and the remaining columns of the row
        // are not looked at.
        bool described;
        const char* type;
        const char* rRef;
        const char* aRef;
        bool celsius;
    };
    // The rows pin the reading rules. The name is cut at its first dot: "a_b_c.d.e" gives b and c,
    // while "airXfactor_2252.256_1_Celsius" is left with one reference and is refused. Lower-case
    // "ptc" swaps the two references, so "aref260_425" gives A 260 and R 425; "PTC" does not
    // count. An empty first reference is accepted, an empty second one is not. Celsius needs the
    // exact word as the last field, otherwise the unit is Fahrenheit.
    const Case cases[] = {
        {"airXfactor_2252_256_Celsius", true, "NTC", "2252", "256", true},
        {"cltfactor_2252_256_Celsius.cclt", true, "NTC", "2252", "256", true},
        {"airXfactorptc_aref260_425_Celsius", true, "PTC", "425", "260", true},
        {"airXfactorPTC_2252_256_Celsius", true, "NTC", "2252", "256", true},
        {"airXfactor_2252_256_celsius", true, "NTC", "2252", "256", false},
        {"airXfactor_2252_256_Celsius_x", true, "NTC", "2252", "256", false},
        {"airXfactor__256", true, "NTC", "", "256", false},
        {"airXfactor_2252", false, "", "", "", false},
        {"airXfactor_2252_", false, "", "", "", false},
        {"airXfactor_2252.256_1_Celsius", false, "", "", "", false},
        {"cltptc_ar_425", true, "PTC", "425", "", false},
        {"a_b_c.d.e", true, "NTC", "b", "c", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto patch = FirmwareDescJSONLoader::ParseFileNameStr(c.name);
        ASSERT_EQ(c.described, patch != nullptr);
        if (!patch)
            continue;
        // The stored name is the full text, extension included, although the fields are read
        // without it.
        EXPECT_EQ(wxString(c.name), patch->m_fileName);
        EXPECT_EQ(wxString(c.type), patch->m_sensorType);
        EXPECT_EQ(wxString(c.rRef), patch->m_rRef);
        EXPECT_EQ(wxString(c.aRef), patch->m_aRef);
        EXPECT_EQ(c.celsius, patch->m_celsius);
        EXPECT_EQ(c.celsius ? guidedC : guidedF, patch->GetTempStr());
    }
}

TEST(GuidedPatchNames, ASelectionEqualsTheListedPatchWhateverItsFileName)
{
    const auto listed = FirmwareDescJSONLoader::ParseFileNameStr("airXfactor_2252_256_Celsius.matf");
    ASSERT_TRUE(listed);
    // The constructor takes the unit, the type, the A reference and then the R reference, the
    // reverse of the file name's 2252_256. No file name is given here, so equality cannot depend
    // on it.
    EXPECT_EQ(*listed, FirmwarePatchDesc(guidedC, "NTC", "256", "2252"));
    EXPECT_NE(*listed, FirmwarePatchDesc(guidedF, "NTC", "256", "2252"));
    EXPECT_NE(*listed, FirmwarePatchDesc(guidedC, "NTC", "2252", "256"));
    EXPECT_NE(*listed, FirmwarePatchDesc(guidedC, "ntc", "256", "2252"));
}

TEST(GuidedList, KeysAreReadEachOnItsOwn)
{
    struct Case
    {
        const char* json;
        // This and the next two columns hold the surviving entries joined by commas, empty when
        // none survive.
        const char* versions;
        const char* air;
        const char* coolant;
    };
    // A key of the wrong type costs that key alone: with "firmwares":3 the matfactors are still
    // read. In the last row a numeric version, a flag that is not a boolean, an empty version and
    // a bare string each drop their own entry, leaving 1.2.31; "air_1" goes too, as it has one
    // reference only.
    const Case cases[] = {
        {"{}", "", "", ""},
        {R"({"firmwares":[{"version":"1.2.31","my_make.16x14":true}],"coolants":["cltfactor_2252_256_Celsius"]})",
         "1.2.31", "", "cltfactor_2252_256_Celsius"},
        {R"({"firmwares":3,"matfactors":["airXfactor_1_2"],"coolants":{"a":1}})", "", "airXfactor_1_2", ""},
        {"// the list\n{\"firmwares\":[{\"version\":\"1.1.49\"}], /* none */ \"matfactors\":[]}", "1.1.49",
         "", ""},
        {R"({"firmwares":[{"version":7},{"version":"1.2.9","my_make.16x14":"yes"},{"version":""},
            "1.2.30",{"version":"1.2.31"}],"matfactors":["airXfactor_1_2_Celsius",7,"air_1",null]})",
         "1.2.31", "airXfactor_1_2_Celsius", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        FirmwaresAndPatchesDescs descs;
        wxString error;
        ASSERT_TRUE(FirmwareDescJSONLoader::load(wxString::FromUTF8(c.json), descs, &error)) << error;
        wxArrayString versions;
        for (const auto& firmware : descs.m_firmwares)
            versions.Add(firmware->m_version);
        EXPECT_EQ(wxString(c.versions), wxJoin(versions, ','));
        EXPECT_EQ(wxString(c.air), wxJoin(guidedNames(descs.m_matfactors), ','));
        EXPECT_EQ(wxString(c.coolant), wxJoin(guidedNames(descs.m_coolants), ','));
    }
}

TEST(GuidedList, TheTableFlagAndDeviceOfAFirmware)
{
    FirmwaresAndPatchesDescs descs;
    ASSERT_TRUE(FirmwareDescJSONLoader::load(
        R"({"firmwares":[{"version":"1.2.31","my_make.16x14":true},{"version":"1.2.30","my_make.16x14":false},
            {"version":"1.2.29"}]})",
        descs));
    ASSERT_EQ(3u, descs.m_firmwares.size());
    // The entries keep the order of the JSON, so the indexes match the text. A missing flag reads
    // as false, like the explicit one at index 1.
    EXPECT_TRUE(descs.m_firmwares[0]->m_hasTable16x14);
    EXPECT_FALSE(descs.m_firmwares[1]->m_hasTable16x14);
    EXPECT_FALSE(descs.m_firmwares[2]->m_hasTable16x14);
    for (const auto& firmware : descs.m_firmwares)
        EXPECT_EQ("k7", firmware->m_device);
}

TEST(GuidedList, BadTextsAreRefusedWholeAndWhatWasLoadedStays)
{
    // Well-formed but for its size: the 16 characters around the blanks put it 16 bytes over the
    // bound, so nothing but the bound can refuse it.
    const std::string big =
        "{\"firmwares\":[" + std::string(FirmwareDescJSONLoader::MAX_LIST_BYTES, ' ') + "]}";
    const std::string cases[] = {
        "",
        "not json",
        "[]",
        "\"text\"",
        R"({"firmwares":[{"version":"1.2.31"}])",
        R"({"firmwares":[{"version":"1.2.31"},]})",
        R"({"firmwares":[{"version":"1.2.31"}]} trailing)",
        R"({"firmwares":[{"version":"1.2.31",}]})",
        R"({'firmwares':[]})",
        big,
    };
    for (const std::string& text : cases)
    {
        SCOPED_TRACE(text.substr(0, 60));
        FirmwaresAndPatchesDescs descs;
        // Loads append, so a version taken from a refused text before its error was met would show
        // as a second entry next to 1.0.1.
        ASSERT_TRUE(FirmwareDescJSONLoader::load(R"({"firmwares":[{"version":"1.0.1"}]})", descs));
        wxString error;
        EXPECT_FALSE(FirmwareDescJSONLoader::loadUtf8(text, descs, &error));
        EXPECT_FALSE(error.empty());
        ASSERT_EQ(1u, descs.m_firmwares.size());
        EXPECT_EQ("1.0.1", descs.m_firmwares[0]->m_version);
    }
}

TEST(GuidedList, AListJustUnderTheBoundIsRead)
{
    std::string json = R"({"firmwares":[{"version":"1.2.31"}],"pad":")";
    // The 2 leaves room for the closing quote and brace, which makes the text exactly
    // MAX_LIST_BYTES long: the bound itself is still accepted. The unknown key "pad" is ignored.
    json += std::string(FirmwareDescJSONLoader::MAX_LIST_BYTES - json.size() - 2, 'x') + "\"}";
    ASSERT_EQ(FirmwareDescJSONLoader::MAX_LIST_BYTES, json.size());
    FirmwaresAndPatchesDescs descs;
    EXPECT_TRUE(FirmwareDescJSONLoader::loadUtf8(json, descs));
    EXPECT_EQ(1u, descs.m_firmwares.size());
}

TEST(GuidedList, SkippedEntriesAreLoggedAndLoadsAppendUntilCleared)
{
    LogCapture log;
    FirmwaresAndPatchesDescs descs;
    const wxString text =
        R"({"firmwares":[{"version":"1.2.31"},{"version":1}],"matfactors":["a_1_2",false]})";
    ASSERT_TRUE(FirmwareDescJSONLoader::load(text, descs));
    // Counted before the second load, which meets the same bad entries again.
    EXPECT_EQ(1, log.count("a firmware entry without a version text"));
    EXPECT_EQ(1, log.count("\"matfactors\" is not a name, skipped"));
    ASSERT_TRUE(FirmwareDescJSONLoader::load(text, descs));
    // The same text twice gives two of each: entries are not merged by name, so a caller who wants
    // a fresh list has to call Clear() first.
    EXPECT_EQ(2u, descs.m_firmwares.size());
    EXPECT_EQ(2u, descs.m_matfactors.size());
    descs.Clear();
    ASSERT_TRUE(FirmwareDescJSONLoader::load(text, descs));
    EXPECT_EQ(1u, descs.m_firmwares.size());
    EXPECT_EQ(1u, descs.m_matfactors.size());
}
