// Which transport serves a link: the factory that creates one per link's settings, and SerialHelper,
// the two process-wide serial ports (the ECU port of group "/" and the GPS port of group "/gps").
#pragma once

#include <wx/string.h>

#include <functional>

class CommunicationBase;
class SerialConfig;
class SerialPortHandler;

class SerialPortHandlerFactory
{
public:
    SerialPortHandlerFactory() = delete;

    /// A new serial transport for the configuration's port and rate; the caller owns it.
    static CommunicationBase* create(SerialConfig* config);
    using SerialMaker = std::function<CommunicationBase*(SerialConfig*)>;
    /// Makes the serial transports of create() for its lifetime instead (for tests: a port that blocks).
    class MakerScope
    {
    public:
        explicit MakerScope(SerialMaker maker);
        ~MakerScope();
        MakerScope(const MakerScope&) = delete;
        MakerScope& operator=(const MakerScope&) = delete;

    private:
        SerialMaker m_previous;
    };
    /// A new TCP transport: with port control (RFC 2217) when `portControl` is true, else a plain client.
    static CommunicationBase* create(const wxString& host, unsigned short port, bool portControl);
};

class SerialHelper
{
public:
    virtual ~SerialHelper() = default;

    /// The ECU port (a SerialPortHandlerSFile on the settings of group "/"), created on first use.
    static CommunicationBase* getECUComm();
    /// The settings the ECU port was made from; null until the port exists.
    static SerialConfig* getECUConfig();
    /// The same port when it exists; otherwise created as the second serial transport.
    static CommunicationBase* getECUCommCTB();
    /// The GPS port on the settings of group "/gps", created on first use.
    static SerialPortHandler* getGPSComm();
    /// Sets the name on the stored ECU configuration (when it exists) and saves the main settings file.
    static void setECUPort(const wxString& name);
    static void setGPSPort(const wxString& name);

    /// Installs empty shared ports for its lifetime (for tests) and restores the previous ones afterwards.
    class Scope
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        struct Ports* m_own;
        struct Ports* m_previous;
    };
};
