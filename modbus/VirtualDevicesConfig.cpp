/*
 * Loads the settings of the simulated drives and works out how such a drive reacts to a request.
 * The loader keeps each drive's fields as text; VirtualCurrentRegister() turns a current text into
 * the register word that AnswerAsVirtualDrive() takes as `current`. Nothing is sent or remembered
 * here: the answer and the command go back to the caller in one struct.
 */
#include "modbus/VirtualDevicesConfig.h"

#include "config/ConfigFile.h"
#include "modbus/ModbusPlcVfd.h"

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

namespace {
constexpr uint16_t CurrentRegister = 0x2104;
constexpr uint8_t IllegalDataAddress = 2;
} // namespace

bool VirtualDevicesConfigLoader::load(const wxString& path, VirtualDevicesConfig& config)
{
    ConfigFile file(path);
    const char* serial = "/VirtualDevices/communication/serial";
    config.port = file.getValue(serial, "Port", wxEmptyString).Trim(true).Trim(false);
    // Scratch for the conversions below; a text that is no whole number falls back to the default,
    // so a Baudrate of "abc" gives 19200.
    long number = 0;
    config.baudrate =
        file.getValue(serial, "Baudrate", "19200").ToLong(&number) ? static_cast<int>(number) : 19200;
    config.dataBits = file.getValue(serial, "DataBits", "8").ToLong(&number) ? static_cast<int>(number) : 8;
    const wxString parity = file.getValue(serial, "Parity", "N");
    config.parity = parity == "E" ? 'E' : parity == "O" ? 'O' : 'N';
    config.stopBits = file.getValue(serial, "StopBits", "1").ToLong(&number) ? static_cast<int>(number) : 1;

    config.plcs.clear();
    for (int n = 0;; ++n)
    {
        const wxString group = wxString::Format("/VirtualDevices/PLCs/PLC_%d", n);
        file.setPath(group);
        // The numbering must have no gap: with PLC_0 and PLC_2 in the file, the loop ends at PLC_1
        // and PLC_2 is not read.
        if (file.getNumberOfEntries(false) == 0)
            break;
        PLC_Properties plc;
        plc.name = file.getValue(group, "Name", "UNKNOWN");
        plc.modbusAddress = file.getValue(group, "ModbusAddress", "UNKNOWN");
        plc.modbusProtocol = file.getValue(group, "ModbusProtocol", "UNKNOWN");
        plc.current = file.getValue(group, "Current", "UNKNOWN");
        config.plcs.push_back(plc);
    }
    file.setPath("/");
    return true;
}

uint16_t VirtualCurrentRegister(const wxString& text)
{
    // The C convention whatever the locale: a point as decimal separator.
    std::istringstream in(text.ToStdString());
    in.imbue(std::locale::classic());
    double value = 0;
    if (!(in >> value) || !std::isfinite(value))
        return 0;
    const double scaled = std::trunc(value * 10.0);
    // 2^63 itself is past the largest int64_t, whose nearest double it is.
    if (scaled >= 0x1p63 || scaled < -0x1p63)
        return 0;
    // The range test has to come first, as converting a double outside int64_t is undefined.
    // "12.39" becomes 123 (0x007B), "-0.5" becomes -5 and so 0xFFFB, "7000" becomes 70000 and
    // keeps 4464.
    return static_cast<uint16_t>(static_cast<int64_t>(scaled) & 0xFFFF);
}

VirtualDriveAnswer AnswerAsVirtualDrive(const ModbusRequest& request, uint16_t current)
{
    VirtualDriveAnswer answer;
    const uint8_t slave = request.m_slaveAddress;
    if (auto* read = dynamic_cast<const ReadHoldingRegistersRequest*>(&request))
    {
        // Both parts must match: a read of two registers from 0x2104 gets the exception as well.
        if (read->m_startAddress == CurrentRegister && read->m_quantity == 1)
            answer.response = std::make_shared<ReadHoldingRegistersResponse>(slave, CurrentRegister,
                                                                             std::vector<uint16_t>{current});
        else
            answer.response = std::make_shared<ReadHoldingRegistersException>(slave, IllegalDataAddress);
    }
    else if (auto* write = dynamic_cast<const WriteSingleRegisterRequest*>(&request))
    {
        if (write->m_address != Modbus_PLC_VFD_L::ControlRegister)
        {
            answer.response = std::make_shared<WriteSingleRegisterException>(slave, IllegalDataAddress);
            return answer;
        }
        switch (write->m_value)
        {
        case 1:
            answer.command = VirtualDriveAnswer::STOP;
            break;
        case 2:
            answer.command = VirtualDriveAnswer::RUN;
            break;
        case 16:
            answer.command = VirtualDriveAnswer::FWD;
            break;
        case 32:
            answer.command = VirtualDriveAnswer::REV;
            break;
        // Any other value is still echoed below, but the command stays NONE.
        default:
            break;
        }
        answer.response =
            std::make_shared<WriteSingleRegisterResponse>(slave, write->m_address, write->m_value);
    }
    // A request of neither type gets here with a null response and NONE.
    return answer;
}
