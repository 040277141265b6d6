// The hot-key profile editor of one target (a widget class with its commands): the user binds and removes
// keys of the commands, makes a profile the one in use, copies a profile, registers a profile file and
// removes a profile. Every change goes straight into the hot-key databases; widgets made afterwards load
// it.
#pragma once

#include "common/Observable.h"

#include <wx/frame.h>
#include <wx/wxsqlite3.h>

class wxButton;
class wxComboBox;
class wxGridBagSizer;
class wxListBox;
class wxStaticText;
class wxTextCtrl;
class wxTextCtrlHotKey;

class wxHotKeyManagerGUI : public wxFrame, public ObserverBase
{
public:
    enum
    {
        ID_SHORTCUTS = 1000,
        ID_COMMANDS = 1001,
        ID_KEYBOX = 1002,
        ID_REMOVE = 1003,
        ID_REMOVE_ALL = 1004,
        ID_ADD = 1005,
        ID_CLOSE = 1006,
        ID_ACTIVATE = 1007,
        ID_MAKE = 1009,
        ID_BROWSE = 1010,
        ID_REMOVE_PROFILE = 1011,
        ID_PROFILES = 1012
    };

    /// Builds the window (not shown) with the title as window title and first heading.
    wxHotKeyManagerGUI(wxWindow* parent, const wxString& title);
    ~wxHotKeyManagerGUI() override;

    /// Fills the window for the target of that title and loads its profile in use; false when the
    /// profile list cannot be opened.
    bool LoadTarget(const wxString& target);
    /// Loads one profile of the target for editing.
    void LoadProfile(const wxString& title);
    /// Opens a profile database and lists the target's commands; false when it cannot be read.
    bool LoadFile(const wxString& path);

    void notify(int code) override;
    void notify(int current, int total) override {}
    void notify(const wxString& message) override {}
    void Init(const wxString& title, const wxString& message, int range) override {}

    // The buttons' actions, also for callers that script the window.
    void AddHotKey();
    void RemoveHotKey();
    void RemoveAllHotKey();
    void SetProfile();
    void MakeNewProfile();
    void BrwProfile();
    void DelProfile();

    wxListBox* GetCommandList() const { return m_commandList; }
    wxListBox* GetShortcutList() const { return m_shortcutList; }
    wxTextCtrlHotKey* GetKeyBox() const { return m_keyBox; }
    wxComboBox* GetProfileCombo() const { return m_profileCombo; }
    wxTextCtrl* GetTitleText() const { return m_titleText; }
    wxStaticText* GetAssignedLabel() const { return m_assignedLabel; }
    wxStaticText* GetUsedLabel() const { return m_usedLabel; }
    wxStaticText* GetEditLabel() const { return m_editLabel; }
    int GetCurrentTargetId() const { return m_currTargetId; }

protected:
    /// Shows a message box; returns the button pressed (wxYES, wxOK, ...).
    virtual int Ask(const wxString& message, const wxString& caption, long style);
    /// The profile file the user picks; empty when cancelled.
    virtual wxString AskFile();
    /// The title the user enters for a registered file; false when cancelled.
    virtual bool AskTitle(wxString& title, bool withMessage);

private:
    void StartState();
    /// Sizes the frame to its layout, no taller than the screen.
    void FitToLayout();
    void PutHotKeys(const wxString& command);
    void UpdateHotKeyList();
    /// The profile list with the target list attached, or false after logging that no target is loaded.
    bool OpenProfileList(wxSQLite3Database& db, const char* caller);
    /// The file name of the target's profile titled so, or empty.
    wxString ProfileFileName(wxSQLite3Database& db, const wxString& title);
    /// Copies a profile file to a new name of the folder through a temp file; false (nothing left) on
    /// failure.
    bool CopyProfileFile(const wxString& from, const wxString& toName);

    void OnListBox(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnCombo(wxCommandEvent& event);

    wxWindow* m_panel = nullptr;
    wxSQLite3Database m_profileDb;
    wxString m_profileDbFile;
    wxString m_eventsDbFile;
    wxListBox* m_commandList = nullptr;
    wxListBox* m_shortcutList = nullptr;
    wxButton* m_removeButton = nullptr;
    wxButton* m_removeAllButton = nullptr;
    wxButton* m_addButton = nullptr;
    wxButton* m_activateButton = nullptr;
    wxTextCtrlHotKey* m_keyBox = nullptr;
    wxStaticText* m_assignedLabel = nullptr;
    wxGridBagSizer* m_mainSizer = nullptr;
    wxSizer* m_closeRow = nullptr;
    wxComboBox* m_profileCombo = nullptr;
    wxTextCtrl* m_titleText = nullptr;
    wxStaticText* m_editLabel = nullptr;
    wxStaticText* m_usedLabel = nullptr;
    wxStaticText* m_addProfileLabel = nullptr;
    wxGridBagSizer* m_copySizer = nullptr;
    wxString m_currTargetTitle;
    wxString m_profilesDbFile;
    wxString m_folder;
    int m_currTargetId = -1;

    wxDECLARE_EVENT_TABLE();
};
