// The communication terminal's traffic pages. Each is a traffic logger on the link's transport and a
// viewer page of the terminal's notebook: the transport hands it every block it writes or reads, and every
// state text, on the thread that moves the bytes; the page keeps them under its own mutex and shows them
// on the GUI thread every 200 ms. "Combined view" shows time-stamped entries of both directions, "Separated
// views" a continuous hex dump per direction, "TriggerFrame view" the two streams decoded as trigger frames.
// The views keep at most MaxViewChars characters: the oldest text goes first.
#pragma once

#include "comm/link/CommunicationBase.h"
#include "dialogs/device/TerminalTraffic.h"

#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <mutex>
#include <vector>

/// What the terminal asks of each of its pages (on the GUI thread).
class QuorTermViewerPageBase
{
public:
    /// Characters a view keeps; beyond them the oldest are removed.
    static constexpr long MaxViewChars = 300000;

    virtual ~QuorTermViewerPageBase() = default;
    virtual void clearContents() = 0;
    virtual void stop() = 0;
    virtual void start() = 0;
    virtual void setScrolling(bool on) { m_scrolling = on; }
    bool isScrolling() const { return m_scrolling; }

    /// The position to show so that the newest lines are in view (a line is taken as 14 pixels).
    static long GetBestFitPosition(wxTextCtrl* text);

protected:
    bool m_scrolling = true;
};

/// A logger that shows nothing: it only tells, by isCommControllerDestroyed(), that its transport went.
class CommDestroyListener : public BufferedCommLoggerBase
{
public:
    void add(bool, const unsigned char*, unsigned) override {}
    void add(const wxString&) override {}
};

/// The look shared by the pages' views and the entries' display.
namespace TerminalView {
extern const wxColour Grey;
extern const wxColour WriteColour;
extern const wxColour ReadColour;
/// A read-only rich multi-line view with the pages' 8-point bold fixed-pitch font.
wxTextCtrl* makeView(wxWindow* parent);
/// Appends the entries in their colours, each followed by an empty line; read entries move the view to
/// the newest lines when `scrolling`. Trims the view to MaxViewChars.
void showEntries(wxTextCtrl* view, const std::vector<wxString>& entries, bool scrolling);
/// Removes the oldest text beyond MaxViewChars, a multiple of `unit` characters; the count removed.
long trim(wxTextCtrl* view, long unit = 1);
} // namespace TerminalView

/// What the combined and the trigger-frame views share: a text view filling the page, the entries
/// gathered under the page's mutex on the transport's thread, shown at the 200 ms tick.
class EntryTrafficPage : public wxPanel, public BufferedCommLoggerBase, public QuorTermViewerPageBase
{
public:
    EntryTrafficPage(wxWindow* parent, int id);
    ~EntryTrafficPage() override;

    void add(bool written, const unsigned char* data, unsigned length) override;
    void add(const wxString& text) override;
    void clearContents() override;
    void start() override;
    void stop() override;

    wxTextCtrl* view() const { return m_text; }
    /// One display tick now (the timer's work).
    void tick();

protected:
    /// The page's traffic store, under the page's mutex: a non-empty block, a text, the tick's entries.
    virtual void gather(bool written, const unsigned char* data, unsigned length, const wxString& stamp) = 0;
    virtual void gather(const wxString& text) = 0;
    virtual std::vector<wxString> takeForTick(const wxString& stamp) = 0;

private:
    void OnTimer(wxTimerEvent&);
    void OnCloseEvent(wxCloseEvent&);

    wxTimer m_timer;
    std::mutex m_mutex; // guards the derived page's store
    wxTextCtrl* m_text = nullptr;
};

/// "Combined view": written blocks, read bytes in groups of 16 and the transport's texts, time-stamped.
class QuorTerminalCombinedViewersPage : public EntryTrafficPage
{
public:
    QuorTerminalCombinedViewersPage(wxWindow* parent, int id) : EntryTrafficPage(parent, id) {}

protected:
    void gather(bool written, const unsigned char* data, unsigned length, const wxString& stamp) override;
    void gather(const wxString& text) override { m_traffic.addText(text); }
    std::vector<wxString> takeForTick(const wxString& stamp) override;

private:
    CombinedTraffic m_traffic;
};

/// "Separated views": "Incoming data" and "Outgoing data", each a dump of 16 bytes a line whose last line
/// grows in place.
class QuorTerminalSeparatedViewersPage : public wxPanel,
                                         public BufferedCommLoggerBase,
                                         public QuorTermViewerPageBase
{
public:
    QuorTerminalSeparatedViewersPage(wxWindow* parent, int id);
    ~QuorTerminalSeparatedViewersPage() override;

    void add(bool written, const unsigned char* data, unsigned length) override;
    void add(const wxString&) override {}
    void clearContents() override;
    void start() override;
    void stop() override;

    wxTextCtrl* incomingView() const { return m_incoming.view; }
    wxTextCtrl* outgoingView() const { return m_outgoing.view; }
    void tick();

private:
    struct Direction
    {
        wxTextCtrl* view = nullptr;
        std::mutex mutex; // guards bytes
        TrafficDirection bytes;
        long lineStart = 0;
        bool partial = true;
    };
    void show(Direction& direction);
    void reset(Direction& direction);
    void OnTimer(wxTimerEvent&);
    void OnCloseEvent(wxCloseEvent&);

    Direction m_incoming;
    Direction m_outgoing;
    wxTimer m_timer;
};

/// "TriggerFrame view": both streams decoded into trigger frames; runs of raw bytes, frame type names
/// and CRC errors.
class TriggerFrameLogPage : public EntryTrafficPage
{
public:
    TriggerFrameLogPage(wxWindow* parent, int id) : EntryTrafficPage(parent, id) {}

protected:
    void gather(bool written, const unsigned char* data, unsigned length, const wxString& stamp) override
    {
        m_traffic.addBlock(written, data, length, stamp);
    }
    void gather(const wxString& text) override { m_traffic.addText(text); }
    std::vector<wxString> takeForTick(const wxString&) override
    {
        m_traffic.flushReadRun();
        return m_traffic.entries().take();
    }

private:
    TriggerFrameTraffic m_traffic;
};
