// The simulated drives of the bench and their serial line, as "virtual_devices.cfg" lists them, and the
// answers such a drive gives to a master's request.
#pragma once

#include "modbus/ModbusMessages.h"

#include <wx/string.h>

#include <vector>

struct PLC_Properties
{
    wxString name = "UNKNOWN";
    wxString modbusAddress = "UNKNOWN";
    wxString modbusProtocol = "UNKNOWN";
    wxString current = "UNKNOWN";
};

struct VirtualDevicesConfig
{
    /// Empty until the file names one: a guessed device may be the ECU's own cable or another machine's
    /// line, which the drives' answers would disturb.
    wxString port;
    int baudrate = 19200;
    int dataBits = 8;
    char parity = 'N';
    int stopBits = 1;
    std::vector<PLC_Properties> plcs;
};

class VirtualDevicesConfigLoader
{
public:
    static constexpr const char* FileName = "virtual_devices.cfg";
    /// Reads the file at `path` (created empty when missing); drives PLC_0, PLC_1, ... up to the first
    /// number whose group has no key of its own.
    static bool load(const wxString& path, VirtualDevicesConfig& config);
};

/// The register a drive reports for its current text: the number at the text's start × 10, truncated,
/// low 16 bits ("UNKNOWN" gives 0).
uint16_t VirtualCurrentRegister(const wxString& text);

/// What a simulated drive does with a master's request.
struct VirtualDriveAnswer
{
    enum Command
    {
        NONE,
        STOP,
        RUN,
        FWD,
        REV
    };
    Command command = NONE;
    /// The answer to send; null for none.
    ModbusResponsePtr response;
};

/// The drive's answer to `request` given its current register: a one-register read of 0x2104 gets the
/// current, a write to the command register 0x2000 is echoed (run 2, stop 1, forward 16, reverse 32 take
/// effect), anything else on the drive's registers is answered with exception 02.
VirtualDriveAnswer AnswerAsVirtualDrive(const ModbusRequest& request, uint16_t current);
