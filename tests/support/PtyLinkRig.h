// The window tests' link to the simulated ECU: the real device controller on a pseudo-terminal, the main
// window's side of the link (the controller's events, the ECU's pages handed to the configuration manager),
// and a fixture holding both copies of the configuration on a real manager that sends through the link.
#pragma once

#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/PacketEvents.h"
#include "common/DirHelper.h"
#include "config/CommunicationConfig.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "parsers/MTConfigData.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/data/ModelFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/event.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace ptylink {

/// The main window's side of the link: the controller's events, and the ECU's pages handed to the
/// configuration manager as the program's packet road does. The realtime records and their time stamps go
/// to the realtime side, never to the configuration manager: each packet handed to it refreshes every
/// viewer, and a record stream at the link's rate would keep the window thread refreshing the windows,
/// behind it the answer a test waits for (the program hands them to its realtime manager). With
/// `onRealtime` set, the records go there.
class LinkEvents : public wxEvtHandler
{
public:
    explicit LinkEvents(STDataMgrFacade& mgr) : m_mgr(mgr)
    {
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER,
             [this](QuorDeviceControllerEvent& e) { events.push_back(e.GetId()); });
    }
    /// The packets come as the controller's own input events.
    void listenTo(wxEvtHandler& controller)
    {
        if (!pagesToManager)
            return;
        controller.Bind(wxEVT_INPUT, [this](InputEvent& e) {
            const VEZAPacket& packet = e.GetPacket();
            switch (packet.getType())
            {
            case VezaTypesHelper::VEZA_READ_SENSORS:
                if (onRealtime)
                    onRealtime(packet);
                break;
            case VezaTypesHelper::VEZA_READ_MEMORY_32:
            case VezaTypesHelper::VEZA_RT_TIME:
                break;
            default:
                m_mgr.process(packet);
                if (packet.getType() == VezaTypesHelper::VEZA_GET_TABLEDATA)
                    ++pagesTaken;
                break;
            }
            e.Skip();
        });
    }
    bool has(int id) const { return std::find(events.begin(), events.end(), id) != events.end(); }
    /// How many times the controller has reported the ECU found, first or again after a pulled cable.
    long links() const
    {
        return std::count_if(events.begin(), events.end(), [](int id) {
            return id == QDC_EVENT_DEVICE_RECONNECTED || id == QDC_EVENT_DEVICE_CONNECTED;
        });
    }

    std::vector<int> events;
    /// Each realtime record of the ECU, where a test takes them itself.
    std::function<void(const VEZAPacket&)> onRealtime;
    /// Off: the ECU's packets never reach the manager, whose copies stay as the test set them.
    bool pagesToManager = true;
    /// The ECU's pages the manager has taken.
    int pagesTaken = 0;

private:
    STDataMgrFacade& m_mgr;
};

/// The serial port `port` at 57600 baud on both ends. A loaded machine answers late now and then: by
/// default the link does not drop for it (tests of a dropping link pass shorter bounds).
inline void prepare(SimK7Ecu& ecu, CommunicationConfig& config, const wxString& port, int timeoutMs = 1000,
                    int errorCount = 10)
{
    config.mode = "SERIAL";
    config.port = port;
    config.serialBaudrate = 57600;
    config.preferredBaudrate = 57600;
    config.timeout = timeoutMs;
    config.rterrorcount = errorCount;
    ecu.setBaudRate(57600);
}

/// Starts the ECU's line under the port name of `config`, and the device controller on it with `link`
/// as its event handler and listener; true once it reports the ECU connected (realtime is then on).
template <class Link>
bool connect(SimK7Ecu& ecu, const CommunicationConfig& config, Link& link,
             std::unique_ptr<QuorDeviceController>& controller)
{
    if (!ecu.startPty() || !pointPortAt(config.port, ecu))
        return false;
    controller = std::make_unique<QuorDeviceController>(config);
    controller->setEventHandler(&link);
    link.listenTo(*controller);
    controller->start(config, 0);
    if (!runEventLoopUntil([&] { return link.has(QDC_EVENT_DEVICE_CONNECTED); }, 30000))
        return false;
    controller->enableRealtime();
    return true;
}

} // namespace ptylink

/// A description `layout` (the test pages by default) known to the device controller, the simulated ECU on
/// the port "ecu" of a temporary configuration folder, and the edited and device copies on one manager.
/// A test connects, takes the pages it needs as both copies, then attaches the manager to the link.
class PtyLinkRig : public ::testing::Test
{
protected:
    explicit PtyLinkRig(std::unique_ptr<VEZADescriptor> description = makeTestDescriptor())
        : layout(std::move(description)), edited(symbols.table, layout.get()),
          device(symbols.table, layout.get())
    {
        DirHelper::SetPath(DH_CONFIG, m_dir.path());
    }
    /// A fixture whose windows watch the manager closes them first.
    ~PtyLinkRig() override
    {
        mgr.UnregisterAll(false);
        disconnect();
    }

    void prepareLink(int timeoutMs = 1000, int errorCount = 10)
    {
        ptylink::prepare(ecu, config, m_dir.file("ecu"), timeoutMs, errorCount);
    }
    bool connect() { return ptylink::connect(ecu, config, link, controller); }
    /// Stops the controller, then the ECU (again: nothing).
    void disconnect()
    {
        if (controller)
            controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        controller.reset();
        ecu.stop();
    }
    bool waitFor(int event, int ms = 30000)
    {
        return runEventLoopUntil([&] { return link.has(event); }, ms);
    }
    /// Both copies hold `bytes` as page `page`.
    void takePage(int page, const std::vector<unsigned char>& bytes)
    {
        std::copy(bytes.begin(), bytes.end(), device.getRawBuffer(page));
        std::copy(bytes.begin(), bytes.end(), edited.getRawBuffer(page));
    }
    void takeTestPages()
    {
        for (int p = 0; p < TestPageCount; ++p)
            takePage(p, testPageBytes(p));
    }
    /// The manager edits both copies and sends through the controller, the link up.
    void attachManager()
    {
        io = std::make_unique<STDataIOSIPR>(controller.get(), nullptr);
        // As the program wires them: the pages' edits, and the windows' commands, for the ECU connected.
        const auto connected = [this] { return controller->getFirmwareInfo().getSerialNumber(); };
        io->setPagesUnit(connected);
        windowRequests = std::make_unique<RequestsForUnit>(controller.get(), [connected] {
            return OperationUnit{connected(), "The test's window"};
        });
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        mgr.setInput(io.get());
        mgr.setLinkState(true, true);
    }
    /// A symbol of the description, with its format.
    Symbol& define(Symbol& s, double scale, double lo, double hi, int digits = 0)
    {
        s.setFormat(scale, 0, lo, hi, digits);
        desc.getSymbolMgr().addSymbol(new Symbol(s));
        return s;
    }

    DirHelper::Scope m_scope;
    TempDir m_dir;
    SimK7Ecu ecu;
    std::unique_ptr<VEZADescriptor> layout;
    DescriptionHookScope descriptionHook{layout.get()};
    CommunicationConfig config;
    Symbols symbols;
    STDataModelSerial edited;
    STDataModelSerial device;
    STDataMgrFacade mgr;
    ptylink::LinkEvents link{mgr};
    std::unique_ptr<QuorDeviceController> controller;
    std::unique_ptr<STDataIOSIPR> io;
    /// The windows' way to the link (attachManager).
    std::unique_ptr<RequestsForUnit> windowRequests;
    MTConfigData desc;
};
