// The main window's EEPROM configuration commands reach the real savers after the program's start-up: with
// no ECU identified each says so instead of naming a window the program lacks, and nothing is written.
#include "app/MainFrameIds.h"
#include "app/WindowRegistry.h"
#include "tests/app/MainFrameTestSupport.h"

#include <wx/dir.h>

namespace {
class EepromConfigWindows : public mainframetest::MainFrameStart
{
};
} // namespace

TEST_F(EepromConfigWindows, TheCommandsReachTheSaverAndTheUploadWithoutAnEcu)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    for (const char* window : {"EepromCfgSaver", "QuorCfg2Upload"})
        EXPECT_TRUE(WindowRegistry::IsRegistered(window)) << window;
    wxCommandEvent save(wxEVT_MENU, idMenuSaveEEpromCfg);
    frame->ProcessWindowEvent(save);
    wxVariantHash args;
    args["file"] = wxString("/nonexistent.quorcfg2");
    EXPECT_TRUE(WindowRegistry::OpenWindow("QuorCfg2Upload", frame, args));
    const std::vector<wxString> expected = {"Error|Config has NOT been saved.\nNo ECU is connected.",
                                            "Error|No ECU is connected: nothing was uploaded."};
    EXPECT_EQ(presenter.errors, expected);
    for (const wxString& line : presenter.lines)
        EXPECT_FALSE(line.Contains("QuorDesk has no window")) << line;
}
