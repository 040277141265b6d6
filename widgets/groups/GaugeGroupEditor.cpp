/*
 * Builds a window for browsing, editing, duplicating and deleting stored gauge groups, with m_rows
 * doing the storage work and the manager showing, hiding and reloading hotkeys. Init must run
 * first, since it opens the store and creates the controls. Selecting a group fills the property
 * controls from its stored row, a user edit enables the save button, and saving or filling
 * disables it again. That button's enabled state is thus the only record of unsaved changes.
 * m_currentGroup remembers which group the controls belong to when the list selection has already
 * moved on.
 */
#include "widgets/groups/GaugeGroupEditor.h"
#include "widgets/groups/GaugeCarrierFrame.h"

#include "common/DirHelper.h"
#include "common/EditorEvents.h"
#include "drawing/WidgetThemes.h"
#include "widgets/groups/GaugeGroupManager.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/gbsizer.h>
#include <wx/icon.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Labels are matched to FLAG_COLUMNS by index alone, so both arrays must keep the same order and
// length; reordering one would put a label on another flag's check box.
const char* const FLAG_LABELS[6] = {"Stuck",
                                    "Show on startup when loaded log file",
                                    "Show on startup when loaded config file",
                                    "Show on startup when ECU is online",
                                    "Floating",
                                    "Do not use \"minimum corner\" optimization."};

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(GaugeGroupEditor, wxFrame)
    EVT_COMBOBOX(GaugeGroupEditor::ID_GROUP_LIST, GaugeGroupEditor::OnGaugeGroup)
    EVT_BUTTON(GaugeGroupEditor::ID_SAVE, GaugeGroupEditor::OnButton)
    EVT_BUTTON(GaugeGroupEditor::ID_CLOSE, GaugeGroupEditor::OnButton)
    EVT_BUTTON(GaugeGroupEditor::ID_REMOVE, GaugeGroupEditor::OnButton)
    EVT_BUTTON(GaugeGroupEditor::ID_SHOW, GaugeGroupEditor::OnButton)
    EVT_BUTTON(GaugeGroupEditor::ID_DUPLICATE, GaugeGroupEditor::OnButton)
wxEND_EVENT_TABLE()
// clang-format on

GaugeGroupEditor::GaugeGroupEditor(wxWindow* parent, GaugeGroupManager* manager)
    : wxFrame(parent, wxID_ANY, "GaugeGroups Editor", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP),
      m_manager(manager)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    const wxIcon icon = GroupWindowIcon();
    if (icon.IsOk())
        SetIcon(icon);
    Bind(EditorValueChangedEvent, &GaugeGroupEditor::OnChange, this);
}

GaugeGroupEditor::~GaugeGroupEditor() = default;

void GaugeGroupEditor::Init()
{
    // On failure the control pointers stay null. The methods that can be called from outside
    // therefore test m_groupList, m_assignedTo or m_saveButton before they touch any control.
    if (!m_rows.Open(m_manager->GetGroupsDBFileName()))
        return;

    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* groupsBox = new wxStaticBoxSizer(wxVERTICAL, this, " Gauge groups: ");
    wxWindow* groupsParent = groupsBox->GetStaticBox();
    wxArrayString names;
    GetGroupList(names);
    m_groupList = new wxComboBox(groupsParent, ID_GROUP_LIST, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 names, wxCB_READONLY | wxCB_SORT);
    auto* listRow = new wxBoxSizer(wxHORIZONTAL);
    listRow->Add(m_groupList, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    listRow->Add(new wxButton(groupsParent, ID_SHOW, "Show"), 0, wxALL, 5);
    groupsBox->Add(listRow, 0, wxEXPAND);
    auto* duplicateRow = new wxBoxSizer(wxHORIZONTAL);
    m_duplicateName = new wxTextCtrl(groupsParent, wxID_ANY);
    duplicateRow->Add(m_duplicateName, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    duplicateRow->Add(new wxButton(groupsParent, ID_DUPLICATE, "Duplicate"), 0, wxALL, 5);
    duplicateRow->Add(
        new wxStaticLine(groupsParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
        wxALL | wxEXPAND, 5);
    duplicateRow->Add(new wxButton(groupsParent, ID_REMOVE, "Remove"), 0, wxALL, 5);
    groupsBox->Add(duplicateRow, 0, wxEXPAND);
    top->Add(groupsBox, 0, wxALL | wxEXPAND, 5);

    auto* propertiesBox = new wxStaticBoxSizer(wxVERTICAL, this, " Group properties: ");
    wxWindow* box = propertiesBox->GetStaticBox();
    auto* grid = new wxGridBagSizer();
    auto label = [&](int row, const wxString& text) {
        grid->Add(new wxStaticText(box, wxID_ANY, text), wxGBPosition(row, 0), wxDefaultSpan,
                  wxALL | wxALIGN_CENTER_VERTICAL, 5);
    };
    label(0, "Name: ");
    m_name = new wxTextCtrl(box, ID_NAME, wxEmptyString, wxDefaultPosition, wxSize(150, -1));
    grid->Add(m_name, wxGBPosition(0, 1), wxDefaultSpan, wxALL | wxEXPAND, 5);
    label(1, "Short name: ");
    m_shortName = new wxTextCtrl(box, ID_SHORT_NAME, wxEmptyString, wxDefaultPosition, wxSize(150, -1));
    grid->Add(m_shortName, wxGBPosition(1, 1), wxDefaultSpan, wxALL | wxEXPAND, 5);
    label(2, "Theme: ");
    wxArrayString themes;
    ThemesHelper::GetThemeNameList(themes);
    // The empty entry stands for "no theme of its own"; sorting keeps it first.
    themes.Insert(wxEmptyString, 0);
    m_theme = new wxComboBox(box, ID_THEME, wxEmptyString, wxDefaultPosition, wxDefaultSize, themes,
                             wxCB_READONLY | wxCB_SORT);
    grid->Add(m_theme, wxGBPosition(2, 1), wxDefaultSpan, wxALL | wxEXPAND, 5);
    label(3, "Hotkey: ");
    m_hotkey = new wxTextCtrl(box, ID_HOTKEY);
    grid->Add(m_hotkey, wxGBPosition(3, 1), wxDefaultSpan, wxALL | wxEXPAND, 5);
    label(4, "Currently\nassigned to: ");
    m_assignedTo = new wxStaticText(box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    wxSIMPLE_BORDER | wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    m_assignedTo->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
    grid->Add(m_assignedTo, wxGBPosition(4, 1), wxDefaultSpan, wxALL | wxEXPAND, 5);
    // The index ties together a flag's label, column, control id and grid row. For i = 2 the id is
    // ID_FIRST_FLAG + 2 and the row is 7. Six flags take rows 5 to 10, which is why the save
    // button sits in row 11; another flag would need that row, the loops over 6 and the id range
    // bound below to change too.
    for (int i = 0; i < 6; ++i)
    {
        auto* check = new wxCheckBox(box, ID_FIRST_FLAG + i, FLAG_LABELS[i]);
        m_checkBoxes[FLAG_COLUMNS[i]] = check;
        grid->Add(check, wxGBPosition(5 + i, 0), wxGBSpan(1, 2), wxALL, 5);
    }
    m_saveButton = new wxButton(box, ID_SAVE, "Save properties");
    grid->Add(m_saveButton, wxGBPosition(11, 0), wxGBSpan(1, 2), wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    grid->AddGrowableCol(1);
    propertiesBox->Add(grid, 1, wxEXPAND);
    top->Add(propertiesBox, 0, wxALL | wxEXPAND, 5);
    top->Add(new wxButton(this, ID_CLOSE, "Close"), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

    // A user's edit in a property control arrives as its own event; ChangeValue and SetValue, which
    // filling uses, send none, so only real edits mark the properties as changed.
    for (int id : {int(ID_NAME), int(ID_SHORT_NAME), int(ID_HOTKEY)})
        Bind(wxEVT_TEXT, &GaugeGroupEditor::OnUserEdit, this, id);
    Bind(wxEVT_COMBOBOX, &GaugeGroupEditor::OnUserEdit, this, ID_THEME);
    Bind(wxEVT_CHECKBOX, &GaugeGroupEditor::OnUserEdit, this, ID_FIRST_FLAG, ID_FIRST_FLAG + 5);

    SetSizerAndFit(top);
    SetMinSize(GetSize());

    if (!m_groupList->IsListEmpty())
        m_groupList->SetSelection(0);
    // Setting the selection from code sends no combo box event, so the first group's properties
    // have to be loaded explicitly.
    FillGroupProperitesBox();
    m_currentGroup = m_groupList->GetValue();
    m_saveButton->Disable();
}

// Looks up the group that owns the typed hotkey and shows it, or clears the label when the
// combination is incomplete. Other codes are ignored. The lookup reads the stored rows, so a
// hotkey typed but not yet saved is not counted as owned.
void GaugeGroupEditor::notify(int code)
{
    if (!m_assignedTo)
        return;
    if (code == HOTKEY_COMPLETE)
    {
        m_assignedTo->SetLabel(" " + m_rows.HotkeyOwner(m_hotkey->GetValue()) + " ");
    }
    else if (code == HOTKEY_INCOMPLETE)
        m_assignedTo->SetLabel(wxEmptyString);
}

void GaugeGroupEditor::GetGroupList(wxArrayString& names)
{
    for (const wxString& name : m_rows.GroupNames())
        names.Add(name);
}

// Loads the stored row of the selected group into the controls, replacing whatever was typed
// there. Callers that want to keep edits must save them first. When the row cannot be read, it
// returns false and leaves the controls, m_currentGroup and the save button as they were.
bool GaugeGroupEditor::FillGroupProperitesBox()
{
    if (!m_groupList)
        return false;
    GaugeGroupRows::Properties properties;
    if (!m_rows.ReadProperties(m_groupList->GetValue(), properties))
        return false;
    const wxString name = properties.name;
    m_name->ChangeValue(name);
    m_shortName->ChangeValue(properties.shortName);
    // The stored name is kept apart from the combo box because SelectTheme may be unable to show
    // it. m_themeEdited is reset with it, so it tells only of choices made since this fill.
    m_storedTheme = properties.theme;
    m_themeEdited = false;
    SelectTheme(m_storedTheme);
    m_hotkey->ChangeValue(properties.hotkey);
    for (int i = 0; i < 6; ++i)
        m_checkBoxes[FLAG_COLUMNS[i]]->SetValue(properties.flags[i]);
    m_assignedTo->SetLabel(wxEmptyString);
    m_saveButton->Disable();
    m_currentGroup = name;
    return true;
}

void GaugeGroupEditor::SelectTheme(const wxString& theme)
{
    // The search is case-sensitive, as are the group searches in this class; the default search
    // ignores case and could match an entry that differs only in capitals.
    const int index = m_theme->FindString(theme, true);
    // A theme that is no longer installed leaves the previous choice.
    if (index != wxNOT_FOUND)
        m_theme->SetSelection(index);
}

// Returns false and changes nothing if the group is not in the list. The fill is called by hand
// because SetSelection raises no event, and it replaces unsaved edits without asking.
bool GaugeGroupEditor::SelectGroup(const wxString& group)
{
    if (!m_groupList)
        return false;
    const int index = m_groupList->FindString(group, true);
    if (index == wxNOT_FOUND)
        return false;
    m_groupList->SetSelection(index);
    FillGroupProperitesBox();
    return true;
}

// Writes the controls' values to the row of the given group; an empty argument means the group
// selected in the list. The row is addressed by its old name while the properties carry the new
// one, which is how a rename is done.
void GaugeGroupEditor::SaveProperties(const wxString& group)
{
    if (!m_groupList)
        return;
    const wxString target = group.empty() ? m_groupList->GetValue() : group;
    GaugeGroupRows::Properties properties;
    const wxString newName = m_name->GetValue();
    properties.name = newName;
    properties.hotkey = m_hotkey->GetValue();
    // Unless the user picked a theme, the stored name is written back, so a theme absent from the
    // list survives a change to another property.
    properties.theme = m_themeEdited ? m_theme->GetValue() : m_storedTheme;
    properties.shortName = m_shortName->GetValue();
    for (int i = 0; i < 6; ++i)
        properties.flags[i] = m_checkBoxes[FLAG_COLUMNS[i]]->GetValue();
    m_rows.SaveProperties(target, properties);

    // wxCB_SORT keeps the list in order only on insertion: a renamed entry is taken out and put back,
    // and the selection stays on the entry it was on.
    const int index = m_groupList->FindString(target, true);
    if (index != wxNOT_FOUND && newName != target)
    {
        const int selected = m_groupList->GetSelection();
        // The selected text is read before the deletion because indexes shift. With A, B, D listed
        // and B selected, renaming B to Z leaves A, D, Z, and the selection moves from index 1 to
        // Z at index 2.
        const wxString selectedName = selected == index         ? newName
                                      : selected == wxNOT_FOUND ? wxString()
                                                                : m_groupList->GetString(selected);
        m_groupList->Delete(index);
        m_groupList->Append(newName);
        const int reselect = m_groupList->FindString(selectedName, true);
        if (reselect != wxNOT_FOUND)
            m_groupList->SetSelection(reselect);
    }
    // Only a save of the selected group updates m_currentGroup, which then takes the new name
    // after a rename. When a group is named explicitly, the caller refills the controls and so
    // sets it.
    if (group.empty())
        m_currentGroup = m_groupList->GetValue();
    m_manager->reloadHotkeys();
    m_saveButton->Disable();
}

void GaugeGroupEditor::DuplicateCurrentGroup()
{
    if (!m_groupList)
        return;
    if (m_saveButton->IsEnabled())
    {
        const int answer = Ask("Do you want to save the changes before duplicate?", "Question",
                               wxYES_NO | wxCANCEL | wxICON_QUESTION);
        if (answer == wxCANCEL)
            return;
        // Answering No goes on with the stored properties: the copy is made from them, and the
        // typed values are replaced once the copy is selected.
        if (answer == wxYES)
            SaveProperties(wxEmptyString);
    }
    // Read only after the possible save, since saving can rename the selected group and the old
    // name would no longer find it.
    const wxString source = m_groupList->GetValue();
    const wxString newName = m_duplicateName->GetValue();
    if (newName.empty())
        return;

    m_rows.Duplicate(source, newName, m_manager->GetGaugesDBFileName());

    m_duplicateName->ChangeValue(wxEmptyString);
    m_groupList->Append(newName);
    SelectGroup(newName);
}

void GaugeGroupEditor::DelGroup()
{
    if (!m_groupList)
        return;
    if (Ask("Do you really want to delete the selected group?", "Confirm",
            wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) != wxYES)
        return;
    // The name is taken once, up front, because deleting the list entry changes what the combo box
    // returns.
    const wxString name = m_groupList->GetValue();
    const int64_t id = m_rows.FindId(name);
    if (id < 0)
        return;
    // The group is hidden while its rows still exist; only then are its list entry and stored data
    // removed.
    m_manager->hideGroup(name, true);
    const int index = m_groupList->FindString(name, true);
    if (index != wxNOT_FOUND)
        m_groupList->Delete(index);

    m_rows.Remove(id, m_manager->GetGaugesDBFileName());

    if (!m_groupList->IsListEmpty())
        m_groupList->SetSelection(0);
    else
        m_groupList->SetValue(wxEmptyString);
    // The controls still show the deleted group here, so they are refilled from the newly selected
    // one.
    FillGroupProperitesBox();
    m_manager->reloadHotkeys();
}

bool GaugeGroupEditor::HasPendingChanges() const
{
    return m_saveButton && m_saveButton->IsEnabled();
}

wxCheckBox* GaugeGroupEditor::GetFlagCtrl(const wxString& column) const
{
    auto found = m_checkBoxes.find(column.ToStdString());
    return found == m_checkBoxes.end() ? nullptr : found->second;
}

int GaugeGroupEditor::Ask(const wxString& message, const wxString& title, long style)
{
    return wxMessageBox(message, title, style, this);
}

// The list already shows the new choice when this runs. If A's name was edited to C and the user
// then picks B, the save goes to A, the list entry A becomes C, B stays selected, and the fill
// loads B. Answering No drops the edits through the same fill.
void GaugeGroupEditor::OnGaugeGroup(wxCommandEvent& event)
{
    if (HasPendingChanges() &&
        Ask("Do you want to save the changes?", "Question", wxYES_NO | wxICON_QUESTION) == wxYES)
    {
        // The edits belong to the group shown before the selection changed.
        SaveProperties(m_currentGroup);
    }
    FillGroupProperitesBox();
}

void GaugeGroupEditor::OnButton(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case ID_SAVE:
        SaveProperties(wxEmptyString);
        // Reading the row back shows what was actually stored and resets the theme tracking.
        FillGroupProperitesBox();
        break;
    case ID_CLOSE:
        Close(false);
        break;
    case ID_REMOVE:
        DelGroup();
        break;
    case ID_SHOW:
        m_manager->showGroup(m_groupList->GetValue(), true);
        break;
    case ID_DUPLICATE:
        DuplicateCurrentGroup();
        break;
    default:
        event.Skip();
    }
}

void GaugeGroupEditor::OnChange(wxCommandEvent& event)
{
    if (m_saveButton)
        m_saveButton->Enable();
}

// Turns the native event of any property control into one EditorValueChangedEvent, which the frame
// handles in OnChange by enabling the save button. The theme flag and the hotkey owner label are
// updated first. ProcessWindowEvent runs synchronously, so the button is already enabled when this
// returns.
void GaugeGroupEditor::OnUserEdit(wxCommandEvent& event)
{
    if (event.GetId() == ID_THEME)
        m_themeEdited = true;
    if (event.GetId() == ID_HOTKEY)
        notify(m_hotkey->GetValue().empty() ? HOTKEY_INCOMPLETE : HOTKEY_COMPLETE);
    wxCommandEvent changed(EditorValueChangedEvent, event.GetId());
    changed.SetInt(1);
    changed.SetEventObject(event.GetEventObject());
    ProcessWindowEvent(changed);
}
