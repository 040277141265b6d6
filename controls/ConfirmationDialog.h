// A small modal question: a message, the standard buttons chosen by flags, an optional check box for an
// answer the caller keeps (such as "do not ask again") and an optional help topic that F1 opens.
#pragma once

#include <wx/dialog.h>

class wxCheckBox;

class ConfirmationDialog : public wxDialog
{
public:
    /// Dialog flag: show the check box under the message.
    static constexpr int WITH_CHECKBOX = 2;

    ConfirmationDialog(wxWindow* parent, const wxString& message, const wxString& caption,
                       const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                       int buttonFlags = wxYES_NO, int dialogFlags = 0,
                       const wxString& checkBoxLabel = wxString());

    /// With a check box: its state into `ticked`, true. Without one: `ticked` false, false.
    bool getCheckBoxState(bool& ticked) const;
    void setHelpPage(const wxString& page) { m_helpPage = page; }

private:
    void onButtonPressed(wxCommandEvent& event);
    void onKeyEvent(wxKeyEvent& event);

    int m_dialogFlags;
    int m_buttonFlags;
    wxCheckBox* m_checkBox = nullptr;
    wxString m_helpPage;

    wxDECLARE_EVENT_TABLE();
};
