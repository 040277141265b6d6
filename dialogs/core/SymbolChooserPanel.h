// A small value control that picks the name of an ECU symbol or a flag: a bordered label with the chosen
// symbol's title and a settings button popping up the symbols by group, then the flags by flag group.
#pragma once

#include "controls/ControlNullEx.h"

#include <wx/variant.h>

#include <map>
#include <vector>

class GaugeDescManager;
class wxMenu;
class wxStaticText;

/// Its states stay unbound: the chooser reports its own changes (SetSymbolName).
class SymbolChooserPanel : public wxPanelWithCtrlExBase
{
    wxDECLARE_DYNAMIC_CLASS(SymbolChooserPanel);

public:
    /// Created by name: an empty panel without children or store.
    SymbolChooserPanel() = default;
    SymbolChooserPanel(wxWindow* parent, GaugeDescManager* store);

    void SetValue(const wxVariant& value) override;
    wxVariant GetValue() override { return wxVariant(m_symbolName); }
    /// Shows the name's title (the name itself when it has none); `notify` posts the change to the parent.
    virtual void SetSymbolName(const wxString& name, bool notify);
    const wxString& GetSymbolName() const { return m_symbolName; }
    wxString GetLabelText() const;

    /// The pop-up menu of symbol groups and "Flags"; the caller owns it. `columns` receives, per submenu
    /// title, the number of items of each column.
    wxMenu* buildMenu(std::map<wxString, std::vector<int>>* columns = nullptr);
    /// What choosing the menu item of that id does.
    void selectMenuItem(int id);

protected:
    /// Fits the label to its text and the panel to the label.
    void UpdateSize();

    GaugeDescManager* m_gaugeDescMgr = nullptr;
    wxStaticText* m_label = nullptr;
    wxString m_symbolName;

private:
    void OnButton(wxCommandEvent& event);
    void OnPopupMenuSelectSymbol(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    /// Appends a check item to `menu`, starting a column every MenuColumnItems items.
    int addItem(wxMenu* menu, const wxString& text, const wxString& name, std::vector<int>* columns);

    std::map<int, wxString> m_menuSymbols;
};
