// The two choosers of a graph symbol entry's form: which logged symbol or flag the entry draws, and which
// gauge descriptor it uses. Neither takes typed text: a read-only label shows the choice, a button pops
// up the choices. The form binding reads them through their GetValue like any other field.
#pragma once

#include "controls/ControlNullEx.h"
#include "dialogs/core/SymbolChooserPanel.h"

#include <wx/variant.h>

#include <map>

class MVG_DescManager;
class QUORGaugeDesc;
class wxMenu;
class wxStaticText;

/// The symbol-name chooser: a name the symbol panel's collision check refuses is not taken; a flag shows
/// its own name.
class MVG_SymbolChooserPanel : public SymbolChooserPanel
{
    wxDECLARE_DYNAMIC_CLASS(MVG_SymbolChooserPanel);

public:
    MVG_SymbolChooserPanel() = default;
    MVG_SymbolChooserPanel(wxWindow* parent, GaugeDescManager* manager);

    /// First display of the entry's "name": no modified mark, no change event.
    void SetSymbol(const wxVariantHash* entry);
    /// Asks the parent symbol panel first (when it is one); `notify` marks the field modified and reports
    /// the change to the parent.
    void SetSymbolName(const wxString& name, bool notify) override;
};

/// The descriptor chooser: "DEFAULT" (the symbol's default descriptor) or one of the gauge descriptors of
/// the symbol's type, and a button that opens the gauge-descriptor dialog of the target graph on it.
class MVG_SymbolDescChooserPanel : public wxPanelWithCtrlExBase
{
    wxDECLARE_DYNAMIC_CLASS(MVG_SymbolDescChooserPanel);

public:
    enum
    {
        ID_POPUP = 0,
        ID_EDITOR = 1,
    };

    MVG_SymbolDescChooserPanel() = default;
    MVG_SymbolDescChooserPanel(wxWindow* parent, MVG_DescManager* model);
    ~MVG_SymbolDescChooserPanel() override;

    /// First display of the entry's "gaugedesc_id": no modified mark, no change event.
    void SetSymbol(wxVariantHash* entry);
    /// The name of the descriptor with that id; "DEFAULT" when none has it.
    wxString GetDescTitle(int id) const;
    /// A user's choice: marks the field modified and reports the change to the parent.
    void SetDescId(int id);
    int GetDescId() const { return m_descId; }
    wxString GetLabelText() const;

    void SetValue(const wxVariant& value) override;
    /// Null while nothing is chosen, else the descriptor id as an integer.
    wxVariant GetValue() override;

    /// The check items of the descriptors of the symbol's gauge type, in the store's order; the caller
    /// owns the menu. Each build forgets the items of the one before.
    wxMenu* BuildMenu();
    /// What choosing the menu item of that id does.
    void SelectMenuItem(int id);
    /// Opens the gauge-descriptor dialog of the target graph on the chosen descriptor, or with "DEFAULT"
    /// on the default descriptor of the entry's stored symbol; nothing without a graph.
    void OpenDescEditor();

private:
    void OnButton(wxCommandEvent& event);
    void OnPopupMenuSelectSymbol(wxCommandEvent& event);
    /// The entry as the edit model holds it now (the symbol panel finds it afresh), else the one given.
    const wxVariantHash* CurrentEntry() const;
    QUORGaugeDesc* FindDesc(int id) const;
    void ForgetMenu();

    MVG_DescManager* m_model = nullptr;
    wxStaticText* m_label = nullptr;
    /// Menu item id to descriptor id, for the menu last built.
    std::map<int, int> m_menuMap;
    int m_descId = -1;
    wxVariantHash* m_entry = nullptr;
};
