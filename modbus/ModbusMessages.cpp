#include "modbus/ModbusMessages.h"

#include "common/Math.h"

#include <atomic>
#include <cstdio>

namespace {
void put16(ByteArray& bytes, uint16_t value)
{
    bytes.push_back(static_cast<unsigned char>(value >> 8));
    bytes.push_back(static_cast<unsigned char>(value & 0xFF));
}

uint16_t get16(const ByteArray& bytes, size_t at)
{
    return static_cast<uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

TxData toTxData(const std::string& frame)
{
    return TxData(reinterpret_cast<const unsigned char*>(frame.data()), static_cast<unsigned>(frame.size()));
}
} // namespace

unsigned char ModbusUtil::calculateLRC(const ByteArray& bytes)
{
    return Math::lrc8(bytes.data(), bytes.size());
}

unsigned char ModbusUtil::calculateLRC(const unsigned char* bytes, unsigned count)
{
    return Math::lrc8(bytes, count);
}

std::string ModbusUtil::asciiFrame(ByteArray& pdu)
{
    pdu.push_back(calculateLRC(pdu));
    std::string frame;
    frame.reserve(pdu.size() * 2 + 3);
    frame += ':';
    char digits[3];
    for (unsigned char b : pdu)
    {
        std::snprintf(digits, sizeof digits, "%02X", b);
        frame += digits;
    }
    frame += "\r\n";
    return frame;
}

ModbusRequest::ModbusRequest(uint8_t slaveAddress, uint8_t functionCode)
    : ModbusMessage(slaveAddress, functionCode)
{
    static std::atomic<unsigned> lastId{0};
    do
        m_requestId = static_cast<int>(++lastId & 0x7FFFFFFFu);
    while (m_requestId == 0);
}

void ModbusMessage::addCommonData(ByteArray& bytes) const
{
    bytes.push_back(m_slaveAddress);
    bytes.push_back(m_functionCode);
}

ByteArray ModbusMessage::pdu() const
{
    ByteArray bytes;
    addCommonData(bytes);
    addFuncData(bytes);
    return bytes;
}

TxData ModbusMessage::createAsciiFrame(ByteArray& bytes) const
{
    return toTxData(ModbusUtil::asciiFrame(bytes));
}

TxData ModbusMessage::getAsciiFrame() const
{
    ByteArray bytes = pdu();
    return createAsciiFrame(bytes);
}

void ReadHoldingRegistersRequest::addFuncData(ByteArray& bytes) const
{
    put16(bytes, m_startAddress);
    put16(bytes, m_quantity);
}

const char* ReadHoldingRegistersRequest::limitError() const
{
    if (m_quantity < 1 || m_quantity > ModbusLimits::MaxReadRegisters)
        return "a read takes 1 to 125 registers";
    return nullptr;
}

template <class Base> void SingleRegisterWrite<Base>::addFuncData(ByteArray& bytes) const
{
    put16(bytes, m_address);
    put16(bytes, m_value);
}
template class SingleRegisterWrite<ModbusRequest>;
template class SingleRegisterWrite<ModbusResponse>;

void WriteMultipleRegistersRequest::addFuncData(ByteArray& bytes) const
{
    put16(bytes, static_cast<uint16_t>(m_startAddress));
    put16(bytes, static_cast<uint16_t>(m_values.size()));
    bytes.push_back(static_cast<unsigned char>((2 * m_values.size()) & 0xFF));
    for (uint16_t v : m_values)
        put16(bytes, v);
}

const char* WriteMultipleRegistersRequest::limitError() const
{
    if (m_values.empty() || m_values.size() > ModbusLimits::MaxWriteRegisters)
        return "a write takes 1 to 123 registers";
    return nullptr;
}

void DiagnosticsRequest::addFuncData(ByteArray& bytes) const
{
    put16(bytes, m_subFunction);
    for (uint16_t v : m_data)
        put16(bytes, v);
}

void ReadHoldingRegistersResponse::addFuncData(ByteArray& bytes) const
{
    bytes.push_back(static_cast<unsigned char>((2 * m_values.size()) & 0xFF));
    for (uint16_t v : m_values)
        put16(bytes, v);
}

wxString ModbusException::getExceptionCodeAsString(int code)
{
    switch (code)
    {
    case 1:
        return "ILLEGAL_FUNCTION";
    case 2:
        return "ILLEGAL_DATA_ADDRESS";
    case 3:
        return "ILLEGAL_DATA_VALUE";
    case 4:
        return "SLAVE_DEVICE_FAILURE";
    default:
        return "INVALID_EXCEPTION_CODE";
    }
}

ModbusRequest* ModbusRequestFactory::create(const ByteArray& bytes) const
{
    if (bytes.size() < 2)
        return nullptr;
    switch (bytes[1])
    {
    case MODBUS_READ_HOLDING_REGISTERS:
        return createReadHoldingRegistersRequest(bytes);
    case MODBUS_WRITE_SINGLE_REGISTER:
        return createWriteSingleRegisterRequest(bytes);
    default:
        return nullptr;
    }
}

ModbusRequest* ModbusRequestFactory::createReadHoldingRegistersRequest(const ByteArray& bytes) const
{
    if (bytes.size() < 6)
        return nullptr;
    return new ReadHoldingRegistersRequest(bytes[0], get16(bytes, 2), get16(bytes, 4));
}

ModbusRequest* ModbusRequestFactory::createWriteSingleRegisterRequest(const ByteArray& bytes) const
{
    if (bytes.size() < 6)
        return nullptr;
    return new WriteSingleRegisterRequest(bytes[0], get16(bytes, 2), get16(bytes, 4));
}

ModbusResponse* ModbusResponseFactory::create(const ByteArray& bytes) const
{
    if (bytes.size() < 2)
        return nullptr;
    switch (bytes[1])
    {
    case MODBUS_READ_HOLDING_REGISTERS:
        return createReadHoldingRegistersResponse(bytes);
    case MODBUS_WRITE_SINGLE_REGISTER:
        return createWriteSingleRegisterResponse(bytes);
    case MODBUS_DIAGNOSTICS:
        return createDiagnosticsResponse(bytes);
    case MODBUS_WRITE_MULTIPLE_REGISTERS:
        return writeMultipleRegistersResponse(bytes);
    case 0x83:
    case 0x86:
    case 0x88:
    case 0x90:
        return createException(bytes);
    default:
        return nullptr;
    }
}

ModbusResponse* ModbusResponseFactory::createReadHoldingRegistersResponse(const ByteArray& bytes) const
{
    if (bytes.size() < 3 || bytes.size() != static_cast<size_t>(bytes[2]) + 3)
        return nullptr;
    std::vector<uint16_t> values;
    for (size_t i = 0; i + 1 < bytes[2]; i += 2)
        values.push_back(get16(bytes, 3 + i));
    return new ReadHoldingRegistersResponse(bytes[0], 0, std::move(values));
}

ModbusResponse* ModbusResponseFactory::createWriteSingleRegisterResponse(const ByteArray& bytes) const
{
    if (bytes.size() < 6)
        return nullptr;
    return new WriteSingleRegisterResponse(bytes[0], get16(bytes, 2), get16(bytes, 4));
}

ModbusResponse* ModbusResponseFactory::createDiagnosticsResponse(const ByteArray& bytes) const
{
    if (bytes.size() < 4 || bytes.size() % 2 != 0)
        return nullptr;
    std::vector<uint16_t> data;
    for (size_t i = 4; i + 1 < bytes.size(); i += 2)
        data.push_back(get16(bytes, i));
    return new DiagnosticsResponse(bytes[0], get16(bytes, 2), std::move(data));
}

ModbusResponse* ModbusResponseFactory::writeMultipleRegistersResponse(const ByteArray& bytes) const
{
    if (bytes.size() < 6)
        return nullptr;
    return new WriteMultipleRegistersResponse(bytes[0], get16(bytes, 2), get16(bytes, 4));
}

ModbusResponse* ModbusResponseFactory::createException(const ByteArray& bytes) const
{
    if (bytes.size() < 3)
        return nullptr;
    switch (bytes[1])
    {
    case 0x83:
        return new ReadHoldingRegistersException(bytes[0], bytes[2]);
    case 0x86:
        return new WriteSingleRegisterException(bytes[0], bytes[2]);
    case 0x88:
        return new DiagnosticsException(bytes[0], bytes[2]);
    default:
        return new WriteMultipleRegistersException(bytes[0], bytes[2]);
    }
}

bool Modbus_ASCII_FSM::parse(unsigned char c)
{
    // ':' always opens a frame: a frame cut short on the line is then followed by a whole one.
    if (c == ':')
    {
        m_buffer.clear();
        m_state = 1;
        return false;
    }
    switch (m_state)
    {
    case 1:
        if (c == '\r')
            m_state = 2;
        else if (m_buffer.size() + 3 >= ModbusLimits::MaxFrameChars)
        {
            // Longer than any frame of the protocol: dropped whole, up to the next ':'.
            m_buffer.clear();
            m_state = 0;
            ++m_overlong;
        }
        else
            m_buffer.push_back(c);
        return false;
    case 2:
        if (c == '\n')
        {
            m_state = 0;
            return true;
        }
        return false;
    default:
        return false;
    }
}

void Modbus_ASCII_FSM::reset()
{
    m_state = 0;
    m_buffer.clear();
}

wxString Modbus_ASCII_FSM::getMsgString() const
{
    wxString text;
    for (unsigned char c : m_buffer)
        text += wxUniChar(static_cast<unsigned>(c)); // one character per byte, as ISO 8859-1
    return text;
}
