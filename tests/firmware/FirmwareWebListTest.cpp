#include "firmware/config/web/FirmwareWebList.h"
#include "firmware/config/web/FirmwarePackageService.h"
#include "firmware/config/web/WIPDesc.h"

#include "tests/support/TempDir.h"
#include "tests/support/WebTestSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include <wx/filename.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

TEST(FirmwareWebList, PlainLines)
{
    const struct
    {
        const char* line;
        const char* pattern;
        bool valid;
        const char* name;
        int64_t size;
        const char* when; // "" for no date
    } cases[] = {
        {"k7_firmware_1.2.31.zip|123456|2014-01-06 12:30:05", "", true, "k7_firmware_1.2.31.zip", 123456,
         "2014-01-06 12:30:05"},
        {"k7_firmware_1.2.31.zip||2014-01-06 12:30:05", "", true, "k7_firmware_1.2.31.zip", 0,
         "2014-01-06 12:30:05"},
        {"a.zip| 42kB|2014-01-06  12:30:05|extra", "", true, "a.zip", 42, "2014-01-06 12:30:05"},
        {"a.zip|-7|2014-01-06", "", true, "a.zip", -7, ""},
        {"a.zip|99999999999|nonsense here", "", true, "a.zip", 2147483647, ""},
        {"a.zip|1|", "", true, "a.zip", 1, ""},
        {"k7_firmware_1.2.31.zip|123456", "", false, "", 0, ""},
        {"k7_firmware_1.2.31.zip|1|2014-01-06 12:30:05", "_firmware_", true, "k7_firmware_1.2.31.zip", 1,
         "2014-01-06 12:30:05"},
        {"k7_firmware_1.2.31.zip|1|2014-01-06 12:30:05", "^firmware", false, "k7_firmware_1.2.31.zip", 0, ""},
        {"k7_firmware_1.2.31.zip|1|2014-01-06 12:30:05", "(unclosed", false, "k7_firmware_1.2.31.zip", 0, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        FirmwareWebListItem item(c.pattern);
        EXPECT_EQ(c.valid, item.ParseDefaultFormat(c.line));
        EXPECT_EQ(c.name, item.m_filename);
        EXPECT_EQ(c.size, item.m_size);
        EXPECT_EQ(c.when, item.GetISODateTime());
    }
}

TEST(FirmwareWebList, ApacheRows)
{
    const wxString row =
        "<tr><td valign=\"top\"><img src=\"/icons/compressed.gif\" alt=\"[   ]\"></td><td><a "
        "href=\"k7_firmware_1.2.31.zip\">k7_firmware_1.2.31.zip</a></td><td align=\"right\">"
        "06-Jan-2014 12:30  </td><td align=\"right\">1.5K</td><td>&nbsp;</td></tr>";
    const wxString header = "<tr><th valign=\"top\"><img src=\"/icons/blank.gif\" alt=\"[ICO]\"></th><th><a "
                            "href=\"?C=N;O=D\">Name</a></th><th><a href=\"?C=M;O=A\">Last modified</a></th>"
                            "<th><a href=\"?C=S;O=A\">Size</a></th></tr>";
    FirmwareWebListItem item;
    ASSERT_TRUE(item.ParseApacheFormat(row));
    EXPECT_EQ("k7_firmware_1.2.31.zip", item.m_filename);
    EXPECT_EQ(1536, item.m_size);
    EXPECT_EQ("2014-01-06 12:30:00", item.GetISODateTime());

    FirmwareWebListItemObjArray items;
    EXPECT_FALSE(FirmwareWebHelper::ParseListApache(header + "\n" + row, items, "^zelta"));
    EXPECT_TRUE(FirmwareWebHelper::ParseListApache(header + "\n\n" + row + "\n", items, "_firmware_"));
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(1536, items[0].m_size);

    // A size beyond any file is unknown (0), never a wrapped number.
    wxString huge = row;
    huge.Replace(">1.5K<", ">2222222222222222222222222222222222222222221.5K<");
    ASSERT_TRUE(item.ParseApacheFormat(huge));
    EXPECT_EQ(0, item.m_size);
}

TEST(FirmwareWebList, ListingsAppendAndSkipOverlongLines)
{
    const wxString good = "k7_firmware_1.2.31.zip|123456|2014-01-06 12:30:05";
    const wxString overlong = "k7_firmware_1.2.32.zip|1|2014-01-06 12:30:05|" + wxString('x', 5000);
    FirmwareWebListItemObjArray items;
    EXPECT_FALSE(FirmwareWebHelper::ParseList("only|two\n" + overlong + "\n", items, ""));
    EXPECT_TRUE(FirmwareWebHelper::ParseList(
        good + "\r\n\n" + overlong + "\nreadme.txt|1|2014-01-01 00:00:00", items, "zip"));
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ("k7_firmware_1.2.31.zip", items[0].m_filename);
    EXPECT_EQ(123456, items[0].m_size);
    EXPECT_EQ("", items[0].GetISODateTime()) << "a carriage return stays with its line, in the time field";
    EXPECT_TRUE(FirmwareWebHelper::ParseList("nothing|to|add", items, "^zelta"))
        << "entries already held count for the result";
    EXPECT_EQ(1u, items.size());
}

TEST(FirmwareWebList, LocalFolders)
{
    TempDir temp;
    temp.write("k7_firmware_1.2.31.zip", std::string(300, 'z'));
    temp.write("notes.txt", "n");
    temp.write(".hidden.zip", "h");
    wxFileName::Mkdir(temp.file("sub.zip"));
    // A name of bytes that are no UTF-8 (a code point above U+10FFFF), as a foreign disk may hold: no
    // package, and no assertion of the window library while the folder is listed.
    const std::string foreign = std::string(temp.path().fn_str()) + "/k7_firmware_1.2.3.zip\xf4\x90\x80\x80";
    FILE* file = fopen(foreign.c_str(), "wb");
    ASSERT_TRUE(file);
    fclose(file);
    FirmwareWebListItemObjArray items;
    EXPECT_TRUE(FirmwareWebHelper::ParseDir(temp.path() + "/", items, "\\.zip$"));
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ("k7_firmware_1.2.31.zip", items[0].m_filename);
    EXPECT_EQ(300, items[0].m_size);
    EXPECT_TRUE(items[0].m_dateTime.IsValid());

    FirmwareWebListItemObjArray none;
    EXPECT_FALSE(FirmwareWebHelper::ParseDir(temp.file("missing/"), none, ""));
    EXPECT_TRUE(none.empty());
    // The temporary folder's removal walks it with the window library, which would assert on the name.
    EXPECT_EQ(unlink(foreign.c_str()), 0);
}

TEST(FirmwareWebList, OnlyBareNamesEndingInAPackageNameAreTaken)
{
    const wxString pattern = WIPDescHelper::GetDefaultDesc().m_filePattern;
    struct Case
    {
        const char* name;
        bool taken;
    };
    const Case cases[] = {
        {"k7_firmware_1.2.33.zip", true},         {"zelta_firmware_1.0.5.zip", true},
        {"old_k7_firmware_1.2.3.zip", true},      {"k7_firmware_10.2.3.zip", false},
        {"k7_firmware_1.2.zip", false},           {"k7_firmware_1.2.3.zip.bak", false},
        {"../../x/k7_firmware_1.2.3.zip", false}, {"x/k7_firmware_1.2.3.zip", false},
        {"x\\k7_firmware_1.2.3.zip", false},      {"", false},
    };
    for (const Case& c : cases)
    {
        FirmwareWebListItem item(pattern);
        item.m_filename = c.name;
        EXPECT_EQ(c.taken, item.CheckFilename()) << c.name;
    }
    FirmwareWebListItem any((wxString()));
    any.m_filename = "../escape.zip";
    EXPECT_FALSE(any.CheckFilename());
    any.m_filename = "readme.txt";
    EXPECT_TRUE(any.CheckFilename());
}

// The firmware package window's descriptor: what it takes from the settings, when it is complete enough
// to work with, the package names it accepts, and the states its checker gives a package in the package
// folder before and after its installer unpacked it.
namespace {

/// Folders and settings of one test: the web cache and projects folders in its temp folder, a service.
struct PackageFolders
{
    PackageFolders()
    {
        DirHelper::SetPath(DH_WEBCACHE, settings.temp().file("webcache"));
        DirHelper::SetPath(DH_PROJECTS, settings.temp().file("projects"));
        settings.setting("baseserver", "https://packages.example");
    }
    wxString package(const wxString& name) const { return settings.temp().file("webcache/fw/" + name); }
    wxString project(const wxString& name) const { return settings.temp().file("projects/" + name); }
    void writeProject(const wxString& name, const std::string& text) const
    {
        settings.temp().write("projects/" + name, text);
    }
    WebTestSettings settings;
};

/// A zip archive of `entries` in order: a name ending in "/" is a folder entry, the others hold their text.
void writeZip(const wxString& path, const std::vector<std::pair<wxString, std::string>>& entries)
{
    wxFFileOutputStream file(path);
    ASSERT_TRUE(file.IsOk());
    wxZipOutputStream zip(file);
    for (const auto& entry : entries)
        if (entry.first.EndsWith("/"))
            ASSERT_TRUE(zip.PutNextDirEntry(entry.first));
        else
        {
            ASSERT_TRUE(zip.PutNextEntry(entry.first));
            zip.Write(entry.second.data(), entry.second.size());
        }
    ASSERT_TRUE(zip.Close());
}

TEST(PackageDescriptor, TheFirmwarePackagesDescriptorComesFromTheSettings)
{
    PackageFolders folders;
    folders.settings.setting("handler", "list.php");
    folders.settings.setting("timeout_insec", "40");
    const WIPDesc desc = WIPDescHelper::GetDefaultDesc();
    EXPECT_EQ(desc.m_title, "Firmware package downloader and installer");
    EXPECT_EQ(desc.m_baseServer, "https://packages.example");
    EXPECT_EQ(desc.m_serviceHandler, "list.php");
    EXPECT_EQ(desc.m_timeoutInSec, 40);
    EXPECT_EQ(desc.m_fileType, "fw");
    ASSERT_EQ(desc.m_deviceTypes.size(), 1u);
    ASSERT_TRUE(desc.m_deviceTypes.find("k7") != desc.m_deviceTypes.end());
    EXPECT_EQ(desc.m_deviceTypes.find("k7")->second, "k7firmware");
    EXPECT_EQ(desc.m_filePattern, "(zelta|k7)_firmware_[0-9]{1}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.zip$");
    EXPECT_EQ(desc.m_filePattern.length(), 58u);
    EXPECT_EQ(desc.m_installLabel, "(Re)Install Firmware");
    ASSERT_EQ(desc.m_installLabels.size(), 2u);
    ASSERT_TRUE(desc.m_installLabels.find(0) != desc.m_installLabels.end());
    ASSERT_TRUE(desc.m_installLabels.find(1) != desc.m_installLabels.end());
    EXPECT_EQ(desc.m_installLabels.find(0)->second, "Install Firmware");
    EXPECT_EQ(desc.m_installLabels.find(1)->second, "Reinstall Firmware");
    EXPECT_EQ(desc.m_flags, WIPDesc::FLAG_DOWNLOAD) << "downloading only";
    EXPECT_EQ(desc.m_uploader, nullptr);
    EXPECT_NE(dynamic_cast<FirmwarePackChecker*>(desc.m_statusChecker), nullptr);
    EXPECT_NE(dynamic_cast<FirmwareInstallService*>(desc.m_installService), nullptr);
    EXPECT_EQ(FirmwarePackageService::GetListAddress(desc),
              "https://packages.example/list.php?command=list&type=k7firmware");

    // A copy works with the same objects.
    const WIPDesc copy = desc;
    EXPECT_EQ(copy.m_statusChecker, desc.m_statusChecker);
    EXPECT_EQ(copy.m_installService, desc.m_installService);
    EXPECT_EQ(copy.m_uploader, desc.m_uploader);

    // Missing keys take their defaults; a time-out that is no positive number too.
    WebTestSettings bare;
    bare.setting("timeout_insec", "0");
    const WIPDesc defaults = WIPDescHelper::GetDefaultDesc();
    EXPECT_TRUE(defaults.m_baseServer.empty());
    EXPECT_TRUE(defaults.m_serviceHandler.empty());
    EXPECT_EQ(defaults.m_timeoutInSec, 15);
    EXPECT_FALSE(defaults.IsOk(true)) << "no service to work with";
}

TEST(PackageDescriptor, IsOkNeedsAServerAPackageTypeADeviceAndTheFolderItCreates)
{
    struct Case
    {
        const char* what;
        const char* server;
        const char* fileType;
        bool device;
        bool ok;
        bool folder; ///< the package folder exists afterwards
    } cases[] = {
        {"complete", "https", "fw", true, true, true},
        {"a base URL of 4 characters", "http", "fw", true, false, true},
        {"no package type", "https://x", "", true, false, false},
        {"no device", "https://x", "fw", false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PackageFolders folders;
        WIPDesc desc("packages");
        desc.m_baseServer = c.server;
        desc.m_fileType = c.fileType;
        if (c.device)
            desc.m_deviceTypes["k7"] = "k7firmware";
        EXPECT_EQ(desc.IsOk(false), c.ok);
        EXPECT_EQ(desc.IsOk(true), c.ok) << "the argument changes nothing";
        EXPECT_EQ(wxFileName::DirExists(folders.settings.temp().file("webcache/fw")), c.folder);
    }
    // The package folder is made one level deep only: a package type of two levels is not OK.
    PackageFolders folders;
    WIPDesc desc = WIPDescHelper::GetDefaultDesc();
    desc.m_fileType = "fw/k7";
    EXPECT_FALSE(desc.IsOk(true));
    EXPECT_FALSE(wxFileName::DirExists(folders.settings.temp().file("webcache/fw")));
}

TEST(PackageDescriptor, ThePackagePatternIsFoundWithinABareNameThatEndsInIt)
{
    const wxString pattern = WIPDescHelper::GetDefaultDesc().m_filePattern;
    const std::pair<const char*, bool> cases[] = {
        {"k7_firmware_1.2.33.zip", true},    {"zelta_firmware_1.0.5.zip", true},
        {"old_k7_firmware_1.2.3.zip", true}, {"k7_firmware_10.2.3.zip", false},
        {"k7_firmware_1.2.zip", false},      {"k7_firmware_1.2.3.zip.bak", false},
        {"k7_firmware_1.2.3456.zip", false}, {"x/k7_firmware_1.2.3.zip", false},
    };
    for (const auto& c : cases)
    {
        FirmwareWebListItem item(pattern);
        item.m_filename = c.first;
        EXPECT_EQ(item.CheckFilename(), c.second) << c.first;
    }
}

TEST(PackageDescriptor, TheCheckerTellsEachStateAndTheInstallerUnpacksIntoTheProjectsFolder)
{
    PackageFolders folders;
    WIPDesc desc = WIPDescHelper::GetDefaultDesc();
    ASSERT_TRUE(desc.IsOk(true));
    ItemStatusCheckerBase& checker = *desc.m_statusChecker;
    PackageInstallServiceBase& installer = *desc.m_installService;

    writeZip(folders.package("k7_firmware_1.2.31.zip"), {{"firmware_1.2.31/", ""},
                                                         {"firmware_1.2.31/quor.hex", ":00000001FF\n"},
                                                         {"firmware_1.2.31/quor.h", "#define X 1\n"}});
    writeZip(folders.package("k7_firmware_1.2.32.zip"), {{"quor.hex", ":00000001FF\n"}});
    writeZip(folders.package("k7_firmware_1.2.33.zip"), {});
    folders.settings.temp().write("webcache/fw/k7_firmware_1.2.34.zip", "not an archive");
    wxFileName::Mkdir(folders.project("quor.hex"));

    struct Case
    {
        const char* name;
        const char* state;
        int code;
    } before[] = {
        {"k7_firmware_1.2.31.zip", "Not installed", 0},
        {"k7_firmware_1.2.32.zip", "Installed", 1}, // its first entry, a file, names a folder that is there
        {"k7_firmware_1.2.33.zip", "Zip archive error", -1},
        {"k7_firmware_1.2.34.zip", "Zip archive error", -1},
        {"k7_firmware_9.9.9.zip", "file not found", -1},
    };
    for (const Case& c : before)
    {
        SCOPED_TRACE(c.name);
        const wxString state = checker.GetStatus(c.name, &desc);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(checker.StatusChecker(state), c.code);
    }
    for (const char* other : {"installed", "file not found", "-error-", ""})
        EXPECT_EQ(checker.StatusChecker(other), -1) << other;

    // Installed twice: the package's files are written again, a file of the user's beside them stays.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        wxString why;
        EXPECT_EQ(installer.DoInstall("k7_firmware_1.2.31.zip", &desc, &why), 1) << why;
        EXPECT_EQ(TempDir::read(folders.project("firmware_1.2.31/quor.hex")), ":00000001FF\n");
        EXPECT_EQ(checker.GetStatus("k7_firmware_1.2.31.zip", &desc), "Installed");
        folders.writeProject("firmware_1.2.31/quor.hex", "changed");
        folders.writeProject("firmware_1.2.31/notes.txt", "mine");
    }
    EXPECT_EQ(TempDir::read(folders.project("firmware_1.2.31/notes.txt")), "mine");

    // Without a service the descriptor is not OK: nothing is looked at or written.
    WIPDesc unusable = desc;
    unusable.m_baseServer.clear();
    EXPECT_EQ(checker.GetStatus("k7_firmware_1.2.31.zip", &unusable), "-error-");
    EXPECT_EQ(installer.DoInstall("k7_firmware_1.2.31.zip", &unusable), -1);
    EXPECT_EQ(TempDir::read(folders.project("firmware_1.2.31/quor.hex")), "changed");
}

} // namespace
