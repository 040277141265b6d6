// The local firmware store over real temporary folders: image names by boot type, release folders into
// records, table variants and patch restrictions by version, patch folders, package names and the
// remembered patch.
#include "firmware/config/FirmwareStore.h"
#include "common/DirHelper.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <vector>

namespace {

std::vector<wxString> toVector(const wxArrayString& array)
{
    return std::vector<wxString>(array.begin(), array.end());
}

class FirmwareStoreTest : public ::testing::Test
{
protected:
    FirmwareStoreTest()
    {
        DirHelper::SetPath(DH_PROJECTS, root.file("projects"));
        DirHelper::SetPath(DH_PROGRAM, root.file("program"));
        wxFileName::Mkdir(root.file("projects"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    }
    ~FirmwareStoreTest() override { FwDesc::cleanup(); }

    void touch(const wxString& relative)
    {
        const wxFileName file(root.file(relative));
        wxFileName::Mkdir(file.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        root.write(relative, "x");
    }
    void folder(const wxString& relative)
    {
        wxFileName::Mkdir(root.file(relative), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    }

    DirHelper::Scope folders;
    TempDir root;
};

TEST_F(FirmwareStoreTest, ImageNamesByBootType)
{
    struct Case
    {
        int bootType;
        const char* k7;
        const char* zelta;
    };
    const std::vector<Case> cases = {{0, "quor.hex", "zelta.chex"},  {1, "quor.hex", "zelta.chex"},
                                     {2, "quor.hex", "zelta.chex2"}, {3, "quor.uhex", "zelta.chex"},
                                     {4, "quor.shex", "zelta.chex"}, {5, "quor.hex", "zelta.chex"},
                                     {6, "quor.uhex", "zelta.chex"}, {7, "quor.hex", "zelta.chex"}};
    for (const Case& c : cases)
    {
        FwDesc::Init(c.bootType, 1234);
        EXPECT_EQ(FwDesc::GetString("k7", "filename"), c.k7) << c.bootType;
        EXPECT_EQ(FwDesc::GetString("zelta", "filename"), c.zelta) << c.bootType;
    }
    EXPECT_EQ(FwDesc::GetString("k7", "dir_prefix"), "firmware_");
    EXPECT_TRUE(FwDesc::IsPatch("k7"));
    EXPECT_FALSE(FwDesc::IsPatch("zelta"));
    FwDesc::cleanup();
    EXPECT_TRUE(FwDesc::FwDescriptorHash.empty());
}

TEST_F(FirmwareStoreTest, ParseDirTurnsFolderNamesIntoRecords)
{
    touch("projects/firmware_1.2.31/quor.hex");
    touch("projects/firmware_1.2.31/my_make.16x14/quor.hex");
    touch("projects/firmware_1.2.9/quor.hex");
    touch("projects/zelta_1.0.5/zelta.chex");
    folder("projects/firmware_");
    folder("projects/backup");
    folder("projects/.firmware_1.0.0");
    touch("projects/firmware_9.9.9.txt");

    struct Case
    {
        int bootType;
        const char* name;
        bool accepted;
        const char* device;
        int table;
        const char* version;
        const char* filename;
    };
    const std::vector<Case> cases = {
        {0, "firmware_1.2.31", true, "k7", 1, "1.2.31", "quor.hex"},
        // The 16x14 build is looked up under the boot type's image name.
        {4, "firmware_1.2.31", true, "k7", 0, "1.2.31", "quor.shex"},
        {0, "firmware_1.2.9", true, "k7", 0, "1.2.9", "quor.hex"},
        {0, "zelta_1.0.5", true, "zelta", 255, "1.0.5", "zelta.chex"},
        {2, "zelta_1.0.5", true, "zelta", 255, "1.0.5", "zelta.chex2"},
        {0, "firmware_", true, "k7", 0, "0.0.0", "quor.hex"},
        // A copy the user renamed keeps its version: the text after the prefix, wherever the prefix stands.
        {0, "old_firmware_1.2.3", true, "k7", 0, "1.2.3", "quor.hex"},
        {0, "my_zelta_1.0.7", true, "zelta", 255, "1.0.7", "zelta.chex"},
        {0, "backup", false, "", 0, "", ""},
    };
    const wxString projects = DirHelper::GetPath(DH_PROJECTS, true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wxString::Format("%s at boot type %d", c.name, c.bootType).ToStdString());
        FwDesc::Init(c.bootType, 0);
        FwPathHash index;
        FwPath record;
        ASSERT_EQ(record.ParseDir(c.name, &index), c.accepted);
        if (!c.accepted)
        {
            EXPECT_TRUE(index.empty());
            EXPECT_TRUE(record.m_device.empty());
            continue;
        }
        EXPECT_EQ(record.m_device, c.device);
        EXPECT_EQ(int(record.m_table), c.table);
        EXPECT_EQ(record.m_version.toString(), c.version);
        EXPECT_EQ(record.m_filename, c.filename);
        EXPECT_EQ(record.m_path, projects + c.name + DirHelper::Separ());
        EXPECT_EQ(record.m_path16x14.empty(), c.table != 1);
        ASSERT_EQ(index[c.device].size(), 1u);
        EXPECT_EQ(record.m_versionStr, wxString(c.version == std::string("0.0.0") ? "" : c.version));
        EXPECT_EQ(index[c.device][0]->m_versionStr, record.m_versionStr);
    }

    // The scan takes folders only, no hidden ones, and lists the versions newest first. It fills the
    // shared table for its device itself, so an emptied table (another panel closed) costs nothing.
    // A folder whose name is bytes that are no UTF-8 (a foreign disk's) is no release, and is listed without
    // an assertion of the window library.
    const std::string foreign =
        std::string(DirHelper::GetPath(DH_PROJECTS, true).fn_str()) + "firmware_1.2.40\xf4\x90\x80\x80";
    ASSERT_EQ(mkdir(foreign.c_str(), 0700), 0);
    FwDesc::cleanup();
    FwPathHash index;
    FirmwareStore::ReadFwDir(index, 0, 0);
    EXPECT_EQ(FwDesc::GetString("k7", "filename"), "quor.hex");
    EXPECT_EQ(toVector(FirmwareStore::SortedVersions(index["k7"])),
              (std::vector<wxString>{"1.2.31", "1.2.9", ""}));
    EXPECT_EQ(index["zelta"].size(), 1u);
    EXPECT_EQ(index.GetKeys().size(), 2u);
    FwPath* found = FirmwareStore::FindByVersion(index["k7"], FirmwareVersion(1, 2, 9));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->m_versionStr, "1.2.9");
    // The temporary folder's removal walks it with the window library, which would assert on the name.
    EXPECT_EQ(rmdir(foreign.c_str()), 0);
}

TEST_F(FirmwareStoreTest, AMissingOrUnreadableStoreGivesNoRecords)
{
    // Setting a folder makes it; the store is taken away behind the setting's back.
    wxLogNull quiet;
    FwPathHash index;
    DirHelper::SetPath(DH_PROJECTS, root.file("nowhere"));
    wxFileName::Rmdir(root.file("nowhere"));
    FirmwareStore::ReadFwDir(index, 0, 0);
    EXPECT_TRUE(index.empty());
    // A file where the folder should be cannot be listed.
    touch("notafolder");
    DirHelper::SetPath(DH_PROJECTS, root.file("notafolder"));
    FirmwareStore::ReadFwDir(index, 0, 0);
    EXPECT_TRUE(index.empty());

    PatchDescArray patches;
    FirmwareStore::ReadPatchDir("matfactor", "airXfactor", patches);
    touch("program/coolantfactor");
    FirmwareStore::ReadPatchDir("coolantfactor", "cltfactor", patches);
    EXPECT_TRUE(patches.empty());
}

TEST(FirmwareStoreVariants, VariantsAndRestrictionsByVersion)
{
    const FirmwareVersionHash limits = FirmwareStore::DefaultLimits();
    struct Case
    {
        FirmwareVersion version;
        wxUint8 table;
        std::vector<wxString> variants;
        bool cltCelsius;
        bool airCelsius;
    };
    const std::vector<Case> cases = {
        {FirmwareVersion(1, 1, 49), 1, {"16X14", "12X12"}, false, false},
        {FirmwareVersion(1, 1, 50), 1, {"non-PS2", "PS2"}, true, false},
        {FirmwareVersion(1, 1, 55), 1, {"non-PS2", "PS2"}, true, true},
        {FirmwareVersion(1, 1, 79), 1, {"wheel_speed", "PS2"}, true, true},
        {FirmwareVersion(1, 1, 78), 0, {"PS2"}, true, true},
        {FirmwareVersion(1, 1, 49), 0, {"12X12"}, false, false},
        {FirmwareVersion(2, 0, 0), 255, {}, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version.toString().ToStdString() + " table " + std::to_string(c.table));
        FwPath record;
        record.m_table = c.table;
        EXPECT_EQ(toVector(record.GetTableVariants(c.version, limits)), c.variants);
        EXPECT_EQ(FirmwareStore::Reaches(c.version, limits, "clt"), c.cltCelsius);
        EXPECT_EQ(FirmwareStore::Reaches(c.version, limits, "air"), c.airCelsius);
    }

    FwPath record;
    record.m_path = "/p/firmware_1.1.60/";
    EXPECT_EQ(record.GetBuildPath("non-PS2"), record.m_path);
    record.m_path16x14 = "/p/firmware_1.1.60/my_make.16x14/";
    for (const char* variant : {"16x14", "NON-PS2", "wheel_speed"})
        EXPECT_EQ(record.GetBuildPath(variant), record.m_path16x14) << variant;
    for (const char* variant : {"PS2", "12X12", ""})
        EXPECT_EQ(record.GetBuildPath(variant), record.m_path) << variant;
}

TEST_F(FirmwareStoreTest, PatchFoldersAndNames)
{
    touch("program/matfactor/airXfactorptc_aref260_425_Celsius.air");
    touch("program/matfactor/airXfactor_2252_256_Celsius.air");
    touch("program/matfactor/readme.txt");
    touch("program/matfactor/airXfactor_short.air");
    touch("program/coolantfactor/cltfactor_2252_256_Celsius.clt");
    touch("program/coolantfactor/airXfactor_2252_256.air");

    PatchDescArray air;
    FirmwareStore::ReadPatchDir("matfactor", "airXfactor", air);
    ASSERT_EQ(air.size(), 2u);
    PatchDescArray clt;
    FirmwareStore::ReadPatchDir("coolantfactor", "cltfactor", clt);
    ASSERT_EQ(clt.size(), 1u);
    EXPECT_EQ(clt[0].m_path, "coolantfactor" + DirHelper::Separ() + "cltfactor_2252_256_Celsius.clt");
    EXPECT_EQ(FirmwareStore::PatchName(clt[0]), "cltfactor_2252_256_Celsius");

    struct Case
    {
        const char* name;
        bool accepted;
        const char* kind;
        const char* aref;
        const char* rref;
        bool celsius;
        bool air;
    };
    const std::vector<Case> cases = {
        {"airXfactorptc_aref260_425_Celsius", true, "PTC", "260", "425", true, true},
        {"airXfactor_2252_256_Celsius", true, "NTC", "256", "2252", true, true},
        {"cltfactor_2252_256", true, "NTC", "256", "2252", false, false},
        {"airXfactor_short", false, "", "", "", false, false},
    };
    for (const Case& c : cases)
    {
        PatchDesc patch;
        ASSERT_EQ(patch.ParseFileNameStr(c.name), c.accepted) << c.name;
        if (!c.accepted)
            continue;
        EXPECT_EQ(patch.m_kind, c.kind) << c.name;
        EXPECT_EQ(patch.m_aref, c.aref) << c.name;
        EXPECT_EQ(patch.m_rref, c.rref) << c.name;
        EXPECT_EQ(patch.m_celsius, c.celsius) << c.name;
        EXPECT_EQ(patch.m_airFactor, c.air) << c.name;
    }
}

TEST(FirmwareStoreNames, PackageNamesExtensionsAndRememberedPatches)
{
    struct Package
    {
        const char* path;
        bool accepted;
        const char* device;
        const char* version;
    };
    const std::vector<Package> packages = {
        {"/tmp/dl/k7_firmware_1.2.31.zip", true, "k7", "1.2.31"},
        {"zelta_firmware_1.0.5.zip", true, "zelta", "1.0.5"},
        {"/tmp/dl/k7_firmware_1.2.31.ZIP", false, "", ""},
        {"/tmp/dl/k7_firmware_12.2.31.zip", false, "", ""},
        {"/tmp/dl/k7_firmware_1.2.31.zip.part", false, "", ""},
        {"/tmp/k7_firmware_1.2.31.zip/readme", false, "", ""},
    };
    for (const Package& p : packages)
    {
        wxString device, version;
        EXPECT_EQ(FirmwareStore::ParsePackageName(p.path, device, version), p.accepted) << p.path;
        EXPECT_EQ(device, p.device) << p.path;
        EXPECT_EQ(version, p.version) << p.path;
    }

    EXPECT_EQ(FirmwareStore::PatchExtension(3, "clt"), "cclt");
    EXPECT_EQ(FirmwareStore::PatchExtension(4, "air"), "sair");
    EXPECT_EQ(FirmwareStore::PatchExtension(6, "air"), "air");
    EXPECT_EQ(FirmwareStore::LastPatchKey("NTC", "cclt"), "last_patch_NTC_cclt");
    EXPECT_EQ(FirmwareStore::DefaultLastPatchName("PTC", "cclt"), "cltfactor_2252_256_Celsius");
    EXPECT_EQ(FirmwareStore::DefaultLastPatchName("PTC", "cair"), "airXfactorptc_aref260_425_Celsius");
    EXPECT_EQ(FirmwareStore::DefaultLastPatchName("NTC", "cair"), "airXfactor_2252_256_Celsius");

    // No listed patch: nothing to preset, whatever is remembered.
    const PatchDescArray none;
    EXPECT_EQ(FirmwareStore::ResolveLastUsedPatch(none, "airXfactor_2252_256_Celsius"), nullptr);
    PatchDescArray listed(2);
    listed[0].ParseFileNameStr("airXfactor_2252_256_Celsius");
    listed[1].ParseFileNameStr("airXfactorptc_aref260_425_Celsius");
    EXPECT_EQ(FirmwareStore::ResolveLastUsedPatch(listed, "airXfactorptc_aref260_425_Celsius"), &listed[1]);
    // Not listed, or not a patch name at all: the first listed patch.
    EXPECT_EQ(FirmwareStore::ResolveLastUsedPatch(listed, "airXfactor_1000_100_Celsius"), &listed[0]);
    EXPECT_EQ(FirmwareStore::ResolveLastUsedPatch(listed, "garbage"), &listed[0]);
}

} // namespace
