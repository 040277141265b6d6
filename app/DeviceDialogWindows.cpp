#include "app/DeviceDialogWindows.h"

#include "app/MainFrame.h"
#include "app/QuorDeskController.h"
#include "app/WindowRegistry.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/boot/SFloodProcess.h"
#include "comm/link/CommunicationBase.h"
#include "comm/link/SerialPortHandlerFactory.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "comm/link/SerialPortHelper.h"
#include "common/GeneralEvent.h"
#include "common/ui/HelpUtil.h"
#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"
#include "config/DialogFactory.h"
#include "config/ErrorPresenter.h"
#include "config/SerialConfig.h"
#include "config/UserLog.h"
#include "data/STDataMgr.h"
#include "dialogs/device/ECUConfigPanel.h"
#include "dialogs/device/ECULinkHost.h"
#include "dialogs/device/PasswordProtectionDialog.h"
#include "dialogs/device/QuorCommTerminal.h"
#include "dialogs/device/QuorLogViewer.h"
#include "dialogs/device/SFloodDialog.h"
#include "dialogs/device/SerialConfigDialog.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"

namespace {

/// The serial port the user set for the ECU as the settings hold it now (the link settings may have
/// changed it since the start); empty when none is set or it names a port of another system.
wxString revivalPort()
{
    ConfigBase* settings = ConfigHelper2::getConfig(0);
    const wxString port =
        settings ? settings->getValue("/", "port", wxString()).Trim().Trim(false) : wxString();
    return SerialPortHelper2::isWindowsPortName(port) ? wxString() : port;
}

class QuorDeskLinkHost : public ECULinkHost
{
public:
    explicit QuorDeskLinkHost(QuorDeskController* controller) : m_controller(controller) {}

    void takeLinksOffline() override
    {
        m_controller->setECUOnline(false);
        m_controller->setGPSOnline(false, false);
    }
    void requestLinkRestart() override
    {
        GeneralEvent restart(0);
        restart.SetString("restartthreads");
        m_controller->AddPendingEvent(restart);
    }
    bool isECUOnline() override { return m_controller->isECUOnline(); }
    bool linkByteCounts(unsigned& received, unsigned& sent) override
    {
        QuorDeviceController* device = m_controller->getDeviceController();
        CommunicationBase* transport = device ? device->getCommunicationBase() : nullptr;
        if (!transport)
            return false;
        received = unsigned(std::max(0, transport->getIncomingBytes()));
        sent = unsigned(std::max(0, transport->getOutgoingBytes()));
        return true;
    }
    wxString currentBaudRate() override
    {
        return m_controller->getDeviceInfo().m_serialConfig.getBaudRateStr();
    }
    void applyDisabledLink(const CommunicationConfig& record) override
    {
        if (QuorDeviceController* device = m_controller->getDeviceController())
            device->start(record, 0);
    }
    void setSupportedBaudrates(const std::vector<int>& rates) override
    {
        if (QuorDeviceController* device = m_controller->getDeviceController())
            device->SetSupportedBaudrates(rates);
    }

private:
    QuorDeskController* m_controller;
};

QuorDeskController* frameController(wxWindow* parent)
{
    auto* frame = dynamic_cast<MainFrame*>(parent);
    return frame ? frame->GetController() : nullptr;
}

bool openLinkSettings(wxWindow* parent, const wxVariantHash&)
{
    ECUConfigDialog dialog(parent, MakeECULinkHost(frameController(parent)));
    dialog.ShowModal();
    return true;
}

} // namespace

std::shared_ptr<ECULinkHost> MakeECULinkHost(QuorDeskController* controller)
{
    if (!controller)
        return nullptr;
    return std::make_shared<QuorDeskLinkHost>(controller);
}

void RegisterDeviceDialogWindows()
{
    // At start-up when no port is set: the port's name, modal, without a parent, centred on the screen.
    WindowRegistry::RegisterWindow("Serial port settings", [](wxWindow*, const wxVariantHash&) {
        SerialConfigDialog dialog(nullptr);
        dialog.CentreOnScreen();
        dialog.ShowModal();
        return true;
    });
    // The link settings with the detection page: from the device tool and the preferences.
    WindowRegistry::RegisterWindow("ECU Communication", openLinkSettings);

    // A new terminal on the online ECU's link each time (the menu checks that the ECU is online).
    WindowRegistry::RegisterWindow("Show Terminal", [](wxWindow* parent, const wxVariantHash&) {
        QuorDeskController* controller = frameController(parent);
        QuorDeviceController* device = controller ? controller->getDeviceController() : nullptr;
        if (!device || !device->getCommunicationBase())
            return false;
        (new QuorCommTerminal(parent, device))->Show();
        return true;
    });
    // The block log viewer, a new window each time.
    WindowRegistry::RegisterWindow("QuorLogViewer", [](wxWindow* parent, const wxVariantHash&) {
        auto* viewer = new QuorLogViewer(parent);
        HelpUtil::bindHelpKey(viewer, "Log viewers");
        viewer->Show();
        return true;
    });
    CommsDialogFactory::SetPanelMaker("ECUCommunicationDialog", [](wxWindow* parent, wxObject* controller) {
        return static_cast<QuorConfigPanelBase*>(new ECUConfigPanel(
            parent, MakeECULinkHost(dynamic_cast<QuorDeskController*>(controller)), false));
    });

    // The Zelta display's revival: the bootloader search on the ECU's port at 19200 baud, while the opener
    // keeps the link offline.
    WindowRegistry::RegisterWindow("SFloodDialog", [](wxWindow* parent, const wxVariantHash&) {
        wxString port = revivalPort();
        if (port.empty())
        {
            // No port this system can open is set: the user is asked for one first.
            WindowRegistry::Open("Serial port settings", parent, wxID_ANY);
            port = revivalPort();
        }
        if (port.empty())
        {
            ErrorPresenter::get().userLog(
                UL_WARNING, "The Zelta emergency revival needs the serial port the display is on: set it in "
                            "Preferences > ECU Communication... first.");
            return true;
        }
        // The port and its settings go with the search's last step: a port call that does not return is
        // not waited for when the window closes.
        struct RevivalPort
        {
            SerialConfig config;
            SerialPortHandlerSFile transport{&config};
        };
        auto held = std::make_shared<RevivalPort>();
        held->config.setPortName(port);
        held->config.setBaudRate(19200);
        SFloodProcess search(std::shared_ptr<CommunicationBase>(held, &held->transport));
        SFloodDialog dialog(parent, &search, port);
        search.m_observers.Add(&dialog);
        dialog.ShowModal();
        search.stop();
        search.m_observers.Remove(&dialog);
        return true;
    });

    // The communication lock of the connected ECU: "serial" is its serial number as "%06d".
    WindowRegistry::RegisterWindow(
        "PasswordProtectionDialog", [](wxWindow* parent, const wxVariantHash& args) {
            QuorDeskController* controller = frameController(parent);
            MTConfigData* description = MTConfigHelper::getMTConfigData();
            auto serial = args.find("serial");
            if (!controller || serial == args.end())
                return false;
            PasswordProtectionDialog dialog(parent, controller->getSTDataMgr(),
                                            description ? &description->getSymbolMgr() : nullptr,
                                            serial->second.GetString());
            dialog.ShowModal();
            return true;
        });
}
