// The dialog manager as the firmware windows see it: it opens a data-defined dialog by name and hands the
// opened dialog the symbol names it should mark. The manager of the data-defined dialogs implements it.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class wxWindow;

class UserDialogBase
{
public:
    explicit UserDialogBase(wxWindow* window = nullptr) : m_window(window) {}
    virtual ~UserDialogBase() = default;
    UserDialogBase(const UserDialogBase&) = delete;
    UserDialogBase& operator=(const UserDialogBase&) = delete;

    /// Marks the names of `targets` (split at ",", none for an empty text) and opens the dialog registered
    /// under `name`; an unknown name opens nothing.
    virtual void showDialog(const wxString& name, const wxString& targets);

    /// The window the manager serves (the main window); may be null.
    wxWindow* getWindow() const { return m_window; }
    const wxArrayString& getMarkedSymbols() const { return m_markedSymbols; }

protected:
    /// Opens the dialog registered under `name`, which receives the marked names; false when none is.
    virtual bool openDialog(const wxString& name) = 0;

    wxWindow* m_window;
    wxArrayString m_markedSymbols;
};
