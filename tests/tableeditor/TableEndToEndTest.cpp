// The table editor widget from the factory (type 6) in a carrier frame, its configuration manager sending
// through the real device controller on a pseudo-terminal to the simulated ECU: a key edit reaches the
// ECU's page RAM at the flipped data row, a block edit waits for Send, Burn reaches flash, and an unsent
// block edit survives a pulled cable.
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
#include <wx/frame.h>

#include <unistd.h>

#include <algorithm>

namespace {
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

    /// Connects, takes the ECU's page 0 as both copies and builds the widget through the factory.
    void connectAndOpen()
    {
        ASSERT_TRUE(ecu.startPty());
        link();
        controller = std::make_unique<QuorDeviceController>(config);
        controller->setEventHandler(&app);
        controller->start(config, 0);
        ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_CONNECTED, 30000));
        controller->enableRealtime();
        const std::vector<unsigned char> page = testPageBytes(0);
        std::copy(page.begin(), page.end(), device.getRawBuffer(0));
        std::copy(page.begin(), page.end(), edited.getRawBuffer(0));
        io = std::make_unique<STDataIOSIPR>(controller.get(), nullptr);
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        mgr.setInput(io.get());
        mgr.setLinkState(true, true);

        frame = new wxFrame(nullptr, wxID_ANY, "carrier", wxPoint(0, 0), wxSize(520, 360));
        GaugeProperties record;
        record.m_type = TableEditor::GaugeTypeId;
        record.m_symbolName = "ve";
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
        ASSERT_NE(grid, nullptr);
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
};
} // namespace

TEST_F(TableEndToEnd, KeyEditReachesRamAtTheFlippedRowBlockWaitsForSendBurnReachesFlash)
{
    connectAndOpen();
    // The cursor starts at shown row 0, column 0: data row 3, byte 12.
    grid->SetFocus();
    ASSERT_EQ(grid->GetCursor(), wxPoint(0, 0));
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = 'E';
    key.SetEventObject(grid);
    grid->GetEventHandler()->ProcessEvent(key);
    const unsigned char was = testPageBytes(0)[12];
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(0)[12] != was; }, 20000));
    EXPECT_EQ(ecu.pageRam(0)[12], was + 1);
    EXPECT_EQ(ecu.pageFlash(0)[12], was);

    // A block x2 over the whole table: nothing goes out until Send.
    const int writesBefore = ecu.writesApplied();
    grid->HighlightAllCells();
    gridtest::answerDialog("2", true, [](wxTextCtrl* t) { t->Clear(); });
    grid->RunKeyFunction(26);
    deliverPendingEvents();
    ASSERT_TRUE(grid->WasCellModified(3, 3));
    // Nothing was handed to the device controller: the block waits in the writing queue (byte 0 stays 0).
    auto queued = mgr.m_writingQueue.find("veTable");
    ASSERT_NE(queued, mgr.m_writingQueue.end());
    EXPECT_EQ(queued->second.size(), 15u);
    EXPECT_EQ(ecu.writesApplied(), writesBefore) << "a block edit was written before Send";

    editor->writeData();
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return ecu.pageRam(0)[3] == 6 && ecu.pageRam(0)[12] == 2 * (was + 1); }, 20000));
    EXPECT_EQ(ecu.pageRam(0)[16], testPageBytes(0)[16]) << "no bin was written";

    const int burnsBefore = ecu.burns();
    editor->burnData();
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.burns() > burnsBefore; }, 20000));
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageFlash(0)[3] == 6; }, 20000));
    EXPECT_EQ(ecu.pageFlash(0)[12], 2 * (was + 1));
}

TEST_F(TableEndToEnd, UnsentBlockEditSurvivesAPulledCable)
{
    connectAndOpen();
    grid->HighlightAllCells();
    gridtest::answerDialog("2", true, [](wxTextCtrl* t) { t->Clear(); });
    grid->RunKeyFunction(26);
    deliverPendingEvents();
    // Shown row 0 is data row 3: byte 12 becomes 24.
    ASSERT_TRUE(grid->WasCellModified(0, 0));
    const double editedBefore = mgr.getDataFromViewerModel(*symbols.table["veTable"], 3, 0);
    ASSERT_EQ(editedBefore, 24);

    ecu.pullCable();
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_DISCONNECTED, 20000));
    mgr.setLinkState(false, false);
    mgr.updateRegisteredViewers();
    deliverPendingEvents();
    EXPECT_TRUE(grid->WasCellModified(0, 0)) << "the unsent edit no longer shows modified";
    EXPECT_EQ(grid->GetCellValue(0, 0), 24);
    EXPECT_EQ(mgr.getDataFromViewerModel(*symbols.table["veTable"], 3, 0), editedBefore);
    EXPECT_EQ(ecu.pageRam(0)[12], testPageBytes(0)[12]);
}
