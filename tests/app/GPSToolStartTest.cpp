// The GPS tool of the shipped toolbars in the started program tells the receiver's true state: "GPS
// Disabled!" only when the settings switch the receiver off; a receiver switched on there but not running
// says why (a log is the input, or its port could not be opened).
#include "app/FrameLayoutHandler.h"
#include "app/toolbar/LinkToolBarTools.h"
#include "canvas/bcToolBar.h"
#include "tests/app/MainFrameTestSupport.h"

#include <gtest/gtest.h>

namespace {

using mainframetest::MainFrameStart;

class GPSToolStart : public MainFrameStart
{
protected:
    /// The program started with the settings `lines` (before any group), the GPS settings `gps` and the
    /// shipped toolbars of the k7, with `args` after its path.
    MainFrame* startShipped(const wxString& lines, const wxString& gps, const std::vector<wxString>& args)
    {
        EXPECT_TRUE(
            wxCopyFile(QUOR_SOURCE_DIR "/resources/config/k7layout.db", temp.file("config/k7layout.db")));
        temp.write("config/v7azu.cfg",
                   (lines + "[gps]\n" + gps + "[devices/k7]\nlayoutFile=k7layout.db\n").ToStdString());
        return startAsItIs(args);
    }

    static TbTbGPS* gpsTool(MainFrame* frame)
    {
        FrameLayoutHandler* handler = frame ? frame->GetLayoutHandler() : nullptr;
        if (!handler)
            return nullptr;
        for (const auto& entry : handler->GetTools())
            if (auto* tool = dynamic_cast<TbTbGPS*>(entry.second))
                return tool;
        return nullptr;
    }

    static wxString shortHelp(TbTbGPS* tool) { return tool->m_toolBar->GetToolShortHelp(tool->m_winId); }
};

} // namespace

/// One start: the receiver's settings, whether a log replays, and what the tool shows then.
struct GpsToolCase
{
    const char* what;
    bool enabled;
    bool replay;
    int icon;
};

class GPSToolStates : public GPSToolStart, public ::testing::WithParamInterface<GpsToolCase>
{
};

TEST_P(GPSToolStates, TheToolSaysDisabledOnlyWhenTheSettingsSwitchTheReceiverOff)
{
    const GpsToolCase& c = GetParam();
    const wxString log = writeSampleDrive();
    ASSERT_FALSE(log.empty());
    // A port that is not there: the program never reaches for a real one.
    const wxString missing = temp.file("no-gps-here");
    const wxString gps = wxString::Format("enabled=%d\nport=", c.enabled ? 1 : 0) + missing + "\n";
    MainFrame* frame = startShipped("comm_enabled=0\nport=" + temp.file("none") + "\n", gps,
                                    c.replay ? std::vector<wxString>{"-play", log} : std::vector<wxString>{});
    ASSERT_TRUE(frame);
    TbTbGPS* tool = gpsTool(frame);
    ASSERT_TRUE(tool) << "the shipped toolbars have no GPS tool";
    const wxString help = !c.enabled ? wxString("GPS Disabled!")
                          : c.replay ? wxString("GPS enabled, off while a log is the input")
                                     : "GPS enabled, but its port " + missing + " could not be opened!";
    EXPECT_TRUE(runEventLoopUntil([&] { return shortHelp(tool) == help; }, 20000))
        << "the tool says \"" << shortHelp(tool) << "\"";
    EXPECT_EQ(tool->GetCurrentIcon(), c.icon);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, GPSToolStates,
    ::testing::Values(GpsToolCase{"OnWhileALogReplays", true, true, TbTbGPS::ICON_OFFLINE},
                      GpsToolCase{"OffWhileALogReplays", false, true, TbTbGPS::ICON_OFFLINE},
                      GpsToolCase{"OnItsPortNotThere", true, false, TbTbGPS::ICON_NOT_FOUND},
                      GpsToolCase{"OffOnTheECU", false, false, TbTbGPS::ICON_OFFLINE}),
    [](const ::testing::TestParamInfo<GpsToolCase>& info) { return info.param.what; });
