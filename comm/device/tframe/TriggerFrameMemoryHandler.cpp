#include "comm/device/tframe/TriggerFrameMemoryHandler.h"

#include "comm/device/tframe/TriggerFrameCommunicationController.h"
#include "comm/link/MulticastManager.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacketFactory.h"
#include "common/GeneralEvent.h"
#include "common/Logger.h"

#include <typeinfo>

const char* const TriggerFramePagesLost = "PagesLost";

namespace {
constexpr int SramKey = 0x10000;
constexpr int EepromKey = 0x20000;
constexpr int EepromBlockBytes = 16;

void logRed(const wxString& text)
{
    Logger::setTextAttrib(Logger::attribFromRgb(255, 0, 0));
    Logger::logf(LOG_MESSAGE, "%s", text);
}
} // namespace

TriggerFrameMemoryHandler::TriggerFrameMemoryHandler(wxEvtHandler* owner,
                                                     TriggerFrameCommunicationController* queue,
                                                     VEZADescriptor* descriptor)
    : m_queue(queue), m_owner(owner), m_descriptor(descriptor)
{
}

int TriggerFrameMemoryHandler::answerKey(const TriggerFrameEx& frame)
{
    const IntArray& body = frame.getData();
    const size_t n = body.size();
    if (frame.getType() == TriggerFrameEx::SRAM_READ_RESPONSE && n >= 3)
        return SramKey | ((body[n - 3] & 0xFF) << 8) | (body[n - 2] & 0xFF);
    // The ECU's EEPROM answer ends in the byte address of its first byte, high byte first; the request
    // names the block in 16-byte units.
    if (frame.getType() == TriggerFrameEx::EEPROM_READ_RESPONSE && n >= 3)
        return EepromKey | ((body[n - 3] & 0xFF) << 8) | (body[n - 2] & 0xFF);
    return -1;
}

int TriggerFrameMemoryHandler::eepromBlockKey(int block)
{
    return EepromKey | ((block & 0xFF) * EepromBlockBytes);
}

int TriggerFrameMemoryHandler::pageKey(int page) const
{
    if (page == TriggerFrameFactory::EEPROM_PAGE)
        return eepromBlockKey(TriggerFrameFactory::EEPROM_PAGE_READ_ADDRESS);
    const int id = m_descriptor ? m_descriptor->getEcuPageId(page) : -1;
    return id < 0 || id > 255 ? -2 : (SramKey | 0xFF00 | id);
}

void TriggerFrameMemoryHandler::queueFrame(const TriggerFrameExPtr& frame, bool dropOnLinkLoss)
{
    if (!m_queue || !frame)
        return;
    TriggerFrameRequest request(frame, RequestTimeoutMs, RequestTryCount);
    request.dropOnLinkLoss = dropOnLinkLoss;
    m_queue->request(request);
}

void TriggerFrameMemoryHandler::request(std::unique_ptr<QuorCommand> command)
{
    request(command.get());
}

void TriggerFrameMemoryHandler::request(const QuorCommand* command)
{
    if (!m_tfFactory)
    {
        logRed("m_tfFactory is NULL!");
        return;
    }
    if (!command)
        return;
    for (const TriggerFrameExPtr& frame : m_tfFactory->create(command))
        queueFrame(frame, command->dropOnLinkLoss);
    if (typeid(*command) == typeid(WritePageCommand))
    {
        sendAckPacket();
        return;
    }
    const bool readAll = dynamic_cast<const ReadAllPageCommand*>(command) != nullptr;
    const bool readOne = !readAll && dynamic_cast<const ReadPageCommand*>(command) != nullptr;
    if (!readAll && !readOne)
        return;
    // The expected pages come from the same lists as the frames just queued.
    const std::vector<int> pages = m_tfFactory->pagesRead(command);
    if (pages.empty())
    {
        if (readOne)
            Logger::logf(LOG_MESSAGE, "Page doesn't exist: %d",
                         static_cast<const ReadPageCommand*>(command)->page);
        return;
    }
    TFMemoryHandlerRequest read;
    read.kind = readAll ? TFMemoryHandlerRequest::READ_ALL_PAGES : TFMemoryHandlerRequest::READ_PAGE;
    read.pageIds.assign(pages.begin(), pages.end());
    read.retried.assign(pages.size(), false);
    m_pending.push_back(read);
}

void TriggerFrameMemoryHandler::request(const TriggerFrameExPtr& frame, wxEvtHandler* receiver)
{
    if (!frame)
        return;
    switch (frame->getType())
    {
    case TriggerFrameEx::EEPROM_CONTROL_REQUEST:
        queueFrame(frame);
        sendAckPacket();
        break;
    case TriggerFrameEx::SRAM_READ_REQUEST: {
        const IntArray& body = frame->getData();
        TFMemoryHandlerRequest read;
        read.kind = TFMemoryHandlerRequest::READ_SRAM;
        read.receiver = receiver;
        read.address =
            body.size() >= 3 ? ((body[body.size() - 3] & 0xFF) << 8) | (body[body.size() - 2] & 0xFF) : -1;
        m_pending.push_back(read);
        queueFrame(frame);
        break;
    }
    default:
        break;
    }
}

void TriggerFrameMemoryHandler::readSramSection(const std::vector<SramReadPart>& parts)
{
    if (parts.empty())
        return;
    int total = 2;
    for (const SramReadPart& part : parts)
    {
        if (part.size < 0 || part.size > 255 || part.address < 0 || part.address > 0xFFFF)
            total = MaxSectionLength + 1;
        total += part.size;
    }
    if (total > MaxSectionLength)
    {
        logRed(wxString::Format("SRAM section of %d bytes does not fit one packet", total));
        return;
    }
    TFMemoryHandlerRequest read;
    read.kind = TFMemoryHandlerRequest::READ_SRAM_SECTION;
    read.parts.assign(parts.begin(), parts.end());
    read.data[0] = static_cast<unsigned char>(parts.front().address >> 8);
    read.data[1] = static_cast<unsigned char>(parts.front().address);
    read.length = 2;
    m_pending.push_back(read);
    for (const SramReadPart& part : parts)
    {
        const unsigned char count = static_cast<unsigned char>(part.size);
        queueFrame(
            std::make_shared<TriggerFrameEx>(TriggerFrameEx::SRAM_READ_REQUEST, part.address, &count, 1));
    }
}

void TriggerFrameMemoryHandler::onReceiveTriggerFrame(const TriggerFrameExPtr& frame)
{
    if (!frame)
        return;
    const int type = frame->getType();
    if (type != TriggerFrameEx::SRAM_READ_RESPONSE && type != TriggerFrameEx::EEPROM_READ_RESPONSE)
        return;
    const int key = answerKey(*frame);
    if (key < 0)
    {
        logRed("Invalid TriggerFrame size!");
        return;
    }
    // Find the oldest read that expects this answer.
    for (size_t r = 0; r < m_pending.size(); ++r)
    {
        TFMemoryHandlerRequest& read = m_pending[r];
        switch (read.kind)
        {
        case TFMemoryHandlerRequest::READ_PAGE:
        case TFMemoryHandlerRequest::READ_ALL_PAGES:
            for (size_t i = 0; i < read.pageIds.size(); ++i)
            {
                if (pageKey(read.pageIds[i]) != key)
                    continue;
                dropStale(r, i);
                handlePageAnswer(m_pending.front(), frame);
                return;
            }
            break;
        case TFMemoryHandlerRequest::READ_SRAM:
            if ((SramKey | read.address) == key)
            {
                dropStale(r, 0);
                handleReadSRAMRequest(m_pending.front(), *frame);
                return;
            }
            break;
        case TFMemoryHandlerRequest::READ_SRAM_SECTION:
            if (!read.parts.empty() && (SramKey | read.parts.front().address) == key)
            {
                dropStale(r, 0);
                handleSramReadRealtimeRequest(m_pending.front(), *frame);
                return;
            }
            break;
        default:
            break;
        }
    }
    logRed(m_pending.empty() ? wxString("Read answer without a pending read: ") + frame->toString()
                             : wxString("part error"));
}

void TriggerFrameMemoryHandler::dropStale(size_t readIndex, size_t itemIndex)
{
    // Answers come in the order the requests went out; whatever is expected before the answer that
    // just matched will not come any more (its request ended with an error answer).
    for (size_t r = 0; r < readIndex; ++r)
    {
        TFMemoryHandlerRequest& read = m_pending.front();
        logRed(wxString::Format("Memory read of kind %d lost its answer", read.kind));
        read.lost += static_cast<int>(read.pageIds.size());
        finishRead();
    }
    TFMemoryHandlerRequest& read = m_pending.front();
    for (size_t i = 0; i < itemIndex && !read.pageIds.empty(); ++i)
    {
        logRed(wxString::Format("Page answer missing: %d", read.pageIds.front()));
        read.pageIds.pop_front();
        read.retried.pop_front();
        ++read.lost;
    }
}

void TriggerFrameMemoryHandler::onRequestDropped(const TriggerFrameExPtr& frame)
{
    if (!frame)
        return;
    const int type = frame->getType();
    if (type != TriggerFrameEx::SRAM_READ_REQUEST && type != TriggerFrameEx::EEPROM_READ_REQUEST)
        return;
    const IntArray& body = frame->getData();
    int key = -1;
    if (type == TriggerFrameEx::SRAM_READ_REQUEST && body.size() >= 3)
        key = SramKey | ((body[body.size() - 3] & 0xFF) << 8) | (body[body.size() - 2] & 0xFF);
    else if (type == TriggerFrameEx::EEPROM_READ_REQUEST && body.size() >= 2)
        key = eepromBlockKey(body[body.size() - 2]);
    for (size_t r = 0; r < m_pending.size(); ++r)
    {
        TFMemoryHandlerRequest& read = m_pending[r];
        if (read.kind != TFMemoryHandlerRequest::READ_PAGE &&
            read.kind != TFMemoryHandlerRequest::READ_ALL_PAGES)
            continue;
        for (size_t i = 0; i < read.pageIds.size(); ++i)
        {
            if (pageKey(read.pageIds[i]) != key)
                continue;
            const int page = read.pageIds[i];
            const bool retried = read.retried[i];
            read.pageIds.erase(read.pageIds.begin() + static_cast<long>(i));
            read.retried.erase(read.retried.begin() + static_cast<long>(i));
            if (retried)
            {
                logRed(wxString::Format("Page %d could not be read", page));
                ++read.lost;
                if (read.pageIds.empty())
                    finishRead(r);
            }
            else
            {
                // Asked again at the end of the queue; it is expected last now.
                read.pageIds.push_back(page);
                read.retried.push_back(true);
                queueFrame(frame);
            }
            return;
        }
    }
}

void TriggerFrameMemoryHandler::handlePageAnswer(TFMemoryHandlerRequest& read, const TriggerFrameExPtr& frame)
{
    const int pageId = read.pageIds.front();
    if (m_relay)
    {
        const int key = frame->getType() == TriggerFrameEx::EEPROM_READ_RESPONSE
                            ? TriggerFrameFactory::EEPROM_PAGE_READ_ADDRESS
                            : (m_descriptor ? m_descriptor->getEcuPageId(pageId) : -1);
        m_relay->add(std::make_shared<TriggerFrameEx>(*frame), key);
    }
    if (read.kind == TFMemoryHandlerRequest::READ_PAGE)
    {
        sendRefreshStartEvent();
        sendInputEvents(*frame, pageId);
        read.pageIds.clear();
        read.started = true;
        finishRead();
        return;
    }
    if (!read.started)
    {
        sendRefreshStartEvent();
        read.started = true;
    }
    sendInputEvents(*frame, pageId);
    if (m_syncing)
        sendSyncingEvent(frame, pageId);
    read.pageIds.pop_front();
    read.retried.pop_front();
    if (read.pageIds.empty())
        finishRead();
}

void TriggerFrameMemoryHandler::finishRead(size_t index)
{
    const TFMemoryHandlerRequest read = m_pending[index];
    m_pending.erase(m_pending.begin() + static_cast<long>(index));
    const bool pages =
        read.kind == TFMemoryHandlerRequest::READ_PAGE || read.kind == TFMemoryHandlerRequest::READ_ALL_PAGES;
    if (pages && read.started)
        sendRefreshStopEvent();
    if (pages && read.lost > 0 && m_owner)
    {
        GeneralEvent event(0);
        event.SetString(TriggerFramePagesLost);
        event.SetInt(read.lost);
        m_owner->AddPendingEvent(event);
    }
}

void TriggerFrameMemoryHandler::handleReadSRAMRequest(TFMemoryHandlerRequest& read,
                                                      const TriggerFrameEx& frame)
{
    wxEvtHandler* receiver = read.receiver;
    m_pending.pop_front();
    if (!receiver)
        return;
    const IntArray& body = frame.getData();
    auto* bytes = new unsigned char[body.size()];
    for (size_t i = 0; i < body.size(); ++i)
        bytes[i] = static_cast<unsigned char>(body[i]);
    GeneralEvent event(0);
    event.SetInt(static_cast<int>(body.size()));
    event.SetClientData(bytes);
    receiver->AddPendingEvent(event);
}

void TriggerFrameMemoryHandler::handleSramReadRealtimeRequest(TFMemoryHandlerRequest& read,
                                                              const TriggerFrameEx& frame)
{
    const IntArray& body = frame.getData();
    const int n = static_cast<int>(body.size());
    if (n <= 2)
        return;
    const int count = n - 3;
    if (read.length + count > MaxSectionLength)
    {
        logRed("SRAM section answer longer than asked for");
        m_pending.pop_front();
        return;
    }
    for (int i = 0; i < count; ++i)
        read.data[read.length + i] = static_cast<unsigned char>(body[static_cast<size_t>(i)]);
    read.length += count;
    read.parts.pop_front();
    if (!read.parts.empty())
        return;
    sendInputEvent(VEZAPacket(0, VezaTypesHelper::VEZA_READ_MEMORY, static_cast<unsigned char>(read.length),
                              read.data, 0));
    m_pending.pop_front();
}

bool TriggerFrameMemoryHandler::hasPendingSectionRead() const
{
    for (const TFMemoryHandlerRequest& read : m_pending)
        if (read.kind == TFMemoryHandlerRequest::READ_SRAM_SECTION)
            return true;
    return false;
}

void TriggerFrameMemoryHandler::cleanup()
{
    for (const TFMemoryHandlerRequest& read : m_pending)
        if (read.kind == TFMemoryHandlerRequest::READ_ALL_PAGES && read.started)
            sendRefreshStopEvent();
    m_pending.clear();
}

void TriggerFrameMemoryHandler::sendInputEvents(const TriggerFrameEx& frame, int pageId)
{
    if (!m_vezaFactory)
        return;
    VEZAPacketList packets = m_vezaFactory->create(&frame, pageId);
    for (VEZAPacket* packet : packets)
    {
        sendInputEvent(*packet);
        delete packet;
    }
}

void TriggerFrameMemoryHandler::sendInputEvent(const VEZAPacket& packet)
{
    if (!m_owner)
        return;
    InputEvent event(0);
    event.SetPacket(packet);
    m_owner->AddPendingEvent(event);
}

void TriggerFrameMemoryHandler::sendAckPacket()
{
    sendInputEvent(VEZAPacket(0, VezaTypesHelper::VEZA_ACK, 0, nullptr, 0));
}

void TriggerFrameMemoryHandler::sendRefreshStartEvent()
{
    const unsigned char marker = 2;
    sendInputEvent(VEZAPacket(0, VezaTypesHelper::VEZA_LOG_MARKER, 1, &marker, 0));
}

void TriggerFrameMemoryHandler::sendRefreshStopEvent()
{
    const unsigned char marker = 3;
    sendInputEvent(VEZAPacket(0, VezaTypesHelper::VEZA_LOG_MARKER, 1, &marker, 0));
}

void TriggerFrameMemoryHandler::sendSyncingEvent(const TriggerFrameExPtr& frame, int pageId)
{
    if (!m_owner)
        return;
    TriggerFrameSyncingEvent event(0);
    event.SetFrame(std::make_shared<TriggerFrameEx>(*frame));
    event.SetPageIndex(pageId);
    m_owner->AddPendingEvent(event);
}
