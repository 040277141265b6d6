// The log graph, part: its popup menu and symbol choosers, the search, the statistics and saving a stretch.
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
// Popup menu

wxString MultiValueGraph::GetHoverSymbolByPos(const wxPoint& p) const
{
    // The rectangles are those PaintTitles recorded at the last paint, so a hit answers for the
    // titles as they stand on screen. The first rectangle holding the point wins, and an empty
    // result tells CreatePopupMenu that the click was not over a title.
    for (const auto& [name, rect] : m_titleRects)
        if (rect.Contains(p))
            return name;
    return wxString();
}

// Hands out a copy of the first entry with this name, in lane order, and leaves the caller's hash
// untouched when there is none. Changing the copy changes nothing in the profile: SelectSymbol and
// SelectSymbolDesc have to give it back through UpdateSymbol.
bool MultiValueGraph::SearchSymbolByName(const wxString& name, wxVariantHash& entry) const
{
    for (const MultiGraphDescNode& node : Desc().m_nodes)
        for (const wxVariantHash& e : node.m_symbols)
        {
            const auto n = e.find("name");
            if (n != e.end() && n->second.MakeString() == name)
            {
                entry = e;
                return true;
            }
        }
    return false;
}

// The mode says how deep the editor opens: 0 passes neither id, 1 the node's id, 2 both the node's
// and the symbol entry's. An id that can't be found or converted stays 0, so the editor is still
// opened, just with less preselected.
void MultiValueGraph::OpenDescEditor(long mode)
{
    long nodeId = 0, entryId = 0;
    wxVariantHash entry;
    // Without a symbol under the last popup, the selected symbol stands in, so the node and symbol
    // modes still have something to open.
    if (SearchSymbolByName(m_popupSymbol.empty() ? m_selectedSymbol : m_popupSymbol, entry))
    {
        long value = 0;
        const auto node = entry.find("node_id");
        // The conversion goes into a scratch value and is taken over only on success, so a
        // malformed id can't leave half a result in nodeId.
        if ((mode & 3) && node != entry.end() && node->second.Convert(&value))
            nodeId = value;
        const auto id = entry.find("id");
        if ((mode & 2) && id != entry.end() && id->second.Convert(&value))
            entryId = value;
    }
    if (!mvgpart::editors())
    {
        Logger::log(LOG_MESSAGE, "MultiValueGraph: no profile editor in this program");
        return;
    }
    mvgpart::editors()->OpenDescEditor(*this, m_descId, nodeId, entryId);
}

void MultiValueGraph::OpenThemeEditor()
{
    if (!mvgpart::editors())
    {
        Logger::log(LOG_MESSAGE, "MultiValueGraph: no theme editor in this program");
        return;
    }
    mvgpart::editors()->OpenThemeEditor(*this, m_themeId);
}

void MultiValueGraph::OpenProfilesEditor()
{
    if (!mvgpart::editors())
    {
        Logger::log(LOG_MESSAGE, "MultiValueGraph: no profiles editor in this program");
        return;
    }
    mvgpart::editors()->OpenProfilesEditor(*this);
}

// Every indexed symbol by its group, 20 to a column, then the flags by their group; the symbol the lane
// shows is checked.
wxMenu* MultiValueGraph::GetSymbolChooserMenu()
{
    // The menu belongs to the caller until it is appended to a parent, which then deletes it. The
    // map from item id to symbol name has to outlive it, because OnPopupMenu looks the id up
    // there; it is emptied here so that ids of an earlier menu no longer match.
    auto* menu = new wxMenu;
    m_symbolMenu.clear();
    std::vector<wxMenuItem*> items;
    auto add = [&](wxMenu* sub, const wxString& label, const wxString& name) {
        // The break comes before the 21st, 41st and so on: with 20 items present, 20 % 20 is 0 and
        // the next one opens a new column. The test for a count above zero keeps an empty submenu
        // from starting with a break.
        if (sub->GetMenuItemCount() > 0 && sub->GetMenuItemCount() % 20 == 0)
            sub->Break();
        const int id = wxNewId();
        m_symbolMenu[id] = name;
        wxMenuItem* item = sub->AppendCheckItem(id, label);
        if (name == m_popupSymbol)
            items.push_back(item);
    };
    if (GaugeDescManager* descs = GetDescManager())
    {
        wxSortedArrayString groups;
        descs->GetSymbolGroupListM(groups);
        for (const wxString& group : groups)
        {
            auto* sub = new wxMenu;
            SymbolGaugeDescArray list;
            descs->GetSymbolDescs(group, list);
            for (size_t j = 0; j < list.GetCount(); ++j)
                add(sub, list[j].m_title, list[j].m_symbolName);
            menu->AppendSubMenu(sub, group);
        }
        if (const QuorFlagDescManager* flags = descs->m_flagDescs)
        {
            auto* flagMenu = new wxMenu;
            // Flag groups are matched by title, not by position. Two groups with the same title
            // share the submenu of the first, and a group without a title gets none, so its flags
            // have nowhere to go below.
            std::map<wxString, wxMenu*> byGroup;
            for (size_t g = 0; g < flags->m_flagGroups.GetCount(); ++g)
            {
                const wxVariantHash& group = flags->m_flagGroups[g];
                const auto title = group.find("title");
                if (title == group.end() || byGroup.count(title->second.MakeString()))
                    continue;
                auto* sub = new wxMenu;
                byGroup[title->second.MakeString()] = sub;
                flagMenu->AppendSubMenu(sub, title->second.MakeString());
            }
            QuorFlagDescArray all;
            flags->GetAllDesc(all);
            // Names are copied out with their groups because the pairs sort by name first and
            // group second; filling the submenus from the sorted list puts the flags of each group
            // in name order.
            std::vector<std::pair<wxString, wxString>> named; // name, group
            for (const QuorFlagDesc* f : all)
                named.emplace_back(f->GetText("name"), f->GetText("group_title"));
            std::sort(named.begin(), named.end());
            for (const auto& [name, group] : named)
            {
                // A flag whose group title matches no submenu is left out of the menu.
                const auto sub = byGroup.find(group);
                if (sub != byGroup.end())
                    add(sub->second, name, name);
            }
            menu->AppendSubMenu(flagMenu, "Flags");
        }
    }
    // A symbol can be collected more than once, for example from two groups or as both a symbol
    // and a flag. The last item found gets the check mark, and with no item found nothing is
    // checked.
    if (!items.empty())
        items.back()->Check(true);
    return menu;
}

// Offers the gauge descriptors whose type equals the type of the popup's symbol. It reads
// m_popupSymbol, so CreatePopupMenu has to set that first. Without a descriptor manager the menu
// comes back empty but valid, so the caller can append it without a test.
wxMenu* MultiValueGraph::GetSymbolDescChooserMenu()
{
    auto* menu = new wxMenu;
    GaugeDescManager* descs = GetDescManager();
    if (!descs)
        return menu;
    const wxString type = descs->GetGaugeSymbolType(m_popupSymbol);
    wxVariantHash entry;
    // Minus one stands for no descriptor chosen; a missing or unreadable gaugedesc_id ends up
    // there as well.
    long current = -1;
    if (SearchSymbolByName(m_popupSymbol, entry))
    {
        const auto id = entry.find("gaugedesc_id");
        if (id == entry.end() || !id->second.Convert(&current))
            current = -1;
    }
    for (QUORGaugeDesc* desc : descs->m_gaugeDescs)
    {
        if (!desc || desc->GetType() != type)
            continue;
        // The id is all that the item's map entry carries to SelectSymbolDesc, so a descriptor
        // without a readable one can't be offered.
        long descId = -1;
        const auto id = desc->find("id");
        if (id == desc->end() || !id->second.Convert(&descId))
            continue;
        const int item = wxNewId();
        m_gaugeDescMenu[item] = descId;
        menu->AppendRadioItem(item, desc->GetName())->Check(descId == current);
    }
    // Bound on the chooser itself, so a miss is known to be the chooser's; the menu goes with its popup.
    menu->Bind(wxEVT_MENU, &MultiValueGraph::OnPopupMenuSelectSymbolDesc, this);
    return menu;
}

// Puts another symbol in the place of the one the popup was opened on. The entry keeps its
// remaining settings, such as its colour, since it is the old entry with a new name. Choosing the
// same symbol, or having no profile store, changes nothing.
void MultiValueGraph::SelectSymbol(const wxString& name)
{
    if (name == m_popupSymbol || !m_profiles)
        return;
    wxVariantHash entry;
    if (!SearchSymbolByName(m_popupSymbol, entry))
        return;
    // A symbol already in the profile needs a yes from m_ask. Where no question can be asked, the
    // collision counts as refused and the profile stays as it was.
    wxVariantHash other;
    if (SearchSymbolByName(name, other) &&
        !(m_ask && m_ask("The selected symbolname is alredy used.\nDo you really want to use for this item?",
                         "Symbolname collision")))
        return;
    // The symbols are unregistered while the profile still holds the old name and registered again
    // after the update, so the two calls enclose the change. Registering before UpdateSymbol would
    // work from the old name.
    unregisterSymbols();
    entry["name"] = name;
    // The new symbol starts with its own default gauge descriptor.
    entry.erase("gaugedesc_id");
    m_profiles->UpdateSymbol(m_drawnDescId, entry);
    // The popup's symbol follows the rename, since SelectSymbolDesc and the statistics find their
    // entry by this name and the old one may no longer be in the profile.
    m_popupSymbol = name;
    RegisterSymbols();
    m_changeFlags |= CHANGED_SYMBOL;
    RedrawWidget();
}

// Gives the popup's symbol another gauge descriptor. The name stays the same, so the symbols are
// not registered anew as they are in SelectSymbol; the updated entry and a redraw are enough.
void MultiValueGraph::SelectSymbolDesc(long descId)
{
    wxVariantHash entry;
    if (!m_profiles || !SearchSymbolByName(m_popupSymbol, entry))
        return;
    entry["gaugedesc_id"] = descId;
    m_profiles->UpdateSymbol(m_drawnDescId, entry);
    m_changeFlags |= CHANGED_SYMBOL_DESC;
    RedrawWidget();
}

// Fills the menu for a click position and rebuilds the maps from item id to profile, theme and
// marker kind. OnPopupMenu resolves the choice through these maps, so they and m_popupSymbol must
// stay as they are until the choice has been handled.
void MultiValueGraph::CreatePopupMenu(wxMenu& menu, wxPoint at)
{
    m_profileMenu.clear();
    m_themeMenu.clear();
    m_markerMenu.clear();
    // A caller without a click position gets the mouse's own; it comes in screen coordinates and
    // is converted, because the title rectangles are in client coordinates.
    if (at == wxDefaultPosition)
        at = ScreenToClient(wxGetMousePosition());
    // Set before the two choosers are built, as both read it. Outside a title it becomes empty,
    // which leaves out the symbol's own menu items.
    m_popupSymbol = GetHoverSymbolByPos(at);
    const bool overTitle = !m_popupSymbol.empty();
    if (overTitle)
        m_cursorState |= loggraph::MGCS_OVER_SYMBOL_TITLE;
    else
        m_cursorState &= ~loggraph::MGCS_OVER_SYMBOL_TITLE;
    if (overTitle)
    {
        menu.AppendSubMenu(GetSymbolChooserMenu(), "Select symbol");
        menu.AppendSubMenu(GetSymbolDescChooserMenu(), "Select symbol descriptor");
        menu.AppendSeparator();
    }
    auto* profiles = new wxMenu;
    auto* themes = new wxMenu;
    if (m_profiles)
    {
        for (const auto& [id, title] : m_profiles->GetMultiGraphDescProfiles())
        {
            const int item = wxNewId();
            // The check mark goes by the drawn profile, m_drawnDescId, while OnPopupMenu compares
            // the choice with m_descId. Where the two differ, picking the checked profile still
            // counts as a change. A profile without a title is shown by its id, such as "Profile
            // 7".
            m_profileMenu[item] = id;
            profiles->AppendRadioItem(item, title.empty() ? wxString::Format("Profile %u", id) : title)
                ->Check(id == m_drawnDescId);
        }
        for (const auto& [id, title] : m_profiles->GetMultiGraphThemeProfiles())
        {
            const int item = wxNewId();
            m_themeMenu[item] = id;
            themes->AppendRadioItem(item, title.empty() ? wxString::Format("Theme %u", id) : title)
                ->Check(id == m_drawnThemeId);
        }
    }
    menu.AppendSubMenu(profiles, "Profiles");
    menu.AppendSubMenu(themes, "Themes");
    auto* editors = new wxMenu;
    editors->Append(ID_DESC_EDITOR_PROFILE, "Open descriptor editor with the current profile");
    editors->Append(ID_DESC_EDITOR_NODE, "Open descriptor editor with the selected node");
    editors->Append(ID_DESC_EDITOR_SYMBOL, "Open descriptor editor with the selected symbol");
    editors->AppendSeparator();
    editors->Append(ID_THEME_EDITOR, "Open theme editor with the current profile");
    menu.AppendSubMenu(editors, "Editors");
    if (overTitle)
    {
        wxVariantHash entry;
        // The symbol's name serves as the title unless its entry has an e_title that isn't empty.
        wxString title = m_popupSymbol;
        if (SearchSymbolByName(m_popupSymbol, entry))
        {
            const auto t = entry.find("e_title");
            if (t != entry.end() && !t->second.MakeString().empty())
                title = t->second.MakeString();
        }
        menu.AppendSeparator();
        menu.Append(ID_SEARCH_SYMBOL, "Search for " + title);
        auto* stats = new wxMenu;
        // An anchor of -1 means no selection, and an anchor on the cursor spans no range, so the
        // item appears only for two different records.
        if (m_anchor != -1 && m_anchor != m_cursor)
            stats->Append(ID_STAT_SELECTED, "In selected");
        stats->Append(ID_STAT_SCREEN, "In visible screen");
        stats->Append(ID_STAT_WHOLE, "In whole log");
        menu.AppendSubMenu(stats, "Statistics for " + title);
    }
    menu.Append(ID_STAT_ALL, "Stat for all symbols in whole log");
    menu.AppendSeparator();
    auto* markers = new wxMenu;
    for (const auto& kind : m_markers)
    {
        const int item = wxNewId();
        m_markerMenu[item] = kind.first;
        markers->AppendCheckItem(item, kind.second.title)->Check(kind.second.show);
    }
    menu.AppendSubMenu(markers, "Markers");
    menu.AppendSeparator();
    auto* scroll = new wxMenu;
    scroll->AppendRadioItem(ID_SCROLLBAR_CAPTION, "Caption")->Check(m_scrollBarPos == 0);
    scroll->AppendRadioItem(ID_SCROLLBAR_FOOTER, "Footer")->Check(m_scrollBarPos == 1);
    menu.AppendSubMenu(scroll, "Scrollbar position");
}

// A running statistics job blocks the menu, since its items can start further reads of the
// history. In edit mode the click is passed on to the other handlers instead.
void MultiValueGraph::OnMouseRightDown(wxMouseEvent& event)
{
    if (m_statJob)
        return;
    if (IsEditMode())
    {
        event.Skip();
        return;
    }
    // The menu lives on the stack and takes its submenus with it when this method returns. The id
    // maps are members and survive it. A set m_popupRun takes the place of the real popup.
    wxMenu menu;
    CreatePopupMenu(menu, event.GetPosition());
    if (m_popupRun)
        m_popupRun(menu);
    else
        PopupMenu(&menu);
}

// Receives the choices of the descriptor menu before the graph's general handler does. As it never
// skips the event, an unknown id ends here with a log line and does not reach OnPopupMenu.
void MultiValueGraph::OnPopupMenuSelectSymbolDesc(wxCommandEvent& event)
{
    const auto found = m_gaugeDescMenu.find(event.GetId());
    if (found == m_gaugeDescMenu.end())
    {
        Logger::logf(LOG_MESSAGE, "symbol id not found. menuid=%i", event.GetId());
        return;
    }
    SelectSymbolDesc(found->second);
}

// Resolves a choice in two stages: fixed ids by the switch, then ids made for this menu by looking
// in one map after another. Each match ends the method, so an id is handled once.
void MultiValueGraph::OnPopupMenu(wxCommandEvent& event)
{
    const int id = event.GetId();
    switch (id)
    {
    case ID_DESC_EDITOR_PROFILE:
    case ID_DESC_EDITOR_NODE:
    case ID_DESC_EDITOR_SYMBOL:
        OpenDescEditor(id - ID_DESC_EDITOR_PROFILE);
        return;
    case ID_THEME_EDITOR:
        OpenThemeEditor();
        return;
    case ID_SEARCH_SYMBOL:
        SearchDlg(m_popupSymbol);
        return;
    case ID_STAT_SELECTED:
        // The anchor may lie on either side of the cursor: anchor 80 and cursor 20 give the range
        // 20 to 80. The selection is tested again here, apart from the test that put the item in
        // the menu.
        if (m_anchor != -1 && m_anchor != m_cursor)
            CalcStat(std::min(m_anchor, m_cursor), std::max(m_anchor, m_cursor), m_popupSymbol,
                     "In selected:");
        return;
    case ID_STAT_SCREEN:
        if (GetLeftIdx() >= 0)
            CalcStat(GetLeftIdx(), GetRightIdx(), m_popupSymbol, "In visible screen:");
        return;
    case ID_STAT_WHOLE:
        // Indices are inclusive, so a log of 1000 records is asked for as 0 to 999.
        CalcStat(0, getHistoryLen() - 1, m_popupSymbol, "In whole log:");
        return;
    case ID_STAT_ALL:
        startOverallStatisticsCalculationProcess();
        return;
    default:
        break;
    }
    const auto symbol = m_symbolMenu.find(id);
    if (symbol != m_symbolMenu.end())
    {
        SelectSymbol(symbol->second);
        return;
    }
    const auto gaugeDesc = m_gaugeDescMenu.find(id);
    if (gaugeDesc != m_gaugeDescMenu.end())
    {
        SelectSymbolDesc(gaugeDesc->second);
        return;
    }
    if (id == ID_SCROLLBAR_CAPTION || id == ID_SCROLLBAR_FOOTER)
    {
        m_scrollBarPos = id == ID_SCROLLBAR_FOOTER ? 1 : 0;
        RedrawWidget();
        return;
    }
    const auto profile = m_profileMenu.find(id);
    if (profile != m_profileMenu.end())
    {
        // The steps depend on each other: the old profile's symbols go first, then the new id is
        // set, ResolveProfiles works from it, and the symbols are registered from the result. The
        // id is kept as decimal text in the gauge's properties, 12 as "12", and saved through the
        // group manager where there is one.
        if (profile->second == m_descId)
            return;
        unregisterSymbols();
        m_descId = profile->second;
        ResolveProfiles();
        RegisterSymbols();
        m_gaugeProperties.m_descName = wxString::Format("%u", m_descId);
        if (m_groupManager)
            m_groupManager->SaveDesc(m_gaugeProperties.m_id, m_gaugeProperties.m_descName);
        m_changeFlags |= CHANGED_DESC_PROFILE;
        RedrawWidget();
        return;
    }
    const auto marker = m_markerMenu.find(id);
    if (marker != m_markerMenu.end())
    {
        // For a check item the event carries the state after the click, so it is passed on as it
        // is and not inverted.
        ShowMarkers(marker->second, event.IsChecked());
        return;
    }
    const auto theme = m_themeMenu.find(id);
    if (theme != m_themeMenu.end())
    {
        // Choosing the current theme does nothing, so neither a save nor a change flag results.
        // Unlike a profile change, this one leaves the registered symbols alone.
        if (theme->second == m_themeId)
            return;
        m_themeId = theme->second;
        ResolveProfiles();
        m_gaugeProperties.m_themeName = wxString::Format("%u", m_themeId);
        if (m_groupManager)
            m_groupManager->SaveTheme(m_gaugeProperties.m_id, m_gaugeProperties.m_themeName);
        m_changeFlags |= CHANGED_THEME;
        RedrawWidget();
        return;
    }
    // Not one of this graph's items (the base's own menus, or an id of an older build).
    event.Skip();
}

// ---------------------------------------------------------------------------------------------------
// Search

void MultiValueGraph::SearchDlg(const wxString& symbol)
{
    // One reader of the history at a time: a second search, or one during a statistics job, is
    // refused silently.
    if (!m_history || m_statJob || m_searching)
        return;
    ConfigBase* settings = ConfigHelper2::getConfig(0);
    wxArrayString past;
    LogSearchHistoryHelper::Load("/MultiGraph", past, settings);
    wxArrayString symbols;
    for (const MultiGraphDescNode& node : Desc().m_nodes)
        for (const wxVariantHash& entry : node.m_symbols)
        {
            const auto name = entry.find("name");
            if (name != entry.end())
                symbols.Add(name->second.MakeString());
        }
    // The search's worker reads the graph's history: the graph fetches nothing until the dialog is gone.
    m_searching = true;
    m_timer.Stop();
    int code = wxID_CANCEL;
    {
        // The inner block ends the dialog's life before m_searching is cleared. What is needed
        // from it, the results and the search texts, is copied out first, and only on OK; after a
        // cancel the earlier results stay on the summary bar.
        SearchDialog dialog(this, m_history, "Search in log with expression...", past, symbols);
        if (!symbol.empty())
            dialog.SetSearchString(symbol);
        // A real selection, with two different ends, becomes the section to search. A single
        // record or no selection leaves the dialog's own section in place.
        const auto sel = GetSelection();
        if (sel.first >= 0 && sel.first != sel.second)
            dialog.SetSearchSection(Section(sel.first, sel.second));
        code = m_searchRun ? m_searchRun(dialog) : dialog.ShowModal();
        if (code == wxID_OK)
        {
            m_searchResults = dialog.m_results;
            past = dialog.m_pastSearches;
        }
    }
    m_searching = false;
    if (m_initialised)
        m_timer.Start(100);
    if (code != wxID_OK)
    {
        SetFocus();
        return;
    }
    // The search texts are stored before the results are looked at, so a search without a hit is
    // remembered too. The repaint is asked for in that case as well, because the summary bar has
    // to drop the marks of the previous search.
    LogSearchHistoryHelper::Save("/MultiGraph", past, settings);
    m_needRepaint = true;
    if (m_searchResults.IsEmpty())
        return;
    // The results window is not modal and gets a fresh id, to which the handler is bound, so
    // several such windows can stand open side by side. The graph is its parent and deletes it at
    // the latest with itself; m_lastResultWindow points to the newest.
    const int id = wxNewId();
    auto* results = new SearchResultDialog(this, id, m_searchResults, "Search result");
    Bind(wxEVT_GENERAL, &MultiValueGraph::OnSearchResultBox, this, id);
    results->m_graph = this;
    results->Show();
    m_lastResultWindow = results;
}

void MultiValueGraph::OnSearchResultBox(GeneralEvent& event)
{
    // Turns a hit picked in the results window into the selection. Both ends must be present and
    // numeric, or the event is dropped without touching the selection.
    const wxVariantHash values = event.GetValues();
    const auto start = values.find("start_idx");
    const auto end = values.find("end_idx");
    long a = 0, b = 0;
    if (start == values.end() || end == values.end() || !start->second.Convert(&a) ||
        !end->second.Convert(&b))
        return;
    // The results window stays open while the graph goes on, so the hit is checked against the
    // history's length now. With 500 records, 0 to 499 are accepted. During a search or a
    // statistics job the pick is ignored.
    const int n = getHistoryLen();
    if (m_statJob || m_searching || a < 0 || b < 0 || a >= n || b >= n)
        return;
    // The cursor lands on the end of the hit and counts as chosen by the user, so PaintTitles
    // shows that record's values instead of the program's.
    m_anchor = static_cast<int>(a);
    m_cursor = static_cast<int>(b);
    m_cursorChosen = true;
    m_changeFlags |= CHANGED_SELECTION;
    MagnifyGraphBetween(m_anchor, m_cursor);
    RefreshSelectedTimeInfoBar();
    m_needRepaint = true;
}

// ---------------------------------------------------------------------------------------------------
// Statistics and saving

void MultiValueGraph::ShowStatProgress(bool show)
{
    // The window is made at the first show and then kept, being shown and hidden from there on.
    // Hiding before it was ever made does nothing.
    if (show && !m_statProgress)
    {
        auto* window =
            new wxDialog(this, wxID_ANY, "Statistics", wxDefaultPosition, wxSize(260, 70), wxCAPTION);
        auto* gauge = new wxGauge(window, wxID_ANY, 100, wxPoint(10, 10), wxSize(230, 20));
        gauge->Pulse();
        m_statProgress = window;
    }
    if (m_statProgress)
        m_statProgress->Show(show);
}

bool MultiValueGraph::startOverallStatisticsCalculationProcess()
{
    // The job pointer doubles as the busy flag: it is set from here until OnStatEvent takes it
    // away. A false result means that nothing was started and the running job goes on undisturbed.
    if (m_statJob)
    {
        Logger::log(LOG_MESSAGE, "MultiValueGraph: statistics already running");
        return false;
    }
    DisableLogPlay();
    ShowStatProgress(true);
    m_statJob.reset(loggraph::StatisticsJob::StartOverall(this, m_history, m_historyLen));
    return true;
}

bool MultiValueGraph::CalcStat(int start, int end, const wxString& symbol, const wxString& title)
{
    if (m_statJob)
    {
        Logger::log(LOG_MESSAGE, "MultiValueGraph: statistics already running");
        return false;
    }
    // The ends may be given in either order, since the smaller one becomes startidx. The symbol
    // and title travel with the parameters of the job. Replay is disabled before the worker starts
    // on the history.
    wxVariantHash params;
    params["startidx"] = static_cast<long>(std::min(start, end));
    params["endidx"] = static_cast<long>(std::max(start, end));
    params["target_symbol"] = symbol;
    params["title"] = title;
    DisableLogPlay();
    ShowStatProgress(true);
    m_statJob.reset(loggraph::StatisticsJob::StartRange(this, m_history, params, wxString2Int2DoubleHash()));
    return true;
}

void MultiValueGraph::OnStatEvent(GeneralEvent& event)
{
    const int id = event.GetId();
    if (id == kCursorPositionEventId)
    {
        // The record the rest of the program shows. Online these come at the line rate, faster than a
        // range is drawn: only the newest is kept, and the cursor goes there once, after the events
        // already queued, so a backlog costs one drawing and never holds the window thread.
        m_followTarget = event.GetInt();
        if (!m_followPending)
        {
            m_followPending = true;
            CallAfter(&MultiValueGraph::FollowProgramRecord);
        }
        return;
    }
    if (id != loggraph::StatisticsJob::kRangeEventId && id != loggraph::StatisticsJob::kOverallEventId)
    {
        event.Skip();
        return;
    }
    // Whatever the job found, the progress window goes.
    ShowStatProgress(false);
    // The client data names the job that ended and is only compared, not used as a pointer to read
    // from. An end from a job other than the current one stops here, so its result can't be taken
    // for the new one's.
    if (!m_statJob || event.GetClientData() != m_statJob.get())
        return;
    // The worker wrote its tables before it posted this end: they are complete and no longer written.
    std::unique_ptr<loggraph::StatisticsJob> job = std::move(m_statJob);
    if (id == loggraph::StatisticsJob::kOverallEventId)
        m_overallStats = std::move(job->Overall());
    // The finished job is gone before the graph moves again. With m_statJob already empty, the
    // guards that test it let the calls below through.
    job.reset();
    // A first index of -1 means no range is waiting. The pair is copied and reset before
    // ShowRange, so a range set during that call would not be wiped afterwards.
    if (m_pendingRange.first >= 0)
    {
        const auto range = m_pendingRange;
        m_pendingRange = {-1, -1};
        ShowRange(range.first, range.second);
        NormalizeCursor();
    }
    if (id == loggraph::StatisticsJob::kRangeEventId)
    {
        // A range result without both of its indices is dropped, and the previous m_rangeStat
        // stays. A valid one replaces it as a whole.
        const wxVariantHash values = event.GetValues();
        if (values.find("startidx") == values.end() || values.find("endidx") == values.end())
            return;
        m_rangeStat = values;
    }
    m_needRepaint = true;
}

// Finds the values of the record the program shows, cheapest source first: the copy from the last
// call, then a lane column on the same record, then the history itself. The pointer leads to
// m_programValues, whose contents change when the index does, so callers should not hold on to it.
const DoubleHash* MultiValueGraph::ProgramValues()
{
    if (m_programIndex < 0 || !m_history)
        return nullptr;
    if (m_programValuesIndex == m_programIndex)
        return &m_programValues;
    for (const auto& col : m_lanes.Columns())
        if (col->recordIndex == m_programIndex && col->GetValues())
        {
            m_programValues = *col->GetValues();
            m_programValuesIndex = m_programIndex;
            return &m_programValues;
        }
    // Not while a worker reads the history.
    if (m_statJob || m_searching)
        return nullptr;
    const std::unique_ptr<DoubleHash> record = mvgpart::fetchRecord(*m_history, m_programIndex);
    if (!record)
        return nullptr;
    // The index is stored with the values and marks the copy as valid for later paints. A failed
    // fetch leaves both alone, so the next call tries again.
    m_programValues = *record;
    m_programValuesIndex = m_programIndex;
    return &m_programValues;
}

void MultiValueGraph::FollowProgramRecord()
{
    // Cleared before the guards: if an early return left it set, OnStatEvent would queue no
    // further call and the cursor would stop following for good.
    m_followPending = false;
    // Not while a worker reads the history.
    if (!m_initialised || m_statJob || m_searching || IsSlimData())
        return;
    // The distance in records becomes whole steps of the resolution. From 1000 to 1047 at
    // resolution 10 it is 47 / 10, so 4 steps; a distance below one step gives 0. The lower bound
    // of 1 avoids a division by zero.
    const int r = std::max(1, m_zoom.resolution);
    MoveCursor((m_followTarget - m_cursor) / r, false);
    // The cursor went where the program is (to the column nearest it): the titles show the program's
    // record itself again.
    m_cursorChosen = false;
    m_needRepaint = true;
}

bool MultiValueGraph::SaveSelectedArea()
{
    // Without a history or a savable selection, the user is not asked for a file at all.
    if (!m_history || !loggraph::IsSavableSelection(m_anchor, m_cursor))
        return false;
    // The file selector is opened without its own overwrite prompt, because that question goes to
    // SaveSelectedRange as a callback; with both, the user could be asked twice.
    const wxString chosen = m_saveHooks.choose
                                ? m_saveHooks.choose()
                                : wxFileSelector("Save the selected area", wxEmptyString, wxEmptyString,
                                                 "quorlog", "Logs (*.quorlog)|*.quorlog", wxFD_SAVE, this);
    if (chosen.empty())
        return false;
    const auto ask = m_saveHooks.askOverwrite ? m_saveHooks.askOverwrite : [this](const wxString& path) {
        return wxMessageBox(wxString::Format("%s already exists.\nDo you want to replace it?", path),
                            "Save the selected area", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION,
                            this) == wxYES;
    };
    wxString error;
    const bool saved =
        loggraph::SaveSelectedRange(*m_history, m_firmwareInfo, chosen, m_anchor, m_cursor, ask, error);
    // A failure with an empty error text stays silent and shows only in the result; one with a
    // text is reported through the hook or a message box.
    if (!saved && !error.empty())
    {
        if (m_saveHooks.report)
            m_saveHooks.report(error);
        else
            wxMessageBox(error, "Save the selected area", wxOK | wxICON_ERROR, this);
    }
    return saved;
}
