// A text box that shows the key combination being pressed ("Ctrl+A", "NumPad 7") instead of typed
// characters, in the text the hot-key lookup builds (wxKeyBind).
#pragma once

#include "common/Observable.h"
#include "controls/ControlColorContentValidator.h"

#include <wx/textctrl.h>

class wxTextCtrlHotKey : public wxTextCtrl, public ControlColorContentValidator, public Observable
{
public:
    /// Observers hear this after a release that completed a combination.
    static constexpr int NOTIFY_COMPLETE = 1;
    /// Observers hear this after a release of modifiers alone; the box is emptied first.
    static constexpr int NOTIFY_INCOMPLETE = 2;

    wxTextCtrlHotKey(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = 0, const wxValidator& validator = wxDefaultValidator,
                     const wxString& name = wxTextCtrlNameStr);
    ~wxTextCtrlHotKey() override;

    bool IsCompleteKey() const { return m_completeKey; }

private:
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);

    bool m_completeKey = false;

    wxDECLARE_EVENT_TABLE();
};
