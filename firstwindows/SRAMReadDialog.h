// "SRAM reader", a developer tool: reads 16 bytes of the ECU's RAM at a typed address, or at a variable
// picked by name, every 200 ms and appends each answer as one hex line.
#pragma once

#include "common/Observable.h"
#include "data/QuorCommand.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <memory>

class GeneralEvent;
class QuorDeviceController;
class SymbolMgr;
class wxComboBox;
class wxProgressDialog;
class wxStaticText;
class wxTextCtrl;

class SRAMReadDialog : public wxDialog, public ObserverBase
{
public:
    static constexpr int ID_TIMER = 9999;
    static constexpr int ID_SYMBOL_COMBO = 10000;
    static constexpr int ID_READ = 10001;
    static constexpr int ID_STOP = 10002;
    static constexpr int READ_PERIOD_MS = 200;
    /// The reads' command as the menu names it.
    static constexpr const char* ReadName = "Dev > Read data from SRAM";

    /// `device` asks the ECU (may be null: nothing is read); `firmwareVersion` names the firmware's source
    /// folder below `sourceRoot` (the program folder's "teszt" when empty).
    SRAMReadDialog(wxWindow* parent, QuorDeviceController* device, const wxString& firmwareVersion,
                   const wxString& sourceRoot = wxEmptyString);
    ~SRAMReadDialog() override;

    void notify(int current, int total) override;

    /// The line counter shared by every SRAM reader of the process.
    static int GetCounter();
    static void SetCounter(int value);

    wxComboBox* GetSymbolCombo() const { return m_symbolCombo; }
    wxTextCtrl* GetAddressCtrl() const { return m_addressCtrl; }
    wxTextCtrl* GetOutput() const { return m_output; }
    const wxTimer& GetTimer() const { return m_timer; }
    int GetAddress() const { return m_address; }

    void OnTimer(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnGeneralEvent(GeneralEvent& event);
    void OnSymbolCombo(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);

private:
    void getSymbols(const wxString& firmwareVersion, const wxString& sourceRoot);
    void createGUI();
    /// Shows `text` under the address and gives the field the keyboard; an empty text hides the line.
    void noteAtTheAddress(const wxString& text);
    /// Whether requests can reach the ECU now.
    bool linkUp() const;
    /// Why Read cannot start reading now (the link switched off, looking for its ECU, on the menu-mode link,
    /// which has no SRAM read), ending in a full stop; empty while it can, or with no device at all.
    wxString whyNotGiven() const;
    /// Why the reads given by Read cannot go on (the link gone, another ECU on it); empty while they can.
    wxString whyNotGoingOn() const;

    QuorDeviceController* m_deviceController;
    wxTimer m_timer;
    wxComboBox* m_symbolCombo = nullptr;
    wxTextCtrl* m_addressCtrl = nullptr;
    wxStaticText* m_addressNote = nullptr;
    wxTextCtrl* m_output = nullptr;
    wxProgressDialog* m_progress = nullptr;
    int m_address = 0;
    /// The ECU the reads are given for, taken as Read is pressed, and the answers taken since.
    OperationUnit m_unit{wxString(), wxString()};
    int m_answers = 0;
    std::unique_ptr<SymbolMgr> m_symbolMgr;

    wxDECLARE_EVENT_TABLE();
};
