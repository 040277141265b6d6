#include "controls/ColorSetupPanel.h"

#include "drawing/DrawHelper.h"

#include <wx/bmpbuttn.h>
#include <wx/colordlg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace {
bool dialogChooser(wxWindow* parent, const wxColour& current, wxColour& chosen)
{
    wxColourData data;
    data.SetColour(current);
    wxColourDialog dialog(parent, &data);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    chosen = dialog.GetColourData().GetColour();
    return true;
}

ColorSetupPanel::Chooser& chooserInUse()
{
    static ColorSetupPanel::Chooser chooser = dialogChooser;
    return chooser;
}
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(ColorSetupPanel, wxPanelWithCtrlExBase);

wxBEGIN_EVENT_TABLE(ColorSetupPanel, wxPanel)
    EVT_BUTTON(0, ColorSetupPanel::OnButton)
wxEND_EVENT_TABLE()

ColorSetupPanel::ColorSetupPanel(wxWindow* parent, const wxColour& colour, int flags)
    : wxPanelWithCtrlExBase(parent, wxID_ANY), m_colorFlags(flags)
{
    build(colour.IsOk() ? colourText(colour) : wxString());
}

ColorSetupPanel::ColorSetupPanel(wxWindow* parent, const wxString& text, int flags)
    : wxPanelWithCtrlExBase(parent, wxID_ANY), m_colorFlags(flags)
{
    build(text);
}

void ColorSetupPanel::build(const wxString& initial)
{
    m_colorText = new wxTextCtrl(this, wxID_ANY, initial);
    CreateValidator(m_colorText, initial, "NULL", false);

    auto* button = new wxBitmapButton(this, 0, DrawHelper::GetBitmap("colorize16c.png"), wxDefaultPosition,
                                      wxDefaultSize, wxBU_AUTODRAW);
    button->SetToolTip("Open color dialog");

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_colorText, 1, wxALL | wxALIGN_CENTER_VERTICAL, 1);
    sizer->Add(button, 0, wxALL | wxALIGN_CENTER_VERTICAL, 1);
    SetSizer(sizer);
    sizer->SetSizeHints(this);

    m_colorText->Bind(wxEVT_TEXT, &ColorSetupPanel::OnUpdated, this);
    m_colorText->Bind(wxEVT_SET_FOCUS, &ColorSetupPanel::OnSetFocus, this);
    m_colorText->Bind(wxEVT_KILL_FOCUS, &ColorSetupPanel::OnKillFocus, this);
}

void ColorSetupPanel::SetChooser(Chooser chooser)
{
    chooserInUse() = chooser ? std::move(chooser) : Chooser(dialogChooser);
}

wxString ColorSetupPanel::colourText(const wxColour& colour) const
{
    return DrawHelper::GetColorAsString(colour, m_colorFlags);
}

void ColorSetupPanel::SetColor(const wxColour& colour)
{
    m_colorText->SetValue(colourText(colour));
}

void ColorSetupPanel::SetColor(const wxString& text)
{
    m_colorText->SetValue(text);
}

wxColour ColorSetupPanel::GetColor() const
{
    return DrawHelper::ParseExtColorStr(m_colorText->GetValue());
}

wxString ColorSetupPanel::GetColorStr() const
{
    return m_colorText->GetValue();
}

void ColorSetupPanel::SetValue(const wxVariant& value)
{
    wxColour colour;
    if (value.GetType() == "wxColour")
        colour << value;
    SetColor(colour);
}

wxVariant ColorSetupPanel::GetValue()
{
    wxVariant value;
    value << GetColor();
    return value;
}

void ColorSetupPanel::OnButton(wxCommandEvent&)
{
    Choose();
}

bool ColorSetupPanel::Choose()
{
    const wxColour current = GetColor();
    wxColour chosen;
    const Chooser& chooser = m_chooser ? m_chooser : chooserInUse();
    if (!chooser(this, current, chosen) || !chosen.IsOk())
        return false;
    // The dialog knows no alpha: the field keeps the transparency it had (opaque when it held no colour).
    DrawHelper::SetColorA(chosen, current.IsOk() ? current.Alpha() : wxALPHA_OPAQUE);
    SetColor(chosen);
    return true;
}

void ColorSetupPanel::OnUpdated(wxCommandEvent& event)
{
    event.Skip();
    DoOnUpdated(true);
}

void ColorSetupPanel::OnSetFocus(wxFocusEvent& event)
{
    event.Skip();
    DoSetFocus();
}

void ColorSetupPanel::OnKillFocus(wxFocusEvent& event)
{
    event.Skip();
    DoKillFocus();
}
