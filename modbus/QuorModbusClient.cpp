/*
 * Carries page commands and realtime polling to a Modbus device through one queue of own reads.
 * Each write() starts the front read unless it is already running; the reports come back through
 * onModbusExchange(), which moves a page read on to its next register or sends the finished bytes
 * out as a packet. Page writes bypass the queue and are recognised by their request id; other
 * exchanges are passed to the handler. m_mutex guards the queue, the collected bytes and the ids,
 * and issue(), fail(), onOwnAnswer() and onOwnWriteEnd() expect their caller to hold it. The
 * factory at the end builds the configuration from the link settings and the drive description.
 */
#include "modbus/QuorModbusClient.h"

#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/GeneralEvent.h"
#include "common/Logger.h"
#include "config/CommunicationConfig.h"
#include "config/DeviceConfigHelper.h"
#include "data/QuorCommand.h"
#include "modbus/QuorModbusHelper.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"

#include <algorithm>
#include <ctime>

QuorModbusClient::QuorModbusClient(wxEvtHandler* handler, QuorModbusConfig config)
    : m_eventHandler(handler), m_modbusClient(static_cast<IModbusEventHandler*>(this), ModbusClient::SERVER),
      m_config(config), m_lastSecond(static_cast<long>(std::time(nullptr))), m_delayTimer(this)
{
    if (m_config.realtimeLength > ModbusLimits::MaxReadRegisters)
    {
        Logger::log(LOG_ERROR,
                    wxString::Format("Modbus realtime length %d refused: one read returns at most %d "
                                     "registers; no realtime values are read",
                                     m_config.realtimeLength, ModbusLimits::MaxReadRegisters));
        // Zero switches realtime reading off: requestReadRealtime() and activateNextRequest() both
        // test for it, so an oversized block is not requested at all rather than cut short.
        m_config.realtimeLength = 0;
    }
    Bind(wxEVT_TIMER, &QuorModbusClient::OnTimer, this, m_delayTimer.GetId());
}

QuorModbusClient::~QuorModbusClient()
{
    m_delayTimer.Stop();
}

// Timer-paced polling. m_delayedMode stops activateNextRequest() from refilling an empty queue by
// itself, so realtime reads then come from the timer, plus the one queued here so that the first
// values need not wait a whole period.
void QuorModbusClient::enableDelayedMode(unsigned ms)
{
    m_delayPeriod = ms;
    m_delayedMode = true;
    m_delayTimer.Start(static_cast<int>(ms));
    requestReadRealtime();
}

void QuorModbusClient::disableDelayedMode()
{
    m_delayPeriod = 100;
    m_delayedMode = false;
    m_delayTimer.Stop();
}

void QuorModbusClient::OnTimer(wxTimerEvent&)
{
    requestReadRealtime();
}

// Takes ownership of the command, which is freed on return; the fields needed are copied into the
// queue entry or the write. A command of another type is dropped without a log line.
void QuorModbusClient::request(std::unique_ptr<QuorCommand> command)
{
    if (!command)
        return;
    if (auto* read = dynamic_cast<ReadPageCommand*>(command.get()))
        requestReadPage(read->page);
    else if (dynamic_cast<ReadAllPageCommand*>(command.get()))
        requestReadAllPages();
    else if (auto* write = dynamic_cast<WritePageCommand*>(command.get()))
        requestWritePage(static_cast<int>(write->page), static_cast<int>(write->offset), write->value);
}

size_t QuorModbusClient::pendingReads() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_requests.size();
}

void QuorModbusClient::requestReadPage(int page)
{
    if (page < 0 || page > MaxPage)
    {
        Logger::log(LOG_ERROR, wxString::Format("Invalid PageId(%d)!", page));
        return;
    }
    // The empty iterator is just a placeholder for a missing map; the test below checks the map
    // first, so that iterator is not compared.
    auto entry = m_config.pageSizes ? m_config.pageSizes->find(page) : Int2IntHashBase::const_iterator();
    if (!m_config.pageSizes || entry == m_config.pageSizes->end())
    {
        Logger::log(LOG_ERROR, wxString::Format("PageId(%d) Not Found!", page));
        return;
    }
    // The map holds the byte offset of the page's last parameter, and registers are two bytes
    // wide: offset 6 gives (6 + 2) / 2 = 4 registers, 0 to 3. An offset up to 197 stays within
    // MaxGroupSize.
    const int count = (entry->second + 2) / 2;
    if (count > MaxGroupSize || count < 1)
    {
        Logger::log(LOG_ERROR, wxString::Format("Invalid GroupSize(%d)!", count));
        return;
    }
    std::lock_guard<std::mutex> guard(m_mutex);
    OwnRead read{PAGE_READ};
    read.page = page;
    read.groupSize = count;
    m_requests.push_back(read);
}

void QuorModbusClient::requestReadAllPages()
{
    if (!m_config.pageSizes)
        return;
    // requestReadPage() takes m_mutex for each page, so the lock must not be held here: std::mutex
    // cannot be locked twice by one thread.
    for (const auto& entry : *m_config.pageSizes)
        requestReadPage(entry.first);
}

void QuorModbusClient::requestReadRealtime()
{
    if (m_config.realtimeLength == 0)
        return;
    // A read already on the link does not count as waiting, so the queue can hold one active
    // realtime read and one behind it.
    std::lock_guard<std::mutex> guard(m_mutex);
    // One realtime read waiting at most: a slow device must not make the queue grow without end.
    for (const auto& r : m_requests)
        if (r.kind == REALTIME_READ && !r.active)
            return;
    m_requests.push_back(OwnRead{REALTIME_READ});
}

// Bytes arrive one per call and two calls make one register write, high byte first. Page 2, offset
// 6, value 0x12 and then offset 7, value 0x34 write 0x1234 to register 2 × 256 + 3 = 0x0203.
// Nothing is sent until the second byte has come.
void QuorModbusClient::requestWritePage(int page, int offset, unsigned value)
{
    Logger::log(LOG_MESSAGE,
                wxString::Format("pageId = %d, pageOffset = %d, value = %d", page, offset, value));
    if (m_expectHighByte)
    {
        // A high byte must sit on an even offset. A refused one leaves m_expectHighByte set, so
        // the next call is again taken as a high byte.
        if (offset % 2 != 0 || offset < 0 || page < 0 || page > MaxPage)
        {
            Logger::log(LOG_ERROR, "WriteRegisterError!");
            return;
        }
        m_writePageId = page;
        m_writeOffset = offset;
        m_writeAddress = static_cast<uint16_t>(page * 256 + offset / 2);
        m_writeValue = static_cast<uint16_t>((value & 0xFF) * 256);
        m_expectHighByte = false;
        return;
    }
    // Reset before the checks: whatever becomes of this low byte, the next call starts a new pair.
    // A low byte that does not match discards the stored high byte too.
    m_expectHighByte = true;
    // The low byte belongs to the same register: the next offset of the same page.
    if (page != m_writePageId || offset != m_writeOffset + 1)
    {
        Logger::log(LOG_ERROR, "WriteRegisterError!");
        return;
    }
    m_writeValue = static_cast<uint16_t>(m_writeValue + (value & 0xFF));
    if (m_config.readOnly.count(m_writeAddress))
    {
        Logger::log(LOG_ERROR, wxString::Format("Register %04X is read-only: write refused", m_writeAddress));
        return;
    }
    auto write =
        std::make_shared<WriteSingleRegisterRequest>(m_config.deviceId, m_writeAddress, m_writeValue);
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // The id is recorded before the request is handed over, so that its report cannot arrive
        // unrecognised and go to the handler as an application's exchange.
        m_ownWrites.insert(write->requestId());
    }
    if (!m_modbusClient.request(write))
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // No report is expected for a write the link did not take, so its id would otherwise stay
        // in the set.
        m_ownWrites.erase(write->requestId());
        return;
    }
    Logger::log(LOG_MESSAGE,
                wxString::Format("m_writeAddress: %04X, m_writeValue: %04X", m_writeAddress, m_writeValue));
}

bool QuorModbusClient::startProcess()
{
    m_modbusClient.setTimeout(getTimeout());
    m_modbusClient.setLine(getLineRate(), m_bitsPerByte);
    return true;
}

// Puts one read on the link for the front queue entry. When the link refuses it, fail() removes
// that entry, so callers must not use a reference to it after this call.
void QuorModbusClient::issue(uint16_t start, uint16_t quantity)
{
    auto request = std::make_shared<ReadHoldingRegistersRequest>(m_config.deviceId, start, quantity);
    m_outstanding = request->requestId();
    if (!m_modbusClient.request(request))
    {
        m_outstanding = 0;
        fail();
    }
}

void QuorModbusClient::activateNextRequest()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_requests.empty())
    {
        // Continuous polling: a new realtime read is made only when the queue is empty, so waiting
        // page reads go first.
        if (m_realtimeEnabled && !m_delayedMode && m_config.realtimeLength > 0)
            m_requests.push_back(OwnRead{REALTIME_READ});
        else
            return;
    }
    OwnRead& front = m_requests.front();
    // One own read at a time: the front entry stays in the queue, marked active, until its answer
    // or failure removes it.
    if (front.active)
        return;
    front.active = true;
    // A page is read register by register, starting with its first; onOwnAnswer() asks for the
    // rest. The realtime block is fetched in a single read.
    if (front.kind == PAGE_READ)
        issue(static_cast<uint16_t>(front.page * 256), 1);
    else
        issue(m_config.realtimeAddress, m_config.realtimeLength);
}

void QuorModbusClient::write(unsigned char* buffer, int& length)
{
    // Must come before the link's write(), so that a read started now is already with the link
    // when it fills the buffer.
    activateNextRequest();
    m_modbusClient.write(buffer, length);
}

void QuorModbusClient::read(unsigned char* data, int length)
{
    m_modbusClient.read(data, length);
}

// Gives up the front read without a retry. Bytes collected so far go with it, since otherwise they
// would end up at the head of the next page's packet.
void QuorModbusClient::fail()
{
    if (!m_requests.empty())
        m_requests.pop_front();
    m_buffer.clear();
    m_outstanding = 0;
}

void QuorModbusClient::onModbusExchange(GeneralEvent& event, const ModbusRequest* request)
{
    {
        // The lock covers only the sorting and the handling of own exchanges. It is released
        // before the handler is told, so a handler that queues a read in reply does not block on
        // m_mutex.
        std::lock_guard<std::mutex> guard(m_mutex);
        if (request && event.GetId() == m_outstanding)
        {
            onOwnAnswer(event);
            return;
        }
        if (request && m_ownWrites.erase(event.GetId()) != 0)
        {
            onOwnWriteEnd(event);
            return;
        }
    }
    // The application's exchange: its sender listens to the device controller's events and owns the
    // response the report carries.
    if (m_eventHandler)
        reportEvent(m_eventHandler, event);
    else if (event.GetString() == "MODBUS_RESPONSE")
        delete static_cast<ModbusResponse*>(event.GetClientData());
}

void QuorModbusClient::onOwnWriteEnd(GeneralEvent& event)
{
    const wxString name = event.GetString();
    if (name == "MODBUS_RESPONSE")
    {
        // The report hands over the response object; the pointer frees it on every path. A write
        // that succeeded leaves no log line here.
        std::unique_ptr<ModbusResponse> response(static_cast<ModbusResponse*>(event.GetClientData()));
        if (auto* refused = dynamic_cast<ModbusException*>(response.get()))
            Logger::log(LOG_ERROR, "A page write to the Modbus device was refused: " +
                                       ModbusException::getExceptionCodeAsString(refused->m_exceptionCode));
        return;
    }
    Logger::log(LOG_ERROR, wxString("A page write to the Modbus device was not confirmed: ") +
                               (name == "MODBUS_TIMEOUT" ? "it did not answer within the link's time-out"
                                : name == "MODBUS_CHECKSUM_ERROR"
                                    ? "it answered with a wrong checksum"
                                    : "it answered with a frame that is no Modbus answer"));
}

// Example: five answers in second 100, then one in second 101: that last call returns 5 and the
// count restarts at 1. A second without answers is not reported as 0; the count returned belongs
// to the last second seen.
int QuorModbusClient::countRealtimeAnswer(long second)
{
    if (second == m_lastSecond)
    {
        ++m_answerCount;
        return -1;
    }
    const int previous = m_answerCount;
    m_lastSecond = second;
    m_answerCount = 1; // this answer is the new second's first
    return previous;
}

void QuorModbusClient::onOwnAnswer(GeneralEvent& event)
{
    // Cleared first, because issue() below may set the id of the page's next register.
    m_outstanding = 0;
    std::unique_ptr<ModbusResponse> response;
    if (event.GetString() == "MODBUS_RESPONSE")
        response.reset(static_cast<ModbusResponse*>(event.GetClientData()));
    // A time-out, a checksum error and an exception answer all give null here and end the read
    // through the same branch.
    auto* values = dynamic_cast<ReadHoldingRegistersResponse*>(response.get());
    if (!values || m_requests.empty())
    {
        Logger::log(LOG_ERROR,
                    event.GetString() + (response && response->isException() ? " (exception)" : ""));
        fail();
        return;
    }
    OwnRead& front = m_requests.front();
    if (front.kind == PAGE_READ)
    {
        if (values->m_values.empty())
        {
            Logger::log(LOG_ERROR, "Invalid values!");
            fail();
            return;
        }
        m_buffer.push_back(static_cast<unsigned char>(values->m_values[0] >> 8));
        m_buffer.push_back(static_cast<unsigned char>(values->m_values[0] & 0xFF));
        // With groupSize 4 on page 2, registers 512 to 515 are asked for in turn; the packet goes
        // out after the fourth answer, with 2 + 8 bytes.
        if (++front.memberIndex < front.groupSize)
        {
            issue(static_cast<uint16_t>(front.page * 256 + front.memberIndex), 1);
            return;
        }
        std::vector<unsigned char> payload = {static_cast<unsigned char>(front.page), 0};
        payload.insert(payload.end(), m_buffer.begin(), m_buffer.end());
        postPacket(VezaModbusRead, payload);
        m_requests.pop_front();
        m_buffer.clear();
        return;
    }
    // The same packet type as a page read, but headed by the start address instead of page and 0.
    // At the default address 0x2100 the first byte is 33, one above MaxPage.
    std::vector<unsigned char> payload = {static_cast<unsigned char>(values->m_startAddress >> 8),
                                          static_cast<unsigned char>(values->m_startAddress & 0xFF)};
    for (uint16_t v : values->m_values)
    {
        payload.push_back(static_cast<unsigned char>(v >> 8));
        payload.push_back(static_cast<unsigned char>(v & 0xFF));
    }
    postPacket(VezaModbusRead, payload);
    const int previous = countRealtimeAnswer(static_cast<long>(std::time(nullptr)));
    // The rate goes out once per new second, as four bytes with the highest first: 300 becomes 0,
    // 0, 1, 44.
    if (previous >= 0)
        postPacket(VezaUpdateFrequency,
                   {static_cast<unsigned char>(previous >> 24), static_cast<unsigned char>(previous >> 16),
                    static_cast<unsigned char>(previous >> 8), static_cast<unsigned char>(previous)});
    m_requests.pop_front();
    m_buffer.clear();
}

void QuorModbusClient::postPacket(int type, const std::vector<unsigned char>& payload)
{
    // The packet's length is one byte, so a payload of 256 bytes would be announced as 0; longer
    // ones are dropped.
    if (!m_eventHandler || payload.size() > 255)
        return;
    VEZAPacket packet(0, static_cast<unsigned char>(type), static_cast<unsigned char>(payload.size()),
                      payload.data(), 0);
    InputEvent event(0);
    event.SetPacket(packet);
    reportEvent(m_eventHandler, event);
}

CommunicationControllerClient* CreateQuorModbusClient(wxEvtHandler* deviceController,
                                                      const CommunicationConfig& settings)
{
    QuorModbusConfig config;
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    // The drive description file: a missing file gives no groups.
    std::vector<VFDParameterGroup> groups;
    VFDConfigParser parser(groups);
    parser.parse(DatabaseHelper::getModbusDeviceConfigFile(), true);
    QuorModbusHelper::crateSymbolsMenusAndDialogs(description, groups);
    for (const auto& group : groups)
    {
        Logger::log(LOG_MESSAGE,
                    wxString::Format("---group id = %d, group desc = ", group.id) + group.description);
        for (const auto& p : group.parameters)
            Logger::log(LOG_MESSAGE, "\t---param desc = " + p.description);
    }
    config.readOnly = QuorModbusHelper::readOnlyRegisters(groups);
    // Points into the description, which must therefore outlive the client. Without a description
    // page reads are refused, while realtime polling still works.
    config.pageSizes = description ? &description->m_maxUsedPageOffsets : nullptr;
    config.deviceId = static_cast<uint8_t>(settings.modbusDeviceId & 0xFF);
    config.realtimeAddress = static_cast<uint16_t>(settings.modbusRealtimeAddress & 0xFFFF);
    // Capped before the cast, since 300 would otherwise wrap to 44 and pass the constructor's
    // length check.
    config.realtimeLength = static_cast<uint8_t>(std::min(settings.modbusRealtimeLength, 255));
    Logger::log(LOG_MESSAGE,
                wxString::Format("QuorModbusConfig: deviceId %d, realtimeAddress 0x%04X, "
                                 "realtimeLength %d, pages %d",
                                 config.deviceId, config.realtimeAddress, config.realtimeLength,
                                 config.pageSizes ? static_cast<int>(config.pageSizes->size()) : 0));
    auto* client = new QuorModbusClient(deviceController, config);
    // A delay below 1 polls as fast as the link allows; otherwise the delay is the timer's period
    // in milliseconds.
    if (settings.rtDelay < 1)
        client->setRealtimeEnabled(true);
    else
        client->enableDelayedMode(static_cast<unsigned>(settings.rtDelay));
    return client;
}

bool RequestOverQuorModbusClient(CommunicationControllerClient* client, ModbusRequestPtr request)
{
    // A null client or one of another type gives null, and the request is then dropped with a
    // false result.
    auto* modbus = dynamic_cast<QuorModbusClient*>(client);
    return modbus && modbus->request(std::move(request));
}
