// The user log window in a real frame: rows with their colour, icon and font size, repeated rows, the
// row cap, escaped plain texts beside catalogue markup, the queue shown on registration, links handed
// to the dialog manager, and the registration surviving an old window's end.
#include "app/UserLogWindow.h"

#include "firmware/ui/UserDialogBase.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <wx/frame.h>
#include <wx/html/htmlcell.h>

namespace {

// A shown top-level frame holding one log panel. The panel is made with the frame as its parent,
// so wxWidgets deletes it along with the frame and neither pointer is deleted by hand.
struct Frame
{
    Frame() : frame(new wxFrame(nullptr, wxID_ANY, "log", wxDefaultPosition, wxSize(600, 400)))
    {
        panel = new DebugPanel(frame, wxID_ANY);
        frame->Show();
    }
    // Destroy() on a top-level window only queues the deletion. The log window therefore lives on
    // after this destructor until the event loop gets to run.
    ~Frame() { frame->Destroy(); }
    UserLogWindow* window() const { return panel->window(); }
    // Delivers the pending page update; the view then holds what pageSource() said.
    wxString shown() const
    {
        // A timeout is only recorded as a failure here, and the text is still returned, so later
        // checks may then fail on an outdated view.
        EXPECT_TRUE(runEventLoopUntil([this] { return !window()->updatePending(); }, 20000));
        return window()->ToText();
    }
    wxFrame* frame;
    DebugPanel* panel;
};

int count(const wxString& text, const wxString& part)
{
    int n = 0;
    // The search resumes one character past each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(part); at != wxString::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Walks the siblings in the loop and the children by recursion, with a null cell ending both. It
// counts cells that report a link, not anchors, so one anchor of several words can give more than
// one; zero means no link at all.
int linkCount(const wxHtmlCell* cell)
{
    int n = 0;
    for (; cell; cell = cell->GetNext())
        n += (cell->GetLink() ? 1 : 0) + linkCount(cell->GetFirstChild());
    return n;
}

class RecordingDialogs : public UserDialogBase
{
public:
    void showDialog(const wxString& name, const wxString& targets) override
    {
        // The bar is added even when targets is empty, so a link without targets is recorded as
        // "ignition|".
        calls.push_back(name + "|" + targets);
    }
    std::vector<wxString> calls;

protected:
    bool openDialog(const wxString&) override { return true; }
};

} // namespace

TEST(UserLogWindow, RowsCarryTheColourIconAndFontSizeOfTheirTypeAndSize)
{
    // XL and XXL share font size 7, so only the icon's suffix tells them apart. The default size
    // gives the same suffix and font as M.
    const struct
    {
        UserLogType type;
        UserLogLineSize size;
        const char* icon;
        const char* font;
        const char* colour;
    } cases[] = {
        {UL_ERROR, UL_SIZE_DEFAULT, "ul-error-m.png", "3", "#FF0000"},
        {UL_INFO, UL_SIZE_S, "ul-info-s.png", "1", "#0000FF"},
        {UL_WARNING, UL_SIZE_L, "ul-warning-l.png", "5", "#9C6E01"},
        {UL_STOP, UL_SIZE_XL, "ul-stop-xl.png", "7", "#FF0000"},
        {UL_OK, UL_SIZE_XXL, "ul-ok-xxl.png", "7", "#006400"},
        {UL_UP, UL_SIZE_M, "ul-up-m.png", "3", "#277A7B"},
        {UL_DOWN, UL_SIZE_M, "ul-down-m.png", "3", "#C147C2"},
    };
    // Declared before the frame so that it is destroyed after it, as locals end in reverse order.
    UserLog::Scoped scope(nullptr);
    Frame f;
    for (const auto& c : cases)
    {
        UserLog::uLog(c.type, "row", c.size, UL_SHOW_ALWAYS);
        const wxString page = f.window()->pageSource();
        // New rows are added at the end, so the last "<tr>" starts the row just logged. Searching
        // the whole page could match an earlier case's row instead.
        const wxString last = page.Mid(page.rfind("<tr>"));
        EXPECT_NE(last.find(wxString::Format("%s\"></td>", c.icon)), wxString::npos) << c.icon << last;
        EXPECT_NE(last.find(wxString::Format("<font size=\"%s\" color=\"%s\">row</font>", c.font, c.colour)),
                  wxString::npos)
            << c.icon << last;
    }
    EXPECT_TRUE(f.window()->pageSource().StartsWith("<html><body><table cellspacing=2 cellpadding=2>\n<tr>"));
    EXPECT_TRUE(f.window()->pageSource().EndsWith("</font></td></tr>\n</table></body></html>"));
    EXPECT_EQ(count(f.shown(), "row"), 7);
}

TEST(UserLogWindow, RepeatedRowsFollowTheShowPolicy)
{
    UserLog::Scoped scope(nullptr);
    Frame f;
    UserLog::uLog(UL_INFO, "same", UL_SIZE_M, UL_SHOW_IF_CHANGED);
    UserLog::uLog(UL_INFO, "same", UL_SIZE_M, UL_SHOW_IF_CHANGED);
    EXPECT_EQ(f.window()->rowCount(), 1u);
    UserLog::uLog(UL_INFO, "same", UL_SIZE_M, UL_SHOW_ALWAYS);
    EXPECT_EQ(f.window()->rowCount(), 2u);
    // The policy compares with the last row only. The warning becomes row 3, and the info row
    // after it differs from that warning, so it is added as row 4 although the same info row
    // stands further up.
    UserLog::uLog(UL_WARNING, "same", UL_SIZE_M, UL_SHOW_IF_CHANGED);
    UserLog::uLog(UL_INFO, "same", UL_SIZE_M, UL_SHOW_IF_CHANGED);
    EXPECT_EQ(f.window()->rowCount(), 4u) << "another type counts as another row";
    EXPECT_EQ(count(f.shown(), "same"), 4);

    UserLog::ClearLogWindow();
    EXPECT_EQ(f.window()->pageSource(), "<html></html>");
    EXPECT_EQ(f.shown(), "");
    // The row logged last before the clear was this same type and text, so it still counts as
    // unchanged and the page stays empty.
    UserLog::uLog(UL_INFO, "same", UL_SIZE_M, UL_SHOW_IF_CHANGED);
    EXPECT_EQ(f.window()->rowCount(), 0u) << "clearing keeps the last row";
    UserLog::uLog(UL_OK, "fresh", UL_SIZE_M, UL_SHOW_IF_CHANGED);
    EXPECT_EQ(f.window()->rowCount(), 1u);
    // The cleared page has no table, so the first row after a clear has to bring the opening tags
    // back.
    EXPECT_TRUE(f.window()->pageSource().StartsWith("<html><body><table"));
    EXPECT_EQ(count(f.shown(), "fresh"), 1);
}

TEST(UserLogWindow, PlainTextStaysTextWhileCatalogueMarkupRenders)
{
    UserLog::Scoped scope(nullptr);
    Frame f;
    UserLog::uLog(UL_INFO, "file <b>x</b> & <a href=\"dlg\">y</a>.msq");
    UserLog::vLog(QuorMessage(MSG_WARNING, "m", "", "<b>bold</b><br>next"));
    UserLog::vLog(wxString("no_such_message_name"));
    const wxString text = f.shown();
    // ToText() gives the text as displayed, so finding the tags and the ampersand here shows they
    // were escaped in the page source.
    EXPECT_NE(text.find("file <b>x</b> & <a href=\"dlg\">y</a>.msq"), wxString::npos) << text;
    EXPECT_EQ(text.find("<b>bold"), wxString::npos) << text;
    EXPECT_NE(text.find("bold"), wxString::npos) << text;
    EXPECT_NE(text.find("Message handler error!"), wxString::npos) << text;
    EXPECT_NE(f.window()->pageSource().find("color=\"#FF0000\"><b>Message handler error!</b>"),
              wxString::npos);

    // Only the catalogue's anchor is a link in the view.
    EXPECT_EQ(linkCount(f.window()->GetInternalRepresentation()), 0);
}

TEST(UserLogWindow, ThePageKeepsTheNewestRowsUpToItsCap)
{
    UserLog::Scoped scope(nullptr);
    Frame f;
    const size_t total = UserLogWindow::MaxRows + 100;
    // With 100 rows too many, msg0 to msg99 are dropped and msg100 is the oldest left. The
    // semicolon ends the number, so that "msg99;" cannot match inside "msg990;".
    for (size_t i = 0; i < total; ++i)
        UserLog::uLog(UL_INFO, wxString::Format("msg%zu;", i));
    EXPECT_EQ(f.window()->rowCount(), UserLogWindow::MaxRows);
    const wxString text = f.shown();
    EXPECT_EQ(count(text, "msg"), int(UserLogWindow::MaxRows));
    EXPECT_EQ(text.find("msg99;"), wxString::npos);
    EXPECT_NE(text.find("msg100;"), wxString::npos);
    EXPECT_NE(text.find(wxString::Format("msg%zu;", total - 1)), wxString::npos);
}

TEST(UserLogWindow, QueuedCatalogueMessagesAppearWhenATabOpensAndAgainAfterItCloses)
{
    UserLog::Scoped scope(nullptr);
    // No window exists yet: the two catalogue messages wait in the queue, while the plain row
    // between them is not kept.
    UserLog::vLog(QuorMessage(MSG_INFO, "a", "", "early one"));
    UserLog::uLog(UL_INFO, "plain is lost");
    UserLog::vLog(QuorMessage(MSG_ERROR, "b", "", "early two"));
    {
        Frame f;
        const wxString text = f.shown();
        EXPECT_LT(text.find("early one"), text.find("early two")) << text;
        EXPECT_EQ(text.find("plain"), wxString::npos);
        // The queue keeps each message's type as well, since the error icon is on the page.
        EXPECT_NE(f.window()->pageSource().find("ul-error-m.png"), wxString::npos);
        EXPECT_EQ(UserLog::GetObserver(), static_cast<ObserverBase*>(f.window()));
        UserLog::GetObserver()->notify(wxString("status <line>"));
        EXPECT_NE(f.shown().find("status <line>"), wxString::npos);
        // Ends the panel alone, while its frame stays open, as when a tab is closed. The wait
        // lasts until the log has no registered window, so the next message must be queued.
        f.panel->Destroy();
        EXPECT_TRUE(runEventLoopUntil([] { return UserLog::registeredWindow() == nullptr; }, 20000));
    }
    UserLog::vLog(QuorMessage(MSG_INFO, "c", "", "while closed"));
    // Exactly one: the two early messages left the queue when the first window showed them.
    EXPECT_EQ(UserLog::queuedCount(), 1u);
    Frame reopened;
    EXPECT_NE(reopened.shown().find("while closed"), wxString::npos);
}

TEST(UserLogWindow, AnOldWindowsEndLeavesTheNewOneRegistered)
{
    UserLog::Scoped scope(nullptr);
    // Held by pointer so that it can end before the newer frame, which two plain locals declared
    // in this order could not do.
    auto older = std::make_unique<Frame>();
    Frame newer;
    older.reset();
    EXPECT_TRUE(runEventLoopUntil([&] { return !older; }, 100));
    // The old panel's window goes with its frame's delayed destruction.
    EXPECT_TRUE(runEventLoopUntil([] { return wxTopLevelWindows.GetCount() == 1; }, 20000));
    // The older window is deleted after the newer one registered. If its end cleared the
    // registration without checking whose it was, this would be null and the next row would not be
    // shown.
    EXPECT_EQ(UserLog::registeredWindow(), static_cast<UserLogSinkIF*>(newer.window()));
    UserLog::uLog(UL_INFO, "still here");
    EXPECT_NE(newer.shown().find("still here"), wxString::npos);
}

TEST(UserLogWindow, LinksGoToTheDialogManagerWithTheirTargets)
{
    UserLog::Scoped scope(nullptr);
    Frame f;
    // No dialog manager is set yet, so this click is dropped and not kept for later: three clicks
    // leave two recorded calls.
    f.window()->OnLinkClicked(wxHtmlLinkInfo("channels", "out1,out2"));
    RecordingDialogs dialogs;
    f.panel->setUserDialog(&dialogs);
    f.window()->OnLinkClicked(wxHtmlLinkInfo("channels", "out1,out2"));
    f.window()->OnLinkClicked(wxHtmlLinkInfo("ignition"));
    EXPECT_EQ(dialogs.calls, (std::vector<wxString>{"channels|out1,out2", "ignition|"}));
}
