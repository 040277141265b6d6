// Where each dialog frame was, how large and whether maximized, kept per layout name (the frame's title) in
// the SQLite file "dialogLayout.db" of the configuration folder.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/wxsqlite3.h>

class DialogsLayoutManager
{
public:
    static const char* const CreateStatement;

    DialogsLayoutManager() = default;
    ~DialogsLayoutManager();
    DialogsLayoutManager(const DialogsLayoutManager&) = delete;
    DialogsLayoutManager& operator=(const DialogsLayoutManager&) = delete;

    /// Opens the file (the configuration folder's "dialogLayout.db" for an empty name), creating the table
    /// or its "maximized" column when missing. A file that cannot serve is reported once; the store then
    /// answers every load with "no layout" and saves nothing. Never throws.
    bool OpenDB(const wxString& fileName = wxEmptyString);
    bool IsOpen() const { return m_open; }

    /// Stores one frame's layout; a maximized frame keeps the position and size of its last normal close.
    /// True when a row changed. Frames save while being destroyed, so errors are logged, never thrown.
    bool SaveLayout(const wxString& name, int x, int y, int width, int height, bool maximized);
    /// False (outputs untouched) when there is no row or the store cannot be read. The result is kept
    /// reachable on a display of `display` size (the primary display when none is given).
    bool LoadLayout(const wxString& name, wxPoint& position, wxSize& size, bool& maximized,
                    wxSize display = wxDefaultSize);

    /// Moves and sizes a stored layout onto a display of that size: a position off the display becomes
    /// 10, a width outside 100 .. display width 200, a height outside 50 .. display height 100.
    static void KeepReachable(wxPoint& position, wxSize& size, const wxSize& display);

private:
    void reportOnce(const wxString& what, const wxString& error);

    wxSQLite3Database m_db;
    wxString m_fileName;
    bool m_open = false;
    bool m_reported = false;
};
