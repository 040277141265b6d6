/*
 * Shows one row per output channel symbol, has the rows checked together and lets single outputs
 * be switched by hand. The hex field of a row, visible or not, holds its working code: update()
 * fills it from the edited configuration, handlers change it, and updateModel() stores it before
 * requestWrite() asks for the writes. The widget vectors and m_rows share the row index. In
 * testing mode m_savedCodes keeps the codes, a row under test is set to 0xFF in the configuration,
 * and leaveTesting() puts the saved codes back.
 */
#include "dialogs/outputs/OutputChannelsCfg.h"
#include "dialogs/outputs/OutputChannelsCfgCtrl.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "data/symbols/Symbol.h"
#include "dialogs/outputs/EconosealPanel.h"
#include "dialogs/outputs/OutputConflictCheck.h"
#include "dialogs/outputs/OutputPanelPrompt.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <cmath>

const wxString OutputChannelsCfg::CLOSE_IN_TESTING_MODE =
    "Please before closing this dialog\nswitch off Testing mode!";
const wxString OutputChannelsCfg::CONFLICT_TOOLTIP = "Press 'Validate config' button for further details";

namespace {

const wxString kTestOn = "ON";
const wxString kTestOff = "OFF";
// The row of this symbol is special: update() reads its state from the flag symbol below instead,
// and its type, inversion and test controls are disabled.
const wxString kAudiHallScope = "audi_hall_scope";
const wxString kAudiHallScopeFlag = "isAudiHallScopeActive";
const wxColour kOutRed(255, 0, 0);

// Finds the row of the box that sent an event by comparing pointers; -1 means it is none of them.
int outCfgIndexOf(const std::vector<wxCheckBox*>& boxes, wxObject* object)
{
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i] == object)
            return static_cast<int>(i);
    return -1;
}

} // namespace

// m_choices is built before the GUI because the type boxes take their entries from it. m_rows must
// be complete before the GUI and the controller use it, and the panel becomes a viewer last, once
// the widgets update() relies on exist.
OutputChannelsCfg::OutputChannelsCfg(wxWindow* parent, STDataMgrBase* dataMgr, CommandRequestBase* request,
                                     SymbolTable* symbols, const wxArrayString& highlightSymbols,
                                     OutputTestGuard::EngineState engine)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      m_highlightSymbols(highlightSymbols), m_symbolTable(symbols),
      m_guard(request, std::move(engine), [this](const wxString& question) {
          return OutputPanelPrompt::ask(this, question, "Testing mode", wxYES_NO | wxICON_QUESTION) == wxYES;
      })
{
    SetDataMgr(dataMgr);
    m_choices.build();
    // A record becomes a row only if the description has its symbol. Without a symbol table there
    // are no rows, and that is what keeps findSymbol(), which does not test the table, from being
    // reached with a null one.
    for (auto& record : OutputChannelSQL::getSymbols(true))
        if (m_symbolTable && findSymbol(record->m_name))
            m_rows.push_back(std::move(record));
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->m_name == kAudiHallScope)
            m_audiHallScopeRow = static_cast<int>(i);
    buildGUI();
    m_ctrl = std::make_unique<OutputChannelsCfgCtrl>(parent, m_symbolTable, &m_rows);
    m_ctrl->setController(m_dataMgr);
    // Registers the panel with the data manager.
    m_ctrl->addViewer(this);
}

OutputChannelsCfg::~OutputChannelsCfg()
{
    // The top-level window can outlive the panel, so its handler must not stay bound to it. After
    // onClose() m_frame is null and there is nothing left to unbind.
    if (m_frame)
        m_frame->Unbind(wxEVT_CLOSE_WINDOW, &OutputChannelsCfg::onClose, this);
    // Outputs switched on by hand must not stay on once the panel is gone.
    m_guard.stop();
    if (m_dataMgr)
        m_dataMgr->UnRegisterViewer(this);
    // The controller was given the address of m_rows and is destroyed here, while the rows still
    // exist.
    m_ctrl->removeViewer(this);
    m_ctrl.reset();
    if (m_hasConflict || m_hasInvalid)
        Logger::log(LOG_WARNING, "Output channels: there were invalid settings and/or conflicts");
}

Symbol* OutputChannelsCfg::findSymbol(const wxString& name) const
{
    auto found = m_symbolTable->find(name);
    return found == m_symbolTable->end() ? nullptr : found->second;
}

// Returns false and leaves `value` alone if the symbol or the data manager is missing, so callers
// preset their default. Otherwise the fraction is cut off and eight bits are kept: 36.7 becomes 36
// and 256 becomes 0.
bool OutputChannelsCfg::readByte(const wxString& name, int& value) const
{
    Symbol* symbol = findSymbol(name);
    if (!symbol || !m_dataMgr)
        return false;
    value = static_cast<int>(std::trunc(m_dataMgr->getDataFromViewerModel(*symbol, 0, 0))) & 0xFF;
    return true;
}

// Without a companion symbol ending in "_names" there is no restriction. With one, a single bit
// field name starting with "AIM" is enough, and an empty list of names means no.
bool OutputChannelsCfg::aimAllowed(const wxString& symbol) const
{
    Symbol* names = findSymbol(symbol + "_names");
    if (!names)
        return true;
    for (const wxString& name : names->m_bitFields)
        if (name.StartsWith("AIM"))
            return true;
    return false;
}

void OutputChannelsCfg::buildGUI()
{
    // A close event goes to the top-level window, not to this panel, so the handler is bound
    // there. That is how onClose() can hold the window open while testing mode is on.
    m_frame = wxGetTopLevelParent(this);
    if (m_frame)
        m_frame->Bind(wxEVT_CLOSE_WINDOW, &OutputChannelsCfg::onClose, this);
    const wxString iconPath = DirHelper::GetPath(DH_ICONS, true) + "ul-warning-m.png";
    if (wxFileName::FileExists(iconPath))
        m_warningBitmap.LoadFile(iconPath, wxBITMAP_TYPE_PNG);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* warning = new wxStaticText(this, wxID_ANY, "Must not be changed with running engine");
    warning->SetFont(warning->GetFont().Bold());
    warning->SetForegroundColour(kOutRed);
    main->Add(warning, 0, wxTOP | wxLEFT, 5);

    auto* modeRow = new wxBoxSizer(wxHORIZONTAL);
    modeRow->Add(new wxStaticText(this, wxID_ANY, "Switch testing mode"), 0, wxTOP | wxLEFT | wxRIGHT, 5);
    const wxString modes[] = {kTestOff, kTestOn};
    m_testingMode = new wxComboBox(this, wxID_ANY, kTestOff, wxDefaultPosition, wxDefaultSize, 2, modes,
                                   wxCB_READONLY | wxCB_DROPDOWN);
    m_testingMode->Bind(wxEVT_COMBOBOX, &OutputChannelsCfg::onTestingMode, this);
    modeRow->Add(m_testingMode, 0, wxTOP | wxLEFT | wxRIGHT, 5);
    main->Add(modeRow, 0, wxALL, 5);

    m_scrolled =
        new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
    m_scrolled->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    if (!m_rows.empty())
    {
        auto* grid = new wxFlexGridSizer(9, 0, 0);
        wxFont headerFont(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
        const wxString headers[] = {"",     "Channel name", "Output type", "",    "Dual?",
                                    "Inv.", "Hex",          "Signal",      "Test"};
        for (int c = 0; c < 9; ++c)
        {
            auto* text = new wxStaticText(m_scrolled, wxID_ANY, headers[c]);
            text->SetFont(headerFont);
            grid->Add(text, 0, wxALL, c < 6 ? 4 : 5);
            // The last three columns, "Hex", "Signal" and "Test", belong to testing mode. Their
            // headers are kept so that enterTesting() and leaveTesting() can show and hide them.
            if (c >= 6)
            {
                text->Hide();
                m_testHeaders.push_back(text);
            }
        }
        for (size_t r = 0; r < m_rows.size(); ++r)
        {
            const int row = static_cast<int>(r);
            // The ids encode the row: 1000 plus the row for the radio, 1100 for the type box, 1200
            // for the hex field and 1300 for the inversion box. Handlers subtract the base again,
            // so 1103 is the type box of row 3. The blocks are 100 apart; more than 100 rows would
            // make them overlap.
            auto* radio = new wxRadioButton(m_scrolled, 1000 + row, "", wxDefaultPosition, wxDefaultSize,
                                            r == 0 ? wxRB_GROUP : 0);
            auto* label = new wxStaticText(m_scrolled, wxID_ANY, m_rows[r]->m_fullname);
            if (m_highlightSymbols.Index(m_rows[r]->m_name, true) != wxNOT_FOUND)
                label->SetForegroundColour(kOutRed);
            auto* type = new wxComboBox(m_scrolled, 1100 + row, str_disabled_value, wxDefaultPosition,
                                        wxDefaultSize, m_choices.allChoices, wxCB_READONLY | wxCB_DROPDOWN);
            auto* status = new wxStaticBitmap(m_scrolled, wxID_ANY, wxNullBitmap);
            auto* dual = new wxCheckBox(m_scrolled, wxID_ANY, "");
            // This box only displays: update() sets it from the row's dual symbol.
            dual->Disable();
            auto* inv = new wxCheckBox(m_scrolled, 1300 + row, "");
            auto* hex =
                new wxTextCtrl(m_scrolled, 1200 + row, "", wxDefaultPosition, wxSize(16, 18), wxTE_READONLY);
            hex->Hide();
            auto* signal =
                new wxToggleButton(m_scrolled, wxID_ANY, kTestOff, wxDefaultPosition, wxSize(40, 18));
            signal->Disable();
            signal->Hide();
            auto* test = new wxCheckBox(m_scrolled, wxID_ANY, "");
            test->Hide();
            grid->Add(radio, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 3);
            grid->Add(label, 0, wxALL | wxEXPAND, 3);
            grid->Add(type, 0, wxALL, 3);
            grid->Add(status, 0, wxALL, 3);
            grid->Add(dual, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 3);
            grid->Add(inv, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 3);
            grid->Add(hex, 0, wxALL | wxEXPAND, 3);
            grid->Add(signal, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 3);
            grid->Add(test, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 3);
            radio->Bind(wxEVT_RADIOBUTTON, &OutputChannelsCfg::onRadioButton, this);
            type->Bind(wxEVT_COMBOBOX, &OutputChannelsCfg::onComboBox, this);
            inv->Bind(wxEVT_CHECKBOX, &OutputChannelsCfg::onCheckbox, this);
            signal->Bind(wxEVT_TOGGLEBUTTON, &OutputChannelsCfg::onTestButton, this);
            test->Bind(wxEVT_CHECKBOX, &OutputChannelsCfg::onTestCheckBox, this);
            // Each vector gets one entry per pass, so index r means the same row in these vectors
            // and in m_rows.
            m_radios.push_back(radio);
            m_labels.push_back(label);
            m_typeBoxes.push_back(type);
            m_statusPictures.push_back(status);
            m_dualBoxes.push_back(dual);
            m_invBoxes.push_back(inv);
            m_hexFields.push_back(hex);
            m_signalButtons.push_back(signal);
            m_testBoxes.push_back(test);
            if (row == m_audiHallScopeRow)
            {
                type->Disable();
                signal->Disable();
                test->Disable();
                inv->Disable();
                dual->Disable();
            }
        }
        // One row starts as chosen, so the first update() already has a row whose pins it draws.
        m_radios[0]->SetValue(true);
        m_scrolled->SetSizer(grid);
        grid->FitInside(m_scrolled);
    }
    m_scrolled->SetScrollRate(5, 10);
    main->Add(m_scrolled, 1, wxEXPAND | wxALL, 5);

    auto* drawings = new wxBoxSizer(wxHORIZONTAL);
    auto* box18 = new wxStaticBoxSizer(wxVERTICAL, this, "Econoseal 18 pinout");
    m_pins18 = new EconosealPanel(box18->GetStaticBox(), 18, 3);
    box18->Add(m_pins18, 1, wxEXPAND | wxALL, 10);
    auto* box36 = new wxStaticBoxSizer(wxVERTICAL, this, "Econoseal 36 pinout");
    m_pins36 = new EconosealPanel(box36->GetStaticBox(), 36, 3);
    box36->Add(m_pins36, 1, wxEXPAND | wxALL, 10);
    drawings->Add(box18, 1, wxEXPAND | wxALL, 10);
    drawings->Add(box36, 1, wxEXPAND | wxALL, 10);
    main->Add(drawings, 0, wxEXPAND);
    SetSizer(main);
    main->Fit(this);
}

// Reads the working code back from the hex field. An empty field, as before the first update(), a
// text that is not hexadecimal or a number outside 0 to 255 gives -1, which callers treat as no
// code.
int OutputChannelsCfg::rowCode(unsigned row) const
{
    long value = 0;
    if (!m_hexFields[row]->GetValue().ToLong(&value, 16) || value < 0 || value > 255)
        return -1;
    return static_cast<int>(value);
}

// The mask and the two digits keep the field within what rowCode() accepts: 0x1A4 would become
// "a4". ChangeValue() sends no text event.
void OutputChannelsCfg::setRowCode(unsigned row, int code)
{
    m_hexFields[row]->ChangeValue(wxString::Format("%02x", code & 0xFF));
}

// Works in two passes because checkOutputs() takes the codes of all rows at once: the first pass
// collects them, the second shows the results. Rows enter the input in order, so result r belongs
// to widget row r.
void OutputChannelsCfg::update()
{
    if (m_rows.empty() || !m_dataMgr)
        return;
    Freeze();
    m_hasInvalid = false;
    OutputCheckInput input;
    for (unsigned r = 0; r < getRowCount(); ++r)
    {
        int code = 0xFF;
        const bool audi = static_cast<int>(r) == m_audiHallScopeRow;
        // A value that cannot be read counts as 0xFF, which showRowPins() treats as no output.
        if (!readByte(audi ? kAudiHallScopeFlag : m_rows[r]->m_name, code))
            code = 0xFF;
        // Bit 7 of a code is the inversion and the rest is the output: 0xA4 is 0x24 inverted. For
        // AIM codes and the kAudiHallScope row the box is cleared and locked instead of showing
        // that bit.
        const bool noInversion = audi || OutputChannelSQL::isAIMOut(code);
        m_invBoxes[r]->Enable(!noInversion);
        m_invBoxes[r]->SetValue(!noInversion && (code & 0x80) != 0);
        setRowCode(r, code);
        if (m_rows[r]->m_dualsymbol.empty())
            m_dualBoxes[r]->SetValue(false);
        else
        {
            int dual = 0;
            // If the dual symbol cannot be read, the box keeps its former state.
            if (readByte(m_rows[r]->m_dualsymbol, dual))
                m_dualBoxes[r]->SetValue(dual != 0);
        }
        input.rows.push_back({m_rows[r]->m_name, code});
    }
    input.value = [this](const wxString& name, int& value) { return readByte(name, value); };
    input.ignitionMapping = &OutputChannelSQL::getIgnitionMapping;
    input.aimAllowed = [this](const wxString& symbol) { return aimAllowed(symbol); };
    input.codeToLabel = m_choices.codeToLabel;
    input.allChoices = m_choices.allChoices;
    const OutputCheckResult result = checkOutputs(input);
    for (const wxString& note : result.notes)
        Logger::log(LOG_MESSAGE, note);
    m_hasConflict = result.hasConflict;
    m_hasInvalid = result.hasInvalid;
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    for (unsigned r = 0; r < getRowCount(); ++r)
    {
        const OutputCheckRowResult& row = result.rows[r];
        wxComboBox* box = m_typeBoxes[r];
        // Each row gets its own list from the check. It has to be set before SetValue(), since a
        // read-only box takes just a text found in its list.
        box->Set(row.choices);
        box->SetValue(row.shown);
        const bool bad = row.conflict || row.invalid;
        box->SetForegroundColour(bad ? kOutRed : text);
        m_labels[r]->SetForegroundColour(bad ? kOutRed : text);
        m_statusPictures[r]->SetBitmap(row.conflict && m_warningBitmap.IsOk() ? m_warningBitmap
                                                                              : wxNullBitmap);
        m_statusPictures[r]->SetToolTip(row.conflict ? CONFLICT_TOOLTIP : wxString());
        if (m_radios[r]->GetValue())
            showRowPins(r, input.rows[r].code);
    }
    Thaw();
}

void OutputChannelsCfg::requestRead()
{
    if (!m_dataMgr)
        return;
    for (const auto& row : m_rows)
        if (Symbol* symbol = findSymbol(row->m_name))
            m_dataMgr->m_pagesToRead.insert(symbol->m_pageNo);
}

// Stores the code of each row that has one; a row whose field gives -1 keeps its value in the
// configuration.
void OutputChannelsCfg::updateModel()
{
    if (!m_dataMgr)
        return;
    for (unsigned r = 0; r < getRowCount(); ++r)
    {
        const int code = rowCode(r);
        Symbol* symbol = findSymbol(m_rows[r]->m_name);
        if (symbol && code >= 0)
            m_dataMgr->setModelData(*symbol, 0, 0, code);
    }
}

// Asks for a write of each row's symbol, not just of the one changed. updateModel() takes the
// codes from the hex fields, so a handler must have set its field before it calls this.
void OutputChannelsCfg::requestWrite()
{
    updateModel();
    if (!m_dataMgr)
        return;
    for (const auto& row : m_rows)
        if (Symbol* symbol = findSymbol(row->m_name))
            m_dataMgr->requestWrite(*symbol, 0, 0);
}

// Stores and writes a single row without touching its hex field, so a tick in the test column can
// put 0xFF into the configuration and leave the field as it is.
void OutputChannelsCfg::writeRow(unsigned row, int code)
{
    Symbol* symbol = findSymbol(m_rows[row]->m_name);
    if (!symbol || !m_dataMgr)
        return;
    m_dataMgr->setModelData(*symbol, 0, 0, code);
    m_dataMgr->requestWrite(*symbol, 0, 0);
}

// Masking off the inversion bit makes 0x24 and 0xA4 mark the same pin and keeps the index within 0
// to 127. A code without a record, or a connector type other than 18 and 36, marks nothing.
void OutputChannelsCfg::markPin(int code)
{
    const std::unique_ptr<OutputType>& record = m_choices.typeCache[code & 0x7F];
    if (!record)
        return;
    long pin = 0;
    if (!record->m_pin.ToLong(&pin))
        pin = 0;
    if (record->m_connectorType == 18)
        m_pins18->SetPinColor(static_cast<unsigned>(pin), kOutRed, true);
    else if (record->m_connectorType == 36)
        m_pins36->SetPinColor(static_cast<unsigned>(pin), kOutRed, true);
}

void OutputChannelsCfg::showRowPins(unsigned row, int code)
{
    // Every page or realtime update asks again: the pictures are redrawn only when what they show changes,
    // or a busy link would keep the window drawing the same pins.
    const bool dual = m_dualBoxes[row]->GetValue();
    if (m_pinsShownValid && m_pinsShownRow == row && m_pinsShownCode == code && m_pinsShownDual == dual)
        return;
    // The state is remembered before the early returns below, so that a code without pins also
    // clears the drawings once and is then left alone.
    m_pinsShownValid = true;
    m_pinsShownRow = row;
    m_pinsShownCode = code;
    m_pinsShownDual = dual;
    m_pins18->ClearAllPin();
    m_pins36->ClearAllPin();
    // The order of the tests matters: a negative code, which rowCode() may deliver, is caught
    // before it could serve as an index. A lower digit of 15 or a code without a record has no
    // pins to show.
    if (code < 0 || code == 0xFF || (code & 15) == 15 || !m_choices.typeCache[code & 0x7F])
        return;
    const int type = code & 15;
    if (type == 0)
    {
        // An injector group: its pins come from the group's own setting, drawn by the injector panels.
        return;
    }
    markPin(code);
    // A dual row also marks the next channel of the same type: 0x24 is channel 2, type 4, so 0x34
    // is marked as well. Channel 7 has no next one, as (7 + 1) * 16 is 128 and would run into the
    // inversion bit.
    int channel = (code & 0x7F) >> 4;
    if (m_dualBoxes[row]->GetValue() && channel <= 6)
        markPin((channel + 1) * 16 + type);
}

// A new choice takes its way through the hex field: setRowCode() must come before requestWrite(),
// which reads the fields. A text without a code ends the handler with nothing stored.
void OutputChannelsCfg::onComboBox(wxCommandEvent& event)
{
    const int row = event.GetId() - 1100;
    if (row < 0 || row >= static_cast<int>(getRowCount()))
        return event.Skip();
    wxComboBox* box = m_typeBoxes[row];
    const wxString value = box->GetValue();
    // Choosing one of the two status texts names no output: the row stays as it is.
    if (value == str_invalid_value || value == str_conflict_value)
        return;
    const int code = m_choices.code(value);
    if (code < 0)
        return;
    setRowCode(row, code);
    // The whole byte was replaced, so an inversion set for the former output is gone and the box
    // is cleared with it.
    m_invBoxes[row]->SetValue(false);
    if (m_radios[row]->GetValue())
        showRowPins(row, rowCode(row));
    requestWrite();
    if (m_dataMgr)
        m_dataMgr->updateRegisteredViewers();
}

void OutputChannelsCfg::onRadioButton(wxCommandEvent& event)
{
    const int row = event.GetId() - 1000;
    if (row < 0 || row >= static_cast<int>(getRowCount()))
        return event.Skip();
    showRowPins(row, rowCode(row));
}

// The label decides whether there is an output to invert, and the hex field gives the byte that is
// changed. By the time this runs the box has already flipped, so a click that is turned down must
// be undone by hand.
void OutputChannelsCfg::onCheckbox(wxCommandEvent& event)
{
    const int row = event.GetId() - 1300;
    if (row < 0 || row >= static_cast<int>(getRowCount()))
        return event.Skip();
    const int code = m_choices.code(m_typeBoxes[row]->GetValue());
    const int current = rowCode(row);
    if (code < 0 || code == 0xFF || (code & 15) == 15 || !m_choices.typeCache[code & 0x7F] || current < 0)
    {
        // Nothing to invert: the box goes back to what the code says.
        m_invBoxes[row]->SetValue(current >= 0 && (current & 0x80) != 0);
        return;
    }
    // Flipping bit 7 turns 0x24 into 0xA4, and the next click turns it back.
    setRowCode(row, current ^ 0x80);
    requestWrite();
    if (m_dataMgr)
        m_dataMgr->updateRegisteredViewers();
}

// The guard has to accept before the rows are switched over; on a refusal the box returns to "OFF"
// and the rows stay editable. NotConfirmed is the user's own answer and gets no message.
void OutputChannelsCfg::onTestingMode(wxCommandEvent&)
{
    if (m_testingMode->GetValue() == kTestOn)
    {
        if (!m_guard.isTesting())
        {
            const OutputTestGuard::Refusal refusal = m_guard.start();
            if (refusal != OutputTestGuard::Refusal::None)
            {
                m_testingMode->SetValue(kTestOff);
                if (refusal != OutputTestGuard::Refusal::NotConfirmed)
                    OutputPanelPrompt::ask(this, OutputTestGuard::describe(refusal), "Testing mode",
                                           wxOK | wxICON_INFORMATION);
                return;
            }
        }
        enterTesting();
    }
    else
        leaveTesting(true);
}

// One code per row is saved, -1 included, so that m_savedCodes shares the row index. The test
// handlers check its size, so while it is empty they do nothing.
void OutputChannelsCfg::enterTesting()
{
    m_savedCodes.clear();
    for (wxWindow* header : m_testHeaders)
        header->Show();
    for (unsigned r = 0; r < getRowCount(); ++r)
    {
        const int code = rowCode(r);
        m_savedCodes.push_back(code);
        m_signalButtons[r]->Show();
        m_testBoxes[r]->Show();
        m_hexFields[r]->Show();
        const wxString shown = m_typeBoxes[r]->GetValue();
        const bool untestable = shown == str_invalid_value || shown == str_disabled_value || code < 0 ||
                                OutputChannelSQL::isAIMOut(code) || static_cast<int>(r) == m_audiHallScopeRow;
        // The signal button depends on the test box: a row has to be ticked first, because the
        // tick is what writes 0xFF in place of its code.
        m_signalButtons[r]->Enable(!untestable && m_testBoxes[r]->GetValue());
        m_testBoxes[r]->Enable(!untestable);
        // Type and inversion are locked during testing, since leaveTesting() puts the saved codes
        // back and would undo a change made meanwhile.
        m_typeBoxes[r]->Disable();
        m_invBoxes[r]->Disable();
    }
    relayout();
}

// After the outputs are off, the saved codes go into the hex fields and requestWrite() takes them
// from there. m_savedCodes is cleared at the end: rows still ticked hold 0xFF in the
// configuration, and their real codes are needed until then.
void OutputChannelsCfg::leaveTesting(bool restoreCodes)
{
    // Every output switched on by hand goes off before the codes are written back.
    m_guard.stop();
    m_testingMode->SetValue(kTestOff);
    for (wxWindow* header : m_testHeaders)
        header->Hide();
    for (unsigned r = 0; r < getRowCount(); ++r)
    {
        m_signalButtons[r]->Hide();
        // SetValue() on the button and the test box sends no event, so their handlers do not run;
        // the outputs themselves were switched off by stop() above.
        m_signalButtons[r]->SetValue(false);
        m_signalButtons[r]->SetLabel(kTestOff);
        m_signalButtons[r]->Disable();
        m_testBoxes[r]->Hide();
        m_testBoxes[r]->SetValue(false);
        m_hexFields[r]->Hide();
        if (static_cast<int>(r) != m_audiHallScopeRow)
        {
            m_typeBoxes[r]->Enable();
            m_invBoxes[r]->Enable();
        }
        // The size test covers leaving without having entered, as when "OFF" is chosen again and
        // no codes were saved.
        if (r < m_savedCodes.size() && m_savedCodes[r] >= 0)
            setRowCode(r, m_savedCodes[r]);
    }
    if (restoreCodes)
    {
        requestWrite();
        if (m_dataMgr)
            m_dataMgr->updateRegisteredViewers();
    }
    m_savedCodes.clear();
    relayout();
}

// The guard is told first, before leaveTesting() calls its stop(). The saved codes still go back
// into the edited configuration, so no row keeps the 0xFF of its test.
void OutputChannelsCfg::onLinkLost()
{
    m_guard.linkLost();
    if (m_testingMode->GetValue() == kTestOn)
        leaveTesting(true);
}

// The test columns change the width of the grid. FitInside() gives the scrolled window its new
// virtual size, so that the scrollbars match, before the panel and the frame are laid out around
// it.
void OutputChannelsCfg::relayout()
{
    if (m_scrolled->GetSizer())
        m_scrolled->GetSizer()->FitInside(m_scrolled);
    m_scrolled->Layout();
    Layout();
    if (m_frame)
        m_frame->Layout();
}

void OutputChannelsCfg::onTestButton(wxCommandEvent& event)
{
    int row = -1;
    for (size_t i = 0; i < m_signalButtons.size(); ++i)
        if (m_signalButtons[i] == event.GetEventObject())
            row = static_cast<int>(i);
    if (row < 0 || row >= static_cast<int>(m_savedCodes.size()))
        return event.Skip();
    wxToggleButton* button = m_signalButtons[row];
    // The command is built from the saved code, because the configuration holds 0xFF for a row
    // under test.
    const int saved = m_savedCodes[row] & 0xFF;
    if (button->GetValue())
    {
        // Both commands are handed over at once: switchOff() is later given just the row, so the
        // guard has to know the off command from here.
        const OutputTestGuard::Refusal refusal =
            m_guard.switchOn(row, OutputTestGuard::outputChannelCommand(saved, true),
                             OutputTestGuard::outputChannelCommand(saved, false));
        if (refusal != OutputTestGuard::Refusal::None)
        {
            // The button has already gone down by itself, so a refusal must raise it again.
            button->SetValue(false);
            OutputPanelPrompt::ask(this, OutputTestGuard::describe(refusal), "Testing mode",
                                   wxOK | wxICON_INFORMATION);
            return;
        }
        button->SetLabel(kTestOn);
    }
    else
    {
        m_guard.switchOff(row);
        button->SetLabel(kTestOff);
    }
}

// Ticking takes the row's assignment out of the configuration for the test, unticking restores it.
// With code 0x24, the tick saves 0x24 and writes 0xFF; the untick puts 0x24 back into the field
// and the configuration.
void OutputChannelsCfg::onTestCheckBox(wxCommandEvent& event)
{
    const int row = outCfgIndexOf(m_testBoxes, event.GetEventObject());
    if (row < 0 || row >= static_cast<int>(m_savedCodes.size()))
        return event.Skip();
    if (m_testBoxes[row]->GetValue())
    {
        m_signalButtons[row]->Enable();
        m_savedCodes[row] = rowCode(row);
        writeRow(row, 0xFF);
    }
    else
    {
        // The output under test goes off with its box: leaving it on would outlive its row's test.
        m_guard.switchOff(row);
        m_signalButtons[row]->SetValue(false);
        m_signalButtons[row]->SetLabel(kTestOff);
        m_signalButtons[row]->Disable();
        setRowCode(row, m_savedCodes[row]);
        writeRow(row, m_savedCodes[row]);
    }
}

// While testing mode is on, the close is refused after a message. If it cannot be vetoed, testing
// mode is left instead, so the outputs are switched off and the codes put back before the window
// goes.
void OutputChannelsCfg::onClose(wxCloseEvent& event)
{
    if (m_testingMode->GetValue() == kTestOn)
    {
        OutputPanelPrompt::ask(this, CLOSE_IN_TESTING_MODE, "Information", wxOK | wxICON_INFORMATION);
        if (event.CanVeto())
        {
            event.Veto();
            return;
        }
        leaveTesting(true);
    }
    // Clearing m_frame after the unbinding keeps the destructor from unbinding again. Skip()
    // passes the event on to the window's own close handling, without which it would stay open.
    if (m_frame)
        m_frame->Unbind(wxEVT_CLOSE_WINDOW, &OutputChannelsCfg::onClose, this);
    m_frame = nullptr;
    m_savedCodes.clear();
    event.Skip();
}
