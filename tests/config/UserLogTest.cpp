// The user log queues catalogue messages until a window is installed, hands them over in order, keeps a
// bounded queue, and a scoped sink leaves the program's state as it found it.
#include "config/UserLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
class RecordingLog : public UserLogSinkIF
{
public:
    void vLog(const QuorMessage& message, UserLogLineSize lineSize, ShowPolicy policy) override
    {
        names.push_back(message.m_name);
        sizes.push_back(lineSize);
    }
    std::vector<wxString> names;
    std::vector<int> sizes;
};

QuorMessage message(const wxString& name)
{
    return QuorMessage(MSG_INFO, name, "text of " + name, "");
}
} // namespace

TEST(UserLog, QueuesUntilAWindowIsInstalledThenDeliversInOrder)
{
    UserLog::Scoped scope(nullptr);
    UserLog::vLog(message("first"), 1, 1);
    UserLog::vLog(message("second"), 2, 1);
    EXPECT_EQ(UserLog::queuedCount(), 2u);

    RecordingLog window;
    UserLog::install(&window);
    EXPECT_EQ(window.names, (std::vector<wxString>{"first", "second"}));
    EXPECT_EQ(window.sizes, (std::vector<int>{1, 2}));
    EXPECT_EQ(UserLog::queuedCount(), 0u);

    UserLog::vLog(message("third"), 1, 1);
    EXPECT_EQ(window.names.back(), "third");
    UserLog::install(nullptr);
    UserLog::vLog(message("fourth"), 1, 1);
    EXPECT_EQ(window.names.size(), 3u);
    EXPECT_EQ(UserLog::queuedCount(), 1u);
}

TEST(UserLog, AFullQueueDropsTheOldest)
{
    UserLog::Scoped scope(nullptr);
    const size_t droppedBefore = UserLog::droppedCount();
    for (size_t i = 0; i < UserLog::MaxQueued + 3; ++i)
        UserLog::vLog(message(wxString::Format("m%zu", i)), 1, 1);
    EXPECT_EQ(UserLog::queuedCount(), UserLog::MaxQueued);
    EXPECT_EQ(UserLog::droppedCount() - droppedBefore, 3u);
    RecordingLog window;
    UserLog::install(&window);
    ASSERT_EQ(window.names.size(), UserLog::MaxQueued);
    EXPECT_EQ(window.names.front(), "m3");
    UserLog::install(nullptr);
}

TEST(UserLog, ScopedSinkRestoresTheQueueAndSink)
{
    RecordingLog outer;
    UserLog::Scoped outerScope(&outer);
    {
        RecordingLog inner;
        UserLog::Scoped innerScope(&inner);
        UserLog::vLog(message("inner"), 1, 1);
        EXPECT_EQ(inner.names.size(), 1u);
    }
    UserLog::vLog(message("outer"), 1, 1);
    EXPECT_EQ(outer.names, (std::vector<wxString>{"outer"}));
}
