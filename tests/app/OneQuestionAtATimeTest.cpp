// The program's own boxes and questions take turns in the started window: two raised at once are shown one
// after the other, never stacked, and the keys typed go to the one on screen. The boxes are the real ones
// (the program's message box and the changed-configuration question); each key goes where the keyboard
// focus is.
#include "app/DeviceEventServices.h"
#include "canvas/bcMessageDialog.h"
#include "comm/device/DeviceControllerEvents.h"
#include "common/ui/ModalQueue.h"
#include "data/STDataMgr.h"
#include "dialogs/core/DifferentConfigDialog.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/dialogs_core/DialogTestSupport.h"

#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <algorithm>
#include <functional>

#include <vector>

using mainframetest::MainFrameStart;

namespace one_question_tests {

/// The modal dialogs on screen now.
std::vector<wxDialog*> shownModals()
{
    std::vector<wxDialog*> shown;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog->IsModal() && dialog->IsShown())
            shown.push_back(dialog);
    return shown;
}

bool holdsFocus(wxDialog* dialog)
{
    wxWindow* focus = wxWindow::FindFocus();
    return focus && (focus == dialog || dialog->IsDescendant(focus));
}

/// Types `code` as the keyboard does: to the window that holds the keyboard focus, first as the key
/// hook its window sees before anything else (Escape ends a dialog there), then down and up.
void typeKey(int code)
{
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus)
        return;
    for (wxEventType type : {wxEVT_CHAR_HOOK, wxEVT_KEY_DOWN, wxEVT_KEY_UP})
    {
        wxKeyEvent key(type);
        key.m_keyCode = code;
        key.SetEventObject(focus);
        const bool handled = focus->GetEventHandler()->ProcessEvent(key);
        if (type == wxEVT_CHAR_HOOK && handled)
            return;
    }
}

/// Looks at the screen every few milliseconds from inside whichever modal loop runs, as a user would:
/// it keeps the most boxes seen at once and what came up in which order, and types each box its own key
/// once that box holds the keyboard. Past its bound it closes what is open, so that a box that never
/// comes or never answers fails the test instead of hanging it.
class Watcher : public wxTimer
{
public:
    Watcher(int questionKey, int boxKey) : m_questionKey(questionKey), m_boxKey(boxKey) { Start(20); }

    void Notify() override
    {
        const std::vector<wxDialog*> shown = shownModals();
        mostAtOnce = std::max(mostAtOnce, shown.size());
        // Stacked boxes are the fault itself: no key is typed into them, and they go at once.
        const bool late = m_clock.Time() > 60000;
        timedOut = timedOut || (late && !shown.empty());
        if (late || shown.size() > 1)
        {
            for (wxDialog* dialog : shown)
                dialog->EndModal(wxID_CANCEL);
            return;
        }
        if (shown.size() != 1)
            return;
        wxDialog* dialog = shown.front();
        const bool isQuestion = dynamic_cast<DifferentConfigDialog*>(dialog) != nullptr;
        if (!isQuestion && !dynamic_cast<bcMessageDialog*>(dialog))
            return;
        if (m_seen.empty() || m_seen.back() != dialog)
        {
            m_seen.emplace_back(dialog);
            order.push_back(isQuestion);
        }
        // One key a box (the one typed to may still be closing), once the keyboard is in it.
        if ((m_typedTo && m_typedTo.get() == dialog) || !holdsFocus(dialog) || (mayAnswer && !mayAnswer()))
            return;
        m_typedTo = dialog;
        ++answered;
        typeKey(isQuestion ? m_questionKey : m_boxKey);
    }

    size_t mostAtOnce = 0;
    int answered = 0;
    bool timedOut = false;
    /// Holds the keys back until the case has raised what it raises inside the first box.
    std::function<bool()> mayAnswer;
    /// What came up, in order: true for the question, false for the box.
    std::vector<bool> order;

private:
    int m_questionKey, m_boxKey;
    wxStopWatch m_clock;
    std::vector<wxWeakRef<wxDialog>> m_seen;
    wxWeakRef<wxDialog> m_typedTo;
};

class QuestionsFrame : public MainFrameStart
{
protected:
    QuestionsFrame() : m_services(makeServices()) { m_previousBox = MyApp::SetMessageBox(nullptr); }
    ~QuestionsFrame() override { MyApp::SetMessageBox(m_previousBox); }

    static DeviceEventServices makeServices()
    {
        DeviceEventServices services; // the real questions, but no desktop notices
        services.notify = [](const wxString&, const wxString&, bool, int) {};
        return services;
    }

    /// The window with a description whose page 1 holds "reqFuel", edited so that it differs from the
    /// ECU's copy: a reconnection then asks about it.
    MainFrame* startEdited()
    {
        MainFrame* frame = start();
        if (!frame)
            return nullptr;
        MTConfigData* description = MTConfigHelper::getMTConfigData();
        K7iniParser parser(description, nullptr);
        parser.parse(dialogFixture(), true);
        description->getVEZADescriptor().addPage(1, "0xE1", "0xD1", "VEZA_GET_TABLEDATA", 0);
        frame->RebuildGUI();
        STDataMgrBase* st = frame->GetController()->getSTDataMgr();
        const Symbol& reqFuel = *description->getSymbol("reqFuel");
        st->setModelData(reqFuel, 0, 0, 7.5);
        EXPECT_NE(st->getDataFromDeviceModel(reqFuel, 0, 0), 7.5);
        return frame;
    }

    static void reconnect(MainFrame* frame)
    {
        QuorDeviceControllerEvent event(QDC_EVENT_DEVICE_RECONNECTED);
        event.SetEventType(wxEVT_QUOR_DEVICE_CONTROLLER);
        DeviceInfo info;
        info.setDevice(ECUInfo::DEVICE_K7);
        event.setDeviceInfo(info);
        static_cast<wxEvtHandler*>(frame)->ProcessEvent(event);
    }

    /// The box the program raises for a firmware whose description is missing.
    static void missingDescription(const wxString& version)
    {
        FirmwareInfo info;
        info.setDevice(ECUInfo::DEVICE_K7);
        info.setFirmwareVersion(version);
        EXPECT_FALSE(MTConfigHelper::parseMTConfigData(info, nullptr, true));
    }

    bool kept() const
    {
        for (const wxString& line : presenter.lines)
            if (line.Contains("the changes were kept"))
                return true;
        return false;
    }

private:
    DeviceEventServices::Scope m_services;
    MyApp::MessageBoxFn m_previousBox;
};

TEST_F(QuestionsFrame, TwoQuestionsRaisedAtOnceComeOneAfterTheOtherAndTheKeysAnswerTheShownOne)
{
    MainFrame* frame = startEdited();
    ASSERT_NE(frame, nullptr);
    frame->Raise();
    ASSERT_TRUE(runEventLoopUntil([&] { return frame->IsShownOnScreen(); }, 20000));
    STDataMgrBase* st = frame->GetController()->getSTDataMgr();
    const Symbol& reqFuel = *MTConfigHelper::getMTConfigData()->getSymbol("reqFuel");

    // The box takes Return, the question Escape (which keeps the edit, to be written later). A Return
    // meant for the box that reached the question would write the edit instead.
    enum Raise
    {
        AT_ONCE,
        QUESTION_DURING_BOX, ///< the reconnection comes while the box is open (a failed download's box)
        BOX_DURING_QUESTION, ///< the box is raised while the question is open
    };
    struct Case
    {
        const char* what;
        Raise raise;
        int firstShown; ///< 1 the question, 0 the box, -1 either
    };
    const Case cases[] = {
        {"both at once", AT_ONCE, -1},
        {"the question while the box is open", QUESTION_DURING_BOX, 0},
        {"the box while the question is open", BOX_DURING_QUESTION, 1},
    };
    int version = 90;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        presenter.lines.clear();
        // Each box names another firmware: the window tells each missing description once.
        const wxString firmware = wxString::Format("1.7.%d", version++);
        Watcher watcher(WXK_ESCAPE, WXK_RETURN);
        bool raisedInside = false;
        if (c.raise != AT_ONCE)
            watcher.mayAnswer = [&raisedInside] { return raisedInside; };
        switch (c.raise)
        {
        case AT_ONCE:
            missingDescription(firmware);
            reconnect(frame);
            break;
        case QUESTION_DURING_BOX:
            mainframetest::whenModal<bcMessageDialog>([&](bcMessageDialog&) {
                reconnect(frame);
                raisedInside = true;
            });
            missingDescription(firmware);
            break;
        case BOX_DURING_QUESTION:
            mainframetest::whenModal<DifferentConfigDialog>([&](DifferentConfigDialog&) {
                missingDescription(firmware);
                raisedInside = true;
            });
            reconnect(frame);
            break;
        }
        ASSERT_TRUE(runEventLoopUntil([&] { return watcher.answered == 2 && shownModals().empty(); }, 90000))
            << "answered " << watcher.answered << " of 2";
        EXPECT_TRUE(c.raise == AT_ONCE || raisedInside);
        EXPECT_FALSE(watcher.timedOut) << "a box did not take its key";
        EXPECT_EQ(watcher.mostAtOnce, 1u) << "two boxes were on screen at once";
        ASSERT_EQ(watcher.order.size(), 2u);
        EXPECT_NE(watcher.order[0], watcher.order[1]);
        if (c.firstShown >= 0)
        {
            EXPECT_EQ(watcher.order[0], c.firstShown == 1);
        }
        EXPECT_TRUE(kept()) << "the question was answered by a key meant for the box";
        EXPECT_DOUBLE_EQ(st->getDataFromViewerModel(reqFuel, 0, 0), 7.5);
        EXPECT_EQ(st->m_writingQueue.count("reqFuel"), 1u);
        EXPECT_EQ(ModalQueue::Waiting(), 0u);
    }
}

} // namespace one_question_tests
