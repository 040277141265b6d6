// The knock tuning window over a log history of records by the knock recipe: Evaluate on the real
// filter job, the proposals shown, Accept writing the gains and the noise table, and a close mid-run.
#include "rtdatastat/ui/KnockFrame.h"
#include "data/VezaPacketGenerator.h"
#include "loghistory/LogHistoryMgr.h"
#include "tests/rtdatastat/KnockRig.h"
#include "tests/support/EventLoop.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

using namespace knocktest;

namespace {
struct KnockWorld
{
    explicit KnockWorld(int repeats = 1) : rig(true), input(&rig.registry, nullptr)
    {
        rt.SetInput(&input);
        history = std::make_unique<LogHistoryMgr>(&rt, &rig.log->mgr, &rig.registry);
        VezaPacketGenerator packets(&rig.registry);
        for (int k = 0; k < repeats; ++k)
            for (const DoubleHash& r : KnockRig::recipe())
            {
                for (const auto& entry : r)
                    if (Symbol* s = rig.registry.getSymbol(entry.first))
                        if (s->m_source == 1)
                            packets.setScalarValue(s, entry.second);
                history->process(packets.createVezaPacket(), -1);
            }
    }
    ~KnockWorld()
    {
        history.reset();
        rt.UnregisterAll();
        rt.SetInput(nullptr);
    }
    KnockRig rig;
    RTDataInputVEZA input;
    RTDataMgrFacade rt{&rig.registry};
    std::unique_ptr<LogHistoryMgr> history;
};
} // namespace

TEST(KnockFrame, EvaluateOnTheFilterJobProposesTheGainsAndAcceptWritesThem)
{
    KnockWorld world;
    auto* frame = new KnockFrame(nullptr, KnockFrame::TITLE, world.history.get(), &world.rig.tune->mgr,
                                 &world.rig.desc);
    ASSERT_TRUE(frame->tuner().isValid()) << frame->tuner().lastError();
    frame->Show();
    ASSERT_EQ(frame->m_layerSelector->GetCount(), 8u);
    EXPECT_EQ(frame->m_layerSelector->GetString(0), "KnockValue0");
    EXPECT_EQ(frame->m_layerSelector->GetString(4), "Average");
    EXPECT_EQ(frame->m_currentGainCtrls[0]->GetValue(), "1.000");
    EXPECT_FALSE(frame->m_acceptButton->IsEnabled()) << "Accept before an evaluation";
    EXPECT_FALSE(frame->accept());

    ASSERT_TRUE(frame->evaluate());
    EXPECT_FALSE(frame->evaluate()) << "a second run while one runs";
    ASSERT_TRUE(runEventLoopUntil([&] { return !frame->isRunning(); }, 30000));
    ASSERT_TRUE(frame->tuner().isEvaluated());
    EXPECT_EQ(frame->tuner().proposedGains(), (std::vector<double>{2.0, 1.231, 0.85, 0.7}));
    EXPECT_EQ(frame->m_proposedGainCtrls[1]->GetValue(), "1.231");
    // The table's top row is the table's highest row: knock entry 0 reads 100 in columns 1 to 6.
    EXPECT_EQ(frame->m_knockTable->value(0, 1), 100);
    EXPECT_EQ(frame->m_knockTable->value(3, 1), 0);

    ASSERT_TRUE(frame->m_acceptButton->IsEnabled());
    ASSERT_TRUE(frame->accept());
    const int indices[] = {0, 2, 4, 5};
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(world.rig.tune->mgr.getDataFromViewerModel(*world.rig.gains[n], 0, 0), indices[n]);
    EXPECT_EQ(world.rig.tune->mgr.getDataFromViewerModel(*world.rig.table, 3, 0), 600);
    frame->Destroy();
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(world.history->getLogFilters().empty()) << "the window left its filter registered";
    EXPECT_EQ(world.history->m_observers.GetCount(), 0u);
}

TEST(KnockFrame, ClosingDuringAnEvaluationEndsTheRunAndLeavesNothingBehind)
{
    KnockWorld world(40);
    auto* frame = new KnockFrame(nullptr, KnockFrame::TITLE, world.history.get(), &world.rig.tune->mgr,
                                 &world.rig.desc);
    frame->Show();
    ASSERT_TRUE(frame->evaluate());
    frame->Destroy();
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(world.history->getLogFilters().empty());
    EXPECT_EQ(world.history->m_observers.GetCount(), 0u);
    // Events the run posted before it ended find no window.
    runEventLoopUntil([] { return false; }, 200);
}

TEST(KnockFrame, AKnockTableTheDescriptionLacksIsShownAsTheReason)
{
    KnockWorld world;
    world.rig.desc.zSTSymbol = "nothere";
    auto* frame = new KnockFrame(nullptr, KnockFrame::TITLE, world.history.get(), &world.rig.tune->mgr,
                                 &world.rig.desc);
    EXPECT_FALSE(frame->tuner().isValid());
    EXPECT_EQ(frame->m_layerSelector, nullptr);
    EXPECT_NE(frame->tuner().lastError().find("table"), wxString::npos);
    frame->Destroy();
    wxTheApp->ProcessIdle();
}
