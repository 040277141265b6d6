// The one end of an operation over the link that stops short: its bound ends an operation the link tells
// nothing, with its window closed before exactly one box that names the command, why and what was kept; an
// end told once is never told again, and a word of the link within the bound keeps the operation going.
#include "comm/device/OperationEnd.h"

#include "config/ErrorPresenter.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WaitBounds.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class EndBoxes : public ErrorPresenterIF
{
public:
    void showError(const wxString& caption, const wxString& text) override
    {
        boxes.push_back(caption + "|" + text);
        closedAtBox.push_back(closed);
    }
    void userLog(int, const wxString& text) override { lines.push_back(text); }
    void userMessage(const wxString&, const std::map<wxString, wxString>&) override {}
    std::vector<wxString> boxes, lines;
    std::vector<int> closedAtBox;
    int closed = 0;
};

class OperationEndBound : public ::testing::Test
{
protected:
    OperationEndBound() : scope(presenter) { OperationEnd::setSilenceBound(200); }
    ~OperationEndBound() override { OperationEnd::setSilenceBound(0); }
    EndBoxes presenter;
    ErrorPresenter::Scoped scope;
};

} // namespace

TEST_F(OperationEndBound, ASilentLinkEndsTheOperationOnceWithItsWindowClosedFirst)
{
    OperationEnd end("Dev > Save EEPROM cfg");
    end.onEnd([&] { ++presenter.closed; });
    end.whenSilent([](wxString&, wxString& kept) { kept = "nothing was saved"; });
    end.heard();
    ASSERT_TRUE(runEventLoopUntil([&] { return !presenter.boxes.empty(); }, waitbounds::generousMs(30000)))
        << "the bound never ended the operation";
    EXPECT_TRUE(end.ended());
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(
        presenter.boxes[0],
        "Error|Dev > Save EEPROM cfg was not finished: the ECU told nothing for 0.2 s; nothing was saved");
    EXPECT_EQ(presenter.closedAtBox[0], 1) << "the box came before the window was closed";
    // The link's own end arriving late is not told again, nor does the bound run on.
    EXPECT_FALSE(end.notFinished("the link to the ECU was lost", "nothing was saved"));
    end.heard();
    const size_t lines = presenter.lines.size();
    OperationEnd marker("marker");
    marker.heard();
    ASSERT_TRUE(runEventLoopUntil([&] { return presenter.boxes.size() > 1; }, waitbounds::generousMs(30000)));
    ASSERT_EQ(presenter.boxes.size(), 2u) << presenter.boxes.back();
    EXPECT_TRUE(presenter.boxes[1].StartsWith("Error|marker was not finished")) << presenter.boxes[1];
    EXPECT_EQ(presenter.closed, 1);
    EXPECT_EQ(presenter.lines.size(), lines + 1);
}

TEST_F(OperationEndBound, AnOperationThatEndedOtherwiseTellsNothing)
{
    OperationEnd done("Tools > Firmware > Config Download");
    done.heard();
    done.finished();
    // A later operation's bound passes: by then the first one's would have told, had it been running.
    OperationEnd later("later");
    later.heard();
    ASSERT_TRUE(runEventLoopUntil([&] { return !presenter.boxes.empty(); }, waitbounds::generousMs(30000)));
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_TRUE(presenter.boxes[0].StartsWith("Error|later was not finished")) << presenter.boxes[0];
}
