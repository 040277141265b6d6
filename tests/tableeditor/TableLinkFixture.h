// The table editor widget from the factory (type 6) in a carrier frame, its configuration manager sending
// through the real device controller on a pseudo-terminal to the simulated ECU, with the table "ve" on
// page 0 and the 8 x 8 table "fuel" on pages 1 and 2.
#pragma once

#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "common/DirHelper.h"
#include "data/RTDataMgr.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "parsers/EditorDescs.h"
#include "parsers/MTConfigData.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/data/ModelFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"
#include "tests/tableeditor/GridTestSupport.h"
#include "widgets/GaugeGroupManagerIF.h"
#include "widgets/WidgetFactory.h"
#include "widgets/table/QUORTableEditor.h"
#include "widgets/table/TableEditor.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include <unistd.h>

#include <algorithm>
#include <functional>

namespace tablelink {
constexpr int N = 4;

class AppEvents : public wxEvtHandler
{
public:
    AppEvents()
    {
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER,
             [this](QuorDeviceControllerEvent& e) { events.push_back(e.GetId()); });
    }
    bool has(int id) const { return std::find(events.begin(), events.end(), id) != events.end(); }
    std::vector<int> events;
};

class TableEndToEnd : public ::testing::Test
{
protected:
    TableEndToEnd() : edited(symbols.table, layout.get()), device(symbols.table, layout.get())
    {
        DirHelper::SetPath(DH_CONFIG, m_dir.path());
        DeviceControllerHooks hooks;
        VEZADescriptor* descriptor = layout.get();
        hooks.description = [descriptor](const FirmwareInfo&) { return descriptor; };
        QuorDeviceController::setHooks(hooks);
        addTestPages(ecu);
        config.mode = "SERIAL";
        config.port = m_dir.file("ecu");
        config.serialBaudrate = 57600;
        config.preferredBaudrate = 57600;
        config.timeout = 100;
        config.rterrorcount = 3;
        ecu.setBaudRate(57600);

        // The table lives on page 0: cells at 0..15, column bins at 16..19, row bins at 20..23.
        define(symbols.array("veTable", 0, 0, N, N), 1, 0, 255);
        define(symbols.array("rpmBins", 0, 16, N, 1), 1, 0, 255);
        define(symbols.array("mapBins", 0, 20, N, 1), 1, 0, 255);
        define(symbols.scalar("rpm", 9, 0), 1, 0, 255);
        define(symbols.scalar("map", 9, 1), 1, 0, 255);
        auto* d = new QuorTableDesc();
        d->name = "ve";
        d->title = "VE";
        d->xSTSymbol = "rpmBins";
        d->xRTSymbol = "rpm";
        d->ySTSymbol = "mapBins";
        d->yRTSymbol = "map";
        d->zSTSymbol = "veTable";
        desc.m_tableEditors["ve"] = d;

        // An 8 x 8 map on page 1 with both axes on page 2, known to configuration files as "j", "j_r"
        // and "j_k" (large enough for the file loader to fit a map of another size onto it).
        define(alias(symbols.array("fuel8", 1, 0, 8, 8), "j"), 1, 0, 255);
        define(alias(symbols.array("rpm8", 2, 0, 8, 1), "j_r"), 1, 0, 255);
        define(alias(symbols.array("map8", 2, 8, 8, 1), "j_k"), 1, 0, 255);
        auto* d8 = new QuorTableDesc();
        d8->name = "fuel";
        d8->title = "Fuel";
        d8->xSTSymbol = "rpm8";
        d8->xRTSymbol = "rpm";
        d8->ySTSymbol = "map8";
        d8->yRTSymbol = "map";
        d8->zSTSymbol = "fuel8";
        desc.m_tableEditors["fuel"] = d8;
    }
    ~TableEndToEnd() override
    {
        if (frame)
            frame->Destroy();
        wxTheApp->ProcessIdle();
        mgr.UnregisterAll(false);
        if (controller)
            controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        controller.reset();
        ecu.stop();
        QuorDeviceController::setHooks(DeviceControllerHooks());
    }

    static Symbol& alias(Symbol& s, const wxString& name)
    {
        s.m_alias = name;
        return s;
    }
    void define(Symbol& s, double scale, double lo, double hi)
    {
        s.setFormat(scale, 0, lo, hi, 0);
        desc.getSymbolMgr().addSymbol(new Symbol(s));
    }
    void link()
    {
        const wxString path = m_dir.file("ecu");
        ::unlink(path.c_str());
        ASSERT_EQ(::symlink(ecu.slavePath().c_str(), path.c_str()), 0);
    }
    bool waitFor(int event, int ms = 20000)
    {
        return runEventLoopUntil([&] { return app.has(event); }, ms);
    }

    /// Connects, takes the ECU's pages as both copies and builds the widget through the factory.
    void connectAndOpen(const wxString& table = "ve")
    {
        ASSERT_TRUE(ecu.startPty());
        link();
        controller = std::make_unique<QuorDeviceController>(config);
        controller->setEventHandler(&app);
        controller->start(config, 0);
        ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_CONNECTED, 30000));
        controller->enableRealtime();
        for (int p = 0; p < TestPageCount; ++p)
        {
            const std::vector<unsigned char> page = testPageBytes(p);
            std::copy(page.begin(), page.end(), device.getRawBuffer(p));
            std::copy(page.begin(), page.end(), edited.getRawBuffer(p));
        }
        io = std::make_unique<STDataIOSIPR>(controller.get(), nullptr);
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        mgr.setInput(io.get());
        mgr.setLinkState(true, true);

        frame = new wxFrame(nullptr, wxID_ANY, "carrier", wxPoint(0, 0), wxSize(520, 360));
        GaugeProperties record;
        record.m_type = TableEditor::GaugeTypeId;
        record.m_symbolName = table;
        record.m_width = 500;
        record.m_height = 300;
        record.m_properties["hasControlPanel"] = true;
        UserConfigGaugeFactory::Creators();
        auto create = UserConfigGaugeFactory::Creators().at(TableEditor::GaugeTypeId);
        WidgetServices services;
        services.stData = &mgr;
        services.rtData = &rt;
        services.config = &desc;
        QuorControlBase* made = create(frame, wxNewId(), record, services, nullptr);
        editor = dynamic_cast<TableEditor*>(made);
        ASSERT_NE(editor, nullptr);
        frame->Show();
        deliverPendingEvents();
        grid = dynamic_cast<QUORTableEditor*>(editor->GetTable());
        ASSERT_TRUE(grid || !expectGrid);
    }

    DirHelper::Scope m_scope;
    TempDir m_dir;
    SimK7Ecu ecu;
    std::unique_ptr<VEZADescriptor> layout = makeTestDescriptor();
    CommunicationConfig config;
    AppEvents app;
    std::unique_ptr<QuorDeviceController> controller;
    Symbols symbols;
    STDataModelSerial edited;
    STDataModelSerial device;
    std::unique_ptr<STDataIOSIPR> io;
    STDataMgrFacade mgr;
    MTConfigData desc;
    RTDataMgrFacade rt{&desc.getSymbolMgr()};
    wxFrame* frame = nullptr;
    TableEditor* editor = nullptr;
    QUORTableEditor* grid = nullptr;
    /// Off for a table shown by another editor than the grid.
    bool expectGrid = true;
};
} // namespace tablelink
