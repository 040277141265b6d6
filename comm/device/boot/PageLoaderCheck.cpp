#include "comm/device/boot/PageLoaderCheck.h"

#include "comm/device/DeviceLinkConstants.h"
#include "common/GeneralEvent.h"

#include <cstring>

PageLoaderCheck::PageLoaderCheck(wxEvtHandler* handler, int eventId) : m_handler(handler), m_eventId(eventId) {}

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
        m_detector->read(data, length);
        if (m_detector->isFinished())
        {
            m_detector->finish(); // reports to this client's listener calls, which keep the result
            m_step = DONE;
        }
        break;
    default:
        break;
    }
}

bool PageLoaderCheck::isFinished() { return m_step == DONE; }

void PageLoaderCheck::finish() { post(m_result); }

void PageLoaderCheck::OnBootStateDetected(const FirmwareInfo& info)
{
    m_result = info.getBootState() == DeviceLink::PageLoaderBootState ? ResultOk : ResultError;
}

void PageLoaderCheck::OnTimeout() { m_result = ResultTimeout; }

void PageLoaderCheck::post(const char* result)
{
    if (!m_handler)
        return;
    auto* event = new GeneralEvent(m_eventId);
    event->SetString(result);
    m_handler->QueueEvent(event);
}
