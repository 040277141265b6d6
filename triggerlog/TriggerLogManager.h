// TriggerLogManager: the model behind one trigger-log window. It records the connected ECU's trigger log
// live (through the capture controller that fits the link mode), writes each recording to a
// ".triggerlog" file and decodes it, or holds a log read from a file; it opens the results window
// through the creator that the window module registers.
#pragma once

#include "common/Observable.h"
#include "data/QuorCommand.h"
#include "triggerlog/TriggerLog.h"

#include <wx/event.h>
#include <wx/file.h>
#include <wx/timer.h>

#include <functional>
#include <vector>

class GeneralEvent;
class MemBufferEvent;
class QuorDeviceControllerBase;
class RawTriggerLogEvent;
class TriggerFrameEvent;
class TriggerLogControllerBase;
class wxWindow;

// What the manager needs of the results window, installed by the window module at start-up.
class TriggerLogResultsHost
{
public:
    virtual ~TriggerLogResultsHost() = default;
    /// Shows the results window under `parent` (raising the one there is) over the log.
    virtual void show(wxWindow* parent, TriggerLog* log, const wxString& fileName) = 0;
    /// Destroys the results window under `parent`, if there is one.
    virtual void destroy(wxWindow* parent) = 0;
};

// A window that offers the link's baud rates while recording.
class TriggerLogBaudrateSink
{
public:
    virtual ~TriggerLogBaudrateSink() = default;
    virtual void setBaudrates(const std::vector<int>& rates, int current) = 0;
};

class TriggerLogManager : public wxEvtHandler, public Observable
{
public:
    /// The name of the general event that reports a recording file that cannot be written; its value
    /// is the text for the user.
    static constexpr const char* FILE_ERROR_EVENT = "TRIGGER_LOG_FILE_ERROR";
    /// The recording's command as the menu names it.
    static constexpr const char* RecordName = "Tools > Record triggerlog";
    /// Told to the window (a GeneralEvent, the text as its variant) when a recording ended without its
    /// Stop: the link it recorded from went, or another ECU answers on it.
    static constexpr const char* NOT_FINISHED_EVENT = "TRIGGER_LOG_NOT_FINISHED";
    /// How often a recording on the trigger-frame link looks whether that link still holds its ECU.
    static constexpr int LINK_WATCH_MS = 250;

    enum Button
    {
        BUTTON_START = 1,
        BUTTON_STOP = 2,
        BUTTON_RESULTS = 3,
        BUTTON_CLOSE = 4
    };

    /// A live recording on `dev` (with an empty file name), or the log of the file `fileName`.
    TriggerLogManager(QuorDeviceControllerBase* dev, const wxString& fileName, wxEvtHandler* handler);
    ~TriggerLogManager() override;

    void handleButtons(int code);
    /// With `header` the 512-byte header block, then the bytes (when given and not empty).
    void writeToLogFile(const wxMemoryBuffer* bytes, bool header);
    void showResults();

    /// Button clicks that reach the manager go on to other handlers (the window binds it).
    void OnStartStop(wxEvent& event) { event.Skip(); }
    void OnGeneralEvent(GeneralEvent& event);
    void OnTriggerFrameLogEvent(TriggerFrameEvent& event);
    void OnRawTriggerLogEvent(RawTriggerLogEvent& event);
    void OnMemoryBuffer(MemBufferEvent& event);
    /// Keeps link bytes of a live recording and decodes every frame they end.
    void decodeLive(const unsigned char* bytes, size_t count);

    /// The results window of every manager; null until the window module installs it.
    static void setResultsHost(TriggerLogResultsHost* host);
    /// The file a start names for a serial number at a time, in `folder` (with separator); a name that
    /// is taken gets "_2", "_3", ... before the extension so that no recording overwrites another.
    static wxString recordingFileName(const wxString& folder, const wxString& serial, const wxDateTime& when);
    /// The clock the start reads; tests set a fixed one.
    static void setClock(std::function<wxDateTime()> clock);

    /// Why the last recording's file could not be created or written; empty when all went well.
    const wxString& getFileError() const { return m_fileError; }
    TriggerLogControllerBase* getController() const { return m_controller; }
    /// Whether the recording under way, or the one its link ended, is told ended by this manager when its
    /// link goes (a recording on the trigger-frame link): the window tells no port loss of its own then.
    bool endsWithItsLink() const { return m_linkWatch.IsRunning() || m_endedByItsLink; }

    bool m_ready = false;
    int m_baudRate = -1;
    wxEvtHandler* m_eventHandler = nullptr;
    wxWindow* m_parent = nullptr;
    bool m_fromFile = false;
    bool m_hasDevice = false;
    bool m_live = false;
    wxFile m_file;
    QuorDeviceControllerBase* m_deviceController = nullptr;
    TriggerLog* m_triggerLog = nullptr;
    wxString m_fileName;
    TriggerLogControllerBase* m_controller = nullptr;
    Unescaper m_unescaper;
    IntArray m_frameBytes;
    /// The longest frame the live decoder gathers: a longer run without a frame end is line noise and
    /// is dropped up to the next end.
    static constexpr size_t MAX_LIVE_FRAME_BYTES = 2048;
    /// The link bytes a live recording keeps for its results, as many as a file may hold; past them the
    /// recording goes on to its file only.
    size_t m_liveByteLimit = static_cast<size_t>(TriggerLogImg::MAX_FILE_BYTES);

private:
    void start();
    void stopController();
    void deleteController();
    void connectRaw(bool on);
    void reportFileError(const wxString& text);
    bool isManController() const;
    /// The recording's end when its link went or another ECU answers: no switch goes to the line, the
    /// file keeps what came, and the user is told once.
    void watchLink();
    /// Stops the link for a menu-mode recording, noting whether it ran its own traffic before.
    void takeLink();

    wxString m_fileError;
    wxTimer m_linkWatch;
    /// The ECU the recording under way was given for, and the trigger frames it took.
    OperationUnit m_unit{wxString(), wxString()};
    long m_framesTaken = 0;
    bool m_endedByItsLink = false;
    /// The serial number the frame link read of another ECU than the recording's (empty: none).
    wxString m_anotherEcu;
    /// The menu-mode recording stopped the link's own traffic and has not handed it back: the close starts
    /// the link again, unless it came back by another road since.
    bool m_linkTaken = false;
    bool m_skippingFrame = false;
    bool m_liveBytesFull = false;
};
