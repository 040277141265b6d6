// Building the curve editor, showing the configuration, the realtime cursor, the menu and the switch.
#include "editors/CurveEditor.h"

#include "common/GeneralEvent.h"
#include "common/LabelFormat.h"
#include "common/Logger.h"
#include "common/Math.h"
#include "common/ui/ModalQueue.h"
#include "data/CellRules.h"
#include "data/symbols/Symbol.h"
#include "data/symbols/SymbolMgr.h"
#include "hotkeys/HotKeyManager.h"
#include "parsers/CurveDescValidator.h"
#include "parsers/MTConfigData.h"
#include "widgets/GaugeGroupManagerIF.h"
#include "widgets/WidgetFactory.h"

#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>

// GetCell returns null for this column and row, and the graph ignores the row as a selection start
// because it lies past its points.
const CurveEditor::TextCtrlPos CurveEditor::INVALID_TEXT_CTRL_POS{-1, 2147483647u};

wxIMPLEMENT_DYNAMIC_CLASS(CurveEditor, UserConfigGaugeBase);

// The timer id 0 must match the one given to m_ecuUpdateTimer in the constructors. Events of the
// single cells are not listed here; buildGUI binds them to each cell.
wxBEGIN_EVENT_TABLE(CurveEditor, UserConfigGaugeBase)
    EVT_MOUSEWHEEL(CurveEditor::OnMouseWheel)
    EVT_RIGHT_DOWN(CurveEditor::OnMouseRightClick)
    EVT_TIMER(0, CurveEditor::OnEcuUpdateTimer)
wxEND_EVENT_TABLE()

namespace {

/// Hands dropped files to the editor.
class CurveFileDrop : public wxFileDropTarget
{
public:
    explicit CurveFileDrop(CurveEditor* editor) : m_editor(editor) {}
    // The drop position does not matter. The return value tells the drag source whether the files
    // were accepted.
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override
    {
        return m_editor->onDropFilesResult(files);
    }

private:
    // A plain pointer is enough, because the editor's window owns its drop target and deletes it.
    CurveEditor* m_editor;
};

const std::vector<HotKeyBinding>& curveKeyProfile()
{
    // The same letters as the table editor's increments, so both editors feel alike.
    static const std::vector<HotKeyBinding> profile = {
        {"CURVE_EDITOR_KEY_INC_SMALL", "Increase value (small step)", 'E', 0},
        {"CURVE_EDITOR_KEY_INC_LARGE", "Increase value (large step)", 'R', 0},
        {"CURVE_EDITOR_KEY_DEC_SMALL", "Decrease value (small step)", 'W', 0},
        {"CURVE_EDITOR_KEY_DEC_LARGE", "Decrease value (large step)", 'Q', 0},
    };
    return profile;
}

void log(const wxString& text)
{
    Logger::log(LOG_MESSAGE, text);
}

} // namespace

void CurveEditor::RegisterCreator()
{
    wxHotKeyManager::RegisterDefaultProfile("CurveEditor", curveKeyProfile(), "Curve editor");
    UserConfigGaugeFactory::SetCreator(
        GaugeTypeId,
        [](wxWindow* parent, int id, GaugeProperties& record, const WidgetServices& services,
           GaugeCarrierBaseDesc*) -> QuorControlBase* {
            if (!services.config)
                return nullptr;
            // m_symbolName holds the name of a curve here, the key under which the curve map keeps
            // it. ChangeCurve writes the same field, so a saved record leads back to the curve
            // chosen last.
            auto found = services.config->m_curveEditors.find(record.m_symbolName);
            if (found == services.config->m_curveEditors.end() || !found->second)
                return nullptr;
            auto* editor = new CurveEditor(parent, id, found->second, &services.config->getSymbolMgr(),
                                           services.groups, services.descs, record);
            // Must precede updateData, because cells and graph exist only after init has built
            // them.
            editor->init(services.stData, services.rtData, &services.config->m_curveEditors);
            editor->updateData(true);
            return editor;
        });
}

// Returns a reference to the stored function, so a caller can assign another reporter and avoid
// the modal message box.
std::function<void(const wxString&)>& CurveEditor::ImportErrorReporter()
{
    static std::function<void(const wxString&)> reporter = [](const wxString& message) {
        wxMessageBox(message, "Import", wxOK | wxICON_ERROR, ModalQueue::OwnerFor(nullptr));
    };
    return reporter;
}

// Needed by the dynamic-class macro, which creates objects without arguments. Such an editor has
// no drop target, no hot keys and no running timer.
CurveEditor::CurveEditor() : m_selectionStart(INVALID_TEXT_CTRL_POS), m_ecuUpdateTimer(this, 0) {}

CurveEditor::CurveEditor(wxWindow* parent, int id, QuorCurveDialogDesc* curve, SymbolMgr* symbols,
                         GaugeGroupManagerIF* groupManager, GaugeDescManager* gaugeStore,
                         GaugeProperties& record)
    : UserConfigGaugeBase(parent, id, groupManager, gaugeStore, record), m_desc(curve), m_symbolMgr(symbols),
      m_selectionStart(INVALID_TEXT_CTRL_POS), m_ecuUpdateTimer(this, 0)
{
    // The window takes ownership of the target.
    SetDropTarget(new CurveFileDrop(this));
    // RegisterCreator normally registers the profile. An editor constructed directly still needs
    // it, and it has to be there before the hot-key manager of this window is made.
    if (wxHotKeyManager::DefaultBindings("CurveEditor").empty())
        wxHotKeyManager::RegisterDefaultProfile("CurveEditor", curveKeyProfile(), "Curve editor");
    m_hotKeys.reset(new wxHotKeyManager(this));
    // refresh posts this event to the editor itself; the handler moves the cursor in the graph.
    Bind(EVT_UPDATE_VIEWER, &CurveEditor::OnUpdateValue, this);
    m_ecuUpdateTimer.Start(1000);
}

CurveEditor::~CurveEditor()
{
    // Stopped first, so that no tick falls into the teardown below.
    m_ecuUpdateTimer.Stop();
    // Edits still queued belong to this curve; dropping them would lose what the user did last.
    flushEcuUpdateRequests();
    if (m_graph)
    {
        m_graph->Destroy();
        m_graph = nullptr;
    }
    if (m_mgr)
    {
        m_mgr->UnRegisterViewer(this);
        onUnRegisterviewer();
    }
    unregisterSymbols();
    unregisterViewers();
    // Iterates over a copy, so that removing viewers cannot disturb the loop.
    for (STDataViewerBase* viewer : std::vector<STDataViewerBase*>(getViewers()))
        removeViewer(viewer);
}

bool CurveEditor::init(STDataMgrBase* stDataMgr, RTDataMgrBase* rtDataMgr, QuorCurveDialogDescH* curves)
{
    m_curves = curves;
    if (m_desc)
    {
        // Copied before initSymbols and buildGUI run, since both decide by these names which
        // realtime symbol is checked and which cursor is shown.
        m_xRealTimeName = m_desc->xRealTimeSymbol;
        m_yRealTimeName = m_desc->yRealTimeSymbol;
    }
    setController(stDataMgr);
    // Without a realtime manager the editor works without a live cursor. With one, m_mgr must be
    // set before buildGUI, whose call to require registers the symbol there.
    if (rtDataMgr)
    {
        rtDataMgr->RegisterViewer(this);
        m_mgr = rtDataMgr;
        rtDataMgr->requireChanged();
    }
    const bool result = initSymbols();
    // Runs even when a symbol is missing, because buildGUI then shows the reason in place of the
    // curve. The caller learns of the failure from the result.
    buildGUI();
    return result;
}

bool CurveEditor::initSymbols()
{
    // Clears the results of an earlier run, since ChangeCurve calls this again for another curve.
    // m_xBinSymbol may point into m_sequenceSymbol, so both are dropped together.
    m_symbolsOk = false;
    m_xBinSymbol = nullptr;
    m_sequenceSymbol.reset();
    if (!m_desc || !m_symbolMgr)
        return false;
    log(" CurveEditor::init() - m_xRealTimeName >" + m_xRealTimeName + "<");
    // A missing x realtime symbol is only logged and the curve stays editable. A missing y
    // realtime symbol, looked at only when no x name is given, makes the whole call fail.
    if (!m_xRealTimeName.empty() && !m_symbolMgr->getSymbol(m_xRealTimeName))
        log(" CurveEditor::init() - xRealTimeSymbol symbol not found : " + m_xRealTimeName);
    else if (m_xRealTimeName.empty() && !m_yRealTimeName.empty() && !m_symbolMgr->getSymbol(m_yRealTimeName))
    {
        log(" CurveEditor::init() - m_yRealTimeName symbol not found : " + m_yRealTimeName);
        return false;
    }
    m_xBinSymbol = m_symbolMgr->getSymbol(m_desc->xBinSymbol);
    if (!m_xBinSymbol)
    {
        log(" CurveEditor::init() - m_xBinSymbol symbol not found : " + m_desc->xBinSymbol);
        // The sequence name is the one x name that needs no symbol: its values are computed, and a
        // symbol owned by this editor takes the place of the missing one.
        if (m_desc->xBinSymbol != m_sequenceName)
            return false;
        m_sequenceSymbol.reset(new Symbol());
        m_sequenceSymbol->setBasic(m_sequenceName, "", true, -1, -1);
        // At least one generated value: a sequence of 0 or 1 divisions is the single value at xMin.
        m_sequenceSymbol->setArray(true, 0, std::max(1, m_desc->xPointCount), 1);
        m_xBinSymbol = m_sequenceSymbol.get();
    }
    m_yBinName = m_desc->yBinSymbol;
    if (!m_symbolMgr->getSymbol(m_yBinName))
    {
        log(" CurveEditor::init() - dialog symbol not found : " + m_yBinName);
        return false;
    }
    m_symbolsOk = true;
    return true;
}

bool CurveEditor::isXBinSequence() const
{
    // Decides by name and not by ownership, so a symbol of that name from the symbol manager is
    // treated as a sequence too.
    return m_xBinSymbol && m_xBinSymbol->getName().CmpNoCase(m_sequenceName) == 0;
}

void CurveEditor::setupColumnDescs()
{
    m_columnDescs.clear();
    m_columnDescs.resize(2);
    auto fill = [](ColumnDesc& column, const Symbol& symbol, double lo, double hi, double small,
                   double large) {
        // The column keeps its own copy of the symbol, independent of the one in the symbol
        // manager.
        column.symbol.reset(new Symbol(symbol));
        column.format = getFormat(symbol.m_digits);
        column.resolution = symbol.getStep();
        // The range is the overlap of symbol and description: a symbol from 0 to 255 and a
        // description from 10 to 300 leave 10 to 255. Both ends are then aligned to the field's
        // resolution.
        column.min = Math::getNearestLessValid(std::max(symbol.m_lo, lo), column.resolution);
        column.max = Math::getNearestLessValid(std::min(symbol.m_hi, hi), column.resolution);
        // Whole steps of the field: 0.7 on a 0.1 field is seven of them, not the six a plain floor of
        // 6.9999999999999991 would leave.
        const auto wholeSteps = [&column](double step) {
            // A field without resolution keeps its step as given, which also avoids dividing by
            // zero.
            if (column.resolution == 0.0)
                return step;
            // A field may have a negative resolution, but a step needs a positive unit. A step of
            // 0.25 on a 0.1 field becomes two units, 0.2.
            const double unit = std::fabs(column.resolution);
            return unit * std::floor(step / unit + 1e-9);
        };
        column.smallStep = wholeSteps(small);
        column.largeStep = wholeSteps(large);
        column.editable = true;
    };
    ColumnDesc& x = m_columnDescs[0];
    // A generated axis gets its symbol only and is not marked editable. Other methods test that
    // flag before they read, limit or check the column's values.
    if (m_xBinSymbol && !isXBinSequence())
        fill(x, *m_xBinSymbol, m_desc->xMin, m_desc->xMax, m_desc->xSteps[0], m_desc->xSteps[1]);
    else if (m_xBinSymbol)
        x.symbol.reset(new Symbol(*m_xBinSymbol));
    if (Symbol* y = m_symbolMgr->getSymbol(m_yBinName))
        fill(m_columnDescs[1], *y, m_desc->yMin, m_desc->yMax, m_desc->ySteps[0], m_desc->ySteps[1]);
}

wxString CurveEditor::GetProblemText() const
{
    // Empty as long as the curve itself is shown; destroyContent clears the pointer together with
    // the panel that owns the label.
    return m_problem ? m_problem->GetLabel() : wxString();
}

void CurveEditor::buildProblemPanel(const wxString& text)
{
    m_problem = new wxStaticText(m_panel, wxID_ANY, text);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_problem, 0, wxALL, 10);
    m_panel->SetSizer(top);
}

void CurveEditor::buildGUI()
{
    m_panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    SetGauge(m_panel);
    if (m_desc)
        SetTitle(m_desc->title);
    Symbol* yBin = m_symbolMgr && m_desc ? m_symbolMgr->getSymbol(m_yBinName) : nullptr;
    if (!m_desc || !m_xBinSymbol || !yBin)
    {
        // Grid and graph need both bin symbols; say which one is missing instead of an empty window.
        wxString missing;
        if (m_desc && !m_xBinSymbol)
            missing = m_desc->xBinSymbol;
        else if (m_desc)
            missing = m_desc->yBinSymbol;
        // On this path m_graph stays null. update, updateGraphCtrl and the cursor handlers test
        // for that and leave the graph alone.
        buildProblemPanel(m_desc ? "Curve '" + m_desc->name + "': symbol '" + missing + "' not found"
                                 : wxString("No curve"));
        Layout();
        return;
    }

    auto header = [this](const wxString& label, const wxString& units) {
        auto* column = new wxBoxSizer(wxVERTICAL);
        auto* title = new wxStaticText(m_panel, wxID_ANY, label);
        wxFont bold = title->GetFont();
        bold.SetWeight(wxFONTWEIGHT_BOLD);
        title->SetFont(bold);
        column->Add(title, 0, wxLEFT, 5);
        column->Add(new wxStaticText(m_panel, wxID_ANY, "[" + units + "]"), 0, wxLEFT | wxTOP | wxBOTTOM, 5);
        return column;
    };
    wxBoxSizer* xColumn = header(m_desc->xColumnLabel, m_xBinSymbol->m_units);
    wxBoxSizer* yColumn = header(m_desc->yColumnLabel, yBin->m_units);
    const wxTextValidator validator = getValidator();

    // A row needs both coordinates, so the shorter array decides: 8 x values and 10 y values give
    // 8 rows. A negative size counts as none.
    m_pointCount = unsigned(std::max(0, std::min(m_xBinSymbol->m_shape[0], yBin->m_shape[0])));
    setupColumnDescs();
    m_points.assign(m_pointCount, wxRealPoint(0, 0));
    const bool sequence = isXBinSequence();
    // Cells are created row by row, x before y, because the Tab key follows the order of creation.
    for (unsigned i = 0; i < m_pointCount; ++i)
    {
        for (int col = 0; col < 2; ++col)
        {
            // Without this style the cell would not send the text-enter event bound below.
            long style = wxTE_PROCESS_ENTER;
            if (col == 0 && m_desc->xBinsReadOnly)
                style |= wxTE_READONLY;
            auto* cell = new wxTextCtrl(m_panel, wxNewId(), wxString(), wxDefaultPosition, wxSize(60, -1),
                                        style, validator);
            if (col == 0 && sequence)
                cell->Disable();
            else
            {
                cell->Bind(wxEVT_LEFT_DOWN, &CurveEditor::OnMouseLeftDown, this);
                cell->Bind(wxEVT_KEY_DOWN, &CurveEditor::OnKeyDown, this);
                cell->Bind(wxEVT_KEY_UP, &CurveEditor::OnKeyUp, this);
                cell->Bind(wxEVT_TEXT, &CurveEditor::OnText, this);
                cell->Bind(wxEVT_TEXT_ENTER, &CurveEditor::OnTextEnter, this);
                cell->Bind(wxEVT_SET_FOCUS, &CurveEditor::OnSetFocus, this);
                // Lets a handler find the cell from the window id of its event. Cells of a
                // generated axis are disabled, so they need neither handlers nor an entry.
                m_ctrlPos[cell->GetId()] = TextCtrlPos{col, i};
            }
            m_textCtrls[col].push_back(cell);
            (col == 0 ? xColumn : yColumn)->Add(cell, 0, wxALL, 1);
        }
    }
    // The computed x values must be in m_points before the graph copies the points further down.
    if (sequence)
        fillXBinSequence();
    addViewer(this);

    m_graph = new AggGraphControl(m_panel, this);
    m_graph->SetInitialSize(wxSize(400, 400));
    m_graph->m_xMin = m_desc->xMin;
    m_graph->m_xMax = m_desc->xMax;
    // The description's point counts give the number of grid lines; the number of rows came from
    // the symbols above.
    m_graph->m_xGridLines = m_desc->xPointCount;
    m_graph->m_yMin = m_desc->yMin;
    m_graph->m_yMax = m_desc->yMax;
    m_graph->m_yGridLines = m_desc->yPointCount;
    m_graph->m_showHorizontalHelpLine = m_desc->horizontalHelpLine;
    m_graph->m_showVerticalHelpLine = m_desc->verticalHelpLine;
    m_graph->m_yLabelFormat = LabelFormat::checked(m_desc->yFormat, "Curve '" + m_desc->name + "' yFormat");
    m_graph->m_xLabelFormat = LabelFormat::checked(m_desc->xFormat, "Curve '" + m_desc->name + "' xFormat");
    const ColumnDesc& xc = m_columnDescs[0];
    const ColumnDesc& yc = m_columnDescs[1];
    // Dragging obeys the aligned column limits where the column can be edited. A generated x axis
    // has none, so its description range is used.
    m_graph->m_xLimitMin = xc.editable ? xc.min : m_desc->xMin;
    m_graph->m_xLimitMax = xc.editable ? xc.max : m_desc->xMax;
    m_graph->m_yLimitMin = yc.min;
    m_graph->m_yLimitMax = yc.max;
    // Fixes the number of points in the graph. The values are copied by the update that follows,
    // and updatePoints can change existing points but not add any.
    for (const wxRealPoint& p : m_points)
        m_graph->addPoint(p.x, p.y);

    update();

    // A curve without points has no first cell to select.
    if (m_pointCount > 0)
    {
        m_graph->selectPoint(0);
        m_graph->setSelectionStartIdx(0);
        m_selectionStart = TextCtrlPos{0, 0};
        // The x cells of a sequence are disabled, so the selection starts in the y column there.
        select(sequence ? TextCtrlPos{1, 0} : TextCtrlPos{0, 0}, true);
        updateGraphCtrl();
    }
    // The x column of a sequence has resolution 0: a step of 0 keeps dragged points on their x.
    m_graph->m_xStep = std::fabs(xc.resolution);
    // Taken without sign, because the graph moves a coordinate only for a step above zero and a
    // resolution may be negative.
    m_graph->m_yStep = std::fabs(yc.resolution);
    // The x symbol has priority and gives a crosshair that rides on the curve; a y symbol alone
    // gives a horizontal value line. Both wait at the axis minimum until the first value arrives.
    if (!m_xRealTimeName.empty())
    {
        m_graph->m_showCrosshair = true;
        m_graph->m_crosshairX = m_desc->xMin;
        m_graph->m_crosshairY = m_desc->yMin;
    }
    else if (!m_yRealTimeName.empty())
    {
        m_graph->m_showValueLine = true;
        m_graph->m_valueLineY = m_desc->yMin;
    }

    auto* cells = new wxBoxSizer(wxHORIZONTAL);
    cells->Add(xColumn, 0, wxALL, 5);
    cells->Add(yColumn, 0, wxALL, 5);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(cells, 0);
    auto* main = new wxBoxSizer(wxHORIZONTAL);
    main->Add(left, 0);
    main->Add(m_graph, 1, wxEXPAND);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(main, 1, wxEXPAND);
    m_panel->SetSizer(top);
    addConfigletPanel();
    // In edit mode cells and graph take no input, and the right click is handled by the editor
    // window instead of the panel's children.
    if (IsEditMode())
        m_panel->Disable();
    require();
    Layout();
}

void CurveEditor::fillXBinSequence()
{
    const int divisions = m_desc->xPointCount;
    const wxString format = LabelFormat::checked(m_desc->xFormat, "Curve '" + m_desc->name + "' xFormat");
    for (unsigned i = 0; i < m_textCtrls[0].size() && i < m_points.size(); ++i)
    {
        // Spreads the values evenly with both ends included: 11 divisions from 0 to 100 put row 3
        // at 30. The spacing depends on the description alone, so fewer rows cut the sequence
        // short without stretching it.
        const double x =
            divisions > 1 ? m_desc->xMin + i * (m_desc->xMax - m_desc->xMin) / (divisions - 1) : m_desc->xMin;
        m_points[i].x = x;
        // ChangeValue sends no text event, so filling the cells does not pass for typing.
        m_textCtrls[0][i]->ChangeValue(wxString::Format(format, x));
        m_textCtrls[0][i]->Disable();
    }
}

wxTextCtrl* CurveEditor::GetCell(const TextCtrlPos& cell) const
{
    // The column is tested first because it selects the array whose size limits the row.
    if (cell.col < 0 || cell.col > 1 || cell.row >= m_textCtrls[cell.col].size())
        return nullptr;
    return m_textCtrls[cell.col][cell.row];
}

CurveEditor::TextCtrlPos CurveEditor::cellOf(int windowId) const
{
    auto it = m_ctrlPos.find(windowId);
    // A window id not in the map yields the first cell, so callers always get a position.
    return it == m_ctrlPos.end() ? TextCtrlPos{0, 0} : it->second;
}

// ---- showing the configuration ----

void CurveEditor::update()
{
    // While edits are still queued, the controller may hold older values, and reading them now
    // would overwrite what the user sees. The next update after the queue is empty catches up.
    if (!m_ecuUpdateRequests.empty() || !m_graph)
        return;
    updateViewerValuesFromECU();
    updateTextControls();
    m_graph->updatePoints(m_points);
}

void CurveEditor::updateViewerValuesFromECU()
{
    STDataMgrBase* st = getController();
    if (m_keysActive || !st || m_columnDescs.size() < 2)
        return;
    // Emptied to the current number of rows before reading, so that no held value of an earlier
    // state is compared with a new one.
    for (HeldElements& held : m_held)
        held.reset(m_pointCount);
    for (unsigned i = 0; i < m_pointCount; ++i)
        for (int col = 0; col < 2; ++col)
        {
            if (!m_columnDescs[col].editable)
                continue;
            const TextCtrlPos cell{col, i};
            setViewerValue(cell, st->getDataFromViewerModel(*columnSymbol(col), 0, i));
            // Holds the value as stored after limiting, not as read. cellText later compares with
            // the same stored value, so a limited cell still counts as untouched.
            m_held[col].hold(*st, *columnSymbol(col), i, 0, i, getViewerValue(cell));
        }
}

void CurveEditor::updateTextControls()
{
    for (unsigned i = 0; i < m_pointCount; ++i)
    {
        // The text of a generated x axis was written once by fillXBinSequence and does not change.
        if (m_columnDescs[0].editable)
            updateTextCtrl(TextCtrlPos{0, i});
        updateTextCtrl(TextCtrlPos{1, i});
    }
}

void CurveEditor::updateTextCtrl(const TextCtrlPos& cell)
{
    wxTextCtrl* text = GetCell(cell);
    if (!text)
        return;
    // ChangeValue raises no text event, so a refresh cannot start an edit of its own.
    text->ChangeValue(cellText(cell));
    text->SetForegroundColour(isChangedOrNotWritten(cell) ? wxColour(255, 0, 0) : wxColour(0, 0, 0));
    text->Refresh();
    // Remembers the row for updateGraphCtrl, which copies only the rows collected since its last
    // call.
    m_changedRows.insert(cell.row);
    if (m_graph)
        m_graph->markPoint(cell.row,
                           isOffDigits(TextCtrlPos{0, cell.row}) || isOffDigits(TextCtrlPos{1, cell.row}));
}

double CurveEditor::fieldValue(int col, double value) const
{
    if (col < 0 || size_t(col) >= m_columnDescs.size())
        return value;
    const ColumnDesc& column = m_columnDescs[col];
    value = std::max(column.min, std::min(column.max, value));
    // Only plain scaled integers are rounded below. Symbols with m_bitLo set or an expression get
    // their value back limited but not rounded.
    const Symbol* symbol = column.symbol.get();
    // A float holds the value itself; a generated axis has no field.
    if (!symbol || !column.editable || symbol->m_float || symbol->m_bitLo != -1 || !symbol->m_expr.empty())
        return value;
    double lo = 0, hi = 0;
    symbol->rawRange(lo, hi);
    // The raw number may have a fraction here: on a field of step 0.5 without offset, 12.3 is
    // 24.6, which rounds to 25 and gives 12.5.
    const double exact = symbol->valueToRaw(value);
    if (!std::isfinite(exact))
        return value;
    const double nearest = std::max(lo, std::min(hi, std::round(exact)));
    // The nearest raw number may fall just outside limits that are not on the field's own grid (a
    // translate off the step's multiples): the neighbour inside them is the field's nearest value there.
    const double slack = 1e-9 * std::max(1.0, std::fabs(value));
    // Checks a raw number both against what the field can store and against the column limits. The
    // small tolerance keeps a value exactly on a limit from failing through rounding errors.
    const auto inside = [&](double raw) {
        const double v = symbol->rawToValue(raw);
        return raw >= lo && raw <= hi && v >= column.min - slack && v <= column.max + slack;
    };
    if (inside(nearest))
        return symbol->rawToValue(nearest);
    // Tries the raw number on the other side of the exact one. With step 1, offset 0.5 and a
    // maximum of 10, the value 10 is raw 9.5 and rounds to 10, which is 10.5 and too high; raw 9
    // gives 9.5.
    const double other = exact < nearest ? nearest - 1 : nearest + 1;
    if (inside(other))
        return symbol->rawToValue(other);
    // Reached when neither neighbour lies within the limits, for instance when they are closer
    // together than one step. The result can then lie outside them.
    return symbol->rawToValue(nearest);
}

bool CurveEditor::isOffDigits(const TextCtrlPos& cell) const
{
    if (cell.col < 0 || size_t(cell.col) >= m_columnDescs.size() || !m_columnDescs[cell.col].editable ||
        cell.row >= m_points.size())
        return false;
    // With one decimal, 12.34 is written as 12.3, which does not read back as the value, so the
    // cell counts as off its digits.
    const double value = getViewerValue(cell);
    return !CellRules::readsAs(wxString::Format(m_columnDescs[cell.col].format, value), value);
}

wxString CurveEditor::cellText(const TextCtrlPos& cell) const
{
    const ColumnDesc& column = m_columnDescs[cell.col];
    const double value = getViewerValue(cell);
    const wxString shown = wxString::Format(column.format, value);
    // A value as the ECU holds it since the refresh is drawn to the description's digits; one the user or
    // a tool made is shown whole, so that nothing typed or computed looks like a value it is not.
    const HeldElements& held = m_held[cell.col];
    // A different size means that the held values were not taken for the current rows; the cell
    // then counts as untouched and is shown with the normal digits.
    const bool untouched = held.size() != m_pointCount || held.untouched(cell.row, value);
    if (untouched || !isOffDigits(cell))
        return shown;
    const int digits = m_columnDescs[cell.col].symbol ? m_columnDescs[cell.col].symbol->m_digits : 0;
    // Asks for at least one digit more than the symbol's own format, because that format has just
    // failed to show the value.
    return CellRules::wholeText(value, std::max(0, digits) + 1);
}

bool CurveEditor::isChangedOrNotWritten(const TextCtrlPos& cell)
{
    STDataMgrBase* st = getController();
    const Symbol* symbol =
        cell.col >= 0 && cell.col < int(m_columnDescs.size()) ? columnSymbol(cell.col) : nullptr;
    if (!st || !symbol || !m_columnDescs[cell.col].editable)
        return false;
    // Compared exactly and against the controller's value, so a value that setViewerValue had to
    // limit also counts as changed.
    return getViewerValue(cell) != st->getDataFromViewerModel(*symbol, 0, cell.row) ||
           !st->wasDataWritten(*symbol, 0, cell.row);
}

void CurveEditor::updateGraphCtrl()
{
    if (!m_graph)
        return;
    for (unsigned row : m_changedRows)
    {
        if (row >= m_pointCount)
            continue;
        // Selection and position go to the graph together, so a row whose cells were deselected
        // loses its frame in the same call.
        if (isRowSelected(row))
            m_graph->selectPoint(row);
        else
            m_graph->deselectPoint(row);
        m_graph->setPoint(row, m_points[row]);
    }
    m_changedRows.clear();
    // Without a selection the row is the invalid one, which the graph ignores, so its former start
    // stays.
    m_graph->setSelectionStartIdx(m_selectionStart.row);
}

double CurveEditor::getViewerValue(const TextCtrlPos& cell) const
{
    if (cell.row >= m_points.size())
        return 0;
    return cell.col == 0 ? m_points[cell.row].x : m_points[cell.row].y;
}

void CurveEditor::setViewerValue(const TextCtrlPos& cell, double value)
{
    if (cell.row >= m_points.size() || cell.col < 0 || cell.col > 1)
        return;
    const ColumnDesc& column = m_columnDescs[cell.col];
    // A value outside the limits is moved to the nearest limit instead of being refused. The
    // column descriptions must be set up first, because the limits come from them.
    if (value > column.max)
        value = column.max;
    else if (value < column.min)
        value = column.min;
    (cell.col == 0 ? m_points[cell.row].x : m_points[cell.row].y) = value;
}

bool CurveEditor::isRowSelected(unsigned row) const
{
    return isSelected(TextCtrlPos{0, row}) || isSelected(TextCtrlPos{1, row});
}

void CurveEditor::SetEditMode(bool edit)
{
    // Disabling the panel covers all its children, so cells and graph need no handling of their
    // own.
    if (m_panel)
        m_panel->Enable(!edit);
}

void CurveEditor::b_UnRegisterViewer()
{
    if (m_mgr)
    {
        m_mgr->UnRegisterViewer(this);
        onUnRegisterviewer();
    }
}

// ---- realtime cursor ----

void CurveEditor::require()
{
    // The flag keeps registrations paired: however often this is called, the symbol is registered
    // once until unregisterSymbols releases it.
    if (m_symbolsRegistered || !m_mgr)
        return;
    const wxString& name = !m_xRealTimeName.empty() ? m_xRealTimeName : m_yRealTimeName;
    if (name.empty())
        return;
    m_mgr->registerSymbol(name);
    m_symbolsRegistered = true;
}

void CurveEditor::unregisterSymbols()
{
    if (!m_symbolsRegistered || !m_mgr)
        return;
    // Picks the name by the same rule as require, so the names must not change in between.
    // ChangeCurve therefore releases the old symbol before it takes over the new names.
    m_mgr->unregisterSymbol(!m_xRealTimeName.empty() ? m_xRealTimeName : m_yRealTimeName);
    m_symbolsRegistered = false;
}

void CurveEditor::refresh(DoubleHash* values)
{
    double v = 0;
    // Finds the symbol's value and limits it to the axis, so 130 on an axis up to 100 puts the
    // cursor at 100. A missing symbol or value gives false, and the cursor stays where it was.
    auto limited = [&](const wxString& name, double lo, double hi) {
        Symbol* symbol = m_symbolMgr ? m_symbolMgr->getSymbol(name) : nullptr;
        if (!symbol || !values)
            return false;
        auto it = values->find(symbol->getName());
        if (it == values->end())
            return false;
        v = it->second;
        if (v > hi)
            v = hi;
        if (v < lo)
            v = lo;
        return true;
    };
    if (!m_desc)
        return;
    if (!m_xRealTimeName.empty())
    {
        if (!limited(m_xRealTimeName, m_desc->xMin, m_desc->xMax))
            return;
    }
    else if (!m_yRealTimeName.empty())
    {
        if (!limited(m_yRealTimeName, m_desc->yMin, m_desc->yMax))
            return;
    }
    UpdateViewerEvent event(0);
    wxVariantHash bag;
    bag["data"] = v;
    event.SetValues(bag);
    // Queues a copy of the event, so the graph changes later in the event loop and not inside the
    // data manager's call.
    wxPostEvent(this, event);
}

void CurveEditor::OnUpdateValue(UpdateViewerEvent& event)
{
    const wxVariantHash values = event.GetValues();
    auto it = values.find("data");
    const double v = it == values.end() ? 0.0 : it->second.GetDouble();
    // The event may arrive after the content was torn down, or while the panel shows a problem
    // text instead of a graph.
    if (!m_graph)
        return;
    if (!m_xRealTimeName.empty())
    {
        m_graph->m_crosshairX = v;
        // The crosshair takes its y from the curve itself, so it stays on the line the user sees.
        m_graph->m_crosshairY = m_graph->interpolate(v);
        m_graph->GaugeRefresh();
    }
    else if (!m_yRealTimeName.empty())
    {
        m_graph->m_valueLineY = v;
        m_graph->GaugeRefresh();
    }
}

void CurveEditor::OnMouseWheel(wxMouseEvent& event)
{
    if (!m_desc)
        return;
    // One wheel event moves the cursor by a hundredth of the x range, whatever the amount of
    // rotation: on an axis from 0 to 100 by 1. The position is kept apart from the realtime value
    // and is not limited to the axis.
    const double step = (m_desc->xMax - m_desc->xMin) / 100;
    m_cursorValue += event.GetWheelRotation() > 0 ? step : -step;
    if (m_graph)
    {
        m_graph->m_crosshairX = m_cursorValue;
        m_graph->m_crosshairY = m_graph->interpolate(m_cursorValue);
        m_graph->GaugeRefresh();
    }
}

// ---- menu and curve switch ----

void CurveEditor::OnMouseRightClick(wxMouseEvent& event)
{
    if (!IsEditMode())
        return;
    wxMenu menu;
    AppendPopupMenu(menu);
    // Returns only after the menu has closed, so a local menu object is enough.
    PopupMenu(&menu, event.GetPosition());
}

void CurveEditor::AppendPopupMenu(wxMenu& menu)
{
    m_menuCurves.clear();
    wxArrayString titles;
    // Leaves out the current curve's title and lists a title shared by several curves once, since
    // ChangeCurve looks curves up by title.
    if (m_curves && m_desc)
        for (const auto& entry : *m_curves)
            if (entry.second && entry.second->title != m_desc->title &&
                titles.Index(entry.second->title) == wxNOT_FOUND)
                titles.Add(entry.second->title);
    for (const wxString& title : titles)
        log(title);
    Logger::logf(LOG_MESSAGE, "count = %d", int(titles.GetCount()));
    titles.Sort();
    menu.SetTitle(m_gaugeProperties.m_groupName);
    auto* sub = new wxMenu();
    for (size_t i = 0; i < titles.GetCount(); ++i)
    {
        // Starts a new column after every 20 entries: 45 titles give columns of 20, 20 and 5.
        if (i > 0 && i % 20 == 0)
            sub->Break();
        const int id = wxNewId();
        sub->Append(id, titles[i], wxString());
        // The menu event carries only the id, so this map leads the handler back to the title. It
        // is built anew each time the menu is filled.
        m_menuCurves[id] = titles[i];
        sub->Bind(wxEVT_MENU, &CurveEditor::OnPopupMenuChangeCurve, this, id);
    }
    menu.AppendSubMenu(sub, "Change Curve To");
    menu.AppendSeparator();
    menu.AppendSubMenu(GetAddSubMenu(), "add");
    menu.Append(GetRemoveMenu(&menu));
    menu.Append(GetSaveMenu(&menu));
}

void CurveEditor::OnPopupMenuChangeCurve(wxCommandEvent& event)
{
    auto it = m_menuCurves.find(event.GetId());
    ChangeCurve(it == m_menuCurves.end() ? wxString() : it->second);
}

QuorCurveDialogDesc* CurveEditor::findCurveByTitle(const wxString& title) const
{
    if (!m_curves)
        return nullptr;
    // The map has no order of its own; the first definition by name decides among equal titles.
    QuorCurveDialogDesc* found = nullptr;
    // Of two curves with the same title under the keys A and B, A is taken in whatever order the
    // map is walked. The comparison of key and name relies on each curve being stored under its
    // own name.
    for (const auto& entry : *m_curves)
        if (entry.second && entry.second->title == title && (!found || entry.first < found->name))
            found = entry.second;
    return found;
}

void CurveEditor::destroyContent()
{
    unregisterViewers();
    for (STDataViewerBase* viewer : std::vector<STDataViewerBase*>(getViewers()))
        removeViewer(viewer);
    // Has to run while the realtime names are still those that require registered.
    unregisterSymbols();
    if (m_panel)
    {
        // The base class must let go of the panel before it is destroyed. Destroying it also
        // deletes its children, so the pointers to graph, label and cells are only cleared below.
        SetGauge(nullptr);
        m_panel->Destroy();
    }
    m_panel = nullptr;
    m_graph = nullptr;
    m_problem = nullptr;
    m_points.clear();
    m_columnDescs.clear();
    m_textCtrls[0].clear();
    m_textCtrls[1].clear();
    m_ctrlPos.clear();
    m_selected.clear();
    m_changedRows.clear();
    // Whatever is still queued is dropped here, so a caller that wants to keep edits must flush
    // them first, as ChangeCurve does.
    m_ecuUpdateRequests.clear();
    m_curPos = m_nextPos = TextCtrlPos{0, 0};
    m_selectionStart = INVALID_TEXT_CTRL_POS;
    m_pointCount = 0;
}

void CurveEditor::ChangeCurve(const wxString& title)
{
    QuorCurveDialogDesc* curve = findCurveByTitle(title);
    if (!curve)
    {
        log("Warning! Curve '" + title + "' not found");
        return;
    }
    // Nothing of the current curve has been touched yet, so an unknown title or a failed
    // validation leaves the editor as it was.
    CurveDescValidator validator(curve, m_symbolMgr);
    if (!validator.validate())
        return;
    // Queued cells were edited on the old curve: they go there before its symbols are replaced.
    flushEcuUpdateRequests();
    m_desc = curve;
    destroyContent();
    // The cursor follows the new curve's realtime symbol; the old one was released just above.
    m_xRealTimeName = curve->xRealTimeSymbol;
    m_yRealTimeName = curve->yRealTimeSymbol;
    // The result can be ignored here, because buildGUI checks the symbols itself and shows a text
    // when one is missing.
    initSymbols();
    buildGUI();
    Layout();
    updateData(true);
    // Records the new curve under its name, both in the editor's own record and through the group
    // manager, since the creator looks curves up by name and not by title.
    m_gaugeProperties.m_symbolName = curve->name;
    if (m_groupManager)
        m_groupManager->SaveSymbolname(m_gaugeProperties.m_id, curve->name);
}
