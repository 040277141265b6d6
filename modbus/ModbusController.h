// One Modbus link as a unit that starts and stops: a serial port with its line settings, the link client
// and the worker that drives it. As slave (the default) the owner gets every received request as a
// "MODBUS_REQUEST" report and hands its answers back through response(); as master it queues requests
// and the owner gets their answers.
#pragma once

#include "comm/link/ReportHandle.h"
#include "modbus/ModbusClient.h"
#include "modbus/ModbusMessages.h"

#include <wx/event.h>
#include <wx/string.h>

#include <functional>
#include <memory>

class CommunicationBase;
class CommunicationController2;
class SerialConfig;

struct SerialProperties
{
    wxString port;
    int baudRate = 9600;
    int dataBits = 8;
    char parity = 'N';
    int stopBits = 1;
};

/// Writes a Modbus line's settings to the program log as one green entry.
void LogModbusSerialSettings(const wxString& port, int baudRate, int dataBits, char parity, int stopBits);

class ModbusController : public wxEvtHandler
{
public:
    /// Reports of the link reach `handler` as posted events (on the GUI thread). Nothing opens yet.
    ModbusController(wxEvtHandler* handler, SerialProperties properties,
                     ModbusClient::Mode mode = ModbusClient::CLIENT);
    ~ModbusController() override;
    ModbusController(const ModbusController&) = delete;
    ModbusController& operator=(const ModbusController&) = delete;

    /// Makes the port a start opens from the line settings: the serial device by default. A test stands its
    /// own transport between the link and the device with it.
    using PortMaker = std::function<CommunicationBase*(SerialConfig*)>;
    void setPortMaker(PortMaker maker) { m_portMaker = std::move(maker); }

    /// (Re)configures the port and runs a fresh client on a fresh worker; responses still queued in the
    /// previous client are dropped with it.
    void start();
    /// Stops the worker, waits until it has left the link's code (its teardown included) and releases
    /// worker, port and client.
    void stop();
    bool isRunning() const;
    /// Queues an answer to send; false (and dropped) without a running client or when it does not fit
    /// a frame.
    bool response(ModbusResponsePtr response);
    /// Queues a request of the master side; false (and dropped) without a running client or when the
    /// client refuses it.
    bool request(ModbusRequestPtr request);

    /// Line settings and client timings for the next start.
    void setProperties(const SerialProperties& properties);
    void setTimeout(int ms) { m_timeout = ms; }
    void setTryCount(int count) { m_tryCount = count; }
    int timeout() const { return m_timeout; }
    int tryCount() const { return m_tryCount; }

private:
    /// Ends the worker and destroys it, which waits until its thread has left the link's code: a worker
    /// that ended on its own (a line gone) no longer counts as running while its teardown still closes the
    /// port and tells the client.
    void endWorker();

    PortMaker m_portMaker;
    std::unique_ptr<CommunicationController2> m_controller;
    std::unique_ptr<CommunicationBase> m_port;
    std::unique_ptr<SerialConfig> m_serialConfig;
    std::unique_ptr<ModbusClient> m_client;
    /// The way of the run's client to its handlers; closed by the run's end.
    std::unique_ptr<ReportGate> m_reports;
    wxString m_portName;
    int m_baudRate;
    int m_dataBits;
    char m_parity;
    int m_stopBits;
    wxEvtHandler* m_handler;
    ModbusClient::Mode m_mode;
    int m_timeout = 1000;
    int m_tryCount = 3;
};
