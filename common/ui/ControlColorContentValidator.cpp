/*
 * Compares one control's text with the value it was bound with and reports edits to the control's
 * parent. CreateValidator has to come first, as it stores the control, texts and font the other
 * methods rely on. Each later edit goes through DoOnUpdated, which reads the text afresh from the
 * control.
 */
#include "common/ui/ControlColorContentValidator.h"

#include "common/EditorEvents.h"

#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/window.h>

void ControlColorContentValidator::CreateValidator(wxWindow* control, const wxString& value,
                                                   const wxString& nullText, bool queueEvents)
{
    m_control = control;
    m_nullText = nullText;
    m_initialValue = value;
    m_queueEvents = queueEvents;
    if (control)
        m_normalFont = control->GetFont();
    // ChangeValue raises no text event, so putting in the null text does not count as an edit. Any
    // other value is not written here; the control must already show it.
    if (auto* text = wxDynamicCast(control, wxTextCtrl))
    {
        if (value.empty() || value == nullText)
            text->ChangeValue(nullText);
    }
    else if (auto* combo = wxDynamicCast(control, wxComboBox))
    {
        if (value.empty() || value == nullText)
            combo->ChangeValue(nullText);
    }
    SetStyleEx();
}

wxString ControlColorContentValidator::controlText() const
{
    if (auto* text = wxDynamicCast(m_control, wxTextCtrl))
        return text->GetValue();
    if (auto* combo = wxDynamicCast(m_control, wxComboBox))
        return combo->GetValue();
    if (auto* label = wxDynamicCast(m_control, wxStaticText))
        return label->GetLabel();
    return wxString();
}

bool ControlColorContentValidator::IsNull() const
{
    return controlText() == m_nullText;
}

void ControlColorContentValidator::SetStyleEx()
{
    if (!m_control || !m_normalFont.IsOk())
        return;
    const wxString text = controlText();
    // Starts from the stored font, not the current one, so the italic goes once real text is in.
    wxFont font = m_normalFont;
    if (text.empty() || text == m_nullText)
        font.SetStyle(wxFONTSTYLE_ITALIC);
    m_control->SetFont(font);
}

void ControlColorContentValidator::ResetChange(bool restyle)
{
    m_modified = false;
    m_forceModified = false;
    if (restyle)
        SetStyleEx();
}

void ControlColorContentValidator::DoOnUpdated(bool restyle)
{
    if (!m_control)
        return;
    // With initial value "5", typing "7" sets the flag; typing "5" again leaves it set until
    // ResetChange.
    if (!IsNull() && (m_forceModified || controlText() != m_initialValue))
        m_modified = true;
    m_forceModified = false;
    if (restyle)
        SetStyleEx();
    wxWindow* parent = m_control->GetParent();
    if (!parent)
        return;
    wxCommandEvent event(EditorValueChangedEvent, m_control->GetId());
    event.SetInt(1);
    event.SetExtraLong(m_modified ? 1 : 0);
    event.SetEventObject(m_control);
    // A queued event reaches the parent from the event loop later; otherwise the parent's handler
    // runs before this call returns.
    if (m_queueEvents)
        parent->GetEventHandler()->AddPendingEvent(event);
    else
        parent->GetEventHandler()->ProcessEvent(event);
}
