// The box that shows one SQLite error with its database and statement: Abort, Ignore, or copy the text.
#pragma once

#include "canvas/bcParentPanel.h"

class wxSQLite3Exception;

class wxSQLite3ExceptionMessageBox : public bcParentDialog
{
public:
    /// Ends with wxYES (Abort) or wxNO (Ignore); copying leaves the box open.
    wxSQLite3ExceptionMessageBox(wxWindow* parent, const wxSQLite3Exception& error,
                                 const wxString& database = wxString(), const wxString& query = wxString());

    const wxString& GetMessageText() const { return m_text; }

private:
    void OnButton(wxCommandEvent& event);

    wxString m_text;
};
