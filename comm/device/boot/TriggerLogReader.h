// TriggerLogReader: the trigger logger's client for an ECU in its text menu: starts the log output,
// posts the raw bytes in chunks, restarts a stalled stream, diagnoses a silent link, answers the password
// prompt, and stops the log or changes the ECU's baud rate on request from the GUI thread.
#pragma once

#include "comm/link/CommunicationControllerClient.h"
#include "comm/packets/Recognizers.h"

#include <wx/event.h>
#include <wx/stopwatch.h>

#include <atomic>
#include <vector>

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
        PASSWORD_ACCEPTED
    };

    static constexpr unsigned ChunkBytes = 128;
    static constexpr unsigned LogIdleCycles = 100;
    static constexpr unsigned MaxRestarts = 5;
    static constexpr unsigned QueryIdleCycles = 100;
    static constexpr unsigned QueryReplyBytes = 25;
    static constexpr unsigned QuietCycles = 1000;
    static constexpr long RestartPauseMs = 1999;

    TriggerLogReader(TimeoutListener* listener, wxEvtHandler* handler);

    /// From any thread: the next cycle sends the stop command.
    void stop();
    /// From any thread: stop, then change the ECU's rate (the owner changes the port's on the event).
    void changeBaudrate(int rate);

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
    void sendText(const char* text, unsigned char* buffer, int& length);
    void collect(unsigned char* data, int length);
    void handOn();
    bool isAimChunk() const;
    void examineLinkReply(unsigned char* data, int length);
    void waitBaudOk(unsigned char* data, int length);
    void post(wxEvent& event);
    void postGeneral(const wxString& text, int value);

    std::atomic<int> m_requestedBaudRate{-1};
    std::atomic<int> m_request{REQUEST_NONE};
    wxStopWatch m_stopwatch;
    TimeoutListener* m_timeoutListener;
    wxEvtHandler* m_eventHandler;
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
};
