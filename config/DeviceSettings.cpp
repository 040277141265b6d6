// Device-controller, serial, audio, Modbus and search-history settings.
#include "config/DeviceSettings.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "config/CommunicationConfig.h"
#include "config/ConfigHelper2.h"
#include "config/PathNames.h"

// Moves typed settings objects to and from fixed groups and keys of a settings file. Each
// manager's load and save first cast the wxObject to their own class, which relies on the class
// information these macros define. Saving sets a group as the current path, writes keys relative
// to it and ends in persist(). The Modbus helper reads settings file 0 directly, and the search
// history is kept as one joined text in a group chosen by the caller.
wxIMPLEMENT_DYNAMIC_CLASS(SerialConfig, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(QuorDeviceControllerConfig, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(AudioConfig, wxObject);

void ConfigMgrQuorDeviceController::load(wxObject* object)
{
    // The cast gives null for a null object as well as for one of another class; either way load
    // returns with the object unchanged.
    QuorDeviceControllerConfig* c = wxDynamicCast(object, QuorDeviceControllerConfig);
    if (!c || !m_config)
    {
        LOG_HERE("cast failed!");
        return;
    }
    // The default is used twice: as the text for a missing key and as the result for a text
    // without digits. A stored "25ms" still gives 25.
    auto number = [this](const char* group, const char* key, int def) {
        return toInt(m_config->getValue(group, key, fromInt(def)), def);
    };
    // The defaults here repeat the field initialisers of QuorDeviceControllerConfig, so that a new
    // object and one loaded from an empty file agree; change them in both places.
    c->port = m_config->getValue("/", "port", "COM2");
    c->timeout = number("/", "timeout", 10);
    c->rterrorcount = number("/", "rterrorcount", 3);
    c->interWriteDelay = number("/", "interWriteDelay", 0);
    c->preferredBaudrate = number("/", "preferredBaudrate", 19200);
    c->firmwareUploadBaudrate = number("/", "firmwareUploadBaudrate", 19200);
    c->sdcardBaudrate = number("/sdcard/", "baudrate", 115200);
    c->protocol = m_config->getValue("/devices/", "protocol", "VEZA");
    c->readRealtime = m_config->getValue("/devices/", "read_realtime", "VEZA_RT_MT_EXT");
    c->mode = m_config->getValue("/communication/", "mode", "SERIAL");
    c->tcpIp = m_config->getValue("/communication/tcp/", "ip", "");
    c->tcpTimeout = number("/communication/tcp/", "timeout", 0);
    c->serialBaudrate = number("/communication/serial/", "baudrate", 19200);
}

bool ConfigMgrQuorDeviceController::save(wxObject* object)
{
    QuorDeviceControllerConfig* c = wxDynamicCast(object, QuorDeviceControllerConfig);
    if (!c || !m_config)
    {
        LOG_HERE("cast failed!");
        return false;
    }
    // The current path tells equal key names apart: "timeout" exists in the root and under tcp,
    // "baudrate" under sdcard and under serial. A write moved past the next setPath would land in
    // another group.
    m_config->setPath("/");
    m_config->write("port", c->port);
    m_config->write("timeout", fromInt(c->timeout));
    m_config->write("rterrorcount", fromInt(c->rterrorcount));
    m_config->write("interWriteDelay", fromInt(c->interWriteDelay));
    m_config->write("preferredBaudrate", fromInt(c->preferredBaudrate));
    m_config->write("firmwareUploadBaudrate", fromInt(c->firmwareUploadBaudrate));
    m_config->setPath("/sdcard/");
    m_config->write("baudrate", fromInt(c->sdcardBaudrate));
    m_config->setPath("/devices/");
    m_config->write("protocol", c->protocol);
    m_config->write("read_realtime", c->readRealtime);
    m_config->setPath("/communication/");
    m_config->write("mode", c->mode);
    m_config->setPath("/communication/tcp/");
    m_config->write("ip", c->tcpIp);
    m_config->write("timeout", fromInt(c->tcpTimeout));
    m_config->setPath("/communication/serial/");
    m_config->write("baudrate", fromInt(c->serialBaudrate));
    return persist();
}

// Does not test m_config, unlike load, so a direct caller needs a manager built on a real settings
// object.
void SerialConfigMgr::getConfig(const wxString& group, SerialConfig& config)
{
    config.setPortName(m_config->getValue(group, "port", "COM1"));
    config.setBaudRate(toInt(m_config->getValue(group, "baudrate", "9600"), 9600));
    // Zero switches the link off and other numbers switch it on; a text without digits, such as
    // "no", falls back to 1 and leaves it on.
    config.enabled = toInt(m_config->getValue(group, "enabled", "1"), 1) != 0;
}

void SerialConfigMgr::load(wxObject* object)
{
    SerialConfig* c = wxDynamicCast(object, SerialConfig);
    if (!c || !m_config)
    {
        Logger::log(0, "SerialConfigMgr::load START 20 cast failed");
        return;
    }
    getConfig(m_group, *c);
}

bool SerialConfigMgr::save(wxObject* object)
{
    SerialConfig* c = wxDynamicCast(object, SerialConfig);
    if (!c || !m_config)
        return false;
    m_config->setPath(m_group);
    m_config->write("port", c->getPortName());
    m_config->write("baudrate", fromInt(c->getBaudRate()));
    m_config->write("enabled", fromBool(c->enabled));
    // Returns to the root, so that a later relative key does not end up in this manager's group.
    m_config->setPath("/");
    return persist();
}

void ConfigMgrAudio::getConfig(AudioConfig& config)
{
    m_config->setPath("/audio");
    // These reads go straight into the long fields without toInt, so trailing characters are not
    // tolerated: "48000Hz" as the sample rate gives the default 44100, where toInt would give
    // 48000.
    m_config->read("inputDevice", &config.inputDevice, 0L);
    m_config->read("outputDevice", &config.outputDevice, 0L);
    m_config->read("sampleRate", &config.sampleRate, 44100L);
}

void ConfigMgrAudio::load(wxObject* object)
{
    Logger::log(0, "ConfigMgrAudio::load START 10");
    AudioConfig* c = wxDynamicCast(object, AudioConfig);
    if (!c || !m_config)
    {
        Logger::log(0, "ConfigMgrAudio::load START 20 cast failed");
        return;
    }
    Logger::log(0, "ConfigMgrAudio::load START 30");
    getConfig(*c);
}

bool ConfigMgrAudio::save(wxObject* object)
{
    AudioConfig* c = wxDynamicCast(object, AudioConfig);
    if (!c || !m_config)
        return false;
    m_config->setPath("/audio");
    m_config->write("inputDevice", fromInt(c->inputDevice));
    m_config->write("outputDevice", fromInt(c->outputDevice));
    m_config->write("sampleRate", fromInt(c->sampleRate));
    m_config->setPath("/");
    return persist();
}

unsigned char ModbusConfigHelper::getRealTimePageNo()
{
    const wxString text =
        ConfigHelper2::getConfig(0)->getValue("/communication/modbus/", "ModbusRealtimeAddress", "0x2100");
    // The page is the high byte of the 16-bit address: 0x2100 >> 8 is 0x21. The mask drops higher
    // bits of a longer address.
    return static_cast<unsigned char>((CommunicationConfig::parseHexAddress(text, 0x2100) >> 8) & 0xFF);
}

wxString ModbusConfigHelper::getModbusDeviceDir()
{
    const wxString name =
        ConfigHelper2::getConfig(0)->getValue("/communication/modbus/", "ModbusDeviceName", "default");
    return DirHelper::GetPath(DH_CONFIG, true) + "modbus" + DirHelper::Separ() +
           PathNames::SafeComponent(name) + DirHelper::Separ();
}

bool LogSearchHistoryHelper::Load(const wxString& group, wxArrayString& list, ConfigBase* config)
{
    if (!config)
        return false;
    config->setPath(group);
    wxString history = config->read("history", wxString());
    // The list is emptied even when no history is stored; only a null config leaves it as it was.
    list.clear();
    size_t start = 0;
    // start may equal the length: after a closing ";" one more pass adds the empty rest, which the
    // loop further down removes.
    while (start <= history.length() && !history.empty())
    {
        // A failed find returns npos, which becomes -1 in an int and so compares equal to
        // wxNOT_FOUND.
        int pos = history.find(';', start);
        if (pos == wxNOT_FOUND)
        {
            list.Add(history.Mid(start));
            break;
        }
        list.Add(history.Mid(start, pos - start));
        start = pos + 1;
    }
    // Only empty items at the end are dropped; inner ones keep their place. "rpm;;map;;" splits
    // into five pieces and ends as "rpm", "" and "map".
    while (!list.empty() && list.Last().empty())
        list.RemoveAt(list.size() - 1);
    return !list.empty();
}

bool LogSearchHistoryHelper::Save(const wxString& group, const wxArrayString& list, ConfigBase* config)
{
    if (!config)
        return false;
    config->setPath(group);
    wxString joined;
    for (const wxString& item : list)
        joined += item + ";";
    // Each item added its own ";", so the last one is surplus: "rpm;map;" is stored as "rpm;map".
    if (!joined.empty())
        joined.RemoveLast();
    // Returning before the write is what preserves the stored history. A list holding a single
    // empty item also ends here, since its ";" was just removed.
    if (joined.empty())
        return false;
    config->write("history", joined);
    return config->save();
}
