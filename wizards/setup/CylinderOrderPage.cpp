/*
 * Builds two interchangeable views of the cylinder setup, fills their drop-downs for a given
 * cylinder count and checks the choices before the wizard steps on. The count arrives in the
 * page's data; OnSetData passes it to both panels, which empty and refill their boxes, so a
 * changed count discards earlier choices. Each panel's title button queues a SWITCH_VIEW event to
 * the page, which swaps the panels and fits the wizard again. The step check looks at the shown
 * view only, and stops at the first problem with a message.
 */
#include "wizards/setup/CylinderOrderPage.h"

#include "common/GeneralEvent.h"
#include "config/ErrorPresenter.h"
#include "firmware/config/rules/OutputChannelSQL.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

wxStaticText* bold(wxWindow* parent, const wxString& text, int size = 0)
{
    auto* label = new wxStaticText(parent, wxID_ANY, text);
    wxFont font = label->GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    if (size > 0)
        font.SetPointSize(size);
    label->SetFont(font);
    return label;
}

/// A combo's text as a base-10 number: its leading digits, 0 without.
long leadingNumber(const wxString& text)
{
    // The named string keeps the bytes alive while strtol reads them. "3 x" gives 3 and "x3" gives
    // 0, which the range check of the first cylinder then refuses.
    const std::string bytes = text.ToStdString();
    return std::strtol(bytes.c_str(), nullptr, 10);
}

// Always returns false, so a check can show its message and fail in one return statement.
bool refuse(const wxString& text)
{
    ErrorPresenter::get().showError("Error", text);
    return false;
}

// Queues the event instead of handling it at once, so the view with the clicked button is hidden
// only after the click's own handler has returned.
void postSwitchView(wxWindow* target)
{
    GeneralEvent event(0);
    event.SetString("SWITCH_VIEW");
    target->GetEventHandler()->AddPendingEvent(event);
}

/// The view's bold title beside the button that switches to the other view.
wxSizer* titleRow(wxWindow* panel, wxWindow* page, const wxString& title, const wxString& buttonLabel)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(bold(panel, title, 14), 0, wxALL, 2);
    auto* button = new wxButton(panel, wxID_ANY, buttonLabel);
    row->Add(button, 0, wxALL, 2);
    button->Bind(wxEVT_BUTTON, [page](wxCommandEvent&) { postSwitchView(page); });
    return row;
}

/// A drop-down as wide as the widest text it may hold with its arrow beside it, whichever entry it holds
/// now: a box narrower than its text shows no text at all under GTK, and the boxes of a column keep one
/// width. Measured whenever asked, so that a box measured again once shown takes the theme's margins.
class RoomyComboBox : public wxComboBox
{
public:
    // The box starts without entries: `room` is only measured, never offered. What can be chosen
    // is appended later, and `room` must cover it for the width to hold.
    RoomyComboBox(wxWindow* parent, const wxArrayString& room, long style)
        : wxComboBox(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxArrayString(),
                     style),
          m_room(room)
    {
    }
    void setRoom(const wxArrayString& room)
    {
        m_room = room;
        // wxWidgets caches the best size, so without this the box would go on reporting the width
        // of the old texts.
        InvalidateBestSize();
    }

protected:
    wxSize DoGetBestSize() const override
    {
        wxSize best = wxComboBox::DoGetBestSize();
        // Without known texts the native size stands. The ignition boxes start like this and get
        // their texts once the outputs are read.
        if (m_room.empty())
            return best;
        int widest = 0;
        for (const wxString& entry : m_room)
            widest = std::max(widest, GetTextExtent(entry).x);
        // Turns a bare text width into a control width by adding the borders and the arrow. Only
        // the width is replaced; the height stays the native one.
        best.x = GetSizeFromTextSize(widest).x;
        return best;
    }

private:
    wxArrayString m_room;
};

/// The entries a column of boxes can ever hold: `prefix` with each number from `first` on, one a cylinder.
wxArrayString numbered(const wxString& prefix, int first)
{
    wxArrayString entries;
    for (int i = 0; i < 8; ++i)
        entries.Add(prefix + wxString::Format("%d", first + i));
    return entries;
}

// Replaces the entries of a box, which also drops its choice. A disabled box is left empty, and an
// empty list leaves an enabled box with nothing to choose until its caller appends entries.
void fill(wxComboBox* combo, bool enable, const wxArrayString& items)
{
    combo->Enable(enable);
    combo->Clear();
    if (enable && !items.empty())
        combo->Append(items);
}

} // namespace

// ---- firing order ----

FiringOrderPanel::FiringOrderPanel(wxWindow* parent, STDataMgrBase* dataMgr)
    : wxPanel(parent), m_dataMgr(dataMgr), m_parent(parent)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(titleRow(this, m_parent, "Set up firing order", "Switch to Physical order view"));

    auto* grid = new wxFlexGridSizer(2, 4, 4);
    grid->Add(bold(this, "Firing order"));
    grid->Add(bold(this, "Cylinder"));
    for (int i = 0; i < 2; ++i)
        grid->Add(new wxStaticLine(this), 1, wxEXPAND | wxALL, 2);
    for (int i = 0; i < 8; ++i)
    {
        grid->Add(new wxStaticText(this, wxID_ANY, wxString::Format("%d", i + 1)));
        m_orderCombos[i] = new RoomyComboBox(this, numbered(wxString(), 1), wxCB_READONLY);
        grid->Add(m_orderCombos[i]);
    }
    sizer->Add(grid);

    auto* firstRow = new wxBoxSizer(wxHORIZONTAL);
    firstRow->Add(new wxStaticText(this, wxID_ANY, "First cylinder after sync: "));
    // Style 0 leaves this box editable, unlike the read-only order boxes. Its text may be anything
    // the user types, so it is read as a number and checked against the range.
    m_firstCylCombo = new RoomyComboBox(this, numbered(wxString(), 1), 0);
    firstRow->Add(m_firstCylCombo);
    sizer->Add(firstRow, 0, wxTOP, 10);
    // No minimum fixed here: the page takes the room its boxes need once they are measured shown.
    SetSizer(sizer);
}

// Offers 1 to n in the first n slots and empties and disables the rest: with n = 4, slots 0 to 3
// list 1 to 4. There are eight slots, so n must not exceed 8; the page caps it before calling.
void FiringOrderPanel::SetCylNum(unsigned n)
{
    m_cylNum = static_cast<int>(n);
    wxArrayString numbers;
    for (unsigned i = 1; i <= n; ++i)
        numbers.Add(wxString::Format("%u", i));
    for (unsigned i = 0; i < 8; ++i)
        fill(m_orderCombos[i], i < n, numbers);
    m_firstCylCombo->Clear();
    if (!numbers.empty())
        m_firstCylCombo->Append(numbers);
}

bool FiringOrderPanel::canStepToNext() const
{
    // By the chosen entry, not the shown text: a slot emptied by a new cylinder count may keep its old text.
    std::set<int> chosenCylinders;
    for (int i = 0; i < m_cylNum; ++i)
    {
        const int chosen = m_orderCombos[i]->GetSelection();
        if (chosen == wxNOT_FOUND || m_orderCombos[i]->GetValue().empty())
            return refuse("Please select value for all orders");
        // Every enabled box holds the same list, so equal entry indexes mean the same cylinder.
        // For four cylinders, 1-3-4-2 passes while 1-3-3-2 is refused at the third slot.
        if (!chosenCylinders.insert(chosen).second)
            return refuse("One cylinder can be assigned only to one order!");
    }
    const long first = leadingNumber(m_firstCylCombo->GetValue());
    if (first < 1 || first > m_cylNum)
        return refuse("First cylinder after sync should be " +
                      (m_cylNum == 1 ? wxString("1") : wxString::Format("between 1 and %d", m_cylNum)));
    return true;
}

// Relies on cylinder numbers having one digit, which holds up to 8. An empty slot adds nothing, so
// three characters for four cylinders reveal the gap and give an empty result.
wxString FiringOrderPanel::getOrder() const
{
    wxString order;
    for (int i = 0; i < m_cylNum; ++i)
        order += m_orderCombos[i]->GetValue();
    return static_cast<int>(order.length()) == m_cylNum ? order : wxString();
}

// Gives 0 when the text doesn't begin with a number. The range is checked in canStepToNext, not
// here.
int FiringOrderPanel::getFirstCylAfterSync() const
{
    return static_cast<int>(leadingNumber(m_firstCylCombo->GetValue()));
}

// ---- physical order ----

PhysicalOrderPanel::PhysicalOrderPanel(wxWindow* parent, STDataMgrBase* dataMgr)
    : wxPanel(parent), m_dataMgr(dataMgr), m_parent(parent)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(titleRow(this, m_parent, "Physical order", "Switch to Firing order view"));

    auto* grid = new wxFlexGridSizer(3, 3, 3);
    grid->AddGrowableCol(0);
    grid->AddGrowableCol(2);
    grid->Add(bold(this, "Injectors output"));
    grid->Add(bold(this, "Cyl.No"));
    grid->Add(bold(this, "Ignition output"));
    for (int i = 0; i < 3; ++i)
        grid->Add(new wxStaticLine(this), 1, wxEXPAND | wxALL, 2);
    for (int i = 0; i < 8; ++i)
    {
        m_injCombos[i] = new RoomyComboBox(this, numbered("Injector ", 0), wxCB_READONLY);
        grid->Add(m_injCombos[i]);
        grid->Add(new wxStaticText(this, wxID_ANY, wxString::Format("%d", i + 1)), 1,
                  wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);
        // The box sorts its entries, so an entry's index need not match the order of the output
        // codes. The text is what leads back to the code, through m_ignNameToCode.
        m_ignCombos[i] = new RoomyComboBox(this, wxArrayString(), wxCB_READONLY | wxCB_SORT);
        grid->Add(m_ignCombos[i], 1, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);
    }
    // Two spacers fill the injector and number cells of the last row, which puts the check box
    // under the ignition column.
    grid->Add(3, 3);
    grid->Add(3, 3);
    m_dualCheck = new wxCheckBox(this, wxID_ANY, "Dual");
    grid->Add(m_dualCheck);
    sizer->Add(grid, 1, wxEXPAND | wxTOP, 5);
    SetSizer(sizer);

    m_dualCheck->Bind(wxEVT_CHECKBOX, &PhysicalOrderPanel::OnDualSelected, this);
}

void PhysicalOrderPanel::SetCylNum(unsigned n)
{
    // Holds back drawing while all the boxes are emptied and refilled, until the matching Thaw.
    Freeze();
    m_cylNum = static_cast<int>(n);
    for (unsigned i = 0; i < 8; ++i)
    {
        // All boxes must be emptied first, since the two setup methods only append. They also read
        // m_cylNum, so it is set before they run.
        fill(m_injCombos[i], i < n, {});
        fill(m_ignCombos[i], i < n, {});
    }
    setupIgnCombos();
    setupInjCombos();
    Thaw();
}

// Rebuilds the ignition entries and both name maps for the current Dual state. It appends to the
// boxes without clearing them, so a caller empties them beforehand or the entries would pile up.
void PhysicalOrderPanel::setupIgnCombos()
{
    const bool dual = m_dualCheck->GetValue();
    const std::vector<int> codes = OutputChannelSQL::getIgnitionOutputs(dual);
    m_ignNameToCode.clear();
    m_ignCodeToName.clear();
    // A code holds its type in the low four bits and its channel above them. Type 14 keeps the
    // channel as it is; for the others, channels from 8 on count from 0 again. Code 146 is type 2,
    // channel 9, and gives 1; code 158 is type 14, channel 9, and gives 9.
    auto numberOf = [](int code) {
        const int type = code & 15, channel = code >> 4;
        return type == 14 ? channel : (channel > 7 ? channel - 8 : channel);
    };
    wxArrayString entries;
    const size_t step = dual ? 2 : 1;
    // In dual mode the codes are taken in neighbouring pairs, and the bound keeps codes[i + 1]
    // inside the list: five codes give two pairs and the last one is left out.
    for (size_t i = 0; i + step <= codes.size(); i += step)
    {
        const int first = codes[i];
        std::unique_ptr<OutputType> record =
            OutputChannelSQL::getOutputType(static_cast<unsigned char>(first));
        // A code without an output record has no name to show, so it is not offered.
        if (!record)
            continue;
        wxString text = record->m_title;
        const bool lettered = (first & 15) == 6;
        if (!dual)
        {
            // Type 6 outputs are shown by letter: number 3 gives 65, which is A, and number 4
            // gives B.
            text += lettered ? wxString::Format(" %c", char(62 + numberOf(first)))
                             : wxString::Format(" %d", numberOf(first));
            text += " (" + record->m_current + "A) " + record->m_type +
                    wxString::Format(", EC%d", record->m_connectorType) + " pin " + record->m_pin;
            entries.Add(text);
            m_ignNameToCode[text] = first;
            m_ignCodeToName[first] = text;
            continue;
        }
        const int second = codes[i + 1];
        std::unique_ptr<OutputType> other =
            OutputChannelSQL::getOutputType(static_cast<unsigned char>(second));
        if (!other)
            continue;
        text += lettered ? wxString::Format(" %c+%c", char(62 + numberOf(second)), char(62 + numberOf(first)))
                         : wxString::Format(" %d+%d", numberOf(second), numberOf(first));
        // Current, type and connector come from the first output's record. The pins follow the
        // order of the numbers before them, second output first.
        text += " (" + record->m_current + "A) " + record->m_type +
                wxString::Format(", EC%d ", record->m_connectorType) + " pin " + other->m_pin + ", " +
                record->m_pin;
        entries.Add(text);
        // Packs the pair into one number, first code in the high byte: 22 and 38 give 22 * 256 +
        // 38 = 5670. The reverse map is keyed by the first code alone.
        m_ignNameToCode[text] = first * 256 + second;
        m_ignCodeToName[first] = text;
    }
    for (int i = 0; i < m_cylNum && i < 8; ++i)
        if (!entries.empty())
            m_ignCombos[i]->Append(entries);
    // The outputs' names come from the description's output table: the column is as wide as the longest.
    for (wxComboBox* combo : m_ignCombos)
        static_cast<RoomyComboBox*>(combo)->setRoom(entries);
}

// Offers as many injector outputs as there are cylinders, counted from 0: four cylinders get
// Injector 0 to Injector 3. Like setupIgnCombos, it expects emptied boxes.
void PhysicalOrderPanel::setupInjCombos()
{
    wxArrayString entries;
    for (int i = 0; i < m_cylNum; ++i)
        entries.Add(wxString::Format("Injector %d", i));
    for (int i = 0; i < m_cylNum && i < 8; ++i)
        if (!entries.empty())
            m_injCombos[i]->Append(entries);
}

// Single and paired outputs are different lists, so every ignition choice is dropped; the injector
// choices stay. The new texts may be wider, so the wizard is fitted to the page again.
void PhysicalOrderPanel::OnDualSelected(wxCommandEvent&)
{
    for (int i = 0; i < m_cylNum && i < 8; ++i)
        m_ignCombos[i]->Clear();
    setupIgnCombos();
    if (auto* page = dynamic_cast<ECUSetupWizardPageBase*>(m_parent))
        page->fitWizardToPage();
}

bool PhysicalOrderPanel::canStepToNext() const
{
    // Without cylinders there is nothing to choose, and the step is allowed.
    if (m_cylNum <= 0)
        return true;
    std::set<int> chosen;
    for (int i = 0; i < m_cylNum; ++i)
    {
        const int selection = m_injCombos[i]->GetSelection();
        if (selection == wxNOT_FOUND)
            return refuse("Set injector output for all cylinders");
        // The injector boxes share one list, so equal indexes mean the same output. Ignition
        // outputs below are only checked for being set; two cylinders may share one.
        if (!chosen.insert(selection).second)
            return refuse("One injector output can be used only for one cylinder");
    }
    for (int i = 0; i < m_cylNum; ++i)
        if (m_ignCombos[i]->GetSelection() == wxNOT_FOUND)
            return refuse("Set ignition output for all cylinders");
    return true;
}

// ---- the page ----

CylinderOrderPage::CylinderOrderPage(wxWizard* wizard, bool showFiringOrder, STDataMgrBase* dataMgr)
    : ECUSetupWizardPageBase(wizard, dataMgr), m_showFiringOrder(showFiringOrder)
{
    // The page is the parent of both panels and so receives their SWITCH_VIEW events. Both stay in
    // the sizer; the hidden one takes no room.
    m_firingOrderPanel = new FiringOrderPanel(this, dataMgr);
    m_physicalOrderPanel = new PhysicalOrderPanel(this, dataMgr);
    (showFiringOrder ? static_cast<wxWindow*>(m_physicalOrderPanel) : m_firingOrderPanel)->Hide();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_firingOrderPanel, 1, wxEXPAND);
    sizer->Add(m_physicalOrderPanel, 1, wxEXPAND);
    SetSizer(sizer);
    Bind(wxEVT_GENERAL, &CylinderOrderPage::OnGeneralEvent, this);
}

bool CylinderOrderPage::canStepToNext() const
{
    return m_showFiringOrder ? m_firingOrderPanel->canStepToNext() : m_physicalOrderPanel->canStepToNext();
}

void CylinderOrderPage::OnSetData()
{
    long count = 0;
    const wxVariant value = m_data["num_cylinders"];
    // A missing or unconvertible value counts as no cylinders.
    if (!value.IsNull() && !value.Convert(&count))
        count = 0;
    unsigned n = static_cast<unsigned>(count);
    if (n > 8)
        n = 8;
    // The panels start with a count of 0, so comparing counts alone would take a first count of 0
    // as already laid out. One panel's count is enough to compare, because both are set together
    // below.
    if (m_laidOut && static_cast<int>(n) == m_firingOrderPanel->m_cylNum)
        return;
    m_laidOut = true;
    m_firingOrderPanel->SetCylNum(n);
    m_physicalOrderPanel->SetCylNum(n);
}

void CylinderOrderPage::OnGeneralEvent(GeneralEvent& event)
{
    if (event.GetString() != "SWITCH_VIEW")
        return;
    // The flag changes first, because both Show calls and the later step check follow it. The
    // choices in the view being hidden are kept.
    m_showFiringOrder = !m_showFiringOrder;
    m_firingOrderPanel->Show(m_showFiringOrder);
    m_physicalOrderPanel->Show(!m_showFiringOrder);
    fitWizardToPage();
}
