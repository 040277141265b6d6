#include "controls/ConfirmationDialog.h"

#include "common/ui/HelpUtil.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxBEGIN_EVENT_TABLE(ConfirmationDialog, wxDialog)
    EVT_BUTTON(wxID_OK, ConfirmationDialog::onButtonPressed)
    EVT_BUTTON(wxID_CANCEL, ConfirmationDialog::onButtonPressed)
    EVT_BUTTON(wxID_YES, ConfirmationDialog::onButtonPressed)
    EVT_BUTTON(wxID_NO, ConfirmationDialog::onButtonPressed)
    EVT_BUTTON(wxID_HELP, ConfirmationDialog::onButtonPressed)
    EVT_CHAR_HOOK(ConfirmationDialog::onKeyEvent)
wxEND_EVENT_TABLE()

ConfirmationDialog::ConfirmationDialog(wxWindow* parent, const wxString& message, const wxString& caption,
                                       const wxPoint& position, const wxSize& size, int buttonFlags,
                                       int dialogFlags, const wxString& checkBoxLabel)
    : wxDialog(parent, wxID_ANY, caption, position, size), m_dialogFlags(dialogFlags),
      m_buttonFlags(buttonFlags)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, message), 0, wxEXPAND | wxALL, 10);
    if (m_dialogFlags & WITH_CHECKBOX)
    {
        m_checkBox = new wxCheckBox(this, wxID_ANY, checkBoxLabel);
        sizer->Add(m_checkBox, 0, wxEXPAND | wxALL, 10);
    }
    if (wxSizer* buttons = CreateStdDialogButtonSizer(m_buttonFlags))
        sizer->Add(buttons, 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(sizer);
    SetMinSize(GetSize());
}

bool ConfirmationDialog::getCheckBoxState(bool& ticked) const
{
    ticked = m_checkBox && m_checkBox->GetValue();
    return m_checkBox != nullptr;
}

void ConfirmationDialog::onButtonPressed(wxCommandEvent& event)
{
    EndModal(event.GetId());
}

void ConfirmationDialog::onKeyEvent(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_F1 && !m_helpPage.empty())
    {
        HelpUtil::showHelp(m_helpPage);
        return;
    }
    event.Skip();
}
