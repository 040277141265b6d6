#include "controls/ControlColorContentValidator.h"

#include "common/EditorEvents.h"

#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/window.h>

ControlColorContentValidator::ControlColorContentValidator(wxWindow* control, const wxString& value,
                                                           const wxString& nullText, bool postEvent)
{
    CreateValidator(control, value, nullText, postEvent);
}

void ControlColorContentValidator::CreateValidator(wxWindow* control, const wxString& value,
                                                   const wxString& nullText, bool postEvent)
{
    m_control = control;
    m_postEvent = postEvent;
    m_modified = false;
    m_forceModified = false;
    m_nullText = nullText;
    m_initValue = value;
    if (!control)
        return;
    m_fontNormal = control->GetFont();
    m_bgNormal = control->GetBackgroundColour();
    m_bgNull = wxColour(255, 255, 153);
    m_fontNull = control->GetFont();
    m_bgModified = wxColour(0, 193, 255);
    m_fontNull.SetStyle(wxFONTSTYLE_ITALIC);
    if (value == nullText || value.empty())
    {
        applyLook(m_bgNull, m_fontNull);
        CCCV_ChangeValue(nullText);
    }
    control->ClearBackground();
}

wxString ControlColorContentValidator::CCCV_GetValue() const
{
    if (auto* text = wxDynamicCast(m_control, wxTextCtrl))
        return text->GetValue();
    if (auto* combo = wxDynamicCast(m_control, wxComboBox))
        return combo->GetValue();
    if (auto* label = wxDynamicCast(m_control, wxStaticText))
        return label->GetLabel();
    return wxString();
}

void ControlColorContentValidator::CCCV_SetValue(const wxString& value)
{
    if (auto* text = wxDynamicCast(m_control, wxTextCtrl))
        text->SetValue(value);
    else if (auto* combo = wxDynamicCast(m_control, wxComboBox))
        combo->SetValue(value);
    else if (auto* label = wxDynamicCast(m_control, wxStaticText))
        label->SetLabel(value);
}

void ControlColorContentValidator::CCCV_ChangeValue(const wxString& value)
{
    if (auto* text = wxDynamicCast(m_control, wxTextCtrl))
        text->ChangeValue(value);
    else if (auto* combo = wxDynamicCast(m_control, wxComboBox))
        combo->ChangeValue(value); // GTK's combo box notifies on SetValue
    else if (auto* label = wxDynamicCast(m_control, wxStaticText))
        label->SetLabel(value);
}

void ControlColorContentValidator::applyLook(const wxColour& background, const wxFont& font)
{
    m_control->SetBackgroundColour(background);
    if (font.IsOk())
        m_control->SetFont(font);
}

void ControlColorContentValidator::SetStyleEx()
{
    if (!m_control)
        return;
    const bool null = looksNull(CCCV_GetValue());
    applyLook(m_modified ? m_bgModified : (null ? m_bgNull : m_bgNormal), null ? m_fontNull : m_fontNormal);
    m_control->Refresh(true);
}

void ControlColorContentValidator::ChangeValueEx(const wxString& value, bool markModified)
{
    if (markModified)
        m_modified = true;
    CCCV_ChangeValue(value.empty() ? m_nullText : value);
    SetStyleEx();
}

void ControlColorContentValidator::ResetChange(bool restyle)
{
    m_modified = false;
    if (restyle)
        SetStyleEx();
}

void ControlColorContentValidator::ChangeToNull()
{
    CCCV_SetValue(m_nullText);
    ResetChange(true);
}

bool ControlColorContentValidator::IsNull() const
{
    return CCCV_GetValue() == m_nullText;
}

void ControlColorContentValidator::DoOnUpdated(bool restyle)
{
    if (!m_control)
        return;
    m_modified = CCCV_GetValue() != m_initValue || m_forceModified;
    if (restyle)
        SetStyleEx();
    wxWindow* parent = m_control->GetParent();
    if (!parent)
        return;
    wxCommandEvent event(EditorValueChangedEvent, m_control->GetId());
    event.SetInt(1);
    event.SetExtraLong(m_modified ? 1 : 0);
    if (m_postEvent)
        parent->GetEventHandler()->AddPendingEvent(event);
    else
        parent->GetEventHandler()->ProcessEvent(event);
}

void ControlColorContentValidator::DoSetFocus()
{
    if (!m_control || !looksNull(CCCV_GetValue()))
        return;
    applyLook(m_modified ? m_bgModified : m_bgNormal, m_fontNormal);
    CCCV_ChangeValue(wxString());
}

void ControlColorContentValidator::DoKillFocus()
{
    if (!m_control || !looksNull(CCCV_GetValue()))
        return;
    applyLook(m_modified ? m_bgModified : m_bgNull, m_fontNull);
    CCCV_ChangeValue(m_nullText);
}
