// The dialog manager as the firmware windows see it: it opens a data-defined dialog by name and hands the
// opened dialog the symbol names it should mark. The manager of the data-defined dialogs implements it.
#pragma once

#include "widgets/table/DialogStepperIF.h"

#include <wx/arrstr.h>
#include <wx/string.h>

class wxMenuBar;
class wxWindow;

class UserDialogBase : public DialogStepperIF
{
public:
    explicit UserDialogBase(wxWindow* window = nullptr) : m_window(window) {}
    ~UserDialogBase() override = default;
    UserDialogBase(const UserDialogBase&) = delete;
    UserDialogBase& operator=(const UserDialogBase&) = delete;

    /// Marks the names of `targets` (split at ",", none for an empty text) and opens the dialog registered
    /// under `name`; an unknown name opens nothing.
    virtual void showDialog(const wxString& name, const wxString& targets);

    /// The frame opened for that menu entry is closing.
    virtual void unActivate(int) {}
    /// Re-evaluates the conditions of the data-defined menu entries on the bar.
    virtual void refreshMenu(wxMenuBar*) {}
    // Until a manager knows a menu order there is no neighbour to step to.
    void changeToPreviousDialog(const wxString&) override {}
    void changeToNextDialog(const wxString&) override {}
    bool hasNextDialog(const wxString&) override { return false; }
    bool hasPrevDialog(const wxString&) override { return false; }

    /// The window the manager serves (the main window); may be null.
    wxWindow* getWindow() const { return m_window; }
    const wxArrayString& getMarkedSymbols() const { return m_markedSymbols; }

protected:
    /// Opens the dialog registered under `name`, which receives the marked names; false when none is.
    virtual bool openDialog(const wxString& name) = 0;

    wxWindow* m_window;
    wxArrayString m_markedSymbols;
};
