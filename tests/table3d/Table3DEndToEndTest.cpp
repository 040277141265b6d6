// A table marked 3-D in the table widget from the factory (type 6), with the real table controller, the
// configuration manager and the real device controller on a pseudo-terminal to the simulated ECU: the view
// stands in place of the grid, a raised cursor cell reaches the ECU's page RAM at the flipped data row,
// a raised highlighted block goes out whole on Send, and the load marker follows the engine's realtime
// values, held inside the table.
#include "comm/packets/PacketEvents.h"
#include "tests/tableeditor/TableLinkFixture.h"
#include "widgets/table/TableEditorController.h"
#include "widgets/table3d/TableEditor3D.h"

namespace {
using tablelink::N;

class Table3DEndToEnd : public tablelink::TableEndToEnd
{
protected:
    Table3DEndToEnd() : m_previous(TableEditorController::SetGrid3DCreator(&TableEditor3D::CreateFor))
    {
        desc.m_tableEditors["ve"]->is3D = true;
        expectGrid = false;
        // The two loads as the realtime record carries them: engine speed in byte 0, load in byte 1.
        for (auto [name, offset] : {std::pair{"rpm", 0}, std::pair{"map", 1}})
        {
            auto* s = new Symbol(*desc.getSymbol(name));
            s->setBasic(name, "", false, 0, offset);
            s->m_source = 1;
            desc.getSymbolMgr().addOrReplaceSymbol(s);
        }
    }
    ~Table3DEndToEnd() override
    {
        if (controller)
            controller->Unbind(wxEVT_INPUT, &Table3DEndToEnd::onInput, this);
        rt.SetInput(nullptr);
        TableEditorController::SetGrid3DCreator(m_previous);
    }

    /// The realtime records reach the realtime data as the program's input road hands them on.
    void followRealtime()
    {
        input = std::make_unique<RTDataInputVEZA>(&desc.getSymbolMgr(), nullptr);
        rt.SetInput(input.get());
        controller->Bind(wxEVT_INPUT, &Table3DEndToEnd::onInput, this);
    }
    void onInput(InputEvent& e)
    {
        if (rt.process(e.GetPacket()))
            rt.notifyViewers();
        e.Skip();
    }

    TableEditor3D* open()
    {
        connectAndOpen();
        return editor ? dynamic_cast<TableEditor3D*>(editor->GetTable()) : nullptr;
    }
    void press(TableEditor3D* view, int code)
    {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(key);
    }

    TableEditorController::Grid3DCreator m_previous;
    std::unique_ptr<RTDataInputVEZA> input;
};
} // namespace

TEST_F(Table3DEndToEnd, ARaisedCursorCellReachesRamAtTheFlippedRowAndABlockGoesOutWholeOnSend)
{
    TableEditor3D* view = open();
    ASSERT_NE(view, nullptr) << "the table marked 3-D shows no 3-D view";
    const std::vector<unsigned char> page = testPageBytes(0);
    // The view shows the ECU's table with data row i as shown row rows - 1 - i.
    ASSERT_EQ(view->GetNumberRows(), N);
    for (int i = 0; i < N; ++i)
        for (int c = 0; c < N; ++c)
            ASSERT_EQ(view->GetCellValue(N - 1 - i, c), page[size_t(i * N + c)]) << i << "," << c;
    EXPECT_EQ(view->GetRowLabelValue(0), page[23]) << "row 0 carries the last row bin";

    // The cursor starts on shown row 0, column 0: data row 3, byte 12.
    ASSERT_EQ(view->GetCursor(), wxPoint(0, 0));
    press(view, 'E');
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(0)[12] != page[12]; }, 20000));
    EXPECT_EQ(ecu.pageRam(0)[12], page[12] + 1);
    EXPECT_EQ(ecu.pageRam(0)[0], page[0]) << "only the raised cell was written";
    EXPECT_EQ(view->GetCellValue(0, 0), page[12] + 1);

    // The whole table highlighted and raised: one block edit, sent whole on Send.
    ASSERT_TRUE(view->RunCommand("TABLE_EDITOR_3D_KEY_HIGHLIGHT_ALL"));
    press(view, 'E');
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

TEST_F(Table3DEndToEnd, TheLoadMarkerFollowsTheEngineAndStaysInsideTheTable)
{
    TableEditor3D* view = open();
    ASSERT_NE(view, nullptr);
    followRealtime();
    // Column bins 16..19 (engine speed), row bins 20..23 (load).
    const struct
    {
        int rpm, map;
        double x, y;
    } loads[] = {{17, 21, 17, 21}, {100, 0, 18, 20}, {16, 23, 16, 23}};
    for (const auto& l : loads)
    {
        ecu.setRealtimeByte(0, l.rpm);
        ecu.setRealtimeByte(1, l.map);
        EXPECT_TRUE(runEventLoopUntil(
            [&] { return view->GetMarkedPosition().x == l.x && view->GetMarkedPosition().y == l.y; }, 20000))
            << l.rpm << "," << l.map << " shows as " << view->GetMarkedPosition().x << ","
            << view->GetMarkedPosition().y;
    }
    // Following the load puts the cursor on the nearest cell: engine speed 19 lies on the last bin
    // (column 3), load 20 on the last row's bin (shown row 3).
    ASSERT_TRUE(view->RunCommand("TABLE_EDITOR_3D_AUTO_FOLLOW_LOAD"));
    ecu.setRealtimeByte(0, 19);
    ecu.setRealtimeByte(1, 20);
    EXPECT_TRUE(runEventLoopUntil([&] { return view->GetCursor() == wxPoint(N - 1, N - 1); }, 20000))
        << view->GetCursor().x << "," << view->GetCursor().y << " at " << view->GetMarkedPosition().x << ","
        << view->GetMarkedPosition().y;
}

// The 1.2.23 ignition table's cells (a quarter degree a step, no digit shown) holding advances off the
// whole degrees, and engine-speed bins of half a unit a step, in the 3-D view, which shows a bin as a whole
// number cut down: Send and Burn with nothing touched leave every byte, and a raised cell goes out alone.
TEST_F(Table3DEndToEnd, AnUntouchedTableHeldBetweenItsDigitsSendsNothingAndARaisedCellGoesAlone)
{
    desc.getSymbolMgr().getSymbol("veTable")->setFormat(0.25, 0, 0, 255, 0);
    symbols.table["veTable"]->setFormat(0.25, 0, 0, 255, 0);
    desc.getSymbolMgr().getSymbol("rpmBins")->setFormat(0.5, 0, 0, 127.5, 0);
    symbols.table["rpmBins"]->setFormat(0.5, 0, 0, 127.5, 0);
    std::vector<unsigned char> held = testPageBytes(0);
    for (int i = 0; i < N * N; ++i)
        held[size_t(i)] = static_cast<unsigned char>(0x2F + 3 * i);
    ecu.setPageBytes(0, held);
    ASSERT_TRUE(connect());
    takeTestPages();
    takePage(0, held);
    attachManager();
    frame = new wxFrame(nullptr, wxID_ANY, "carrier", wxPoint(0, 0), wxSize(520, 360));
    GaugeProperties record;
    record.m_type = TableEditor::GaugeTypeId;
    record.m_symbolName = "ve";
    record.m_width = 500;
    record.m_height = 300;
    record.m_properties["hasControlPanel"] = true;
    WidgetServices services;
    services.stData = &mgr;
    services.rtData = &rt;
    services.config = &desc;
    editor = dynamic_cast<TableEditor*>(UserConfigGaugeFactory::Creators().at(TableEditor::GaugeTypeId)(
        frame, wxNewId(), record, services, nullptr));
    ASSERT_NE(editor, nullptr);
    frame->Show();
    deliverPendingEvents();
    auto* view = dynamic_cast<TableEditor3D*>(editor->GetTable());
    ASSERT_NE(view, nullptr);

    auto sendAndBurn = [&] {
        editor->writeData();
        const int burns = ecu.burns();
        editor->burnData();
        return runEventLoopUntil([&] { return ecu.burns() > burns; }, 20000);
    };
    ASSERT_TRUE(sendAndBurn());
    EXPECT_EQ(ecu.pageRam(0), held);
    EXPECT_EQ(ecu.pageFlash(0), held);

    // Shown row 0, column 0 is data row 3, byte 12: raised one step from what the view holds.
    press(view, 'E');
    deliverPendingEvents();
    ASSERT_TRUE(sendAndBurn());
    std::vector<unsigned char> expected = held;
    expected[12] = static_cast<unsigned char>(std::lround(view->GetCellValue(0, 0) / 0.25));
    EXPECT_NE(expected[12], held[12]);
    EXPECT_EQ(ecu.pageRam(0), expected);
    EXPECT_EQ(ecu.pageFlash(0), expected);
}
