// The small windows around choosing a project: the "No project selected!" dialog offering to open a
// project or pick a recent one, the chooser listing the loaded projects, and a frame showing the stored
// sessions. Their results are returned to whoever opens them.
#pragma once

#include "common/Observable.h"

#include <wx/dialog.h>
#include <wx/frame.h>

#include <functional>

class Project;
class ProjectManager;
class SessionSelectPanel;
class wxButton;
class wxListCtrl;
class wxListEvent;

/// The message boxes of the project windows (text, caption, style, parent) giving the box's answer;
/// tests answer them instead of the user. Empty: a real message box.
using ProjectMessageBox = std::function<int(const wxString&, const wxString&, long, wxWindow*)>;
void SetProjectMessageBox(ProjectMessageBox box);
int ProjectMessage(const wxString& text, const wxString& caption, long style, wxWindow* parent);

class NoProjectDialog : public wxDialog
{
public:
    enum
    {
        idOpen = 0,
        idRecent = 1,
        idCancel = 2
    };

    /// The title is always "No project selected!".
    NoProjectDialog(wxWindow* parent, int id = wxID_ANY, const wxString& title = wxString(),
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = wxDialogNameStr);

    /// Ends the modal dialog with the button's id.
    void OnButton(wxCommandEvent& event);
};

class ProjectChooserFrame : public wxDialog
{
public:
    enum
    {
        idLoad = 0,
        idCreate = 1,
        idCancel = 2
    };
    static const wxWindowID idProjectList;

    /// The style argument is not used: the chooser has no close or maximize box.
    ProjectChooserFrame(ProjectManager* manager, wxWindow* parent, int id = wxID_ANY,
                        const wxString& title = "Projects", const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = 0,
                        const wxString& name = wxDialogNameStr);

    bool IsEmpty() const;
    void InitList();
    void LoadRecents();
    void AddLineToList(const wxString& name, const wxString& path);
    /// False when the row does not exist.
    bool SelectLine(long row, bool select);
    /// Ends with wxID_OK when the selected row is a loaded project; otherwise tells the user and stays.
    void SelectProject();
    /// The project chosen, null until one was.
    Project* chosenProject() const { return m_project; }
    wxListCtrl* list() const { return m_list; }

private:
    void OnButton(wxCommandEvent& event);
    void OnListAcitvated(wxListEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    ProjectManager* m_manager;
    wxListCtrl* m_list = nullptr;
    Project* m_project = nullptr;
};

/// The stored sessions in a frame of their own; a session picked there changes nothing.
class SessionSelectFrame : public wxFrame, public ObserverBase
{
public:
    SessionSelectFrame(wxWindow* parent, int id, const wxString& title);
    ~SessionSelectFrame() override;

    void notify(int) override {}
    void notify(const wxString&) override {}
    void notify(int, int) override {}
    void Init(const wxString&, const wxString&, int) override {}

    SessionSelectPanel* panel() const { return m_panel; }

private:
    SessionSelectPanel* m_panel = nullptr;
};
