/*
 * Links the lamps and "ON" buttons of the mode pages to the device's realtime data and to the
 * command sink. SequencerPanel registers with the data manager, parses one file per mode and makes
 * a SequencerModePanel from each. Incoming values reach SequencerPanel::refresh(), which passes
 * the same step number to all pages. In the other direction, a page's button sends its mode and
 * step to the sink. The manager and the sink may each be null: the window then opens without live
 * steps or without sending.
 */
#include "modbus/ui/SequencerDialog.h"

#include "audio/SequencerParser.h"
#include "common/Logger.h"
#include "config/DeviceSettings.h"
#include "data/QuorCommand.h"
#include "modbus/ui/SimpleLED.h"

#include <wx/button.h>
#include <wx/gbsizer.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {
// One constant serves registering, unregistering and looking up the value, so the three cannot
// drift apart.
const char* const kStepSymbol = "seq_processIdx";
} // namespace

SequencerModePanel::SequencerModePanel(wxWindow* parent, const SequencerConfig& config,
                                       CommandRequestBase* sink)
    : wxPanel(parent, wxID_ANY), m_config(config), m_sink(sink)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* counter = new wxBoxSizer(wxHORIZONTAL);
    counter->Add(new wxStaticText(this, wxID_ANY, "Cycles: "), 0, wxEXPAND | wxALL, 5);
    m_cycles = new wxStaticText(this, wxID_ANY, "0");
    counter->Add(m_cycles, 0, wxEXPAND | wxALL, 5);
    column->Add(counter, 0, wxEXPAND | wxALL, 5);

    auto* grid = new wxGridBagSizer(5, 5);
    for (size_t i = 0; i < m_config.m_elements.size(); ++i)
    {
        const int row = static_cast<int>(i);
        auto* lamp = new SimpleLED(this);
        auto* name = new wxStaticText(this, wxID_ANY, m_config.m_elements[i].m_name);
        const int id = wxWindow::NewControlId();
        auto* on = new wxButton(this, id, "ON");
        grid->Add(lamp, wxGBPosition(row, 0));
        grid->Add(name, wxGBPosition(row, 1));
        grid->Add(on, wxGBPosition(row, 2));
        m_lamps.push_back(lamp);
        m_names.push_back(name);
        // A click brings only the button's id; this map leads back from it to the row.
        m_stepOfButton[id] = row;
        Bind(wxEVT_BUTTON, &SequencerModePanel::onOnButton, this, id);
    }
    column->Add(grid, 1, wxEXPAND | wxALL, 5);
    SetSizer(column);
}

int SequencerModePanel::buttonId(size_t step) const
{
    for (const auto& entry : m_stepOfButton)
        if (entry.second == static_cast<int>(step))
            return entry.first;
    return wxID_NONE;
}

void SequencerModePanel::onOnButton(wxCommandEvent& event)
{
    auto found = m_stepOfButton.find(event.GetId());
    if (found == m_stepOfButton.end())
        return;
    const int step = found->second;
    // Lit at once, without waiting for the device. m_lastLit is not changed, since it follows the
    // realtime step only.
    m_lamps[static_cast<size_t>(step)]->on();
    if (!m_sink)
        return;
    // Two one-byte writes: the mode at m_offset, then the step in the byte after it. On the
    // "CLOSE" page, mode 2, the row with index 3 writes 2 at offset 0 and 3 at offset 1.
    m_sink->request(std::make_unique<WritePageCommand>(m_page, m_offset,
                                                       static_cast<unsigned char>(m_config.m_modeIndex)));
    m_sink->request(
        std::make_unique<WritePageCommand>(m_page, m_offset + 1, static_cast<unsigned char>(step & 0xFF)));
}

void SequencerModePanel::updateSequenceIdx(int index)
{
    // As an unsigned number -1 becomes huge, so one comparison rejects both ends. The lamp lit
    // last then stays on: index 7 changes nothing on a page of five steps.
    if (static_cast<unsigned>(index) >= m_lamps.size())
        return;
    if (index == m_lastLit)
        return;
    if (m_lastLit >= 0)
        m_lamps[static_cast<size_t>(m_lastLit)]->off();
    m_lamps[static_cast<size_t>(index)]->on();
    m_lastLit = index;
}

SequencerPanel::SequencerPanel(wxWindow* parent, RTDataMgrBase* manager, CommandRequestBase* sink,
                               const wxString& modeFolder)
    : wxPanel(parent, wxID_ANY), m_sink(sink)
{
    m_mgr = manager;
    if (m_mgr)
    {
        m_mgr->requireChanged();
        m_mgr->RegisterViewer(this);
    }
    require();
    createModes();

    m_notebook = new wxNotebook(this, NotebookId);
    for (size_t mode = 0; mode < m_modeNames.size(); ++mode)
    {
        SequencerConfig config;
        SequencerParser parser(&config);
        parser.parse(modeFolder + m_modeFiles[mode]);
        // Set after parsing, so that the parser cannot overwrite it, and before the page is made,
        // because the page keeps its own copy.
        config.m_modeIndex = static_cast<int>(mode);
        auto* page = new SequencerModePanel(m_notebook, config, m_sink);
        m_notebook->AddPage(page, m_modeNames[mode], false);
        m_modes.push_back(page);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_notebook, 1, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
}

SequencerPanel::~SequencerPanel()
{
    // Undoes the constructor's registrations, so a manager given to this panel must still exist
    // here.
    unregisterSymbols();
    if (m_mgr)
        m_mgr->UnRegisterViewer(this);
}

void SequencerPanel::createModes()
{
    // The position ties a name to its file and is also the mode number sent to the device:
    // "NORMAL" is 0 and "PID" is 4. Both lists must change together.
    m_modeNames = {"NORMAL", "OPEN", "CLOSE", "SENSORS", "PID"};
    m_modeFiles = {"setseq.txt", "seq-open.txt", "seq-clos.txt", "seq-sens.txt", "seq-pid.txt"};
}

void SequencerPanel::require()
{
    if (m_mgr)
        m_mgr->registerSymbol(kStepSymbol);
}

void SequencerPanel::unregisterSymbols()
{
    if (m_mgr)
        m_mgr->unregisterSymbol(kStepSymbol);
}

void SequencerPanel::refresh(DoubleHash* values)
{
    DoubleHash::iterator found;
    if (!values || (found = values->find(kStepSymbol)) == values->end())
    {
        Logger::log(LOG_MESSAGE, "Symbol not found!(seq_processIdx)");
        return;
    }
    // Outside the steps of every page (a value out of int's range included): nothing moves.
    const double value = found->second;
    // The range is checked before the cast, because converting a double that int cannot hold is
    // undefined. The fraction is cut: 3.9 gives 3 and -0.5 gives 0. NaN fails both comparisons and
    // gives -1, which every page ignores.
    const int index = value > -1.0 && value < 1e6 ? static_cast<int>(value) : -1;
    for (SequencerModePanel* mode : m_modes)
        mode->updateSequenceIdx(index);
}

SequencerDialog::SequencerDialog(wxWindow* parent, RTDataMgrBase* manager, CommandRequestBase* sink)
    : SequencerDialog(parent, manager, sink, ModbusConfigHelper::getModbusDeviceDir())
{
}

SequencerDialog::SequencerDialog(wxWindow* parent, RTDataMgrBase* manager, CommandRequestBase* sink,
                                 const wxString& modeFolder)
    : wxFrame(parent, wxID_ANY, "SequencerDialog"), m_manager(manager), m_sink(sink)
{
    buildGUI(modeFolder);
}

void SequencerDialog::buildGUI(const wxString& modeFolder)
{
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_panel = new SequencerPanel(panel, m_manager, m_sink, modeFolder);
    sizer->Add(m_panel, 1, wxEXPAND);
    panel->SetSizer(sizer);
    SetSize(400, 800);
    Centre();
}
