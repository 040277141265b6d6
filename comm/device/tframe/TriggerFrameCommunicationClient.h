// The byte pump of the trigger-frame link on the worker thread: writes the next frame the request queue
// gives it (the moment an answer lets it go, before that answer's events are posted), feeds received bytes
// through the frame receiver and hands frames, CRC errors and idle passes back to the queue; in trigger-log
// mode it also keeps the raw stream, brings a fallen-out ECU back with "Mat", answers its password prompt and
// falls back to 19200 baud on a stream without frames.
#pragma once

#include "comm/link/CommunicationControllerClient.h"
#include "comm/link/PortHandle.h"
#include "comm/packets/Recognizers.h"
#include "comm/packets/TriggerFrameReceiver.h"

#include <memory>
#include <string>
#include <unordered_map>

class CommunicationBase;
class TriggerFrameCommunicationController;

/// Name of the event by which a password prompt that no stored password answers is reported.
extern const char* const TriggerFramePasswordMissing;

class TriggerFrameCommunicationClient : public CommunicationControllerClient
{
public:
    static constexpr unsigned IdleLimit = 300;
    static constexpr unsigned NoFrameByteLimit = 2048;
    static constexpr unsigned RawBufferSize = 512;
    /// Requests whose answer length is kept; more forget them all.
    static constexpr size_t MaxKnownRequests = 64;

    TriggerFrameCommunicationClient(TriggerFrameCommunicationController* controller, CommunicationBase* port);
    ~TriggerFrameCommunicationClient() override;

    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    bool isFinished() override { return m_finished; }
    /// What the answer to the last request still needs: as long as the last answer to the same request,
    /// and its end flag.
    int bytesDue() const override;
    void finish() override;
    /// It ends when the ECU no longer answers (time-outs, CRC errors): the link's end.
    bool endsLink() const override { return true; }

    int getPasswordState() const { return m_passwordState; }

private:
    /// Writes what the next pass would write, at once: the answer that let it go has just come.
    void sendNextRequest();
    void appendRaw(unsigned char byte);
    void flushRaw();
    bool handleText(unsigned char byte);
    /// Notes a request going out, and what its answer is expected to hold.
    void requestSent(const unsigned char* wire, size_t length);
    /// Notes the end of an answer; `frameLength` is its unescaped length, 0 for one that was no frame.
    void answerEnded(int frameLength);

    bool m_finished = false;
    TriggerFrameCommunicationController* m_controller;
    PortHandle m_port;
    TriggerFrameFSMCRC m_frameParser;
    AIMRecognizer m_aimRecognizer;
    bool m_sendModeCommand = false;
    unsigned m_aimCount = 0;
    std::unique_ptr<RegExRecognizer> m_badPasswordRecognizer;
    std::unique_ptr<StringRecognizer> m_passwordOkRecognizer;
    wxString m_passwordAnswer;
    int m_passwordState = 0;
    unsigned m_rawCount = 0;
    unsigned char m_rawBuffer[RawBufferSize] = {};
    bool m_lastFrameWasCrcError = false;
    unsigned m_idleCount = 0;
    unsigned m_noFrameByteCount = 0;
    // The unescaped length of the last answer to each request (the requests a link repeats are few); the
    // request now awaiting its answer and that answer's expected length, 0 when none is known.
    std::unordered_map<std::string, int> m_answerLengths;
    std::string m_request;
    int m_answerLength = 0;
};
