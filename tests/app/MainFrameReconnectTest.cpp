// The question the main window puts when the ECU comes back with a configuration other than the one
// being edited: its answer, given through the window's own question hook, decides whether the edits of
// an open dialog are kept (Cancel keeps them queued, nothing read over them) or dropped.
#include "app/DeviceEventServices.h"
#include "comm/device/DeviceControllerEvents.h"
#include "data/STDataMgr.h"
#include "dialogs/UserDialogFrame.h"
#include "dialogs/UserDialogManager.h"
#include "dialogs/core/STViewerTextCtrl.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/dialogs_core/DialogTestSupport.h"

#include <wx/menu.h>

using mainframetest::MainFrameStart;

namespace {

STViewerTextCtrl* reconnectFieldOf(wxWindow* window, const wxString& symbol)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (auto* field = dynamic_cast<STViewerTextCtrl*>(child))
            if (field->getSymbol().getName() == symbol)
                return field;
        if (STViewerTextCtrl* found = reconnectFieldOf(child, symbol))
            return found;
    }
    return nullptr;
}

class ReconnectFrame : public MainFrameStart
{
protected:
    ReconnectFrame() : m_services(makeServices()) {}

    DeviceEventServices makeServices()
    {
        DeviceEventServices services;
        services.differentConfig = [this](wxWindow*, const ConfigChanges&) {
            ++asked;
            return answer;
        };
        services.notify = [](const wxString&, const wxString&, bool, int) {};
        return services;
    }

    /// The controller's event, handed to the window as the event dispatcher hands it.
    void reconnect(MainFrame* frame)
    {
        QuorDeviceControllerEvent event(QDC_EVENT_DEVICE_RECONNECTED);
        event.SetEventType(wxEVT_QUOR_DEVICE_CONTROLLER);
        DeviceInfo info;
        info.setDevice(ECUInfo::DEVICE_K7);
        event.setDeviceInfo(info);
        const int before = asked;
        static_cast<wxEvtHandler*>(frame)->ProcessEvent(event);
        // The question is put once the event has been handled.
        EXPECT_TRUE(runEventLoopUntil([&] { return asked > before; }, 20000));
    }

    DifferentConfigAnswer answer = DifferentConfigAnswer::Closed;
    int asked = 0;

private:
    DeviceEventServices::Scope m_services;
};

} // namespace

TEST_F(ReconnectFrame, CancelKeepsTheDialogsEditsQueuedAndDropTakesTheEcusValues)
{
    MainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    ASSERT_NE(description, nullptr);
    K7iniParser parser(description, nullptr);
    parser.parse(dialogFixture(), true);
    // "reqFuel" lives at byte 0 of page 1.
    description->getVEZADescriptor().addPage(1, "0xE1", "0xD1", "VEZA_GET_TABLEDATA", 0);
    frame->RebuildGUI();

    UserDialogManager* dialogs = frame->GetUserDialogManager();
    ASSERT_NE(dialogs, nullptr);
    const int fuel = dialogs->menuIdOf("fuel");
    ASSERT_NE(fuel, 0);
    wxCommandEvent chosen(wxEVT_MENU, fuel);
    chosen.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(chosen);
    UserDialogFrame* open = dialogs->getOpenFrame(fuel);
    ASSERT_NE(open, nullptr);
    STViewerTextCtrl* field = reconnectFieldOf(open, "reqFuel");
    ASSERT_NE(field, nullptr);

    // An edit the ECU does not hold: typed, then the field left.
    field->ChangeValue("7.5");
    wxFocusEvent leave(wxEVT_KILL_FOCUS, field->GetId());
    leave.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(leave);
    STDataMgrBase* st = frame->GetController()->getSTDataMgr();
    ASSERT_NE(st, nullptr);
    const Symbol& reqFuel = *description->getSymbol("reqFuel");
    ASSERT_DOUBLE_EQ(st->getDataFromViewerModel(reqFuel, 0, 0), 7.5);
    const double ecuValue = st->getDataFromDeviceModel(reqFuel, 0, 0);
    ASSERT_NE(ecuValue, 7.5);

    // Cancel: nothing is dropped or read over the edit; it stays queued to be written, and the user is
    // told.
    answer = DifferentConfigAnswer::Closed;
    reconnect(frame);
    EXPECT_DOUBLE_EQ(st->getDataFromViewerModel(reqFuel, 0, 0), 7.5);
    EXPECT_EQ(st->m_writingQueue.count("reqFuel"), 1u);
    EXPECT_EQ(field->GetValue(), "7.5");
    EXPECT_EQ(field->GetForegroundColour(), wxColour(255, 0, 0));
    bool told = false;
    for (const wxString& line : presenter.lines)
        told = told || line.Contains("the changes were kept");
    EXPECT_TRUE(told);

    // Drop: the ECU's value comes into the dialog and nothing is left to write.
    answer = DifferentConfigAnswer::TakeEcuConfig;
    reconnect(frame);
    EXPECT_DOUBLE_EQ(st->getDataFromViewerModel(reqFuel, 0, 0), ecuValue);
    EXPECT_EQ(st->m_writingQueue.count("reqFuel"), 0u);
    EXPECT_NE(field->GetValue(), "7.5");
    EXPECT_NE(field->GetForegroundColour(), wxColour(255, 0, 0));

    // With the edited and the ECU's configuration alike, nothing is asked.
    const int before = asked;
    QuorDeviceControllerEvent again(QDC_EVENT_DEVICE_RECONNECTED);
    again.SetEventType(wxEVT_QUOR_DEVICE_CONTROLLER);
    static_cast<wxEvtHandler*>(frame)->ProcessEvent(again);
    // The window handles the event after the current one; a call queued behind it marks its end.
    bool handled = false;
    frame->CallAfter([&handled] { handled = true; });
    ASSERT_TRUE(runEventLoopUntil([&] { return handled; }, 20000));
    EXPECT_EQ(asked, before);
}
