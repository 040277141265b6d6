// The drop-downs of bit-field symbols: named values only, or named values of one symbol combined with a
// typed number for a second one.
#pragma once

#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"

#include <wx/combobox.h>

class STViewerComboBox : public wxComboBox, public STDataViewerBase
{
public:
    STViewerComboBox(wxWindow* parent, const Symbol& symbol, const wxString& enableCondition,
                     const wxString& visibleCondition);

    /// Selects the entry of the raw value; a value without entry is logged and changes nothing.
    void update() override;
    void requestRead() override;
    void updateModel() override;
    void requestWrite() override;
    wxString toString() override { return "STViewerComboBox - symbol: " + m_symbol.getName(); }
    std::vector<Symbol*> getSymbols() override { return {new Symbol(m_symbol)}; }
    void ReValidate();

    const wxArrayString& getEntries() const { return m_entries; }
    int getIndex() const { return m_index; }
    /// A choice of the list as the user makes it.
    void choose(const wxString& text);

private:
    void OnTextUpdated(wxCommandEvent& event);

    wxWindow* m_parent;
    wxString m_enableCondition;
    wxString m_visibleCondition;
    Symbol m_symbol;
    wxArrayString m_entries;
    int m_index = 0;
};

class STViewerComboBoxSpec : public wxComboBox, public STDataViewerBase
{
public:
    STViewerComboBoxSpec(wxWindow* parent, const Symbol& listSymbol, const Symbol& valueSymbol,
                         const wxString& enableCondition, const wxString& visibleCondition);

    void update() override;
    void requestRead() override;
    void updateModel() override;
    void requestWrite() override;
    wxString toString() override { return "STViewerComboBoxSpec - symbol: " + m_symbol.getName(); }
    std::vector<Symbol*> getSymbols() override { return {new Symbol(m_symbol)}; }
    void ReValidate();

    void choose(const wxString& text);
    /// What leaving the field does after typing.
    void leave();

private:
    void OnTextUpdated(wxCommandEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);

    wxWindow* m_parent;
    wxString m_enableCondition;
    wxString m_visibleCondition;
    Symbol m_symbol;
    Symbol m_valueSymbol;
    wxArrayString m_entries;
    double m_value = 0.0;
    wxString m_focusText;
    bool m_fromList = false;
    int m_index = -1;
};

/// Tells the main window (three levels up: template, frame, main window) that menu conditions may have
/// changed; nothing when the window has fewer ancestors.
void postRefreshUserMenu(wxWindow* control);
