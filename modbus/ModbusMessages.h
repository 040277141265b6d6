// Modbus messages as the program speaks them on serial lines in the ASCII transmission mode: requests,
// responses and exception responses of the functions 0x03, 0x06, 0x08 and 0x10, their ASCII frames
// with the LRC, the factories that turn received bytes into messages, and the frame receiver.
#pragma once

#include "common/TxData.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

/// Bytes of one message (slave address, function code, function data, perhaps the LRC) or the
/// characters of a received frame, one per element.
using ByteArray = std::vector<unsigned char>;

class ModbusUtil
{
public:
    static unsigned char calculateLRC(const ByteArray& bytes);
    static unsigned char calculateLRC(const unsigned char* bytes, unsigned count);
    /// The ASCII frame of `pdu` (LRC appended to `pdu` first): ':' hex digits CR LF.
    static std::string asciiFrame(ByteArray& pdu);
};

/// The protocol's own bounds of one message.
namespace ModbusLimits {
constexpr unsigned MaxReadRegisters = 125;
constexpr unsigned MaxWriteRegisters = 123;
/// A whole ASCII frame, ':' to LF: 252 message bytes and the LRC, two characters each.
constexpr unsigned MaxFrameChars = 513;
} // namespace ModbusLimits

enum ModbusFunction : uint8_t
{
    MODBUS_READ_HOLDING_REGISTERS = 0x03,
    MODBUS_WRITE_SINGLE_REGISTER = 0x06,
    MODBUS_DIAGNOSTICS = 0x08,
    MODBUS_WRITE_MULTIPLE_REGISTERS = 0x10,
    MODBUS_EXCEPTION_FLAG = 0x80
};

/// What requests and responses share: slave address, function code and their ASCII frame.
class ModbusMessage
{
public:
    ModbusMessage(uint8_t slaveAddress, uint8_t functionCode)
        : m_slaveAddress(slaveAddress), m_functionCode(functionCode)
    {
    }
    virtual ~ModbusMessage() = default;
    virtual void addFuncData(ByteArray& bytes) const = 0;

    void addCommonData(ByteArray& bytes) const;
    /// The frame of `bytes` (its LRC appended to `bytes` first).
    TxData createAsciiFrame(ByteArray& bytes) const;
    TxData getAsciiFrame() const;
    /// Slave address, function code and function data.
    ByteArray pdu() const;

    uint8_t m_slaveAddress;
    uint8_t m_functionCode;
};

class ModbusRequest : public ModbusMessage
{
public:
    ModbusRequest(uint8_t slaveAddress, uint8_t functionCode);
    /// Null when the request stays within the protocol's bounds, else why it cannot be sent.
    virtual const char* limitError() const { return nullptr; }
    /// Positive and unique among the requests of a run (until two thousand million were made): a link's
    /// report of its exchange carries it as the event's id, so that several senders on one link each know
    /// their own answers and time-outs.
    int requestId() const { return m_requestId; }

private:
    int m_requestId;
};
using ModbusRequestPtr = std::shared_ptr<ModbusRequest>;

class ReadHoldingRegistersRequest : public ModbusRequest
{
public:
    ReadHoldingRegistersRequest(uint8_t slave, uint16_t startAddress, uint16_t quantity)
        : ModbusRequest(slave, MODBUS_READ_HOLDING_REGISTERS), m_startAddress(startAddress),
          m_quantity(quantity)
    {
    }
    void addFuncData(ByteArray& bytes) const override;
    const char* limitError() const override;
    uint16_t m_startAddress;
    uint16_t m_quantity;
};

/// A single register's address and value: the write request and the answer that echoes it carry the same.
template <class Base> class SingleRegisterWrite : public Base
{
public:
    SingleRegisterWrite(uint8_t slave, uint16_t address, uint16_t value)
        : Base(slave, MODBUS_WRITE_SINGLE_REGISTER), m_address(address), m_value(value)
    {
    }
    void addFuncData(ByteArray& bytes) const override;
    uint16_t m_address;
    uint16_t m_value;
};

extern template class SingleRegisterWrite<ModbusRequest>;

class WriteSingleRegisterRequest : public SingleRegisterWrite<ModbusRequest>
{
public:
    using SingleRegisterWrite::SingleRegisterWrite;
};

class WriteMultipleRegistersRequest : public ModbusRequest
{
public:
    WriteMultipleRegistersRequest(uint8_t slave, uint16_t startAddress, std::vector<uint16_t> values)
        : ModbusRequest(slave, MODBUS_WRITE_MULTIPLE_REGISTERS), m_startAddress(startAddress),
          m_values(std::move(values))
    {
    }
    void addFuncData(ByteArray& bytes) const override;
    const char* limitError() const override;
    uint16_t m_startAddress;
    std::vector<uint16_t> m_values;
};

class DiagnosticsRequest : public ModbusRequest
{
public:
    /// Sub-function 0 (return query data) with the data word 0xABCD.
    explicit DiagnosticsRequest(uint8_t slave) : DiagnosticsRequest(slave, 0, {0xABCD}) {}
    DiagnosticsRequest(uint8_t slave, uint16_t subFunction, std::vector<uint16_t> data)
        : ModbusRequest(slave, MODBUS_DIAGNOSTICS), m_subFunction(subFunction), m_data(std::move(data))
    {
    }
    void addFuncData(ByteArray& bytes) const override;
    uint16_t m_subFunction;
    std::vector<uint16_t> m_data;
};

class ModbusResponse : public ModbusMessage
{
public:
    using ModbusMessage::ModbusMessage;
    virtual bool isException() const { return false; }
};
using ModbusResponsePtr = std::shared_ptr<ModbusResponse>;

class ReadHoldingRegistersResponse : public ModbusResponse
{
public:
    ReadHoldingRegistersResponse(uint8_t slave, std::vector<uint16_t> values)
        : ReadHoldingRegistersResponse(slave, 0, std::move(values))
    {
    }
    ReadHoldingRegistersResponse(uint8_t slave, uint16_t startAddress, std::vector<uint16_t> values)
        : ModbusResponse(slave, MODBUS_READ_HOLDING_REGISTERS), m_startAddress(startAddress),
          m_values(std::move(values))
    {
    }
    void addFuncData(ByteArray& bytes) const override;
    /// The first register of the request this answers (not on the wire).
    uint16_t m_startAddress;
    std::vector<uint16_t> m_values;
};

extern template class SingleRegisterWrite<ModbusResponse>;

class WriteSingleRegisterResponse : public SingleRegisterWrite<ModbusResponse>
{
public:
    using SingleRegisterWrite::SingleRegisterWrite;
};

class WriteMultipleRegistersResponse : public ModbusResponse
{
public:
    WriteMultipleRegistersResponse(uint8_t slave, uint16_t startAddress, uint16_t quantity)
        : ModbusResponse(slave, MODBUS_WRITE_MULTIPLE_REGISTERS), m_startAddress(startAddress),
          m_quantity(quantity)
    {
    }
    void addFuncData(ByteArray&) const override {}
    uint16_t m_startAddress;
    uint16_t m_quantity;
};

class DiagnosticsResponse : public ModbusResponse
{
public:
    DiagnosticsResponse(uint8_t slave, uint16_t subFunction, std::vector<uint16_t> data)
        : ModbusResponse(slave, MODBUS_DIAGNOSTICS), m_subFunction(subFunction), m_data(std::move(data))
    {
    }
    void addFuncData(ByteArray&) const override {}
    uint16_t m_subFunction;
    std::vector<uint16_t> m_data;
};

class ModbusException : public ModbusResponse
{
public:
    ModbusException(uint8_t slave, uint8_t functionCode, uint8_t exceptionCode)
        : ModbusResponse(slave, functionCode), m_exceptionCode(exceptionCode)
    {
    }
    bool isException() const override { return true; }
    /// Exceptions carry their code on the wire after the function code.
    void addFuncData(ByteArray& bytes) const override { bytes.push_back(m_exceptionCode); }
    static wxString getExceptionCodeAsString(int code);
    uint8_t m_exceptionCode;
};

/// The exception answer to the function `Function`.
template <uint8_t Function> class FunctionException : public ModbusException
{
public:
    FunctionException(uint8_t slave, uint8_t code)
        : ModbusException(slave, static_cast<uint8_t>(Function | MODBUS_EXCEPTION_FLAG), code)
    {
    }
};
using ReadHoldingRegistersException = FunctionException<MODBUS_READ_HOLDING_REGISTERS>;
using WriteSingleRegisterException = FunctionException<MODBUS_WRITE_SINGLE_REGISTER>;
using DiagnosticsException = FunctionException<MODBUS_DIAGNOSTICS>;
using WriteMultipleRegistersException = FunctionException<MODBUS_WRITE_MULTIPLE_REGISTERS>;

/// The slave side's parser of received requests (message bytes without the LRC): 0x03 and 0x06 only.
class ModbusRequestFactory
{
public:
    virtual ~ModbusRequestFactory() = default;
    ModbusRequest* create(const ByteArray& bytes) const;
    ModbusRequest* createReadHoldingRegistersRequest(const ByteArray& bytes) const;
    ModbusRequest* createWriteSingleRegisterRequest(const ByteArray& bytes) const;
    ModbusRequest* createDiagnosticsRequest(const ByteArray&) const { return nullptr; }
    ModbusRequest* writeMultipleRegistersRequest(const ByteArray&) const { return nullptr; }
};

/// The master side's parser of received answers (message bytes without the LRC).
class ModbusResponseFactory
{
public:
    virtual ~ModbusResponseFactory() = default;
    ModbusResponse* create(const ByteArray& bytes) const;
    ModbusResponse* createReadHoldingRegistersResponse(const ByteArray& bytes) const;
    ModbusResponse* createWriteSingleRegisterResponse(const ByteArray& bytes) const;
    ModbusResponse* createDiagnosticsResponse(const ByteArray& bytes) const;
    ModbusResponse* writeMultipleRegistersResponse(const ByteArray& bytes) const;
    ModbusResponse* createException(const ByteArray& bytes) const;
};

/// Cuts ASCII frames out of the received characters: ':' opens a frame (also inside one, which then
/// starts over), CR LF ends it; a frame longer than the protocol allows is dropped.
class Modbus_ASCII_FSM
{
public:
    virtual ~Modbus_ASCII_FSM() = default;
    /// True exactly when `c` completed a frame.
    bool parse(unsigned char c);
    void reset();
    /// The characters between ':' and CR of the last frame.
    wxString getMsgString() const;
    const ByteArray& buffer() const { return m_buffer; }
    /// How many frames were dropped for their length since construction.
    unsigned overlongFrames() const { return m_overlong; }

private:
    int m_state = 0;
    ByteArray m_buffer;
    unsigned m_overlong = 0;
};
