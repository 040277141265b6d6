// The main window's firmware transfers opened through the window registry on the real main window: each
// stops the link and asks for the release in the selection dialog of its own mode; a patch upload is
// refused before any dialog unless the device has the universal bootloader; a choice left without a
// release gives the link back to detection and leaves no transfer window behind.
#include "app/FirmwareTransferWindows.h"
#include "app/WindowRegistry.h"
#include "comm/device/QuorDeviceController.h"
#include "firmware/ui/FirmwareChoice.h"
#include "firmware/ui/FirmwareTransferDialog.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "tests/app/MainFrameTestSupport.h"

#include <wx/toplevel.h>

namespace {

struct TransferPrompter : FirmwareUiPrompter
{
    /// The summary that asks before values the file does not give, kept as its box was, answered OK.
    bool askOkCancel(const wxString& text, const wxString& caption) override
    {
        messageBox(text, caption, BOX_PLAIN);
        return true;
    }
    void messageBox(const wxString& text, const wxString& caption, BoxStyle) override
    {
        boxes.push_back(caption + ": " + text);
    }
    std::vector<wxString> boxes;
};

bool transferWindowOpen()
{
    for (wxWindow* top : wxTopLevelWindows)
        if (dynamic_cast<FirmwareTransferDialog*>(top) && !top->IsBeingDeleted())
            return true;
    return false;
}

class TransferWindows : public mainframetest::MainFrameStart
{
protected:
    TransferWindows()
        : m_previousPrompter(FirmwareUiPrompter::install(&prompter)),
          m_previousShower(FirmwareChoice::setShower([this](SimpleFwDlg& dialog) {
              titles.push_back(dialog.GetTitle());
              return wxID_CANCEL;
          }))
    {
    }
    ~TransferWindows() override
    {
        FirmwareChoice::setShower(m_previousShower);
        FirmwareUiPrompter::install(m_previousPrompter);
    }

    TransferPrompter prompter;
    std::vector<wxString> titles;

private:
    FirmwareUiPrompter* m_previousPrompter;
    FirmwareChoice::Shower m_previousShower;
};

} // namespace

TEST_F(TransferWindows, EachOpensTheSelectionInItsModeAndCancelLeavesNoTransfer)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    QuorDeviceController* link = frame->GetController()->getDeviceController();
    ASSERT_TRUE(link);
    struct Case
    {
        const char* window;
        int bootType;
        const char* dialogTitle; ///< null: refused before the dialog
        const char* box;
    };
    const Case cases[] = {
        {"FirmwareUpload", ECUInfo::BOOT_HEX, "Firmware upload", nullptr},
        {"FirmwareVerify", ECUInfo::BOOT_HEX, "Firmware verify", nullptr},
        {"FirmwarePatchUpload", ECUInfo::BOOT_UHEX, "Firmware patch upload", nullptr},
        {"FirmwarePatchUpload", ECUInfo::BOOT_SHEX, nullptr,
         "Upload Firmware Patch: uhex bootloader only!\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.window + wxString::Format(" boot type %d", c.bootType));
        titles.clear();
        prompter.boxes.clear();
        link->linkDeviceInfo().m_firmwareInfo.setBootType(c.bootType);
        EXPECT_TRUE(WindowRegistry::OpenWindow(c.window, frame, wxVariantHash()));
        if (c.dialogTitle)
            EXPECT_EQ(std::vector<wxString>{c.dialogTitle}, titles);
        else
            EXPECT_TRUE(titles.empty());
        if (c.box)
            EXPECT_EQ(std::vector<wxString>{c.box}, prompter.boxes);
        else
            EXPECT_TRUE(prompter.boxes.empty());
        EXPECT_FALSE(transferWindowOpen());
    }
    // Without the main window's link there is nothing to transfer over.
    for (const char* window : {"FirmwareUpload", "FirmwarePatchUpload", "FirmwareVerify"})
        EXPECT_FALSE(WindowRegistry::OpenWindow(window, nullptr, wxVariantHash())) << window;
}
