#include "modbus/ModbusPlcVfd.h"

#include "common/Logger.h"

namespace {
ModbusRequestPtr control(int id, uint16_t value)
{
    return std::make_shared<WriteSingleRegisterRequest>(static_cast<uint8_t>(id & 0xFF),
                                                        Modbus_PLC_VFD_L::ControlRegister, value);
}
} // namespace

ModbusRequestPtr Modbus_PLC_VFD_L::createRunRequest(int id)
{
    return control(id, 0x0002);
}

ModbusRequestPtr Modbus_PLC_VFD_L::createStopRequest(int id)
{
    return control(id, 0x0001);
}

ModbusRequestPtr Modbus_PLC_VFD_L::createFwdRequest(int id)
{
    return control(id, 0x0010);
}

ModbusRequestPtr Modbus_PLC_VFD_L::createRevRequest(int id)
{
    return control(id, 0x0020);
}

ModbusRequestPtr Modbus_PLC_VFD_L::createGetStatusRequest(int id)
{
    return std::make_shared<ReadHoldingRegistersRequest>(static_cast<uint8_t>(id & 0xFF), StatusRegister,
                                                         StatusLength);
}

ModbusRequestPtr Modbus_PLC_VFD_L::createSetFrequencyRequest(int id, int frequency)
{
    return std::make_shared<WriteSingleRegisterRequest>(static_cast<uint8_t>(id & 0xFF), FrequencyRegister,
                                                        static_cast<uint16_t>(frequency * 100));
}

PlcStatus Modbus_PLC_VFD_L::getStatusFromResponse(const ReadHoldingRegistersResponse* response)
{
    PlcStatus status;
    if (!response || response->m_values.size() <= 10)
        return status;
    const std::vector<uint16_t>& v = response->m_values;
    status.m_id = response->m_slaveAddress;
    status.setStatus(0);
    const unsigned word = v[1];
    status.setRunningStatus((word & 3) >= 2 ? 1 : 2);
    Logger::log(LOG_MESSAGE, wxString::Format("acDriveStatus = %04X", word));
    const unsigned direction = (word >> 3) & 3;
    Logger::log(LOG_MESSAGE, wxString::Format("motorDirection = %04X", direction));
    status.setMotorDirection(direction >= 2 ? 2 : 1);
    status.m_frequencyCommand = v[2] / 100;
    status.m_outputFrequency = v[3] / 100.0;
    status.m_outputCurrent = v[4];
    status.m_outputVoltage = v[6];
    return status;
}
