/*
 * Two drop-downs show a symbol's raw value by name and pass the user's choice on to the
 * configuration. A name's position in m_entries is its raw value, so update() turns the model's
 * number into a name and choose() turns a name back into a number. User input is first kept in
 * m_index or m_value, and only then does ViewerSteps::writeSequence() run, because updateModel()
 * takes its value from those members. The second control also accepts a typed number for another
 * symbol, with m_fromList telling which of the two was entered last.
 */
#include "dialogs/core/STViewerComboBox.h"

#include "common/EditorEvents.h"
#include "common/Logger.h"
#include "dialogs/core/ComboEntries.h"
#include "dialogs/core/FieldValue.h"
#include "dialogs/core/STViewerTextCtrl.h"
#include "dialogs/core/ViewerHost.h"

#include <cmath>

void postRefreshUserMenu(wxWindow* control)
{
    // The climb starts at the parent and goes up twice more, ending at the third ancestor or at
    // null. The event is queued, so it is handled after the current handler has returned.
    wxWindow* target = control->GetParent();
    for (int level = 1; target && level < 3; ++level)
        target = target->GetParent();
    if (target)
        wxPostEvent(target, wxCommandEvent(RefreshUserMenuEvent, 0));
}

namespace {
int itemNoCase(const wxComboBox* box, const wxString& text)
{
    for (unsigned i = 0; i < box->GetCount(); ++i)
        if (box->GetString(i).CmpNoCase(text) == 0)
            return static_cast<int>(i);
    return wxNOT_FOUND;
}
} // namespace

STViewerComboBox::STViewerComboBox(wxWindow* parent, const Symbol& symbol, const wxString& enableCondition,
                                   const wxString& visibleCondition)
    : m_parent(parent), m_enableCondition(enableCondition), m_visibleCondition(visibleCondition),
      m_symbol(symbol), m_entries(ComboEntries::build(symbol))
{
    // The base class is constructed before m_entries exists, so the window is created here, once
    // the names are built.
    Create(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, ComboEntries::shown(m_entries),
           wxCB_READONLY);
    Bind(wxEVT_COMBOBOX, &STViewerComboBox::OnTextUpdated, this);
}

void STViewerComboBox::update()
{
    if (!m_dataMgr)
        return;
    const double raw = m_dataMgr->getDataFromViewerModel(m_symbol, 0, 0);
    // Converting NaN or infinity to int is undefined, so both become -1 and take the path for
    // invalid values.
    const int index = std::isfinite(raw) ? static_cast<int>(raw) : -1;
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
    {
        Logger::logf(LOG_MESSAGE, "Invalid value: %d", index);
        return;
    }
    m_index = index;
    const wxString text = m_entries[index];
    // "INVALID" may be a known name without being offered in the list. It is added only when it is
    // the current value, and choose() takes it out again.
    if (text.CmpNoCase("INVALID") == 0 && itemNoCase(this, text) == wxNOT_FOUND)
        Append(text);
    // The list need not hold the same items as m_entries, so the raw value cannot serve as the
    // selection; the item is looked up by its text.
    const int item = FindString(text, true);
    if (item != wxNOT_FOUND)
        SetSelection(item);
    ViewerSteps::applyColour(this, m_dataMgr, m_symbol);
    ViewerSteps::applyConditions(this, m_parent, m_dataMgr, m_enableCondition, m_visibleCondition);
}

void STViewerComboBox::choose(const wxString& text)
{
    if (text.CmpNoCase("INVALID") != 0)
    {
        const int invalid = itemNoCase(this, "INVALID");
        if (invalid != wxNOT_FOUND)
            Delete(invalid);
    }
    const int index = ComboEntries::rawValueOf(m_entries, text);
    // A name that is not among the entries has no raw value, so nothing is written and m_index
    // stays.
    if (index < 0)
        return;
    m_index = index;
    ViewerSteps::writeSequence(this, m_parent);
    postRefreshUserMenu(this);
}

void STViewerComboBox::OnTextUpdated(wxCommandEvent& event)
{
    choose(event.GetString());
    // Skipping lets other handlers see the event too.
    event.Skip();
}

void STViewerComboBox::requestRead()
{
    if (m_dataMgr)
        m_dataMgr->m_pagesToRead.insert(m_symbol.m_pageNo);
}

void STViewerComboBox::updateModel()
{
    m_dataMgr->setModelData(m_symbol, 0, 0, m_index);
}

void STViewerComboBox::requestWrite()
{
    m_dataMgr->requestWrite(m_symbol, 0, 0);
}

void STViewerComboBox::ReValidate()
{
    // Under a parent that is no ViewerHost the cast gives null and revalidation is left out.
    if (auto* host = dynamic_cast<ViewerHost*>(m_parent))
        host->Revalidate();
}

STViewerComboBoxSpec::STViewerComboBoxSpec(wxWindow* parent, const Symbol& listSymbol,
                                           const Symbol& valueSymbol, const wxString& enableCondition,
                                           const wxString& visibleCondition)
    : m_parent(parent), m_enableCondition(enableCondition), m_visibleCondition(visibleCondition),
      m_symbol(listSymbol), m_valueSymbol(valueSymbol), m_entries(ComboEntries::build(listSymbol))
{
    // Without wxCB_READONLY the field can be typed in, which the focus handlers below turn into a
    // value.
    Create(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, ComboEntries::shown(m_entries));
    Bind(wxEVT_COMBOBOX, &STViewerComboBoxSpec::OnTextUpdated, this);
    Bind(wxEVT_SET_FOCUS, &STViewerComboBoxSpec::OnSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &STViewerComboBoxSpec::OnKillFocus, this);
}

void STViewerComboBoxSpec::update()
{
    if (!m_dataMgr)
        return;
    m_value = m_dataMgr->getDataFromViewerModel(m_valueSymbol, 0, 0);
    // A choice from the list is in the configuration by now: what the window holds from here on is the
    // configuration's, so a later Send does not put the old choice over what the ECU has since.
    m_fromList = false;
    // ChangeValue sends no text event, so a refresh is not mistaken for typing.
    ChangeValue(FieldValue::format(m_value, m_valueSymbol.m_digits));
    ViewerSteps::applyColour(this, m_dataMgr, m_symbol);
    ViewerSteps::applyConditions(this, m_parent, m_dataMgr, m_enableCondition, m_visibleCondition);
}

void STViewerComboBoxSpec::choose(const wxString& text)
{
    const int index = ComboEntries::rawValueOf(m_entries, text);
    if (index < 0)
        return;
    // Must be set before the write sequence, or updateModel() would store m_value under the value
    // symbol instead of this index.
    m_fromList = true;
    m_index = index;
    ViewerSteps::writeSequence(this, m_parent);
    postRefreshUserMenu(this);
}

void STViewerComboBoxSpec::leave()
{
    // Passing through the field without changing its text writes nothing, so a number rounded for
    // display does not replace the exact one.
    if (GetValue() == m_focusText)
        return;
    m_fromList = false;
    double typed = 0;
    double lowest = 0, highest = 0;
    // The limits are those of the value symbol, as the typed number goes there. For an unsigned
    // byte whose values equal its raw numbers they are 0 and 255, so 300 leaves m_value alone.
    FieldValue::rawLimits(m_valueSymbol, lowest, highest);
    // A text that is no number, or one the storage cannot hold, leaves the value as it was.
    if (FieldValue::parse(GetValue(), typed) && typed >= lowest && typed <= highest)
        m_value = typed;
    ViewerSteps::writeSequence(this, m_parent);
    postRefreshUserMenu(this);
}

void STViewerComboBoxSpec::OnTextUpdated(wxCommandEvent& event)
{
    choose(event.GetString());
    event.Skip();
}

void STViewerComboBoxSpec::OnSetFocus(wxFocusEvent& event)
{
    // Remembered for leave(), which compares it with the text present when the focus goes.
    m_focusText = GetValue();
    Logger::log(LOG_MESSAGE, m_focusText);
    event.Skip();
}

void STViewerComboBoxSpec::OnKillFocus(wxFocusEvent& event)
{
    leave();
    event.Skip();
}

void STViewerComboBoxSpec::requestRead()
{
    if (!m_dataMgr)
        return;
    Logger::logf(LOG_MESSAGE, "m_symbol.getPage(): %d", m_symbol.m_pageNo);
    m_dataMgr->m_pagesToRead.insert(m_symbol.m_pageNo);
}

void STViewerComboBoxSpec::updateModel()
{
    // Only the symbol entered last is stored; the other keeps what the model holds.
    if (m_fromList)
        m_dataMgr->setModelData(m_symbol, 0, 0, m_index);
    else
        m_dataMgr->setModelData(m_valueSymbol, 0, 0, m_value);
}

void STViewerComboBoxSpec::requestWrite()
{
    // Both symbols: a choice from the list may wait for a Send after the window has been refreshed; a
    // symbol the ECU holds as it is is not sent.
    m_dataMgr->requestWrite(m_symbol, 0, 0);
    m_dataMgr->requestWrite(m_valueSymbol, 0, 0);
}

void STViewerComboBoxSpec::ReValidate()
{
    if (auto* host = dynamic_cast<ViewerHost*>(m_parent))
        host->Revalidate();
}
