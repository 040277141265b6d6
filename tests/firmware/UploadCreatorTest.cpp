// The upload configuration creator on the fixture of firmware 1.1.90: what a full and a partial file
// become (replace rule, upgrade, fixed and calibration filters, defaults, safety code), validation of
// what is uploaded with errors that refuse it, refused files, the filter list and the lambda bytes.
#include "firmware/config/FirmwareConfigCreator.h"
#include "firmware/config/FirmwareConfigLoader.h"
#include "tests/firmware/UploadTestSupport.h"
#include "tests/support/ScopedFolder.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <memory>

namespace {
FirmwareInfo ecu(const wxString& serial = "v1.1_u482913")
{
    FirmwareInfo info;
    info.setSerialNumber(serial);
    info.setFirmwareVersion("1.1.90");
    return info;
}

struct CreatorFixture : public ::testing::Test
{
    CreatorFixture() : destination(ecu()), creator(&destination) {}

    // False does not mean refused: filling in absent keys or a broken validation rule also gives
    // it. Refusal is asked of isRefused.
    bool create(const std::string& text)
    {
        return creator.createUploadConfig(oneFile(work.write("upload.quorcfg", text)));
    }
    // -1 stands for an absent key, so tests use it to show that a value was filtered out or not
    // filled in.
    int scalar(const wxString& name)
    {
        int value = -1;
        return creator.m_config->getScalar(name, value) ? value : -1;
    }
    bool hasFinding(const wxString& part) const
    {
        for (const wxString& line : creator.getFindings())
            if (line.Contains(part))
                return true;
        return false;
    }

    // The order matters: folders is set up first and removed last, and destination is built before
    // creator receives its address.
    UploadFolders folders;
    TempDir work;
    FirmwareInfo destination;
    FirmwareConfigCreator creator;
};

// The destination's prohibit word of version 1.1.90: patch 90, minor 1 << 7, major 1 << 10.
constexpr int ProhibitWord = 90 | (1 << 7) | (1 << 10);
} // namespace

TEST_F(CreatorFixture, FullFileOfAnotherEcuIsCompletedFilteredAndStamped)
{
    // No kpa_conf (a replace rule makes it), no ign_out[3] and no map (both from the defaults).
    const bool exact = create(uploadConfigText(
        "v1.1_u111111", {{"kpa_conf", -1}, {"ign_out[3]", -1}, {"rpm_limit", 0x64}, {"prohibit_config", 0}},
        true, false));
    EXPECT_FALSE(exact) << "the file lacked keys of the firmware";
    // The text after << is evaluated only when the check fails, so element 0 is read only when
    // there is a refusal.
    EXPECT_FALSE(creator.isRefused()) << creator.getRefusals()[0];
    EXPECT_FALSE(creator.m_config->isPartialCfg());
    // 0x64 is 100, so the rule gives 50.
    EXPECT_EQ(0x64 / 2, scalar("kpa_conf"));
    EXPECT_EQ(0x13, scalar("ign_out[3]"));
    ASSERT_NE(nullptr, creator.m_config->getTable("j"));
    EXPECT_EQ(0x47, creator.m_config->getTable("j")->get(7, 7));
    EXPECT_TRUE(creator.m_defaultConfigLoaded);
    EXPECT_TRUE(creator.m_defaultsWritten.Index("ign_out[3]") != wxNOT_FOUND);
    EXPECT_TRUE(creator.m_defaultsWritten.Index("j") != wxNOT_FOUND);
    EXPECT_EQ(-1, scalar("spark_lock")) << "named in the fixed filter";
    EXPECT_EQ(1u, creator.m_config->getFilteredNames().count("spark_lock"));
    for (const char* calibration : {"cal_000", "cal_003"})
        EXPECT_EQ(-1, scalar(calibration)) << calibration << ": another ECU's calibration";
    EXPECT_NE(-1, scalar("cal_004"));
    EXPECT_EQ((ProhibitWord >> 8) & 0xFF, scalar("prohibit_h"));
    EXPECT_EQ(ProhibitWord & 0xFF, scalar("prohibit_l"));
    // The differences keep what the file itself lacked, even though a rule has filled in kpa_conf
    // since.
    EXPECT_TRUE(creator.m_symbolDifferences.m_missingScalars.Index("kpa_conf") != wxNOT_FOUND);
    EXPECT_TRUE(creator.m_symbolDifferences.m_missingTables.Index("j") != wxNOT_FOUND);
    EXPECT_TRUE(creator.m_resultHtml.Contains("kpa_conf"));

    // The image holds what is uploaded; page 0 stays untouched.
    ASSERT_TRUE(creator.updateModel());
    EXPECT_EQ(0x64 / 2, creator.m_model.getRawData(UploadScalarPage, uploadScalarOffset("kpa_conf")));
    EXPECT_FALSE(creator.m_model.isDataDirty(UploadScalarPage, uploadScalarOffset("spark_lock")));
    // Byte 63 is cell 7, 7 of a table eight wide: 7 * 8 + 7.
    EXPECT_EQ(0x47, creator.m_model.getRawData(UploadMapPage, 63));
    EXPECT_FALSE(creator.m_model.isPageDirty(0));
}

// A whole file without a value and a table the default configuration does not hold either: the defaults are
// read, but nothing of them is written, so the configuration is not one with defaults in it (the summary said
// "Default config loaded: YES" of it).
TEST_F(CreatorFixture, DefaultsThatGiveNoneOfTheMissingValuesAreNotToldAsLoaded)
{
    const wxString fixture = firmwareTestData("upload/defaultfirmwareconfigs");
    TempDir defaults;
    for (const char* name : {"k7_configfilter.quorcfg", "calibrations.quorcfg"})
        defaults.write(name, TempDir::read(fixture + "/" + name));
    std::string text;
    // Copies the fixture line by line but drops ign_out[3] and the lines of j, so the defaults
    // lack just what the uploaded file lacks.
    for (const wxString& line : wxSplit(wxString(TempDir::read(fixture + "/config_1.1.90.quorcfg")), '\n', 0))
        if (!line.StartsWith("ign_out[3]=") && !line.StartsWith("j["))
            text += line.ToStdString() + "\n";
    defaults.write("config_1.1.90.quorcfg", text);
    // Must be in place before create reads the defaults. Declared after defaults, it is destroyed
    // before that temporary folder is.
    ScopedFolder folder(DH_DEFAULT_FW_CONFIGS, defaults.path());
    create(uploadConfigText("v1.1_u111111", {{"ign_out[3]", -1}, {"prohibit_config", 0}}, true, false));
    EXPECT_FALSE(creator.isRefused());
    EXPECT_FALSE(creator.m_config->isPartialCfg());
    EXPECT_TRUE(creator.m_symbolDifferences.m_missingScalars.Index("ign_out[3]") != wxNOT_FOUND);
    EXPECT_EQ(-1, scalar("ign_out[3]"));
    EXPECT_EQ(nullptr, creator.m_config->getTable("j"));
    EXPECT_FALSE(creator.m_defaultConfigLoaded);
    EXPECT_TRUE(creator.m_defaultsWritten.empty()) << creator.m_defaultsWritten[0];
}

TEST_F(CreatorFixture, SameEcuKeepsCalibrationsAndIButtonModeKeepsItsBytes)
{
    // With 0x80 in prohibit_config the file's own bytes 0x11 and 0x22 stay, where a 0 would have
    // them replaced by 0x04 and 0xDA. Equal serial numbers keep the calibrations.
    create(uploadConfigText("v1.1_u482913",
                            {{"prohibit_config", 0x80}, {"prohibit_h", 0x11}, {"prohibit_l", 0x22}}));
    EXPECT_FALSE(creator.isRefused());
    EXPECT_NE(-1, scalar("cal_000"));
    EXPECT_EQ(0x11, scalar("prohibit_h"));
    EXPECT_EQ(0x22, scalar("prohibit_l"));
    EXPECT_FALSE(creator.m_defaultConfigLoaded) << "nothing was missing";
}

TEST_F(CreatorFixture, FileWithoutHeaderIsTakenForTheCurrentFirmwareWithoutItsCalibrations)
{
    // The ECU's own serial number, but no "#" lines to prove the file is this ECU's.
    std::string text = uploadConfigText("v1.1_u482913", {{"rpm_limit", 0x64}});
    // Cuts from the start through the newline that ends the serial number line. If that line were
    // not found, npos + 1 would be 0 and nothing would be erased, which the next check catches as
    // long as a # remains.
    text.erase(0, text.find('\n', text.find("#SerialNumber")) + 1);
    ASSERT_EQ(std::string::npos, text.find('#'));
    create(text);
    ASSERT_FALSE(creator.isRefused()) << creator.getRefusals()[0];
    EXPECT_EQ(0x64, scalar("rpm_limit"));
    for (const char* calibration : {"cal_000", "cal_003"})
        EXPECT_EQ(-1, scalar(calibration)) << calibration << ": an unproven file's calibration";
    ASSERT_TRUE(creator.updateModel());
}

TEST_F(CreatorFixture, PartialFileGetsTheSafetyCodeButNoDefaultsNorCalibrationFilter)
{
    // The first false gives a file with just the listed keys, hence a partial one.
    create(uploadConfigText("v1.1_u111111",
                            {{"rpm_limit", 0x70},
                             {"prohibit_config", 0},
                             {"prohibit_h", 0x01},
                             {"cal_000", 0x33},
                             {"spark_lock", 1}},
                            false, false));
    EXPECT_TRUE(creator.m_config->isPartialCfg());
    EXPECT_FALSE(creator.isRefused());
    EXPECT_EQ((ProhibitWord >> 8) & 0xFF, scalar("prohibit_h"))
        << "stale prohibit bytes must not be uploaded";
    // Not in the file at all, yet added: the two bytes form one code, so a partial upload sets the
    // pair.
    EXPECT_EQ(ProhibitWord & 0xFF, scalar("prohibit_l"));
    // A full file with this serial number would lose cal_000; a partial one keeps it. The fixed
    // filter still takes spark_lock.
    EXPECT_EQ(0x33, scalar("cal_000"));
    EXPECT_EQ(-1, scalar("spark_lock"));
    EXPECT_EQ(-1, scalar("ign_out[0]"));
    EXPECT_FALSE(creator.m_defaultConfigLoaded);
}

TEST_F(CreatorFixture, ValidationJudgesTheValuesThatAreUploaded)
{
    struct Case
    {
        const char* what;
        int rpmLimit; // -1: not in the file, the default (0x50) fills it
        int errors;
        int warnings;
    };
    // 0xFA is 250 and breaks the error rule, 0xAA is 170 and meets the warning, and the default is
    // 80 and meets neither.
    const Case cases[] = {
        {"error value is a finding for the user, no refusal", 0xFA, 1, 0},
        {"warning value is reported and uploads", 0xAA, 0, 1},
        {"missing value is checked as the default fills it", -1, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // One creator serves all the cases, so earlier counts and findings have to be cleared.
        creator.clear();
        create(uploadConfigText("v1.1_u482913", {{"rpm_limit", c.rpmLimit}}));
        EXPECT_FALSE(creator.isRefused());
        EXPECT_EQ(c.errors, creator.getValidationErrorCount());
        EXPECT_EQ(c.warnings, creator.getValidationWarningCount());
        // Holds for the missing value as well, which shows that defaults are filled in before the
        // rules run.
        EXPECT_FALSE(hasFinding("could not be evaluated"));
        if (c.errors)
        {
            EXPECT_TRUE(hasFinding("rpm limit"));
        }
        if (c.warnings)
        {
            EXPECT_TRUE(hasFinding("rpm limit"));
        }
    }
}

TEST_F(CreatorFixture, UnusableFilesAreRefusedWithTheReason)
{
    struct Case
    {
        const char* what;
        std::string text; // empty: no file
        const char* reason;
    };
    const Case cases[] = {
        {"missing file", "", "cannot be read"},
        {"malformed number", "#Version: 1.1.90\n#SerialNumber: v1.1_u482913\nrpm_limit=Q1\n", "rpm_limit"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        creator.clear();
        const wxString path =
            c.text.empty() ? work.file("absent.quorcfg") : work.write("bad.quorcfg", c.text);
        EXPECT_FALSE(creator.createUploadConfig(oneFile(path)));
        // ASSERT, since the next line reads element 0, which an empty list does not have.
        ASSERT_TRUE(creator.isRefused());
        EXPECT_TRUE(creator.getRefusals()[0].Contains(c.reason)) << creator.getRefusals()[0];
    }
    // A good file after a refused one is judged on its own.
    creator.clear();
    create(uploadConfigText("v1.1_u482913", {}));
    EXPECT_FALSE(creator.isRefused());
}

TEST_F(CreatorFixture, ValuesOverAByteRefuseTheImage)
{
    create(uploadConfigText("v1.1_u482913", {{"kpa_conf", 0x1FF}}, false, false));
    // 0x1FF is 511, over the 255 a byte holds. The page is not marked dirty, so a refusal does not
    // leave it half written.
    EXPECT_FALSE(creator.updateModel());
    EXPECT_TRUE(creator.isRefused());
    EXPECT_FALSE(creator.m_model.isPageDirty(UploadScalarPage));
}

TEST_F(CreatorFixture, FilterListKeepsOnlyItsKeysAndNamesTheAbsentOnesAndAllItLeavesOut)
{
    ASSERT_TRUE(
        creator.parseConfigFromFiles(oneFile(work.write("f.quorcfg", uploadConfigText("v1.1_u482913", {})))));
    StringSet keep;
    keep.insert("rpm_limit");
    keep.insert("j");
    keep.insert("nosuch");
    wxArrayString missing;
    // Scalars and tables share one set of names. A name in it that matches neither goes to
    // missing.
    creator.applyFilter(keep, missing);
    EXPECT_EQ(1u, creator.m_config->getScalarNames().size());
    EXPECT_EQ(1u, creator.m_config->getTableNames().size());
    ASSERT_EQ(1u, missing.size());
    EXPECT_EQ("nosuch", missing[0]);
    // What the filter leaves out is told whole, the 235 values by name one by one: the summary's line
    // named eight and "and 227 more".
    wxString leftOut;
    // The added comma closes the last name too, so searching for a blank, the name and a comma
    // finds whole names and not the start of a longer one.
    for (const wxString& line : creator.getFilteredOut())
        if (line.StartsWith("235 value(s) by name: "))
            leftOut = line + ",";
    ASSERT_FALSE(leftOut.empty()) << wxJoin(creator.getFilteredOut(), '\n');
    for (const std::string& name : uploadScalarNames())
        if (name != "rpm_limit")
            EXPECT_TRUE(leftOut.Contains(" " + name + ",")) << name << " not named in: " << leftOut;
    EXPECT_FALSE(leftOut.Contains("more")) << leftOut;

    wxArrayString none;
    // An empty set keeps nothing; it does not mean that no filter is set.
    creator.applyFilter(StringSet(), none);
    EXPECT_TRUE(creator.m_config->getScalarNames().empty());
    EXPECT_TRUE(creator.m_config->getTableNames().empty());
    EXPECT_TRUE(none.empty());
}

TEST(UploadCreatorBytes, LambdaTableBytesUndoTheWritersConversion)
{
    FirmwareInfo info;
    FirmwareConfigCreator creator(&info);
    struct Case
    {
        const char* symbol;
        unsigned char value;
        int stored;
    };
    // For l a conversion applies, 0 to 255 and 55 to 184, while the same 55 for j is stored
    // unchanged; the symbol's name makes the difference.
    const Case cases[] = {{"l", 55, 184}, {"l", 0, 255}, {"j", 55, 55}};
    for (const Case& c : cases)
    {
        std::unique_ptr<Symbol> symbol(Symbol::createScalar(c.symbol, 3, 7, -1));
        creator.setRawData(*symbol, c.value, 3, 7);
        EXPECT_EQ(c.stored, creator.m_model.getRawData(3, 7)) << c.symbol << " " << int(c.value);
    }
}

TEST(UploadCreatorDisplay, DisplayPipelineReturnsItsResult)
{
    UploadFolders folders;
    TempDir work;
    struct Case
    {
        int rpmLimit;
        bool result;
        int errors; // broken rules: the user's to judge, no refusal
    };
    const Case cases[] = {{0x20, true, 0}, {0xFA, false, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rpmLimit);
        FirmwareInfo display = ecu("r2.1_5");
        // The device follows from the serial number. It is checked first, because with another
        // device the test would not exercise the display's pipeline.
        ASSERT_EQ(ECUInfo::DEVICE_ZELTA, display.getDevice());
        FirmwareConfigCreator creator(&display);
        const wxString file =
            work.write("display.quorcfg", uploadConfigText("r2.1_5", {{"rpm_limit", c.rpmLimit}}));
        // 0xFA gives false together with one validation error, though the file is not refused.
        EXPECT_EQ(c.result, creator.createUploadConfig(oneFile(file)));
        EXPECT_FALSE(creator.isRefused());
        EXPECT_EQ(c.errors, creator.getValidationErrorCount());
        EXPECT_TRUE(creator.m_tableLines.empty()) << "the display's pipeline lists no tables";
    }
}

// The firmware-upgrade rules of files of two firmware versions read together: each value is upgraded from
// the firmware of the file that gave it, so both orders give the same values. Judged by the header of all
// the files (the last file's), a 1.1.80 file's value went un-upgraded with the 1.1.90 file last, and the
// 1.1.90 file's value was upgraded as well with the 1.1.80 file last.
TEST_F(CreatorFixture, UpgradeRulesRunByEachFilesOwnFirmwareWhateverTheOrderOfTheFiles)
{
    TempDir rulesDir;
    for (const char* name :
         {"quorDesk-k7-1.1.90.ini", "Zelta-ConfigCriteria.xml", "quorDesk-zelta-1.1.90.ini"})
        ASSERT_TRUE(wxCopyFile(firmwareTestData("upload/config") + "/" + name, rulesDir.file(name)));
    // The rule version 1.1.85 lies between the two files: above 1.1.80, so that file's value is
    // upgraded, and below 1.1.90, so the other's is not.
    rulesDir.write("ConfigCriteria.xml",
                   "<ConfigCriteria><ReplaceRules><Item key=\"kpa_conf\">rpm_limit / 2</Item>"
                   "</ReplaceRules><FwRules><Item fw=\"1.1.85\">"
                   "<Rule key=\"rpm_limit\"><Upgrade>rpm_limit + 1</Upgrade></Rule>"
                   "<Rule key=\"cal_010\"><Upgrade>cal_010 + 1</Upgrade></Rule>"
                   "</Item></FwRules></ConfigCriteria>");
    // The fixture's creator was built before this redirection, so the test builds a new one for
    // each order, which also keeps the first order's result out of the second.
    ScopedFolder config(DH_CONFIG, rulesDir.path());
    const std::string serial = "v1.1_u482913";
    // Numbers in these files are hexadecimal: 40 is read as 0x40 and becomes 0x41.
    const wxString older =
        work.write("older.quorcfg", "#Version: 1.1.80\n#SerialNumber: " + serial + "\nrpm_limit=40\n");
    const wxString newer =
        work.write("newer.quorcfg", "#Version: 1.1.90\n#SerialNumber: " + serial + "\ncal_010=50\n");
    for (const std::vector<wxString>& order :
         {std::vector<wxString>{older, newer}, std::vector<wxString>{newer, older}})
    {
        SCOPED_TRACE(wxFileName(order.back()).GetName() + " last");
        wxArrayString files;
        for (const wxString& file : order)
            files.Add(file);
        FirmwareConfigCreator fresh(&destination);
        fresh.createUploadConfig(files);
        ASSERT_FALSE(fresh.isRefused()) << fresh.getRefusals()[0];
        int value = -1;
        ASSERT_TRUE(fresh.m_config->getScalar("rpm_limit", value));
        EXPECT_EQ(0x41, value) << "the 1.1.80 file's value is upgraded to 1.1.85";
        ASSERT_TRUE(fresh.m_config->getScalar("cal_010", value));
        EXPECT_EQ(0x50, value) << "the 1.1.90 file's value is of a firmware after the rule's";
    }
}
