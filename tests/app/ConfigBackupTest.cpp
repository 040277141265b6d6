// The automatic configuration copies: written into the device folder's "backup" folder under the serial
// number ("startup-" in front for the copy made when the ECU connects), refused without a firmware whose
// header is installed, and only the newest copies kept.
#include "app/ConfigBackup.h"

#include "common/DirHelper.h"
#include "data/STDataModel.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <memory>

#include <sys/stat.h>

namespace {

// Returns the full paths of the plain files directly in the folder, without descending into
// subfolders. A folder that does not exist gives an empty list, so a test can ask for the backups
// even where no copy was ever made.
wxArrayString backupsIn(const wxString& folder)
{
    wxArrayString files;
    if (wxFileName::DirExists(folder))
        wxDir::GetAllFiles(folder, &files, "*", wxDIR_FILES);
    files.Sort();
    return files;
}

// Member order matters: dirs is constructed before the constructor body changes the paths, and it
// is destroyed before temp, whose folder those paths point into.
struct BackupRig
{
    BackupRig()
    {
        DirHelper::SetPath(DH_CONFIG, temp.file("config"));
        DirHelper::SetPath(DH_WORKDIR, temp.file("ecu-1"));
        // The projects come from the test data, while the two paths above lie in the temporary
        // folder, so the copies are written there.
        DirHelper::SetPath(DH_PROJECTS, wxString(QUOR_TEST_DATA_DIR) + "/../../parsers/data/projects");
        description = MTConfigHelper::createMTConfigData();
        K7iniParser parser(description, nullptr);
        parser.parse(wxString(QUOR_TEST_DATA_DIR) + "/../../parsers/data/config/quorDesk-k7-1.2.3.ini", true);
        // The model takes the address of a descriptor inside description, so it is built after the
        // parse and must not outlive description.
        model = std::make_unique<STDataModelSerial>(description->getSymbolTable(),
                                                    &description->getVEZADescriptor());
        stData.setModel(model.get());
        info.setDevice(ECUInfo::DEVICE_K7);
        info.setFirmwareVersion("1.2.3");
        info.setSerialNumber("v1.1_u4711");
    }
    ~BackupRig()
    {
        // Teardown runs against the setup: stData lets go of the model before the model is
        // deleted, and the description it was built on is cleaned up last.
        stData.setModel(nullptr);
        model.reset();
        MTConfigHelper::cleanup();
    }

    TempDir temp;
    DirHelper::Scope dirs;
    MTConfigData* description = nullptr;
    std::unique_ptr<STDataModelSerial> model;
    STDataMgrFacade stData;
    FirmwareInfo info;
};

} // namespace

TEST(ConfigBackup, CopiesGoIntoTheBackupFolderNamedBySerialAndStart)
{
    BackupRig rig;
    // The identity is handed over as a callback returning a pointer into the rig, so the rig is
    // declared first and outlives backup.
    ConfigBackup backup([&rig] { return &rig.info; }, &rig.stData);
    const wxString folder = rig.temp.file("ecu-1/backup");
    EXPECT_EQ(ConfigBackup::BackupFolder(), folder);

    const wxString startup = backup.createBackup(true);
    ASSERT_FALSE(startup.empty());
    EXPECT_EQ(wxFileName(startup).GetPath(), folder);
    const wxString serial = rig.info.getSerialNumber();
    ASSERT_FALSE(serial.empty());
    EXPECT_TRUE(wxFileName(startup).GetFullName().StartsWith("startup-" + serial + "-")) << startup;
    EXPECT_TRUE(startup.EndsWith(".quorcfg"));
    // The copy is a configuration file: it opens with the firmware's header.
    const std::string text = TempDir::read(startup);
    EXPECT_NE(text.find("1.2.3"), std::string::npos) << text.substr(0, 200);

    // No path is taken from onBurn(), so its copy is found by listing the folder and picking the
    // file that is not the startup one. The differing prefixes keep the two names apart even
    // within the same second.
    backup.onBurn();
    const wxArrayString files = backupsIn(folder);
    ASSERT_EQ(files.size(), 2u);
    // The copy after a burn carries no start mark.
    const wxString burnt = files[0] == startup ? files[1] : files[0];
    EXPECT_TRUE(wxFileName(burnt).GetFullName().StartsWith(serial + "-")) << burnt;
    // The folder holds the configurations alone.
    struct stat status = {};
    ASSERT_EQ(::stat(folder.fn_str(), &status), 0);
    // The mask covers the group and other bits: 0700 leaves 0, while 0755 would leave 0055 and
    // fail.
    EXPECT_EQ(status.st_mode & 0077, 0u);
}

TEST(ConfigBackup, TheActiveTableSetNamesTheCopyAfterTheSerial)
{
    BackupRig rig;
    wxString set = "-B";
    // The set is captured by reference, so each change in the loop below reaches the same backup
    // object. A value remembered from the first call would fail on the second pass.
    ConfigBackup backup([&rig] { return &rig.info; }, &rig.stData, [&set] { return set; });
    const wxString serial = rig.info.getSerialNumber();
    for (const wxString& active : {wxString("-B"), wxString("-A"), wxString()})
    {
        SCOPED_TRACE(active);
        set = active;
        const wxString name = wxFileName(backup.createBackup(true)).GetFullName();
        // The date follows the set: a copy of table B is never taken for one of table A.
        EXPECT_TRUE(name.StartsWith("startup-" + serial + active + "-2")) << name;
    }
}

TEST(ConfigBackup, NoCopyWithoutAFirmwareItCanBeReadBackWith)
{
    // When identity is false the callback returns null, whatever version and serial say.
    struct Case
    {
        const char* what;
        const char* version;
        const char* serial;
        bool identity;
    };
    const Case cases[] = {
        {"no identity", "1.2.3", "v1.1_u4711", false},
        {"empty identity", "", "", true},
        {"unsupported version", "2.0.0", "v1.1_u4711", true},
        {"header not installed", "1.0.0", "v1.1_u4711", true},
    };
    for (const Case& c : cases)
    {
        // A fresh rig for each case gives it an empty folder. The local info takes the place of
        // the rig's valid one.
        BackupRig rig;
        FirmwareInfo info;
        info.setDevice(ECUInfo::DEVICE_K7);
        info.setFirmwareVersion(c.version);
        info.setSerialNumber(c.serial);
        ConfigBackup backup([&]() -> const FirmwareInfo* { return c.identity ? &info : nullptr; },
                            &rig.stData);
        EXPECT_TRUE(backup.createBackup(true).empty()) << c.what;
        EXPECT_TRUE(backupsIn(rig.temp.file("ecu-1/backup")).empty()) << c.what;
    }
}

TEST(ConfigBackup, OnlyTheNewestCopiesAreKept)
{
    TempDir temp;
    const wxDateTime start(1, wxDateTime::Jan, 2026, 12, 0, 0);
    const size_t written = ConfigBackup::KEEP + 5;
    for (size_t i = 0; i < written; ++i)
    {
        // Names run against the times: the age decides, not the name.
        const wxString path = temp.write(wxString::Format("copy-%02u.quorcfg", unsigned(written - i)), "x");
        const wxDateTime when = start + wxTimeSpan::Minutes(long(i));
        // Sets the access and modification times; the null leaves the creation time alone.
        // Explicit times one minute apart keep the order independent of how fast the loop runs.
        ASSERT_TRUE(wxFileName(path).SetTimes(&when, &when, nullptr));
    }
    // A file with another extension must neither be deleted nor use up one of the KEEP places.
    const wxString other = temp.write("notes.txt", "kept");
    ConfigBackup::Prune(temp.path(), ConfigBackup::KEEP);
    wxArrayString left;
    wxDir::GetAllFiles(temp.path(), &left, "*.quorcfg", wxDIR_FILES);
    ASSERT_EQ(left.size(), ConfigBackup::KEEP);
    // The five oldest (written first, with the highest numbers) went.
    for (unsigned n = written; n > ConfigBackup::KEEP; --n)
        EXPECT_FALSE(wxFileName::FileExists(temp.file(wxString::Format("copy-%02u.quorcfg", n)))) << n;
    EXPECT_TRUE(wxFileName::FileExists(temp.file("copy-01.quorcfg")));
    EXPECT_TRUE(wxFileName::FileExists(other));
}
