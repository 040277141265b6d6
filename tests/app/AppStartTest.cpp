// The program object: its command line, key texts and hot keys, the error box texts, the guard around
// real event handlers (legacy and bound, and exceptions escaping elsewhere in the loop) with each answer
// of the box, and an offline start in a temporary program folder that closes again.
#include "app/AppRules.h"
#include "app/FrameLayoutHandler.h"
#include "app/MainFrame.h"
#include "app/MyApp.h"
#include "app/QuorDeskController.h"
#include "app/ResourcesLogger.h"
#include "app/ShellServices.h"
#include "canvas/bcMessageDialog.h"
#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "common/QuorException.h"
#include "config/ConfigHelper2.h"
#include "config/ErrorPresenter.h"
#include "config/FileListHistory.h"
#include "config/LayoutRules.h"
#include "config/LogDirManager.h"
#include "config/QDPreferences.h"
#include "config/RecentQuorFiles.h"
#include "config/wxSqliteHelper.h"
#include "data/RawLogHelper.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/KeyBind.h"
#include "hotkeys/wxHotKeyManagerGUI.h"
#include "hotkeys/wxTextCtrlHotKey.h"
#include "projects/ProjectManager.h"
#include "tests/app/ProgramState.h"
#include "tests/support/EventLoop.h"
#include "tests/support/KilledWrite.h"
#include "tests/support/TempDir.h"
#include "web/WebHelper.h"
#include "widgets/table/QUORTableEditor.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dir.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/wxsqlite3.h>

#include <vector>

namespace {

// Builds a command line from narrow literals, program path first, as the parser expects it.
wxArrayString args(std::initializer_list<const char*> items)
{
    wxArrayString out;
    for (const char* item : items)
        out.Add(item);
    return out;
}

// Turns parsed options into one comparable text. The entries are sorted so that the hash's
// iteration order does not matter: a start_offline and a triggerlog_file entry give
// "[start_offline=][triggerlog_file=t.quortrg]".
wxString options(const StringHash& hash)
{
    std::vector<wxString> parts;
    for (const auto& entry : hash)
        parts.push_back(entry.first + "=" + entry.second);
    std::sort(parts.begin(), parts.end());
    wxString out;
    for (const wxString& part : parts)
        out += "[" + part + "]";
    return out;
}

// The table fixes the odd corners: -play and -convert without a value stay as options with an
// empty text, while -triggerlog without a file yields nothing. Names are case-sensitive, and a
// first argument that is no option hides a -play behind it.
TEST(AppStart, CommandLineExaminesOnlyTheFirstArgumentAndItsValue)
{
    const struct
    {
        wxArrayString line;
        const char* expected;
    } cases[] = {
        {args({"/opt/q/quordesk"}), ""},
        {args({"/opt/q/quordesk", "-play", "a.quorlog"}), "[-play=a.quorlog]"},
        {args({"/opt/q/quordesk", "-play"}), "[-play=]"},
        {args({"/opt/q/quordesk", "-convert", "b.quorlog", "-play", "c"}), "[-convert=b.quorlog]"},
        {args({"/opt/q/quordesk", "-convert"}), "[-convert=]"},
        {args({"/opt/q/quordesk", "-triggerlog", "t.quortrg"}),
         "[start_offline=][triggerlog_file=t.quortrg]"},
        {args({"/opt/q/quordesk", "-triggerlog"}), ""},
        {args({"/opt/q/quordesk", "-quickupload", "x"}), ""},
        {args({"/opt/q/quordesk", "/home/u/a.quorlog"}), ""},
        {args({"/opt/q/quordesk", "-PLAY", "a"}), ""},
        {args({"/opt/q/quordesk", "x", "-play", "a"}), ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(wxJoin(c.line, ' ').utf8_str().data());
        EXPECT_EQ(options(AppRules::ParseCommandLine(c.line)), c.expected);
    }
    EXPECT_EQ(AppRules::FullVersion(), "QuorDesk 1.5.24 (2014-01-06)");
}

// The toolkit's conversion of the command line gives an empty text for bytes it cannot decode; the
// program reads the bytes themselves, so that a file name is kept where it is UTF-8 and named where not.
TEST(AppStart, ArgumentsTheToolkitCouldNotConvertAreReadFromTheirBytesOrNamedEscaped)
{
    const struct
    {
        const char* name;
        // The bytes as the system passed them; `converted` is what the toolkit made of them. The
        // two can differ in length when the toolkit dropped or consumed an argument.
        std::vector<std::string> raw;
        wxArrayString converted;
        std::vector<std::string> args; // as UTF-8
        // Parallel to `args`: an entry is empty where the argument could be read, otherwise it is
        // the escaped name. A real backslash is doubled, so the bytes f, FC, r, \, x come out as
        // f\xfcr\\x and cannot be confused with an escape.
        std::vector<wxString> unreadable;
    } cases[] = {
        {"converted as they are",
         {"q", "-play", "a.quorlog"},
         args({"q", "-play", "a.quorlog"}),
         {"q", "-play", "a.quorlog"},
         {"", "", ""}},
        {"UTF-8 the toolkit's locale did not take",
         {"q", "-play", "f\xc3\xbcr.quorlog"},
         args({"q", "-play", ""}),
         {"q", "-play", "f\xc3\xbcr.quorlog"},
         {"", "", ""}},
        {"Latin-1 bytes",
         {"q", "-play", "f\xfcr\\x.quorlog"},
         args({"q", "-play", ""}),
         {"q", "-play", ""},
         {"", "", "f\\xfcr\\\\x.quorlog"}},
        {"an empty argument is no unreadable one",
         {"q", "-play", ""},
         args({"q", "-play", ""}),
         {"q", "-play", ""},
         {"", "", ""}},
        {"an argument the toolkit left out is put back in its place",
         {"q", "-play", "a\xff.quorlog"},
         args({"q", "-play"}),
         {"q", "-play", ""},
         {"", "", "a\\xff.quorlog"}},
        {"options the toolkit took leave its texts as they are",
         {"q", "--sync", "-play", "a.quorlog"},
         args({"q", "-play", "a.quorlog"}),
         {"q", "-play", "a.quorlog"},
         {"", "", ""}},
        {"bytes of another command line are not used",
         {"q"},
         args({"q", "-play", ""}),
         {"q", "-play", ""},
         {"", "", ""}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const AppRules::Arguments read = AppRules::ArgumentsOf(c.raw, c.converted);
        std::vector<std::string> texts;
        // Compared as UTF-8 bytes, so the result does not depend on the locale the tests run in.
        for (const wxString& arg : read.args)
            texts.push_back(arg.utf8_string());
        EXPECT_EQ(texts, c.args);
        EXPECT_EQ(read.unreadable, c.unreadable);
    }
    // The message depends on the option before the unreadable name: -play takes a file and is
    // named in the text, while the unknown -x gives an empty message.
    AppRules::Arguments named =
        AppRules::ArgumentsOf({"q", "-play", "a\xff.quorlog"}, args({"q", "-play", ""}));
    EXPECT_EQ(AppRules::UnreadableOptionFile(named),
              "The file name given after \"-play\" cannot be read as text: \"a\\xff.quorlog\". Rename the "
              "file, or open it from the program.");
    named = AppRules::ArgumentsOf({"q", "-x", "a\xff.quorlog"}, args({"q", "-x", ""}));
    EXPECT_EQ(AppRules::UnreadableOptionFile(named), "") << "no option, no file";
}

// Four places build a version text on their own; this keeps them from drifting apart when the
// version changes.
TEST(AppStart, EveryVersionTextOfTheProgramNamesTheSameVersion)
{
    // The banner, the log headers' creator, the system report and the web client's name.
    EXPECT_EQ(RawLogHelper::getCreator(), AppRules::FullVersion());
    wxFileConfig report;
    SystemInfoPacker::GetPack(report);
    EXPECT_EQ(report.Read("/QuorDesk/Version", ""), "1.5.24");
    EXPECT_EQ(report.Read("/QuorDesk/Date", ""), "2014-01-06");
    EXPECT_EQ(WebHelper::GetUserAgent(), "QuorDesk 1.5.24 (2014-01-06) " + wxGetOsDescription());
}

// Modifiers come out in the fixed order Ctrl, Alt, Shift, Meta however they were combined, and a
// letter is shown as a capital. A key that is itself a modifier, or WXK_NONE, gives an empty text
// even with a modifier held.
TEST(AppStart, KeyTextsFollowTheDocumentedTable)
{
    using K = wxKeyBind;
    const struct
    {
        int modifiers;
        int key;
        const char* text;
    } cases[] = {
        {K::CTRL, WXK_TAB, "Ctrl+Tab"},
        {K::ALT, '0', "Alt+0"},
        {K::SHIFT, WXK_TAB, "Shift+Tab"},
        {K::CTRL | K::SHIFT, WXK_TAB, "Ctrl+Shift+Tab"},
        {K::ALT | K::CTRL | K::SHIFT | K::META, 'a', "Ctrl+Alt+Shift+Meta+A"},
        {K::CTRL, WXK_F1, "Ctrl+F1"},
        {K::CTRL, WXK_F24, "Ctrl+F24"},
        {0, WXK_F11, "F11"},
        {K::ALT, WXK_NUMPAD7, "Alt+NumPad 7"},
        {K::CTRL, WXK_PAGEDOWN, "Ctrl+PgDn"},
        {K::CTRL, ',', "Ctrl+,"},
        {K::CTRL, WXK_CONTROL, ""},
        {K::ALT, WXK_ALT, ""},
        {K::CTRL, WXK_SHIFT, ""},
        {K::CTRL, WXK_NONE, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(wxKeyBind::Text(c.modifiers, c.key), c.text);
    }
}

// Runs the filter as a plain function: an event, whether the blocker is running, the full-screen
// key and a callback for group keys go in; what to do with the event comes out. No window or real
// key press is involved.
TEST(AppStart, HotKeysActOnceWithinTheBlockerAndLeaveTextAndDialogsAlone)
{
    using K = wxKeyBind;
    using A = HotKeyAction;
    // Makes a key press whose other fields keep their defaults. The variants below change one
    // field of a combination that the table shows to be accepted, so a refusal can come only from
    // that field.
    auto key = [](int modifiers, int code) {
        HotKeyEvent e;
        e.kind = HotKeyEvent::KEY_DOWN;
        e.modifiers = modifiers;
        e.keyCode = code;
        return e;
    };
    auto menu = [](bool ofBlockingKey) {
        HotKeyEvent e;
        e.kind = HotKeyEvent::MENU_COMMAND;
        e.commandOfBlockingKey = ofBlockingKey;
        return e;
    };
    HotKeyEvent noFocus = key(K::CTRL, WXK_TAB);
    noFocus.hasFocus = false;
    HotKeyEvent dialog = key(K::CTRL, WXK_TAB);
    dialog.focusIsDialog = true;
    HotKeyEvent text = key(K::CTRL, WXK_TAB);
    text.sourceIsText = true;
    HotKeyEvent noSource = key(K::ALT, '0');
    noSource.hasSource = false;
    // Keeps the default kind, so it stands for an event that is neither a key press nor a menu
    // command.
    HotKeyEvent other;
    const struct
    {
        const char* name;
        HotKeyEvent event;
        bool blocker;
        // 1 takes the event and -1 lets it go on, as in the toolkit's event filters. Shift+Tab
        // shows that the two are independent of the action: it moves to the next table and still
        // returns -1.
        int result;
        A action;
        // Whether the filter asks for the blocker to be started. Alt+0 and Ctrl+F1 act and start
        // it even while it runs; Ctrl+Tab, Shift+Tab and the full-screen key are then swallowed
        // without an action.
        bool startsBlocker;
    } cases[] = {
        {"no focus", noFocus, false, -1, A::NONE, false},
        {"focus on a dialog", dialog, false, -1, A::NONE, false},
        {"text control", text, false, -1, A::NONE, false},
        {"no source", noSource, false, -1, A::NONE, false},
        {"other event", other, true, -1, A::NONE, false},
        {"menu command, blocker idle", menu(true), false, -1, A::NONE, false},
        // The command of the key that was just handled is the same action twice.
        {"the key's own menu command", menu(true), true, 1, A::NONE, false},
        // A click or another key's command within the half second is the user's next action.
        {"another menu command", menu(false), true, -1, A::NONE, false},
        {"plain letter", key(0, 'A'), false, -1, A::NONE, false},
        {"Meta alone counts as no modifier", key(K::META, WXK_TAB), false, -1, A::NONE, false},
        {"Alt key itself", key(K::ALT, WXK_ALT), false, -1, A::NONE, false},
        {"unnamed key", key(K::CTRL, WXK_NONE), false, -1, A::NONE, false},
        {"Alt+0", key(K::ALT, '0'), false, 1, A::LOAD_LAST_LOG, true},
        {"Alt+0 while blocked", key(K::ALT, '0'), true, 1, A::LOAD_LAST_LOG, true},
        {"full-screen key", key(K::CTRL, 'F'), false, 1, A::TOGGLE_FULL_SCREEN, true},
        {"full-screen key while blocked", key(K::CTRL, 'F'), true, 1, A::NONE, false},
        {"Ctrl+F1", key(K::CTRL, WXK_F1), true, 1, A::SHOW_PREFERENCES, true},
        {"Ctrl+Tab", key(K::CTRL, WXK_TAB), false, 1, A::NEXT_PAGE, true},
        {"Ctrl+Shift+Tab", key(K::CTRL | K::SHIFT, WXK_TAB), false, 1, A::PREVIOUS_PAGE, true},
        {"Ctrl+Tab while blocked", key(K::CTRL, WXK_TAB), true, 1, A::NONE, false},
        {"group hot key", key(K::ALT, 'G'), false, 1, A::GAUGE_GROUP_SHOWN, true},
        {"group hot key while blocked", key(K::ALT, 'G'), true, 1, A::GAUGE_GROUP_SHOWN, false},
        {"Shift+Tab goes on to the control", key(K::SHIFT, WXK_TAB), false, -1, A::NEXT_TABLE, true},
        {"Shift+Tab while blocked", key(K::SHIFT, WXK_TAB), true, 1, A::NONE, false},
        {"unbound key", key(K::ALT, 'Q'), false, -1, A::NONE, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<wxString> offered;
        // The callback plays the gauge groups: it accepts only Alt+G, so Alt+Q falls through as an
        // unbound key. "Ctrl+F" is passed in as the full-screen key, which is why the table uses
        // that combination.
        const HotKeyResult r = AppRules::FilterHotKey(c.event, c.blocker, "Ctrl+F", [&](const wxString& k) {
            offered.push_back(k);
            return k == "Alt+G";
        });
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.action, c.action);
        EXPECT_EQ(r.startBlocker, c.startsBlocker);
    }
}

// A program exception with a line break in its text, so the box texts are checked with a message
// of more than one line.
class PortGone : public QuorExceptionBase
{
public:
    PortGone() : QuorExceptionBase(-100) {}
    wxString toString() const override { return "The port\nis gone"; }
    wxString getErrorCodeAsString() const override { return "SP_CANNOT_OPEN"; }
};

wxString stamp(const wxDateTime& t)
{
    return t.FormatISODate() + " " + t.FormatISOTime();
}

// Program exceptions are dated by their own time stamp; the SQLite and unknown kinds use the time
// handed in. An int and a std::runtime_error give the same text, so the "x" of the latter does not
// appear.
TEST(AppStart, ErrorBoxTextsNameTheKindTheCodeAndTheTime)
{
    // A fixed time with one-digit hour, minute and second, so the expected texts also prove the
    // zero padding: 9, 5 and 7 become 09:05:07.
    const wxDateTime entry(17, wxDateTime::Dec, 2026, 9, 5, 7);
    // Kept as an object because its time is set when it is made. make_exception_ptr copies it, and
    // the expected text reads the same stamp from this one.
    const PortGone quor;
    // The library's own wording of its codes.
    const wxSQLite3Exception busy(5, "database is locked");
    const struct
    {
        const char* name;
        std::exception_ptr error;
        wxString expected;
    } cases[] = {
        {"SQLite", std::make_exception_ptr(wxSQLite3Exception(5, "database is locked")),
         "SQLite exception caught.\n\nError message: " + busy.GetMessage() +
             "\nErrorcode:5\nErrorCodeAsString:" + wxSQLite3Exception::ErrorCodeAsString(5) +
             "\nCaught time: 2026-12-17 09:05:07"},
        {"program", std::make_exception_ptr(quor),
         "Exception caught.\n\nThe port\nis gone\nCaught time: " + stamp(quor.GetTimeStamp())},
        {"int", std::make_exception_ptr(42), "Unhandled unknown exception caught.\nTime:2026-12-17 09:05:07"},
        {"standard", std::make_exception_ptr(std::runtime_error("x")),
         "Unhandled unknown exception caught.\nTime:2026-12-17 09:05:07"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppRules::DescribeException(c.error, entry), c.expected);
    }
}

/// Answers the error box as told and keeps what it showed.
class BoxAnswer
{
public:
    // Installs both hooks while the members are initialised and remembers the ones they replace.
    // The lists are declared before m_previous, so they are already built when the box hook, which
    // writes to them, goes in.
    explicit BoxAnswer(int answer)
        : m_previous(MyApp::SetMessageBox([this, answer](const wxString& text, const wxString& caption,
                                                         long style,
                                                         const MsgDlgExtraButtonsObjArray& buttons) {
              texts.push_back(text);
              captions.push_back(caption);
              styles.push_back(style);
              // Only the buttons of the last box are kept, while texts, captions and styles gather
              // over all boxes.
              labels.clear();
              for (size_t i = 0; i < buttons.size(); ++i)
                  labels += wxString::Format("%ld=", buttons[i].GetButtonId()) + buttons[i].GetLabel() + ";";
              return answer;
          })),
          m_previousExit(MyApp::SetExitFunction([this] { ++exits; }))
    {
    }
    // Puts the earlier hooks back before the members go, since the installed ones point into this
    // object. Nested instances therefore have to end in reverse order.
    ~BoxAnswer()
    {
        MyApp::SetMessageBox(m_previous);
        MyApp::SetExitFunction(m_previousExit);
    }
    std::vector<wxString> texts;
    std::vector<wxString> captions;
    std::vector<long> styles;
    wxString labels;
    // The replaced exit function only counts, so answering Abort does not end the test program.
    int exits = 0;

private:
    MyApp::MessageBoxFn m_previous;
    std::function<void()> m_previousExit;
};

// Connect needs a method of the event handler itself, so the throwing handler of the old style
// lives in a frame class.
class Thrower : public wxFrame
{
public:
    Thrower() : wxFrame(nullptr, wxID_ANY, "thrower") {}
    void Legacy(wxCommandEvent&) { throw wxSQLite3Exception(5, "database is locked"); }
};

/// Every way a handler can be reached: a handler bound at run time, a legacy method pointer, and a
/// deferred call that escapes outside the handler dispatch. After each box the loop goes on.
TEST(AppStart, GuardShowsTheBoxForEveryEscapingExceptionAndTheLoopGoesOn)
{
    ASSERT_TRUE(dynamic_cast<MyApp*>(wxTheApp)) << "the window tests run inside the program object";
    const int kBound = wxWindow::NewControlId();
    const int kLegacy = wxWindow::NewControlId();
    auto* frame = new Thrower;
    // Raised by a harmless menu event queued behind each throwing one; it goes up only if the loop
    // still delivers events after the exception.
    int afterwards = 0;
    frame->Bind(
        wxEVT_BUTTON, [](wxCommandEvent&) { throw PortGone(); }, kBound);
    frame->Connect(kLegacy, wxEVT_BUTTON, wxCommandEventHandler(Thrower::Legacy));
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++afterwards; });

    const struct
    {
        const char* name;
        std::function<void()> fire;
        const char* head;
    } cases[] = {
        {"bound handler throwing a program exception",
         [&] { frame->GetEventHandler()->AddPendingEvent(wxCommandEvent(wxEVT_BUTTON, kBound)); },
         "Exception caught.\n\nThe port\nis gone\nCaught time: "},
        {"legacy handler throwing an SQLite exception",
         [&] { frame->GetEventHandler()->AddPendingEvent(wxCommandEvent(wxEVT_BUTTON, kLegacy)); },
         "SQLite exception caught.\n\nError message: "},
        {"deferred call throwing an int", [&] { frame->CallAfter([] { throw 7; }); },
         "Unhandled unknown exception caught.\nTime:"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new one for each case, so `texts` starts empty and a size of 1 means one box for this
        // exception.
        BoxAnswer box(MyApp::ID_IGNORE);
        const int before = afterwards;
        c.fire();
        // Queued after the throwing event on the same frame, so once the counter has risen the
        // exception has already been dealt with.
        frame->GetEventHandler()->AddPendingEvent(wxCommandEvent(wxEVT_MENU, wxID_ANY));
        ASSERT_TRUE(runEventLoopUntil([&] { return afterwards > before; }, 20000));
        ASSERT_EQ(box.texts.size(), 1u);
        EXPECT_TRUE(box.texts[0].StartsWith(c.head)) << box.texts[0];
        // Takes the last line, cuts up to the first colon and strips the blank on the left:
        // "Caught time: 2026-12-17 09:05:07" leaves "2026-12-17 09:05:07", which must parse as a
        // date and time. "Time:" without a blank works the same way.
        EXPECT_TRUE(
            wxDateTime().ParseISOCombined(box.texts[0].AfterLast('\n').AfterFirst(':').Trim(false), ' '))
            << box.texts[0];
        EXPECT_EQ(box.captions[0], "QuorDesk message");
        EXPECT_EQ(box.styles[0] & wxICON_ERROR, wxICON_ERROR);
        EXPECT_EQ(box.labels, "11=Ignore;12=Copy to clipboard;13=Send report;10=Abort;");
        EXPECT_EQ(box.exits, 0);
    }
    frame->Destroy();
}

// Line breaks must survive the copy too, so the whole text is compared and not just its beginning.
// Copying must not lead to the exit function either.
TEST(AppStart, CopyPutsExactlyTheBoxTextOnTheClipboard)
{
    BoxAnswer box(MyApp::ID_COPY);
    const wxString text = "Exception caught.\n\nline one\nline two\nCaught time: 2026-12-17 09:05:07";
    EXPECT_EQ(MyApp::ShowExceptionMessageBox(text, wxVariantHash()), MyApp::ID_COPY);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject data;
    EXPECT_TRUE(wxTheClipboard->GetData(data));
    wxTheClipboard->Close();
    EXPECT_EQ(data.GetText(), text);
    EXPECT_EQ(box.exits, 0);
}

TEST(AppStart, NoKeyOfTheExceptionBoxEndsTheProgram)
{
    // The real box: the keys go to it as the window system hands them on (the key hook first).
    const MyApp::MessageBoxFn previousBox = MyApp::SetMessageBox(nullptr);
    int exits = 0;
    const std::function<void()> previousExit = MyApp::SetExitFunction([&] { ++exits; });
    const struct
    {
        const char* what;
        // A negative code means the key with Shift held: -WXK_TAB is Shift+Tab.
        std::vector<int> keys;
        // Return, Enter and Space are expected to press Ignore. Escape gives wxID_CANCEL, and only
        // the row that moves to the last button on purpose reaches Abort.
        int answer;
    } cases[] = {
        {"Return", {WXK_RETURN}, MyApp::ID_IGNORE},
        {"Keypad Enter", {WXK_NUMPAD_ENTER}, MyApp::ID_IGNORE},
        {"Space", {WXK_SPACE}, MyApp::ID_IGNORE},
        {"Escape", {WXK_ESCAPE}, wxID_CANCEL},
        {"Shift+Tab, then Return, presses the last button", {-WXK_TAB, WXK_RETURN}, MyApp::ID_ABORT},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        exits = 0;
        bool typed = false;
        wxStopWatch clock;
        wxTimer look;
        // The dialog blocks the call below, so the keys are sent from a timer that ticks inside
        // the dialog's own event loop.
        look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            bcMessageDialog* box = nullptr;
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* shown = dynamic_cast<bcMessageDialog*>(top); shown && shown->IsModal())
                    box = shown;
            // The key goes to the box's control that holds the keyboard (the display's focus may be in a
            // window of a test beside this one).
            wxWindow* focus = wxWindow::FindFocus();
            // When the focus is elsewhere, the first child of one by one pixel that accepts the
            // focus is taken as the control that receives the box's keys.
            if (box && (!focus || wxGetTopLevelParent(focus) != box))
            {
                focus = nullptr;
                for (wxWindow* child : box->GetChildren())
                    if (!focus && child->AcceptsFocus() && child->GetSize() == wxSize(1, 1))
                        focus = child;
            }
            if (!typed && box && focus && box->IsShownOnScreen())
            {
                // Set before the keys are sent, so a tick that comes while they are handled does
                // not send them a second time.
                typed = true;
                for (int key : c.keys)
                {
                    // The event is made by hand and carries no keyboard state, so code and Shift
                    // are set from the sign of the table's value.
                    wxKeyEvent hook(wxEVT_CHAR_HOOK);
                    hook.m_keyCode = key < 0 ? -key : key;
                    hook.m_shiftDown = key < 0;
                    hook.SetEventObject(focus);
                    focus->GetEventHandler()->ProcessEvent(hook);
                }
            }
            // After 30 seconds the box is ended with -1, which no row expects, so a key without
            // effect fails the case instead of blocking the run.
            if (clock.Time() > 30000)
                for (wxWindow* top : wxTopLevelWindows)
                    if (auto* stuck = dynamic_cast<bcMessageDialog*>(top); stuck && stuck->IsModal())
                    {
                        ADD_FAILURE()
                            << (typed ? "the key did not answer the box" : "the box never took the focus");
                        stuck->EndModal(-1);
                    }
        });
        look.Start(50);
        const int answer =
            MyApp::ShowExceptionMessageBox("Exception caught.\n\nThe port is gone", wxVariantHash());
        look.Stop();
        EXPECT_TRUE(typed);
        EXPECT_EQ(answer, c.answer);
        // Counts the exit calls of this row alone, as `exits` is set back to 0 at the top of the
        // loop: one for Abort, none for the rest.
        EXPECT_EQ(exits, c.answer == MyApp::ID_ABORT ? 1 : 0);
    }
    // Both hooks belong to the program object that the other tests share, so they must not keep
    // pointing at this test's locals.
    MyApp::SetExitFunction(previousExit);
    MyApp::SetMessageBox(previousBox);
}

TEST(AppStart, AbortWritesTheKeptResourceSamplesBeforeTheProgramEnds)
{
    TempDir temp;
    const wxString path = temp.file("resourcelog-1.log");
    ResourcesLoggerHelper::Init(path);
    ResourceUsage sample;
    ResourcesLoggerHelper::AddEntry(sample);
    // Proves that the sample is still only in memory, so the file found later can come only from
    // the Abort path.
    ASSERT_FALSE(wxFileName::FileExists(path)) << "one sample stays in memory until a batch is full";
    {
        // The scope ends before the file is read, so the real hooks are back by then.
        BoxAnswer box(MyApp::ID_ABORT);
        MyApp::ShowExceptionMessageBox("Unhandled unknown exception caught.", wxVariantHash());
        EXPECT_EQ(box.exits, 1);
    }
    EXPECT_FALSE(TempDir::read(path).empty());
    ResourcesLoggerHelper::Reset();
}

/// A program folder of its own: settings, the layout database, old program logs; the program object
/// starts in it, offline, and the window closes again.
class OfflineStart : public ::testing::Test
{
protected:
    // Runs before the members are destroyed: the window closes while the temporary folder and the
    // replaced boxes are still in place, also when an assertion ended the test early.
    ~OfflineStart() override { CloseAndWait(m_frame); }

    void prepare()
    {
        // No device link: a start without "start_offline" must not probe the machine's ports.
        temp.write("config/v7azu.cfg",
                   ("comm_enabled=0\nport=" + temp.file("none") + "\n[devices/k7]\nlayoutFile=layout.db\n")
                       .ToStdString());
        ASSERT_TRUE(FillStartLayout(temp.file("config/layout.db")));
        // Twelve old logs are more than the ten the program keeps, so the rotation at the start
        // has something to remove.
        for (int i = 0; i < 12; ++i)
            temp.write(wxString::Format("logs/filelog-%d.log", 1500000000 + i), "old\n");
    }

    // `unreadable` is matched to `line` by position. The frame is remembered for the destructor,
    // and a failed start is recorded but not fatal, so callers test the pointer themselves.
    MainFrame* start(const wxArrayString& line, const std::vector<wxString>& unreadable = {})
    {
        auto* app = dynamic_cast<MyApp*>(wxTheApp);
        EXPECT_TRUE(app && app->Start(line, unreadable));
        m_frame = app ? app->getMainFrame() : nullptr;
        return static_cast<MainFrame*>(m_frame);
    }

    TempDir temp;
    ProgramScopes scopes;
    // Answers every box of the start at once; a real one would block the test until someone
    // pressed a button.
    BoxAnswer box{wxOK};

private:
    wxWindow* m_frame = nullptr;
    ProgramStateScope m_state;
};

TEST_F(OfflineStart, ShowsTheStoredToolbarsAndClosingLeavesASoundPerspective)
{
    prepare();
    MainFrame* frame = start(args({temp.file("quordesk").utf8_str().data(), "-triggerlog"}));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetTitle(), "QuorDesk");
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(appHelper::getMainFrameWindow(), frame);
    ASSERT_TRUE(frame->GetController());
    EXPECT_EQ(QuorContextHelper::getObject("QuorDeskController"), frame->GetController());
    EXPECT_FALSE(frame->GetController()->isOnline()) << "-triggerlog with a file starts offline";
    EXPECT_TRUE(ProjectHelper::IsInitialized()) << "the project manager starts before the main window";

    const AuiPaneToolBarHash& bars = frame->GetLayoutHandler()->GetToolBars();
    std::vector<wxString> names;
    for (const auto& bar : bars)
        names.push_back(bar.first);
    // Sorted because the toolbars come out of a hash; the expected list is in alphabetical order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<wxString>{"Flags", "Main", "Replay on log"}));
    for (const char* tab : {"Start here", "Log"})
        EXPECT_NE(frame->GetFixedTabsMenu()->FindItem(tab), wxNOT_FOUND) << tab;

    wxArrayString logs;
    wxDir::GetAllFiles(temp.file("logs"), &logs, "filelog-*.log");
    // The twelve prepared logs and whatever the start adds must be cut down to ten.
    EXPECT_EQ(logs.size(), 10u) << "the program logs rotate at ten";

    ASSERT_TRUE(frame->Close());
    // The settings are read only after the main window is gone, since closing is what this test
    // expects to leave the stored layout behind.
    ASSERT_TRUE(runEventLoopUntil([] { return appHelper::getMainFrameWindow() == nullptr; }, 20000));
    wxFileConfig saved(wxEmptyString, wxEmptyString, temp.file("config/gui.cfg"), wxEmptyString,
                       wxCONFIG_USE_LOCAL_FILE);
    const wxString perspective = saved.Read("/layout/k7/perspective", "");
    EXPECT_TRUE(LayoutRules::IsSoundPerspective(perspective)) << perspective;
    // The semicolon ends the name in the stored layout, so a pane whose name merely begins with
    // "Main" does not count.
    for (const char* bar : {"name=Main;", "name=Flags;", "name=Replay on log;"})
        EXPECT_TRUE(perspective.Contains(bar)) << bar;
}

TEST_F(OfflineStart, AnExportKilledInTheLastRunLeavesNoTempFileAfterTheStart)
{
    prepare();
    // The last run exported an MSQ beside the user's files and was killed in the middle of it.
    const wxString exports = temp.file("exports");
    const wxString msq = temp.write("exports/sample.msq", "old");
    // Has to be the path the program itself uses in its config folder, or the start would not
    // learn of the unfinished write.
    const wxString journal = temp.file("config/unfinished-writes");
    // Another process writes 1 << 20 (1048576) bytes and is killed on the way, so its temp file
    // stays behind as after a real crash.
    const pid_t killed = killedwrite::inTheMiddleOf(msq, std::string(1 << 20, 'n'),
                                                    [&] { AtomicFile::keepJournalIn(journal); });
    ASSERT_GT(killed, 0);
    wxArrayString left;
    wxDir::GetAllFiles(exports, &left, "sample.msq.tmp-*");
    ASSERT_EQ(left.size(), 1u) << "the killed export left its temp file";
    // Created after the listing above, so left[0] is surely the killed export's file. This name
    // fits the same pattern but is in no journal: a start that cleaned up by pattern would delete
    // the user's file.
    const wxString similar = temp.write("exports/sample.msq.tmp-1-1", "the user's");
    const wxString notes = temp.write("exports/sample.msq.tmp", "the user's too");

    ASSERT_TRUE(start(args({temp.file("quordesk").utf8_str().data(), "-triggerlog"})));
    EXPECT_FALSE(wxFileExists(left[0])) << "the temp file outlived the start";
    // The interrupted export wrote beside the target, so the earlier content must be whole.
    EXPECT_EQ(TempDir::read(msq), "old");
    EXPECT_EQ(TempDir::read(similar), "the user's");
    EXPECT_EQ(TempDir::read(notes), "the user's too");
}

TEST_F(OfflineStart, AFileNamedOnTheCommandLineThatIsNotThereIsReported)
{
    prepare();
    MainFrame* frame = start(args({temp.file("quordesk").utf8_str().data(), "-play", "/no/such.quorlog"}));
    ASSERT_TRUE(frame);
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_EQ(box.texts[0], "The file \"/no/such.quorlog\" given on the command line does not exist.");
    // The option is dropped along with the report, so nothing later in the program tries to play a
    // file that does not exist.
    EXPECT_TRUE(frame->GetOptions().find("-play") == frame->GetOptions().end());
}

TEST_F(OfflineStart, AFileNameOnTheCommandLineThatIsNoTextIsNamedByItsBytes)
{
    prepare();
    // The third argument is empty and the third entry of the second list holds its escaped bytes;
    // the shared position is what ties the message to -play.
    MainFrame* frame =
        start(args({temp.file("quordesk").utf8_str().data(), "-play", ""}), {"", "", "/logs/a\\xff.quorlog"});
    ASSERT_TRUE(frame);
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_EQ(box.texts[0], "The file name given after \"-play\" cannot be read as text: "
                            "\"/logs/a\\xff.quorlog\". Rename the file, or open it from the program.")
        << "a file was given: not \"No log file was given\"";
    EXPECT_TRUE(frame->GetOptions().find("-play") == frame->GetOptions().end());
}

} // namespace

// Preferences -> "Hotkey config" -> the table editor's target: a key bound there, copied into a new profile
// that is then made the one in use, runs the command in table editors made afterwards.
TEST_F(OfflineStart, HotKeyConfigBindsAKeyThatNewTableEditorsRun)
{
    prepare();
    MainFrame* frame = start(args({temp.file("quordesk").utf8_str().data(), "-triggerlog"}));
    ASSERT_TRUE(frame);
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_TRUE(bar);
    wxMenu* prefs = bar->GetMenu(bar->FindMenu("&Preferences"));
    ASSERT_TRUE(prefs);
    // The inner FindItem turns the label into an id and the outer one turns that id into the item.
    wxMenuItem* config = prefs->FindItem(prefs->FindItem("Hotkey config"));
    ASSERT_TRUE(config && config->GetSubMenu());
    const int grid = config->GetSubMenu()->FindItem("2D table editor");
    ASSERT_NE(grid, wxNOT_FOUND);
    wxCommandEvent choose(wxEVT_MENU, grid);
    // The command is handled before this returns, so the editor can be looked up among the
    // top-level windows right after it.
    frame->GetEventHandler()->ProcessEvent(choose);
    wxHotKeyManagerGUI* editor = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<wxHotKeyManagerGUI*>(window))
            editor = found;
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->GetTitle(), "HotKey managing for 2D table editor");

    auto click = [editor](int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        editor->GetEventHandler()->ProcessEvent(event);
    };
    ASSERT_TRUE(editor->GetCommandList()->SetStringSelection("Increase value (small step)"));
    // Selecting from code sends no event, so the list's selection event is sent by hand; the same
    // goes for the profile box below.
    wxCommandEvent pick(wxEVT_LISTBOX, wxHotKeyManagerGUI::ID_COMMANDS);
    editor->GetEventHandler()->ProcessEvent(pick);
    // Down and up are both sent, as for a real key press, before the box is expected to show
    // "Ctrl+K".
    for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP})
    {
        wxKeyEvent key(type);
        key.m_keyCode = 'K';
        key.SetControlDown(true);
        editor->GetKeyBox()->GetEventHandler()->ProcessEvent(key);
    }
    EXPECT_EQ(editor->GetKeyBox()->GetValue(), "Ctrl+K");
    click(wxHotKeyManagerGUI::ID_ADD);
    EXPECT_NE(editor->GetShortcutList()->FindString("Ctrl+K", true), wxNOT_FOUND);

    editor->GetTitleText()->ChangeValue("Mine");
    // The new profile takes its name from the title field and includes the key just added. It must
    // then be chosen and activated; making it is not enough for the editors to use it.
    click(wxHotKeyManagerGUI::ID_MAKE);
    ASSERT_TRUE(editor->GetProfileCombo()->SetStringSelection("Mine"));
    wxCommandEvent choice(wxEVT_COMBOBOX, wxHotKeyManagerGUI::ID_PROFILES);
    editor->GetEventHandler()->ProcessEvent(choice);
    click(wxHotKeyManagerGUI::ID_ACTIVATE);
    EXPECT_EQ(editor->GetUsedLabel()->GetLabel(), "Currently used profile on 2D table editor: Mine");

    // Made only after the activation, because a table editor is expected to pick up the profile in
    // use when it is created.
    QUORTableEditor table;
    wxHotKeyManager* keys = table.GetHotKeyManager();
    ASSERT_TRUE(keys);
    // The file name is the target's name without blanks, an underscore and the profile: "2D table
    // editor" and "Mine" give 2Dtableeditor_Mine.db.
    EXPECT_EQ(keys->GetProfileDbFile(), DirHelper::GetPath(DH_HOTKEYS, true) + "2Dtableeditor_Mine.db");
    wxKeyEvent ctrlK(wxEVT_KEY_DOWN);
    ctrlK.m_keyCode = 'K';
    ctrlK.SetControlDown(true);
    EXPECT_EQ(keys->GetEvent(ctrlK, ""), "QUOR_TABLE_EDITOR_KEY_INC_SMALL");
    // The added key stands beside the command's existing E and does not replace it.
    EXPECT_EQ(keys->GetHotKeyStringBySymbol("QUOR_TABLE_EDITOR_KEY_INC_SMALL"), "E, Ctrl+K");
    editor->Close();
}
