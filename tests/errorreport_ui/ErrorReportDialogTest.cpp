// The paged report dialog as a tuner drives it: the pages and their navigation, the other files, the checks
// before a package, the package read back with unzip, and its upload to the local support service.
#include "errorreport/ui/ErrorReportDialog.h"

#include "canvas/bcButton.h"
#include "canvas/bcCheckBox.h"
#include "canvas/bcLabel.h"
#include "canvas/bcParentPanel.h"
#include "config/QDPreferences.h"
#include "tests/errorreport_ui/ErrorReportUiSupport.h"
#include "tests/support/EventLoop.h"

#include <wx/choice.h>
#include <wx/file.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

using namespace errorreportui;

namespace {
// Ten words, enough to pass the word rule of a new report; the four words used in the failing case
// are not.
const char* const kMessage = "engine stalls at idle after the warm-up phase every morning";

struct OpenDialog
{
    ErrorReportDialog dialog;
    // Only constructs the dialog and sets the store. The GUI is built later, so a test can hand
    // over values with SetInfo in between.
    OpenDialog(int mode, ErrorReportManagerIF* store) : dialog(nullptr, mode) { dialog.SetStore(store); }
    void build()
    {
        dialog.BuildGUI();
        dialog.Show();
        // Shown modeless, so the test keeps control; the short pump lets pending events run before
        // the first click.
        runEventLoopFor(50);
    }
    bool enabled(int id) { return dialog.Button(id)->IsEnabled(); }
    // Returns false when the job outlasts the limit, which callers assert.
    bool waitIdle(int ms = 30000)
    {
        return runEventLoopUntil([&] { return !dialog.IsBusy(); }, ms);
    }
};

// Writes by length, so zero bytes inside the text are kept. The file is closed on return, ready
// for the dialog to read.
void writeFile(const wxString& path, const std::string& bytes)
{
    wxFile file(path, wxFile::write);
    file.Write(bytes.data(), bytes.size());
}

// Tests compare with a single space, which is what the label holds when no package is current.
wxString status(ErrorReportDialog& dialog)
{
    return dialog.StatusLabel()->GetLabel();
}
} // namespace

TEST(ErrorReportDialog, PagesFollowTheChoiceOfTheOpeningPage)
{
    ReportWorld world;
    // Asked for after the world is set up. The names are appended directly, so the folder has to
    // end with a separator.
    const wxString folder = ReportPackager::GetErrorDir();
    for (const char* name : {"Report-2014.03.07-18.05.09.zip", "Report-2014.03.08-10.00.00.zip",
                             "Report-2014.03.08-10.00.00-0.zip", "notes.zip"})
        writeFile(folder + name, "PK");
    OpenDialog open(0, &world.store);
    open.build();
    ErrorReportDialog& dialog = open.dialog;

    EXPECT_EQ(dialog.CurrentPage(), 0);
    EXPECT_FALSE(open.enabled(ErrorReportDialog::ID_PREV));
    EXPECT_TRUE(open.enabled(ErrorReportDialog::ID_NEXT));
    dialog.Click(ErrorReportDialog::ID_NEXT);
    EXPECT_EQ(dialog.CurrentPage(), 1);
    // The pages exist side by side and one is shown at a time, so both the new and the old page
    // are checked.
    EXPECT_TRUE(dialog.Pages()[1]->IsShown());
    EXPECT_FALSE(dialog.Pages()[0]->IsShown());
    EXPECT_TRUE(open.enabled(ErrorReportDialog::ID_PREV));
    // Pages 1 and 2 are both last pages: the radio on page 0 picks which of them Next opens, and
    // there is no way from one to the other.
    EXPECT_FALSE(open.enabled(ErrorReportDialog::ID_NEXT));

    dialog.Click(ErrorReportDialog::ID_PREV);
    EXPECT_EQ(dialog.CurrentPage(), 0);
    dialog.SelectRadio(ErrorReportDialog::ID_RADIO_EARLIER);
    dialog.Click(ErrorReportDialog::ID_NEXT);
    EXPECT_EQ(dialog.CurrentPage(), 2);
    EXPECT_FALSE(dialog.Pages()[1]->IsShown());
    EXPECT_FALSE(open.enabled(ErrorReportDialog::ID_NEXT));
    // The list is filled when the page shows: newest first, the "-0" package and other files left out.
    ASSERT_TRUE(runEventLoopUntil([&] { return dialog.EarlierList()->GetCount() == 2; }, 20000));
    EXPECT_EQ(dialog.EarlierList()->GetString(0), "Report-2014.03.08-10.00.00.zip");
    // The newest package is preselected, so sending works without a click in the list.
    EXPECT_EQ(dialog.EarlierList()->GetSelection(), 0);
    // Back from page 2 leads to page 0, not to page 1.
    dialog.Click(ErrorReportDialog::ID_PREV);
    EXPECT_EQ(dialog.CurrentPage(), 0);
}

TEST(ErrorReportDialog, SkippingTheOpeningPageStartsOnTheNewReportWithTheMessage)
{
    ReportWorld world;
    // Built without OpenDialog, because here ShowModal has to bring the dialog up itself from the
    // values set beforehand.
    ErrorReportDialog dialog(nullptr, 0);
    dialog.SetInfo("msg", wxVariant("Unhandled exception in the table editor"));
    dialog.SetInfo("skip_opening_panel", wxVariant(true));
    wxArrayString others;
    others.Add(world.work.write("b.txt", "b"));
    dialog.SetInfo("otherfiles", wxVariant(others));
    // Starts at a number no page has, so a callback that did not run would be noticed.
    int page = -1;
    wxString message;
    unsigned int otherCount = 0;
    bool prevEnabled = false;
    // Queued before the modal loop starts and run inside it. It copies what the controls hold and
    // closes the dialog, without which ShowModal would not return; the checks follow outside.
    dialog.CallAfter([&] {
        page = dialog.CurrentPage();
        message = dialog.MessageCtrl()->GetValue();
        otherCount = dialog.OtherFilesList()->GetCount();
        prevEnabled = dialog.Button(ErrorReportDialog::ID_PREV)->IsEnabled();
        dialog.Click(ErrorReportDialog::ID_CLOSE);
    });
    EXPECT_EQ(dialog.ShowModal(false), 4);
    EXPECT_EQ(page, 1);
    EXPECT_EQ(message, "Unhandled exception in the table editor");
    EXPECT_EQ(otherCount, 1u);
    // Skipping the opening page only changes the start; the user can still go back to it.
    EXPECT_TRUE(prevEnabled);
}

TEST(ErrorReportDialog, OtherFilesAreAddedRemovedAndEmptied)
{
    ReportWorld world;
    ScriptedPrompter prompter;
    OpenDialog open(1, &world.store);
    open.build();
    ErrorReportDialog& dialog = open.dialog;
    // The list starts hidden, and toggling flips its visibility.
    EXPECT_FALSE(dialog.OtherFilesList()->IsShown());
    dialog.ToggleOtherFiles();
    EXPECT_TRUE(dialog.OtherFilesList()->IsShown());

    for (const char* name : {"d.txt", "a.txt", "c.txt", "b.txt"})
        prompter.files.Add(world.work.file(name));
    dialog.Click(ErrorReportDialog::ID_ADD_FILES);
    // The paths are only names, no such files were written, and the list takes them all the same.
    wxListBox* list = dialog.OtherFilesList();
    ASSERT_EQ(list->GetCount(), 4u);
    // Kept sorted; the selected entries go, whatever the order they were picked in.
    list->SetSelection(3);
    // The sorted order is a, b, c, d, so entries 3 and 1 are d and b, leaving a and c. Removing 1
    // first would shift d to 2, which is why the order of removal matters.
    list->SetSelection(1);
    dialog.Click(ErrorReportDialog::ID_REMOVE_FILES);
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_TRUE(list->GetString(0).EndsWith("a.txt"));
    EXPECT_TRUE(list->GetString(1).EndsWith("c.txt"));
    // Works without a selection, unlike removing.
    dialog.Click(ErrorReportDialog::ID_EMPTY_FILES);
    EXPECT_EQ(list->GetCount(), 0u);
    dialog.ToggleOtherFiles();
    EXPECT_FALSE(dialog.OtherFilesList()->IsShown());
}

TEST(ErrorReportDialog, ChecksBeforeAPackageStopItWithTheirBoxes)
{
    ReportWorld world;
    ScriptedPrompter prompter;
    OpenDialog open(0, &world.store);
    open.build();
    ErrorReportDialog& dialog = open.dialog;
    // Neither log nor configuration was handed over: the box is disabled, the warning offers no append.
    EXPECT_FALSE(dialog.LogConfigBox()->IsEnabled());

    // Answers are used up in the order of the boxes. In the warning 42 appends, 43 continues and
    // 44 cancels.
    prompter.answers = {44};
    dialog.Click(ErrorReportDialog::ID_CREATE_SEND);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.captions[0], "Warning");
    // The labels are joined with a bar after each of them. With something to append, a third one
    // would lead the list.
    EXPECT_EQ(prompter.extraLabels[0], "Continue|Cancel create|");
    EXPECT_FALSE(dialog.IsBusy());

    // Two boxes this time: the warning is passed with 43, then the question for the type is
    // cancelled. Messages accumulate, so the count goes from 1 to 3.
    prompter.answers = {43, wxCANCEL};
    dialog.Click(ErrorReportDialog::ID_CREATE_SEND);
    ASSERT_EQ(prompter.messages.size(), 3u);
    // The message is still empty, yet the type is asked for first; the word rule has not been
    // reached.
    EXPECT_TRUE(prompter.messages[2].StartsWith("Please select the type of the report"));

    // Send Later skips the type; a short message fails the word rule.
    dialog.MessageCtrl()->SetValue("too short a message");
    // Again two boxes, bringing the count to 5: the warning comes before the word rule here as
    // well.
    prompter.answers = {43, wxOK};
    dialog.Click(ErrorReportDialog::ID_CREATE_LATER);
    ASSERT_EQ(prompter.messages.size(), 5u);
    EXPECT_EQ(prompter.messages[4], "Please write 8-10 words at least!");
    EXPECT_FALSE(dialog.IsBusy());
    // None of the three stopped attempts left a package behind.
    EXPECT_TRUE(ReportPackager::EarlierPackages(ReportPackager::GetErrorDir()).empty());
}

TEST(ErrorReportDialog, CreateAndSendLaterMakesThePackageWithChecksumsAndTheAppendedLog)
{
    ReportWorld world;
    ScriptedPrompter prompter;
    OpenDialog open(0, &world.store);
    const wxString log = world.work.write("drive.quorlog", "ecu log bytes");
    // Log and configuration have to be handed over before build, which sets the state of their
    // box.
    open.dialog.SetInfo("quorlog", wxVariant(log));
    open.dialog.SetInfo("quorcfgName", wxVariant("K7-1234-A.quorcfg"));
    open.dialog.SetInfo("quorcfgData", wxVariant("[header]\nserial=1234\n"));
    open.build();
    ErrorReportDialog& dialog = open.dialog;
    ASSERT_TRUE(dialog.LogConfigBox()->GetValue());
    // The box starts ticked when both are present. Clearing it provokes the warning that offers to
    // append them.
    dialog.LogConfigBox()->SetValue(false);
    dialog.MessageCtrl()->SetValue(kMessage);
    dialog.UserNameCtrl()->SetValue("tuner");
    prompter.answers = {42};
    dialog.Click(ErrorReportDialog::ID_CREATE_LATER);
    ASSERT_EQ(prompter.extraLabels.size(), 1u);
    EXPECT_EQ(prompter.extraLabels[0], "Append config/log to report|Continue|Cancel create|");
    // Choosing to append ticks the box again, and the package below indeed holds both files.
    EXPECT_TRUE(dialog.LogConfigBox()->GetValue());
    // While the job runs neither create nor send is offered.
    EXPECT_TRUE(dialog.IsBusy());
    EXPECT_FALSE(open.enabled(ErrorReportDialog::ID_CREATE_SEND));
    EXPECT_FALSE(open.enabled(ErrorReportDialog::ID_SEND_SELECTED));
    ASSERT_TRUE(open.waitIdle());
    EXPECT_TRUE(open.enabled(ErrorReportDialog::ID_CREATE_SEND));

    const wxString package = dialog.CurrentPackage();
    ASSERT_FALSE(package.empty());
    // Only the start of the label is compared, up to the bracket after the file name.
    EXPECT_TRUE(status(dialog).StartsWith("Current pack: " + wxFileName(package).GetFullName() + " ("));
    const auto members = membersOf(package);
    for (const char* member :
         {"drive.quorlog", "K7-1234-A.quorcfg", "systeminfo.ini", "msg.txt", "configdir.md5"})
        EXPECT_EQ(members.count(member), 1u) << member;
    EXPECT_EQ(memberText(package, "msg.txt"), kMessage);
    const std::string sums = memberText(package, "configdir.md5");
    // The password file is left out of the checksum list altogether, even by name.
    EXPECT_EQ(sums.find("password.txt"), std::string::npos);
    const std::string gauges = std::string(world.web.temp().file("config/gauges.ini").utf8_str());
    // md5sum prints the digest first, so its 32 hex digits are cut off and the path after them is
    // dropped.
    const std::string md5 = run("md5sum '" + gauges + "'").substr(0, 32);
    // A line in the list is the full path, a tab, the digest and a line break.
    EXPECT_NE(sums.find(gauges + "\t" + md5 + "\n"), std::string::npos) << sums;
    // Send Later asked for no type, so the package records the report as uncategorised.
    EXPECT_NE(memberText(package, "systeminfo.ini").find("reporttype=uncateg"), std::string::npos);
    // The name typed into the dialog is also saved in the configuration.
    EXPECT_EQ(ConfigHelper2::getConfig(0)->getValue("/", "username", ""), "tuner");
    // Nothing was sent.
    EXPECT_FALSE(wxFileName::FileExists(world.server.workFile("received.zip")));
}

TEST(ErrorReportDialog, CreateAndSendUploadsTheReportAndRecordsTheServicesLink)
{
    ReportWorld world;
    ScriptedPrompter prompter;
    OpenDialog open(0, &world.store);
    open.build();
    ErrorReportDialog& dialog = open.dialog;
    dialog.MessageCtrl()->SetValue(kMessage);
    dialog.ReportTypeCtrl()->SetSelection(2);
    // 43 passes the warning about the missing log, wxOK closes the success box. The type was
    // chosen above, so there is no question for it and two messages are expected.
    prompter.answers = {43, wxOK};
    dialog.Click(ErrorReportDialog::ID_CREATE_SEND);
    // Both conditions are needed: a box can be shown before the dialog has finished with the job.
    ASSERT_TRUE(runEventLoopUntil([&] { return prompter.messages.size() == 2 && !dialog.IsBusy(); }, 30000));
    EXPECT_EQ(prompter.messages[1], "The report is successfully uploaded.\nFollow the state of the report:");
    EXPECT_EQ(prompter.extraLabels[1], "Show previously sent reports|");
    // The service names the report at the address it was asked on.
    EXPECT_TRUE(prompter.links[1].StartsWith("http" + world.server.secureBase().Mid(5) +
                                             "/quordesk/bugreports/report/K"))
        << prompter.links[1];
    // The service ends its link with a line break, which must not reach the box or the store.
    EXPECT_FALSE(prompter.links[1].EndsWith("\n"));

    const std::string fields = TempDir::read(world.server.workFile("received-fields.txt"));
    EXPECT_NE(
        fields.find("filename=" + std::string(wxFileName(dialog.CurrentPackage()).GetFullName().utf8_str())),
        std::string::npos);
    EXPECT_NE(fields.find("status=0\n"), std::string::npos);
    const auto members = membersOf(world.server.workFile("received.zip"));
    EXPECT_EQ(members.count("configdir.md5"), 1u);
    // Entry 2 of the type list, selected above, is written as quordesk.
    EXPECT_NE(memberText(world.server.workFile("received.zip"), "systeminfo.ini").find("reporttype=quordesk"),
              std::string::npos);
    wxArrayString urls;
    ASSERT_EQ(world.store.GetReportUrlList(urls), 1u);
    // The link shown to the user and the stored one are the same text.
    EXPECT_EQ(urls[0], prompter.links[1]);
    // After a successful upload the label no longer names a current package.
    EXPECT_EQ(status(dialog), " ");
}

TEST(ErrorReportDialog, AnswersThatAreNoAcceptanceShowTheirMessageAndStoreNothing)
{
    const struct
    {
        const char* mode;
        const char* message;
    } cases[] = {
        {"bad_extension", "The upload was failed."},
        {"upload_error", "The upload was failed."},
        {"garbage", "Bad server response."},
        {"nothing", "The server is not responding."},
    };
    for (const auto& c : cases)
    {
        // World and prompter are made anew for all cases, so the message count and the received
        // files belong to one mode.
        ReportWorld world;
        ScriptedPrompter prompter;
        world.server.writeWorkFile("bugreport-mode", c.mode);
        OpenDialog open(1, &world.store);
        open.build();
        // Sharing: no checksum, no word rule, no warning.
        open.dialog.Click(ErrorReportDialog::ID_CREATE_SEND);
        // The single message is the outcome of the upload, since sharing opens no box before it.
        ASSERT_TRUE(
            runEventLoopUntil([&] { return prompter.messages.size() == 1 && !open.dialog.IsBusy(); }, 30000))
            << c.mode;
        EXPECT_EQ(prompter.messages[0], c.message) << c.mode;
        // Sharing sends status 12 where a new report sends 0. The server records the form even in
        // the mode in which it answers nothing.
        EXPECT_NE(TempDir::read(world.server.workFile("received-fields.txt")).find("status=12\n"),
                  std::string::npos);
        EXPECT_EQ(membersOf(world.server.workFile("received.zip")).count("configdir.md5"), 0u);
        wxArrayString urls;
        EXPECT_EQ(world.store.GetReportUrlList(urls), 0u) << c.mode;
        // The package stays, so it can be sent again.
        EXPECT_FALSE(open.dialog.CurrentPackage().empty());
    }
}

// A proxy port setting that is no port stops the upload before anything is sent: the box names the setting,
// not a server that does not answer ("The server is not responding.").
TEST(ErrorReportDialog, AProxyPortThatIsNoPortIsToldAsTheSetting)
{
    ReportWorld world;
    ScriptedPrompter prompter;
    QDPreferences::SetValue("/web/proxy_enabled", 1L);
    QDPreferences::SetValue("/web/proxy_host", "127.0.0.1");
    // Stored as text because of the trailing letter. The leading digits alone would make a valid
    // port, so the setting has to be judged as a whole.
    QDPreferences::SetValue("/web/proxy_port", wxString("8080x"));
    OpenDialog open(1, &world.store);
    open.build();
    open.dialog.Click(ErrorReportDialog::ID_CREATE_SEND);
    ASSERT_TRUE(
        runEventLoopUntil([&] { return prompter.messages.size() == 1 && !open.dialog.IsBusy(); }, 30000));
    EXPECT_EQ(prompter.messages[0],
              "The proxy port 8080x is not a port from 0 to 65535 (Preferences > Network, "
              "\"Proxy port\"): nothing was sent.");
    // The upload stopped, but the package had already been made and is still current, so it can be
    // sent once the setting is corrected.
    EXPECT_FALSE(wxFileName::FileExists(world.server.workFile("received.zip")));
    EXPECT_FALSE(open.dialog.CurrentPackage().empty());
}

TEST(ErrorReportDialog, AnEarlierPackageIsSentAgainAndAMissingOneIsNot)
{
    ReportWorld world;
    ScriptedPrompter prompter;
    const wxString other = world.work.path() + "/elsewhere";
    wxFileName::Mkdir(other);
    // The content is 4 + 18 = 22 bytes, most of them zero, which the length-based write keeps.
    writeFile(other + "/Report-2014.03.07-18.05.09.zip", "PK\x05\x06" + std::string(18, '\0'));
    OpenDialog open(0, &world.store);
    open.build();
    ErrorReportDialog& dialog = open.dialog;
    prompter.folder = other;
    dialog.Click(ErrorReportDialog::ID_BROWSE_DIR);
    // Browsing changes the folder and fills the list within the click, without the opening of page
    // 2 and without pumping the loop.
    EXPECT_EQ(dialog.ReportsFolder(), other);
    ASSERT_EQ(dialog.EarlierList()->GetCount(), 1u);
    // Sends the preselected entry; the exact field text below shows that it goes out under its old
    // name with status 0.
    dialog.Click(ErrorReportDialog::ID_SEND_SELECTED);
    ASSERT_TRUE(runEventLoopUntil([&] { return prompter.messages.size() == 1 && !dialog.IsBusy(); }, 30000));
    EXPECT_EQ(TempDir::read(world.server.workFile("received-fields.txt")),
              "filename=Report-2014.03.07-18.05.09.zip\nstatus=0\n");

    // Deleted behind the dialog's back, so the list still offers it. The file is looked for again
    // when it is sent.
    wxRemoveFile(other + "/Report-2014.03.07-18.05.09.zip");
    dialog.Click(ErrorReportDialog::ID_SEND_SELECTED);
    EXPECT_FALSE(dialog.IsBusy());
    // The earlier upload must not leave a current package that no longer exists.
    EXPECT_TRUE(dialog.CurrentPackage().empty());
    EXPECT_EQ(status(dialog), " ");
}

TEST(ErrorReportDialog, ClosingDuringAnUploadEndsItThroughTheClient)
{
    ReportWorld world;
    ScriptedPrompter prompter;
    world.server.writeWorkFile("bugreport-mode", "silent");
    OpenDialog open(1, &world.store);
    open.build();
    open.dialog.Click(ErrorReportDialog::ID_CREATE_SEND);
    // Closing has to hit an upload in flight, so the test waits until the server has the form.
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return wxFileName::FileExists(world.server.workFile("received-fields.txt")); }, 30000));
    ASSERT_TRUE(open.dialog.IsBusy());
    wxStopWatch clock;
    open.dialog.Close();
    // No loop was pumped since Close, so the job was ended within that call.
    EXPECT_FALSE(open.dialog.IsBusy());
    // The bound of 10 seconds catches a Close that waits for the silent server to time out.
    EXPECT_LT(clock.Time(), 10000);
    runEventLoopFor(100);
    // A cancelled upload opens no box, not even after its late events had time to arrive.
    EXPECT_TRUE(prompter.messages.empty());
}

// The last argument gives the client a CA file that does not match the server. The user sees the
// same text as for a server that is down, and no package arrives.
TEST(ErrorReportDialog, AnUntrustedCertificateIsNoAnswer)
{
    ReportWorld world(15, true, false);
    ScriptedPrompter prompter;
    OpenDialog open(1, &world.store);
    open.build();
    open.dialog.Click(ErrorReportDialog::ID_CREATE_SEND);
    ASSERT_TRUE(
        runEventLoopUntil([&] { return prompter.messages.size() == 1 && !open.dialog.IsBusy(); }, 30000));
    EXPECT_EQ(prompter.messages[0], "The server is not responding.");
    EXPECT_FALSE(wxFileName::FileExists(world.server.workFile("received.zip")));
}
