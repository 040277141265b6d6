// The flag descriptor editor: the flags of the device's flag database (append by name, remove) and, for
// one flag at a time, its states with value, text, text colour and background colour (add, remove, save
// changed fields). It writes the file through a connection of its own, each change in one transaction,
// and keeps the flag store's records in step after the commit, so flag gauges show the change at their
// next look-up.
#pragma once

#include "descriptors/GUIDescItems.h"

#include <wx/frame.h>
#include <wx/wxsqlite3.h>

#include <map>
#include <vector>

class QuorFlagDescManager;
class QuorFlagStateDesc;
class wxButton;
class wxGridBagSizer;
class wxListBox;
class wxPanel;
class wxTextCtrl;
class wxTextCtrlNullEx;

class QuorFlagDescEditor : public wxFrame
{
public:
    enum
    {
        ID_FLAG_LIST = wxID_HIGHEST + 1,
        ID_REMOVE,
        ID_SET,
        ID_APPEND,
        ID_ADD_STATE,
        ID_SAVE_STATES,
    };

    /// Builds and shows the editor over the store's loaded file; a store without flags says so and the
    /// frame closes unseen.
    QuorFlagDescEditor(wxWindow* parent, QuorFlagDescManager* store);
    ~QuorFlagDescEditor() override;

    /// False when the store holds no flag (the frame is closed then).
    bool BulidGUI();
    /// Rebuilds the state rows for the flag; false when `checkSame` and that flag is already shown.
    bool LoadFlagStates(const wxString& name, bool checkSame);
    /// The first selected flag in list order; empty when none is selected.
    wxString GetSelectedFlag() const;
    void RefreshStatePanel();

    /// The button actions; true when something was written.
    bool AddNewFlag();
    bool DelSelectedFlags();
    bool AddNewState();
    bool SaveFlagStates();
    /// What a row's delete button does: removes the state of that row id from the selected flag.
    bool DeleteState(int stateId);
    /// Opens the colour dialog for a colour field of a row and puts the choice in as a user edit.
    void ChooseColour(int stateId, size_t field);

    /// One state row: its fields in field-list order and its delete button.
    struct StateRow
    {
        GUIDescGUIItemArray fields;
        wxButton* del = nullptr;
    };

    wxListBox* m_flagList = nullptr;
    wxTextCtrl* m_newFlagName = nullptr;
    wxTextCtrlNullEx* m_nameBox = nullptr;
    wxPanel* m_statePanel = nullptr;
    wxButton* m_saveButton = nullptr;
    wxButton* m_setButton = nullptr;
    /// State row id to its row, in row order of creation.
    std::map<int, StateRow> m_rows;
    GUIDescStructItemArray m_fields;

private:
    void AddStateLine(QuorFlagStateDesc& state, int row, int border);
    void OnButton(wxCommandEvent& event);
    /// Rolls back an open transaction and shows why the change was not made.
    void Failed(const wxString& what, const wxString& why);

    QuorFlagDescManager* m_store;
    wxSQLite3Database m_db;
    wxGridBagSizer* m_stateGrid = nullptr;
    const int m_border = 2;
    int m_lastRow = 0;
};
