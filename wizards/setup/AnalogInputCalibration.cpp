/*
 * Fits a straight line through two typed points, packs its slope and offset into bytes with
 * multiplier codes, and hands them to the data manager for a chosen input channel. Calculate reads
 * the fields, runs the calculator and keeps the result together with a flag telling whether it
 * stands. Write, Burn and the check on closing all depend on that flag, and all find the channel's
 * symbols through one lookup, so an incomplete set is handled alike. On closing, the kept result
 * is compared with the data manager's model to decide whether to ask the user.
 */
#include "wizards/setup/AnalogInputCalibration.h"

#include "canvas/bcMessageDialog.h"
#include "common/Logger.h"
#include "config/ErrorPresenter.h"
#include "data/STDataMgr.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

namespace {

/// Multiplier codes: the byte over ten, as it is, doubled, times ten.
enum Multiplier : unsigned char
{
    DivTen = 0,
    One = 1,
    Two = 2,
    Ten = 3
};

/// A number typed with a decimal point whatever the locale; false for anything else.
bool readNumber(wxWindow* field, double& value)
{
    auto* text = dynamic_cast<wxTextCtrl*>(field);
    // The whole text must parse: " 2.5 " passes once trimmed, while "2,5" and an empty field fail.
    // The finite check turns away text that parses as infinity or NaN.
    return text && text->GetValue().Trim().Trim(false).ToCDouble(&value) && std::isfinite(value);
}

} // namespace

// Encodes the slope as an unsigned byte and a multiplier code, using the finest band whose byte
// can hold it. So 12.34 becomes 123 with DivTen and reads back as 12.3, and 300 becomes 150 with
// Two. On failure the outputs are left alone.
bool AnalogInputCalibrationCalculator::getTranslationA(double value, unsigned char& byte,
                                                       unsigned char& multiplier)
{
    double scaled;
    unsigned char code;
    // Written as a negated comparison so that NaN, for which every ordered comparison is false, is
    // refused together with negative values.
    if (!(value >= 0.0) || value > 2550.0)
        return false;
    if (value <= 25.5)
        scaled = value * 10.0, code = DivTen;
    else if (value < 256.0)
        scaled = value, code = One;
    else if (value < 512.0)
        scaled = value * 0.5, code = Two;
    else
        scaled = value / 10.0, code = Ten;
    // The band limits keep the truncated result within 255: 25.5, 255.9, 511 and 2550 all end as
    // 255 in their own bands. Rounding up instead would push 255.9 to 256, which does not fit the
    // byte.
    byte = static_cast<unsigned char>(std::trunc(scaled));
    multiplier = code;
    return true;
}

bool AnalogInputCalibrationCalculator::getTranslationB(double value, signed char& byte,
                                                       unsigned char& multiplier)
{
    // NaN must be caught here, because it would pass the size tests below and fall into the last
    // band.
    if (!std::isfinite(value))
        return false;
    // The bands are symmetric about 0, each edge belonging to the finer band.
    const double size = std::fabs(value);
    double scaled;
    unsigned char code;
    if (size > 1270.0)
        return false;
    if (size > 254.0)
        scaled = value / 10.0, code = Ten;
    else if (size > 127.0)
        scaled = value * 0.5, code = Two;
    else if (size > 12.7)
        scaled = value, code = One;
    else
        scaled = value * 10.0, code = DivTen;
    // Truncation goes towards zero for both signs, so 20.6 gives 20 and -20.6 gives -20, and the
    // byte stays within -127 to 127.
    byte = static_cast<signed char>(std::trunc(scaled));
    multiplier = code;
    return true;
}

bool AnalogInputCalibrationCalculator::calculate(double x1, double y1, double x2, double y2,
                                                 AnalogInputCalibrationSettings& settings)
{
    Logger::log(LOG_MESSAGE, wxString::Format("x1: %f, y1: %f, x2: %f, y2: %f", x1, y1, x2, y2));
    // Equal inputs would divide by zero. Equal values would give a flat line, which is refused as
    // well.
    if (std::fabs(x1 - x2) < 1e-6 || std::fabs(y1 - y2) < 1e-6)
        return false;
    // Worked out in a local copy, because the offset can fail after the slope has been encoded and
    // the caller's settings must then stay as they were.
    AnalogInputCalibrationSettings result;
    result.translationA = (y1 - y2) / (x1 - x2);
    if (!getTranslationA(result.translationA, result.scale, result.scaleMultiplier))
        return false;
    // Uses the exact slope, not the truncated byte. The points (0.5, 50) and (1, 150) give a slope
    // of 200 and an offset of 50 - 200 * 0.5 = -50, stored as bytes 200 and -50, both with One.
    result.translationB = y1 - result.translationA * x1;
    if (!getTranslationB(result.translationB, result.offset, result.offsetMultiplier))
        return false;
    settings = result;
    return true;
}

wxBEGIN_EVENT_TABLE(AnalogInputCalibrationWizard, wxFrame)
    EVT_BUTTON(AnalogInputCalibrationWizard::ID_CALCULATE, AnalogInputCalibrationWizard::OnCalculateButton)
    EVT_BUTTON(AnalogInputCalibrationWizard::ID_WRITE, AnalogInputCalibrationWizard::OnWriteButton)
    EVT_BUTTON(AnalogInputCalibrationWizard::ID_BURN, AnalogInputCalibrationWizard::OnBurnButton)
    EVT_CLOSE(AnalogInputCalibrationWizard::OnClose)
wxEND_EVENT_TABLE()

AnalogInputCalibrationWizard::AnalogInputCalibrationWizard(wxWindow* parent, STDataMgrBase* dataMgr,
                                                           SymbolTable* symbols)
    : wxFrame(parent, wxID_ANY, "AnalogInputCalibrationWizard", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP),
      m_symbols(symbols), m_dataMgr(dataMgr)
{
    m_multiplierNames[DivTen] = "/10";
    m_multiplierNames[One] = "x1";
    m_multiplierNames[Two] = "x2";
    m_multiplierNames[Ten] = "x10";
    CreateControls();
    Centre(wxBOTH);
}

void AnalogInputCalibrationWizard::CreateControls()
{
    auto* panel = new wxPanel(this);
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* boxes = new wxBoxSizer(wxHORIZONTAL);
    auto* input = new wxStaticBoxSizer(wxVERTICAL, panel, "Calibration Input");
    auto* inputGrid = new wxFlexGridSizer(3, 3, 5, 5);
    auto label = [&](const wxString& text) { return new wxStaticText(panel, wxID_ANY, text); };
    auto field = [&](int id, const wxString& text) { return new wxTextCtrl(panel, id, text); };
    // The grid fills row by row, so this empty corner cell keeps the two headings above their
    // columns.
    inputGrid->AddSpacer(0);
    inputGrid->Add(label("Values in Volt"));
    inputGrid->Add(label("Calibrated Values"));
    inputGrid->Add(label("Min"));
    inputGrid->Add(field(ID_MIN_VOLT, "0"));
    inputGrid->Add(field(ID_MIN_VALUE, "0"));
    inputGrid->Add(label("Max"));
    inputGrid->Add(field(ID_MAX_VOLT, wxEmptyString));
    inputGrid->Add(field(ID_MAX_VALUE, wxEmptyString));
    input->Add(inputGrid);
    boxes->Add(input, 0, wxEXPAND | wxALL, 5);

    auto* result = new wxStaticBoxSizer(wxVERTICAL, panel, "Calibration Result");
    auto* resultGrid = new wxFlexGridSizer(6, 2, 5, 5);
    const char* const names[] = {"A:", "B:", "Scale:", "Scale Multiplier", "Offset:", "Offset Multiplier"};
    for (int i = 0; i < 6; ++i)
    {
        resultGrid->Add(label(names[i]));
        // Relies on ID_A to ID_OFFSET_MULT being consecutive and in the order of the names above;
        // OnCalculateButton fills the labels by the same arithmetic.
        resultGrid->Add(new wxStaticText(panel, ID_A + i, "-", wxDefaultPosition, wxSize(80, -1)));
    }
    result->Add(resultGrid);
    boxes->Add(result, 0, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, 5);
    top->Add(boxes);

    top->Add(new wxButton(panel, ID_CALCULATE, "&Calculate"), 0, wxALL, 5);

    auto* channelBox = new wxStaticBoxSizer(wxVERTICAL, panel, "Select input channel");
    wxArrayString channels;
    // The numbers skip 3 and 4, so a list position is not a channel number: position 3 is Channel
    // 5. channelValues therefore takes the number from the text.
    for (const char* channel : {"Channel 0", "Channel 1", "Channel 2", "Channel 5", "Channel 6", "Channel 7"})
        channels.Add(channel);
    auto* list = new wxComboBox(panel, ID_CHANNEL, "Channel 0", wxDefaultPosition, wxDefaultSize, channels,
                                wxCB_READONLY | wxCB_DROPDOWN);
    list->SetSelection(0);
    channelBox->Add(list, 1, wxEXPAND | wxALL, 5);
    top->Add(channelBox, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(panel, ID_BURN, "Burn"), 0, wxALL, 5);
    buttons->Add(new wxButton(panel, ID_WRITE, "Write"), 0, wxALL, 5);
    top->Add(buttons);

    panel->SetSizer(top);
    // Fitted through a sizer of its own, the window fits its content again once a window manager has told
    // the width of its frame: fitted before that, by its size alone, the frame would take its room from
    // the content and squeeze the buttons.
    auto* whole = new wxBoxSizer(wxVERTICAL);
    whole->Add(panel, 1, wxEXPAND);
    SetSizer(whole);
    whole->Fit(this);
}

wxString AnalogInputCalibrationWizard::getMultiplierString(int code) const
{
    // Looked up with find, so an unknown code shows as INVALID and adds no entry to the map.
    auto found = m_multiplierNames.find(code);
    return found == m_multiplierNames.end() ? wxString("INVALID") : found->second;
}

void AnalogInputCalibrationWizard::OnCalculateButton(wxCommandEvent&)
{
    double minVolt = 0, maxVolt = 0, minValue = 0, maxValue = 0;
    const struct
    {
        int id;
        double* value;
        const char* name;
    } fields[] = {{ID_MIN_VOLT, &minVolt, "Min in Volt"},
                  {ID_MIN_VALUE, &minValue, "Min calibrated value"},
                  {ID_MAX_VOLT, &maxVolt, "Max in Volt"},
                  {ID_MAX_VALUE, &maxValue, "Max calibrated value"}};
    wxString missing;
    // All four fields are tried before anything is reported, so that one message names every field
    // that holds no number.
    for (const auto& field : fields)
        if (!readNumber(FindWindow(field.id), *field.value))
            missing << (missing.empty() ? "" : ", ") << field.name;
    // What an earlier Calculate showed stays, as it stays the one Write writes.
    if (!missing.empty())
    {
        // The field names contain no comma, so a ", " in the joined text means that more than one
        // failed and picks the plural.
        ErrorPresenter::get().showError(
            "AnalogInputCalibrationWizard",
            "Nothing was calculated: " + missing +
                (missing.Contains(", ") ? " hold no number." : " holds no number."));
        return;
    }
    // Volts become fractions of the 5 V range, so 2.5 is passed as 0.5. Unlike an unreadable
    // field, a line that cannot be encoded withdraws the earlier result: m_settings keeps its old
    // bytes, but the cleared flag stops Write and Burn from using them.
    m_calculated = AnalogInputCalibrationCalculator::calculate(minVolt / 5.0, minValue, maxVolt / 5.0,
                                                               maxValue, m_settings);
    wxString texts[6];
    if (m_calculated)
    {
        texts[0] = wxString::Format("%.2f", m_settings.translationA);
        texts[1] = wxString::Format("%.2f", m_settings.translationB);
        texts[2] = wxString::Format("%d", m_settings.scale);
        texts[3] = getMultiplierString(m_settings.scaleMultiplier);
        texts[4] = wxString::Format("%d", m_settings.offset);
        texts[5] = getMultiplierString(m_settings.offsetMultiplier);
    }
    // A failed calculation puts the dashes back, so the window does not show numbers that Write
    // would refuse.
    for (int i = 0; i < 6; ++i)
        if (auto* text = dynamic_cast<wxStaticText*>(FindWindow(ID_A + i)))
            text->SetLabel(m_calculated ? texts[i] : wxString("-"));
    // The new texts may differ in length from the old ones, so the sizers place everything again.
    Layout();
    if (!m_calculated)
        ErrorPresenter::get().showError(
            "AnalogInputCalibrationWizard",
            "Nothing was calculated: Min and Max must differ in Volt and in value, and the line through "
            "them must give a scale and an offset the ECU can take.");
}

// Returns pointers to symbols held by the symbol table, paired with values in the order scale,
// multiplier, offset, multiplier. Callers must check `missing` first, since the result may be
// partial.
std::vector<std::pair<const Symbol*, double>>
AnalogInputCalibrationWizard::channelValues(wxString& channel, wxString& missing) const
{
    auto* list = dynamic_cast<wxComboBox*>(FindWindow(ID_CHANNEL));
    // "Channel 5" yields "5", and so the symbol name "mcp_scale_5".
    channel = list ? list->GetValue().AfterLast(' ') : wxString("0");
    const wxString names[4] = {"mcp_scale_" + channel, "mcp_mult_" + channel, "mcp_offset_" + channel,
                               "mcp_offset_mult_" + channel};
    const double values[4] = {double(m_settings.scale), double(m_settings.scaleMultiplier),
                              double(m_settings.offset), double(m_settings.offsetMultiplier)};
    std::vector<std::pair<const Symbol*, double>> found;
    for (int i = 0; i < 4; ++i)
    {
        if (m_symbols)
        {
            auto symbol = m_symbols->find(names[i]);
            // An entry with a null symbol counts as missing, so the pointers returned can be
            // dereferenced.
            if (symbol != m_symbols->end() && symbol->second)
            {
                found.emplace_back(symbol->second, values[i]);
                continue;
            }
        }
        missing += (missing.empty() ? "" : ", ") + names[i];
    }
    return found;
}

bool AnalogInputCalibrationWizard::write()
{
    wxString channel, missing;
    const std::vector<std::pair<const Symbol*, double>> values = channelValues(channel, missing);
    // A scale without its multiplier, or an offset without its own, would make the ECU read the input
    // wrongly: the four go together or not at all.
    if (!missing.empty() || !m_dataMgr)
    {
        ErrorPresenter::get().showError("AnalogInputCalibrationWizard",
                                        "Nothing was written: the ECU description has no " + missing +
                                            " for Channel " + channel + ".");
        return false;
    }
    for (const auto& [symbol, value] : values)
    {
        // The write request carries no value of its own, so the model is given the new value
        // first.
        m_dataMgr->setModelData(*symbol, 0, 0, value);
        m_dataMgr->requestWrite(*symbol, 0, 0);
    }
    // Viewers are refreshed once, after all four values are in, and so do not show a half-changed
    // set.
    m_dataMgr->updateRegisteredViewers();
    return true;
}

bool AnalogInputCalibrationWizard::holdsUnsentCalculation() const
{
    // Without a standing result or a data manager there is nothing that could be lost by closing.
    if (!m_calculated || !m_dataMgr)
        return false;
    // The channel selected now is the one compared: a result written to Channel 0 counts as unsent
    // again once Channel 5 is chosen, unless that channel holds the same values.
    wxString channel, missing;
    // Without all four symbols nothing can be written, and nothing is lost either.
    const std::vector<std::pair<const Symbol*, double>> values = channelValues(channel, missing);
    if (!missing.empty())
        return false;
    for (const auto& [symbol, value] : values)
    {
        double raw = 0;
        // The value takes the trip to raw and back before the comparison, so that rounding in the
        // symbol's own conversion is not mistaken for an unsent change. A value with no raw form
        // counts as unsent.
        if (!symbol->rawOfValue(value, raw) ||
            std::fabs(symbol->rawToValue(raw) - m_dataMgr->getDataFromViewerModel(*symbol, 0, 0)) > 1e-6)
            return true;
    }
    return false;
}

void AnalogInputCalibrationWizard::OnClose(wxCloseEvent& event)
{
    // A close that cannot be refused goes straight on to the default handling, since an answer to
    // stay could not be honoured.
    if (!event.CanVeto())
    {
        event.Skip();
        return;
    }
    // The question's answer decides; a second close would ask again over it.
    if (m_asking)
    {
        event.Veto();
        return;
    }
    if (!holdsUnsentCalculation())
    {
        event.Skip();
        return;
    }
    auto* list = dynamic_cast<wxComboBox*>(FindWindow(ID_CHANNEL));
    MsgDlgExtraButtonsObjArray buttons;
    // Return presses the first button: staying, which loses nothing.
    buttons.Add(MsgDlgExtraButtons(wxCANCEL, "Stay"));
    buttons.Add(MsgDlgExtraButtons(ID_CLOSE_WRITE, "Write and close"));
    buttons.Add(MsgDlgExtraButtons(ID_CLOSE_BURN, "Burn and close"));
    buttons.Add(MsgDlgExtraButtons(ID_CLOSE_WITHOUT, "Close without it"));
    // Set for as long as the question is open, because its event loop can deliver another close to
    // this window.
    m_asking = true;
    const int answer = bcMessageBox("The ECU has not taken the calibration you calculated for " +
                                        (list ? list->GetValue() : wxString("Channel 0")) +
                                        ".\n\nWrite or burn it before the window closes, close it without "
                                        "it, or stay in the window?",
                                    "AnalogInputCalibrationWizard", wxICON_WARNING, buttons, this);
    m_asking = false;
    const bool written = answer == ID_CLOSE_WRITE || answer == ID_CLOSE_BURN;
    if (written)
    {
        // Sent as a button press so that closing takes the same path as the buttons, with the same
        // writer name and the same error messages.
        wxCommandEvent press(wxEVT_BUTTON, answer == ID_CLOSE_BURN ? ID_BURN : ID_WRITE);
        GetEventHandler()->ProcessEvent(press);
    }
    // Any other answer stays; so does a write the description refused (it was told), with the calculation.
    if (answer == ID_CLOSE_WITHOUT || (written && !holdsUnsentCalculation()))
        event.Skip();
    else
        event.Veto();
}

void AnalogInputCalibrationWizard::OnWriteButton(wxCommandEvent&)
{
    // Given while the link reads the ECU, the writes wait for the read by the window's name.
    STDataMgrBase::Writer writer(m_dataMgr, "Tools > AnalogInputCalibrationWizard > Write");
    if (m_calculated)
        write();
    else
        tellNothingCalculated();
}

void AnalogInputCalibrationWizard::OnBurnButton(wxCommandEvent&)
{
    STDataMgrBase::Writer writer(m_dataMgr, "Tools > AnalogInputCalibrationWizard > Burn");
    if (!m_calculated)
        tellNothingCalculated();
    else if (write())
        m_dataMgr->requestBurn();
}

void AnalogInputCalibrationWizard::tellNothingCalculated()
{
    ErrorPresenter::get().showError("AnalogInputCalibrationWizard",
                                    "Nothing was written: press Calculate first, with a Min and a Max.");
}
