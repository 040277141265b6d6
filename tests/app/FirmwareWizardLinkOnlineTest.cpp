// The guided firmware upgrade over the started program's own link: the wizard stops the link as it opens,
// and an upload that failed gives the link back at once, so the ECU is found again while the wizard still
// shows the failure ("Device Resumed!"). The wizard's close (its Cancel) then leaves that connection alone:
// one connection told, the link online with its live data through the Cancel and after.
#include "app/DeviceEventServices.h"
#include "comm/device/QuorDeviceController.h"
#include "tests/app/OnlineStart.h"
#include "wizards/guided/FUWUploadFirmwarePage.h"
#include "wizards/guided/FirmwareUpgradeWizard.h"

#include <wx/button.h>
#include <wx/weakref.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace firmwarewizardlink {

using namespace mainframetest;

const char* const MenuConstants = "reqFuel = scalar, U08, 0, \"ms\", 0.1, 0.0, 0.0, 25.5, 1\n";

class FirmwareWizardAfterAFailedUpload : public OnlineStart
{
protected:
    FirmwareWizardAfterAFailedUpload() : OnlineStart("sim_car")
    {
        servePageZero(std::vector<unsigned char>(32, 40), MenuConstants);
        ecu.setByteTimed(true);
    }
    ~FirmwareWizardAfterAFailedUpload() override
    {
        if (m_wizard)
            m_wizard->Destroy();
        m_services.reset();
    }

    /// Starts the program and waits until it is online with live data; the link's notices are kept from
    /// then on.
    MainFrame* startProgram()
    {
        MainFrame* frame = startOnline();
        if (!frame)
            return nullptr;
        controller = frame->GetController();
        if (!runEventLoopUntil([&] { return controller->isK7Online(); }, 120000) ||
            !liveValuesMove(controller->getRTDataMgr(), "rpmVHR"))
        {
            ADD_FAILURE() << "the program did not come online with live data";
            return nullptr;
        }
        DeviceEventServices services = DeviceEventServices::get();
        auto notices = m_notices;
        services.notify = [notices](const wxString&, const wxString& html, bool, int) {
            notices->push_back(html);
        };
        m_services = std::make_unique<DeviceEventServices::Scope>(services);
        return frame;
    }

    /// The notices that told the ECU connected again: the link given back ("Device Resumed!") or found
    /// again after a loss ("Device Reconnected!").
    long connectionsTold() const
    {
        return std::count_if(m_notices->begin(), m_notices->end(), [](const wxString& notice) {
            return notice.Contains("Device Resumed!") || notice.Contains("Device Reconnected!");
        });
    }

    /// The wizard is closed as by the window manager (Alt+F4): the dialog takes it as its Cancel, which is
    /// greyed on the failed upload's page beside Finish.
    void closeWizard() { m_wizard->Close(); }

    wxArrayString notices() const
    {
        wxArrayString all;
        for (const wxString& notice : *m_notices)
            all.Add(notice);
        return all;
    }

    QuorDeskController* controller = nullptr;
    wxWeakRef<FirmwareUpgradeWizard> m_wizard;
    std::shared_ptr<std::vector<wxString>> m_notices = std::make_shared<std::vector<wxString>>();

private:
    std::unique_ptr<DeviceEventServices::Scope> m_services;
};

// The upload page finds no image to write (the download gave none): the upload ends as failed before the
// ECU is touched, and the link goes back to finding the ECU, once. The wizard closed then (the window
// manager's close; its Cancel is greyed beside Finish) leaves that connection alone.
TEST_F(FirmwareWizardAfterAFailedUpload, ClosingItLeavesTheConnectionTheLinkFoundAgain)
{
    MainFrame* frame = startProgram();
    ASSERT_NE(frame, nullptr);
    m_wizard = new FirmwareUpgradeWizard(frame, controller->getDeviceController());
    m_wizard->Show();
    ASSERT_FALSE(controller->getDeviceController()->isWorking()) << "the wizard did not take the link";

    auto* upload = dynamic_cast<FUWUploadFirmwarePage*>(m_wizard->GetPage(4));
    ASSERT_NE(upload, nullptr);
    std::vector<wxString> boxes;
    upload->setMessageShower(
        [&](const wxString& title, const wxString& text) { boxes.push_back(title + text); });
    m_wizard->ShowPage(upload);
    ASSERT_TRUE(runEventLoopUntil([&] { return upload->hasEnded(); }, 30000));
    EXPECT_EQ(upload->statusLine()->GetLabel(), "Upload firmware failed.");
    EXPECT_EQ(boxes.size(), 1u);

    ASSERT_TRUE(runEventLoopUntil([&] { return connectionsTold() > 0; }, 120000))
        << "the link was not given back after the failed upload";
    ASSERT_TRUE(runEventLoopUntil([&] { return controller->isK7Online(); }, 60000));
    ASSERT_TRUE(liveValuesMove(controller->getRTDataMgr(), "rpmVHR")) << "no live data after the failure";

    closeWizard();
    ASSERT_TRUE(runEventLoopUntil([&] { return !m_wizard || !m_wizard->IsShown(); }, 30000))
        << "the wizard did not close";
    EXPECT_TRUE(controller->isK7Online()) << "the wizard's end dropped the connection";
    EXPECT_TRUE(controller->getDeviceController()->isConnected()) << "the link was started again";
    EXPECT_TRUE(liveValuesMove(controller->getRTDataMgr(), "rpmVHR"))
        << "no live data after the wizard's end";
    EXPECT_EQ(connectionsTold(), 1) << "the ECU was connected again by the wizard's end: "
                                    << wxJoin(notices(), '|');
}

} // namespace firmwarewizardlink
