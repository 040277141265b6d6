// The trigger-log results window "Trigger log results": the primary and secondary events of a log as one
// table in time order with the tooth spacing and missing-tooth notes, saved as CSV; a copy of the
// ".triggerlog" file can be saved elsewhere. TriggerLogResultsWindows is how the recording manager opens it.
#pragma once

#include "triggerlog/TriggerLogManager.h"
#include "triggerlog/TriggerLogResultTable.h"

#include <wx/frame.h>

class TriggerLog;
class wxGrid;

class TriggerLogResults : public wxFrame
{
public:
    static constexpr int ID_SAVE_CSV = 19000;
    static constexpr int ID_SAVE_TRIGGERLOG = 19001;
    static constexpr const char* TITLE = "Trigger log results";

    TriggerLogResults(wxWindow* parent, TriggerLog* log);

    void buildGUI();
    void OnSaveCSV(wxCommandEvent& event);
    void OnSaveTriggerLog(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);

    /// Writes the table as CSV; false with the reason in `error` when the file cannot be written.
    bool saveCsvTo(const wxString& path, wxString* error) const;
    /// Copies the log file to `path`; false when it is the same file or the copy fails.
    bool saveCopyTo(const wxString& path) const;

    wxGrid* getGrid() const { return m_grid; }

    wxString m_fileName;
    TriggerLog* m_triggerLog;

private:
    wxGrid* m_grid = nullptr;
    std::vector<TriggerLogResultTable::Row> m_rows;
};

// The results windows of the recording managers: one per parent, found again by its title.
class TriggerLogResultsWindows : public TriggerLogResultsHost
{
public:
    void show(wxWindow* parent, TriggerLog* log, const wxString& fileName) override;
    void destroy(wxWindow* parent) override;
    /// The results window under `parent`, null when there is none.
    static TriggerLogResults* find(wxWindow* parent);
};
