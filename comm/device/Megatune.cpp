#include "comm/device/Megatune.h"

#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/RequestAdmission.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZADescriptor.h"
#include "comm/packets/VEZAPacket.h"
#include "comm/packets/VEZAPacketHelper.h"
#include "common/GeneralEvent.h"
#include "common/Logger.h"

#include "common/Math.h"
#include "firmware/id/FirmwareInfo.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {
enum PacketType : unsigned char
{
    VEZA_ACK = 1,
    VEZA_READ_SENSORS = 7,
    VEZA_TIMEOUT = 144,
    VEZA_LOG_MARKER = 146,
    VEZA_RT_TIME = 147,
    VEZA_UPDATE_FREQUENCY = 148,
    VEZA_RT_CRC_ERROR = 150,
    VEZA_PULSE_TRAIN = 128
};

/// Longest realtime answer a packet carries beside its three head bytes.
constexpr int MaxRealtimeLength = std::min(DeviceLink::RxAnswerCapacity, VEZAPacket::VEZA_MAX_DATA_SIZE - 3);

long secondsNow()
{
    return static_cast<long>(std::time(nullptr));
}

void big32(unsigned value, unsigned char* out)
{
    out[0] = static_cast<unsigned char>(value >> 24);
    out[1] = static_cast<unsigned char>(value >> 16);
    out[2] = static_cast<unsigned char>(value >> 8);
    out[3] = static_cast<unsigned char>(value);
}

std::vector<unsigned char> bytesOf(const wxString& text)
{
    const wxCharBuffer chars = text.mb_str(wxConvISO8859_1);
    return std::vector<unsigned char>(chars.data(), chars.data() + chars.length());
}

/// Reads a page to learn what the ECU holds before kept writes go again; posts nothing.
class CheckPageCommand : public QuorCommand
{
public:
    explicit CheckPageCommand(int page) : page(page) {}
    int page;
};

/// A write kept from a dropped link. `uniform`: every kept write of the same byte carries this value,
/// so a byte that already holds it needs none of them.
class KeptWriteCommand : public QuorCommand
{
public:
    KeptWriteCommand(std::unique_ptr<QuorCommand> write, bool uniform)
        : write(std::move(write)), uniform(uniform)
    {
    }
    std::unique_ptr<QuorCommand> write;
    bool uniform;
};
} // namespace

wxString MegatuneConfig::checkTypeName(int type)
{
    switch (type)
    {
    case CHECK_LENGTH:
        return "LENGTH";
    case CHECK_CRC:
        return "CRC";
    case CHECK_TRIGGER:
        return "TRIGGER";
    default:
        return wxString();
    }
}

// --- Megatune -----------------------------------------------------------------------------------------

Megatune::Megatune(TimeoutListener* listener, wxEvtHandler* handler, const MegatuneConfig& config,
                   VEZADescriptor* descriptor)
    : m_frequencySecond(secondsNow()), m_crcErrorSecond(secondsNow()), m_timeoutListener(listener),
      m_config(config), m_descriptor(descriptor), m_startTime(CommunicationClock::nowMs()),
      m_eventHandler(handler)
{
    m_interWriteDelay = 0;
}

Megatune::~Megatune() = default;

void Megatune::request(std::unique_ptr<QuorCommand> command)
{
    if (!command)
    {
        Logger::log(LOG_ERROR, "ERROR - command is NULL!");
        return;
    }
    if (m_admission && !m_admission->admitsRequest(*command))
        return;
    if (const wxString why = whyNotCarried(*command); !why.empty())
    {
        tellNotCarried(*command, why);
        return;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    if (dynamic_cast<ReadAllPageCommand*>(command.get()))
    {
        auto pageRequest = std::make_unique<PageRequest>();
        const int count = m_descriptor ? m_descriptor->getPageCount(0) : 0;
        for (int i = 0; i < count; ++i)
        {
            const int page = m_descriptor->getPageNumber(i);
            if (page == -1)
                continue;
            m_commands.push_back(std::make_unique<ReadPageCommand>(page));
            pageRequest->pages.insert(page);
        }
        if (!pageRequest->pages.empty())
            m_pageRequests.push_back(std::move(pageRequest));
        return;
    }
    if (auto* read = dynamic_cast<ReadPageCommand*>(command.get()))
    {
        if (!m_descriptor || !m_descriptor->isPageExist(read->page))
        {
            Logger::logf(LOG_MESSAGE, "Page doesn't exist: %d", read->page);
            return;
        }
        auto pageRequest = std::make_unique<PageRequest>();
        pageRequest->pages.insert(read->page);
        m_pageRequests.push_back(std::move(pageRequest));
    }
    if (dynamic_cast<RawCommand*>(command.get()))
    {
        const auto isRaw = [](const std::unique_ptr<QuorCommand>& c) {
            return dynamic_cast<RawCommand*>(c.get()) != nullptr;
        };
        if (static_cast<size_t>(std::count_if(m_commands.begin(), m_commands.end(), isRaw)) >=
            MaxPendingRawCommands)
        {
            m_commands.erase(std::find_if(m_commands.begin(), m_commands.end(), isRaw));
            ++m_rawCommandsDropped;
        }
    }
    m_commands.push_back(std::move(command));
}

wxString Megatune::whyNotCarried(const QuorCommand& command) const
{
    unsigned char code = 0;
    const auto* write = dynamic_cast<const WritePageCommand*>(&command);
    if (write && !writeCode(write->page, code))
        return wxString::Format("the ECU description names no write command the menu-mode link can send "
                                "for page %u",
                                write->page);
    if (write && write->offset > 0xFF)
        // The command carries one offset byte; a higher offset would land on another byte of the page.
        return wxString::Format("byte %u of page %u is past the first 256 bytes of a page, which are all "
                                "the menu-mode link can write (its write command carries a one-byte offset)",
                                write->offset, write->page);
    if (dynamic_cast<const BurnCommand*>(&command) && m_config.device != ECUInfo::DEVICE_ZELTA &&
        (!m_descriptor || m_descriptor->m_burnCommand.empty()))
        return "the ECU description names no burn command, which the menu-mode link needs to burn";
    return wxString();
}

void Megatune::tellNotCarried(const QuorCommand& command, const wxString& why)
{
    const wxString name = command.givenBy.empty() ? wxString("A command") : command.givenBy;
    Logger::log(LOG_ERROR, name + " was not sent: " + why);
    {
        // An upload's writes past the reach are told once, not in a box for each byte.
        std::lock_guard<std::mutex> guard(m_toldLock);
        if (!m_toldNotCarried.insert(name + (dynamic_cast<const BurnCommand*>(&command) ? "|burn" : "|write"))
                 .second)
            return;
    }
    if (!m_eventHandler)
        return;
    GeneralEvent event(0);
    event.SetString(QuorDeviceController::CommandNotSent);
    wxVariantHash values;
    values["command"] = command.givenBy;
    values["reason"] = why;
    event.SetValues(values);
    // Told while the command is still being given, on the thread that gives it; a write kept from a
    // dropped link is told as the worker comes to it.
    if (wxThread::IsMain())
        m_eventHandler->ProcessEvent(event);
    else
        reportEvent(m_eventHandler, event);
}

void Megatune::holdRealtime(bool held)
{
    if (m_realtimeHeld.exchange(held) && !held)
        m_holdReleased = true;
}

bool Megatune::lineQuietAfterHold()
{
    const int64_t now = CommunicationClock::nowMs();
    if (m_holdReleased.exchange(false))
    {
        m_awaitingQuiet = true;
        m_quietWaitStart = m_lastUnaskedByte = now;
    }
    if (!m_awaitingQuiet)
        return true;
    if (now - m_lastUnaskedByte < StreamQuietMs && now - m_quietWaitStart < StreamQuietMaxMs)
        return false;
    m_awaitingQuiet = false;
    return true;
}

bool Megatune::startProcess()
{
    if (m_readyForNext)
    {
        m_state = MT_IDLE;
        m_readyForNext = false;
    }
    return true;
}

int Megatune::getInterWriteDelay()
{
    if (m_state == MT_WAIT_REALTIME || m_state == MT_WAIT_PAGE)
        return m_config.interWriteDelay;
    return m_interWriteDelay;
}

void Megatune::write(unsigned char* buffer, int& length)
{
    if (m_state != MT_IDLE)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_interWriteDelay = 0;
    m_sendAck = false;
    if (m_identityAfterPause)
    {
        // The command before had the line silent on purpose for as long as a cable takes to move to another
        // car's ECU: whoever answers now tells who it is before anything queued goes.
        m_identityAfterPause = false;
        Logger::log(LOG_MESSAGE,
                    "realtime: the ECU's identity is read after the pause of the command before");
        m_identityDue = true;
        m_identityStep = 0;
        m_identityTries = 0;
        m_identityGarbled = false;
        m_identityRestart = false;
    }
    if (m_identityDue && owedRealtimeAnswers() == 0)
    {
        sendIdentityStep(buffer, length);
        return;
    }
    if (!m_commands.empty() || m_identityDue)
    {
        // A late answer still on its way would be read into the command's answer.
        if (owedRealtimeAnswers() > 0)
        {
            // Answers given up after a time-out cannot be told late from lost, and a late one that came
            // after the command was sent would be read into its answer, or dropped in part and put every
            // record after it out of step. The request is asked again instead: the ECU answers in order,
            // so the command goes once an answer came after every one given up.
            if (m_askAgain && m_pendingRtRequests == 0)
            {
                m_askAgain = false;
                sendRealtimeRequest();
                put(buffer, length, m_command.data(), m_command.size());
                return;
            }
            m_state = MT_WAIT_REALTIME;
            return;
        }
        std::unique_ptr<QuorCommand> command = std::move(m_commands.front());
        m_commands.pop_front();
        m_askAgain = false;
        if (execute(command.get()))
            put(buffer, length, m_command.data(), m_command.size());
        return;
    }
    const bool mayPoll = (m_realtimeEnabled && !m_realtimeHeld) || m_confirmPoll;
    const bool delayed = m_config.rtDelay > 0 && m_rtDelayTimer.isStarted() && !m_rtDelayTimer.isTimedout();
    if (!mayPoll || delayed)
    {
        // No request leaves now, but an answer may still be owed (a request sent beside the previous
        // answer, before a hold): it is read to its end as a record. Left to the reader of unasked
        // frames, its bytes would be lost and the count of owed answers would put every later record
        // out of step with the line.
        if (owedRealtimeAnswers() > 0)
            m_state = MT_WAIT_REALTIME;
        return;
    }
    // Pulse-train frames still coming when a hold ends would be read into the first answer and put
    // every later record out of step; they are read as frames until the line is quiet.
    if (!lineQuietAfterHold())
        return;
    // Two answers on their way are the pipeline's fill; answers of requests asked again after a time-out
    // are awaited before another request, or the line would carry a backlog of them from then on.
    if (owedRealtimeAnswers() >= 2 && !m_askAgain)
    {
        m_state = MT_WAIT_REALTIME;
        return;
    }
    if (m_config.realtimeLength < 1 || m_config.realtimeLength > MaxRealtimeLength)
    {
        Logger::logf(LOG_ERROR, "realtime length %d outside 1..%d: no realtime request",
                     m_config.realtimeLength, MaxRealtimeLength);
        m_realtimeEnabled = false;
        confirmWritesLocked();
        return;
    }
    m_askAgain = false;
    sendRealtimeRequest();
    put(buffer, length, m_command.data(), m_command.size());
}

void Megatune::sendRealtimeRequest()
{
    m_expectedRxSize = m_config.realtimeLength;
    m_command = bytesOf(m_config.realtimeCommand);
    if (owedRealtimeAnswers() == 0 && m_rtTimeoutCount == 0)
        startWaiting(static_cast<int>(m_command.size()));
    ++m_pendingRtRequests;
    // The request, the rest of an answer still arriving and every answer owed go over the line first. A
    // request asked again after a time-out waits longer, so a silent line gets a few requests a second.
    const int wait =
        m_rtTimeoutCount > 0 ? std::max(m_config.rtTimeout, ReaskIntervalMs) : m_config.rtTimeout;
    awaitAnswer(wait, static_cast<int>(m_command.size()) + owedRealtimeBytes());
    if (m_config.rtDelay > 0)
        m_rtDelayTimer.start(m_config.rtDelay);
    m_state = MT_WAIT_REALTIME;
}

bool Megatune::execute(QuorCommand* command)
{
    if (auto* check = dynamic_cast<CheckPageCommand*>(command))
        return executeCheckPage(check->page);
    if (auto* kept = dynamic_cast<KeptWriteCommand*>(command))
    {
        auto* write = static_cast<WritePageCommand*>(kept->write.get());
        const auto held = m_heldPages.find(static_cast<int>(write->page));
        if (kept->uniform && held != m_heldPages.end() && write->offset < held->second.size() &&
            held->second[write->offset] == write->value)
        {
            // The ECU took this write before the link dropped: the read-back is its answer.
            Logger::logf(LOG_MESSAGE, "kept write not sent again: page %u offset %u already holds %d",
                         write->page, write->offset, static_cast<int>(write->value));
            post(VEZA_ACK, nullptr, 0);
            m_state = MT_IDLE;
            return false;
        }
        if (const wxString why = whyNotCarried(*write); !why.empty())
        {
            tellNotCarried(*write, why);
            m_state = MT_IDLE;
            return false;
        }
        return executeWritePage(write->page, write->offset, write->value);
    }
    if (auto* read = dynamic_cast<ReadPageCommand*>(command))
        return executeReadPage(read->page);
    const bool writes = dynamic_cast<WritePageCommand*>(command) || dynamic_cast<BurnCommand*>(command);
    if (const wxString why = writes ? whyNotCarried(*command) : wxString(); !why.empty())
    {
        // Kept from a dropped link (request() tells the others as they are given).
        tellNotCarried(*command, why);
        m_state = MT_IDLE;
        return false;
    }
    if (auto* write = dynamic_cast<WritePageCommand*>(command))
        return executeWritePage(write->page, write->offset, write->value, write->dropOnLinkLoss);
    if (dynamic_cast<BurnCommand*>(command))
        return executeBurn(command->dropOnLinkLoss);
    if (auto* text = dynamic_cast<StringCommand*>(command))
    {
        if (text->dropOnLinkLoss)
        {
            // An operation's store is on the line until the device answers anything after it: a link that
            // goes first leaves it unanswered.
            m_confirmPoll = true;
            m_unconfirmed.push_back(std::make_unique<StringCommand>(*text));
        }
        const wxCharBuffer chars = text->text.mb_str(wxConvLibc);
        m_command.assign(chars.data(), chars.data() + (chars.data() ? std::strlen(chars.data()) : 0));
        m_state = MT_CLEAR;
        m_clearCount = 50;
        m_interWriteDelay = static_cast<int>(text->sleepAfterWrite);
        // A table store: the ECU is silent while it stores, and no answer after it tells a gap.
        if (m_interWriteDelay >= IdentityGapMs && !m_expectedUnit.empty())
            m_identityAfterPause = true;
        m_sendAck = text->sendAck;
        Logger::logf(LOG_MESSAGE, "stringCmd: " + text->text + ", sleepAfterWrite: %d, sendAck: %d",
                     static_cast<int>(text->sleepAfterWrite), text->sendAck ? 1 : 0);
        return true;
    }
    if (auto* raw = dynamic_cast<RawCommand*>(command))
    {
        m_command.assign(raw->bytes.data, raw->bytes.data + raw->bytes.size);
        m_state = MT_CLEAR;
        m_clearCount = 50;
        m_clearUntilQuiet = true;
        m_clearStart = m_clearLastByte = std::chrono::steady_clock::now();
        return true;
    }
    m_state = MT_IDLE;
    return false;
}

bool Megatune::executeReadPage(int page)
{
    m_page = page;
    const wxString text = m_descriptor ? m_descriptor->getPageReadCommand(page) : wxString();
    std::unique_ptr<TxData> command(VezaDescHelper::getPageReadCommand(text, m_config.device));
    if (!command)
    {
        Logger::log(LOG_MESSAGE, "INVALID COMMAND - " + text);
        closePage(page);
        return false;
    }
    const auto size = m_config.pageSizes.find(page);
    m_expectedRxSize = size == m_config.pageSizes.end() ? 0 : size->second;
    if (m_expectedRxSize < 1 || m_expectedRxSize > DeviceLink::RxAnswerCapacity)
    {
        // An unknown or oversized answer cannot be received into the buffer: the page is reported as
        // not read instead of waiting for bytes that would overrun it.
        Logger::logf(LOG_ERROR, "page %d not read: answer size %d outside 1..%d", page, m_expectedRxSize,
                     DeviceLink::RxAnswerCapacity);
        closePage(page);
        return false;
    }
    m_command.assign(command->data, command->data + command->size);
    activatePageRequest();
    m_rxDataLength = 0;
    awaitAnswer(m_config.rtTimeout + 200, static_cast<int>(m_command.size()) + m_expectedRxSize);
    startWaiting(static_cast<int>(m_command.size()));
    Logger::logf(LOG_MESSAGE, "timeout: %d", m_config.rtTimeout + 200);
    m_pageTimeoutCount = 0;
    m_state = MT_WAIT_PAGE;
    Logger::logf(LOG_MESSAGE, "m_page: %d, m_expectedRxSize: %d, readCommand: " + text, m_page,
                 m_expectedRxSize);
    return true;
}

bool Megatune::executeCheckPage(int page)
{
    const wxString text = m_descriptor ? m_descriptor->getPageReadCommand(page) : wxString();
    std::unique_ptr<TxData> command(VezaDescHelper::getPageReadCommand(text, m_config.device));
    const auto size = m_config.pageSizes.find(page);
    const int expected = size == m_config.pageSizes.end() ? 0 : size->second;
    if (!command || expected < 1 || expected > DeviceLink::RxAnswerCapacity)
    {
        // Without the page's image every kept write of the page is sent again.
        Logger::logf(LOG_MESSAGE, "page %d not checked before its kept writes", page);
        return false;
    }
    m_page = page;
    m_expectedRxSize = expected;
    m_command.assign(command->data, command->data + command->size);
    m_rxDataLength = 0;
    awaitAnswer(m_config.rtTimeout + 200, static_cast<int>(m_command.size()) + m_expectedRxSize);
    startWaiting(static_cast<int>(m_command.size()));
    m_pageTimeoutCount = 0;
    m_checkingPage = true;
    m_state = MT_WAIT_PAGE;
    return true;
}

bool Megatune::writeCode(unsigned page, unsigned char& code) const
{
    const wxString text =
        m_descriptor ? m_descriptor->getPageWriteCommand(static_cast<int>(page)) : wxString();
    if (text.empty())
        return false;
    if (text.StartsWith("0x") || text.StartsWith("0X"))
    {
        unsigned long number = 0;
        if (!text.ToULong(&number, 16) && !text.Mid(2).ToULong(&number, 16))
            return false;
        code = static_cast<unsigned char>(number & 0xFF);
    }
    else
        code = static_cast<unsigned char>(text[0].GetValue() & 0xFF);
    return true;
}

bool Megatune::executeWritePage(unsigned page, unsigned offset, unsigned char value, bool dropOnLinkLoss)
{
    // Every caller asked whyNotCarried first.
    unsigned char code = 0;
    if (!writeCode(page, code) || offset > 0xFF)
        return false;
    m_command = {code, static_cast<unsigned char>(offset), value};
    if (m_config.device == ECUInfo::DEVICE_ZELTA)
        m_command.push_back('.');
    m_state = MT_IDLE;
    ++m_unconfirmedAcks;
    m_confirmPoll = true;
    m_unconfirmed.push_back(std::make_unique<WritePageCommand>(page, offset, value));
    m_unconfirmed.back()->dropOnLinkLoss = dropOnLinkLoss;
    return true;
}

bool Megatune::executeBurn(bool dropOnLinkLoss)
{
    const wxString text = m_descriptor ? m_descriptor->m_burnCommand : wxString();
    const wxCharBuffer chars = text.mb_str(wxConvLibc);
    m_command.assign(chars.data(), chars.data() + (chars.data() ? std::strlen(chars.data()) : 0));
    if (m_config.device == ECUInfo::DEVICE_ZELTA)
        m_command.push_back('.');
    // Every caller asked whyNotCarried first.
    if (m_command.empty())
        return false;
    m_state = MT_IDLE;
    ++m_unconfirmedAcks;
    m_confirmPoll = true;
    m_unconfirmed.push_back(std::make_unique<BurnCommand>());
    m_unconfirmed.back()->dropOnLinkLoss = dropOnLinkLoss;
    return true;
}

bool Megatune::countOperationWrite(const QuorCommand& command, OperationWrites& counts)
{
    constexpr unsigned EepromPage = 30;
    if (const auto* write = dynamic_cast<const WritePageCommand*>(&command))
        ++(write->page == EepromPage ? counts.eeprom : counts.ram);
    else if (dynamic_cast<const BurnCommand*>(&command) || dynamic_cast<const StringCommand*>(&command))
        ++counts.stores;
    else
        return false;
    return true;
}

OperationWrites Megatune::queuedOperationWrites()
{
    std::lock_guard<std::mutex> guard(m_lock);
    OperationWrites counts;
    for (const auto& command : m_commands)
        if (command->dropOnLinkLoss)
            countOperationWrite(*command, counts);
    return counts;
}

OperationWrites Megatune::withdrawOperationWrites()
{
    std::lock_guard<std::mutex> guard(m_lock);
    OperationWrites counts;
    for (auto it = m_commands.begin(); it != m_commands.end();)
    {
        if ((*it)->dropOnLinkLoss && countOperationWrite(**it, counts))
            it = m_commands.erase(it);
        else
            ++it;
    }
    if (counts.total() > 0)
        Logger::logf(LOG_MESSAGE,
                     "%d write(s) and %d burn(s) of an operation that ended are taken back unsent",
                     static_cast<int>(counts.ram + counts.eeprom), static_cast<int>(counts.stores));
    return counts;
}

std::vector<std::unique_ptr<QuorCommand>> Megatune::takeUnfinishedWrites(OperationLoss* loss)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<std::unique_ptr<QuorCommand>> writes;
    OperationLoss dropped;
    for (auto& write : m_unconfirmed)
    {
        if (write->dropOnLinkLoss)
        {
            ++dropped.requests;
            countOperationWrite(*write, dropped.unanswered);
        }
        else
            writes.push_back(std::move(write));
    }
    m_unconfirmed.clear();
    m_unconfirmedAcks = 0;
    for (auto it = m_commands.begin(); it != m_commands.end();)
    {
        if ((*it)->dropOnLinkLoss)
        {
            ++dropped.requests;
            countOperationWrite(**it, dropped.unsent);
            it = m_commands.erase(it);
            continue;
        }
        if (auto* kept = dynamic_cast<KeptWriteCommand*>(it->get()))
        {
            writes.push_back(std::move(kept->write));
            it = m_commands.erase(it);
        }
        else if (dynamic_cast<CheckPageCommand*>(it->get()))
            it = m_commands.erase(it);
        else if (dynamic_cast<WritePageCommand*>(it->get()) || dynamic_cast<BurnCommand*>(it->get()) ||
                 (*it)->keepAcrossReconnect)
        {
            writes.push_back(std::move(*it));
            it = m_commands.erase(it);
        }
        else
            ++it;
    }
    if (dropped.requests > 0)
        Logger::logf(LOG_MESSAGE,
                     "%d writes of an operation the link ended are not kept for the ECU's return",
                     static_cast<int>(dropped.requests));
    if (loss)
    {
        loss->unsent += dropped.unsent;
        loss->unanswered += dropped.unanswered;
        loss->requests += dropped.requests;
    }
    return writes;
}

std::vector<wxString> Megatune::dropCommandsEndingWithTheLink()
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<wxString> names;
    for (auto it = m_commands.begin(); it != m_commands.end();)
    {
        const QuorCommand& command = **it;
        const bool text =
            dynamic_cast<const StringCommand*>(&command) || dynamic_cast<const RawCommand*>(&command);
        if (text && !command.keepAcrossReconnect && !command.dropOnLinkLoss)
        {
            names.push_back(command.givenBy);
            it = m_commands.erase(it);
        }
        else
            ++it;
    }
    return names;
}

BurnLoss Megatune::dropWindowBurns()
{
    const auto windowBurn = [](const std::unique_ptr<QuorCommand>& command) {
        return command && !command->dropOnLinkLoss && dynamic_cast<const BurnCommand*>(command.get());
    };
    std::lock_guard<std::mutex> guard(m_lock);
    BurnLoss loss;
    const size_t sent = m_unconfirmed.size();
    m_unconfirmed.erase(std::remove_if(m_unconfirmed.begin(), m_unconfirmed.end(), windowBurn),
                        m_unconfirmed.end());
    loss.unanswered = sent - m_unconfirmed.size();
    // Each went out owing an acknowledge that no answer will bring now.
    m_unconfirmedAcks -= std::min(m_unconfirmedAcks, static_cast<int>(loss.unanswered));
    const size_t queued = m_commands.size();
    m_commands.erase(std::remove_if(m_commands.begin(), m_commands.end(), windowBurn), m_commands.end());
    loss.unsent = queued - m_commands.size();
    return loss;
}

void Megatune::resendWrites(std::vector<std::unique_ptr<QuorCommand>> writes)
{
    // Per byte: the one value all kept writes give it, or -1 when they differ.
    std::map<std::pair<unsigned, unsigned>, int> values;
    std::vector<int> pages;
    for (const auto& command : writes)
    {
        const auto* write = dynamic_cast<const WritePageCommand*>(command.get());
        if (!write)
            continue;
        const auto key = std::make_pair(write->page, write->offset);
        const auto found = values.find(key);
        if (found == values.end())
            values[key] = write->value;
        else if (found->second != write->value)
            found->second = -1;
        if (std::find(pages.begin(), pages.end(), static_cast<int>(write->page)) == pages.end())
            pages.push_back(static_cast<int>(write->page));
    }
    std::lock_guard<std::mutex> guard(m_lock);
    for (int page : pages)
        m_commands.push_back(std::make_unique<CheckPageCommand>(page));
    for (auto& command : writes)
    {
        if (!command)
            continue;
        if (const auto* write = dynamic_cast<const WritePageCommand*>(command.get()))
        {
            const bool uniform = values[std::make_pair(write->page, write->offset)] >= 0;
            m_commands.push_back(std::make_unique<KeptWriteCommand>(std::move(command), uniform));
        }
        else
            m_commands.push_back(std::move(command));
    }
}

void Megatune::confirmWrites()
{
    std::lock_guard<std::mutex> guard(m_lock);
    confirmWritesLocked();
}

void Megatune::confirmWritesLocked()
{
    // The device answered after the writes and burns were sent, so they went through in order.
    for (; m_unconfirmedAcks > 0; --m_unconfirmedAcks)
        post(VEZA_ACK, nullptr, 0);
    m_confirmPoll = false;
    m_unconfirmed.clear();
}

void Megatune::read(unsigned char* data, int length)
{
    // A page read at a slow rate is no gap: the silence counts only beyond what the line needed to bring it.
    if (length > 0 && !m_identityDue && !m_expectedUnit.empty() && !m_realtimeHeld && afterAGap() &&
        ((m_state == MT_WAIT_REALTIME && m_realtimeEnabled) || m_state == MT_WAIT_PAGE))
    {
        // The ECU speaks again after a gap: whoever answers now tells who it is before anything queued goes.
        Logger::logf(LOG_MESSAGE,
                     "realtime: the ECU answers again after %lld ms of silence: its identity is "
                     "read before anything else goes",
                     static_cast<long long>(silentForMs()));
        m_identityDue = true;
        m_identityStep = 0;
        m_identityTries = 0;
        m_identityGarbled = false;
        m_identityRestart = false;
    }
    if (length > 0)
    {
        m_expirySeen = false;
        m_timer.byteReceived();
        m_heardMs = CommunicationClock::nowMs();
        m_bytesBeforeNext = 1;
    }
    switch (m_state)
    {
    case MT_WAIT_REALTIME:
        // Once every owed answer is in, the rest of the read (up to the next pass) belongs to no
        // answer: counted into the next one it would put every later record out of step.
        if (length > 0 && owedRealtimeAnswers() == 0 && m_identityDue && m_identityStep == 0)
        {
            // Before the identity read nothing new is asked: this is the late answer of a request given up,
            // or, once the read starts over, the rest of what the menu said to the read given up.
            if (m_identityRestart)
                break;
            ++m_staleAnswers;
            readRealtime(data[0]);
        }
        else if (length > 0 && owedRealtimeAnswers() == 0)
            readUnasked(data[0]);
        else if (length > 0)
            readRealtime(data[0]);
        else
            readRealtimeEmpty();
        break;
    case MT_WAIT_PAGE:
        if (length > 0)
            readPage(data[0]);
        else
            readPageEmpty();
        break;
    case MT_CLEAR:
        if (m_clearUntilQuiet)
        {
            // Whatever the device says to bytes sent as they are (a terminal's typing may hold a realtime
            // request) is read away until the line has been quiet, so no stray answer spoils the next
            // realtime record; a device that never stops talking is left after RawClearMaxMs.
            const auto now = std::chrono::steady_clock::now();
            if (length > 0)
                m_clearLastByte = now;
            if (now - m_clearLastByte >= std::chrono::milliseconds(RawClearSilenceMs) ||
                now - m_clearStart >= std::chrono::milliseconds(RawClearMaxMs))
            {
                m_clearUntilQuiet = false;
                m_state = MT_IDLE;
            }
            else
                sleepMs(m_sleepTime);
        }
        else if (m_clearCount > 0)
        {
            sleepMs(m_sleepTime);
            --m_clearCount;
        }
        else
            m_state = MT_IDLE;
        if (m_sendAck)
        {
            post(VEZA_ACK, nullptr, 0);
            m_sendAck = false;
        }
        break;
    case MT_CRC_RECOVERY:
        readRecovery(data, length);
        break;
    case MT_WAIT_IDENTITY:
        readIdentity(data, length);
        break;
    case MT_IDLE:
        if (length > 0)
            readUnasked(data[0]);
        else
            sleepMs(m_sleepTime);
        break;
    default:
        break;
    }
}

namespace {
/// The identity read through the menu: its commands and the length of each answer.
struct IdentityStep
{
    const char* command;
    size_t answer;
};
constexpr IdentityStep IdentitySteps[] = {{"Man", 8}, {"mci", 12}, {"bye", 5}};
constexpr int SerialStep = 1;
constexpr int IdentityStepCount = static_cast<int>(sizeof(IdentitySteps) / sizeof(IdentitySteps[0]));
} // namespace

void Megatune::sendIdentityStep(unsigned char* buffer, int& length)
{
    if (m_identityStep == 0 && silentForMs() < IdentityQuietMs)
    {
        // A late realtime answer may still be on its way: it is read as the record it is (see read), and the
        // menu is asked once the line has been quiet, so that neither is read into the other.
        m_state = MT_WAIT_REALTIME;
        return;
    }
    const IdentityStep& step = IdentitySteps[m_identityStep];
    m_identityAnswer.clear();
    m_identityRestart = false;
    m_command.assign(step.command, step.command + std::strlen(step.command));
    put(buffer, length, m_command.data(), m_command.size());
    const int bytes = static_cast<int>(m_command.size() + step.answer);
    if (m_identityAskAgain)
    {
        // Asked again after a time-out: the silence since the first ask still counts towards the bound.
        m_identityAskAgain = false;
        awaitAnswer(std::max<int>(ReaskIntervalMs, static_cast<int>(LinkLostSilenceMs - silentForMs())),
                    bytes);
    }
    else
    {
        startWaiting(static_cast<int>(m_command.size()));
        awaitAnswer(IdentityAnswerMs, bytes);
    }
    m_state = MT_WAIT_IDENTITY;
}

bool Megatune::afterAGap() const
{
    return silentForMs() - wireTimeMs(m_bytesBeforeNext) >= IdentityGapMs;
}

bool Megatune::identityReadAgain(const char* why)
{
    m_identityStep = 0;
    m_identityGarbled = false;
    m_identityAskAgain = false;
    if (++m_identityTries >= IdentityTries)
    {
        Logger::logf(LOG_MESSAGE,
                     "realtime: the ECU's identity could not be read after a gap (%s): link lost", why);
        m_state = MT_FINISHED;
        return false;
    }
    Logger::logf(LOG_MESSAGE, "realtime: the identity read after a gap starts over: %s", why);
    m_identityRestart = true;
    m_state = MT_IDLE;
    return true;
}

void Megatune::readIdentity(const unsigned char* data, int length)
{
    if (length < 1)
    {
        if (!silentPastTimer())
        {
            sleepMs(m_sleepTime);
            return;
        }
        // The menu's entry answers differently on some firmware: what it said is enough.
        if (m_identityStep == 0 && !m_identityAnswer.empty())
        {
            identityStepDone();
            return;
        }
        if (silentForMs() >= LinkLostSilenceMs)
        {
            Logger::logf(LOG_MESSAGE,
                         "realtime: no answer to \"%s\" of the identity read for %lld ms: link lost",
                         IdentitySteps[m_identityStep].command, static_cast<long long>(silentForMs()));
            m_state = MT_FINISHED;
            return;
        }
        // Up to the serial number's first byte, whoever answers next still tells who it is: the command is
        // asked again, as a realtime request is. Past it, the silence may have brought another ECU.
        if (m_identityStep > SerialStep || !m_identityAnswer.empty())
        {
            identityReadAgain("its answer stopped part-way");
            return;
        }
        Logger::logf(LOG_MESSAGE, "realtime: no answer to \"%s\" of the identity read yet: asked again",
                     IdentitySteps[m_identityStep].command);
        m_identityAskAgain = true;
        m_state = MT_IDLE;
        return;
    }
    // A gap once the serial number began to come may put another ECU behind the rest of the read.
    if ((m_identityStep > SerialStep || (m_identityStep == SerialStep && !m_identityAnswer.empty())) &&
        afterAGap())
    {
        identityReadAgain("the line fell silent part-way through it");
        return;
    }
    // The serial number record never starts with a line end (a late one of the menu's entry).
    if (m_identityStep == SerialStep && m_identityAnswer.empty() && (data[0] == '\r' || data[0] == '\n'))
        return;
    m_identityAnswer.push_back(static_cast<char>(data[0]));
    if (m_identityAnswer.size() >= IdentitySteps[m_identityStep].answer)
        identityStepDone();
}

void Megatune::identityStepDone()
{
    if (m_identityStep == SerialStep)
    {
        FirmwareInfo told;
        told.setSerialNumber(wxString::FromAscii(m_identityAnswer.c_str()));
        m_identitySerial = told.getSerialNumber();
    }
    // What each step answered, as a k7's menu answers it: anything else is an answer read out of step.
    const std::string& said = m_identityAnswer;
    if ((m_identityStep == 0 && said.rfind("Man", 0) != 0) ||
        (m_identityStep == 2 && said.rfind("bye", 0) != 0))
        m_identityGarbled = true;
    // A serial number record is printable text; a record's bytes read into it are not (or not likely).
    if (m_identityStep == SerialStep &&
        std::any_of(said.begin(), said.end(), [](char c) { return c < 0x20 || c > 0x7E; }))
        m_identityGarbled = true;
    if (++m_identityStep < IdentityStepCount)
    {
        m_state = MT_IDLE;
        return;
    }
    m_identityStep = 0;
    if (m_identityGarbled || m_identitySerial.empty() || m_identitySerial == "UNKNOWN")
    {
        // Not an answer to tell one ECU from another: asked again on a quiet line, a few times, before the
        // link is taken as lost (and the ECU found and read anew).
        identityReadAgain("an answer out of step");
        return;
    }
    m_identityDue = false;
    m_identityTries = 0;
    if (m_identitySerial == m_expectedUnit)
    {
        Logger::log(LOG_MESSAGE,
                    "realtime: the same ECU answers (" + m_identitySerial + "): the link goes on");
        m_state = MT_IDLE;
        if (m_pageAwaitsIdentity)
        {
            // The page answered after the gap is this ECU's.
            m_pageAwaitsIdentity = false;
            std::copy(m_pageBeforeIdentity.begin(), m_pageBeforeIdentity.end(), m_rxBuffer + 3);
            m_rxDataLength = static_cast<int>(m_pageBeforeIdentity.size());
            pageAnswered();
        }
        return;
    }
    m_pageAwaitsIdentity = false;
    // Ended as a lost link: the controller keeps what was queued for the first ECU and finds this one anew.
    Logger::log(LOG_ERROR, "realtime: another ECU answers (serial number " + m_identitySerial + ", where " +
                               m_expectedUnit + " was): the link is taken as lost");
    m_anotherEcu = true;
    m_state = MT_FINISHED;
}

void Megatune::readUnasked(unsigned char byte)
{
    m_lastUnaskedByte = CommunicationClock::nowMs();
    // Only the ECU's pulse-train frames come unasked; any other byte here is a stray and is dropped.
    if (m_streamParser.feed(byte) != VEZAParser::FRAME_OK)
        return;
    const VEZAPacket packet = m_streamParser.toPacket();
    if (packet.getType() == VEZA_PULSE_TRAIN)
        postPacket(packet);
}

void Megatune::restartTimer(int ms)
{
    m_timer.start(ms);
    m_expirySeen = false;
}

void Megatune::awaitAnswer(int ms, int bytes)
{
    m_timer.startAnswer(ms, wireTimeMs(bytes));
    m_expirySeen = false;
}

int Megatune::owedRealtimeBytes() const
{
    return std::max(0, m_config.realtimeLength * owedRealtimeAnswers() - m_rxDataLength);
}

void Megatune::startWaiting(int sentBytes)
{
    m_heardMs = CommunicationClock::nowMs();
    m_bytesBeforeNext = sentBytes + 1;
}

int64_t Megatune::silentForMs() const
{
    return CommunicationClock::nowMs() - m_heardMs;
}

bool Megatune::silentPastTimer()
{
    // Called on a pass whose read found nothing. The worker sleeps after such a pass, and the bytes of
    // an answer may arrive meanwhile: an expiry seen now counts only when the next pass, whose read
    // comes after it, finds nothing either. An answer already waiting at the port is never a time-out.
    const bool confirmed = m_expirySeen;
    m_expirySeen = m_timer.isTimedout();
    return confirmed && m_expirySeen;
}

void Megatune::readRecovery(const unsigned char* data, int length)
{
    // Counts off the outstanding answers after a damaged one (or waits for the line to fall silent) so
    // that the next request starts on a clean stream: a byte of an old answer is never read as the
    // start of a new one.
    if (length > 0)
    {
        // Silence means no byte for a whole time-out: an answer still trickling in is counted off,
        // never cut short by a timer started at the damaged answer.
        restartTimer(m_config.rtTimeout);
        const bool inStep = recordEndsHere(data[0]);
        if (++m_rxDataLength >= m_config.realtimeLength)
        {
            if (m_pendingRtRequests > 0)
                --m_pendingRtRequests;
            else if (m_staleAnswers > 0)
                --m_staleAnswers;
            if (m_pendingRtRequests == 0)
            {
                m_resyncWindow.clear();
                recoveryReset();
                m_state = MT_IDLE;
                return;
            }
            m_rxDataLength = 0;
        }
        if (!inStep)
            return;
        // Noise before an answer shifts it, and each answer after it, by the noise's length: counted off
        // by length, every later record would be read across two answers and fail its CRC (as many errors
        // a second end the link). An answer ended at this byte, so the next one starts with the next byte.
        // The answer that ended is the one the damaged record counted for (noise shorter than a record),
        // so the answers still owed stand; its bytes are not shown, as a CRC that matches at a place
        // the link did not expect an answer's end may be chance.
        Logger::logf(LOG_MESSAGE, "realtime: in step again %d byte(s) after the damaged record",
                     m_rxDataLength);
        m_resyncWindow.clear();
        m_crc = 0xFFFF;
        m_rxCrc = 0;
        m_rxDataLength = 0;
        m_rtTimeoutCount = 0;
        awaitAnswer(m_config.rtTimeout, owedRealtimeBytes());
        m_readyForNext = true;
        m_state = MT_WAIT_REALTIME;
        return;
    }
    const bool silent = silentPastTimer();
    sleepMs(m_sleepTime);
    if (!silent)
        return;
    m_pendingRtRequests = 0;
    m_staleAnswers = 0;
    m_resyncWindow.clear();
    recoveryReset();
    m_state = MT_IDLE;
}

bool Megatune::recordEndsHere(unsigned char byte)
{
    const size_t length = static_cast<size_t>(m_config.realtimeLength);
    if (m_config.realtimeCheckType != MegatuneConfig::CHECK_CRC || length < 3)
        return false;
    if (m_resyncWindow.size() >= length)
        m_resyncWindow.erase(m_resyncWindow.begin(), m_resyncWindow.end() - static_cast<long>(length - 1));
    m_resyncWindow.push_back(byte);
    if (m_resyncWindow.size() < length)
        return false;
    const unsigned short crc = Math::crc16_veza(0xFFFF, m_resyncWindow.data(), length - 2);
    return crc == m_resyncWindow[length - 2] + 256 * m_resyncWindow[length - 1];
}

void Megatune::recoveryReset()
{
    m_crc = 0xFFFF;
    m_rxCrc = 0;
    m_rxDataLength = 0;
    m_rtTimeoutCount = 0;
    restartTimer(m_config.rtTimeout);
}

void Megatune::readRealtime(unsigned char byte)
{
    if (m_rxDataLength >= m_config.realtimeLength || m_rxDataLength >= DeviceLink::RxAnswerCapacity)
        return;
    m_rxBuffer[3 + m_rxDataLength] = byte;
    ++m_rxDataLength;
    if (m_config.realtimeCheckType == MegatuneConfig::CHECK_CRC &&
        m_rxDataLength < m_config.realtimeLength - 1)
        m_crc = Math::crc16_veza(m_crc, byte);
    if (m_config.rtDelay == 0 && m_rxDataLength == PipelineThreshold && m_pendingRtRequests <= 1 &&
        m_realtimeEnabled)
        m_readyForNext = true;
    if (m_rxDataLength < m_config.realtimeLength)
        return;
    countFrequency();
    // A late answer asked again counts for the newest request; the last answer then stands for it.
    if (m_pendingRtRequests > 0)
        --m_pendingRtRequests;
    else if (m_staleAnswers > 0)
        --m_staleAnswers;
    if (m_config.realtimeCheckType == MegatuneConfig::CHECK_CRC)
    {
        const int n = m_rxDataLength;
        m_rxCrc = static_cast<unsigned short>(m_rxBuffer[3 + n - 2] + 256 * m_rxBuffer[3 + n - 1]);
        if (m_rxCrc != m_crc)
        {
            realtimeCrcError();
            return;
        }
    }
    unsigned char stamp[4];
    big32(static_cast<unsigned>(CommunicationClock::nowMs() - m_startTime), stamp);
    post(VEZA_RT_TIME, stamp, 4);
    m_rxBuffer[0] = 0;
    m_rxBuffer[1] = 0;
    m_rxBuffer[2] = static_cast<unsigned char>(m_config.realtimeSubtype);
    post(VEZA_READ_SENSORS, m_rxBuffer, static_cast<unsigned char>((m_config.realtimeLength + 3) & 0xFF));
    // An answer after a gap may be another ECU's: the writes sent before it wait for the identity read.
    if (!m_identityDue)
        confirmWrites();
    m_crc = 0xFFFF;
    m_rxCrc = 0;
    m_rxDataLength = 0;
    m_rtTimeoutCount = 0;
    awaitAnswer(m_config.rtTimeout, owedRealtimeBytes());
    m_readyForNext = true;
}

void Megatune::readRealtimeEmpty()
{
    const bool expired = silentPastTimer();
    sleepMs(m_sleepTime);
    if (expired)
        realtimeExpired();
}

void Megatune::realtimeExpired()
{
    ++m_rtTimeoutCount;
    // The ECU is lost only when both hold: more answers than the tolerated count went missing in a row,
    // and the line has been silent past the bound a busy host never reaches.
    if (m_rtTimeoutCount > m_config.rtErrorCount && silentForMs() >= LinkLostSilenceMs)
    {
        Logger::logf(LOG_MESSAGE, "realtime: no answer for %lld ms after %d time-outs: link lost",
                     static_cast<long long>(silentForMs()), m_rtTimeoutCount);
        m_state = MT_FINISHED;
        return;
    }
    post(VEZA_TIMEOUT, nullptr, 0);
    // An answer that stops part-way is late in its rest (a pause inside the record) or was never one: noise
    // read as its start while its answer was lost, which the line cannot tell apart. Its bytes stay and it
    // is given up as any owed answer, so the request is asked again now: a rest that comes completes it and
    // the answer asked again follows as the next record, while noise costs one time-out, not the silence
    // that ends the link. With only answers given up owed, bytes that still stop part-way belong to none
    // the line will complete: they are dropped with the oldest of them.
    if (m_rxDataLength > 0 && m_pendingRtRequests == 0)
    {
        m_rxDataLength = 0;
        m_crc = 0xFFFF;
    }
    // Between answers, the owed ones are late or lost, which the line cannot tell apart: the request
    // is asked again (then every ReaskIntervalMs while the line stays silent). Each answer given up is
    // still awaited and read as the record it is when it comes, as an ECU that was only slow answers every
    // request. When only such answers are owed, the oldest counts as lost and the request asked now takes
    // its place: late answers stay in step, and lost ones are given up one expiry each.
    if (m_pendingRtRequests == 0 && m_staleAnswers > 0)
        --m_staleAnswers;
    m_staleAnswers = std::min(MaxStaleAnswers, m_staleAnswers + m_pendingRtRequests);
    m_pendingRtRequests = 0;
    m_readyForNext = false;
    m_askAgain = true;
    // A command waiting for the line goes once the answers given up have had this long to come.
    awaitAnswer(std::max(m_config.rtTimeout, ReaskIntervalMs), owedRealtimeBytes());
    m_state = MT_IDLE;
}

void Megatune::realtimeCrcError()
{
    post(VEZA_RT_CRC_ERROR, nullptr, 0);
    Logger::logf(LOG_MESSAGE, "CRC ERROR m_crc: %4X, m_rxCrc: %04X", m_crc, m_rxCrc);
    const long second = secondsNow();
    int value;
    if (second == m_crcErrorSecond)
    {
        ++m_crcErrorCount;
        value = -1;
    }
    else
    {
        m_crcErrorSecond = second;
        value = m_crcErrorCount;
        m_crcErrorCount = 0;
    }
    Logger::logf(LOG_MESSAGE, "crcErrorsPerSec: %d", value);
    m_crc = 0xFFFF;
    if (value >= 5)
    {
        m_state = MT_FINISHED;
        return;
    }
    // An answer may start inside the damaged record (noise before it): its bytes are where the search
    // for the next record's end begins.
    m_resyncWindow.assign(m_rxBuffer + 3, m_rxBuffer + 3 + m_rxDataLength);
    m_rxDataLength = 0;
    // The answers still owed are counted off at the line rate before the line counts as silent.
    awaitAnswer(m_config.rtTimeout, owedRealtimeBytes());
    // A ready flag of this answer's 33rd byte (a short answer may end in the same pass) must not
    // take the client out of the recovery.
    m_readyForNext = false;
    m_state = MT_CRC_RECOVERY;
}

void Megatune::countFrequency()
{
    const long second = secondsNow();
    if (second != m_frequencySecond)
    {
        m_frequencySecond = second;
        unsigned char count[4];
        big32(static_cast<unsigned>(m_frequencyCount), count);
        post(VEZA_UPDATE_FREQUENCY, count, 4);
        m_frequencyCount = 0;
    }
    else
        ++m_frequencyCount;
}

void Megatune::readPage(unsigned char byte)
{
    if (m_rxDataLength < m_expectedRxSize)
        m_rxBuffer[3 + m_rxDataLength++] = byte;
    if (m_rxDataLength < m_expectedRxSize)
        return;
    if (m_identityDue)
    {
        // Answered after a gap: it is this ECU's page, and confirms the writes before it, only once the ECU
        // told who it is.
        m_pageBeforeIdentity.assign(m_rxBuffer + 3, m_rxBuffer + 3 + m_rxDataLength);
        m_pageAwaitsIdentity = true;
        m_rxDataLength = 0;
        m_state = MT_IDLE;
        return;
    }
    pageAnswered();
}

void Megatune::pageAnswered()
{
    int length = m_rxDataLength;
    if (m_config.pageCheckType == MegatuneConfig::CHECK_CRC)
    {
        if (!MegatuneHelper::checkCrc(m_rxBuffer + 3, static_cast<unsigned>(length)))
        {
            Logger::logf(LOG_ERROR, "page %d: CRC error", m_page);
            m_state = MT_FINISHED;
            return;
        }
        length -= 2;
    }
    if (m_checkingPage)
    {
        m_checkingPage = false;
        m_heldPages[m_page].assign(m_rxBuffer + 3, m_rxBuffer + 3 + length);
        confirmWrites();
        m_rxDataLength = 0;
        m_state = MT_IDLE;
        return;
    }
    if (m_descriptor)
    {
        VEZAPacketList packets =
            VEZAPacketHelper::createVEZAPackets(*m_descriptor, m_rxBuffer + 3, length, m_page);
        for (VEZAPacket* packet : packets)
        {
            postPacket(*packet);
            delete packet;
        }
    }
    confirmWrites();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        closePage(m_page);
    }
    m_rxDataLength = 0;
    m_state = MT_IDLE;
}

void Megatune::readPageEmpty()
{
    const bool expired = silentPastTimer();
    sleepMs(m_sleepTime);
    if (!expired)
        return;
    Logger::logf(LOG_MESSAGE, "m_expectedRxSize: %d", m_expectedRxSize);
    Logger::logf(LOG_MESSAGE, "m_rxDataLength: %d", m_rxDataLength);
    // As for realtime answers, a busy host's pause is waited out; only a silence past the bound ends.
    if (m_pageTimeoutCount < 3 || silentForMs() < LinkLostSilenceMs)
    {
        ++m_pageTimeoutCount;
        awaitAnswer(m_config.rtTimeout + 200, m_expectedRxSize - m_rxDataLength);
    }
    else
        m_state = MT_FINISHED;
}

void Megatune::activatePageRequest()
{
    if (m_pageRequests.empty() || m_pageRequests.front()->active)
        return;
    m_pageRequests.front()->active = true;
    const unsigned char start = 2;
    post(VEZA_LOG_MARKER, &start, 1);
}

void Megatune::closePage(int page)
{
    if (m_pageRequests.empty())
    {
        Logger::logf(LOG_MESSAGE, "page %d answered without a page request", page);
        return;
    }
    PageRequest& front = *m_pageRequests.front();
    if (front.pages.erase(page) == 0)
    {
        Logger::logf(LOG_MESSAGE, "page %d is not awaited by the current page request", page);
        return;
    }
    if (!front.pages.empty())
        return;
    if (!front.active)
    {
        // Every page of the request failed before one was sent: open and close the bracket together.
        const unsigned char start = 2;
        post(VEZA_LOG_MARKER, &start, 1);
    }
    m_pageRequests.pop_front();
    const unsigned char stop = 3;
    post(VEZA_LOG_MARKER, &stop, 1);
}

void Megatune::post(unsigned char type, const unsigned char* payload, unsigned char length)
{
    postPacket(VEZAPacket(0, type, length, payload, 0));
}

void Megatune::postPacket(const VEZAPacket& packet)
{
    if (!m_eventHandler)
        return;
    InputEvent event(0);
    event.SetPacket(packet);
    reportEvent(m_eventHandler, event);
}

void Megatune::finish()
{
    if (m_unconfirmedAcks > 0)
        Logger::logf(LOG_ERROR, "%d page writes or burns sent but not confirmed by the device",
                     m_unconfirmedAcks);
    report([listener = m_timeoutListener] { listener->OnTimeout(); });
}
