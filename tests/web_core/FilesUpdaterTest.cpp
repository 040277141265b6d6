/*
 * Exercises the data file updater at two levels: the pure functions that parse an update list and
 * decide what to do with it, and whole runs of QDFilesUpdater against a local test server. For a
 * whole run, a fixture points the program and overlay folders into a temp folder, publishes a list
 * with digests, and starts a check. The check returns while the transfer is still going, so a test
 * must turn the event loop until the static running flag drops, and only then look at the results.
 * Those results are the texts a recording user interface collected and the files left on disk,
 * among them filesupdate.cfg, which holds the time stamp of the last list dealt with.
 */
#include "web/FilesUpdateList.h"
#include "web/HttpClient.h"
#include "web/QDFilesUpdater.h"

#include "common/DirHelper.h"
#include "common/FileHelper.h"
#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"
#include "config/QDPreferences.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebTestServer.h"
#include "tests/support/WebTestSettings.h"

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filename.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {
// Well formed but not the digest of the served content: the list line parses, and the mismatch
// shows only once the file has been downloaded.
const char* const MD5_OLD = "0123456789abcdef0123456789abcdef";

/// Records what the updater shows; answers its question as told.
struct RecordingUpdaterUi : public QDFilesUpdaterUi
{
    void Notify(const wxString& caption, const wxString& message, int flags, unsigned) override
    {
        notes.push_back(message);
    }
    void Message(const wxString&, const wxString& message) override { messages.push_back(message); }
    // The tick is handed back whatever the answer is, so a test can combine "no" with "don't ask
    // again".
    bool Ask(int count, bool& dontAskAgain) override
    {
        asked.push_back(count);
        dontAskAgain = tickDontAsk;
        return answerYes;
    }
    void BatchStarted() override { ++batches; }
    void SetMessage(const wxString& text) override { lines.push_back(text); }
    void UpdateValue(double file, double) override
    {
        // Zero is left out, so progress > 0 means that part of a file has arrived; tests wait for
        // this to catch a transfer midway.
        if (file > 0)
            ++progress;
    }
    void ShowProgress() override {}
    void BatchEnded() override { ++ended; }
    // Compares beginnings only, since a note may go on with details after the fixed text.
    bool said(const wxString& start) const
    {
        for (const wxString& note : notes)
            if (note.StartsWith(start))
                return true;
        return false;
    }
    std::vector<wxString> notes, messages, lines;
    std::vector<int> asked;
    bool answerYes = true;
    bool tickDontAsk = false;
    int batches = 0, ended = 0, progress = 0;
};

// Hashes through a file because the helper takes a path. The probe has no .ini ending, so a search
// for written *.ini files passes it by.
std::string md5Of(const TempDir& temp, const std::string& bytes)
{
    const wxString path = temp.write("md5-probe", bytes);
    return std::string(FileHelper::GetMD5File(path).utf8_str());
}

/// A service with a list and its files, a program folder and an overlay in temp folders.
struct UpdaterWorld
{
    // Policy 2 downloads without asking, and tries is how often one file is attempted before the
    // batch gives up. Both are stored before an updater exists.
    explicit UpdaterWorld(long policy = 2, long tries = 3) : settings(server.caFile())
    {
        DirHelper::SetPath(DH_PROGRAM, settings.temp().file("program"));
        DirHelper::SetPath(DH_DATA_OVERLAY, settings.temp().file("overlay"));
        // Together with "inihandler" this names the list, files/list.txt on the server, which is
        // the place publish() writes it to. A test that changes either setting afterwards makes
        // the updater look elsewhere.
        settings.setting("baseserver", server.secureBase() + "/files");
        settings.setting("inihandler", "list.txt");
        QDPreferences::SetValue("/general/qdfilesupdate", policy);
        QDPreferences::SetValue("/general/files_update_downloading_try_count", tries);
        QDPreferences::SetValue("/general/files_update_downloading_timeout", 5L);
    }
    /// The list with the files in order; each a path and its content on the server ("" none).
    /// `base` replaces the service's own download base in the list's first line.
    void publish(const std::vector<std::pair<std::string, std::string>>& files,
                 const std::string& time = "T1", const char* wrongDigestFor = nullptr,
                 const std::string& base = "")
    {
        // The first line is base, "|" and time stamp, so the defaults give "<secure
        // base>/files/|T1".
        std::string list =
            (base.empty() ? server.secureBase().ToStdString() + "/files/" : base) + "|" + time + "\r\n";
        for (const auto& file : files)
        {
            // The digest is that of the real content, except for the one file named in
            // wrongDigestFor, whose download can then never match.
            const std::string digest = wrongDigestFor && file.first == wrongDigestFor
                                           ? std::string(MD5_OLD)
                                           : md5Of(settings.temp(), file.second);
            list += digest + " " + file.first + "\r\n";
            // A path containing "missing" is still listed with a proper digest but not put on the
            // server, so asking for it gives a 404.
            if (!file.second.empty() && file.first.find("missing") == std::string::npos)
                server.writeWorkFile("files/" + file.first, file.second);
        }
        server.writeWorkFile("files/list.txt", list);
    }
    // Nothing is put between folder and path, so the folder has to come with its closing
    // separator; overlay("") is the folder itself.
    wxString overlay(const wxString& path) const { return DirHelper::GetPath(DH_DATA_OVERLAY, true) + path; }
    // Check() only starts the work, and its events need a running loop. The flag is shared by all
    // updaters, so one run must be over before the next begins.
    bool run(QDFilesUpdater& updater, bool forced)
    {
        updater.Check(forced);
        return runEventLoopUntil([] { return !QDFilesUpdater::m_isRunning; }, 60000);
    }

    // Must stay above settings: members are built in the order of declaration, and settings is
    // given the server's CA file.
    WebTestServer server;
    WebTestSettings settings;
    RecordingUpdaterUi ui;
};
} // namespace

TEST(FilesUpdateList, LinesAreTakenOnlyAsSafeDataFilePaths)
{
    // Mixed case on purpose: the parsed digest is expected in lower case throughout.
    const std::string d = "0123456789ABCDEF0123456789abcdef";
    FilesUpdateList list;
    ASSERT_TRUE(FilesUpdate::Parse("https://svc.example/data/|2024-05-01 10:00 \r\n" + d +
                                       " ini/k7 base.ini\r\n" + d + "|../etc/passwd\n" + d + " /abs.ini\n" +
                                       d + " C:\\x.ini\n" + d + " a\\..\\b.ini\n" + d + " tools/run.exe\n" +
                                       d + " lib/x.so.1\n" + "xyz" + " short.ini\n" + d + " \n\n" + d + " " +
                                       std::string(5000, 'l') + "\n" + d + " ini/k7 base.ini\n" +
                                       d.substr(0, 31) + "g ok.ini\n" + d + " sub\\win.ini\n",
                                   list));
    // The closing slash of the base and the blank after the time are dropped.
    EXPECT_EQ("https://svc.example/data", list.base);
    EXPECT_EQ("2024-05-01 10:00", list.time);
    ASSERT_EQ(2u, list.files.size());
    EXPECT_EQ("ini/k7 base.ini", list.files[0].path);
    EXPECT_EQ("0123456789abcdef0123456789abcdef", list.files[0].md5);
    EXPECT_EQ("sub\\win.ini", list.files[1].path);
    // Ten fits the lines with a bad digest or path: two climbing out, two absolute, two program
    // files, a short digest, an empty path, an overlong one, and a digest of 32 characters ending
    // in "g". The blank line and the repeated path then count in neither list.
    EXPECT_EQ(10u, list.skipped.size());
    // The blank is escaped but the slash stays, as it separates folders in the address.
    EXPECT_EQ("https://svc.example/data/ini/k7%20base.ini",
              FilesUpdate::DownloadAddress(list.base, list.files[0].path));
    EXPECT_EQ("/root/sub" + DirHelper::Separ() + "win.ini", FilesUpdate::LocalPath("/root/", "sub\\win.ini"));

    // No "|": the whole line is the base and there is no time stamp; no web address: no list.
    ASSERT_TRUE(FilesUpdate::Parse("http://svc.example/\n", list));
    EXPECT_EQ("http://svc.example", list.base);
    // The same list object is parsed into again, so the time stamp of the first text must not
    // linger.
    EXPECT_EQ("", list.time);
    EXPECT_FALSE(FilesUpdate::Parse("file:///etc|1\n", list));
    EXPECT_FALSE(FilesUpdate::Parse("", list));
}

// Pins the combined result of EffectivePolicy and Decide. Stored 0 does nothing, 1 asks, 2
// downloads; unknown values such as 7 and -1 act like 0. Forcing turns "nothing" into a question
// but leaves 2 downloading: stored 7 with 3 changed files gives nothing on an automatic check and
// a question on a forced one. Without changes, a forced check reports that, while an automatic one
// just records the list, even under policy 0.
TEST(FilesUpdateList, DecisionsByPolicyForcedAndChanges)
{
    struct Case
    {
        long stored;
        bool forced;
        size_t changed;
        FilesUpdate::Decision decision;
    };
    const Case cases[] = {
        {0, false, 3, FilesUpdate::DECIDE_NOTHING},      {0, true, 3, FilesUpdate::DECIDE_ASK},
        {1, false, 3, FilesUpdate::DECIDE_ASK},          {1, true, 3, FilesUpdate::DECIDE_ASK},
        {2, false, 3, FilesUpdate::DECIDE_DOWNLOAD},     {2, true, 3, FilesUpdate::DECIDE_DOWNLOAD},
        {7, false, 3, FilesUpdate::DECIDE_NOTHING},      {7, true, 3, FilesUpdate::DECIDE_ASK},
        {-1, false, 3, FilesUpdate::DECIDE_NOTHING},     {2, false, 0, FilesUpdate::DECIDE_RECORD_QUIETLY},
        {1, true, 0, FilesUpdate::DECIDE_NOTHING_FOUND}, {0, false, 0, FilesUpdate::DECIDE_RECORD_QUIETLY},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.decision,
                  FilesUpdate::Decide(FilesUpdate::EffectivePolicy(c.stored, c.forced), c.forced, c.changed))
            << c.stored << " " << c.forced << " " << c.changed;
}

TEST(FilesUpdater, AutomaticPolicyReplacesChangedFilesAndRecordsTheList)
{
    UpdaterWorld world(2);
    // This copy lies in the program folder only and already has the listed digest, so no overlay
    // copy may appear for it.
    world.settings.temp().write("program/same.ini", "same");
    world.settings.temp().write("overlay/a.ini", "old a");
    world.publish({{"a.ini", "new a"}, {"fw/deep/b.ini", "new b"}, {"same.ini", "same"}});
    QDFilesUpdater updater(&world.ui);
    ASSERT_TRUE(world.run(updater, false));
    EXPECT_TRUE(world.ui.said("All files have been downloaded")) << world.ui.notes.back();
    EXPECT_EQ("new a", TempDir::read(world.overlay("a.ini")));
    // The replaced overlay file is kept beside the new one as .bak.
    EXPECT_EQ("old a", TempDir::read(world.overlay("a.ini.bak")));
    EXPECT_EQ("new b", TempDir::read(world.overlay("fw/deep/b.ini")));
    EXPECT_FALSE(wxFileName::FileExists(world.overlay("same.ini")));
    EXPECT_EQ(world.overlay("a.ini"), DirHelper::FindDataFile("a.ini"));
    EXPECT_EQ("T1\n", TempDir::read(DirHelper::GetPath(DH_CONFIG, true) + "filesupdate.cfg"));
    EXPECT_EQ(1, world.ui.batches);
    EXPECT_EQ(1, world.ui.ended);

    // The same list again on an automatic check: nothing to do, no digest computed.
    QDFilesUpdater again(&world.ui);
    ASSERT_TRUE(world.run(again, false));
    EXPECT_EQ("Nothing to download", world.ui.notes.back());
    // A forced check compares and finds nothing.
    ASSERT_TRUE(world.run(again, true));
    EXPECT_EQ("No new/modified files found", world.ui.notes.back());
}

// The failing file stands second of three: the first shows that finished files stay, the third
// that the batch stops instead of going on.
TEST(FilesUpdater, AFileThatNeverArrivesEndsTheBatchWithOldCopiesIntact)
{
    struct Case
    {
        const char* name;
        const char* failing;
        bool wrongDigest;
    };
    const Case cases[] = {{"404", "missing.ini", false}, {"wrong MD5", "bad.ini", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UpdaterWorld world(2, 3);
        world.settings.temp().write(std::string("overlay/") + c.failing, "old copy");
        world.publish({{"first.ini", "first"}, {c.failing, "served"}, {"third.ini", "third"}}, "T2",
                      c.wrongDigest ? c.failing : nullptr);
        QDFilesUpdater updater(&world.ui);
        ASSERT_TRUE(world.run(updater, false));
        ASSERT_FALSE(world.ui.notes.empty());
        EXPECT_TRUE(world.ui.notes.back().Contains("Downloaded 1 files from 3")) << world.ui.notes.back();
        EXPECT_EQ("first", TempDir::read(world.overlay("first.ini")));
        EXPECT_EQ("old copy", TempDir::read(world.overlay(c.failing)));
        EXPECT_FALSE(wxFileName::FileExists(world.overlay("third.ini")));
        // Without the T2 stamp, the unfinished list does not count as dealt with.
        EXPECT_FALSE(wxFileName::FileExists(DirHelper::GetPath(DH_CONFIG, true) + "filesupdate.cfg"));
        size_t attempts = 0;
        // Adds one for each announcement of the failing file; the total must equal the three tries
        // given to the world.
        for (const wxString& line : world.ui.lines)
            attempts += line == wxString("Downloading: ") + c.failing;
        EXPECT_EQ(3u, attempts);
    }
}

TEST(FilesUpdater, StopCancelsTheTransferAndForgetsTheList)
{
    UpdaterWorld world(2);
    world.settings.temp().write("overlay/long.slow", "old long");
    world.publish({{"long.slow", std::string(400, 's')}, {"next.ini", "next"}});
    // An earlier stamp is laid down first, so its absence at the end proves that stopping removed
    // it, not merely that no new one was written.
    world.settings.temp().write("config/filesupdate.cfg", "T0\n");
    QDFilesUpdater updater(&world.ui);
    updater.Check(false);
    // Abort() has to meet a live transfer, so wait until the first part of the file has been
    // reported.
    ASSERT_TRUE(runEventLoopUntil([&] { return world.ui.progress > 0; }, 30000));
    updater.Abort();
    // Checked before the loop turns again: the flag must drop within Abort() itself.
    EXPECT_FALSE(QDFilesUpdater::m_isRunning);
    // Gives late events of the cancelled transfer time to arrive; they must neither report success
    // nor start next.ini.
    runEventLoopFor(300);
    EXPECT_EQ("Download aborted", world.ui.notes.back());
    EXPECT_FALSE(world.ui.said("All files have been downloaded"));
    EXPECT_EQ("old long", TempDir::read(world.overlay("long.slow")));
    EXPECT_FALSE(wxFileName::FileExists(world.overlay("next.ini")));
    EXPECT_FALSE(wxFileName::FileExists(DirHelper::GetPath(DH_CONFIG, true) + "filesupdate.cfg"));
}

TEST(FilesUpdater, QuestionsSilenceAndUnansweredLists)
{
    {
        SCOPED_TRACE("declined for good");
        UpdaterWorld world(1);
        world.publish({{"a.ini", "a"}}, "T5");
        world.ui.answerYes = false;
        world.ui.tickDontAsk = true;
        QDFilesUpdater updater(&world.ui);
        ASSERT_TRUE(world.run(updater, false));
        // One element of value 1: asked a single time, about one file.
        EXPECT_EQ(std::vector<int>{1}, world.ui.asked);
        EXPECT_FALSE(wxFileName::FileExists(world.overlay("a.ini")));
        // The stamp is recorded although nothing was downloaded, which settles this list for later
        // automatic checks.
        EXPECT_EQ("T5\n", TempDir::read(DirHelper::GetPath(DH_CONFIG, true) + "filesupdate.cfg"));
    }
    {
        SCOPED_TRACE("never");
        UpdaterWorld world(0);
        world.publish({{"a.ini", "a"}});
        QDFilesUpdater updater(&world.ui);
        // Called without the event loop: under this policy an automatic check must end before
        // anything is started.
        updater.Check(false);
        EXPECT_FALSE(QDFilesUpdater::m_isRunning);
        EXPECT_TRUE(world.ui.notes.empty());
    }
    {
        SCOPED_TRACE("no answer");
        UpdaterWorld world(2);
        world.settings.setting("baseserver", world.server.secureBase() + "/silent");
        QDFilesUpdater updater(&world.ui);
        // Shortened before Check() so that the silent address is given up after 0.3 seconds.
        updater.m_listTimeoutMs = 300;
        ASSERT_TRUE(world.run(updater, false));
        EXPECT_EQ("No answer from the server\nPlease try later", world.ui.notes.back());
    }
    {
        SCOPED_TRACE("list fails");
        UpdaterWorld world(2);
        world.settings.setting("inihandler", "nolist.txt");
        QDFilesUpdater updater(&world.ui);
        ASSERT_TRUE(world.run(updater, true));
        EXPECT_TRUE(world.ui.notes.back().StartsWith("Downloading the file list from the server is failed.\n("
                                                     "ErrorCode: 404"))
            << world.ui.notes.back();
    }
}

TEST(FilesUpdater, AListNamingAnotherServerOrAPlaceOutsideItsFolderWritesNothing)
{
    struct Case
    {
        const char* name;
        std::string file;
        /// The list's download base; empty for the service's own.
        std::string base;
        const char* note;
    };
    // "<plain>" is replaced in the loop, as the server's http address is known only at run time.
    // The climbing path is dropped while parsing, which leaves an empty list and the "nothing
    // found" note; the linked folder has a harmless looking path and fails only when the file is
    // to be stored.
    const Case cases[] = {
        {"another host", "a.ini", "https://files.example/files/", "The file list names another server"},
        {"the same host over http", "a.ini", "<plain>", "The file list names another server"},
        {"a path climbing out", "../escape.ini", "", "No new/modified files found"},
        {"a folder linking out", "linked/x.ini", "", "Error occured."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UpdaterWorld world(2, 3);
        const wxString outside = world.settings.temp().file("outside");
        wxFileName::Mkdir(outside);
        // The overlay folder must exist before the link can be created in it.
        wxFileName::Mkdir(world.overlay(""), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        ASSERT_EQ(0, symlink(outside.fn_str(), world.overlay("linked").fn_str()));
        const std::string base = c.base == "<plain>" ? world.server.base().ToStdString() + "/files/" : c.base;
        world.publish({{c.file, "served"}}, "T3", nullptr, base);
        QDFilesUpdater updater(&world.ui);
        // Forced under policy 2 still downloads without a question, so a refusal here comes from
        // the list and not from an answer.
        ASSERT_TRUE(world.run(updater, true));
        ASSERT_FALSE(world.ui.notes.empty());
        EXPECT_TRUE(world.ui.notes.back().StartsWith(c.note)) << world.ui.notes.back();
        wxArrayString written;
        // The search goes down from the temp root, so it covers the link's target as well. Copies
        // in the server's own work folder were put there by publish() and are allowed.
        wxDir::GetAllFiles(world.settings.temp().path(), &written, "*.ini", wxDIR_FILES | wxDIR_DIRS);
        for (const wxString& path : written)
            EXPECT_TRUE(path.StartsWith(world.server.workFile(""))) << path << " was written";
        // Where "../escape.ini" would land when joined to the overlay folder, which lies directly
        // in the temp folder.
        EXPECT_FALSE(wxFileName::FileExists(world.settings.temp().file("escape.ini")));
        EXPECT_FALSE(wxFileName::FileExists(DirHelper::GetPath(DH_CONFIG, true) + "filesupdate.cfg"));
    }
}

TEST(FilesUpdater, AnUpdateServerOverPlainHttpIsRefusedWithTheSettingToChange)
{
    struct Case
    {
        const char* group;
        const char* key;
        const char* named;
    };
    const Case cases[] = {{"/webservice", "baseserver", "\"baseserver\" in the \"webservice\" group"},
                          {"/updates", "updateserver", "\"updateserver\" in the \"updates\" group"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        UpdaterWorld world(2);
        world.publish({{"a.ini", "a"}});
        const wxString address = world.server.base() + "/files";
        // In the second case "baseserver" keeps its https address, so the refusal must come from
        // "updateserver".
        ConfigHelper2::getConfig(0)->saveValue(c.group, c.key, address);
        QDFilesUpdater updater(&world.ui);
        ASSERT_TRUE(world.run(updater, true));
        ASSERT_EQ(1u, world.ui.messages.size());
        const wxString& box = world.ui.messages[0];
        for (const wxString& part : {wxString("https only"), wxString(c.named), address})
            EXPECT_TRUE(box.Contains(part)) << part << " in " << box;
        EXPECT_FALSE(wxFileName::FileExists(world.overlay("a.ini")));
        HttpClient reader;
        URLDesc log;
        log.m_host = world.server.base() + "/_log";
        // The server's request log shows that the refusal came before the list was requested.
        EXPECT_EQ(std::string::npos, reader.get(log).body.find("list.txt")) << "the server was never asked";
    }
}

TEST(FilesUpdater, AFileBeingFetchedWhenTheUpdaterGoesStaysInPlace)
{
    UpdaterWorld world(2);
    world.settings.temp().write("overlay/long.slow", "old long");
    world.publish({{"long.slow", std::string(400, 's')}});
    {
        // Lives in an inner scope so that it is destroyed in the middle of the transfer, and
        // before world, whose ui it points to.
        QDFilesUpdater updater(&world.ui);
        updater.Check(false);
        ASSERT_TRUE(runEventLoopUntil([&] { return world.ui.progress > 0; }, 30000));
        // The program closes while the file is on its way.
    }
    EXPECT_EQ("old long", TempDir::read(world.overlay("long.slow")));
    // No backup either: the old file must not be moved aside before its replacement is complete.
    EXPECT_FALSE(wxFileName::FileExists(world.overlay("long.slow.bak")));
}
