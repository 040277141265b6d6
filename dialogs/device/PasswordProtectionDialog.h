// The ECU communication lock: arms or disarms the lock value "pw_comm_lock0" of the connected ECU, only
// when "password.txt" holds an accepted password for its serial number (so nobody locks an ECU whose
// password the program cannot answer). "Ok" writes and burns the new value when the user changed it.
#pragma once

#include <wx/dialog.h>

class STDataMgrBase;
class SymbolMgr;
class wxCheckBox;
class wxStaticText;

class PasswordProtectionDialog : public wxDialog
{
public:
    enum
    {
        ID_OK = 4,
        ID_CANCEL = 16
    };

    /// Neither pointer is owned; `serialNumber` is formatted by the caller ("%06d").
    PasswordProtectionDialog(wxWindow* parent, STDataMgrBase* configData, SymbolMgr* symbols,
                             const wxString& serialNumber);

    void buildGUI();
    void refreshGUI();
    void OnButton(wxCommandEvent& event);

    wxCheckBox* checkBox() const { return m_check; }
    wxStaticText* messageLabel() const { return m_message; }

private:
    /// Writes and burns the lock value when the box is usable and its state differs from the one shown at
    /// opening; a value the box cannot show (neither 0 nor the lock-on value) is kept unless changed.
    void applyLock();

    STDataMgrBase* m_configData;
    SymbolMgr* m_symbols;
    wxString m_symbolName = "pw_comm_lock0";
    wxString m_serialNumber;
    wxCheckBox* m_check = nullptr;
    wxStaticText* m_message = nullptr;
    bool m_shownTicked = false;
};
