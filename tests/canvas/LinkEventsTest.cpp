// Links and the toolkit's events: the shown label, which links a browser may open, the events' copies
// when queued, and the browser door that tests replace.
#include "canvas/bcEvents.h"

#include <gtest/gtest.h>
#include <wx/app.h>

namespace {

struct LabelCase
{
    const char* link;
    const char* label;
    unsigned int max;
    const char* shown;
};

TEST(LinkInfo, GetLabelShortensInTheMiddle)
{
    const LabelCase cases[] = {
        {"/home/user/logs/run.qlog", "", 0, "/home/user/logs/run.qlog"},
        {"", "abcdefghij", 7, "ab...ij"},
        {"", "abcdefghij", 8, "ab...ij"},
        {"", "abcdefghij", 9, "abc...hij"},
        {"", "abcdefghij", 10, "abcdefghij"},
        {"", "abcdefghij", 11, "abcdefghij"},
        {"link-is-not-shown", "abcdefghij", 4, "..."},
        {"", "", 95, ""},
        {"0123456789", "", 5, "0...9"},
        // Too short for the filler: the text stays whole rather than turning into dots.
        {"", "abcdefghij", 1, "abcdefghij"},
        {"", "abcdefghij", 2, "abcdefghij"},
        {"", "abcdefghij", 3, "abcdefghij"},
    };
    for (const auto& c : cases)
    {
        bcLinkInfo link(c.link, c.label);
        link.m_maxLabelLen = c.max;
        SCOPED_TRACE(testing::Message() << c.label << "/" << c.link << " max " << c.max);
        EXPECT_EQ(link.GetLabel(), wxString(c.shown));
    }
}

TEST(LinkInfo, OnlyALeadingWebSchemeIsAHyperLink)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://quor.example/manual", true},
        {"http://quor.example", true},
        {"ftp://files.example/fw.bin", true},
        {"irc://chat.example/k7", true},
        {"HTTP://QUOR.EXAMPLE", false},
        {"mailto:support@quor.example", false},
        {"quor.example", false},
        {"/home/user/logs/run.qlog", false},
        // A path or text that merely holds a scheme is no address to hand to a browser.
        {"/home/user/http://x/run.qlog", false},
        {"see http://quor.example", false},
        {"", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(bcLinkInfo(text).isHyperLink(), expected) << text;
}

TEST(ToolkitEvents, QueuedCopiesKeepTheirValues)
{
    bcLinkInfo link("/data/run1.qlog", "run 1", "open the log");
    bcLinkEvent linkEvent(link, 77);
    EXPECT_EQ(linkEvent.GetEventType(), wxEVT_BCLINK);
    EXPECT_EQ(linkEvent.GetId(), 77);

    bcKnobEvent fresh(5);
    EXPECT_EQ(fresh.GetEventType(), wxEVT_BCKNOB);
    EXPECT_EQ(fresh.GetValue(), 0.0);
    bcKnobEvent knobEvent(6);
    knobEvent.SetValue(42.5);

    std::vector<wxString> links;
    std::vector<double> values;
    wxEvtHandler receiver;
    receiver.Bind(wxEVT_BCLINK, [&](bcLinkEvent& e) {
        links.push_back(e.GetLinkInfo().m_link + "|" + e.GetLinkInfo().GetLabel() + "|" +
                        wxString::Format("%d", e.GetId()));
    });
    receiver.Bind(wxEVT_BCKNOB, [&](bcKnobEvent& e) { values.push_back(e.GetValue()); });
    receiver.AddPendingEvent(linkEvent);
    receiver.AddPendingEvent(knobEvent);
    receiver.AddPendingEvent(fresh);
    // The sender changes its link after queuing; the queued event keeps the old one.
    link.m_link = "/data/other.qlog";
    knobEvent.SetValue(-1);
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0], "/data/run1.qlog|run 1|77");
    EXPECT_EQ(values, (std::vector<double>{42.5, 0.0}));

    // Made by class name, as the framework does: an empty link and id 0.
    std::unique_ptr<wxObject> byName(wxCreateDynamicObject("bcLinkEvent"));
    auto* made = dynamic_cast<bcLinkEvent*>(byName.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetId(), 0);
    EXPECT_TRUE(made->GetLinkInfo().m_link.empty());
    std::unique_ptr<wxObject> knobByName(wxCreateDynamicObject("bcKnobEvent"));
    ASSERT_NE(dynamic_cast<bcKnobEvent*>(knobByName.get()), nullptr);
    EXPECT_EQ(static_cast<bcKnobEvent*>(knobByName.get())->GetValue(), 0.0);
}

TEST(ToolkitEvents, BrowserDoorGoesToTheInstalledLauncher)
{
    std::vector<wxString> opened;
    bcBrowser::Launcher previous = bcBrowser::SetLauncher([&](const wxString& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(bcBrowser::Open("https://quor.example"));
    EXPECT_EQ(opened, (std::vector<wxString>{"https://quor.example"}));
    bcBrowser::Launcher mine = bcBrowser::SetLauncher(previous);
    EXPECT_TRUE(static_cast<bool>(mine));
    EXPECT_FALSE(static_cast<bool>(bcBrowser::SetLauncher(previous)));
}

} // namespace
