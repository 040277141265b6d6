// The drive control dialog: one status panel per drive id of the link settings, the choice of a drive,
// run, stop, direction and status commands and a frequency slider, all carried by the device
// controller's Modbus link.
#pragma once

#include "config/CommunicationConfig.h"
#include "modbus/ModbusPlcVfd.h"

#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <deque>
#include <map>

class GeneralEvent;
class QuorDeviceController;
class wxButton;
class wxChoice;
class wxComboBox;
class wxScrollEvent;
class wxSlider;
class wxStaticBox;
class wxStaticText;

class ModbusPlcStatusPanel : public wxPanel
{
public:
    explicit ModbusPlcStatusPanel(wxWindow* parent);
    void setPlcStatus(const PlcStatus& status);
    /// Drive `id` as nothing known of it: OFFLINE, and "---" for every value.
    void setUnknown(int id);

    wxString title() const;
    /// The value labels in their order: status, running status, direction, frequency command, output
    /// frequency, current and voltage.
    wxStaticText* value(int index) const { return m_values[index]; }

private:
    void createGUI();
    /// Grows the dialog so that no longer value is cut off.
    void fitValues();

    wxStaticBox* m_box = nullptr;
    wxStaticText* m_values[7] = {};
};

class ModbusPlcDialog : public wxDialog
{
public:
    enum
    {
        ID_RUN = 9999,
        ID_STOP = 10000,
        ID_FWD = 10001,
        ID_REV = 10002,
        ID_STATUS = 10003,
        ID_FREQUENCY = 10004
    };

    /// The window as its menu names it, and its slider as a refusal names it.
    static constexpr const char* CommandName = "Dev > ModbusPlcDialog";
    static constexpr const char* FrequencyName = "Frequency";
    /// How often the link is looked at while commands are on their way.
    static constexpr int WatchPeriodMs = 250;

    ModbusPlcDialog(wxWindow* parent, QuorDeviceController* controller);
    ~ModbusPlcDialog() override;

    void sendRunCmd(int id);
    void sendStopCmd(int id);
    void sendFwdCmd(int id);
    void sendRevCmd(int id);
    void sendStatusCmd(int id);
    void sendFrequencyCmd(int id, int frequency);
    void enableButtons();
    void disableButtons();

    /// The panel that shows `id` (the one made last when an id is listed twice), null when none does.
    ModbusPlcStatusPanel* panelOf(int id) const;
    size_t panelCount() const { return m_panelCount; }
    wxComboBox* idList() const { return m_idCombo; }
    wxSlider* slider() const { return m_slider; }

private:
    void createGUI();
    void createModbusPlcCommands(wxSizer* column);
    /// The chosen drive id; false when none is chosen, told in a box named by `button` (once a drag for
    /// the slider).
    bool takeId(int& id, const wxString& button);
    /// Hands `request` for drive `id` to the controller; one it refuses is told in a box named by `button`,
    /// one it takes waits for its answer.
    void send(ModbusRequestPtr request, int id, const wxString& button);
    /// One box and one line of the log tab; a slider's are told once until a drive answers again.
    void tell(const wxString& button, const wxString& caption, const wxString& text);
    /// The command on its way at `at` of those sent (the oldest by default) ended as `how` says ("%d" stands
    /// for its drive): told, and the controls take clicks.
    void endUnanswered(const wxString& how, size_t at = 0);
    /// Where the command the report `event` names stands among those sent; false when it is none of this
    /// window's.
    bool findOwn(const GeneralEvent& event, size_t& at) const;
    /// While commands are on their way or a panel shows a drive's answer: a link switched off or lost
    /// ends the commands, told, and the panels show the drives as not known.
    void onWatch(wxTimerEvent& event);
    /// Looks at the link from now on, if it does not already.
    void watch();
    void onPlcCommandbutton(wxCommandEvent& event);
    void onFrequencySlider(wxScrollEvent& event);
    /// Takes the link's report of one of this window's own commands; any other (the link's own polls', the
    /// console's) goes on to the link's other listeners untouched.
    void onGeneralEvent(GeneralEvent& event);
    void handleReadHoldinRegistersReponse(ModbusResponse* response);
    void handleWriteSingleRegistersReponse(ModbusResponse* response);

    QuorDeviceController* m_controller;
    // Goes null when the controller goes first: the subscription then went with it.
    wxWeakRef<wxEvtHandler> m_subscription;
    CommunicationConfig m_config;
    std::map<int, ModbusPlcStatusPanel*> m_statusPanels;
    size_t m_panelCount = 0;
    wxComboBox* m_idCombo = nullptr;
    wxButton* m_buttons[5] = {};
    wxSlider* m_slider = nullptr;
    /// A command on its way to a drive: what it was given with, which drive, its request's requestId(),
    /// which the link's report of it carries, and the device link's Modbus run it was handed to.
    struct Sent
    {
        wxString button;
        int id = 0;
        int request = 0;
        unsigned run = 0;
    };
    /// In the order sent.
    std::deque<Sent> m_sent;
    wxTimer m_watch;
    /// A slider's refusal or lost answer was told, and no drive has answered since.
    bool m_frequencyTold = false;
    /// A panel shows what a drive answered over the link as it runs now.
    bool m_statusShown = false;
    /// The device link's Modbus run whose answer a panel shows.
    unsigned m_statusRun = 0;
};
