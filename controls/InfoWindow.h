// Pop-up notifications: a small stay-on-top frame that rises at the lower right of the desktop's work
// area with a coloured title band over an HTML message, rests for a while and sinks (or fades) away.
// Several stack upward from the work area's lower right corner, a further column to the left when one is
// full, each wholly inside the work area; a message already on screen is not shown twice.
#pragma once

#include <wx/control.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <list>

class wxHtmlLinkEvent;
class wxHtmlCellEvent;

enum
{
    INFOWINDOW_FADE = 0x01,
    INFOWINDOW_SLIDE = 0x02,
    INFOWINDOW_ERROR = 0x20,
    INFOWINDOW_WARNING = 0x40,
    INFOWINDOW_INFO = 0x80,
};

class InfoWindow : public wxFrame
{
public:
    enum
    {
        STATE_STARTING = 0,
        STATE_APPEARING = 1,
        STATE_SHOWN = 2,
        STATE_HIDING = 3,
    };

    /// Shows `message` (HTML; "\n" breaks a line) under `title` for `showTime` ms after `startDelay` ms,
    /// unless the same message is on screen. GUI thread only; the window owns itself.
    static void Display(wxWindow* parent, const wxString& title, const wxString& message, int flags,
                        unsigned showTime, unsigned startDelay);
    /// The live window showing exactly this message, or null.
    static InfoWindow* FindShown(const wxString& message);
    static const std::list<wxString>& ActiveMessages() { return m_active_messages; }

    /// Where a new window of `size` rests in the work area `work`: at its lower right corner, above the
    /// live windows' places (`taken`) of that column, in a further column to their left when the column is
    /// full; always wholly inside `work` (over the others when every column is full).
    static wxRect RestingPlace(const std::list<wxRect>& taken, const wxSize& size, const wxRect& work);
    /// One step of the opacity while appearing and while hiding.
    static int AppearAlpha(int alpha);
    static int HideAlpha(int alpha);
    /// One step of the top edge while rising to `targetY` and while sinking to `screenHeight`.
    static int AppearY(int posY, int targetY);
    static int HideY(int posY, int screenHeight);
    /// Whether a message's link may open in the browser: web pages only.
    static bool IsOpenableLink(const wxString& href);

    /// Enters the hide phase from wherever the window is.
    void StartHide();

    int GetState() const { return m_state; }
    int GetAlpha() const { return m_alpha; }
    int GetFlags() const { return m_flags; }
    bool IsFading() const { return m_fade; }
    bool IsSliding() const { return m_slide; }
    const wxString& GetTitleText() const { return m_title; }
    wxPoint GetRestingPosition() const { return wxPoint(m_posX, m_targetY); }

    /// Replaces the browser launch of a link (tests record it); null restores the system browser.
    static void SetBrowserForTesting(bool (*open)(const wxString& url));

private:
    InfoWindow(wxWindow* parent, const wxString& title, const wxString& message, int flags, unsigned showTime,
               unsigned startDelay);
    ~InfoWindow() override;

    void OnTimer(wxTimerEvent& event);
    void OnMove(wxMouseEvent& event);
    void OnClick(wxMouseEvent& event);
    void OnLinkClicked(wxHtmlLinkEvent& event);
    void OnHtmlCellClicked(wxHtmlCellEvent& event);
    void applyAlpha();

    static std::list<wxRect> m_places;
    static std::list<wxString> m_active_messages;
    static int m_screenWidth;
    static int m_screenHeight;

    int m_stepInterval = 50;
    int m_alpha = 0;
    bool m_fade = false;
    bool m_slide = false;
    wxTimer m_timer;
    wxColour m_titleColour;
    wxColour m_backgroundColour;
    wxColour m_textColour;
    int m_posX = 0;
    int m_posY = 0;
    int m_targetY = 0;
    std::list<wxRect>::iterator m_place;
    int m_state = STATE_STARTING;
    unsigned m_showTime = 0;
    std::list<wxString>::iterator m_messageIt;
    int m_flags = 0;
    wxString m_title;

    wxDECLARE_EVENT_TABLE();
};

/// The title label: its mouse events go on to the notification window.
class OwnStaticText : public wxStaticText
{
public:
    using wxStaticText::wxStaticText;

private:
    void OnEvent(wxMouseEvent& event);
    wxDECLARE_EVENT_TABLE();
};

/// An icon over two colour bands, so that it stands across the title band's lower edge.
class IconBitmap : public wxControl
{
public:
    IconBitmap(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, wxString bitmapPath);

    wxColour m_topColour;
    wxColour m_bottomColour;

private:
    void OnPaint(wxPaintEvent& event);

    wxString m_bitmapPath;
    wxDECLARE_EVENT_TABLE();
};
