// The terminal's traffic pages: what the combined view, the separated views and the trigger-frame view
// make of blocks and texts (entries, groups, the quiet flush, frames and CRC errors), what the views show
// at a tick, the scroll target, the bounded stores, and logging switched off.
#include "dialogs/device/TerminalTraffic.h"
#include "dialogs/device/TerminalPages.h"

#include "comm/packets/TriggerFrame.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <memory>
#include <numeric>
#include <vector>

namespace {
std::vector<unsigned char> bytes(size_t count, unsigned char first = 0x30)
{
    std::vector<unsigned char> out(count);
    std::iota(out.begin(), out.end(), first);
    return out;
}

/// The entries as "tag|time|text".
std::vector<wxString> described(std::vector<wxString> entries)
{
    for (wxString& e : entries)
    {
        char tag = 0;
        wxString time, text;
        EXPECT_TRUE(TrafficEntries::split(e, tag, time, text)) << e;
        e = wxString(wxUniChar(tag)) + "|" + time + "|" + text;
    }
    return entries;
}

wxString hexOf(const std::vector<unsigned char>& b)
{
    return BufferedCommLoggerBase::formatData(b.data(), unsigned(b.size()), 16);
}

/// A frame's wire bytes (escaped, CRC, end byte) for a type and body.
std::vector<unsigned char> frameBytes(int type, const std::vector<unsigned char>& body)
{
    TriggerFrameEx frame(type, body.empty() ? nullptr : body.data(), body.size());
    std::vector<unsigned char> out;
    for (int b : frame.getEscapedData())
        out.push_back(static_cast<unsigned char>(b));
    return out;
}

class TrafficPage : public ::testing::Test
{
protected:
    TrafficPage() : frame(new wxFrame(nullptr, wxID_ANY, "pages", wxDefaultPosition, wxSize(600, 400))) {}
    ~TrafficPage() override { frame->Destroy(); }
    wxFrame* frame;
};
} // namespace

TEST(CombinedTraffic, ReadBytesGroupInSixteensAndWaitForTheQuietFlush)
{
    CombinedTraffic t;
    const auto twenty = bytes(20);
    t.addBlock(false, twenty.data(), 20, "10:00:00.000", 0);
    EXPECT_EQ(described(t.entries().take()),
              (std::vector<wxString>{"R|10:00:00.000|" + hexOf(bytes(16)),
                                     "R|10:00:00.000|" + hexOf(bytes(4, 0x40))}));

    // Three blocks of five wait; 1.5 s after the last block they come out, stamped at the flush.
    const auto five = bytes(5);
    for (int i = 0; i < 3; ++i)
        t.addBlock(false, five.data(), 5, "10:00:01.000", 1000 + i * 100);
    EXPECT_EQ(t.waitingReadBytes(), 15u);
    EXPECT_FALSE(t.flushIfQuiet(1200 + 1499, "x"));
    EXPECT_EQ(t.entries().size(), 0u);
    EXPECT_TRUE(t.flushIfQuiet(1200 + 1500, "10:00:02.700"));
    std::vector<unsigned char> fifteen;
    for (int i = 0; i < 3; ++i)
        fifteen.insert(fifteen.end(), five.begin(), five.end());
    EXPECT_EQ(described(t.entries().take()), std::vector<wxString>{"R|10:00:02.700|" + hexOf(fifteen)});

    // A written block while read bytes wait comes first; the read bytes follow in their own entry.
    t.addBlock(false, five.data(), 5, "a", 5000);
    const auto forty = bytes(40, 0x41);
    t.addBlock(true, forty.data(), 40, "b", 5001);
    t.flushIfQuiet(7000, "c");
    const auto entries = described(t.entries().take());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], "W|b|" + hexOf(forty));
    EXPECT_EQ(entries[1], "R|c|" + hexOf(five));
    // Forty written bytes: rows of 16, 16 and 8 without filler blanks.
    EXPECT_EQ(hexOf(forty).length(), size_t(40 * 3 + 40));

    // A long read block no longer overruns a fixed buffer: all of it is grouped.
    const auto big = bytes(1000, 0);
    t.addBlock(false, big.data(), 1000, "d", 9000);
    EXPECT_EQ(t.entries().size(), 63u);
    t.addText("[INFO] with @ inside");
    EXPECT_EQ(described(t.entries().take()).back(), "I||[INFO] with @ inside");
}

TEST(TrafficEntries, AFullStoreCountsWhatItDropsAndSaysSo)
{
    TrafficEntries entries(3);
    for (int i = 0; i < 5; ++i)
        entries.push('I', wxString::Format("%d", i));
    const auto out = entries.take();
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[2], "I@2");
    EXPECT_TRUE(out[3].Contains("2 entries not shown")) << out[3];
    EXPECT_TRUE(entries.take().empty());
}

TEST(TriggerFrameTraffic, RunsFramesAndCrcErrorsInTrafficOrder)
{
    const auto frame = frameBytes(TriggerFrameEx::READ_REALTIME_RESPONSE, {1, 2, 3});
    const wxString name = TriggerFrameEx(TriggerFrameEx::READ_REALTIME_RESPONSE, nullptr, 0).getInfoString();
    {
        // A frame: its bytes as a run, then its type name.
        TriggerFrameTraffic t;
        t.addBlock(false, frame.data(), unsigned(frame.size()), "T");
        std::vector<int> run(frame.begin(), frame.end());
        EXPECT_EQ(
            described(t.entries().take()),
            (std::vector<wxString>{"R|T|" + TriggerFrameTraffic::getFormattedData(run), "R|T|" + name}));
    }
    {
        // Sixteen bytes without an end make one run; the seventeenth starts the next.
        TriggerFrameTraffic t;
        const auto seventeen = bytes(17, 0x20);
        t.addBlock(false, seventeen.data(), 17, "T");
        EXPECT_EQ(t.entries().size(), 1u);
        t.flushReadRun();
        const auto entries = described(t.entries().take());
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_TRUE(entries[1].StartsWith("R|T|30 ")) << entries[1];
    }
    {
        // A frame whose end byte is the run's sixteenth byte: one run of 16, then the frame, no empty run.
        TriggerFrameTraffic t;
        const auto sixteen =
            frameBytes(TriggerFrameEx::READ_REALTIME_RESPONSE, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        ASSERT_EQ(sixteen.size(), 16u);
        t.addBlock(false, sixteen.data(), 16, "T");
        t.flushReadRun();
        std::vector<int> run(sixteen.begin(), sixteen.end());
        EXPECT_EQ(
            described(t.entries().take()),
            (std::vector<wxString>{"R|T|" + TriggerFrameTraffic::getFormattedData(run), "R|T|" + name}));
    }
    {
        // Two end bytes in a row: the second ends an empty frame, a run of it, then CRC_ERROR.
        TriggerFrameTraffic t;
        const unsigned char ends[] = {0x7E, 0x7E};
        t.addBlock(false, ends, 1, "T");
        t.entries().take();
        t.addBlock(false, ends + 1, 1, "U");
        std::vector<int> one{0x7E};
        EXPECT_EQ(
            described(t.entries().take()),
            (std::vector<wxString>{"R|U|" + TriggerFrameTraffic::getFormattedData(one), "R|U|CRC_ERROR"}));
    }
    {
        // Written bytes flush the read run first (stamped with their block); a read byte leaves the
        // written run waiting.
        TriggerFrameTraffic t;
        const unsigned char r[] = {0x41}, w[] = {0x42};
        t.addBlock(false, r, 1, "1");
        t.addBlock(true, w, 1, "2");
        t.addBlock(false, r, 1, "3");
        t.flushReadRun();
        EXPECT_EQ(described(t.entries().take()),
                  (std::vector<wxString>{"R|2|" + TriggerFrameTraffic::getFormattedData({0x41}),
                                         "R|3|" + TriggerFrameTraffic::getFormattedData({0x41})}));
    }
    // 41 0D: two hex pairs, 42 blanks, then "A.".
    EXPECT_EQ(TriggerFrameTraffic::getFormattedData({0x41, 0x0D}), "41 0D " + wxString(' ', 42) + "A.");
}

TEST_F(TrafficPage, TheCombinedViewShowsEntriesInTheirColoursAndDropsTrafficWhileLoggingIsOff)
{
    auto* page = new QuorTerminalCombinedViewersPage(frame, wxID_ANY);
    frame->Show();
    page->add("[INFO] Port open");
    const auto w = bytes(2, 0x41);
    page->add(true, w.data(), 2);
    page->add(true, nullptr, 5);
    page->tick();
    const wxString text = page->view()->GetValue();
    EXPECT_TRUE(text.StartsWith("[INFO] Port open\n\n")) << text;
    EXPECT_TRUE(text.Contains(" " + hexOf(w) + "\n\n")) << text;
    wxTextAttr style;
    ASSERT_TRUE(page->view()->GetStyle(long(text.find("41 42")) + 1, style));
    EXPECT_EQ(style.GetTextColour(), TerminalView::WriteColour);

    page->disableLogging();
    page->add("[INFO] dropped");
    page->add(true, w.data(), 2);
    page->tick();
    EXPECT_EQ(page->view()->GetValue(), text);
    page->clearContents();
    EXPECT_EQ(page->view()->GetValue(), "");
}

TEST_F(TrafficPage, TheSeparatedViewsGrowTheirLastLineInPlace)
{
    auto* page = new QuorTerminalSeparatedViewersPage(frame, wxID_ANY);
    frame->Show();
    const auto first = bytes(20);
    page->add(false, first.data(), 20);
    page->add("[INFO] never shown");
    page->tick();
    const auto all = bytes(32);
    const std::vector<unsigned char> line1(all.begin(), all.begin() + 16),
        rest4(all.begin() + 16, all.begin() + 20);
    EXPECT_EQ(page->incomingView()->GetValue(), hexOf(line1) + "\n" + hexOf(rest4));
    const std::vector<unsigned char> more(all.begin() + 20, all.end());
    page->add(false, more.data(), 12);
    page->add(true, more.data(), 3);
    page->tick();
    const std::vector<unsigned char> line2(all.begin() + 16, all.end());
    EXPECT_EQ(page->incomingView()->GetValue(), hexOf(line1) + "\n" + hexOf(line2) + "\n");
    EXPECT_EQ(page->outgoingView()->GetValue(), hexOf({more.begin(), more.begin() + 3}));

    // More than the store holds between two ticks: what fits is shown, the rest is marked as a gap.
    const auto flood = bytes(TrafficDirection::Capacity + 100, 0);
    page->add(false, flood.data(), unsigned(flood.size()));
    page->tick();
    EXPECT_TRUE(page->incomingView()->GetValue().Contains("[... 100 bytes not shown")) << "gap marked";
    page->clearContents();
    EXPECT_EQ(page->incomingView()->GetValue(), "");
    EXPECT_EQ(page->outgoingView()->GetValue(), "");
}

TEST_F(TrafficPage, TheScrollTargetKeepsTheNewestLinesInView)
{
    auto* view = TerminalView::makeView(frame);
    view->SetSize(400, 140);
    wxString lines;
    for (int i = 0; i < 24; ++i)
        lines << i << "\n";
    view->SetValue(lines + "24");
    EXPECT_EQ(QuorTermViewerPageBase::GetBestFitPosition(view), view->XYToPosition(0, 15));
    view->SetValue("1\n2\n3\n4\n5\n6\n7\n8\n9");
    EXPECT_EQ(QuorTermViewerPageBase::GetBestFitPosition(view), 0);
}

TEST_F(TrafficPage, TheTriggerFrameViewShowsReadRunsAtTheTick)
{
    auto* page = new TriggerFrameLogPage(frame, wxID_ANY);
    frame->Show();
    const unsigned char r[] = {0x41, 0x0D};
    page->add(false, r, 2);
    page->add("[INFO] x@y");
    page->tick();
    const wxString text = page->view()->GetValue();
    EXPECT_TRUE(text.StartsWith("[INFO] x@y\n\n")) << text;
    EXPECT_TRUE(text.Contains(" 41 0D ")) << text;
}

TEST_F(TrafficPage, AViewKeepsItsNewestTextWithinItsBound)
{
    auto* page = new QuorTerminalCombinedViewersPage(frame, wxID_ANY);
    frame->Show();
    // Twelve written blocks of 8000 bytes: 32,000 characters each in the view.
    const auto block = bytes(8000, 0);
    for (int i = 0; i < 12; ++i)
        page->add(true, block.data(), unsigned(block.size()));
    page->add("[INFO] the newest");
    page->tick();
    const long last = page->view()->GetLastPosition();
    EXPECT_LE(last, QuorTermViewerPageBase::MaxViewChars);
    EXPECT_GT(last, QuorTermViewerPageBase::MaxViewChars / 2);
    EXPECT_TRUE(page->view()->GetValue().EndsWith("[INFO] the newest\n\n"));
}
