// The firmware package window against the local package service: both list formats, downloads with and
// without installing, drops, a service that never answers, and closing while work runs.
#include "firmware/ui/FwWebToolHelper.h"

#include "canvas/BitmapCanvasSystemSettings.h"
#include "common/DirHelper.h"
#include "common/ProcessBase.h"
#include "common/ZipJobs.h"
#include "config/QDPreferences.h"
#include "tests/firmware_ui/FirmwareUiTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WebTestServer.h"
#include "tests/support/WebTestSettings.h"
#include "web/HttpUploader.h"
#include "web/WebHelper.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/listctrl.h>

#include <memory>
#include <vector>

namespace {
using Entries = std::vector<std::pair<wxString, std::string>>;

// Packs pairs of archive path and UTF-8 content. The writer works on a file path, so the archive
// is made in a temporary folder and read back as bytes; the folder goes away with the function.
std::string zipBytes(const Entries& entries)
{
    TempDir temp;
    {
        ZipArchiveWriter writer(temp.file("p.zip"));
        for (const auto& entry : entries)
        {
            wxZipDataEntryString source(wxString::FromUTF8(entry.second), entry.first);
            EXPECT_TRUE(writer.AddEntry(source, 4096, nullptr));
        }
        // Close writes the zip's directory at the end of the file, so the bytes are complete only
        // after it. The block also ends the writer before the file is read.
        EXPECT_TRUE(writer.Close());
    }
    return TempDir::read(temp.file("p.zip"));
}

// Builds a package with a single image: version "1.2.9" gives "firmware_1.2.9/quor.hex".
// Installing unpacks that path below the projects folder, which is where the tests look for it.
// `imageBytes` is the size before packing.
std::string package(const char* version, size_t imageBytes = 2000)
{
    return zipBytes({{wxString("firmware_") + version + "/quor.hex", std::string(imageBytes, 'h')}});
}

// Loading the list, transferring and installing are separate states, and a download with
// auto-install passes from one to the next. Waiting for a single one could end the wait in the
// middle of the run.
bool idle(WebInterfacePanel* panel)
{
    return !panel->isLoading() && !panel->isTransferring() && !panel->isInstalling();
}

/// Web cache and projects folders of the test, the service's settings, and the prompter that records.
struct PackageSetup
{
    // The settings member is built first and supplies the temporary folder that the paths here
    // point into. The top frame is registered with the application because the window is later
    // opened without a parent and takes this one.
    explicit PackageSetup(const WebTestServer& server, long timeoutSeconds = 15)
        : settings(server.caFile(), timeoutSeconds)
    {
        DirHelper::SetPath(DH_WEBCACHE, settings.temp().file("webcache"));
        DirHelper::SetPath(DH_PROJECTS, settings.temp().file("projects"));
        wxFileName::Mkdir(settings.temp().file("projects"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        // The preference is stored outside the window, so it is reset here; a test that wants
        // auto-install sets it after this constructor and before it opens a window.
        QDPreferences::SetValue(WebInterfacePanel::AUTO_INSTALL_KEY, false);
        BitmapCanvasSystemSettings::Init(-1);
        top = std::make_unique<wxFrame>(nullptr, wxID_ANY, "top");
        wxTheApp->SetTopWindow(top.get());
    }
    // Runs before the members are destroyed, so the application doesn't keep a pointer to the
    // frame that `top` is about to delete.
    ~PackageSetup() { wxTheApp->SetTopWindow(nullptr); }
    /// The window the program opens, once its first list request has settled.
    WebInterfacePanel* openSettled() const
    {
        WebInterfacePanel* panel = FwWebToolHelper::OpenFwWebTool(nullptr);
        EXPECT_NE(nullptr, panel);
        // The null check comes first because the lambda hands the panel to idle(), which
        // dereferences it. The caller gets the panel and deletes it.
        EXPECT_TRUE(panel && runEventLoopUntil([&] { return idle(panel); }, 20000));
        return panel;
    }
    // Gives the path of a package in the window's cache folder; without a name it gives the folder
    // itself, which the upload tests use to create it.
    wxString cache(const wxString& name = wxString()) const
    {
        return settings.temp().file("webcache/fw/" + name);
    }
    wxString projects(const wxString& name) const { return settings.temp().file("projects/" + name); }
    /// A window of a descriptor with both sides, sending through `uploader`, once its list has settled.
    WebInterfacePanel* openBothSides(FileUploaderProviderBase* uploader) const
    {
        WIPDesc desc = WIPDescHelper::GetDefaultDesc();
        // The default descriptor brings the service's addresses from the settings; only the sides
        // and the uploader are replaced. The uploader stays the caller's and has to outlive the
        // panel.
        desc.m_flags = WIPDesc::FLAG_DOWNLOAD | WIPDesc::FLAG_UPLOAD;
        desc.m_uploader = uploader;
        auto* panel = new WebInterfacePanel(top.get(), -1, desc.m_title, wxDefaultPosition, wxDefaultSize,
                                            wxDEFAULT_FRAME_STYLE);
        // Construction alone requests nothing: Init applies the descriptor and starts the first
        // list request, which is why the wait follows it.
        panel->Init(desc);
        EXPECT_TRUE(runEventLoopUntil([&] { return idle(panel); }, 20000));
        return panel;
    }

    // Members are destroyed from the bottom up: the frame first, then the prompter, which puts the
    // previous one back, and the settings with their temporary folder last.
    WebTestSettings settings;
    ScriptedPrompter prompter;
    std::unique_ptr<wxFrame> top;
};

// Copies the cells as text, row by row, so a test can compare them after the list has been
// refilled or sorted. In the local list, column 0 is the name and column 3 the state.
std::vector<std::vector<wxString>> rows(wxListCtrl* list)
{
    std::vector<std::vector<wxString>> all;
    for (long row = 0; row < list->GetItemCount(); ++row)
    {
        std::vector<wxString> cells;
        for (int column = 0; column < list->GetColumnCount(); ++column)
            cells.push_back(WebInterfacePanel::GetListCtrlCellText(list, row, column));
        all.push_back(cells);
    }
    return all;
}

// Adds each row to the selection. The state is passed twice, as value and as mask, so other item
// states such as the focus stay as they are.
void selectAll(wxListCtrl* list)
{
    for (long row = 0; row < list->GetItemCount(); ++row)
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

/// The state column of the row of `name`; empty when no row has that name.
wxString stateOf(wxListCtrl* list, const wxString& name)
{
    // SearchCell answers with a negative number when there is no match, which must not be used as
    // a row.
    const int row = WebInterfacePanel::SearchCell(list, 0, name);
    return row < 0 ? wxString() : WebInterfacePanel::GetListCtrlCellText(list, row, 3);
}

const char* const SERVICE_LIST = "k7_firmware_1.2.9.zip|%zu|2014-01-01 00:00:00\n"
                                 "k7_firmware_1.2.31.zip|%zu|2014-01-06 12:30:05\n"
                                 "../../x/k7_firmware_1.2.3.zip|10|2014-01-06 12:30:05\n"
                                 "old_k7_firmware_1.2.4.zip|10|2014-01-06 12:30:05\n"
                                 "k7_firmware_1.2.5.zip.bak|10|2014-01-06 12:30:05\n";
} // namespace

/// The local package service and the window's setup around it.
class PackageWindow : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test works against a server
    // that did not start.
    void SetUp() override { ASSERT_TRUE(server.ok()); }
    /// The service in `folder` of the local server, its list asked of `handler` (empty: the folder's
    /// listing).
    void serve(const wxString& folder, const wxString& handler)
    {
        serve(folder);
        // The window takes its addresses from the settings when it is opened, so serve() has to be
        // called before openSettled().
        setup.settings.setting("handler", handler);
    }
    /// The same with the handler the settings hold.
    void serve(const wxString& folder) { setup.settings.setting("baseserver", server.secureBase() + folder); }
    /// Downloads the selected rows of `panel`; false when nothing started or the window did not settle.
    static bool download(WebInterfacePanel* panel)
    {
        // When nothing starts, the second half isn't evaluated and the call returns at once
        // instead of waiting. True means only that the run started and settled: failed packages
        // are told in a box.
        return panel->DownloadSelectedFiles() && runEventLoopUntil([&] { return idle(panel); }, 30000);
    }

    // Declared before `setup`, whose initializer asks the server for its certificate file; it is
    // also destroyed after it, so the server is still there while the window's frame goes.
    WebTestServer server;
    PackageSetup setup{server};
};

TEST_F(PackageWindow, TheServiceListDownloadsTwoPackagesAndInstallsThemWhenAsked)
{
    serve("/pkg/", "service.php");
    // The two images differ in size, so archives mixed up between the two names would show in the
    // byte comparison below.
    const std::string older = package("1.2.9"), newer = package("1.2.31", 300000);
    server.writeWorkFile("pkg-list.txt",
                         wxString::Format(SERVICE_LIST, older.size(), newer.size()).ToStdString());
    server.writeWorkFile("pkg-k7_firmware_1.2.9.zip", older);
    server.writeWorkFile("pkg-k7_firmware_1.2.31.zip", newer);
    // The service's address answer comes with blanks and a line end around it.
    server.writeWorkFile("pkg-url.txt", (" " + server.secureBase() + "/pkgfiles/\r\n").ToStdString());

    WebInterfacePanel* panel = setup.openSettled();
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(setup.top.get(), panel->GetParent());
    // Highest version first; a name with a path or a suffix is not the service's package, one that ends
    // in a package name (a copy kept under another name) is.
    const auto listed = rows(panel->remoteList());
    // Five lines are served and three become rows: 1.2.9, 1.2.31 and the "old_" copy. The name
    // with a path and the one ending in ".bak" are dropped.
    ASSERT_EQ(3u, listed.size());
    const int newest = WebInterfacePanel::SearchCell(panel->remoteList(), 0, "k7_firmware_1.2.31.zip");
    ASSERT_GE(newest, 0);
    EXPECT_EQ("2014-01-06 12:30:05", listed[newest][1]);
    // A smaller row number means higher up: 31 is greater than 9 as a version part, so 1.2.31
    // stands above 1.2.9.
    EXPECT_LT(newest, WebInterfacePanel::SearchCell(panel->remoteList(), 0, "k7_firmware_1.2.9.zip"));
    EXPECT_NE(WebInterfacePanel::SearchCell(panel->remoteList(), 0, "old_k7_firmware_1.2.4.zip"), -1);
    EXPECT_EQ(0, panel->localList()->GetItemCount());
    // Seen from webcache/fw, "../../x/" leads to the folder "x" of the temporary root, so this is
    // where the name with a path would have put a file.
    EXPECT_FALSE(wxFileExists(setup.settings.temp().file("x/k7_firmware_1.2.3.zip")));
    ASSERT_FALSE(setup.prompter.userLog.empty());
    EXPECT_EQ("Download firmware list from: " + server.secureBase() +
                  "/pkg/service.php?command=list&type=k7firmware",
              setup.prompter.userLog[0]);

    // Nothing selected: nothing starts.
    EXPECT_FALSE(panel->DownloadSelectedFiles());
    EXPECT_TRUE(panel->downloadButton()->IsEnabled());

    // SetValue changes the box without sending an event, so the toggle is sent by hand; its
    // handler is what stores the preference.
    panel->autoInstallBox()->SetValue(true);
    wxCommandEvent toggle(wxEVT_CHECKBOX, WebInterfacePanel::ID_AUTO_INSTALL);
    toggle.SetInt(1);
    panel->GetEventHandler()->ProcessEvent(toggle);
    EXPECT_EQ(1, QDPreferences::GetValueLong(WebInterfacePanel::AUTO_INSTALL_KEY, 0L));

    // Rows are looked up by name because the sort, not the service's order, decides where a
    // package stands.
    for (const char* name : {"k7_firmware_1.2.31.zip", "k7_firmware_1.2.9.zip"})
        panel->remoteList()->SetItemState(WebInterfacePanel::SearchCell(panel->remoteList(), 0, name),
                                          wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ASSERT_TRUE(panel->DownloadSelectedFiles());
    // The button is already locked when the call returns, before the event loop has run once, so a
    // second click can't start another batch.
    EXPECT_FALSE(panel->downloadButton()->IsEnabled());
    ASSERT_TRUE(runEventLoopUntil([&] { return idle(panel); }, 30000));
    EXPECT_TRUE(panel->downloadButton()->IsEnabled());
    EXPECT_EQ(newer, TempDir::read(setup.cache("k7_firmware_1.2.31.zip")));
    EXPECT_EQ(older, TempDir::read(setup.cache("k7_firmware_1.2.9.zip")));
    EXPECT_TRUE(wxFileExists(setup.projects("firmware_1.2.31/quor.hex")));
    EXPECT_TRUE(wxFileExists(setup.projects("firmware_1.2.9/quor.hex")));
    const auto local = rows(panel->localList());
    ASSERT_EQ(2u, local.size());
    // The local list has the highest version first as well, although both packages arrived in the
    // same run.
    EXPECT_EQ("k7_firmware_1.2.31.zip", local[0][0]);
    EXPECT_EQ("Installed", local[0][3]);
    EXPECT_EQ("Installed", local[1][3]);
    EXPECT_TRUE(setup.prompter.boxes.empty());
    delete panel;
}

TEST_F(PackageWindow, AnApacheListingDownloadsAndTheInstallButtonInstallsLater)
{
    // An empty handler makes the window read the folder's own listing page instead of a service's
    // "name|size|time" lines.
    serve("/pkgdir/", "");
    const std::string bytes = package("1.2.33");
    server.writeWorkFile("pkg-k7_firmware_1.2.33.zip", bytes);
    server.writeWorkFile("pkg-zelta_firmware_1.0.1.zip", package("1.0.1"));
    server.writeWorkFile("pkg-old_k7_firmware_1.2.3.zip", package("1.2.3"));

    WebInterfacePanel* panel = setup.openSettled();
    ASSERT_NE(nullptr, panel);
    // The listing isn't narrowed to one device: the zelta package gets a row beside the two k7
    // ones.
    ASSERT_EQ(3, panel->remoteList()->GetItemCount());
    for (const char* name :
         {"zelta_firmware_1.0.1.zip", "k7_firmware_1.2.33.zip", "old_k7_firmware_1.2.3.zip"})
        EXPECT_NE(WebInterfacePanel::SearchCell(panel->remoteList(), 0, name), -1) << name;

    const int row = WebInterfacePanel::SearchCell(panel->remoteList(), 0, "k7_firmware_1.2.33.zip");
    ASSERT_GE(row, 0);
    panel->remoteList()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ASSERT_TRUE(download(panel));
    EXPECT_EQ(bytes, TempDir::read(setup.cache("k7_firmware_1.2.33.zip")));
    ASSERT_EQ(1, panel->localList()->GetItemCount());
    // PackageSetup switched auto-install off, so the download ends in the cache and the projects
    // folder stays untouched until the install button is used.
    EXPECT_EQ("Not installed", rows(panel->localList())[0][3]);
    EXPECT_FALSE(wxDirExists(setup.projects("firmware_1.2.33")));

    selectAll(panel->localList());
    // Sent to the panel's handler as a click on the button would be; the install works on the
    // selected local rows, hence the selection before it.
    wxCommandEvent install(wxEVT_BUTTON, WebInterfacePanel::ID_INSTALL);
    panel->GetEventHandler()->ProcessEvent(install);
    // The install goes on after the event has been handled, so the wait covers both the end of the
    // work and the new state in the row.
    ASSERT_TRUE(
        runEventLoopUntil([&] { return idle(panel) && rows(panel->localList())[0][3] == "Installed"; }));
    EXPECT_TRUE(wxFileExists(setup.projects("firmware_1.2.33/quor.hex")));
    delete panel;
}

// The service's address answer is data from outside: one that isn't a web address stops the
// download before any transfer, with a box and nothing in the cache.
TEST_F(PackageWindow, OnlyAnHttpAddressFromTheServiceIsUsedForDownloads)
{
    serve("/pkg/", "service.php");
    server.writeWorkFile("pkg-list.txt", "k7_firmware_1.2.9.zip|10|2014-01-01 00:00:00\n");
    server.writeWorkFile("pkg-url.txt", "file:///etc\n");
    WebInterfacePanel* panel = setup.openSettled();
    ASSERT_NE(nullptr, panel);
    selectAll(panel->remoteList());
    // No event loop runs between this call and the checks, so the refusal and its box are complete
    // when it returns.
    EXPECT_FALSE(panel->DownloadSelectedFiles());
    EXPECT_FALSE(panel->isTransferring());
    ASSERT_EQ(1u, setup.prompter.boxes.size());
    EXPECT_NE(wxNOT_FOUND, setup.prompter.boxes[0].text.Find("no usable download address"));
    EXPECT_FALSE(wxFileExists(setup.cache("k7_firmware_1.2.9.zip")));
    delete panel;
}

// Drops four files at once: a plain package, one with a prefix before the package name, a broken
// archive and a path that doesn't exist. The bad ones must not keep the good ones from being
// installed.
TEST_F(PackageWindow, DroppedPackagesAreCopiedInstalledAndListedOnce)
{
    serve("/pkgdir/");
    WebInterfacePanel* panel = setup.openSettled();
    ASSERT_NE(nullptr, panel);

    TempDir dropped;
    dropped.write("k7_firmware_1.3.1.zip", package("1.3.1"));
    dropped.write("notes_k7_firmware_1.3.2.zip", package("1.3.2"));
    dropped.write("k7_firmware_1.3.3.zip", "not a zip");
    wxArrayString files;
    for (const char* name :
         {"k7_firmware_1.3.1.zip", "notes_k7_firmware_1.3.2.zip", "k7_firmware_1.3.3.zip", "missing.zip"})
        files.Add(dropped.file(name));
    // True although two of the four files can't be installed. Copying and installing are done when
    // the call returns, as the checks follow without an event loop.
    EXPECT_TRUE(panel->onDropFiles(files));
    // Both names end in a package name: both packages are copied and installed.
    ASSERT_EQ(2, panel->localList()->GetItemCount());
    EXPECT_EQ("Installed", stateOf(panel->localList(), "k7_firmware_1.3.1.zip"));
    EXPECT_EQ("Installed", stateOf(panel->localList(), "notes_k7_firmware_1.3.2.zip"));
    EXPECT_TRUE(wxFileExists(setup.projects("firmware_1.3.1/quor.hex")));
    EXPECT_TRUE(wxFileExists(setup.projects("firmware_1.3.2/quor.hex")));
    // The archive that does not unpack stays in the folder without a row; a second drop changes nothing.
    EXPECT_TRUE(wxFileExists(setup.cache("k7_firmware_1.3.3.zip")));
    EXPECT_TRUE(panel->onDropFiles(files));
    EXPECT_EQ(2, panel->localList()->GetItemCount());
    // Reads the cache folder again, so the broken archive, which the drop left without a row, now
    // appears and the count goes from two to three.
    panel->FillLocalList();
    ASSERT_EQ(3, panel->localList()->GetItemCount());
    EXPECT_EQ("Zip archive error", stateOf(panel->localList(), "k7_firmware_1.3.3.zip"));
    delete panel;
}

namespace {
/// Clicks the heading of `column` of the list `id` as the user does.
void clickHeading(WebInterfacePanel* panel, int id, int column)
{
    // The id tells the handler which of the window's lists was clicked. The event goes through the
    // panel's handler, so the sort runs by the same route as for a user's click.
    wxListEvent click(wxEVT_LIST_COL_CLICK, id);
    click.SetColumn(column);
    click.SetEventObject(panel);
    panel->GetEventHandler()->ProcessEvent(click);
}
} // namespace

// A download or an install takes the selected rows: a sort by any column moves the selection with its row.
TEST_F(PackageWindow, ASortedRowKeepsItsSelection)
{
    serve("/pkg/", "service.php");
    server.writeWorkFile("pkg-list.txt", "k7_firmware_1.1.89.zip|900|2014-01-03 00:00:00\n"
                                         "k7_firmware_1.1.91.zip|2000|2014-01-01 00:00:00\n"
                                         "k7_firmware_1.1.90.zip|1500|2014-01-02 00:00:00\n");
    WebInterfacePanel* panel = setup.openSettled();
    ASSERT_NE(nullptr, panel);
    wxListCtrl* remote = panel->remoteList();
    ASSERT_EQ(remote->GetItemCount(), 3);
    remote->SetItemState(WebInterfacePanel::SearchCell(remote, 0, "k7_firmware_1.1.90.zip"),
                         wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // Collects the names of all selected rows, not just the first, so a lost selection and an
    // additional one both fail the comparison. The search starts at -1 to include row 0 and ends
    // when the list answers with a negative row.
    auto chosen = [&] {
        std::vector<wxString> names;
        for (long row = remote->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
             row = remote->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            names.push_back(WebInterfacePanel::GetListCtrlCellText(remote, row, 0));
        return names;
    };
    // Column 1 comes up twice, with other sorts in between, so a sort is also tried on a list that
    // was ordered by that column before.
    for (int column : {1, 0, 2, 1})
    {
        clickHeading(panel, WebInterfacePanel::ID_REMOTE_LIST, column);
        EXPECT_EQ(chosen(), std::vector<wxString>{"k7_firmware_1.1.90.zip"})
            << "after a sort by column " << column;
    }
    delete panel;
}

TEST_F(PackageWindow, AServiceThatNeverAnswersTimesOutAndOneThatIsAwayOffersAnotherTry)
{
    setup.settings.setting("timeout_insec", "4");
    serve("/pkgstall/");
    // The window gives up after a second, the connection itself only after four.
    WIPDesc desc = WIPDescHelper::GetDefaultDesc();
    // Changes only this copy of the descriptor; the setting above keeps its four seconds, so the
    // two limits differ and the window's own one is reached first.
    desc.m_timeoutInSec = 1;
    auto* panel = new WebInterfacePanel(setup.top.get(), -1, desc.m_title, wxDefaultPosition, wxDefaultSize,
                                        wxDEFAULT_FRAME_STYLE);
    panel->Init(desc);
    // Init returns while the request is still open; the answer, or the lack of one, is handled
    // later in the event loop.
    EXPECT_TRUE(panel->isLoading());
    ASSERT_TRUE(runEventLoopUntil([&] { return !setup.prompter.boxes.empty(); }, 20000));
    EXPECT_EQ("The server (" + server.secureBase() + "/pkgstall//) is timed out.",
              setup.prompter.boxes[0].text);
    EXPECT_FALSE(panel->isLoading());
    EXPECT_EQ(0, panel->remoteList()->GetItemCount());
    // The connection's own failure later says nothing new.
    runEventLoopUntil([] { return ProcessBase::s_threadCount == 0; }, 10000);
    // The worker's count can reach zero while its last event is still queued. This extra turn of
    // the loop delivers it before the checks that nothing more was told.
    runEventLoopFor(100);
    EXPECT_TRUE(setup.prompter.retries.empty());
    EXPECT_EQ(1u, setup.prompter.boxes.size());
    delete panel;

    // The second half points the settings at a local port where no service is expected. A failed
    // connection takes another route than a timeout: it asks for another try, and the prompter
    // answers false, so the window stops loading.
    setup.settings.setting("baseserver", "https://127.0.0.1:9");
    panel = FwWebToolHelper::OpenFwWebTool(nullptr);
    ASSERT_NE(nullptr, panel);
    ASSERT_TRUE(runEventLoopUntil([&] { return !setup.prompter.retries.empty(); }, 20000));
    EXPECT_EQ(
        "The server (https://127.0.0.1:9/) is not available.\nMaybe the server is offline, or this computer "
        "is not connected to the internet.",
        setup.prompter.retries[0].text);
    EXPECT_FALSE(panel->isLoading());
    delete panel;
}

TEST_F(PackageWindow, ClosingWhileABatchRunsWaitsForItsJobAndLeavesNoWorker)
{
    serve("/pkgdir/");
    // Images of three million bytes give the unpacking enough work for the test to catch the
    // window while it installs.
    for (const char* version : {"1.4.1", "1.4.2", "1.4.3"})
        server.writeWorkFile(std::string("pkg-k7_firmware_") + version + ".zip", package(version, 3000000));
    // Set before the window opens, because the check box takes its first value from the stored
    // preference.
    QDPreferences::SetValue(WebInterfacePanel::AUTO_INSTALL_KEY, true);
    WebInterfacePanel* panel = setup.openSettled();
    ASSERT_NE(nullptr, panel);
    EXPECT_TRUE(panel->autoInstallBox()->GetValue());
    ASSERT_EQ(3, panel->remoteList()->GetItemCount());
    selectAll(panel->remoteList());
    ASSERT_TRUE(panel->DownloadSelectedFiles());
    // Waits for the first install to begin, so the deletion below meets a running job and not just
    // a download.
    ASSERT_TRUE(runEventLoopUntil([&] { return panel->isInstalling(); }, 30000));
    delete panel;
    // The first package's job was waited for: whatever it unpacked is whole, and no worker is left.
    EXPECT_TRUE(runEventLoopUntil([] { return ProcessBase::s_threadCount == 0; }, 10000));
    // Gives events the workers may have left behind a chance to be delivered while the panel is
    // gone; one still aimed at it would show here.
    runEventLoopFor(50);

    // Closing in the middle of a download cancels it.
    panel = setup.openSettled();
    ASSERT_NE(nullptr, panel);
    selectAll(panel->remoteList());
    // With this copy gone from the cache, the new batch has at least one file to fetch whatever
    // the first half left there.
    wxRemoveFile(setup.cache("k7_firmware_1.4.1.zip"));
    ASSERT_TRUE(panel->DownloadSelectedFiles());
    // Deleted straight after the start, without a turn of the event loop, so the transfer is still
    // under way.
    delete panel;
    EXPECT_TRUE(runEventLoopUntil([] { return ProcessBase::s_threadCount == 0; }, 10000));
    runEventLoopFor(50);
}

// A service whose certificate is not trusted is told with its host and the refusal, once, and no other try
// is offered: it would meet the same certificate.
TEST_F(PackageWindow, AnUntrustedCertificateOfTheServiceIsToldWithItsHost)
{
    serve("/pkg/", "service.php");
    // The sizes don't matter here, but they have to be size_t to fit the %zu in the format.
    server.writeWorkFile("pkg-list.txt",
                         wxString::Format(SERVICE_LIST, size_t(10), size_t(10)).ToStdString());
    // Names another authority's certificate than the one that signed the server's, so the
    // connection fails at the certificate check although the server itself is running.
    setup.settings.setting("ca_file", server.otherCaFile());
    WebInterfacePanel* panel = FwWebToolHelper::OpenFwWebTool(nullptr);
    ASSERT_NE(nullptr, panel);
    ASSERT_TRUE(runEventLoopUntil([&] { return !setup.prompter.boxes.empty(); }, 20000));
    const wxString told = setup.prompter.boxes[0].text;
    // Only the beginning and the refusal with its port are compared: the words after "SSL
    // certificate problem: " come from the TLS library and can differ between its versions.
    EXPECT_TRUE(told.StartsWith("The firmware list cannot be fetched from " + server.secureBase() + "/pkg"))
        << told;
    EXPECT_NE(
        told.Find(wxString::Format(": the certificate of 127.0.0.1:%d was refused (SSL certificate problem: ",
                                   server.securePort())),
        wxNOT_FOUND)
        << told;
    EXPECT_TRUE(setup.prompter.retries.empty());
    EXPECT_EQ(0, panel->remoteList()->GetItemCount());
    // The box appears while the request may still be ending, so the panel is deleted only after
    // the window has settled.
    EXPECT_TRUE(runEventLoopUntil([&] { return idle(panel); }, 20000));
    delete panel;
}

// The service names a package server whose certificate is not trusted: the packages that did not come are
// told with that host and the refusal once the run ends, and nothing of them is kept.
TEST_F(PackageWindow, PackagesFromAHostWhoseCertificateIsRefusedAreToldWithTheHost)
{
    // A second server whose certificate the authority file in the settings doesn't cover. The list
    // still comes from the first one, so only the package transfer is refused.
    WebTestServer untrusted;
    ASSERT_TRUE(untrusted.ok());
    serve("/pkg/", "service.php");
    const std::string newer = package("1.2.31");
    server.writeWorkFile("pkg-list.txt",
                         wxString::Format(SERVICE_LIST, size_t(10), newer.size()).ToStdString());
    untrusted.writeWorkFile("pkg-k7_firmware_1.2.31.zip", newer);
    server.writeWorkFile("pkg-url.txt", (untrusted.secureBase() + "/pkgfiles/").ToStdString());

    WebInterfacePanel* panel = setup.openSettled();
    ASSERT_NE(nullptr, panel);
    const int row = WebInterfacePanel::SearchCell(panel->remoteList(), 0, "k7_firmware_1.2.31.zip");
    ASSERT_GE(row, 0);
    panel->remoteList()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // A refused package doesn't make the start fail: the run begins, settles, and then reports
    // what is missing in one box.
    ASSERT_TRUE(download(panel));
    ASSERT_EQ(1u, setup.prompter.boxes.size());
    EXPECT_TRUE(setup.prompter.boxes[0].text.StartsWith(wxString::Format(
        "These packages were not downloaded:\nk7_firmware_1.2.31.zip: the certificate of 127.0.0.1:%d was "
        "refused (SSL certificate problem: ",
        untrusted.securePort())))
        << setup.prompter.boxes[0].text;
    // Neither a partial nor an empty file may stay in the cache, as the next fill of the local
    // list would show it as a package.
    EXPECT_FALSE(wxFileExists(setup.cache("k7_firmware_1.2.31.zip")));
    EXPECT_EQ(0, panel->localList()->GetItemCount());
    delete panel;
}

TEST_F(PackageWindow, AServiceOverPlainHttpOpensNoWindowAndTheBoxNamesTheSetting)
{
    // Set directly, because serve() would put the https base in front of the folder.
    setup.settings.setting("baseserver", server.base() + "/pkg/");
    setup.settings.setting("handler", "service.php");
    server.writeWorkFile("pkg-list.txt", "k7_firmware_1.2.9.zip|10|2014-01-01 00:00:00\n");
    // Refused before a window is created: the answer is null and the only trace is the box, which
    // has to say what to change and where.
    EXPECT_EQ(nullptr, FwWebToolHelper::OpenFwWebTool(nullptr));
    ASSERT_EQ(1u, setup.prompter.boxes.size());
    for (const wxString& part :
         {wxString("https only"), wxString("\"baseserver\" in the \"webservice\" group"),
          server.base() + "/pkg"})
        EXPECT_NE(wxNOT_FOUND, setup.prompter.boxes[0].text.Find(part))
            << part << " in " << setup.prompter.boxes[0].text;
    // The test reads the server's own request log, over plain http and apart from the window. A
    // list request would have left a "/pkg" path in it.
    URLDesc log;
    log.m_host = server.base() + "/_log";
    EXPECT_EQ(wxNOT_FOUND, WebHelper::DownloadPageWithcURL(log, wxConvUTF8).Find("/pkg")) << "never asked";
}

TEST_F(PackageWindow, APackageAddressOverPlainHttpIsNotFetched)
{
    serve("/pkg/", "service.php");
    server.writeWorkFile("pkg-list.txt", "k7_firmware_1.2.9.zip|10|2014-01-01 00:00:00\n");
    server.writeWorkFile("pkg-k7_firmware_1.2.9.zip", package("1.2.9"));
    // The service names a download address over plain http.
    server.writeWorkFile("pkg-url.txt", (server.base() + "/pkgfiles/").ToStdString());
    // The list itself arrives over https as usual, so the refusal below concerns only the address
    // the service gives for the packages.
    WebInterfacePanel* panel = setup.openSettled();
    ASSERT_NE(nullptr, panel);
    ASSERT_EQ(1, panel->remoteList()->GetItemCount());
    selectAll(panel->remoteList());
    EXPECT_FALSE(panel->DownloadSelectedFiles());
    ASSERT_EQ(1u, setup.prompter.boxes.size());
    EXPECT_NE(wxNOT_FOUND, setup.prompter.boxes[0].text.Find("no usable download address"));
    EXPECT_FALSE(wxFileExists(setup.cache("k7_firmware_1.2.9.zip")));
    delete panel;
}

// Follows an upload from the empty selection to the refreshed list: the window asks the service
// where to send, posts the chosen files one by one, and requests the list again at the end.
TEST(PackageUpload, TheUploadSideSendsTheChosenLocalPackagesToTheNamedAddressAndListsTheServiceAgain)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    PackageSetup setup(server);
    setup.settings.setting("baseserver", server.secureBase() + "/pkg/");
    setup.settings.setting("handler", "service.php");
    server.writeWorkFile("pkg-list.txt", "k7_firmware_1.2.9.zip|10|2014-01-01 00:00:00\n");
    // The folder and both packages are in place before the window opens, so its first fill of the
    // local list already shows two rows.
    wxFileName::Mkdir(setup.cache(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    setup.settings.temp().write("webcache/fw/k7_firmware_1.6.1.zip", "first package");
    setup.settings.temp().write("webcache/fw/k7_firmware_1.6.2.zip", "second package");
    // Built without an event handler and on the stack: the panel uses it during the run and is
    // deleted before it goes out of scope.
    HttpUploader uploader(nullptr);
    WebInterfacePanel* panel = setup.openBothSides(&uploader);
    ASSERT_NE(nullptr, panel);
    ASSERT_NE(nullptr, panel->downloadButton());
    ASSERT_NE(nullptr, panel->uploadButton());
    ASSERT_EQ(1, panel->remoteList()->GetItemCount());
    ASSERT_EQ(2, panel->localList()->GetItemCount());

    // Nothing is selected yet, so nothing starts and the window stays idle.
    EXPECT_FALSE(panel->UploadSelectedFiles());
    EXPECT_FALSE(panel->isTransferring());

    // The service lists the packages it has taken once the upload is over.
    server.writeWorkFile("pkg-list.txt", "k7_firmware_1.2.9.zip|10|2014-01-01 00:00:00\n"
                                         "k7_firmware_1.6.2.zip|14|2014-01-02 00:00:00\n"
                                         "k7_firmware_1.6.1.zip|13|2014-01-02 00:00:00\n");
    selectAll(panel->localList());
    wxCommandEvent upload(wxEVT_BUTTON, WebInterfacePanel::ID_UPLOAD);
    panel->GetEventHandler()->ProcessEvent(upload);
    // Checked before the event loop runs: both buttons and the remote list are locked from the
    // click on, so neither the selection nor a second transfer can interfere.
    EXPECT_TRUE(panel->isTransferring());
    EXPECT_FALSE(panel->uploadButton()->IsEnabled());
    EXPECT_FALSE(panel->downloadButton()->IsEnabled());
    EXPECT_FALSE(panel->remoteList()->IsEnabled());
    // Being idle is not enough: the remote list held one row before, and only the request after
    // the upload brings it to three. The new lines give 14 and 13 bytes, the lengths of "second
    // package" and "first package".
    ASSERT_TRUE(
        runEventLoopUntil([&] { return idle(panel) && panel->remoteList()->GetItemCount() == 3; }, 30000));
    EXPECT_TRUE(panel->uploadButton()->IsEnabled());
    EXPECT_TRUE(panel->remoteList()->IsEnabled());

    URLDesc log;
    log.m_host = server.base() + "/_log";
    const wxString record = WebHelper::DownloadPageWithcURL(log, wxConvUTF8);
    // The upload address is asked with "command=path", apart from the "command=list" that fetches
    // the rows.
    EXPECT_NE(wxNOT_FOUND, record.Find("GET /pkg/service.php?command=path&type=k7firmware"));
    const size_t first = record.find("POST /capture | file");
    ASSERT_NE(wxString::npos, first);
    // The search resumes one character after the first hit, so it takes two separate posts to
    // pass. The capture file can't show that, as it holds only the last one.
    EXPECT_NE(wxString::npos, record.find("POST /capture | file", first + 1));
    // The rows are sent from the last chosen up: the top row's package goes last.
    EXPECT_EQ("file|k7_firmware_1.6.2.zip|second package\n", TempDir::read(server.workFile("capture.txt")));
    EXPECT_EQ(2, panel->localList()->GetItemCount());
    EXPECT_TRUE(setup.prompter.boxes.empty());
    // The window has detached itself from the uploader after the run; otherwise the uploader,
    // which lives longer, would keep pointing at a deleted panel.
    EXPECT_EQ(nullptr, uploader.GetEventHandler());
    delete panel;
}

// An http target can come directly from the service or only through a redirect. The first is seen
// in the address and refused with a box; the second shows up during the transfer, so the upload
// starts but nothing arrives.
TEST(PackageUpload, PackagesGoOverHttpsOnlyNeverToAnHttpAddressNorThroughARedirectToOne)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    const struct
    {
        const char* name;
        wxString target; ///< the upload address the service names
        bool refused;    ///< refused before anything is sent, with a box
    } cases[] = {
        {"an http address", server.base() + "/capture", true},
        {"an https address redirecting to http", server.secureBase() + "/redirecthttp/capture", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the box count starts at zero and the cache holds just the
        // package written below.
        PackageSetup setup(server);
        setup.settings.setting("baseserver", server.secureBase() + "/pkg/");
        setup.settings.setting("handler", "service.php");
        server.writeWorkFile("pkg-list.txt", "k7_firmware_1.2.9.zip|10|2014-01-01 00:00:00\n");
        // This file is the service's answer to the request for the upload address.
        server.writeWorkFile("pkg-path.txt", std::string(c.target.utf8_str()));
        wxFileName::Mkdir(setup.cache(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        setup.settings.temp().write("webcache/fw/k7_firmware_1.6.1.zip", "package");
        HttpUploader uploader(nullptr);
        WebInterfacePanel* panel = setup.openBothSides(&uploader);
        ASSERT_NE(nullptr, panel);
        selectAll(panel->localList());
        EXPECT_EQ(!c.refused, panel->UploadSelectedFiles());
        ASSERT_TRUE(runEventLoopUntil([&] { return idle(panel); }, 30000));
        if (c.refused)
        {
            ASSERT_EQ(1u, setup.prompter.boxes.size());
            EXPECT_NE(wxNOT_FOUND, setup.prompter.boxes[0].text.Find("no usable upload address"));
            EXPECT_NE(wxNOT_FOUND, setup.prompter.boxes[0].text.Find("https only"));
        }
        else
        {
            // The window can check only the address it was given; the restriction on the uploader
            // itself also covers the addresses a redirect leads to.
            EXPECT_TRUE(uploader.IsSecureOnly());
        }
        URLDesc log;
        log.m_host = server.base() + "/_log";
        const wxString record = WebHelper::DownloadPageWithcURL(log, wxConvUTF8);
        // The pattern includes the blank and bar after the path, so it matches a post to /capture
        // itself and not the permitted one to /redirecthttp/capture.
        EXPECT_EQ(wxNOT_FOUND, record.Find("POST /capture |")) << record;
        EXPECT_FALSE(wxFileExists(server.workFile("capture.txt")));
        EXPECT_TRUE(panel->uploadButton()->IsEnabled());
        delete panel;
    }
    wxRemoveFile(server.workFile("pkg-path.txt"));
}

TEST(PackageUpload, AnUploadWithoutUploaderOrUsableAddressIsRefusedAndLeavesTheWindowIdle)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    PackageSetup setup(server);
    // The service's answers are its 404 texts, neither a list nor an address.
    setup.settings.setting("baseserver", server.secureBase() + "/pkgfiles/");
    setup.settings.setting("handler", "service.php");
    wxFileName::Mkdir(setup.cache(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    setup.settings.temp().write("webcache/fw/k7_firmware_1.6.1.zip", "package");
    HttpUploader uploader(nullptr);
    // Both elements are cast to the base pointer because the braced list needs a single type. The
    // first round has no uploader, the second has one but gets no usable address.
    for (FileUploaderProviderBase* sender :
         {static_cast<FileUploaderProviderBase*>(nullptr), static_cast<FileUploaderProviderBase*>(&uploader)})
    {
        // Both rounds share one prompter, so the boxes are emptied before each window opens. The
        // count of one below therefore also shows that the unusable list answer raised no box.
        setup.prompter.boxes.clear();
        WebInterfacePanel* panel = setup.openBothSides(sender);
        ASSERT_NE(nullptr, panel);
        selectAll(panel->localList());
        EXPECT_FALSE(panel->UploadSelectedFiles());
        EXPECT_FALSE(panel->isTransferring());
        // The refusal must leave the button usable, so that the user can try again after the
        // settings have been changed.
        EXPECT_TRUE(panel->uploadButton()->IsEnabled());
        ASSERT_EQ(1u, setup.prompter.boxes.size());
        // The two causes have different texts: a window without an uploader says it takes no
        // uploads, while one with an uploader complains about the address.
        EXPECT_NE(wxNOT_FOUND, setup.prompter.boxes[0].text.Find(sender ? "no usable upload address"
                                                                        : "takes no uploads"));
        delete panel;
    }
}
