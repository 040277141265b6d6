// The editor of a multi-symbol gauge profile store (the columns or the differential gauge's): the profiles
// with name, minimum and maximum, and each profile's symbol rows (symbol and custom title). Every change
// goes straight into the store's file through a connection of the editor's own and into the store's
// records in the same step; the gauge it was opened for redraws after every change it shows. Either all
// profiles are listed (add, remove, pick), or only the one profile the gauge shows is edited.
#pragma once

#include "common/Containers.h"
#include "common/wxVariantHash.h"
#include "descriptors/GUIDescItems.h"

#include <wx/frame.h>
#include <wx/wxsqlite3.h>

#include <map>

class GaugeDescManager;
class MultiSymbolGaugeDesc;
class MultiSymbolGaugeDescMgr;
class QuorWidgetBase;
class wxButton;
class wxGridBagSizer;
class wxListBox;
class wxPanel;
class wxStaticText;
class wxTextCtrl;
class wxTextCtrlNullEx;

class MultiGaugeDescEditor : public wxFrame
{
public:
    enum
    {
        ID_PROFILE_LIST = 0,
        ID_SAVE_NEW = 1,
        ID_REMOVE_SELECTED = 3,
        ID_SAVE_PROPS = 4,
        ID_ADD_SYMBOL = 5,
        ID_CLOSE = 6,
        ID_OK = 7,
    };

    /// Creates, builds and shows the frame; the caller keeps no pointer (it goes when it closes).
    MultiGaugeDescEditor(wxWindow* parent, const wxString& title, GaugeDescManager* gaugeDescMgr,
                         MultiSymbolGaugeDescMgr* store, bool showProfiles, QuorWidgetBase* widget,
                         bool showMinMax, int profileId);
    ~MultiGaugeDescEditor() override;

    bool BuildGUI(int profileId);
    void CreateStateStructDesc();
    /// Fills the fields and rebuilds the rows; false when `skipIfShown` and the profile's name is shown.
    bool LoadProfileProps(MultiSymbolGaugeDesc& profile, bool skipIfShown);
    /// The stored profile of that id; false (name, minimum and maximum hidden) when the store has none.
    bool LoadProfileProps(int id);
    void AddPropLine(wxVariantHash& record, int gridRow, int border);
    /// Writes the edits of the current profile; false when the write failed (the reason shown, edits kept).
    bool SaveProfileProps();
    bool AddNewProfile();
    bool DelSelectedProfiles();
    bool AddNewSymbolLine();
    /// What a row's delete button does: removes the symbol row of that id at once.
    bool DeleteSymbolLine(int rowId);
    /// A copy of the record of the first selected list entry; empty when none is selected.
    wxVariantHash GetSelectedProfileHash() const;
    void RefreshFrameLayout();
    void RefreshProfilePropPanel();

    // What the tests drive and look at.
    wxListBox* GetProfileList() const { return m_profileList; }
    wxTextCtrl* GetNewProfileName() const { return m_newProfileName; }
    wxTextCtrlNullEx* GetNameCtrl() const { return m_nameCtrl; }
    wxTextCtrlNullEx* GetMinCtrl() const { return m_minCtrl; }
    wxTextCtrlNullEx* GetMaxCtrl() const { return m_maxCtrl; }
    wxButton* GetSaveButton() const { return m_saveButton; }
    wxButton* GetOkButton() const { return m_okButton; }
    /// The bound controls of each shown symbol row (row id to its fields).
    const std::map<int, GUIDescGUIItemArray>& GetRowItems() const { return m_rowItems; }
    /// The delete button of a shown row; null when none.
    wxButton* GetDeleteButton(int rowId) const;

private:
    /// The id of the profile being edited: the fixed one, else the first selected entry's; -1 for none.
    int CurrentProfileId() const;
    void ShowProfileFields(bool show);
    void UpdateOkButton();
    void ClearRowPanel();
    void OnButton(wxCommandEvent& event);
    void OnProfListBox(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnProfPropLineDelButton(wxCommandEvent& event);
    /// Rolls back an open transaction and shows why the change was not made.
    void Failed(const wxString& what, const wxString& why);

    bool m_showProfiles;
    bool m_showMinMax;
    int m_fixedProfileId = -1;
    QuorWidgetBase* m_widget;
    GaugeDescManager* m_gaugeDescMgr;
    MultiSymbolGaugeDescMgr* m_store;
    wxSQLite3Database m_database;
    GUIDescStructItemArray m_fieldList;
    wxListBox* m_profileList = nullptr;
    wxTextCtrl* m_newProfileName = nullptr;
    wxTextCtrlNullEx* m_nameCtrl = nullptr;
    wxTextCtrlNullEx* m_minCtrl = nullptr;
    wxTextCtrlNullEx* m_maxCtrl = nullptr;
    wxStaticText* m_minLabel = nullptr;
    wxStaticText* m_maxLabel = nullptr;
    wxPanel* m_rowPanel = nullptr;
    wxGridBagSizer* m_rowSizer = nullptr;
    wxButton* m_saveButton = nullptr;
    wxButton* m_okButton = nullptr;
    std::map<int, GUIDescGUIItemArray> m_rowItems;
    Int2IntHash m_deleteButtons;
    int m_rowBorder = 3;
    int m_lastRow = 1;
};
