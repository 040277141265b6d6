#include "comm/device/boot/PageLoaderCheck.h"

#include "comm/device/DeviceLinkConstants.h"
#include "common/GeneralEvent.h"

#include <cstring>

PageLoaderCheck::PageLoaderCheck(wxEvtHandler* handler, int eventId) : m_handler(handler), m_eventId(eventId)
{
}

void PageLoaderCheck::write(unsigned char* buffer, int& length)
{
    length = 0;
    switch (m_step)
    {
    case SEND_REQUEST: {
        const char* request = DeviceLink::MenuPageLoaderRequest;
        put(buffer, length, reinterpret_cast<const unsigned char*>(request), std::strlen(request));
        m_timer.start(SettleMs);
        m_step = SETTLE;
        break;
    }
    case ASK:
        m_detector->write(buffer, length);
        if (length == 1 && buffer[0] == 'S')
            ++m_queries;
        break;
    default:
        break;
    }
}

void PageLoaderCheck::read(unsigned char* data, int length)
{
    switch (m_step)
    {
    case SETTLE:
        // Whatever the menu still says on its way out is not the bootloader's answer.
        if (m_timer.isExpired())
        {
            // Flood "S" until the loader answers: it may need a moment after the restart.
            m_detector = std::make_unique<BootStateDetector>(this, this, true, true);
            m_detector->setTimeout(AnswerTimeoutMs);
            m_detector->setInterWriteDelay(getInterWriteDelay());
            m_step = ASK;
        }
        break;
    case ASK:
        if (length > 0)
            countAnswer(data[0]);
        m_detector->read(data, length);
        if (m_detector->isFinished())
        {
            m_detector->finish(); // reports to this client's listener calls, which keep the result
            // Every query of the flood is answered, and the next client on this line (the upload)
            // must not take a late banner for its own acknowledgement: read them all first.
            m_step = m_answerBytes > 0 && m_answerBytes < owedBytes() ? DRAIN : DONE;
            if (m_step == DRAIN)
                m_timer.start(DrainQuietMs);
        }
        break;
    case DRAIN:
        if (length > 0)
        {
            countAnswer(data[0]);
            m_timer.start(DrainQuietMs);
            if (m_answerBytes >= owedBytes())
                m_step = DONE;
        }
        else if (m_timer.isExpired())
            m_step = DONE;
        break;
    default:
        break;
    }
}

void PageLoaderCheck::countAnswer(unsigned char byte)
{
    if (m_answerBytes == 0 && byte != 'A')
        return; // what the menu said on its way out
    ++m_answerBytes;
    if (m_answerBytes == 4)
        m_bannerLength = byte == 'E' ? 7 : 17;
}

unsigned PageLoaderCheck::owedBytes() const
{
    if (m_bannerLength == 0)
        return 0;
    // The older form is followed once by the acknowledgement of its marker page's address and the
    // page's 4-byte checksum.
    return m_queries * m_bannerLength + (m_bannerLength == 7 ? 5 : 0);
}

bool PageLoaderCheck::isFinished()
{
    return m_step == DONE;
}

void PageLoaderCheck::finish()
{
    post(m_result);
}

void PageLoaderCheck::OnBootStateDetected(const FirmwareInfo& info)
{
    m_result = info.getBootState() == DeviceLink::PageLoaderBootState ? ResultOk : ResultError;
}

void PageLoaderCheck::OnTimeout()
{
    m_result = ResultTimeout;
}

void PageLoaderCheck::post(const char* result)
{
    if (!m_handler)
        return;
    auto* event = new GeneralEvent(m_eventId);
    event->SetString(result);
    reportQueued(m_handler, event);
}
