// The log converter window: a batch converts every log it can, reports each in the user log, empties the
// list as it goes and ends idle (or closed with "Auto close"); the settings follow the check box and the
// close; logs of a firmware without a description are reported, never written.
#include "loghistory/ui/Raw2HighConverterDialog.h"

#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "config/ErrorPresenter.h"
#include "config/UserLog.h"
#include "tests/loghistory/CsvLogFixture.h"
#include "tests/support/CutControls.h"
#include "tests/support/EventLoop.h"
#include "tests/support/OverItsOwner.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <map>
#include <vector>

namespace raw_to_high_dialog_tests {

namespace {
// Upper limit for the waits on a batch or on a closing window. Those waits sit in ASSERT_TRUE, so
// running out of it fails the test at that point and the checks after it never look at a
// half-finished batch.
constexpr int kBoundMs = 30000;

// Keeps the user log's lines as type and text pairs in order of arrival, since the tests index
// them against the order in which the logs were queued. Line size and show policy are dropped.
struct ShownLines : UserLogSinkIF
{
    void PutLog(UserLogType type, const wxString& html, UserLogLineSize, ShowPolicy) override
    {
        lines.push_back({type, html});
    }
    std::vector<std::pair<UserLogType, wxString>> lines;
};

// Joins caption and text with ": " so that a test compares a box as one string. The other two
// calls are swallowed, so the size of boxes counts showError alone.
struct ShownErrors : ErrorPresenterIF
{
    void showError(const wxString& caption, const wxString& text) override
    {
        boxes.push_back(caption + ": " + text);
    }
    void userLog(int, const wxString&) override {}
    void userMessage(const wxString&, const std::map<wxString, wxString>&) override {}
    std::vector<wxString> boxes;
};

// The log folder (dir), generate() and lookup() come from CsvLogFixture. This class adds private
// settings, the two recorders and a weak hold on the window, which may delete itself during a
// test.
class Raw2HighConverterDialogTest : public ::testing::Test, public CsvLogFixture
{
protected:
    // The members are built before this body runs, so both Scope objects exist by the time the
    // paths and the configuration are changed.
    Raw2HighConverterDialogTest()
    {
        DirHelper::SetPath(DH_CONFIG, settingsDir.path());
        DirHelper::SetPath(DH_WORKDIR, dir.path());
        ConfigHelper2::init();
    }
    // This body runs before the members go, so the window is torn down while both recorders are
    // still alive.
    ~Raw2HighConverterDialogTest() override
    {
        // Null when the test has already seen the window close itself.
        if (window)
            window->Destroy();
        // Destroy() on a top-level window only schedules the deletion; the event loop has to turn
        // for it to happen.
        runEventLoopFor(10);
    }
    // Gives null when the id is not in the window or belongs to another class, so T has to match
    // the control behind the id. The window must be open.
    template <class T> T* control(int id) { return dynamic_cast<T*>(window->FindWindow(id)); }
    // The handlers run inside ProcessEvent, so their effect can be checked on the next line. The
    // event goes straight to the dialog, so the button's enabled state does not hold it back.
    void click(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(window->FindWindow(id));
        window->GetEventHandler()->ProcessEvent(event);
    }
    // SetValue() changes the box without sending an event, so the event is sent by hand. Box and
    // event carry the same state, whichever of the two a handler reads.
    void toggleAutoClose(bool on)
    {
        control<wxCheckBox>(Raw2HighConverterDialog::idAutoCloseCB)->SetValue(on);
        wxCommandEvent event(wxEVT_CHECKBOX, Raw2HighConverterDialog::idAutoCloseCB);
        event.SetInt(on ? 1 : 0);
        window->GetEventHandler()->ProcessEvent(event);
    }
    // The "?" fallback keeps a key that was never stored apart from one stored as an empty string.
    wxString stored(const char* key)
    {
        return ConfigHelper2::getConfig(0)->getValue("/quorlog_converter", key, "?");
    }
    // Overwrites the weak reference without destroying what it held, so an earlier window must be
    // gone before the next call.
    void open(LogCsvConverter::DescriptionLookup how)
    {
        window = new Raw2HighConverterDialog(nullptr, nullptr, how);
        window->Show();
    }

    // Members are destroyed in reverse order: the two scopes outlive everything below them, and
    // each recorder outlives the Scoped object that refers to it.
    DirHelper::Scope dirs;
    ConfigHelper2::Scope settings;
    TempDir settingsDir;
    TempDir out;
    ShownLines shown;
    UserLog::Scoped userLog{&shown};
    ShownErrors errors;
    ErrorPresenter::Scoped presenter{errors};
    // Turns null when the window is deleted, which is what the tests wait for with !window.
    wxWeakRef<Raw2HighConverterDialog> window;
};
} // namespace

TEST_F(Raw2HighConverterDialogTest, BatchConvertsWhatItCanAndEndsIdle)
{
    const wxString first = generate("first.quorlog");
    const wxString second = generate("a.b.quorlog");
    // 1024 bytes of 'x' hold no valid log header, so this file fails with the "corrupted header"
    // message.
    const wxString damaged = dir.write("damaged.quorlog", std::string(1024, 'x'));
    open(lookup());
    toggleAutoClose(false);

    click(Raw2HighConverterDialog::idBtnConvert); // nothing queued: nothing changes
    EXPECT_TRUE(control<wxButton>(Raw2HighConverterDialog::idBtnConvert)->IsEnabled());
    EXPECT_FALSE(control<wxButton>(Raw2HighConverterDialog::idBtnPause)->IsEnabled());

    // The damaged log sits between two good ones: only a batch that carries on after a failure can
    // write a.b.tsv.
    for (const wxString& log : {first, damaged, second})
        window->setInputFile(log);
    EXPECT_EQ(control<wxTextCtrl>(Raw2HighConverterDialog::idEditOutputPath)->GetValue(), dir.path());
    control<wxTextCtrl>(Raw2HighConverterDialog::idEditOutputPath)->SetValue(out.path());
    // Given without a dot. Only the last extension of a log is replaced, so a.b.quorlog becomes
    // a.b.tsv.
    control<wxTextCtrl>(Raw2HighConverterDialog::idEditOutputExt)->SetValue("tsv");
    EXPECT_EQ(window->queued().GetCount(), 3u);

    click(Raw2HighConverterDialog::idBtnConvert);
    // No event loop has run since the click, so the buttons must have switched within the click
    // itself.
    EXPECT_FALSE(control<wxButton>(Raw2HighConverterDialog::idBtnConvert)->IsEnabled());
    EXPECT_TRUE(control<wxButton>(Raw2HighConverterDialog::idBtnPause)->IsEnabled());
    click(Raw2HighConverterDialog::idBtnPause); // the batch goes on
    ASSERT_TRUE(runEventLoopUntil([&] { return !window->isConverting(); }, kBoundMs));

    EXPECT_TRUE(window->queued().IsEmpty());
    EXPECT_TRUE(control<wxButton>(Raw2HighConverterDialog::idBtnConvert)->IsEnabled());
    EXPECT_FALSE(control<wxButton>(Raw2HighConverterDialog::idBtnPause)->IsEnabled());
    EXPECT_FALSE(control<wxButton>(Raw2HighConverterDialog::idBtnStop)->IsEnabled());
    EXPECT_TRUE(wxFileExists(out.file("first.tsv")));
    EXPECT_TRUE(wxFileExists(out.file("a.b.tsv")));
    EXPECT_FALSE(wxFileExists(out.file("damaged.tsv")));
    // rfind with position 0 can match only at the start, so a result of 0 means the file begins
    // with these two lines.
    EXPECT_EQ(TempDir::read(out.file("first.tsv")).rfind("#QuorDesk\n#Converted from: first.quorlog\n", 0),
              0u);
    ASSERT_EQ(shown.lines.size(), 3u);
    EXPECT_EQ(shown.lines[0].first, UL_INFO);
    EXPECT_EQ(shown.lines[1].first, UL_ERROR);
    EXPECT_EQ(shown.lines[1].second, "Convert failed: corrupted header found in: " + damaged);
    EXPECT_EQ(control<wxTextCtrl>(Raw2HighConverterDialog::idEditIni)->GetValue(), "1.2.23");
}

TEST_F(Raw2HighConverterDialogTest, OpensOverTheMainWindowWithEveryControlWholeInWidth)
{
    // The suite's screen and, on a display of its own, the smallest one (loghistory_ui_rows_whole_1024x768).
    // The main window stands off the screen's corner and middle, where a window nothing placed would show.
    const wxRect screen = wxDisplay(0u).GetClientArea();
    // With a client area of 1024 x 768 at the origin the frame is 768 x 576 and its centre is
    // (444, 328), clearly apart from the screen's centre at (512, 384).
    auto* main = new wxFrame(nullptr, wxID_ANY, "main", screen.GetPosition() + wxPoint(60, 40),
                             wxSize(screen.width * 3 / 4, screen.height * 3 / 4));
    main->Show();
    ASSERT_TRUE(runEventLoopUntil([&] { return main->IsShownOnScreen(); }, 20000));
    window = new Raw2HighConverterDialog(main, nullptr, lookup());
    window->setInputFile(generate("a log of the morning run.quorlog"));
    window->Show();
    ASSERT_TRUE(runEventLoopUntil([&] { return window->IsShownOnScreen(); }, 20000));
    EXPECT_TRUE(wxGetClientDisplayRect().Contains(window->GetScreenRect()))
        << window->GetScreenRect().x << "+" << window->GetScreenRect().width;
    // A window that grows in its first moments is centred again at its size.
    runEventLoopUntil([&] { return quor_test::offItsOwner(*window, *main).empty(); }, 5000);
    // The wait's own result is dropped; asking again here makes a failure print the text
    // offItsOwner returns.
    EXPECT_EQ(quor_test::offItsOwner(*window, *main), "");
    EXPECT_GE(window->GetClientSize().x, window->GetSizer()->GetMinSize().x);
    EXPECT_GE(window->GetClientSize().y, window->GetSizer()->GetMinSize().y);
    // The fields, the "..." and "clr" buttons and the labels inside the window, each as large as its text.
    EXPECT_EQ(quor_test::controlsCutAtTheRight(window.get(), window.get()), "")
        << "cut at the right of " << window->GetClientSize().x;
    EXPECT_EQ(quor_test::controlsCutShort(window.get()), "");
    // The dialog goes before the frame that is its parent.
    window->Destroy();
    main->Destroy();
    runEventLoopFor(0);
}

TEST_F(Raw2HighConverterDialogTest, AutoCloseEndsTheWindowAndStoresNothingMore)
{
    const wxString log = generate("run.quorlog");
    open(lookup());
    toggleAutoClose(true);
    // Ticking the box stores both settings at once, the extension still being "csv" here.
    EXPECT_EQ(stored("autoclose"), "1");
    EXPECT_EQ(stored("extension"), "csv");
    window->setInputFile(log);
    // Edited after the toggle, so the batch uses "txt" while the stored value stays as it was.
    control<wxTextCtrl>(Raw2HighConverterDialog::idEditOutputExt)->SetValue("txt");
    click(Raw2HighConverterDialog::idBtnConvert);
    ASSERT_TRUE(runEventLoopUntil([&] { return !window; }, kBoundMs)) << "the window closes itself";
    EXPECT_TRUE(wxFileExists(dir.file("run.txt")));
    EXPECT_EQ(stored("extension"), "csv") << "the edited extension is not stored by the end of a batch";
}

TEST_F(Raw2HighConverterDialogTest, AChosenFileInAnotherFolderThanTheDialogShowedIsConvertedWhereItIs)
{
    ASSERT_TRUE(wxFileName::Mkdir(dir.file("typed"), wxS_DIR_DEFAULT));
    const wxString log = generate("typed/run 1.quorlog");
    ASSERT_TRUE(wxFileExists(log));
    open(lookup());
    toggleAutoClose(false);
    window->addChosenInputs(wxArrayString(1, &log));
    ASSERT_EQ(window->queued().GetCount(), 1u);
    EXPECT_EQ(window->queued()[0], log);
    // The output folder follows the folder of the chosen log, not dir itself.
    EXPECT_EQ(control<wxTextCtrl>(Raw2HighConverterDialog::idEditOutputPath)->GetValue(), dir.file("typed"));
    click(Raw2HighConverterDialog::idBtnConvert);
    ASSERT_TRUE(runEventLoopUntil([&] { return !window->isConverting(); }, kBoundMs));
    EXPECT_TRUE(wxFileExists(dir.file("typed/run 1.csv")));
    EXPECT_TRUE(errors.boxes.empty());
}

TEST_F(Raw2HighConverterDialogTest, AFailedLogIsToldInABoxAndKeepsTheAutoClosingWindowOpen)
{
    const wxString good = generate("good.quorlog");
    const wxString damaged = dir.write("damaged.quorlog", std::string(1024, 'x'));
    open(lookup());
    toggleAutoClose(true);
    window->setInputFile(good);
    window->setInputFile(damaged);
    click(Raw2HighConverterDialog::idBtnConvert);
    // Either ending stops the wait; testing !window first avoids calling into a window that has
    // closed itself.
    ASSERT_TRUE(runEventLoopUntil([&] { return !window || !window->isConverting(); }, kBoundMs));
    // A window that closes shortly after its batch gets time to do so, otherwise the next check
    // could pass too early.
    runEventLoopFor(200);
    ASSERT_TRUE(window) << "the window stays open to tell what went wrong";
    EXPECT_TRUE(wxFileExists(dir.file("good.csv")));
    // One box for the whole batch, counting only the failed log of the two.
    ASSERT_EQ(errors.boxes.size(), 1u);
    EXPECT_EQ(errors.boxes[0], "Quorlog to csv converter: 1 of the logs could not be converted:\n"
                               "Convert failed: corrupted header found in: " +
                                   damaged);
}

TEST_F(Raw2HighConverterDialogTest, SettingsFollowTheBoxAndTheClose)
{
    open(lookup());
    control<wxTextCtrl>(Raw2HighConverterDialog::idEditOutputExt)->SetValue("dat");
    toggleAutoClose(false);
    EXPECT_EQ(stored("autoclose"), "0");
    EXPECT_EQ(stored("extension"), "csv") << "the box stores the extension as last loaded";
    window->Close();
    // The reference has to be null before open() below puts the second window into it.
    ASSERT_TRUE(runEventLoopUntil([&] { return !window; }, kBoundMs));
    EXPECT_EQ(stored("extension"), "dat") << "closing stores the text in the field";

    open(lookup());
    EXPECT_EQ(control<wxTextCtrl>(Raw2HighConverterDialog::idEditOutputExt)->GetValue(), "dat");
    EXPECT_FALSE(control<wxCheckBox>(Raw2HighConverterDialog::idAutoCloseCB)->GetValue());
}

TEST_F(Raw2HighConverterDialogTest, LogWithoutADescriptionIsReportedNotWritten)
{
    // The window's own lookup: no ini file for this firmware in the (empty) description folders.
    const wxString log = generate("unknown.quorlog");
    open(LogCsvConverter::DescriptionLookup());
    toggleAutoClose(false);
    window->setInputFile(log);
    EXPECT_EQ(control<wxTextCtrl>(Raw2HighConverterDialog::idEditIni)->GetValue(), "Use default ini file");
    click(Raw2HighConverterDialog::idBtnConvert);
    ASSERT_TRUE(runEventLoopUntil([&] { return !window->isConverting(); }, kBoundMs));
    ASSERT_EQ(shown.lines.size(), 1u);
    // Compared character for character, including the two spaces before "for".
    EXPECT_EQ(shown.lines[0].second, "Quorlog 2 csv converter: ini file is not found  for: " + log);
    EXPECT_FALSE(wxFileExists(dir.file("unknown.csv")));
}

} // namespace raw_to_high_dialog_tests
