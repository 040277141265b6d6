#include "modbus/ModbusController.h"

#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/PassHolder.h"
#include "comm/link/SerialPortHandlerFactory.h"
#include "common/Logger.h"
#include "config/SerialConfig.h"
#include "modbus/ModbusClient.h"

void LogModbusSerialSettings(const wxString& port, int baudRate, int dataBits, char parity, int stopBits)
{
    wxString text = "\n------------SerialSettings\n";
    text += "port: " + port + "\n";
    text += wxString::Format("baudrate: %d\n", baudRate);
    text += wxString::Format("dataBits: %d\n", dataBits);
    text += wxString::Format("parity: %c\n", parity);
    text += wxString::Format("stopBits: %d\n", stopBits);
    text += "--------------------------";
    Logger::setTextAttrib(Logger::attribFromRgb(0, 255, 0));
    Logger::logf(LOG_MESSAGE, "%s", text);
}

ModbusController::ModbusController(wxEvtHandler* handler, SerialProperties properties,
                                   ModbusClient::Mode mode)
    : m_serialConfig(std::make_unique<SerialConfig>()), m_handler(handler), m_mode(mode)
{
    setProperties(properties);
}

void ModbusController::setProperties(const SerialProperties& properties)
{
    m_portName = properties.port;
    m_baudRate = properties.baudRate;
    m_dataBits = properties.dataBits;
    m_parity = properties.parity;
    m_stopBits = properties.stopBits;
}

ModbusController::~ModbusController()
{
    stop();
}

void ModbusController::endWorker()
{
    // Nothing the run's client reports reaches the handlers from here on, however its pass ends.
    if (m_reports)
        m_reports->close();
    if (m_controller && !m_controller->endForOwner("Modbus device's", "ModbusController"))
    {
        // The pass still blocked in the port keeps the worker, the port and the client: the holder frees them
        // once it has ended, none under it, and the next start makes its own.
        PassHolder::keep(std::move(m_controller), {std::move(m_client), std::move(m_port)});
        return;
    }
    m_controller.reset();
}

void ModbusController::start()
{
    // Nothing of the previous run may be in use when the port is set up again and the client replaced.
    endWorker();

    m_serialConfig->setPortName(m_portName);
    m_serialConfig->setBaudRate(m_baudRate);
    if (m_port)
    {
        m_port->close();
        m_port->setBaudRate(m_baudRate);
    }
    else
        m_port.reset(m_portMaker ? m_portMaker(m_serialConfig.get())
                                 : SerialPortHandlerFactory::create(m_serialConfig.get()));
    m_port->setDataBits(static_cast<unsigned char>(m_dataBits));
    m_port->setParity(m_parity);
    m_port->setStopBits(static_cast<unsigned char>(m_stopBits));
    LogModbusSerialSettings(m_portName, m_baudRate, m_dataBits, m_parity, m_stopBits);

    m_client = std::make_unique<ModbusClient>(m_handler, m_mode);
    m_reports = std::make_unique<ReportGate>();
    m_client->reportThrough(ReportHandle(*m_reports));
    m_client->setTimeout(m_timeout);
    m_client->setTryCount(static_cast<unsigned>(m_tryCount));

    m_controller = std::make_unique<CommunicationController2>();
    m_controller->setEventHandler(this);
    m_controller->setCommunicationBase(m_port.get());
    m_controller->registerClient(m_client.get());
    m_controller->start(50);
}

void ModbusController::stop()
{
    // The worker goes first: a port or client released while its teardown still runs would be used freed
    // (a window closed just as its line went).
    endWorker();
    if (m_port)
    {
        m_port->close();
        m_port.reset();
    }
    m_client.reset();
}

bool ModbusController::isRunning() const
{
    return m_controller && m_controller->isRunning();
}

bool ModbusController::response(ModbusResponsePtr response)
{
    if (!m_client || !response)
        return false;
    return m_client->response(std::move(response));
}

bool ModbusController::request(ModbusRequestPtr request)
{
    if (!m_client || !request)
        return false;
    return m_client->request(std::move(request));
}
