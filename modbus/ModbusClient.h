// One Modbus ASCII link on a worker: as master it sends queued requests one exchange at a time, with
// retries on silence, and reports each answer or time-out with its request's requestId() as the event's
// id (how senders sharing the link tell their own reports apart); as slave it reports every received
// request and sends the responses its owner queues.
#pragma once

#include "comm/link/CommunicationControllerClient.h"
#include "common/SafeQueue.h"
#include "modbus/ModbusMessages.h"

#include <wx/event.h>

#include <atomic>

class GeneralEvent;

/// Receives a link's reports: on the worker thread from a client reporting without a gate (a client's own
/// sub-client), else on the owner's thread.
class IModbusEventHandler
{
public:
    virtual ~IModbusEventHandler() = default;
    virtual void onModbusEvent(GeneralEvent& event) = 0;
    /// A report with the request it concerns (null for the slave side's reports); owners that carry
    /// requests of several senders on one link route by it.
    virtual void onModbusExchange(GeneralEvent& event, const ModbusRequest* request) { onModbusEvent(event); }
};

class ModbusClient : public CommunicationControllerClient
{
public:
    enum Mode
    {
        /// Sends requests and waits for their answers (the program as master).
        SERVER = 0,
        /// Answers requests (the program as slave).
        CLIENT = 1
    };
    enum ModbusEventType
    {
        RESPONSE = 0,
        CHECKSUM_ERROR = 1,
        INVALID_RESPONSE = 2,
        TIMEOUT = 3,
        REQUEST = 4,
        INVALID_REQUEST = 5
    };
    static const char* eventName(ModbusEventType type);

    /// Reports are posted to `handler` (reaching it on the GUI thread).
    ModbusClient(wxEvtHandler* handler, Mode mode);
    /// Reports are handed to `handler` (on the owner's thread when the client reports through a gate).
    ModbusClient(IModbusEventHandler* handler, Mode mode);
    ~ModbusClient() override = default;

    using CommunicationControllerClient::request;
    /// Queues a request (any thread). False, logged and not queued when it breaks the protocol's
    /// bounds or its frame does not fit the send buffer.
    bool request(ModbusRequestPtr request);
    /// Queues a response of the slave side (any thread); false when its frame does not fit.
    bool response(ModbusResponsePtr response);

    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    bool isFinished() override { return false; }
    void finish() override {}

    bool isTimedout() const { return m_timer.isTimedout(); }
    void setTryCount(unsigned count) { m_tryCount = count < 1 ? 1 : count; }
    unsigned getTryCount() const { return m_tryCount; }
    /// Frames dropped because they answered no outstanding request.
    unsigned strayFrames() const { return m_strayFrames; }
    size_t queuedRequests() const { return m_requestQueue.size(); }

    static bool convByteFromHex(const ByteArray& characters, ByteArray& bytes);
    /// Removes the LRC byte and checks it against the bytes before it; false for nothing.
    static bool checkLrc(ByteArray& bytes);
    static bool isChecksumOk(const ByteArray& bytes, unsigned char lrc);
    /// Whether `answer` (its exception included) is the answer to `request`: slave, function and,
    /// for a normal answer, the address and count it echoes.
    static bool answers(const ModbusRequest& request, const ModbusResponse& answer);
    /// Characters a normal answer to `request` occupies on the line.
    static int answerChars(const ModbusRequest& request);

private:
    void writeServerMode(unsigned char* buffer, int& length);
    void readServerMode(unsigned char* data, int length);
    void writeClientMode(unsigned char* buffer, int& length);
    void readClientMode(unsigned char* data, int length);
    void handleTimeout();
    void handleResponse();
    void handleRequest();
    void endExchange();
    void sendEvent(ModbusEventType type, ModbusResponse* response, ModbusRequest* request);
    void sendModbusEvent(GeneralEvent& event);

    Modbus_ASCII_FSM m_asciiFsm;
    SafeQueue<ModbusRequestPtr> m_requestQueue;
    SafeQueue<ModbusResponsePtr> m_responseQueue;
    Mode m_mode;
    bool m_waitingForResponse = false;
    wxEvtHandler* m_eventHandler = nullptr;
    IModbusEventHandler* m_modbusEventHandler = nullptr;
    unsigned m_sentCount = 0;
    std::atomic<unsigned> m_tryCount{3};
    ModbusResponseFactory m_responseFactory;
    ModbusRequestFactory m_requestFactory;
    bool m_postEvents;
    std::atomic<unsigned> m_strayFrames{0};
};
