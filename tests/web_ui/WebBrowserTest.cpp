// The browser window: address normalising, the history and its buttons, the controls' routing, and the
// real page engine on a local page and a page of the local web server.
#include "web/ui/WebBrowser.h"

#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcButton.h"
#include "drawing/IconSetsHelper.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebTestServer.h"

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include <vector>

namespace {

/// The window without an engine: every load is recorded, and a completed navigation is the test's call.
class RecordingBrowser : public wxWebBrowserBase
{
public:
    RecordingBrowser() : wxWebBrowserBase(nullptr) { BuildMainGUI(new wxPanel(this, ID_PAGE)); }
    bool LoadURL(const wxString& address) override
    {
        loads.push_back(address);
        return false;
    }
    /// What the engine reports when a page has come.
    void visit(const wxString& address) { AddHistory(address); }

    std::vector<wxString> loads;
};

struct BrowserFixture : ::testing::Test
{
    void SetUp() override
    {
        IconSetsHelper::Init();
        BitmapCanvasSystemSettings::Init(-1);
        browser = new RecordingBrowser;
    }
    void TearDown() override { browser->Destroy(); }

    std::vector<wxString> history() const
    {
        return std::vector<wxString>(browser->GetHistory().begin(), browser->GetHistory().end());
    }
    wxString status() const { return browser->GetStatusBar()->GetStatusText(0); }

    RecordingBrowser* browser = nullptr;
};

void press(bcButton* button)
{
    button->DoPress(false);
    button->DoPress(true);
}

} // namespace

TEST(WebBrowser, AddressesAreNormalised)
{
    const struct
    {
        const char* given;
        const char* normalised;
    } cases[] = {
        {"example.com/", "http://example.com"},
        {"example.com", "http://example.com"},
        {"https://example.com/a/", "https://example.com/a"},
        {"https://example.com//", "https://example.com/"},
        {"file:/tmp/page.html", "file:/tmp/page.html"},
        {"about:blank", "about:blank"},
        {"see about:blank/", "see about:blank"},
        {"FILE:/x", "http://FILE:/x"},
        {"", "http://"},
        {"/", "http://"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.normalised, wxWebBrowserBase::GetRealURL(c.given)) << c.given;
}

TEST_F(BrowserFixture, ANewWindowShowsABlankPageAndLoadsNothingWithoutHistory)
{
    EXPECT_EQ("Browsing", browser->GetTitle());
    EXPECT_EQ("about:blank", browser->GetAddressField()->GetValue());
    EXPECT_EQ("Done", status());
    EXPECT_EQ(2, browser->GetStatusBar()->GetFieldsCount());
    EXPECT_TRUE(browser->GetHistory().empty());
    EXPECT_EQ(-1, browser->GetHistoryPos());
    EXPECT_FALSE(browser->DoBack());
    EXPECT_FALSE(browser->DoForward());
    EXPECT_FALSE(browser->DoReload());
    EXPECT_TRUE(browser->loads.empty());
    EXPECT_EQ(wxString("http://quordesk.example/qd"), browser->GetHome());
    EXPECT_TRUE(browser->DoHome());
    EXPECT_EQ(std::vector<wxString>{"http://quordesk.example/qd"}, browser->loads);
    // The menu bar: File with Close, Navigate with the four actions and their keys.
    wxMenuBar* menus = browser->GetMenuBar();
    ASSERT_EQ(2u, menus->GetMenuCount());
    EXPECT_EQ("Close\tAlt-F4", menus->GetLabel(wxWebBrowserBase::ID_MENU_CLOSE));
    EXPECT_EQ("Back\tCtrl-Back", menus->GetLabel(wxWebBrowserBase::ID_MENU_BACK));
    EXPECT_EQ("Reload\tF5", menus->GetLabel(wxWebBrowserBase::ID_MENU_RELOAD));
}

TEST_F(BrowserFixture, BackAfterTwoPagesRecordsTheFirstAgainAndReloadTakesTheLastEntry)
{
    browser->visit("a.example/");
    browser->visit("http://b.example");
    EXPECT_EQ((std::vector<wxString>{"http://a.example", "http://b.example"}), history());
    EXPECT_EQ(1, browser->GetHistoryPos());
    EXPECT_EQ("http://b.example", browser->GetAddressField()->GetValue());

    ASSERT_TRUE(browser->DoBack());
    EXPECT_EQ(std::vector<wxString>{"http://a.example"}, browser->loads);
    browser->visit("http://a.example"); // the engine's answer to the load
    EXPECT_EQ((std::vector<wxString>{"http://a.example", "http://b.example", "http://a.example"}), history());
    EXPECT_EQ(0, browser->GetHistoryPos());
    EXPECT_FALSE(browser->GetBackButton()->IsEnabled());
    EXPECT_TRUE(browser->GetForwardButton()->IsEnabled());

    browser->loads.clear();
    ASSERT_TRUE(browser->DoReload());
    EXPECT_EQ(std::vector<wxString>{"http://a.example"}, browser->loads);
    // Back on the first entry stays there and loads it again.
    browser->loads.clear();
    ASSERT_TRUE(browser->DoBack());
    EXPECT_EQ(0, browser->GetHistoryPos());
    EXPECT_EQ(std::vector<wxString>{"http://a.example"}, browser->loads);
    // Forward to the last entry, and once more: the last entry again.
    browser->loads.clear();
    ASSERT_TRUE(browser->DoForward());
    ASSERT_TRUE(browser->DoForward());
    ASSERT_TRUE(browser->DoForward());
    EXPECT_EQ(2, browser->GetHistoryPos());
    EXPECT_EQ((std::vector<wxString>{"http://b.example", "http://a.example", "http://a.example"}),
              browser->loads);
    EXPECT_TRUE(browser->GetBackButton()->IsEnabled());
    EXPECT_FALSE(browser->GetForwardButton()->IsEnabled());
}

TEST_F(BrowserFixture, AnEnteredAddressLoadsAndJoinsTheHistoryOnce)
{
    const auto enter = [this](const wxString& text) {
        browser->GetAddressField()->SetValue(text);
        wxCommandEvent enterKey(wxEVT_TEXT_ENTER, wxWebBrowserBase::ID_ADDRESS);
        enterKey.SetEventObject(browser->GetAddressField());
        browser->GetAddressField()->GetEventHandler()->ProcessEvent(enterKey);
    };
    enter("a.example");
    enter("b.example/");
    EXPECT_EQ((std::vector<wxString>{"a.example", "b.example/"}), browser->loads);
    EXPECT_EQ("http://b.example", browser->GetAddressField()->GetValue());
    // The last entry again: nothing added. An earlier one: appended, the position stays.
    enter("http://b.example");
    EXPECT_EQ((std::vector<wxString>{"http://a.example", "http://b.example"}), history());
    enter("a.example");
    EXPECT_EQ((std::vector<wxString>{"http://a.example", "http://b.example", "http://a.example"}), history());
    EXPECT_EQ(1, browser->GetHistoryPos());
}

TEST_F(BrowserFixture, ButtonsAndMenuItemsNavigate)
{
    browser->visit("http://a.example");
    browser->visit("http://b.example");
    press(browser->GetBackButton());
    ASSERT_TRUE(runEventLoopUntil([&] { return browser->loads.size() == 1; }, 10000));
    EXPECT_EQ("http://a.example", browser->loads[0]);

    const struct
    {
        int id;
        const char* loaded;
    } items[] = {{wxWebBrowserBase::ID_MENU_FORWARD, "http://b.example"},
                 {wxWebBrowserBase::ID_MENU_BACK, "http://a.example"},
                 {wxWebBrowserBase::ID_MENU_RELOAD, "http://b.example"},
                 {wxWebBrowserBase::ID_MENU_HOME, "http://quordesk.example/qd"}};
    for (const auto& item : items)
    {
        browser->loads.clear();
        wxCommandEvent menu(wxEVT_MENU, item.id);
        browser->ProcessWindowEvent(menu);
        EXPECT_EQ(std::vector<wxString>{item.loaded}, browser->loads) << item.id;
    }
    browser->Show();
    wxCommandEvent close(wxEVT_MENU, wxWebBrowserBase::ID_MENU_CLOSE);
    browser->ProcessWindowEvent(close);
    EXPECT_TRUE(wxPendingDelete.Member(browser));
    // Destroyed by the close: the fixture must not destroy it again.
    browser = new RecordingBrowser;
}

TEST(WebBrowser, TheVariantWithoutEngineLoadsNothingAndBuildsNothing)
{
    auto* dummy = new wxWebBrowserDummy(nullptr);
    EXPECT_FALSE(dummy->LoadURL("http://a.example"));
    EXPECT_TRUE(dummy->DoHome());
    EXPECT_EQ(nullptr, dummy->GetAddressField());
    EXPECT_EQ(nullptr, dummy->GetStatusBar());
    dummy->AddHistory("http://a.example");
    EXPECT_TRUE(dummy->GetHistory().empty());
    dummy->Destroy();
}

TEST(WebBrowserEngine, ALocalPageThenAServerPageThenBackShowsTheLocalPageAgain)
{
    if (!wxWebBrowserWebView::IsEngineAvailable())
        GTEST_SKIP() << "no web engine here";
    IconSetsHelper::Init();
    BitmapCanvasSystemSettings::Init(-1);
    TempDir temp;
    const wxString page =
        temp.write("a.html", "<html><head><title>Page A</title></head><body>A</body></html>");
    const wxString pageUrl = wxFileName::FileNameToURL(wxFileName(page));
    WebTestServer server;
    ASSERT_TRUE(server.ok());

    auto* browser = new wxWebBrowserWebView(nullptr);
    EXPECT_EQ("about:blank", browser->GetHome());
    EXPECT_EQ("about:blank", browser->GetAddressField()->GetValue());
    EXPECT_EQ(browser->GetWebView(), browser->GetPageWindow());
    browser->SetSize(800, 600);
    browser->Show();
    ASSERT_TRUE(browser->LoadURL(pageUrl));
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return browser->GetTitle() == "Page A" && browser->GetHistory().size() == 1; }, 30000))
        << browser->GetTitle() << " " << wxJoin(browser->GetHistory(), ' ');
    EXPECT_EQ(wxWebBrowserBase::GetRealURL(pageUrl), browser->GetHistory()[0]);
    EXPECT_EQ(browser->GetHistory()[0], browser->GetAddressField()->GetValue());
    EXPECT_EQ("Done", browser->GetStatusBar()->GetStatusText(0));

    const wxString listing = server.base() + "/pkgdir/";
    ASSERT_TRUE(browser->LoadURL(listing));
    ASSERT_TRUE(runEventLoopUntil([&] { return browser->GetHistory().size() == 2; }, 30000));
    EXPECT_EQ(server.base() + "/pkgdir", browser->GetHistory()[1]);

    ASSERT_TRUE(browser->DoBack());
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return browser->GetHistory().size() == 3 && browser->GetTitle() == "Page A"; }, 30000));
    EXPECT_EQ(browser->GetHistory()[0], browser->GetHistory()[2]);
    EXPECT_EQ(0, browser->GetHistoryPos());
    EXPECT_EQ("Done", browser->GetStatusBar()->GetStatusText(0));
    browser->Destroy();
}
