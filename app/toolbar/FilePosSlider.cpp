/*
 * Shows the replay position of a log on a slider and lets the user move it. The notify() calls for
 * position and total length queue events to the slider itself, and OnGeneralEvent applies them
 * later from the event loop. In the other direction OnScroll tells the observers and sends the
 * position to the FilePlayCommander. m_sensibility, the slider's maximum, ties both ways together:
 * positions are scaled to it, and times are computed as a share of it. The hover window uses the
 * same scale.
 */
#include "app/toolbar/FilePosSlider.h"

#include "app/MyApp.h"
#include "common/EditorEvents.h"
#include "common/GeneralEvent.h"
#include "common/QuorContext.h"
#include "loghistory/FilePlayCommander.h"

#include <wx/dcbuffer.h>
#include <wx/statusbr.h>

#include <cmath>
#include <cstdlib>

// ---- slider ------------------------------------------------------------------------------------------

namespace {
// Kinds of queued event, carried in the event's int: a position with its count, or the total
// length as text.
enum
{
    CODE_POSITION = 1,
    CODE_TOTAL = 2
};
}

wxBEGIN_EVENT_TABLE(FilePosSlider, bcSlider)
    EVT_SCROLL(FilePosSlider::OnScroll)
    EVT_LEFT_DOWN(FilePosSlider::OnMouseDown)
    EVT_ENTER_WINDOW(FilePosSlider::OnMouse)
    EVT_LEAVE_WINDOW(FilePosSlider::OnMouse)
    EVT_MOTION(FilePosSlider::OnMouse)
    EVT_QUOR(wxEVT_GENERAL, wxID_ANY, GeneralEvent, FilePosSlider::OnGeneralEvent)
wxEND_EVENT_TABLE()

FilePosSlider::FilePosSlider(BitmapCanvasParentBase* parent, int id, int value, int minValue, int maxValue,
                             const wxPoint& position, const wxSize& size)
    : bcSlider(parent, id, minValue, maxValue, value, 4, position, size)
{
}

FilePosSlider::~FilePosSlider()
{
    // The hover window is a child of the top-level window; it goes now unless that window took it.
    if (m_hover)
        m_hover->Destroy();
}

void FilePosSlider::SetSensibility(unsigned n)
{
    m_sensibility = n;
    SetMinValue(0);
    SetMaxValue(static_cast<int>(n));
}

// Formats minutes and two-digit seconds: 59 gives "0:59" and 125 gives "2:05". There is no hours
// part, so 3725 gives "62:05".
wxString FilePosSlider::TimeText(int seconds)
{
    wxString minutes = "0";
    if (seconds >= 60)
    {
        minutes = wxString::Format("%d", seconds / 60);
        seconds %= 60;
    }
    return minutes + ":" + wxString::Format(seconds <= 9 ? "0%d" : "%d", seconds);
}

int FilePosSlider::PositionTime(int position, unsigned sensibility, double totalSeconds)
{
    if (sensibility == 0)
        return 0;
    return static_cast<int>(std::trunc(double(position) / double(sensibility) * totalSeconds));
}

wxString FilePosSlider::HoverText(int x, int width, unsigned sensibility, double totalSeconds,
                                  const wxString& totalText)
{
    // 13 pixels of margin on the left, 15 on the right; a slider narrower than its margins has no track.
    double fraction = width > 28 ? double(x - 13) / double(width - 28) : 0.0;
    // Over the margins the pointer counts as the nearest end. With a width of 228 and x = 63 the
    // fraction is 50 / 200 = 0.25, which for 1000 records and 90.5 seconds shows record 250 and
    // "0:22".
    fraction = std::min(1.0, std::max(0.0, fraction));
    const int record = static_cast<int>(std::trunc(sensibility * fraction));
    const int seconds = static_cast<int>(std::trunc(totalSeconds * fraction));
    return wxString::Format("appr. %d / %d\n", record, static_cast<int>(sensibility)) + "appr. " +
           TimeText(seconds) + " / " + totalText;
}

// Two values of `current` are signals rather than positions: -1 enables the slider and sets its
// range to `total`, and -2 resets and disables it. As -2 needs no total, "idx" is left out.
void FilePosSlider::notify(int current, int total)
{
    GeneralEvent event;
    event.SetInt(CODE_POSITION);
    wxVariantHash values;
    values["i"] = wxVariant(long(current));
    if (current != -2)
        values["idx"] = wxVariant(long(total));
    event.SetValues(values);
    AddPendingEvent(event);
}

void FilePosSlider::notify(const wxString& message)
{
    GeneralEvent event;
    event.SetInt(CODE_TOTAL);
    event.SetString(message);
    AddPendingEvent(event);
}

void FilePosSlider::notify(int code, void*)
{
    // Stored at once, without an event; the seconds appear in the status text with the next
    // position.
    m_elapsed = code;
}

void FilePosSlider::OnGeneralEvent(GeneralEvent& event)
{
    const wxVariantHash values = event.GetValues();
    if (event.GetInt() == CODE_POSITION)
    {
        const auto i = values.find("i");
        const auto idx = values.find("idx");
        const long position = i == values.end() ? 0 : i->second.GetLong();
        const long count = idx == values.end() ? 0 : idx->second.GetLong();
        if (position == -1)
        {
            Enable(true);
            SetSensibility(static_cast<unsigned>(std::max(0L, count)));
        }
        else if (position == -2)
        {
            ChangeValue(0);
            Enable(false);
        }
        else
        {
            Enable(true);
            // While the user holds the thumb, the replay must not pull it away, so the position is
            // dropped until OnScroll clears the flag.
            if (m_mouseDown)
                return;
            // Scales the record to the slider's range: record 50 of 200 on a range of 1000 gives
            // 250. A count of 0 gives 0.
            const int value =
                count == 0 ? 0
                           : static_cast<int>(std::trunc(double(position) / double(count) * m_sensibility));
            ChangeValue(value);
            WriteStatus(TimeText(m_elapsed) + " / " + m_totalText +
                        wxString::Format(" (%d / %u)", value, m_sensibility));
        }
    }
    else if (event.GetInt() == CODE_TOTAL)
    {
        const wxString text = event.GetString();
        const char* start = text.c_str().AsChar();
        char* end = nullptr;
        // The log history writes "%.2f" in the C locale.
        double seconds = std::strtod(start, &end);
        // Text that is not a number, or is negative, infinite or above 1e9, counts as 0 seconds.
        // The upper limit also keeps the conversion to int below within range.
        if (end == start || !std::isfinite(seconds) || seconds < 0 || seconds > 1e9)
            seconds = 0;
        m_totalSeconds = seconds;
        m_totalText = TimeText(static_cast<int>(std::trunc(seconds)));
        WriteStatus("00:00 / " + m_totalText + wxString::Format(" (0 /%u)", m_sensibility));
    }
}

void FilePosSlider::WriteStatus(const wxString& text)
{
    m_statusText = text;
    auto* frame = dynamic_cast<wxFrame*>(appHelper::getMainFrameWindow());
    wxStatusBar* bar = frame ? frame->GetStatusBar() : nullptr;
    // Field 5 is the sixth, so a status bar with fewer fields is left alone. The text is kept in
    // m_statusText either way.
    if (bar && bar->GetFieldsCount() > 5)
        bar->SetStatusText(text, 5);
}

void FilePosSlider::PostPosition(int position)
{
    // Looked up at each call; while no commander is registered the position is dropped. The event
    // carries the slider's maximum with the position, so that the position can be read as a
    // fraction.
    auto* commander = dynamic_cast<FilePlayCommander*>(QuorContextHelper::getObject("FilePlayCommander"));
    if (!commander)
        return;
    SliderPosEvent event(0);
    event.SetMax(m_sensibility);
    event.SetPos(position);
    commander->AddPendingEvent(event);
}

void FilePosSlider::OnScroll(wxScrollEvent& event)
{
    const int position = event.GetPosition();
    // Observers hear only of the finished change, while the status text and the commander follow
    // every scroll event.
    if (event.GetEventType() == wxEVT_SCROLL_CHANGED)
        for (size_t i = 0; i < m_observers.size(); ++i)
            if (m_observers[i])
                m_observers[i]->notify(position);
    WriteStatus(TimeText(PositionTime(position, m_sensibility, m_totalSeconds)) + " / " + m_totalText +
                wxString::Format(" (%d / %u)", position, m_sensibility));
    m_mouseDown = false;
    PostPosition(position);
}

void FilePosSlider::OnMouseDown(wxMouseEvent& event)
{
    m_mouseDown = true;
    // Passes the click on to the base slider, which otherwise would not see it.
    event.Skip();
}

void FilePosSlider::OnMouse(wxMouseEvent& event)
{
    event.Skip();
    const wxRect rect = GetRect();
    const int width = rect.width;
    const int height = rect.height;
    const wxString text = HoverText(event.GetX(), width, m_sensibility, m_totalSeconds, m_totalText);
    const wxPoint origin = GetScreenPosition();
    // The hover window is made on the first mouse event and reused afterwards, with its text
    // renewed each time.
    if (!m_hover)
    {
        wxWindow* window = GetWindowParent();
        wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
        m_hover = new AggToolTipFrame(top, wxPoint(origin.x, origin.y + height), wxDefaultSize);
    }
    m_hover->SetToolTipText(text);
    // Entering shows the window and leaving hides it. Any other mouse event moves it along, one
    // slider height below the pointer, so that it does not cover the spot pointed at.
    if (event.GetEventType() == wxEVT_ENTER_WINDOW)
        m_hover->Show();
    else if (event.GetEventType() == wxEVT_LEAVE_WINDOW)
        m_hover->Hide();
    else
        m_hover->Move(origin.x + event.GetX(), origin.y + event.GetY() + height);
}
