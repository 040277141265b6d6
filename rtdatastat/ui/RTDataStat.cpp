/*
 * Evaluates an expression over a log into per-cell statistics, shows them on a table and writes
 * the means of selected cells into the tuned table. A run passes from startRun() to load(), which
 * registers m_model as the log's filter and starts the worker; the worker's reports are posted as
 * events, and OnNotifyEvtHandler() completes the model on the GUI thread. m_busy spans the whole
 * run, m_collecting the part in which reports count, and m_run tags reports so that those of an
 * ended worker are ignored. Clicks in the table come back through the notify() overloads with a
 * code.
 */
#include "rtdatastat/ui/RTDataStat.h"

#include "common/Logger.h"
#include "common/RPNParser.h"
#include "common/ui/ProgramIcon.h"
#include "common/ui/WindowPlace.h"
#include "config/ErrorPresenter.h"
#include "config/UserLog.h"
#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"
#include "data/symbols/SymbolMgr.h"
#include "descriptors/GaugeDescManagerSQL.h"
#include "loghistory/ExpressionSQL.h"
#include "loghistory/LogHistoryBase.h"
#include "loghistory/LogHistoryMgr.h"
#include "loghistory/LogHistoryProcessFilterThread.h"
#include "loghistory/ui/ExpressionPanel.h"
#include "parsers/EditorDescs.h"
#include "rtdatastat/AccSet.h"
#include "rtdatastat/ui/RTCellInfo.h"
#include "rtdatastat/ui/RTDataStatTable.h"
#include "widgets/GaugeProperties.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/progdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/thread.h>
#include <wx/valtext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

wxDEFINE_EVENT(RTDataStatClosedEvent, wxCommandEvent);

namespace {
const int IDEVALBUTTON = wxNewId();
const int IDEXPRBUTTON = wxNewId();
const int IDMINVALSPIN = wxNewId();
const int IDREFRTBL = wxNewId();
const int IDSELALL = wxNewId();
const int IDVARIANCESPIN = wxNewId();
const int IDEXPORTBUTTON = wxNewId();

const wxColour CardGrey(160, 160, 160);

void detach(ObserverBaseArray& observers, ObserverBase* observer)
{
    // An observer that is not in the list is left alone, so detaching twice does no harm.
    const int at = observers.Index(observer);
    if (at != wxNOT_FOUND)
        observers.RemoveAt(at);
}

/// The leading decimal number of a text, 0 without one.
double leadingNumber(const wxString& text)
{
    const std::string s = text.ToStdString();
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // A text that overflows, such as "1e999", and words strtod accepts, such as "nan", also count
    // as 0, so callers get a finite number.
    return end == s.c_str() || !std::isfinite(v) ? 0 : v;
}

wxString field(const StringHash& record, const char* key)
{
    auto it = record.find(key);
    return it == record.end() ? wxString() : it->second;
}

// The filter box shows the word "None" for no filter, while the model and the parser work with an
// empty text.
wxString filterOf(const wxString& text)
{
    return text == "None" ? wxString() : text;
}

void fillList(wxComboBox* list, const ExpressionSQL::EntryList& records, wxString& current)
{
    // Without records the list, its selection and the caller's text stay as they were. Otherwise
    // the first record becomes both the selection and the current text.
    if (!list || records.empty())
        return;
    list->Clear();
    for (const StringHash& r : records)
        list->Append(field(r, "expr"));
    list->SetSelection(0);
    current = field(records.front(), "expr");
}
} // namespace

// Returns an empty text when the table can be evaluated, otherwise the reason it cannot. The
// pointers and the symbols are tested in order, so the shapes are read from axes that exist.
wxString RTDataStat::checkTable(const QuorTableDesc* table, SymbolMgr* symbols)
{
    if (!table || !symbols)
        return "No table description";
    const Symbol* x = symbols->getSymbol(table->xSTSymbol);
    const Symbol* y = symbols->getSymbol(table->ySTSymbol);
    if (!x || !y)
        return wxString::Format("The axes %s and %s of the table are not in the ECU description",
                                table->xSTSymbol, table->ySTSymbol);
    if (!symbols->getSymbol(table->xRTSymbol) || !symbols->getSymbol(table->yRTSymbol))
        return wxString::Format("The channels %s and %s of the table are not in the ECU description",
                                table->xRTSymbol, table->yRTSymbol);
    // The length of an axis is the product of its two dimensions, so a 1 x 16 and a 16 x 1 axis
    // both count 16 cells.
    const int cols = x->m_shape[0] * x->m_shape[1], rows = y->m_shape[0] * y->m_shape[1];
    if (cols < 1 || rows < 1 || cols > 32 || rows > 32)
        return wxString::Format("The table has %d x %d cells; statistics take at most 32 x 32", rows, cols);
    return wxString();
}

RTDataStat::RTDataStat(wxWindow* parent, const wxString& title, LogHistoryBase* logHistory,
                       Observable* observable, QuorTableDesc* tableDesc, int flags)
    : m_flags(flags), m_fixEnabled(flags & FlagFix), m_logHistory(logHistory), m_observable(observable),
      m_configMgr(logHistory ? logHistory->m_stDataMgr : nullptr),
      m_symbolMgr(logHistory ? logHistory->m_symbolMgr : nullptr), m_tableDesc(tableDesc),
      m_gaugeDescMgr(GaugeDescHelper::GetGDMgr())
{
    if (m_symbolMgr && m_tableDesc)
    {
        // The symbols are looked up by name once and kept as plain pointers into the symbol
        // manager. They must not be used after the description goes, which is why
        // closeForNewDescription() clears them.
        m_xAxisSymbol = m_symbolMgr->getSymbol(m_tableDesc->xSTSymbol);
        m_yAxisSymbol = m_symbolMgr->getSymbol(m_tableDesc->ySTSymbol);
        m_xChannel = m_symbolMgr->getSymbol(m_tableDesc->xRTSymbol);
        m_yChannel = m_symbolMgr->getSymbol(m_tableDesc->yRTSymbol);
    }
    // An axis that is missing or has no cells leads to the one-cell fallback in buildAxes(); one
    // longer than 32 is cut at 32.
    if (m_xAxisSymbol)
        m_cols = std::min(32, std::max(0, m_xAxisSymbol->m_shape[0] * m_xAxisSymbol->m_shape[1]));
    if (m_yAxisSymbol)
        m_rows = std::min(32, std::max(0, m_yAxisSymbol->m_shape[0] * m_yAxisSymbol->m_shape[1]));
    m_messageBox = [this](const wxString& text, const wxString& caption, long style) {
        wxMessageBox(text, caption, style, this);
    };
    buildGUI(parent, title);
}

RTDataStat::~RTDataStat()
{
    // The worker reports to this object and bins into m_model, so it has to end before anything
    // else is taken down.
    endFilterThread();
    if (m_observable && m_observing)
        detach(m_observable->m_observers, this);
    if (m_mgr)
    {
        m_mgr->UnRegisterViewer(this);
        onUnRegisterviewer();
        unregisterSymbols();
    }
    if (m_table)
    {
        // The table is a child window and is destroyed by the base class after this body has run.
        // It must not keep a pointer to an observer that is already gone.
        detach(m_table->m_observers, this);
        m_table->unregisterViewer();
    }
    m_observing = false;
}

void RTDataStat::fitTableToScreen()
{
    // The full minimum is restored before measuring, otherwise a reduction made by an earlier call
    // would hide how much height the window really asks for.
    m_table->SetMinSize(m_tableMinSize);
    const int excess = GetSizer()->GetMinSize().y - WindowPlace::InsideHeight(this);
    if (excess <= 0)
        return;
    // A cell keeps the height of the digits it shows (a text line's height less its leading).
    const int lowest =
        (static_cast<int>(m_model.axes().rowLabels.size()) + 1) * (GetCharHeight() * 3 / 4 + 2);
    // If the content needs 900 pixels and 800 are available, a table minimum of 300 would drop to
    // 200. With 16 rows and a character height of 16 the floor is 17 * (12 + 2) = 238, so the
    // table keeps 238.
    m_table->SetMinSize(wxSize(m_tableMinSize.x, std::max(lowest, m_tableMinSize.y - excess)));
}

void RTDataStat::buildGUI(wxWindow* parent, const wxString& title)
{
    // The frame is created here and not in a base constructor call, so no child control can be
    // made before this line.
    Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT);
    setProgramIcon(this);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    SetBackgroundColour(face);
    auto* main = new wxBoxSizer(wxVERTICAL);

    auto* top = new wxPanel(this);
    auto* topGrid = new wxFlexGridSizer(2, 5, 5);
    topGrid->AddGrowableCol(1);
    wxString expression, filter;
    wxArrayString expressions, filters;
    for (const StringHash& r : ExpressionSQL::getExpressions(false, wxString()))
    {
        expressions.Add(field(r, "expr"));
        // The record with this name supplies the starting text; without one the box starts empty.
        // The filter below works the same way.
        if (field(r, "name") == "default_expression")
            expression = field(r, "expr");
    }
    for (const StringHash& r : ExpressionSQL::getFilters(false, wxString()))
    {
        filters.Add(field(r, "expr"));
        if (field(r, "name") == "default_filter")
            filter = field(r, "expr");
    }
    topGrid->Add(new wxStaticText(top, wxID_ANY, "Expression:"), 0);
    m_expressionCombo =
        new wxComboBox(top, wxID_ANY, expression, wxDefaultPosition, wxDefaultSize, expressions);
    topGrid->Add(m_expressionCombo, 1, wxEXPAND);
    topGrid->Add(new wxStaticText(top, wxID_ANY, "Filter:"), 0);
    m_filterCombo = new wxComboBox(top, wxID_ANY, filter, wxDefaultPosition, wxDefaultSize, filters);
    m_filterCombo->SetValue(filter.empty() ? wxString("None") : filter);
    topGrid->Add(m_filterCombo, 1, wxEXPAND);
    m_expressionCombo->Enable(m_flags & FlagExpression);
    m_filterCombo->Enable(m_flags & FlagFilter);
    m_model.m_expression = expression;
    m_model.m_filter = filter;
    top->SetSizerAndFit(topGrid);

    auto* params = new wxPanel(this);
    params->SetBackgroundColour(face);
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    wxTextValidator numbers(wxFILTER_NUMERIC);
    grid->Add(new wxStaticText(params, wxID_ANY, "Lambda delay (ms)"), 0);
    const wxString delays[] = {"0", "100", "200", "250", "300", "500", "600"};
    m_lambdaDelay = new wxComboBox(params, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize, 7, delays,
                                   wxCB_DROPDOWN, numbers);
    grid->Add(m_lambdaDelay, 1, wxEXPAND);
    auto* multiplierLabel = new wxStaticText(params, wxID_ANY, "Variance multiplier");
    multiplierLabel->SetToolTip("Apply 0 to disable outlier filtering");
    grid->Add(multiplierLabel, 0);
    wxTextValidator positive(wxFILTER_NUMERIC | wxFILTER_EXCLUDE_CHAR_LIST);
    // Signs are kept out of the box because the multiplier is meant to be zero or positive, with 0
    // switching the outlier filter off.
    positive.SetCharExcludes("-+");
    m_varianceMultiplierText =
        new wxTextCtrl(params, wxID_ANY, "2.0", wxDefaultPosition, wxDefaultSize, 0, positive);
    grid->Add(m_varianceMultiplierText, 1, wxEXPAND);
    grid->Add(new wxStaticText(params, wxID_ANY, "Min. # of data in cell"), 0);
    m_minCountSpin = new wxSpinCtrl(params, IDMINVALSPIN, "15", wxDefaultPosition, wxDefaultSize,
                                    wxSP_ARROW_KEYS, 1, m_maxCount, m_minCount);
    grid->Add(m_minCountSpin, 1, wxEXPAND);
    grid->Add(new wxStaticText(params, wxID_ANY, "Max. variance"), 0);
    m_maxVarianceSpin = new wxSpinCtrl(params, IDVARIANCESPIN, "5", wxDefaultPosition, wxDefaultSize,
                                       wxSP_ARROW_KEYS, 1, 127, static_cast<int>(m_maxVariance));
    grid->Add(m_maxVarianceSpin, 1, wxEXPAND);
    grid->Add(new wxStaticText(params, wxID_ANY, "Filtering info: "), 0);
    m_infoText = new wxTextCtrl(params, wxID_ANY, "", wxDefaultPosition, wxSize(120, 50),
                                wxTE_MULTILINE | wxTE_READONLY);
    grid->Add(m_infoText, 1, wxEXPAND);
    m_evalButton = new wxButton(params, IDEVALBUTTON, "(Re-)Evaluate");
    grid->Add(m_evalButton, 0, wxALL, 5);
    m_exprButton = new wxButton(params, IDEXPRBUTTON, "Edit filters && expressions...");
    m_exprButton->Enable(m_flags & FlagEditButton);
    grid->Add(m_exprButton, 0, wxALL, 5);
    if (m_flags & FlagTuneButton)
    {
        m_tuneButton = new wxButton(params, IDREFRTBL, "Tune table");
        grid->Add(m_tuneButton, 0, wxALL, 5);
    }
    if (m_flags & FlagSelectAll)
    {
        m_selectAllButton = new wxButton(params, IDSELALL, "Select/unselect all");
        grid->Add(m_selectAllButton, 0, wxALL, 5);
    }
    // The comparison relies on FlagSelectAll being the bit just above FlagTuneButton. It is then
    // true when exactly one of the two buttons was added, and the spacer fills the second column
    // of that grid row.
    if ((m_flags & FlagTuneButton) != (m_flags & FlagSelectAll) >> 1)
        grid->Add(2, 2);
    params->SetSizer(grid);
    grid->SetSizeHints(params);

    m_cellInfo = new RTCellInfo(this, wxID_ANY, wxDefaultPosition, wxSize(220, 100));
    auto* infoBox = new wxBoxSizer(wxVERTICAL);
    infoBox->Add(m_cellInfo, 0, wxALIGN_RIGHT | wxALL, 5);
    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    middle->Add(params, 1, wxEXPAND | wxALL, 5);
    middle->Add(infoBox, 1, wxALL, 5);
    main->Add(top, 0, wxEXPAND | wxALL, 5);
    main->Add(middle, 0, wxEXPAND | wxALL, 3);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    if (m_flags & FlagRatio)
    {
        m_ratioToggle = new wxToggleButton(this, wxID_ANY, "Show VEcorr/VE ratio (in %)");
        m_ratioToggle->Bind(wxEVT_TOGGLEBUTTON, &RTDataStat::OnShowVEcorrRation, this);
        buttons->Add(m_ratioToggle, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    }
    if (m_flags & FlagExport)
    {
        m_exportButton = new wxButton(this, IDEXPORTBUTTON, "Export data");
        // There is nothing to export with until setDataExporter() supplies an exporter.
        m_exportButton->Enable(false);
        buttons->Add(m_exportButton, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    }
    main->Add(buttons, 0, wxALL, 3);

    // This has to run before the table is made: it yields the labels for the table and settles
    // m_rows and m_cols.
    buildAxes();
    const RTDataStatAxes& axes = m_model.axes();
    m_table = new RTDataStatTable(this, 500, 300, axes.colLabels, axes.rowLabels, m_statSymbol, m_fixEnabled);
    m_table->setBgColor(face);
    m_table->setMinCount(m_minCount, false);
    m_table->setMaxVariance(m_maxVariance, false);
    // Clicks and menu choices in the table arrive through this registration, as codes for the
    // notify() overloads.
    m_table->m_observers.Add(this);
    if (m_configMgr)
    {
        m_configMgr->RegisterTableViewer(m_table);
        m_table->SetDataMgr(m_configMgr);
    }
    main->Add(m_table, 1, wxEXPAND);
    // fitTableToScreen() starts from this size on each call, so it is recorded before the first
    // one changes the table's minimum. The sizer must also be set by then, because that method
    // measures it.
    m_tableMinSize = m_table->GetMinSize();
    SetSizer(main);
    fitTableToScreen();
    main->Fit(this);
    main->SetSizeHints(this);
    // Shown, the controls take the sizes the toolkit gives them on the screen (spin buttons grow): the
    // table gives up what they took, and the window shrinks or grows to what it then needs.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (!event.IsShown())
            return;
        CallAfter([this] {
            fitTableToScreen();
            const wxSize need = GetSizer()->GetMinSize();
            GetSizer()->SetSizeHints(this);
            if (GetClientSize().y < need.y || GetClientSize().x < need.x)
                Fit();
        });
    });

    Bind(wxEVT_RIGHT_DOWN, &RTDataStat::OnRightClick, this);
    Bind(wxEVT_CLOSE_WINDOW, &RTDataStat::OnClose, this);
    Bind(wxEVT_BUTTON, &RTDataStat::OnEvaluate, this, IDEVALBUTTON);
    Bind(wxEVT_BUTTON, &RTDataStat::OnRefreshTables, this, IDREFRTBL);
    Bind(wxEVT_BUTTON, &RTDataStat::OnExportButton, this, IDEXPORTBUTTON);
    Bind(wxEVT_BUTTON, &RTDataStat::OnExprButton, this, IDEXPRBUTTON);
    Bind(wxEVT_BUTTON, &RTDataStat::OnSelectAll, this, IDSELALL);
    Bind(wxEVT_SPINCTRL, &RTDataStat::OnSpinCtrl, this, IDMINVALSPIN);
    Bind(wxEVT_SPINCTRL, &RTDataStat::OnSpinCtrl, this, IDVARIANCESPIN);
    // Reports from the worker are handled here on the GUI thread, where windows may be touched.
    Bind(wxEVT_GENERAL, &RTDataStat::OnNotifyEvtHandler, this);
}

// Reads the values of both axes from the configuration, as row 0 with the position as column, and
// builds the labels and the model's grid from them.
void RTDataStat::buildAxes()
{
    std::vector<double> y, x;
    for (unsigned i = 0; m_configMgr && m_yAxisSymbol && i < m_rows; ++i)
        y.push_back(m_configMgr->getDataFromViewerModel(*m_yAxisSymbol, 0, i));
    for (unsigned i = 0; m_configMgr && m_xAxisSymbol && i < m_cols; ++i)
        x.push_back(m_configMgr->getDataFromViewerModel(*m_xAxisSymbol, 0, i));
    // An axis the description lacks still gets one labelled cell, so the grid has something to show.
    if (y.empty())
        y.push_back(0);
    if (x.empty())
        x.push_back(0);
    RTDataStatAxes axes;
    axes.build(y, x);
    // The sizes are taken back from the built axes, so a padded axis counts as 1. The cell
    // arithmetic in notify() divides by m_cols and would fail on 0.
    m_rows = axes.rows();
    m_cols = axes.cols();
    m_model.setTable(axes, m_xChannel ? m_xChannel->getName() : wxString(),
                     m_yChannel ? m_yChannel->getName() : wxString());
}

void RTDataStat::setStatType(const wxString& kind)
{
    fillList(m_filterCombo, ExpressionSQL::getFilters(false, kind), m_model.m_filter);
    fillList(m_expressionCombo, ExpressionSQL::getExpressions(false, kind), m_model.m_expression);
    // The list may have put the word "None" into the model's filter, which would otherwise be
    // taken for a variable name.
    m_model.m_filter = filterOf(m_model.m_filter);
}

bool RTDataStat::checkFilterAndExpression(wxString& error) const
{
    // The texts in the boxes are checked, not the ones in the model, so what the user has just
    // typed is tested before a run takes it over.
    return RTDataStatModel::checkFilterAndExpression(m_expressionCombo->GetValue(), m_filterCombo->GetValue(),
                                                     m_symbolMgr, error);
}

void RTDataStat::setDataExporter(RTDataStatExporterBase* exporter)
{
    // The exporter now belongs to this window and replaces an earlier one; null removes it and
    // disables the button. During a run the button stays disabled, and backToIdle() enables it
    // later.
    m_exporter.reset(exporter);
    if (m_exporter)
        m_exporter->setSource(this);
    if (m_exportButton)
        m_exportButton->Enable(m_exporter != nullptr && !m_busy);
}

// Registers the two axis channels and the variables gathered by load() with the realtime manager,
// and announces the change once at the end. unregisterSymbols() walks the same names, so a name
// added to one method has to be added to the other.
void RTDataStat::require()
{
    if (!m_mgr)
        return;
    if (m_xChannel)
        m_mgr->registerSymbol(m_xChannel->getName());
    if (m_yChannel)
        m_mgr->registerSymbol(m_yChannel->getName());
    for (const wxString& name : m_requiredSymbols)
        m_mgr->registerSymbol(name);
    m_mgr->requireChanged();
}

void RTDataStat::unregisterSymbols()
{
    if (!m_mgr)
        return;
    if (m_xChannel)
        m_mgr->unregisterSymbol(m_xChannel->getName());
    if (m_yChannel)
        m_mgr->unregisterSymbol(m_yChannel->getName());
    for (const wxString& name : m_requiredSymbols)
        m_mgr->unregisterSymbol(name);
}

// Starts a run from the texts in the boxes. They are checked first, while nothing has been changed
// yet, so a bad expression leaves the statistics on display untouched.
void RTDataStat::OnEvaluate(wxCommandEvent&)
{
    if (m_busy || m_released)
        return;
    wxString error;
    if (!checkFilterAndExpression(error))
    {
        m_messageBox(error, "Error", wxOK | wxICON_ERROR);
        return;
    }
    startRun(m_expressionCombo->GetValue(), filterOf(m_filterCombo->GetValue()));
}

bool RTDataStat::evaluateSymbol(const wxString& symbol)
{
    // A run owns its containers until it ends: a second one would replace them under the worker.
    if (m_busy || m_released)
        return false;
    // The symbol name serves as the whole expression, combined with the filter now in the box.
    startRun(symbol, filterOf(m_filterCombo->GetValue()));
    m_expressionCombo->SetValue(symbol);
    return true;
}

void RTDataStat::OnSymbolSelect(wxCommandEvent& event)
{
    // The ids were handed out when OnRightClick() built the menu, and this map leads from them
    // back to the symbol names.
    auto it = m_menuSymbols.find(event.GetId());
    if (it != m_menuSymbols.end() && !evaluateSymbol(it->second))
        m_messageBox("An evaluation is running; wait for it to end.", "Information",
                     wxOK | wxICON_INFORMATION);
    event.Skip();
}

// Puts the window into its busy state, takes over the texts and hands over to load(). Each way out
// of a run has to undo this through backToIdle() or by closing the window.
void RTDataStat::startRun(const wxString& expression, const wxString& filter)
{
    SetCursor(wxCursor(wxCURSOR_WAIT));
    enableControls(false);
    m_busy = true;
    m_model.m_expression = expression;
    m_model.m_filter = filter;
    // The table holds a pointer to the statistics inside the model's result, or to m_ratioStats.
    // It has to let go before the ratio matrix is deleted below and before load() restarts the
    // model.
    m_table->setMatrix(nullptr);
    m_table->setMinCount(m_minCount, false);
    m_table->setMaxVariance(m_maxVariance, false);
    if (m_ratioStats)
    {
        m_ratioStats.reset();
        if (m_ratioToggle)
            m_ratioToggle->SetValue(false);
    }
    // The names of the previous run are released while m_requiredSymbols still lists just those.
    // load() then adds the new variables and registers the set afresh.
    unregisterSymbols();
    load();
}

void RTDataStat::load()
{
    const unsigned records = m_logHistory ? m_logHistory->getHistoryCount(1) : 0;
    // Online, the whole session: the records memory dropped are read back and evaluated first.
    auto* live = dynamic_cast<LogHistoryMgr*>(m_logHistory.get());
    // A live log may have 1000 records in memory and 5000 readable in the session; the model is
    // then prepared for 5000, while the worker's index range below covers the 1000 in memory. For
    // a stored log the two numbers are equal.
    const unsigned long total = live && records > 0 ? live->sessionRecordsReadable() : records;
    if (records == 0 || !m_model.begin(static_cast<int>(total)))
    {
        // startRun() has already disabled the controls and set m_busy, so they are restored before
        // the message appears.
        backToIdle();
        m_messageBox("The log holds no records to evaluate.", "Information", wxOK | wxICON_INFORMATION);
        return;
    }
    // The multiplier is read now but used when the run ends, in finish(). The box is disabled
    // meanwhile, so the value belongs to this run.
    m_varianceMultiplier = leadingNumber(m_varianceMultiplierText->GetValue());
    m_observing = true;
    // The delay goes to the log as whole milliseconds: "250.9" becomes 250 and a text without a
    // number 0.
    m_logHistory->setPacketDelay(static_cast<long>(leadingNumber(m_lambdaDelay->GetValue())));
    RPNParser parser;
    try
    {
        for (const wxString& name : parser.getVariables(m_model.m_expression))
            m_requiredSymbols.insert(name);
        for (const wxString& name : parser.getVariables(m_model.m_filter))
            m_requiredSymbols.insert(name);
    }
    catch (...)
    {
        // The check has passed the texts; the menu's symbol names are plain variables.
    }
    require();
    // The worker's history copy computes the names its source's manager holds.
    if (m_mgr)
        m_mgr->getRequiredSymbols();
    m_expressionCombo->SetValue(m_model.m_expression);
    // From here on the model can receive the log's records. The end of the run and
    // closeForNewDescription() take it off the list again.
    m_logHistory->registerLogFilter(&m_model);
    // The thread object of the last run is kept after it finishes and is removed here. Raising
    // m_run at the same time invalidates reports of that run still waiting in the event queue.
    endFilterThread();
    m_collecting = true;
    // The bounds are inclusive record indexes. records is at least 1 here, so the unsigned
    // subtraction cannot wrap.
    m_filterThread = std::make_unique<LogHistoryProcessFilterThread>(m_logHistory.get(), 0, records - 1);
    m_filterThread->setWithOlderRecords(live != nullptr);
    // Record indexes start at 0 but are shown from 1. If the first readable index is 500, the
    // message says the session is covered from record 501 on and that 500 records before it are
    // missing.
    if (live && live->getFirstReadableRecord() > 0)
        ErrorPresenter::get().userLog(
            UL_WARNING,
            wxString::Format("%s covers the session from record %lu on: the %lu records before it are "
                             "no longer in memory and cannot be read back (%s).",
                             GetTitle(), live->getFirstReadableRecord() + 1, live->getFirstReadableRecord(),
                             live->whyOlderUnreadable()));
    // The observer is added before start(), since reports sent before that would be lost and the
    // window could stay busy.
    m_filterThread->m_observers.Add(this);
    if (m_observable && m_observable->m_observers.Index(this) == wxNOT_FOUND)
        m_observable->m_observers.Add(this);
    m_filterThread->start();
}

void RTDataStat::endFilterThread()
{
    // The thread goes first and the counter is raised afterwards. notify() tags a report with the
    // number current at that moment, so with the order reversed a last report of the ending worker
    // would carry the new number and pass for one of the next run.
    m_filterThread.reset();
    ++m_run;
}

// Runs on the worker's thread, so it touches no window and merely queues an event with the
// percentage. Type 0 marks progress and type 1 the end of a run.
void RTDataStat::notify(int percent)
{
    GeneralEvent event(0);
    wxVariantHash values;
    values["type"] = 0L;
    values["run"] = m_run.load();
    values["value"] = static_cast<long>(percent);
    event.SetValues(values);
    AddPendingEvent(event);
}

void RTDataStat::notify(const wxString&)
{
    // A stop request reports the end at once on this thread while the worker may still bin records; the
    // worker's own report, from its thread, is the one that ends the run.
    if (wxThread::IsMain())
        return;
    GeneralEvent event(0);
    wxVariantHash values;
    // The message text is not passed on; its arrival alone marks the end. OnNotifyEvtHandler()
    // does not read the value for this type.
    values["type"] = 1L;
    values["run"] = m_run.load();
    values["value"] = 100L;
    event.SetValues(values);
    AddPendingEvent(event);
}

void RTDataStat::OnNotifyEvtHandler(GeneralEvent& event)
{
    wxVariantHash values = event.GetValues();
    // A report of an earlier worker can still be queued after endFilterThread(). Its run number no
    // longer matches, and it is dropped.
    if (values.count("run") && values["run"].GetLong() != m_run.load())
        return;
    const long type = values.count("type") ? values["type"].GetLong() : -1;
    if (type == 0)
    {
        // Progress that is delivered after the run has ended must not bring up a new dialog, which
        // nothing would close.
        if (!m_collecting)
            return;
        const long value = values.count("value") ? values["value"].GetLong() : 0;
        if (!m_progress)
        {
            m_progress = new wxProgressDialog("Retrieving statistics", "Please wait...", 100, this,
                                              wxPD_CAN_ABORT | wxPD_AUTO_HIDE | wxPD_SMOOTH);
            m_progress->SetSize(260, 150);
        }
        // The dialog has wxPD_AUTO_HIDE and would vanish at its maximum of 100, so that value
        // starts the gauge again at 0 for the second stage. An empty text leaves the dialog's
        // message as it is.
        const bool goOn = value == 100 ? m_progress->Update(0, "Please wait... (stage 2)")
                                       : m_progress->Update(static_cast<int>(value), "");
        // Abort only asks the worker to stop. The dialog and the busy state remain until the
        // worker's own end report arrives.
        if (!goOn)
            cancelRun();
        return;
    }
    if (type != 1 || !m_collecting)
        return;
    // A second end report finds this cleared and does nothing. A cancelled run finishes through
    // this same branch.
    m_collecting = false;
    ++m_completedRuns;
    if (m_progress)
    {
        m_progress->Destroy();
        m_progress = nullptr;
    }
    SetColors();
    // The result exists only after this call, so the matrix and the info text are fetched below
    // it.
    m_model.finish(m_varianceMultiplier);
    if (m_fixEnabled)
        m_table->m_numFormat = "%.0f";
    // The table gets a pointer into the model and not a copy, so the result must stay alive until
    // startRun() takes the pointer back.
    m_table->setMatrix(m_model.result() ? &m_model.result()->stats : nullptr);
    m_logHistory->unregisterLogFilter(&m_model);
    m_infoText->Clear();
    if (m_model.result())
        m_infoText->AppendText(m_model.result()->infoText());
    if (m_observable)
        detach(m_observable->m_observers, this);
    backToIdle();
}

void RTDataStat::cancelRun()
{
    // Without a collecting worker there is nothing to stop. m_busy is left set on purpose, because
    // the worker may still be binning records.
    if (m_filterThread && m_collecting)
        m_filterThread->Abort();
}

// Closes the window because the ECU description it works with is being replaced. Whatever uses the
// description's symbols is stopped and unhooked first, then the pointers are cleared, and last the
// observers and the parent are told.
void RTDataStat::closeForNewDescription()
{
    if (m_released)
        return;
    // From now on evaluations and fixes are refused, and a second call or a close event does not
    // repeat the notifications.
    m_released = true;
    // The worker reads the log with the description's symbols: it ends before they go.
    endFilterThread();
    m_collecting = false;
    if (m_progress)
    {
        m_progress->Destroy();
        m_progress = nullptr;
    }
    // The model is taken off the log after the worker has ended, so no thread is still feeding it.
    if (m_logHistory)
        m_logHistory->unregisterLogFilter(&m_model);
    if (m_observable && m_observing)
        detach(m_observable->m_observers, this);
    m_observing = false;
    if (m_mgr)
    {
        // The symbols are released while the channel pointers and the name set are still valid,
        // since unregisterSymbols() reads both. They are cleared right after.
        m_mgr->UnRegisterViewer(this);
        onUnRegisterviewer();
        unregisterSymbols();
        m_mgr = nullptr;
    }
    m_requiredSymbols.clear();
    m_tableDesc = nullptr;
    // wxWidgets deletes a top-level window later, from idle time, so events can still reach this
    // object. The cleared pointers make methods such as valueSymbol() return null instead of
    // reading freed symbols.
    m_xChannel = m_yChannel = m_xAxisSymbol = m_yAxisSymbol = nullptr;
    m_symbolMgr = nullptr;
    m_exporter.reset();
    enableControls(false);
    m_busy = false;
    notifyObservers(1, static_cast<void*>(this));
    if (GetParent())
    {
        wxCommandEvent closed(RTDataStatClosedEvent, 0);
        GetParent()->GetEventHandler()->AddPendingEvent(closed);
    }
    // Hiding takes the window off the screen at once, without waiting for the delayed deletion.
    Hide();
    Destroy();
}

void RTDataStat::backToIdle()
{
    enableControls(true);
    SetCursor(wxCursor(wxCURSOR_ARROW));
    m_busy = false;
}

void RTDataStat::enableControls(bool enable)
{
    // Some buttons exist only with their flag, so a null control is skipped. A control barred by
    // its flag stays disabled even when the others are enabled.
    auto set = [](wxWindow* w, bool on) {
        if (w)
            w->Enable(on);
    };
    set(m_expressionCombo, enable && (m_flags & FlagExpression));
    set(m_filterCombo, enable && (m_flags & FlagFilter));
    set(m_lambdaDelay, enable);
    set(m_varianceMultiplierText, enable);
    set(m_infoText, enable);
    set(m_evalButton, enable);
    set(m_exprButton, enable && (m_flags & FlagEditButton));
    set(m_minCountSpin, enable);
    set(m_maxVarianceSpin, enable);
    set(m_tuneButton, enable);
    set(m_selectAllButton, enable);
    set(m_ratioToggle, enable);
    set(m_exportButton, enable && m_exporter);
}

// The symbol of the table being tuned, or null when there is no table description or the window
// has been released. It is looked up on each call, so callers have to test the result.
const Symbol* RTDataStat::valueSymbol() const
{
    return m_symbolMgr && m_tableDesc ? m_symbolMgr->getSymbol(m_tableDesc->zSTSymbol) : nullptr;
}

void RTDataStat::fixSelectedCells()
{
    if (!m_fixEnabled || m_busy || m_released)
        return;
    Logger::logf(LOG_MESSAGE, "RTDataStat::fixSelectedCells() - table = %s",
                 m_tableDesc ? m_tableDesc->zSTSymbol : wxString());
    // Nothing is selected until a cell or a range has been clicked or everything has been selected
    // by button.
    if (m_selStart == invalid_cell)
    {
        m_messageBox("Select cells first!", "Error", wxOK | wxICON_EXCLAMATION);
        return;
    }
    // The model decides cell by cell with the limits now in effect and receives a callback telling
    // it which cells the table already shows as checked. The report says which ones were written.
    const RTDataStatFixReport report = m_model.fixCells(
        m_selStart, m_selEnd, [this](int r, int c) { return m_table->isChecked(r, c); }, m_minCount,
        m_maxVariance, valueSymbol(), m_configMgr, m_ecuConfigMgr);
    // A refusal ends here, before any cell is checked off or any viewer updated.
    if (report.refused)
    {
        m_messageBox(report.error, "Error", wxOK | wxICON_ERROR);
        return;
    }
    for (const cell& c : report.fixed)
    {
        m_table->checkCell(c.row, c.col);
        // The card shows only the current cell, so it turns to "Fixed" when that cell is among
        // those written.
        if (c == m_currentCell)
        {
            m_cellInfo->m_fixed = true;
            m_cellInfo->Refresh();
        }
    }
    // The viewers are updated once after the loop, not once per cell.
    if (m_ecuConfigMgr)
        m_ecuConfigMgr->updateRegisteredViewers();
    const size_t fixed = report.fixed.size();
    wxString message;
    // A single selected cell that was fixed gives no message, because the card and the table show
    // it. One fixed cell out of four selected is reported, so the user learns that the rest was
    // left out.
    if (fixed > 1 || (fixed == 1 && report.selected > 1))
        message = wxString::Format("%d cells have been fixed", static_cast<int>(fixed));
    if (report.unholdable > 0)
    {
        if (!message.empty())
            message += "\n";
        message += wxString::Format("%d cells were left as they were: their mean lies outside what the table "
                                    "can hold",
                                    report.unholdable);
    }
    if (!message.empty())
        m_messageBox(message, "Information", wxOK | wxICON_INFORMATION);
}

void RTDataStat::OnRefreshTables(wxCommandEvent&)
{
    fixSelectedCells();
}

void RTDataStat::OnShowVEcorrRation(wxCommandEvent& event)
{
    if (!m_ratioToggle)
    {
        event.Skip();
        return;
    }
    if (m_ratioToggle->GetValue())
    {
        m_ratioStats =
            m_model.ratioStats(m_symbolMgr ? m_symbolMgr->getSymbol("veTable") : nullptr, m_configMgr);
        // Without ratio statistics an empty matrix of the same size takes their place. The table
        // then has something to show, and the branch below still recognises that the ratio view is
        // on when the button is released.
        if (!m_ratioStats)
            m_ratioStats = std::make_unique<AccSetMatrix>(m_rows, m_cols);
        m_table->m_numFormat = "%0.2f";
        SetColors(1);
        m_table->setMatrix(m_ratioStats.get());
    }
    else if (m_ratioStats)
    {
        m_ratioStats.reset();
        m_table->m_numFormat = "%.0f";
        SetColors(2);
        m_table->setMinCount(m_minCount, false);
        m_table->setMaxVariance(m_maxVariance, false);
        m_table->setMatrix(m_model.result() ? &m_model.result()->stats : nullptr);
    }
}

namespace {
void applyColours(RTDataStatTable* table, const ExpressionSQL::ColourStepList& steps)
{
    if (steps.empty())
    {
        table->resetColorGradients();
        return;
    }
    DoubleArray values, colours;
    for (const DoubleHash& step : steps)
    {
        auto v = step.find("value");
        auto c = step.find("color");
        // A step without a value or colour contributes 0, which keeps the two arrays equally long
        // and paired by position.
        values.Add(v == step.end() ? 0.0 : v->second);
        colours.Add(c == step.end() ? 0.0 : c->second);
    }
    table->setCustomColors(values, colours);
}
} // namespace

void RTDataStat::SetColors()
{
    applyColours(m_table, ExpressionSQL::getExpressionColor(m_model.m_expression));
}

void RTDataStat::SetColors(const int& type)
{
    applyColours(m_table, ExpressionSQL::getExpressionColor(type));
}

void RTDataStat::notify(int code, int value)
{
    // During a run the table has no matrix and the model is being refilled, so clicks and menu
    // choices are ignored.
    if (m_busy)
        return;
    const int n = static_cast<int>(m_rows * m_cols);
    switch (code)
    {
    case RTDataStatTable::CodeCell:
        if (value < 0 || value >= n)
            return;
        // Cells are numbered row by row: with 16 columns, value 35 is row 2, column 3. A plain
        // click also makes that cell the whole selection.
        m_currentCell = cell{value / static_cast<int>(m_cols), value % static_cast<int>(m_cols)};
        m_selStart = m_selEnd = m_currentCell;
        showCell();
        break;
    case RTDataStatTable::CodeRange: {
        // Both ends of a range are packed into one number, first * n + last. In a 16 x 16 table n
        // is 256, and 8755 splits into 34 and 51, which are the cells (2, 2) and (3, 3).
        const unsigned first = static_cast<unsigned>(value) / n, last = static_cast<unsigned>(value) % n;
        m_selStart = cell{static_cast<int>(first / m_cols), static_cast<int>(first % m_cols)};
        m_selEnd = cell{static_cast<int>(last / m_cols), static_cast<int>(last % m_cols)};
        break;
    }
    case RTDataStatTable::CodeFix:
        fixSelectedCells();
        break;
    case RTDataStatTable::CodeFeature:
        // Only 0, 1, 2 and 4 are passed on unchanged; any other value selects 3, for which
        // showCell() uses the mean.
        m_table->selectStatisticalFeature(value == 0 || value == 1 || value == 2 || value == 4 ? value : 3);
        break;
    default:
        break;
    }
}

// Fills the card and the histogram window for m_currentCell. Values that are not available stay 0,
// so a cell without statistics can be shown too.
void RTDataStat::showCell()
{
    const int r = m_currentCell.row, c = m_currentCell.col;
    const unsigned index = r * m_cols + c;
    const RTDataStatCells* cells = m_model.result();
    int k = 0, dropped = 0, outliers = 0;
    double min = 0, max = 0, mean = 0, spread = 0;
    if (cells)
    {
        const AccSet& acc = *cells->stats.getData(index);
        k = static_cast<int>(accset::count(acc));
        // The accumulators are asked for minimum, mean and spread only when they hold a value. An
        // empty one leaves the zeros set above.
        if (k > 0)
        {
            min = accset::min(acc);
            max = accset::max(acc);
            mean = accset::mean(acc);
            spread = accset::spread(acc);
            dropped = cells->filteredOut.get(index);
            outliers = cells->outliers.get(index);
        }
    }
    double cmin = 0, cmax = 0, cmean = 0, cspread = 0;
    if (m_fixEnabled && m_ratioStats)
    {
        const AccSet& acc = *m_ratioStats->getData(index);
        if (accset::count(acc) > 0)
        {
            cmin = accset::min(acc);
            cmax = accset::max(acc);
            cmean = accset::mean(acc);
            cspread = accset::spread(acc);
        }
    }
    const int n = cells ? static_cast<int>(cells->values[index].size()) : 0;
    const double rawMin = cells ? cells->rawMin.get(index) : 0, rawMax = cells ? cells->rawMax.get(index) : 0;
    const double rawMean = cells ? cells->rawMean.get(index) : 0;
    const double rawSd = cells ? cells->rawStdDev.get(index) : 0;
    double shown = mean;
    // The card takes the colour the table gives to the feature it displays, so the matching number
    // is picked here; the texts on the card do not depend on it.
    switch (m_table->feature())
    {
    case 0:
        shown = k;
        break;
    case 1:
        shown = min;
        break;
    case 2:
        shown = max;
        break;
    case 4:
        shown = spread;
        break;
    default:
        break;
    }
    m_cellInfo->m_fixed = m_table->isChecked(r, c);
    double table = 0;
    // Display rows run opposite to the rows of the stored table: with 16 rows, display row 0 reads
    // table row 15.
    if (const Symbol* value = valueSymbol())
        if (m_configMgr)
            table = m_configMgr->getDataFromViewerModel(*value, m_rows - 1 - r, c);
    // The range of the displayed values is refreshed before the colour is asked for, so that the
    // colour matches the current statistics.
    m_table->refreshMinMax();
    const wxColour colour = m_table->GetCellColor(shown);
    m_table->SetFocus();
    const bool ve = m_ratioToggle && m_ratioToggle->GetValue();
    // A cell is coloured only when it meets the limits of the two spin boxes. With a minimum of
    // 15, a cell of 12 values gets a white card with grey text, but its numbers are still shown.
    const bool valid = k >= m_minCount && k <= m_maxCount && spread <= m_maxVariance;
    m_cellInfo->setCellBgColor(valid ? colour : *wxWHITE);
    m_cellInfo->setCellTextColor(valid ? *wxBLACK : CardGrey);
    m_cellInfo->setCellInfo(k, dropped, outliers, min, max, mean, table, spread);
    // This is the overload with seven arguments; it fills the correction set and leaves the cell
    // set from the line above in place.
    if (m_fixEnabled)
        m_cellInfo->setCellInfo(k, 0, 0, cmin, cmax, cmean, cspread);
    m_cellInfo->setVECorrShown(ve);
    m_cellInfo->setUnfilteredInfo(n, rawMin, rawMax, rawMean, rawSd);
    DoubleArray values;
    // n is above 0 only when cells is not null, so the pointer needs no test of its own here.
    if (n >= 1)
        for (double v : cells->values[index])
            values.Add(v);
    m_cellInfo->setHistogram(n >= 1 ? rawMin : 0, n >= 1 ? rawMax : 0, values);
    // The curves are computed from the filtered and unfiltered sets handed over above, so this
    // call has to come last.
    m_cellInfo->drawGraphs();
}

void RTDataStat::notify(int code, void* sender)
{
    // Other codes and other senders reach this overload too and are ignored.
    if (code == RTDataStatTable::CodeHistogram && sender == m_table)
    {
        m_cellInfo->showHistogramWindow();
        m_cellInfo->drawGraphs();
    }
}

void RTDataStat::OnRightClick(wxMouseEvent& event)
{
    // The symbol menu belongs to windows that only show statistics. One that can fix cells passes
    // the click on.
    if (m_fixEnabled || !m_gaugeDescMgr)
    {
        event.Skip();
        return;
    }
    if (!m_symbolMenu)
    {
        m_symbolMenu = new wxMenu;
        SymbolGaugeDescArray descs;
        m_gaugeDescMgr->GetSymbolDescs(descs);
        // A break after every quarter splits a long menu into columns: 40 entries give q = 10 and
        // breaks before entries 10, 20 and 30. Fewer than four entries give q = 0, which must not
        // reach the modulo below.
        const size_t q = descs.size() / 4;
        const wxString checked = m_gaugeDescMgr->GetGaugeSymbolTitle(m_statSymbol);
        for (size_t i = 0; i < descs.size(); ++i)
        {
            if (q > 0 && i > 0 && i % q == 0)
                m_symbolMenu->Break();
            const int id = wxNewId();
            m_symbolMenu->AppendRadioItem(id, descs[i].m_title, descs[i].m_title);
            if (descs[i].m_title == checked)
                m_symbolMenu->Check(id, true);
            // The menu is built once and kept, so these ids and their handlers stay valid for
            // later clicks.
            m_menuSymbols[id] = descs[i].m_symbolName;
            Bind(wxEVT_MENU, &RTDataStat::OnSymbolSelect, this, id);
        }
    }
    PopupMenu(m_symbolMenu, event.GetPosition());
}

void RTDataStat::OnSelectAll(wxCommandEvent&)
{
    // With one cell or none selected the whole table gets selected; with a larger selection it
    // shrinks back to the current cell. Pressing the button repeatedly therefore switches between
    // the two.
    if (m_selStart == m_selEnd)
    {
        m_selStart = cell{0, 0};
        m_selEnd = cell{static_cast<int>(m_rows) - 1, static_cast<int>(m_cols) - 1};
    }
    else
    {
        m_selStart = m_selEnd = m_currentCell;
    }
    m_table->setSelection(m_selStart, m_selEnd);
}

// Changes the limits without a new evaluation: the statistics stay as they are and the table
// applies the new limit to them. fixSelectedCells() uses the same members, so it follows what the
// table shows.
void RTDataStat::OnSpinCtrl(wxSpinEvent& event)
{
    if (event.GetId() == IDMINVALSPIN)
    {
        m_minCount = m_minCountSpin->GetValue();
        m_table->setMinCount(m_minCount, true);
    }
    else if (event.GetId() == IDVARIANCESPIN)
    {
        m_maxVariance = static_cast<unsigned>(m_maxVarianceSpin->GetValue());
        m_table->setMaxVariance(m_maxVariance, true);
    }
}

RTDataStatSnapshot RTDataStat::exportSnapshot() const
{
    RTDataStatSnapshot s;
    s.expression = m_expressionCombo->GetValue();
    s.filter = m_filterCombo->GetValue();
    s.lambdaDelay = m_lambdaDelay->GetValue();
    s.filterInfo = m_infoText->GetValue();
    s.maxVarianceSpin = m_maxVarianceSpin->GetValue();
    s.minCount = m_minCount;
    s.maxVariance = m_maxVariance;
    s.colValues = m_model.axes().colValues;
    s.rowValues = m_model.axes().rowValues;
    if (const RTDataStatCells* cells = m_model.result())
    {
        // These are pointers into the model's result and not copies. A snapshot must therefore be
        // used up before the next run replaces the result.
        s.stats = &cells->stats;
        s.filteredOut = &cells->filteredOut;
        s.outliers = &cells->outliers;
    }
    return s;
}

void RTDataStat::OnExportButton(wxCommandEvent&)
{
    if (!m_exporter)
        return;
    // An evaluation that runs, or has not run yet, has no statistics: an export then would write an empty
    // file as if the log gave none.
    if (m_busy || m_model.running() || !m_model.result())
    {
        m_messageBox("The statistics are still being evaluated; nothing was exported. Export them once the "
                     "table shows them.",
                     "Information", wxOK | wxICON_INFORMATION);
        return;
    }
    m_exporter->exportData();
    wxString error;
    // An empty path returned means the file was not written. The detailed reason goes to the log,
    // while the user sees a general message.
    const wxString path = m_exporter->writeToFile(wxString(), &error);
    if (!path.empty())
        m_messageBox("Data exported to: " + path, "Information", wxOK | wxICON_INFORMATION);
    else
    {
        Logger::logf(LOG_ERROR, "RTDataStat::OnExportButton() - %s", error);
        m_messageBox("Could not save file", "Error", wxOK | wxICON_ERROR);
    }
}

void RTDataStat::OnExprButton(wxCommandEvent&)
{
    // The dialog lives on the stack and takes its child controls with it at the end of the method.
    // It is modal, so this window accepts no input until then.
    wxDialog dialog(this, wxNewId(), "Edit expressions and filters", wxDefaultPosition, wxDefaultSize,
                    wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new ExpressionPanel(&dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel"), 1,
               wxEXPAND | wxALL, 5);
    sizer->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND);
    dialog.SetSizerAndFit(sizer);
    dialog.ShowModal();
}

void RTDataStat::OnClose(wxCloseEvent& event)
{
    if (m_released)
    {
        Destroy();
        return;
    }
    // A window in the middle of a run stays open: the user has to wait for the end or abort
    // through the progress dialog before closing it.
    if (m_busy)
    {
        if (event.CanVeto())
            event.Veto();
        return;
    }
    notifyObservers(1, static_cast<void*>(this));
    if (GetParent())
    {
        wxCommandEvent closed(RTDataStatClosedEvent, 0);
        // The event is queued, so the parent reacts after this handler has returned and not in the
        // middle of the closing.
        GetParent()->GetEventHandler()->AddPendingEvent(closed);
    }
    Destroy();
}
