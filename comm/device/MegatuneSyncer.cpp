/*
 * Reads a device's configuration in steps: a realtime request that settles the answer's length, an
 * optional table of page sizes and CRCs, then the pages in turn. A state machine drives it:
 * write() sends the request of the current state and enters a waiting state, and read() takes one
 * byte per call, or none, and picks the next state once the answer is complete or its time is up.
 * Without a CRC to check, m_firstPass separates a measuring pass from a second one that must give
 * the same length. Results go into the shared MegatuneConfig.
 */
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/Megatune.h"
#include "comm/packets/VEZADescriptor.h"
#include "comm/packets/VEZAPacket.h"
#include "comm/packets/VEZAPacketHelper.h"
#include "common/Logger.h"

namespace {
// ISO 8859-1 gives one byte per character up to 255, so a command byte such as 0x80 stays one
// byte, where UTF-8 would send two.
std::vector<unsigned char> isoBytes(const wxString& text)
{
    const wxCharBuffer chars = text.mb_str(wxConvISO8859_1);
    return std::vector<unsigned char>(chars.data(), chars.data() + chars.length());
}
} // namespace

MegatuneSyncer::MegatuneSyncer(wxEvtHandler* handler, MegatuneSyncerListener* listener,
                               TimeoutListener* timeoutListener, VEZADescriptor* descriptor,
                               MegatuneConfig* config)
    : m_eventHandler(handler), m_syncListener(listener), m_timeoutListener(timeoutListener),
      m_descriptor(descriptor), m_config(config)
{
    // pageDone() appends to pages, so the packets of an earlier read would stay beside the new
    // ones, and a leftover size would be taken for a page's expected length.
    m_config->pages.clear();
    m_config->pageSizes.clear();
}

MegatuneSyncer::~MegatuneSyncer() = default;

bool MegatuneSyncer::startProcess()
{
    // A page table frame with a bad CRC only sets this flag and leaves the state waiting; the
    // request is repeated from here.
    if (m_resendPageTable)
    {
        m_resendPageTable = false;
        m_state = SYNC_REQUEST_PAGE_TABLE;
    }
    return true;
}

void MegatuneSyncer::write(unsigned char* buffer, int& length)
{
    switch (m_state)
    {
    case SYNC_REQUEST_RT: {
        Logger::log(LOG_MESSAGE, "request Rt!");
        m_rxDataLength = 0;
        const std::vector<unsigned char> command = isoBytes(m_config->realtimeCommand);
        put(buffer, length, command.data(), command.size());
        // A measuring pass expects the length known so far; the answer's end is found by the silence
        // after its last byte.
        const int expected = m_firstPass ? m_config->realtimeLength : m_realtimeLength;
        awaitAnswer(m_timeout, static_cast<int>(command.size()) + expected);
        m_state = SYNC_WAIT_RT;
        break;
    }
    case SYNC_REQUEST_PAGE_TABLE:
        buffer[0] = DeviceLink::PageTableQuery;
        length = 1;
        m_frameParser.reset();
        m_timer.start(m_timeout + 1000);
        m_state = SYNC_WAIT_PAGE_TABLE;
        Logger::log(LOG_MESSAGE, "request page size and crc!");
        break;
    case SYNC_REQUEST_PAGE: {
        const int count = m_descriptor ? m_descriptor->getPageCount(0) : 0;
        if (m_pageIdx >= count)
        {
            sleepMs(1000);
            m_state = SYNC_DONE;
            return;
        }
        m_page = m_descriptor->getPageNumber(m_pageIdx);
        if (m_page == -1)
        {
            Logger::logf(LOG_MESSAGE, "PAGE NOT FOUND - page idx: %d ", m_pageIdx);
            // Returning with length untouched adds nothing to send, and the state stays, so the
            // next write() tries the following index.
            ++m_pageIdx;
            return;
        }
        m_rxDataLength = 0;
        const wxString text = m_descriptor->getPageReadCommand(m_page);
        std::unique_ptr<TxData> command(VezaDescHelper::getPageReadCommand(text, m_config->device));
        if (!command)
        {
            Logger::log(LOG_MESSAGE, "INVALID COMMAND - " + text);
            ++m_pageIdx;
            return;
        }
        put(buffer, length, command->data, command->size);
        const auto known = m_config->pageSizes.find(m_page);
        // This length only sets how long to wait: the measured size in the verifying pass, else a
        // recorded size, else 0.
        const int expected = !m_firstPass                         ? m_pageSize
                             : known == m_config->pageSizes.end() ? 0
                                                                  : known->second;
        awaitAnswer(m_timeout + 512, static_cast<int>(command->size) + expected);
        m_state = SYNC_WAIT_PAGE;
        break;
    }
    case SYNC_CHECK_DEVICE:
        // The detector is a nested client that writes into the same buffer at once, so it needs
        // the timing values before that call; read() then feeds it until it is finished.
        m_detector = std::make_unique<DeviceDetector>(this, wxVariantHash());
        m_detector->m_timeout = m_timeout;
        m_detector->m_interWriteDelay = m_interWriteDelay;
        m_detector->write(buffer, length);
        m_state = SYNC_WAIT_CHECK_DEVICE;
        break;
    default:
        break;
    }
}

void MegatuneSyncer::awaitAnswer(int ms, int bytes)
{
    m_answerBytes = 0;
    m_timer.startAnswer(ms, wireTimeMs(bytes));
}

void MegatuneSyncer::read(unsigned char* data, int length)
{
    // An answer still arriving keeps its wait open; a device that never stops sending still ends a
    // measurement once more bytes came than any answer can hold.
    if (length > 0 && ++m_answerBytes <= DeviceLink::RxBufferSize)
        m_timer.byteReceived();
    switch (m_state)
    {
    case SYNC_WAIT_RT:
        readRealtime(data, length);
        break;
    case SYNC_WAIT_PAGE_TABLE:
        readPageTable(data, length);
        break;
    case SYNC_WAIT_PAGE:
        readPage(data, length);
        break;
    case SYNC_WAIT_CHECK_DEVICE:
        m_detector->read(data, length);
        if (m_detector->isFinished())
            m_detector->finish();
        break;
    // Whatever still arrives of the damaged answer is dropped until m_timer2 ends, so that it is
    // not counted into the answer to the repeated request.
    case SYNC_CLEAR:
        if (length < 1)
            sleepMs(m_sleepTime);
        if (m_timer2.isTimedout())
            m_state = m_stateAfterClear;
        break;
    default:
        break;
    }
}

// Starts over at index 0 when the buffer or a positive wrapAt is full. With a wrapAt of 100, byte
// 101 lands at index 0 and the count becomes 1.
void MegatuneSyncer::store(unsigned char byte, int wrapAt)
{
    if (m_rxDataLength >= DeviceLink::RxBufferSize || (wrapAt > 0 && m_rxDataLength >= wrapAt))
        m_rxDataLength = 0;
    m_rxBuffer[m_rxDataLength++] = byte;
}

// With a CRC, silence ends the answer and the CRC decides. Without one, two passes must agree: if
// the first counts 112 bytes before the line goes quiet, the request is repeated and byte 112 of
// the second answer ends the step at once. A shorter second answer runs into the timeout and
// fails.
void MegatuneSyncer::readRealtime(unsigned char* data, int length)
{
    const bool crcMode = m_config->realtimeCheckType == MegatuneConfig::CHECK_CRC;
    if (length > 0)
    {
        if (crcMode || m_firstPass)
            store(data[0], m_config->maxRealtimeLength);
        else
        {
            ++m_rxDataLength;
            if (m_rxDataLength == m_realtimeLength)
            {
                // readPage() uses the same flag, and its first page must begin with a measuring
                // pass.
                m_firstPass = true;
                m_config->realtimeLength = m_rxDataLength;
                afterRealtime();
                return;
            }
        }
    }
    else
        sleepMs(m_sleepTime);
    if (!m_timer.isTimedout())
        return;
    if (!crcMode && !m_firstPass)
    {
        Logger::logf(LOG_MESSAGE, "TIMEOUT - m_rxDataLength: %d", m_rxDataLength);
        m_firstPass = true;
        m_state = SYNC_FAILED;
        return;
    }
    if (crcMode)
    {
        if (m_rxDataLength <= 1)
        {
            m_state = SYNC_FAILED;
            return;
        }
        m_realtimeLength = m_rxDataLength;
        bool good = false;
        if (m_realtimeLength < 2 || m_realtimeLength > DeviceLink::RxBufferSize)
            Logger::logf(LOG_MESSAGE, "ERROR - m_realtimeLength: %d is invalid!", m_realtimeLength);
        else
            good = MegatuneHelper::checkCrc(m_rxBuffer, static_cast<unsigned>(m_realtimeLength));
        if (good)
        {
            m_config->realtimeLength = m_realtimeLength;
            afterRealtime();
        }
        else if (m_crcRetries < m_crcRetryLimit)
        {
            ++m_crcRetries;
            m_state = SYNC_REQUEST_RT;
        }
        else
            m_state = SYNC_FAILED;
        return;
    }
    if (m_rxDataLength == 0)
        realtimeRetry(true);
    else if (m_rxDataLength < m_config->minRealtimeLength)
        realtimeRetry(false);
    else
    {
        m_realtimeLength = m_rxDataLength;
        m_firstPass = false;
        m_state = SYNC_REQUEST_RT;
    }
}

// Repeats the request until m_rtRetryLimit is used up. After that, only a DEVICE_K7 that sent
// nothing and has realtimeFallback set gets another command, with a fresh retry count. Clearing
// realtimeFallback makes this happen once, so a further run of silence ends in SYNC_FAILED.
void MegatuneSyncer::realtimeRetry(bool allowFallback)
{
    if (m_rtRetries < m_rtRetryLimit)
    {
        ++m_rtRetries;
        m_state = SYNC_REQUEST_RT;
    }
    else if (allowFallback && m_config->device == ECUInfo::DEVICE_K7 && m_config->realtimeFallback)
    {
        m_config->realtimeFallback = 0;
        m_config->realtimeCommand = "A";
        m_rtRetries = 0;
        m_state = SYNC_REQUEST_RT;
    }
    else
        m_state = SYNC_FAILED;
}

void MegatuneSyncer::afterRealtime()
{
    m_pageTableRetries = 0;
    m_state = m_config->hasPageSizeAndCrc ? SYNC_REQUEST_PAGE_TABLE : SYNC_REQUEST_PAGE;
}

// The frame holds two CRC bytes per page, low byte first, then one size byte per page, then three
// bytes not read here. A frame of 9 bytes thus describes (9 - 3) / 3 = 2 pages, with CRCs at 0 to
// 3 and sizes at 4 and 5. A length that does not fit returns false and leaves the config as it
// was.
bool MegatuneSyncer::applyPageTable(const std::vector<unsigned char>& frame, VEZADescriptor* descriptor,
                                    MegatuneConfig* config)
{
    const size_t n = frame.size();
    if (n < 4 || n % 3 != 0)
        return false;
    const size_t pages = (n - 3) / 3;
    for (size_t i = 0; i < pages; ++i)
    {
        const int crc = frame[2 * i] + 256 * frame[2 * i + 1];
        const int size = frame[2 * pages + i];
        Logger::logf(LOG_MESSAGE, "page: %d, size: %d, crc: %04X", static_cast<int>(i), size, crc);
        const int qdPage = descriptor ? descriptor->getQdPageNo(static_cast<int>(i)) : -1;
        if (qdPage == -1)
            continue;
        Logger::logf(LOG_MESSAGE, "ecuPageId: %d, qdPageNo: %d", static_cast<int>(i), qdPage);
        // The size in the table leaves out the two CRC bytes that readPage() counts: 128 becomes
        // 130.
        config->pageSizes[qdPage] = size + 2;
        config->pageCrcs[qdPage] = crc;
    }
    return true;
}

// A complete frame of another type is ignored and the wait goes on. Bad CRCs and timeouts share
// one retry counter, cleared by afterRealtime(): after three repeats in total, the next failure
// ends the sync.
void MegatuneSyncer::readPageTable(unsigned char* data, int length)
{
    if (length > 0 && m_frameParser.parse(data[0]))
    {
        if (m_frameParser.getType() == DeviceLink::PageTableResponseType)
        {
            Logger::log(LOG_MESSAGE, "page size and crc response!");
            applyPageTable(m_frameParser.getFrame(), m_descriptor, m_config);
            // The realtime step counts in the same variable; the pages start with their full
            // number of retries.
            m_crcRetries = 0;
            m_state = SYNC_REQUEST_PAGE;
        }
        return;
    }
    if (length > 0 && m_frameParser.lastResult() == DeviceFrameReceiver::FRAME_BAD_CRC)
    {
        if (m_pageTableRetries > 2)
            m_state = SYNC_FAILED;
        else
        {
            ++m_pageTableRetries;
            m_resendPageTable = true;
        }
        return;
    }
    if (length < 1)
        sleepMs(m_sleepTime);
    if (m_timer.isTimedout())
    {
        if (m_pageTableRetries < 3)
        {
            ++m_pageTableRetries;
            m_state = SYNC_REQUEST_PAGE_TABLE;
        }
        else
            m_state = SYNC_FAILED;
    }
}

// The config selects how the end of a page is found. Without a CRC the page is measured, then
// verified. With a CRC but no page table, silence ends it and the CRC decides. With a table, the
// known length ends it at once.
void MegatuneSyncer::readPage(unsigned char* data, int length)
{
    const int checkType = m_config->pageCheckType;
    if (checkType != MegatuneConfig::CHECK_CRC)
    {
        if (length > 0)
        {
            // Unlike the realtime step, the verifying pass keeps the bytes, because pageDone()
            // builds packets from them. The count runs on past the buffer's end so that an
            // oversized answer is noticed below.
            if (!m_firstPass && m_rxDataLength < DeviceLink::RxBufferSize)
                m_rxBuffer[m_rxDataLength] = data[0];
            ++m_rxDataLength;
            if (!m_firstPass && m_rxDataLength == m_pageSize)
            {
                Logger::logf(LOG_MESSAGE, "PAGE SIZE VERIFIED! - page: %d, size: %d", m_page, m_pageSize);
                m_config->pageSizes[m_page] = m_pageSize;
                m_firstPass = true;
                pageDone(false);
                return;
            }
        }
        else
            sleepMs(m_sleepTime);
        // Tested in every pass: a device that never stops sending must still end the measurement.
        if (!m_timer.isTimedout())
            return;
        if (!m_firstPass)
        {
            m_firstPass = true;
            m_state = SYNC_FAILED;
        }
        else if (m_rxDataLength == 0)
            m_state = SYNC_CHECK_DEVICE;
        else if (m_rxDataLength > DeviceLink::RxBufferSize)
        {
            // The verifying pass could not hold such a page: the link cannot carry it.
            Logger::logf(LOG_ERROR, "page %d: answer of %d bytes exceeds the receive buffer", m_page,
                         m_rxDataLength);
            m_state = SYNC_FAILED;
        }
        else
        {
            m_pageSize = m_rxDataLength;
            m_firstPass = false;
            m_state = SYNC_REQUEST_PAGE;
        }
        return;
    }
    if (!m_config->hasPageSizeAndCrc)
    {
        if (length > 0)
        {
            if (m_rxDataLength < DeviceLink::RxBufferSize)
                m_rxBuffer[m_rxDataLength++] = data[0];
        }
        else
            sleepMs(m_sleepTime);
        if (!m_timer.isTimedout())
            return;
        if (MegatuneHelper::checkCrc(m_rxBuffer, static_cast<unsigned>(m_rxDataLength)))
        {
            m_config->pageSizes[m_page] = m_rxDataLength;
            m_config->pageCrcs[m_page] =
                m_rxDataLength >= 2 ? m_rxBuffer[m_rxDataLength - 2] + 256 * m_rxBuffer[m_rxDataLength - 1]
                                    : 0;
            pageDone(true);
        }
        else
            m_state = SYNC_CHECK_DEVICE;
        return;
    }
    const auto entry = m_config->pageSizes.find(m_page);
    // A page without a recorded size gets 0, which the count cannot equal once a byte is stored,
    // so its read ends by the timeout.
    const int expected = entry == m_config->pageSizes.end() ? 0 : entry->second;
    if (length > 0 && m_rxDataLength < DeviceLink::RxBufferSize)
    {
        m_rxBuffer[m_rxDataLength++] = data[0];
        if (m_rxDataLength != expected)
        {
            if (m_timer.isTimedout())
                m_state = SYNC_FAILED;
            return;
        }
        if (MegatuneHelper::checkCrc(m_rxBuffer, static_cast<unsigned>(m_rxDataLength)))
        {
            const auto crc = m_config->pageCrcs.find(m_page);
            Logger::logf(LOG_MESSAGE, "ecuCrc: %04X, rxCrc: %04X",
                         crc == m_config->pageCrcs.end() ? 0 : crc->second,
                         m_rxBuffer[m_rxDataLength - 2] + 256 * m_rxBuffer[m_rxDataLength - 1]);
            m_crcRetries = 0;
            pageDone(true);
        }
        else if (m_crcRetries < m_crcRetryLimit)
        {
            ++m_crcRetries;
            m_timer2.start(256);
            m_stateAfterClear = SYNC_REQUEST_PAGE;
            m_state = SYNC_CLEAR;
        }
        else
            m_state = SYNC_FAILED;
        return;
    }
    if (length < 1)
        sleepMs(m_sleepTime);
    Logger::logf(LOG_MESSAGE, "m_page: %d, m_rxDataLength: %d, pageSize: %d", m_page, m_rxDataLength,
                 expected);
    if (m_timer.isTimedout())
        m_state = SYNC_FAILED;
}

// Cuts off a checked CRC, so 130 received bytes leave 128, and turns the rest into packets. These
// come as raw pointers, and the shared_ptr placed in the config becomes their owner. The progress
// event has to precede ++m_pageIdx, since it counts the current page as m_pageIdx + 1.
void MegatuneSyncer::pageDone(bool crcChecked)
{
    postPageSynced();
    const int length = crcChecked ? m_rxDataLength - 2 : m_rxDataLength;
    if (m_descriptor && length > 0)
    {
        VEZAPacketList packets =
            VEZAPacketHelper::createVEZAPackets(*m_descriptor, m_rxBuffer, length, m_page);
        for (VEZAPacket* packet : packets)
            m_config->pages.push_back(std::shared_ptr<VEZAPacket>(packet));
    }
    ++m_pageIdx;
    m_state = SYNC_REQUEST_PAGE;
}

void MegatuneSyncer::postPageSynced()
{
    if (!m_eventHandler)
        return;
    QuorDeviceControllerEvent event(QDC_EVENT_DEVICE_PAGE_SYNCED);
    event.m_progressTotal = m_descriptor ? m_descriptor->getPageCount(0) : 0;
    event.m_progressDone = m_pageIdx + 1;
    reportEvent(m_eventHandler, event);
}

// Any state but SYNC_FAILED is reported as success, so call this only after the sync has ended.
void MegatuneSyncer::finish()
{
    if (m_state == SYNC_FAILED)
        report([listener = m_timeoutListener] { listener->OnTimeout(); });
    else
        report([listener = m_syncListener] { listener->OnFirmwareDataSynced(); });
}

// The detector runs after a page brought no usable answer. Both of its results end the sync as
// failed, since the page is still missing.
void MegatuneSyncer::OnDeviceFound(ECUInfo::Device, ECUInfo::EcuMode)
{
    m_state = SYNC_FAILED;
}

void MegatuneSyncer::OnDeviceNotFound()
{
    m_state = SYNC_FAILED;
}
