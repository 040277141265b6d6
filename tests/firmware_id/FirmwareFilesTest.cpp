// Choice of a firmware's description, header and default configuration among the files installed.
#include "common/DirHelper.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/id/FirmwareInfo.h"
#include "tests/support/EnvScope.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Gives each test its own empty folders: the constructor points four folder kinds at subfolders of
// one temporary directory, touch() and touchAll() put one-byte files there, and k7() builds the
// FirmwareInfo whose searches are then checked. A search therefore sees only what the test itself
// wrote, unless the test redirects a kind again.
class FirmwareFiles : public ::testing::Test
{
protected:
    // The subfolder name is "kind" and the number of the folder kind. touch() builds the same
    // prefix, so both must change together or the files land where no search looks.
    FirmwareFiles()
    {
        for (int kind : {DH_CONFIG, DH_PROJECTS, DH_FW_DESC, DH_DEFAULT_FW_CONFIGS})
        {
            const wxString folder = m_dir.file(wxString::Format("kind%d", kind));
            wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
            DirHelper::SetPath(kind, folder);
        }
    }

    // The relative name may hold folders, such as "sub/name.ini". The content does not matter to
    // these tests, which look only at names and places.
    void touch(int kind, const wxString& relative)
    {
        m_dir.write(wxString::Format("kind%d/", kind) + relative, "x");
    }

    void touchAll(int kind, std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            touch(kind, name);
    }

    // The name fits only the default argument: the tests also pass other devices, and -1 for an
    // unknown one.
    static FirmwareInfo k7(const wxString& version, int device = ECUInfo::DEVICE_K7)
    {
        FirmwareInfo info;
        info.setDevice(device);
        info.setFirmwareVersion(version);
        return info;
    }

    // Declared before m_dir and so built first and destroyed last; it already exists when the
    // constructor body calls SetPath.
    DirHelper::Scope m_scope;
    TempDir m_dir;
};

} // namespace

TEST_F(FirmwareFiles, DescriptionIsExactOrNearestLowerOfTheSameMinor)
{
    // An empty expected name means that no file may be found. For 1.2.23 the first row passes over
    // 1.3.1 (another minor) and takes 1.2.22 before 1.2.20. The major number is not compared on
    // this path: 0.2.5 is accepted because its minor is 2 as well, while 1.1.50 is refused. 1.2.30
    // is refused as later than the target, and the zelta file as another device's.
    struct Case
    {
        std::initializer_list<const char*> files;
        const char* expected;
    } cases[] = {
        {{"quorDesk-k7-1.2.20.ini", "quorDesk-k7-1.2.22.ini", "quorDesk-k7-1.3.1.ini"},
         "quorDesk-k7-1.2.22.ini"},
        {{"quorDesk-k7-1.2.23.ini", "quorDesk-k7-1.2.22.ini"}, "quorDesk-k7-1.2.23.ini"},
        {{"quorDesk-k7-1.1.50.ini"}, ""},
        {{"quorDesk-k7-0.2.5.ini"}, "quorDesk-k7-0.2.5.ini"},
        {{"quorDesk-k7-1.2.30.ini"}, ""},
        {{"quorDesk-zelta-1.2.22.ini"}, ""},
    };
    for (const auto& c : cases)
    {
        TempDir folder;
        // Replaces the fixture's folder for this kind, so that files of one case cannot answer the
        // next.
        DirHelper::SetPath(DH_CONFIG, folder.path());
        for (const char* name : c.files)
            folder.write(name, "x");
        // Without the test for an empty name the expected value would be a path made from the
        // folder instead of the empty string that a failed search returns.
        const wxString expected = *c.expected ? folder.file(c.expected) : wxString();
        // The first file name identifies the case in a failure message, so each row needs at least
        // one file.
        EXPECT_EQ(k7("1.2.23").getIniFile(), expected) << *c.files.begin();
    }
}

TEST_F(FirmwareFiles, DefaultConfigurationFollowsTheDeviceKind)
{
    // Every prefix gets a different patch number, so a search with the wrong prefix returns a
    // visibly wrong file. Device -1 uses the "config_" files just as the k7 does, and 1.3.0 finds
    // nothing because all three files belong to minor 2.
    touchAll(DH_DEFAULT_FW_CONFIGS, {"config_1.2.20.quorcfg", "zelta_1.2.21.quorcfg", "arm_1.2.19.quorcfg"});
    const wxString folder = DirHelper::GetPath(DH_DEFAULT_FW_CONFIGS, true);
    EXPECT_EQ(k7("1.2.23").geDefaultConfigFile(), folder + "config_1.2.20.quorcfg");
    EXPECT_EQ(k7("1.2.23", -1).geDefaultConfigFile(), folder + "config_1.2.20.quorcfg");
    EXPECT_EQ(k7("1.2.23", ECUInfo::DEVICE_ZELTA).geDefaultConfigFile(), folder + "zelta_1.2.21.quorcfg");
    EXPECT_EQ(k7("1.2.23", ECUInfo::DEVICE_ARM).geDefaultConfigFile(), folder + "arm_1.2.19.quorcfg");
    EXPECT_EQ(k7("1.3.0").geDefaultConfigFile(), "");
}

TEST_F(FirmwareFiles, HeaderExactThenNearestByFolderName)
{
    const wxString projects = DirHelper::GetPath(DH_PROJECTS, true);
    const wxString desc = DirHelper::GetPath(DH_FW_DESC, true);

    // Two of these folders must be passed over: firmware_1.2.9 sorts above firmware_1.2.23 as
    // text, since '9' is greater than '2', and firmware_1.2.21 is nearer than 1.2.20 but holds no
    // global.h.
    touchAll(DH_PROJECTS, {"firmware_1.2.9/global.h", "firmware_1.2.20/global.h", "firmware_1.2.21/other.h"});
    EXPECT_EQ(k7("1.2.23").getHeaderFile(), projects + "firmware_1.2.20/global.h");

    // An exact version in the second folder kind beats a merely near one in the projects folder.
    touch(DH_FW_DESC, "firmware_1.2.23/global.h");
    EXPECT_EQ(k7("1.2.23").getHeaderFile(), desc + "firmware_1.2.23/global.h");

    // With exact matches in both kinds the projects folder wins.
    touch(DH_PROJECTS, "firmware_1.2.23/global.h");
    EXPECT_EQ(k7("1.2.23").getHeaderFile(), projects + "firmware_1.2.23/global.h");

    // Names compare as text: for 1.2.23, firmware_1.2.100 sorts below the target and is taken.
    wxString path;
    TempDir other;
    other.write("firmware_1.2.9/global.h", "x");
    other.write("firmware_1.2.100/global.h", "x");
    // The version found is returned and its path comes back through the last argument. The result
    // can be numerically later than the version asked for, as 1.2.100 is here, so a caller must
    // not rely on it being lower.
    EXPECT_EQ(FirmwareInfoHelper::getFirstLessExistHeader(other.path(), FirmwareVersion(1, 2, 23),
                                                          ECUInfo::DEVICE_K7, path),
              FirmwareVersion(1, 2, 100));
    EXPECT_EQ(path, other.path() + "/firmware_1.2.100/global.h");
}

TEST_F(FirmwareFiles, EqualFallbackVersionsFavourTheProjectsFolder)
{
    // The same version lies in both kinds, so only the order of preference can decide. The zelta
    // folder is nearer to 1.2.23 than either, yet must not be offered to a k7.
    touch(DH_PROJECTS, "firmware_1.2.20/global.h");
    touch(DH_FW_DESC, "firmware_1.2.20/global.h");
    touch(DH_FW_DESC, "zelta_1.2.22/global.h");
    wxString path;
    ASSERT_TRUE(FirmwareInfoHelper::getFirstLessHeader(path, FirmwareVersion(1, 2, 23), ECUInfo::DEVICE_K7));
    EXPECT_EQ(path, DirHelper::GetPath(DH_PROJECTS, true) + "firmware_1.2.20/global.h");

    ASSERT_TRUE(
        FirmwareInfoHelper::getFirstLessHeader(path, FirmwareVersion(1, 2, 23), ECUInfo::DEVICE_ZELTA));
    EXPECT_EQ(path, DirHelper::GetPath(DH_FW_DESC, true) + "zelta_1.2.22/global.h");

    // A failed search must leave the caller's string as it was. Nothing qualifies for 1.2.1,
    // because firmware_1.2.20 is the longer text with the same beginning and so sorts above it.
    wxString untouched = "keep";
    EXPECT_FALSE(
        FirmwareInfoHelper::getFirstLessHeader(untouched, FirmwareVersion(1, 2, 1), ECUInfo::DEVICE_K7));
    EXPECT_EQ(untouched, "keep");
}

TEST_F(FirmwareFiles, AvailableDescriptionsIncludeSubFolders)
{
    touchAll(DH_CONFIG, {"quorDesk-k7-1.2.23.ini", "sub/quorDesk-k7-1.2.20.ini", "quorDesk-zelta-1.0.0.ini"});
    wxArrayString files = FirmwareInfo::getAvailableIniFiles(ECUInfo::DEVICE_K7);
    // The order of a folder listing is not fixed. After sorting, the top-level file comes first,
    // since 'q' precedes the 's' of "sub/".
    files.Sort();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(files[0].EndsWith("quorDesk-k7-1.2.23.ini"));
    EXPECT_TRUE(files[1].EndsWith("sub/quorDesk-k7-1.2.20.ini"));
    EXPECT_EQ(FirmwareInfo::getAvailableIniFiles(ECUInfo::DEVICE_ZELTA).size(), 1u);
}

TEST_F(FirmwareFiles, ModbusDescriptionsLiveInTheSelectedDeviceFolder)
{
    // The exact version lies in the top folder as a decoy: the lower 1.2.22 is expected because a
    // modbus search looks in modbus/default when nothing else has been selected.
    touch(DH_CONFIG, "quorDesk-modbus-1.2.23.ini");
    touch(DH_CONFIG, "modbus/default/quorDesk-modbus-1.2.22.ini");
    EXPECT_EQ(k7("1.2.23", ECUInfo::DEVICE_MODBUS).getIniFile(),
              DirHelper::GetPath(DH_CONFIG, true) + "modbus/default/quorDesk-modbus-1.2.22.ini");
}

TEST_F(FirmwareFiles, UpdatedDescriptionsInTheDataFileOverlayWin)
{
    // The nearest version wins whichever folder holds it, and the overlay wins only a tie. In the
    // fourth row the overlay offers 1.2.20, which is further away, and 1.2.24, which is later than
    // 1.2.23, so the program's 1.2.22 stays the choice.
    struct Case
    {
        std::initializer_list<const char*> program, overlay;
        const char* expected; // "p/" or "o/" and the name
    } cases[] = {
        {{"quorDesk-k7-1.2.23.ini"}, {"quorDesk-k7-1.2.23.ini"}, "o/quorDesk-k7-1.2.23.ini"},
        {{"quorDesk-k7-1.2.22.ini"}, {}, "p/quorDesk-k7-1.2.22.ini"},
        {{"quorDesk-k7-1.2.20.ini"}, {"quorDesk-k7-1.2.22.ini"}, "o/quorDesk-k7-1.2.22.ini"},
        {{"quorDesk-k7-1.2.22.ini"},
         {"quorDesk-k7-1.2.20.ini", "quorDesk-k7-1.2.24.ini"},
         "p/quorDesk-k7-1.2.22.ini"},
        {{}, {"quorDesk-zelta-1.2.23.ini"}, ""},
    };
    EnvScope env("QUORDIR_RW");
    for (const auto& c : cases)
    {
        TempDir root;
        DirHelper::Scope scope;
        DirHelper::SetProgramRootDir(root.path());
        for (const char* name : c.program)
            root.write(wxString("config/") + name, "x");
        for (const char* name : c.overlay)
            root.write(wxString("datafiles/config/") + name, "x");
        wxString expected = c.expected;
        // The first letter picks the folder and Mid(2) cuts the tag off:
        // "o/quorDesk-k7-1.2.22.ini" becomes datafiles/config/quorDesk-k7-1.2.22.ini under the
        // root. An empty text stays empty and stands for no file.
        if (!expected.empty())
            expected = root.file((expected[0] == 'o' ? "datafiles/config/" : "config/") + expected.Mid(2));
        EXPECT_EQ(k7("1.2.23").getIniFile(), expected) << c.expected;
    }

    // Default configurations are program-folder files too.
    TempDir root;
    DirHelper::Scope scope;
    DirHelper::SetProgramRootDir(root.path());
    root.write("defaultfirmwareconfigs/config_1.2.20.quorcfg", "x");
    root.write("datafiles/defaultfirmwareconfigs/config_1.2.21.quorcfg", "x");
    EXPECT_EQ(k7("1.2.23").geDefaultConfigFile(),
              root.file("datafiles/defaultfirmwareconfigs/config_1.2.21.quorcfg"));
}

// Names the system decodes to a code beyond U+10FFFF (F4 90 80 80) open no file or folder again: the
// description and header searches pass over them, where listing a folder that held one raised an assertion.
TEST_F(FirmwareFiles, SearchesPassOverNamesThatDecodeToNoCharacter)
{
    touchAll(DH_CONFIG, {"quorDesk-k7-1.2.23.ini"});
    // The names are given as raw bytes, once in a file name and once in a folder name. A hex
    // escape runs on as long as hex digits follow, so the character after \x80 must not be a digit
    // or a letter from a to f.
    m_dir.writeNamedBytes(
        std::string("kind") + std::to_string(DH_CONFIG) + "/quorDesk-k7-1.2.2\xF4\x90\x80\x80.ini", "x");
    m_dir.writeNamedBytes(
        std::string("kind") + std::to_string(DH_CONFIG) + "/sub\xF4\x90\x80\x80/quorDesk-k7-1.ini", "x");
    TempDir headers;
    headers.write("firmware_1.2.100/global.h", "x");
    headers.writeNamedBytes("firmware_1.2.2\xF4\x90\x80\x80/global.h", "x");
    struct Case
    {
        const char* search;
        std::function<wxString()> find;
        wxString expected;
    };
    const std::vector<Case> cases = {
        {"the descriptions of a device",
         [] {
             // Joining the names with a bar after each lets one comparison check both the names
             // and their number: a second file would add a second part to the text.
             wxString all;
             for (const wxString& file : FirmwareInfo::getAvailableIniFiles(ECUInfo::DEVICE_K7))
                 all << wxFileName(file).GetFullName() << '|';
             return all;
         },
         "quorDesk-k7-1.2.23.ini|"},
        {"the nearest earlier header",
         [&] {
             wxString path;
             FirmwareInfoHelper::getFirstLessExistHeader(headers.path(), FirmwareVersion(1, 2, 23),
                                                         ECUInfo::DEVICE_K7, path);
             return path;
         },
         headers.path() + "/firmware_1.2.100/global.h"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(c.find(), c.expected);
    }
}
