// The search of the open dialog: minimum and maximum of size, firmware, rpm, MAP and trigger errors, a
// date range and a GPS choice; "Search" runs the search over every folder below the user's files and ends
// with 1, "Close" with -1.
#pragma once
#include "filebrowser/FileSearch.h"

#include <wx/dialog.h>

class wxTextCtrl;
class wxDatePickerCtrl;
class wxChoice;

class FileDialogSearchDialog : public wxDialog
{
public:
    explicit FileDialogSearchDialog(wxWindow* parent);

    /// The files the last search found, full paths.
    FileInfoA getFiles() const { return m_results; }
    /// The criteria the fields give now.
    SDHash criteria() const;
    void searchFiles();

    enum Row
    {
        ROW_SIZE,
        ROW_DATE,
        ROW_FIRMWARE,
        ROW_RPM,
        ROW_MAP,
        ROW_TRIGGER
    };
    /// The two fields of a text row (not ROW_DATE).
    wxTextCtrl* minField(Row row) const { return m_min[row]; }
    wxTextCtrl* maxField(Row row) const { return m_max[row]; }
    wxDatePickerCtrl* fromPicker() const { return m_from; }
    wxDatePickerCtrl* toPicker() const { return m_to; }
    wxChoice* gpsChoice() const { return m_gps; }
    /// The "=" button of a row.
    void makeEqual(Row row);

private:
    void OnButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxTextCtrl* m_min[6] = {};
    wxTextCtrl* m_max[6] = {};
    wxDatePickerCtrl* m_from = nullptr;
    wxDatePickerCtrl* m_to = nullptr;
    wxChoice* m_gps = nullptr;
    wxArrayInt m_buttonIds;
    FileInfoA m_results;
};
