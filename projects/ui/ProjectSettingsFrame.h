// The project settings dialog: the loaded projects in a list, and the selected project file's contents as
// text fields, one notebook page per top-level element and one group of fields per child element; "Save"
// writes the project's name and firmware version back into its file.
#pragma once

#include <wx/dialog.h>

#include <map>
#include <vector>

class Project;
class ProjectManager;
class wxListBox;
class wxNotebook;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

/// Bit 0: only the element "ProjectSettings" becomes a page.
using ProjectNodeTypes = int;
constexpr ProjectNodeTypes ProjectNodeSettingsOnly = 1;

/// The label and the text field of one attribute.
struct PropertyGuiItem
{
    wxStaticText* label = nullptr;
    wxTextCtrl* text = nullptr;
};
/// Attribute name to its controls.
using PropertyGuiItemHash = std::map<wxString, PropertyGuiItem>;
/// Page name to one group per child element, in document order.
using PropertyGuiItemHashArrayHash = std::map<wxString, std::vector<PropertyGuiItemHash>>;

class ProjectSettingsFrame : public wxDialog
{
public:
    enum
    {
        idClose = 2,
        idSave = 3,
        idList = 4,
        idNotebook = 5
    };

    /// A null project means the manager's first; a project must be given or the manager hold one.
    ProjectSettingsFrame(wxWindow* parent, Project* project, ProjectManager* manager, ProjectNodeTypes types);

    void Init(Project* project);
    void LoadPrj(Project* project, bool build);
    void FillDlg(Project* project, bool build);
    void SetProjectToTitle(Project* project);
    void EnableTextControls(bool enable);
    void HideNotValidPages(Project* project);
    static void RemovePageByName(const wxString& name, wxNotebook* notebook);
    void EnablePages(bool enable);
    static void RemovePages(wxNotebook* notebook);
    static wxWindow* GetPageByName(const wxString& name, wxNotebook* notebook);
    /// Writes name and firmware version of the project on display; false (told to the user) on failure.
    bool Save();

    wxListBox* listBox() const { return m_list; }
    wxNotebook* notebook() const { return m_notebook; }
    wxStaticText* pathText() const { return m_path; }
    /// The text field of an attribute in a page's group, or null.
    wxTextCtrl* field(const wxString& page, size_t group, const wxString& attribute) const;

private:
    void OnButton(wxCommandEvent& event);
    void OnListBoxSel(wxCommandEvent& event);

    wxListBox* m_list = nullptr;
    wxNotebook* m_notebook = nullptr;
    std::map<wxString, wxWindow*> m_pages;
    wxStaticText* m_path = nullptr;
    ProjectManager* m_manager;
    ProjectNodeTypes m_types;
    PropertyGuiItemHashArrayHash m_items;
};
