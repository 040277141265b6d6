/*
 * Runs each notification as a timer-driven state machine: starting, appearing, shown, hiding, then
 * destruction. Display refuses a text that is already registered; otherwise the constructor
 * registers the text, builds the content, reserves a resting place and starts the timer. The
 * static lists of places and messages are shared by the live windows, and each window holds
 * iterators to its own two entries, which its destructor removes. The small static step functions
 * work out the next opacity or position, and OnTimer applies them.
 */
#include "controls/InfoWindow.h"

#include "common/DirHelper.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/html/htmlwin.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

// A std::list keeps the iterators of the other windows valid when one window erases its entry.
std::list<wxRect> InfoWindow::m_places;
std::list<wxString> InfoWindow::m_active_messages;
// -1 means not read yet; the first window constructed fills in both sizes for all later ones.
int InfoWindow::m_screenWidth = -1;
int InfoWindow::m_screenHeight = -1;

namespace {
// Without a parent the program's main window holds the notification; never another notification, which
// would take this one with it when it closes.
wxWindow* holderFor(wxWindow* parent)
{
    if (parent)
        return parent;
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    // GetTopWindow falls back to the first top-level window when none was set, and that can be a
    // notification.
    return dynamic_cast<InfoWindow*>(top) ? nullptr : top;
}

bool (*g_openBrowser)(const wxString&) = nullptr;

struct Look
{
    wxColour title, background, text;
    const char* icon;
};

// Error wins over warning when both bits are set. Anything else gets the information look, so
// INFOWINDOW_INFO itself is not tested.
Look lookFor(int flags)
{
    if (flags & INFOWINDOW_ERROR)
        return {wxColour(82, 0, 0), wxColour(255, 255, 255), wxColour(82, 0, 0), "ul-error-l.png"};
    if (flags & INFOWINDOW_WARNING)
        return {wxColour(216, 143, 1), wxColour(255, 255, 255), wxColour(0, 0, 0), "ul-warning-l.png"};
    return {wxColour(32, 83, 188), wxColour(255, 255, 255), wxColour(40, 44, 163), "ul-info-l.png"};
}
} // namespace

wxBEGIN_EVENT_TABLE(InfoWindow, wxFrame)
    EVT_TIMER(wxID_ANY, InfoWindow::OnTimer)
    EVT_MOTION(InfoWindow::OnMove)
    EVT_LEFT_DOWN(InfoWindow::OnClick)
    EVT_RIGHT_DOWN(InfoWindow::OnClick)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(OwnStaticText, wxStaticText)
    EVT_MOUSE_EVENTS(OwnStaticText::OnEvent)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(IconBitmap, wxControl)
    EVT_PAINT(IconBitmap::OnPaint)
wxEND_EVENT_TABLE()

void InfoWindow::Display(wxWindow* parent, const wxString& title, const wxString& message, int flags,
                         unsigned showTime, unsigned startDelay)
{
    // Only the message text is compared: the same text under another title or with other flags is
    // still refused. A window waiting out its start delay or sinking away counts too.
    for (const wxString& shown : m_active_messages)
        if (shown == message)
            return;
    new InfoWindow(parent, title, message, flags, showTime, startDelay);
}

InfoWindow* InfoWindow::FindShown(const wxString& message)
{
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* window = dynamic_cast<InfoWindow*>(top))
            if (*window->m_messageIt == message)
                return window;
    return nullptr;
}

// In a work area of 1920 x 1040 at (0, 0), a 300 x 100 window starts at (1616, 936). If that place
// is taken by a window of the same size, it goes to y = 936 - 3 - 100 = 833, and so on upward.
// When y would fall above the work area, the next column starts at x = 1616 - 3 - 300 = 1313,
// again from the bottom.
wxRect InfoWindow::RestingPlace(const std::list<wxRect>& taken, const wxSize& size, const wxRect& work)
{
    // The gaps to the work area's right and bottom edges and between the windows.
    constexpr int kRight = 3, kBottom = 4, kGap = 3;
    wxRect place(work.GetRight() - kRight - size.x, work.GetBottom() + 1 - kBottom - size.y, size.x, size.y);
    while (place.x >= work.x)
    {
        // Up past every window of the column it meets; each step moves it higher, so this ends.
        for (bool moved = true; moved;)
        {
            moved = false;
            // A move can bring the place onto a window checked earlier in the list, so the scan
            // repeats until a whole pass moves nothing.
            for (const wxRect& other : taken)
                if (other.Intersects(place))
                {
                    place.y = other.y - kGap - place.height;
                    moved = true;
                }
        }
        if (place.y >= work.y)
            return place;
        // The column is full: the next one stands left of the windows of this one.
        int left = place.x;
        // Windows differ in width, so the new column must clear the leftmost edge of all that
        // share this column's horizontal span.
        for (const wxRect& other : taken)
            if (other.GetRight() >= place.x && other.x <= place.GetRight())
                left = std::min(left, other.x);
        place.x = left - kGap - size.x;
        place.y = work.GetBottom() + 1 - kBottom - size.y;
    }
    // No room left: at the corner, over the others, yet on the screen.
    wxRect corner(work.GetRight() - kRight - size.x, work.GetBottom() + 1 - kBottom - size.y, size.x, size.y);
    // Shrinking the size first and then limiting the position keeps even an oversized rectangle
    // inside the work area. Only the rectangle shrinks: the constructor takes just x and y from
    // it.
    corner.width = std::min(corner.width, work.width);
    corner.height = std::min(corner.height, work.height);
    corner.x = std::max(corner.x, work.x);
    corner.y = std::max(corner.y, work.y);
    return corner;
}

int InfoWindow::AppearAlpha(int alpha)
{
    // Rounding up makes each step at least 1, so the value lands exactly on 255, which OnTimer
    // tests for. From 0 the steps give 61, then 108.
    return std::min(255, alpha + int(std::ceil((255 - alpha) / 4.2)));
}

int InfoWindow::HideAlpha(int alpha)
{
    // 255 goes to 114, then 51. At 1 the division truncates to 0, so the minimum step of 1 is what
    // lets the value reach 0.
    return std::max(0, alpha - std::max(1, int(alpha / 1.8)));
}

int InfoWindow::AppearY(int posY, int targetY)
{
    // From 1080 towards 936 the first step is 144 / 3.5 rounded up, 42, giving 1038. Steps shrink
    // as the target nears but stay at least one pixel, and the result never rises past the target.
    const int next = posY - int(std::ceil((posY - targetY) / 3.5));
    return next <= targetY ? targetY : next;
}

int InfoWindow::HideY(int posY, int screenHeight)
{
    // From 936 towards 1080 the first step is 15 pixels. Rounding up keeps the window moving one
    // pixel at a time over the last ten, so it does arrive.
    return posY + int(std::ceil((screenHeight - posY) / 10.0));
}

bool InfoWindow::IsOpenableLink(const wxString& href)
{
    const wxString lower = href.Lower();
    return lower.StartsWith("http://") || lower.StartsWith("https://");
}

void InfoWindow::SetBrowserForTesting(bool (*open)(const wxString& url))
{
    g_openBrowser = open;
}

InfoWindow::InfoWindow(wxWindow* parent, const wxString& title, const wxString& message, int flags,
                       unsigned showTime, unsigned startDelay)
    : wxFrame(holderFor(parent), wxID_ANY, wxEmptyString, wxPoint(-21, -21), wxDefaultSize,
              wxBORDER_SIMPLE | wxCLIP_CHILDREN | wxSTAY_ON_TOP | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR),
      m_timer(this, wxNewId()), m_flags(flags), m_title(title)
{
    // It goes by itself: never the owner of a box the toolkit places over the active window.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_TRANSIENT);
    // IconBitmap::OnPaint loads PNG files, which needs the handler registered.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    m_stepInterval = 50;
    m_state = STATE_STARTING;
    m_showTime = showTime;
    const wxString icons = DirHelper::GetPath(DH_ICONS, true);
    const wxString logo = icons + "duzoruve-rode-24.riv";
    m_fade = (flags & INFOWINDOW_FADE) != 0;
    m_slide = (flags & INFOWINDOW_SLIDE) != 0;
    // Without a compositor the window cannot fade: it slides instead of standing still unseen.
    if (m_fade && !CanSetTransparent())
    {
        m_fade = false;
        m_slide = true;
    }
    // One effect must be on: the hiding state ends only when the position or the opacity reaches
    // its limit, and with neither effect both would stand still.
    if (!m_fade && !m_slide)
        m_slide = true;
    const Look look = lookFor(flags);
    m_titleColour = look.title;
    m_backgroundColour = look.background;
    m_textColour = look.text;
    SetBackgroundColour(m_backgroundColour);
    m_active_messages.push_back(message);
    // Keeping the iterator lets the destructor remove exactly this entry without searching by
    // text.
    m_messageIt = std::prev(m_active_messages.end());

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxSize titleSize = wxDefaultSize;
    // A rough width estimate: 10 per message character against 12 per title character plus 56. A
    // title of 10 characters needs 176, so a message of 15 (150) makes the label ask for 176,
    // while one of 20 (200) leaves the width to the message.
    if (10 * int(message.length()) < 12 * int(title.length()) + 56)
        titleSize = wxSize(12 * int(title.length()) + 56, -1);
    auto* label = new OwnStaticText(this, wxID_ANY, title, wxDefaultPosition, titleSize, wxALIGN_CENTRE);
    label->SetBackgroundColour(m_titleColour);
    label->SetForegroundColour(*wxWHITE);
    label->SetFont(wxFont(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false));
    if (titleSize.x > 0)
        label->SetMinSize(titleSize);
    sizer->Add(label, 0, wxEXPAND, 5);

    auto* html = new wxHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxHW_SCROLLBAR_NEVER | wxHW_NO_SELECTION, "htmlWindow");
    html->SetBorders(0);
    html->SetBackgroundColour(m_backgroundColour);
    wxString body = message;
    // A line break in HTML source counts as plain white space. With nowrap in the table cell
    // below, lines break only where the message says so.
    body.Replace("\n", "<br>");
    html->SetPage("<body text=" + m_textColour.GetAsString(wxC2S_HTML_SYNTAX) + "><table><tr><td nowrap>" +
                  body + "</td></tr></table>");
    html->Bind(wxEVT_HTML_LINK_CLICKED, &InfoWindow::OnLinkClicked, this);
    html->Bind(wxEVT_HTML_CELL_CLICKED, &InfoWindow::OnHtmlCellClicked, this);
    // The laid-out page gives the size the message needs. It becomes the control's minimum because
    // the control has no scrollbars to reach hidden text.
    const wxHtmlContainerCell* page = html->GetInternalRepresentation();
    sizer->Add(html, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 12);
    if (page)
        sizer->SetItemMinSize(html, page->GetWidth(), page->GetHeight());

    SetSizer(sizer);
    // Also fits the frame to its content, so GetSize below returns the final size for
    // RestingPlace.
    sizer->SetSizeHints(this);
    Refresh();
    Layout();

    // The icons stand outside the sizer and are placed from the label's final geometry, so this
    // must follow Layout. With the label at y = 0 and 20 high, an icon starts at y = 6; its
    // colours change 14 pixels down, at 20, exactly on the label's lower edge.
    const wxPoint tp = label->GetPosition();
    const wxSize ts = label->GetSize();
    const wxSize iconSize(24, 24);
    auto* typeIcon =
        new IconBitmap(this, wxID_ANY, wxPoint(4, tp.y + ts.y - 14), iconSize, icons + look.icon);
    auto* logoIcon =
        new IconBitmap(this, wxID_ANY, wxPoint(tp.x + ts.x - 29, tp.y + ts.y - 14), iconSize, logo);
    for (IconBitmap* icon : {typeIcon, logoIcon})
    {
        icon->m_topColour = m_titleColour;
        icon->m_bottomColour = m_backgroundColour;
    }

    if (m_screenWidth == -1 || m_screenHeight == -1)
    {
        m_screenWidth = wxSystemSettings::GetMetric(wxSYS_SCREEN_X);
        m_screenHeight = wxSystemSettings::GetMetric(wxSYS_SCREEN_Y);
    }
    // The client area leaves out task bars and panels. If no display is reported or the area is
    // empty, the whole screen size is used.
    wxRect work = wxDisplay::GetCount() > 0 ? wxDisplay(0u).GetClientArea() : wxRect();
    if (work.IsEmpty())
        work = wxRect(0, 0, m_screenWidth, m_screenHeight);
    // The whole window with its border, so that all of it rests inside the work area.
    const wxRect place = RestingPlace(m_places, GetSize(), work);
    // Reserves the final place, not the current position, before the window is seen, so windows
    // created meanwhile stack around it even while it is still rising.
    m_place = m_places.insert(m_places.end(), place);
    m_posX = place.x;
    m_targetY = place.y;
    // Starts with its top edge at the screen height, the same line it later sinks to.
    m_posY = m_screenHeight;
    Move(m_posX, m_posY);

    m_alpha = 0;
    // Showing without activation leaves the keyboard focus where the user is typing.
    ShowWithoutActivating();
    m_timer.Start(int(std::max(1u, startDelay)));
}

InfoWindow::~InfoWindow()
{
    // The place and the message stay reserved until here, so the same text can be shown again only
    // once this window is really gone.
    m_timer.Stop();
    m_places.erase(m_place);
    m_active_messages.erase(m_messageIt);
}

void InfoWindow::applyAlpha()
{
    SetTransparent(wxByte(m_alpha));
}

void InfoWindow::OnTimer(wxTimerEvent&)
{
    switch (m_state)
    {
    case STATE_STARTING:
        // A fading window is made fully transparent before it is moved to its target, so it does
        // not flash up there. Without fading, the opacity counts as complete, which leaves the end
        // of the appearing state to the position alone.
        if (m_fade)
            applyAlpha();
        else
            m_alpha = 255;
        if (!m_slide)
        {
            Move(m_posX, m_targetY);
            m_posY = m_targetY;
        }
        m_state = STATE_APPEARING;
        m_timer.Start(m_stepInterval);
        break;
    case STATE_APPEARING:
        if (m_fade)
        {
            applyAlpha();
            m_alpha = AppearAlpha(m_alpha);
        }
        if (m_slide)
        {
            m_posY = AppearY(m_posY, m_targetY);
            Move(m_posX, m_posY);
        }
        // With both effects on, the slower one decides when the rest begins.
        if (m_posY <= m_targetY && m_alpha == 255)
        {
            m_state = STATE_SHOWN;
            m_timer.StartOnce(int(std::max(1u, m_showTime)));
        }
        break;
    case STATE_SHOWN:
        // The rest timer was a one-shot, so the periodic step timer has to be started again.
        m_state = STATE_HIDING;
        m_timer.Start(m_stepInterval);
        break;
    case STATE_HIDING:
        if (m_fade)
        {
            m_alpha = HideAlpha(m_alpha);
            applyAlpha();
        }
        if (m_slide)
        {
            m_posY = HideY(m_posY, m_screenHeight);
            Move(m_posX, m_posY);
        }
        // Either limit ends the window, so with both effects on the faster one decides. A window
        // told to hide before its first tick is already at the bottom and goes on the first hiding
        // step.
        if (m_posY >= m_screenHeight || m_alpha == 0)
        {
            // Destroy defers the deletion of a frame, so the timer is stopped first to keep
            // further ticks from arriving in between.
            m_timer.Stop();
            Hide();
            Destroy();
        }
        break;
    default:
        break;
    }
}

void InfoWindow::OnMove(wxMouseEvent& event)
{
    // Restarting the one-shot gives the full show time again after each mouse movement. In other
    // states the step timer must keep its pace.
    if (m_state == STATE_SHOWN)
        m_timer.StartOnce(int(std::max(1u, m_showTime)));
}

void InfoWindow::OnClick(wxMouseEvent&)
{
    StartHide();
}

void InfoWindow::StartHide()
{
    // A click may still arrive between Destroy and the actual deletion; it must not start the
    // timer again.
    if (IsBeingDeleted())
        return;
    m_state = STATE_HIDING;
    m_timer.Start(m_stepInterval);
}

void InfoWindow::OnHtmlCellClicked(wxHtmlCellEvent& event)
{
    StartHide();
    // Skipping lets wxHtmlWindow go on with its own click handling, which raises the link event
    // for OnLinkClicked.
    event.Skip();
}

// The event is never skipped, even for a refused link: an unhandled link click makes wxHtmlWindow
// load the target in place of the message.
void InfoWindow::OnLinkClicked(wxHtmlLinkEvent& event)
{
    // A message may carry text from a server or a file: only web pages open, nothing else is launched.
    const wxString href = event.GetLinkInfo().GetHref();
    if (!IsOpenableLink(href))
        return;
    if (g_openBrowser)
        g_openBrowser(href);
    else
        wxLaunchDefaultBrowser(href);
}

void OwnStaticText::OnEvent(wxMouseEvent& event)
{
    // Mouse events do not normally propagate to parents. Allowing up to ten levels and skipping
    // the event brings it to InfoWindow's OnMove and OnClick, which do not use its coordinates,
    // still relative to the label.
    event.ResumePropagation(10);
    event.Skip();
}

IconBitmap::IconBitmap(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, wxString bitmapPath)
    : wxControl(parent, id, pos, size, wxNO_BORDER, wxDefaultValidator), m_bitmapPath(std::move(bitmapPath))
{
    // OnPaint covers the whole area itself, so background erasing, which could flicker, is turned
    // off.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

void IconBitmap::OnPaint(wxPaintEvent&)
{
    const wxSize size = GetSize();
    wxBufferedPaintDC dc(this);
    dc.SetBrush(wxBrush(m_topColour));
    dc.SetPen(wxPen(m_topColour, 1));
    // For a height of 24 the upper band takes 14 rows and the lower one 10.
    dc.DrawRectangle(0, 0, size.x, size.y / 2 + 2);
    dc.SetBrush(wxBrush(m_bottomColour));
    dc.SetPen(wxPen(m_bottomColour, 1));
    dc.DrawRectangle(0, size.y / 2 + 2, size.x, size.y / 2 - 2);
    wxImage image;
    // If the file is missing or cannot be read, just the two bands are drawn.
    if (wxFileExists(m_bitmapPath) && image.LoadFile(m_bitmapPath, wxBITMAP_TYPE_PNG))
        dc.DrawBitmap(wxBitmap(image), 0, 0, true);
}
