// The table editor widget from the factory (type 6) in a carrier frame, its configuration manager sending
// through the real device controller on a pseudo-terminal to the simulated ECU: a key edit reaches the
// ECU's page RAM at the flipped data row, a block edit waits for Send, Burn reaches flash, and an unsent
// block edit survives a pulled cable; a configuration file with other bins imports resampled and only
// what changed goes to the ECU.
#include "tests/tableeditor/TableLinkFixture.h"

#include "common/QuorContext.h"
#include "data/ConfigFileSaver.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/MTConfigHelper.h"

using tablelink::N;
using tablelink::TableEndToEnd;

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

namespace {
enum class Mark
{
    Burnt,
    Unburnt,
    Unsent
};

const char* markName(Mark m)
{
    return m == Mark::Burnt ? "burnt" : m == Mark::Unburnt ? "unburnt" : "unsent";
}

/// One step on the top-left cell (data row 3, byte 12 of page 0) and what must hold after it.
struct Step
{
    const char* what;
    std::function<void()> act;
    double shown;
    Mark mark;
    int ram;
    int flash;
    /// Writes the ECU took since the fixture connected.
    int writes;
};
} // namespace

class TableWriteRoad : public TableEndToEnd
{
protected:
    void press(int code, bool ctrl = false)
    {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.m_controlDown = ctrl;
        key.SetEventObject(grid);
        grid->GetEventHandler()->ProcessEvent(key);
    }
    Mark markOf(int row, int col) const
    {
        if (grid->IsCellUnsent(row, col))
            return Mark::Unsent;
        return grid->IsCellUnburnt(row, col) ? Mark::Unburnt : Mark::Burnt;
    }
    /// Runs each step and waits until the ECU shows its RAM, flash and write count and the cell its value
    /// and mark; then checks each of them.
    void run(const std::vector<Step>& steps)
    {
        const int writesBefore = ecu.writesApplied();
        for (const Step& step : steps)
        {
            step.act();
            const bool reached = runEventLoopUntil(
                [&] {
                    return ecu.pageRam(0)[12] == step.ram && ecu.pageFlash(0)[12] == step.flash &&
                           ecu.writesApplied() - writesBefore == step.writes &&
                           grid->GetCellValue(0, 0) == step.shown && markOf(0, 0) == step.mark;
                },
                20000);
            deliverPendingEvents();
            EXPECT_TRUE(reached) << step.what << ": RAM " << int(ecu.pageRam(0)[12]) << ", flash "
                                 << int(ecu.pageFlash(0)[12]) << ", writes "
                                 << ecu.writesApplied() - writesBefore;
            EXPECT_EQ(grid->GetCellValue(0, 0), step.shown) << step.what;
            EXPECT_STREQ(markName(markOf(0, 0)), markName(step.mark)) << step.what;
        }
    }
};

TEST_F(TableWriteRoad, EveryStepShowsTheRamsValueWithATrueMarkAndEachWriteGoesOnce)
{
    connectAndOpen();
    grid->SetFocus();
    ASSERT_EQ(grid->GetCursor(), wxPoint(0, 0));
    const int v = testPageBytes(0)[12];
    auto key = [this](int code, bool ctrl) { return [this, code, ctrl] { press(code, ctrl); }; };
    auto send = [this] { editor->writeData(); };
    auto burn = [this] { editor->burnData(); };
    const int burnsBefore = ecu.burns();
    run({
        {"increment (written at once)", key('E', false), v + 1.0, Mark::Unburnt, v + 1, v, 1},
        {"undo all: back to the flash's value, not sent", key('U', true), v + 0.0, Mark::Unsent, v + 1, v, 1},
        {"send", send, v + 0.0, Mark::Burnt, v, v, 2},
        {"send again at once: nothing goes", send, v + 0.0, Mark::Burnt, v, v, 2},
        // A duplicate of the last write would reach the ECU before this one.
        {"increment again", key('E', false), v + 1.0, Mark::Unburnt, v + 1, v, 3},
        {"send after the write", send, v + 1.0, Mark::Unburnt, v + 1, v, 3},
        {"burn", burn, v + 1.0, Mark::Burnt, v + 1, v + 1, 3},
        {"increment after the burn", key('E', false), v + 2.0, Mark::Unburnt, v + 2, v + 1, 4},
        {"undo the cell: the flash's value, written at once", key('U', false), v + 1.0, Mark::Burnt, v + 1,
         v + 1, 5},
        {"undo all with nothing to undo", key('U', true), v + 1.0, Mark::Burnt, v + 1, v + 1, 5},
        {"send with nothing changed", send, v + 1.0, Mark::Burnt, v + 1, v + 1, 5},
        {"a last increment shows that nothing else went", key('E', false), v + 2.0, Mark::Unburnt, v + 2,
         v + 1, 6},
    });
    EXPECT_EQ(ecu.burns(), burnsBefore + 1);
}

TEST_F(TableWriteRoad, OfflineUndoGoesBackToTheEcusValueAndLeavesNothingToSend)
{
    connectAndOpen();
    grid->SetFocus();
    const int v = testPageBytes(0)[12];
    mgr.setLinkState(true, false);
    auto key = [this](int code, bool ctrl) { return [this, code, ctrl] { press(code, ctrl); }; };
    run({
        {"increment offline", key('E', false), v + 1.0, Mark::Unsent, v, v, 0},
        {"undo all", key('U', true), v + 0.0, Mark::Burnt, v, v, 0},
        {"increment offline again", key('E', false), v + 1.0, Mark::Unsent, v, v, 0},
        {"undo the cell", key('U', false), v + 0.0, Mark::Burnt, v, v, 0},
    });
    EXPECT_TRUE(mgr.m_writingQueue.empty());
    mgr.setLinkState(true, true);
    run({
        {"send once online", [this] { editor->writeData(); }, v + 0.0, Mark::Burnt, v, v, 0},
        {"an edit online shows that nothing else went", key('E', false), v + 1.0, Mark::Unburnt, v + 1, v, 1},
    });
}

namespace {
std::string hexBytes(std::vector<int> const& values)
{
    std::string text;
    for (int v : values)
        text += wxString::Format("%s%02X", text.empty() ? "" : " ", v).ToStdString();
    return text;
}
} // namespace

TEST_F(TableEndToEnd, ConfigurationWithOtherBinsImportsResampledAndSendsOnlyWhatChanged)
{
    // The loader finds the description of the file's firmware and its header in the settings folders.
    ASSERT_NO_FATAL_FAILURE(giveFirmware140("    uint8_t rpm_limit;\n    uint8_t kpa_conf;\n"));

    // The file's map is 16 x 16 on 16 bins of its own; the loader resamples it onto 8 of them (every
    // second bin), so the map keeps its shape. Its row 2k is the grid's data row k.
    // Data row 0 and the first bin of each axis come out as the ECU has them already.
    std::string text = "#Version: 1.4.0\n#SerialNumber: v1_77\n";
    auto fileCell = [](int R, int C) { return R == 0 ? 64 + C / 2 : 100 + R * 8 + C / 2; };
    for (int R = 0; R < 16; ++R)
    {
        std::vector<int> row;
        for (int C = 0; C < 16; ++C)
            row.push_back(fileCell(R, C));
        text += wxString::Format("j[%X]=", R).ToStdString() + hexBytes(row) + "\n";
    }
    std::vector<int> rpmBins, mapBins;
    for (int i = 0; i < 16; ++i)
    {
        // Page 2 holds 128 + i: the ECU's rpm bins are 128..135, its map bins 136..143.
        rpmBins.push_back(i == 0 ? 128 : 130 + i * 5);
        mapBins.push_back(i == 0 ? 136 : 140 + i * 5);
    }
    text += "j[r]=" + hexBytes(rpmBins) + "\nj[k]=" + hexBytes(mapBins) + "\n";
    const wxString file = m_dir.write("other-bins.quorcfg", text);

    connectAndOpen("fuel");
    const int writesBefore = ecu.writesApplied();
    wxString error;
    ASSERT_TRUE(editor->importFile(file, &error)) << error;
    deliverPendingEvents();

    const Symbol& cells = *symbols.table["fuel8"];
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            ASSERT_EQ(mgr.getDataFromViewerModel(cells, r, c), fileCell(2 * r, 2 * c)) << r << "," << c;
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(mgr.getDataFromViewerModel(*symbols.table["rpm8"], 0, i), rpmBins[2 * i]);
        EXPECT_EQ(mgr.getDataFromViewerModel(*symbols.table["map8"], 0, i), mapBins[2 * i]);
    }
    // The grid shows the edited copy (shown row 0 is data row 7).
    EXPECT_EQ(grid->GetCellValue(0, 3), fileCell(14, 6));
    EXPECT_TRUE(grid->WasCellModified(0, 3));
    EXPECT_FALSE(grid->WasCellModified(7, 3)) << "a cell the file left as it was shows modified";

    // Nothing went to the ECU yet; only the changed cells and bins wait for Send.
    EXPECT_EQ(ecu.writesApplied(), writesBefore);
    auto queued = [&](const char* name) {
        auto it = mgr.m_writingQueue.find(name);
        return it == mgr.m_writingQueue.end() ? size_t(0) : it->second.size();
    };
    EXPECT_EQ(queued("fuel8"), 56u) << "row 0 is unchanged";
    EXPECT_EQ(queued("rpm8"), 7u);
    EXPECT_EQ(queued("map8"), 7u);

    editor->writeData();
    auto ecuHasTheImport = [&] {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (ecu.pageRam(1)[r * 8 + c] != fileCell(2 * r, 2 * c))
                    return false;
        for (int i = 0; i < 8; ++i)
            if (ecu.pageRam(2)[i] != rpmBins[2 * i] || ecu.pageRam(2)[8 + i] != mapBins[2 * i])
                return false;
        return true;
    };
    EXPECT_TRUE(runEventLoopUntil(ecuHasTheImport, 30000));
    EXPECT_EQ(ecu.pageFlash(1)[63], testPageBytes(1)[63]) << "Send does not burn";
}

// A map's row one cell longer than the file's own axis: the import is refused with the file, the line and
// the cell, and the grid and the ECU keep what they had. The fitting read the row by its axis and dropped the
// cell without a word.
TEST_F(TableEndToEnd, ImportOfAMapRowLongerThanItsAxisChangesNothingAndNamesTheLineAndTheCell)
{
    ASSERT_NO_FATAL_FAILURE(giveFirmware140("    uint8_t rpm_limit;\n"));
    std::string text = "#Version: 1.4.0\n#SerialNumber: v1_77\n";
    for (int R = 0; R < 8; ++R)
        text += wxString::Format("j[%X]=", R).ToStdString() + hexBytes(std::vector<int>(R == 5 ? 9 : 8, 99)) +
                "\n";
    std::vector<int> bins;
    for (int i = 0; i < 8; ++i)
        bins.push_back(10 + 10 * i);
    text += "j[r]=" + hexBytes(bins) + "\nj[k]=" + hexBytes(bins) + "\n";
    const wxString file = m_dir.write("long.quorcfg", text);
    connectAndOpen("fuel");
    const int writesBefore = ecu.writesApplied();
    wxString error;
    EXPECT_FALSE(editor->importFile(file, &error));
    EXPECT_EQ(error, "long.quorcfg: " + file +
                         ":8: out of range: cell 9 \"63\" of table line \"j[5]\" is past the 8 cells of the "
                         "file's axis j_r of table j");
    deliverPendingEvents();
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(mgr.getDataFromViewerModel(*symbols.table["fuel8"], r, c), testPageBytes(1)[r * 8 + c]);
    EXPECT_TRUE(mgr.m_writingQueue.empty());
    EXPECT_EQ(ecu.writesApplied(), writesBefore);
}

// A table of the file the fitting takes nothing of is told with its line and why, as opening the whole
// file tells it, and the grid and the ECU keep what they had: it was told as a table the file has not.
TEST_F(TableEndToEnd, ImportOfATableTheFittingTakesNothingOfNamesItsLineAndWhy)
{
    ASSERT_NO_FATAL_FAILURE(giveFirmware140("    uint8_t rpm_limit;\n"));
    std::vector<int> bins;
    for (int i = 0; i < 8; ++i)
        bins.push_back(10 + 10 * i);
    const std::string axes = "j[r]=" + hexBytes(bins) + "\nj[k]=" + hexBytes(bins) + "\n";
    // Each row's line is told, with the words of the first.
    std::string fewRows, fewRowsTold;
    for (int R = 0; R < 4; ++R)
    {
        fewRows += wxString::Format("j[%X]=", R).ToStdString() + hexBytes(std::vector<int>(8, 99)) + "\n";
        fewRowsTold += wxString::Format("%sj[%X] (line %d): the file gives 4 of the 8 rows of table j, which "
                                        "is not taken",
                                        R == 0 ? "" : "; ", R, R + 3)
                           .ToStdString();
    }
    const struct
    {
        const char* what;
        std::string lines;
        std::string error;
    } cases[] = {
        {"the map in fewer rows than it has", fewRows, fewRowsTold},
        {"the map in fewer rows than it has, on its rpm axis", fewRows + "j[r]=" + hexBytes(bins) + "\n",
         fewRowsTold + "; j[r] (line 7): an axis of table j, which is not taken"},
        {"the axes without their map", axes,
         "j[r] (line 3): an axis of table j, which is not taken; j[k] (line 4): an axis of table j, which is "
         "not taken"},
    };
    connectAndOpen("fuel");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxString file =
            m_dir.write("part.quorcfg", "#Version: 1.4.0\n#SerialNumber: v1_77\n" + c.lines);
        const int writesBefore = ecu.writesApplied();
        wxString error;
        EXPECT_FALSE(editor->importFile(file, &error));
        EXPECT_EQ(error.ToStdString(), "part.quorcfg: " + c.error);
        deliverPendingEvents();
        for (int r = 0; r < 8; ++r)
            for (int col = 0; col < 8; ++col)
                EXPECT_EQ(mgr.getDataFromViewerModel(*symbols.table["fuel8"], r, col),
                          testPageBytes(1)[r * 8 + col]);
        EXPECT_TRUE(mgr.m_writingQueue.empty());
        EXPECT_EQ(ecu.writesApplied(), writesBefore);
    }
}

TEST_F(TableEndToEnd, ImportOfAnotherDevicesFileChangesNothingAndNamesTheFile)
{
    const wxString file = m_dir.write("alien.quorcfg", "j[0]=01 02\n");
    connectAndOpen("fuel");
    const int writesBefore = ecu.writesApplied();
    wxString error;
    EXPECT_FALSE(editor->importFile(file, &error));
    EXPECT_TRUE(error.StartsWith("alien.quorcfg: ")) << error;
    deliverPendingEvents();
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(mgr.getDataFromViewerModel(*symbols.table["fuel8"], r, 0), testPageBytes(1)[r * 8]);
    EXPECT_TRUE(mgr.m_writingQueue.empty());
    EXPECT_EQ(ecu.writesApplied(), writesBefore);
}

namespace {
/// One Import of a file saved by "Save Config file" for the firmware `savedFor`, into a grid whose ECU
/// runs `ecuRuns`.
struct SavedImport
{
    const char* what;
    const char* savedFor;
    const char* ecuRuns;
    /// Empty when the import must take the file; else a part of the reason it must give.
    const char* refusal;
    /// The page line of the saved file given one byte less; none when null.
    const char* shortLine = nullptr;
    /// That line left out whole instead.
    bool leftOut = false;
};
} // namespace

TEST_F(TableEndToEnd, ConfigurationSavedByTheProgramImportsATableWithoutConfigurationTextName)
{
    // The table "ve" has no configuration-text name: the saved file keeps it in its page lines by place.
    const SavedImport cases[] = {
        {"saved for another firmware", "1.4.0", "1.5.0",
         "page lines are written for firmware 1.4.0, not 1.5.0"},
        // The judge of every line refuses a page line that stops inside the table, with its line and cell;
        // the import said only that the file had no such table.
        {"the table's page line one byte short", "1.4.0", "1.4.0",
         ":11: out of range: cell 16 of page line \"page1[0]\" is missing: the line ends inside veTable",
         "page1[0]="},
        // The axes' page line alone was taken, and the grid kept the cells it showed, without a word.
        {"the table's page line left out", "1.4.0", "1.4.0", ": the file has no table 'veTable'",
         "page0[0]=", true},
        {"saved for the ECU's firmware", "1.4.0", "1.4.0", ""},
    };
    for (const char* version : {"1.4.0", "1.5.0"})
        m_dir.write(wxString::Format("quorDesk-k7-%s.ini", version),
                    wxString::Format("[MegaTune]\nsignature = \"QK7 %s\"\n\n[Constants]\npage = 1\n"
                                     "veTable = array, U08, 0, [4x4], \"%%\", 1, 0, 0, 255, 0\n",
                                     version)
                        .ToStdString());
    // "Save Config file" writes over the program's description.
    struct DescriptionScope
    {
        MTConfigData* previous = MTConfigHelper::s_mtConfigData;
        explicit DescriptionScope(MTConfigData* d) { MTConfigHelper::s_mtConfigData = d; }
        ~DescriptionScope() { MTConfigHelper::s_mtConfigData = previous; }
    } described(&desc);
    QuorContextHelper::Scope registry;
    // As in the first start's description, the engine-speed bins show hundreds while their limits are raw.
    define(*symbols.table["rpmBins"], 100, 0, 255);
    connectAndOpen();
    for (const SavedImport& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The saved tune: cells 100 + i, the column bins 5000 .. 8000, the row bins as the ECU has them.
        STDataModelSerial saved(symbols.table, layout.get());
        std::vector<unsigned char> page = testPageBytes(0);
        for (int i = 0; i < tablelink::N * tablelink::N; ++i)
            page[size_t(i)] = static_cast<unsigned char>(100 + i);
        for (int i = 0; i < tablelink::N; ++i)
            page[size_t(16 + i)] = static_cast<unsigned char>(50 + 10 * i);
        std::copy(page.begin(), page.end(), saved.getRawBuffer(0));
        FirmwareInfo tuneOf;
        tuneOf.setFirmwareVersion(c.savedFor);
        tuneOf.setSerialNumber("v1_77");
        const wxString file = m_dir.file("saved.quorcfg");
        wxString error;
        ASSERT_TRUE(ConfigFileSaver::WriteTo(file, tuneOf, &saved, &error)) << error;
        if (c.shortLine)
        {
            wxArrayString lines = wxSplit(wxString(TempDir::read(file)), '\n', 0);
            bool cut = false;
            for (size_t n = 0; n < lines.size() && !cut; ++n)
                if (lines[n].StartsWith(c.shortLine))
                {
                    if (c.leftOut)
                        lines.RemoveAt(n);
                    else
                        lines[n] = lines[n].Trim().BeforeLast(' ');
                    cut = true;
                }
            ASSERT_TRUE(cut) << "no line " << c.shortLine;
            m_dir.write("saved.quorcfg", wxJoin(lines, '\n', 0).ToStdString());
        }

        FirmwareInfo ecuInfo;
        ecuInfo.setFirmwareVersion(c.ecuRuns);
        ecuInfo.setSerialNumber("v1_77");
        QuorContextHelper::setObject("FirmwareInfo", &ecuInfo);
        const int writesBefore = ecu.writesApplied();
        const bool taken = editor->importFile(file, &error);
        QuorContextHelper::removeObject("FirmwareInfo");
        deliverPendingEvents();
        const Symbol& cells = *symbols.table["veTable"];
        if (*c.refusal)
        {
            EXPECT_FALSE(taken);
            EXPECT_TRUE(error.StartsWith("saved.quorcfg: ")) << error;
            EXPECT_TRUE(error.Contains(c.refusal)) << error;
            for (int r = 0; r < tablelink::N; ++r)
                for (int col = 0; col < tablelink::N; ++col)
                    EXPECT_EQ(mgr.getDataFromViewerModel(cells, r, col), r * tablelink::N + col);
            EXPECT_TRUE(mgr.m_writingQueue.empty());
        }
        else
        {
            ASSERT_TRUE(taken) << error;
            for (int r = 0; r < tablelink::N; ++r)
                for (int col = 0; col < tablelink::N; ++col)
                    EXPECT_EQ(mgr.getDataFromViewerModel(cells, r, col), 100 + r * tablelink::N + col)
                        << r << "," << col;
            for (int i = 0; i < tablelink::N; ++i)
            {
                EXPECT_EQ(mgr.getDataFromViewerModel(*symbols.table["rpmBins"], 0, i), 100 * (50 + 10 * i));
                EXPECT_EQ(mgr.getDataFromViewerModel(*symbols.table["mapBins"], 0, i), 20 + i);
            }
            // Shown row 0 is data row 3.
            EXPECT_EQ(grid->GetCellValue(0, 0), 112);
            EXPECT_TRUE(grid->WasCellModified(0, 0));
            editor->writeData();
            EXPECT_TRUE(runEventLoopUntil(
                [&] { return ecu.pageRam(0)[15] == 115 && ecu.pageRam(0)[19] == 80; }, 30000));
            EXPECT_EQ(ecu.pageRam(0)[0], 100);
            EXPECT_EQ(ecu.pageRam(0)[20], 20) << "a bin the file leaves as it was is not changed";
        }
        if (*c.refusal)
            EXPECT_EQ(ecu.writesApplied(), writesBefore);
    }
}
