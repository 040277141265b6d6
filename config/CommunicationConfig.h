// The settings of the ECU link (with the Modbus and SD-card link parameters beside it) and the manager
// that maps them onto the program settings file.
#pragma once
#include "config/ConfigMgrBase.h"

#include <vector>

class CommunicationConfig : public wxObject
{
public:
    CommunicationConfig() = default;

    wxString mode = "SERIAL";
    wxString port = "COM2";
    int rtDelay = 0;
    int timeout = 10;
    int rterrorcount = 3;
    int interWriteDelay = 0;
    int preferredBaudrate = 19200;
    int serialBaudrate = 19200;
    int firmwareUploadBaudrate = 19200;
    int sdcardBaudrate = 115200;
    bool useFixedBaudrate = false;
    wxString tcpIp;
    int tcpTimeout = 0;
    bool useTelnet = false;
    bool useHub4Com = false;
    int telnetPreferredBaudrate = 19200;
    int comm_enabled = 1;
    int forceAIM = 0;
    int aimfallbacktime = 10;
    bool modbusEnabled = false;
    int modbusDataBits = 8;
    wxString modbusParity = "N";
    int modbusStopBits = 1;
    int modbusDeviceId = 1;
    wxString modbusDeviceConfigFile;
    int modbusRealtimeAddress = 0x2100;
    int modbusRealtimeLength = 11;
    std::vector<int> modbusPlcIds;

    /// "0x2300" or "2300" as hexadecimal; `def` unless the whole text is such a number.
    static int parseHexAddress(const wxString& text, int def);
    /// Comma-separated Modbus ids 0..247; other items are skipped.
    static std::vector<int> parsePlcIds(const wxString& text);

    wxDECLARE_DYNAMIC_CLASS(CommunicationConfig);
};

class ConfigMgrCommunication : public ConfigMgrBase
{
public:
    explicit ConfigMgrCommunication(ConfigBase* config) : ConfigMgrBase(config) {}
    void load(wxObject* object) override;
    /// Writes every field but the Modbus ones (never written by the program) and saves the file.
    bool save(wxObject* object) override;
};
