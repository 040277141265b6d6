// The user log queues catalogue messages until a window registers, hands them over in order with the
// window's default size, keeps a bounded queue, escapes plain texts, and a window's end forgets only
// itself.
#include "config/UserLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct Row
{
    UserLogType type;
    wxString html;
    UserLogLineSize size;
    ShowPolicy policy;
};

class RecordingLog : public UserLogSinkIF
{
public:
    void PutLog(UserLogType type, const wxString& html, UserLogLineSize size, ShowPolicy policy) override
    {
        rows.push_back(Row{type, html, size, policy});
    }
    void PutRawLog(const wxString& text) override { raw.push_back(text); }
    void ClearWin() override { ++clears; }
    std::vector<wxString> htmls() const
    {
        std::vector<wxString> out;
        for (const Row& r : rows)
            out.push_back(r.html);
        return out;
    }
    std::vector<Row> rows;
    std::vector<wxString> raw;
    int clears = 0;
};

QuorMessage message(const wxString& name, QuorMessageType type = MSG_INFO)
{
    return QuorMessage(type, name, "text of " + name, "<b>" + name + "</b>");
}
} // namespace

TEST(UserLog, QueuesCatalogueMessagesUntilAWindowRegistersThenShowsThemInOrder)
{
    UserLog::Scoped scope(nullptr);
    UserLog::vLog(message("first"), UL_SIZE_DEFAULT, UL_SHOW_ALWAYS);
    UserLog::vLog(message("second"), UL_SIZE_XL, UL_SHOW_IF_CHANGED);
    UserLog::uLog(UL_INFO, "plain text is lost without a window");
    UserLog::rLog("so is raw text");
    UserLog::ClearLogWindow();
    EXPECT_EQ(UserLog::GetObserver(), nullptr);
    EXPECT_EQ(UserLog::queuedCount(), 2u);

    RecordingLog window;
    UserLog::Init(&window, UL_SIZE_L);
    ASSERT_EQ(window.rows.size(), 2u);
    EXPECT_EQ(window.rows[0].html, "<b>first</b>");
    EXPECT_EQ(window.rows[0].size, UL_SIZE_L) << "the default is resolved at replay";
    EXPECT_EQ(window.rows[1].size, UL_SIZE_XL);
    EXPECT_EQ(window.rows[1].policy, UL_SHOW_IF_CHANGED);
    EXPECT_EQ(UserLog::queuedCount(), 0u);

    UserLog::uLog(UL_OK, "shown");
    EXPECT_EQ(window.rows.back().type, UL_OK);
    EXPECT_EQ(window.rows.back().size, UL_SIZE_L);
    UserLog::rLog("raw <i>");
    EXPECT_EQ(window.raw, (std::vector<wxString>{"raw &lt;i&gt;"}));
    UserLog::ClearLogWindow();
    EXPECT_EQ(window.clears, 1);

    UserLog::ClearLWPtr(&window);
    UserLog::vLog(message("third"));
    EXPECT_EQ(window.rows.size(), 3u);
    EXPECT_EQ(UserLog::queuedCount(), 1u);
}

TEST(UserLog, CatalogueTypesMapToLogTypes)
{
    const struct
    {
        QuorMessageType in;
        UserLogType out;
    } cases[] = {
        {MSG_ERROR, UL_ERROR}, {MSG_WARNING, UL_WARNING}, {MSG_INFO, UL_INFO}, {MSG_UNKNOWN, UL_INFO}};
    RecordingLog window;
    UserLog::Scoped scope(&window);
    for (const auto& c : cases)
    {
        UserLog::vLog(message("m", c.in));
        EXPECT_EQ(window.rows.back().type, c.out) << c.in;
    }
}

TEST(UserLog, NumberedCallsAndSinksOfWholeMessagesStillWork)
{
    struct WholeMessages : public UserLogSinkIF
    {
        void vLog(const QuorMessage& message, UserLogLineSize size, ShowPolicy policy) override
        {
            names.push_back(message.m_name);
            EXPECT_EQ(size, UL_SIZE_M);
            EXPECT_EQ(policy, UL_SHOW_IF_CHANGED);
        }
        std::vector<wxString> names;
    } window;
    UserLog::Scoped scope(&window);
    UserLog::vLog(message("numbered"), 1, 1);
    EXPECT_EQ(window.names, (std::vector<wxString>{"numbered"}));
}

TEST(UserLog, AnUnknownNameShowsTheCataloguesErrorMessage)
{
    RecordingLog window;
    UserLog::Scoped scope(&window);
    UserLog::vLog(wxString("no_such_message_name"));
    ASSERT_EQ(window.rows.size(), 1u);
    EXPECT_EQ(window.rows[0].type, UL_ERROR);
    EXPECT_TRUE(window.rows[0].html.StartsWith("<b>Message handler error!</b>")) << window.rows[0].html;
}

TEST(UserLog, PlainTextsAreEscaped)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "plain"},
        {"a<b>c</b>", "a&lt;b&gt;c&lt;/b&gt;"},
        // Between the row's tags quotes are text: a listener reading the row sees "ECU's", not "ECU&#39;s".
        {"<a href=\"dlg\" target='x'>", "&lt;a href=\"dlg\" target='x'&gt;"},
        {"The ECU's port has not answered", "The ECU's port has not answered"},
        {"R&D", "R&amp;D"},
        {"&amp;", "&amp;amp;"},
        {"one\r\ntwo", "one<br>two"},
        {"", ""},
    };
    RecordingLog window;
    UserLog::Scoped scope(&window);
    for (const auto& c : cases)
    {
        UserLog::uLog(UL_INFO, wxString::FromUTF8(c.in));
        EXPECT_EQ(window.rows.back().html, wxString::FromUTF8(c.out)) << c.in;
    }
}

TEST(UserLog, AFullQueueDropsTheOldest)
{
    UserLog::Scoped scope(nullptr);
    const size_t droppedBefore = UserLog::droppedCount();
    for (size_t i = 0; i < UserLog::MaxQueued + 3; ++i)
        UserLog::vLog(message(wxString::Format("m%zu", i)));
    EXPECT_EQ(UserLog::queuedCount(), UserLog::MaxQueued);
    EXPECT_EQ(UserLog::droppedCount() - droppedBefore, 3u);
    RecordingLog window;
    UserLog::Init(&window, UL_SIZE_M);
    ASSERT_EQ(window.rows.size(), UserLog::MaxQueued);
    EXPECT_EQ(window.rows.front().html, "<b>m3</b>");
    UserLog::ClearLWPtr(&window);
}

TEST(UserLog, AnOldWindowsEndLeavesItsSuccessorRegistered)
{
    UserLog::Scoped scope(nullptr);
    RecordingLog oldWindow, newWindow;
    UserLog::Init(&oldWindow, UL_SIZE_M);
    UserLog::Init(&newWindow, UL_SIZE_M);
    UserLog::ClearLWPtr(&oldWindow);
    EXPECT_EQ(UserLog::registeredWindow(), &newWindow);
    UserLog::uLog(UL_INFO, "after");
    EXPECT_EQ(newWindow.htmls(), (std::vector<wxString>{"after"}));
    UserLog::ClearLWPtr(&newWindow);
    EXPECT_EQ(UserLog::registeredWindow(), nullptr);
}

TEST(UserLog, ScopedWindowRestoresTheQueueAndWindow)
{
    RecordingLog outer;
    UserLog::Scoped outerScope(&outer);
    {
        RecordingLog inner;
        UserLog::Scoped innerScope(&inner);
        UserLog::vLog(message("inner"));
        EXPECT_EQ(inner.rows.size(), 1u);
    }
    UserLog::vLog(message("outer"));
    EXPECT_EQ(outer.htmls(), (std::vector<wxString>{"<b>outer</b>"}));
}
