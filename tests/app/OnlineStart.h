// The main window started on the simulated ECU over a pty, as `make run PORT=...` starts it, with the
// device prompts answered as an unattended user answers them: the ECU's name given, every choice
// cancelled, the notices dropped.
#pragma once

#include "app/DeviceEventServices.h"
#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/SimK7Ecu.h"

#include <wx/tglbtn.h>

#include <unistd.h>

#include <functional>
#include <set>

namespace mainframetest {

/// Keeps every value of one symbol the realtime data manager hands out, as a gauge on it shows them.
class LiveValues : public RTDataViewerBase
{
public:
    explicit LiveValues(const char* symbol) : m_symbol(symbol) {}
    void SetValue(double) override {}
    void refresh(DoubleHash* values) override
    {
        auto it = values->find(m_symbol);
        if (it != values->end())
            seen.insert(it->second);
    }
    void require() override { m_mgr->registerSymbol(m_symbol); }
    void unregisterSymbols() override {}
    void SetValueIdx(int) override {}
    std::set<double> seen;

private:
    const char* m_symbol;
};

/// Whether the live values of `symbol` that `rt` hands out move: five different ones within 30 s.
inline bool liveValuesMove(RTDataMgrFacade* rt, const char* symbol)
{
    LiveValues viewer(symbol);
    viewer.m_mgr = rt;
    rt->RegisterViewer(&viewer);
    const bool moving = runEventLoopUntil([&] { return viewer.seen.size() >= 5; }, 30000);
    rt->UnRegisterViewer(&viewer);
    return moving;
}

/// The page and the realtime channels of servePageZero's description.
inline const char* const PageZeroChannels = R"(
[VEZA]
burnCommand = "B"
veza_table = VEZA_TABLE_VE, 0, 32, "t0"
page = 0, "0xE0", "0xD0", VEZA_GET_TABLEDATA, VEZA_TABLE_VE
qd_2_ecu_id = 0, 0

[OutputChannels]
ochGetCommand = "A"
rpmVHR = scalar, U16, 0, "rpm", 1, 0, 0, 9000, 0
rpm = {rpmVHR}, "rpm", ""
)";

class OnlineStart : public MainFrameStart
{
protected:
    /// `ecuName` is what the user answers when the program asks the new ECU's name.
    explicit OnlineStart(const wxString& ecuName) : m_services(unattended(ecuName))
    {
        ecu.setBaudRate(57600);
    }
    ~OnlineStart() override
    {
        closeWindow();
        ecu.stop();
    }

    /// Starts the ECU's pty and the program on it at the ECU's rate (57600 baud unless the test sets
    /// another), `more` appended to the settings; the link's preferred rate is `preferredRate`, the ECU's
    /// when 0. Null (with a failure) when either fails.
    MainFrame* startOnline(const wxString& more = wxString(), int preferredRate = 0)
    {
        if (!ecu.startPty())
        {
            ADD_FAILURE() << "the simulated ECU has no pty";
            return nullptr;
        }
        const wxString port = temp.file("ecu");
        if (::symlink(ecu.slavePath().c_str(), port.c_str()) != 0)
        {
            ADD_FAILURE() << "no link to the pty";
            return nullptr;
        }
        return startWith(wxString::Format("comm_enabled=1\nport=%s\ntimeout=100\npreferredBaudrate=%d\n"
                                          "[communication/serial]\nbaudrate=%d\n",
                                          port, preferredRate > 0 ? preferredRate : ecu.baudRate(),
                                          ecu.baudRate()) +
                             more,
                         {});
    }

    /// Waits (60 s at most) until the program is online and `ready` holds of the configuration manager that
    /// read the ECU; whether it came to that.
    static bool untilOnline(MainFrame* frame, const std::function<bool(STDataMgrFacade&)>& ready)
    {
        QuorDeskController* controller = frame->GetController();
        return runEventLoopUntil(
            [&] {
                STDataMgrFacade* st = controller->getSTDataMgr();
                return controller->isK7Online() && st && ready(*st);
            },
            60000);
    }

    /// The configuration the program read from the ECU holds `value` at `offset` of page `page`.
    static std::function<bool(STDataMgrFacade&)> holding(int page, int offset, int value)
    {
        return [=](STDataMgrFacade& st) {
            return st.m_deviceModel && st.m_deviceModel->getRawData(page, offset) == value;
        };
    }

    /// Waits (60 s at most) until the program is online and the ECU's configuration it read holds `value`
    /// at `offset` of page `page`; whether it came to that.
    static bool untilOnlineWith(MainFrame* frame, int page, int offset, int value)
    {
        return untilOnline(frame, holding(page, offset, value));
    }

    /// Starts the program on the ECU (startOnline) and waits as untilOnline does; the window, or null (with
    /// a failure) when it did not start or did not come online so.
    MainFrame* startUntilOnline(const std::function<bool(STDataMgrFacade&)>& ready)
    {
        MainFrame* frame = startOnline();
        if (frame && !untilOnline(frame, ready))
        {
            ADD_FAILURE() << "the program did not come online on the simulated ECU within 60 s";
            return nullptr;
        }
        return frame;
    }

    /// Serves `page` (32 bytes) as the ECU's page 0, read with 0xE0, written with 0xD0 and burnt with 'B',
    /// and writes its description into the config folder: `constants` on page 0, the engine speed on "A".
    void servePageZero(const std::vector<unsigned char>& page, const char* constants)
    {
        ecu.addPage(0xE0, 0xD0, page);
        ecu.setBurnCommand('B');
        temp.write("config/quorDesk-k7-1.1.90.ini", std::string("[MegaTune]\nsignature = \"QK7 1.1.90\"\n\n"
                                                                "[Constants]\npage = 0\n") +
                                                        constants + PageZeroChannels);
    }

    /// Presses a toggle button as a click does.
    static void press(wxToggleButton* button)
    {
        button->SetValue(true);
        wxCommandEvent click(wxEVT_TOGGLEBUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    SimK7Ecu ecu;

private:
    static DeviceEventServices unattended(const wxString& ecuName)
    {
        DeviceEventServices s;
        s.askText = [ecuName](wxWindow*, const wxString&, const wxString&, wxString& answer) {
            answer = ecuName;
            return true;
        };
        s.chooseOne = [](wxWindow*, const wxString&, const wxString&, const wxArrayString&) { return -1; };
        s.differentConfig = [](wxWindow*, const ConfigChanges&) { return DifferentConfigAnswer::Closed; };
        s.notify = [](const wxString&, const wxString&, bool, int) {};
        return s;
    }

    DeviceEventServices::Scope m_services;
};

} // namespace mainframetest
