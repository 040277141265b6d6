#include "filebrowser/ui/FileDialogSearchDialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

namespace {
const char* const kLabels[] = {"Size of file (in bytes)",
                               "Modification date",
                               "Firmware (don't use dots, eg. 1.0.73 = 1073)",
                               "RPM",
                               "MAP",
                               "# of trigger errors"};

/// Seconds since 1970 of a date's local midnight; -1 outside 0..2147483646.
long long secondsOf(const wxDateTime& date)
{
    if (!date.IsValid())
        return -1;
    const long long seconds =
        wxDateTime(date.GetDay(), date.GetMonth(), date.GetYear()).GetValue().GetValue() / 1000;
    return seconds < 0 || seconds > 2147483646LL ? -1 : seconds;
}
} // namespace

FileDialogSearchDialog::FileDialogSearchDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Search", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->Add(30, 20);
    auto* head = new wxBoxSizer(wxHORIZONTAL);
    head->Add(new wxStaticText(this, wxID_ANY, "Min value", wxDefaultPosition, wxSize(120, 20)), 0,
              wxALL | wxEXPAND, 5);
    head->Add(new wxStaticText(this, wxID_ANY, "Max value"), 0, wxALL | wxEXPAND, 5);
    grid->Add(head, 1, wxALL | wxEXPAND, 3);
    const wxTextValidator numeric(wxFILTER_NUMERIC);
    const wxDateTime start(static_cast<time_t>(0));
    const wxDateTime now = wxDateTime::Now();
    for (int row = 0; row < 6; ++row)
    {
        grid->Add(new wxStaticText(this, wxID_ANY, kLabels[row]), 0, wxALL | wxEXPAND, 5);
        auto* box = new wxBoxSizer(wxHORIZONTAL);
        if (row == ROW_DATE)
        {
            m_from = new wxDatePickerCtrl(this, wxID_ANY, start, wxDefaultPosition, wxDefaultSize,
                                          wxDP_DROPDOWN | wxDP_SHOWCENTURY, wxDefaultValidator, "datectrl");
            m_to = new wxDatePickerCtrl(this, wxID_ANY, now, wxDefaultPosition, wxDefaultSize,
                                        wxDP_DROPDOWN | wxDP_SHOWCENTURY, wxDefaultValidator, "datectrl");
            m_from->SetRange(start, now);
            m_to->SetRange(start, now);
            box->Add(m_from, 0, wxALL | wxEXPAND, 5);
            box->Add(m_to, 0, wxALL | wxEXPAND, 5);
        }
        else
        {
            m_min[row] =
                new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, numeric);
            m_max[row] =
                new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, numeric);
            box->Add(m_min[row], 0, wxALL | wxEXPAND, 5);
            box->Add(m_max[row], 0, wxALL | wxEXPAND, 5);
        }
        auto* equal = new wxButton(this, wxNewId(), "=", wxDefaultPosition, wxSize(30, -1));
        m_buttonIds.Add(equal->GetId());
        box->Add(equal, 0, wxALL, 5);
        grid->Add(box, 1, wxALL | wxEXPAND, 3);
    }
    grid->Add(new wxStaticText(this, wxID_ANY, "GPS data"), 0, wxALL | wxEXPAND, 5);
    const wxString choices[] = {"?", "No", "Yes"};
    m_gps = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 3, choices);
    m_gps->SetSelection(0);
    grid->Add(m_gps, 0, wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* search = new wxButton(this, wxNewId(), "Search");
    auto* close = new wxButton(this, wxNewId(), "Close");
    m_buttonIds.Add(search->GetId());
    m_buttonIds.Add(close->GetId());
    buttons->Add(search, 0, wxALL, 5);
    buttons->Add(close, 0, wxALL, 5);
    grid->Add(buttons, 0, wxALL, 5);
    grid->Add(5, 5);
    SetSizer(grid);
    grid->SetSizeHints(this);
    grid->Fit(this);
    Bind(wxEVT_BUTTON, &FileDialogSearchDialog::OnButton, this);
    Bind(wxEVT_CLOSE_WINDOW, &FileDialogSearchDialog::OnClose, this);
}

void FileDialogSearchDialog::makeEqual(Row row)
{
    if (row == ROW_DATE)
    {
        m_from->SetValue(m_to->GetValue());
        return;
    }
    wxTextCtrl* low = m_min[row];
    wxTextCtrl* high = m_max[row];
    if (low->IsEmpty() && !high->IsEmpty())
        low->SetValue(high->GetValue());
    else if (!low->IsEmpty())
        high->SetValue(low->GetValue());
}

SDHash FileDialogSearchDialog::criteria() const
{
    SDHash result;
    const std::pair<Row, const char*> rows[] = {{ROW_SIZE, "fsize"},
                                                {ROW_FIRMWARE, "firmware"},
                                                {ROW_RPM, "rpmmax"},
                                                {ROW_MAP, "mapmax"},
                                                {ROW_TRIGGER, "trigerr"}};
    for (const auto& [row, key] : rows)
    {
        if (m_min[row]->IsEmpty() && m_max[row]->IsEmpty())
            continue;
        SearchRange range;
        if (!m_min[row]->IsEmpty())
            range.min = filesearch::LeadingInt(m_min[row]->GetValue());
        if (!m_max[row]->IsEmpty())
            range.max = filesearch::LeadingInt(m_max[row]->GetValue());
        result[key] = range;
    }
    const int gps = m_gps->GetSelection() - 1;
    result["hasGPS"] = SearchRange{gps, gps};
    const long long from = secondsOf(m_from->GetValue());
    const long long to = secondsOf(m_to->GetValue());
    result["fdate"] =
        SearchRange{static_cast<int>(from), static_cast<int>(std::min<long long>(to + 86400, 2147483647LL))};
    return result;
}

void FileDialogSearchDialog::searchFiles()
{
    m_results = filesearch::SearchFiles(criteria());
}

void FileDialogSearchDialog::OnButton(wxCommandEvent& event)
{
    const int position = m_buttonIds.Index(event.GetId());
    const int count = static_cast<int>(m_buttonIds.size());
    if (position == wxNOT_FOUND)
    {
        event.Skip();
        return;
    }
    if (position == count - 1)
        EndModal(-1);
    else if (position == count - 2)
    {
        searchFiles();
        EndModal(1);
    }
    else
        makeEqual(static_cast<Row>(position));
}

void FileDialogSearchDialog::OnClose(wxCloseEvent&)
{
    if (IsModal())
        EndModal(-1);
    else
        Hide();
}
