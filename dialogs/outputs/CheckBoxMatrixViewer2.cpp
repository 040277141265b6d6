/*
 * Shows the injector groups in an order that depends on the number of injectors, and keeps masks,
 * tests and WBO2 channels by group number. Two inverse maps join the views: m_guiRow leads from
 * group to row for loading, m_injGroupIdx from row to group for user events. Values arrive through
 * the setters; a user change arrives as a CheckBoxMatrixEvent, is turned into group values and
 * leaves through updateStaticModel and the binding. Testing runs through m_guard, and the real
 * cylinder order is held in m_cylOrder. The maps must be built before any value is shown.
 */
#include "dialogs/outputs/CheckBoxMatrixViewer2.h"

#include "common/DirHelper.h"
#include "common/EditorEvents.h"
#include "data/QuorCommand.h"
#include "dialogs/outputs/CheckBoxMatrix2.h"
#include "dialogs/outputs/EconosealPanel.h"
#include "dialogs/outputs/OutputPanelPrompt.h"
#include "dialogs/outputs/STViewerCBMatrix2.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

// Indexed by group, not by row, so a group keeps its colour when makeMap moves it.
const char* const CheckBoxMatrixViewer2::GROUP_COLOURS[8] = {"#FF0000", "#00FF00", "#008080", "#800000",
                                                             "#008000", "#000080", "#808080", "#808000"};

namespace {

// Used for the mode combo and for the test buttons' labels; the combo's text is compared with them
// to tell the mode.
const wxString kInjTestOn = "ON";
const wxString kInjTestOff = "OFF";

} // namespace

// buildGUI comes before the binding because the first load writes into the matrix, the pins and
// the row maps. If the table has no "h0", m_binding stays null and the panel works on its own
// values.
CheckBoxMatrixViewer2::CheckBoxMatrixViewer2(wxWindow* parent, STDataMgrBase* dataMgr, SymbolTable* symbols,
                                             CommandRequestBase* request, const FirmwareVersion& version,
                                             OutputTestGuard::EngineState engine)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      StaticViewersController(parent, "Injector outputs"), m_symbolTable(symbols), m_request(request),
      m_firmwareVersion(version), m_guard(request, std::move(engine), [this](const wxString& question) {
          return OutputPanelPrompt::ask(this, question, "Testing mode", wxYES_NO | wxICON_QUESTION) == wxYES;
      })
{
    setController(dataMgr);
    setDialogName("injOutVisual");
    buildGUI();
    Symbol* h0 = nullptr;
    if (m_symbolTable)
    {
        auto found = m_symbolTable->find("h0");
        if (found != m_symbolTable->end())
            h0 = found->second;
    }
    if (h0)
    {
        m_binding = std::make_unique<STViewerCBMatrix2>(*h0, this, m_symbolTable);
        // Registers the binding with the data manager too.
        addViewer(m_binding.get());
        updateData(true);
    }
}

// Ends the tests first, while the guard and the child windows still exist, and detaches the
// binding afterwards.
CheckBoxMatrixViewer2::~CheckBoxMatrixViewer2()
{
    if (m_testModeCombo->GetValue() == kInjTestOn || m_guard.isTesting())
    {
        // Every group goes off, whatever its button shows: a group left on would outlive the dialog.
        for (unsigned g = 0; g < 8; ++g)
            if (!m_guard.switchOff(static_cast<int>(g)) && m_request)
                m_request->request(std::make_unique<StringCommand>(
                    OutputTestGuard::injectorGroupCommand(g, false), 0, false));
        m_guard.stop();
    }
    if (m_binding)
    {
        // The controller and the data manager hold plain pointers to the binding, so both must
        // drop them before the unique_ptr frees it.
        removeViewer(m_binding.get());
        if (m_dataMgr)
            m_dataMgr->UnRegisterViewer(m_binding.get());
    }
}

// Creates the controls, then hides the optional parts and builds the row maps. Fit comes last so
// that the hidden parts take no room in the panel's size.
void CheckBoxMatrixViewer2::buildGUI()
{
    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* warning = new wxStaticText(this, wxID_ANY, "Must not be changed with running engine");
    warning->SetFont(warning->GetFont().Bold());
    warning->SetForegroundColour(wxColour(255, 0, 0));
    main->Add(warning, 0, wxEXPAND | wxALL, 5);

    auto* testBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "Testing mode");
    testBox->Add(new wxStaticText(testBox->GetStaticBox(), wxID_ANY, "Switch testing mode"), 0, wxALL, 5);
    const wxString modes[] = {kInjTestOff, kInjTestOn};
    m_testModeCombo = new wxComboBox(testBox->GetStaticBox(), ID_TEST_MODE, kInjTestOff, wxDefaultPosition,
                                     wxDefaultSize, 2, modes, wxCB_READONLY | wxCB_DROPDOWN);
    m_testModeCombo->Bind(wxEVT_COMBOBOX, &CheckBoxMatrixViewer2::OnTestModeCombo, this);
    testBox->Add(m_testModeCombo, 0, wxALL, 5);
    main->Add(testBox, 0, wxEXPAND | wxALL, 5);

    m_cylOrderBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "");
    wxWindow* box = m_cylOrderBox->GetStaticBox();
    m_cylOrderBox->Add(new wxStaticText(box, wxID_ANY, "Real cylinder order: "), 0, wxALIGN_CENTER_VERTICAL);
    // Starts without entries; updateRealCylinderOrder fills the list once a value is loaded.
    m_cylOrderCombo = new wxComboBox(box, ID_CYL_ORDER, "Not Selected", wxDefaultPosition, wxDefaultSize, 0,
                                     nullptr, wxCB_READONLY | wxCB_DROPDOWN);
    m_cylOrderCombo->Bind(wxEVT_COMBOBOX, &CheckBoxMatrixViewer2::OnRealCylinderOrderCombo, this);
    m_cylOrderBox->Add(m_cylOrderCombo, 0, wxLEFT | wxRIGHT, 5);
    m_cylOrderBox->Add(new wxStaticText(box, wxID_ANY, "rotate:"), 0, wxALIGN_CENTER_VERTICAL);
    auto* left = new wxButton(box, ID_ROTATE_LEFT, "<", wxDefaultPosition, wxSize(30, -1));
    auto* right = new wxButton(box, ID_ROTATE_RIGHT, ">", wxDefaultPosition, wxSize(30, -1));
    left->Bind(wxEVT_BUTTON, &CheckBoxMatrixViewer2::OnCylRotButton, this);
    right->Bind(wxEVT_BUTTON, &CheckBoxMatrixViewer2::OnCylRotButton, this);
    m_cylOrderBox->Add(left, 0, wxLEFT, 5);
    m_cylOrderBox->Add(right, 0, wxLEFT, 5);
    main->Add(m_cylOrderBox, 0, wxEXPAND | wxALL, 5);

    auto* tableBox =
        new wxStaticBoxSizer(wxVERTICAL, this, "Injector group table (red arrow shows order of firing)");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const wxString arrowPath = DirHelper::GetPath(DH_ICONS, true) + "red_arrow_down.png";
    wxBitmap arrow;
    // Loading is tried only when the icon exists; otherwise the bitmap stays empty and the panel
    // opens without an image error.
    if (wxFileName::FileExists(arrowPath))
        arrow.LoadFile(arrowPath, wxBITMAP_TYPE_PNG);
    row->Add(new wxStaticBitmap(this, wxID_ANY, arrow), 0, wxEXPAND);
    m_matrix = new CheckBoxMatrix2(this);
    row->Add(m_matrix, 1, wxEXPAND);
    tableBox->Add(row, 0, wxEXPAND | wxALL, 5);
    main->Add(tableBox, 0, wxEXPAND | wxALL, 5);
    // The matrix posts its events to its parent, which is this panel, so one handler here receives
    // cells, test buttons and channel choices.
    Bind(wxEVT_CHECKBOXMATRIX, &CheckBoxMatrixViewer2::OnCheckBoxMatrix, this);

    auto* pinBox = new wxStaticBoxSizer(wxVERTICAL, this, "Econoseal 36 pinout");
    m_econosealPanel = new EconosealPanel(pinBox->GetStaticBox(), 36, 3);
    pinBox->Add(m_econosealPanel, 0, wxALIGN_CENTER_HORIZONTAL);
    main->Add(pinBox, 0, wxALL, 5);
    SetSizer(main);
    main->Show(m_cylOrderBox, false, true);
    m_matrix->hideWBO2Channels();
    // updateLabels places each label through m_guiRow, so the map has to be filled first.
    makeMap();
    updateLabels();
    main->Fit(this);
}

// Row 0 shows group 0, the other active rows count down from n - 1, and inactive groups keep their
// own row. For n = 4 rows 0 to 7 show groups 0, 3, 2, 1, 4, 5, 6, 7. n must lie in 1 to 8: with 9,
// row 1 would map to group 8, past the arrays.
void CheckBoxMatrixViewer2::makeMap()
{
    const int n = m_numOfInjectors;
    m_injGroupIdx[0] = 0;
    for (int k = 1; k < 8; ++k)
        m_injGroupIdx[k] = k < n ? n - k : k;
    // Inverts the first map. It is a permutation of 0 to 7, so every group gets a row.
    for (int k = 0; k < 8; ++k)
        m_guiRow[m_injGroupIdx[k]] = k;
    // The line goes under the last active row, row 3 for four injectors. With eight there is
    // nothing to separate, and -1 makes showLine draw none.
    m_separatorRow = n <= 7 ? n - 1 : -1;
}

// Loops by group and writes to its row: with four injectors "InjGroup 1" lands on row 3.
void CheckBoxMatrixViewer2::updateLabels()
{
    for (unsigned g = 0; g < 8; ++g)
        m_matrix->setRowLabel(static_cast<unsigned>(m_guiRow[g]), wxString::Format("InjGroup %d", g),
                              GROUP_COLOURS[g]);
}

// Moves only the labels and the line; ticks, function texts and channels stay on their rows. Call
// it before setInjGroupValue, setOutputName and setWBO2Channel, so that they land beside the right
// label.
void CheckBoxMatrixViewer2::setNumOfInjectors(int n)
{
    // Keeps makeMap within its range: 0 becomes 1 and 12 becomes 8.
    m_numOfInjectors = n <= 0 ? 1 : n > 8 ? 8 : n;
    makeMap();
    m_matrix->showLine(m_separatorRow);
    updateLabels();
}

// With four injectors, group 3 and mask 0x12 tick columns 1 and 4 of row 1 and paint pins 19 and 9
// in #800000. setCheckBox raises no event, so loading does not come back as a user edit.
void CheckBoxMatrixViewer2::setInjGroupValue(unsigned group, int mask)
{
    if (group > 7)
        return;
    m_injGroupValues[group] = mask;
    const unsigned row = static_cast<unsigned>(m_guiRow[group]);
    for (unsigned c = 0; c < 8; ++c)
    {
        const bool on = (mask >> c) & 1;
        m_matrix->setCheckBox(row, c, on);
        // Pins of cleared bits are not whitened here, as another group may use them.
        if (on)
            m_econosealPanel->SetPinColor(CheckBoxMatrix2::OUTPUT_PINS[c], wxColour(GROUP_COLOURS[group]),
                                          true);
    }
}

void CheckBoxMatrixViewer2::setOutputName(int group, const wxString& name, bool conflicted,
                                          const wxString& conflictWith)
{
    if (group < 0 || group > 7)
        return;
    m_matrix->setOutput(m_guiRow[group], name, conflicted, conflictWith);
}

// Both conditions must hold: the second sensor is enabled and the firmware is at least 1.2.13.
bool CheckBoxMatrixViewer2::isWBO2ChannelsEnabled() const
{
    return m_secondWBO2Enabled && m_firmwareVersion >= FirmwareVersion(1, 2, 13);
}

void CheckBoxMatrixViewer2::setSecondWBO2Enabled(bool enabled)
{
    m_secondWBO2Enabled = enabled;
    // The count works although the rows are reordered, because the first n rows hold exactly
    // groups 0 to n - 1. It is read at this moment, so a later change of the injector number needs
    // another call.
    if (isWBO2ChannelsEnabled())
        m_matrix->showWBO2Channels(static_cast<unsigned>(m_numOfInjectors));
    else
        m_matrix->hideWBO2Channels();
}

void CheckBoxMatrixViewer2::setWBO2Channel(int group, int channel)
{
    if (group < 0 || group > 7)
        return;
    // The number is stored as given, while the combo can show just two states: 0 or less is
    // "FIRST", anything above is "SECOND".
    m_wbo2Channels[group] = channel;
    m_matrix->setWBO2Channel(static_cast<unsigned>(m_guiRow[group]), channel);
    if (wxWindow* parent = GetParent())
    {
        parent->Fit();
        parent->Refresh(false);
    }
}

// The order appears in two places, the matrix's labels and the box with the combo, and both must
// switch together. The parent is refitted because the panel's height changes.
void CheckBoxMatrixViewer2::showRealCylinderOrder(bool show)
{
    m_matrix->showRealCylinderOrder(show);
    GetSizer()->Show(m_cylOrderBox, show, true);
    GetSizer()->Layout();
    if (wxWindow* parent = GetParent())
    {
        parent->Fit();
        parent->Refresh(false);
    }
}

// The value is loaded before the comparison, so m_cylOrder is current even while the controls stay
// hidden. They are shown only when both counts are equal.
void CheckBoxMatrixViewer2::updateRealCylinderOrder(unsigned char ignchmax, unsigned char alternateCyl,
                                                    unsigned char value)
{
    m_cylOrder.load(value, ignchmax);
    if (ignchmax != alternateCyl)
    {
        showRealCylinderOrder(false);
        return;
    }
    showRealCylinderOrder(true);
    const wxArrayString entries = m_cylOrder.entries();
    // Set replaces the entries and drops the selection, so it is chosen again below. A selection
    // outside the list is skipped and leaves none chosen.
    m_cylOrderCombo->Set(entries);
    const int selection = m_cylOrder.selection();
    if (selection >= 0 && selection < static_cast<int>(entries.size()))
        m_cylOrderCombo->SetSelection(selection);
    refreshCylOrderText();
}

// An invalid order, no selection (-1) and the first entry all count as position 0 with an empty
// order text. From position 1 on, the chosen text and the rotation determine the labels.
void CheckBoxMatrixViewer2::refreshCylOrderText()
{
    const int position = m_cylOrder.isInvalid() ? 0 : m_cylOrderCombo->GetSelection();
    const wxString order = position > 0 ? m_cylOrderCombo->GetString(position) : wxString();
    const std::vector<wxString> labels =
        RealCylinderOrder::injectorLabels(position > 0 ? position : 0, order, m_cylOrder.rotation());
    for (unsigned k = 0; k < 8; ++k)
        m_matrix->setRealCylinderOrder(k, labels[k]);
}

// Writes the whole column, so ticking row 2 clears the other seven boxes and an output is left
// with one group. No events result.
void CheckBoxMatrixViewer2::setOnlyOneCheckBoxPerCol(unsigned row, unsigned col)
{
    for (unsigned r = 0; r < m_matrix->getRowCount(); ++r)
        m_matrix->setCheckBox(r, col, r == row);
}

void CheckBoxMatrixViewer2::setEconosealPanel(unsigned row, unsigned col, bool on)
{
    if (row > 7 || col > 7)
        return;
    // The row is turned into its group first: with four injectors, row 1 takes group 3's colour.
    const wxColour colour = on ? wxColour(GROUP_COLOURS[m_injGroupIdx[row]]) : wxColour("#FFFFFF");
    m_econosealPanel->SetPinColor(CheckBoxMatrix2::OUTPUT_PINS[col], colour, true);
}

// Rebuilds all eight masks, because one click can also have cleared a box in another row. Boxes 0
// and 3 give 1 + 8 = 9.
void CheckBoxMatrixViewer2::updateInjGroupValuesFromGui()
{
    for (unsigned g = 0; g < 8; ++g)
    {
        int mask = 0;
        for (unsigned c = 0; c < 8; ++c)
            if (m_matrix->getCheckBox(static_cast<unsigned>(m_guiRow[g]), c))
                mask |= 1 << c;
        m_injGroupValues[g] = mask;
    }
}

// The model takes the panel's values before their write is requested. The viewers are told last,
// and even when there is no binding.
void CheckBoxMatrixViewer2::updateStaticModel()
{
    if (m_binding)
    {
        m_binding->updateModel();
        m_binding->requestWrite();
    }
    if (m_dataMgr)
        m_dataMgr->updateRegisteredViewers();
}

// Event rows are screen rows, so anything kept or sent by group goes through m_injGroupIdx first.
// Cell and channel changes are stored at once; a test button only reaches the guard.
void CheckBoxMatrixViewer2::OnCheckBoxMatrix(CheckBoxMatrixEvent& event)
{
    switch (event.GetKind())
    {
    case CheckBoxMatrixEvent::KIND_CELL:
        // The other rows are cleared before the masks are rebuilt, or the output would be stored
        // for two groups.
        if (event.IsState())
            setOnlyOneCheckBoxPerCol(event.GetRow(), event.GetCol());
        setEconosealPanel(event.GetRow(), event.GetCol(), event.IsState());
        updateInjGroupValuesFromGui();
        updateStaticModel();
        break;
    case CheckBoxMatrixEvent::KIND_ROW: {
        if (event.GetRow() > 7)
            break;
        // Test commands name groups: with four injectors the button in row 1 tests group 3.
        const int group = m_injGroupIdx[event.GetRow()];
        wxToggleButton* button = m_matrix->testButton(event.GetRow());
        if (event.IsState())
        {
            const OutputTestGuard::Refusal refusal =
                m_guard.switchOn(group, OutputTestGuard::injectorGroupCommand(group, true),
                                 OutputTestGuard::injectorGroupCommand(group, false));
            if (refusal != OutputTestGuard::Refusal::None)
            {
                // SetValue raises no toggle event, so undoing a refused press does not come back
                // here as a switch-off. The label has to be reset separately.
                button->SetValue(false);
                button->SetLabel(kInjTestOff);
                OutputPanelPrompt::ask(this, OutputTestGuard::describe(refusal), "Testing mode",
                                       wxOK | wxICON_INFORMATION);
            }
        }
        else
            m_guard.switchOff(group);
        break;
    }
    case CheckBoxMatrixEvent::KIND_WBO2:
        if (event.GetRow() > 7)
            break;
        // Reduces the choice to 0 or 1 before it is stored for the group.
        m_wbo2Channels[m_injGroupIdx[event.GetRow()]] = event.GetValue() != 0 ? 1 : 0;
        updateStaticModel();
        break;
    default:
        break;
    }
}

// The selection has already changed when this runs, so a refused start puts OFF back. After a
// declined question no further message is shown.
void CheckBoxMatrixViewer2::OnTestModeCombo(wxCommandEvent&)
{
    if (m_testModeCombo->GetValue() == kInjTestOn)
    {
        // With testing already on, choosing ON again only shows the buttons.
        if (!m_guard.isTesting())
        {
            const OutputTestGuard::Refusal refusal = m_guard.start();
            if (refusal != OutputTestGuard::Refusal::None)
            {
                m_testModeCombo->SetValue(kInjTestOff);
                if (refusal != OutputTestGuard::Refusal::NotConfirmed)
                    OutputPanelPrompt::ask(this, OutputTestGuard::describe(refusal), "Testing mode",
                                           wxOK | wxICON_INFORMATION);
                return;
            }
        }
        m_matrix->showTestButtons(true);
    }
    else
        leaveTesting();
    if (wxWindow* parent = GetParent())
    {
        parent->Fit();
        parent->Refresh(false);
    }
}

// The guard switches the outputs off; resetting the buttons changes just their look, since
// SetValue raises no event. The combo is set here too because a lost link also ends up in this
// method.
void CheckBoxMatrixViewer2::leaveTesting()
{
    // Every group under test goes off with the mode; hidden buttons must not stay pressed.
    m_guard.stop();
    m_testModeCombo->SetValue(kInjTestOff);
    for (unsigned r = 0; r < 8; ++r)
    {
        m_matrix->testButton(r)->SetValue(false);
        m_matrix->testButton(r)->SetLabel(kInjTestOff);
    }
    m_matrix->showTestButtons(false);
}

void CheckBoxMatrixViewer2::onLinkLost()
{
    // Told before leaveTesting, so the guard knows of the lost link when stop() runs.
    m_guard.linkLost();
    leaveTesting();
}

// Stores the choice but does not rewrite the labels itself; that happens in refreshCylOrderText
// when updateRealCylinderOrder is called.
void CheckBoxMatrixViewer2::OnRealCylinderOrderCombo(wxCommandEvent&)
{
    m_cylOrder.choose(m_cylOrderCombo->GetSelection());
    updateStaticModel();
}

// Serves both rotate buttons and tells them apart by id. Any other id returns before anything is
// stored.
void CheckBoxMatrixViewer2::OnCylRotButton(wxCommandEvent& event)
{
    if (event.GetId() == ID_ROTATE_LEFT)
        m_cylOrder.turnLeft();
    else if (event.GetId() == ID_ROTATE_RIGHT)
        m_cylOrder.turnRight();
    else
        return;
    updateStaticModel();
}
