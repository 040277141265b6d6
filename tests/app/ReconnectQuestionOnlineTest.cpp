// The question of the changed configuration from the program's own start-up, online on the simulated ECU
// over a pty: an edit waits unsent while the cable is out; when the ECU is back the program asks, and the
// question may stay up while the cable is pulled again. "Write changes" answered then reaches no ECU: the
// edit stays what waits to be written (closing asks about it) and the next reconnection asks again. Closing
// with an edit unsent asks, and the box's Yes closes.
#include "app/DeviceEventServices.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/OnlineStart.h"

#include <unistd.h>

using namespace mainframetest;

namespace {

/// Page 0 of the ECU: a VE table.
const char* const ReconnectConstants = R"(veTable = array, U08, 0, [4x4], "%", 1, 0, 0, 255, 0
)";

class ReconnectQuestionOnline : public OnlineStart
{
protected:
    ReconnectQuestionOnline() : OnlineStart("reconnect_car")
    {
        servePageZero(std::vector<unsigned char>(32, 40), ReconnectConstants);
    }

    /// The cable plugged in again; the port the settings name follows the ECU's new line.
    bool plugAgain()
    {
        if (!ecu.plugCable())
            return false;
        const wxString port = temp.file("ecu");
        return ::unlink(port.c_str()) == 0 && ::symlink(ecu.slavePath().c_str(), port.c_str()) == 0;
    }
};

} // namespace

TEST_F(ReconnectQuestionOnline, AWriteAnsweredAfterTheLinkWentAgainKeepsTheEditUnsentAndAsksAgain)
{
    // The question's answers, in turn: the first pulls the cable while it is up, then says "Write changes";
    // the second says "Write changes" with the ECU there.
    int asked = 0;
    QuorDeskController* controller = nullptr;
    DeviceEventServices services = DeviceEventServices::get();
    services.differentConfig = [&](wxWindow*, const ConfigChanges&) {
        if (++asked == 1)
        {
            ecu.pullCable();
            EXPECT_TRUE(runEventLoopUntil([&] { return !controller->getSTDataMgr()->m_online; }, 60000))
                << "the pulled cable was not noticed while the question was up";
        }
        return DifferentConfigAnswer::WriteEdits;
    };
    DeviceEventServices::Scope scope(services);

    MainFrame* frame = startUntilOnline(holding(0, 5, 40));
    ASSERT_NE(frame, nullptr);
    controller = frame->GetController();
    STDataMgrFacade* st = controller->getSTDataMgr();
    // The description is read again on each connection: the symbol is looked up where it is used.
    auto veTable = [] { return MTConfigHelper::getMTConfigData()->getSymbolMgr().getSymbol("veTable"); };
    ASSERT_NE(veTable(), nullptr);

    // The cable is out; a cell edited meanwhile waits to be written.
    ecu.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return !st->m_online; }, 60000))
        << "the pulled cable was not noticed";
    st->setModelData(*veTable(), 1, 1, 77);
    ASSERT_EQ(st->m_writingQueue.count("veTable"), 1u);
    const int writesBefore = ecu.writesApplied();

    // Back: the program asks, and the link goes again while the question is up.
    ASSERT_TRUE(plugAgain());
    ASSERT_TRUE(runEventLoopUntil([&] { return asked == 1; }, 90000)) << "no question after the reconnection";
    // The answer's handling ends in the call queued behind it.
    bool handled = false;
    frame->CallAfter([&handled] { handled = true; });
    ASSERT_TRUE(runEventLoopUntil([&] { return handled; }, 20000));
    ASSERT_NE(veTable(), nullptr);
    EXPECT_DOUBLE_EQ(st->getDataFromViewerModel(*veTable(), 1, 1), 77) << "the edit was dropped";
    EXPECT_EQ(st->m_writingQueue.count("veTable"), 1u) << "the edit no longer waits to be written";
    EXPECT_FALSE(st->wasDataWritten(*veTable(), 1, 1)) << "the unsent edit is shown as the ECU's";
    bool told = false;
    for (const wxString& line : presenter.lines)
        told = told || line.Contains("they were kept and are not written yet");
    EXPECT_TRUE(told) << "the user was not told";

    // Plugged in again with the question answered: nothing was sent meanwhile, and the program asks again;
    // this time its answer writes the edit into the ECU's RAM, once.
    ASSERT_TRUE(plugAgain());
    EXPECT_TRUE(runEventLoopUntil([&] { return asked == 2; }, 90000)) << "the question was not put again";
    EXPECT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(0)[5] == 77; }, 60000))
        << "the second answer did not write the edit";
    EXPECT_EQ(ecu.writesApplied() - writesBefore, 1);
    EXPECT_EQ(ecu.pageFlash(0)[5], 40) << "a write burnt";
}

TEST_F(ReconnectQuestionOnline, ClosingWithAnEditUnsentAsksAndTheBoxsYesCloses)
{
    MainFrame* frame = startUntilOnline(holding(0, 5, 40));
    ASSERT_NE(frame, nullptr);
    STDataMgrFacade* st = frame->GetController()->getSTDataMgr();
    st->setModelData(*MTConfigHelper::getMTConfigData()->getSymbolMgr().getSymbol("veTable"), 1, 1, 77);
    ASSERT_EQ(st->m_writingQueue.count("veTable"), 1u);
    auto alive = [frame] { return wxTopLevelWindows.Find(frame) != nullptr; };

    // The program's box answers with the id of the button pressed: No keeps the window, Yes closes it.
    struct Case
    {
        int answer;
        bool stays;
    };
    for (const Case& c : {Case{wxNO, true}, Case{wxYES, false}})
    {
        SCOPED_TRACE(c.answer);
        boxes.texts.clear();
        boxes.answer(c.answer);
        frame->Close(false);
        ASSERT_EQ(boxes.texts.size(), 1u) << "closing with an unsent edit asked nothing";
        EXPECT_TRUE(boxes.texts[0].Contains("have not been written to the ECU"));
        if (c.stays)
            EXPECT_TRUE(alive());
        else
            EXPECT_TRUE(runEventLoopUntil([&] { return !alive(); }, 20000)) << "Yes did not close the window";
    }
}
