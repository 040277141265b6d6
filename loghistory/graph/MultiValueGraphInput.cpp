// The log graph, part: its keys, hot-key commands and the mouse.
#include "loghistory/graph/MVG_ToolbarPanel.h"
#include "loghistory/graph/MultiValueGraph.h"
#include "loghistory/graph/MultiValueGraphParts.h"

#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcLabel.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "common/ui/HelpUtil.h"
#include "config/ConfigHelper2.h"
#include "config/DeviceSettings.h"
#include "descriptors/FlagDescStore.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/KeyBind.h"
#include "loghistory/FilePlayCommander.h"
#include "loghistory/LogHistoryBase.h"
#include "loghistory/graph/HelpPanelText.h"
#include "loghistory/graph/LaneGeometry.h"
#include "loghistory/graph/LogGraphNavigation.h"
#include "loghistory/graph/NumValueBoxes.h"
#include "loghistory/graph/SelectionSaver.h"
#include "loghistory/graph/SummaryBar.h"
#include "loghistory/graph/TimeRulerLayout.h"
#include "loghistory/ui/SearchDialog.h"
#include "loghistory/ui/SearchResultDialog.h"
#include "widgets/GaugeType.h"
#include "widgets/QUORGaugeDesc.h"
#include "widgets/WidgetFactory.h"

#include <memory>
#include <wx/arrstr.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/time.h>

#include <algorithm>
#include <cmath>
#include <wx/checkbox.h>
#include <wx/sizer.h>

// ---------------------------------------------------------------------------------------------------
// Keys and commands

int MultiValueGraph::getCursorDelta(int dir)
{
    // The step depends on how long the key has been held. The first call starts the watch and
    // returns the plain step; repeats keep that step until the holding time is exceeded, then the
    // step is multiplied. With a small step of 2 and an acceleration of 10, a held left key gives
    // -2, -2, ... and then -20. OnKeyUp resets both flags, so without it the next press would
    // start fast. Both directions share the watch.
    const int s = m_cursorSmallStep;
    if (m_keyAccelerated)
        return m_cursorAccel * s * dir;
    if (!m_keyWatchRunning)
    {
        m_keyWatchStart = m_clock();
        m_keyWatchRunning = true;
        return s * dir;
    }
    if (static_cast<double>(m_clock() - m_keyWatchStart) > SCROLL_KEY_SPEED_UP_HOLDING_TIME_IN_MS)
    {
        m_keyAccelerated = true;
        return m_cursorAccel * s * dir;
    }
    return s * dir;
}

// The table is built at the first call and shared by all graphs: the lambdas capture nothing and
// get the graph and the key state as arguments. Most entries use the comma operator to run the
// action and then yield true for a repaint; those without it pass on the action's own result.
const std::unordered_map<wxString, MultiValueGraph::KeyAction, wxStringHash, wxStringEqual>&
MultiValueGraph::KeyActions()
{
    // One line a hot-key symbol: what its key does, and whether the graph is painted again after it.
    using K = const KeyState&;
    using G = MultiValueGraph&;
    static const std::unordered_map<wxString, KeyAction, wxStringHash, wxStringEqual> actions = {
        {"MG_MOVE_CURSOR_SIMPLE_LEFT",
         [](G g, K k) { return g.MoveCursor(g.getCursorDelta(-1), k.selecting), true; }},
        {"MG_MOVE_CURSOR_SIMPLE_RIGHT",
         [](G g, K k) { return g.MoveCursor(g.getCursorDelta(+1), k.selecting), true; }},
        {"MG_MOVE_CURSOR_FAST_LEFT",
         [](G g, K k) { return g.MoveCursor(-g.m_cursorSmallStep * g.m_cursorAccel, k.selecting), true; }},
        {"MG_MOVE_CURSOR_FAST_RIGHT",
         [](G g, K k) { return g.MoveCursor(g.m_cursorSmallStep * g.m_cursorAccel, k.selecting), true; }},
        {"MG_MOVE_CURSOR_END",
         [](G g, K k) {
             // MoveCursor is given a distance in columns of `resolution` records, hence the
             // division. With a resolution of 10, a right edge at 1000 and the cursor at 500, this
             // is (1000 - 10 - 500) / 10 = 49 columns, which stops one column short of the edge.
             return g.MoveCursor((k.screenRight - k.resolution - k.cursor) / k.resolution, k.selecting), true;
         }},
        {"MG_MOVE_CURSOR_START",
         [](G g, K k) { return g.MoveCursor((k.screenLeft - k.cursor) / k.resolution, k.selecting), true; }},
        {"MG_MOVE_CURSOR_PAGE_LEFT",
         [](G g, K k) { return g.MoveCursorTo(k.cursor - (k.screenRight - k.screenLeft)), true; }},
        {"MG_MOVE_CURSOR_PAGE_RIGHT",
         [](G g, K k) { return g.MoveCursorTo(k.cursor + (k.screenRight - k.screenLeft)), true; }},
        {"MG_MOVE_CURSOR_GRAPH_START", [](G g, K k) { return g.MoveCursorTo(k.resolution), true; }},
        {"MG_MOVE_CURSOR_GRAPH_END", [](G g, K k) { return g.MoveCursorTo(k.records - 1), true; }},
        {"MG_MAGNIFY_PLUS", [](G g, K) { return g.MagnifyGraph(static_cast<long>(g.m_magnifySteps)); }},
        {"MG_MAGNIFY_MINUS", [](G g, K) { return g.MagnifyGraph(-static_cast<long>(g.m_magnifySteps)); }},
        {"MG_MAGNIFY_ALL", [](G g, K) { return g.MagnifyGraphTo(g.GetMaxZoom(), true), true; }},
        {"MG_MAGNIFY_PREVIOUS",
         [](G g, K) {
             loggraph::Zoom previous;
             // False here means only that nothing needs painting. RunHotKeySymbol still reports
             // the key as handled, so with no earlier zoom the key does nothing and isn't passed
             // on.
             if (!g.m_zoomHistory.Previous(previous))
                 return false;
             g.MagnifyGraphTo(previous, false);
             return true;
         }},
        {"MG_MAGNIFY_SELECTION",
         [](G g, K) {
             // An anchor of -1 means there is no selection. Otherwise the selection runs between
             // anchor and cursor, and either may be the larger index.
             if (g.m_anchor == -1)
                 return false;
             g.MagnifyGraphBetween(g.m_anchor, g.m_cursor);
             return true;
         }},
        {"MG_JUMP_TO_ZOOM_BOX",
         [](G g, K) { return g.m_toolbar->SendCommand("setfocus_to_zoombox", true), true; }},
        {"MG_MAGNIFY_PLUS_FAST", [](G g, K) { return g.MagnifyGraph(MAGNIFY_PLUS_FAST), true; }},
        {"MG_MAGNIFY_MINUS_FAST", [](G g, K) { return g.MagnifyGraph(MAGNIFY_MINUS_FAST), true; }},
        {"MG_SHOW_HIDE_TOOLBAR", [](G g, K) { return g.KlappeToolbar(), true; }},
        {"MG_TAB_SELECT_SYMBOLS", [](G g, K) { return g.SelectSymbolStep(+1), true; }},
        {"MG_TAB_SELECT_SYMBOLS_PREV", [](G g, K) { return g.SelectSymbolStep(-1), true; }},
        {"MG_SYMBOL_OFFSET_PLUS", [](G g, K k) { return g.ShiftSelectedLane(-10, k); }},
        {"MG_SYMBOL_OFFSET_MINUS", [](G g, K k) { return g.ShiftSelectedLane(+10, k); }},
        {"MG_SYMBOL_OFFSET_RESET", [](G g, K k) { return g.ResetLaneOffsets(false, k), true; }},
        {"MG_SYMBOL_OFFSET_RESET_ALL", [](G g, K k) { return g.ResetLaneOffsets(true, k), true; }},
        {"MG_JUMP_NEXT_MARKER", [](G g, K) { return g.JumpCursorToMarker(true), true; }},
        {"MG_JUMP_PREV_MARKER", [](G g, K) { return g.JumpCursorToMarker(false), true; }},
        {"MG_MARKER_SETTINGS_DIALOG", [](G g, K) { return g.OpenMarkerSettingsDialog(), true; }},
        {"MG_SAVE_SELECTED_AREA", [](G g, K) { return g.SaveSelectedArea(), true; }},
        {"MG_OPEN_SEARCH_DLG", [](G g, K) { return g.SearchDlg(wxString()), true; }},
        {"MG_CLEAR_SEARCH_RESULT", [](G g, K) { return g.m_searchResults.Clear(), true; }},
        {"MG_OPEN_DESC_EDITOR_ALL", [](G g, K) { return g.OpenDescEditor(0), true; }},
        {"MG_OPEN_DESC_EDITOR_SELECTED_NODE", [](G g, K) { return g.OpenDescEditor(1), true; }},
        {"MG_OPEN_DESC_EDITOR_SELECTED_SYMBOL", [](G g, K) { return g.OpenDescEditor(2), true; }},
        {"MG_LOCK_UNLOCK", [](G g, K) { return g.m_cursorKeysEnabled = !g.m_cursorKeysEnabled, true; }},
        {"MG_HELP", [](G g, K) { return g.ToggleHelpPanel(), true; }},
        // Taken by the dashboard's own keys (the zoom box, the replay): the graph only keeps them.
        {"MG_SHOW_MAGNIFY_BOX", [](G, K) { return true; }},
        {"MG_PLAY_PAUSE_LOG", [](G, K) { return true; }},
    };
    return actions;
}

// Returns whether the symbol belongs to the graph, not whether something changed. OnKeyDown skips
// the event only on false, so a symbol in the table is consumed even if its action had nothing to
// do.
bool MultiValueGraph::RunHotKeySymbol(const wxString& symbol, bool selecting)
{
    const auto& actions = KeyActions();
    const auto action = actions.find(symbol);
    if (action == actions.end())
        return false;
    // The symbol's prefix decides what counts as a cursor key, for selecting as well as for the
    // lock. A new cursor command has to start with it to get both; marker jumps and MG_LOCK_UNLOCK
    // lack it, so they work while the cursor keys are locked.
    const bool cursorKey = symbol.StartsWith("MG_MOVE_CURSOR");
    // The anchor has to be fixed before the action runs, because the action moves m_cursor and the
    // selection must start where the cursor was. An existing anchor is kept, so further keys
    // extend the same selection.
    if (selecting && m_anchor == -1 && cursorKey)
        m_anchor = m_cursor;
    if (cursorKey && !m_cursorKeysEnabled)
        return true;
    // The state is taken once, before the action changes anything. The resolution is raised to at
    // least 1 because the actions divide by it.
    const KeyState state{
        selecting, std::max(1, m_zoom.resolution), getHistoryLen(), GetLeftIdx(), GetRightIdx(), m_cursor};
    if (action->second(*this, state))
        m_needRepaint = true;
    return true;
}

bool MultiValueGraph::ShiftSelectedLane(int by, const KeyState& state)
{
    if (m_selectedSymbol.empty() || IsSlimData())
        return false;
    // A symbol shifted for the first time gets an entry starting at 0. The offsets add up, so two
    // presses of MG_SYMBOL_OFFSET_PLUS give -10 and then -20. The total is kept here and copied to
    // the lanes; both have to change together.
    int& offset = m_offsets[m_selectedSymbol];
    offset += by;
    m_lanes.SetOffset(m_selectedSymbol, offset);
    ShowRange(state.screenLeft, state.screenRight);
    return true;
}

void MultiValueGraph::ResetLaneOffsets(bool all, const KeyState& state)
{
    // Entries are set to 0 rather than erased, so the map isn't altered while it is being walked.
    // Lanes that were never shifted have no entry and need no reset.
    for (auto& o : m_offsets)
        if (all || o.first == m_selectedSymbol)
        {
            o.second = 0;
            m_lanes.SetOffset(o.first, 0);
        }
    ShowRange(state.screenLeft, state.screenRight);
}

void MultiValueGraph::ToggleHelpPanel()
{
    // The graph's panel lists the keys as they are bound now; the book's page tells the rest.
    m_helpShown = !m_helpShown;
    // Shown or taken away at the next tick, however lately the graph was painted.
    m_changeFlags |= CHANGED_HELP_PANEL;
    if (m_helpShown)
    {
        FitHelpPanel();
        HelpUtil::showHelp(HelpPage);
    }
}

void MultiValueGraph::SelectSymbolStep(int dir)
{
    if (m_titles.empty())
        return;
    const auto it = std::find(m_titles.begin(), m_titles.end(), m_selectedSymbol);
    // If the selected symbol isn't among the titles, the start index is chosen so that a forward
    // step lands on the first title (-1 + 1 = 0) and a backward step on the last (0 - 1, wrapped
    // below).
    int i = it == m_titles.end() ? (dir > 0 ? -1 : 0) : static_cast<int>(it - m_titles.begin());
    const int count = static_cast<int>(m_titles.size());
    // In C++ the remainder of a negative number is negative, hence the second step. With 5 titles,
    // going back from 0 gives -1 % 5 = -1, then (-1 + 5) % 5 = 4.
    i = ((i + dir) % count + count) % count;
    m_selectedSymbol = m_titles[i];
}

void MultiValueGraph::OnKeyDown(wxKeyEvent& event)
{
    // While statistics run the graph takes no input, as behind a modal progress window.
    if (m_statJob)
        return;
    if (IsEditMode())
    {
        event.Skip();
        return;
    }
    // The select modifier is bound as a modifier text alone ("Shift+"): held, it selects while the key
    // without it moves.
    const wxString sel = m_hotKeys->GetHotKeyStringBySymbol("MG_SELECT_GLOBAL_MODIFIER");
    // The empty test is needed because every string contains the empty one: with no modifier
    // bound, each key would select. Contains, unlike an exact comparison, also accepts the
    // modifier when others are held with it.
    const bool selecting =
        !sel.empty() && wxKeyBind::KeyModifierToString(wxKeyBind::GetKeyModifier(event)).Contains(sel);
    const wxString symbol = m_hotKeys->GetEvent(event, sel);
    if (!RunHotKeySymbol(symbol, selecting))
        event.Skip();
}

void MultiValueGraph::OnCharHook(wxKeyEvent& event)
{
    // In edit mode the keys are the dashboard's, and so is its help page.
    if (!m_statJob && !IsEditMode())
    {
        const wxString sel = m_hotKeys->GetHotKeyStringBySymbol("MG_SELECT_GLOBAL_MODIFIER");
        if (m_hotKeys->GetEvent(event, sel) == "MG_HELP")
        {
            // The event isn't skipped after this, so wxWidgets sends no key-down for the same
            // press. Otherwise OnKeyDown could run MG_HELP again and close the panel just opened.
            RunHotKeySymbol("MG_HELP", false);
            return;
        }
    }
    event.Skip();
}

void MultiValueGraph::OnKeyUp(wxKeyEvent& event)
{
    const wxString sel = m_hotKeys->GetHotKeyStringBySymbol("MG_SELECT_GLOBAL_MODIFIER");
    const wxString symbol = m_hotKeys->GetEvent(event, sel);
    if (symbol == "MG_MOVE_CURSOR_SIMPLE_LEFT" || symbol == "MG_MOVE_CURSOR_SIMPLE_RIGHT")
    {
        m_keyWatchRunning = false;
        m_keyAccelerated = false;
    }
    // A click in the summary bar leaves its gauge refresh pending, and whichever comes first, a
    // key or the mouse button being released, carries it out. The history is refreshed only if
    // RefreshGauges returns true; the flag is cleared in either case.
    if (m_pendingGaugeRefresh)
    {
        if (m_constructed && m_toolbar->RefreshGauges() && m_history && m_cursor >= 0)
            RefreshHistory();
        m_pendingGaugeRefresh = false;
    }
}

bool MultiValueGraph::SendToolBarCommand(const wxString& name, const wxVariant& value)
{
    // False stands for a command that wasn't carried out: statistics are running, the name is
    // unknown, the value can't be read, or there is no selection to fit. Commands that reach the
    // end request a repaint; "refreshlockedlen" returns earlier, having redrawn the widget itself.
    if (m_statJob)
        return false;
    if (name == "setzoom")
    {
        loggraph::Zoom z;
        if (!loggraph::ParseZoomText(value.MakeString(), z))
            return false;
        MagnifyGraphTo(z, true);
    }
    else if (name == "openmarkersdlg")
        OpenMarkerSettingsDialog();
    else if (name == "deltazoom")
    {
        long d = 0;
        if (!value.Convert(&d))
            return false;
        MagnifyGraph(d);
    }
    else if (name == "fittosel")
    {
        if (m_anchor == -1)
            return false;
        MagnifyGraphBetween(m_anchor, m_cursor);
    }
    else if (name == "refreshlockedlen")
    {
        if (m_history)
            m_historyLen = static_cast<int>(m_history->getHistoryCount(1));
        // A graph laid out before its log had records (online, the ECU's first records still to come)
        // stayed without its zoom, timer and keys: it becomes live once there are enough of them.
        if (!IsSlimData())
            BecomeLive();
        RedrawWidget();
        startOverallStatisticsCalculationProcess();
        return true;
    }
    else if (name == "save_selected_area")
        SaveSelectedArea();
    else if (name == "startsearch")
        SearchDlg(wxString());
    else if (name == "opendesceditor")
        OpenDescEditor(0);
    else if (name == "openthemeeditor")
        OpenThemeEditor();
    else if (name == "openprofileeditor")
        OpenProfilesEditor();
    else
        return false;
    m_needRepaint = true;
    return true;
}

void MultiValueGraph::KlappeToolbar()
{
    // The order matters: the toolbar's visibility changes the room left for the graph, so the
    // layout is renewed first, then the lanes are configured for it, and last the records are
    // shown again. A left index below 0 means no range is on screen yet, and the view then starts
    // at record 0.
    m_toolbar->Show(!m_toolbar->IsShown());
    RefreshGUILayout();
    ConfigureLanes();
    if (!IsSlimData() && GetLeftIdx() >= 0)
        ShowRange(GetLeftIdx(), GetRightIdx());
    else if (!IsSlimData() && m_initialised)
        MoveScreenTo(0);
    m_needRepaint = true;
}

// ---------------------------------------------------------------------------------------------------
// Mouse

void MultiValueGraph::OnLeftDown(wxMouseEvent& event)
{
    if (m_statJob)
        return;
    if (IsEditMode() || IsSlimData() || !m_initialised)
    {
        event.Skip();
        return;
    }
    // Focus is taken explicitly, as the normal paths below don't skip the event and wxWidgets'
    // default focus on click would not happen. Without focus the graph's keys would go elsewhere.
    SetFocus();
    const wxPoint p = event.GetPosition();
    m_mouseDown = p;
    if (GetSummaryBarRect().Contains(p))
    {
        const int n = getHistoryLen();
        const int width = std::max(1, GetSummaryBarRect().width);
        // The click position is scaled to a record: x = 200 in a bar 800 wide with 4000 records
        // gives 1000. Dividing as double matters, since an integer division would give 0 across
        // the bar. The clamp below keeps the index within the log.
        const int index = static_cast<int>(static_cast<double>(p.x) / width * n);
        m_anchor = -1;
        MoveCursorTo(std::max(0, std::min(index, n - 1)));
        // The gauges aren't refreshed at the press but when the button is released, in OnLeftUp,
        // or at a key release before that.
        m_pendingGaugeRefresh = true;
        return;
    }
    if (!m_lanesArea.Contains(p))
        return;
    if (event.ControlDown())
    {
        m_cursorState = loggraph::MGCS_IN_PAN;
        // The left record at the press is kept because OnMouseMove works out each pan position
        // from it and the press point, so rounding doesn't build up over many small moves.
        m_panLeft = GetLeftIdx();
        CaptureMouse();
        return;
    }
    const int index = RecordAtX(p.x);
    if (index < 0)
        return;
    if (event.ShiftDown())
    {
        // A Shift click selects from the old cursor, so the anchor is set before m_cursor changes.
        // With the cursor at 100, Shift-clicking 250 selects 100 to 250; Shift-clicking 50 next
        // keeps the anchor and selects 100 to 50.
        if (m_anchor == -1)
            m_anchor = m_cursor;
    }
    else
        m_anchor = -1;
    m_cursor = index;
    m_cursorChosen = true;
    // Only a plain press begins a drag selection. A Shift click is complete at once, so it leaves
    // the state at 0 and the mouse uncaptured.
    m_cursorState = event.ShiftDown() ? 0 : loggraph::MGCS_IN_SELECT;
    m_changeFlags |= CHANGED_SELECTION;
    AfterCursorMove();
    if (m_cursorState)
        CaptureMouse();
}

void MultiValueGraph::OnMouseMove(wxMouseEvent& event)
{
    const wxPoint p = event.GetPosition();
    if ((m_cursorState & loggraph::MGCS_IN_SELECT) && event.LeftIsDown())
    {
        const int index = RecordAtX(p.x);
        if (index >= 0 && index != m_cursor)
        {
            // The anchor is set only when the drag reaches another record, and m_cursor still
            // holds the pressed one at that moment. A click without a drag therefore leaves no
            // selection.
            if (m_anchor == -1)
                m_anchor = m_cursor;
            m_cursor = index;
            m_cursorChosen = true;
            m_changeFlags |= CHANGED_SELECTION;
            AfterCursorMove();
        }
        return;
    }
    if ((m_cursorState & loggraph::MGCS_IN_PAN) && event.LeftIsDown())
    {
        // Pixels become whole columns and columns become records. Dragging 30 pixels right with a
        // step of 3 and a resolution of 10 is 10 columns or 100 records, so a view that began at
        // 5000 now begins at 4900.
        const int columns = (p.x - m_mouseDown.x) / std::max(1, getStep());
        if (columns != 0)
            MoveScreenTo(m_panLeft - columns * std::max(1, m_zoom.resolution));
        return;
    }
    // Resting on a marker tick of the summary bar shows its tooltip; moving off removes it.
    int over = -1;
    for (const auto& [index, rect] : m_summaryHits)
        if (rect.Contains(p))
        {
            over = index;
            break;
        }
    // Tooltip and repaint are touched only when the marker under the mouse changes, not at each
    // mouse move. If tick areas overlap, the first one in the list wins.
    if (over != m_hoverMarker)
    {
        m_hoverMarker = over;
        if (over >= 0)
        {
            m_cursorState |= loggraph::MGCS_OVER_MARKER;
            const int n = getHistoryLen();
            const wxRect bar = GetSummaryBarRect();
            // The marker's record index is scaled back to a position in the bar: record 1000 of
            // 4000 in a bar 800 wide lies 200 right of its left edge. An empty log takes the same
            // position as no marker, which avoids dividing by 0.
            m_toolTip.SetProperty(TTP_GRAPH_ANCHOR_X,
                                  n > 0 ? bar.x + static_cast<double>(over) / n * bar.width : -2000.0);
        }
        else
        {
            m_cursorState &= ~loggraph::MGCS_OVER_MARKER;
            m_toolTip.SetProperty(TTP_GRAPH_ANCHOR_X, -2000.0);
        }
        DrawMarkerToolTip(over);
        m_needRepaint = true;
    }
    event.Skip();
}

void MultiValueGraph::OnLeftUp(wxMouseEvent& event)
{
    // wxWidgets allows ReleaseMouse only for the window holding the capture, and not every press
    // captures, so this has to be tested first.
    if (HasCapture())
        ReleaseMouse();
    if (m_cursorState & (loggraph::MGCS_IN_SELECT | loggraph::MGCS_IN_PAN))
        m_cursorState = 0;
    m_mouseDown = wxDefaultPosition;
    if (m_pendingGaugeRefresh && m_toolbar->RefreshGauges() && m_history && m_cursor >= 0)
        RefreshHistory();
    m_pendingGaugeRefresh = false;
    event.Skip();
}

void MultiValueGraph::OnMouseEnterLeave(wxMouseEvent& event)
{
    // Capture without a pressed button means that the release didn't reach OnLeftUp, so the drag
    // is ended here. A drag still going on keeps its capture and its state, and so survives
    // leaving the window.
    if (!event.LeftIsDown() && HasCapture())
        ReleaseMouse();
    if (!HasCapture())
        m_cursorState = 0;
    event.Skip();
}

void MultiValueGraph::OnMouseWheel(wxMouseEvent& event)
{
    if (IsSlimData() || !m_initialised || m_statJob)
        return;
    const bool up = event.GetWheelRotation() > 0;
    // Over a key list longer than the graph the wheel scrolls the list, not the zoom.
    if (m_helpShown && IsHelpScrolled() && GetHelpPanelRect().Contains(event.GetPosition()))
    {
        ScrollHelpPanel(up ? -3 : 3);
        return;
    }
    if (event.ControlDown())
        MagnifyGraph(up ? MAGNIFY_PLUS_FAST : MAGNIFY_MINUS_FAST);
    else
        MagnifyGraph(static_cast<long>(up ? m_magnifySteps : -m_magnifySteps));
    m_needRepaint = true;
}
