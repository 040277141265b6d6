#include "widgets/table/ArrayEditorDialog.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdlib>

wxBEGIN_EVENT_TABLE(ArrayEditorDialog, wxDialog)
    EVT_COMBOBOX(ArrayEditorDialog::RowComboId, ArrayEditorDialog::OnComboBoxSelected)
wxEND_EVENT_TABLE()

namespace {
// wx 3.2 refuses alignment beside wxEXPAND and in a box sizer's own direction, so the centring is kept
// only where it means something.
constexpr int ExpandAll = wxEXPAND | wxALL;
constexpr int CentreAll = wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL;
} // namespace

ArrayEditorDialog::ArrayEditorDialog(IntArray* array, wxWindow* parent, int id)
    : wxDialog(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "id")
{
    m_mainSizer = new wxStaticBoxSizer(wxVERTICAL, this, wxEmptyString);
    SetSizer(m_mainSizer);
    m_mainSizer->Fit(this);
    m_mainSizer->SetSizeHints(this);

    m_array = array;
    m_headersTitle = "Current RPM/MAT headers";
    addBox(m_headersTitle);
    showArray();
    addBox("Insert row");
    insertRow();
    addDialogButtons();
}

ArrayEditorDialog::~ArrayEditorDialog() = default;

void ArrayEditorDialog::addBox(const wxString& title)
{
    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, title);
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    grid->AddGrowableCol(1, 1);
    box->Add(grid, 1, ExpandAll, 1);
    // Boxes stay ahead of the separator and the buttons added after them.
    m_mainSizer->Insert(m_boxCount, box, 0, ExpandAll, 1);
    m_currentGrid = grid;
    m_boxes[title] = grid;
    ++m_boxCount;
}

void ArrayEditorDialog::showArray()
{
    if (!m_array || !m_currentGrid)
        return;
    for (size_t i = 0; i < m_array->GetCount(); ++i)
    {
        m_currentGrid->Add(new wxStaticText(this, wxID_ANY, wxString::Format("[%i]", static_cast<int>(i))), 0,
                           CentreAll, 0);
        auto* value = new wxTextCtrl(this, wxID_ANY, wxString::Format("%i", (*m_array)[i]), wxDefaultPosition,
                                     wxDefaultSize, wxTE_NO_VSCROLL);
        m_currentGrid->Add(value, 1, ExpandAll, 1);
        value->Disable();
    }
}

void ArrayEditorDialog::insertRow()
{
    m_currentGrid->Add(new wxStaticText(this, wxID_ANY, "Insert New Row: "), 0, CentreAll, 0);
    wxArrayString choices;
    const size_t count = m_array ? m_array->GetCount() : 0;
    for (size_t i = 0; i <= count; ++i)
        choices.Add(wxString::Format("%i", static_cast<int>(i)));
    m_rowCombo = new wxComboBox(this, RowComboId, "Select row index", wxDefaultPosition, wxDefaultSize,
                                choices, 0, wxDefaultValidator, "ADD_LINE_COMBO");
    m_currentGrid->Add(m_rowCombo, 0, CentreAll, 0);
}

void ArrayEditorDialog::addDialogButtons()
{
    auto* line = new wxStaticLine(this, wxWindow::NewControlId(), wxDefaultPosition, wxSize(10, -1),
                                  wxLI_HORIZONTAL, "ID_STATICLINE1");
    m_mainSizer->Add(line, 0, ExpandAll, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_okButton = new wxButton(this, wxID_OK, "OK");
    buttons->Add(m_okButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    m_mainSizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 4);
    SetSizer(m_mainSizer, false);
    m_mainSizer->Fit(this);
    m_mainSizer->SetSizeHints(this);
    m_mainSizer->Layout();
}

wxFlexGridSizer* ArrayEditorDialog::GetHeadersGrid() const
{
    auto it = m_boxes.find(m_headersTitle);
    return it == m_boxes.end() ? nullptr : it->second;
}

int ArrayEditorDialog::ValueToInsert(const IntArray& array, int index)
{
    const int count = static_cast<int>(array.GetCount());
    // An empty array has no element to copy; the new row starts at 0.
    if (count == 0)
        return 0;
    if (index <= 0)
        return array[0];
    if (index >= count)
        return array[count - 1];
    return (array[index - 1] + array[index]) / 2;
}

void ArrayEditorDialog::OnComboBoxSelected(wxCommandEvent& WXUNUSED(event))
{
    wxLogMessage("ArrayEditorDialog::OnComboBoxSelected()");
    if (!m_array)
        return;
    // A text without a leading number counts as index 0.
    const long index = std::strtol(m_rowCombo->GetValue().utf8_str(), nullptr, 10);
    const int count = static_cast<int>(m_array->GetCount());
    // Only the listed positions 0..count are places a row can go.
    if (index < 0 || index > count)
        return;

    wxFlexGridSizer* grid = GetHeadersGrid();
    if (!grid)
        return;
    m_currentGrid = grid;
    m_currentGrid->Clear(true);

    const int value = ValueToInsert(*m_array, static_cast<int>(index));
    m_array->Insert(value, static_cast<size_t>(index));
    wxLogMessage("ArrayEditorDialog::OnComboBoxSelected() idx:%i, value:%i", static_cast<int>(index), value);

    m_rowCombo->Append(wxString::Format("%i", static_cast<int>(m_array->GetCount())));
    showArray();
    m_mainSizer->Layout();
    m_mainSizer->SetSizeHints(this);
}
