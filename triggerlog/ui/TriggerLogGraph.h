// TriggerLogGraph, the trigger logger's window "Triggers": a borderless frame with its own title strip
// that shows the timing graph of one trigger log (a live recording from the ECU or a ".triggerlog" file)
// with a lane per event kind, a cursor, a selection that counts teeth and crank degrees, zoom with a
// history, the recording buttons, the baud rate, the statistics of the received frames, PNG and WAV
// export and the colour settings. It owns the recording manager handed to it.
#pragma once

#include "canvas/BitmapCanvasParentBase.h"
#include "comm/packets/TriggerFrame.h"
#include "common/Observable.h"
#include "triggerlog/TriggerLogManager.h"

#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>

class CommunicationEvent;
class GeneralEvent;
class TriggerLogEvent;
class TriggerLogEventSource;
class TriggerLogPlotter;
class bcButton;
class bcCheckBox;
class bcLabel;
class bcProgressDialog;
class wxComboBox;
class wxMemoryDC;
class wxScrollBar;

extern const int idTLogGScrollBar;
extern const int idTLogGSavePngButton;
extern const int idTLogGSaveWavButton;
extern const int idTLogGSRTButton;
extern const int idTLogGPauseButton;
extern const int idTriggerLogGraphTimer;
extern const int idTriggerLogGraphCommTimer;
extern const int idTLogCloseButton;
extern const int idTLogHelpButton;
extern const int idTLogColorButton;
extern const int idTLogGK7StartButton;
extern const int idTLogGK7StopButton;
extern const int idTLogGK7ShowResButton;
extern const int idTLogGMaximizeButton;
extern const int idTLogBaudRateCombo;

struct selectionS
{
    double start = 0;
    double span = 0;
};

class TriggerLogGraph : public wxFrame,
                        public BitmapCanvasParentBase,
                        public ObserverBase,
                        public TriggerLogBaudrateSink
{
public:
    static constexpr const char* TITLE = "Triggers";
    /// A baud rate change the ECU does not answer within this time gives the controls back.
    static constexpr int BAUD_CHANGE_TIMEOUT_MS = 8000;
    static constexpr const char* BAUD_CHANGE_TIMEOUT_TEXT =
        "The baud rate change was not answered; the recording can be stopped";
    /// The message line after the link check of a recording that receives nothing.
    static constexpr const char* NO_TRIGGER_INPUT_TEXT = "The ECU answers but sees no trigger input";
    static constexpr const char* NO_ANSWER_TEXT =
        "The ECU does not answer: check the cables and the AC/DC adapter";
    static constexpr const char* STRANGE_REPLY_TEXT = "The ECU gave an unexpected answer to the link check";

    TriggerLogGraph(wxWindow* parent, TriggerLogEventSource* events, const wxString& folder);
    ~TriggerLogGraph() override;

    /// Takes the manager over (a previous one is deleted); null leaves the graph without one.
    void setTriggerLogMgr(TriggerLogManager* manager);
    void setTriggerLog(TriggerLog* log);
    void setBaudrates(const std::vector<int>& rates, int current) override;
    void add(const TriggerFrame& frame);
    void notify(int percent) override;
    void GetSettings();
    void SaveSettings();
    void ToggleHelpPanel();

    // Navigation, zoom and selection.
    void Zoom(bool in);
    void ZoomToSelection(bool push);
    void ZoomBack();
    void GetSelectedTriggerNum(double a, double b, int& primary, int& secondary) const;
    double GetDegDistance() const;
    void ResetValues();
    /// The text under the graph that tells the selection's degrees and tooth counts.
    wxString selectionText() const;

    // Recording control and display.
    void clearData();
    void enableControlsWhileBRChange(bool on);
    void setStatusMessage(const wxString& text);
    /// How the link check went, in the message line (empty clears it).
    void showLinkMessage(const wxString& text);
    void UpdateScrollBarPosition();
    void DrawStat();
    /// The statistics text of a log's frame counts and received bytes.
    static wxString statisticsText(const TriggerLog& log);

    /// Whether the log's firmware draws: a version from 1.1.78 on, or one without a serial number.
    static bool isSupportedFirmware(const wxString& version, const wxString& serial);

    /// The graph area as a PNG picture of (client width - 40) x (client height - 130); false when it
    /// could not be written.
    bool savePngTo(const wxString& path);
    /// The primary and secondary events as sound: raw audio for a ".raw" path, else WAV (".WAV" appended
    /// to a path that ends in neither). Returns the path written; `error` empty after a success.
    wxString saveWavTo(const wxString& path, wxString* error);

    /// The milliseconds a held cursor key has been down; tests replace it.
    static std::function<long(const wxStopWatch&)>& keyClock();
    /// The time-out of an unanswered baud rate change, in ms; tests shorten it.
    static int& baudChangeTimeout();

    // Handlers.
    void OnPaint(wxPaintEvent& event);
    void OnSizeEvent(wxSizeEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnDblClick(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnDragging(wxMouseEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnScroll(wxScrollEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnK7Button(wxCommandEvent& event);
    void OnTriggerLogEvent(TriggerLogEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnCommTimer(wxTimerEvent& event);
    void OnBaudTimer(wxTimerEvent& event);
    void OnKeyEvent(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnBaudRateCombo(wxCommandEvent& event);
    void OnCommunicationEvent(CommunicationEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnGeneralEvent(GeneralEvent& event);

    // Read by tests and by the program.
    TriggerLogManager* manager() const { return m_manager.get(); }
    TriggerLogPlotter* plotter() const { return m_plotter.get(); }
    const Int2DoubleArrayHash& times() const { return m_times; }
    std::map<int, bool>& hidden() { return m_hidden; }
    double viewStart() const { return m_viewStart; }
    double viewEnd() const { return m_viewEnd; }
    double totalTime() const { return m_totalTime; }
    double cursor() const { return m_cursor; }
    double selStart() const { return m_selStart; }
    double selEnd() const { return m_selEnd; }
    double cycleLength() const { return m_cycleLength; }
    double keySpeed() const { return m_keySpeed; }
    size_t zoomDepth() const { return m_zoomStack.size(); }
    bool isSupported() const { return m_supported; }
    bool isLive() const { return m_live; }
    bool isFinished() const { return m_finished; }
    bool isFollowing() const { return m_realTime; }
    bool isPaused() const { return m_paused; }
    bool isRedrawPending() const { return m_redraw; }
    int plotWidth() const;
    bcButton* button(int id) const;
    bcCheckBox* secondaryCheckBox() const { return m_secTrig; }
    bcLabel* statusLabel() const { return m_status; }
    bcLabel* statisticsLabel() const { return m_statistics; }
    bcLabel* messagesLabel() const { return m_messages; }
    bcLabel* totalTimeLabel() const { return m_totalLabel; }
    bcLabel* helpPanel() const { return m_help; }
    wxComboBox* baudCombo() const { return m_baudCombo; }
    wxScrollBar* scrollBar() const { return m_scrollBar; }
    /// Sets the view directly (for the program's own callers and tests); the cursor goes to its middle.
    void setView(double start, double end);

private:
    void buildGUI(wxWindow* parent);
    void layoutWidgets();
    void syncScrollBar(int thumb = -1);
    void publishCursor();
    void moveCursor(bool right, bool ctrlOnly, bool shiftOnly);
    void page(bool right);
    /// Moves the view by `by` ms; past the log's end (moving right) or start (moving left) it shows the
    /// span of `span` ms there.
    void shiftView(bool right, double by, int span);
    void centreCursor();
    void startK7();
    void stopK7();
    void savePng();
    void saveWav();
    void paintTitle(wxDC& dc, int w);
    bool titleStripAt(const wxPoint& p) const;
    /// Gives the keyboard to the graph, away from the canvas widgets.
    void takeKeys();

    TriggerLogEventSource* m_dispatcher = nullptr;
    std::unique_ptr<TriggerLogManager> m_manager;
    TriggerLog* m_log = nullptr;
    std::unique_ptr<TriggerLogPlotter> m_plotter;
    bcProgressDialog* m_progress = nullptr;
    wxString m_folder;

    Int2DoubleArrayHash m_times;
    std::map<int, bool> m_hidden;
    int64_t m_tickOffset = 0, m_lastTick = 0;
    bool m_supported = false;
    wxString m_firmwareVersion;
    long m_lastByteCount = -1;

    double m_viewStart = 0, m_viewEnd = 0, m_totalTime = 0;
    int m_scrollCentre = 0;
    double m_cursor = 0;
    double m_selStart = -1, m_selEnd = -1;
    bool m_mouseSelecting = false, m_keySelecting = false;
    std::deque<selectionS> m_zoomStack;
    double m_cycleLength = -1;
    bool m_keyHeld = false;
    wxStopWatch m_keyWatch;
    double m_keySpeed = 1.0;

    bool m_live = false, m_finished = true, m_realTime = true, m_paused = false, m_linkTrouble = false;
    bool m_savedSecTrig = false;
    double m_realTimeSpan = 800;
    wxString m_baudRate;
    int m_updatePeriod = 500;
    wxTimer m_updateTimer;
    wxTimer m_commTimer;
    wxTimer m_baudTimer;
    bool m_commShown = false;
    /// The message line tells how the link check went; the next frame clears it.
    bool m_linkMessageShown = false;

    wxColour m_bgColour, m_scopeColour, m_textColour;
    bool m_redraw = true;
    std::unique_ptr<wxBitmap> m_plotBitmap;
    std::unique_ptr<wxMemoryDC> m_plotDC;

    bool m_guiBuilt = false;
    bool m_maximized = false;
    bool m_dragging = false;
    wxPoint m_dragStart;

    bcLabel* m_baudLabel = nullptr;
    wxWindow* m_keySink = nullptr;
    wxComboBox* m_baudCombo = nullptr;
    wxScrollBar* m_scrollBar = nullptr;
    bcLabel* m_help = nullptr;
    bcButton* m_pause = nullptr;
    bcButton* m_realTimeButton = nullptr;
    bcButton* m_png = nullptr;
    bcButton* m_wav = nullptr;
    bcButton* m_settings = nullptr;
    bcButton* m_start = nullptr;
    bcButton* m_stop = nullptr;
    bcButton* m_result = nullptr;
    bcCheckBox* m_secTrig = nullptr;
    bcButton* m_close = nullptr;
    bcButton* m_helpButton = nullptr;
    bcButton* m_maximize = nullptr;
    bcLabel* m_status = nullptr;
    bcLabel* m_totalLabel = nullptr;
    bcLabel* m_statistics = nullptr;
    bcLabel* m_messages = nullptr;

    wxDECLARE_EVENT_TABLE();
};
