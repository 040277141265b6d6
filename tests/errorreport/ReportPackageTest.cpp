#include "errorreport/ErrorReportDesc.h"
#include "errorreport/ErrorReportManager.h"
#include "errorreport/ReportAnswers.h"
#include "errorreport/ReportJobs.h"
#include "errorreport/ReportPackager.h"

#include "common/DirHelper.h"
#include "config/FileListHistory.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebTestServer.h"
#include "tests/support/WebTestSettings.h"
#include "tests/support/ZipListing.h"

#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/sstream.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace {
using ziplisting::membersOf;
using ziplisting::memberText;
using ziplisting::quoted;
using ziplisting::run;

/// Runs a zip job to its end on this thread; the package path.
wxString makePackage(const ReportPackageInput& input, const wxDateTime& now)
{
    const wxString path = ReportPackager::NewPackagePath(ReportPackager::GetErrorDir(), now);
    wxZipArchiveCreator job(path, ReportPackager::Members(input));
    while (job.process())
    {
    }
    return path;
}

/// Folders of a report: work folder with its reports folder, configuration folder with its settings.
struct ReportFolders
{
    DirHelper::Scope dirs;
    WebTestSettings web;
    TempDir work;
    explicit ReportFolders(const wxString& ca = wxString(), long timeout = 15) : web(ca, timeout)
    {
        DirHelper::SetPath(DH_CONFIG, web.temp().file("config"));
        DirHelper::SetPath(DH_WORKDIR_BASE, work.path());
        wxFileName::Mkdir(ReportPackager::GetErrorDir(), 0700, wxPATH_MKDIR_FULL);
        web.writeConfigFile("password.txt", "0A1B2C3D\n");
        web.writeConfigFile("gauges.ini", "[g]\nx=1\n");
        wxFileName::Mkdir(web.temp().file("config/sub"));
        web.writeConfigFile("sub/.hidden", "h");
        ConfigHelper2::getConfig(0)->saveValue("/", "username", "tuner");
        ConfigHelper2::getConfig(0)->save();
        FileListHistoryHelper::Clear();
        work.write("filelog-1700000000.log", "program log 1");
        work.write("filelog-1700000100.log", "program log 2");
        work.write("resourcelog-1700000000.log", "resources");
        FileListHistoryHelper::AddMgr("filelog",
                                      FileListHistoryManager(work.path() + "/", "filelog-", "log", 5));
        FileListHistoryHelper::AddMgr("rslog",
                                      FileListHistoryManager(work.path() + "/", "resourcelog-", "log", 5));
    }
    ~ReportFolders() { FileListHistoryHelper::Clear(); }
};

wxDateTime at(int h, int m, int s)
{
    return wxDateTime(7, wxDateTime::Mar, 2014, h, m, s);
}
} // namespace

TEST(ReportPackage, MembersFollowTheirConditions)
{
    ReportFolders f;
    const wxString log = f.work.write("ecu.mlg", "ecu log bytes");
    const wxString other = f.work.write("notes.txt", "other file");
    const struct
    {
        int mode;
        bool attach;
        const char* message;
        std::multiset<std::string> expected;
    } cases[] = {
        {0,
         true,
         "engine stalls at idle after warm-up",
         {"filelog-1700000000.log", "filelog-1700000100.log", "resourcelog-1700000000.log", "ecu.mlg",
          "1234-A.quorcfg", "other/notes.txt", "systeminfo.ini", "msg.txt", "configdir.md5", "v7azu.cfg"}},
        {0,
         false,
         "engine stalls at idle after warm-up",
         {"filelog-1700000000.log", "filelog-1700000100.log", "resourcelog-1700000000.log", "other/notes.txt",
          "systeminfo.ini", "msg.txt", "configdir.md5", "v7azu.cfg"}},
        {1,
         false,
         "",
         {"filelog-1700000000.log", "filelog-1700000100.log", "resourcelog-1700000000.log", "other/notes.txt",
          "systeminfo.ini", "v7azu.cfg"}},
    };
    int second = 0;
    for (const auto& c : cases)
    {
        ReportPackageInput input;
        input.mode = c.mode;
        input.attachLogConfig = c.attach;
        input.message = c.message;
        input.quorLog = log;
        input.quorCfgName = "1234-A.quorcfg";
        input.quorCfgData = "[config]\n";
        input.otherFiles.Add(other);
        input.otherFiles.Add(f.work.file("deleted-after-choosing.txt"));
        if (c.mode == 0)
            input.configChecksum = ReportPackager::ConfigChecksum(DirHelper::GetPath(DH_CONFIG, false));
        const wxString zip = makePackage(input, at(18, 5, second++));
        EXPECT_EQ(membersOf(zip), c.expected) << "mode " << c.mode << " attach " << c.attach;
        if (c.attach)
        {
            EXPECT_EQ(memberText(zip, "1234-A.quorcfg"), "[config]\n");
        }
    }
}

TEST(ReportPackage, NamesCarryTheTimeAndASecondInTheSameSecondIsNotListed)
{
    ReportFolders f;
    ReportPackageInput input;
    const wxString first = makePackage(input, at(18, 5, 9));
    const wxString second = makePackage(input, at(18, 5, 9));
    EXPECT_EQ(wxFileName(first).GetFullName(), "Report-2014.03.07-18.05.09.zip");
    EXPECT_EQ(wxFileName(second).GetFullName(), "Report-2014.03.07-18.05.09-0.zip");
    const wxString third = makePackage(input, at(18, 6, 0));
    const wxArrayString listed = ReportPackager::EarlierPackages(ReportPackager::GetErrorDir());
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], third);
    EXPECT_EQ(listed[1], first);
    EXPECT_TRUE(ReportPackager::IsPackageName("ErrorReport-2013.01.02-03.04.05.zip"));
    EXPECT_FALSE(ReportPackager::IsPackageName("report-2013.01.02-03.04.05.zip"));
}

TEST(ReportPackage, SystemInformationHoldsTheReportFields)
{
    ReportFolders f;
    ReportPackager::SetSystemInfoProvider([](wxConfigBase& info) {
        info.SetPath("/");
        info.Write("Created", "2014-03-07 18:05:09");
        info.Write("CreatedRaw", 1394215509L);
        info.Write("/QuorDesk/Version", "1.2.3");
        info.Write("/System/OsName", "Linux");
    });
    const struct
    {
        int mode;
        int type;
        bool secret;
        const char* reportType;
        const char* secretText;
    } cases[] = {{1, 2, true, "sharing", "0"},
                 {0, 1, true, "firmware", "1"},
                 {0, 2, false, "quordesk", "0"},
                 {0, 0, false, "uncateg", "0"}};
    for (const auto& c : cases)
    {
        ReportPackageInput input;
        input.mode = c.mode;
        input.reportType = c.type;
        input.secret = c.secret;
        input.userName = "tuner";
        input.wikiPage = "http://wiki/page";
        wxStringInputStream text(ReportPackager::SystemInfoText(input));
        wxFileConfig read(text);
        EXPECT_EQ(read.Read("/reporttype", ""), c.reportType);
        EXPECT_EQ(read.Read("/secret", ""), c.secretText);
        EXPECT_EQ(read.Read("/username", ""), "tuner");
        EXPECT_EQ(read.Read("/wikipage", ""), "http://wiki/page");
        EXPECT_EQ(read.Read("/Created", ""), "2014-03-07 18:05:09");
        EXPECT_EQ(read.Read("/CreatedRaw", ""), "1394215509");
        EXPECT_EQ(read.Read("/QuorDesk/Version", ""), "1.2.3");
        EXPECT_EQ(read.Read("/System/OsName", ""), "Linux");
    }
    ReportPackager::SetSystemInfoProvider(nullptr);
}

TEST(ReportPackage, ConfigurationChecksumsMatchMd5sumAndLeaveThePasswordsOut)
{
    ReportFolders f;
    const wxString folder = DirHelper::GetPath(DH_CONFIG, false);
    size_t calls = 0, lastCount = 0;
    const wxString text = ReportPackager::ConfigChecksum(folder, [&](size_t done, size_t count) {
        ++calls;
        EXPECT_EQ(done, calls);
        lastCount = count;
    });
    EXPECT_EQ(text.Find("password.txt"), wxNOT_FOUND);
    size_t lines = 0;
    wxString rest = text;
    while (!rest.empty())
    {
        const wxString line = rest.BeforeFirst('\n');
        rest = rest.AfterFirst('\n');
        const wxString path = line.BeforeFirst('\t');
        const std::string sum = run("md5sum " + quoted(path));
        EXPECT_EQ(std::string(line.AfterFirst('\t').utf8_str()), sum.substr(0, 32)) << path.utf8_str();
        ++lines;
    }
    EXPECT_EQ(lines, 3u); // gauges.ini, sub/.hidden, v7azu.cfg
    EXPECT_EQ(calls, lines);
    EXPECT_EQ(lastCount, lines);
    EXPECT_TRUE(ReportPackager::ConfigChecksum(f.work.file("no-such-folder")).empty());
}

TEST(ReportPackage, HistoriesNobodyRegisteredAddNothing)
{
    ReportFolders f;
    FileListHistoryHelper::Clear();
    wxZipDataEntryBasePtrArray members = ReportPackager::Members(ReportPackageInput());
    std::set<std::string> names;
    for (wxZipDataEntryBase* member : members)
    {
        names.insert(std::string(member->GetEntryPath().utf8_str()));
        delete member;
    }
    EXPECT_EQ(names, (std::set<std::string>{"systeminfo.ini", "v7azu.cfg"}));
}

// Names the system decodes to a code beyond U+10FFFF (F4 90 80 80) open no file again: the configuration's
// checksums and the earlier packages pass over them, where listing a folder that held one raised an
// assertion.
TEST(ReportPackage, ListingsPassOverNamesThatDecodeToNoCharacter)
{
    TempDir dir;
    dir.write("config/a.cfg", "a");
    dir.writeNamedBytes("config/b\xF4\x90\x80\x80.cfg", "b");
    dir.writeNamedBytes("config/sub\xF4\x90\x80\x80/c.cfg", "c");
    dir.write("reports/Report-2014.03.07-18.05.09.zip", "x");
    dir.writeNamedBytes("reports/Report-2014.03.07-18.05.1\xF4\x90\x80\x80.zip", "x");
    struct Case
    {
        const char* listing;
        std::function<wxString()> list;
        wxString expected;
    };
    const std::vector<Case> cases = {
        {"configuration checksums",
         [&] { return ReportPackager::ConfigChecksum(dir.file("config")).BeforeFirst('\t'); },
         dir.file("config/a.cfg")},
        {"earlier packages",
         [&] {
             wxString all;
             for (const wxString& path : ReportPackager::EarlierPackages(dir.file("reports")))
                 all << wxFileName(path).GetFullName() << '|';
             return all;
         },
         "Report-2014.03.07-18.05.09.zip|"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.listing);
        EXPECT_EQ(c.list(), c.expected);
    }
}
