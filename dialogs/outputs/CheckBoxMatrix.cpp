/*
 * Builds a square grid of check boxes, keeps one integer per row computed from the ticked boxes,
 * and turns clicks into observer notifications. BuildContent creates the controls and fills the
 * maps from window id to row and column that the handlers look up. Box clicks are reported as
 * numbers, test toggles as command strings, and changes to the cylinder order as an empty hash
 * that makes observers fetch the byte themselves. The setters work silently in the other
 * direction. Rows are numbered from the bottom of the grid upwards, which affects how the boxes
 * are indexed.
 */
#include "dialogs/outputs/CheckBoxMatrix.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/wxVariantHash.h"
#include "data/CylinderOrders.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_ABSTRACT_CLASS(CheckBoxMatrixDesc, wxObject);

// These ids must be defined above the event table: statics of one source file are initialised in
// order of definition, and the table takes its ids from them.
const int ID_CBM_CYLORDER_COMBO = wxNewId();
const int ID_CBM_CYL_LEFT_ROTATE_BUTTON = wxNewId();
const int ID_CBM_CYL_RIGHT_ROTATE_BUTTON = wxNewId();

// clang-format off
wxBEGIN_EVENT_TABLE(CheckBoxMatrix, wxPanel)
    EVT_BUTTON(ID_CBM_CYL_LEFT_ROTATE_BUTTON, CheckBoxMatrix::OnCylRotButton)
    EVT_BUTTON(ID_CBM_CYL_RIGHT_ROTATE_BUTTON, CheckBoxMatrix::OnCylRotButton)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

const wxString kCbmTestOn = "ON";
const wxString kCbmTestOff = "OFF";

// Returns an invalid, empty bitmap when the icon is not there. The check beforehand avoids the
// error wxWidgets logs when LoadFile finds no file.
wxBitmap cbmArrowPicture()
{
    const wxString path = DirHelper::GetPath(DH_ICONS, true) + "red_arrow_down.png";
    wxBitmap picture;
    if (wxFileName::FileExists(path))
        picture.LoadFile(path, wxBITMAP_TYPE_PNG);
    return picture;
}

// Takes the shortest of the five lists, capped at MAX_SIZE, as the side of the grid. Lists of 8,
// 8, 8, 7 and 8 entries give 7 and a warning; five lists of 10 give 8, also with a warning.
int cbmListSize(const CheckBoxMatrixDesc& desc)
{
    const size_t sizes[] = {desc.m_rowLabels.size(), desc.m_rowColours.size(), desc.m_columnNames.size(),
                            desc.m_pinNumbers.size(), desc.m_bitValues.size()};
    const size_t shortest = *std::min_element(std::begin(sizes), std::end(sizes));
    const size_t longest = *std::max_element(std::begin(sizes), std::end(sizes));
    const int size = static_cast<int>(std::min<size_t>(shortest, CheckBoxMatrix::MAX_SIZE));
    // Rows and columns index every list: a short list would be read past its end.
    if (shortest != longest || longest > static_cast<size_t>(CheckBoxMatrix::MAX_SIZE))
        Logger::logf(LOG_WARNING,
                     "CheckBoxMatrix: the description \"%s\" has lists of %d to %d entries; %d used",
                     desc.m_symbolName, static_cast<int>(shortest), static_cast<int>(longest), size);
    return size;
}

} // namespace

CheckBoxMatrix::CheckBoxMatrix(CheckBoxMatrixDesc* desc, wxWindow* parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL), m_desc(desc)
{
    // Without a description the size is 0, so the row and column loops never run and m_desc is not
    // dereferenced. The size must be set before BuildContent, which lays out the grid from it.
    m_size = m_desc ? cbmListSize(*m_desc) : 0;
    BuildContent(parent, id);
}

CheckBoxMatrix::~CheckBoxMatrix() = default;

void CheckBoxMatrix::BuildContent(wxWindow*, int)
{
    auto* main = new wxBoxSizer(wxVERTICAL);
    buildCylOrderRow(main);

    auto* area = new wxFlexGridSizer(2, 2, 0, 0);
    area->AddGrowableCol(1);
    area->AddGrowableRow(1);
    m_arrowBitmap = new wxStaticBitmap(this, wxID_ANY, cbmArrowPicture());
    // The margin puts the top of the arrow level with the first data row.
    area->Add(m_arrowBitmap, 0, wxTOP, 55);

    const int n = m_size;
    // Each line has n + 4 cells: cylinder text, row label, n boxes, usage text and test button.
    // Two header lines stand above the n rows. The sizer fills cells strictly in the order of the
    // Add calls, so the spacers hold the place of cells without text; dropping one would shift
    // everything after it.
    auto* grid = new wxFlexGridSizer(n + 2, n + 4, 0, 0);
    auto bold = [this, grid](const wxString& text, int flags) {
        auto* label = new wxStaticText(this, wxID_ANY, text);
        setBold(label);
        grid->Add(label, 0, flags | wxALL, 5);
        return label;
    };
    const int centred = wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL;
    grid->Add(10, 10);
    bold("Output:", wxALIGN_CENTER_VERTICAL);
    for (int c = 0; c < n; ++c)
        bold(wxString::Format("%i", c + 1), centred);
    bold("Channels using this", wxALIGN_CENTER_VERTICAL);
    grid->Add(70, 10);
    grid->Add(10, 10);
    bold("EC36 pin:", wxALIGN_CENTER_VERTICAL);
    for (int c = 0; c < n; ++c)
        bold(wxString::Format("%i", m_desc->m_pinNumbers[c]), centred);
    bold("output:", wxALIGN_CENTER_VERTICAL);
    grid->Add(70, 10);

    // These lists are sized up front because the loop below fills them from the last row to the
    // first, by index.
    m_usageTexts.assign(n, nullptr);
    m_testButtons.assign(n, nullptr);
    m_cylinderTexts.assign(n, nullptr);
    m_testButtonIds.assign(n, wxID_NONE);
    int k = 0;
    // The highest row is added first and so appears at the top. Meanwhile k counts boxes in
    // creation order, so with n = 8 row 7 holds keys 0 to 7 and row 0 holds 56 to 63. getObject
    // inverts this numbering, and the two must change together.
    for (int r = n - 1; r >= 0; --r)
    {
        m_rowValues[r] = 0;
        const wxColour colour(m_desc->m_rowColours[r]);
        auto* cylinder = new wxStaticText(this, wxID_ANY, "X", wxDefaultPosition, wxDefaultSize, 0,
                                          wxString::Format("%d", r));
        m_cylinderTexts[r] = cylinder;
        grid->Add(cylinder, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        auto* label = new wxStaticText(this, wxID_ANY, m_desc->m_rowLabels[r]);
        setBold(label);
        label->SetBackgroundColour(colour);
        grid->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        for (int c = 0; c < n; ++c, ++k)
        {
            const int boxId = wxNewId();
            auto* box = new wxCheckBox(this, boxId, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                       wxDefaultValidator, wxString::Format("ID_CHECKBOX-%i", boxId));
            box->SetValue(false);
            box->SetBackgroundColour(colour);
            box->Bind(wxEVT_CHECKBOX, &CheckBoxMatrix::OnCheckBox, this, boxId);
            m_cellBoxes[k] = box;
            // OnCheckBox gets only a window id from the event; these two maps lead it back to the
            // cell.
            m_idToRow[boxId] = r;
            m_idToColumn[boxId] = c;
            grid->Add(box, 0, centred | wxALL, 5);
        }
        m_usageTexts[r] = new wxStaticText(this, wxID_ANY, wxString());
        grid->Add(m_usageTexts[r], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        const int buttonId = wxNewId();
        auto* button = new wxToggleButton(this, buttonId, kCbmTestOff, wxDefaultPosition, wxSize(60, 18));
        // The button starts hidden and appears only through showTestButtons.
        button->Hide();
        button->Bind(wxEVT_TOGGLEBUTTON, &CheckBoxMatrix::OnTestButton, this, buttonId);
        m_testButtons[r] = button;
        m_testButtonIds[r] = buttonId;
        grid->Add(button, 0, centred | wxALL, 5);
    }
    area->Add(grid, 1, wxEXPAND | wxALL, 5);
    main->Add(area, 1, wxEXPAND);

    m_cylOrderCombo->Bind(wxEVT_COMBOBOX, &CheckBoxMatrix::OnCylOrderCombo, this, ID_CBM_CYLORDER_COMBO);
    SetSizer(main);
    // The order row is hidden before Fit so that the initial size leaves no room for it. This
    // matches m_cylOrderShown, which starts as false.
    main->Show(m_cylOrderSizer, false);
    main->Fit(this);
    main->SetSizeHints(this);
}

void CheckBoxMatrix::buildCylOrderRow(wxBoxSizer* main)
{
    m_cylOrderSizer = new wxBoxSizer(wxHORIZONTAL);
    m_cylOrderSizer->Add(new wxStaticText(this, wxID_ANY, "Real cylinder order: "), 0,
                         wxALIGN_CENTER_VERTICAL);
    m_cylOrderCombo = new wxComboBox(this, ID_CBM_CYLORDER_COMBO, "Not Selected", wxDefaultPosition,
                                     wxDefaultSize, 0, nullptr, wxCB_READONLY | wxCB_DROPDOWN);
    m_cylOrderSizer->Add(m_cylOrderCombo, 0, wxLEFT | wxRIGHT, 5);
    m_cylOrderSizer->Add(new wxStaticText(this, wxID_ANY, "rotate:"), 0, wxALIGN_CENTER_VERTICAL);
    m_cylOrderSizer->Add(new wxButton(this, ID_CBM_CYL_LEFT_ROTATE_BUTTON, "<"), 0,
                         wxLEFT | wxRIGHT | wxBOTTOM, 2);
    m_cylOrderSizer->Add(new wxButton(this, ID_CBM_CYL_RIGHT_ROTATE_BUTTON, ">"), 0,
                         wxLEFT | wxRIGHT | wxBOTTOM, 2);
    main->Add(m_cylOrderSizer, 0, wxEXPAND | wxALL, 5);
}

// Called after a text or a visibility change. Layout places the controls again, and SetSizeHints
// refits the panel and its minimum size to them, so a longer usage text is not cut off.
void CheckBoxMatrix::relayout()
{
    if (wxSizer* sizer = GetSizer())
    {
        sizer->Layout();
        sizer->SetSizeHints(this);
    }
}

// Returns the value last stored by calcSummary without reading the boxes. Using find keeps a query
// for an unknown row from adding an entry to the map.
int CheckBoxMatrix::getValue(int row) const
{
    auto found = m_rowValues.find(row);
    return found == m_rowValues.end() ? 0 : found->second;
}

wxCheckBox* CheckBoxMatrix::getObject(int row, int column) const
{
    if (row < 0 || row >= m_size || column < 0 || column >= m_size)
        return nullptr;
    // Boxes are keyed from the top row down: with m_size = 8, row 5 and column 3 give (8 - 1 - 5)
    // * 8 + 3 = 19.
    auto found = m_cellBoxes.find((m_size - 1 - row) * m_size + column);
    return found == m_cellBoxes.end() ? nullptr : found->second;
}

void CheckBoxMatrix::setValue(int row, int column, bool ticked)
{
    wxCheckBox* box = getObject(row, column);
    if (!box)
        return;
    box->SetValue(ticked);
    // Setting a box from code raises no wxEVT_CHECKBOX, so OnCheckBox does not run and the row
    // value has to be brought up to date here.
    calcSummary(row);
}

// Rebuilds the row value from all its boxes rather than adjusting the old one, so it cannot drift
// from what is shown. With bit values 1, 2 and 4, ticks in columns 0 and 2 give 1 | 4 = 5. The
// values are combined with OR, so a bit shared by two ticked columns counts once.
void CheckBoxMatrix::calcSummary(int row)
{
    if (row < 0 || row >= m_size)
        return;
    int value = 0;
    for (int c = 0; c < m_size; ++c)
        if (wxCheckBox* box = getObject(row, c); box && box->GetValue())
            value |= m_desc->m_bitValues[c];
    m_rowValues[row] = value;
}

void CheckBoxMatrix::setOutput(int row, const wxString& name, bool conflicted, const wxString& conflict)
{
    if (row < 0 || row >= m_size)
        return;
    wxStaticText* text = m_usageTexts[row];
    if (conflicted)
    {
        text->SetForegroundColour(wxColour(255, 0, 0));
        text->SetLabel(name + " (CONFLICTED: " + conflict + ")");
    }
    else
    {
        text->SetForegroundColour(wxColour(0, 0, 0));
        text->SetLabel(name);
    }
    // The new text may be wider than the old one, so the sizes are worked out again before the
    // repaint.
    relayout();
    Refresh(false);
}

void CheckBoxMatrix::setBold(wxWindow* window)
{
    wxFont font = window->GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    window->SetFont(font);
}

void CheckBoxMatrix::setInjectorNum(unsigned char)
{
    m_arrowBitmap->SetBitmap(cbmArrowPicture());
}

wxToggleButton* CheckBoxMatrix::testButton(int row) const
{
    return row >= 0 && row < m_size ? m_testButtons[row] : nullptr;
}

wxStaticText* CheckBoxMatrix::usageText(int row) const
{
    return row >= 0 && row < m_size ? m_usageTexts[row] : nullptr;
}

wxStaticText* CheckBoxMatrix::cylinderText(int row) const
{
    return row >= 0 && row < m_size ? m_cylinderTexts[row] : nullptr;
}

// Sends two notifications for one click: first the box state as 1 or 0, then the row and column.
// An observer that calls getValue during the first still gets the old row value; during the second
// it gets the new one. Ids missing from the maps are ignored.
void CheckBoxMatrix::OnCheckBox(wxCommandEvent& event)
{
    Logger::logf(LOG_MESSAGE, "CheckBoxMatrix::OnCheckBox event id: %i ---------------", event.GetId());
    auto* box = dynamic_cast<wxCheckBox*>(FindWindow(event.GetId()));
    auto row = m_idToRow.find(event.GetId());
    auto column = m_idToColumn.find(event.GetId());
    if (!box || row == m_idToRow.end() || column == m_idToColumn.end())
        return;
    // Observers hear the new state before the row value changes and the cell after it.
    notifyObservers(box->GetValue() ? 1 : 0);
    calcSummary(row->second);
    notifyObservers(row->second, column->second);
    Logger::logf(LOG_MESSAGE, "CheckBoxMatrix::OnCheckBox row:%i,coll:%i", row->second, column->second);
}

void CheckBoxMatrix::OnTestButton(wxCommandEvent& event)
{
    // Ids are stored by row, so the position found in the list is the row number itself.
    const int row = m_testButtonIds.Index(event.GetId());
    if (row == wxNOT_FOUND || row >= m_size || row >= static_cast<int>(m_desc->m_rowLabels.size()))
        return;
    wxToggleButton* button = m_testButtons[row];
    wxString command;
    if (button->GetValue())
    {
        button->SetLabel(kCbmTestOn);
        // Switching on sends the row plus 8 as one hexadecimal digit, switching off sends the
        // plain row. Row 2 gives "Manmdha0bye" and then "Manmdh20bye"; row 7 gives "Manmdhf0bye".
        // More than eight rows would need a second digit and change the command's length.
        command = wxString::Format("Manmdh%x0bye", row + 8);
    }
    else
    {
        button->SetLabel(kCbmTestOff);
        command = wxString::Format("Manmdh%d0bye", row);
    }
    notifyObservers(command);
    Logger::logf(LOG_MESSAGE, "CheckBoxMatrix::OnTestButton -- Test button nr. %d pressed", row);
    Logger::log(LOG_MESSAGE, "CheckBoxMatrix::OnTestButton - command=" + command);
}

// Sends the same command as releasing the group's toggle does. The group is not checked against
// the grid, so the caller must pass a valid row.
void CheckBoxMatrix::SwitchOffTests(unsigned char group)
{
    const wxString command = wxString::Format("Manmdh%d0bye", static_cast<int>(group));
    notifyObservers(command);
    Logger::log(LOG_MESSAGE, "CheckBoxMatrix::SwitchOffTests off command = " + command);
}

// Since the buttons are not released here, a button that is still pressed at the next call has its
// command sent again.
void CheckBoxMatrix::SwitchOffAllsignals()
{
    for (int r = 0; r < m_size; ++r)
        if (m_testButtons[r]->GetValue())
            SwitchOffTests(static_cast<unsigned char>(r));
}

void CheckBoxMatrix::showTestButtons(bool show)
{
    for (int r = 0; r < m_size; ++r)
    {
        wxToggleButton* button = m_testButtons[r];
        button->Show(show);
        // Only a pressed button needs its test ended. The command goes out first and the button is
        // then reset by hand, because SetValue raises no toggle event and so does not reach
        // OnTestButton.
        if (!show && button->GetValue())
        {
            SwitchOffTests(static_cast<unsigned char>(r));
            button->SetValue(false);
            button->SetLabel(kCbmTestOff);
        }
    }
    relayout();
}

void CheckBoxMatrix::releaseTestButton(int row)
{
    if (wxToggleButton* button = testButton(row))
    {
        button->SetValue(false);
        button->SetLabel(kCbmTestOff);
    }
}

// Returns eight points that run up one side of the shaft, round the head and down the other side.
// From (15, 100) to (15, 0) the length is 100, the shaft reaches 2.75 to either side and is 85
// long, and the barbs sit 83 from the base, slightly behind the shaft's end. With base and tip
// equal, all points coincide.
std::vector<wxPoint> CheckBoxMatrix::arrowPolygon(int x1, int y1, int x2, int y2)
{
    const double length = std::hypot(static_cast<double>(x2 - x1), static_cast<double>(y2 - y1));
    // Screen y grows downwards, so the y difference is reversed here and the sine negated below.
    // (dx, dy) is then the unit vector from base to tip, and (nx, ny) is at right angles to it.
    const double theta = std::atan2(static_cast<double>(y1 - y2), static_cast<double>(x2 - x1));
    const double dx = std::cos(theta), dy = -std::sin(theta);
    const double nx = std::sin(theta), ny = std::cos(theta);
    const double w = 0.5 * 0.055 * length;
    const double s = 0.85 * length;
    const double bx = x1 + 0.83 * length * dx, by = y1 + 0.83 * length * dy;
    const double h = 0.15 * length * 0.5798880237394414;
    // The cast drops the fraction rather than rounding: in the example above 17.75 becomes 17 and
    // 12.25 becomes 12.
    auto at = [](double x, double y) { return wxPoint(static_cast<int>(x), static_cast<int>(y)); };
    return {at(x1 + w * nx, y1 + w * ny), at(x1 + w * nx + s * dx, y1 + w * ny + s * dy),
            at(bx + h * nx, by + h * ny), wxPoint(x2, y2),
            at(bx - h * nx, by - h * ny), at(x1 - w * nx + s * dx, y1 - w * ny + s * dy),
            at(x1 - w * nx, y1 - w * ny), wxPoint(x1, y1)};
}

// The points are drawn unshifted in bitmap coordinates, so an arrow from y1 = 100 to y2 = 0 fills
// a bitmap 100 pixels high. The background takes the system's button face colour to blend in with
// a panel.
wxBitmap CheckBoxMatrix::getArrow(int x1, int y1, int x2, int y2)
{
    // A tip at or below the base would ask for a bitmap without height.
    wxBitmap bitmap(30, std::max(1, y1 - y2));
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    dc.SetPen(wxPen(*wxRED, 1));
    dc.SetBrush(wxBrush(*wxRED, wxBRUSHSTYLE_SOLID));
    const std::vector<wxPoint> points = arrowPolygon(x1, y1, x2, y2);
    dc.DrawPolygon(static_cast<int>(points.size()), points.data(), 0, 0, wxODDEVEN_RULE);
    // The bitmap must be released from the drawing context before it is handed on; until then it
    // belongs to the context.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// Loads the byte into m_cylOrder first, because the entries and the selection are both derived
// from it. A selection outside the new list is not applied. The packed index serves only the log
// line.
void CheckBoxMatrix::updateCylOrderCombo(unsigned char max, unsigned char value)
{
    m_cylOrder.load(value, max);
    const int packed = getCylComboIdx(value);
    Logger::logf(LOG_MESSAGE, "cylComboIdx: %d, m_cylRotate : %d, cylComboIdx >> 4: %d", packed,
                 m_cylOrder.rotation(), packed >> 4);
    const wxArrayString entries = m_cylOrder.entries();
    m_cylOrderCombo->Set(entries);
    const int selection = m_cylOrder.selection();
    if (selection >= 0 && selection < static_cast<int>(entries.size()))
        m_cylOrderCombo->SetSelection(selection);
}

// Reads the selection back from the combo box, so updateCylOrderCombo has to run first. Position 0
// stands for no order and passes an empty string on.
void CheckBoxMatrix::refreshCylOrderText(unsigned char count)
{
    const int selection = m_cylOrderCombo->GetSelection();
    // A byte that names no order shows no cylinders.
    const int position = m_cylOrder.isInvalid() || selection < 0 ? 0 : selection;
    const wxString order = position > 0 ? m_cylOrderCombo->GetString(position) : wxString();
    const std::vector<wxString> labels =
        RealCylinderOrder::matrixLabels(position, order, m_cylOrder.rotation(), count);
    for (int j = 0; j < m_size; ++j)
        if (!labels[j].empty())
            m_cylinderTexts[j]->SetLabel(labels[j]);
    relayout();
}

// The order row and the texts beside the grid rows are shown or hidden together; the loaded order
// and the stored byte stay as they are.
void CheckBoxMatrix::showRealCylinderOrder(bool show)
{
    m_cylOrderShown = show;
    GetSizer()->Show(m_cylOrderSizer, show);
    for (wxStaticText* text : m_cylinderTexts)
        text->Show(show);
    relayout();
}

// Resets the choice and offers the list for 1 with its first entry selected. m_realCylinderOrder
// is left alone, so getRealCylinderOrder still returns the byte it held before.
void CheckBoxMatrix::realCylinderOrderNotSupported()
{
    m_cylOrder.load(RealCylinderOrder::NOT_SELECTED, 0);
    m_cylOrderCombo->Clear();
    m_cylOrderCombo->Set(CylinderOrders::get(1));
    if (m_cylOrderCombo->GetCount() > 0)
        m_cylOrderCombo->SetSelection(0);
    Logger::log(LOG_MESSAGE, "CheckBoxMatrix: no real cylinder order in this firmware");
}

// Stores and shows a byte without notifying observers, so an observer may call it in reply to a
// change without starting a loop. The combo box is filled before the row texts, which are derived
// from its selection.
void CheckBoxMatrix::update(unsigned char max, unsigned char value)
{
    m_cylRotateMax = max;
    m_realCylinderOrder = value;
    updateCylOrderCombo(max, value);
    refreshCylOrderText(max);
}

// The byte is stored before the notification so that an observer calling getRealCylinderOrder gets
// the new one. The hash carries no data. Neither the combo box nor the row texts are redrawn here;
// update does that.
void CheckBoxMatrix::writeBackCylOrder()
{
    m_realCylinderOrder = m_cylOrder.byteToStore();
    wxVariantHash empty;
    notifyObservers(empty);
}

void CheckBoxMatrix::OnCylOrderCombo(wxCommandEvent&)
{
    m_cylOrder.choose(m_cylOrderCombo->GetSelection());
    writeBackCylOrder();
}

void CheckBoxMatrix::OnCylRotButton(wxCommandEvent& event)
{
    if (event.GetId() == ID_CBM_CYL_LEFT_ROTATE_BUTTON)
        m_cylOrder.turnLeft();
    else if (event.GetId() == ID_CBM_CYL_RIGHT_ROTATE_BUTTON)
        m_cylOrder.turnRight();
    writeBackCylOrder();
}
