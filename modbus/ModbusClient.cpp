#include "modbus/ModbusClient.h"

#include "common/GeneralEvent.h"
#include "common/Logger.h"

namespace {
int hexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace

const char* ModbusClient::eventName(ModbusEventType type)
{
    switch (type)
    {
    case RESPONSE:
        return "MODBUS_RESPONSE";
    case CHECKSUM_ERROR:
        return "MODBUS_CHECKSUM_ERROR";
    case INVALID_RESPONSE:
        return "MODBUS_INVALID_RESPONSE";
    case TIMEOUT:
        return "MODBUS_TIMEOUT";
    case REQUEST:
        return "MODBUS_REQUEST";
    case INVALID_REQUEST:
        return "MODBUS_INVALID_REQUEST";
    }
    return "";
}

ModbusClient::ModbusClient(wxEvtHandler* handler, Mode mode)
    : m_mode(mode), m_eventHandler(handler), m_postEvents(true)
{
}

ModbusClient::ModbusClient(IModbusEventHandler* handler, Mode mode)
    : m_mode(mode), m_modbusEventHandler(handler), m_postEvents(false)
{
}

bool ModbusClient::request(ModbusRequestPtr request)
{
    if (!request)
        return false;
    if (const char* why = request->limitError())
    {
        Logger::log(LOG_ERROR,
                    wxString::Format("Modbus request 0x%02X refused: %s", request->m_functionCode, why));
        return false;
    }
    if (request->getAsciiFrame().size > static_cast<unsigned>(MaxWriteLength))
    {
        Logger::log(LOG_ERROR, wxString::Format(
                                   "Modbus request 0x%02X refused: its frame exceeds the %d-byte send buffer",
                                   request->m_functionCode, MaxWriteLength));
        return false;
    }
    m_requestQueue.push_back(std::move(request));
    return true;
}

bool ModbusClient::response(ModbusResponsePtr response)
{
    if (!response)
        return false;
    if (response->getAsciiFrame().size > static_cast<unsigned>(MaxWriteLength))
    {
        Logger::log(
            LOG_ERROR,
            wxString::Format("Modbus response 0x%02X refused: its frame exceeds the %d-byte send buffer",
                             response->m_functionCode, MaxWriteLength));
        return false;
    }
    m_responseQueue.push_back(std::move(response));
    return true;
}

void ModbusClient::write(unsigned char* buffer, int& length)
{
    if (m_mode == SERVER)
        writeServerMode(buffer, length);
    else
        writeClientMode(buffer, length);
}

void ModbusClient::read(unsigned char* data, int length)
{
    if (m_mode == SERVER)
        readServerMode(data, length);
    else
        readClientMode(data, length);
}

int ModbusClient::answerChars(const ModbusRequest& request)
{
    int pduBytes = 6; // the echo of a write, or an exception's 3 bytes rounded up
    if (const auto* read = dynamic_cast<const ReadHoldingRegistersRequest*>(&request))
        pduBytes = 3 + 2 * read->m_quantity;
    else if (const auto* diag = dynamic_cast<const DiagnosticsRequest*>(&request))
        pduBytes = 4 + 2 * static_cast<int>(diag->m_data.size());
    return 2 * (pduBytes + 1) + 3;
}

void ModbusClient::writeServerMode(unsigned char* buffer, int& length)
{
    if (m_waitingForResponse || m_requestQueue.empty())
        return;
    ModbusRequestPtr front = m_requestQueue.front();
    TxData frame = front->getAsciiFrame();
    put(buffer, length, frame.data, frame.size);
    // The answer may take its time on a slow line: the time-out counts from when it could be complete.
    m_timer.startAnswer(getTimeout(), wireTimeMs(static_cast<int>(frame.size) + answerChars(*front)));
    ++m_sentCount;
    m_asciiFsm.reset();
    m_waitingForResponse = true;
}

void ModbusClient::readServerMode(unsigned char* data, int length)
{
    if (!m_waitingForResponse)
    {
        // Nothing outstanding: whatever arrives answers nobody; an idle link does not spin.
        if (length <= 0)
            sleepMs(1);
        return;
    }
    if (m_timer.isTimedout())
    {
        handleTimeout();
        return;
    }
    if (length <= 0)
    {
        sleepMs(1);
        return;
    }
    m_timer.byteReceived();
    if (m_asciiFsm.parse(data[0]))
        handleResponse();
}

void ModbusClient::handleTimeout()
{
    if (m_sentCount >= m_tryCount)
    {
        m_sentCount = 0;
        ModbusRequestPtr dropped;
        m_requestQueue.try_pop_front(dropped);
        sendEvent(TIMEOUT, nullptr, dropped.get());
    }
    m_waitingForResponse = false;
}

void ModbusClient::endExchange()
{
    ModbusRequestPtr done;
    m_requestQueue.try_pop_front(done);
    m_sentCount = 0;
    m_waitingForResponse = false;
}

bool ModbusClient::answers(const ModbusRequest& request, const ModbusResponse& answer)
{
    if (answer.m_slaveAddress != request.m_slaveAddress)
        return false;
    if (answer.m_functionCode == (request.m_functionCode | MODBUS_EXCEPTION_FLAG))
        return true;
    if (answer.m_functionCode != request.m_functionCode)
        return false;
    if (const auto* read = dynamic_cast<const ReadHoldingRegistersRequest*>(&request))
    {
        const auto* values = dynamic_cast<const ReadHoldingRegistersResponse*>(&answer);
        return values && values->m_values.size() == read->m_quantity;
    }
    if (const auto* single = dynamic_cast<const WriteSingleRegisterRequest*>(&request))
    {
        const auto* echo = dynamic_cast<const WriteSingleRegisterResponse*>(&answer);
        return echo && echo->m_address == single->m_address && echo->m_value == single->m_value;
    }
    if (const auto* multi = dynamic_cast<const WriteMultipleRegistersRequest*>(&request))
    {
        const auto* echo = dynamic_cast<const WriteMultipleRegistersResponse*>(&answer);
        return echo && echo->m_startAddress == multi->m_startAddress &&
               echo->m_quantity == multi->m_values.size();
    }
    if (const auto* diag = dynamic_cast<const DiagnosticsRequest*>(&request))
    {
        const auto* echo = dynamic_cast<const DiagnosticsResponse*>(&answer);
        return echo && echo->m_subFunction == diag->m_subFunction;
    }
    return false;
}

void ModbusClient::handleResponse()
{
    ModbusRequestPtr front;
    if (m_requestQueue.empty())
    {
        m_waitingForResponse = false;
        return;
    }
    front = m_requestQueue.front();
    ByteArray bytes;
    if (!convByteFromHex(m_asciiFsm.buffer(), bytes))
    {
        sendEvent(INVALID_RESPONSE, nullptr, front.get());
        endExchange();
        return;
    }
    if (!checkLrc(bytes))
    {
        sendEvent(CHECKSUM_ERROR, nullptr, front.get());
        endExchange();
        return;
    }
    ModbusResponse* answer = m_responseFactory.create(bytes);
    if (!answer)
    {
        sendEvent(INVALID_RESPONSE, nullptr, front.get());
        endExchange();
        return;
    }
    if (!answers(*front, *answer))
    {
        // A late answer to an earlier exchange or another master's traffic: not ours, keep waiting.
        ++m_strayFrames;
        Logger::log(LOG_WARNING,
                    wxString::Format("Modbus: frame answering no outstanding request dropped: %s",
                                     m_asciiFsm.getMsgString()));
        delete answer;
        return;
    }
    if (auto* values = dynamic_cast<ReadHoldingRegistersResponse*>(answer))
        values->m_startAddress = static_cast<const ReadHoldingRegistersRequest&>(*front).m_startAddress;
    endExchange();
    sendEvent(RESPONSE, answer, front.get());
}

void ModbusClient::writeClientMode(unsigned char* buffer, int& length)
{
    ModbusResponsePtr next;
    if (!m_responseQueue.try_pop_front(next))
        return;
    TxData frame = next->getAsciiFrame();
    put(buffer, length, frame.data, frame.size);
}

void ModbusClient::readClientMode(unsigned char* data, int length)
{
    if (length <= 0)
    {
        sleepMs(1);
        return;
    }
    if (m_asciiFsm.parse(data[0]))
        handleRequest();
}

void ModbusClient::handleRequest()
{
    ByteArray bytes;
    if (!convByteFromHex(m_asciiFsm.buffer(), bytes))
    {
        sendEvent(INVALID_REQUEST, nullptr, nullptr);
        return;
    }
    if (!checkLrc(bytes))
    {
        sendEvent(CHECKSUM_ERROR, nullptr, nullptr);
        return;
    }
    ModbusRequest* request = m_requestFactory.create(bytes);
    if (!request)
    {
        sendEvent(INVALID_REQUEST, nullptr, nullptr);
        return;
    }
    sendEvent(REQUEST, nullptr, request);
}

bool ModbusClient::convByteFromHex(const ByteArray& characters, ByteArray& bytes)
{
    if (characters.empty() || characters.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < characters.size(); i += 2)
    {
        const int high = hexValue(characters[i]);
        const int low = hexValue(characters[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return true;
}

bool ModbusClient::checkLrc(ByteArray& bytes)
{
    if (bytes.empty())
        return false;
    const unsigned char lrc = bytes.back();
    bytes.pop_back();
    return isChecksumOk(bytes, lrc);
}

bool ModbusClient::isChecksumOk(const ByteArray& bytes, unsigned char lrc)
{
    return ModbusUtil::calculateLRC(bytes) == lrc;
}

void ModbusClient::sendEvent(ModbusEventType type, ModbusResponse* response, ModbusRequest* request)
{
    // The master side's reports name the request they end; the slave side's carry the request itself.
    GeneralEvent event(m_mode == SERVER && request ? request->requestId() : 0);
    event.SetString(eventName(type));
    event.SetInt(type);
    if (type == RESPONSE)
        event.SetClientData(response);
    else if (type == REQUEST)
        event.SetClientData(request);
    if (type == INVALID_RESPONSE || type == INVALID_REQUEST)
    {
        wxVariantHash values;
        values["message"] = wxVariant(m_asciiFsm.getMsgString());
        event.SetValues(values);
    }
    if (!m_postEvents && m_modbusEventHandler)
    {
        const ModbusRequest* exchanged = m_mode == SERVER ? request : nullptr;
        report([handler = m_modbusEventHandler, event, exchanged]() mutable {
            handler->onModbusExchange(event, exchanged);
        });
        return;
    }
    sendModbusEvent(event);
}

void ModbusClient::sendModbusEvent(GeneralEvent& event)
{
    // Handed on unless there is no one to take it, or the owner's close closed the way to it: what it
    // carries is freed then.
    const auto dropped = [event] {
        if (event.GetString() == "MODBUS_RESPONSE")
            delete static_cast<ModbusResponse*>(event.GetClientData());
        else if (event.GetString() == "MODBUS_REQUEST")
            delete static_cast<ModbusRequest*>(event.GetClientData());
    };
    if (m_postEvents && m_eventHandler)
        report([handler = m_eventHandler, event] { handler->AddPendingEvent(event); }, dropped);
    else if (!m_postEvents && m_modbusEventHandler)
        report([handler = m_modbusEventHandler, event]() mutable { handler->onModbusEvent(event); }, dropped);
    else
        dropped();
}
