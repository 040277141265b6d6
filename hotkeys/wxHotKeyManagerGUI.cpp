#include "hotkeys/wxHotKeyManagerGUI.h"

#include "common/Logger.h"
#include "common/ui/ProgramIcon.h"
#include "common/ui/WindowPlace.h"
#include "config/wxSqliteHelper.h"
#include "hotkeys/HotKeyStore.h"
#include "hotkeys/wxTextCtrlHotKey.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/gbsizer.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/regex.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include <algorithm>
#include <unistd.h>

wxBEGIN_EVENT_TABLE(wxHotKeyManagerGUI, wxFrame)
    EVT_LISTBOX(wxHotKeyManagerGUI::ID_SHORTCUTS, wxHotKeyManagerGUI::OnListBox)
    EVT_LISTBOX(wxHotKeyManagerGUI::ID_COMMANDS, wxHotKeyManagerGUI::OnListBox)
    EVT_BUTTON(wxID_ANY, wxHotKeyManagerGUI::OnButton)
    EVT_COMBOBOX(wxHotKeyManagerGUI::ID_PROFILES, wxHotKeyManagerGUI::OnCombo)
wxEND_EVENT_TABLE()

namespace {
// Temp files may or may not be there; the framework reports removing a missing one as an error.
void removeTempFile(const wxString& path)
{
    if (wxFileExists(path))
        wxRemoveFile(path);
}

wxStaticLine* line(wxWindow* parent, long style = wxLI_HORIZONTAL)
{
    return new wxStaticLine(parent, wxID_ANY, wxDefaultPosition,
                            style == wxLI_HORIZONTAL ? wxSize(-1, 2) : wxSize(2, -1), style);
}
} // namespace

wxHotKeyManagerGUI::wxHotKeyManagerGUI(wxWindow* parent, const wxString& title)
    : wxFrame(parent, wxID_ANY, title)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    setProgramIcon(this);
    m_folder = HotKeyStore::Folder();
    m_profilesDbFile = m_folder + "profiles.db";

    auto* panel = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
    m_panel = panel;
    panel->SetScrollbars(0, 10, 0, 50);
    m_mainSizer = new wxGridBagSizer(0, 0);
    const int border = 5;
    m_mainSizer->Add(
        new wxStaticText(panel, wxID_ANY,
                         "Important to know that if there is a collision with global hotkeys\n(for "
                         "example gauge group hotkeys) the global hotkey will be used and this will be "
                         "ignored!",
                         wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL),
        wxGBPosition(0, 0), wxGBSpan(1, 2), wxALL | wxALIGN_CENTER, border);

    auto* profiles = new wxBoxSizer(wxHORIZONTAL);
    profiles->Add(new wxStaticText(panel, wxID_ANY, "Profiles:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, border);
    m_profileCombo = new wxComboBox(panel, ID_PROFILES, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                    nullptr, wxCB_READONLY | wxCB_SORT);
    profiles->Add(m_profileCombo, 1, wxALL | wxEXPAND, border);
    m_mainSizer->Add(profiles, wxGBPosition(1, 0), wxGBSpan(1, 2), wxEXPAND);
    m_usedLabel = new wxStaticText(panel, wxID_ANY, "used");
    m_mainSizer->Add(m_usedLabel, wxGBPosition(2, 0), wxGBSpan(1, 2), wxALL, border);
    m_mainSizer->Add(line(panel), wxGBPosition(3, 0), wxGBSpan(1, 2), wxALL | wxEXPAND, border);
    m_editLabel = new wxStaticText(panel, wxID_ANY, title);
    wxFont bold = GetFont();
    bold.SetPointSize(bold.GetPointSize() + 2);
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    m_editLabel->SetFont(bold);
    m_mainSizer->Add(m_editLabel, wxGBPosition(4, 0), wxGBSpan(1, 2), wxALL | wxALIGN_CENTER, border);
    m_mainSizer->Add(new wxStaticText(panel, wxID_ANY, "Commands:"), wxGBPosition(5, 0), wxDefaultSpan,
                     wxALL | wxALIGN_CENTER, border);
    m_mainSizer->Add(new wxStaticText(panel, wxID_ANY, "Shortcuts:"), wxGBPosition(5, 1), wxDefaultSpan,
                     wxALL | wxALIGN_CENTER, border);
    m_commandList = new wxListBox(panel, ID_COMMANDS);
    m_mainSizer->Add(m_commandList, wxGBPosition(6, 0), wxDefaultSpan, wxALL | wxEXPAND, border);

    auto* keys = new wxBoxSizer(wxVERTICAL);
    m_shortcutList = new wxListBox(panel, ID_SHORTCUTS);
    keys->Add(m_shortcutList, 1, wxALL | wxEXPAND, border);
    auto* removes = new wxBoxSizer(wxHORIZONTAL);
    m_removeButton = new wxButton(panel, ID_REMOVE, "Remove");
    m_removeAllButton = new wxButton(panel, ID_REMOVE_ALL, "Remove All");
    removes->Add(m_removeButton, 0, wxALL, border);
    removes->Add(m_removeAllButton, 0, wxALL, border);
    keys->Add(removes, 0, wxALIGN_CENTER);
    keys->Add(new wxStaticText(panel, wxID_ANY, "New Shortcut:"), 0, wxALL, border);
    m_keyBox = new wxTextCtrlHotKey(panel, ID_KEYBOX);
    keys->Add(m_keyBox, 0, wxALL | wxEXPAND, border);
    keys->Add(new wxStaticText(panel, wxID_ANY, "Currently assigned to:"), 0, wxALL, border);
    m_assignedLabel = new wxStaticText(panel, wxID_ANY, wxString(), wxDefaultPosition, wxSize(-1, 20),
                                       wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE | wxBORDER_SIMPLE);
    m_assignedLabel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
    keys->Add(m_assignedLabel, 0, wxALL | wxEXPAND, border);
    m_addButton = new wxButton(panel, ID_ADD, "Add");
    keys->Add(m_addButton, 0, wxALL | wxALIGN_CENTER, border);
    m_mainSizer->Add(keys, wxGBPosition(6, 1), wxDefaultSpan, wxEXPAND);

    m_mainSizer->Add(line(panel), wxGBPosition(7, 0), wxGBSpan(1, 2), wxALL | wxEXPAND, border);
    m_activateButton = new wxButton(panel, ID_ACTIVATE, "Activate profile");
    m_mainSizer->Add(m_activateButton, wxGBPosition(8, 0), wxGBSpan(1, 2), wxALL | wxALIGN_CENTER, border);
    m_mainSizer->Add(line(panel), wxGBPosition(9, 0), wxGBSpan(1, 2), wxALL | wxEXPAND, border);

    auto* tools = new wxBoxSizer(wxHORIZONTAL);
    m_copySizer = new wxGridBagSizer(0, 0);
    m_copySizer->Add(new wxStaticText(panel, wxID_ANY, "Make a copy from this profile:"), wxGBPosition(0, 0),
                     wxGBSpan(1, 3), wxALL, 3);
    m_copySizer->Add(new wxStaticText(panel, wxID_ANY, "Title:"), wxGBPosition(1, 0), wxDefaultSpan,
                     wxALL | wxALIGN_CENTER_VERTICAL, 3);
    m_titleText = new wxTextCtrl(panel, wxID_ANY);
    m_copySizer->Add(m_titleText, wxGBPosition(1, 1), wxDefaultSpan, wxALL | wxEXPAND, 3);
    m_copySizer->Add(new wxButton(panel, ID_MAKE, "Make"), wxGBPosition(1, 2), wxDefaultSpan, wxALL, 3);
    tools->Add(m_copySizer, 1, wxEXPAND);
    tools->Add(line(panel, wxLI_VERTICAL), 0, wxALL | wxEXPAND, 3);
    auto* add = new wxBoxSizer(wxVERTICAL);
    m_addProfileLabel = new wxStaticText(panel, wxID_ANY, "Add");
    add->Add(m_addProfileLabel, 0, wxALL, 3);
    add->Add(new wxButton(panel, ID_BROWSE, "Browse"), 0, wxALL | wxALIGN_CENTER, 3);
    tools->Add(add, 0, wxEXPAND);
    tools->Add(line(panel, wxLI_VERTICAL), 0, wxALL | wxEXPAND, 3);
    auto* remove = new wxBoxSizer(wxVERTICAL);
    remove->Add(new wxStaticText(panel, wxID_ANY, "Remove current profile"), 0, wxALL, 3);
    remove->Add(new wxButton(panel, ID_REMOVE_PROFILE, "Remove"), 0, wxALL | wxALIGN_CENTER, 3);
    tools->Add(remove, 0, wxEXPAND);
    m_mainSizer->Add(tools, wxGBPosition(10, 0), wxGBSpan(1, 2), wxALL | wxEXPAND, border);
    m_mainSizer->AddGrowableCol(0);
    m_mainSizer->AddGrowableCol(1);
    m_mainSizer->AddGrowableRow(6);
    panel->SetSizer(m_mainSizer);
    // Close stands below the scrolled settings, in view however little of them the screen leaves room for.
    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(panel, 1, wxEXPAND);
    frameSizer->Add(new wxStaticLine(this), 0, wxLEFT | wxRIGHT | wxEXPAND, border);
    m_closeRow = new wxBoxSizer(wxHORIZONTAL);
    m_closeRow->Add(new wxButton(this, ID_CLOSE, "Close"), 0, wxALL, border);
    frameSizer->Add(m_closeRow, 0, wxALIGN_CENTER);
    SetSizer(frameSizer);

    m_keyBox->m_observers.Add(this);
    m_activateButton->Disable();
    StartState();
    FitToLayout();
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
}

wxHotKeyManagerGUI::~wxHotKeyManagerGUI()
{
    const int at = m_keyBox->m_observers.Index(this);
    if (at != wxNOT_FOUND)
        m_keyBox->m_observers.RemoveAt(at);
    if (m_profileDb.IsOpen())
        m_profileDb.Close();
}

int wxHotKeyManagerGUI::Ask(const wxString& message, const wxString& caption, long style)
{
    return wxMessageBox(message, caption, style, this);
}

wxString wxHotKeyManagerGUI::AskFile()
{
    wxFileDialog dialog(this, wxFileSelectorPromptStr, m_folder, wxString(),
                        "Hotkey profile database files (*.db;*.s3db)|*.db;*.s3db",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

bool wxHotKeyManagerGUI::AskTitle(wxString& title, bool withMessage)
{
    wxTextEntryDialog dialog(this, withMessage ? "The profile's title:" : "", wxGetTextFromUserPromptStr,
                             title, wxOK | wxCANCEL | wxCENTRE);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    title = dialog.GetValue();
    return true;
}

bool wxHotKeyManagerGUI::OpenProfileList(wxSQLite3Database& db, const char* caller)
{
    if (m_currTargetId == -1)
    {
        Logger::logHere(caller, __LINE__, "m_currTargetId = -1 !");
        return false;
    }
    wxSqliteHelper::OpenConnection(db, m_profilesDbFile);
    wxSqliteHelper::AttachDB(&db, "targetdb", m_folder + "targets.db");
    return true;
}

bool wxHotKeyManagerGUI::LoadTarget(const wxString& target)
{
    SetTitle("HotKey managing for " + target);
    m_currTargetTitle = target;
    m_addProfileLabel->SetLabel("Add profile for " + target);
    wxString activePath;
    {
        wxSQLite3Database db;
        try
        {
            wxSqliteHelper::OpenConnection(db, m_profilesDbFile);
        }
        catch (wxSQLite3Exception& e)
        {
            Logger::logf(0, "%s", "wxHotKeyManagerGUI::LoadTarget sqllite exception msg=" + e.GetMessage());
            return false;
        }
        wxSqliteHelper::AttachDB(&db, "targetdb", m_folder + "targets.db");
        m_profileCombo->Clear();
        wxSQLite3Statement query =
            db.PrepareStatement("SELECT profiles.target_id, profiles.title, profiles.filename, "
                                "profiles.isuse, targets.symboltablefile "
                                "FROM profiles INNER JOIN targets ON profiles.target_id = targets.id WHERE "
                                "targets.title = ? ORDER BY "
                                "profiles.title ASC");
        query.Bind(1, target);
        wxSQLite3ResultSet rows = query.ExecuteQuery();
        bool first = true;
        wxString selected;
        while (rows.NextRow())
        {
            if (first)
            {
                const wxString events = wxSqliteHelper::Text(rows, 4, wxString());
                m_eventsDbFile = HotKeyStore::IsBareFileName(events) ? m_folder + events : wxString();
                first = false;
            }
            m_currTargetId = rows.GetInt(0);
            const wxString title = wxSqliteHelper::Text(rows, 1, wxString());
            m_profileCombo->Append(title);
            if (rows.GetInt(3) == 1)
            {
                const wxString file = wxSqliteHelper::Text(rows, 2, wxString());
                activePath = HotKeyStore::IsBareFileName(file) ? m_folder + file : wxString();
                m_editLabel->SetLabel("Edit profile: " + title);
                selected = title;
                m_usedLabel->SetLabel("Currently used profile on " + target + ": " + title);
            }
        }
        if (!selected.empty())
            m_profileCombo->SetStringSelection(selected);
        if (first)
            m_usedLabel->SetLabel("No profile of " + target + " is installed.");
    }
    Logger::logf(0, "%s", "m_eventsDbFile=" + m_eventsDbFile);
    LoadFile(activePath);
    return true;
}

bool wxHotKeyManagerGUI::LoadFile(const wxString& path)
{
    m_profileDbFile = path;
    // A refused file shows nothing of the profile shown before: its commands would edit no profile.
    StartState();
    wxArrayString commands;
    wxString error;
    if (!HotKeyStore::OpenProfile(m_profileDb, path, m_eventsDbFile, commands, error))
    {
        Logger::logf(0, "%s", "wxHotKeyManagerGUI::LoadFile " + error);
        return false;
    }
    for (const wxString& title : commands)
        m_commandList->Append(title);

    FitToLayout();
    SetMinSize(GetSize());
    const int w = m_commandList->GetSize().GetWidth();
    m_assignedLabel->SetMinSize(wxSize(w + 10, 20));
    m_commandList->SetMinSize(wxSize(w, int(1.3 * w)));
    FitToLayout();
    m_commandList->SetMinSize(wxSize(w, 100));
    return true;
}

void wxHotKeyManagerGUI::FitToLayout()
{
    // A panel that scrolls vertically asks for no height of its own: the frame takes the layout's, at
    // most the screen's, and the panel scrolls beyond it. Its width keeps room for the scroll bar, which
    // shows where a window manager's title bar leaves the panel lower than the layout: without it the bar
    // would cover the layout's right edge.
    m_panel->SetMinSize(wxDefaultSize);
    wxSize size = m_mainSizer->GetMinSize();
    // The screen's room for the window's inside less the Close row below the panel.
    const int closeRow = m_closeRow->GetMinSize().y + 2;
    size.y = std::min(size.y, WindowPlace::InsideHeight(this) - closeRow);
    size.x += std::max(0, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_panel));
    m_panel->SetMinSize(size);
    Fit();
    m_panel->SetMinSize(wxDefaultSize);
}

void wxHotKeyManagerGUI::LoadProfile(const wxString& title)
{
    wxString file;
    {
        wxSQLite3Database db;
        try
        {
            if (!OpenProfileList(db, __PRETTY_FUNCTION__))
                return;
        }
        catch (wxSQLite3Exception& e)
        {
            Logger::logf(0, "%s", "wxHotKeyManagerGUI::LoadProfile sqllite exception msg=" + e.GetMessage());
            return;
        }
        wxSQLite3Statement query = db.PrepareStatement(
            "SELECT title, filename, isuse FROM profiles WHERE title = ? AND target_id = ?");
        query.Bind(1, title);
        query.Bind(2, m_currTargetId);
        wxSQLite3ResultSet row = query.ExecuteQuery();
        if (!row.NextRow())
            return;
        m_editLabel->SetLabel("Edit profile: " + wxSqliteHelper::Text(row, 0, wxString()));
        file = wxSqliteHelper::Text(row, 1, wxString());
        m_activateButton->Enable(row.GetInt(2) != 1);
    }
    LoadFile(HotKeyStore::IsBareFileName(file) ? m_folder + file : wxString());
}

void wxHotKeyManagerGUI::StartState()
{
    m_removeButton->Disable();
    m_removeAllButton->Disable();
    m_addButton->Disable();
    m_commandList->Clear();
    m_keyBox->ChangeValue(wxString());
    m_assignedLabel->SetLabel(wxString());
    m_shortcutList->Clear();
}

void wxHotKeyManagerGUI::PutHotKeys(const wxString& command)
{
    wxSQLite3Statement query =
        m_profileDb.PrepareStatement("SELECT keystring FROM hotkeys WHERE event_id = (SELECT event_id FROM "
                                     "hotkeyevent WHERE title = ?) ORDER BY "
                                     "id ASC");
    query.Bind(1, command);
    wxSQLite3ResultSet rows = query.ExecuteQuery();
    m_shortcutList->Clear();
    while (rows.NextRow())
        m_shortcutList->Append(wxSqliteHelper::Text(rows, 0, wxString()));
    const bool any = m_shortcutList->GetCount() > 0;
    if (any)
        m_shortcutList->SetSelection(0);
    m_removeButton->Enable(any);
    m_removeAllButton->Enable(any);
}

void wxHotKeyManagerGUI::UpdateHotKeyList()
{
    PutHotKeys(m_commandList->GetStringSelection());
}

void wxHotKeyManagerGUI::notify(int code)
{
    if (code == wxTextCtrlHotKey::NOTIFY_COMPLETE)
    {
        wxString holder;
        if (m_profileDb.IsOpen() && m_profileDb.TableExists("hotkeys"))
        {
            wxSQLite3Statement query = m_profileDb.PrepareStatement(
                "SELECT hotkeyevent.title FROM hotkeyevent INNER JOIN hotkeys ON hotkeyevent.event_id = "
                "hotkeys.event_id WHERE hotkeys.keystring = ? ORDER BY hotkeys.id");
            query.Bind(1, m_keyBox->GetValue());
            wxSQLite3ResultSet row = query.ExecuteQuery();
            if (row.NextRow())
                holder = wxSqliteHelper::Text(row, 0, wxString());
        }
        m_assignedLabel->SetLabel(" " + holder + " ");
        m_addButton->Enable();
    }
    else if (code == wxTextCtrlHotKey::NOTIFY_INCOMPLETE)
    {
        m_addButton->Disable();
        m_assignedLabel->SetLabel(wxString());
    }
}

void wxHotKeyManagerGUI::AddHotKey()
{
    wxSQLite3Statement insert =
        m_profileDb.PrepareStatement("INSERT INTO hotkeys (event_id, keystring) VALUES ((SELECT event_id "
                                     "FROM hotkeyevent WHERE title = ?), ?)");
    insert.Bind(1, m_commandList->GetStringSelection());
    insert.Bind(2, m_keyBox->GetValue());
    insert.ExecuteUpdate();
    UpdateHotKeyList();
}

// Removing a key of one command leaves the same key of other commands bound.
void wxHotKeyManagerGUI::RemoveHotKey()
{
    wxSQLite3Statement remove =
        m_profileDb.PrepareStatement("DELETE FROM hotkeys WHERE keystring = ? AND event_id = (SELECT "
                                     "event_id FROM hotkeyevent WHERE title = ?)");
    remove.Bind(1, m_shortcutList->GetStringSelection());
    remove.Bind(2, m_commandList->GetStringSelection());
    remove.ExecuteUpdate();
    UpdateHotKeyList();
}

void wxHotKeyManagerGUI::RemoveAllHotKey()
{
    m_profileDb.Begin();
    wxSQLite3Statement remove =
        m_profileDb.PrepareStatement("DELETE FROM hotkeys WHERE keystring = ? AND event_id = (SELECT "
                                     "event_id FROM hotkeyevent WHERE title = ?)");
    for (unsigned i = 0; i < m_shortcutList->GetCount(); ++i)
    {
        remove.Bind(1, m_shortcutList->GetString(i));
        remove.Bind(2, m_commandList->GetStringSelection());
        remove.ExecuteUpdate();
        remove.Reset();
    }
    m_profileDb.Commit();
    UpdateHotKeyList();
}

void wxHotKeyManagerGUI::SetProfile()
{
    const wxString title = m_profileCombo->GetValue();
    wxSQLite3Database db;
    if (!OpenProfileList(db, __PRETTY_FUNCTION__))
        return;
    db.Begin();
    wxSQLite3Statement none = db.PrepareStatement("UPDATE profiles SET isuse = 0 WHERE target_id = ?");
    none.Bind(1, m_currTargetId);
    none.ExecuteUpdate();
    wxSQLite3Statement one =
        db.PrepareStatement("UPDATE profiles SET isuse = 1 WHERE target_id = ? AND title = ?");
    one.Bind(1, m_currTargetId);
    one.Bind(2, title);
    one.ExecuteUpdate();
    db.Commit();
    m_usedLabel->SetLabel("Currently used profile on " + m_currTargetTitle + ": " + title);
    m_activateButton->Disable();
}

wxString wxHotKeyManagerGUI::ProfileFileName(wxSQLite3Database& db, const wxString& title)
{
    wxSQLite3Statement query =
        db.PrepareStatement("SELECT filename FROM profiles WHERE target_id = ? AND title = ?");
    query.Bind(1, m_currTargetId);
    query.Bind(2, title);
    wxSQLite3ResultSet row = query.ExecuteQuery();
    return row.NextRow() ? wxSqliteHelper::Text(row, 0, wxString()) : wxString();
}

namespace {
int titleCount(wxSQLite3Database& db, int target, const wxString& title)
{
    wxSQLite3Statement query =
        db.PrepareStatement("SELECT count(*) FROM profiles WHERE target_id = ? AND title = ?");
    query.Bind(1, target);
    query.Bind(2, title);
    return query.ExecuteScalar();
}

bool insertProfile(wxSQLite3Database& db, int target, const wxString& title, const wxString& file)
{
    wxSQLite3Statement insert =
        db.PrepareStatement("INSERT INTO profiles (target_id, title, filename, isuse) VALUES (?, ?, ?, 0)");
    insert.Bind(1, target);
    insert.Bind(2, title);
    insert.Bind(3, file);
    return insert.ExecuteUpdate() == 1;
}
} // namespace

bool wxHotKeyManagerGUI::CopyProfileFile(const wxString& from, const wxString& toName)
{
    const wxString target = m_folder + toName;
    const wxString temp = target + wxString::Format(".tmp%d", int(::getpid()));
    if (!wxCopyFile(from, temp, true) || wxFileExists(target) || !wxRenameFile(temp, target, false))
    {
        removeTempFile(temp);
        return false;
    }
    return true;
}

void wxHotKeyManagerGUI::MakeNewProfile()
{
    wxSQLite3Database db;
    if (!OpenProfileList(db, __PRETTY_FUNCTION__))
        return;
    const wxString title = m_titleText->GetValue();
    if (titleCount(db, m_currTargetId, title) > 0)
    {
        db.Close();
        Ask("This title is alredy exists!\nPlease select an other one.", "Error", wxOK);
        return;
    }
    const wxString source = ProfileFileName(db, m_profileCombo->GetValue());
    if (!HotKeyStore::IsBareFileName(source) || !wxFileExists(m_folder + source))
    {
        Ask("Choose the profile to copy first.", "Error", wxOK);
        return;
    }
    wxString base = m_currTargetTitle + "_" + title;
    wxRegEx("[^a-zA-Z0-9_]", wxRE_EXTENDED).ReplaceAll(&base, wxString());
    wxString name = base + ".db";
    for (int n = 0; wxFileExists(m_folder + name); ++n)
        name = wxString::Format("%s-%i.db", base, n);
    // The copy first: a profile row never names a file that is not there.
    if (!CopyProfileFile(m_folder + source, name))
    {
        Ask("The profile could not be copied to " + name + ".", "Error", wxOK | wxICON_ERROR);
        return;
    }
    insertProfile(db, m_currTargetId, title, name);
    m_profileCombo->Append(title);
    m_titleText->ChangeValue(wxString());
}

void wxHotKeyManagerGUI::BrwProfile()
{
    if (m_currTargetId == -1)
    {
        Logger::logHere(__PRETTY_FUNCTION__, __LINE__, "m_currTargetId = -1 !");
        return;
    }
    const wxString chosen = AskFile();
    if (chosen.empty())
        return;
    // A profile names a file of the hot-keys folder: one from elsewhere is copied in under its own name.
    const wxString name = wxFileName(chosen).GetFullName();
    const bool inFolder = wxFileName(chosen).GetPath(wxPATH_GET_SEPARATOR) == m_folder;
    if (!inFolder && wxFileExists(m_folder + name))
    {
        Ask("The hot-keys folder holds a file " + name + " already.", "Error", wxOK | wxICON_ERROR);
        return;
    }
    try
    {
        wxSQLite3Database check;
        check.Open(chosen, wxString(), WXSQLITE_OPEN_READONLY);
        if (!check.TableExists("hotkeys"))
        {
            Ask(name + " holds no hot-key profile.", "Error", wxOK | wxICON_ERROR);
            return;
        }
    }
    catch (wxSQLite3Exception&)
    {
        Ask(name + " holds no hot-key profile.", "Error", wxOK | wxICON_ERROR);
        return;
    }
    wxSQLite3Database db;
    if (!OpenProfileList(db, __PRETTY_FUNCTION__))
        return;
    wxString title;
    if (!AskTitle(title, true))
        return;
    while (titleCount(db, m_currTargetId, title) != 0)
        if (!AskTitle(title, false))
            return;
    if (!inFolder && !CopyProfileFile(chosen, name))
    {
        Ask("The profile could not be copied to " + name + ".", "Error", wxOK | wxICON_ERROR);
        return;
    }
    insertProfile(db, m_currTargetId, title, name);
    m_profileCombo->Append(title);
}

void wxHotKeyManagerGUI::DelProfile()
{
    if (m_currTargetId == -1)
    {
        Logger::logHere(__PRETTY_FUNCTION__, __LINE__, "m_currTargetId = -1 !");
        return;
    }
    if (m_profileCombo->GetCount() == 1)
    {
        Ask("You can't remove the only profile for " + m_currTargetTitle, wxMessageBoxCaptionStr, wxOK);
        return;
    }
    if (Ask("Do you really want to delete the selected profile?", "Confirm",
            wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) != wxYES)
        return;
    const wxString title = m_profileCombo->GetValue();
    {
        wxSQLite3Database db;
        if (!OpenProfileList(db, __PRETTY_FUNCTION__))
            return;
        wxSQLite3Statement used =
            db.PrepareStatement("SELECT isuse FROM profiles WHERE target_id = ? AND title = ?");
        used.Bind(1, m_currTargetId);
        used.Bind(2, title);
        wxSQLite3ResultSet row = used.ExecuteQuery();
        const bool wasUsed = row.NextRow() && row.GetInt(0) != 0;
        row.Finalize();
        wxSQLite3Statement remove =
            db.PrepareStatement("DELETE FROM profiles WHERE target_id = ? AND title = ?");
        remove.Bind(1, m_currTargetId);
        remove.Bind(2, title);
        remove.ExecuteUpdate();
        if (wasUsed)
        {
            wxSQLite3Statement next = db.PrepareStatement(
                "SELECT id, title FROM profiles WHERE target_id = ? ORDER BY title ASC LIMIT 1");
            next.Bind(1, m_currTargetId);
            wxSQLite3ResultSet first = next.ExecuteQuery();
            if (first.NextRow())
            {
                wxSQLite3Statement use = db.PrepareStatement("UPDATE profiles SET isuse = 1 WHERE id = ?");
                use.Bind(1, first.GetInt(0));
                use.ExecuteUpdate();
                m_usedLabel->SetLabel("Currently used profile on " + m_currTargetTitle + ": " +
                                      wxSqliteHelper::Text(first, 1, wxString()));
            }
        }
    }
    const int at = m_profileCombo->FindString(title, true);
    if (at != wxNOT_FOUND)
        m_profileCombo->Delete(at);
    m_profileCombo->SetSelection(0);
    LoadProfile(m_profileCombo->GetValue());
}

void wxHotKeyManagerGUI::OnListBox(wxCommandEvent& event)
{
    if (event.GetId() == ID_COMMANDS)
        PutHotKeys(m_commandList->GetStringSelection());
}

void wxHotKeyManagerGUI::OnCombo(wxCommandEvent&)
{
    LoadProfile(m_profileCombo->GetValue());
}

void wxHotKeyManagerGUI::OnButton(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case ID_REMOVE:
        RemoveHotKey();
        break;
    case ID_REMOVE_ALL:
        RemoveAllHotKey();
        break;
    case ID_ADD:
        AddHotKey();
        break;
    case ID_CLOSE:
        Close();
        break;
    case ID_ACTIVATE:
        SetProfile();
        break;
    case ID_MAKE:
        MakeNewProfile();
        break;
    case ID_BROWSE:
        BrwProfile();
        break;
    case ID_REMOVE_PROFILE:
        DelProfile();
        break;
    default:
        event.Skip();
    }
}
