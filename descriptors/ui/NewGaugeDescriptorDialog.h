// "Create symbol descriptor": gives one realtime symbol of the ECU description a symbol descriptor (its
// type, title and group) in the gauge descriptor store.
#pragma once

#include <wx/frame.h>

class GaugeDescManager;
class Symbol;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxRadioBox;
class wxTextCtrl;

class NewGaugeDescriptorDialog : public wxFrame
{
public:
    NewGaugeDescriptorDialog(wxWindow* parent, GaugeDescManager* store);

    /// Rebuilds the symbol list by the filter; false without an ECU description.
    bool FillSymbolList();
    bool FillTypeList();
    bool FillGroupList();
    /// Hands the four entries to the store; its answer.
    bool CreateType();
    /// 0 "All", 1 "With descriptor", 2 "Without descriptor".
    void SetFilter(int mode);
    void SetShowHidden(bool show);
    /// Create is offered only with a symbol, a type and a group: the store needs all three.
    void UpdateCreate();

    wxComboBox* m_symbols = nullptr;
    wxComboBox* m_groups = nullptr;
    wxComboBox* m_types = nullptr;
    wxTextCtrl* m_title = nullptr;
    wxButton* m_create = nullptr;
    wxRadioBox* m_filterBox = nullptr;
    wxCheckBox* m_hiddenBox = nullptr;

private:
    void addSymbol(const Symbol& symbol, const wxString& name, wxArrayString& shown,
                   const wxArrayString& described) const;
    void OnCreate();

    GaugeDescManager* m_store;
    int m_mode = 1;
    bool m_showHidden = false;
};
