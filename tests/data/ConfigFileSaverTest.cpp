// The configuration file saver: what it refuses before writing (no identity, an unsupported one, no
// header), a failed write that leaves nothing, the name made from the serial number, and a saved file
// with the header's scalars read from the model.
#include "data/ConfigFileSaver.h"

#include "common/DirHelper.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/MTConfigHelper.h"
#include "tests/support/TempDir.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

namespace {
// Points the work, projects and description folders into a temporary directory, so a test sees
// just the files it made. `registry` is declared before `model` because the model is constructed
// on the registry's symbol table.
class ConfigFileSaverTest : public ::testing::Test
{
protected:
    ConfigFileSaverTest() : model(registry.m_allSymbols, nullptr)
    {
        for (const char* folder : {"work", "projects", "desc"})
            wxFileName::Mkdir(temp.file(folder));
        DirHelper::SetPath(DH_WORKDIR, temp.file("work"));
        DirHelper::SetPath(DH_PROJECTS, temp.file("projects"));
        DirHelper::SetPath(DH_FW_DESC, temp.file("desc"));
    }
    ~ConfigFileSaverTest() override { registry.clear(); }

    static FirmwareInfo k7(const wxString& version, const wxString& serial = "v1.2_u000123")
    {
        FirmwareInfo info;
        info.setDevice(ECUInfo::DEVICE_K7);
        info.setFirmwareVersion(version);
        info.setSerialNumber(serial);
        return info;
    }
    // Installs a header with two one-byte fields, which therefore sit at offsets 0 and 1. `Mkdir`
    // does not create parents here, so it relies on the "projects" folder made by the constructor.
    void installHeader(const wxString& version)
    {
        wxFileName::Mkdir(temp.file("projects/firmware_" + version));
        temp.write("projects/firmware_" + version + "/global.h",
                   "struct config_t {\n  uint8_t first;\n  uint8_t second;\n};\n");
    }
    // The search also enters subfolders, so a stray file anywhere below the working folder is
    // found.
    std::vector<wxString> workFiles() const
    {
        wxArrayString found;
        wxDir::GetAllFiles(temp.file("work"), &found);
        return std::vector<wxString>(found.begin(), found.end());
    }

    TempDir temp;
    DirHelper::Scope dirs;
    SymbolMgr registry;
    STDataModelSerial model;
};
} // namespace

TEST_F(ConfigFileSaverTest, RefusesWhatItCannotWriteAndLeavesNothing)
{
    // Lets the last case get past the header check and fail on its null model. Version 2.0.1 has
    // no header either, yet expects `NOT_SUPPORTED`, so the version has to be judged before the
    // header is looked for.
    installHeader("1.2.3");
    FirmwareInfo zeltaWithoutHeader;
    zeltaWithoutHeader.setDevice(ECUInfo::DEVICE_ZELTA);
    zeltaWithoutHeader.setFirmwareVersion("0.9.1");
    struct Case
    {
        const char* what;
        FirmwareInfo info;
        STDataModelBase* model;
        ConfigFileSaver::Result expected;
    };
    const std::vector<Case> cases = {
        {"nothing known", FirmwareInfo(), &model, ConfigFileSaver::NO_IDENTITY},
        {"a k7 firmware of another line", k7("2.0.1"), &model, ConfigFileSaver::NOT_SUPPORTED},
        {"no header installed", zeltaWithoutHeader, &model, ConfigFileSaver::NO_HEADER},
        {"no model to read", k7("1.2.3"), nullptr, ConfigFileSaver::WRITE_FAILED},
    };
    for (const Case& c : cases)
    {
        // A marker value: after a refusal the output name must be exactly what the caller passed
        // in.
        wxString file = "untouched";
        EXPECT_EQ(c.expected, ConfigFileSaver::SaveFromMemory(c.info, c.model, file)) << c.what;
        EXPECT_EQ("untouched", file) << c.what;
    }
    EXPECT_TRUE(workFiles().empty());
}

TEST_F(ConfigFileSaverTest, TheNameStaysInTheWorkingFolder)
{
    const struct
    {
        const char* serial;
        const char* start;
    } cases[] = {{"v1.2_u000123", "v1.2_u000123_B-"}, {" v../x/y\\z ", "v.._x_y_z_B-"}, {"", "UNKNOWN_B-"}};
    for (const auto& c : cases)
    {
        FirmwareInfo info = k7("1.2.3");
        info.setSerialNumber(c.serial);
        const wxFileName name(ConfigFileSaver::DefaultName(info, "_B"));
        // A separator surviving from the serial would show here as a different folder.
        EXPECT_EQ(wxFileName::DirName(temp.file("work")).GetPath(), name.GetPath()) << c.serial;
        EXPECT_TRUE(name.GetFullName().StartsWith(c.start)) << name.GetFullName();
        EXPECT_EQ("quorcfg", name.GetExt());
    }
}

TEST_F(ConfigFileSaverTest, SavesTheHeaderScalarsOfTheModel)
{
    installHeader("1.2.3");
    MTConfigHelper::createMTConfigData();
    // Page 5, offsets 0 and 1: the places of `first` and `second` in the installed header.
    model.setRawData(0x5A, 5, 0, ECU);
    model.setRawData(0xC3, 5, 1, ECU);
    wxString file;
    const ConfigFileSaver::Result result = ConfigFileSaver::SaveFromMemory(k7("1.2.3"), &model, file);
    // Runs before the assertion, since a failed `ASSERT` leaves the test at once and would skip
    // the cleanup of this static data.
    MTConfigHelper::cleanup();
    ASSERT_EQ(ConfigFileSaver::SAVED, result);
    // Exactly one file may exist, and it must be the one reported to the caller.
    EXPECT_EQ(std::vector<wxString>{file}, workFiles());
    const std::string text = TempDir::read(file);
    EXPECT_NE(std::string::npos, text.find("# CurrentTime: ")) << text;
    // The leading newline ties `first` to the start of a line, and the single string also demands
    // that the two lines are adjacent.
    EXPECT_NE(std::string::npos, text.find("\nfirst=5A\nsecond=C3\n")) << text;
}

TEST_F(ConfigFileSaverTest, TheValuesAreListedInTheOrderTheHeaderDeclaresThem)
{
    wxFileName::Mkdir(temp.file("projects/firmware_1.2.3"));
    // The names are deliberately out of alphabetical order: a sorted listing would begin with
    // `alpha`. The array takes two bytes, so `middle` lands at offset 3.
    temp.write("projects/firmware_1.2.3/global.h",
               "struct config_t {\n  uint8_t zeta;\n  uint8_t alpha[2];\n  uint8_t middle;\n};\n");
    MTConfigHelper::createMTConfigData();
    // Each byte is 0x10 plus its offset, so a value names the place it was read from: `alpha[1]`
    // at offset 2 must read 12 in hex.
    for (unsigned char offset = 0; offset < 4; ++offset)
        model.setRawData(static_cast<unsigned char>(0x10 + offset), 5, offset, ECU);
    wxString file;
    const ConfigFileSaver::Result result = ConfigFileSaver::SaveFromMemory(k7("1.2.3"), &model, file);
    MTConfigHelper::cleanup();
    ASSERT_EQ(ConfigFileSaver::SAVED, result);
    const std::string text = TempDir::read(file);
    EXPECT_NE(std::string::npos, text.find("\nzeta=10\nalpha[0]=11\nalpha[1]=12\nmiddle=13\n")) << text;
}
