/*
 * Computes req_fuel from the engine and injector fields and writes it when the wizard asks. An
 * edit in a field runs OnControl and calcReqFuel, which leaves its verdict in m_reqFuel, m_valid
 * and m_problem; stepping on, writing and the question about unsent data go by m_valid. Before the
 * page opens, getDataFromConfig may fill fields from the configuration. values() is the shared
 * list of what a write stores, so writedata and holdsUnsentData cannot differ about it.
 */
#include "wizards/setup/InjectorSizePage.h"

#include "common/GeneralEvent.h"
#include "common/ui/HelpUtil.h"
#include "config/ErrorPresenter.h"

#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <cmath>
#include <cstdlib>

namespace {

/// Whether `value` lands in the symbol's bytes as it is, rather than held at the type's limits; the
/// largest value the bytes hold goes to `largest`.
bool fitsStorage(const Symbol& s, double value, double& largest)
{
    largest = s.rawToValue(std::ldexp(1.0, 8 * s.m_sizeOf) - 1);
    if (s.m_float)
        return std::isfinite(value);
    // Rounded first, as the limits are whole raw counts: in an unsigned byte that holds tenths,
    // 25.5 is raw 255 and fits, while 25.6 is 256 and does not.
    const double raw = std::round(s.valueToRaw(value));
    if (std::isnan(raw))
        return false;
    // An m_bitLo of -1 means the symbol takes whole bytes; otherwise both end bits count, so bits
    // 0 to 3 are four bits with a range of 0 to 15.
    const int bits = s.m_bitLo != -1 ? s.m_bitHi - s.m_bitLo + 1 : 8 * s.m_sizeOf;
    double lo = 0, hi = std::ldexp(1.0, bits) - 1;
    // Bit fields are taken as unsigned even when m_signed is set; a signed byte runs from -128 to
    // 127.
    if (s.m_signed && s.m_bitLo == -1)
    {
        lo = -std::ldexp(1.0, bits - 1);
        hi = std::ldexp(1.0, bits - 1) - 1;
    }
    largest = s.rawToValue(hi);
    return raw >= lo && raw <= hi;
}

// What the fields take: beyond these no engine and no injector is meant, and the quotient is meaningless.
const long MAX_DISPLACEMENT_CC = 20000;
const long MAX_FLOW_CC_MIN = 5000;

/// The field's whole number, or false when the text holds anything else.
bool wholeNumber(const wxString& text, long& value)
{
    wxString digits = text;
    digits.Trim(true).Trim(false);
    // The numeric filter lets a decimal point through; the part after it is left out, as before.
    const int point = digits.Find('.');
    if (point != wxNOT_FOUND)
        digits = digits.Left(point);
    // "1800.5" gives 1800, while ".5" is empty after the cut and fails; "12a" fails too, because
    // ToLong wants the whole text to be a number.
    return !digits.empty() && digits.ToLong(&value);
}

} // namespace

InjectorSizePage::InjectorSizePage(wxWizard* wizard, STDataMgrBase* dataMgr, SymbolTable* symbols)
    : ECUSetupWizardPageBase(wizard, dataMgr), m_symbols(symbols)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* title =
        new wxStaticText(this, wxID_ANY, "Calculate the base fuel multiplier\nfor the engine (Req fuel)");
    makeBold(title, 14);
    sizer->Add(title);

    auto* help = new wxBoxSizer(wxHORIZONTAL);
    help->Add(new wxStaticText(this, wxID_ANY, "For more information please see help: "));
    auto* link = new wxStaticText(this, wxID_ANY, "link");
    link->SetForegroundColour(wxColour("#336699"));
    wxFont underlined = link->GetFont();
    underlined.SetUnderlined(true);
    link->SetFont(underlined);
    link->Bind(wxEVT_LEFT_DOWN, &InjectorSizePage::OnHelpClicked, this);
    link->Bind(wxEVT_ENTER_WINDOW, &InjectorSizePage::OnMouseOnLink, this);
    link->Bind(wxEVT_LEAVE_WINDOW, &InjectorSizePage::OnMouseOnLink, this);
    help->Add(link);
    sizer->Add(help, 0, wxTOP | wxBOTTOM, 10);

    wxArrayString counts;
    for (unsigned i = 1; i <= 16; ++i)
        counts.Add(wxString::Format("%u", i));
    // The list index is the count less one, so index 3 is 4 cylinders; that index is also what is
    // read from and written to nCylinders.
    m_cylinders = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, counts,
                                 wxCB_READONLY);
    const wxTextValidator numeric(wxFILTER_NUMERIC);
    m_displacement =
        new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(70, -1), 0, numeric);
    m_flowRate = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(70, -1), 0, numeric);
    wxArrayString fuels;
    fuels.Add("E85");
    fuels.Add("Petrol");
    m_fuelType =
        new wxComboBox(this, wxID_ANY, "Petrol", wxDefaultPosition, wxDefaultSize, fuels, wxCB_READONLY);
    m_fuelType->SetSelection(1);

    auto* grid = new wxFlexGridSizer(2, 3, 3);
    auto withUnit = [this](wxWindow* field, const wxString& unit) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(field);
        row->Add(new wxStaticText(this, wxID_ANY, unit));
        return row;
    };
    grid->Add(new wxStaticText(this, wxID_ANY, "Number of cylinders"));
    grid->Add(m_cylinders);
    grid->Add(new wxStaticText(this, wxID_ANY, "Engine displacement"));
    grid->Add(withUnit(m_displacement, "cc"));
    grid->Add(new wxStaticText(this, wxID_ANY, "Injector flowrate"));
    grid->Add(withUnit(m_flowRate, "cc/min"));
    grid->Add(new wxStaticText(this, wxID_ANY, "Fuel type"));
    grid->Add(m_fuelType);
    sizer->Add(grid, 0, wxTOP | wxBOTTOM, 5);

    m_currentReqFuel = new wxStaticText(this, wxID_ANY, "Currently set req_fuel = ?");
    m_currentReqFuel->Disable();
    sizer->Add(m_currentReqFuel, 0, wxTOP, 8);

    auto* resultRow = new wxBoxSizer(wxHORIZONTAL);
    auto* label = new wxStaticText(this, wxID_ANY, "Calculated value = ");
    makeBold(label, 12);
    resultRow->Add(label);
    m_result = new wxStaticText(this, wxID_ANY, "- N/A -");
    makeBold(m_result, 12);
    m_result->SetForegroundColour(*wxRED);
    resultRow->Add(m_result);
    sizer->Add(resultRow, 0, wxTOP, 30);
    SetSizerAndFit(sizer);

    m_cylinders->Bind(wxEVT_COMBOBOX, &InjectorSizePage::OnControl, this);
    m_fuelType->Bind(wxEVT_COMBOBOX, &InjectorSizePage::OnControl, this);
    m_displacement->Bind(wxEVT_TEXT, &InjectorSizePage::OnControl, this);
    m_flowRate->Bind(wxEVT_TEXT, &InjectorSizePage::OnControl, this);
    // No field has been edited yet, so the first state is set by hand: no cylinder choice, hence
    // invalid. The call uses m_result and the fields, and so comes after they are made.
    calcReqFuel();
}

// Gives 0 for text that is no whole number, the same as for a typed 0. values() can rely on it
// because its callers here check m_valid first, and calcReqFuel has by then accepted the same
// text.
long InjectorSizePage::parseNumber(const wxString& text)
{
    long value = 0;
    return wholeNumber(text, value) ? value : 0;
}

Symbol* InjectorSizePage::symbol(const char* name) const
{
    if (!m_symbols)
        return nullptr;
    auto found = m_symbols->find(name);
    return found == m_symbols->end() ? nullptr : found->second;
}

bool InjectorSizePage::canStepToNext() const
{
    if (m_valid)
        return true;
    ErrorPresenter::get().showError("Message", m_problem);
    return false;
}

// Clears the number together with the flag, so an earlier result cannot be written after a field
// goes bad.
void InjectorSizePage::setInvalid(const wxString& problem)
{
    m_reqFuel = -1.0;
    m_valid = false;
    m_problem = problem;
    m_result->SetLabel("- N/A -");
    m_result->SetForegroundColour(*wxRED);
    m_result->SetToolTip(problem);
}

void InjectorSizePage::calcReqFuel()
{
    // No selection is wxNOT_FOUND, -1, which becomes 0 here and is refused before it can divide.
    m_numCylinders = m_cylinders->GetSelection() + 1;
    if (m_numCylinders <= 0)
    {
        m_numCylinders = 0;
        setInvalid("Number of cylinders: choose one (1 - 16).");
        return;
    }
    long displacement = 0, flow = 0;
    if (!wholeNumber(m_displacement->GetValue(), displacement) || displacement < 1 ||
        displacement > MAX_DISPLACEMENT_CC)
    {
        setInvalid(wxString::Format("Engine displacement: enter a whole number of cc (1 - %ld).",
                                    MAX_DISPLACEMENT_CC));
        return;
    }
    if (!wholeNumber(m_flowRate->GetValue(), flow) || flow < 1 || flow > MAX_FLOW_CC_MIN)
    {
        setInvalid(wxString::Format("Injector flowrate: enter a whole number of cc/min (1 - %ld).",
                                    MAX_FLOW_CC_MIN));
        return;
    }
    const double fuel = m_fuelType->GetValue() == "E85" ? 1.3 : 1.0;
    // 2000 cc over 4 cylinders at 250 cc/min on petrol is 500 / 250 * 6.49 = 12.98, shown as 13.0;
    // E85 makes it 16.874. The limits above keep both divisors at 1 or more.
    const double reqFuel = double(displacement) / m_numCylinders / double(flow) * 6.49 * fuel;
    const wxString shown = wxString::Format("%.1f", reqFuel);
    // The ECU keeps tenths: a quotient that shows as 0.0 would inject nothing.
    if (shown == "0.0")
    {
        setInvalid(
            wxString::Format("The calculated req_fuel (%.3f) is below the 0.1 the ECU can hold: check "
                             "the engine displacement (%ld cc) and the injector flowrate (%ld cc/min).",
                             reqFuel, displacement, flow));
        // setInvalid has just put its own text in the label, so the figure must be set after it.
        m_result->SetLabel(shown + "\n(too small)");
        Layout();
        return;
    }
    m_reqFuel = reqFuel;
    m_valid = true;
    m_problem.clear();
    // A value this large is shown in orange but stays valid, so the user may step on; writedata
    // later decides by the symbol's real storage.
    if (m_reqFuel > 25.5)
    {
        m_result->SetLabel(shown + "\n(seems to be invalid)");
        m_result->SetForegroundColour(wxColour(255, 133, 51));
        m_result->SetToolTip("req_fuel valid range: 0 - 25.5");
    }
    else
    {
        m_result->SetLabel(shown);
        m_result->SetForegroundColour(wxColour(0, 160, 0));
        m_result->SetToolTip(wxString());
    }
    Layout();
}

void InjectorSizePage::getDataFromConfig()
{
    if (!m_useConfig || !m_dataMgr)
        return;
    if (Symbol* s = symbol("nCylinders"))
    {
        // A stored 3 selects 4 cylinders; a value the list lacks clears the choice instead of
        // picking a wrong one.
        const int stored = static_cast<int>(std::trunc(m_dataMgr->getDataFromViewerModel(*s, 0, 0))) % 256;
        m_cylinders->SetSelection(stored >= 0 && stored <= 15 ? stored : wxNOT_FOUND);
    }
    // SetValue sends wxEVT_TEXT, so calcReqFuel runs from here. The cylinder choice has to be in
    // place by then, because SetSelection sends no event of its own.
    if (Symbol* s = symbol("inj_size"))
        m_flowRate->SetValue(wxString::Format(
            "%d", static_cast<int>(std::trunc(m_dataMgr->getDataFromViewerModel(*s, 0, 0)))));
    if (Symbol* s = symbol("req_fuel"))
        m_currentReqFuel->SetLabel(
            wxString::Format("Currently set req_fuel = %.2f", m_dataMgr->getDataFromViewerModel(*s, 0, 0)));
}

bool InjectorSizePage::writedata()
{
    if (!m_dataMgr)
        return false;
    if (!m_valid)
    {
        ErrorPresenter::get().showError("ECU Setup Wizard",
                                        "The req_fuel page has no valid calculation: nothing was sent.");
        return false;
    }
    Symbol* reqFuel = symbol("req_fuel");
    double largest = 0;
    // Checked before the loop, so a refusal leaves the three values unsent together and the
    // configuration unchanged.
    if (reqFuel && !fitsStorage(*reqFuel, m_reqFuel, largest))
    {
        ErrorPresenter::get().showError(
            "ECU Setup Wizard",
            wxString::Format(
                "The calculated req_fuel %.1f is outside what the ECU can hold (0 - %g): nothing "
                "was sent. Check the engine and injector values.",
                m_reqFuel, largest));
        return false;
    }
    for (const auto& [s, value] : values())
    {
        m_dataMgr->setModelData(*s, 0, 0, value);
        m_dataMgr->requestWrite(*s, 0, 0);
    }
    return true;
}

std::vector<std::pair<Symbol*, double>> InjectorSizePage::values() const
{
    std::vector<std::pair<Symbol*, double>> written;
    const std::pair<Symbol*, double> all[] = {
        {symbol("nCylinders"), static_cast<double>(m_cylinders->GetSelection())},
        {symbol("inj_size"), static_cast<double>(parseNumber(m_flowRate->GetValue()))},
        {symbol("req_fuel"), m_reqFuel}};
    // A symbol the description lacks is left out, so callers can dereference the pointers they
    // get.
    for (const auto& each : all)
        if (each.first)
            written.push_back(each);
    return written;
}

bool InjectorSizePage::holdsUnsentData() const
{
    // An invalid page reports nothing unsent, since writedata would refuse to send it anyway.
    if (!m_dataMgr || !m_valid)
        return false;
    for (const auto& [s, value] : values())
        if (differsFromConfiguration(*s, value))
            return true;
    return false;
}

void InjectorSizePage::DoWriteData()
{
    // A refused write returns false, and reportWrite then posts nothing, so the last page gets no
    // mark for it.
    reportWrite(writedata(), false, 1);
}

void InjectorSizePage::DoBurnData()
{
    reportWrite(writedata(), true, 1);
}

void InjectorSizePage::OnControl(wxCommandEvent& event)
{
    // Skip lets the control's other handlers see the event as well.
    event.Skip();
    calcReqFuel();
}

void InjectorSizePage::OnHelpClicked(wxMouseEvent&)
{
    HelpUtil::showHelp("Engine setup");
}

void InjectorSizePage::OnMouseOnLink(wxMouseEvent& event)
{
    SetCursor(event.GetEventType() == wxEVT_ENTER_WINDOW ? wxCursor(wxCURSOR_HAND)
                                                         : wxCursor(wxCURSOR_ARROW));
}
