// Web guide links in the started program: the program's browser window opens on the page where a page
// engine runs; an address that is not a web address opens nothing.
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/WebTestServer.h"

#include "firmware/ui/QuorMsgListCtrl.h"
#include "web/ui/WebBrowser.h"

#include <wx/html/htmlcell.h>
#include <wx/textctrl.h>

using mainframetest::MainFrameStart;

namespace {
std::vector<wxWebBrowserBase*> openBrowsers()
{
    std::vector<wxWebBrowserBase*> found;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* browser = dynamic_cast<wxWebBrowserBase*>(window))
            if (!wxPendingDelete.Member(browser))
                found.push_back(browser);
    return found;
}
} // namespace

TEST_F(MainFrameStart, AWebGuideLinkOpensTheBrowserWindowOnThePage)
{
    if (!wxWebBrowserWebView::IsEngineAvailable())
        GTEST_SKIP() << "no page engine here: web links go to the user's browser";
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    auto* guide = new QuorGuideHtmlWindow(nullptr, frame, wxID_ANY);

    guide->OnLinkClicked(wxHtmlLinkInfo("file:///etc/passwd", "web"));
    EXPECT_TRUE(openBrowsers().empty());

    guide->OnLinkClicked(wxHtmlLinkInfo(server.base() + "/pkgdir/", "web"));
    ASSERT_EQ(1u, openBrowsers().size());
    auto* browser = dynamic_cast<wxWebBrowserWebView*>(openBrowsers()[0]);
    ASSERT_NE(nullptr, browser);
    EXPECT_EQ(frame, browser->GetParent());
    EXPECT_TRUE(browser->IsShown());
    // Under a window manager the window is maximized once the manager has answered, some time after it
    // was asked.
    EXPECT_TRUE(runEventLoopUntil([&] { return browser->IsMaximized(); }, 30000));
    ASSERT_TRUE(runEventLoopUntil([&] { return browser->GetHistory().size() == 1; }, 30000));
    EXPECT_EQ(server.base() + "/pkgdir", browser->GetHistory()[0]);
    EXPECT_EQ(server.base() + "/pkgdir", browser->GetAddressField()->GetValue());

    // Each link a window of its own.
    guide->OnLinkClicked(wxHtmlLinkInfo(server.base() + "/pkgdir/", "web"));
    EXPECT_EQ(2u, openBrowsers().size());
    for (wxWebBrowserBase* open : openBrowsers())
        open->Destroy();
    guide->Destroy();
}
