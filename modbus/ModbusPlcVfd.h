// The registers of the bench's frequency-inverter drives: requests that run, stop and turn a drive, set
// its frequency and read its status block, and the decoding of that block into a status record.
#pragma once

#include "modbus/ModbusMessages.h"

class PlcStatus
{
public:
    PlcStatus() = default;

    /// 0 online, 1 offline; anything else is offline.
    void setStatus(int status) { m_status = static_cast<unsigned>(status) <= 1 ? status : 1; }
    /// 1 run, 2 stop, 0 undetermined.
    void setRunningStatus(int status) { m_runningStatus = (status == 1 || status == 2) ? status : 0; }
    /// 1 forward, 2 reverse, 0 undetermined.
    void setMotorDirection(int direction)
    {
        m_motorDirection = (direction == 1 || direction == 2) ? direction : 0;
    }
    int getStatus() const { return m_status; }
    int getRunningStatus() const { return m_runningStatus; }
    int getMotorDirection() const { return m_motorDirection; }

    int32_t m_id = 0;
    int32_t m_frequencyCommand = -1;
    double m_outputFrequency = 0.0;
    double m_outputCurrent = 0.0;
    double m_outputVoltage = 0.0;

private:
    int32_t m_status = 1;
    int32_t m_runningStatus = 0;
    int32_t m_motorDirection = 0;
};

class Modbus_PLC_VFD_L
{
public:
    static constexpr uint16_t ControlRegister = 0x2000;
    static constexpr uint16_t FrequencyRegister = 0x2001;
    static constexpr uint16_t StatusRegister = 0x2100;
    static constexpr uint16_t StatusLength = 11;

    virtual ~Modbus_PLC_VFD_L() = default;

    static ModbusRequestPtr createRunRequest(int id);
    static ModbusRequestPtr createStopRequest(int id);
    static ModbusRequestPtr createFwdRequest(int id);
    static ModbusRequestPtr createRevRequest(int id);
    static ModbusRequestPtr createGetStatusRequest(int id);
    /// `frequency` in whole hertz, sent in 0.01 Hz.
    static ModbusRequestPtr createSetFrequencyRequest(int id, int frequency);
    /// The record of a status block answer; the default (offline) one for fewer than 11 values.
    static PlcStatus getStatusFromResponse(const ReadHoldingRegistersResponse* response);
};
