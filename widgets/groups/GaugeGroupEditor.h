// The window in which the user browses the stored gauge groups, shows one, duplicates it with its
// gauges, deletes it, and edits its name, short name, theme, hotkey and flags. It works on the store's
// two files directly (a connection of its own on the groups file, short-lived ones on the gauges file)
// and reaches the manager only to show and hide groups and to reload the hotkeys.
#pragma once

#include "common/Observable.h"
#include "widgets/groups/GaugeGroupRows.h"

#include <wx/frame.h>

#include <unordered_map>

class GaugeGroupManager;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxStaticText;
class wxTextCtrl;

class GaugeGroupEditor : public wxFrame, public ObserverBase
{
public:
    enum
    {
        ID_GROUP_LIST = 0,
        ID_SAVE = 1,
        ID_CLOSE = 2,
        ID_REMOVE = 3,
        ID_SHOW = 4,
        ID_DUPLICATE = 5,
        // The property controls; their own events mark the properties as changed.
        ID_NAME = 10,
        ID_SHORT_NAME,
        ID_THEME,
        ID_HOTKEY,
        ID_FIRST_FLAG
    };
    /// The hotkey field's codes: a complete combination was typed; only modifiers were pressed.
    static constexpr int HOTKEY_COMPLETE = 1;
    static constexpr int HOTKEY_INCOMPLETE = 2;
    /// The flag columns of the groups table, in the order of their check boxes.
    static constexpr const auto& FLAG_COLUMNS = GaugeGroupRows::FlagColumns;

    GaugeGroupEditor(wxWindow* parent, GaugeGroupManager* manager);
    ~GaugeGroupEditor() override;

    /// Opens the groups file and builds the controls; without a usable file the frame stays empty.
    void Init();
    using ObserverBase::Init;

    void notify(int code) override;

    void GetGroupList(wxArrayString& names);
    bool FillGroupProperitesBox();
    bool SelectGroup(const wxString& group);
    void SaveProperties(const wxString& group);
    void DuplicateCurrentGroup();
    void DelGroup();

    bool HasPendingChanges() const;
    wxComboBox* GetGroupListCtrl() const { return m_groupList; }
    wxTextCtrl* GetNameCtrl() const { return m_name; }
    wxTextCtrl* GetShortNameCtrl() const { return m_shortName; }
    wxComboBox* GetThemeCtrl() const { return m_theme; }
    wxTextCtrl* GetHotkeyCtrl() const { return m_hotkey; }
    wxStaticText* GetAssignedToLabel() const { return m_assignedTo; }
    wxTextCtrl* GetDuplicateNameCtrl() const { return m_duplicateName; }
    wxButton* GetSaveButton() const { return m_saveButton; }
    wxCheckBox* GetFlagCtrl(const wxString& column) const;
    const wxString& GetCurrentGroup() const { return m_currentGroup; }

protected:
    /// Asks the user; wxYES, wxNO or wxCANCEL. A seam so that the questions can be answered without a
    /// modal box.
    virtual int Ask(const wxString& message, const wxString& title, long style);

private:
    void OnGaugeGroup(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnChange(wxCommandEvent& event);
    /// A user edit in one of the property controls: tells the frame the value changed.
    void OnUserEdit(wxCommandEvent& event);
    void SelectTheme(const wxString& theme);

    GaugeGroupManager* m_manager;
    GaugeGroupRows m_rows;
    wxComboBox* m_groupList = nullptr;
    std::unordered_map<std::string, wxCheckBox*> m_checkBoxes;
    wxTextCtrl* m_hotkey = nullptr;
    wxTextCtrl* m_name = nullptr;
    wxTextCtrl* m_shortName = nullptr;
    wxComboBox* m_theme = nullptr;
    wxStaticText* m_assignedTo = nullptr;
    wxTextCtrl* m_duplicateName = nullptr;
    wxButton* m_saveButton = nullptr;
    wxString m_currentGroup;
    /// The shown group's stored theme and whether the user chose another: a theme that is not
    /// installed cannot be shown in the list, and saving the other properties must not overwrite it.
    wxString m_storedTheme;
    bool m_themeEdited = false;

    wxDECLARE_EVENT_TABLE();
};
