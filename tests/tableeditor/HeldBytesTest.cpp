// The table editor over the simulated ECU on a pseudo-terminal, its cells holding numbers between the
// digits the grid shows (and every bit set, and every bit clear): a Send and a Burn with nothing touched
// leave every byte of the ECU as it was, and a typed cell is written as typed with its neighbours kept.
// One case for each table field of the shipped descriptions.
#include "tests/tableeditor/TableFields.h"
#include "tests/tableeditor/TableLinkFixture.h"

#include "config/QDPreferences.h"

#include <cmath>
#include <string>

namespace heldbytes {
using tablefields::HeldField;
using tablefields::HeldFields;
using tablelink::N;

/// What the ECU holds at the table's cells (bytes 0..15 of page 0).
enum class Fill
{
    OffTheDigits,
    EveryBitSet,
    EveryBitClear
};

const char* fillName(Fill f)
{
    return f == Fill::OffTheDigits  ? "OffTheDigits"
           : f == Fill::EveryBitSet ? "EveryBitSet"
                                    : "EveryBitClear";
}

std::vector<unsigned char> pageWith(Fill fill)
{
    std::vector<unsigned char> page = testPageBytes(0);
    for (int i = 0; i < N * N; ++i)
        page[size_t(i)] = fill == Fill::EveryBitSet     ? 0xFF
                          : fill == Fill::EveryBitClear ? 0x00
                                                        : static_cast<unsigned char>(0x2F + 3 * i);
    return page;
}

std::string differences(const std::vector<unsigned char>& was, const std::vector<unsigned char>& now,
                        size_t except = size_t(-1))
{
    std::string out;
    char text[32];
    for (size_t i = 0; i < was.size() && i < now.size(); ++i)
        if (i != except && was[i] != now[i])
        {
            std::snprintf(text, sizeof text, " %zu:%02X->%02X", i, was[i], now[i]);
            out += text;
        }
    return out;
}

class HeldBytes : public tablelink::TableEndToEnd,
                  public ::testing::WithParamInterface<std::tuple<HeldField, Fill>>
{
protected:
    HeldBytes()
    {
        const HeldField& f = std::get<0>(GetParam());
        // The cells take the case's format; the pages' bytes are the case's before the ECU is reached.
        Symbol* cells = desc.getSymbolMgr().getSymbol("veTable");
        cells->setFormat(f.scale, f.translate, f.lo, f.hi, f.digits);
        symbols.table["veTable"]->setFormat(f.scale, f.translate, f.lo, f.hi, f.digits);
        desc.getSymbolMgr().getSymbol("fuel8")->setFormat(f.scale, f.translate, f.lo, f.hi, f.digits);
        symbols.table["fuel8"]->setFormat(f.scale, f.translate, f.lo, f.hi, f.digits);
        desc.m_tableEditors["ve"]->numberWidth = 8;
        desc.m_tableEditors["ve"]->numberPrecision = f.digits;
        held = pageWith(std::get<1>(GetParam()));
        ecu.setPageBytes(0, held);
    }

    /// Connects with the case's bytes as both copies and opens the table.
    void open()
    {
        ASSERT_TRUE(connect());
        takeTestPages();
        takePage(0, held);
        attachManager();
        frame = new wxFrame(nullptr, wxID_ANY, "carrier", wxPoint(0, 0), wxSize(720, 360));
        editor = make("ve", wxPoint(0, 0));
        ASSERT_NE(editor, nullptr);
        frame->Show();
        deliverPendingEvents();
        grid = dynamic_cast<QUORTableEditor*>(editor->GetTable());
        ASSERT_NE(grid, nullptr);
    }
    /// A table editor of `table` in the carrier frame, as the factory builds it.
    TableEditor* make(const char* table, wxPoint at)
    {
        GaugeProperties record;
        record.m_type = TableEditor::GaugeTypeId;
        record.m_symbolName = table;
        record.m_x = at.x;
        record.m_y = at.y;
        record.m_width = 700;
        record.m_height = 300;
        record.m_properties["hasControlPanel"] = true;
        auto create = UserConfigGaugeFactory::Creators().at(TableEditor::GaugeTypeId);
        WidgetServices services;
        services.stData = &mgr;
        services.rtData = &rt;
        services.config = &desc;
        return dynamic_cast<TableEditor*>(create(frame, wxNewId(), record, services, nullptr));
    }

    /// Sends, then burns, and waits until the ECU took the burn (so that every write before it is in).
    void sendAndBurn()
    {
        editor->writeData();
        const int burnsBefore = ecu.burns();
        editor->burnData();
        ASSERT_TRUE(runEventLoopUntil([&] { return ecu.burns() > burnsBefore; }, 20000));
        deliverPendingEvents();
    }

    std::vector<unsigned char> held;
};

} // namespace heldbytes

using heldbytes::HeldBytes;

TEST_P(HeldBytes, SendAndBurnWithNothingTouchedLeaveEveryByte)
{
    open();
    sendAndBurn();
    EXPECT_EQ(heldbytes::differences(held, ecu.pageRam(0)), "") << "RAM";
    EXPECT_EQ(heldbytes::differences(held, ecu.pageFlash(0)), "") << "flash";
    EXPECT_TRUE(mgr.m_writingQueue.empty());
}

TEST_P(HeldBytes, ATypedCellIsWrittenAsTypedAndItsNeighboursKeepTheirBytes)
{
    const heldbytes::HeldField& f = std::get<0>(GetParam());
    open();
    // Shown row 0, column 1 is data row N-1, byte (N-1)*N+1: the value of the raw number 2.
    grid->MoveCursorToPosition(wxPoint(1, 0));
    const double typed = f.scale * (2 + f.translate);
    const wxString text = wxString::FromCDouble(typed, f.digits);
    gridtest::answerDialog(text, true, [](wxTextCtrl* t) { t->Clear(); });
    grid->RequestValueForCursorCell("");
    deliverPendingEvents();
    sendAndBurn();
    const size_t at = size_t((tablelink::N - 1) * tablelink::N + 1);
    const int expected = int(std::lround(grid->GetCellValue(0, 1) / f.scale - f.translate));
    EXPECT_EQ(int(ecu.pageRam(0)[at]), expected) << "typed " << text;
    EXPECT_EQ(int(ecu.pageFlash(0)[at]), expected);
    EXPECT_EQ(heldbytes::differences(held, ecu.pageRam(0), at), "") << "RAM";
    EXPECT_EQ(heldbytes::differences(held, ecu.pageFlash(0), at), "") << "flash";
}

// With "write every open window" set, the Send of one window writes every window's values: two untouched
// tables, both held between their digits, lose no byte.
TEST_P(HeldBytes, TheSendOfEveryOpenWindowWithNothingTouchedLeavesEveryByte)
{
    QDPreferences::Scope prefs(nullptr);
    QDPreferences::SetValue("/general/enableWriteBurnAll", 1L);
    open();
    TableEditor* fuel = make("fuel", wxPoint(0, 0));
    ASSERT_NE(fuel, nullptr);
    deliverPendingEvents();
    const std::vector<unsigned char> fuelPage = ecu.pageRam(1);
    const std::vector<unsigned char> fuelBins = ecu.pageRam(2);
    sendAndBurn();
    EXPECT_EQ(heldbytes::differences(held, ecu.pageRam(0)), "") << "the ve table's page";
    EXPECT_EQ(heldbytes::differences(fuelPage, ecu.pageRam(1)), "") << "the fuel table's page";
    EXPECT_EQ(heldbytes::differences(fuelBins, ecu.pageRam(2)), "") << "the fuel table's bins";
    EXPECT_TRUE(mgr.m_writingQueue.empty());
}

// An import of a configuration file holding the fuel table as the ECU holds it but for one cell a step off
// (a quarter of what the grid shows, at no digit): only that cell is written, with the file's number.
TEST_P(HeldBytes, AnImportWritesOnlyTheCellTheFileGivesOtherwiseWithTheFilesNumber)
{
    const heldbytes::HeldField& f = std::get<0>(GetParam());
    const wxString projects = m_dir.path() + "/projects";
    ASSERT_TRUE(wxFileName::Mkdir(projects + "/firmware_1.4.0", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    m_dir.write("projects/firmware_1.4.0/global.h", "struct config_t {\n    uint8_t rpm_limit;\n};\n");
    DirHelper::SetPath(DH_PROJECTS, projects);
    DirHelper::SetPath(DH_FW_DESC, projects);
    m_dir.write("quorDesk-k7-1.4.0.ini",
                wxString::Format("[MegaTune]\nsignature = \"QK7 1.4.0\"\n\n[Constants]\npage = 1\n"
                                 "j = array, U08, 0, [8x8], \"\", %s, %s, %s, %s, %d\n"
                                 "j_r = array, U08, 64, [8], \"rpm\", 1, 0, 0, 255, 0\n"
                                 "j_k = array, U08, 72, [8], \"kPa\", 1, 0, 0, 255, 0\n",
                                 wxString::FromCDouble(f.scale), wxString::FromCDouble(f.translate),
                                 wxString::FromCDouble(f.lo), wxString::FromCDouble(f.hi), f.digits)
                    .ToStdString());
    // The fuel table (page 1) and its bins (page 2) as the ECU holds them, but for data row 5, column 3.
    std::vector<unsigned char> fuel = testPageBytes(1);
    const size_t changed = 5 * 8 + 3;
    fuel[changed] = static_cast<unsigned char>(fuel[changed] + 1);
    const std::vector<unsigned char> bins = testPageBytes(2);
    auto hex = [](const unsigned char* from, size_t count) {
        std::string out;
        char text[4];
        for (size_t i = 0; i < count; ++i)
        {
            std::snprintf(text, sizeof text, "%02X", from[i]);
            out += (i ? " " : "") + std::string(text);
        }
        return out;
    };
    std::string file = "#Version: 1.4.0\n#SerialNumber: v1_77\n";
    for (int row = 0; row < 8; ++row)
        file += wxString::Format("j[%X]=", row).ToStdString() + hex(&fuel[size_t(row) * 8], 8) + "\n";
    file += "j[r]=" + hex(&bins[0], 8) + "\nj[k]=" + hex(&bins[8], 8) + "\n";
    const wxString path = m_dir.write("fuel.quorcfg", file);

    ASSERT_TRUE(connect());
    takeTestPages();
    takePage(0, held);
    attachManager();
    frame = new wxFrame(nullptr, wxID_ANY, "carrier", wxPoint(0, 0), wxSize(720, 360));
    editor = make("fuel", wxPoint(0, 0));
    ASSERT_NE(editor, nullptr);
    frame->Show();
    deliverPendingEvents();
    wxString error;
    ASSERT_TRUE(editor->importFile(path, &error)) << error;
    deliverPendingEvents();
    sendAndBurn();
    std::vector<unsigned char> expected = testPageBytes(1);
    expected[changed] = fuel[changed];
    EXPECT_EQ(heldbytes::differences(expected, ecu.pageRam(1)), "") << "RAM";
    EXPECT_EQ(heldbytes::differences(expected, ecu.pageFlash(1)), "") << "flash";
    EXPECT_EQ(heldbytes::differences(bins, ecu.pageRam(2)), "") << "the bins";
}

// The interpolation of the whole table and a copy of one cell onto another are edits: a cell whose result
// the grid shows as before keeps its byte, any other is written as the grid shows it.
TEST_P(HeldBytes, TheSelectionToolsWriteOnlyTheCellsTheirResultsChange)
{
    const heldbytes::HeldField& f = std::get<0>(GetParam());
    const int n = tablelink::N;
    open();
    std::vector<double> before;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            before.push_back(grid->GetCellValue(r, c));
    grid->UnhighlightAllCells();
    grid->ResetHighlightOrigin();
    grid->MoveCursorToPosition(wxPoint(n - 1, n - 1));
    grid->HighlightFrom(0, 0);
    grid->InterpolateSelection();
    deliverPendingEvents();
    grid->UnhighlightAllCells();
    grid->MoveCursorToPosition(wxPoint(2, 0));
    grid->CopyFrom(0, 3);
    deliverPendingEvents();
    sendAndBurn();
    const std::vector<unsigned char> ram = ecu.pageRam(0);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
        {
            const size_t at = size_t((n - 1 - r) * n + c);
            const double shown = grid->GetCellValue(r, c);
            const int expected = shown == before[size_t(r * n + c)]
                                     ? int(held[at])
                                     : int(std::lround(shown / f.scale - f.translate));
            EXPECT_EQ(int(ram[at]), expected) << "shown cell " << r << ", " << c << " shows " << shown;
        }
    EXPECT_EQ(heldbytes::differences(std::vector<unsigned char>(held.begin() + n * n, held.end()),
                                     std::vector<unsigned char>(ram.begin() + n * n, ram.end())),
              "")
        << "past the cells";
}

INSTANTIATE_TEST_SUITE_P(
    EveryTableField, HeldBytes,
    ::testing::Combine(::testing::ValuesIn(heldbytes::HeldFields),
                       ::testing::Values(heldbytes::Fill::OffTheDigits, heldbytes::Fill::EveryBitSet,
                                         heldbytes::Fill::EveryBitClear)),
    [](const ::testing::TestParamInfo<std::tuple<heldbytes::HeldField, heldbytes::Fill>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + heldbytes::fillName(std::get<1>(info.param));
    });
