#include "dialogs/device/TerminalPages.h"

#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <chrono>

namespace {
int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
const int LineHeight = 14;
const int TickMs = 200;
} // namespace

long QuorTermViewerPageBase::GetBestFitPosition(wxTextCtrl* text)
{
    if (!text)
        return 0;
    const int visible = text->GetSize().GetHeight() / LineHeight;
    const int lines = text->GetNumberOfLines();
    if (lines < visible)
        return 0;
    return text->XYToPosition(0, lines - visible);
}

namespace TerminalView {
const wxColour Grey(80, 80, 80);
const wxColour WriteColour(154, 32, 1);
const wxColour ReadColour(0, 128, 0);

wxTextCtrl* makeView(wxWindow* parent)
{
    auto* view = new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                wxTE_READONLY | wxTE_MULTILINE | wxTE_RICH);
    view->SetFont(wxFont(8, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    return view;
}

long trim(wxTextCtrl* view, long unit)
{
    const long last = view->GetLastPosition();
    if (last <= QuorTermViewerPageBase::MaxViewChars)
        return 0;
    // A quarter more than the excess goes, so that trimming is not a cost of every tick.
    long cut = last - QuorTermViewerPageBase::MaxViewChars * 3 / 4;
    if (unit > 1)
        cut = (cut + unit - 1) / unit * unit;
    cut = std::min(cut, last);
    view->Remove(0, cut);
    return cut;
}

void showEntries(wxTextCtrl* view, const std::vector<wxString>& entries, bool scrolling)
{
    if (entries.empty())
        return;
    // One insertion per tick in grey, then the byte parts coloured: far cheaper for the text view than
    // an insertion per part.
    struct Run
    {
        long from, to;
        bool written;
    };
    std::vector<Run> runs;
    runs.reserve(entries.size());
    wxString all;
    bool moved = false;
    for (const wxString& entry : entries)
    {
        char tag = 0;
        wxString time, text;
        if (!TrafficEntries::split(entry, tag, time, text))
            continue;
        if (tag == 'I')
        {
            all << text << "\n\n";
            continue;
        }
        all << time << " ";
        const long from = long(all.length());
        all << text;
        runs.push_back({from, long(all.length()), tag == 'W'});
        all << "\n\n";
        moved = moved || tag == 'R';
    }
    view->Freeze();
    const long start = view->GetLastPosition();
    view->SetDefaultStyle(wxTextAttr(Grey));
    view->AppendText(all);
    const wxTextAttr written(WriteColour), read(ReadColour);
    for (const Run& run : runs)
        view->SetStyle(start + run.from, start + run.to, run.written ? written : read);
    trim(view);
    // Only read entries move the view; once per tick is enough to bring the newest into sight.
    if (moved && scrolling)
        view->ShowPosition(QuorTermViewerPageBase::GetBestFitPosition(view));
    view->Thaw();
}
} // namespace TerminalView

// ---- combined and trigger-frame views ------------------------------------------------------------

EntryTrafficPage::EntryTrafficPage(wxWindow* parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER), m_timer(this)
{
    m_text = TerminalView::makeView(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_text, 1, wxEXPAND);
    SetSizer(sizer);
    Bind(wxEVT_TIMER, &EntryTrafficPage::OnTimer, this);
    Bind(wxEVT_CLOSE_WINDOW, &EntryTrafficPage::OnCloseEvent, this);
}

EntryTrafficPage::~EntryTrafficPage()
{
    m_timer.Stop();
}

void EntryTrafficPage::add(bool written, const unsigned char* data, unsigned length)
{
    if (!isEnabled())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (data && length > 0)
        gather(written, data, length, createTimestamp());
}

void EntryTrafficPage::add(const wxString& text)
{
    if (!isEnabled())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    gather(text);
}

void EntryTrafficPage::clearContents()
{
    m_text->Clear();
}

void EntryTrafficPage::start()
{
    m_timer.Start(TickMs);
}

void EntryTrafficPage::stop()
{
    m_timer.Stop();
}

void EntryTrafficPage::tick()
{
    std::vector<wxString> entries;
    {
        // The transport's thread waits only for the hand-over, never for the view.
        std::lock_guard<std::mutex> lock(m_mutex);
        entries = takeForTick(createTimestamp());
    }
    TerminalView::showEntries(m_text, entries, m_scrolling);
}

void EntryTrafficPage::OnTimer(wxTimerEvent&)
{
    tick();
}

void EntryTrafficPage::OnCloseEvent(wxCloseEvent&)
{
    stop();
}

void QuorTerminalCombinedViewersPage::gather(bool written, const unsigned char* data, unsigned length,
                                             const wxString& stamp)
{
    m_traffic.addBlock(written, data, length, stamp, nowMs());
}

std::vector<wxString> QuorTerminalCombinedViewersPage::takeForTick(const wxString& stamp)
{
    m_traffic.flushIfQuiet(nowMs(), stamp);
    return m_traffic.entries().take();
}

// ---- separated views ----------------------------------------------------------------------------

QuorTerminalSeparatedViewersPage::QuorTerminalSeparatedViewersPage(wxWindow* parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER), m_timer(this)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto label = [&](const wxString& text) {
        auto* l = new wxStaticText(this, wxID_ANY, text);
        l->SetFont(l->GetFont().Bold());
        sizer->Add(l, 0, wxALL, 3);
    };
    label("Incoming data");
    m_incoming.view = TerminalView::makeView(this);
    m_incoming.view->SetDefaultStyle(wxTextAttr(TerminalView::ReadColour));
    sizer->Add(m_incoming.view, 1, wxEXPAND | wxALL, 5);
    label("Outgoing data");
    m_outgoing.view = TerminalView::makeView(this);
    m_outgoing.view->SetDefaultStyle(wxTextAttr(TerminalView::WriteColour));
    sizer->Add(m_outgoing.view, 1, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    Bind(wxEVT_TIMER, &QuorTerminalSeparatedViewersPage::OnTimer, this);
    Bind(wxEVT_CLOSE_WINDOW, &QuorTerminalSeparatedViewersPage::OnCloseEvent, this);
}

QuorTerminalSeparatedViewersPage::~QuorTerminalSeparatedViewersPage()
{
    m_timer.Stop();
}

void QuorTerminalSeparatedViewersPage::add(bool written, const unsigned char* data, unsigned length)
{
    if (!isEnabled())
        return;
    Direction& direction = written ? m_outgoing : m_incoming;
    std::lock_guard<std::mutex> lock(direction.mutex);
    direction.bytes.add(data, length);
}

void QuorTerminalSeparatedViewersPage::reset(Direction& direction)
{
    std::lock_guard<std::mutex> lock(direction.mutex);
    direction.view->Clear();
    direction.bytes.clear();
    direction.lineStart = 0;
    direction.partial = true;
}

void QuorTerminalSeparatedViewersPage::clearContents()
{
    reset(m_incoming);
    reset(m_outgoing);
}

void QuorTerminalSeparatedViewersPage::start()
{
    m_timer.Start(TickMs);
}

void QuorTerminalSeparatedViewersPage::stop()
{
    m_timer.Stop();
}

void QuorTerminalSeparatedViewersPage::show(Direction& direction)
{
    wxString full;
    wxString partial;
    size_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(direction.mutex);
        std::vector<unsigned char>& bytes = direction.bytes.bytes();
        dropped = direction.bytes.takeDropped();
        if (bytes.empty() && dropped == 0)
            return;
        size_t at = 0;
        for (; bytes.size() - at >= 16; at += 16)
            full << BufferedCommLoggerBase::formatData(&bytes[at], 16, 16) << "\n";
        // The line in progress stays in the store: the next tick rewrites it with what came meanwhile.
        bytes.erase(bytes.begin(), bytes.begin() + long(at));
        if (!bytes.empty())
            partial = BufferedCommLoggerBase::formatData(bytes.data(), unsigned(bytes.size()), 16);
    }
    wxTextCtrl* view = direction.view;
    view->Freeze();
    if (dropped)
    {
        // The store was full: the bytes of the line in progress stay, the lost ones are marked.
        full = wxString::Format("[... %zu bytes not shown: the screen fell behind the line ...]\n", dropped) +
               full;
    }
    const long last = view->GetLastPosition();
    const long from = direction.partial ? std::min(direction.lineStart, last) : last;
    view->Replace(from, last, full + partial);
    const long end = view->GetLastPosition();
    direction.lineStart = end - long(partial.length());
    direction.partial = !partial.empty();
    // Whole lines of 65 characters go, so the positions stay on line starts.
    direction.lineStart -= TerminalView::trim(view, 65);
    if (direction.lineStart < 0)
        direction.lineStart = 0;
    if (m_scrolling)
        view->ShowPosition(GetBestFitPosition(view));
    view->Thaw();
}

void QuorTerminalSeparatedViewersPage::tick()
{
    show(m_incoming);
    show(m_outgoing);
}

void QuorTerminalSeparatedViewersPage::OnTimer(wxTimerEvent&)
{
    tick();
}

void QuorTerminalSeparatedViewersPage::OnCloseEvent(wxCloseEvent&)
{
    stop();
}
