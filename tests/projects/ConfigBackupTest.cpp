// The automatic configuration copies: written into the device folder's "backup" folder under the serial
// number ("startup-" in front for the copy made when the ECU connects), refused without a firmware whose
// header is installed, and only the newest copies kept.
#include "projects/ConfigBackup.h"

#include "config/QDPreferences.h"
#include "projects/QuorCfgHelper.h"

#include "common/DirHelper.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"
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
#include <string>

#include <sys/stat.h>

namespace {

// Gives the full paths of the files directly in the folder; without wxDIR_DIRS the listing does
// not descend into subfolders. A folder that does not exist gives an empty list, so callers can
// check "no copy" before anything has created it.
wxArrayString backupsIn(const wxString& folder)
{
    wxArrayString files;
    if (wxFileName::DirExists(folder))
        wxDir::GetAllFiles(folder, &files, "*", wxDIR_FILES);
    // Directory order depends on the file system; sorting makes the result repeatable.
    files.Sort();
    return files;
}

// Everything a copy needs: a temporary work folder, a parsed description, a data model behind the
// facade and a firmware identity whose header is installed. A test starts from this working state
// and changes the one thing it is about.
struct BackupRig
{
    BackupRig()
    {
        // Members are constructed before this body runs, so "dirs" already exists when the first
        // folder registration is changed.
        DirHelper::SetPath(DH_CONFIG, temp.file("config"));
        DirHelper::SetPath(DH_WORKDIR, temp.file("ecu-1"));
        DirHelper::SetPath(DH_PROJECTS, wxString(QUOR_TEST_DATA_DIR) + "/../../parsers/data/projects");
        description = MTConfigHelper::createMTConfigData();
        K7iniParser parser(description, nullptr);
        // The description has to be parsed before the model is built, since the model is given its
        // symbol table and a pointer to its descriptor.
        parser.parse(wxString(QUOR_TEST_DATA_DIR) + "/../../parsers/data/config/quorDesk-k7-1.2.3.ini", true);
        model = std::make_unique<STDataModelSerial>(description->getSymbolTable(),
                                                    &description->getVEZADescriptor());
        stData.setModel(model.get());
        info.setDevice(ECUInfo::DEVICE_K7);
        info.setFirmwareVersion("1.2.3");
        info.setSerialNumber("v1.1_u4711");
    }
    // Teardown runs against the order of construction: the facade lets go of the model, the model
    // is destroyed, and only then does cleanup() take away the description the model was built on.
    // Another order would leave a pointer to something already gone.
    ~BackupRig()
    {
        stData.setModel(nullptr);
        model.reset();
        MTConfigHelper::cleanup();
    }

    // Declared first and therefore destroyed last: the folder outlives the members that may refer
    // to paths in it.
    TempDir temp;
    DirHelper::Scope dirs;
    // Not owned by the rig, which never deletes it; MTConfigHelper::cleanup() in the destructor
    // ends its use.
    MTConfigData* description = nullptr;
    std::unique_ptr<STDataModelSerial> model;
    STDataMgrFacade stData;
    FirmwareInfo info;
};

} // namespace

TEST(ConfigBackup, CopiesGoIntoTheBackupFolderNamedBySerialAndStart)
{
    BackupRig rig;
    // The identity is supplied by a callback instead of a fixed pointer. The lambda refers to the
    // rig, which must outlive the backup object; declaring the rig first ensures that.
    ConfigBackup backup([&rig] { return &rig.info; }, &rig.stData);
    const wxString folder = rig.temp.file("ecu-1/backup");
    EXPECT_EQ(ConfigBackup::BackupFolder(), folder);

    // createBackup() returns the full path of the copy, or an empty string if none was made; true
    // marks it as a start-up copy.
    const wxString startup = backup.createBackup(true);
    ASSERT_FALSE(startup.empty());
    EXPECT_EQ(wxFileName(startup).GetPath(), folder);
    // The serial must not be empty, otherwise the prefix check below would accept a name without
    // one.
    const wxString serial = rig.info.getSerialNumber();
    ASSERT_FALSE(serial.empty());
    EXPECT_TRUE(wxFileName(startup).GetFullName().StartsWith("startup-" + serial + "-")) << startup;
    EXPECT_TRUE(startup.EndsWith(".quorcfg"));
    // The copy is a configuration file: it opens with the firmware's header.
    const std::string text = TempDir::read(startup);
    EXPECT_NE(text.find("1.2.3"), std::string::npos) << text.substr(0, 200);

    // onBurn() returns nothing, so its result is found by listing the folder: two files, one of
    // them the start-up copy already known.
    backup.onBurn();
    const wxArrayString files = backupsIn(folder);
    ASSERT_EQ(files.size(), 2u);
    // The copy after a burn carries no start mark.
    const wxString burnt = files[0] == startup ? files[1] : files[0];
    EXPECT_TRUE(wxFileName(burnt).GetFullName().StartsWith(serial + "-")) << burnt;
    // The folder holds the configurations alone.
    struct stat status = {};
    ASSERT_EQ(::stat(folder.fn_str(), &status), 0);
    // 0077 masks the permissions of group and others: mode 0700 leaves 0 and passes, 0755 would
    // leave 0055 and fail.
    EXPECT_EQ(status.st_mode & 0077, 0u);
}

TEST(ConfigBackup, TheActiveTableSetNamesTheCopyAfterTheSerial)
{
    BackupRig rig;
    wxString set = "-B";
    // The third argument supplies the set mark. It refers to the local "set", so assigning that
    // variable in the loop is enough to change the name of the next copy made by the same object.
    ConfigBackup backup([&rig] { return &rig.info; }, &rig.stData, [&set] { return set; });
    const wxString serial = rig.info.getSerialNumber();
    for (const wxString& active : {wxString("-B"), wxString("-A"), wxString()})
    {
        SCOPED_TRACE(active);
        set = active;
        // The "-2" in the check is the dash before the date and the first digit of the year. With
        // an empty set the name must go on from the serial straight to the date, so a mark left
        // over from the previous round, "-A", would fail.
        const wxString name = wxFileName(backup.createBackup(true)).GetFullName();
        // The date follows the set: a copy of table B is never taken for one of table A.
        EXPECT_TRUE(name.StartsWith("startup-" + serial + active + "-2")) << name;
    }
}

// Each row breaks one condition, and the result must be both an empty return value and an empty
// folder, so that a refused copy leaves no partial file.
TEST(ConfigBackup, NoCopyWithoutAFirmwareItCanBeReadBackWith)
{
    struct Case
    {
        const char* what;
        const char* version;
        const char* serial;
        // False makes the callback return null, the state in which no firmware is known.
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
        // A new rig for each row gives it an empty work folder. Its valid identity stays unused:
        // the callback hands out the local "info" built from the row.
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

// A serial may itself contain dashes, so a name cannot be split from the left. For
// "K-A7-B-2026.01.02-03.04.05.quorcfg" the extension and the date and time come off the end first,
// then the set "-B", and what remains, "K-A7", is the serial.
TEST(ConfigBackup, NamesAreReadFromTheirEnd)
{
    struct Case
    {
        const char* name;
        bool valid, startup;
        const char* serial;
        const char* set;
        // The first and last of the stamp's six fields stand for the whole; counter is -1 when the
        // name has none, which keeps it apart from a real "-0".
        long year, second, counter;
    };
    // The refused rows each lack one part: a date, a serial in front of the set, the seconds, or
    // the exact extension.
    const Case cases[] = {
        {"v1.1_u4711-A-2015.03.13-14.05.09.quorcfg", true, false, "v1.1_u4711", "-A", 2015, 9, -1},
        {"v1.1_u4711-B-2015.03.13-14.05.09-0.quorcfg", true, false, "v1.1_u4711", "-B", 2015, 9, 0},
        {"startup-v1.1_u4711-2015.03.13-14.05.09-12.quorcfg", true, true, "v1.1_u4711", "", 2015, 9, 12},
        // A set mark inside the serial is part of the serial.
        {"K-A7-B-2026.01.02-03.04.05.quorcfg", true, false, "K-A7", "-B", 2026, 5, -1},
        {"UNKNOWN-2026.01.02-03.04.05.quorcfg", true, false, "UNKNOWN", "", 2026, 5, -1},
        {"notes.quorcfg", false, false, "", "", 0, 0, -1},
        {"-A-2026.01.02-03.04.05.quorcfg", false, false, "", "", 0, 0, -1},
        {"v1-A-2026.01.02-03.04.quorcfg", false, false, "", "", 0, 0, -1},
        {"v1-A-2026.01.02-03.04.05.quorcfg2", false, false, "", "", 0, 0, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ConfigBackup::CopyName n = ConfigBackup::ParseName(c.name);
        ASSERT_EQ(n.valid, c.valid);
        // For an invalid name the other fields are not checked, so no caller should rely on them.
        if (!c.valid)
            continue;
        EXPECT_EQ(n.startup, c.startup);
        EXPECT_EQ(n.serial, c.serial);
        EXPECT_EQ(n.set, c.set);
        EXPECT_EQ(n.stamp[0], c.year);
        EXPECT_EQ(n.stamp[5], c.second);
        EXPECT_EQ(n.counter, c.counter);
    }
}

namespace {
// Builds a name as ParseName() reads it, with the hour fixed and the minute as the age:
// copyName("", "-A", 20, 0) gives "SER-A-2026.01.02-10.20.00-0.quorcfg". A negative counter adds
// no suffix.
wxString copyName(const char* prefix, const char* set, int minute, int counter = -1)
{
    wxString name = wxString::Format("%sSER%s-2026.01.02-10.%02d.00", prefix, set, minute);
    if (counter >= 0)
        name += wxString::Format("-%d", counter);
    return name + ".quorcfg";
}
} // namespace

// Pruning counts the burn copies of one set only. Start-up copies, copies of other sets and files
// with foreign names neither use up the number to keep nor get deleted.
TEST(ConfigBackup, PruningKeepsTheNewestBurnCopiesOfTheActiveSet)
{
    struct Case
    {
        const char* what;
        const char* set;
        long keep;
        // The complete list of files that must go; every other file of the folder must still be
        // there.
        std::vector<wxString> removed;
    };
    // The folder: 21 "-A" copies (minutes 0..20), the last second twice ("-0" is the newer), three "-B"
    // copies, two without a set, start-up copies of every set, and a file of another name.
    std::vector<wxString> folderFiles;
    for (int m = 0; m <= 20; ++m)
        folderFiles.push_back(copyName("", "-A", m));
    // In plain text order "-" sorts before ".", so "...10.20.00-0.quorcfg" would come ahead of
    // "...10.20.00.quorcfg" and pass for the older one. The order has to come from the parsed
    // stamp and counter.
    folderFiles.push_back(copyName("", "-A", 20, 0));
    for (int m = 0; m < 3; ++m)
        folderFiles.push_back(copyName("", "-B", m));
    for (int m = 0; m < 2; ++m)
        folderFiles.push_back(copyName("", "", m));
    for (const char* set : {"-A", "-B", ""})
        folderFiles.push_back(copyName("startup-", set, 0));
    // Starts like a copy of set "-A" but has no date, so it is not a copy and must survive.
    folderFiles.push_back("SER-A-old.quorcfg");

    const Case cases[] = {
        // 22 "-A" copies, 20 kept: the two oldest go; with text order "-0" would have gone first.
        {"twenty of -A", "-A", 20, {copyName("", "-A", 0), copyName("", "-A", 1)}},
        {"keep one of -B", "-B", 1, {copyName("", "-B", 0), copyName("", "-B", 1)}},
        {"no set", "", 0, {copyName("", "", 0), copyName("", "", 1)}},
        {"negative keep is none",
         "-B",
         -5,
         {copyName("", "-B", 0), copyName("", "-B", 1), copyName("", "-B", 2)}},
        {"-0 is newer than the plain name", "-A", 1,
         [] {
             // Keeping 1 of the 22 "-A" copies leaves just the one with "-0", so all 21 names
             // without a counter are expected to go.
             std::vector<wxString> all;
             for (int m = 0; m <= 20; ++m)
                 all.push_back(copyName("", "-A", m));
             return all;
         }()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Prune() deletes files, so each row fills a folder of its own.
        TempDir temp;
        for (const wxString& name : folderFiles)
            temp.write(name, "x");
        ConfigBackup::Prune(temp.path(), c.set, c.keep);
        for (const wxString& name : folderFiles)
        {
            const bool gone = std::find(c.removed.begin(), c.removed.end(), name) != c.removed.end();
            // Checks both directions: a listed file must be gone, an unlisted one must remain.
            EXPECT_EQ(wxFileName::FileExists(temp.file(name)), !gone) << name;
        }
    }
}

// A name the system decodes to a code beyond U+10FFFF (F4 90 80 80) opens no file again: pruning passes over
// it and keeps the newest copies of the set, where listing the folder raised an assertion.
TEST(ConfigBackup, PruningPassesOverNamesThatDecodeToNoCharacter)
{
    const struct
    {
        const char* what;
        // Raw bytes, not a wxString: the name has no valid character form to pass through a
        // conversion.
        std::string name;
    } cases[] = {
        {"a copy of the set whose serial is beyond the last character",
         "SER\xF4\x90\x80\x80-A-2026.01.02-10.00.00.quorcfg"},
        {"another file", "\xF4\x90\x80\x80.quorcfg"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir temp;
        for (int m = 0; m < 3; ++m)
            temp.write(copyName("", "-A", m), "x");
        // Written after the three ordinary copies and by its bytes, so the listing that Prune()
        // makes has to deal with it.
        temp.writeNamedBytes(c.name, "x");
        ConfigBackup::Prune(temp.path(), "-A", 1);
        // One copy is kept, so minutes 0 and 1 go and minute 2 stays; the odd name must not take
        // the place of a real copy.
        for (int m = 0; m < 3; ++m)
            EXPECT_EQ(wxFileName::FileExists(temp.file(copyName("", "-A", m))), m == 2) << m;
        struct stat info;
        // Asks the system with the same bytes, as a converted name would not find the file; 0
        // means it is still there.
        EXPECT_EQ(::stat((temp.path().utf8_string() + "/" + c.name).c_str(), &info), 0);
    }
}

TEST(ConfigBackup, PreferencesSwitchCopiesOffAndSetHowManyStay)
{
    BackupRig rig;
    QDPreferences::Scope preferences;
    ConfigBackup backup([&rig] { return &rig.info; }, &rig.stData, [] { return wxString("-A"); });
    const wxString folder = rig.temp.file("ecu-1/backup");

    // The one switch turns off both kinds of copy, the start-up copy and the copy after a burn.
    QDPreferences::SetValue("/general/backuponburn", 0L);
    EXPECT_TRUE(backup.createBackup(true).empty());
    backup.onBurn();
    EXPECT_TRUE(backupsIn(folder).empty());

    // With none to keep a burn copy goes at once; the start-up copy stays.
    QDPreferences::SetValue("/general/backuponburn", 1L);
    QDPreferences::SetValue("/general/maxbackuped", 0L);
    const wxString startup = backup.createBackup(true);
    // The path returned is not proof that the file exists: the copy is written, then pruned at
    // once because 0 are kept.
    const wxString burnt = backup.createBackup(false);
    ASSERT_FALSE(startup.empty());
    ASSERT_FALSE(burnt.empty());
    EXPECT_TRUE(wxFileName::FileExists(startup));
    EXPECT_FALSE(wxFileName::FileExists(burnt));

    QDPreferences::SetValue("/general/maxbackuped", 2L);
    // Three burns with two to keep leave two burn copies; the start-up copy from above is outside
    // that limit, which makes three files.
    for (int i = 0; i < 3; ++i)
        backup.onBurn();
    EXPECT_EQ(backupsIn(folder).size(), 3u);
}

// Two models with different values sit behind the facade. Both ways of saving must take the edited
// one, not the one holding what the device has.
TEST(ConfigBackup, CopiesAndSavesFromMemoryHoldTheEditedConfiguration)
{
    TempDir temp;
    DirHelper::Scope dirs;
    // wxPATH_MKDIR_FULL creates "projects" on the way to its subfolder; 0700 keeps the folders to
    // the user.
    for (const char* folder : {"work", "projects/firmware_1.2.3"})
        wxFileName::Mkdir(temp.file(folder), 0700, wxPATH_MKDIR_FULL);
    DirHelper::SetPath(DH_WORKDIR, temp.file("work"));
    DirHelper::SetPath(DH_PROJECTS, temp.file("projects"));
    // The smallest header that will do: two one-byte members, at offsets 0 and 1, which the values
    // set below fill.
    temp.write("projects/firmware_1.2.3/global.h",
               "struct config_t {\n  uint8_t first;\n  uint8_t second;\n};\n");
    // The pointer it returns is not needed here, but cleanup() at the end still has to match this
    // call.
    MTConfigHelper::createMTConfigData();
    SymbolMgr registry;
    STDataModelSerial edited(registry.m_allSymbols, nullptr), device(registry.m_allSymbols, nullptr);
    edited.setRawData(0x5A, 5, 0, ECU);
    edited.setRawData(0xC3, 5, 1, ECU);
    // Values that differ from the edited ones at both offsets: a save from the wrong model would
    // read 01 and 02 and fail the last check.
    device.setRawData(0x01, 5, 0, ECU);
    device.setRawData(0x02, 5, 1, ECU);
    STDataMgrFacade stData;
    stData.setModel(&edited);
    stData.setDeviceModel(&device);
    FirmwareInfo info;
    info.setDevice(ECUInfo::DEVICE_K7);
    info.setFirmwareVersion("1.2.3");
    info.setSerialNumber("v1.1_u4711");

    ConfigBackup backup([&info] { return &info; }, &stData);
    // The outcome comes as named values: "result" tells whether the file was saved, "file" holds
    // its path. The path is read only after the result has been asserted.
    wxVariantHash saved = QuorCfgHelper::SaveFromMemory(&info, &stData);
    ASSERT_EQ(saved["result"].GetLong(), QuorCfgHelper::SAVED);
    // Both files are read into memory while the models are still set; the teardown follows, and
    // the texts are compared last.
    const std::string files[] = {TempDir::read(backup.createBackup(false)),
                                 TempDir::read(saved["file"].GetString())};
    stData.setModel(nullptr);
    stData.setDeviceModel(nullptr);
    MTConfigHelper::cleanup();
    // Looking for both lines as one piece also fixes their order and that nothing stands between
    // them.
    for (const std::string& text : files)
        EXPECT_NE(text.find("\nfirst=5A\nsecond=C3\n"), std::string::npos) << text;
}
