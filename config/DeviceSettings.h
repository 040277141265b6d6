// Small typed settings on "v7azu.cfg": the device controller's parameters, serial links by group, the
// Modbus page and folder, the sound devices, and the log graph's search history.
#pragma once
#include "config/ConfigMgrBase.h"
#include "config/SerialConfig.h"

#include <wx/arrstr.h>

class QuorDeviceControllerConfig : public wxObject
{
public:
    QuorDeviceControllerConfig() = default;

    wxString mode = "SERIAL";
    wxString port = "COM2";
    int timeout = 10;
    int rterrorcount = 3;
    int interWriteDelay = 0;
    int preferredBaudrate = 19200;
    int serialBaudrate = 19200;
    int firmwareUploadBaudrate = 19200;
    int sdcardBaudrate = 115200;
    wxString protocol = "VEZA";
    wxString readRealtime = "VEZA_RT_MT_EXT";
    wxString tcpIp;
    int tcpTimeout = 0;

    wxDECLARE_DYNAMIC_CLASS(QuorDeviceControllerConfig);
};

class ConfigMgrQuorDeviceController : public ConfigMgrBase
{
public:
    explicit ConfigMgrQuorDeviceController(ConfigBase* config) : ConfigMgrBase(config) {}
    void load(wxObject* object) override;
    bool save(wxObject* object) override;
};

/// A SerialConfig under one group ("/" the ECU port, "/gps", "/aimsettings").
class SerialConfigMgr : public ConfigMgrBase
{
public:
    SerialConfigMgr(ConfigBase* config, const wxString& group) : ConfigMgrBase(config), m_group(group) {}
    void load(wxObject* object) override;
    bool save(wxObject* object) override;
    /// Fills `config` from any group; the current group is unchanged.
    void getConfig(const wxString& group, SerialConfig& config);

private:
    wxString m_group;
};

class AudioConfig : public wxObject
{
public:
    AudioConfig() = default;

    long inputDevice = 0;
    long outputDevice = 0;
    long sampleRate = 44100;

    wxDECLARE_DYNAMIC_CLASS(AudioConfig);
};

class ConfigMgrAudio : public ConfigMgrBase
{
public:
    explicit ConfigMgrAudio(ConfigBase* config) : ConfigMgrBase(config) {}
    void load(wxObject* object) override;
    bool save(wxObject* object) override;
    /// Reads "/audio" (left current); a text that is no integer gives the field's default.
    void getConfig(AudioConfig& config);
};

class ModbusConfigHelper
{
public:
    /// Bits 8..15 of "ModbusRealtimeAddress" (hexadecimal, default 0x2100).
    static unsigned char getRealTimePageNo();
    /// "<config>/modbus/<device>/"; the device name from the settings is made one safe folder name.
    static wxString getModbusDeviceDir();
};

class LogSearchHistoryHelper
{
public:
    /// Replaces `list` by the ";"-separated "history" of `group`; true when it is not empty.
    static bool Load(const wxString& group, wxArrayString& list, ConfigBase* config);
    /// Stores the list as "history" and saves; an empty list keeps the old history and gives false.
    static bool Save(const wxString& group, const wxArrayString& list, ConfigBase* config);
};
