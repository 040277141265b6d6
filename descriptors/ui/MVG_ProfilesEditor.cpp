/*
 * Builds a frame with two like-built columns, one for descriptor profiles and one for theme
 * profiles. A refresh reads the rows from the store and fills both a combo box with the titles and
 * a map from title to id. Commands resolve the selected title through that map, call the store
 * with the id and then read the list again, so the display follows the store even after a failed
 * write. Deleting passes two questions first: a plain confirmation, then a warning when gauge
 * groups report gauges that use the profile. SQLite errors from renaming and deleting end in a
 * message box here.
 */
#include "descriptors/ui/MVG_ProfilesEditor.h"

#include "common/Logger.h"
#include "common/QuorException.h"
#include "common/ui/ProgramIcon.h"
#include "descriptors/MultiGraphDescManager.h"
#include "descriptors/ui/DescEditorPrompter.h"
#include "descriptors/ui/MVG_DescEditor.h"
#include "descriptors/ui/MVG_ThemeEditor.h"
#include "widgets/GaugeProperties.h"
#include "widgets/groups/GaugeGroupManager.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/wxsqlite3.h>

namespace {

// Window ids of the two combo boxes. Their selection events are bound on the controls themselves,
// so these small numbers do not take part in event routing here.
enum
{
    ID_DESC_COMBO = 0,
    ID_THEME_COMBO = 1,
};

} // namespace

// An explicitly given store wins over the manager's own. With neither, the pointer stays null and
// the refreshes show empty lists. InitEditor ends with Show, so the frame is visible once the
// constructor returns.
MVG_ProfilesEditor::MVG_ProfilesEditor(wxWindow* parent, GaugeDescManager* manager,
                                       MultiGraphDescManager* profiles)
    : wxFrame(parent, wxID_ANY, "Multi Graph descriptor and theme profiles editor", wxDefaultPosition,
              wxDefaultSize, wxDEFAULT_FRAME_STYLE, "MVG_ProfilesEditor"),
      m_gdManager(manager),
      m_mgManager(profiles ? profiles : (manager ? manager->m_multiGraphDescs : nullptr))
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    setProgramIcon(this);
    InitEditor();
}

void MVG_ProfilesEditor::InitEditor()
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    // Creates one column and hands its controls back through the reference parameters, so the
    // members are set as soon as the call returns. The button handlers copy the three actions,
    // because the parameters end with the call while the handlers live as long as their buttons.
    auto column = [this, sizer](const wxString& caption, wxComboBox*& list, int listId, wxTextCtrl*& title,
                                wxButton*& del, const wxString& delLabel, std::function<void()> open,
                                std::function<void()> set, std::function<void()> remove) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, caption);
        auto* available = new wxStaticBoxSizer(wxHORIZONTAL, box->GetStaticBox(), "Available profiles");
        list = new wxComboBox(available->GetStaticBox(), listId, wxString(), wxDefaultPosition,
                              wxSize(200, -1), wxArrayString(), wxCB_READONLY);
        available->Add(list, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        auto* openButton = new wxButton(available->GetStaticBox(), wxID_ANY, "Open editor", wxDefaultPosition,
                                        wxDefaultSize, wxBU_EXACTFIT);
        available->Add(openButton, 0, wxALL, 5);
        box->Add(available, 0, wxEXPAND | wxALL, 5);
        auto* naming = new wxStaticBoxSizer(wxHORIZONTAL, box->GetStaticBox(), "Set profile title");
        title = new wxTextCtrl(naming->GetStaticBox(), wxID_ANY);
        naming->Add(title, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        auto* setButton = new wxButton(naming->GetStaticBox(), wxID_ANY, "Set", wxDefaultPosition,
                                       wxDefaultSize, wxBU_EXACTFIT);
        naming->Add(setButton, 0, wxALL, 5);
        box->Add(naming, 0, wxEXPAND | wxALL, 5);
        auto* deleting = new wxStaticBoxSizer(wxVERTICAL, box->GetStaticBox(), "Delete profile");
        del = new wxButton(deleting->GetStaticBox(), wxID_ANY, delLabel, wxDefaultPosition, wxDefaultSize,
                           wxBU_EXACTFIT);
        deleting->Add(del, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
        box->Add(deleting, 0, wxEXPAND | wxALL, 5);
        sizer->Add(box, 1, wxALL, 5);
        openButton->Bind(wxEVT_BUTTON, [open](wxCommandEvent&) { open(); });
        setButton->Bind(wxEVT_BUTTON, [set](wxCommandEvent&) { set(); });
        del->Bind(wxEVT_BUTTON, [remove](wxCommandEvent&) { remove(); });
        // The handler captures a plain copy of the pointer, not the reference parameter.
        // ChangeValue then puts the newly selected title in the box without sending a text event.
        wxTextCtrl* titleBox = title;
        list->Bind(wxEVT_COMBOBOX,
                   [titleBox](wxCommandEvent& event) { titleBox->ChangeValue(event.GetString()); });
    };
    column(
        "Descriptors", m_descCombo, ID_DESC_COMBO, m_descTitleCtrl, m_delDescButton, "Delete descriptor",
        [this] { OpenDescEditor(); }, [this] { SetDescTitle(); }, [this] { DelDesc(); });
    column(
        "Themes", m_themeCombo, ID_THEME_COMBO, m_themeTitleCtrl, m_delThemeButton, "Delete theme",
        [this] { OpenThemeEditor(); }, [this] { SetThemeTitle(); }, [this] { DelTheme(); });
    // Both columns must exist by now, as a refresh touches the combo box, the title box and the
    // delete button. Row 0 is asked for so that a profile is selected from the start; with an
    // empty list nothing is.
    RefreshDescList(0);
    RefreshThemeList(0);
    SetSizerAndFit(sizer);
    // The fitted size becomes the lower limit, so the user cannot shrink the frame until controls
    // are cut off.
    SetMinSize(GetSize());
    Show();
}

// Rebuilds the list and its title map while keeping the selection by id, which lets it survive a
// rename. Example: "Night" with id 3 is selected and was renamed to "Dark" in the store. The old
// map still gives 3 for "Night", the new rows hold "Dark" with 3, and so "Dark" is selected
// afterwards.
void MVG_ProfilesEditor::FillList(wxComboBox* list, wxVariantHashArray& rows, String2IntHash& titles)
{
    // The old id has to be read before the list and the map are cleared, since both are needed to
    // find it.
    const wxString selected = list->GetStringSelection();
    const auto was = titles.find(selected);
    const int selectedId = was != titles.end() ? was->second : 0;
    list->Clear();
    titles.clear();
    wxString keep;
    for (size_t i = 0; i < rows.GetCount(); ++i)
    {
        const wxString title = rows[i]["title"].MakeString();
        long id = 0;
        rows[i]["id"].Convert(&id);
        list->Append(title);
        titles[title] = static_cast<int>(id);
        // Id 0 stands for "nothing was selected", so a row with that id is never taken for the
        // former selection.
        if (id == selectedId && selectedId != 0)
            keep = title;
    }
    // When the former profile is gone, the list is left without a selection and the caller decides
    // which row to show.
    if (!keep.empty())
        list->SetStringSelection(keep);
}

void MVG_ProfilesEditor::RefreshDescList(int selection)
{
    wxVariantHashArray rows;
    if (m_mgManager)
        m_mgManager->GetMultiGraphDescProfiles(rows);
    FillList(m_descCombo, rows, m_descTitles);
    // Runs after FillList, so an explicit row overrides the selection kept by id. With three rows
    // 0 to 2 are accepted; 3 is ignored and the kept selection stands.
    if (selection != -1 && selection < static_cast<int>(m_descCombo->GetCount()))
        m_descCombo->SetSelection(selection);
    m_descTitleCtrl->ChangeValue(m_descCombo->GetStringSelection());
    // At least two profiles are needed for deleting, so the last one cannot be removed with this
    // button.
    m_delDescButton->Enable(m_descCombo->GetCount() > 1);
}

// Same steps as for the descriptors, on the theme controls and the theme title map. The two maps
// stay apart because a descriptor and a theme may share a title or an id.
void MVG_ProfilesEditor::RefreshThemeList(int selection)
{
    wxVariantHashArray rows;
    if (m_mgManager)
        m_mgManager->GetMultiGraphThemeProfiles(rows);
    FillList(m_themeCombo, rows, m_themeTitles);
    if (selection != -1 && selection < static_cast<int>(m_themeCombo->GetCount()))
        m_themeCombo->SetSelection(selection);
    m_themeTitleCtrl->ChangeValue(m_themeCombo->GetStringSelection());
    m_delThemeButton->Enable(m_themeCombo->GetCount() > 1);
}

// Returns 0 when the shown title is not in the map, the same "no profile" value that FillList
// uses.
int MVG_ProfilesEditor::SelectedId(wxComboBox* list, String2IntHash& titles) const
{
    const auto it = titles.find(list->GetStringSelection());
    return it == titles.end() ? 0 : it->second;
}

void MVG_ProfilesEditor::SetDescTitle()
{
    // Selecting a row copies its title into the box, so an unchanged box means there is nothing to
    // write.
    if (m_descTitleCtrl->GetValue() == m_descCombo->GetStringSelection())
        return;
    const int id = SelectedId(m_descCombo, m_descTitles);
    try
    {
        m_mgManager->SetMultiGraphDescProfileTitle(static_cast<unsigned>(id), m_descTitleCtrl->GetValue());
    }
    catch (const wxSQLite3Exception& e)
    {
        DescEditorPrompter::Error(this, "The title was not saved:\n" + e.GetMessage());
    }
    // Runs after a failure too: the box then returns to the stored title. On success, -1 keeps the
    // renamed profile selected through its id.
    RefreshDescList(-1);
}

// Follows the path of SetDescTitle on the theme list. Only SQLite errors are turned into a
// message; other exceptions pass on to the caller.
void MVG_ProfilesEditor::SetThemeTitle()
{
    if (m_themeTitleCtrl->GetValue() == m_themeCombo->GetStringSelection())
        return;
    const int id = SelectedId(m_themeCombo, m_themeTitles);
    try
    {
        m_mgManager->SetMultiGraphThemeProfileTitle(static_cast<unsigned>(id), m_themeTitleCtrl->GetValue());
    }
    catch (const wxSQLite3Exception& e)
    {
        DescEditorPrompter::Error(this, "The title was not saved:\n" + e.GetMessage());
    }
    RefreshThemeList(-1);
}

// "No" is the preset button, and any answer other than "Yes" keeps the profile.
bool MVG_ProfilesEditor::DelConfirm()
{
    return DescEditorPrompter::Get().Ask(this, "Do you really want to delete the selected profile?",
                                         "Confirm", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) == wxYES;
}

// The field tells the group query which gauge property to compare with the profile id. The result
// maps a group's name to the gauges found in it.
bool MVG_ProfilesEditor::ConfirmUsers(const wxString& field, int profileId, const wxString& firstLine)
{
    auto* groups = m_gdManager ? dynamic_cast<GaugeGroupManager*>(m_gdManager->m_groupManager) : nullptr;
    wxVariantHashArrayHash users;
    if (groups)
    {
        // Without the gauge groups no one can tell which gauges use the profile: nothing is deleted.
        try
        {
            groups->GetGroupDataByField(users, field, wxVariant(static_cast<long>(profileId)));
        }
        catch (const GroupManagerException& e)
        {
            DescEditorPrompter::Get().Ask(this,
                                          "The gauge groups cannot be asked which gauges use the profile; "
                                          "nothing was deleted.\n" +
                                              e.getErrorCodeAsString(),
                                          "Error", wxOK | wxICON_ERROR);
            return false;
        }
    }
    if (users.empty())
        return true;
    // Each group adds one line below the first. A group "Main" with two matching gauges adds
    // "Main: 2 gauge(s)".
    wxString text = firstLine;
    for (const auto& group : users)
        text += group.first + wxString::Format(": %i gauge(s)\n", static_cast<int>(group.second.GetCount()));
    text += "\n\nRealy want to delete?";
    // Cancel is preset, so pressing Enter without reading keeps the profile.
    return DescEditorPrompter::Get().Ask(this, text, "Warning",
                                         wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_QUESTION) == wxOK;
}

void MVG_ProfilesEditor::DelDesc()
{
    // The count is checked again here because the method is public and can be called without going
    // through the delete button. The check comes first, so no question is asked when the answer
    // could not matter.
    if (m_descCombo->GetCount() < 2 || !DelConfirm())
        return;
    const int id = SelectedId(m_descCombo, m_descTitles);
    if (!ConfirmUsers("descriptor", id, "This descriptor profile is used in these groups:\n"))
        return;
    try
    {
        m_mgManager->DelMultiGraphDescProfile(static_cast<unsigned>(id));
    }
    catch (const wxSQLite3Exception& e)
    {
        DescEditorPrompter::Error(this, "The profile was not deleted:\n" + e.GetMessage());
    }
    // Row 0 is selected whether or not the deletion worked. After a success the former id no
    // longer exists, so FillList alone would leave no selection.
    RefreshDescList(0);
}

// Runs the same checks in the same order as DelDesc, but asks the groups about the field
// "gauges.theme" and takes the id from the theme map.
void MVG_ProfilesEditor::DelTheme()
{
    if (m_themeCombo->GetCount() < 2 || !DelConfirm())
        return;
    const int id = SelectedId(m_themeCombo, m_themeTitles);
    if (!ConfirmUsers("gauges.theme", id, "This theme profile is used in these groups:\n"))
        return;
    try
    {
        m_mgManager->DelMultiGraphThemeProfile(static_cast<unsigned>(id));
    }
    catch (const wxSQLite3Exception& e)
    {
        DescEditorPrompter::Error(this, "The profile was not deleted:\n" + e.GetMessage());
    }
    RefreshThemeList(0);
}

// Looks in the map directly instead of using SelectedId, so that no selection yields null and not
// an editor for id 0.
wxFrame* MVG_ProfilesEditor::OpenDescEditor()
{
    const auto it = m_descTitles.find(m_descCombo->GetStringSelection());
    if (it == m_descTitles.end())
        return nullptr;
    // The editor gets the store already chosen in the constructor, so both windows change the same
    // profiles. As a child of this frame it is owned by the window system; callers must not delete
    // the returned pointer.
    auto* editor = new MVG_DescEditor(this, m_gdManager, it->second, m_mgManager);
    editor->InitEditor(0, 0);
    editor->Show();
    return editor;
}

wxFrame* MVG_ProfilesEditor::OpenThemeEditor()
{
    const auto it = m_themeTitles.find(m_themeCombo->GetStringSelection());
    if (it == m_themeTitles.end())
        return nullptr;
    // Unlike the descriptor editor, this one builds and shows itself in its constructor, so no
    // further calls follow.
    return new MVG_ThemeEditor(this, m_gdManager, it->second, m_mgManager);
}
