#include "canvas/bcToolBar.h"

#include "canvas/bcButton.h"
#include "canvas/bcStaticLine.h"
#include "canvas/bcWrapper.h"
#include "common/Geometry.h"
#include "common/wxVariantHelper.h"
#include "drawing/ColorTypes.h"

#include <wx/app.h>
#include <wx/aui/framemanager.h>
#include <wx/dcbuffer.h>
#include <wx/frame.h>
#include <wx/recguard.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

const bcToolBarTool bcNullToolBarTool;

wxBEGIN_EVENT_TABLE(bcToolBar, wxPanel)
    EVT_PAINT(bcToolBar::OnPaint)
    EVT_LEAVE_WINDOW(bcToolBar::OnLeave)
wxEND_EVENT_TABLE()

namespace {
// Image tool buttons: flat, text shadow, hover, centred; check tools toggle.
constexpr long kToolButtonStyle = 0x8485;
constexpr long kCheckToolButtonStyle = 0x84C5;
constexpr int kSeparatorBorder = 3;
constexpr int kSeparatorThickness = 3;

// The application's main frame, whose status bar shows a tool's long help.
wxFrame* topFrame()
{
    auto* frame = wxTheApp ? dynamic_cast<wxFrame*>(wxTheApp->GetTopWindow()) : nullptr;
    // A frame without a status bar has nowhere to show the text.
    return frame && frame->GetStatusBar() ? frame : nullptr;
}
} // namespace

void DrawToolbarGradient(wxDC& dc, const wxRect& rect)
{
    const wxColour start = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    wxHSLColor shade(start);
    shade.OffsetLum(-0.15);
    const wxColour end = shade.ToRGB();
    dc.GradientFillLinear(rect, start, end, wxSOUTH);
}

bcToolBar::bcToolBar(wxWindow* parent, int id, const wxString& name, long style)
{
    wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxWANTS_CHARS);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    ClearBackground();
    CreateBcParent(this);
    m_style = style;
    m_sizer = new wxBoxSizer(IsHorizontal() ? wxHORIZONTAL : wxVERTICAL);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(m_sizer, 1, wxALL | wxEXPAND, 1);
    SetSizer(outer);
    outer->SetSizeHints(this);
    Bind(wxEVT_SIZE, &bcToolBar::OnSize, this);
}

bcToolBar::~bcToolBar()
{
    // The tool objects go with the host part (widgets) and with the window (native tools).
    m_tools.clear();
    m_order.Clear();
}

void bcToolBar::Refresh(bool eraseBackground, const wxRect* rect)
{
    wxPanel::Refresh(false, rect);
}

bool bcToolBar::IsHorizontal()
{
    return (m_style & wxTB_HORIZONTAL) != 0;
}

bool bcToolBar::IsVertical()
{
    return !IsHorizontal();
}

const bcToolBarTool* bcToolBar::find(int id) const
{
    const auto found = m_tools.find(id);
    return found == m_tools.end() ? nullptr : &found->second;
}

wxImage bcToolBar::fit(const wxImage& image)
{
    if (!image.IsOk())
        return image;
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    if (IsHorizontal() && h > m_bitmapSize.y)
        return image.Scale(w * m_bitmapSize.y / h, m_bitmapSize.y, wxIMAGE_QUALITY_BICUBIC);
    if (IsVertical() && w > m_bitmapSize.x)
        return image.Scale(m_bitmapSize.x, h * m_bitmapSize.x / w, wxIMAGE_QUALITY_BICUBIC);
    return image;
}

// Adding

const bcToolBarTool& bcToolBar::AddWindow(wxWindow* window, long border)
{
    return InsertWindow(unsigned(GetToolsCount()), window, border);
}

const bcToolBarTool& bcToolBar::AddWidget(BitmapCanvasWidgetBase* widget, long border)
{
    return InsertWidget(unsigned(GetToolsCount()), widget, border);
}

const bcToolBarTool& bcToolBar::AddTool(int id, const wxImage& image, const wxString& label, wxItemKind kind)
{
    return InsertTool(unsigned(GetToolsCount()), id, image, wxNullImage, kind, wxString(), wxString());
}

const bcToolBarTool& bcToolBar::AddTool(int id, const wxImage& normal, const wxImage& disabled,
                                        wxItemKind kind, const wxString& shortHelp, const wxString& longHelp)
{
    return InsertTool(unsigned(GetToolsCount()), id, normal, disabled, kind, shortHelp, longHelp);
}

const bcToolBarTool& bcToolBar::AddTool(const bcToolBarTool& tool)
{
    return InsertTool(unsigned(GetToolsCount()), tool);
}

const bcToolBarTool& bcToolBar::AddSeparator()
{
    return InsertSeparator(unsigned(GetToolsCount()));
}

const bcToolBarTool& bcToolBar::InsertSeparator(unsigned pos)
{
    bcToolBarTool tool;
    tool.m_id = wxNewId();
    wxSize size = m_bitmapSize;
    if (IsHorizontal())
        size.x = kSeparatorThickness;
    else
        size.y = kSeparatorThickness;
    tool.m_widget = new bcStaticLine(this, tool.m_id, wxDefaultPosition, size,
                                     IsHorizontal() ? BCSL_VERTICAL : BCSL_HORIZONTAL);
    tool.m_border = kSeparatorBorder;
    return InsertTool(pos, tool);
}

const bcToolBarTool& bcToolBar::InsertWindow(unsigned pos, wxWindow* window, long border)
{
    if (!window)
        return bcNullToolBarTool;
    bcToolBarTool tool;
    tool.m_id = window->GetId();
    tool.m_window = window;
    tool.m_sizerFlags = wxLEFT | wxRIGHT;
    tool.m_border = int(border);
    const bcToolBarTool& stored = InsertTool(pos, tool);
    if (&stored != &bcNullToolBarTool)
        window->Bind(wxEVT_SIZE, &bcToolBar::OnWindowSize, this);
    return stored;
}

const bcToolBarTool& bcToolBar::InsertWidget(unsigned pos, BitmapCanvasWidgetBase* widget, long border)
{
    if (!widget)
        return bcNullToolBarTool;
    bcToolBarTool tool;
    tool.m_id = int(widget->GetPropLong(BCW_ID, 0));
    tool.m_widget = widget;
    tool.m_sizerFlags = wxLEFT | wxRIGHT;
    tool.m_border = int(border);
    return InsertTool(pos, tool);
}

const bcToolBarTool& bcToolBar::InsertTool(unsigned pos, int id, const wxImage& normal,
                                           const wxImage& disabled, wxItemKind kind,
                                           const wxString& shortHelp, const wxString& longHelp)
{
    if (!normal.IsOk() || m_tools.count(id))
        return bcNullToolBarTool;
    bcToolBarTool tool;
    tool.m_id = id;
    tool.m_normalImage = normal;
    tool.m_disabledImage = disabled.IsOk() ? disabled : normal.ConvertToGreyscale(0.299, 0.587, 0.114);
    const wxImage fittedNormal = fit(tool.m_normalImage);
    const wxImage fittedDisabled = fit(tool.m_disabledImage);

    auto* button = new bcButton(this, id, fittedNormal, wxDefaultPosition, wxDefaultSize,
                                kind == wxITEM_CHECK ? kCheckToolButtonStyle : kToolButtonStyle);
    button->SetBitmapPosition(wxPoint(0, 1));
    button->SetImgLabel(fittedDisabled, BCB_IMG_DISABLED);
    button->SetProperty(BCS_PADDING, 0L, false);
    button->SetProperty(BCS_BORDER_COLOR, wxColour(0, 0, 0, 0), false);
    button->SetProperty(BCS_CORNER_RADIUS, 3.0, false);
    button->SetProperty(BCS_FOCUS_BORDER_COLOR, wxColour(150, 150, 150, 255), true);

    tool.m_kind = kind;
    tool.m_enabled = true;
    tool.m_widget = button;
    if (!shortHelp.empty())
        button->SetToolTip(shortHelp, true);

    Bind(wxEVT_BUTTON, &bcToolBar::OnButton, this, id);
    // A check tool being checked posts only its toggle event; unchecked, its click.
    if (kind == wxITEM_CHECK)
        Bind(wxEVT_TOGGLEBUTTON, &bcToolBar::OnButton, this, id);
    // Routed mouse events keep the bar's window id (only the host's own enter events carry the
    // button's), so the bindings themselves know the tool.
    button->Bind(wxEVT_RIGHT_UP, [this, id](wxMouseEvent& event) {
        event.Skip();
        postRightClick(id);
    });
    button->Bind(wxEVT_ENTER_WINDOW, [this, id](wxMouseEvent& event) {
        wxMouseEvent tagged(event);
        tagged.SetId(id);
        OnButtonEnter(tagged);
        event.Skip();
    });
    return InsertTool(pos, tool);
}

const bcToolBarTool& bcToolBar::InsertTool(unsigned pos, const bcToolBarTool& tool)
{
    if (m_tools.count(tool.m_id))
        return bcNullToolBarTool;
    wxWindow* window = tool.m_window;
    if (!window && tool.m_widget)
        window = tool.m_widget->W();
    if (!window)
        return bcNullToolBarTool;

    // Past the end means at the end.
    size_t index = std::min<size_t>(pos, m_sizer->GetItemCount());
    if (m_separation != 0 && !m_tools.empty())
    {
        m_sizer->Insert(index, m_separation, m_separation);
        ++index;
    }
    // Centred across the running direction (the framework's sizers reject the other alignment).
    const int centre = IsHorizontal() ? wxALIGN_CENTER_VERTICAL : wxALIGN_CENTER_HORIZONTAL;
    m_sizer->Insert(index, window, tool.m_proportion, tool.m_sizerFlags | centre, tool.m_border);
    UpdateLayout();

    bcToolBarTool& stored = m_tools[tool.m_id];
    stored = tool;
    m_order.Add(tool.m_id);
    return stored;
}

// Queries and state

int bcToolBar::GetToolsCount() const
{
    return int(m_tools.size());
}

int bcToolBar::GetToolPos(int id) const
{
    return m_order.Index(id);
}

bcButton* bcToolBar::GetToolWidget(int id) const
{
    const bcToolBarTool* tool = find(id);
    return tool ? dynamic_cast<bcButton*>(tool->m_widget) : nullptr;
}

wxWindow* bcToolBar::FindWindow(int id) const
{
    const bcToolBarTool* tool = find(id);
    return tool ? tool->m_window : nullptr;
}

bool bcToolBar::GetToolEnabled(int id) const
{
    bcButton* button = GetToolWidget(id);
    return button && button->IsEnabled();
}

void bcToolBar::EnableTool(int id, bool enable)
{
    bcButton* button = GetToolWidget(id);
    if (!button)
        return;
    m_tools[id].m_enabled = enable;
    button->Enable(enable);
}

void bcToolBar::ToggleTool(int id, bool toggle)
{
    bcButton* button = GetToolWidget(id);
    if (!button || m_tools[id].m_kind != wxITEM_CHECK)
        return;
    m_tools[id].m_toggled = toggle;
    button->SetToggleValue(toggle, true);
}

bool bcToolBar::GetToolState(int id) const
{
    const bcToolBarTool* tool = find(id);
    return tool && tool->m_toggled;
}

void bcToolBar::SetToolShortHelp(int id, const wxString& text)
{
    const auto found = m_tools.find(id);
    if (found == m_tools.end() || !found->second.m_widget)
        return;
    found->second.m_shortHelp = text;
    found->second.m_widget->SetToolTip(text, false);
}

void bcToolBar::SetToolLongHelp(int id, const wxString& text)
{
    const auto found = m_tools.find(id);
    if (found != m_tools.end())
        found->second.m_longHelp = text;
}

wxString bcToolBar::GetToolShortHelp(int id) const
{
    const bcToolBarTool* tool = find(id);
    return tool ? tool->m_shortHelp : wxString();
}

wxString bcToolBar::GetToolLongHelp(int id) const
{
    const bcToolBarTool* tool = find(id);
    return tool ? tool->m_longHelp : wxString();
}

void bcToolBar::SetToolNormalBitmap(int id, const wxImage& image)
{
    bcButton* button = GetToolWidget(id);
    if (!button)
        return;
    m_tools[id].m_normalImage = image;
    button->SetImgLabel(image, BCB_IMG_NORMAL, wxDefaultPosition);
}

void bcToolBar::SetToolDisabledBitmap(int id, const wxImage& image)
{
    bcButton* button = GetToolWidget(id);
    if (!button)
        return;
    m_tools[id].m_disabledImage = image;
    button->SetImgLabel(image, BCB_IMG_DISABLED, wxDefaultPosition);
}

void bcToolBar::UpdateLayout()
{
    // The sizes the layout gives the native tools are not sizes they asked for (see OnWindowSize).
    const wxRecursionGuard laying(m_layingOut);
    m_sizer->Layout();
    if (wxSizer* outer = GetSizer())
    {
        outer->Layout();
        outer->SetSizeHints(this);
    }
}

// Deleting

bool bcToolBar::DoDeleteTool(Int2bcToolBarToolHash::iterator it)
{
    if (it == m_tools.end())
        return false;
    bcToolBarTool& tool = it->second;
    if (tool.m_widget)
    {
        // A later tool with the same id must not inherit this tool's command binding.
        Unbind(wxEVT_BUTTON, &bcToolBar::OnButton, this, tool.m_id);
        Unbind(wxEVT_TOGGLEBUTTON, &bcToolBar::OnButton, this, tool.m_id);
        m_sizer->Detach(tool.m_widget->W());
        // The widget deletes its wrapper.
        delete tool.m_widget;
        tool.m_widget = nullptr;
        return true;
    }
    if (tool.m_window)
    {
        tool.m_window->Unbind(wxEVT_SIZE, &bcToolBar::OnWindowSize, this);
        m_sizer->Detach(tool.m_window);
        delete tool.m_window;
        tool.m_window = nullptr;
        return true;
    }
    return false;
}

bool bcToolBar::DeleteTool(int id, bool update)
{
    if (!DoDeleteTool(m_tools.find(id)))
        return false;
    m_order.Remove(id);
    m_tools.erase(id);
    if (update)
        UpdateLayout();
    return true;
}

bool bcToolBar::DeleteToolByPos(unsigned pos)
{
    if (pos >= m_order.size())
        return false;
    return DeleteTool(m_order[pos], true);
}

void bcToolBar::ClearTools()
{
    for (auto it = m_tools.begin(); it != m_tools.end(); ++it)
        DoDeleteTool(it);
    m_order.Clear();
    m_tools.clear();
    UpdateLayout();
}

const bcToolBarTool& bcToolBar::RemoveTool(int id)
{
    return bcNullToolBarTool;
}

// Events

void bcToolBar::OnButton(wxCommandEvent& event)
{
    event.Skip();
    const int id = event.GetId();
    wxCommandEvent command(wxEVT_MENU, id);
    const auto found = m_tools.find(id);
    if (found != m_tools.end() && found->second.m_kind == wxITEM_CHECK)
    {
        // As a framework check tool: the command tells the new state, and the tool's state follows the click.
        if (bcButton* button = GetToolWidget(id))
            found->second.m_toggled = button->GetToggleValue();
        command.SetInt(found->second.m_toggled ? 1 : 0);
    }
    AddPendingEvent(command);
}

void bcToolBar::postRightClick(int id)
{
    wxCommandEvent command(wxEVT_TOOL_RCLICKED, id);
    AddPendingEvent(command);
}

void bcToolBar::OnButtonEnter(wxMouseEvent& event)
{
    event.Skip();
    const bcToolBarTool* tool = find(event.GetId());
    if (!tool)
        return;
    // Through the frame's help, which may hold it back (a tool that a closing menu uncovers under a still
    // pointer shows none over what the command picked there has just told).
    if (wxFrame* frame = topFrame())
    {
        frame->DoGiveHelp(tool->m_longHelp, true);
        m_helpGiven = tool->m_longHelp;
    }
}

void bcToolBar::OnLeave(wxMouseEvent& event)
{
    wxFrame* frame = topFrame();
    if (!frame)
        return;
    // Leaving the bar clears the help it showed. A command's words told meanwhile (a tool's own command,
    // clicked) are no help of the bar's and stay where the user reads them.
    wxStatusBar* status = frame->GetStatusBar();
    const bool helpShows = status && m_helpGiven && status->GetStatusText(0) == *m_helpGiven;
    m_helpGiven.reset();
    // The frame forgets the text it kept under the help; it is not given back.
    frame->DoGiveHelp(wxString(), false);
    if (helpShows && status)
        status->SetStatusText(wxString(), 0);
}

void bcToolBar::OnSize(wxSizeEvent&)
{
    // The bar lays its tools out in its new size itself, rather than the panel's handler, so that the size
    // events this gives them are known as its own (see OnWindowSize).
    const wxRecursionGuard laying(m_layingOut);
    Layout();
}

void bcToolBar::OnWindowSize(wxSizeEvent& event)
{
    event.Skip();
    // Only a size the tool gave itself (a flag fitted to a longer state text) becomes its room in the row.
    // A size the bar's own layout gave it is not: squeezed while the frame is still small, as it is before
    // a window manager has mapped and sized it, the tool would otherwise keep that size, down to nothing,
    // after the bar has room again.
    if (m_layingOut != 0)
        return;
    const wxSize before = GetSize();
    if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject()))
        m_sizer->SetItemMinSize(window, event.GetSize());
    UpdateLayout();
    if (m_sizeListener)
    {
        const wxSize after = GetSize();
        wxVariantHash info;
        info["size_diff"] = wxVariantHelper::ToVariant(wxSizeEx(after.x - before.x, after.y - before.y));
        info["sender_id"] = wxVariant(long(GetId()));
        m_sizeListener->OnToolBarSize(info);
    }
}

void bcToolBar::OnPaint(wxPaintEvent& event)
{
    wxBufferedPaintDC dc(this);
    const wxSize client = GetClientSize();
    DrawToolbarGradient(dc, wxRect(0, 0, client.x, client.y));
    PaintWidgets(dc);
}

void wxAuiDefaultDockArtbcToolBar::DrawGripper(wxDC& dc, wxWindow* window, const wxRect& rect,
                                               wxAuiPaneInfo& pane)
{
    DrawToolbarGradient(dc, rect);
    const int x = rect.x;
    const int y = rect.y;
    auto dot = [&](const wxPen& pen, int dx, int dy) {
        dc.SetPen(pen);
        dc.DrawPoint(x + dx, y + dy);
    };
    if (!pane.HasGripperTop())
    {
        int t = 5;
        do
        {
            dot(m_gripperPen1, 3, t);
            dot(m_gripperPen2, 3, t + 1);
            dot(m_gripperPen2, 4, t);
            dot(m_gripperPen3, 5, t + 1);
            dot(m_gripperPen3, 5, t + 2);
            dot(m_gripperPen3, 4, t + 2);
            t += 4;
        } while (t < rect.height - 6);
    }
    else
    {
        int t = 5;
        do
        {
            dot(m_gripperPen1, t, 3);
            dot(m_gripperPen2, t + 1, 3);
            dot(m_gripperPen2, t, 4);
            dot(m_gripperPen3, t + 1, 5);
            dot(m_gripperPen3, t + 2, 5);
            dot(m_gripperPen3, t + 2, 4);
            t += 4;
        } while (t < rect.width - 6);
    }
}
