// The live VE analyzer window on a real table: its tables' colour scales, the skip menu, the switches,
// and what it leaves registered when it closes.
#include "rtdatastat/ui/RTLiveAnalyzer.h"
#include "common/DirHelper.h"
#include "tests/rtdatastat/LiveVERig.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "widgets/groups/GaugeCarrierFrame.h"

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <gtest/gtest.h>

using namespace livetest;

namespace {
// An analyzer window on a rig of four speeds by four loads with each VE cell at 60. The window
// keeps pointers into the rig, so it has to be gone before the rig is. The destructor body sees to
// that, because members are destroyed only after it has run.
struct Window
{
    Window() : rig({1000, 2000, 3000, 4000}, {20, 40, 60, 80}, [](int, int) { return 60; })
    {
        // The model is prepared before the window takes it over. EXPECT is used because the ASSERT
        // macros return from the function, which a constructor does not allow.
        auto model = std::make_unique<LiveVEModel>();
        EXPECT_TRUE(model->prepare(&rig.registry, &rig.mgr, &rig.desc));
        frame = new RTLiveAnalyzer(&rig.rt, &rig.mgr, std::move(model), false);
        frame->Show();
    }
    ~Window()
    {
        // A test that closes the window itself sets the pointer to null, so it is not destroyed
        // twice. Destroy only queues a top level window for deletion; the idle processing carries
        // it out.
        if (frame)
            frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    /// Presses or releases a toggle of the control page as a click does.
    void toggle(wxToggleButton* button, bool on)
    {
        button->SetValue(on);
        wxCommandEvent click(wxEVT_TOGGLEBUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }
    // Appends the expression, selects it as the last entry and only then presses the button, so
    // that the choice is in place when the analyzer starts.
    void switchOn(const wxString& expression)
    {
        wxComboBox* combo = frame->m_controlPanel->m_expressionCombo;
        combo->Append(expression);
        combo->SetSelection(int(combo->GetCount()) - 1);
        toggle(frame->m_controlPanel->m_liveAnalyzerButton, true);
    }
    // Calls the timer handler directly, so no test has to wait for the clock. The local timer
    // never runs; the event merely needs one to be constructed.
    void tick()
    {
        wxTimer timer;
        wxTimerEvent event(timer);
        frame->onTimer(event);
    }
    LiveVERig rig;
    RTLiveAnalyzer* frame = nullptr;
};
} // namespace

TEST(RTLiveAnalyzer, OpensOffWithWhiteValuesAndTheScalesOfItsTables)
{
    Window w;
    EXPECT_EQ(w.frame->GetTitle(), "VE Live Analyze");
    EXPECT_EQ(w.frame->m_controlPanel->m_liveAnalyzerButton->GetLabel(), "Live Analyzer - OFF");
    EXPECT_EQ(w.frame->m_controlPanel->m_autoTuneButton->GetLabel(), "AutoTune - OFF");
    // The panel is asked in two ways: with a row and a column for the colour a cell shows, and
    // with a single number for the colour its scale gives that value.
    EXPECT_EQ(w.frame->m_veTablePanel->getCellBgColor(0, 0), *wxWHITE);
    EXPECT_EQ(w.frame->m_countTablePanel->getCellBgColor(7.0), wxColour(255, 243, 17));
    EXPECT_EQ(w.frame->m_countTablePanel->getCellBgColor(15.0), wxColour(0, 160, 0));
    EXPECT_EQ(w.frame->m_countTablePanel->getCellBgColor(0, 0), *wxWHITE) << "a cell without samples";
    // 5 is half of the 10 that gets full red, and its colour is halfway between white and that
    // red.
    EXPECT_EQ(w.frame->m_diffTablePanel->getCellBgColor(5.0), wxColour(255, 128, 128));
    // -12 shows full blue.
    EXPECT_EQ(w.frame->m_diffTablePanel->getCellBgColor(-12.0), wxColour(0, 0, 255));
    EXPECT_EQ(w.frame->m_diffTablePanel->getCellBgColor(10.0), wxColour(255, 0, 0));
}

TEST(RTLiveAnalyzer, ThePagesCarryTheirIconsAndTheGaugeCarrierStandsBackWithoutADifferentialGauge)
{
    DirHelper::Scope dirs;
    // The icon directory is set before the window is built. The window sits in an inner block so
    // that it is closed before the directory scope ends.
    DirHelper::SetPath(DH_ICONS, QUOR_SOURCE_DIR "/resources/graphics/icons");
    {
        Window w;
        wxAuiNotebook* book = w.frame->m_notebook;
        // Asserted and not just expected, because a book without pages would let the loop below
        // pass without checking an icon.
        ASSERT_EQ(book->GetPageCount(), 4u);
        for (size_t k = 0; k < book->GetPageCount(); ++k)
        {
            const wxBitmap icon = book->GetPageBitmap(k);
            ASSERT_TRUE(icon.IsOk()) << "page " << book->GetPageText(k);
            EXPECT_EQ(icon.GetSize(), wxSize(16, 16)) << "page " << book->GetPageText(k);
        }
        // The carrier is made in any case and is a child of the window; it is only hidden.
        ASSERT_NE(w.frame->m_differentialGauge, nullptr);
        EXPECT_EQ(w.frame->m_differentialGauge->GetParent(), w.frame);
        // No gauge of the differential type is made yet: the carrier takes no room.
        EXPECT_FALSE(w.frame->m_differentialGauge->IsShown());
    }
}

TEST(RTLiveAnalyzer, SkippedCellsStaySkippedThroughAResetAndShowTheirValueWhenEnabled)
{
    Window w;
    // A right click on a VE cell posts the table event the window answers with its menu; the menu's
    // command is sent here directly, as choosing it does.
    w.frame->m_popupCell = cell{1, 2};
    wxCommandEvent choose(wxEVT_MENU, idRTLiveAnalyzerPopup);
    w.frame->GetEventHandler()->ProcessEvent(choose);
    EXPECT_TRUE(w.frame->model().m_skipped.at(1, 2));
    EXPECT_EQ(w.frame->m_veTablePanel->getCellBgColor(1, 2), *wxWHITE);

    w.switchOn("ve");
    ASSERT_TRUE(w.frame->model().isOn());
    // Speed 3000 and load 60 belong to cell (1, 2). Columns follow the speeds upwards, 1000, 2000,
    // 3000, while rows run from the highest load down, 80, 60, 40, 20.
    w.rig.sample(3000, 60, 65);
    EXPECT_EQ(w.frame->model().m_sampleCount.at(1, 2), 0) << "a skipped cell took a sample";

    wxCommandEvent reset(wxEVT_BUTTON, idRTLiveAnalyzerReset);
    // The analyzer is switched off before the reset is pressed. The reset event goes to the
    // button's own handler and, being a command event, climbs from there to its parents.
    w.toggle(w.frame->m_controlPanel->m_liveAnalyzerButton, false);
    w.frame->m_controlPanel->m_resetButton->GetEventHandler()->ProcessEvent(reset);
    EXPECT_TRUE(w.frame->model().m_skipped.at(1, 2));

    // The same command works as a toggle: sent a second time, it enables the cell again, and the
    // cell counts as untouched.
    w.frame->GetEventHandler()->ProcessEvent(choose);
    EXPECT_FALSE(w.frame->model().m_skipped.at(1, 2));
    EXPECT_TRUE(w.frame->model().m_untouched.at(1, 2));
}

TEST(RTLiveAnalyzer, AutoTuneFromTheWindowWritesTheCellAndTheTickPaintsIt)
{
    Window w;
    // With a minimum of one sample, the single sample below is enough to change the cell; the
    // page's own default is 15. This is set before switching on, since the settings page is
    // disabled while the analyzer runs.
    w.frame->m_settings->setminSamples(1);
    w.toggle(w.frame->m_controlPanel->m_autoTuneButton, true);
    EXPECT_EQ(w.frame->m_controlPanel->m_autoTuneButton->GetLabel(), "AutoTune - ON");
    w.switchOn("ve");
    EXPECT_EQ(w.frame->m_controlPanel->m_liveAnalyzerButton->GetLabel(), "Live Analyzer - ON");
    EXPECT_FALSE(w.frame->m_settings->IsEnabled());
    // Speed 2000 is column 1 and load 40 is row 2 when counted from the highest load. The
    // expression is the VE itself, so the 66 measured is the value written.
    w.rig.sample(2000, 40, 66);
    EXPECT_EQ(w.rig.editedVE(2, 1), 66);
    EXPECT_EQ(w.frame->m_controlPanel->m_messageText->GetLabel(), "");
    // The edited table has already changed with the sample. The cell's colour and the statistics
    // are looked at after a timer tick, which is when the window refreshes them.
    w.tick();
    EXPECT_EQ(w.frame->m_veTablePanel->value(2, 1), 66);
    EXPECT_EQ(w.frame->m_veTablePanel->getCellBgColor(2, 1), rgbColour(LiveVEModel::COLOUR_ACCEPTED));
    EXPECT_EQ(w.frame->m_statPanel->getData("altered"), "1");
    EXPECT_EQ(w.frame->m_statPanel->getData("total"), "1");
    EXPECT_EQ(w.frame->m_countTablePanel->value(2, 1), 1);
}

TEST(RTLiveAnalyzer, ClosingReleasesTheNamesOnlyTheAnalyzerRequired)
{
    Window w;
    w.switchOn("ve");
    // Called for its effect on the value table, which afterwards holds the names somebody still
    // requires.
    w.rig.rt.getRequiredSymbols();
    EXPECT_EQ(w.rig.rt.getValueTable().count("ve"), 1u);
    w.frame->Destroy();
    // Cleared so that the destructor of the fixture leaves the window alone.
    w.frame = nullptr;
    wxTheApp->ProcessIdle();
    // Asked again after the window is really gone, since the table still holds the earlier names
    // until it is worked out anew. The manager must have lost its registrations as well.
    w.rig.rt.getRequiredSymbols();
    EXPECT_TRUE(w.rig.rt.getValueTable().empty());
    EXPECT_EQ(w.rig.mgr.getRegisteredCount(), 0);
}

TEST(RTLiveAnalyzer, TheSettingsPageReadsItsFieldsAndSavesAndLoadsTheFile)
{
    // Declared before the window so that the directory outlives the page that points into it.
    TempDir dir;
    Window w;
    RTLiveAnalyzerSettings* page = w.frame->m_settings;
    // Directs the page to a file in the test's own directory, so that no other settings are read
    // or overwritten.
    page->m_settingsFile = dir.file(RTLiveAnalyzerSettingsFile::FILE_NAME);
    using V = RTLiveAnalyzerSettingsValues;
    EXPECT_EQ(page->values().values, V().values) << "the initial values";
    // Numbers are read from the leading digits: 0012 gives 12 and 7x gives 7, while text without
    // digits gives 0. The maximum speed, which is not touched, reads -1.
    page->m_minRPM->ChangeValue("0012");
    page->m_maxPlus->ChangeValue("abc");
    page->m_maxMinus->ChangeValue("7x");
    const V read = page->values();
    EXPECT_EQ(read[V::MIN_RPM], 12);
    EXPECT_EQ(read[V::MAX_RPM], -1);
    EXPECT_EQ(read[V::MAX_CHANGE_PLUS], 0);
    EXPECT_EQ(read[V::MAX_CHANGE_MINUS], 7);

    wxString error;
    // Nothing has been saved yet, so loading has to fail and give its reason.
    EXPECT_FALSE(page->load(&error));
    EXPECT_EQ(error, "Settings not found");
    ASSERT_TRUE(page->save(&error)) << error;
    // These values replace the file the page has just saved, so the load that follows cannot
    // succeed merely by reading back what the page already shows.
    V stored;
    stored[V::MIN_RPM] = -1;
    stored[V::MIN_SAMPLES] = 0;
    stored[V::TUNE_AHEAD] = 5;
    stored[V::PRECISION] = -3;
    ASSERT_TRUE(RTLiveAnalyzerSettingsFile::save(page->m_settingsFile, stored, &error));
    ASSERT_TRUE(page->load(&error)) << error;
    // The text was entered as 0012 and reads 12 here, so the calls in between have rewritten it
    // from its number.
    EXPECT_EQ(page->m_minRPM->GetValue(), "12") << "a stored -1 leaves the field";
    EXPECT_EQ(page->getminSamples(), 15) << "a stored 0 leaves Min. data";
    // A stored 5 switches up and diagonal on and right off, with the diagonal box locked, and it
    // reads back as 5.
    EXPECT_TRUE(page->m_up->GetValue());
    EXPECT_FALSE(page->m_right->GetValue());
    EXPECT_TRUE(page->m_diagonal->GetValue());
    EXPECT_FALSE(page->m_diagonal->IsEnabled());
    EXPECT_EQ(page->gettuneAhead(), 5);
    // Negative numbers are not skipped everywhere: unlike the -1 of the speed, a precision of -3
    // reaches its field.
    EXPECT_EQ(page->m_precision->GetValue(), "-3");
}

TEST(RTLiveAnalyzer, ATableWithoutVeTableIsRefusedNamingTheCause)
{
    LiveVERig rig({1000, 2000}, {20, 40}, [](int, int) { return 60; });
    SymbolMgr without;
    // Copies every symbol the rig's table needs except veTable. New objects are made so that the
    // two managers do not hold the same ones.
    for (const char* name : {"rpmBins", "mapBins", "rpm", "map"})
        without.addSymbol(new Symbol(*rig.registry.getSymbol(name)));
    wxString error;
    // A refused table gives a null pointer and no half-built window, so there is nothing to
    // destroy here.
    EXPECT_EQ(RTLiveAnalyzer::create(&rig.rt, &rig.mgr, &without, &rig.desc, &error), nullptr);
    EXPECT_NE(error.find("veTable"), wxString::npos) << error;
}

TEST(RTLiveAnalyzer, TheHelpPageShowsTheFileOrTheErrorPage)
{
    TempDir dir;
    const wxString file = dir.file("live_analyzer.html");
    // The line break inside the text and the climbing image path are the two things the page must
    // change: the words come out joined as onetwo, and the ../../ is gone.
    dir.write("live_analyzer.html", "<html><body>one\ntwo<img src=\"../../pic.png\"></body></html>\n");
    const wxString page = RTLiveAnalyzerHelpPanel::pageText(file);
    EXPECT_NE(page.find("onetwo"), wxString::npos) << page;
    EXPECT_EQ(page.find("../../"), wxString::npos) << page;
    // A missing file still gives a page, one that carries the error text, so the caller always has
    // something to show.
    EXPECT_NE(RTLiveAnalyzerHelpPanel::pageText(dir.file("none.html")).find("Error opening help file"),
              wxString::npos);
}

TEST(RTLiveAnalyzer, TheHelpPageHoldsOnlyCharactersWhateverTheFileHolds)
{
    // The toolkit decodes F4 90 80 80 to a code beyond U+10FFFF and ED A0 80 to a lone surrogate.
    const wxString mark(wxUniChar(0xFFFD));
    const struct
    {
        const char* what;
        // The literals below are split before the letter b because it is a hexadecimal digit and
        // would otherwise be read as part of the escape in front of it.
        std::string bytes;
        wxString shown;
    } cases[] = {
        {"a code beyond the last character",
         "<p>a\xF4\x90\x80\x80"
         "b</p>\n<p>c</p>\n",
         "a" + mark + "b"},
        {"a lone surrogate",
         "<p>a\xED\xA0\x80"
         "b</p>\n<p>c</p>\n",
         "a" + mark + "b"},
        {"plain text", "<p>ab</p>\n<p>c</p>\n", "ab"},
    };
    TempDir dir;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxString page = RTLiveAnalyzerHelpPanel::pageText(dir.write("help.html", c.bytes));
        // Text survives the way to UTF-8 and back only if it consists of valid characters; a stray
        // surrogate would make the two sides differ.
        EXPECT_EQ(wxString::FromUTF8(page.utf8_str()), page);
        // The whole bad sequence, four bytes in one case and three in the other, becomes a single
        // mark, and the letters around it are kept.
        EXPECT_NE(page.find("<p>" + c.shown + "</p>"), wxString::npos) << page;
    }
}

TEST(TablePanel, CellsUnderPixelsMarkerPositionsAndRightClicks)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "t");
    auto* panel = new TablePanelT<int>(frame, 500, 260, {1000, 2000, 3000}, {60, 40, 20}, true, true);
    frame->SetClientSize(500, 260);
    panel->SetSize(500, 260);
    const wxRect first = panel->GetCellRect(0, 0);
    // One pixel inside the corner of the first cell is enough to hit it. The label area answers
    // with the invalid cell and not with the nearest one.
    EXPECT_EQ(panel->getCellByCoord(first.x + 1, first.y + 1), (cell{0, 0}));
    EXPECT_EQ(panel->getCellByCoord(2, 2), invalid_cell) << "the label corner";
    unsigned r = 0, c = 0;
    // Marker positions are in units of cells, with a cell's own value at its centre. The columns
    // 1000 and 2000 thus sit at 0.5 and 1.5, and 1250, a quarter of the way, at 0.75. Load 40 is
    // the second row, hence 1.5.
    panel->calcMarkerPos(1250, 40, r, c);
    EXPECT_DOUBLE_EQ(panel->m_markerX, 0.75);
    EXPECT_DOUBLE_EQ(panel->m_markerY, 1.5);
    panel->calcMarkerPos(3000, 60, r, c);
    EXPECT_DOUBLE_EQ(panel->m_markerX, 2.5);
    EXPECT_DOUBLE_EQ(panel->m_markerY, 0.5);

    int events = 0;
    cell clicked = invalid_cell;
    // The handler refers to local variables, so the window has to be deleted before this test
    // returns, which the last two lines ensure.
    frame->Bind(wxEVT_TABLE, [&](TableEvent& e) {
        ++events;
        clicked = e.GetCell();
        EXPECT_EQ(e.GetType(), int(TableEvent::TABLE_EVENT_RIGHT_CLICK));
        EXPECT_EQ(e.GetPanel(), panel);
    });
    panel->setValue(1, 2, 77);
    panel->sendEvent(TableEvent::TABLE_EVENT_RIGHT_CLICK, cell{1, 2});
    // The event arrives through the queue, so the loop has to run until it has been handled.
    EXPECT_TRUE(runEventLoopUntil([&] { return events == 1; }));
    EXPECT_EQ(clicked, (cell{1, 2}));
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(TablePanel, AMatrixOfItsShapeIsShownAsItStandsAndOneOfAnotherShapeIsCopiedInto)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "t");
    auto* panel =
        new TablePanelT<int>(frame, 250, 200, {500, 1000, 1500, 2000}, {80, 60, 40, 20}, true, false);
    auto shared = std::make_unique<QuorMatrix<int>>(4, 4, 5);
    // With false the panel works on the caller's matrix itself and with true on a copy. The caller
    // keeps ownership in both cases.
    EXPECT_TRUE(panel->setMatrix(shared.get(), false));
    shared->set(2, 3, 17);
    EXPECT_EQ(panel->value(2, 3), 17) << "a change in place of the caller's matrix";
    EXPECT_EQ(panel->matrix(), shared.get());

    QuorMatrix<int> copied(4, 4, 9);
    EXPECT_TRUE(panel->setMatrix(&copied, true));
    copied.set(0, 0, 1);
    EXPECT_EQ(panel->value(0, 0), 9) << "a copy follows its source";

    QuorMatrix<int> small(3, 3, 0);
    // Filled through the running index with 1 to 9, so the first cell is 1 and the last is 9.
    for (unsigned k = 0; k < 9; ++k)
        small.set(k, int(k) + 1);
    // A 3 by 3 matrix cannot stand in for a 4 by 4 one. Although no copy was asked for, its values
    // go into a matrix other than the caller's, the cells beyond it are 0, and the return value
    // tells the caller that nothing is shared.
    EXPECT_FALSE(panel->setMatrix(&small, false));
    EXPECT_NE(panel->matrix(), &small);
    EXPECT_EQ(panel->value(0, 0), 1);
    EXPECT_EQ(panel->value(2, 2), 9);
    EXPECT_EQ(panel->value(3, 3), 0);
    EXPECT_EQ(panel->value(0, 3), 0);

    // Shared once more so that the panel is destroyed while it still points to the caller's
    // matrix.
    EXPECT_TRUE(panel->setMatrix(shared.get(), false));
    frame->Destroy();
    wxTheApp->ProcessIdle();
    EXPECT_EQ(shared->get(2, 3), 17) << "the panel took the caller's matrix with it";
}

TEST(RTLiveAnalyzer, TheValueTablesShowTheModelsGridsAsTheyStand)
{
    Window w;
    // Comparing addresses proves that the panels look at the model's own grids, so a change in the
    // model needs no copying to reach them.
    EXPECT_EQ(w.frame->m_veTablePanel->matrix(), &w.frame->model().m_currentVE);
    EXPECT_EQ(w.frame->m_countTablePanel->matrix(), &w.frame->model().m_sampleCount);
    EXPECT_EQ(w.frame->m_diffTablePanel->matrix(), &w.frame->model().m_difference);
    EXPECT_EQ(w.frame->m_veTablePanel->value(1, 1), 60);
}

namespace {
// The fill colour of a cell, read from the picture the panel keeps and not from the screen. The
// panel must have painted once, as there is no picture before that.
wxColour cachedPixel(const TablePanelT<int>& panel, int row, int col)
{
    const wxImage image = panel.cachedImage()->ConvertToImage();
    const wxRect area = panel.GetCellRect(row, col);
    const int x = area.x + 2, y = area.y + 2; // inside the fill, away from the centred text
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}
} // namespace

TEST(TablePanel, PaintsThroughItsCanvasAndRepaintsOnlyTheCellsAskedFor)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "t");
    auto* panel =
        new TablePanelT<int>(frame, 250, 200, {500, 1000, 1500, 2000}, {80, 60, 40, 20}, true, false);
    // The panel keeps pointing to this matrix, so the frame has to be deleted before it goes out
    // of scope.
    QuorMatrix<int> values(4, 4, 0);
    panel->setMatrix(&values, false);
    panel->setAllCounts(1);
    // The colours are written as red, green and blue bytes: cells of 0 become blue and cells of
    // 100 become red.
    panel->setCustomColors({0, 100}, {0x0000FF, 0xFF0000});
    panel->m_fixedFontSize = 14;
    frame->SetClientSize(250, 200);
    frame->Show();
    // Waits for the picture and for the end of the full paint; with only the first, a later full
    // paint could hide whether single cells are repainted.
    ASSERT_TRUE(runEventLoopUntil([&] { return panel->cachedImage() != nullptr && !panel->m_fullRedraw; }));
    EXPECT_TRUE(panel->m_fontFile.EndsWith("arialbd.ttf")) << panel->m_fontFile;
    EXPECT_EQ(panel->m_fontHeight, 14);
    EXPECT_EQ(cachedPixel(*panel, 1, 2).GetAsString(wxC2S_HTML_SYNTAX), "#0000FF");
    // The value is drawn in the cell's text colour (black) in the middle of the blue cell.
    {
        const wxImage image = panel->cachedImage()->ConvertToImage();
        const wxRect area = panel->GetCellRect(1, 2);
        // Counts pixels that are dark in all three channels. The blue fill has 255 in blue and
        // cannot count, so only the text does.
        int dark = 0;
        for (int x = area.x; x < area.GetRight(); ++x)
            for (int y = area.y; y < area.GetBottom(); ++y)
                dark += image.GetRed(x, y) < 60 && image.GetGreen(x, y) < 60 && image.GetBlue(x, y) < 60;
        EXPECT_GT(dark, 5) << "no text in the cell";
    }

    // Two cells change but only one is asked for. The other keeping its old blue is what shows
    // that the paint was a partial one.
    values.set(1, 2, 100);
    values.set(2, 2, 100);
    panel->refreshCell(1, 2);
    ASSERT_TRUE(runEventLoopUntil([&] { return cachedPixel(*panel, 1, 2) == wxColour(255, 0, 0); }))
        << "the cell asked for was not repainted";
    EXPECT_FALSE(panel->m_fullRedraw);
    EXPECT_EQ(cachedPixel(*panel, 2, 2), wxColour(0, 0, 255)) << "a cell not asked for was repainted";

    // A full paint asked for stays asked for when cells are asked for before it runs.
    panel->m_fullRedraw = true;
    IntSet one;
    // Only cell 0 is asked for. Cell (2, 2), still blue from before, can turn red below only if
    // the whole table is painted.
    one.insert(0);
    panel->refreshCells(one);
    EXPECT_TRUE(panel->m_fullRedraw);
    ASSERT_TRUE(runEventLoopUntil([&] { return !panel->m_fullRedraw; }));
    EXPECT_EQ(cachedPixel(*panel, 2, 2), wxColour(255, 0, 0));
    frame->Destroy();
    wxTheApp->ProcessIdle();
}
