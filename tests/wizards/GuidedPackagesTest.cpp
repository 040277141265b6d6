// The firmware package service: packages chosen by name and number, unpacked only with a firmware image,
// downloaded from the test server's package service into the cache without ever leaving a partial file.
#include "firmware/config/web/FirmwarePackageService.h"
#include "web/DownloadProcess.h"

#include "common/DirHelper.h"
#include "common/ZipJobs.h"
#include "common/wxVariantHash.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebTestServer.h"
#include "tests/support/WebTestSettings.h"
#include "web/WebHelper.h"

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/strconv.h>

#include <utility>
#include <vector>

namespace {
// Drives package choosing, unpacking, installing and downloading against real zip archives and a
// local web server. The helpers build the archives in temp folders, and the setup points the
// cache, projects and server settings at one temp folder, so it has to exist before a test asks
// for the default description. Downloads report through an observer, which stores the notices
// while the test runs the event loop and is questioned afterwards. Refusals and failures are
// checked on disk as well as by their result: file counts, earlier contents and leftover temp
// files.
wxVariant guidedValue(const wxVariantHash& values, const char* key)
{
    const auto found = values.find(key);
    // The map is const, so operator[] is no option; a missing key yields a null variant and leaves
    // the recorded notice unchanged.
    return found == values.end() ? wxVariant() : found->second;
}

using GuidedEntries = std::vector<std::pair<wxString, std::string>>;

// Returns void because the ASSERT macros need it. A failed ASSERT leaves only this helper; the
// calling test goes on with whatever archive exists.
void guidedWriteZip(const wxString& path, const GuidedEntries& entries)
{
    wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    ZipArchiveWriter writer(path);
    for (const auto& entry : entries)
    {
        // Each pair holds the entry name first and its contents second. The contents pass through
        // FromUTF8, so they have to be valid UTF-8 text, not arbitrary bytes.
        wxZipDataEntryString source(wxString::FromUTF8(entry.second), entry.first);
        ASSERT_TRUE(writer.AddEntry(source, 4096, nullptr));
    }
    ASSERT_TRUE(writer.Close());
}

// Reads the archive back after guidedWriteZip has closed it, so the bytes include the central
// directory and the end record.
std::string guidedZipBytes(const GuidedEntries& entries)
{
    TempDir temp;
    guidedWriteZip(temp.file("p.zip"), entries);
    return TempDir::read(temp.file("p.zip"));
}

/// The archive with its end record (the last 22 bytes: no comment) claiming a central directory of 0 bytes.
std::string guidedEmptyDirectory(std::string bytes)
{
    // The directory size is a four-byte field at offset 12 of the end record. In an archive of 150
    // bytes the record starts at 128, so bytes 140 to 143 become zero. The entries and the entry
    // count stay as they were. The input must hold at least the 22 bytes, or the index runs
    // outside the string.
    for (size_t i = 0; i < 4; ++i)
        bytes[bytes.size() - 22 + 12 + i] = 0;
    return bytes;
}

// Fills in the file name alone and keeps the given order, which matters where two versions are
// equal.
FirmwareWebListItemObjArray guidedItems(std::initializer_list<const char*> names)
{
    FirmwareWebListItemObjArray items;
    for (const char* name : names)
    {
        FirmwareWebListItem item;
        item.m_filename = name;
        items.push_back(item);
    }
    return items;
}

size_t guidedFileCount(const wxString& folder)
{
    // A folder that was never created counts as empty, so callers need not care whether a refused
    // unpack made its target.
    if (!wxFileName::DirExists(folder))
        return 0;
    wxArrayString files;
    // Walks all subfolders. Only files end up in the array, so empty folders left behind do not
    // raise the count.
    wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    return files.size();
}

/// Records the notices of a download on the GUI thread.
class GuidedDownloadWatcher : public ObserverBase
{
public:
    // Stores a copy in order of arrival; the tests rely on that order when they look at the front
    // notice.
    void notify(wxVariantHash& values) override { notices.push_back(values); }
    // A notice with cmd 1 marks the end of a download, whether it succeeded or failed. This is the
    // condition the event loop waits for.
    bool ended() const
    {
        for (const auto& notice : notices)
            if (guidedValue(notice, "cmd").GetLong() == 1)
                return true;
        return false;
    }
    // Gives the first end notice. Without one the result is an empty map, from which guidedValue
    // reads only null variants, so wait for ended() first.
    wxVariantHash end() const
    {
        for (const auto& notice : notices)
            if (guidedValue(notice, "cmd").GetLong() == 1)
                return notice;
        return wxVariantHash();
    }
    std::vector<wxVariantHash> notices;
};

/// Folders and settings of a package test: the web cache and projects folders in a temp folder.
struct GuidedPackageSetup
{
    // The server is only read here and not kept. With one, requests go to its package service;
    // without one, the base server is a loopback address, so the tests that need no download have
    // a complete setting.
    explicit GuidedPackageSetup(const WebTestServer* server = nullptr, long timeoutSeconds = 15)
        : settings(server ? server->caFile() : wxString(), timeoutSeconds)
    {
        DirHelper::SetPath(DH_WEBCACHE, settings.temp().file("webcache"));
        DirHelper::SetPath(DH_PROJECTS, settings.temp().file("projects"));
        wxFileName::Mkdir(settings.temp().file("webcache/fw"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        wxFileName::Mkdir(settings.temp().file("projects"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        if (server)
        {
            // The trailing slash is needed because the handler name is appended directly, giving
            // an address that ends in /pkg/service.php before the query.
            settings.setting("baseserver", server->base() + "/pkg/");
            settings.setting("handler", "service.php");
        }
        else
            settings.setting("baseserver", "http://127.0.0.1:9");
    }
    // Ends in a slash, as callers append the bare file name.
    wxString cache() const { return settings.temp().file("webcache/fw/"); }
    wxString projects() const { return settings.temp().file("projects/"); }
    // Owns the temp folder below which both the cache and the projects lie.
    WebTestSettings settings;
};
} // namespace

TEST(GuidedPackageChoice, NewestByNumberFirstOfEqualsBareNamesOfTheDevice)
{
    struct Case
    {
        FirmwareWebListItemObjArray items;
        const char* prefix;
        const char* chosen;
    };
    // As text 1.2.9 would come after 1.2.31; as numbers 31 wins. 031 and 31 are equal, so the one
    // listed first is taken, in either spelling. Names with a slash or backslash are passed over,
    // so 1.0.0 beats 1.9.9 and 1.9.8. Prefix and ending must fit exactly: K7, xk7, .bak and the
    // two-digit first number of 12.2.41 leave nothing, which gives an empty string. Version 0.0.0
    // is still a valid choice.
    const Case cases[] = {
        {guidedItems({"k7_firmware_1.2.9.zip", "k7_firmware_1.2.31.zip", "k7_firmware_1.2.30.zip"}), "k7",
         "k7_firmware_1.2.31.zip"},
        {guidedItems({"k7_firmware_1.2.31.zip", "k7_firmware_1.2.031.zip"}), "k7", "k7_firmware_1.2.31.zip"},
        {guidedItems({"k7_firmware_1.2.031.zip", "k7_firmware_1.2.31.zip"}), "k7", "k7_firmware_1.2.031.zip"},
        {guidedItems({"sub/k7_firmware_1.9.9.zip", "a\\k7_firmware_1.9.8.zip", "k7_firmware_1.0.0.zip"}),
         "k7", "k7_firmware_1.0.0.zip"},
        {guidedItems({"zelta_firmware_2.0.0.zip", "k7_firmware_1.2.3.zip"}), "k7", "k7_firmware_1.2.3.zip"},
        {guidedItems({"zelta_firmware_2.0.0.zip", "k7_firmware_1.2.3.zip"}), "zelta",
         "zelta_firmware_2.0.0.zip"},
        {guidedItems({"K7_firmware_1.2.40.zip", "k7_firmware_1.2.40.zip.bak", "xk7_firmware_1.2.41.zip",
                      "k7_firmware_12.2.41.zip"}),
         "k7", ""},
        {guidedItems({"k7_firmware_0.0.0.zip"}), "k7", "k7_firmware_0.0.0.zip"},
        {guidedItems({}), "k7", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(wxString(c.chosen), FirmwarePackChecker::ChooseNewest(c.items, c.prefix));
    }
}

TEST(GuidedPackageChoice, NewestCachedPackageAlsoInSubfolders)
{
    TempDir cache;
    cache.write("k7_firmware_1.2.9.zip", "a");
    cache.write("old/k7_firmware_1.2.31.zip", "b");
    cache.write("zelta_firmware_3.0.0.zip", "c");
    // Has the highest k7 number, yet the .tmp ending keeps it from being taken for a package.
    cache.write("k7_firmware_1.3.0.zip.tmp", "d");
    // The result is the full path including the subfolder, not just the name.
    EXPECT_EQ(cache.file("old/k7_firmware_1.2.31.zip"),
              FirmwarePackChecker::GetLatestLocal(cache.path() + "/", "k7"));
    EXPECT_EQ(cache.file("zelta_firmware_3.0.0.zip"),
              FirmwarePackChecker::GetLatestLocal(cache.path() + "/", "zelta"));
    // A missing folder gives the same empty result as a folder without a match.
    EXPECT_EQ(wxString(), FirmwarePackChecker::GetLatestLocal(cache.file("missing/"), "k7"));
}

TEST(GuidedPackageUnpack, OnlyAnArchiveWithAFirmwareImageIsUnpacked)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool ok;
        const char* hexEntry;
    };
    // The image may lie at the top or in a subfolder. A name such as quor.hex.txt does not count
    // as an image, nor does an entry that leads out of the target. In the last case the image data
    // is still in the file, but the directory that should list it claims no size.
    const Case cases[] = {
        {"image at the top", guidedZipBytes({{"quor.hex", ":00000001FF\n"}, {"notes.txt", "n"}}), true,
         "quor.hex"},
        {"image in the release folder",
         guidedZipBytes({{"firmware_1.2.31/readme", "r"}, {"firmware_1.2.31/quor.hex", ":00000001FF\n"}}),
         true, "firmware_1.2.31/quor.hex"},
        {"no image", guidedZipBytes({{"firmware_1.2.31/readme", "r"}, {"quor.hex.txt", "x"}}), false, ""},
        {"image only outside", guidedZipBytes({{"../quor.hex", ":00000001FF\n"}}), false, ""},
        {"not a zip", "this is no archive at all", false, ""},
        {"empty file", "", false, ""},
        {"entries in an empty directory",
         guidedEmptyDirectory(guidedZipBytes({{"quor.hex", ":00000001FF\n"}})), false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir temp;
        temp.write("package.zip", c.bytes);
        // None of these levels exist yet, so a successful unpack has to create them all.
        const wxString target = temp.file("deep/er/target/");
        const FirmwareUnpackResult result =
            FirmwareInstallService::UnpackFirmwareZip(temp.file("package.zip"), target);
        EXPECT_EQ(c.ok, result.ok);
        if (c.ok)
        {
            EXPECT_EQ(target + c.hexEntry, result.hexFile);
            EXPECT_EQ(":00000001FF\n", TempDir::read(result.hexFile));
            EXPECT_TRUE(result.error.empty());
        }
        else
        {
            EXPECT_TRUE(result.hexFile.empty());
            EXPECT_FALSE(result.error.empty());
            EXPECT_EQ(0u, guidedFileCount(target));
            // From deep/er/target/ the entry ../quor.hex would land exactly here, where the count
            // of the target folder would miss it.
            EXPECT_FALSE(wxFileName::FileExists(temp.file("deep/er/quor.hex")));
        }
    }
}

TEST(GuidedPackageInstall, StatusFollowsTheInstallAndARefusedPackageWritesNothing)
{
    GuidedPackageSetup setup;
    WIPDesc desc = WIPDescHelper::GetDefaultDesc();
    ASSERT_TRUE(desc.IsOk(true));
    EXPECT_EQ(setup.cache(), FirmwarePackageService::GetCacheFolder(desc));
    FirmwarePackChecker checker;
    FirmwareInstallService installer;

    // Three packages lie side by side: one complete, one readable but without an image, and one
    // that is no archive.
    guidedWriteZip(setup.cache() + "k7_firmware_1.2.31.zip", {{"firmware_1.2.31/quor.hex", ":00000001FF\n"},
                                                              {"firmware_1.2.31/quor.h", "#define X 1\n"}});
    guidedWriteZip(setup.cache() + "k7_firmware_1.2.32.zip", {{"firmware_1.2.32/readme", "no image"}});
    setup.settings.temp().write("webcache/fw/k7_firmware_1.2.33.zip", "garbage");

    EXPECT_EQ("file not found", checker.GetStatus("k7_firmware_9.9.9.zip", &desc));
    EXPECT_EQ("Zip archive error", checker.GetStatus("k7_firmware_1.2.33.zip", &desc));
    // The status text maps to a number: -1 for an error, 0 for not installed, 1 for installed.
    EXPECT_EQ(-1, checker.StatusChecker("Zip archive error"));
    const wxString status = checker.GetStatus("k7_firmware_1.2.31.zip", &desc);
    EXPECT_EQ("Not installed", status);
    EXPECT_EQ(0, checker.StatusChecker(status));

    wxString error;
    EXPECT_EQ(1, installer.DoInstall("k7_firmware_1.2.31.zip", &desc, &error)) << error;
    EXPECT_EQ(":00000001FF\n", TempDir::read(setup.projects() + "firmware_1.2.31/quor.hex"));
    EXPECT_EQ("Installed", checker.GetStatus("k7_firmware_1.2.31.zip", &desc));
    EXPECT_EQ(1, checker.StatusChecker("Installed"));

    // Taken after the good install, so the comparison below shows that the refused packages added
    // no file.
    const size_t before = guidedFileCount(setup.projects());
    EXPECT_EQ(-1, installer.DoInstall("k7_firmware_1.2.32.zip", &desc, &error));
    EXPECT_TRUE(error.Contains("quor.hex")) << error;
    EXPECT_EQ(-1, installer.DoInstall("k7_firmware_1.2.33.zip", &desc, &error));
    // This path leads back to the very package installed above, so the refusal is due to the
    // folder part in the name and not to the contents.
    EXPECT_EQ(-1, installer.DoInstall("../fw/k7_firmware_1.2.31.zip", &desc, &error));
    EXPECT_EQ(before, guidedFileCount(setup.projects()));

    // Works on a copy with a package known to install, which leaves the missing base server as the
    // reason for the refusal.
    WIPDesc unusable = desc;
    unusable.m_baseServer.clear();
    EXPECT_EQ(-1, installer.DoInstall("k7_firmware_1.2.31.zip", &unusable, &error));
}

TEST(GuidedPackageDownload, TheServicesNewestPackageLandsInTheCache)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    GuidedPackageSetup setup(&server);
    const std::string package = guidedZipBytes({{"firmware_1.2.31/quor.hex", std::string(200000, 'h')}});
    // Each line gives name, size and date, split by bars. The last has the highest version, 1.9.0,
    // but a path in its name, so it must not be chosen over 1.2.31.
    server.writeWorkFile("pkg-list.txt", "k7_firmware_1.2.9.zip|10|2014-01-01 00:00:00\n"
                                         "k7_firmware_1.2.31.zip|" +
                                             std::to_string(package.size()) +
                                             "|2014-01-06 12:30:05\n"
                                             "../k7_firmware_1.9.0.zip|1|2014-01-06 12:30:05\n");
    server.writeWorkFile("pkg-k7_firmware_1.2.31.zip", package);

    const WIPDesc desc = WIPDescHelper::GetDefaultDesc();
    EXPECT_EQ(server.base() + "/pkg/service.php?command=list&type=k7firmware",
              FirmwarePackageService::GetListAddress(desc));
    URLDesc listDesc;
    listDesc.m_host = FirmwarePackageService::GetListAddress(desc);
    FirmwareWebListItemObjArray items;
    FirmwareWebHelper::ParseList(WebHelper::DownloadPageWithcURL(listDesc, wxConvUTF8), items,
                                 desc.m_filePattern);
    const wxString name = FirmwarePackChecker::ChooseNewest(items, "k7");
    ASSERT_EQ("k7_firmware_1.2.31.zip", name);

    // A second request asks the service for the folder of the package files. Its answer has no
    // trailing slash, so one is added before the name.
    URLDesc urlDesc;
    urlDesc.m_host = FirmwarePackageService::GetUrlAddress(desc);
    const wxString base = WebHelper::DownloadPageWithcURL(urlDesc, wxConvUTF8);
    ASSERT_EQ(server.base() + "/pkgfiles", base);

    URLDesc fileDesc;
    fileDesc.m_host = base + "/" + name;
    // The third argument selects writing through a temp file; the 4 is an index that has to come
    // back unchanged in the end notice.
    DownloadProcess download(fileDesc, FirmwarePackageService::GetCacheFolder(desc) + name, true, 4);
    GuidedDownloadWatcher watcher;
    // Added before start, so that the first progress notice is recorded too.
    download.m_observers.Add(&watcher);
    download.start(50);
    ASSERT_TRUE(runEventLoopUntil([&] { return watcher.ended(); }, 60000));
    const wxVariantHash end = watcher.end();
    EXPECT_EQ(200, guidedValue(end, "response_code").GetLong());
    EXPECT_TRUE(guidedValue(end, "successfull").GetBool()) << guidedValue(end, "error_string").GetString();
    EXPECT_EQ(4, guidedValue(end, "idx").GetLong());
    EXPECT_EQ(FirmwarePackageService::GetCacheFolder(desc) + name, guidedValue(end, "filename").GetString());
    EXPECT_EQ(package, TempDir::read(FirmwarePackageService::GetCacheFolder(desc) + name));
    EXPECT_FALSE(wxFileName::FileExists(FirmwarePackageService::GetCacheFolder(desc) + name + ".tmp"));
    ASSERT_GE(watcher.notices.size(), 2u);
    EXPECT_EQ(3, guidedValue(watcher.notices.front(), "cmd").GetLong());
    for (const auto& notice : watcher.notices)
    {
        // Progress notices carry cmd 3. While the total is still zero there is nothing to compare
        // the received amount with.
        if (guidedValue(notice, "cmd").GetLong() == 3 && guidedValue(notice, "all").GetDouble() > 0)
        {
            EXPECT_LE(guidedValue(notice, "data").GetDouble(), guidedValue(notice, "all").GetDouble());
        }
    }

    // DoInstall takes a non-const pointer, hence the copy of the const description.
    WIPDesc installed = desc;
    EXPECT_EQ(1, FirmwareInstallService().DoInstall(name, &installed));
    EXPECT_EQ(200000u, TempDir::read(setup.projects() + "firmware_1.2.31/quor.hex").size());
}

TEST(GuidedPackageDownload, AFailedDownloadKeepsTheEarlierFileAndSaysSo)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    // A shorter timeout than the default 15 seconds, so the stalled transfers end soon.
    GuidedPackageSetup setup(&server, 2);
    struct Case
    {
        const char* path;
        bool temporary;
        long status;
    };
    // Each failure runs both ways. The stalled transfer still reports status 200, which shows that
    // the status alone does not make a download successful.
    const Case cases[] = {
        {"/pkgfiles/k7_firmware_1.2.99.zip", true, 404},
        {"/pkgfiles/k7_firmware_1.2.99.zip", false, 404},
        {"/stall", true, 200},
        {"/stall", false, 200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + (c.temporary ? " through a temp file" : " directly"));
        const wxString target = setup.cache() + "k7_firmware_1.2.99.zip";
        // All cases share one target, so each sets its own starting state. The direct case must
        // remove the file the case before it left, or the check for a missing target would fail.
        if (c.temporary)
            setup.settings.temp().write("webcache/fw/k7_firmware_1.2.99.zip", "the earlier package");
        else
            wxRemoveFile(target);
        URLDesc desc;
        desc.m_host = server.base() + c.path;
        DownloadProcess download(desc, target, c.temporary);
        GuidedDownloadWatcher watcher;
        download.m_observers.Add(&watcher);
        download.start(50);
        ASSERT_TRUE(runEventLoopUntil([&] { return watcher.ended(); }, 60000));
        const wxVariantHash end = watcher.end();
        EXPECT_EQ(c.status, guidedValue(end, "response_code").GetLong());
        EXPECT_FALSE(guidedValue(end, "successfull").GetBool());
        if (c.temporary)
        {
            // The earlier file may only be replaced by a complete download.
            EXPECT_EQ("the earlier package", TempDir::read(target));
        }
        else
        {
            // Written directly, the target itself would hold the partial data, so it has to be
            // gone after the failure.
            EXPECT_FALSE(wxFileName::FileExists(target));
        }
        EXPECT_FALSE(wxFileName::FileExists(target + ".tmp"));
    }
}
