// The knock tuning window over its own copy of a log history of records by the knock recipe: Evaluate on
// the real filter job with its progress dialog, the proposals shown, Accept writing the gains and the
// noise table, Abort in the dialog, and a close mid-run.
#include "rtdatastat/ui/KnockFrame.h"
#include "data/VezaPacketGenerator.h"
#include "loghistory/LogHistoryMgr.h"
#include "tests/rtdatastat/KnockRig.h"
#include "tests/support/EventLoop.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/progdlg.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace knocktest;

namespace {
// Drives the knock tuning window from evaluation to acceptance, abort and closing, with a real
// filter job behind it. KnockWorld feeds recipe records through generated packets into a log
// history and gives the window a copy, so the run's filters and observers belong to the copy.
// ProgressGate can hold the job while the test acts on the progress dialog. Results arrive through
// the event loop, so the tests pump it until the window stops running. The remaining tests cover
// the window that only shows a reason and the drawing of the table.
struct KnockWorld
{
    explicit KnockWorld(int repeats = 1) : rig(true), input(&rig.registry, nullptr)
    {
        rt.SetInput(&input);
        history = std::make_unique<LogHistoryMgr>(&rt, &rig.log->mgr, &rig.registry);
        VezaPacketGenerator packets(&rig.registry);
        // Each repeat adds the whole recipe again, which lengthens a run without changing the
        // gains it proposes.
        for (int k = 0; k < repeats; ++k)
            for (const DoubleHash& r : KnockRig::recipe())
            {
                // Names the registry lacks and symbols with another source than 1 are left out of
                // the packet.
                for (const auto& entry : r)
                    if (Symbol* s = rig.registry.getSymbol(entry.first))
                        if (s->m_source == 1)
                            packets.setScalarValue(s, entry.second);
                history->process(packets.createVezaPacket(), -1);
            }
    }
    ~KnockWorld()
    {
        // The history was built on rt, so it goes before rt is emptied and detached from its
        // input.
        history.reset();
        rt.UnregisterAll();
        rt.SetInput(nullptr);
    }
    /// The window's own copy of the log, as the main window hands it over.
    std::unique_ptr<LogHistoryBase> copy() { return std::make_unique<LogHistoryMgr>(*history); }

    // The declaration order matters: the members below are built with pointers into the rig, and
    // reverse destruction makes it go last.
    KnockRig rig;
    RTDataInputVEZA input;
    RTDataMgrFacade rt{&rig.registry};
    std::unique_ptr<LogHistoryMgr> history;
};

/// Holds the filter job at the first progress report past 0 until released (bounded), so that the
/// dialog is up while the first pass still has records to go.
struct ProgressGate : ObserverBase
{
    void notify(int progress) override
    {
        // A report below 1 returns before the exchange and so does not use up the gate. The first
        // later report sets the flag and waits; those after it pass straight through.
        if (progress < 1 || reached.exchange(true))
            return;
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate also covers a release that came before the wait, and the time limit keeps
        // a failed test from hanging.
        wake.wait_for(lock, std::chrono::seconds(30), [this] { return open; });
    }
    void release()
    {
        {
            // Setting the flag under the mutex keeps the wake-up from falling between the waiter's
            // check and its sleep.
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        wake.notify_all();
    }
    ~ProgressGate() override { release(); }

    std::mutex mutex;
    std::condition_variable wake;
    bool open = false;
    std::atomic<bool> reached{false};
};
} // namespace

TEST(KnockFrame, EvaluateOnTheFilterJobProposesTheGainsAndAcceptWritesThem)
{
    KnockWorld world;
    auto* frame =
        new KnockFrame(nullptr, KnockFrame::TITLE, world.copy(), &world.rig.tune->mgr, &world.rig.desc);
    ASSERT_TRUE(frame->tuner().isValid()) << frame->tuner().lastError();
    // The pointer is kept because the history is still inspected after the frame has been told to
    // go.
    LogHistoryBase* own = frame->history();
    frame->Show();
    ASSERT_EQ(frame->m_layerSelector->GetCount(), 8u);
    EXPECT_EQ(frame->m_layerSelector->GetString(0), "KnockValue0");
    EXPECT_EQ(frame->m_layerSelector->GetString(4), "Average");
    EXPECT_EQ(frame->m_currentGainCtrls[0]->GetValue(), "1.000");
    EXPECT_FALSE(frame->m_acceptButton->IsEnabled()) << "Accept before an evaluation";
    EXPECT_FALSE(frame->accept());

    ASSERT_TRUE(frame->evaluate());
    EXPECT_FALSE(frame->evaluate()) << "a second run while one runs";
    // The run is the copy's: the program's log carries no filter, observer or viewer of the window.
    EXPECT_TRUE(world.history->getLogFilters().empty());
    EXPECT_EQ(world.history->m_observers.GetCount(), 0u);
    EXPECT_EQ(own->getLogFilters().size(), 1u);
    ASSERT_TRUE(runEventLoopUntil([&] { return !frame->isRunning(); }, 30000));
    EXPECT_EQ(frame->progressDialog(), nullptr) << "the dialog outlived the run";
    ASSERT_TRUE(frame->tuner().isEvaluated());
    // The doubles are compared exactly, so the proposals have to be rounded to three decimals
    // already.
    EXPECT_EQ(frame->tuner().proposedGains(), (std::vector<double>{2.0, 1.231, 0.85, 0.7}));
    EXPECT_EQ(frame->m_proposedGainCtrls[1]->GetValue(), "1.231");
    // The table's top row is the table's highest row: knock entry 0 reads 100 in columns 1 to 6.
    EXPECT_EQ(frame->m_knockTable->GetCellValue(0, 1), "100");
    EXPECT_EQ(frame->m_knockTable->GetCellValue(3, 1), "0");

    ASSERT_TRUE(frame->m_acceptButton->IsEnabled());
    ASSERT_TRUE(frame->accept());
    // The gains are stored as indices, not as factors: 2.0 is written as 0, 1.231 as 2, 0.85 as 4
    // and 0.7 as 5.
    const int indices[] = {0, 2, 4, 5};
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(world.rig.tune->mgr.getDataFromViewerModel(*world.rig.gains[n], 0, 0), indices[n]);
    EXPECT_EQ(world.rig.tune->mgr.getDataFromViewerModel(*world.rig.table, 3, 0), 600);
    frame->Destroy();
    // Destroy on a top-level window only queues the deletion for idle time. The history can
    // therefore still be read here, and the clean-up has to happen in Destroy and not in the
    // destructor.
    EXPECT_TRUE(own->getLogFilters().empty()) << "the window left its filter registered";
    EXPECT_EQ(own->m_observers.GetCount(), 0u);
    wxTheApp->ProcessIdle();
}

TEST(KnockFrame, AbortInTheProgressDialogDropsTheRunAndALaterEvaluationStillWorks)
{
    KnockWorld world(40);
    auto* frame =
        new KnockFrame(nullptr, KnockFrame::TITLE, world.copy(), &world.rig.tune->mgr, &world.rig.desc);
    ASSERT_TRUE(frame->tuner().isValid()) << frame->tuner().lastError();
    frame->Show();
    ProgressGate gate;
    // The gate observes the window's copy, since that is the history the job runs on.
    frame->history()->m_observers.Add(&gate);
    ASSERT_TRUE(frame->evaluate());
    ASSERT_TRUE(runEventLoopUntil([&] { return frame->progressDialog() != nullptr; }, 30000));
    wxProgressDialog* dialog = frame->progressDialog();
    EXPECT_EQ(dialog->GetTitle(), "Retrieving statistics");
    EXPECT_EQ(dialog->GetParent(), frame);
    wxWindow* abort = wxWindow::FindWindowById(wxID_CANCEL, dialog);
    ASSERT_NE(abort, nullptr) << "the dialog has no Abort button";
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    click.SetEventObject(abort);
    // The click goes directly to the button's handler, so it has been processed before the gate
    // lets the job continue. Released first, the job could finish before the abort.
    abort->GetEventHandler()->ProcessEvent(click);
    gate.release();

    ASSERT_TRUE(runEventLoopUntil([&] { return !frame->isRunning(); }, 30000));
    EXPECT_EQ(frame->progressDialog(), nullptr);
    EXPECT_FALSE(frame->tuner().isEvaluated()) << "an aborted run was evaluated";
    EXPECT_FALSE(frame->m_acceptButton->IsEnabled());
    EXPECT_TRUE(frame->m_evaluateButton->IsEnabled());
    EXPECT_EQ(frame->m_knockTable->GetCellValue(0, 1), "0") << "samples of the aborted run are shown";
    runEventLoopFor(100);
    EXPECT_EQ(frame->progressDialog(), nullptr) << "a late report of the aborted run opened a dialog";

    // The gate is still registered, but its flag is set, so it does not hold this run.
    ASSERT_TRUE(frame->evaluate());
    ASSERT_TRUE(runEventLoopUntil([&] { return !frame->isRunning(); }, 60000));
    EXPECT_TRUE(frame->tuner().isEvaluated());
    EXPECT_EQ(frame->tuner().proposedGains(), (std::vector<double>{2.0, 1.231, 0.85, 0.7}));
    EXPECT_EQ(frame->m_knockTable->GetCellValue(0, 1), "100");
    // The gate lives on the stack and has to leave the observers while the frame and its history
    // still exist.
    frame->history()->m_observers.Remove(&gate);
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(KnockFrame, ClosingDuringAnEvaluationEndsTheRunAndLeavesNothingBehind)
{
    KnockWorld world(40);
    auto* frame =
        new KnockFrame(nullptr, KnockFrame::TITLE, world.copy(), &world.rig.tune->mgr, &world.rig.desc);
    frame->Show();
    LogHistoryBase* own = frame->history();
    ASSERT_TRUE(frame->evaluate());
    // No event loop has run since evaluate, so the window is told to go before any result could be
    // delivered to it.
    frame->Destroy();
    EXPECT_TRUE(own->getLogFilters().empty());
    EXPECT_EQ(own->m_observers.GetCount(), 0u);
    wxTheApp->ProcessIdle();
    // Events the run posted before it ended find no window.
    runEventLoopUntil([] { return false; }, 200);
}

TEST(KnockFrame, AKnockTableTheDescriptionLacksIsShownAsTheReason)
{
    KnockWorld world;
    // The name is changed before the frame is built, because the checks below expect its
    // constructor to have left out the layer selector.
    world.rig.desc.zSTSymbol = "nothere";
    auto* frame =
        new KnockFrame(nullptr, KnockFrame::TITLE, world.copy(), &world.rig.tune->mgr, &world.rig.desc);
    EXPECT_FALSE(frame->tuner().isValid());
    EXPECT_EQ(frame->m_layerSelector, nullptr);
    EXPECT_NE(frame->tuner().lastError().find("table"), wxString::npos);
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

// The window that can only say why it cannot run is closed from the display's keyboard, by Escape and by
// Return on its focused Close button: runs alone, as every test that sends keys.
TEST(KnockFrame, PointerTheReasonWindowClosesOnEscapeAndOnReturn)
{
    for (const int key : {int(WXK_ESCAPE), int(WXK_RETURN)})
    {
        KnockWorld world;
        world.rig.desc.zSTSymbol = "nothere";
        auto* frame =
            new KnockFrame(nullptr, KnockFrame::TITLE, world.copy(), &world.rig.tune->mgr, &world.rig.desc);
        ASSERT_FALSE(frame->tuner().isValid());
        auto* close = dynamic_cast<wxButton*>(frame->FindWindow(wxID_CLOSE));
        ASSERT_NE(close, nullptr) << "no Close button";
        EXPECT_EQ(close->GetLabel(), "Close");
        frame->Show();
        frame->Raise();
        close->SetFocus();
        // Focus can arrive late from the window system, and the simulated key goes to whatever has
        // it, so the key waits for the button.
        ASSERT_TRUE(runEventLoopUntil([&] { return close->HasFocus(); }, 20000)) << key;
        wxUIActionSimulator sim;
        sim.Char(key);
        // The window is looked up by name because the frame pointer may dangle once the key has
        // closed it.
        EXPECT_TRUE(
            runEventLoopUntil([] { return wxWindow::FindWindowByName(KnockFrame::TITLE) == nullptr; }, 20000))
            << "the window stayed after key " << key;
        // A window that ignored the key is removed, so that the next pass does not find it under
        // the same title.
        if (wxWindow* left = wxWindow::FindWindowByName(KnockFrame::TITLE))
            left->Destroy();
        wxTheApp->ProcessIdle();
    }
}

TEST(KnockTable, SizesItsCellsFromThePanelAndKeepsTextsOnlyInsideTheTable)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "knock table");
    wxArrayString labels;
    for (int k = 0; k < 16; ++k)
        labels.Add(wxString::Format("%d", 100 * k));
    auto* table = new KnockTable(frame, 500, 300, labels, labels, "", false);
    // Sixteen cells and one strip of labels share the panel: 500 / 17 gives a pitch of 29 and 300
    // / 17 one of 17, each two pixels more than the cell.
    EXPECT_EQ(table->cellWidth(), 27);
    EXPECT_EQ(table->cellHeight(), 15);
    table->SetCellValue(0, 0, "42");
    // The valid indices are 0 to 15, so 16 is the first one outside; such a write is dropped and
    // reading it gives an empty text.
    table->SetCellValue(16, 0, "7");
    table->SetCellValue(0, 16, "7");
    EXPECT_EQ(table->GetCellValue(0, 0), "42");
    EXPECT_EQ(table->GetCellValue(16, 0), "");
    EXPECT_EQ(table->GetCellValue(0, 16), "");

    // The text of cell (0, 0) is drawn in black inside the cell one pitch right of and below the labels.
    wxBitmap image(500, 300);
    {
        // The block ends the device context, which releases the bitmap before it is converted to
        // an image.
        wxMemoryDC dc(image);
        table->SetCellValue(0, 0, "8888");
        table->PaintOn(dc);
    }
    const wxImage pixels = image.ConvertToImage();
    int dark = 0;
    for (int x = 29; x < 29 + 27; ++x)
        for (int y = 17; y < 17 + 15; ++y)
            dark += pixels.GetRed(x, y) < 100 && pixels.GetGreen(x, y) < 100 ? 1 : 0;
    EXPECT_GT(dark, 5) << "no text in cell (0, 0)";
    // Point (62, 21) lies one pitch right of cell (0, 0), in a cell that was never given a text.
    const int x = 30 + 29 + 3, y = 18 + 3; // inside cell (0, 1)
    EXPECT_EQ(wxColour(pixels.GetRed(x, y), pixels.GetGreen(x, y), pixels.GetBlue(x, y))
                  .GetAsString(wxC2S_HTML_SYNTAX),
              "#FFFFFF")
        << "an empty cell is not the white data area";
    frame->Destroy();
    wxTheApp->ProcessIdle();
}
