#include "dialogs/core/STViewerTextCtrl.h"

#include "common/Logger.h"
#include "dialogs/core/DialogPrompter.h"
#include "dialogs/core/FieldValue.h"
#include "dialogs/core/ViewerHost.h"
#include "widgets/table/StaticViewersController.h"

#include <cmath>

namespace ViewerSteps {

void applyConditions(wxWindow* control, wxWindow* parent, STDataMgrBase* manager, const wxString& enable,
                     const wxString& visible)
{
    if (manager && !enable.empty())
        control->Enable(manager->calculate(enable) != 0.0);
    if (manager && !visible.empty())
    {
        const bool show = manager->calculate(visible) != 0.0;
        if (show != control->IsShown())
            if (auto* host = dynamic_cast<ViewerHost*>(parent))
                host->ShowRow(show, control);
    }
    control->Refresh();
}

void applyColour(wxWindow* control, STDataMgrBase* manager, const Symbol& symbol)
{
    if (!manager)
        return;
    // Every refresh reaches every field: the toolkit is asked only when the colour really changes.
    const wxColour colour = manager->wasDataWritten(symbol, 0, 0) ? wxColour(0, 0, 0) : wxColour(255, 0, 0);
    if (control->GetForegroundColour() != colour)
        control->SetForegroundColour(colour);
}

void writeSequence(STDataViewerBase* viewer, wxWindow* parent)
{
    if (!viewer->m_dataMgr)
        return;
    viewer->updateModel();
    // The value goes to the ECU at once, unless the window's writes wait for the link's read of the pages.
    if (auto* host = dynamic_cast<StaticViewersController*>(parent); !host || !host->heldWithTheSend())
        viewer->requestWrite();
    viewer->m_dataMgr->updateRegisteredViewers();
    if (auto* host = dynamic_cast<ViewerHost*>(parent))
        host->Revalidate();
}

} // namespace ViewerSteps

const char* const STViewerTextCtrl::OutOfRangeMessage =
    "Value is out of range.Do you want to set this value [YES] or set limited value [NO] or drop value "
    "[CANCEL]?";
const char* const STViewerTextCtrl::OutOfRangeCaption = "Limits exceeded";

STViewerTextCtrl::STViewerTextCtrl(wxWindow* parent, int id, const wxString& value, const wxPoint& pos,
                                   const wxSize& size, long style, const wxValidator& validator,
                                   const wxString& name)
    : wxTextCtrl(parent, id, value, pos, size, style, validator, name), m_parent(parent)
{
    if (style & wxTE_PROCESS_ENTER)
        Bind(wxEVT_TEXT_ENTER, &STViewerTextCtrl::OnEnter, this);
    Bind(wxEVT_KILL_FOCUS, &STViewerTextCtrl::OnKillFocus, this);
    Bind(wxEVT_KEY_DOWN, &STViewerTextCtrl::OnKeyDown, this);
}

void STViewerTextCtrl::setFormat(int digits)
{
    m_format = wxString::Format("%%.%df", digits);
}

bool STViewerTextCtrl::isValueChanged() const
{
    return GetValue().CmpNoCase(m_shownText) != 0;
}

bool STViewerTextCtrl::isValueOutOfRange() const
{
    double x = 0;
    if (!FieldValue::parse(GetValue(), x))
        return false;
    return x < m_symbol.m_lo || x > m_symbol.m_hi;
}

void STViewerTextCtrl::refuse(const wxString& why)
{
    Logger::log(LOG_WARNING,
                wxString::Format("%s: \"%s\" %s; the stored value stays.", toString(), GetValue(), why));
    ChangeValue(m_shownText);
}

void STViewerTextCtrl::acceptGuiValue()
{
    if (!isValueChanged())
        return;
    double x = 0;
    if (!FieldValue::parse(GetValue(), x))
    {
        refuse("is no number");
        return;
    }
    double lowest = 0, highest = 0;
    FieldValue::rawLimits(m_symbol, lowest, highest);
    if (x < lowest || x > highest)
    {
        refuse("does not fit the stored element");
        return;
    }
    if (isValueOutOfRange())
        acceptSelectedValue();
    else
        m_value = x;
    updateAndValidateModelAndViewers();
}

void STViewerTextCtrl::acceptSelectedValue()
{
    m_prompting = true;
    double x = m_value;
    FieldValue::parse(GetValue(), x);
    const int answer = DialogPrompter::get().ask(this, OutOfRangeMessage, OutOfRangeCaption,
                                                 wxYES_NO | wxCANCEL | wxICON_EXCLAMATION);
    if (answer == wxYES)
        m_value = x;
    else if (answer == wxNO)
        m_value = x < m_symbol.m_lo ? m_symbol.m_lo : m_symbol.m_hi;
    else
        ChangeValue(m_shownText);
    m_prompting = false;
}

void STViewerTextCtrl::updateAndValidateModelAndViewers()
{
    ViewerSteps::writeSequence(this, m_parent);
}

void STViewerTextCtrl::ReValidate()
{
    if (auto* host = dynamic_cast<ViewerHost*>(m_parent))
        host->Revalidate();
}

void STViewerTextCtrl::update()
{
    if (!m_dataMgr)
        return;
    m_value = m_dataMgr->getDataFromViewerModel(m_symbol, 0, 0);
    const wxString text = wxString::Format(m_format.empty() ? wxString("%.0f") : m_format, m_value);
    // Text typed into the focused field and not yet accepted is the user's: a refresh (data arriving
    // from the ECU, another field's write) must not throw it away.
    const bool typing = HasFocus() && isValueChanged();
    m_shownText = text;
    if (!typing && GetValue() != text)
        ChangeValue(text);
    ViewerSteps::applyColour(this, m_dataMgr, m_symbol);
    ViewerSteps::applyConditions(this, m_parent, m_dataMgr, m_enableCondition, m_visibleCondition);
}

void STViewerTextCtrl::requestRead()
{
    if (m_dataMgr)
        m_dataMgr->m_pagesToRead.insert(m_symbol.m_pageNo);
}

void STViewerTextCtrl::updateModel()
{
    m_dataMgr->setModelData(m_symbol, 0, 0, m_value);
}

void STViewerTextCtrl::requestWrite()
{
    m_dataMgr->requestWrite(m_symbol, 0, 0);
}

void STViewerTextCtrl::OnEnter(wxCommandEvent&)
{
    Navigate(wxNavigationKeyEvent::IsForward);
}

void STViewerTextCtrl::OnKillFocus(wxFocusEvent& event)
{
    if (!m_prompting)
        acceptGuiValue();
    event.Skip();
}

void STViewerTextCtrl::OnKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_TAB:
        Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return;
    case WXK_ESCAPE:
        // Escape first drops the typed text; only an unchanged field lets it close the dialog.
        if (isValueChanged())
        {
            ChangeValue(m_shownText);
            return;
        }
        break;
    default:
        break;
    }
    event.Skip();
}

STViewerStaticText::STViewerStaticText(wxWindow* parent, int id, const wxString& label,
                                       const wxString& visibleCondition)
    : wxStaticText(parent, id, label), m_visibleCondition(visibleCondition)
{
}

void STViewerStaticText::update()
{
    ViewerSteps::applyConditions(this, GetParent(), m_dataMgr, wxEmptyString, m_visibleCondition);
}
