// A table marked 3-D in the table widget from the factory (type 6), with the real table controller, the
// configuration manager and the real device controller on a pseudo-terminal to the simulated ECU: the view
// stands in place of the grid, a raised cursor cell reaches the ECU's page RAM at the flipped data row,
// and a raised highlighted block goes out whole on Send.
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/PacketEvents.h"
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
#include "widgets/WidgetFactory.h"
#include "widgets/table/TableEditor.h"
#include "widgets/table/TableEditorController.h"
#include "widgets/table3d/TableEditor3D.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <unistd.h>

#include <algorithm>

namespace {
constexpr int N = 4;

class Events : public wxEvtHandler
{
public:
    Events()
    {
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER,
             [this](QuorDeviceControllerEvent& e) { events.push_back(e.GetId()); });
    }
    bool has(int id) const { return std::find(events.begin(), events.end(), id) != events.end(); }
    std::vector<int> events;
};

class Table3DEndToEnd : public ::testing::Test
{
protected:
    Table3DEndToEnd() : edited(symbols.table, layout.get()), device(symbols.table, layout.get())
    {
        DirHelper::SetPath(DH_CONFIG, m_dir.path());
        DirHelper::SetPath(DH_HOTKEYS, m_dir.file("hotkeys"));
        m_previous = TableEditorController::SetGrid3DCreator(&TableEditor3D::CreateFor);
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

        // Cells at 0..15 of page 0, column bins at 16..19, row bins at 20..23.
        define(symbols.array("veTable", 0, 0, N, N), 1, 0, 255);
        define(symbols.array("rpmBins", 0, 16, N, 1), 1, 0, 255);
        define(symbols.array("mapBins", 0, 20, N, 1), 1, 0, 255);
        // The two loads are realtime values: bytes 0 and 1 of the realtime record.
        define(realtime(symbols.scalar("rpm", 0, 0), "rpm", 0), 1, 0, 255);
        define(realtime(symbols.scalar("map", 0, 1), "map", 1), 1, 0, 255);
        auto* d = new QuorTableDesc();
        d->name = "ve";
        d->title = "VE";
        d->xSTSymbol = "rpmBins";
        d->xRTSymbol = "rpm";
        d->ySTSymbol = "mapBins";
        d->yRTSymbol = "map";
        d->zSTSymbol = "veTable";
        d->smallCellStep = 1;
        d->largeCellStep = 5;
        d->is3D = true;
        desc.m_tableEditors["ve"] = d;
    }
    ~Table3DEndToEnd() override
    {
        if (frame)
            frame->Destroy();
        wxTheApp->ProcessIdle();
        mgr.UnregisterAll(false);
        if (controller)
            controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        controller.reset();
        rt.SetInput(nullptr);
        ecu.stop();
        QuorDeviceController::setHooks(DeviceControllerHooks());
        TableEditorController::SetGrid3DCreator(m_previous);
    }

    static Symbol& realtime(Symbol& s, const wxString& name, int offset)
    {
        s.setBasic(name, "", false, 0, offset);
        return s;
    }
    void define(Symbol& s, double scale, double lo, double hi)
    {
        s.setFormat(scale, 0, lo, hi, 0);
        desc.getSymbolMgr().addSymbol(new Symbol(s));
    }

    void connectAndOpen()
    {
        ASSERT_TRUE(ecu.startPty());
        const wxString path = m_dir.file("ecu");
        ::unlink(path.c_str());
        ASSERT_EQ(::symlink(ecu.slavePath().c_str(), path.c_str()), 0);
        controller = std::make_unique<QuorDeviceController>(config);
        controller->setEventHandler(&app);
        controller->start(config, 0);
        ASSERT_TRUE(runEventLoopUntil([&] { return app.has(QDC_EVENT_DEVICE_CONNECTED); }, 30000));
        // The realtime records reach the realtime data as the program's input road hands them on.
        input = std::make_unique<RTDataInputVEZA>(&desc.getSymbolMgr(), nullptr);
        rt.SetInput(input.get());
        controller->Bind(wxEVT_INPUT, [this](InputEvent& e) {
            if (rt.process(e.GetPacket()))
                rt.notifyViewers();
            e.Skip();
        });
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
        record.m_symbolName = "ve";
        record.m_width = 500;
        record.m_height = 300;
        record.m_properties["hasControlPanel"] = true;
        auto create = UserConfigGaugeFactory::Creators().at(TableEditor::GaugeTypeId);
        WidgetServices services;
        services.stData = &mgr;
        services.rtData = &rt;
        services.config = &desc;
        editor = dynamic_cast<TableEditor*>(create(frame, wxNewId(), record, services, nullptr));
        ASSERT_NE(editor, nullptr);
        frame->Show();
        deliverPendingEvents();
        view = dynamic_cast<TableEditor3D*>(editor->GetTable());
        ASSERT_NE(view, nullptr) << "the table marked 3-D shows no 3-D view";
    }

    void press(int code)
    {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(key);
    }

    DirHelper::Scope m_scope;
    TempDir m_dir;
    TableEditorController::Grid3DCreator m_previous;
    SimK7Ecu ecu;
    std::unique_ptr<VEZADescriptor> layout = makeTestDescriptor();
    CommunicationConfig config;
    Events app;
    std::unique_ptr<QuorDeviceController> controller;
    Symbols symbols;
    STDataModelSerial edited;
    STDataModelSerial device;
    std::unique_ptr<STDataIOSIPR> io;
    STDataMgrFacade mgr;
    MTConfigData desc;
    RTDataMgrFacade rt{&desc.getSymbolMgr()};
    std::unique_ptr<RTDataInputVEZA> input;
    wxFrame* frame = nullptr;
    TableEditor* editor = nullptr;
    TableEditor3D* view = nullptr;
};
} // namespace

TEST_F(Table3DEndToEnd, ARaisedCursorCellReachesRamAtTheFlippedRowAndABlockGoesOutWholeOnSend)
{
    connectAndOpen();
    const std::vector<unsigned char> page = testPageBytes(0);
    // The view shows the ECU's table with data row i as shown row rows - 1 - i.
    ASSERT_EQ(view->GetNumberRows(), N);
    for (int i = 0; i < N; ++i)
        for (int c = 0; c < N; ++c)
            ASSERT_EQ(view->GetCellValue(N - 1 - i, c), page[size_t(i * N + c)]) << i << "," << c;
    EXPECT_EQ(view->GetRowLabelValue(0), page[23]) << "row 0 carries the last row bin";

    // The cursor starts on shown row 0, column 0: data row 3, byte 12.
    ASSERT_EQ(view->GetCursor(), wxPoint(0, 0));
    press('E');
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(0)[12] != page[12]; }, 20000));
    EXPECT_EQ(ecu.pageRam(0)[12], page[12] + 1);
    EXPECT_EQ(ecu.pageRam(0)[0], page[0]) << "only the raised cell was written";
    EXPECT_EQ(view->GetCellValue(0, 0), page[12] + 1);

    // The whole table highlighted and raised: one block edit, sent whole on Send.
    ASSERT_TRUE(view->RunCommand("TABLE_EDITOR_3D_KEY_HIGHLIGHT_ALL"));
    press('E');
    deliverPendingEvents();
    editor->writeData();
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            for (int i = 0; i < N * N; ++i)
                if (ecu.pageRam(0)[size_t(i)] != page[size_t(i)] + (i == 12 ? 2 : 1))
                    return false;
            return true;
        },
        20000));
    EXPECT_EQ(ecu.pageRam(0)[16], page[16]) << "no bin was written";
}
