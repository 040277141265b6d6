// The block log viewer on real block logs written by the program's own writer: one row per packet with its
// type name and payload bytes, the column labels, a second log replacing the first, and missing or
// unreadable files leaving an empty grid.
#include "dialogs/device/QuorLogViewer.h"

#include "dialogs/device/DeviceBoxes.h"
#include "tests/comm_packets/LogFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

using namespace logfixtures;

namespace {
class LogViewer : public ::testing::Test
{
protected:
    LogViewer() : viewer(new QuorLogViewer(nullptr)) {}
    ~LogViewer() override
    {
        viewer->Destroy();
        runEventLoopFor(0);
    }
    TempDir temp;
    QuorLogViewer* viewer;
};
} // namespace

TEST_F(LogViewer, EachPacketIsARowOfItsTypeNameAndPayloadBytes)
{
    Bytes full(255);
    for (size_t i = 0; i < full.size(); ++i)
        full[i] = static_cast<unsigned char>(i);
    const wxString path = temp.file("a.quorlog");
    ASSERT_TRUE(writeLog(path, {makePacket(0, 7, {0xAB, 0x01}), makePacket(0, 7, {}), makePacket(0, 7, full),
                                makePacket(0, 0xEE, {0x10})}));
    ASSERT_TRUE(viewer->loadLogFromFile(path));
    viewer->refreshGUI();
    wxGrid* grid = viewer->grid();
    ASSERT_EQ(grid->GetNumberRows(), 4);
    EXPECT_EQ(grid->GetNumberCols(), 256);
    EXPECT_EQ(grid->GetColLabelValue(0), "VEZA Type");
    EXPECT_EQ(grid->GetColLabelValue(1), "  0");
    EXPECT_EQ(grid->GetColLabelValue(255), "254");
    EXPECT_TRUE(grid->GetCellValue(0, 0).StartsWith("VEZA_")) << grid->GetCellValue(0, 0);
    EXPECT_EQ(grid->GetCellValue(0, 1), "AB");
    EXPECT_EQ(grid->GetCellValue(0, 2), "01");
    EXPECT_EQ(grid->GetCellValue(0, 3), "");
    EXPECT_EQ(grid->GetCellValue(1, 1), "") << "an empty payload shows only the type";
    EXPECT_EQ(grid->GetCellValue(2, 255), "FE");
    EXPECT_EQ(grid->GetCellValue(3, 0), "INVALID");

    // A second log replaces the first.
    const wxString second = temp.file("b.quorlog");
    ASSERT_TRUE(writeLog(second, {makePacket(0, 7, {0x55})}));
    viewer->setFileChooser([&](wxWindow*) { return second; });
    wxCommandEvent open(wxEVT_MENU, QuorLogViewer::ID_OPEN_LOG);
    viewer->GetEventHandler()->ProcessEvent(open);
    ASSERT_EQ(grid->GetNumberRows(), 1);
    EXPECT_EQ(grid->GetCellValue(0, 1), "55");

    // Cancelling the file dialog changes nothing.
    viewer->setFileChooser([](wxWindow*) { return wxString(); });
    viewer->GetEventHandler()->ProcessEvent(open);
    EXPECT_EQ(grid->GetNumberRows(), 1);
}

TEST_F(LogViewer, AMissingOrUnreadableLogLeavesTheGridEmpty)
{
    const wxString path = temp.file("a.quorlog");
    ASSERT_TRUE(writeLog(path, {makePacket(0, 7, {1})}));
    ASSERT_TRUE(viewer->loadLogFromFile(path));
    viewer->refreshGUI();
    ASSERT_EQ(viewer->grid()->GetNumberRows(), 1);
    for (const wxString& bad : {temp.file("missing.quorlog"), temp.write("junk.quorlog", "not a log")})
    {
        EXPECT_FALSE(viewer->loadLogFromFile(bad)) << bad;
        viewer->refreshGUI();
        EXPECT_EQ(viewer->grid()->GetNumberRows(), 0) << bad;
    }
}

// "Open Log file" tells what an empty or short grid does not: a file that is no log, and a log that ends
// early with where it stops and up to where it is shown. A whole log opens without a word.
TEST_F(LogViewer, OpeningALogThatIsNoneOrEndsEarlyIsTold)
{
    std::vector<VEZAPacket> packets;
    for (int i = 0; i < 200; ++i)
        packets.push_back(makePacket(0, 7, Bytes(20, static_cast<unsigned char>(i))));
    const wxString whole = temp.file("whole.quorlog");
    ASSERT_TRUE(writeLog(whole, packets));
    const std::string bytes = TempDir::read(whole);
    const size_t cutAt = bytes.size() / 2 + 100;
    const wxString cut = temp.write("cut.quorlog", bytes.substr(0, cutAt));
    const std::vector<size_t> ends = frameEnds(packets);
    size_t kept = 0;
    while (kept < ends.size() && ends[kept] <= cutAt)
        ++kept;
    ASSERT_GT(kept, 0u);

    std::vector<wxString> texts;
    std::vector<long> styles;
    struct Restore
    {
        DeviceBoxes::Shower previous;
        ~Restore() { DeviceBoxes::SetShower(previous); }
    } restore{DeviceBoxes::SetShower([&](const wxString& text, const wxString&, long style, wxWindow*) {
        texts.push_back(text);
        styles.push_back(style);
        return wxOK;
    })};
    const struct
    {
        wxString path;
        std::vector<wxString> told; // parts of the one box, none when nothing is told
        long icon;
        size_t rows;
    } cases[] = {
        {whole, {}, 0, packets.size()},
        {cut,
         {"ends early", cut, wxString::Format("at byte %d", static_cast<int>(cutAt)),
          wxString::Format("up to byte %d", static_cast<int>(ends[kept - 1]))},
         wxICON_WARNING,
         kept},
        {temp.write("junk.quorlog", "not a log"), {"cannot be read", "junk.quorlog"}, wxICON_ERROR, 0},
        {temp.file("missing.quorlog"), {"cannot be read", "missing.quorlog"}, wxICON_ERROR, 0},
    };
    wxCommandEvent open(wxEVT_MENU, QuorLogViewer::ID_OPEN_LOG);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path.ToStdString());
        texts.clear();
        styles.clear();
        viewer->setFileChooser([&](wxWindow*) { return c.path; });
        viewer->GetEventHandler()->ProcessEvent(open);
        EXPECT_EQ(static_cast<size_t>(viewer->grid()->GetNumberRows()), c.rows);
        ASSERT_EQ(texts.size(), c.told.empty() ? 0u : 1u);
        for (const wxString& part : c.told)
            EXPECT_TRUE(texts[0].Contains(part)) << part << " not in: " << texts[0];
        if (!c.told.empty())
            EXPECT_TRUE(styles[0] & c.icon) << texts[0];
    }
}
