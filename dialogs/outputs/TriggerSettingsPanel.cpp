/*
 * Lets the user edit the trigger wheel settings and shows the wheel, the derived teeth and the
 * recommended reference table beside them. Configuration values are read into members, the members
 * fill the controls, and the controls fill the gear panel. An edit updates its member and the gear
 * panel, revalidates and redraws the wheel, recalculates the derived values and queues an event
 * for the handler. Validation has to precede calculation, which relies on the gear panel's valid
 * flag. Nothing here writes to the data manager: edits stay in the members, with m_changed
 * recording most of them.
 */
#include "dialogs/outputs/TriggerSettingsPanel.h"

#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "common/TextChars.h"
#include "controls/CustomSlider.h"
#include "dialogs/core/UserDialogTemplate.h"
#include "dialogs/outputs/TriggerGearPanel.h"
#include "dialogs/outputs/TriggerSettingsPanelHelper.h"
#include "dialogs/outputs/TriggerSettingsValues.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <algorithm>
#include <cmath>
#include <limits>

wxBEGIN_EVENT_TABLE(TriggerSettingsPanel, wxPanel)
    EVT_COMMAND_SCROLL(TriggerSettingsPanel::ID_TDC_SLIDER, TriggerSettingsPanel::OnSlider)
    EVT_COMMAND_SCROLL(TriggerSettingsPanel::ID_DISTANCE_SLIDER, TriggerSettingsPanel::OnSlider)
    EVT_BUTTON(TriggerSettingsPanel::ID_APPLY, TriggerSettingsPanel::OnSetRefTooth)
wxEND_EVENT_TABLE()

namespace {

/// Truncated toward zero; what no int holds (NaN, huge values) counts as 0.
int truncated(double value)
{
    // Converting a double that no int can hold is undefined, so the range is tested first. The
    // lower limit is one beyond the smallest int because -2147483648.5 still truncates to a valid
    // value.
    if (!std::isfinite(value) || value >= 2147483648.0 || value <= -2147483649.0)
        return 0;
    return static_cast<int>(std::trunc(value));
}

// Wraps and does not limit: 256 gives 0 and -1 gives 255. Typed numbers go through clampByte()
// instead, which stops at the ends.
unsigned char lowByte(double value)
{
    return static_cast<unsigned char>(truncated(value) & 0xFF);
}

// Takes a long so that a large typed number is limited before it is narrowed: 300 gives 255 and -5
// gives 0.
int clampByte(long value)
{
    return static_cast<int>(std::clamp<long>(value, 0, 255));
}

// The two event texts by which the handler tells an edited setting from a request to apply the
// reference table.
const wxString kControlChanged = "CONTROL_CHG";
const wxString kRefToothTable = "REF_TOOTH_TABLE";

} // namespace

TriggerSettingsPanel::TriggerSettingsPanel(wxWindow* parent, STDataMgrBase* dataMgr, SymbolTable* symbols,
                                           wxEvtHandler* handler)
    : wxPanel(parent, wxID_ANY), m_handler(handler), m_dataMgr(dataMgr), m_symbols(symbols)
{
    const wxString icons = DirHelper::GetPath(DH_ICONS, true);
    // Missing picture files leave the icons invalid, and markBackground() tests for that before
    // using them.
    if (wxFileName::FileExists(icons + "ul-warning-m.png"))
        m_warningIcon.LoadFile(icons + "ul-warning-m.png", wxBITMAP_TYPE_PNG);
    if (wxFileName::FileExists(icons + "ul-error-m.png"))
        m_errorIcon.LoadFile(icons + "ul-error-m.png", wxBITMAP_TYPE_PNG);

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* title = new wxStaticText(this, wxID_ANY, "Trigger settings");
    makeBold(title, 14);
    top->Add(title, 0, wxALL, 3);

    // Reading comes first because createControls() fills the fields from the members. If a
    // required symbol is missing, just the title and an offline notice are shown, and methods that
    // test m_controlsCreated do nothing.
    if (m_dataMgr && getDataFromConfig())
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        auto* left = new wxBoxSizer(wxVERTICAL);
        createControls(left);
        createReferenceToothTableBox(left);
        row->Add(left, 0, wxTOP, 5);

        auto* right = new wxBoxSizer(wxVERTICAL);
        createGearPanel();
        right->Add(m_gearPanel, 0, 0, 0);
        auto* tdcLabel = new wxStaticText(this, wxID_ANY, "TDC after the trigger");
        makeBold(tdcLabel, 0);
        right->Add(tdcLabel, 0, wxTOP, 4);
        // The slider moves in whole degrees from 0 to 127, while the text field takes decimals.
        m_tdcSlider = new CustomSlider(this, ID_TDC_SLIDER, 0, 0, 127, wxDefaultPosition, wxDefaultSize,
                                       wxSL_HORIZONTAL | wxSL_LABELS, wxDefaultValidator, "slider");
        const wxString graphics = DirHelper::GetPath(DH_GRAPHICS, true);
        // Both pictures are needed for the theme; with either one absent the slider keeps its
        // default look.
        if (wxFileName::FileExists(graphics + "sl_bg127.png") &&
            wxFileName::FileExists(graphics + "sl_tick_hor.png"))
            m_tdcSlider->SetTheme(wxBitmap(graphics + "sl_bg127.png", wxBITMAP_TYPE_PNG),
                                  wxBitmap(graphics + "sl_tick_hor.png", wxBITMAP_TYPE_PNG));
        m_tdcSlider->SetToolTip("Recommended value is between 60 and 127");
        right->Add(m_tdcSlider, 0, wxEXPAND | wxTOP | wxLEFT, 4);
        auto* distanceLabel = new wxStaticText(this, wxID_ANY, "Distance between Zero tooth and the trigger");
        makeBold(distanceLabel, 0);
        right->Add(distanceLabel, 0, wxTOP, 4);
        m_distanceSlider = new wxSlider(this, ID_DISTANCE_SLIDER, 0, 0, 359, wxDefaultPosition, wxDefaultSize,
                                        wxSL_HORIZONTAL | wxSL_LABELS);
        right->Add(m_distanceSlider, 0, wxEXPAND | wxTOP | wxLEFT, 4);

        // Has to wait until the sliders, the gear panel and the reference table box exist: the
        // calculation it triggers uses the distance slider and the table fields without testing
        // for null.
        setValuesToGearPanel();

        auto* note = new wxStaticBoxSizer(wxHORIZONTAL, this, "Note:");
        note->GetStaticBox()->SetFont(note->GetStaticBox()->GetFont().Bold());
        auto* noteText = new wxStaticText(
            note->GetStaticBox(), wxID_ANY,
            wxString("If you use Missingtooth, you should give the number\nof actual teeth on "
                     "your trigger wheel (Example:\n58 teeth for a 60-2 wheel). In case of "
                     "Coil-type\nyou should set the value of ") +
                "(number of actual\nteeth on your trigger wheel * 2) for\n'the # of teeth "
                "of full engine cycle'");
        noteText->SetFont(GetFont());
        note->Add(noteText, 0, wxALL, 3);
        right->Add(note, 0, wxEXPAND | wxTOP, 4);
        row->Add(right, 1, wxLEFT, 4);
        top->Add(row, 0, wxALL, 3);
    }
    else
    {
        top->AddSpacer(20);
        auto* offline = new wxStaticText(this, wxID_ANY, "No config loaded (ECU is offline?)");
        makeBold(offline, 14);
        offline->SetForegroundColour(*wxRED);
        top->Add(offline, 0, wxALL, 3);
    }
    SetSizerAndFit(top);
}

TriggerSettingsPanel::~TriggerSettingsPanel() = default;

Symbol* TriggerSettingsPanel::findSymbol(const wxString& name) const
{
    if (!m_symbols)
        return nullptr;
    auto found = m_symbols->find(name);
    return found == m_symbols->end() ? nullptr : found->second;
}

// On failure `value` is left as it was. getDataFromConfig() builds on this to let optional
// settings keep what they held.
bool TriggerSettingsPanel::readSymbol(const wxString& name, double& value) const
{
    Symbol* symbol = findSymbol(name);
    if (!symbol || !m_dataMgr)
        return false;
    value = m_dataMgr->getDataFromViewerModel(*symbol, 0, 0);
    return true;
}

// Seven symbols are required, and the first one missing ends the read with false, leaving the
// members before it already replaced. The later ones are optional and leave their members
// unchanged when absent.
bool TriggerSettingsPanel::getDataFromConfig()
{
    m_changed = false;
    double value = 0.0;
    if (!readSymbol("primary_trig1", value))
        return false;
    m_triggerType = lowByte(value);
    m_isMissingTooth = m_triggerType == 0;
    if (!readSymbol("primary_trig_miss", value))
        return false;
    m_missingToothType = lowByte(value);
    m_isMissingOne = m_missingToothType == 1;
    if (!readSymbol("primary_trigger_sel", value))
        return false;
    m_specialTriggerType = lowByte(value);
    if (!readSymbol("ign_tdcdelay", value))
        return false;
    m_tdcDelay = value;
    if (!readSymbol("tooth_wheel", value))
        return false;
    m_teeth = lowByte(value);
    if (!readSymbol("trigger_tooth", value))
        return false;
    m_firstTooth = lowByte(value);
    if (!readSymbol("nCylinders", value))
        return false;
    // The configuration stores the count minus one: a stored 3 means 4 cylinders.
    m_cylinders = truncated(value + 1.0);
    if (readSymbol("another_trigger_tooth", value))
        m_anotherTriggerTooth = truncated(value);
    if (readSymbol("tooth_wheel_twidth", value))
        m_toothWidth = value;
    if (readSymbol("secondary_trig_bits", value))
        m_secondaryTrigBits = lowByte(value);
    // The first symbol decides when it exists, and the second is just a fallback. There bits 1 to
    // 4 are compared and bit 0 is ignored, so 0x18 and 0x19 both count while 0x1A does not.
    if (readSymbol("disp_over_trigger_cam", value))
        m_fullCycleReference = value == 2;
    else if (readSymbol("secondary_trigger", value))
        m_fullCycleReference = (truncated(value) & 0x1E) == 0x18;
    return true;
}

// Read apart from the required settings; without the symbol the divider keeps its current value.
void TriggerSettingsPanel::getAudiDivider()
{
    double value = 0.0;
    if (readSymbol("toothrel_missing", value))
        m_audiDivider = truncated(value);
}

// A size of 0 keeps the font's own point size and changes just the weight.
void TriggerSettingsPanel::makeBold(wxStaticText* text, int size)
{
    if (!text)
        return;
    wxFont font = text->GetFont().Bold();
    if (size > 0)
        font.SetPointSize(size);
    text->SetFont(font);
}

// Fills exactly three grid cells, since a missing cell would shift every later row; a row without
// a key gets a spacer for the icon. The key is the symbol name under which markBackground() later
// finds the label and icon.
void TriggerSettingsPanel::addRow(wxSizer* grid, const wxString& label, const wxString& key,
                                  wxWindow* control, wxStaticText** labelOut)
{
    auto* text = new wxStaticText(this, wxID_ANY, label);
    grid->Add(text, 0, wxALIGN_CENTER_VERTICAL);
    if (key.empty())
        grid->Add(3, 3);
    else
    {
        auto* icon = new wxStaticBitmap(this, wxID_ANY, wxNullBitmap);
        grid->Add(icon, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 3);
        m_labels[key] = text;
        m_icons[key] = icon;
    }
    grid->Add(control, 0, wxEXPAND);
    if (labelOut)
        *labelOut = text;
}

void TriggerSettingsPanel::createControls(wxSizer* sizer)
{
    auto* grid = new wxFlexGridSizer(3, 3, 5);
    grid->AddGrowableCol(2);
    const long list = wxCB_READONLY | wxCB_DROPDOWN;

    m_cylindersCombo = new wxComboBox(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, nullptr, list);
    for (unsigned i = 1; i <= 16; ++i)
        m_cylindersCombo->Append(wxString::Format("%u", i));
    // A count outside 1 to 16 has no entry, so the list is left without a selection.
    if (m_cylinders >= 1 && m_cylinders <= 16)
        m_cylindersCombo->SetSelection(m_cylinders - 1);
    addRow(grid, "No. of cylinders", "nCylinders", m_cylindersCombo);

    m_triggerTypeCombo =
        new wxComboBox(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, nullptr, list);
    if (Symbol* s = findSymbol("primary_trig1"))
        m_triggerTypeCombo->Append(s->m_bitFields);
    // In this list and the missing tooth list the entry position is the stored value itself, so a
    // value past the end selects nothing.
    if (m_triggerType < m_triggerTypeCombo->GetCount())
        m_triggerTypeCombo->SetSelection(m_triggerType);
    addRow(grid, "Trigger Type", "primary_trig1", m_triggerTypeCombo);

    m_missingToothCombo =
        new wxComboBox(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, nullptr, list);
    if (Symbol* s = findSymbol("primary_trig_miss"))
        m_missingToothCombo->Append(s->m_bitFields);
    if (m_missingToothType < m_missingToothCombo->GetCount())
        m_missingToothCombo->SetSelection(m_missingToothType);
    addRow(grid, "Missing Tooth Type", "primary_trig_miss", m_missingToothCombo);

    m_specialTypeCombo =
        new wxComboBox(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, nullptr, list);
    m_specialIndex.clear();
    if (Symbol* s = findSymbol("primary_trigger_sel"))
        for (size_t i = 0; i < s->m_bitFields.size(); ++i)
        {
            // "INVALID" entries are left out of the list, so list positions and stored values can
            // differ. For the names A, INVALID, B the entry B is second in the list but stands for
            // value 2, which this map keeps.
            m_specialIndex[s->m_bitFields[i]] = static_cast<int>(i);
            if (s->m_bitFields[i] != "INVALID")
                m_specialTypeCombo->Append(s->m_bitFields[i]);
        }
    // Searches by stored value through the map, because the list position cannot be used directly.
    // An unknown value leaves no selection.
    for (unsigned i = 0; i < m_specialTypeCombo->GetCount(); ++i)
        if (m_specialIndex[m_specialTypeCombo->GetString(i)] == m_specialTriggerType)
        {
            m_specialTypeCombo->SetSelection(static_cast<int>(i));
            break;
        }
    m_specialIsNormal = m_specialTypeCombo->GetValue() == "Normal";
    addRow(grid, "Special Trigger Type", "primary_trigger_sel", m_specialTypeCombo);

    const wxTextValidator numeric(wxFILTER_NUMERIC);
    getAudiDivider();
    m_audiDividerText = new wxTextCtrl(this, wxID_ANY, wxString::Format("%d", m_audiDivider),
                                       wxDefaultPosition, wxDefaultSize, 0, numeric);
    // The divider can be typed just for special type 6, the type for which the gear panel
    // multiplies by it.
    m_audiDividerText->Enable(m_specialTriggerType == 6);
    // Its own key, so that a message on the divider marks the divider's row and one on the special type
    // the special type's.
    addRow(grid, "Audi trigger divider", "toothrel_missing", m_audiDividerText);

    m_tdcText = new wxTextCtrl(this, wxID_ANY, wxString::Format("%.1f", m_tdcDelay), wxDefaultPosition,
                               wxDefaultSize, wxTE_PROCESS_ENTER, numeric);
    addRow(grid, "TDC after the trigger", "ign_tdcdelay", m_tdcText);
    m_teethText = new wxTextCtrl(this, wxID_ANY, wxString::Format("%d", m_teeth), wxDefaultPosition,
                                 wxDefaultSize, wxTE_PROCESS_ENTER, numeric);
    // The label says which count is meant: the teeth on the wheel for a missing-tooth trigger, or
    // the teeth of the full engine cycle otherwise. OnControlChanged() swaps it when the type
    // changes.
    addRow(grid, m_isMissingTooth ? m_teethLabelMissing : m_teethLabelCycle, "tooth_wheel", m_teethText,
           &m_teethLabel);
    makeBold(m_teethLabel, 0);
    m_firstToothText = new wxTextCtrl(this, wxID_ANY, wxString::Format("%d", m_firstTooth), wxDefaultPosition,
                                      wxDefaultSize, wxTE_PROCESS_ENTER, numeric);
    addRow(grid, "First trigger tooth", "trigger_tooth", m_firstToothText);

    m_secondaryCombo = new wxComboBox(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, nullptr, list);
    m_secondaryIndex.clear();
    if (Symbol* s = findSymbol("secondary_trig_bits"))
        for (size_t i = 0; i < s->m_bitFields.size(); ++i)
        {
            const wxString& name = s->m_bitFields[i];
            // A name that occurs more than once keeps its first value and is listed once. The
            // special type map above keeps the last one.
            if (m_secondaryIndex.count(name))
                continue;
            m_secondaryIndex[name] = static_cast<int>(i);
            if (name != "INVALID")
                m_secondaryCombo->Append(name);
        }
    addRow(grid, "Secondary trigger mode", "", m_secondaryCombo);

    // Three empty cells make one blank row before the calculated values.
    for (int i = 0; i < 3; ++i)
        grid->Add(0, 0, 0, wxTOP | wxBOTTOM, 5);
    auto* calculated = new wxStaticText(this, wxID_ANY, "Calculated values:");
    makeBold(calculated, 0);
    grid->Add(calculated);
    grid->Add(3, 3);
    grid->Add(3, 3);

    m_nextToothText = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    m_nextToothText->Disable();
    addRow(grid, "Next Trigger Tooth (distance)", "", m_nextToothText, &m_nextToothLabel);
    m_teethSequenceText = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(-1, 60),
                                         wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
    m_teethSequenceText->Disable();
    addRow(grid, "Trigger Teeth Sequence", "", m_teethSequenceText);
    m_toothWidthText = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    m_toothWidthText->Disable();
    addRow(grid, "Angular Width of Tooth", "", m_toothWidthText, &m_toothWidthLabel);
    sizer->Add(grid, 0, wxEXPAND);

    for (wxComboBox* combo :
         {m_cylindersCombo, m_triggerTypeCombo, m_missingToothCombo, m_specialTypeCombo, m_secondaryCombo})
        combo->Bind(wxEVT_COMBOBOX, &TriggerSettingsPanel::OnControlChanged, this);
    // Leaving a field and pressing Enter both end in takeTypedText(). A value accepted on Enter
    // matches the displayed form afterwards, so leaving the field does not count as a second edit.
    for (wxTextCtrl* text : {m_tdcText, m_teethText, m_firstToothText, m_audiDividerText})
        text->Bind(wxEVT_KILL_FOCUS, &TriggerSettingsPanel::OnFocusLost, this);
    // The divider field has no Enter of its own: it takes its value when it is left.
    for (wxTextCtrl* text : {m_tdcText, m_teethText, m_firstToothText})
        text->Bind(wxEVT_TEXT_ENTER, &TriggerSettingsPanel::OnTextEnter, this);
    m_missingToothCombo->Enable(m_triggerTypeCombo->GetSelection() == 0);
    // Set last, once every control of this grid exists; the methods that use these controls test
    // it first.
    m_controlsCreated = true;
}

void TriggerSettingsPanel::createGearPanel()
{
    m_gearPanel = new TriggerGearPanel(this, wxDefaultPosition, wxSize(260, 260));
    m_gearPanel->SetMinSize(wxSize(260, 260));
}

void TriggerSettingsPanel::createReferenceToothTableBox(wxSizer* sizer)
{
    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, "Reference trigger tooth table");
    wxStaticBox* frame = box->GetStaticBox();
    frame->SetFont(frame->GetFont().Bold());
    auto* grid = new wxFlexGridSizer(2, 2, 2);
    auto* first = new wxBoxSizer(wxVERTICAL);
    first->Add(new wxStaticText(frame, wxID_ANY, "Recommended reference tooth table"));
    auto* rangeRow = new wxFlexGridSizer(2, 3, 3);
    rangeRow->AddGrowableCol(0);
    m_refTableRangeLabel = new wxStaticText(frame, wxID_ANY, "");
    // Room for the longest range from the start: the text arrives after the window has been sized.
    m_refTableRangeLabel->SetMinSize(wxSize(m_refTableRangeLabel->GetTextExtent("(h10 -> h115)").x, -1));
    rangeRow->Add(m_refTableRangeLabel, 1, wxEXPAND | wxTOP | wxRIGHT, 3);
    m_applyButton = new wxButton(frame, ID_APPLY, "Apply");
    rangeRow->Add(m_applyButton, 0, wxALIGN_RIGHT | wxTOP | wxRIGHT, 3);
    first->Add(rangeRow, 0, wxEXPAND);
    grid->Add(first);
    m_refTableText = new wxTextCtrl(frame, wxID_ANY, "", wxDefaultPosition, wxSize(-1, 60),
                                    wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
    m_refTableText->Disable();
    grid->Add(m_refTableText, 1, wxEXPAND);
    grid->AddGrowableCol(1);
    box->Add(grid, 1, wxEXPAND);
    sizer->Add(box, 0, wxEXPAND | wxTOP, 5);
}

// With `positions` false this counts real teeth, with true also the gaps: 58 teeth give 58, or 60
// when the first missing tooth entry is selected and 59 otherwise. A wheel without missing teeth
// is entered per full cycle, so half its count is one revolution in both cases.
int TriggerSettingsPanel::getTotalTeeth(bool positions) const
{
    if (!m_isMissingTooth)
        return m_teeth / 2;
    if (!positions)
        return m_teeth;
    int total = m_teeth + 1;
    if (m_missingToothCombo && m_missingToothCombo->GetSelection() == 0)
        ++total;
    return total;
}

// Three real teeth and one gap on a four-cylinder engine with the normal special type. The result
// goes into the calculation as its own flag.
bool TriggerSettingsPanel::is4_1Trigger() const
{
    return m_isMissingTooth && m_isMissingOne && m_teeth == 3 && m_secondaryTrigBits != 12 &&
           m_cylinders == 4 && m_specialIsNormal;
}

bool TriggerSettingsPanel::isEliseTrigger() const
{
    return m_isMissingTooth && m_isMissingOne && m_teeth == 32;
}

// Validation comes before the refresh because painting reads the valid flag. It may open a modal
// message box, so the caller can be held here until the user closes it.
void TriggerSettingsPanel::redrawGearPanel()
{
    if (!m_gearPanel)
        return;
    m_gearPanel->validateValues();
    m_gearPanel->Refresh(false);
}

// The event is queued, so the handler runs after the current control handler has finished and
// finds the members and the gear panel already updated.
void TriggerSettingsPanel::sendEvent()
{
    if (!m_handler)
        return;
    GeneralEvent event(0);
    event.SetString(kControlChanged);
    m_handler->AddPendingEvent(event);
}

// Derives values from the members, not from the controls, and relies on the gear panel's valid
// flag; redrawGearPanel() therefore has to run first.
void TriggerSettingsPanel::updateCalculatedValues()
{
    if (!m_controlsCreated || !m_gearPanel)
        return;
    // Negative values mean that nothing is derived. They are set before the early returns so that
    // an invalid wheel cannot leave earlier results behind in them.
    m_derivedDistance = -1;
    m_derivedWidth = -1.0;
    if (!m_gearPanel->isValid())
    {
        m_refTableText->SetValue("");
        return;
    }
    TriggerWheelSettings settings;
    settings.cylinders = m_cylinders;
    settings.teeth = m_teeth;
    settings.firstTooth = m_firstTooth;
    settings.missingTooth = m_isMissingTooth;
    settings.missingOne = m_isMissingOne;
    settings.fullCycleReference = m_fullCycleReference;
    settings.fourMinusOne = is4_1Trigger();
    const TriggerCalculation c = TriggerSettingsCalc::calculate(settings);
    if (!c.ok)
    {
        // No cylinder or no tooth position: nothing to derive, and nothing left that looks derived.
        m_toothWidthText->SetValue("");
        m_nextToothText->SetValue("");
        m_teethSequenceText->SetValue("Invalid settings");
        m_refTableText->SetValue("");
        m_refTableRangeLabel->SetLabel("");
        return;
    }
    m_derivedDistance = c.distance;
    m_derivedWidth = c.width;
    m_toothWidthText->SetValue(wxString::Format(TextChars::fromUtf8("%.1f \u00b0"), c.width));
    m_nextToothText->SetValue(wxString::Format("%d", c.distance));
    m_distanceSlider->SetRange(0, c.sliderMax);
    if (!c.sequence.empty())
        m_teethSequenceText->SetValue(TriggerSettingsCalc::sequenceText(c.sequence));
    // The button turns red when a different table replaces one that was on display. The first
    // fill, or a fill after the field was cleared, does not colour it, and OnSetRefTooth()
    // restores the colour.
    if (!m_refTableText->GetValue().empty() && m_refTableText->GetValue() != c.table)
        m_applyButton->SetBackgroundColour(*wxRED);
    m_refTableText->SetValue(c.table);
    m_refTableRangeLabel->SetLabel(c.rangeText);

    const wxString mismatch = "The calculated value and the value in the model mismatch\n";
    // A negative stored value skips the comparison. Otherwise the label turns red with both
    // numbers in its tool tip, or goes back to black once they agree.
    if (m_anotherTriggerTooth >= 0)
    {
        if (m_anotherTriggerTooth == c.distance)
        {
            m_nextToothLabel->SetForegroundColour(*wxBLACK);
            m_nextToothLabel->SetToolTip("");
        }
        else
        {
            m_nextToothLabel->SetForegroundColour(*wxRED);
            m_nextToothLabel->SetToolTip(
                mismatch + wxString::Format("Should be %d but %d is set", c.distance, m_anotherTriggerTooth));
        }
        m_nextToothLabel->Refresh();
    }
    if (m_toothWidth >= 0)
    {
        // The width is compared with a tolerance and not for equality: 6.0 against 6.1 passes,
        // while a difference of 0.125 or more is marked.
        if (std::fabs(c.width - m_toothWidth) >= 0.125)
        {
            m_toothWidthLabel->SetForegroundColour(*wxRED);
            m_toothWidthLabel->SetToolTip(
                mismatch + wxString::Format("Should be %.01f but %.01f is set", c.width, m_toothWidth));
        }
        else
        {
            m_toothWidthLabel->SetForegroundColour(*wxBLACK);
            m_toothWidthLabel->SetToolTip("");
        }
        m_toothWidthLabel->Refresh();
    }
}

// Takes one field's text into its member and the gear panel, then redraws and recalculates. An id
// that belongs to none of the four fields returns before any of that.
void TriggerSettingsPanel::validateTextControls(int id)
{
    if (!m_controlsCreated)
        return;
    if (id == m_tdcText->GetId())
    {
        m_tdcDelay = TriggerSettingsValues::leadingReal(m_tdcText->GetValue());
        m_gearPanel->setTDC(m_tdcDelay);
    }
    else if (id == m_teethText->GetId())
    {
        m_teeth = static_cast<unsigned char>(
            clampByte(TriggerSettingsValues::leadingInteger(m_teethText->GetValue())));
        m_gearPanel->setNoOfTeeth(m_teeth);
        // Tooth numbers start at 0, so the first trigger tooth has to stay below the count: after
        // a change from 60 to 36 teeth, tooth 40 becomes 35.
        if (m_firstTooth >= m_teeth)
        {
            m_firstTooth = static_cast<unsigned char>((m_teeth - 1) & 0xFF);
            m_gearPanel->setFirstTTooth(m_firstTooth);
        }
        // The slider covers the numbers of the real teeth, 0 to 57 for 58 teeth. The lower bound
        // keeps the range from turning negative when there are none.
        if (m_distanceSlider)
            m_distanceSlider->SetRange(0, std::max(0, getTotalTeeth(false) - 1));
    }
    else if (id == m_firstToothText->GetId())
    {
        m_firstTooth = static_cast<unsigned char>(
            clampByte(TriggerSettingsValues::leadingInteger(m_firstToothText->GetValue())));
        m_gearPanel->setFirstTTooth(m_firstTooth);
    }
    else if (id == m_audiDividerText->GetId())
    {
        // Adding 0.5 rounds to the nearest whole divider, so 2.6 gives 3. Limiting to a billion
        // first keeps a huge entry at 255; without it truncated() would turn the number into 0.
        const double x = TriggerSettingsValues::leadingReal(m_audiDividerText->GetValue()) + 0.5;
        m_audiDivider = clampByte(truncated(std::clamp(x, -1e9, 1e9)));
        m_gearPanel->setAudiDivider(m_audiDivider);
    }
    else
        return;
    redrawGearPanel();
    updateCalculatedValues();
}

wxString TriggerSettingsPanel::cleanMessage(const wxString& message)
{
    // The validator's lists as lines; the rest of its markup goes as in every dialog's messages.
    wxString text = message;
    text.Replace("<ul>", "");
    text.Replace("</ul>", "");
    text.Replace("<li>", "\n");
    text.Replace("</li>", "");
    return UserDialogTemplate::cleanMessage(text);
}

// Goes through every labelled row and not just the messages, so that rows whose problem is gone
// lose their colour and icon. Messages are matched by symbol name.
void TriggerSettingsPanel::markBackground(const StringHash& messages)
{
    for (const auto& entry : m_labels)
    {
        wxStaticText* label = entry.second;
        auto iconAt = m_icons.find(entry.first);
        wxStaticBitmap* icon = iconAt == m_icons.end() ? nullptr : iconAt->second;
        auto found = messages.find(entry.first);
        if (found == messages.end())
        {
            label->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
            label->Refresh(true);
            if (icon)
            {
                icon->SetBitmap(wxNullBitmap);
                icon->Refresh(true);
            }
            continue;
        }
        label->SetBackgroundColour(wxColour(205, 109, 13));
        label->Refresh();
        if (!icon)
            continue;
        // The prefix that picks the icon is tested on the cleaned text, the same text the tool tip
        // shows.
        const wxString text = cleanMessage(found->second);
        if (text.StartsWith("Error") && m_errorIcon.IsOk())
            icon->SetBitmap(m_errorIcon);
        else if (text.StartsWith("Warning") && m_warningIcon.IsOk())
            icon->SetBitmap(m_warningIcon);
        icon->SetToolTip(text);
        icon->Refresh();
    }
    // Icons that appear or vanish change the width of their column, so the rows are arranged
    // again.
    Layout();
}

// Translates the shown name into its stored value. A text the map does not know, such as the empty
// one of a list without a selection, counts as 0 and is added to the map.
int TriggerSettingsPanel::specialValueOfChoice()
{
    const wxString text = m_specialTypeCombo->GetValue();
    auto found = m_specialIndex.find(text);
    if (found == m_specialIndex.end())
        return m_specialIndex[text] = 0;
    return found->second;
}

void TriggerSettingsPanel::OnControlChanged(wxCommandEvent& event)
{
    wxObject* source = event.GetEventObject();
    if (source == m_cylindersCombo)
    {
        m_changed = true;
        // List positions start at 0, so the fourth entry gives 4 cylinders.
        m_cylinders = std::min(m_cylindersCombo->GetSelection() + 1, 16);
        m_gearPanel->setCylinders(m_cylinders);
    }
    else if (source == m_triggerTypeCombo || source == m_missingToothCombo)
    {
        m_changed = true;
        // Both lists are read whichever one changed, because the missing tooth choice counts just
        // while the trigger type is the missing-tooth one. For other types "missing one" is forced
        // to false.
        m_isMissingTooth = m_triggerTypeCombo->GetSelection() == 0;
        m_missingToothCombo->Enable(m_isMissingTooth);
        m_teethLabel->SetLabel(m_isMissingTooth ? m_teethLabelMissing : m_teethLabelCycle);
        m_isMissingOne = m_isMissingTooth && m_missingToothCombo->GetSelection() == 1;
        m_gearPanel->setTriggerType(m_isMissingTooth, m_isMissingOne);
    }
    else if (source == m_specialTypeCombo)
    {
        m_changed = true;
        const int value = specialValueOfChoice();
        m_specialTriggerType = static_cast<unsigned char>(value & 0xFF);
        // Here value 0 stands for the normal type, whereas createControls() goes by the displayed
        // name.
        m_specialIsNormal = value == 0;
        m_gearPanel->setSpecialTriggerType(value);
    }
    else if (source == m_secondaryCombo)
    {
        const wxString text = m_secondaryCombo->GetValue();
        auto found = m_secondaryIndex.find(text);
        if (found == m_secondaryIndex.end())
            m_secondaryIndex[text] = 0;
        m_secondaryTrigBits = static_cast<unsigned char>(m_secondaryIndex[text] & 0xFF);
    }
    // Shared end of every choice: validate and redraw, recalculate with the fresh valid flag, then
    // tell the handler.
    redrawGearPanel();
    updateCalculatedValues();
    sendEvent();
}

void TriggerSettingsPanel::OnSlider(wxScrollEvent& event)
{
    if (event.GetId() == ID_TDC_SLIDER)
    {
        m_changed = true;
        m_tdcDelay = m_tdcSlider->GetValue();
        // ChangeValue() sends no text event, and it uses the format of shownText(), so leaving the
        // field later is not taken for an edit.
        m_tdcText->ChangeValue(wxString::Format("%.1f", m_tdcDelay));
        m_gearPanel->setTDC(m_tdcDelay);
    }
    else if (event.GetId() == ID_DISTANCE_SLIDER)
    {
        m_changed = true;
        // The slider gives the first trigger tooth as a tooth number and not as an angle.
        const int value = m_distanceSlider->GetValue();
        m_firstTooth = static_cast<unsigned char>(value & 0xFF);
        m_firstToothText->ChangeValue(wxString::Format("%d", m_firstTooth));
        m_gearPanel->setFirstTTooth(value);
    }
    else
        return;
    redrawGearPanel();
    updateCalculatedValues();
    sendEvent();
}

void TriggerSettingsPanel::OnFocusLost(wxFocusEvent& event)
{
    takeTypedText(event.GetId());
    // The text control needs the focus event for its own handling, so it is passed on.
    event.Skip();
}

void TriggerSettingsPanel::OnTextEnter(wxCommandEvent& event)
{
    takeTypedText(event.GetId());
}

// Gives a member in the form its field displays, and has to use the same formats as the code that
// fills the fields. With another format an untouched field would look edited and the stored value
// would be replaced by the rounded one: 60.04 is displayed as 60.0.
wxString TriggerSettingsPanel::shownText(int id) const
{
    if (id == m_tdcText->GetId())
        return wxString::Format("%.1f", m_tdcDelay);
    if (id == m_teethText->GetId())
        return wxString::Format("%d", m_teeth);
    if (id == m_firstToothText->GetId())
        return wxString::Format("%d", m_firstTooth);
    if (id == m_audiDividerText->GetId())
        return wxString::Format("%d", m_audiDivider);
    return wxString();
}

void TriggerSettingsPanel::takeTypedText(int id)
{
    if (!m_controlsCreated)
        return;
    // A field left or entered as it was shown is no edit: its value stays as the configuration holds it,
    // digits the field does not show included, and nothing is derived from it.
    wxWindow* field = FindWindow(id);
    // The cast also gives null when no window has this id, so one test covers both cases.
    auto* text = dynamic_cast<wxTextCtrl*>(field);
    if (!text || text->GetValue() == shownText(id))
        return;
    m_changed = true;
    // The member and the gear panel are updated before the event is queued.
    validateTextControls(id);
    sendEvent();
}

// Hands the displayed table to the handler as the event's variant, together with the cylinder list
// position, which is the count minus one: 3 for 4 cylinders. Nothing is stored here.
void TriggerSettingsPanel::OnSetRefTooth(wxCommandEvent&)
{
    if (m_handler)
    {
        GeneralEvent event(0);
        event.SetString(kRefToothTable);
        event.SetVariant(wxVariant(m_refTableText->GetValue(), wxEmptyString));
        event.SetInt(m_cylindersCombo->GetSelection());
        m_handler->AddPendingEvent(event);
    }
    m_applyButton->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
}

// Shows the members in the controls without raising change events. It does not touch the gear
// panel; setValuesToGearPanel() reads these controls, so it has to come afterwards.
void TriggerSettingsPanel::setValuesToControls()
{
    if (!m_controlsCreated)
        return;
    if (m_cylinders >= 1 && m_cylinders <= 16)
        m_cylindersCombo->SetSelection(m_cylinders - 1);
    if (m_triggerType < m_triggerTypeCombo->GetCount())
        m_triggerTypeCombo->SetSelection(m_triggerType);
    // Looks up the name for a stored value. Names that are not in the list, such as "INVALID", are
    // passed over, and a value without a listed name leaves the selection alone.
    for (const auto& entry : m_secondaryIndex)
        if (entry.second == m_secondaryTrigBits && m_secondaryCombo->FindString(entry.first) != wxNOT_FOUND)
        {
            m_secondaryCombo->SetValue(entry.first);
            break;
        }
    m_teethLabel->SetLabel(m_triggerType == 0 ? m_teethLabelMissing : m_teethLabelCycle);
    if (m_missingToothType < m_missingToothCombo->GetCount())
        m_missingToothCombo->SetSelection(m_missingToothType);
    m_missingToothCombo->Enable(m_triggerTypeCombo->GetSelection() == 0);
    int special = wxNOT_FOUND;
    for (unsigned i = 0; i < m_specialTypeCombo->GetCount() && special == wxNOT_FOUND; ++i)
    {
        auto found = m_specialIndex.find(m_specialTypeCombo->GetString(i));
        if (found != m_specialIndex.end() && found->second == m_specialTriggerType)
            special = static_cast<int>(i);
    }
    // A type the list has no name for shows no choice rather than the one shown before.
    m_specialTypeCombo->SetSelection(special);
    m_tdcText->ChangeValue(wxString::Format("%.01f", m_tdcDelay));
    m_firstToothText->ChangeValue(wxString::Format("%d", m_firstTooth));
    m_teethText->ChangeValue(wxString::Format("%d", m_teeth));
    // The slider takes whole degrees, so 64.7 stands at 64 while the field shows the decimal.
    m_tdcSlider->SetValue(truncated(m_tdcDelay));
    m_distanceSlider->SetValue(m_firstTooth);
    m_audiDividerText->Enable(m_specialTriggerType == 6);
    // The divider is read again from the configuration before it is shown, since
    // getDataFromConfig() does not load it.
    getAudiDivider();
    m_audiDividerText->ChangeValue(wxString::Format("%d", m_audiDivider));
}

// Takes a count set elsewhere. A count outside 1 to 16 or equal to the current one is ignored, and
// no event is sent, so a handler that calls this does not get its own change reported back.
void TriggerSettingsPanel::showCylinders(int cylinders)
{
    if (!m_controlsCreated || cylinders < 1 || cylinders > 16 || cylinders == m_cylinders)
        return;
    m_changed = true;
    m_cylinders = cylinders;
    m_cylindersCombo->SetSelection(cylinders - 1);
    m_gearPanel->setCylinders(m_cylinders);
    redrawGearPanel();
    updateCalculatedValues();
}

// Feeds the gear panel from what the controls show, apart from the cylinder count, which comes
// from the member. A text that does not parse leaves that gear setting as it was.
void TriggerSettingsPanel::setValuesToGearPanel()
{
    if (!m_controlsCreated || !m_gearPanel)
        return;
    m_gearPanel->setTriggerType(m_triggerTypeCombo->GetSelection() == 0,
                                m_missingToothCombo->GetSelection() == 1);
    m_gearPanel->setSpecialTriggerType(specialValueOfChoice());
    double tdc = 0.0;
    if (TriggerSettingsValues::parseReal(m_tdcText->GetValue(), tdc))
    {
        m_gearPanel->setTDC(tdc);
        if (m_tdcSlider)
            m_tdcSlider->SetValue(truncated(tdc));
    }
    long number = 0;
    if (TriggerSettingsValues::parseInteger(m_teethText->GetValue(), number))
        m_gearPanel->setNoOfTeeth(static_cast<int>(number));
    if (TriggerSettingsValues::parseInteger(m_firstToothText->GetValue(), number))
    {
        m_gearPanel->setFirstTTooth(static_cast<int>(number));
        if (m_distanceSlider)
        {
            // The range is set before the value, because a slider can hold just positions inside
            // its current range.
            m_distanceSlider->SetRange(0, std::max(0, getTotalTeeth(false) - 1));
            m_distanceSlider->SetValue(static_cast<int>(number));
        }
    }
    if (TriggerSettingsValues::parseInteger(m_audiDividerText->GetValue(), number))
        m_gearPanel->setAudiDivider(static_cast<int>(number));
    m_gearPanel->setCylinders(m_cylinders);
    // All settings are in place before this single validation, so no half-updated combination is
    // checked or reported to the user.
    redrawGearPanel();
    updateCalculatedValues();
}
