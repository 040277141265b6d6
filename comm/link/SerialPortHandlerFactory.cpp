/*
 * Makes ports in two ways. The factory functions return a new object at each call, with a
 * replaceable maker for the plain serial kind. The helper functions instead build one ECU port and
 * one GPS port on first use, together with their configurations, and hand out the same pointers
 * afterwards. Both the maker and the set of shared ports can be swapped by scope objects that put
 * the previous one back, so nested scopes must end in reverse order.
 */
#include "comm/link/SerialPortHandlerFactory.h"

#include "comm/link/RemoteSerialPort.h"
#include "comm/link/SerialPortHandlerCTB.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "comm/link/TCPClientHandler.h"
#include "common/Logger.h"
#include "config/ConfigHelper2.h"
#include "config/DeviceSettings.h"
#include "config/SerialConfig.h"

#include <memory>

namespace {
// Set on the window thread by a test's scope before any link starts.
SerialPortHandlerFactory::SerialMaker& serialMaker()
{
    static SerialPortHandlerFactory::SerialMaker maker;
    return maker;
}
} // namespace

SerialPortHandlerFactory::MakerScope::MakerScope(SerialMaker maker) : m_previous(serialMaker())
{
    serialMaker() = std::move(maker);
}

SerialPortHandlerFactory::MakerScope::~MakerScope()
{
    serialMaker() = std::move(m_previous);
}

CommunicationBase* SerialPortHandlerFactory::create(SerialConfig* config)
{
    // An empty maker tests false, which leads to the standard serial port below.
    if (const SerialMaker& maker = serialMaker())
        return maker(config);
    return new SerialPortHandlerSFile(config);
}

CommunicationBase* SerialPortHandlerFactory::create(const wxString& host, unsigned short port,
                                                    bool portControl)
{
    if (portControl)
        return new RemoteSerialPort(host, port);
    return new TCPClientHandler(host, port);
}

// The shared ports live until the process ends; a test scope owns its own set and frees it.
struct Ports
{
    // Each configuration is declared before the port that borrows it: members are destroyed in
    // reverse order, so the port goes first.
    std::unique_ptr<SerialConfig> ecuConfig;
    std::unique_ptr<CommunicationBase> ecuPort;
    std::unique_ptr<SerialConfig> gpsConfig;
    std::unique_ptr<SerialPortHandler> gpsPort;
};

namespace {

Ports* s_ports = new Ports;

std::unique_ptr<SerialConfig> loadSerialConfig(const wxString& group)
{
    auto config = std::make_unique<SerialConfig>();
    SerialConfigMgr(ConfigHelper2::getConfig(0), group).load(config.get());
    return config;
}

// The first call decides the type. Once getECUComm() has built its port, getECUCommCTB() returns
// that same object, and the other way round; `name` only labels the log lines.
template <typename Port> CommunicationBase* ecuPort(const char* name)
{
    Logger::log(LOG_MESSAGE, wxString::Format("SerialHelper::%s() START 10", name));
    if (!s_ports->ecuPort)
    {
        s_ports->ecuConfig = loadSerialConfig("/");
        s_ports->ecuPort = std::make_unique<Port>(s_ports->ecuConfig.get());
    }
    Logger::log(LOG_MESSAGE, wxString::Format("SerialHelper::%s() START 70", name));
    return s_ports->ecuPort.get();
}

// An empty name changes nothing and saves nothing.
void setPortName(SerialConfig* config, const wxString& name)
{
    if (name.empty())
        return;
    if (config)
        config->setPortName(name);
    ConfigHelper2::getConfig(0)->save();
}

} // namespace

CommunicationBase* SerialHelper::getECUComm()
{
    return ecuPort<SerialPortHandlerSFile>("getECUComm");
}

SerialConfig* SerialHelper::getECUConfig()
{
    // Null until one of the ECU port getters has run, since they load the configuration.
    return s_ports->ecuConfig.get();
}

CommunicationBase* SerialHelper::getECUCommCTB()
{
    return ecuPort<SerialPortHandlerCTB>("getECUCommCTB");
}

SerialPortHandler* SerialHelper::getGPSComm()
{
    if (!s_ports->gpsPort)
    {
        s_ports->gpsConfig = loadSerialConfig("/gps");
        s_ports->gpsPort = std::make_unique<SerialPortHandler>(s_ports->gpsConfig.get());
    }
    return s_ports->gpsPort.get();
}

void SerialHelper::setECUPort(const wxString& name)
{
    setPortName(s_ports->ecuConfig.get(), name);
}

void SerialHelper::setGPSPort(const wxString& name)
{
    setPortName(s_ports->gpsConfig.get(), name);
}

SerialHelper::Scope::Scope() : m_own(new Ports), m_previous(s_ports)
{
    // From here the getters find an empty set and build fresh ports, leaving the previous ones
    // untouched.
    s_ports = m_own;
}

SerialHelper::Scope::~Scope()
{
    // Restored first, so that the getters no longer reach the set being freed.
    s_ports = m_previous;
    // The port goes before the configuration it borrows.
    m_own->ecuPort.reset();
    m_own->gpsPort.reset();
    delete m_own;
}
