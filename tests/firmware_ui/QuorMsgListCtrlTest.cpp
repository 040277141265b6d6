#include "firmware/ui/QuorMsgListCtrl.h"

#include "firmware/ui/ValidationLinks.h"
#include "tests/firmware_ui/FirmwareUiTestSupport.h"

#include <wx/display.h>
#include <wx/listctrl.h>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The settings group of the window as stored in "gui.cfg".
wxString stored(const wxString& key)
{
    return ConfigHelper2::getConfig(1)->getValue("/layout/quormsgctrl", key, "<none>");
}

void select(QuorMsgListCtrl& window, long row)
{
    wxListEvent event(wxEVT_LIST_ITEM_SELECTED, 0);
    event.m_itemIndex = row;
    event.SetEventObject(window.getList());
    window.getList()->GetEventHandler()->ProcessEvent(event);
}

void click(QuorGuideHtmlWindow& view, const wxString& html)
{
    view.SetPage(html);
    const std::vector<wxHtmlLinkInfo> links = pageLinks(view);
    ASSERT_EQ(1u, links.size()) << html;
    view.OnLinkClicked(links[0]);
}

} // namespace

TEST(MessageList, RowsShowTheTypeIconNameAndTextAndSelectionShowsThatMessagesHtml)
{
    UiFolders folders;
    RecordingDialogs dialogs;
    auto* window = new QuorMsgListCtrl(&dialogs, nullptr, -1, "Messages");
    const std::vector<QuorMessage> messages = {
        {MSG_WARNING, "w", "warned", "<b>first</b>"},
        {MSG_ERROR, "e", "failed", "second"},
        {MSG_INFO, "i", "told", "third"},
        {MSG_UNKNOWN, "u", "odd", "fourth"},
    };
    for (const QuorMessage& message : messages)
        window->show(message);
    wxListCtrl* list = window->getList();
    ASSERT_EQ(4, list->GetItemCount());
    const int icons[] = {0, 1, 2, 0};
    for (long row = 0; row < 4; ++row)
    {
        wxListItem item;
        item.SetId(row);
        item.SetMask(wxLIST_MASK_IMAGE | wxLIST_MASK_TEXT);
        ASSERT_TRUE(list->GetItem(item));
        EXPECT_EQ(icons[row], item.GetImage()) << row;
        EXPECT_EQ("", item.GetText());
        EXPECT_EQ(messages[size_t(row)].m_name, list->GetItemText(row, 1));
        EXPECT_EQ(messages[size_t(row)].m_message, list->GetItemText(row, 2));
    }
    select(*window, 2);
    EXPECT_EQ("third", window->getDetails()->ToText());
    select(*window, 0);
    EXPECT_EQ("first", window->getDetails()->ToText());
    delete window;
}

TEST(MessageList, LinksOpenTheirDialogOrAWebPage)
{
    UiFolders folders;
    RecordingDialogs dialogs;
    RecordingPages pages;
    auto* window = new QuorMsgListCtrl(&dialogs, nullptr, -1, "Messages");
    QuorGuideHtmlWindow& view = *window->getDetails();

    wxArrayString invalid;
    invalid.Add("Fan|A");
    invalid.Add("Pump|B");
    click(view, ChannelValidationHelper::createInvalidHtmlMessage(invalid));
    ASSERT_EQ(1u, dialogs.opened.size());
    EXPECT_EQ("outputChannels", dialogs.opened[0].name);
    EXPECT_EQ("A,B", dialogs.opened[0].targets);
    EXPECT_EQ(2u, dialogs.opened[0].marked.size());

    // Names written as text come back as the same names.
    wxArrayString odd;
    odd.Add("Fan|A'1");
    click(view, ChannelValidationHelper::createInvalidHtmlMessage(odd));
    ASSERT_EQ(2u, dialogs.opened.size());
    EXPECT_EQ("A'1", dialogs.opened[1].targets);

    click(view, "<a href=\"setup\">no targets</a>");
    ASSERT_EQ(3u, dialogs.opened.size());
    EXPECT_EQ("setup", dialogs.opened[2].name);
    EXPECT_TRUE(dialogs.opened[2].marked.empty());

    struct WebCase
    {
        const char* href;
        const char* target;
        bool opened;
    };
    for (const WebCase& c :
         {WebCase{"https://example.org/fw?a=1%20b", "web", true}, WebCase{"http://example.org", "web", true},
          WebCase{"file:///etc/passwd", "web", false}, WebCase{"javascript:alert(1)", "web", false},
          WebCase{"https://", "web", false}, WebCase{"https://example.org/a b", "web", false}})
    {
        pages.opened.clear();
        const size_t before = dialogs.opened.size();
        view.OnLinkClicked(wxHtmlLinkInfo(c.href, c.target));
        EXPECT_EQ(c.opened ? 1u : 0u, pages.opened.size()) << c.href;
        EXPECT_EQ(before, dialogs.opened.size()) << "a web link never opens a dialog: " << c.href;
    }
    // Only the exact target "web" is a web page.
    pages.opened.clear();
    view.OnLinkClicked(wxHtmlLinkInfo("https://example.org", "Web"));
    EXPECT_TRUE(pages.opened.empty());
    EXPECT_EQ("https://example.org", dialogs.opened.back().name);
    delete window;

    // Without a dialog manager a dialog link does nothing, a web link still opens.
    wxFrame parent(nullptr, wxID_ANY, "parent");
    auto* alone = new QuorGuideHtmlWindow(nullptr, &parent, -1);
    pages.opened.clear();
    alone->OnLinkClicked(wxHtmlLinkInfo("outputChannels", "A"));
    alone->OnLinkClicked(wxHtmlLinkInfo("https://example.org", "web"));
    EXPECT_EQ(1u, pages.opened.size());
}

TEST(MessageList, LayoutIsKeptAcrossWindowsUnlessClosedMinimized)
{
    UiFolders folders;
    RecordingDialogs dialogs;
    auto* window = new QuorMsgListCtrl(&dialogs, nullptr, -1, "Messages");
    // First start: large enough to read the list, centred, wholly on the screen.
    const wxRect screen = wxDisplay(0u).GetClientArea();
    EXPECT_GE(window->GetSize().x, std::min(QuorMsgListCtrl::MinWidth, screen.width));
    EXPECT_GE(window->GetSize().y, std::min(QuorMsgListCtrl::MinHeight, screen.height));
    EXPECT_TRUE(screen.Contains(window->GetRect())) << window->GetRect().x << "," << window->GetRect().y;
    EXPECT_NEAR(window->GetRect().GetLeft() - screen.GetLeft(),
                screen.GetRight() - window->GetRect().GetRight(), 2);
    window->SetSize(120, 130, 700, 400);
    delete window;
    EXPECT_EQ("120", stored("x"));
    EXPECT_EQ("130", stored("y"));
    EXPECT_EQ("700", stored("width"));
    EXPECT_EQ("400", stored("height"));
    EXPECT_NE("<none>", stored("perspective"));

    window = new QuorMsgListCtrl(&dialogs, nullptr, -1, "Messages");
    EXPECT_EQ(wxRect(120, 130, 700, 400), window->GetRect());
    window->Show();
    window->Iconize(true);
    // The window manager's notice of the minimized window; a display without one never sends it.
    wxIconizeEvent notice(window->GetId(), true);
    notice.SetEventObject(window);
    window->ProcessWindowEvent(notice);
    window->SetSize(10, 10, 200, 200);
    delete window;
    EXPECT_EQ("120", stored("x"));
    EXPECT_EQ("700", stored("width"));

    // A place stored too small (the old 50 x 50 default) or beyond the screen opens at its least size on
    // the screen.
    ConfigHelper2::getConfig(1)->saveValue("/layout/quormsgctrl", "x",
                                           wxString::Format("%d", screen.GetRight() + 500));
    ConfigHelper2::getConfig(1)->saveValue("/layout/quormsgctrl", "y", "-400");
    ConfigHelper2::getConfig(1)->saveValue("/layout/quormsgctrl", "width", "50");
    ConfigHelper2::getConfig(1)->saveValue("/layout/quormsgctrl", "height", "50");
    window = new QuorMsgListCtrl(&dialogs, nullptr, -1, "Messages");
    EXPECT_EQ(window->GetSize(), wxSize(std::min(QuorMsgListCtrl::MinWidth, screen.width),
                                        std::min(QuorMsgListCtrl::MinHeight, screen.height)));
    EXPECT_TRUE(screen.Contains(window->GetRect()));
    delete window;
}

TEST(MessageList, ASecondWindowOfTheTitleReplacesTheFirst)
{
    UiFolders folders;
    RecordingDialogs dialogs;
    QuorMsgListCtrl* first = QuorMsgListCtrl::deleteAndCreate(&dialogs, "Config Sanity check");
    first->show(QuorMessage(MSG_INFO, "old", "old", "old"));
    QuorMsgListCtrl* second = QuorMsgListCtrl::deleteAndCreate(&dialogs, "Config Sanity check");
    EXPECT_EQ(1, windowsTitled("Config Sanity check"));
    EXPECT_EQ(0, second->getList()->GetItemCount());
    delete second;
    EXPECT_EQ(0, windowsTitled("Config Sanity check"));
}
