/*
 * Shows one gauge group as a tab page: a scrolled canvas carries the gauges, and the page paints
 * the colour, image or edit-mode checkerboard behind them. The gauges are kept in the hash that
 * GetIDControlHash returns; most operations walk it and pick their items by dynamic_cast. Mouse,
 * key and menu handlers turn input into commands for those items or into calls on the group
 * manager, which may be null. A background change sets m_bgRedrawPending and calls RepaintSoon,
 * and the next OnPaint draws the page and then has the gauges redraw themselves against it.
 */
#include "widgets/groups/GaugeCarrierAuiMDIChildFrame.h"
#include "common/TextChars.h"

#include "common/DirHelper.h"
#include "common/EditorEvents.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "common/ui/FullScreenableIF.h"
#include "common/ui/HelpUtil.h"
#include "common/ui/SizerHelper.h"
#include "config/QDPreferences.h"
#include "controls/InfoPanel.h"
#include "data/RTDataMgr.h"
#include "drawing/WidgetThemes.h"
#include "widgets/GroupMember.h"
#include "widgets/QuorControlBase.h"
#include "widgets/groups/BackgroundImageDialog.h"
#include "widgets/groups/GaugeCarrierFrame.h"
#include "widgets/groups/GaugeGroupManager.h"
#include "widgets/groups/GaugeSetHelper.h"

#include "common/Math.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/datetime.h>
#include <wx/dcbuffer.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include <memory>
#include <vector>

namespace {
// Preference for showing the background image in edit mode. It does not affect view mode, where
// the image is available whatever the value.
const char* const kShowImageInEdit = "/gauges/show_bgimage_editmode";
// Pixels per scroll step. UpdateScrollbars rounds the page size up to multiples of it.
const int kScrollUnit = 10;
const char* const kGaugeSetWildcard = "XML files (*.xml)|*.xml";

// The add-gauge submenu: label, then the type name the new gauge gets.
const char* const kAddGaugeRows[][2] = {{"QuorGauge", "QuorGauge"},
                                        {"Digital", "Digital"},
                                        {"Text", "Text"},
                                        {"Flag", "Flag"},
                                        {"Graph", "Graph"},
                                        {"Graph (GL)", "GraphHWA"},
                                        {"ArcBar", "ArcBar"},
                                        {"Differ", "Differ"},
                                        {"ColumnsGauge", "ColumnsGauge"},
                                        {"Multi Graph", "MultiGraph"},
                                        {"Table", "table"},
                                        {"Table 3D", "table3d"},
                                        {"SuperTable", "SuperTable"},
                                        {"SuperTable3D", "SuperTable3D"},
                                        {"Table 3D (GL)", "table3dhwa"},
                                        {"Expression Grid", "ExpressionGrid"},
                                        {"GPS Compass", "Compass"},
                                        {"GPS route", "GPS route"},
                                        {"Custom expression", "CustomValue"},
                                        {"Curve", "Curve"}};

// Null when there is no application object or its top window cannot go full screen; callers then
// leave the feature out.
FullScreenableIF* pageFullScreenWindow()
{
    return wxTheApp ? dynamic_cast<FullScreenableIF*>(wxTheApp->GetTopWindow()) : nullptr;
}

// Real dialogs behind the page's three questions. A cancelled file dialog gives an empty path, and
// a cancelled background dialog returns false and leaves the caller's settings as they were.
GaugePagePrompter defaultPagePrompter()
{
    GaugePagePrompter prompter;
    prompter.saveFile = [](wxWindow* parent, const wxString& folder, const wxString& name) {
        wxFileDialog dialog(parent, "Save to file", folder, name, kGaugeSetWildcard, wxFD_SAVE);
        return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
    };
    prompter.openFile = [](wxWindow* parent, const wxString& folder) {
        wxFileDialog dialog(parent, "Load from file", folder, wxString(), kGaugeSetWildcard,
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
    };
    prompter.editBackground = [](wxWindow* parent, BackgroundImageSettings& settings) {
        BackgroundImageDialog dialog(parent, settings);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        settings = dialog.m_settings;
        return true;
    };
    return prompter;
}
} // namespace

GaugePagePrompter& GaugeCarrierAuiMDIChildFrame::Prompter()
{
    // One prompter serves all pages and is returned by reference, so replacing one of its
    // functions affects every page from then on. OnMenu tests each function before calling it, so
    // an empty one acts like a cancelled dialog.
    static GaugePagePrompter prompter = defaultPagePrompter();
    return prompter;
}

GaugeCarrierAuiMDIChildFrame::GaugeCarrierAuiMDIChildFrame(wxAuiMDIParentFrame* parent, QuorContext* context,
                                                           int groupId, int windowId,
                                                           const wxString& groupName)
    : GaugeCarrierBase(parent, context), m_mdiParent(parent)
{
    SetGroupId(groupId);
    // The window comes into being here and not in the base class initialiser, so the canvas and
    // the bindings on the page have to follow this call.
    Create(parent, windowId, groupName, wxDefaultPosition, wxDefaultSize,
           wxVSCROLL | wxHSCROLL | wxSUNKEN_BORDER);
    m_canvas = new wxScrolled<wxPanel>(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                       wxVSCROLL | wxHSCROLL | wxFULL_REPAINT_ON_RESIZE);
    // wxAutoBufferedPaintDC in OnPaint requires this style. It also stops the system from erasing
    // the canvas before each paint, which would flicker.
    m_canvas->SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The tab container sizes the page without laying it out: the canvas follows the page's client area.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        m_canvas->SetSize(GetClientSize());
        event.Skip();
    });
    m_canvas->SetSize(GetClientSize());
    InitWindow(m_canvas);
    m_groupName = groupName;
    m_canvas->SetBackgroundColour(wxColour(0, 0, 0, 255));
    m_desc->m_shaped = false;
    m_desc->m_type = -1;
    if (context)
        m_groupManager = dynamic_cast<GaugeGroupManager*>(context->getObject("GaugeGroupManager"));
    // Registration happens only if the parent window can manage file drops. The manager is
    // remembered so that the destructor can take the page off it again.
    if (auto* drop = dynamic_cast<FileDropManagerBase*>(parent))
    {
        drop->RegisterTarget(this);
        m_dropManager = drop;
    }
    m_canvas->EnableScrolling(true, true);
    if (m_groupManager)
    {
        // Settings and edit mode come from the manager, so a page opened while the dashboard is
        // being edited starts in edit mode as well.
        UpdateBGImageSettings(m_groupManager->GetBackgroundSettings(groupId));
        m_editMode = m_groupManager->IsEditMode();
    }
    // Needs m_editMode, so it comes after the manager was asked. The image is unavailable only
    // when the page is in edit mode and the preference is 0; a preference that was never stored
    // counts as 1.
    m_bgAvailable = QDPreferences::GetValueLong(kShowImageInEdit, 1L) != 0 || !m_editMode;
    // Bound on the parent, which can outlive this page. The destructor has to undo exactly this
    // binding, or the parent would later call into a destroyed page.
    parent->Bind(wxEVT_BACKGROUND_IMAGE_CHANGED, &GaugeCarrierAuiMDIChildFrame::OnBackgroundChanged, this);

    m_canvas->Bind(wxEVT_PAINT, &GaugeCarrierAuiMDIChildFrame::OnPaint, this);
    // Handlers bound later run first: the data keys, then the edit-mode shortcuts for what they pass on.
    m_canvas->Bind(wxEVT_KEY_DOWN, &GaugeCarrierAuiMDIChildFrame::OnKeyDown, this);
    m_canvas->Bind(wxEVT_KEY_DOWN, &GaugeCarrierAuiMDIChildFrame::OnChar, this);
    // In edit mode F1 opens the page of its keys, wherever on the page the focus is; in view mode the key
    // goes on to the gauge and the main window's help.
    HelpUtil::bindHelpKey(m_canvas, "Dashboard edit mode", [this] { return m_editMode; });
    m_canvas->Bind(wxEVT_LEFT_DOWN, &GaugeCarrierAuiMDIChildFrame::OnLeftDown, this);
    m_canvas->Bind(wxEVT_LEFT_UP, &GaugeCarrierAuiMDIChildFrame::OnLeftUp, this);
    m_canvas->Bind(wxEVT_MOTION, &GaugeCarrierAuiMDIChildFrame::OnMouseMove, this);
    m_canvas->Bind(wxEVT_RIGHT_DOWN, &GaugeCarrierAuiMDIChildFrame::OnRightClick, this);
    // One handler takes the whole id range from ID_EXPORT_ALL to ID_LAST. A menu id outside it
    // needs a binding of its own, as the add-gauge and theme items have.
    Bind(wxEVT_MENU, &GaugeCarrierAuiMDIChildFrame::OnMenu, this, ID_EXPORT_ALL, ID_LAST);
    m_canvas->Bind(wxEVT_SIZE, &GaugeCarrierAuiMDIChildFrame::OnSize, this);
    // The background is drawn at an offset that depends on the scroll position, so each kind of
    // scroll movement has to trigger a repaint.
    for (const wxEventTypeTag<wxScrollWinEvent>& type :
         {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
          wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK,
          wxEVT_SCROLLWIN_THUMBRELEASE})
        m_canvas->Bind(type, &GaugeCarrierAuiMDIChildFrame::OnScroll, this);
    Bind(wxEVT_CLOSE_WINDOW, &GaugeCarrierAuiMDIChildFrame::OnClose, this);
    RefreshImage(m_canvas->GetClientSize());
}

// Undoes the two ties to objects outside the page: the drop registration and the handler on the
// parent. Gauges are not unregistered here; CloseCarrier does that before it destroys the page.
GaugeCarrierAuiMDIChildFrame::~GaugeCarrierAuiMDIChildFrame()
{
    if (m_dropManager)
        m_dropManager->UnRegisterTarget(this);
    m_mdiParent->Unbind(wxEVT_BACKGROUND_IMAGE_CHANGED, &GaugeCarrierAuiMDIChildFrame::OnBackgroundChanged,
                        this);
}

// Gives a window and all its descendants the page's keys, so that shortcuts work whichever inner
// control has the focus. The handlers are unbound before they are bound, which makes repeated
// calls harmless: bound twice, a single Ctrl+V would paste twice.
void GaugeCarrierAuiMDIChildFrame::connectKeyDownEvent(wxWindow* window)
{
    if (!window)
        return;
    // The data keys first, then the edit-mode shortcuts for what they pass on.
    window->Unbind(wxEVT_KEY_DOWN, &GaugeCarrierAuiMDIChildFrame::OnChar, this);
    window->Unbind(wxEVT_KEY_DOWN, &GaugeCarrierAuiMDIChildFrame::OnKeyDown, this);
    window->Bind(wxEVT_KEY_DOWN, &GaugeCarrierAuiMDIChildFrame::OnKeyDown, this);
    window->Bind(wxEVT_KEY_DOWN, &GaugeCarrierAuiMDIChildFrame::OnChar, this);
    for (wxWindow* child : window->GetChildren())
        connectKeyDownEvent(child);
}

// Hides a gauge and detaches it from its data manager; the window itself is not destroyed here.
// With `remove` false the entry stays in the hash, which CloseCarrier uses to clear all entries at
// once. An unknown id, -1 or an entry without a window is logged and otherwise ignored.
void GaugeCarrierAuiMDIChildFrame::CloseGauge(int id, bool remove)
{
    auto& items = GetIDControlHash();
    auto found = items.find(id);
    wxWindow* item = found == items.end() ? nullptr : found->second;
    if (id == -1 || !item)
    {
        Logger::log(LOG_MESSAGE,
                    wxString::Format("GaugeCarrierAuiMDIChildFrame::CloseGauge id=%i: no item", id));
        return;
    }
    item->Show(false);
    // Moves the keyboard focus to the parent so that it does not stay with the hidden gauge.
    if (GetParent())
        GetParent()->SetFocus();
    // Realtime viewers are told of the removal through onUnRegisterviewer even if they had no
    // manager to leave.
    if (auto* viewer = dynamic_cast<RTDataViewerBase*>(item))
    {
        if (viewer->m_mgr)
            viewer->m_mgr->UnRegisterViewer(viewer);
        viewer->onUnRegisterviewer();
    }
    // A configuration editor leaves its configuration manager through its own command.
    else if (auto* control = dynamic_cast<QuorControlBase*>(item))
        control->b_UnRegisterViewer();
    if (remove)
        items.erase(found);
    UpdateScrollbars();
}

// Closes all gauges and then the page itself. The ids are copied first, so the loop does not
// iterate over the hash while CloseGauge works on it. The page must not be used after this call.
void GaugeCarrierAuiMDIChildFrame::CloseCarrier()
{
    std::vector<int> ids;
    for (auto& entry : GetIDControlHash())
        ids.push_back(entry.first);
    for (int id : ids)
        CloseGauge(id, false);
    GetIDControlHash().clear();
    Destroy();
}

void GaugeCarrierAuiMDIChildFrame::SetFocusToItem(int id)
{
    if (id == -1)
        return;
    auto& items = GetIDControlHash();
    auto found = items.find(id);
    if (found != items.end() && found->second)
        found->second->SetFocus();
}

void GaugeCarrierAuiMDIChildFrame::ResetMinMax()
{
    for (auto& entry : GetIDControlHash())
        if (auto* item = dynamic_cast<QuorControlBase*>(entry.second))
            item->ResetMinMax();
}

// Passes the command to every selectable item on the page. No filtering by target_id takes place
// here, so an item receives commands that name another target too.
void GaugeCarrierAuiMDIChildFrame::ProcessWidgetCommand(wxVariantHash& command)
{
    for (auto& entry : GetIDControlHash())
        if (auto* item = dynamic_cast<SelectableWidgetBase*>(entry.second))
            item->ProcessWidgetCommand(command);
}

namespace {
// The registry name of the edit-mode help panel, one for all pages.
const char* const kEditHelpPanel = "GaugeCarrierAuiMDIChildFramePanel";
} // namespace

// Switches this page only; the group manager is neither asked nor told. Leaving edit mode also
// drops the selection, and the gauges are redrawn because the background behind them may change
// between image and checkerboard.
void GaugeCarrierAuiMDIChildFrame::SetEditMode(bool edit)
{
    m_editMode = edit;
    // With the preference at 0, entering edit mode gives false and the checkerboard appears; going
    // back to view mode gives true and the image returns.
    m_bgAvailable = QDPreferences::GetValueLong(kShowImageInEdit, 1L) != 0 || !edit;
    m_bgRedrawPending = true;
    Logger::log(LOG_MESSAGE, wxString::Format("m_bgImageSettings.Available=%i", int(m_bgAvailable)));
    RepaintSoon();
    ShowEditModeHelp(edit);
    if (!edit)
        DropDeselectWidgetCommand();
}

// Shows or hides the shortcut help at the page's top right corner. The panel is found through the
// InfoPanelHelper registry under one name, so all pages share it, and hiding keeps it for the next
// time.
void GaugeCarrierAuiMDIChildFrame::ShowEditModeHelp(bool show)
{
    InfoPanel* panel = InfoPanelHelper::GetPanel(kEditHelpPanel);
    if (!show)
    {
        if (panel)
            panel->Hide();
        return;
    }
    if (!panel)
    {
        // Without help text no panel is created, and edit mode works without it.
        const wxString help = GetHotKeyStr();
        if (help.empty())
            return;
        panel = new InfoPanel(this, help, wxEmptyString, wxID_ANY, wxDefaultPosition, false);
        // 180 of 255 leaves the gauges under the panel faintly visible.
        panel->m_alpha = 180;
        panel->SetTransparent(wxByte(panel->m_alpha));
        panel->SetSize(270, 400);
        // Gone with its page or closed by the user: the next edit mode makes a new one.
        panel->Bind(wxEVT_DESTROY, [panel](wxWindowDestroyEvent& event) {
            event.Skip();
            // Clears the registry only if this panel is the one being destroyed and is still the
            // registered one. Destroy events of child windows also arrive here, and a newer panel
            // must keep its entry.
            if (event.GetWindow() == panel && InfoPanelHelper::GetPanel(kEditHelpPanel) == panel)
                InfoPanelHelper::SetPanel(nullptr, kEditHelpPanel);
        });
        InfoPanelHelper::SetPanel(panel, kEditHelpPanel);
    }
    // Computed on each showing, since the page may have moved or changed size. With the page's
    // right edge at screen x 1000 and a panel 270 wide, the panel starts at 730.
    const wxPoint topRight = ClientToScreen(wxPoint(GetClientSize().x, 0));
    panel->SetPinPoint(wxPoint(topRight.x - panel->GetSize().x, topRight.y));
    panel->Show();
}

bool GaugeCarrierAuiMDIChildFrame::AcceptDrop()
{
    return m_editMode && IsShown();
}

// Imports the dropped files one after the other and skips paths that are not existing files, such
// as folders. In edit mode the result is true even if nothing was imported; it says that the drop
// was taken, not that it succeeded.
bool GaugeCarrierAuiMDIChildFrame::DropFiles(const wxArrayString& paths)
{
    if (!m_editMode)
        return false;
    for (const wxString& path : paths)
        if (wxFileName::FileExists(path))
            GaugeSetHelper::ImportGauges(path, m_groupManager, this);
    return true;
}

void GaugeCarrierAuiMDIChildFrame::OnShowComplete()
{
    m_bgRedrawPending = true;
    RepaintSoon();
}

void GaugeCarrierAuiMDIChildFrame::AddItemCallBack(GaugeProperties&)
{
    UpdateScrollbars();
}

// Fits the scrollable area to the box around all items. To be called after items were added,
// removed, moved or resized. An empty page gets a size of 0 by 0.
void GaugeCarrierAuiMDIChildFrame::UpdateScrollbars()
{
    wxRect bounds;
    for (auto& entry : GetIDControlHash())
    {
        if (!entry.second)
            continue;
        const wxRect rect = entry.second->GetRect();
        bounds = bounds.IsEmpty() ? rect : bounds.Union(rect);
    }
    // The scrollable size reaches the far edge of the furthest item, rounded up to a whole unit: the
    // box's size cut to whole units left the last pixels of the lowest gauge out of reach, and so did an
    // item box that does not start at the page's corner.
    const int farX = bounds.IsEmpty() ? 0 : bounds.GetRight() + 1 - std::min(bounds.x, 0);
    // Item rectangles are relative to the visible area, so a scrolled page can have negative ones.
    // With a top of -30 and a bottom of 569, the height is 569 + 1 + 30 = 600.
    const int farY = bounds.IsEmpty() ? 0 : bounds.GetBottom() + 1 - std::min(bounds.y, 0);
    // Rounds up to whole units: 600 pixels make (600 + 9) / 10 = 60 units, 605 make 61.
    const int unitsX = (farX + kScrollUnit - 1) / kScrollUnit;
    const int unitsY = (farY + kScrollUnit - 1) / kScrollUnit;
    // Passes the scroll position along with the new size, in units: a box that begins 30 pixels to
    // the left of the view gives position 3.
    const int posX = bounds.x < 0 ? -bounds.x / kScrollUnit : 0;
    const int posY = bounds.y < 0 ? -bounds.y / kScrollUnit : 0;
    m_canvas->SetScrollbars(kScrollUnit, kScrollUnit, unitsX, unitsY, posX, posY, true);
    // Kept in pixels for DrawBgImage, which draws the image for the whole page and not just for
    // the visible part.
    m_virtualSize = wxSize(unitsX * kScrollUnit, unitsY * kScrollUnit);
    RepaintSoon();
}

void GaugeCarrierAuiMDIChildFrame::DrawBgImage(wxDC& dc)
{
    int unitX = 0, unitY = 0;
    m_canvas->GetScrollPixelsPerUnit(&unitX, &unitY);
    const wxPoint start = m_canvas->GetViewStart();
    // The view start is counted in scroll units and the image needs pixels: 3 units of 10 become
    // an offset of 30.
    DoDrawImage(dc, m_virtualSize, wxPoint(start.x * unitX, start.y * unitY));
}

// Paints in layers: first the checkerboard or the colour with the image, then the selection band
// on top. Drawing on a DC passed in keeps it independent of the paint event.
void GaugeCarrierAuiMDIChildFrame::PaintBackground(wxDC& dc, const wxSize& client)
{
    // All three conditions are needed for the image to replace the checkerboard in edit mode: the
    // preference, the page's own flag and a usable image.
    const bool imageInEdit =
        QDPreferences::GetValueLong(kShowImageInEdit, 1L) != 0 && m_bgAvailable && IsOk();
    const wxColour colour = GetColor(*wxBLACK);
    if (m_editMode && !imageInEdit)
    {
        dc.SetBackground(wxBrush(wxColour(128, 128, 128)));
        dc.Clear();
        const wxColour light(230, 230, 230);
        dc.SetBrush(wxBrush(light));
        dc.SetPen(wxPen(light, 1));
        // Squares of 10 pixels, offset in every other row: the row at y 0 starts at x 10, the row
        // at y 10 starts at x 0, and both go on in steps of 20.
        for (int y = 0; y < client.y; y += 10)
            for (int x = (y % 20 == 0) ? 10 : 0; x < client.x; x += 20)
                dc.DrawRectangle(x, y, 10, 10);
    }
    else
    {
        dc.SetBackground(wxBrush(colour));
        dc.Clear();
        if (m_bgAvailable)
            DrawBgImage(dc);
    }
    if (m_editMode && m_selectionStart != wxDefaultPosition)
    {
        // Brings the screen position of the mouse into canvas coordinates, the same system
        // m_selectionStart uses. EndSelection computes the band's corner in the same way, so what
        // is drawn matches what gets selected.
        const wxPoint mouse = wxGetMousePosition() - m_canvas->GetScreenPosition();
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(wxColour(255, 0, 0), 2, wxPENSTYLE_LONG_DASH));
        dc.DrawRectangle(wxRect(m_selectionStart, mouse));
    }
}

void GaugeCarrierAuiMDIChildFrame::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(m_canvas);
    PaintBackground(dc, m_canvas->GetClientSize());
    if (m_bgRedrawPending)
    {
        // Cleared before the gauges redraw, so that a request raised during their redraw is kept
        // for the next paint.
        m_bgRedrawPending = false;
        RedrawWidgetsForBg();
    }
}

// The image is prepared again for the new client size, and the gauges redraw since the background
// behind them may have shifted.
void GaugeCarrierAuiMDIChildFrame::OnSize(wxSizeEvent& event)
{
    m_bgRedrawPending = true;
    RefreshImage(m_canvas->GetClientSize());
    RepaintSoon();
    // The scrolled canvas adjusts its bars to the new size itself.
    event.Skip();
}

void GaugeCarrierAuiMDIChildFrame::OnScroll(wxScrollWinEvent& event)
{
    // Refresh only queues the repaint, so it takes place after the skipped event has moved the
    // view.
    RepaintSoon();
    event.Skip();
}

// The event is not skipped, so the default close handling does not run. With a manager the group
// is hidden through it, by name; without one the page closes itself.
void GaugeCarrierAuiMDIChildFrame::OnClose(wxCloseEvent&)
{
    if (m_groupManager)
        m_groupManager->hideGroup(m_groupName, true);
    else
        CloseCarrier();
}

// The event says only that some background changed, so the page fetches its own group's settings
// again.
void GaugeCarrierAuiMDIChildFrame::OnBackgroundChanged(BackgroundImageEvent& event)
{
    if (m_groupManager)
        UpdateBGImageSettings(m_groupManager->GetBackgroundSettings(GetGroupId()));
    RefreshImage(m_canvas->GetClientSize());
    m_bgRedrawPending = true;
    RepaintSoon();
    // All pages bind their handler on the same parent. Without Skip the event would stop at the
    // first page and the others would keep their old background.
    event.Skip();
}

void GaugeCarrierAuiMDIChildFrame::RepaintSoon()
{
    if (m_canvas)
        m_canvas->Refresh(false);
}

// Runs before OnKeyDown. Escape and Alt with B, R or W end here; all other keys are skipped and so
// reach the edit-mode shortcuts. These keys work in view mode as well.
void GaugeCarrierAuiMDIChildFrame::OnChar(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    if (code == WXK_ESCAPE)
    {
        if (GetParent())
            GetParent()->SetFocus();
        return;
    }
    if ((code == 'B' || code == 'R' || code == 'W') && event.AltDown())
    {
        HandleQuorControlBaseKeys(code);
        return;
    }
    event.Skip();
}

// Applies the data key to all gauges on the page, selected or not: R refreshes, W writes and B
// burns.
void GaugeCarrierAuiMDIChildFrame::HandleQuorControlBaseKeys(int key)
{
    for (auto& entry : GetIDControlHash())
    {
        auto* item = dynamic_cast<QuorControlBase*>(entry.second);
        if (!item)
            continue;
        if (key == 'R')
            item->b_refreshData();
        else if (key == 'W')
            item->b_writeData();
        else if (key == 'B')
            item->b_burnData();
    }
}

// Reads the help page from the configuration folder. A missing file gives an empty text, which
// ShowEditModeHelp takes as a reason to show nothing.
wxString GaugeCarrierAuiMDIChildFrame::GetHotKeyStr()
{
    const wxString path = DirHelper::GetPath(DH_CONFIG, true) + "editmodehelp.html";
    wxString text;
    if (wxFileName::FileExists(path))
        TextChars::readUtf8File(path, text);
    return text;
}

GaugeCarrierBase* GaugeCarrierWindowMaker::NewFrame(wxWindow* parent, int id, const wxString& title,
                                                    QuorContext* context, const wxPoint& position,
                                                    const wxSize& size, long style)
{
    return new GaugeCarrierFrame(parent, id, title, context, position, size, style);
}

GaugeCarrierBase* GaugeCarrierWindowMaker::NewPage(wxAuiMDIParentFrame* parent, QuorContext* context,
                                                   int groupId, int id, const wxString& groupName)
{
    if (!parent)
        return nullptr;
    return new GaugeCarrierAuiMDIChildFrame(parent, context, groupId, id, groupName);
}

// Starts a selection band in edit mode. Without Shift the previous selection is dropped at once;
// with Shift it stays and the new band adds to it.
void GaugeCarrierAuiMDIChildFrame::OnLeftDown(wxMouseEvent& event)
{
    if (m_editMode)
    {
        m_selectionStart = event.GetPosition();
        // Puts the keyboard focus on the canvas, so that Delete and the Ctrl shortcuts work right
        // after a click on the page.
        m_canvas->SetFocus();
    }
    if (!event.ShiftDown())
        DropDeselectWidgetCommand();
}

void GaugeCarrierAuiMDIChildFrame::OnMouseMove(wxMouseEvent& event)
{
    if (!m_editMode || m_selectionStart == wxDefaultPosition)
        return;
    // While the button is held, each movement redraws the band. If it is up although a band is
    // open, the release happened outside the canvas and OnLeftUp did not see it, so the selection
    // is finished now.
    if (event.LeftIsDown())
        RepaintSoon();
    else
        EndSelection();
}

void GaugeCarrierAuiMDIChildFrame::OnLeftUp(wxMouseEvent&)
{
    if (m_selectionStart != wxDefaultPosition)
        EndSelection();
    else
        UpdateScrollbars();
}

// Selects the gauges the band touches; they need not lie inside it completely. Does nothing when
// no band is open or the page is not in edit mode.
void GaugeCarrierAuiMDIChildFrame::EndSelection()
{
    if (m_selectionStart == wxDefaultPosition || !m_editMode)
        return;
    const wxPoint mouse = wxGetMousePosition() - m_canvas->GetScreenPosition();
    // Dragging to the left or upwards gives negative sizes: from (200, 150) to (120, 90) the width
    // is -80 and the height -60. The rectangle therefore has to be normalised before the
    // comparison.
    wxRect band(m_selectionStart.x, m_selectionStart.y, mouse.x - m_selectionStart.x,
                mouse.y - m_selectionStart.y);
    Math::NormalizeRect(band);
    wxVariantHash command;
    command["groupname"] = m_groupName;
    command["cmd"] = "gauge_select";
    for (auto& entry : GetIDControlHash())
    {
        auto* item = dynamic_cast<SelectableWidgetBase*>(entry.second);
        if (item && entry.second->GetRect().Intersects(band))
        {
            // One command object serves all items; only the target changes, and it has to be set
            // before each call.
            command["target_id"] = long(entry.first);
            item->ProcessWidgetCommand(command);
        }
    }
    // wxDefaultPosition means that no band is open. Resetting it before the repaint makes the
    // dashed frame disappear.
    m_selectionStart = wxDefaultPosition;
    RepaintSoon();
}

void GaugeCarrierAuiMDIChildFrame::SelectAllItems()
{
    if (!m_editMode)
        return;
    wxVariantHash command;
    command["groupname"] = m_groupName;
    command["cmd"] = "gauge_select";
    for (auto& entry : GetIDControlHash())
    {
        if (auto* item = dynamic_cast<SelectableWidgetBase*>(entry.second))
        {
            command["target_id"] = long(entry.first);
            item->ProcessWidgetCommand(command);
        }
    }
    RepaintSoon();
}

// Sends a deselect command for this group to every selectable item on the page. Called on a click
// without Shift and when edit mode ends.
void GaugeCarrierAuiMDIChildFrame::DropDeselectWidgetCommand()
{
    wxVariantHash command;
    command["groupname"] = m_groupName;
    command["cmd"] = "gauge_deselect";
    command["target_id"] = "0";
    command["sender_id"] = "0";
    ProcessWidgetCommand(command);
}

bool GaugeCarrierAuiMDIChildFrame::HasSelectedItem()
{
    for (auto& entry : GetIDControlHash())
        if (auto* item = dynamic_cast<SelectableWidgetBase*>(entry.second))
            if (item->IsSelected())
                return true;
    return false;
}

// Collects the records of the page's gauges and appends them to `out`, which is not cleared first.
// Windows that are not group members are left out. With `onlySelected` false, members that cannot
// be selected are included too.
void GaugeCarrierAuiMDIChildFrame::GetGaugesToExport(GaugePropertiesArray& out, bool onlySelected)
{
    for (auto& entry : GetIDControlHash())
    {
        wxWindow* window = entry.second;
        auto* member = dynamic_cast<GroupMember*>(window);
        if (!window || !member)
            continue;
        auto* selectable = dynamic_cast<SelectableWidgetBase*>(window);
        if (onlySelected && !(selectable && selectable->IsSelected()))
            continue;
        // Works on a copy: position and size are taken from the window as it is now, so moves not
        // yet saved are exported while the gauge's own record stays unchanged.
        GaugeProperties record = member->m_gaugeProperties;
        const wxRect rect = window->GetRect();
        record.m_x = rect.x;
        record.m_y = rect.y;
        record.m_width = rect.width;
        record.m_height = rect.height;
        out.Add(record);
    }
}

void GaugeCarrierAuiMDIChildFrame::CopySelectedGauges()
{
    wxClipboardLocker lock;
    if (!lock)
        return;
    GaugePropertiesArray records;
    GetGaugesToExport(records, true);
    // The clipboard takes ownership of the data object, so it must not be deleted here. The text
    // has the same format that Paste reads.
    wxTheClipboard->AddData(new wxTextDataObject(GaugeSetHelper::ExportGauges(records)));
}

namespace {
/// The clipboard's text, decoded by the gauge sets' own reader from the bytes as they came (another
/// program may put any bytes there); empty when it holds none.
wxString clipboardText()
{
    // The locker opens the clipboard and closes it on every way out of the function.
    wxClipboardLocker lock;
    if (!lock || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT))
        return wxString();
    wxCustomDataObject data{wxDataFormat(wxDF_UNICODETEXT)};
    if (!wxTheClipboard->GetData(data))
        return wxString();
    return GaugeSetHelper::ClipboardText(static_cast<const char*>(data.GetData()), data.GetSize());
}
} // namespace

bool GaugeCarrierAuiMDIChildFrame::IsValidPaste()
{
    // Reads and checks the real clipboard content, so the Paste menu item is enabled only for a
    // gauge set and not for arbitrary text.
    return GaugeSetHelper::IsPasteableGaugeSet(clipboardText());
}

void GaugeCarrierAuiMDIChildFrame::Paste()
{
    // The clipboard is closed before the import: its messages may run a modal loop.
    const wxString text = clipboardText();
    if (!text.empty())
        GaugeSetHelper::ImportGaugesFromStr(text, m_groupManager, this);
}

// Removes the selected gauges through the group manager. The records are collected first, so the
// walk over the page's items has ended before the first removal. Nothing happens without a
// selection or a manager.
void GaugeCarrierAuiMDIChildFrame::DeleteSelectedItems(bool ask)
{
    GaugePropertiesArray records;
    for (auto& entry : GetIDControlHash())
    {
        auto* selectable = dynamic_cast<SelectableWidgetBase*>(entry.second);
        auto* member = dynamic_cast<GroupMember*>(entry.second);
        if (selectable && member && selectable->IsSelected())
            records.Add(member->m_gaugeProperties);
    }
    if (records.IsEmpty() || !m_groupManager)
        return;
    if (ask)
    {
        const wxString ending = records.GetCount() == 1
                                    ? wxString("gauge?")
                                    : wxString::Format("%i gauges?", int(records.GetCount()));
        // No is the default button, so pressing Enter by habit keeps the gauges. Any answer other
        // than Yes cancels.
        if (wxMessageBox("Do you really want to delete the selected " + ending, "Confirm",
                         wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) != wxYES)
            return;
    }
    // Brackets all removals in one transaction, however many gauges are selected.
    m_groupManager->StartTransaction();
    for (size_t i = 0; i < records.GetCount(); ++i)
        m_groupManager->DoRemoveGauge(records[i]);
    m_groupManager->EndTransaction();
}

// Handles the edit-mode shortcuts for keys that OnChar let through.
void GaugeCarrierAuiMDIChildFrame::OnKeyDown(wxKeyEvent& event)
{
    // Skipped before anything else, so the key goes on to further handlers even when a shortcut
    // below acts on it.
    event.Skip();
    if (!m_editMode)
        return;
    const int code = event.GetKeyCode();
    if (code == WXK_DELETE)
    {
        // Shift+Delete deletes without the question, like the corresponding menu item.
        DeleteSelectedItems(!event.ShiftDown());
        return;
    }
    if (!event.ControlDown())
        return;
    switch (code)
    {
    case 'A':
        SelectAllItems();
        break;
    case 'C':
        CopySelectedGauges();
        break;
    case 'S':
        if (m_groupManager)
            m_groupManager->saveGroup(m_groupName);
        break;
    case 'V':
        Paste();
        break;
    default:
        break;
    }
}

// Builds the suggested file name from group, display size and time. wxDateTime counts months from
// 0, so 1 is added: March is 2 there and appears as 03. The two-digit fields let names for the
// same group and display sort by time.
wxString GaugeCarrierAuiMDIChildFrame::DefaultExportName(const wxString& group, const wxSize& display,
                                                         const wxDateTime& when)
{
    // The group name goes in as it is, never as a format.
    return "Gauges-" + group +
           wxString::Format("-%ix%i-%i.%.2i.%.2i-%.2i.%.2i.%.2i.xml", display.x, display.y, when.GetYear(),
                            int(when.GetMonth()) + 1, int(when.GetDay()), int(when.GetHour()),
                            int(when.GetMinute()), int(when.GetSecond()));
}

void GaugeCarrierAuiMDIChildFrame::OnRightClick(wxMouseEvent& event)
{
    // A popup menu is not owned by the window that shows it, so the pointer deletes it once
    // PopupMenu has returned.
    std::unique_ptr<wxMenu> menu(CreateContextMenu(event.GetPosition()));
    m_canvas->PopupMenu(menu.get());
}

// Builds a new menu that the caller has to delete. View mode offers just the switch to edit mode
// and, if the main window supports it, full screen.
wxMenu* GaugeCarrierAuiMDIChildFrame::CreateContextMenu(const wxPoint& clickPos)
{
    // Kept as a member because the add-gauge items hold a pointer to it; a local copy would be
    // gone when the handler runs.
    m_clickPos = clickPos;
    auto* menu = new wxMenu;
    const bool edit = m_groupManager && m_groupManager->IsEditMode();
    if (edit)
    {
        const bool selected = HasSelectedItem();
        menu->Append(ID_SWITCH_MODE, "Switch to View mode");
        menu->AppendSeparator();
        createAddSubMenu(menu);
        menu->AppendSeparator();
        menu->Append(ID_SELECT_ALL, "Select all\tCtrl+A");
        menu->Append(ID_DELETE, "Delete selected\tDelete")->Enable(selected);
        menu->Append(ID_DELETE_NO_ASK, "Delete selected (no ask)\tShift+Delete")->Enable(selected);
        menu->AppendSeparator();
        createCopyPasteMenu(menu);
        menu->AppendSeparator();
        createExportSubMenu(menu);
        createImportSubMenu(menu);
        menu->AppendSeparator();
        createSetThemeMenu(menu, true);
        createSetThemeMenu(menu, false);
        menu->AppendSeparator();
        menu->Append(ID_SAVE_LAYOUT, "Save gauges layout\tCtrl+S");
        menu->AppendSeparator();
        menu->Append(ID_FIT, "Fit gauges to window");
        menu->AppendSeparator();
        menu->Append(ID_BACKGROUND, "Background settings");
        menu->AppendCheckItem(ID_SHOW_BG_IN_EDIT, "Show background image in Edit mode")
            ->Check(QDPreferences::GetValueLong(kShowImageInEdit) != 0);
    }
    else
        menu->Append(ID_SWITCH_MODE, "Switch to Edit mode");
    if (FullScreenableIF* window = pageFullScreenWindow())
    {
        menu->AppendSeparator();
        menu->Append(ID_FULL_SCREEN, window->IsFullScreen() ? "Return from full screen" : "Set full screen");
    }
    return menu;
}

void GaugeCarrierAuiMDIChildFrame::createAddSubMenu(wxMenu* menu)
{
    auto* sub = new wxMenu;
    for (const auto& row : kAddGaugeRows)
    {
        // A fresh id per row ties each item to its own binding, and through that to the type name
        // of its row. Without a manager the items are shown but have no handler here.
        const int id = wxWindow::NewControlId();
        sub->Append(id, row[0]);
        // The binding owns its data; the position is the page's, so the add uses the last right click.
        if (m_groupManager)
            Bind(wxEVT_MENU, &GaugeGroupManager::OnAddGauge, m_groupManager, id, id,
                 new GroupMemberObject(this, m_groupName, row[1], -1, -1, &m_clickPos));
    }
    menu->AppendSubMenu(sub, "Add new gauge");
}

void GaugeCarrierAuiMDIChildFrame::createExportSubMenu(wxMenu* menu)
{
    auto* sub = new wxMenu;
    sub->Append(ID_EXPORT_ALL, "All");
    sub->Append(ID_EXPORT_SELECTED, "Selected only")->Enable(HasSelectedItem());
    menu->AppendSubMenu(sub, "Export gauges to file");
}

void GaugeCarrierAuiMDIChildFrame::createImportSubMenu(wxMenu* menu)
{
    menu->Append(ID_IMPORT, "Import gauges from file");
}

void GaugeCarrierAuiMDIChildFrame::createCopyPasteMenu(wxMenu* menu)
{
    menu->Append(ID_COPY, "Copy\tCtrl+C")->Enable(HasSelectedItem());
    menu->Append(ID_PASTE, "Paste\tCtrl+V")->Enable(IsValidPaste());
}

// Builds one of two theme submenus with the same entries. `selected` decides which handler the
// items are bound to, and thereby whether the theme goes to the selected gauges or to the whole
// group.
void GaugeCarrierAuiMDIChildFrame::createSetThemeMenu(wxMenu* menu, bool selected)
{
    ThemeGroupPairHash items;
    wxMenu* sub = ThemesHelper::CreateThemeMenu(&ThemesHelper::m_widgetThemes, nullptr, nullptr,
                                                "USE_CHECK_ITEM", wxString(), &items);
    // Each theme item has a fresh id; the page binds it to the handler of its submenu.
    for (const auto& entry : items)
        Bind(wxEVT_MENU,
             selected ? &GaugeCarrierAuiMDIChildFrame::OnSetThemeSelected
                      : &GaugeCarrierAuiMDIChildFrame::OnSetThemeGroup,
             this, entry.first);
    wxMenuItem* item = menu->AppendSubMenu(sub, wxString("Set theme for ") +
                                                    (selected ? "selected gauge" : "all gauge in group"));
    // Only the submenu for selected gauges depends on a selection; the one for the group stays
    // enabled.
    if (selected)
        item->Enable(HasSelectedItem());
}

namespace {
/// The label of the theme item that sent the event, empty when the sender is no menu or lacks the id.
wxString pageThemeLabel(wxCommandEvent& event)
{
    auto* menu = dynamic_cast<wxMenu*>(event.GetEventObject());
    wxMenuItem* item = menu ? menu->FindItem(event.GetId()) : nullptr;
    // The label is the only carrier of the theme name. GetItemLabelText returns it without
    // mnemonic and accelerator marks.
    return item ? item->GetItemLabelText() : wxString();
}
} // namespace

void GaugeCarrierAuiMDIChildFrame::OnSetThemeSelected(wxCommandEvent& event)
{
    const wxString theme = pageThemeLabel(event);
    if (!theme.empty())
        SetThemeForGauges(theme, true);
}

void GaugeCarrierAuiMDIChildFrame::OnSetThemeGroup(wxCommandEvent& event)
{
    const wxString theme = pageThemeLabel(event);
    if (!theme.empty())
        SetThemeForGauges(theme, false);
}

// Sets and saves the theme on each matching gauge. Items that are no QuorControlBase are passed
// over in both modes.
void GaugeCarrierAuiMDIChildFrame::SetThemeForGauges(const wxString& theme, bool selected)
{
    for (auto& entry : GetIDControlHash())
    {
        auto* item = dynamic_cast<QuorControlBase*>(entry.second);
        if (!item || (selected && !item->IsSelected()))
            continue;
        item->SetAndSaveNewTheme(theme);
    }
}

// Runs the fixed menu items. Cases that alter the background or the layout leave the switch with
// break and reach the redraw at the end; the others return directly.
void GaugeCarrierAuiMDIChildFrame::OnMenu(wxCommandEvent& event)
{
    const wxString folder = DirHelper::GetPath(DH_WORKDIR_BASE, true);
    const wxString name = DefaultExportName(m_groupName, DisplayHelper::GetDisplaySize(), wxDateTime::Now());
    switch (event.GetId())
    {
    case ID_EXPORT_ALL:
    case ID_EXPORT_SELECTED: {
        // The path is asked for before any gauge is collected, so cancelling costs nothing. The
        // same name is suggested for both kinds of export.
        const wxString path = Prompter().saveFile ? Prompter().saveFile(this, folder, name) : wxString();
        if (path.empty())
            return;
        GaugePropertiesArray records;
        GetGaugesToExport(records, event.GetId() == ID_EXPORT_SELECTED);
        GaugeSetHelper::ExportGauges(records, path);
        return;
    }
    case ID_IMPORT: {
        const wxString path = Prompter().openFile ? Prompter().openFile(this, folder) : wxString();
        if (!path.empty())
            GaugeSetHelper::ImportGauges(path, m_groupManager, this);
        return;
    }
    case ID_COPY:
        CopySelectedGauges();
        return;
    case ID_PASTE:
        Paste();
        return;
    case ID_SAVE_LAYOUT:
        if (m_groupManager)
            m_groupManager->saveGroup(m_groupName);
        return;
    case ID_SELECT_ALL:
        SelectAllItems();
        return;
    case ID_DELETE:
        DeleteSelectedItems(true);
        return;
    case ID_DELETE_NO_ASK:
        DeleteSelectedItems(false);
        return;
    case ID_SWITCH_MODE:
        // The new mode is derived from the manager's state and set on the manager; the page's own
        // m_editMode is not touched here.
        if (m_groupManager)
            m_groupManager->SetEditMode(!m_groupManager->IsEditMode());
        return;
    case ID_BACKGROUND: {
        // The user edits a copy, so a cancelled dialog leaves the page's settings as they were.
        BackgroundImageSettings settings = GetSettings();
        if (!Prompter().editBackground || !Prompter().editBackground(this, settings))
            return;
        // Stored under the group id first, then applied to this page. Without a manager the change
        // lasts only as long as the page.
        if (m_groupManager)
            m_groupManager->SaveBackgroundSettings(settings, GetGroupId());
        UpdateBGImageSettings(settings);
        RefreshImage(m_canvas->GetClientSize());
        break;
    }
    case ID_SHOW_BG_IN_EDIT:
        QDPreferences::SetValue(kShowImageInEdit, event.IsChecked());
        QDPreferences::Save();
        // In view mode the image stays available even when the item is unticked, just as in
        // SetEditMode.
        m_bgAvailable = event.IsChecked() || !m_editMode;
        break;
    case ID_FIT:
        FitGaugesToRect(wxRect(GetPosition(), GetSize()));
        // Fitting moves and resizes the gauges, so the scrollable area has to be computed anew.
        UpdateScrollbars();
        break;
    case ID_FULL_SCREEN:
        if (FullScreenableIF* window = pageFullScreenWindow())
            window->ToggleFullScreen();
        return;
    default:
        return;
    }
    // The gauges have to redraw as well, not only the canvas, because the background behind them
    // may look different now.
    m_bgRedrawPending = true;
    RepaintSoon();
}
