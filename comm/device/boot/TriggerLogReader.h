// TriggerLogReader: the trigger logger's client for an ECU in its text menu: starts the log output,
// posts the raw bytes in chunks, restarts a stalled stream (stopping it first, so that every start it sends
// has its stop, once the ECU behind the port told its serial), diagnoses a silent link, answers the password
// prompt, and stops the log or changes the ECU's baud rate on request from the GUI thread.
#pragma once

#include "comm/link/CommunicationControllerClient.h"
#include "comm/link/PortHandle.h"
#include "comm/packets/Recognizers.h"

#include <wx/event.h>
#include <wx/stopwatch.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

/// Where a reader reports. Shared between the reader and its creator: the reader may still finish on the
/// link's worker after its creator is gone, so the creator detaches itself first.
class TriggerLogReaderListeners
{
public:
    TriggerLogReaderListeners(TimeoutListener* timeout, wxEvtHandler* handler)
        : m_timeout(timeout), m_handler(handler)
    {
    }
    /// From the GUI thread: nothing reaches the listeners after this returns.
    void detach();
    void post(wxEvent& event);
    void timeout();

private:
    std::mutex m_lock;
    TimeoutListener* m_timeout;
    wxEvtHandler* m_handler;
};

class TriggerLogReader : public CommunicationControllerClient
{
public:
    enum State
    {
        START_LOG,
        WAIT_LOG,
        STOP_LOG,
        BAUD_DONE,
        RESTART,
        QUERY_LINK,
        WAIT_LINK_REPLY,
        STOPPED,
        RESUME_LOG,
        WAIT_QUIET,
        SEND_PASSWORD,
        WAIT_PASSWORD_OK,
        BAD_PASSWORD,
        CHANGE_BAUD,
        WAIT_BAUD_OK,
        PASSWORD_ACCEPTED,
        /// "Man" is out: its answer ends before the command that follows it goes.
        WAIT_MAN_ANSWER,
        SEND_LINK_QUERY,
        SEND_START,
        /// The menu is entered after a silent log: the ECU's serial number is asked before a start goes.
        SEND_SERIAL_QUERY,
        WAIT_SERIAL,
        /// Another ECU than the one the recording was started on answers: the recording ends, as on a lost
        /// link, and nothing more goes to it.
        ANOTHER_ECU
    };

    static constexpr unsigned ChunkBytes = 128;
    static constexpr unsigned LogIdleCycles = 100;
    static constexpr unsigned MaxRestarts = 5;
    static constexpr unsigned QueryIdleCycles = 100;
    static constexpr unsigned QueryReplyBytes = 25;
    static constexpr unsigned QuietCycles = 1000;
    static constexpr long RestartPauseMs = 1999;
    /// The menu answers "Man" with this many bytes; an ECU that answers nothing is waited for this many
    /// quiet cycles.
    static constexpr unsigned ManAnswerBytes = 8;
    static constexpr unsigned ManAnswerIdleCycles = 100;

    TriggerLogReader(TimeoutListener* listener, wxEvtHandler* handler);
    explicit TriggerLogReader(std::shared_ptr<TriggerLogReaderListeners> listeners);

    /// From any thread: the next cycle sends the stop command.
    void stop();
    /// From any thread: how many stop requests have been carried out (the stop command is on the line, or
    /// the log was off already: the stop command goes only after a start of this reader's that no stop
    /// has followed).
    unsigned stopsDone() const { return m_stopsDone; }
    /// From any thread: stop, then change the ECU's rate. Once the ECU took it, the port's rate is changed
    /// here on the link's worker (when the reader has its port), before "BAUDRATE_CHANGED" is posted.
    void changeBaudrate(int rate);
    /// The ECU the recording is started on tells `unit` as its serial number: after the log went silent,
    /// the menu is asked for it before anything else goes (the silent log's stop, its start again, the stop
    /// asked), and another serial ends the reader with nothing more sent (ANOTHER_ECU;
    /// "TRIGGER_LOG_ANOTHER_ECU" is posted, its variant the serial told). Set before the reader runs; empty:
    /// never asked.
    void checkIdentityBeforeRestart(const wxString& unit) { m_expectedUnit = unit; }
    /// The port whose rate follows the ECU's (set before the reader runs; none by default).
    void setPort(CommunicationBase* port) { m_port = PortHandle(port); }

    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    bool isFinished() override;
    void finish() override;

    int getState() const { return m_state; }
    /// The two hex digits sent after "mcB" for a rate.

private:
    enum Request
    {
        REQUEST_NONE,
        REQUEST_STOP
    };

    void takeRequest();
    /// Sends the start of the log output and waits for its bytes.
    void startLog(unsigned char* buffer, int& length);
    /// Sends the stop of the log output.
    void endLog(unsigned char* buffer, int& length);
    void sendText(const char* text, unsigned char* buffer, int& length);
    void collect(unsigned char* data, int length);
    void handOn();
    bool isAimChunk() const;
    /// Sends "Man"; once its answer is over, `next` sends the command that goes with it.
    void enterMenuThen(int next, unsigned char* buffer, int& length);
    void waitManAnswer(unsigned char* data, int length);
    /// Enters the menu for the start that follows a silent log: through the serial number's check when the
    /// unit is known, straight to the start otherwise.
    void restartThroughMenu(unsigned char* buffer, int& length);
    void waitSerial(unsigned char* data, int length);
    /// The log went silent since the known ECU last told its serial: another may answer now.
    bool unitInDoubt() const;
    /// Feeds a reply byte to the password prompt; true when it completed one (the state is then set).
    bool passwordPrompt(unsigned char byte);
    void examineLinkReply(unsigned char* data, int length);
    void waitBaudOk(unsigned char* data, int length);
    void post(wxEvent& event);
    void postGeneral(const wxString& text, int value);

    std::atomic<int> m_requestedBaudRate{-1};
    std::atomic<int> m_request{REQUEST_NONE};
    std::atomic<unsigned> m_stopsDone{0};
    /// The stop command was handed to the worker in this pass; it has been sent once the answer is read.
    bool m_stopSending = false;
    /// A start this reader sent that no stop has followed yet: the ECU may be logging.
    bool m_logOn = false;
    wxStopWatch m_stopwatch;
    std::shared_ptr<TriggerLogReaderListeners> m_listeners;
    PortHandle m_port;
    RegExRecognizer m_badPasswordRecognizer;
    StringRecognizer m_passwordOkRecognizer{"pwOK"};
    wxString m_passwordAnswer;
    int m_state = START_LOG;
    unsigned m_logCount = 0;
    unsigned m_idleCount = 0;
    unsigned m_restartCount = 0;
    unsigned char m_logBuffer[ChunkBytes] = {};
    unsigned char m_queryReply[32] = {};
    unsigned m_queryReplyCount = 0;
    unsigned m_queryIdleCount = 0;
    std::vector<unsigned char> m_baudReply;
    bool m_baudAfterPassword = false;
    int m_afterMan = START_LOG;
    unsigned m_manAnswerCount = 0;
    unsigned m_manIdleCount = 0;
    wxString m_expectedUnit;
    RegExRecognizer m_serialRecognizer{"(\\w\\d\\.\\d_\\w\\d{6})"};
    unsigned m_serialIdleCount = 0;
    /// A silence came since the ECU last told its serial (the recording starts on the ECU the link read).
    bool m_silentSinceSerial = false;
    /// The serial was read in the menu just now and was the expected one: the restart's stop and start go.
    bool m_unitConfirmed = false;
    /// The serial is read for a stop asked (else for a restart).
    bool m_stopAfterSerial = false;
    /// The serial number another ECU told (ANOTHER_ECU).
    wxString m_otherUnit;
};
