/*
 * Fills the ignition rows from the edited configuration and carries the user's choices back. Data
 * comes in through update(), which reads symbols with readValue(), has buildIgnitionView() turn
 * them into m_view and sets the controls from it. It goes out through writeAndRefresh():
 * updateModel() stores what the controls show, the writes are asked for and the viewers are
 * refreshed. m_view links the two directions, as a label chosen in a row is turned back into a
 * code with the map of the last refresh. Testing mode runs beside this through m_guard.
 */
#include "dialogs/outputs/IgnitionOutputPanel.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "data/STDataModel.h"
#include "dialogs/outputs/EconosealPanel.h"
#include "dialogs/outputs/IgnitionOutputModel.h"
#include "dialogs/outputs/OutputChannelsCfgCtrl.h"
#include "dialogs/outputs/OutputPanelPrompt.h"
#include "firmware/config/rules/OutputChannelSQL.h"
#include "widgets/table/StaticViewersController.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

const wxString IgnitionOutputPanel::CONFLICT_TOOLTIP = "Press 'Validate config' button for further details";

namespace {

const wxColour kIgnRed(255, 0, 0);
// These texts are the entries of the testing mode box and also its state: update() and
// OnTestingMode() compare the box's value with kIgnTestOn.
const wxString kIgnTestOn = "ON";
const wxString kIgnTestOff = "OFF";

// A null table and an unknown name both give nullptr, so callers that test the result simply skip
// a symbol the description lacks.
Symbol* ignFind(SymbolTable* table, const wxString& name)
{
    if (!table)
        return nullptr;
    auto found = table->find(name);
    return found == table->end() ? nullptr : found->second;
}

// Reduces the symbol's first cell to an unsigned byte. The fraction is cut off first, then the low
// eight bits are kept, so 3.9 gives 3 and -1 gives 255.
int ignByte(STDataModelBase& model, Symbol& symbol)
{
    return static_cast<int>(std::trunc(model.getViewerData(symbol, 0, 0))) & 0xFF;
}

} // namespace

// The order of the steps matters: addViewer() comes last because update() uses the widgets without
// testing them for null. The question lambda holds `this`, which is sound because the guard is a
// member and lives no longer than the panel.
IgnitionOutputPanel::IgnitionOutputPanel(wxWindow* parent, STDataMgrBase* dataMgr, SymbolTable* symbols,
                                         CommandRequestBase* request, OutputTestGuard::EngineState engine)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      m_symbolTable(symbols), m_guard(request, std::move(engine), [this](const wxString& question) {
          return OutputPanelPrompt::ask(this, question, "Testing mode", wxYES_NO | wxICON_QUESTION) == wxYES;
      })
{
    SetDataMgr(dataMgr);
    // The lambda answers which symbols the controller handles. With no source model it gives both
    // h[2] tables, with one just the table of the mode that source is in. A source whose
    // "ign_out_dual" is 1 yields that symbol, "ignchmax", "h2d0" to "h2d7" and
    // "real_cylinder_order", as far as the description has them.
    m_controller = std::make_unique<OutputChannelsCfgCtrl>(
        parent, "Ignition outputs visual", "ignitionOutputsVisual", [this](STDataModelBase* from) {
            std::vector<Symbol*> out;
            Symbol* dual = getSymbol("ign_out_dual");
            if (!dual)
                return out;
            out.push_back(dual);
            if (!getSymbol("ignchmax"))
                return out;
            out.push_back(getSymbol("ignchmax"));
            // Both tables are taken from the edited copy, so that a file of the other mode finds its table
            // primed and a value the file lacks keeps what the ECU holds instead of turning into zero.
            const bool both = from == nullptr;
            const bool fileDual = from && ignByte(*from, *dual) != 0;
            for (bool mode : {false, true})
                if (both || mode == fileDual)
                    for (int index = 0; index < 8; ++index)
                        if (Symbol* s = getSymbol(IgnitionOutputModel::tableSymbol(mode, index)))
                            out.push_back(s);
            if (Symbol* order = getSymbol("real_cylinder_order"))
                out.push_back(order);
            return out;
        });
    m_controller->setController(dataMgr);
    // Keeps the names from OutputChannelSQL that this description also has; update() hands them to
    // buildIgnitionView() at each refresh.
    for (const auto& record : OutputChannelSQL::getSymbols(true))
        if (getSymbol(record->m_name))
            m_validSymbols.Add(record->m_name);
    buildGUI();
    // Registers the panel with the data manager.
    m_controller->addViewer(this);
}

// Testing mode ends first, while the panel and its members are still whole. The panel is then
// taken off the data manager and the controller before the controller is destroyed, so that
// neither is left with a viewer that is gone.
IgnitionOutputPanel::~IgnitionOutputPanel()
{
    m_guard.stop();
    if (m_dataMgr)
        m_dataMgr->UnRegisterViewer(this);
    m_controller->removeViewer(this);
    m_controller.reset();
}

Symbol* IgnitionOutputPanel::getSymbol(const wxString& name) const
{
    return ignFind(m_symbolTable, name);
}

// On failure `value` stays as the caller set it, and callers count on that for their defaults,
// such as NOT_SELECTED in refreshCylinderOrder(). The fraction is cut off, but the result is not
// limited to a byte; callers that need one mask it themselves.
bool IgnitionOutputPanel::readValue(const wxString& name, int& value) const
{
    Symbol* symbol = getSymbol(name);
    if (!symbol || !m_dataMgr)
        return false;
    value = static_cast<int>(std::trunc(m_dataMgr->getDataFromViewerModel(*symbol, 0, 0)));
    return true;
}

// Creates the widgets and leaves their values to update(). The row arrays share one index: entry r
// of the radios, labels, combos, bitmaps, code texts and test buttons belongs to the same row, and
// OnRadio() and OnTestButton() find the row by comparing pointers.
void IgnitionOutputPanel::buildGUI()
{
    const wxString iconDir = DirHelper::GetPath(DH_ICONS, true);
    if (wxFileName::FileExists(iconDir + "ul-warning-m.png"))
        m_warningBitmap.LoadFile(iconDir + "ul-warning-m.png", wxBITMAP_TYPE_PNG);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    auto* warning = new wxStaticText(this, wxID_ANY, "Must not be changed with running engine");
    warning->SetFont(warning->GetFont().Bold());
    warning->SetForegroundColour(kIgnRed);
    m_mainSizer->Add(warning, 0, wxEXPAND | wxALL, 5);
    auto* arrowNote = new wxStaticText(this, wxID_ANY, "The red arrow shows the firing order.");
    arrowNote->SetFont(arrowNote->GetFont().Bold());
    m_mainSizer->Add(arrowNote, 0, wxEXPAND | wxALL, 5);

    auto* orderRow = new wxBoxSizer(wxHORIZONTAL);
    orderRow->Add(new wxStaticText(this, wxID_ANY, "Real cylinder order: "), 0, wxALIGN_CENTER_VERTICAL);
    m_cylOrderCombo = new wxComboBox(this, wxID_ANY, "Not Selected", wxDefaultPosition, wxDefaultSize, 0,
                                     nullptr, wxCB_READONLY | wxCB_DROPDOWN);
    m_cylOrderCombo->Bind(wxEVT_COMBOBOX, &IgnitionOutputPanel::OnCylOrderCombo, this);
    Bind(wxEVT_CLOSE_WINDOW, &IgnitionOutputPanel::OnClose, this);
    orderRow->Add(m_cylOrderCombo, 0, wxLEFT | wxRIGHT, 5);
    orderRow->Add(new wxStaticText(this, wxID_ANY, "rotate:"), 0, wxALIGN_CENTER_VERTICAL);
    auto* left = new wxButton(this, wxID_ANY, "<", wxDefaultPosition, wxSize(30, -1));
    auto* right = new wxButton(this, wxID_ANY, ">", wxDefaultPosition, wxSize(30, -1));
    left->Bind(wxEVT_BUTTON, &IgnitionOutputPanel::OnCylRotButton, this);
    right->Bind(wxEVT_BUTTON, &IgnitionOutputPanel::OnCylRotButton, this);
    // OnCylRotButton() serves both buttons and tells them apart by this name; any name but
    // "rotateLeft" turns right.
    left->SetName("rotateLeft");
    right->SetName("rotateRight");
    orderRow->Add(left, 0, wxLEFT, 5);
    orderRow->Add(right, 0, wxLEFT, 5);
    m_mainSizer->Add(orderRow, 0, wxEXPAND | wxALL, 5);

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    auto* table = new wxFlexGridSizer(6, 5, 5);
    table->AddGrowableCol(2);
    for (unsigned r = 0; r < 8; ++r)
    {
        // wxRB_GROUP on row 0 alone makes the eight buttons one group, so choosing a row releases
        // the one chosen before.
        m_radios[r] =
            new wxRadioButton(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, r == 0 ? wxRB_GROUP : 0);
        m_radios[r]->SetValue(false);
        m_cylLabels[r] = new wxStaticText(this, wxID_ANY, "X");
        m_cylLabels[r]->SetName(wxString::Format("%d", r));
        // The list is sorted, so the index of an entry says nothing about its code. A choice is
        // therefore looked up by its text in m_view.labelToCode.
        m_outputCombos[r] = new wxComboBox(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                           wxCB_READONLY | wxCB_DROPDOWN | wxCB_SORT);
        m_statusBitmaps[r] = new wxStaticBitmap(this, wxID_ANY, wxNullBitmap);
        m_codeTexts[r] = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(32, 20), wxTE_READONLY);
        m_codeTexts[r]->Hide();
        m_codeTexts[r]->Disable();
        m_testButtons[r] = new wxButton(this, wxID_ANY, "Test");
        m_testButtons[r]->Hide();
        table->Add(m_radios[r], 0, wxALIGN_CENTER_VERTICAL);
        table->Add(m_cylLabels[r], 0, wxALIGN_CENTER_VERTICAL);
        table->Add(m_outputCombos[r], 1, wxEXPAND);
        table->Add(m_statusBitmaps[r], 0, wxALIGN_CENTER_VERTICAL);
        table->Add(m_codeTexts[r], 0, wxALIGN_CENTER_VERTICAL);
        table->Add(m_testButtons[r], 0, wxALIGN_CENTER_VERTICAL);
        m_radios[r]->Bind(wxEVT_RADIOBUTTON, &IgnitionOutputPanel::OnRadio, this);
        m_outputCombos[r]->Bind(wxEVT_COMBOBOX, &IgnitionOutputPanel::OnOutputCombo, this);
        m_testButtons[r]->Bind(wxEVT_BUTTON, &IgnitionOutputPanel::OnTestButton, this);
    }
    middle->Add(table, 1, wxEXPAND | wxALL, 3);
    wxBitmap arrow;
    if (wxFileName::FileExists(iconDir + "red_arrow_down.png"))
        arrow.LoadFile(iconDir + "red_arrow_down.png", wxBITMAP_TYPE_PNG);
    middle->Add(new wxStaticBitmap(this, wxID_ANY, arrow), 0, wxRIGHT | wxTOP | wxBOTTOM, 4);

    auto* settings = new wxStaticBoxSizer(wxVERTICAL, this, "");
    auto* column = new wxFlexGridSizer(1, 5, 3);
    column->Add(new wxStaticText(settings->GetStaticBox(), wxID_ANY, "Dual Output Mode"));
    const wxString dualChoices[] = {"Disabled", "Enabled"};
    m_dualCombo = new wxComboBox(settings->GetStaticBox(), wxID_ANY, "Disabled", wxDefaultPosition,
                                 wxDefaultSize, 2, dualChoices, wxCB_READONLY | wxCB_DROPDOWN);
    m_dualCombo->Bind(wxEVT_COMBOBOX, &IgnitionOutputPanel::OnDualMode, this);
    column->Add(m_dualCombo, 0, wxEXPAND);
    column->Add(new wxStaticText(settings->GetStaticBox(), wxID_ANY, "Ignition outputs in use in h[2]"));
    wxArrayString counts;
    // The entries run from 1 to 8 and the index is what goes into "ignchmax", so the stored value
    // is one less than the number shown: choosing 4 stores 3.
    for (int i = 1; i <= 8; ++i)
        counts.Add(wxString::Format("%d", i));
    m_outputNumCombo = new wxComboBox(settings->GetStaticBox(), wxID_ANY, "", wxDefaultPosition,
                                      wxDefaultSize, counts, wxCB_READONLY | wxCB_DROPDOWN);
    m_outputNumCombo->Bind(wxEVT_COMBOBOX, &IgnitionOutputPanel::OnOutputNum, this);
    column->Add(m_outputNumCombo, 0, wxEXPAND);
    column->Add(new wxStaticLine(settings->GetStaticBox()), 0, wxEXPAND);
    column->Add(new wxStaticText(settings->GetStaticBox(), wxID_ANY, "Shift outputs"));
    auto* shifts = new wxBoxSizer(wxHORIZONTAL);
    auto* up = new wxButton(settings->GetStaticBox(), ID_SHIFT_UP, "Shift Up");
    auto* down = new wxButton(settings->GetStaticBox(), ID_SHIFT_DOWN, "Shift Down");
    up->Bind(wxEVT_BUTTON, &IgnitionOutputPanel::OnShiftButton, this);
    down->Bind(wxEVT_BUTTON, &IgnitionOutputPanel::OnShiftButton, this);
    shifts->Add(up);
    shifts->Add(down, 0, wxLEFT, 3);
    column->Add(shifts);
    column->Add(new wxStaticText(settings->GetStaticBox(), wxID_ANY, "Testing mode"));
    const wxString modes[] = {kIgnTestOff, kIgnTestOn};
    m_testingCombo = new wxComboBox(settings->GetStaticBox(), wxID_ANY, kIgnTestOff, wxDefaultPosition,
                                    wxDefaultSize, 2, modes, wxCB_READONLY | wxCB_DROPDOWN);
    m_testingCombo->Bind(wxEVT_COMBOBOX, &IgnitionOutputPanel::OnTestingMode, this);
    column->Add(m_testingCombo, 0, wxEXPAND);
    settings->Add(column, 0, wxEXPAND | wxALL, 3);
    middle->Add(settings, 0, wxEXPAND | wxALL, 3);
    m_mainSizer->Add(middle, 1, wxEXPAND | wxALL, 3);

    auto* drawings = new wxBoxSizer(wxHORIZONTAL);
    auto* box18 = new wxStaticBoxSizer(wxVERTICAL, this, "Econoseal 18 pinout");
    m_pinPanel18 = new EconosealPanel(box18->GetStaticBox(), 18, 3);
    box18->Add(m_pinPanel18, 0, wxALL, 10);
    auto* box36 = new wxStaticBoxSizer(wxVERTICAL, this, "Econoseal 36 pinout");
    m_pinPanel36 = new EconosealPanel(box36->GetStaticBox(), 36, 3);
    box36->Add(m_pinPanel36, 0, wxALL, 10);
    drawings->Add(box18);
    drawings->Add(box36);
    m_mainSizer->Add(drawings, 0, wxALIGN_CENTER_HORIZONTAL);
    SetSizer(m_mainSizer);
    m_mainSizer->Fit(this);
    m_mainSizer->SetSizeHints(this);
}

// Names the symbols the panel reads and writes. The table follows the mode box, not m_view, so
// right after a mode switch the list already holds the new table: "Enabled" gives "h2d0", then
// "h2d7" down to "h2d1".
wxArrayString IgnitionOutputPanel::symbolNames() const
{
    wxArrayString names;
    names.Add("ign_out_dual");
    names.Add("ignchmax");
    names.Add("real_cylinder_order");
    const bool dual = m_dualCombo->GetSelection() == 1;
    for (int index : IgnitionOutputModel::ROW_INDICES)
        names.Add(IgnitionOutputModel::tableSymbol(dual, index));
    return names;
}

// Marks the page the symbol lies on for reading. m_dataMgr is used untested here and in
// requestWriteSymbolByName(); requestRead() and requestWrite() check it before they call them.
void IgnitionOutputPanel::requestReadSymbolByName(const wxString& name)
{
    if (Symbol* symbol = getSymbol(name))
        m_dataMgr->m_pagesToRead.insert(symbol->m_pageNo);
}

void IgnitionOutputPanel::requestWriteSymbolByName(const wxString& name)
{
    if (Symbol* symbol = getSymbol(name))
        m_dataMgr->requestWrite(*symbol, 0, 0);
}

void IgnitionOutputPanel::requestRead()
{
    if (!m_dataMgr)
        return;
    for (const wxString& name : symbolNames())
        requestReadSymbolByName(name);
}

// updateModel() comes first, so that the edited configuration holds what the controls show before
// the writes are asked for. The writes cover each listed symbol, changed or not.
void IgnitionOutputPanel::requestWrite()
{
    updateModel();
    if (!m_dataMgr)
        return;
    for (const wxString& name : symbolNames())
        requestWriteSymbolByName(name);
}

// Carries the controls into the edited configuration in stages: mode, count, cylinder order, then
// the rows. A missing symbol skips its own value and leaves the others to be stored.
void IgnitionOutputPanel::updateModel()
{
    if (!m_dataMgr)
        return;
    const bool dual = m_dualCombo->GetSelection() == 1;
    // The mode as the configuration holds it (any value but 0 is dual) unless the user switched it.
    Symbol* dualSymbol = getSymbol("ign_out_dual");
    if (dualSymbol && dual != m_view.dual)
        m_dataMgr->setModelData(*dualSymbol, 0, 0, dual ? 1 : 0);
    Symbol* maxSymbol = getSymbol("ignchmax");
    // With nothing selected the stored count stays as it is; otherwise wxNOT_FOUND, which is -1,
    // would be stored as a count.
    if (maxSymbol && m_outputNumCombo->GetSelection() != wxNOT_FOUND)
        m_dataMgr->setModelData(*maxSymbol, 0, 0, m_outputNumCombo->GetSelection());
    if (Symbol* order = getSymbol("real_cylinder_order"))
        m_dataMgr->setModelData(*order, 0, 0, m_cylOrder.byteToStore());
    // The rows show the outputs of the mode of the last refresh; right after a mode switch they name no
    // output of the new table and are left to the refresh that follows.
    if (dual != m_view.dual)
        return;
    // A row is stored only if its text is a label with a known code. An empty box or a status text
    // leaves the table value alone, so an invalid setting is not overwritten because some other
    // control was used.
    for (unsigned r = 0; r < 8; ++r)
    {
        const wxString text = m_outputCombos[r]->GetValue();
        auto found = m_view.labelToCode.find(text);
        if (text.empty() || text == str_invalid_value || text == str_conflict_value ||
            found == m_view.labelToCode.end())
            continue;
        int code = found->second;
        // In dual mode a code holds two outputs, the first in the high byte, and the division
        // keeps that one. From 0x1424 it leaves 0x14, which goes to getIgnh2x() as 1 and 4.
        if (dual)
            code /= 256;
        const int value = OutputChannelSQL::getIgnh2x((code >> 4) & 0xFF, code & 0x0F, dual);
        // After the first row, rows and table indices run in opposite directions: row 0 is index
        // 0, row 1 is index 7 and row 7 is index 1.
        Symbol* symbol = getSymbol(IgnitionOutputModel::tableSymbol(dual, rowIdxToIgnOrder(r)));
        if (value != -1 && symbol)
            m_dataMgr->setModelData(*symbol, 0, 0, value);
    }
}

// Reloads m_cylOrder from the configuration and shows it in the order box and the cylinder labels.
// Without "ignchmax" nothing is touched; without "real_cylinder_order" the choice is loaded as not
// selected, with a count of 0.
void IgnitionOutputPanel::refreshCylinderOrder()
{
    int max = 0;
    if (!readValue("ignchmax", max))
        return;
    max &= 0xFF;
    int byte = RealCylinderOrder::NOT_SELECTED;
    const bool hasOrder = readValue("real_cylinder_order", byte);
    m_cylOrder.load(static_cast<unsigned char>(hasOrder ? byte & 0xFF : RealCylinderOrder::NOT_SELECTED),
                    hasOrder ? max : 0);
    const wxArrayString entries = m_cylOrder.entries();
    m_cylOrderCombo->Set(entries);
    const int selection = m_cylOrder.selection();
    if (selection >= 0 && selection < static_cast<int>(entries.size()))
        m_cylOrderCombo->SetSelection(selection);
    // The labels are derived from the byte m_cylOrder would store, so they agree with what
    // updateModel() writes. Position 0, or one past the end of the list, passes an empty order on.
    const RealCylinderOrder::Decoded decoded =
        RealCylinderOrder::decode(static_cast<unsigned char>(m_cylOrder.byteToStore()));
    const int position = m_cylOrder.isInvalid() ? 0 : decoded.position;
    const wxString order =
        position > 0 && position < static_cast<int>(entries.size()) ? entries[position] : wxString();
    const std::vector<wxString> labels =
        RealCylinderOrder::ignitionLabels(position, order, m_cylOrder.rotation(), max);
    // An empty label leaves the former text standing, at first the "X" from buildGUI(). The loop
    // reads entries 0 to 7, so ignitionLabels() has to return at least eight.
    for (unsigned r = 0; r < 8; ++r)
        if (!labels[r].empty())
            m_cylLabels[r]->SetLabel(labels[r]);
}

// Rebuilds the controls from the edited configuration. The cylinder order and the mode box are set
// before the test for rows, so they are current even when the view has none.
void IgnitionOutputPanel::update()
{
    if (!m_dataMgr)
        return;
    refreshCylinderOrder();
    IgnitionInput input;
    input.validSymbols = m_validSymbols;
    input.value = [this](const wxString& name, int& value) { return readValue(name, value); };
    m_view = buildIgnitionView(input);
    for (const wxString& note : m_view.notes)
        Logger::log(LOG_WARNING, note);
    m_dualCombo->SetSelection(m_view.dual ? 1 : 0);
    if (!m_view.hasRows)
        return;
    // The count box has the indices 0 to 7; an "ignchmax" outside them leaves its selection
    // unchanged.
    if (m_view.ignchmax >= 0 && m_view.ignchmax < 8)
        m_outputNumCombo->SetSelection(m_view.ignchmax);

    // No return may come between Freeze() and Thaw(), or the panel would stay frozen. Set() below
    // also drops the status texts setCombos() appended at the last refresh, which would otherwise
    // pile up in the lists.
    Freeze();
    const bool testing = m_testingCombo->GetValue() == kIgnTestOn;
    for (unsigned r = 0; r < 8; ++r)
    {
        m_outputCombos[r]->Set(m_view.labels);
        const bool inUse = m_view.rows[r].inUse;
        m_radios[r]->Show(inUse);
        m_outputCombos[r]->Show(inUse);
        m_statusBitmaps[r]->Show(inUse);
        m_cylLabels[r]->Show(inUse);
        m_codeTexts[r]->Show(inUse && testing);
        m_testButtons[r]->Show(inUse && testing);
    }
    setCombos();
    Thaw();
    refreshLayout();
}

void IgnitionOutputPanel::setCombos()
{
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    for (unsigned r = 0; r < 8; ++r)
    {
        const IgnitionRowView& row = m_view.rows[r];
        wxComboBox* combo = m_outputCombos[r];
        if (!row.present)
        {
            // No table symbol for this row in the description: nothing to show or to choose.
            combo->SetValue("");
            combo->Disable();
            continue;
        }
        combo->Enable();
        m_codeTexts[r]->ChangeValue(row.codeText);
        // A read-only box accepts just the texts in its list, so the status text has to be
        // appended before SetValue() can show it.
        if (row.conflict || row.invalid)
            combo->Append(row.shown);
        combo->SetValue(row.shown);
        const bool bad = row.conflict || row.invalid;
        combo->SetForegroundColour(bad ? kIgnRed : text);
        m_statusBitmaps[r]->SetBitmap(row.conflict && m_warningBitmap.IsOk() ? m_warningBitmap
                                                                             : wxNullBitmap);
        m_statusBitmaps[r]->SetToolTip(row.conflict ? CONFLICT_TOOLTIP : wxString());
        // The chosen row may show another output after this refresh, so its pins are drawn again.
        // This comes after SetValue() because showPins() reads the box.
        if (m_radios[r]->GetValue())
            showPins(r);
    }
}

// Both drawings are cleared before anything is tested, so a row out of range or a text without a
// code leaves no pin marked from the choice before.
void IgnitionOutputPanel::showPins(unsigned row)
{
    m_pinPanel18->ClearAllPin();
    m_pinPanel36->ClearAllPin();
    if (row >= 8)
        return;
    auto found = m_view.labelToCode.find(m_outputCombos[row]->GetValue());
    if (found == m_view.labelToCode.end())
        return;
    const int code = found->second;
    // Codes above 255 are pairs: 0x1424 splits into 0x14 and 0x24. A single output such as 0x14
    // has no second half, which -1 marks.
    const int first = code > 255 ? code >> 8 : code;
    const int second = code > 255 ? code & 0xFF : -1;
    std::unique_ptr<OutputType> f = OutputChannelSQL::getOutputType(static_cast<unsigned char>(first));
    if (!f)
        return;
    long firstPin = 0;
    long secondPin = 0;
    // A pin text that is not a number counts as 0, and pin 0 is not drawn.
    if (!f->m_pin.ToLong(&firstPin))
        firstPin = 0;
    if (second >= 0)
        if (std::unique_ptr<OutputType> s =
                OutputChannelSQL::getOutputType(static_cast<unsigned char>(second)))
            if (!s->m_pin.ToLong(&secondPin))
                secondPin = 0;
    // The connector type of the first output picks the drawing for both pins; with a type other
    // than 18 or 36 nothing is drawn.
    EconosealPanel* panel = f->m_connectorType == 18   ? m_pinPanel18
                            : f->m_connectorType == 36 ? m_pinPanel36
                                                       : nullptr;
    if (!panel)
        return;
    if (firstPin > 0)
        panel->SetPinColor(static_cast<unsigned>(firstPin), kIgnRed, true);
    if (secondPin > 0)
        panel->SetPinColor(static_cast<unsigned>(secondPin), kIgnRed, true);
}

// Showing and hiding rows changes the space needed. The panel is fitted first and its parent
// afterwards, since the parent's sizer works with the panel's new size.
void IgnitionOutputPanel::refreshLayout()
{
    m_mainSizer->Layout();
    m_mainSizer->Fit(this);
    m_mainSizer->SetSizeHints(this);
    if (wxWindow* parent = GetParent())
        if (wxSizer* sizer = parent->GetSizer())
        {
            sizer->Layout();
            sizer->Fit(parent);
            sizer->SetSizeHints(parent);
        }
}

// Common end of the handlers for mode, count, outputs and cylinder order. The controls must be
// stored before the viewers are refreshed; the other way round, update() would put the old
// configuration back into the controls and lose the user's change.
void IgnitionOutputPanel::writeAndRefresh()
{
    requestWrite();
    if (m_dataMgr)
        m_dataMgr->updateRegisteredViewers();
}

// With the mode box changed, updateModel() stores the mode and stops before the rows, while
// symbolNames() already names the new table. The writes thus cover that table with the values the
// edited configuration holds for it.
void IgnitionOutputPanel::OnDualMode(wxCommandEvent& event)
{
    writeAndRefresh();
    event.Skip();
}

void IgnitionOutputPanel::OnOutputNum(wxCommandEvent& event)
{
    // Another number of outputs makes the chosen firing order meaningless.
    m_cylOrder.choose(0);
    // SetSelection() sends no wxEVT_COMBOBOX, so OnCylOrderCombo() does not run and both
    // m_cylOrder and the box are set here.
    m_cylOrderCombo->SetSelection(0);
    writeAndRefresh();
    event.Skip();
}

void IgnitionOutputPanel::OnOutputCombo(wxCommandEvent& event)
{
    const wxString text = static_cast<wxComboBox*>(event.GetEventObject())->GetValue();
    // The status texts name no output: choosing one writes nothing.
    if (text != str_invalid_value && text != str_conflict_value)
        writeAndRefresh();
    event.Skip();
}

// The shift works on the configuration and asks for its own writes. Going through
// writeAndRefresh() instead would store the labels still shown in the rows over the shifted
// values.
void IgnitionOutputPanel::OnShiftButton(wxCommandEvent& event)
{
    if (!m_dataMgr || !m_symbolTable)
        return;
    if (event.GetId() == ID_SHIFT_UP || event.GetId() == ID_SHIFT_DOWN)
        IgnitionOutputModel::shift(*m_dataMgr, *m_symbolTable, event.GetId() == ID_SHIFT_UP);
}

void IgnitionOutputPanel::OnRadio(wxCommandEvent& event)
{
    for (unsigned r = 0; r < 8; ++r)
        if (m_radios[r] == event.GetEventObject())
        {
            showPins(r);
            return;
        }
    event.Skip();
}

// Turning the mode on goes through m_guard.start(), which may refuse; the box then returns to
// "OFF". NotConfirmed is the user's own answer to the question and gets no further message.
void IgnitionOutputPanel::OnTestingMode(wxCommandEvent&)
{
    if (m_testingCombo->GetValue() == kIgnTestOn && !m_guard.isTesting())
    {
        const OutputTestGuard::Refusal refusal = m_guard.start();
        if (refusal != OutputTestGuard::Refusal::None)
        {
            m_testingCombo->SetValue(kIgnTestOff);
            if (refusal != OutputTestGuard::Refusal::NotConfirmed)
                OutputPanelPrompt::ask(this, OutputTestGuard::describe(refusal), "Testing mode",
                                       wxOK | wxICON_INFORMATION);
        }
    }
    else if (m_testingCombo->GetValue() != kIgnTestOn)
        m_guard.stop();
    // From here on the guard decides, not the box, so the test controls appear only if testing
    // mode really began.
    const bool testing = m_guard.isTesting();
    for (unsigned r = 0; r < 8; ++r)
    {
        const bool inUse = m_view.hasRows && m_view.rows[r].inUse;
        m_testButtons[r]->Show(testing && inUse);
        m_codeTexts[r]->Show(testing && inUse);
    }
    refreshLayout();
}

void IgnitionOutputPanel::leaveTesting()
{
    m_guard.stop();
    m_testingCombo->SetValue(kIgnTestOff);
    for (unsigned r = 0; r < 8; ++r)
    {
        m_testButtons[r]->Hide();
        m_codeTexts[r]->Hide();
    }
    refreshLayout();
}

// The guard hears of the lost link before leaveTesting() calls its stop(), so the order of the two
// calls must stay.
void IgnitionOutputPanel::onLinkLost()
{
    m_guard.linkLost();
    leaveTesting();
}

// The command is built from the row number, not from the h[2] index: row 1 passes 1, while its
// table index is 7.
void IgnitionOutputPanel::OnTestButton(wxCommandEvent& event)
{
    for (unsigned r = 0; r < 8; ++r)
        if (m_testButtons[r] == event.GetEventObject())
        {
            const OutputTestGuard::Refusal refusal = m_guard.pulse(OutputTestGuard::ignitionCommand(r));
            if (refusal != OutputTestGuard::Refusal::None)
                OutputPanelPrompt::ask(this, OutputTestGuard::describe(refusal), "Testing mode",
                                       wxOK | wxICON_INFORMATION);
            return;
        }
}

void IgnitionOutputPanel::OnClose(wxCloseEvent& event)
{
    // Closing the panel (the button row's "Close") closes its dialog; the dialog may refuse, and the caller
    // hears so. A test pulse leaves nothing switched on, and the panel's destruction ends the testing mode.
    wxWindow* parent = GetParent();
    // Close() returns false when the parent refuses. A close that cannot be vetoed goes on
    // regardless.
    if (parent && !parent->Close(false) && event.CanVeto())
        event.Veto();
}

void IgnitionOutputPanel::OnCylOrderCombo(wxCommandEvent& event)
{
    m_cylOrder.choose(m_cylOrderCombo->GetSelection());
    writeAndRefresh();
    event.Skip();
}

// The choice is reloaded with the count now configured before it is turned, so the rotation does
// not work with an outdated number of outputs. A missing "ignchmax" leaves the count at 0.
void IgnitionOutputPanel::OnCylRotButton(wxCommandEvent& event)
{
    auto* button = static_cast<wxWindow*>(event.GetEventObject());
    int max = 0;
    readValue("ignchmax", max);
    m_cylOrder.load(m_cylOrder.byteToStore(), max & 0xFF);
    if (button->GetName() == "rotateLeft")
        m_cylOrder.turnLeft();
    else
        m_cylOrder.turnRight();
    writeAndRefresh();
    event.Skip();
}
