// Communication settings on "v7azu.cfg".
#include "config/CommunicationConfig.h"
#include "common/Logger.h"

#include <wx/tokenzr.h>

// Turns the communication settings into a typed object and back again. load() reads each value as
// text from the ConfigBase store, with a default for missing keys, and converts it to the field's
// type. save() converts the fields back to text, group by group, and then has the store persisted.
// The two static parsers handle the Modbus values that are more than a plain number or string.
wxIMPLEMENT_DYNAMIC_CLASS(CommunicationConfig, wxObject);

int CommunicationConfig::parseHexAddress(const wxString& text, int def)
{
    wxString digits = text;
    // The prefix goes first, so that the length test below counts digits only: "0x2100" becomes
    // "2100", which parses to 8448.
    if (digits.StartsWith("0x") || digits.StartsWith("0X"))
        digits = digits.Mid(2);
    unsigned long value = 0;
    // Eight hex digits fit a 32-bit unsigned long, and the last test keeps the result within int:
    // "7FFFFFFF" is accepted, "80000000" gives def.
    if (digits.empty() || digits.length() > 8 || !digits.ToULong(&value, 16) || value > 0x7FFFFFFFul)
        return def;
    return static_cast<int>(value);
}

std::vector<int> CommunicationConfig::parsePlcIds(const wxString& text)
{
    std::vector<int> ids;
    // Empty items are returned as well and dropped by the test below. "1, 2,,300" gives 1 and 2;
    // order and duplicates are kept.
    for (const wxString& item : wxStringTokenize(text, ",", wxTOKEN_RET_EMPTY_ALL))
    {
        wxString trimmed = item.Strip(wxString::leading);
        long value = 0;
        if (trimmed.empty() || !trimmed.ToLong(&value) || value < 0 || value > 247)
            continue;
        ids.push_back(static_cast<int>(value));
    }
    return ids;
}

void ConfigMgrCommunication::load(wxObject* object)
{
    // The cast gives null for a null object as well as for one of another class. A missing store
    // takes the same exit, before any field is touched.
    CommunicationConfig* c = wxDynamicCast(object, CommunicationConfig);
    if (!c || !m_config)
    {
        LOG_HERE("cast failed!");
        return;
    }
    auto text = [this](const char* group, const char* key, const wxString& def) {
        return m_config->getValue(group, key, def);
    };
    // def serves twice: as text when the key is missing, and as the fallback handed to toInt().
    auto number = [&](const char* group, const char* key, int def) {
        return toInt(text(group, key, fromInt(def)), def);
    };
    c->port = text("/", "port", "COM2");
    c->rtDelay = number("/", "rtDelay", 0);
    c->timeout = number("/", "timeout", 10);
    c->rterrorcount = number("/", "rterrorcount", 3);
    c->interWriteDelay = number("/", "interWriteDelay", 0);
    c->preferredBaudrate = number("/", "preferredBaudrate", 19200);
    c->firmwareUploadBaudrate = number("/", "firmwareUploadBaudrate", 19200);
    c->comm_enabled = number("/", "comm_enabled", 1);
    c->forceAIM = number("/", "forceAIM", 0);
    c->aimfallbacktime = number("/", "aimfallbacktime", 10);
    const char* modbus = "/communication/modbus/";
    // Any non-zero number counts as true here, while comm_enabled and forceAIM stay int and keep
    // the number itself.
    c->modbusEnabled = number(modbus, "ModbusEnabled", 0) != 0;
    c->modbusDataBits = number(modbus, "ModbusDataBits", 8);
    c->modbusParity = text(modbus, "ModbusParity", "N");
    c->modbusStopBits = number(modbus, "ModbusStopBits", 1);
    c->modbusDeviceId = number(modbus, "ModbusDeviceId", 1);
    c->modbusDeviceConfigFile = text(modbus, "ModbusDeviceConfigFile", "");
    // Read as text because the value is hexadecimal; 0x2100 stands in both for a missing key and
    // for a malformed one.
    c->modbusRealtimeAddress =
        CommunicationConfig::parseHexAddress(text(modbus, "ModbusRealtimeAddress", "0x2100"), 0x2100);
    c->modbusRealtimeLength = number(modbus, "ModbusRealtimeLength", 11);
    for (int id : CommunicationConfig::parsePlcIds(text(modbus, "ModbusPlcsIds", "")))
        c->modbusPlcIds.push_back(id);
    c->sdcardBaudrate = number("/sdcard/", "baudrate", 115200);
    c->mode = text("/communication/", "mode", "SERIAL");
    c->tcpIp = text("/communication/tcp/", "ip", "");
    c->tcpTimeout = number("/communication/tcp/", "timeout", 0);
    c->useTelnet = number("/communication/tcp/", "useTelnet", 0) != 0;
    c->useHub4Com = number("/communication/tcp/", "useHub4Com", 0) != 0;
    c->telnetPreferredBaudrate = number("/communication/tcp/", "telnetPreferredBaudrate", 19200);
    c->serialBaudrate = number("/communication/serial/", "baudrate", 19200);
    c->useFixedBaudrate = number("/communication/serial/", "useFixedBaudrate", 0) != 0;
}

bool ConfigMgrCommunication::save(wxObject* object)
{
    CommunicationConfig* c = wxDynamicCast(object, CommunicationConfig);
    if (!c || !m_config)
    {
        LOG_HERE("cast failed!");
        return false;
    }
    // write() takes a bare key and puts it in the current group, so each setPath() must precede
    // its writes: "timeout" and "baudrate" both exist in two groups with different meanings.
    m_config->setPath("/");
    m_config->write("port", c->port);
    m_config->write("rtDelay", fromInt(c->rtDelay));
    m_config->write("timeout", fromInt(c->timeout));
    m_config->write("rterrorcount", fromInt(c->rterrorcount));
    m_config->write("interWriteDelay", fromInt(c->interWriteDelay));
    m_config->write("preferredBaudrate", fromInt(c->preferredBaudrate));
    m_config->write("firmwareUploadBaudrate", fromInt(c->firmwareUploadBaudrate));
    m_config->write("comm_enabled", fromInt(c->comm_enabled));
    m_config->write("forceAIM", fromInt(c->forceAIM));
    m_config->write("aimfallbacktime", fromInt(c->aimfallbacktime));
    m_config->setPath("/sdcard/");
    m_config->write("baudrate", fromInt(c->sdcardBaudrate));
    m_config->setPath("/communication/");
    m_config->write("mode", c->mode);
    m_config->setPath("/communication/tcp/");
    m_config->write("ip", c->tcpIp);
    m_config->write("timeout", fromInt(c->tcpTimeout));
    m_config->write("useTelnet", fromBool(c->useTelnet));
    m_config->write("useHub4Com", fromBool(c->useHub4Com));
    m_config->write("telnetPreferredBaudrate", fromInt(c->telnetPreferredBaudrate));
    m_config->setPath("/communication/serial/");
    m_config->write("baudrate", fromInt(c->serialBaudrate));
    m_config->write("useFixedBaudrate", fromBool(c->useFixedBaudrate));
    // The writes above change the store's entries; the file is saved here, and the result reported
    // is that of this step.
    return persist();
}
