/*
 * Lays out a fixed grid of eight rows by eight check boxes with extra columns for texts, channel
 * choices and test toggles, and reports user actions to the parent window as events. Each handler
 * finds its row, or row and column, from the control's id in a map filled by build, then hands a
 * CheckBoxMatrixEvent to post, which queues it. The public setters change the controls directly
 * and post nothing. No row values are computed here; the state lives in the controls themselves.
 */
#include "dialogs/outputs/CheckBoxMatrix2.h"

#include "common/EditorEvents.h"
#include "common/Logger.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/gbsizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

// The values are given in the class. This line is the array's definition outside it, which C++17
// accepts but no longer requires.
constexpr int CheckBoxMatrix2::OUTPUT_PINS[8];

namespace {

void cbmBold(wxWindow* window)
{
    wxFont font = window->GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    window->SetFont(font);
}

} // namespace

CheckBoxMatrix2::CheckBoxMatrix2(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    build();
}

// Grid columns are 0 for the cylinder text, 1 for the row label, 2 to 9 for the boxes, 10 for the
// functions, 11 for the channel choice and 12 for the test toggle. Rows 0 and 1 hold the headers.
void CheckBoxMatrix2::build()
{
    m_sizer = new wxGridBagSizer(5, 5);
    auto header = [this](const wxString& text, int row, int col) {
        auto* label = new wxStaticText(this, wxID_ANY, text);
        cbmBold(label);
        m_sizer->Add(label, wxGBPosition(row, col));
        return label;
    };
    header("Output:", 0, 1);
    header("EC36 pin:", 1, 1);
    for (int c = 0; c < 8; ++c)
    {
        header(wxString::Format("%2d", c + 1), 0, 2 + c);
        header(wxString::Format("%2d", OUTPUT_PINS[c]), 1, 2 + c);
    }
    header("Functions", 0, 10);
    m_wbo2Header = header("WBO2", 0, 11);
    m_channelHeader = header("Channel", 1, 11);

    const wxString channels[] = {"FIRST", "SECOND"};
    for (unsigned r = 0; r < 8; ++r)
    {
        // Each group takes two grid rows, its controls and a separator line below: group 3 sits in
        // row 8 with its line in row 9, and group 7 in rows 16 and 17.
        const int g = 2 + 2 * static_cast<int>(r);
        m_cylOrderLabels[r] = new wxStaticText(this, wxID_ANY, "X");
        m_cylOrderLabels[r]->Hide();
        m_sizer->Add(m_cylOrderLabels[r], wxGBPosition(g, 0), wxDefaultSpan, wxALL, 2);
        m_rowLabels[r] = new wxStaticText(this, wxID_ANY, wxString::Format("InjGroup %d", r));
        cbmBold(m_rowLabels[r]);
        m_sizer->Add(m_rowLabels[r], wxGBPosition(g, 1), wxDefaultSpan, wxALL, 2);
        for (unsigned c = 0; c < 8; ++c)
        {
            auto* box = new wxCheckBox(this, wxWindow::NewControlId(), "");
            box->Bind(wxEVT_CHECKBOX, &CheckBoxMatrix2::onCheckBox, this);
            // The id is the only link from an event back to the cell, so each box needs its entry
            // here as well as its place in m_checkBoxes, which is indexed row * 8 + column.
            m_checkBoxPos[box->GetId()] = {r, c};
            m_checkBoxes[r * 8 + c] = box;
            m_sizer->Add(box, wxGBPosition(g, 2 + static_cast<int>(c)), wxDefaultSpan, wxALL, 2);
        }
        m_outputLabels[r] = new wxStaticText(this, wxID_ANY, "(none)");
        m_sizer->Add(m_outputLabels[r], wxGBPosition(g, 10), wxDefaultSpan, wxALL, 2);
        m_wbo2Combos[r] = new wxComboBox(this, wxWindow::NewControlId(), "FIRST", wxDefaultPosition,
                                         wxSize(80, -1), 2, channels, wxCB_READONLY | wxCB_DROPDOWN);
        m_wbo2Combos[r]->SetSelection(0);
        m_wbo2Combos[r]->Bind(wxEVT_COMBOBOX, &CheckBoxMatrix2::onWBO2Combo, this);
        m_wbo2ComboRows[m_wbo2Combos[r]->GetId()] = r;
        m_wbo2Combos[r]->Hide();
        m_sizer->Add(m_wbo2Combos[r], wxGBPosition(g, 11), wxDefaultSpan, wxALL, 2);
        m_testButtons[r] =
            new wxToggleButton(this, wxWindow::NewControlId(), "OFF", wxDefaultPosition, wxSize(60, 18));
        m_testButtons[r]->Bind(wxEVT_TOGGLEBUTTON, &CheckBoxMatrix2::onTestButton, this);
        m_testButtonRows[m_testButtons[r]->GetId()] = r;
        m_testButtons[r]->Hide();
        m_sizer->Add(m_testButtons[r], wxGBPosition(g, 12), wxDefaultSpan, wxALL, 2);
        m_lines[r] = new wxStaticLine(this, wxID_ANY);
        m_lines[r]->Hide();
        m_sizer->Add(m_lines[r], wxGBPosition(g + 1, 0), wxGBSpan(1, 12), wxEXPAND);
    }
    // Separator rows are empty while their line is hidden. A zero size for empty cells collapses
    // them, leaving only the sizer's gaps.
    m_sizer->SetEmptyCellSize(wxSize(0, 0));
    SetSizer(m_sizer);
    m_sizer->Layout();
}

void CheckBoxMatrix2::relayout()
{
    m_sizer->Layout();
}

// The arguments are unsigned, so a negative number passed in turns into a huge one and is ignored
// too. SetValue raises no event, and therefore nothing is posted.
void CheckBoxMatrix2::setCheckBox(unsigned row, unsigned col, bool checked)
{
    if (row <= 7 && col <= 7)
        m_checkBoxes[row * 8 + col]->SetValue(checked);
}

// The range test comes first and short-circuits, so a cell outside the grid reads as unticked.
bool CheckBoxMatrix2::getCheckBox(unsigned row, unsigned col) const
{
    return row <= 7 && col <= 7 && m_checkBoxes[row * 8 + col]->GetValue();
}

void CheckBoxMatrix2::setRowLabel(unsigned row, const wxString& text, const wxString& colour)
{
    if (row > 7)
        return;
    m_rowLabels[row]->SetLabel(text);
    m_rowLabels[row]->SetBackgroundColour(wxColour(colour));
    // A new background colour does not repaint the label by itself.
    m_rowLabels[row]->Refresh();
}

void CheckBoxMatrix2::setOutput(int row, const wxString& name, bool conflicted, const wxString& conflictWith)
{
    if (row < 0 || row > 7)
        return;
    wxStaticText* label = m_outputLabels[row];
    if (conflicted)
    {
        label->SetLabel(name + " (CONFLICTED: " + conflictWith + ")");
        label->SetForegroundColour(wxColour(255, 0, 0));
    }
    else
    {
        label->SetLabel(name);
        label->SetForegroundColour(wxColour(0, 0, 0));
    }
    relayout();
}

// All lines are hidden first, so at most one is visible. An index outside 0 to 7, such as -1,
// simply clears them.
void CheckBoxMatrix2::showLine(int row)
{
    for (wxStaticLine* line : m_lines)
        line->Hide();
    if (row < 0 || row > 7)
        return;
    m_lines[row]->Show();
    relayout();
}

// Changes only the visibility: a pressed toggle stays pressed when hidden, and no event is posted.
void CheckBoxMatrix2::showTestButtons(bool show)
{
    for (wxToggleButton* button : m_testButtons)
    {
        Logger::log(LOG_MESSAGE, wxString::Format("show = %d", show ? 1 : 0));
        button->Show(show);
    }
    relayout();
}

void CheckBoxMatrix2::showWBO2Channels(unsigned count)
{
    // Clamped to the number of rows; a count of 3 shows the choices of rows 0 to 2 and hides the
    // rest.
    count = std::min(count, 8u);
    m_wbo2Header->Show();
    m_channelHeader->Show();
    for (unsigned r = 0; r < 8; ++r)
        m_wbo2Combos[r]->Show(r < count);
    relayout();
}

void CheckBoxMatrix2::hideWBO2Channels()
{
    m_wbo2Header->Hide();
    m_channelHeader->Hide();
    for (wxComboBox* combo : m_wbo2Combos)
        combo->Hide();
    relayout();
}

void CheckBoxMatrix2::setWBO2Channel(unsigned row, int channel)
{
    // Zero or less selects "FIRST" and anything above selects "SECOND", so the index always fits
    // the two entries.
    if (row <= 7)
        m_wbo2Combos[row]->SetSelection(channel <= 0 ? 0 : 1);
}

void CheckBoxMatrix2::showRealCylinderOrder(bool show)
{
    for (wxStaticText* label : m_cylOrderLabels)
        label->Show(show);
    relayout();
}

void CheckBoxMatrix2::setRealCylinderOrder(unsigned position, const wxString& text)
{
    if (position > 7)
        return;
    m_cylOrderLabels[position]->SetLabel(text);
    relayout();
}

// AddPendingEvent queues a clone, so the callers may pass a local object that is gone when the
// parent handles it. Handling happens later from the event loop, after the control's own handler
// has returned. Without a parent the event is dropped.
void CheckBoxMatrix2::post(wxEvent& event)
{
    if (wxWindow* parent = GetParent())
        parent->GetEventHandler()->AddPendingEvent(event);
}

void CheckBoxMatrix2::onCheckBox(wxCommandEvent& event)
{
    auto found = m_checkBoxPos.find(event.GetId());
    if (found == m_checkBoxPos.end())
        return;
    CheckBoxMatrixEvent out(found->second.row, found->second.col, event.IsChecked());
    out.SetKind(CheckBoxMatrixEvent::KIND_CELL);
    post(out);
}

void CheckBoxMatrix2::onTestButton(wxCommandEvent& event)
{
    auto found = m_testButtonRows.find(event.GetId());
    if (found == m_testButtonRows.end())
        return;
    wxToggleButton* button = m_testButtons[found->second];
    // The toggle has already changed when the event arrives, so GetValue is the new state for both
    // the caption and the posted event.
    button->SetLabel(button->GetValue() ? "ON" : "OFF");
    CheckBoxMatrixEvent out(found->second, button->GetValue());
    out.SetKind(CheckBoxMatrixEvent::KIND_ROW);
    post(out);
}

void CheckBoxMatrix2::onWBO2Combo(wxCommandEvent& event)
{
    auto found = m_wbo2ComboRows.find(event.GetId());
    if (found == m_wbo2ComboRows.end())
        return;
    // This event names no cell, so it is built with -1 and the row is filled in afterwards. The
    // value is the selected index, 0 for "FIRST" or 1 for "SECOND", the same numbers
    // setWBO2Channel accepts.
    CheckBoxMatrixEvent out(-1);
    out.SetKind(CheckBoxMatrixEvent::KIND_WBO2);
    out.SetRow(found->second);
    out.SetValue(m_wbo2Combos[found->second]->GetSelection());
    post(out);
}
