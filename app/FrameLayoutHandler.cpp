/*
 * Builds the main window's toolbars from a layout database, docks them through an AUI manager and
 * keeps the toolbar menu and the fixed tabs in step with them. Init turns the rows into holders
 * keyed by toolbar name, records the resulting arrangement as the one to reset to, and then lays
 * the saved perspective over it. Changes to single items open the database for one statement and
 * write at once. The handler sits on the frame's event handler stack, so it sees the frame's
 * commands and has to leave the stack before it dies.
 */
#include "app/FrameLayoutHandler.h"

#include "comm/device/DeviceControllerEvents.h"
#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/Geometry.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "common/ui/SizerHelper.h"
#include "config/ConfigFile.h"
#include "config/ErrorPresenter.h"
#include "widgets/QuorWidgetBase.h"
#include "widgets/groups/AuiMDIChildPage.h"

#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/wxsqlite3.h>

#include <algorithm>

namespace {
/// Dockable on all four sides, movable, border, gripper, toolbar, close button; not floatable, not
/// resizable, no caption.
const unsigned kToolBarPaneState = wxAuiPaneInfo::optionTopDockable | wxAuiPaneInfo::optionBottomDockable |
                                   wxAuiPaneInfo::optionLeftDockable | wxAuiPaneInfo::optionRightDockable |
                                   wxAuiPaneInfo::optionMovable | wxAuiPaneInfo::optionPaneBorder |
                                   wxAuiPaneInfo::optionGripper | wxAuiPaneInfo::optionToolbar |
                                   wxAuiPaneInfo::buttonClose;

void logPanePiece(const wxString& line)
{
    Logger::log(LOG_MESSAGE, line);
}

/// Runs a database step; a failure is logged and goes on to the caller.
template <class Step> auto guarded(Step step) -> decltype(step())
{
    try
    {
        return step();
    }
    catch (wxSQLite3Exception&)
    {
        LOG_HERE("SQlite3Exception catched");
        throw;
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------

AuiPaneToolBar::AuiPaneToolBar(wxWindow* parent, const wxString& orientation, const wxString& name,
                               long style)
    : m_orientation(orientation), m_name(name)
{
    // The name is also the link between pane, perspective and menu: OnMenu finds the pane by its
    // item's label, and LoadLayout finds the item by the pane's caption. Changing one of them
    // alone breaks the show and hide items.
    m_paneInfo.Name(name).Caption(name);
    m_paneInfo.state = kToolBarPaneState;
    m_paneInfo.dock_direction = wxAUI_DOCK_LEFT;
    // AUI places higher layers farther from the centre, so the toolbars lie outside panes of lower
    // layers.
    m_paneInfo.dock_layer = 10;
    m_paneInfo.dock_row = 0;
    m_paneInfo.dock_pos = 0;
    m_paneInfo.dock_proportion = 0;
    long orientationBit = 0;
    if (orientation == "vertical")
        orientationBit = wxTB_VERTICAL;
    else if (orientation == "horizontal")
    {
        orientationBit = wxTB_HORIZONTAL;
        m_paneInfo.dock_direction = wxAUI_DOCK_TOP;
    }
    m_toolBar =
        new bcToolBar(parent, -1, name, style | orientationBit | wxTB_FLAT | wxTB_DOCKABLE | wxTB_NODIVIDER);
    m_toolBar->SetName(name);
}

wxSize AuiPaneToolBar::GetSize() const
{
    return m_toolBar->GetSize();
}

// ---------------------------------------------------------------------------------------------------------

QuorAuiManager::QuorAuiManager(wxWindow* managed, unsigned flags) : wxAuiManager(managed, flags)
{
    // Handlers bound at run time are asked before the event table of wxAuiManager, so this one
    // decides first whether the base class paints at all. Skipping the event is what lets the base
    // class do it.
    Bind(wxEVT_PAINT, &QuorAuiManager::OnManagedPaint, this);
}

void QuorAuiManager::OnManagedPaint(wxPaintEvent& event)
{
    // The frame is asked to paint again with every paint of the pages' windows, while the docks' art
    // (sashes, borders, captions) lies only between the panes. A paint of nothing but what the panes'
    // windows cover shows none of it: the docks are rendered only when some of it is to be painted.
    wxWindow* managed = GetManagedWindow();
    if (!managed)
    {
        event.Skip();
        return;
    }
    wxRegion art = managed->GetUpdateRegion();
    // Hidden children cover nothing, so their area stays in the region. Top-level children are
    // placed in screen coordinates and must not be subtracted from a region in the frame's own. If
    // the visible children cover the whole update region, it ends up empty and the docks are not
    // painted.
    for (const wxWindow* child : managed->GetChildren())
        if (child->IsShown() && !child->IsTopLevel())
            art.Subtract(child->GetRect());
    // A paint left without a paint DC is done all the same under GTK, and making one (a drawing context
    // with the frame's colours and font looked up) costs more than the rest of such a paint.
    if (!art.IsEmpty())
        event.Skip();
}

bool QuorAuiManager::AddPane1(AuiPaneToolBar* pane)
{
    AddPane(pane->m_toolBar, pane->m_paneInfo);
    return false;
}

// The target takes the new position only if its pane allows that side; otherwise it is left
// untouched. A drop on the centre, or any direction other than the four sides, falls to the
// default and is refused.
bool QuorAuiManager::ProcessDockResult(wxAuiPaneInfo& target, const wxAuiPaneInfo& newPos)
{
    bool allowed = false;
    switch (newPos.dock_direction)
    {
    case wxAUI_DOCK_TOP:
        allowed = target.IsTopDockable();
        break;
    case wxAUI_DOCK_BOTTOM:
        allowed = target.IsBottomDockable();
        break;
    case wxAUI_DOCK_LEFT:
        allowed = target.IsLeftDockable();
        break;
    case wxAUI_DOCK_RIGHT:
        allowed = target.IsRightDockable();
        break;
    default:
        break;
    }
    if (allowed)
        target = newPos;
    return allowed;
}

// ---------------------------------------------------------------------------------------------------------

FrameLayoutHandler::FrameLayoutHandler(wxFrame* frame, QuorContext* context, RTDataMgrBase* rtDataMgr)
    : m_frame(frame), m_context(context), m_rtDataMgr(rtDataMgr)
{
    m_auiManager = std::make_unique<QuorAuiManager>(m_frame, wxAUI_MGR_DEFAULT);
    // The manager takes ownership of the art provider and deletes it.
    m_auiManager->SetArtProvider(new wxAuiDefaultDockArtbcToolBar);
    m_auiManager->SetFlags(wxAUI_MGR_DEFAULT & ~wxAUI_MGR_ALLOW_FLOATING);
    Bind(wxEVT_QUOR_DEVICE_CONTROLLER, &FrameLayoutHandler::OnDeviceControllerEvent, this);
    Bind(wxEVT_COMMUNICATION, &FrameLayoutHandler::OnCommunicationEvent, this);
    // Bound once for every flag menu; commands that are not a flag's go on.
    Bind(wxEVT_MENU, &FrameLayoutHandler::OnFlagMenu, this);
    // Pushed last, when the manager and the bindings are in place, because from here on the
    // frame's events pass through this handler.
    m_frame->PushEventHandler(this);
}

FrameLayoutHandler::~FrameLayoutHandler()
{
    // The tabs may outlive the handler (the frame closes them later); their close must not reach it.
    for (int id : {ID_WELCOME_TAB, ID_LOG_TAB})
        if (wxWindow* tab = wxWindow::FindWindowById(id))
            tab->Unbind(wxEVT_CLOSE_WINDOW, &FrameLayoutHandler::OnTabClose, this);
    // The handler leaves the frame's stack first, so no further frame event reaches an object
    // being taken apart. UnInit then takes the manager off the frame while the frame still exists.
    // Flags, tools and controls follow while the toolbars that carry them are still there.
    m_frame->RemoveEventHandler(this);
    m_auiManager->UnInit();
    m_auiManager.reset();
    ClearFlags();
    ClearToolBarTools();
    ClearControls();
    // Only the holders go here; their toolbars are the frame's windows and go with it.
    m_toolBars.clear();
}

// Stores a new symbol for the item's row. An id of -1 stands for an item without a row and gives
// false; a database failure comes out as an exception, not as false.
bool FrameLayoutHandler::SaveSymbol(int itemId, const wxString& symbol)
{
    if (itemId == -1)
        return false;
    return guarded([&] {
        LayoutStore(m_layoutFile).SetItemName(itemId, symbol);
        return true;
    });
}

// Gives 1 for a database, 0 for XML and -1 for anything else. The extension is compared as
// written, so "layout.db" gives 1 and "layout.DB" gives -1. Init and the database writes go ahead
// only on 1.
short FrameLayoutHandler::isUseSQL() const
{
    const wxString ext = wxFileName(m_layoutFile).GetExt();
    if (ext == "db" || ext == "s3db")
        return 1;
    if (ext == "xml")
        return 0;
    return -1;
}

// Returns false when the file is no database by its extension or its toolbars could not be loaded;
// the saved perspective is then not applied and the reset arrangement not recorded.
bool FrameLayoutHandler::Init(const wxString& perspective, const wxString& layoutFile)
{
    m_perspective = perspective;
    m_layoutFile = layoutFile;
    if (isUseSQL() != 1)
        return false;
    if (!LoadFromSQL())
        return false;
    // Both limits at 1.0 let a dock take up the full width or height of the frame, where AUI would
    // otherwise hold it to a fraction.
    m_auiManager->SetDockSizeConstraint(1.0, 1.0);
    // The toolbars as they stand without a saved layout, as the first start shows them: where Reset
    // Toolbar Layout brings them back.
    m_auiManager->Update();
    // This has to come before LoadLayout: afterwards the manager would give the user's saved
    // arrangement instead.
    m_shippedPerspective = m_auiManager->SavePerspective();
    LoadLayout();
    m_auiManager->Update();
    return true;
}

// Undoes what the last load put into the menu. Each Unbind repeats the arguments of its Bind,
// since wxWidgets finds the binding by them; a binding left behind would pile up with every
// reload.
void FrameLayoutHandler::dropToolBarMenuEntries()
{
    if (!m_toolBarMenu)
        return;
    const int main = m_toolBarMenu->FindItem("Main");
    if (main != wxNOT_FOUND)
        m_toolBarMenu->Destroy(main);
    // Entries of an earlier load name toolbars that may no longer exist; each load makes its own.
    for (int id : m_toolBarMenuIds)
    {
        if (m_toolBarMenu->FindItem(id))
            m_toolBarMenu->Destroy(id);
        Unbind(wxEVT_MENU, &FrameLayoutHandler::OnMenu, this, id);
    }
    m_toolBarMenuIds.clear();
    // The tool items themselves went with the "Add tool" submenu, whose id is among those
    // destroyed above. Only their bindings are left to undo.
    for (const auto& item : m_addToolItems)
        Unbind(wxEVT_MENU, &FrameLayoutHandler::OnAddToolMenu, this, item.first);
    m_addToolItems.clear();
}

// The first of each pair is the type handed to AddTool, the second the label in the menu.
const std::vector<std::pair<wxString, wxString>>& FrameLayoutHandler::AddableTools()
{
    static const std::vector<std::pair<wxString, wxString>> tools = {
        {"SerialMode", "Online/offline switch"},
        {"Pause", "Pause of the log replay"},
    };
    return tools;
}

// Makes one submenu per toolbar with every addable tool in it: 3 toolbars and 2 tools give 6
// items. Each item has an id of its own that m_addToolItems maps to its toolbar and tool type,
// which is how OnAddToolMenu knows what was chosen.
void FrameLayoutHandler::appendAddToolMenu(const std::vector<wxString>& bars)
{
    if (!m_toolBarMenu || bars.empty())
        return;
    auto* add = new wxMenu;
    for (const wxString& name : bars)
    {
        auto* tools = new wxMenu;
        for (const auto& tool : AddableTools())
        {
            const int id = wxWindow::NewControlId();
            tools->Append(id, tool.second, "Put the tool at the end of the toolbar \"" + name + "\"");
            m_addToolItems[id] = {name, tool.first};
            Bind(wxEVT_MENU, &FrameLayoutHandler::OnAddToolMenu, this, id);
        }
        // Not the toolbar's bare name: that is the label of its show and hide item.
        add->AppendSubMenu(tools, "To \"" + name + "\"");
    }
    const int id = wxWindow::NewControlId();
    m_toolBarMenu->Append(id, "Add tool", add);
    // Kept with the toolbar ids, so that the next load removes the whole submenu along with them.
    m_toolBarMenuIds.push_back(id);
}

void FrameLayoutHandler::OnAddToolMenu(wxCommandEvent& event)
{
    const auto found = m_addToolItems.find(event.GetId());
    if (found == m_addToolItems.end())
        return;
    AddTool(found->second.first, found->second.second);
}

// Adds the tool to a loaded toolbar, or gives null if none has that name. The item id passed on is
// -1, the value the database methods here take for an item without a row.
QuorToolBarToolBase* FrameLayoutHandler::AddTool(const wxString& paneName, const wxString& type)
{
    const auto holder = m_toolBars.find(paneName);
    if (holder == m_toolBars.end())
        return nullptr;
    return AddNewToolBarTool(holder->second->m_toolBar, paneName, type, -1, wxString());
}

namespace {
/// The toolbars of a layout file; false when there are none to read: a missing file or table (the store
/// tells of those), or a file that is no layout database, with what the database library said in `problem`.
bool readLayout(const wxString& file, std::vector<LayoutStore::ToolBar>& bars, wxString& problem)
{
    // A store that is not usable gives false with `problem` left empty, a database error gives
    // false with a text in it. LoadFromSQL tells the two cases apart by that alone.
    const LayoutStore store(file);
    try
    {
        if (!store.IsUsable())
            return false;
        bars = store.ReadToolBars();
        return true;
    }
    catch (const wxSQLite3Exception& e)
    {
        problem = e.GetMessage();
        return false;
    }
}
} // namespace

// A readable file goes straight to loadToolBars. An unreadable one is replaced by the shipped copy
// and read once more; if that fails too, m_layoutLeftOut is set and the user is told the remedy.
// The error box comes before the toolbars are built, so a box from the replacement is already
// answered by then.
bool FrameLayoutHandler::LoadFromSQL()
{
    // The user is told of a missing file; it is not made here. A file that is no layout database is told
    // too, in a box as a settings file that cannot be read is: without it the window would come up without
    // a toolbar, not even the replay's, and a line in the log alone would leave that unexplained.
    m_layoutLeftOut = false;
    std::vector<LayoutStore::ToolBar> bars;
    wxString problem;
    if (readLayout(m_layoutFile, bars, problem))
        return loadToolBars(bars);
    // No text means a missing file or table. Nothing is moved aside in that case, as there is no
    // damaged layout to keep.
    if (problem.empty())
        return false;
    const wxString cannot = "The layout file " + m_layoutFile + " cannot be read (" + problem + ")";
    wxString keptAs, shipped, remedy;
    if (takeShippedLayout(keptAs, shipped, remedy))
    {
        // Cleared so that the message below carries the error of the shipped copy and not the one
        // of the first file.
        problem.clear();
        if (readLayout(m_layoutFile, bars, problem))
        {
            ErrorPresenter::get().showError("Layout file", cannot + ". It is kept as " + keptAs +
                                                               ", and the shipped toolbars are back from " +
                                                               shipped + ".");
            return loadToolBars(bars);
        }
        remedy = "The shipped copy put in its place from " + shipped + " cannot be read either (" + problem +
                 "): install QuorDesk again and pick View > Reset Toolbar Layout.";
    }
    m_layoutLeftOut = true;
    ErrorPresenter::get().showError("Layout file",
                                    cannot + "; the toolbars it holds are left out. " + remedy);
    return false;
}

// Moves the unreadable file aside and copies the shipped one into its place. On true, `keptAs` and
// `shipped` name the two files for the message; on false, `remedy` holds a sentence that tells the
// user what to do. The checks come before the rename, so a missing shipped copy leaves the user's
// file where it is.
bool FrameLayoutHandler::takeShippedLayout(wxString& keptAs, wxString& shipped, wxString& remedy)
{
    const wxString name = wxFileName(m_layoutFile).GetFullName();
    const wxString program = DirHelper::GetPath(DH_PROGRAM, false);
    shipped =
        program.empty() ? wxString() : program + DirHelper::Separ() + "config" + DirHelper::Separ() + name;
    const wxString pick = " and pick View > Reset Toolbar Layout.";
    if (shipped.empty() || !wxFileName::FileExists(shipped))
    {
        remedy = "QuorDesk's folder holds no shipped copy (" + shipped + "): put one there, or a " + name +
                 " of another installation in place of this file," + pick;
        return false;
    }
    // When the layout file is itself the shipped copy, the rename below would take away the very
    // file that is to be copied.
    if (wxFileName(shipped).SameAs(wxFileName(m_layoutFile)))
    {
        remedy = "It is the copy QuorDesk was installed with: install QuorDesk again, or put a " + name +
                 " of another installation in its place," + pick;
        return false;
    }
    keptAs = SettingsRead::asideName(m_layoutFile);
    // The last argument forbids overwriting: an existing file of that name makes the rename fail,
    // and the user gets the remedy instead.
    if (!wxRenameFile(m_layoutFile, keptAs, false))
    {
        remedy = "It could not be moved aside to " + keptAs + ": copy " + shipped + " over it" + pick;
        return false;
    }
    wxString error;
    if (!AtomicFile::copy(shipped, m_layoutFile, &error))
    {
        // The user's file stays where it was, as it was.
        wxRenameFile(keptAs, m_layoutFile, false);
        remedy = "The shipped copy " + shipped + " could not be put in its place (" + error +
                 "): copy it over" + " the file" + pick;
        return false;
    }
    Logger::log(LOG_MESSAGE, "Layout: " + m_layoutFile + " could not be read; kept as " + keptAs +
                                 ", the shipped copy " + shipped + " put in its place");
    return true;
}

bool FrameLayoutHandler::loadToolBars(const std::vector<LayoutStore::ToolBar>& bars)
{
    // The old entries go before new ones are appended, because the new ids are collected in the
    // same lists that this call empties.
    dropToolBarMenuEntries();
    std::vector<wxString> loaded;
    for (const LayoutStore::ToolBar& bar : bars)
    {
        const int rowId = bar.id;
        const wxString& name = bar.name;
        const bool horizontal = bar.horizontal;
        LayoutRules::ToolBarSizes sizes;
        // A toolbar with unusable sizes is skipped with all its items, before a window or menu
        // entry is made for it; the other toolbars still load.
        if (!LayoutRules::ComputeToolBarSizes(horizontal, bar.flagSize, bar.iconWidth, bar.iconHeight, sizes))
        {
            const wxString text = wxString::Format(
                "Layout toolbar %i \"%s\" is left out: its sizes give tool images of %i x %i pixels", rowId,
                name, sizes.image.x, sizes.image.y);
            LOG_HERE(text);
            ErrorPresenter::get().userLog(2, text);
            continue;
        }
        auto holder =
            std::make_unique<AuiPaneToolBar>(m_frame, horizontal ? "horizontal" : "vertical", name, 0);
        holder->m_toolBar->SetToolBitmapSize(sizes.image);
        holder->m_flagSize = sizes.flagSize;

        if (m_toolBarMenu)
        {
            const int id = wxWindow::NewControlId();
            m_toolBarMenu->AppendCheckItem(id, name, "");
            // One binding per item, each to the same method. OnMenu needs no table of ids, as it
            // takes the pane's name from the item's label.
            Bind(wxEVT_MENU, &FrameLayoutHandler::OnMenu, this, id);
            m_toolBarMenu->Check(id, true);
            m_toolBarMenuIds.push_back(id);
        }

        holder->m_toolBarId = rowId;
        for (const LayoutStore::Item& item : bar.items)
        {
            const wxString& type = item.type;
            const wxString& itemName = item.name;
            const wxString& param = item.param;
            const int size = item.size;
            const int itemId = item.id;
            if (type == "Flag")
            {
                // The toolbar's name goes into the flag as its group, and addFlagBeside later
                // finds the holder in m_toolBars by it.
                if (QuorWidgetBase* flag = AddFlag(holder->m_toolBar, holder->m_flagSize, itemName, itemId))
                    flag->m_gaugeProperties.m_groupName = name;
            }
            else if (type == "Icon")
                AddToolBarTool(holder->m_toolBar, itemName, -1, param, itemId);
            else if (type == "Control")
                AddControl(holder->m_toolBar, itemName, wxSize(size, sizes.controlHeight), itemId);
            else if (type == "None" && itemName == "Separator")
                holder->m_toolBar->AddSeparator();
        }
        // Realize lays out the tools added above, so it has to follow the last of them and precede
        // the docking, which needs the finished size.
        holder->m_toolBar->Realize();
        SendObject(9, nullptr, "");
        m_auiManager->AddPane1(holder.get());
        const auto same = m_toolBars.find(name);
        if (same != m_toolBars.end())
        {
            // Names are meant to be unique; the pane of an earlier row of the same name would stay on the
            // frame after every reload, so it goes now.
            m_auiManager->DetachPane(same->second->m_toolBar);
            same->second->m_toolBar->Destroy();
        }
        m_toolBars[name] = std::move(holder);
        // A name that occurs in two rows is listed once, so the "Add tool" menu offers one submenu
        // for the toolbar that remains.
        if (std::find(loaded.begin(), loaded.end(), name) == loaded.end())
            loaded.push_back(name);
    }
    appendAddToolMenu(loaded);
    // Tools made after the link's last word show the link as it stands, not as a start before any.
    if (m_lastDeviceEvent)
        postToTools(*m_lastDeviceEvent);
    return true;
}

// Applies the saved perspective and then sets the menu ticks from the panes, since the perspective
// may hide some of them. An empty perspective, as on a first start, is passed over without a log
// line; a corrupt one is logged.
void FrameLayoutHandler::LoadLayout()
{
    if (!applyPerspective(m_perspective) && !m_perspective.empty())
        LOG_HERE("the saved perspective is corrupt; the toolbars stay at their default places");
    for (const auto& entry : m_toolBars)
    {
        const wxAuiPaneInfo& pane = m_auiManager->GetPane(entry.second->m_toolBar);
        if (pane.IsOk() && m_toolBarMenu)
            checkMenuItem(m_toolBarMenu, pane.caption, pane.IsShown());
    }
}

// Collects each toolbar's present size and default dock side, lets LayoutRules correct the text
// with them and loads the result only if it is sound. On false nothing was loaded, so the toolbars
// stay where they are.
bool FrameLayoutHandler::applyPerspective(const wxString& perspective)
{
    LayoutPaneFixes fixes;
    for (const auto& entry : m_toolBars)
    {
        // A toolbar not laid out yet has no size of its own; a pane given that would vanish.
        wxSize size = entry.second->GetSize();
        if (size.x < 1 || size.y < 1)
            size = entry.second->m_toolBar->GetBestSize();
        fixes[entry.first] = {size, entry.second->m_paneInfo.dock_direction};
    }
    const wxString corrected = LayoutRules::CorrectPerspective(
        perspective, fixes, DisplayHelper::GetDisplaySize(0).x, &logPanePiece);
    if (!LayoutRules::IsSoundPerspective(corrected))
        return false;
    // The false holds back the manager's own Update, so nothing moves on the screen until the
    // caller runs one, as Init and ResetToolBarPositions do.
    m_auiManager->LoadPerspective(corrected, false);
    return true;
}

void FrameLayoutHandler::checkMenuItem(wxMenu* menu, const wxString& label, bool check)
{
    const int id = menu->FindItem(label);
    if (id != wxNOT_FOUND)
        menu->Check(id, check);
}

// Also stores the result in m_perspective, which is what LoadLayout applies, so a later LoadLayout
// starts from the arrangement last asked for here.
wxString FrameLayoutHandler::GetPerspective()
{
    m_perspective = m_auiManager->SavePerspective();
    return m_perspective;
}

// One toolbar outside the limits is enough for true. Position and size are tested separately and
// the limits themselves are allowed: on a display 1920 wide, x = 1920 passes and x = 1921 does
// not, and x = 1900 with a width of 200 passes as well.
bool FrameLayoutHandler::IsCorruptedToolbarLayout()
{
    const wxSize display = DisplayHelper::GetDisplaySize(0);
    for (const auto& entry : m_toolBars)
    {
        const wxRect r = m_auiManager->GetPane(entry.second->m_toolBar).rect;
        if (r.x < 0 || r.x > display.x || r.y < 0 || r.y > display.y || r.width < 0 || r.width > display.x ||
            r.height < 0 || r.height > display.y)
            return true;
    }
    return false;
}

// Gives one line per toolbar in the order of m_toolBars, such as
// "auipane(Main):x=0,y=0,w=300,h=40". The figures are the pane's rectangle as last laid out by the
// manager.
wxString FrameLayoutHandler::GetToolBarPositions()
{
    wxString out;
    for (const auto& entry : m_toolBars)
    {
        const wxAuiPaneInfo& pane = m_auiManager->GetPane(entry.second->m_toolBar);
        out << "auipane(" << pane.name << ")"
            << wxString::Format(":x=%i,y=%i,w=%i,h=%i", pane.rect.x, pane.rect.y, pane.rect.width,
                                pane.rect.height)
            << "\n";
    }
    return out;
}

void FrameLayoutHandler::ResetToolBarPositions()
{
    // Every toolbar back where the first start shows it, each shown, at the size its tools now need.
    applyPerspective(m_shippedPerspective);
    for (const auto& entry : m_toolBars)
    {
        // Shown after the perspective is applied, because loading one also sets which panes are
        // visible. If the perspective was refused, the toolbars keep their places and are only
        // shown.
        m_auiManager->GetPane(entry.second->m_toolBar).Show();
        if (m_toolBarMenu)
            checkMenuItem(m_toolBarMenu, entry.first, true);
    }
    m_auiManager->Update();
}

void FrameLayoutHandler::ShowToolBars(bool show)
{
    for (const auto& entry : m_toolBars)
        m_auiManager->GetPane(entry.second->m_toolBar).Show(show);
    m_auiManager->Update();
}

void FrameLayoutHandler::UpdateAUI()
{
    m_auiManager->Update();
}

// Takes the change of width of a window inside a toolbar and passes it on to the pane that holds
// it. "size_diff" is subtracted: a best width of 400 becomes 385 for a difference of 15 and 415
// for -15. A missing or zero horizontal difference ends the call, whatever the height says.
void FrameLayoutHandler::UpdateLayout(const wxVariantHash& params)
{
    wxSizeEx diff;
    long sender = 0;
    const auto size = params.find("size_diff");
    if (size != params.end())
        diff << size->second;
    const auto id = params.find("sender_id");
    if (id != params.end())
        sender = id->second.GetLong();
    if (diff.x == 0)
        return;
    for (const auto& entry : m_toolBars)
    {
        bcToolBar* bar = entry.second->m_toolBar;
        // The sender is looked for through the toolbar's own FindWindow and, by the qualified
        // call, through that of wxWindow. A toolbar that knows it by neither is left alone.
        if (!bar->FindWindow(static_cast<int>(sender)) && !bar->wxWindow::FindWindow(sender))
            continue;
        m_auiManager->GetPane(bar).best_size.x -= diff.x;
        m_auiManager->Update();
        m_frame->Layout();
    }
}

// The order goes from the inside out: flags leave the realtime data and their toolbars first,
// tools and controls follow, and the toolbars that carried them are destroyed last.
void FrameLayoutHandler::Clear()
{
    Logger::log(LOG_MESSAGE, "FrameLayoutHandler::Clear() - BEGIN");
    ClearFlags();
    ClearToolBarTools();
    ClearControls();
    ClearToolBars();
    Logger::log(LOG_MESSAGE, "FrameLayoutHandler::Clear() - END");
}

void FrameLayoutHandler::ClearToolBars()
{
    Logger::log(LOG_MESSAGE, "FrameLayoutHandler::ClearToolBars()");
    for (const auto& entry : m_toolBars)
    {
        bcToolBar* bar = entry.second->m_toolBar;
        const wxString name = entry.second->m_name;
        // Detached before Destroy, so the manager does not keep a pane that points to a destroyed
        // window.
        m_auiManager->DetachPane(bar);
        // Counted before ClearTools, since the log line at the end reports how many tools there
        // were.
        const int tools = bar->GetToolsCount();
        if (tools > 0)
        {
            bar->ClearTools();
            Logger::log(LOG_MESSAGE, "destory " + name);
        }
        bar->Destroy();
        Logger::log(LOG_MESSAGE, wxString::Format("\t ToolBarName: %s, tools: %d", name, tools));
    }
    m_toolBars.clear();
}

void FrameLayoutHandler::OnMenu(wxCommandEvent& event)
{
    if (!m_toolBarMenu)
        return;
    // A reference, so that Show changes the manager's own record. For a label that names no pane
    // the manager gives an empty pane, which IsOk tells apart.
    wxAuiPaneInfo& pane = m_auiManager->GetPane(m_toolBarMenu->GetLabelText(event.GetId()));
    if (!pane.IsOk())
        return;
    pane.Show(event.IsChecked());
    m_auiManager->Update();
}

// Gives the id of the new row, or -1 when the layout is no database. Callers may pass that -1 on
// as the item id, as addFlagBeside does.
int FrameLayoutHandler::AddToolBarIconWithParam(int toolBarId, const wxString& name, const wxString& param,
                                                const wxString& type)
{
    if (isUseSQL() != 1)
        return -1;
    return guarded([&] { return LayoutStore(m_layoutFile).AddItem(toolBarId, name, param, type); });
}

// False only for an item without a row; a database failure goes to the caller as an exception.
bool FrameLayoutHandler::SetToolBarIconParam(const wxString& param, int itemId)
{
    if (itemId == -1)
        return false;
    guarded([&] { LayoutStore(m_layoutFile).SetItemParam(itemId, param); });
    return true;
}

void FrameLayoutHandler::RemoveToolBarToolFromDB(int itemId)
{
    if (isUseSQL() != 1)
        return;
    guarded([&] { LayoutStore(m_layoutFile).RemoveItem(itemId); });
}

// Works on the XML document in memory and saves it only after a change. Toolbar, icon name and old
// parameter must all match, and the first match ends the search: of two equal icons only the
// earlier is changed. Without a root element, or without a match, the result is false and the file
// is not written.
bool FrameLayoutHandler::SetToolBarIconParam(const wxString& toolBar, const wxString& item,
                                             const wxString& oldParam, const wxString& newParam)
{
    wxXmlNode* root = m_layoutXml.GetRoot();
    for (wxXmlNode* bar = root ? root->GetChildren() : nullptr; bar; bar = bar->GetNext())
    {
        if (bar->GetName() != "ToolBar" || bar->GetAttribute("name") != toolBar)
            continue;
        for (wxXmlNode* node = bar->GetChildren(); node; node = node->GetNext())
        {
            if (node->GetName() == "Item" && node->GetAttribute("type") == "Icon" &&
                node->GetAttribute("name") == item && node->GetAttribute("param1") == oldParam)
            {
                // AddAttribute appends without looking for an existing one, so the old "param1"
                // has to go first or the node would carry two.
                node->DeleteAttribute("param1");
                node->AddAttribute("param1", newParam);
                m_layoutXml.Save(m_layoutFile, 1);
                return true;
            }
        }
    }
    return false;
}

void FrameLayoutHandler::AddToolBarIconWithParam(const wxString& toolBar, const wxString& item,
                                                 const wxString& param)
{
    Logger::log(LOG_MESSAGE, "tbname=" + toolBar + ", itemname=" + item + ", param=" + param);
    wxXmlNode* root = m_layoutXml.GetRoot();
    for (wxXmlNode* bar = root ? root->GetChildren() : nullptr; bar; bar = bar->GetNext())
    {
        if (bar->GetName() != "ToolBar" || bar->GetAttribute("name") != toolBar)
            continue;
        // The constructor links the node into its parent, which then owns it, so it is neither
        // added nor deleted here. An unknown toolbar name reaches this line never, and the file
        // stays unwritten.
        auto* node = new wxXmlNode(bar, wxXML_ELEMENT_NODE, "Item");
        node->AddAttribute("type", "Icon");
        node->AddAttribute("name", item);
        node->AddAttribute("param1", param);
        m_layoutXml.Save(m_layoutFile, 1);
        return;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Fixed tabs

void FrameLayoutHandler::LoadMainPanel()
{
    // With an MDI parent the log is a tab among the others; without one it fills the centre of the
    // frame as a pane.
    if (m_mdiParent)
    {
        LoadLogTab();
        return;
    }
    m_logPanel = m_logPanelFactory ? m_logPanelFactory(m_frame) : new wxPanel(m_frame);
    wxAuiPaneInfo info;
    info.Name("DebugCtrl").Caption("Log").Direction(wxAUI_DOCK_CENTER);
    m_auiManager->AddPane(m_logPanel, info);
}

void FrameLayoutHandler::LoadLogTab()
{
    if (!m_mdiParent)
        return;
    auto* tab = new AuiMDIChildPage(m_mdiParent, ID_LOG_TAB, "Log");
    // The binding holds a pointer to this handler, which is why the destructor looks the tab up by
    // its id and undoes it.
    tab->Bind(wxEVT_CLOSE_WINDOW, &FrameLayoutHandler::OnTabClose, this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_logPanel = m_logPanelFactory ? m_logPanelFactory(tab) : new wxPanel(tab);
    sizer->Add(m_logPanel, 1, wxEXPAND);
    tab->SetSizer(sizer);
    sizer->Fit(tab);
    sizer->SetSizeHints(tab);
    tab->Layout();
    if (m_fixedTabsMenu)
    {
        // The menu item is made and bound once and is kept when the tab closes; opening the tab
        // again finds it by label and only ticks it, so the binding is not doubled.
        int id = m_fixedTabsMenu->FindItem("Log");
        if (id == wxNOT_FOUND)
        {
            id = ID_MENU_LOG;
            m_fixedTabsMenu->AppendCheckItem(id, "Log", "");
            Bind(wxEVT_MENU, &FrameLayoutHandler::OnTabMenu, this, id);
        }
        m_fixedTabsMenu->Check(id, true);
    }
}

// Opens the page in a scrolled window inside the tab, so a page larger than the tab can still be
// reached. Without a factory a plain panel takes its place, and RefreshRecentFilesOnWScreen then
// has nothing to rebuild.
void FrameLayoutHandler::LoadWelcomeScreen()
{
    if (!m_mdiParent)
        return;
    auto* tab = new AuiMDIChildPage(m_mdiParent, ID_WELCOME_TAB, "Start here");
    tab->Bind(wxEVT_CLOSE_WINDOW, &FrameLayoutHandler::OnTabClose, this);
    auto* tabSizer = new wxBoxSizer(wxVERTICAL);
    auto* scrolled = new wxScrolledWindow(tab, -1, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
    tabSizer->Add(scrolled, 1, wxEXPAND);
    tab->SetSizer(tabSizer);
    auto* pageSizer = new wxBoxSizer(wxVERTICAL);
    m_welcomeScreen = m_welcomePageFactory ? m_welcomePageFactory(scrolled) : new wxPanel(scrolled, -1);
    pageSizer->Add(m_welcomeScreen, 1, wxEXPAND);
    scrolled->SetSizer(pageSizer);
    scrolled->SetScrollRate(10, 10);
    // Units of 10 pixels and 100 units each way ask for a scroll area of 1000 by 1000 pixels,
    // starting at its top left.
    scrolled->SetScrollbars(10, 10, 100, 100, 0, 0);
    tab->Layout();
    if (m_fixedTabsMenu)
    {
        int id = m_fixedTabsMenu->FindItem("Start here");
        if (id == wxNOT_FOUND)
        {
            id = ID_MENU_WELCOME;
            m_fixedTabsMenu->AppendCheckItem(id, "Start here", "");
            Bind(wxEVT_MENU, &FrameLayoutHandler::OnTabMenu, this, id);
        }
        m_fixedTabsMenu->Check(id, true);
    }
}

// Closing the tab runs OnTabClose, which takes the tick off the menu. The pointer is cleared here
// too, so it is null even when there was no tab to close.
void FrameLayoutHandler::CloseWelcomeScreen()
{
    if (wxWindow* tab = wxWindow::FindWindowById(ID_WELCOME_TAB))
        tab->Close();
    m_welcomeScreen = nullptr;
}

void FrameLayoutHandler::RefreshRecentFilesOnWScreen()
{
    // The cast gives null both after the page was closed and for a plain panel, and the call then
    // does nothing.
    if (auto* page = dynamic_cast<WelcomePageIF*>(m_welcomeScreen))
        page->rebuildRecentItems();
}

void FrameLayoutHandler::OnTabClose(wxCloseEvent& event)
{
    if (event.GetId() == ID_WELCOME_TAB)
    {
        if (m_fixedTabsMenu)
            checkMenuItem(m_fixedTabsMenu, "Start here", false);
        m_welcomeScreen = nullptr;
    }
    else if (event.GetId() == ID_LOG_TAB)
    {
        if (m_fixedTabsMenu)
            checkMenuItem(m_fixedTabsMenu, "Log", false);
    }
    // The event goes on so that the tab's own close handling still runs; stopping it here would
    // keep the tab open.
    event.Skip();
}

// The item's tick has already changed when the command arrives, so checked means open the tab and
// unchecked means close it. Closing leads back through OnTabClose, which sets the same tick to off
// again without effect.
void FrameLayoutHandler::OnTabMenu(wxCommandEvent& event)
{
    if (event.GetId() == ID_MENU_WELCOME)
    {
        if (event.IsChecked())
            LoadWelcomeScreen();
        else
            CloseWelcomeScreen();
    }
    else if (event.GetId() == ID_MENU_LOG)
    {
        if (event.IsChecked())
            LoadLogTab();
        else if (wxWindow* tab = wxWindow::FindWindowById(ID_LOG_TAB))
            tab->Close();
    }
}

void FrameLayoutHandler::OnMove(wxMoveEvent&)
{
    Logger::log(LOG_MESSAGE, "FrameLayoutHandler::OnMove()");
}
