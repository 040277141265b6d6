/*
 * Shows trigger times as a zoomable plot in a window with a title strip of its own, and steers a
 * live recording through a manager. Frames come one by one as events, or all at once from a log
 * read from a file, and add() turns them into the time lines of m_times. A periodic timer takes
 * the total time from those lines and lets the view follow a recording, while keys, mouse and
 * scroll bar change the same view, cursor and selection fields. Such changes set m_redraw, and
 * OnPaint() then draws the plot afresh instead of copying its cached bitmap.
 */
#include "triggerlog/ui/TriggerLogGraph.h"

#include "canvas/bcButton.h"
#include "canvas/bcCheckBox.h"
#include "canvas/bcLabel.h"
#include "canvas/bcProgressDialog.h"
#include "comm/packets/PacketEvents.h"
#include "common/DirHelper.h"
#include "common/EventSupport.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "common/TextChars.h"
#include "common/ui/HelpUtil.h"
#include "common/ui/WindowPlace.h"
#include "config/ErrorPresenter.h"
#include "config/QDPreferences.h"
#include "controls/InfoWindow.h"
#include "drawing/wxAgg2.h"
#include "drawing/wxAggBrush.h"
#include "drawing/wxAggObjects.h"
#include "firmware/id/FirmwareVersion.h"
#include "triggerlog/TriggerLog.h"
#include "triggerlog/TriggerLogEventSource.h"
#include "triggerlog/TriggerLogSaveAudio.h"
#include "triggerlog/ui/TriggerLogGraphSettings.h"
#include "triggerlog/ui/TriggerLogPlotter.h"
#include "triggerlog/ui/TriggerLogSettingsHelper.h"

#include <wx/combobox.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cmath>
#include <memory>

// These ids are handed out at run time and are no compile-time constants, so OnButton() and
// OnK7Button() compare them in if chains: they could not be case labels.
const int idTLogGScrollBar = wxNewId();
const int idTLogGSavePngButton = wxNewId();
const int idTLogGSaveWavButton = wxNewId();
const int idTLogGSRTButton = wxNewId();
const int idTLogGPauseButton = wxNewId();
const int idTriggerLogGraphTimer = wxNewId();
const int idTriggerLogGraphCommTimer = wxNewId();
const int idTLogCloseButton = wxNewId();
const int idTLogHelpButton = wxNewId();
const int idTLogColorButton = wxNewId();
const int idTLogGK7StartButton = wxNewId();
const int idTLogGK7StopButton = wxNewId();
const int idTLogGK7ShowResButton = wxNewId();
const int idTLogGMaximizeButton = wxNewId();
const int idTLogBaudRateCombo = wxNewId();

namespace {

const int idTLogBaudTimer = wxNewId();

const wxString kHelpText = TextChars::fromUtf8("Controls\n\n\u2191\u2193\t\t- Zoom in/out"
                                               "\n+/-\t\t- Zoom in/out"
                                               "\nMouse wheel- Zoom in/out"
                                               "\n\u2190 \u2192\t\t- Move cursor left/right"
                                               "\nJ / K \t\t- Move cursor left/right"
                                               "\nCtrl + \u2190 \u2192\t- Navigate left/right (small steps)"
                                               "\nCtrl + J / K \t- Navigate left/right (small steps)"
                                               "\nPgUp/PgDn \t- Navigate left/right (big steps)"
                                               "\nH / L\t\t- Navigate left/right (big steps)"
                                               "\nShift + \u2190 \u2192\t- Selection "
                                               "\nShift + J / K\t- Selection "
                                               "\nEnter \t\t- Zoom selection"
                                               "\nBackspace\t- Return from zoom to previous zoom level"
                                               "\nSpace \t- Center cursor (if possible)"
                                               "\nF1\t\t- Show/hide this help window"
                                               "\nF2\t\t- Advanced help"
                                               "\nF5\t\t- Set a 720deg cycle length on selection"
                                               "\nF6\t\t- Unset the 720deg cycle length");

const wxString kCommError = "Communication error. Check cables\nand the AC/DC adapter";
const wxString kBaudWait = "Please wait... Changing baudrate is in progress";
const wxColour kStatusRed(180, 0, 0, 255);

// Gives an invalid image when the file is missing or cannot be decoded. buildGUI() tests IsOk()
// and then makes a button with text instead of a picture.
wxImage icon(const wxString& name)
{
    wxImage image;
    const wxString path = DirHelper::GetPath(DH_ICONS, true) + name;
    // Silences wx logging until the end of the scope, so a damaged picture brings up no message of
    // its own.
    wxLogNull quiet;
    if (wxFileExists(path))
        image.LoadFile(path, wxBITMAP_TYPE_PNG);
    return image;
}

wxString fontPath()
{
    return DirHelper::GetPath(DH_FONTS, true) + "arial.ttf";
}

// Compares the whole modifier set, not one bit of it: Ctrl + Shift together counts neither as Ctrl
// alone nor as Shift alone.
bool onlyModifier(const wxKeyEvent& event, int modifier)
{
    return event.GetModifiers() == modifier;
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(TriggerLogGraph, wxFrame)
    EVT_PAINT(TriggerLogGraph::OnPaint)
    EVT_SIZE(TriggerLogGraph::OnSizeEvent)
    EVT_ACTIVATE(TriggerLogGraph::OnActivate)
    EVT_LEFT_DCLICK(TriggerLogGraph::OnDblClick)
    EVT_MOUSEWHEEL(TriggerLogGraph::OnMouseWheel)
    EVT_LEFT_UP(TriggerLogGraph::OnLeftUp)
    EVT_MOUSE_EVENTS(TriggerLogGraph::OnDragging)
    EVT_MOTION(TriggerLogGraph::OnMouse)
    EVT_COMMAND_SCROLL_TOP(idTLogGScrollBar, TriggerLogGraph::OnScroll)
    EVT_COMMAND_SCROLL_BOTTOM(idTLogGScrollBar, TriggerLogGraph::OnScroll)
    EVT_COMMAND_SCROLL_LINEUP(idTLogGScrollBar, TriggerLogGraph::OnScroll)
    EVT_COMMAND_SCROLL_LINEDOWN(idTLogGScrollBar, TriggerLogGraph::OnScroll)
    EVT_COMMAND_SCROLL_PAGEUP(idTLogGScrollBar, TriggerLogGraph::OnScroll)
    EVT_COMMAND_SCROLL_PAGEDOWN(idTLogGScrollBar, TriggerLogGraph::OnScroll)
    EVT_COMMAND_SCROLL_THUMBRELEASE(idTLogGScrollBar, TriggerLogGraph::OnScroll)
    EVT_QUOR(wxEVT_TRIGGERLOG, wxID_ANY, TriggerLogEvent, TriggerLogGraph::OnTriggerLogEvent)
    EVT_KEY_DOWN(TriggerLogGraph::OnKeyEvent)
    EVT_KEY_UP(TriggerLogGraph::OnKeyUp)
    EVT_QUOR(wxEVT_COMMUNICATION, wxID_ANY, CommunicationEvent, TriggerLogGraph::OnCommunicationEvent)
    EVT_CLOSE(TriggerLogGraph::OnClose)
    EVT_QUOR(wxEVT_GENERAL, wxID_ANY, GeneralEvent, TriggerLogGraph::OnGeneralEvent)
wxEND_EVENT_TABLE()
// clang-format on

std::function<long(const wxStopWatch&)>& TriggerLogGraph::keyClock()
{
    // Built on first use and shared by all windows. The reference lets a caller put another clock
    // in its place, and moveCursor() then takes the hold time of a key from that one.
    static std::function<long(const wxStopWatch&)> clock = [](const wxStopWatch& watch) {
        return watch.Time();
    };
    return clock;
}

// Hands out a reference to one shared value: an assignment through it changes the wait of later
// baud rate changes in every window, while a timer that already runs keeps its interval.
int& TriggerLogGraph::baudChangeTimeout()
{
    static int timeout = BAUD_CHANGE_TIMEOUT_MS;
    return timeout;
}

// A log without a serial number is accepted whatever its version says; with one, 1.1.78 is the
// lowest version that passes.
bool TriggerLogGraph::isSupportedFirmware(const wxString& version, const wxString& serial)
{
    // Versions compare by their numbers: 1.1.100 is newer than 1.1.78, 1.1.8 older.
    return FirmwareVersion(version) >= FirmwareVersion(1, 1, 78) || serial.empty();
}

TriggerLogGraph::TriggerLogGraph(wxWindow* parent, TriggerLogEventSource* events, const wxString& folder)
    : m_updateTimer(this, idTriggerLogGraphTimer), m_commTimer(this, idTriggerLogGraphCommTimer),
      m_baudTimer(this, idTLogBaudTimer)
{
    m_keyWatch.Start(0);
    m_dispatcher = events;
    if (m_dispatcher)
        m_dispatcher->addEventHandler(this);
    // Comes before buildGUI(), whose first step loads the settings file and copies the colours
    // into this window.
    TriggerLogSettingsHelper::setDefaults();
    m_plotDC = std::make_unique<wxMemoryDC>();
    buildGUI(parent);
    // Made after the widgets, so events that arrive during buildGUI() find no plotter yet. The
    // mouse handlers, ResetValues() and publishCursor() test for that.
    m_plotter = std::make_unique<TriggerLogPlotter>(nullptr, this);
    ResetValues();
    m_folder = folder;
    m_linkTrouble = false;
    m_live = false;
    Bind(wxEVT_TIMER, &TriggerLogGraph::OnTimer, this, idTriggerLogGraphTimer);
    Bind(wxEVT_TIMER, &TriggerLogGraph::OnCommTimer, this, idTriggerLogGraphCommTimer);
    Bind(wxEVT_TIMER, &TriggerLogGraph::OnBaudTimer, this, idTLogBaudTimer);
    Bind(wxEVT_COMBOBOX, &TriggerLogGraph::OnBaudRateCombo, this, idTLogBaudRateCombo);
    for (int id : {idTLogGSavePngButton, idTLogGSaveWavButton, idTLogGSRTButton, idTLogGPauseButton,
                   idTLogCloseButton, idTLogHelpButton, idTLogColorButton, idTLogGMaximizeButton})
        Bind(wxEVT_BUTTON, &TriggerLogGraph::OnButton, this, id);
    for (int id : {idTLogGK7StartButton, idTLogGK7StopButton, idTLogGK7ShowResButton})
        Bind(wxEVT_BUTTON, &TriggerLogGraph::OnK7Button, this, id);
    // F1 shows the key list here, as the window's key table says. The keys every tool window shares
    // (common/ui/WindowKeys) take F1 in the window's key hook, before any key press comes, for the help
    // page, which is F2's here; they ask the window's own hook first, so F1 goes to the key table from it.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_F1 || event.GetModifiers() != wxMOD_NONE)
        {
            event.Skip();
            return;
        }
        OnKeyEvent(event);
        event.Skip(false);
    });
    // Ticks from here on although there is no log yet: OnTimer() returns at once until
    // setTriggerLogMgr() has supplied one.
    m_updateTimer.Start(m_updatePeriod);
    m_keyHeld = false;
    m_keySpeed = 1.0;
    clearData();
    Show();
    // Without a frame of the desktop's, the window manager does not make it the active window by itself: it
    // is asked to, so that the window has the keyboard (Escape, the arrows, F1) from the start.
    Raise();
}

TriggerLogGraph::~TriggerLogGraph()
{
    m_updateTimer.Stop();
    m_commTimer.Stop();
    m_baudTimer.Stop();
    // The dispatcher was given the address of this window in the constructor and must not keep it
    // past the window's life.
    if (m_dispatcher)
        m_dispatcher->removeEventHandler(this);
    if (m_progress)
        m_progress->Destroy();
    // A bitmap must not be deleted while a DC still has it selected. Letting go of it here makes
    // the order in which the members are destroyed irrelevant.
    m_plotDC->SelectObject(wxNullBitmap);
}

void TriggerLogGraph::buildGUI(wxWindow* parent)
{
    GetSettings();
    Create(parent, wxID_ANY, TITLE, wxDefaultPosition, wxSize(400, 200),
           wxBORDER_NONE | wxRESIZE_BORDER | wxFRAME_FLOAT_ON_PARENT | wxWANTS_CHARS | wxFRAME_NO_TASKBAR,
           TITLE);
    // OnPaint() fills the whole client area through a buffered DC. With this style wx does not
    // erase the background first, which would show as flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    CreateBcParent(this);

    const long buttonStyle = BCB_TEXT_HCENTER | BCB_TEXT_VCENTER | BCB_TEXT_SHADOW;
    const long labelStyle = BCL_AUTOSIZE | BCL_TRANSPARENT | BCL_NOBORDER;
    m_baudLabel = new bcLabel(this, -1, "Change baud rate", wxDefaultPosition, wxDefaultSize, labelStyle);
    m_baudCombo = new wxComboBox(this, idTLogBaudRateCombo, "", wxDefaultPosition, wxSize(80, -1), 0, nullptr,
                                 wxCB_DROPDOWN | wxCB_READONLY);
    // Wide enough for the longest rate with the list's button beside it.
    m_baudCombo->SetSize(
        std::max(80, m_baudCombo->GetSizeFromTextSize(m_baudCombo->GetTextExtent("115200").x).x), -1);
    // Has no entries yet; setBaudrates() fills and enables it.
    m_baudCombo->Disable();
    m_scrollBar =
        new wxScrollBar(this, idTLogGScrollBar, wxDefaultPosition, wxSize(400, 20), wxSB_HORIZONTAL);
    m_scrollBar->SetForegroundColour(*wxBLACK);
    TextDesc help;
    help.m_text = kHelpText;
    help.m_fontFile = "arial.ttf";
    help.m_height = 13;
    help.m_colour = wxColour(0, 0, 0, 255);
    help.m_position = wxRealPoint(8, 16);
    // Sized to hold all of its lines in the label font.
    m_help = new bcLabel(this, -1, help, wxPoint(0, 0), wxSize(390, 290), BCL_CURVED);
    m_help->SetProperty(2000, wxColour(255, 255, 255, 180), false);
    // Alpha 0 is the hidden state that ToggleHelpPanel() tests for. The panel is never destroyed
    // on hiding, just made transparent.
    m_help->SetAlpha(0, false);
    auto textButton = [&](int id, const wxString& text, int w, int h) {
        auto* b = new bcButton(this, id, text, wxDefaultPosition, wxSize(w, h), buttonStyle);
        b->SetStyleFlag(BCB_GLOW);
        return b;
    };
    m_pause = textButton(idTLogGPauseButton, "Pause", 80, 20);
    m_realTimeButton = textButton(idTLogGSRTButton, "Scroll as real-time", 120, 20);
    const wxImage png = icon("savetopng.png"), wav = icon("savetowav.png");
    m_png =
        png.IsOk()
            ? new bcButton(this, idTLogGSavePngButton, png, wxDefaultPosition, wxSize(55, 20), buttonStyle)
            : new bcButton(this, idTLogGSavePngButton, "PNG", wxDefaultPosition, wxSize(55, 20), buttonStyle);
    m_wav =
        wav.IsOk()
            ? new bcButton(this, idTLogGSaveWavButton, wav, wxDefaultPosition, wxSize(55, 20), buttonStyle)
            : new bcButton(this, idTLogGSaveWavButton, "WAV", wxDefaultPosition, wxSize(55, 20), buttonStyle);
    m_settings = textButton(idTLogColorButton, "Change settings", 120, 20);
    m_start = textButton(idTLogGK7StartButton, "Start K7", 70, 20);
    m_start->Disable();
    m_stop = textButton(idTLogGK7StopButton, "Stop K7", 70, 20);
    m_stop->Disable();
    m_result = textButton(idTLogGK7ShowResButton, "Result", 70, 20);
    m_result->Disable();
    m_secTrig = new bcCheckBox(this, -1, "Trigger on sec.trig");
    m_secTrig->Disable();
    auto titleButton = [&](int id, const wxString& text, const wxColour& colour) {
        auto* b = new bcButton(this, id, text, wxDefaultPosition, wxSize(16, 16),
                               BCB_TEXT_HCENTER | BCB_TEXT_VCENTER);
        b->SetProperty(2010, 10L, false);
        b->SetProperty(2008, 0.5, false);
        b->SetProperty(2003, wxColour(128, 128, 128, 160), false);
        b->SetProperty(2002, wxColour(255, 255, 255, 255), false);
        b->SetProperty(2000, colour, false);
        return b;
    };
    m_close = titleButton(idTLogCloseButton, "X", wxColour(244, 43, 1, 255));
    m_helpButton = titleButton(idTLogHelpButton, "?", wxColour(0, 0, 0, 255));
    m_maximize = titleButton(idTLogGMaximizeButton, TextChars::fromUtf8("\u2195"), wxColour(0, 0, 0, 255));
    m_status = new bcLabel(this, -1, "", wxDefaultPosition, wxDefaultSize, labelStyle);
    m_totalLabel = new bcLabel(this, -1, "Total time", wxDefaultPosition, wxSize(400, 20), labelStyle);
    m_statistics = new bcLabel(this, -1, "", wxDefaultPosition, wxDefaultSize, labelStyle);
    m_messages = new bcLabel(this, -1, "Messages: ", wxDefaultPosition, wxDefaultSize, labelStyle);

    // The sizer holds nothing but spacers and serves to work out the smallest window size. The
    // widgets themselves are placed by coordinates in layoutWidgets().
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(0, 0, 10);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(10, 20);
    column->Add(row, 0, wxALL, 5);
    SetSizer(column);
    column->Fit(this);
    SetMinSize(column->GetMinSize());
    // Size events can arrive while some widgets do not exist yet, and OnSizeEvent() ignores them
    // until this flag is set. m_keySink is still missing at the SetSize() that follows, which is
    // why takeKeys() tests it.
    m_guiBuilt = true;
    SetSize(720, 650);
    // Over the main window, whose menu bar stays in sight, and wholly on the screen.
    WindowPlace::CentreOnParent(this, parent);
    m_scrollBar->SetScrollbar(0, 1, 1, 1);
    // The frame itself cannot hold the keyboard focus under GTK: a one-pixel child in the title strip
    // holds it for the graph, and the keys of every child go to the graph's handlers.
    m_keySink = new wxWindow(this, wxID_ANY, wxPoint(0, 0), wxSize(1, 1), wxWANTS_CHARS | wxBORDER_NONE);
    m_keySink->SetBackgroundColour(*wxBLACK);
    for (wxWindow* child :
         {m_keySink, static_cast<wxWindow*>(m_scrollBar), static_cast<wxWindow*>(m_baudCombo)})
    {
        // OnKeyEvent() skips most keys at its end. Skip(false) takes that back, so the scroll bar
        // and the combo box do not act on the same arrow or letter a second time.
        child->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
            OnKeyEvent(e);
            e.Skip(false);
        });
        child->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
            OnKeyUp(e);
            e.Skip(false);
        });
    }
    m_png->SetToolTip("Save to PNG", true);
    m_wav->SetToolTip("Create WAV file from triggerlog", true);
    m_png->SetStyleFlag(BCB_GLOW);
    m_wav->SetStyleFlag(BCB_GLOW);
    layoutWidgets();
}

// Finds a button by the id kept in its BCW_ID property; null for an id that none of the listed
// buttons has.
bcButton* TriggerLogGraph::button(int id) const
{
    for (bcButton* b : {m_pause, m_realTimeButton, m_png, m_wav, m_settings, m_start, m_stop, m_result,
                        m_close, m_helpButton, m_maximize})
        if (b && b->GetPropLong(BCW_ID, -1) == id)
            return b;
    return nullptr;
}

// Gives 0 as long as OnPaint() has made no plot bitmap, and also after a paint that found the
// window too small for one. moveCursor() divides by this width and so has to test it.
int TriggerLogGraph::plotWidth() const
{
    return m_plotBitmap && m_plotBitmap->IsOk() ? m_plotBitmap->GetWidth() : 0;
}

// The rows are measured up from the bottom edge and the title buttons in from the right edge, so
// this has to run again after every change of size.
void TriggerLogGraph::layoutWidgets()
{
    const wxSize client = GetClientSize();
    const int w = client.x, h = client.y;
    m_baudLabel->SetPosition(wxPoint(10, h - 105));
    m_baudCombo->SetPosition(wxPoint(120, h - 105));
    // The bar begins 10 pixels to the right of the combo box, which stands at 120. A box 80 wide
    // gives 210; one 100 wide gives 230 and, in a client area 720 wide, leaves 480 pixels for the
    // bar. In a narrow window the bar keeps at least 20.
    const int scrollFrom = std::max(210, 130 + m_baudCombo->GetSize().x);
    m_scrollBar->SetSize(scrollFrom, h - 105, std::max(20, w - scrollFrom - 10), 20);
    m_pause->SetPosition(wxPoint(10, h - 80));
    m_realTimeButton->SetPosition(wxPoint(100, h - 80));
    m_png->SetPosition(wxPoint(230, h - 80));
    m_wav->SetPosition(wxPoint(295, h - 80));
    m_settings->SetPosition(wxPoint(360, h - 80));
    m_start->SetPosition(wxPoint(10, h - 50));
    m_stop->SetPosition(wxPoint(85, h - 50));
    m_result->SetPosition(wxPoint(290, h - 50));
    m_secTrig->SetPosition(wxPoint(160, h - 45));
    m_close->SetPosition(wxPoint(w - 24, 0));
    m_helpButton->SetPosition(wxPoint(w - 44, 0));
    m_maximize->SetPosition(wxPoint(w - 64, 0));
    m_status->SetPosition(wxPoint(490, h - 50));
    m_totalLabel->SetPosition(wxPoint(490, h - 60));
    m_statistics->SetPosition(wxPoint(20, h - 190));
    m_messages->SetPosition(wxPoint(10, h - 25));
}

void TriggerLogGraph::OnSizeEvent(wxSizeEvent& event)
{
    event.Skip();
    if (!m_guiBuilt)
        return;
    // The cached plot bitmap still has the old size, so the next paint must build a new one rather
    // than copy it.
    m_redraw = true;
    Refresh(false);
    syncScrollBar();
    layoutWidgets();
    takeKeys();
}

// Takes the focus from the drawn widgets first and then gives the native focus to the one-pixel
// child, whose bindings pass the keys on to OnKeyEvent() and OnKeyUp().
void TriggerLogGraph::takeKeys()
{
    SetWidgetFocus(nullptr);
    if (m_keySink)
        m_keySink->SetFocus();
}

void TriggerLogGraph::GetSettings()
{
    TriggerLogSettingsHelper::loadSettings(DirHelper::GetPath(DH_CONFIG, true) +
                                           TriggerLogSettingsHelper::FILE_NAME);
    // Painting works with these copies. A change of the helper's shared values shows up here once
    // they are copied again, as OnButton() does after the settings dialog.
    m_bgColour = TriggerLogSettingsHelper::tLog_bg;
    m_scopeColour = TriggerLogSettingsHelper::tLog_scope;
    m_textColour = TriggerLogSettingsHelper::tLog_text;
}

void TriggerLogGraph::SaveSettings()
{
    if (!TriggerLogSettingsHelper::saveSettings(DirHelper::GetPath(DH_CONFIG, true) +
                                                TriggerLogSettingsHelper::FILE_NAME))
        ErrorPresenter::get().showError("Error", "Could not save color settings");
}

// Takes over the manager through a smart pointer. Null leaves the window marked as unsupported:
// OnPaint() then shows the firmware notice instead of a plot, and Zoom() does nothing.
void TriggerLogGraph::setTriggerLogMgr(TriggerLogManager* manager)
{
    m_manager.reset(manager);
    if (!manager)
    {
        m_supported = false;
        return;
    }
    wxString version, created, serial;
    if (manager->m_triggerLog)
        manager->m_triggerLog->getHeaderInfo(version, created, serial);
    m_firmwareVersion = version;
    // Has to be settled before setTriggerLog() and the frame loop below, which both test it.
    // Without a log the strings stay empty, and the empty serial counts as supported.
    m_supported = isSupportedFirmware(version, serial);
    m_live = manager->m_live;
    setTriggerLog(manager->m_triggerLog);
    // The frames of a file are all there already, so they are converted in one go and in their
    // stored order, because add() carries tick state from one frame to the next. Empty slots are
    // passed over. The next timer tick finds the total time and sets the view to it.
    if (manager->m_fromFile && m_supported && m_log)
    {
        for (const auto& frame : m_log->m_frames)
            if (frame)
                add(*frame);
        m_finished = true;
    }
    if (manager->m_live)
    {
        m_start->Enable(true);
        m_secTrig->Enable(true);
        m_finished = false;
    }
    if (manager->m_fromFile && m_log)
    {
        // The cast gives null for a log of another type, and then there is no error text to show.
        // The frames added above stay on the plot even when there is one.
        auto* file = dynamic_cast<TriggerLogImg*>(m_log);
        if (file && !file->getError().empty())
            setStatusMessage(file->getError());
    }
    m_redraw = true;
    Refresh(false);
}

void TriggerLogGraph::setTriggerLog(TriggerLog* log)
{
    m_log = log;
    // A log of this type is complete from the start, so its result can be asked for at once; for a
    // live recording the button waits for the end of the recording.
    if (dynamic_cast<TriggerLogImg*>(log) && m_supported)
        m_result->Enable(true);
}

void TriggerLogGraph::add(const TriggerFrame& frame)
{
    // A realtime answer carries no stamps: taken as an event at stamp 0 it would count as a timer
    // overflow and shift every later time, as the log's own time lines know.
    if (frame.m_type == TriggerFrameEx::READ_REALTIME_RESPONSE)
        return;
    // m_tickOffset and m_lastTick are the state between frames, so frames must come in the order
    // they were recorded. ResetValues() sets both to zero, and a new recording begins with it.
    frame.convertFrame2Time(m_times, m_tickOffset, m_lastTick);
}

// Called as an observer while saveWavTo() runs the export. Without a progress dialog there is
// nothing to do.
void TriggerLogGraph::notify(int percent)
{
    if (!m_progress)
        return;
    // The export keeps the event loop busy, so the dialog could not paint without this yield.
    // Input to the program's other windows is blocked meanwhile, and no button here can start a
    // second export.
    wxSafeYield(m_progress);
    if (percent > 99)
    {
        // The pointer is cleared together with the dialog, since saveWavTo() destroys whatever
        // dialog it still finds after the export.
        m_progress->Destroy();
        m_progress = nullptr;
    }
    else
        m_progress->Update(percent, wxString(), nullptr);
}

void TriggerLogGraph::ToggleHelpPanel()
{
    m_redraw = true;
    const wxSize client = GetClientSize();
    const wxRealSize size = m_help->GetSize();
    if (m_help->GetAlpha() == 0)
    {
        // Centred afresh at each opening because the window may have changed its size: a panel of
        // 390 x 290 in a client area of 720 x 650 goes to (165, 180).
        m_help->SetPosition(
            wxPoint((client.x - int(size.GetWidth())) / 2, (client.y - int(size.GetHeight())) / 2));
        m_help->SetAlpha(100, true);
    }
    else
    {
        m_help->SetAlpha(0, true);
        m_help->SetPosition(wxPoint(0, 0));
    }
    Refresh(false);
}

// ---- navigation ------------------------------------------------------------------------------------

void TriggerLogGraph::ResetValues()
{
    m_redraw = true;
    // A negative end means that nothing is selected; ZoomToSelection() and F5 do nothing then.
    m_selStart = m_selEnd = -1;
    m_viewStart = m_viewEnd = m_totalTime = 0;
    m_scrollCentre = 0;
    m_cursor = 0;
    m_zoomStack.clear();
    m_keySelecting = false;
    m_live = m_manager ? m_manager->m_live : false;
    m_realTime = true;
    // Width of the view in milliseconds while it follows a recording. The real-time button
    // replaces it with the width in use at that moment.
    m_realTimeSpan = 800;
    m_paused = false;
    m_lastTick = m_tickOffset = 0;
    // Differs from every real byte count, 0 included, so the next timer tick that has a log writes
    // the statistics.
    m_lastByteCount = -1;
    m_savedSecTrig = false;
    if (m_plotter)
    {
        m_plotter->SetSelection(-1, -1);
        m_plotter->SetExtraText("");
    }
}

void TriggerLogGraph::publishCursor()
{
    if (m_plotter)
        m_plotter->m_cursorPos = m_cursor;
}

// One scroll unit is one millisecond: the range is the total time and the thumb is as long as the
// view. With the centre at 1400 and a view of 800 the thumb starts at 1000. A thumb of 0 or more
// replaces the length of the view; the default asks for the view's own.
void TriggerLogGraph::syncScrollBar(int thumb)
{
    if (!m_scrollBar)
        return;
    const int span = thumb >= 0 ? thumb : int(m_viewEnd - m_viewStart);
    m_scrollBar->SetScrollbar(m_scrollCentre - span / 2, span, int(m_totalTime), span, true);
}

// Uses both ends as given, without limiting them to the log, and puts the cursor in their middle.
void TriggerLogGraph::setView(double start, double end)
{
    m_viewStart = start;
    m_viewEnd = end;
    m_cursor = (start + end) / 2;
    m_scrollCentre = int(m_cursor);
    publishCursor();
    m_redraw = true;
    Refresh(false);
    syncScrollBar();
}

void TriggerLogGraph::Zoom(bool in)
{
    if (!m_supported)
        return;
    // The view grows or shrinks about its middle. From 1000 to 1800 the middle is 1400 and the
    // half 400: zooming in gives 1200 to 1600, zooming out 600 to 2200.
    const double mid = (m_viewStart + m_viewEnd) / 2;
    const double half = std::fabs(mid - m_viewStart);
    if (in)
    {
        // Below the narrowest view the time axis cannot divide: the zoom stops there.
        const double quarter = std::max(half / 2, TriggerLogPlotter::MIN_SPAN_MS / 2);
        m_viewStart = mid - quarter;
        m_viewEnd = mid + quarter;
    }
    else
    {
        // Each end is limited by itself, so near an edge of the log the view grows on one side: 0
        // to 800 becomes 0 to 1200. The middle moves with that, and the cursor is taken anew from
        // the result.
        m_viewStart = std::max(0.0, mid - 2 * half);
        m_viewEnd = std::min(m_totalTime, mid + 2 * half);
    }
    m_redraw = true;
    m_cursor = (m_viewStart + m_viewEnd) / 2;
    publishCursor();
    Refresh(false);
    syncScrollBar();
}

// Does nothing without a selection of some length. With push, the present view goes on the stack
// for ZoomBack(); ZoomBack() itself passes false, or it would store the very view it is leaving.
void TriggerLogGraph::ZoomToSelection(bool push)
{
    if (m_selStart == m_selEnd || m_selStart < 0 || m_selEnd < 0)
        return;
    if (push)
        m_zoomStack.push_back({m_viewStart, m_viewEnd - m_viewStart});
    // A selection made from right to left has its start after its end, so the two are put in order
    // here.
    m_viewStart = std::min(m_selStart, m_selEnd);
    m_viewEnd = std::max(m_selStart, m_selEnd);
    m_redraw = true;
    m_cursor = (m_viewStart + m_viewEnd) / 2;
    m_scrollCentre = int(m_cursor);
    publishCursor();
    Refresh(false);
    syncScrollBar();
}

// Works by setting the selection to the wanted view and zooming to it. With an empty stack the
// selection is cleared, and ZoomToSelection() then changes nothing.
void TriggerLogGraph::ZoomBack()
{
    if (m_zoomStack.empty())
        m_selStart = m_selEnd = -1;
    else
    {
        const selectionS saved = m_zoomStack.back();
        m_zoomStack.pop_back();
        // With the cursor still inside the saved view, that view comes back exactly. Otherwise the
        // user has moved on, and just the old width is restored from the present start: with 1000
        // + 800 saved, a view of 4900 to 5100 becomes 4900 to 5700 rather than jumping back to
        // 1000.
        if (m_cursor >= saved.start && m_cursor <= saved.start + saved.span)
        {
            m_selStart = saved.start;
            m_selEnd = saved.start + saved.span;
        }
        else
        {
            m_selStart = m_viewStart;
            m_selEnd = m_viewStart + saved.span;
        }
    }
    ZoomToSelection(false);
}

void TriggerLogGraph::GetSelectedTriggerNum(double a, double b, int& primary, int& secondary) const
{
    const double lo = std::min(a, b), hi = std::max(a, b);
    auto countOf = [&](int kind) {
        // Uses find() because the method is const and a kind that never occurred must count as 0
        // without getting a line of its own.
        auto found = m_times.find(kind);
        if (found == m_times.end())
            return 0;
        const DoubleArray& t = found->second;
        // The difference of two positions in a line sorted by time. The lower end is counted and
        // the upper is not: with events at 10, 20 and 30, a selection from 10 to 30 gives 2.
        return int(TriggerLogPlotter::firstAtOrAfter(t, hi) - TriggerLogPlotter::firstAtOrAfter(t, lo));
    };
    primary = countOf(1);
    secondary = countOf(2);
}

// Gives the length of the selection in degrees of the cycle set with F5, or -1 when no cycle is
// set, which selectionText() takes as the sign to leave the distance out.
double TriggerLogGraph::GetDegDistance() const
{
    if (m_cycleLength <= 0)
        return -1;
    // With a cycle of 120 ms, 30 ms are 180 degrees, and 150 ms are 900 and so come down to 180 as
    // well. Exactly one cycle stays 720 and does not become 0.
    double d = std::fabs(m_selEnd - m_selStart) / m_cycleLength * 720;
    while (d > 720)
        d -= 720;
    return d;
}

wxString TriggerLogGraph::selectionText() const
{
    int primary = 0, secondary = 0;
    GetSelectedTriggerNum(m_selStart, m_selEnd, primary, secondary);
    const double degrees = GetDegDistance();
    if (degrees >= 0)
        return wxString::Format(
            TextChars::fromUtf8("Distance = %.1f \u00b0\nSelected: %d primary, %d secondary"), degrees,
            primary, secondary);
    return wxString::Format("Selected: %d primary, %d secondary", primary, secondary);
}

void TriggerLogGraph::OnScroll(wxScrollEvent& event)
{
    // Ends the following of a recording; otherwise the next timer tick would put the view back at
    // the end of the log.
    m_realTime = false;
    // Reverses the sum in syncScrollBar(): a thumb of 800 at position 1000 stands for a centre of
    // 1400.
    m_scrollCentre = m_scrollBar->GetThumbPosition() + m_scrollBar->GetThumbSize() / 2;
    const double half = (m_viewEnd - m_viewStart) / 2;
    m_viewStart = std::max(0.0, m_scrollCentre - half);
    m_viewEnd = std::min(m_totalTime, m_scrollCentre + half);
    m_redraw = true;
    Refresh(false);
    event.Skip();
}

void TriggerLogGraph::OnMouseWheel(wxMouseEvent& event)
{
    double x = 0, y = 0;
    if (m_plotter && m_plotter->GetXYValue(event.GetX(), event.GetY(), x, y))
    {
        m_realTime = false;
        Zoom(event.GetWheelRotation() > 0);
        return;
    }
    event.Skip();
}

// The last 70 pixels are left out for the title buttons. In a client area 720 wide the strip ends
// at x = 649, and the leftmost button starts at 656.
bool TriggerLogGraph::titleStripAt(const wxPoint& p) const
{
    return p.x >= 0 && p.x <= GetClientSize().x - 71 && p.y >= 1 && p.y <= 19;
}

void TriggerLogGraph::OnDblClick(wxMouseEvent& event)
{
    if (!titleStripAt(event.GetPosition()))
        return;
    m_maximized = !m_maximized;
    Maximize(m_maximized);
}

// Sees every mouse event, and its table entry stands before that of OnMouse(): a motion it does
// not skip never gets there. OnLeftUp() in turn runs before it and keeps a click on a switch to
// itself.
void TriggerLogGraph::OnDragging(wxMouseEvent& event)
{
    // The title strip moves the window: the pointer is captured while the button is down.
    if (m_dragging || titleStripAt(event.GetPosition()))
    {
        SetCursor(wxCursor(wxCURSOR_ARROW));
        if (event.LeftIsDown())
        {
            const wxPoint screen = ClientToScreen(event.GetPosition());
            if (!m_dragging)
            {
                m_dragging = true;
                // The distance from the window's corner to the pointer. Each later move subtracts
                // it again, which keeps the same point of the strip under the pointer.
                m_dragStart = screen - GetPosition();
                if (!HasCapture())
                    CaptureMouse();
            }
            else
                Move(screen - m_dragStart);
            return;
        }
        // Undoes the capture taken at the start of the drag. Without it the mouse would stay bound
        // to this window after the button is up.
        if (m_dragging && HasCapture())
            ReleaseMouse();
        m_dragging = false;
    }
    if (!m_plotter)
    {
        event.Skip();
        return;
    }
    // A switch is no place to start a selection. The click is left to OnLeftUp() and the pointer
    // shape to OnMouse().
    if (m_plotter->IsOnSwitch(event.GetPosition()) >= 0)
    {
        event.Skip();
        return;
    }
    double v = 0, y = 0;
    if (!m_plotter->GetXYValue(event.GetX(), event.GetY(), v, y))
    {
        event.Skip();
        return;
    }
    // Marks the plot as stale and no more: for a motion the Refresh() comes from OnMouse(), which
    // gets the skipped event next.
    m_redraw = true;
    if (event.LeftDown())
        takeKeys();
    // Released on the value where the button went down, so this was a click and not a selection:
    // the cursor goes there. An unmoved pointer gives the same value in an unchanged view, so an
    // exact comparison is enough.
    if (m_selStart == v && event.LeftUp())
    {
        m_cursor = v;
        publishCursor();
        Refresh(false);
        return;
    }
    // The release ends the selecting but leaves both ends in place, for Enter and F5 to use
    // afterwards.
    if (!event.LeftIsDown())
        m_mouseSelecting = false;
    else if (!m_mouseSelecting)
    {
        SetCursor(wxCursor(wxCURSOR_SIZEWE));
        m_mouseSelecting = true;
        m_cursor = m_selEnd = m_selStart = v;
        m_plotter->SetSelection(v, v);
        m_plotter->SetExtraText("");
    }
    else
    {
        m_selEnd = v;
        m_plotter->SetSelection(m_selStart, m_selEnd);
        m_plotter->SetExtraText(selectionText());
    }
    event.Skip();
}

void TriggerLogGraph::OnMouse(wxMouseEvent& event)
{
    // While the view follows a recording the timer repaints it anyway, and the plot moves under
    // the pointer, so no mouse position is passed on.
    if ((m_live && m_realTime) || !m_plotter)
    {
        event.Skip();
        return;
    }
    double x = 0, y = 0;
    if (m_plotter->GetXYValue(event.GetX(), event.GetY(), x, y))
    {
        if (!m_mouseSelecting)
            SetCursor(
                wxCursor(m_plotter->IsOnSwitch(event.GetPosition()) >= 0 ? wxCURSOR_HAND : wxCURSOR_CROSS));
        m_redraw = true;
        m_plotter->SetMousePos(event.GetPosition());
    }
    else
    {
        if (!m_mouseSelecting)
            SetCursor(wxCursor(wxCURSOR_ARROW));
        m_redraw = true;
        // A position outside the window tells the plotter that the pointer is not over the plot.
        m_plotter->SetMousePos(wxPoint(-1, -1));
    }
    Refresh(false);
}

// Switches a time line on or off when the button is released over its switch; any other release
// goes on to OnDragging().
void TriggerLogGraph::OnLeftUp(wxMouseEvent& event)
{
    const int kind = m_plotter ? m_plotter->IsOnSwitch(event.GetPosition()) : -1;
    if (kind < 0)
    {
        event.Skip();
        return;
    }
    // The lookup also creates the entry for a kind seen for the first time, with false, so a line
    // counts as shown until it is hidden.
    if (m_hidden[kind])
        m_hidden[kind] = false;
    else
    {
        const long off =
            std::count_if(m_hidden.begin(), m_hidden.end(), [](const auto& e) { return e.second; });
        // Keeps the last visible line from being hidden. With three lines and one hidden, 1 < 2
        // lets a second go; with two hidden, 2 < 2 fails and the third stays.
        if (off < long(m_times.size()) - 1)
            m_hidden[kind] = true;
    }
    // This kind stays hidden whatever was clicked, and so do empty lines. OnPaint() applies the
    // same two rules before it draws.
    if (m_times.count(32))
        m_hidden[32] = true;
    for (const auto& entry : m_times)
        if (entry.second.IsEmpty())
            m_hidden[entry.first] = true;
    m_redraw = true;
    Refresh(false);
}

// One step of the arrow keys or J and K. Ctrl moves the view, Shift extends a selection, and no
// modifier, or any other, moves the cursor and drops the selection.
void TriggerLogGraph::moveCursor(bool right, bool ctrlOnly, bool shiftOnly)
{
    m_realTime = false;
    const double span = m_viewEnd - m_viewStart;
    const int n = int(span);
    const int half = n / 2;
    // Before the first paint the graph has no width, so a key has no step to move by.
    const int width = plotWidth();
    if (width <= 0)
        return;
    // The step is one pixel in milliseconds times the key speed: a view of 800 ms over 400 pixels
    // gives 2 ms, and 24 ms at speed 12.
    const double step = span / width * m_keySpeed;
    bool moved = false;
    const int sign = right ? 1 : -1;
    if (ctrlOnly)
    {
        shiftView(right, sign * half, n);
        m_cursor = (m_viewStart + m_viewEnd) / 2;
        moved = true;
    }
    else
    {
        m_cursor += sign * step;
        // A cursor past the view's edge takes the view half a span along.
        moved = right ? m_cursor > m_viewEnd : m_cursor < m_viewStart;
        // The test for having left the view comes before this limit, so it sees how far the step
        // really went.
        m_cursor = std::min(std::max(m_cursor, 0.0), m_totalTime);
        shiftView(right, moved ? sign * half : 0, n);
        if (shiftOnly)
        {
            // The first step with Shift puts both ends at the cursor, after its move; later steps
            // take just the second end along, so the selection can shrink and turn round.
            if (!m_keySelecting)
            {
                m_keySelecting = true;
                m_selStart = m_selEnd = m_cursor;
            }
            else
                m_selEnd = m_cursor;
            // The plotter gets the ends in order, while the fields keep the direction of the
            // selection.
            m_plotter->SetSelection(std::min(m_selStart, m_selEnd), std::max(m_selStart, m_selEnd));
        }
        else
        {
            m_keySelecting = false;
            m_selStart = m_selEnd = -1;
            m_plotter->SetSelection(-1, -1);
        }
        m_plotter->SetExtraText(m_selStart == -1 || m_selEnd == -1 ? wxString() : selectionText());
    }
    // A held key repeats its event. The first one starts the watch, and later ones read how long
    // the hold has lasted; OnKeyUp() ends it.
    if (!m_keyHeld)
    {
        m_keyHeld = true;
        m_keyWatch.Start(0);
    }
    else
    {
        const long held = keyClock()(m_keyWatch);
        const long s = QDPreferences::GetValueLong("/taudio/tlog_keybspeed", 4L);
        // With the default setting of 4 the speed rises to 12 after half a second, to 24 after 1.5
        // s and to 40 after 2 s. The step above is already done, so a new speed counts from the
        // next event on.
        if (held > 2000)
            m_keySpeed = s * 10;
        else if (held > 1500)
            m_keySpeed = s * 6;
        else if (held > 500)
            m_keySpeed = s * 3;
    }
    publishCursor();
    m_redraw = true;
    Refresh(false);
    // A cursor that moved within the view leaves the view where it was, and the scroll bar with
    // it.
    if (moved)
    {
        m_scrollCentre = int((m_viewStart + m_viewEnd) / 2);
        syncScrollBar();
    }
}

// Moves the view and stops it at the end it is heading for. In a log of 2000 ms, 1000 to 1800
// moved right by 400 would end at 2200 and becomes 1200 to 2000; 200 to 1000 moved left by 400
// becomes 0 to 800. The span is passed in so that the width is set anew at a stop.
void TriggerLogGraph::shiftView(bool right, double by, int span)
{
    m_viewStart += by;
    m_viewEnd += by;
    if (right && m_viewEnd > m_totalTime)
    {
        m_viewStart = m_totalTime - span;
        m_viewEnd = m_totalTime;
    }
    else if (!right && m_viewStart < 0)
    {
        m_viewStart = 0;
        m_viewEnd = span;
    }
}

void TriggerLogGraph::centreCursor()
{
    // The distance from the cursor to the middle. With 1000 to 1800 and the cursor at 1600 it is
    // -200, and the view goes to 1200 to 2000. When that would pass an end of the log, nothing
    // moves, not even part of the way.
    const double d = (m_viewStart + m_viewEnd) / 2 - m_cursor;
    if (d == 0 || m_viewEnd - d > m_totalTime || m_viewStart - d < 0)
        return;
    m_viewStart -= d;
    m_viewEnd -= d;
    m_cursor = (m_viewStart + m_viewEnd) / 2;
    m_scrollCentre = int(m_cursor);
    publishCursor();
    m_redraw = true;
    Refresh(false);
    syncScrollBar();
}

void TriggerLogGraph::page(bool right)
{
    m_realTime = false;
    // A page is one whole view at key speed 1: 1000 to 1800 goes on to 1800 to 2600. The same
    // number is passed as the width at a stop and as the length of the thumb, so the three agree.
    const int p = int((m_viewEnd - m_viewStart) * m_keySpeed);
    shiftView(right, right ? p : -p, p);
    m_cursor = (m_viewStart + m_viewEnd) / 2;
    m_scrollCentre = int(m_cursor);
    publishCursor();
    m_redraw = true;
    Refresh(false);
    syncScrollBar(p);
}

// Also called for the keys of the child windows and, for F1, from the key hook of the constructor.
// A case that returns keeps the key; one that breaks lets it go on through Skip(), which those
// callers then cancel.
void TriggerLogGraph::OnKeyEvent(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const bool ctrlOnly = onlyModifier(event, wxMOD_CONTROL);
    const bool shiftOnly = onlyModifier(event, wxMOD_SHIFT);
    switch (key)
    {
    case WXK_ESCAPE:
        // The window draws its own title strip, so no frame of the desktop closes it: Escape is its "X".
        if (event.GetModifiers() == wxMOD_NONE)
        {
            Close();
            return;
        }
        break;
    case WXK_F1:
        ToggleHelpPanel();
        break;
    case WXK_F2:
        HelpUtil::showHelp("Analyze/record trigger log");
        return;
    case WXK_F5:
        // The length of the selection becomes the cycle, in milliseconds. An empty selection is
        // refused because GetDegDistance() divides by that length.
        if (m_selStart != m_selEnd && m_selStart >= 0 && m_selEnd >= 0)
        {
            m_cycleLength = std::fabs(m_selEnd - m_selStart);
            InfoWindow::Display(nullptr, "Info", "720 degree cycle set", 131, 1800, 1);
        }
        return;
    case WXK_F6:
        InfoWindow::Display(nullptr, "Info", "720 degree cycle unset", 131, 1000, 1);
        m_cycleLength = -1;
        return;
    case WXK_RIGHT:
    // Key-down events carry the capital letter with or without Shift, so Shift + K comes here too
    // and selects.
    case 'K':
        moveCursor(true, ctrlOnly, shiftOnly);
        break;
    case WXK_LEFT:
    case 'J':
        moveCursor(false, ctrlOnly, shiftOnly);
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        ZoomToSelection(true);
        break;
    case WXK_BACK:
        ZoomBack();
        break;
    case WXK_SPACE:
        centreCursor();
        return;
    case WXK_UP:
    case WXK_NUMPAD_ADD:
        // Zooming during a recording needs the following switched off first; the next timer tick
        // would restore the old width otherwise.
        m_realTime = false;
        Zoom(true);
        break;
    case WXK_DOWN:
    case WXK_NUMPAD_SUBTRACT:
        m_realTime = false;
        Zoom(false);
        break;
    case WXK_PAGEDOWN:
    case 'L':
        page(true);
        break;
    case WXK_PAGEUP:
    case 'H':
        page(false);
        break;
    default:
        break;
    }
    event.Skip();
}

void TriggerLogGraph::OnKeyUp(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // Ends the hold that moveCursor() measures, so the next press starts again with steps of one
    // pixel.
    if (key == WXK_LEFT || key == WXK_RIGHT || key == 'J' || key == 'K')
    {
        m_keyHeld = false;
        m_keyWatch.Pause();
        m_keySpeed = 1.0;
    }
    event.Skip();
}

// ---- recording control -----------------------------------------------------------------------------

void TriggerLogGraph::clearData()
{
    // The lines go together with the tick offset, the total time and the view, which ResetValues()
    // clears: these have no meaning without them.
    for (auto& entry : m_times)
        entry.second.Clear();
    m_times.clear();
    ResetValues();
}

// Called with false when a baud rate request goes out. Stop works again after the answer in
// OnGeneralEvent() or, without one, after OnBaudTimer(), so one of the two has to run.
void TriggerLogGraph::enableControlsWhileBRChange(bool on)
{
    m_stop->Enable(on);
    m_realTimeButton->Enable(on);
    m_secTrig->Enable(on);
    m_baudCombo->Enable(on);
}

void TriggerLogGraph::setStatusMessage(const wxString& text)
{
    if (!m_messages)
        return;
    m_messages->SetLabel("Message: " + text);
    Refresh(false);
}

void TriggerLogGraph::setBaudrates(const std::vector<int>& rates, int current)
{
    for (int rate : rates)
        m_baudCombo->Append(wxString::Format("%d", rate));
    m_baudCombo->Enable(true);
    // Marks the rate as the one in force, so choosing it again sends no request. The rates above
    // are appended, so a second call would add to the list and not replace it.
    m_baudRate = wxString::Format("%d", current);
    m_baudCombo->SetValue(m_baudRate);
}

void TriggerLogGraph::startK7()
{
    // Comes before the flags below are set, since ResetValues() takes m_live from the manager and
    // would overwrite it.
    clearData();
    m_start->Enable(false);
    m_stop->Enable(true);
    m_result->Enable(false);
    m_live = true;
    m_finished = false;
    m_linkTrouble = false;
    if (m_linkMessageShown)
        showLinkMessage(wxString());
    m_manager->handleButtons(TriggerLogManager::BUTTON_START);
    // Read after the start because the manager may just have failed to write its file; the text
    // then stands in the message line.
    if (!m_manager->getFileError().empty())
        setStatusMessage(m_manager->getFileError());
    // OnTimer() stops its own timer once a log is no longer live, so a second recording has to
    // start it again.
    if (!m_updateTimer.IsRunning())
        m_updateTimer.Start(m_updatePeriod);
    if (m_baudCombo->GetCount() > 0)
    {
        m_baudCombo->Enable(true);
        // OnBaudRateCombo() ignores a rate chosen while no recording runs, and it is made good
        // here. The event is posted, not sent, so it is handled after this method has finished,
        // with m_finished already false.
        if (m_baudCombo->GetValue() != m_baudRate)
        {
            wxCommandEvent request(wxEVT_COMBOBOX, idTLogBaudRateCombo);
            request.SetEventObject(m_baudCombo);
            wxPostEvent(this, request);
        }
    }
    m_secTrig->SetValue(m_savedSecTrig);
}

void TriggerLogGraph::stopK7()
{
    m_finished = true;
    m_start->Enable(true);
    // Kept before the box is cleared in the next step.
    m_savedSecTrig = m_secTrig->GetValue();
    m_secTrig->SetValue(false);
    m_stop->Enable(false);
    m_result->Enable(true);
    m_realTime = false;
    m_live = false;
    m_baudTimer.Stop();
    m_manager->handleButtons(TriggerLogManager::BUTTON_STOP);
    if (m_log)
        m_log->m_timeLines = m_times;
}

void TriggerLogGraph::OnK7Button(wxCommandEvent& event)
{
    // startK7() and stopK7() use the manager without a test of their own and rely on this one.
    if (!m_manager)
        return;
    const int id = event.GetId();
    if (id == idTLogGK7StartButton)
        startK7();
    else if (id == idTLogGK7StopButton)
        stopK7();
    else if (id == idTLogGK7ShowResButton)
        m_manager->handleButtons(TriggerLogManager::BUTTON_RESULTS);
}

void TriggerLogGraph::OnButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == idTLogGPauseButton)
    {
        if (!m_live)
            return;
        // A pause stops the display, not the recording: OnTimer() returns early, while
        // OnTriggerLogEvent() goes on adding frames. After a resume the plot catches up at once.
        m_paused = !m_paused;
        if (m_paused)
        {
            m_savedSecTrig = m_secTrig->GetValue();
            m_pause->SetLabel("Resume");
            m_secTrig->SetValue(false);
        }
        else
        {
            m_pause->SetLabel("Pause");
            m_secTrig->SetValue(m_savedSecTrig);
        }
    }
    else if (id == idTLogGSRTButton)
    {
        if (!m_live || m_realTime)
            return;
        // Following starts again with the width now in view, not with the earlier one. A log
        // shorter than that width is shown from 0, by the same rule as in OnTimer().
        const double span = m_viewEnd - m_viewStart;
        m_realTimeSpan = span;
        m_realTime = true;
        m_viewEnd = m_totalTime;
        m_viewStart = m_totalTime - span;
        if (m_viewStart < 0)
        {
            m_viewStart = 0;
            m_viewEnd = span;
        }
        m_redraw = true;
        Refresh(false);
    }
    else if (id == idTLogCloseButton)
    {
        // Destroy() leaves the deletion of a frame to the event loop, so the timer is stopped
        // first and cannot tick in between.
        m_updateTimer.Stop();
        if (m_manager)
            m_manager->handleButtons(TriggerLogManager::BUTTON_CLOSE);
        Destroy();
    }
    else if (id == idTLogHelpButton)
    {
        ToggleHelpPanel();
        // The click has moved the focus; without this the keys would no longer reach the graph.
        takeKeys();
    }
    else if (id == idTLogGMaximizeButton)
    {
        m_maximized = !m_maximized;
        Maximize(m_maximized);
        takeKeys();
    }
    else if (id == idTLogColorButton)
    {
        TriggerLogGraphSettings dialog(this);
        const int result = dialog.ShowModal();
        // Save writes the colours to the file and uses them, Apply just uses them. After any other
        // result this window keeps its old copies.
        if (result == idTLogColSave)
            SaveSettings();
        if (result == idTLogColSave || result == idTLogColApply)
        {
            m_bgColour = TriggerLogSettingsHelper::tLog_bg;
            m_scopeColour = TriggerLogSettingsHelper::tLog_scope;
            m_textColour = TriggerLogSettingsHelper::tLog_text;
            m_redraw = true;
            Refresh(false);
        }
    }
    else if (id == idTLogGSavePngButton)
        savePng();
    else if (id == idTLogGSaveWavButton)
        saveWav();
}

void TriggerLogGraph::savePng()
{
    wxFileDialog dialog(this, "Save screenshot", m_folder, "", "PNG files (*.png)|*.png",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    if (!savePngTo(dialog.GetPath()))
        ErrorPresenter::get().showError("Error", "Could not save the picture to " + dialog.GetPath());
}

bool TriggerLogGraph::savePngTo(const wxString& path)
{
    const wxSize client = GetClientSize();
    // The picture is drawn anew for the present window: a client area of 720 x 650 gives 680 x
    // 520. A size of 0 or less would give no valid image, hence the lower limit of 1.
    wxImage image(std::max(1, client.x - 40), std::max(1, client.y - 130));
    image.SetRGB(wxRect(image.GetSize()), m_bgColour.Red(), m_bgColour.Green(), m_bgColour.Blue());
    wxBitmap bitmap(image);
    {
        // The inner scope and the deselection end the DC's hold on the bitmap before it is saved.
        wxMemoryDC dc(bitmap);
        m_plotter->RenderToMemoryDC(&dc);
        dc.SelectObject(wxNullBitmap);
    }
    wxLogNull quiet;
    return bitmap.SaveFile(path, wxBITMAP_TYPE_PNG);
}

void TriggerLogGraph::saveWav()
{
    wxFileDialog dialog(this, "Save WAV file", m_folder, "",
                        "WAV files (*.wav)|*.wav|RAW audio (*.raw)|*.raw|All files (*.*)|*.*",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxString error;
    const wxString path = saveWavTo(dialog.GetPath(), &error);
    if (!error.empty())
        ErrorPresenter::get().showError("Error",
                                        "Could not export the trigger log to " + path + ": " + error);
}

// Exports to the chosen file and returns the path really used, which may have a longer name. The
// extension decides the format, whatever its case: x.raw is written without a header, x.wav as
// WAV, and x.dat becomes x.dat.WAV.
wxString TriggerLogGraph::saveWavTo(const wxString& chosen, wxString* error)
{
    wxString path = chosen;
    const wxString extension = wxFileName(path).GetExt().Upper();
    // The brackets create an empty line for a kind that never occurred, so both addresses are
    // valid. Painting hides empty lines.
    TriggerLogSaveAudio audio(&m_times[1], &m_times[2]);
    // Makes the export report its progress to notify(), which moves the dialog created next.
    audio.m_observers.Add(this);
    m_progress = new bcProgressDialog("Exporting to audio file", "Please wait", 100, this, 1030, 200);
    m_progress->Show();
    bool saved;
    if (extension == "RAW")
        saved = audio.saveToRaw(path);
    else
    {
        if (extension != "WAV")
            path += ".WAV";
        saved = audio.saveToWaw(path);
    }
    // Still there when the export ended before it reported 100 percent, as it may after a failure;
    // otherwise notify() has already removed it.
    if (m_progress)
    {
        m_progress->Destroy();
        m_progress = nullptr;
    }
    // saveWav() takes an empty text as success, so a failure without a reason of its own must
    // still get one.
    if (error)
        *error = saved                      ? wxString()
                 : audio.getError().empty() ? wxString("the file was not written")
                                            : audio.getError();
    return path;
}

void TriggerLogGraph::OnTriggerLogEvent(TriggerLogEvent& event)
{
    add(event.GetFrame());
    m_status->SetLabel("");
    // A frame has arrived, so the link works: its message and the blinking error text are taken
    // away.
    if (m_linkMessageShown)
        showLinkMessage(wxString());
    if (m_linkTrouble)
    {
        m_linkTrouble = false;
        m_commTimer.Stop();
        m_status->SetLabel("");
    }
}

void TriggerLogGraph::OnTimer(wxTimerEvent&)
{
    if (m_paused || !m_log)
        return;
    // The last entry of a line is its latest time, as the lines are in time order. The total never
    // shrinks here; ResetValues() sets it back.
    for (const auto& entry : m_times)
        if (!entry.second.IsEmpty())
            m_totalTime = std::max(m_totalTime, entry.second.Last());
    // Tested before the total time, so the statistics also appear for data that has brought no
    // trigger time yet.
    if (long(m_log->m_rawData.size()) != m_lastByteCount)
    {
        DrawStat();
        m_lastByteCount = long(m_log->m_rawData.size());
        Refresh(false);
    }
    if (m_totalTime == 0)
        return;
    m_totalLabel->SetLabel(wxString::Format("Total time: %.2f", m_totalTime));
    // Runs once for a finished log: the view is stretched to the end, which shows the whole log
    // when it starts at 0, and the timer then stops itself.
    if (!m_live)
    {
        m_viewEnd = m_totalTime;
        m_scrollCentre = int((m_viewStart + m_totalTime) / 2);
        m_updateTimer.Stop();
    }
    else if (m_realTime)
    {
        // Keeps the end of the recording at the right edge: with a width of 800 and a total of
        // 5000 the view is 4200 to 5000. At a total of 300 it would start at -500, so it is set to
        // 0 to 800 and the plot fills from the left.
        m_viewEnd = m_totalTime;
        m_viewStart = m_totalTime - m_realTimeSpan;
        if (m_viewStart < 0)
        {
            m_viewStart = 0;
            m_viewEnd = m_realTimeSpan;
        }
        m_scrollCentre = int((m_viewStart + m_viewEnd) / 2);
    }
    m_redraw = true;
    Refresh(false);
    UpdateScrollBarPosition();
}

void TriggerLogGraph::UpdateScrollBarPosition()
{
    if (!m_live)
    {
        // A file or a stopped recording: the bar shows the view within the whole log.
        syncScrollBar();
        return;
    }
    if (m_realTime)
    {
        const int span = int(m_realTimeSpan), range = int(m_totalTime);
        // While following, the thumb stands at the far end, at 4200 for 5000 and 800, or at 0
        // while the recording is shorter than the view. When not following, the range grows and
        // the view stays.
        m_scrollBar->SetScrollbar(std::max(0, range - span), span, range, span, true);
    }
    else
        syncScrollBar();
}

// Makes the error text blink: each tick either writes it in red or clears it, and m_commShown
// remembers which.
void TriggerLogGraph::OnCommTimer(wxTimerEvent&)
{
    if (!m_linkTrouble)
        return;
    if (m_commShown)
    {
        m_commShown = false;
        m_status->SetLabel("");
    }
    else
    {
        m_status->SetLabel(kCommError);
        // The description is read back after the text is set, so that just the colour changes.
        TextDesc desc = m_status->GetLabelDesc();
        desc.m_colour = kStatusRed;
        m_status->SetLabel(desc);
        m_commShown = true;
    }
    Refresh(false);
}

void TriggerLogGraph::OnCommunicationEvent(CommunicationEvent& event)
{
    switch (event.GetId())
    {
    case CommunicationEvent::COMMUNICATION_ERROR:
        m_linkTrouble = true;
        // A running timer is left alone. Errors that come faster than its period would otherwise
        // keep starting it over, and the text would never blink.
        if (!m_commTimer.IsRunning())
            m_commTimer.Start(1000);
        showLinkMessage(NO_ANSWER_TEXT);
        break;
    case CommunicationEvent::PORT_CLOSED:
        // A recording that ends by itself with its link tells that end in its own box.
        if (m_manager && m_manager->endsWithItsLink())
            break;
        ErrorPresenter::get().showError(
            "Information",
            wxString(
                "The communication port has been closed / the RS232/USB adapter\nhas been unplugged from "
                "the PC.\nPlease plug-in the adapter then press the Stop button,\nthen the Start ") +
                "button to start the logging again");
        m_status->SetLabel("");
        break;
    case CommunicationEvent::TRIGGER_LOG_NO_DATA:
        // The missing thing here is the trigger signal, not the link, so the blinking stops and
        // its text gives way to this one.
        m_linkTrouble = false;
        m_commTimer.Stop();
        m_status->SetLabel("No trigger input");
        showLinkMessage(NO_TRIGGER_INPUT_TEXT);
        Refresh(false);
        break;
    case CommunicationEvent::TRIGGER_LOG_STRANGE_REPLY:
        showLinkMessage(STRANGE_REPLY_TEXT);
        break;
    case CommunicationEvent::TRIGGER_LOG_BAUDRATE_RESET:
        Logger::log(LOG_MESSAGE, "");
        // The read-only box shows only its own items.
        if (m_baudCombo->FindString("19200") == wxNOT_FOUND)
            m_baudCombo->Append("19200");
        m_baudCombo->SetValue("19200");
        break;
    default:
        break;
    }
}

void TriggerLogGraph::OnBaudRateCombo(wxCommandEvent&)
{
    // Without a running recording the choice just stays in the box; startK7() compares it with
    // m_baudRate and sends it then.
    if (!m_manager || m_finished)
        return;
    const wxString text = m_baudCombo->GetValue();
    long rate = 0;
    // Nothing to do for the rate already asked for or for a text that is no number.
    if (text == m_baudRate || !text.ToLong(&rate))
        return;
    m_baudRate = text;
    GeneralEvent request(0);
    request.SetString("chb");
    request.SetInt(int(rate));
    // Tells the manager where to answer. A void pointer loses its type, and an object with several
    // bases can have a different address for each, so the cast fixes which one is stored.
    request.SetClientData(static_cast<wxEvtHandler*>(this));
    enableControlsWhileBRChange(false);
    setStatusMessage(kBaudWait);
    // Limits the wait for the answer, because the Stop button has just been disabled.
    m_baudTimer.StartOnce(baudChangeTimeout());
    wxPostEvent(m_manager.get(), request);
}

void TriggerLogGraph::OnBaudTimer(wxTimerEvent&)
{
    // The ECU never answered the change: the recording must stay stoppable.
    enableControlsWhileBRChange(true);
    setStatusMessage(BAUD_CHANGE_TIMEOUT_TEXT);
}

void TriggerLogGraph::OnGeneralEvent(GeneralEvent& event)
{
    // The manager's report of a file it cannot write stays in the message line: it is no answer to a
    // baud rate change, and a lost recording must not go unsaid.
    if (event.GetString() == TriggerLogManager::FILE_ERROR_EVENT)
    {
        setStatusMessage(event.GetVariant().GetString());
        return;
    }
    // The recording ended without its Stop (its box tells why): the window stands as after a Stop, its
    // frames kept, and Start records again.
    if (event.GetString() == TriggerLogManager::NOT_FINISHED_EVENT)
    {
        m_finished = true;
        m_live = false;
        m_realTime = false;
        m_linkTrouble = false;
        m_commTimer.Stop();
        m_baudTimer.Stop();
        m_start->Enable(true);
        m_stop->Enable(false);
        m_result->Enable(true);
        // The same handover as in stopK7(), which does not run in this case.
        if (m_log)
            m_log->m_timeLines = m_times;
        setStatusMessage(event.GetVariant().GetString());
        return;
    }
    // Any other general event is taken as the answer to a baud rate change. The timer is stopped
    // first so that no timeout message follows a change that was answered.
    m_baudTimer.Stop();
    enableControlsWhileBRChange(true);
    // Replaces the waiting text by the file error, if there is one, or by nothing.
    setStatusMessage(m_manager ? m_manager->getFileError() : wxString());
}

void TriggerLogGraph::showLinkMessage(const wxString& text)
{
    // A file that cannot be written is the weightier news: it keeps the line.
    if (m_manager && !m_manager->getFileError().empty())
        return;
    // Remembers that the line holds a text about the link, so that startK7() and
    // OnTriggerLogEvent() clear that text and leave any other message alone.
    m_linkMessageShown = !text.empty();
    setStatusMessage(text);
}

// Takes the same steps as the "X" button. The event is not skipped, so the window has to destroy
// itself.
void TriggerLogGraph::OnClose(wxCloseEvent&)
{
    m_updateTimer.Stop();
    if (m_manager)
        m_manager->handleButtons(TriggerLogManager::BUTTON_CLOSE);
    Destroy();
}

// ---- painting --------------------------------------------------------------------------------------

void TriggerLogGraph::OnActivate(wxActivateEvent& event)
{
    if (event.GetActive() && m_guiBuilt)
        takeKeys();
    // The colours of the title strip depend on whether the window is active, so it is repainted on
    // both gaining and losing that state.
    Refresh(false);
    event.Skip();
}

void TriggerLogGraph::paintTitle(wxDC& dc, int w)
{
    // A negative width would become a huge number in the unsigned conversion below.
    if (w <= 0)
        return;
    const bool active = IsActive();
    wxAgg2 canvas(unsigned(w), 20, wxColour(0, 0, 0, 0));
    wxAggBrush brush(active ? wxColour(0, 0, 0, 255) : wxColour(128, 128, 128, 255), wxAggBrush::GRADIENT);
    brush.SetEndColor(active ? wxColour(128, 128, 128, 255) : wxColour(228, 228, 228, 255));
    brush.SetGradientOrientation(90);
    canvas.setBrush(brush);
    canvas.setPen(wxAggPen(wxColour(1, 0, 0, 255), 1, wxPENSTYLE_SOLID));
    canvas.drawRectangle(0, 0, w, 20);
    canvas.setPen(active ? wxColour(255, 255, 255, 255) : wxColour(220, 220, 220, 255));
    canvas.loadTTFont(fontPath(), 12, 1.2, 0);
    canvas.drawTTFText(2, 16, TITLE, 0);
    canvas.render(dc, 0, 0);
}

// Either shows the firmware notice, copies the cached plot or draws a new one, and puts the
// widgets on top.
void TriggerLogGraph::OnPaint(wxPaintEvent&)
{
    wxBufferedPaintDC dc(this);
    const wxSize client = GetClientSize();
    const int w = client.x, h = client.y;
    dc.SetBackground(wxBrush(m_bgColour, wxBRUSHSTYLE_SOLID));
    dc.Clear();
    paintTitle(dc, w);
    const int pw = w - 40, ph = h - 150;
    if (!m_supported)
    {
        if (w > 10)
        {
            wxAgg2 canvas(unsigned(w - 10), 110, m_bgColour);
            canvas.loadTTFont(fontPath(), 24, 1.2, 0);
            canvas.setPen(wxColour(0, 0, 0, 255));
            canvas.drawTTFText(
                0, 30,
                "To display triggerlogs, firmware version 1.1.78 or\n\ngreater is required (found: " +
                    m_firmwareVersion + ")",
                0);
            canvas.render(dc, 20, 240);
        }
    }
    else if (!m_redraw && m_plotBitmap)
    {
        // The copy starts at the top left corner and so covers the title strip, which is why the
        // title is drawn once more after it.
        dc.Blit(0, 0, pw, ph, m_plotDC.get(), 0, 0);
        paintTitle(dc, w);
    }
    else
    {
        if (m_plotBitmap)
        {
            // The old bitmap has to leave the DC before it is deleted.
            m_plotDC->SelectObject(wxNullBitmap);
            m_plotBitmap.reset();
        }
        // Too small for a plot. No bitmap exists now, so each later paint comes back to this
        // branch until there is room.
        if (h <= 79 || pw <= 0 || ph <= 0)
            return;
        m_plotBitmap = std::make_unique<wxBitmap>(pw, ph);
        m_plotDC->SelectObject(*m_plotBitmap);
        // The plotter draws straight to the paint DC. The finished picture is then copied into the
        // bitmap, from which later paints take it.
        m_plotter->m_dc = &dc;
        m_plotter->SetViewPortSize(unsigned(pw), unsigned(ph));
        m_plotter->m_bgColour = m_scopeColour;
        m_plotter->m_fgColour = wxColour(0, 0, 0, 255);
        m_plotter->m_gridColour = wxColour(80, 80, 80, 200);
        m_plotter->prepareCanvas();
        m_plotter->SetAxisLabels("Time (ms)", "");
        m_plotter->SetAxisUnits("ms", "");
        if (m_times.count(32))
            m_hidden[32] = true;
        for (const auto& entry : m_times)
            if (entry.second.IsEmpty())
                m_hidden[entry.first] = true;
        m_plotter->DrawTriggers(m_times, m_hidden, m_viewStart, m_viewEnd, m_cursor, m_secTrig->GetValue());
        m_plotDC->Blit(0, 0, pw, ph, &dc, 0, 0);
        // The paint DC ends with this method, so the plotter must not keep its address.
        m_plotter->m_dc = nullptr;
        m_redraw = false;
        paintTitle(dc, w);
    }
    // Comes after the plot was copied, so the cached bitmap holds no widgets and they can change
    // without a new plot.
    PaintWidgets(dc);
}

// Builds the text from the log alone, without touching the window. The frame counts are kept by
// result code, and a code that never occurred counts as 0.
wxString TriggerLogGraph::statisticsText(const TriggerLog& log)
{
    wxString text = "Statistics\n";
    text += wxString::Format("Total number of received bytes: %d\n", int(log.m_rawData.size()));
    if (log.m_resultCounts.empty())
        return text + "No statistics available";
    auto countOf = [&log](int result) {
        auto found = log.m_resultCounts.find(result);
        return found == log.m_resultCounts.end() ? 0 : found->second;
    };
    int total = 0, other = 0;
    for (const auto& entry : log.m_resultCounts)
    {
        total += entry.second;
        if (entry.first != 1 && entry.first != 2 && entry.first != 32 && entry.first != 258 &&
            entry.first != 259)
            other += entry.second;
    }
    const int c1 = countOf(1), c2 = countOf(2), c32 = countOf(32), c257 = countOf(257), c258 = countOf(258),
              c259 = countOf(259);
    text += wxString::Format("Total number of frames: %d\n", total);
    // Without primary or secondary frames there is nothing to take a percentage of, and the
    // division further down would be by zero.
    if (c1 + c2 < 1)
    {
        text += wxString::Format("Number of real-time data frames: %d\n", c32);
        text += wxString::Format("Small-sized frames: %d, other frames: %d\n", c258, other);
        text += wxString::Format("Frames with CRC-error: %d, unsupported frames: %d", c259, c257);
    }
    else
    {
        // A double, so the shares are not cut to whole numbers by integer division: 30 and 10
        // frames give 75% and 25%.
        const double both = c1 + c2;
        text += wxString::Format(
            "Primary only frame: %d (%.0f%%), primary + secondary trigger frame: %d (%.0f%%)\n", c1,
            100.0 * c1 / both, c2, 100.0 * c2 / both);
        text += wxString::Format("Unsupported frames: %d, small sized frames: %d\n", c257, c258);
        text +=
            wxString::Format("Frames with CRC-error:%d, RT frames=%d, other frames: %d\n", c259, c32, other);
    }
    return text;
}

void TriggerLogGraph::DrawStat()
{
    // Called from the timer whenever the number of received bytes has changed; the label keeps its
    // text between the calls.
    if (!m_log)
        return;
    TextDesc desc;
    desc.m_text = statisticsText(*m_log);
    desc.m_fontFile = "arial.ttf";
    desc.m_height = 12;
    desc.m_colour = m_textColour;
    m_statistics->WriteLabel(desc);
}
