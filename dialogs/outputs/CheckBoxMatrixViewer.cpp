/*
 * Carries edits both ways between a tick-box matrix of injector groups by outputs and a
 * configuration array holding one bit mask per group. Loading runs from the data manager through
 * STViewerCBMatrix::update into setValue; a click runs back through the notify overloads into
 * updateStaticModel, which stores the masks and requests their write. The matrix is the working
 * copy of the ticks, and the binding reads it back when storing. Output tests take a separate
 * path, from the mode combo or the matrix's command text to m_guard. A dropped file enters through
 * importTable, which writes straight to the edited data.
 */
#include "dialogs/outputs/CheckBoxMatrixViewer.h"

#include "common/Logger.h"
#include "common/QuorContext.h"
#include "common/QuorMatrix.h"
#include "data/QuorCommand.h"
#include "data/symbols/SymbolMgr.h"
#include "dialogs/outputs/EconosealPanel.h"
#include "dialogs/outputs/OutputPanelPrompt.h"
#include "dialogs/outputs/PanelDrop.h"
#include "firmware/config/FirmwareConfigLoader.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/MTConfigData.h"

#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

// Allocated while static objects are initialised, so it has no compile-time value. The event table
// below and the combo made in buildGUI must both use it, or OnComboBox is not reached.
const int idCheckBoxMatrixTest = wxNewId();

// clang-format off
wxBEGIN_EVENT_TABLE(CheckBoxMatrixViewer, wxPanel)
    EVT_COMBOBOX(idCheckBoxMatrixTest, CheckBoxMatrixViewer::OnComboBox)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

// The combo's text is itself the mode switch: buildGUI offers these strings and the handlers
// compare GetValue() with them, so both uses must share the constants.
const wxString kCbmvTestOn = "ON";
const wxString kCbmvTestOff = "OFF";

// Cuts the fraction towards zero, then keeps the low eight bits: 3.9 gives 3, 260 gives 4 and -1
// gives 255. The value must fit an int before the mask is applied.
int cbmvByte(double v)
{
    return static_cast<int>(std::trunc(v)) & 0xFF;
}

} // namespace

// `desc` is read in the initialiser list already, so it must not be null. The guard keeps a
// callback that uses this panel as the parent of its question.
CheckBoxMatrixViewer::CheckBoxMatrixViewer(CheckBoxMatrixDesc* desc, STDataMgrBase* dataMgr,
                                           CommandRequestBase* request, SymbolMgr* symbols, wxWindow* parent,
                                           OutputTestGuard::EngineState engine)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      StaticViewersController(parent, desc->m_panelTitle), m_desc(desc), m_request(request),
      m_symbolMgr(symbols), m_guard(request, std::move(engine), [this](const wxString& question) {
          // Closing the question or answering anything but Yes counts as a refusal.
          return OutputPanelPrompt::ask(this, question, "Testing mode", wxYES_NO | wxICON_QUESTION) == wxYES;
      })
{
    // The data manager has to be in place before buildGUI, which ends by adding the binding and
    // loading its values.
    setController(dataMgr);
    buildGUI();
}

// The body runs while the child windows and m_guard still exist; wx destroys the matrix later, in
// the base class destructor. Tests are therefore ended here, before the observer entry and the
// binding go.
CheckBoxMatrixViewer::~CheckBoxMatrixViewer()
{
    if (m_testModeCombo->GetValue() == kCbmvTestOn || m_guard.isTesting())
        m_matrix->SwitchOffAllsignals();
    // Whatever is still on goes off, even when its button no longer shows it.
    m_guard.stop();
    // The matrix outlives this body, so its pointer to the panel is taken out. The index is
    // checked because RemoveAt needs a valid position.
    const int at = m_matrix->m_observers.Index(this);
    if (at != wxNOT_FOUND)
        m_matrix->m_observers.RemoveAt(at);
    if (m_binding)
    {
        // Both lists hold a plain pointer to the binding, which the unique_ptr frees after this
        // body; leaving either entry would leave it dangling.
        removeViewer(m_binding.get());
        if (m_dataMgr)
            m_dataMgr->UnRegisterViewer(m_binding.get());
    }
}

// The lists are parallel: entry i of the column names, bit values and pins describes output i, and
// entry i of the row labels and colours describes group i. A mask of 5 (bits 0 and 2) thus means
// outputs 0 and 2, on pins 7 and 8.
std::unique_ptr<CheckBoxMatrixDesc> CheckBoxMatrixViewer::getTestDesc()
{
    auto desc = std::make_unique<CheckBoxMatrixDesc>();
    desc->m_symbolName = "h0";
    const char* colours[] = {"#FF0000", "#00FF00", "#008080", "#800000",
                             "#008000", "#000080", "#808080", "#808000"};
    // Same order as CheckBoxMatrix2::OUTPUT_PINS, so both panels show a given bit on the same pin.
    const int pins[] = {7, 19, 8, 20, 9, 18, 6, 17};
    for (int i = 0; i < 8; ++i)
    {
        desc->m_rowLabels.Add(wxString::Format("InjGroup %d", i));
        desc->m_columnNames.Add(wxString::Format("%d", i));
        desc->m_bitValues.Add(1 << i);
        desc->m_pinNumbers.Add(pins[i]);
        desc->m_rowColours.Add(colours[i]);
    }
    desc->m_caption = "Injector group table (red arrow shows order of firing)";
    desc->m_panelTitle = "Injector outputs";
    desc->m_dialogName = "injOutVisual";
    return desc;
}

// The matrix and the pin drawing must exist before updateData at the end, because loading writes
// into both.
void CheckBoxMatrixViewer::buildGUI()
{
    auto* main = new wxBoxSizer(wxVERTICAL);
    SetSizer(main);
    auto* warning = new wxStaticText(this, wxID_ANY, "Must not be changed with running engine");
    CheckBoxMatrix::setBold(warning);
    warning->SetForegroundColour(wxColour(255, 0, 0));

    auto* testBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "Testing mode");
    testBox->Add(new wxStaticText(testBox->GetStaticBox(), wxID_ANY, "Switch testing mode"), 0, wxALL, 5);
    const wxString modes[] = {kCbmvTestOff, kCbmvTestOn};
    m_testModeCombo =
        new wxComboBox(testBox->GetStaticBox(), idCheckBoxMatrixTest, kCbmvTestOff, wxDefaultPosition,
                       wxDefaultSize, 2, modes, wxCB_READONLY | wxCB_DROPDOWN);
    testBox->Add(m_testModeCombo, 0, wxALL, 5);

    m_matrix = new CheckBoxMatrix(m_desc, this, wxID_ANY);
    // From here on the matrix reports clicks and test commands to the notify overloads.
    m_matrix->m_observers.Add(this);
    auto* matrixBox = new wxStaticBoxSizer(wxVERTICAL, this, m_desc->m_caption);
    matrixBox->Add(m_matrix, 1, wxEXPAND | wxALL, 5);

    auto* pinBox = new wxStaticBoxSizer(wxVERTICAL, this, "Econoseal 36 pinout");
    m_econosealPanel = new EconosealPanel(this, 36, 3);
    pinBox->Add(m_econosealPanel, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    main->Add(warning, 0, wxALL, 5);
    main->Add(testBox, 0, wxALL, 5);
    main->Add(matrixBox, 1, wxEXPAND | wxALL, 5);
    main->Add(pinBox, 0, wxALL, 5);
    main->Fit(this);
    SetInitialSize(GetSize());

    // Without the symbol the panel still opens, but m_binding stays null and updateStaticModel
    // returns at once, so ticks are shown and not stored.
    Symbol* symbol = m_symbolMgr ? m_symbolMgr->getSymbol(m_desc->m_symbolName) : nullptr;
    if (!symbol)
        return;
    // The binding copies the symbol but keeps a pointer to the manager's table, so the symbol
    // manager must outlive it.
    m_binding = std::make_unique<STViewerCBMatrix>(*symbol, this, &m_symbolMgr->m_allSymbols);
    addViewer(m_binding.get());
    updateData(true);
}

// Splits the mask into boxes by testing it against each column's bit value. With getTestDesc's
// lists, row 2 and bits 5 tick columns 0 and 2 and paint pins 7 and 8 in #008080. Rows beyond the
// colours or the matrix are ignored.
void CheckBoxMatrixViewer::setValue(unsigned int row, int bits)
{
    if (row >= m_desc->m_rowColours.size() || static_cast<int>(row) >= m_matrix->size())
        return;
    const wxColour colour(m_desc->m_rowColours[row]);
    const int columns = std::min(static_cast<int>(m_desc->m_bitValues.size()), m_matrix->size());
    for (int c = 0; c < columns; ++c)
    {
        const bool ticked = static_cast<int32_t>(bits & m_desc->m_bitValues[c]) > 0;
        m_matrix->setValue(static_cast<int>(row), c, ticked);
        // An unticked column leaves its pin alone, since another row may have painted it. That is
        // why a full load calls clearOutputPins first.
        if (ticked)
            m_econosealPanel->SetPinColor(static_cast<unsigned>(m_desc->m_pinNumbers[c]), colour, true);
    }
}

// Walks the matrix's columns and indexes m_pinNumbers with them, so the description needs at least
// as many pins as the matrix has columns. The drawing is refreshed once, after the loop.
void CheckBoxMatrixViewer::clearOutputPins()
{
    for (int c = 0; c < m_matrix->size(); ++c)
        m_econosealPanel->SetPinColor(static_cast<unsigned>(m_desc->m_pinNumbers[c]), wxColour("#FFFFFF"),
                                      false);
    m_econosealPanel->Refresh(false);
}

void CheckBoxMatrixViewer::setOutputName(int output, const wxString& name, bool conflicted,
                                         const wxString& other)
{
    m_matrix->setOutput(output, name, conflicted, other);
}

// First half of a click report: the state is kept for notify(row, column), which carries no state
// of its own and so must come second.
void CheckBoxMatrixViewer::notify(int state)
{
    m_lastCheckState = state != 0;
}

// Second half of a click report. Ticking row 3, column 1 clears column 1 in the other rows and
// paints pin 19 in row 3's colour; unticking paints the pin white. Storing comes last so that the
// masks are read after the other rows were cleared.
void CheckBoxMatrixViewer::notify(int row, int column)
{
    // Checked before the column is used as an index into the pin list.
    if (row < 0 || row >= m_matrix->size() || column < 0 || column >= m_matrix->size())
        return;
    const unsigned pin = static_cast<unsigned>(m_desc->m_pinNumbers[column]);
    if (m_lastCheckState)
    {
        // An output belongs to one group only.
        for (int other = 0; other < m_matrix->size(); ++other)
            if (other != row)
                m_matrix->setValue(other, column, false);
        m_econosealPanel->SetPinColor(pin, wxColour(m_desc->m_rowColours[row]), true);
    }
    else
        m_econosealPanel->SetPinColor(pin, wxColour("#FFFFFF"), true);
    updateStaticModel();
}

// The matrix sends only command text, so the group is found by building each group's on and off
// commands and comparing. Text that matches neither for any row is logged and dropped.
void CheckBoxMatrixViewer::notify(const wxString& command)
{
    for (int group = 0; group < m_matrix->size(); ++group)
    {
        if (command == OutputTestGuard::injectorGroupCommand(group, true))
        {
            // The guard receives the off command together with the on command, so it can end the
            // test later without the button.
            const OutputTestGuard::Refusal refusal =
                m_guard.switchOn(group, command, OutputTestGuard::injectorGroupCommand(group, false));
            if (refusal != OutputTestGuard::Refusal::None)
            {
                // The button is released before the message appears, so it does not look pressed
                // for a test that did not start.
                m_matrix->releaseTestButton(group);
                tellUser(OutputTestGuard::describe(refusal), "Testing mode", wxOK | wxICON_INFORMATION);
            }
            return;
        }
        if (command == OutputTestGuard::injectorGroupCommand(group, false))
        {
            // Switching off is never refused: it goes out even when the guard did not see it switched on.
            if (!m_guard.switchOff(group) && m_request)
                m_request->request(std::make_unique<StringCommand>(command, 0, false));
            return;
        }
    }
    Logger::log(LOG_WARNING, "CheckBoxMatrixViewer: unknown test command \"" + command + "\" not sent");
}

// The reported values are not used; the binding reads the matrix itself.
void CheckBoxMatrixViewer::notify(wxVariantHash&)
{
    updateStaticModel();
}

// The order matters: updateModel copies the panel into the data, requestWrite then asks for those
// elements to be written, and the registered viewers are told last, when the new values are in
// place.
void CheckBoxMatrixViewer::updateStaticModel()
{
    if (!m_binding)
        return;
    m_binding->updateModel();
    m_binding->requestWrite();
    if (m_dataMgr)
        m_dataMgr->updateRegisteredViewers();
}

void CheckBoxMatrixViewer::tellUser(const wxString& message, const wxString& caption, long style)
{
    OutputPanelPrompt::ask(this, message, caption, style);
}

// The combo already shows the new choice when this runs, so a refused start has to set it back to
// OFF.
void CheckBoxMatrixViewer::OnComboBox(wxCommandEvent&)
{
    if (m_testModeCombo->GetValue() == kCbmvTestOn)
    {
        // Choosing ON again during a test session does not ask the question a second time.
        if (!m_guard.isTesting())
        {
            const OutputTestGuard::Refusal refusal = m_guard.start();
            if (refusal != OutputTestGuard::Refusal::None)
            {
                m_testModeCombo->SetValue(kCbmvTestOff);
                // NotConfirmed means the user has just declined the question, so a further message
                // would tell nothing new.
                if (refusal != OutputTestGuard::Refusal::NotConfirmed)
                    tellUser(OutputTestGuard::describe(refusal), "Testing mode", wxOK | wxICON_INFORMATION);
                return;
            }
        }
        m_matrix->showTestButtons(true);
    }
    else
        leaveTesting();
    Layout();
}

// Shared by the combo and the loss of the link, so it sets the combo itself. SetValue raises no
// selection event and does not lead back into OnComboBox.
void CheckBoxMatrixViewer::leaveTesting()
{
    // Hiding the buttons switches off every group still under test.
    m_matrix->showTestButtons(false);
    m_guard.stop();
    m_testModeCombo->SetValue(kCbmvTestOff);
}

// The guard learns of the lost link before anything else, so it already knows when leaveTesting
// calls stop().
void CheckBoxMatrixViewer::onLinkLost()
{
    m_guard.linkLost();
    for (int r = 0; r < m_matrix->size(); ++r)
        m_matrix->releaseTestButton(r);
    leaveTesting();
}

// The result says whether the drop was accepted, not whether the import worked: importFromFile
// discards importTable's result.
bool CheckBoxMatrixViewer::dropFiles(const wxArrayString& names)
{
    return PanelDrop::take(names, [this](const wxString& path) { importFromFile(path); });
}

// Every refusal comes before the first setModelData, so a rejected file leaves the data as it was.
// A missing symbol or data manager returns false without a message.
bool CheckBoxMatrixViewer::importTable(const wxString& path)
{
    Symbol* symbol = m_symbolMgr ? m_symbolMgr->getSymbol(m_desc->m_symbolName) : nullptr;
    if (!symbol || !m_dataMgr)
        return false;
    // Declared before the loader, which is given its address; locals are destroyed in reverse
    // order, so the loader goes first.
    MTConfigData description;
    FirmwareConfigLoader loader;
    if (auto* device = QuorContextHelper::getObjectAs<FirmwareInfo>("FirmwareInfo"))
        loader.setDestinationFwInfo(device);
    loader.setMTConfigData(&description);
    wxArrayString files;
    files.Add(path);
    // Takes its text by value because Trim edits it, and returns false so that a caller can report
    // and leave in one statement.
    auto refuse = [&](wxString why) {
        why.Trim();
        Logger::log(LOG_WARNING, m_desc->m_panelTitle + ": import of " + path + " refused: " + why);
        tellUser("The file " + path + " could not be imported.\n" + why, "Import", wxOK | wxICON_ERROR);
        return false;
    };
    // Half a file would put outputs in the wrong groups: a file that cannot be read, or one of a line the
    // judge refuses (a row given twice, a page line over the row), changes nothing.
    loader.parse(files);
    if (const wxString reasons = loader.judge(); !reasons.empty())
        return refuse(reasons);
    // A line the import would take nothing of (a table the firmware has not) is named with its line: the
    // file is not the one the user meant to drop.
    loader.tellTablesNotTaken();
    if (!loader.getLeftOut().empty())
        return refuse(path + ": " + wxJoin(loader.getLeftOut(), '\n', 0));
    // The unique_ptr takes over the returned table and frees it on every way out.
    std::unique_ptr<QuorMatrix<double>> table(loader.getUserTable(symbol->getName()));
    if (!table)
        return refuse("It holds no table " + symbol->getName() + " that fits this firmware.");
    // Limits the copy to the shorter side. For a 1 by 8 symbol, a file table of 6 columns leaves
    // elements 6 and 7 unchanged, and one of 10 columns loses its last two. A negative shape
    // product counts as 0.
    const unsigned elements = static_cast<unsigned>(std::max(0, symbol->m_shape[0] * symbol->m_shape[1]));
    const unsigned columns = std::min(table->getColCount(), elements);
    // Unlike updateStaticModel, no write is requested here. A table without rows stores zeros.
    for (unsigned c = 0; c < columns; ++c)
        m_dataMgr->setModelData(*symbol, 0, c, table->getRowCount() > 0 ? table->get(0, c) : 0.0);
    m_dataMgr->updateRegisteredViewers();
    return true;
}

// The name pairs are collected once, here, and reused by each updateOutputsUsage.
STViewerCBMatrix::STViewerCBMatrix(const Symbol& symbol, CheckBoxMatrixViewer* panel, SymbolTable* table)
    : m_panel(panel), m_symbol(symbol), m_symbolTable(table)
{
    for (const auto& record : OutputChannelSQL::getSymbols(true))
        m_outputSymbols.emplace_back(record->m_name, record->m_fullname);
}

// Returns null for a missing table as well as for an unknown name, so callers must test the
// result.
Symbol* STViewerCBMatrix::find(const wxString& name) const
{
    if (!m_symbolTable)
        return nullptr;
    auto found = m_symbolTable->find(name);
    return found == m_symbolTable->end() ? nullptr : found->second;
}

// On false `out` is left untouched; on true it holds element (0, 0).
bool STViewerCBMatrix::value(const wxString& name, double& out) const
{
    Symbol* symbol = find(name);
    if (!symbol || !m_dataMgr)
        return false;
    out = m_dataMgr->getDataFromViewerModel(*symbol, 0, 0);
    return true;
}

// A zero or negative product gives 0, so the loops over the elements do not run.
unsigned STViewerCBMatrix::elementCount() const
{
    const int count = m_symbol.m_shape[0] * m_symbol.m_shape[1];
    return count > 0 ? static_cast<unsigned>(count) : 0u;
}

// updateModel and requestWrite both ask here, so the order is either stored and written or left
// out of both.
Symbol* STViewerCBMatrix::orderToStore() const
{
    return m_orderLoaded ? find("real_cylinder_order") : nullptr;
}

void STViewerCBMatrix::onLinkLost()
{
    m_panel->onLinkLost();
}

// Needs no event suppression of its own; it writes the data into the panel in a fixed order,
// clearing the pins before the rows paint theirs. Element (0, i) is the mask of row i.
void STViewerCBMatrix::update()
{
    if (!m_dataMgr)
        return;
    updateRealCylinderOrder();
    // The table's current entry is preferred and the copy made at construction is the fallback.
    // The number of elements still comes from the copy.
    const Symbol& symbol = find(m_symbol.getName()) ? *find(m_symbol.getName()) : m_symbol;
    // A pin that no group uses any more must not keep its old group's colour.
    m_panel->clearOutputPins();
    for (unsigned i = 0; i < elementCount(); ++i)
        m_panel->setValue(i, static_cast<int>(std::trunc(m_dataMgr->getDataFromViewerModel(symbol, 0, i))));
    double alternateCyl = 0;
    // Without this value the injector number and the function texts stay as they were.
    if (!value("alternateCyl", alternateCyl))
        return;
    m_panel->matrix()->setInjectorNum(
        static_cast<unsigned char>(static_cast<int>(std::trunc(alternateCyl)) & 0xFF));
    updateOutputsUsage();
}

// Shows the order row only while both values agree as bytes: 4 and 4 show it, 4 and 8 hide it. If
// either value cannot be read, the row and m_orderLoaded keep their state.
void STViewerCBMatrix::updateRealCylinderOrder()
{
    double ignchmax = 0, alternateCyl = 0;
    if (!value("ignchmax", ignchmax) || !value("alternateCyl", alternateCyl))
        return;
    CheckBoxMatrix* matrix = m_panel->matrix();
    const int max = cbmvByte(ignchmax);
    if (max != cbmvByte(alternateCyl))
    {
        // Hidden, the row keeps its last content; what it would store is no longer what the ECU holds.
        m_orderLoaded = false;
        matrix->showRealCylinderOrder(false);
        return;
    }
    matrix->showRealCylinderOrder(true);
    if (wxWindow* parent = m_panel->GetParent())
        parent->Layout();
    double order = 0;
    if (value("real_cylinder_order", order))
    {
        matrix->update(static_cast<unsigned char>(max), static_cast<unsigned char>(cbmvByte(order)));
        m_orderLoaded = true;
    }
    else
    {
        matrix->realCylinderOrderNotSupported();
        m_orderLoaded = false;
    }
}

// Entry i of the result is the text for row i; the lambda lets the naming code read values through
// this binding.
void STViewerCBMatrix::updateOutputsUsage()
{
    const std::vector<InjectorGroupName> names =
        injectorGroupNames([this](const wxString& name, double& v) { return value(name, v); },
                           m_outputSymbols, [](const wxString& line) { Logger::log(LOG_MESSAGE, line); });
    for (size_t i = 0; i < names.size(); ++i)
        m_panel->setOutputName(static_cast<int>(i), names[i].name, names[i].conflicted,
                               names[i].conflictWith);
}

// Reads the masks back from the boxes, the reverse of update().
void STViewerCBMatrix::updateModel()
{
    if (!m_dataMgr)
        return;
    const Symbol& symbol = find(m_symbol.getName()) ? *find(m_symbol.getName()) : m_symbol;
    for (unsigned i = 0; i < elementCount(); ++i)
        m_dataMgr->setModelData(symbol, 0, i, m_panel->getValue(static_cast<int>(i)));
    if (Symbol* order = orderToStore())
        m_dataMgr->setModelData(*order, 0, 0, m_panel->getRealCylinderOrder());
}

// Requests all elements, not just the clicked row: moving output 2 from group 0 to group 3 changes
// both masks. updateModel must run first.
void STViewerCBMatrix::requestWrite()
{
    if (!m_dataMgr)
        return;
    const Symbol& symbol = find(m_symbol.getName()) ? *find(m_symbol.getName()) : m_symbol;
    for (unsigned i = 0; i < elementCount(); ++i)
        m_dataMgr->requestWrite(symbol, 0, i);
    if (Symbol* order = orderToStore())
        m_dataMgr->requestWrite(*order, 0, 0);
}
