/*
 * Presents a trigger log as a read-only table in its own frame and saves it as CSV or as a copy of
 * the log file. TriggerLogResultsWindows::show is the way in: it reuses the frame of a parent or
 * creates one, whose buildGUI computes the rows once. The grid and the CSV export both work from
 * those rows, while the log file copy is taken from disk by m_fileName. The file name is set after
 * construction, so buildGUI cannot rely on it.
 */
#include "triggerlog/ui/TriggerLogResults.h"

#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "triggerlog/TriggerLog.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {
// The grid reads its cells from the rows: a log of millions of teeth opens at once.
class ResultGridTable : public wxGridTableBase
{
public:
    // Keeps a reference, not a copy: the vector must outlive the table, and its size must not
    // change unnoticed, because the grid remembers the row count it was given.
    explicit ResultGridTable(const std::vector<TriggerLogResultTable::Row>& rows) : m_rows(rows) {}
    int GetNumberRows() override { return static_cast<int>(m_rows.size()); }
    int GetNumberCols() override { return TriggerLogResultTable::COLUMNS; }
    wxString GetValue(int row, int col) override
    {
        return row >= 0 && static_cast<size_t>(row) < m_rows.size() && col >= 0 &&
                       col < TriggerLogResultTable::COLUMNS
                   ? TriggerLogResultTable::cell(m_rows[static_cast<size_t>(row)], col)
                   : wxString();
    }
    // The base class demands this override; edits are dropped.
    void SetValue(int, int, const wxString&) override {}
    wxString GetColLabelValue(int col) override { return TriggerLogResultTable::columnLabel(col); }
    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind) override
    {
        // The grid takes over this reference-counted object and releases it, so each call has to
        // hand out a new reference. The attributes are built here without asking the base class,
        // so alignments or fonts set per cell on the grid have no effect. GetView is null until
        // the table is attached to a grid.
        auto* attr = new wxGridCellAttr;
        attr->SetAlignment(wxALIGN_RIGHT, wxALIGN_CENTER_VERTICAL);
        attr->SetReadOnly();
        if (col == 5 && row >= 0 && static_cast<size_t>(row) < m_rows.size() &&
            m_rows[static_cast<size_t>(row)].missingTooth() && GetView())
            attr->SetFont(GetView()->GetLabelFont());
        return attr;
    }

private:
    const std::vector<TriggerLogResultTable::Row>& m_rows;
};
} // namespace

// The log is not owned, and the CSV export reads it again later, so it has to live as long as the
// window. A null log gives an empty table.
TriggerLogResults::TriggerLogResults(wxWindow* parent, TriggerLog* log)
    : wxFrame(parent, wxID_ANY, TITLE, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, TITLE),
      m_triggerLog(log)
{
    buildGUI();
}

void TriggerLogResults::buildGUI()
{
    Logger::log(LOG_MESSAGE, "TriggerLogResults::buildGUI() START");
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* close = new wxButton(this, wxID_ANY, "Close");
    close->Bind(wxEVT_BUTTON, &TriggerLogResults::OnClose, this);
    row->Add(close, 0, wxALL, 3);
    row->Add(new wxButton(this, ID_SAVE_CSV, "Save table to CSV"), 0, wxALL, 3);
    auto* saveLog = new wxButton(this, ID_SAVE_TRIGGERLOG, "Save triggerlog file");
    saveLog->SetFont(saveLog->GetFont().Bold());
    row->Add(saveLog, 0, wxALL, 3);
    auto* note = new wxStaticText(
        this, wxID_ANY,
        "If you want to send us information about your triggerlog,\nplease send the triggerlog file too!");
    note->SetFont(note->GetFont().Bold());
    note->SetForegroundColour(*wxRED);
    row->Add(note, 0, wxALL, 3);
    main->Add(row, 0, wxALL, 5);

    auto* scrolled =
        new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
    scrolled->SetScrollRate(5, 10);
    scrolled->SetVirtualSize(1000, 1000);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    m_grid = new wxGrid(scrolled, wxID_ANY, wxDefaultPosition, wxSize(480, 180), wxWANTS_CHARS);
    // The rows must be in place before SetTable, which reads their number. The true passed there
    // makes the grid delete the table.
    if (m_triggerLog)
        m_rows = TriggerLogResultTable::build(*m_triggerLog);
    m_grid->BeginBatch();
    m_grid->SetTable(new ResultGridTable(m_rows), true);
    m_grid->EnableEditing(false);
    m_grid->EndBatch();
    // Sized by their labels: measuring every cell of millions of rows would take longer than the table.
    for (int column = 0; column < TriggerLogResultTable::COLUMNS; ++column)
        m_grid->AutoSizeColLabelSize(column);
    m_grid->SetColSize(5, std::max(m_grid->GetColSize(5), 220));
    inner->Add(m_grid, 1, wxEXPAND | wxALL, 5);
    scrolled->SetSizer(inner);
    main->Add(scrolled, 1, wxEXPAND | wxALL, 5);
    SetSizerAndFit(main);
    SetSize(wxSize(std::max(GetSize().x, 900), 500));

    Bind(wxEVT_BUTTON, &TriggerLogResults::OnSaveCSV, this, ID_SAVE_CSV);
    Bind(wxEVT_BUTTON, &TriggerLogResults::OnSaveTriggerLog, this, ID_SAVE_TRIGGERLOG);
}

bool TriggerLogResults::saveCsvTo(const wxString& path, wxString* error) const
{
    // Without a log the result is false and error stays untouched. Otherwise the rows are those
    // computed when the window was built; later changes to the log do not alter them.
    if (!m_triggerLog)
        return false;
    return AtomicFile::write(path, TriggerLogResultTable::csv(m_rows, *m_triggerLog), error);
}

bool TriggerLogResults::saveCopyTo(const wxString& path) const
{
    // SameAs normalises both names, so a relative and an absolute spelling of one file count as
    // equal and the file is not copied onto itself. Any other existing target is overwritten
    // without a question; in OnSaveTriggerLog the dialog has asked by then.
    if (wxFileName(path).SameAs(wxFileName(m_fileName)))
    {
        Logger::log(LOG_MESSAGE, "Same file selected. Unsuccessful");
        return false;
    }
    return wxCopyFile(m_fileName, path, true);
}

void TriggerLogResults::OnSaveCSV(wxCommandEvent& event)
{
    if (event.GetId() != ID_SAVE_CSV)
    {
        event.Skip();
        return;
    }
    wxFileDialog dialog(this, "Save file", DirHelper::GetPath(DH_WORKDIR, false),
                        TriggerLogResultTable::csvName(m_fileName), "Comma separated values (*.csv)|*.csv",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxString error;
    if (saveCsvTo(dialog.GetPath(), &error))
        wxMessageBox("CSV saved", wxEmptyString, wxOK | wxICON_INFORMATION, this);
    else
        wxMessageBox("The CSV file could not be saved: " + error, "Error", wxOK | wxICON_ERROR, this);
}

void TriggerLogResults::OnSaveTriggerLog(wxCommandEvent&)
{
    wxMessageDialog ask(this,
                        "The triggerlog file is already saved as " + m_fileName +
                            "\nClick OK to save it with another filename/to another location",
                        "Information", wxOK | wxCANCEL | wxICON_INFORMATION);
    if (ask.ShowModal() != wxID_OK)
        return;
    const wxFileName current(m_fileName);
    wxFileDialog dialog(this, "Save triggerlog file as...", current.GetPath(), current.GetName(),
                        "Triggerlog files (*.triggerlog)|*.triggerlog", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // Checked ahead of saveCopyTo, which would return false for the same file and so bring up the
    // error message; here the handler ends with a log entry.
    if (wxFileName(dialog.GetPath()).SameAs(current))
    {
        Logger::log(LOG_MESSAGE, "Same file selected. Unsuccessful");
        return;
    }
    if (saveCopyTo(dialog.GetPath()))
        wxMessageBox("File saved", "Information", wxOK, this);
    else
        wxMessageBox("An error occured when saving file", "Error", wxOK, this);
}

void TriggerLogResults::OnClose(wxCommandEvent&)
{
    // Destroy puts off the deletion of a top-level window until pending events are handled, so the
    // Close button is still alive while its own handler returns.
    Destroy();
}

TriggerLogResults* TriggerLogResultsWindows::find(wxWindow* parent)
{
    // Searching the toolkit's list of top-level windows spares a pointer of its own that could go
    // stale. A window stays in that list for a while after Destroy; without the IsBeingDeleted
    // test, show could raise one that is about to vanish.
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* results = dynamic_cast<TriggerLogResults*>(top))
            if (results->GetParent() == parent && !results->IsBeingDeleted())
                return results;
    return nullptr;
}

void TriggerLogResultsWindows::show(wxWindow* parent, TriggerLog* log, const wxString& fileName)
{
    // An open window is brought to the front as it is, and log and fileName are then ignored. To
    // show another log, call destroy for the parent first; the next show creates a new window even
    // if the old one is still awaiting deletion.
    TriggerLogResults* results = find(parent);
    if (!results)
    {
        results = new TriggerLogResults(parent, log);
        results->m_fileName = fileName;
    }
    results->Show();
    results->Raise();
    results->SetFocus();
}

void TriggerLogResultsWindows::destroy(wxWindow* parent)
{
    // Does nothing when the parent has no results window.
    if (TriggerLogResults* results = find(parent))
        results->Destroy();
}
