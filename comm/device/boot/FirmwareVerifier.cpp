#include "comm/device/boot/FirmwareVerifier.h"

#include "comm/device/boot/BootloaderProtocol.h"
#include "common/DeviceEvents.h"
#include "common/Logger.h"
#include "common/Math.h"

namespace {
constexpr int QuietMs = 100;
constexpr unsigned ProbePauseMs = 1000;
} // namespace

FirmwareVerifier::FirmwareVerifier(FirmwareVerifierListener* listener, TimeoutListener* timeoutListener,
                                   FirmwareData* image)
    : m_listener(listener), m_timeoutListener(timeoutListener), m_image(image),
      m_pageCount(image->pageCount())
{
    m_patchMap.getFileArrray(NTCFinder::COOLANT);
    m_patchMap.getFileArrray(NTCFinder::AIR);
}

FirmwareVerifier::FirmwareVerifier(FirmwareVerifierListener* listener, TimeoutListener* timeoutListener,
                                   FirmwareData* image, const NTCFinder& patchMap)
    : m_listener(listener), m_timeoutListener(timeoutListener), m_image(image),
      m_pageCount(image->pageCount()), m_patchMap(patchMap)
{
}

void FirmwareVerifier::Abort()
{
    m_aborted = true;
    m_result = RESULT_NO_ANSWER;
    m_state = FV_FINISHED;
}

void FirmwareVerifier::sendEvent(int kind, const wxString& text)
{
    if (!m_listener)
        return;
    FirmwareVerifyEvent event(kind);
    event.SetPageCount(m_pageCount);
    event.SetPageIndex(m_pageIndex);
    event.SetMessage(text);
    report([listener = m_listener, event]() mutable { listener->OnFirmwareVerifyEvent(event); });
}

void FirmwareVerifier::giveUp(int result, const wxString& reason)
{
    LOG_HERE(reason);
    m_reason = reason;
    m_result = result;
    m_state = FV_FINISHED;
}

void FirmwareVerifier::answerMissed()
{
    // The probe tells a bootloader that answers late from one that is gone; a page is tried again only a few
    // times, so that a link slower than its time-out ends the verify instead of asking for ever.
    ++m_lateTries;
    m_disconnected = false;
    m_state = FV_SEND_S;
}

void FirmwareVerifier::write(unsigned char* buffer, int& length)
{
    switch (m_state)
    {
    case FV_SEND_PAGE_ADDRESS:
        if (m_pageCount == 0)
        {
            // Nothing to compare proves nothing: an empty image never verifies.
            LOG_HERE("the firmware image holds no pages");
            m_result = RESULT_DIFFERENT;
            m_state = FV_FINISHED;
            break;
        }
        if (m_image->m_pages[m_pageIndex] < 0 ||
            !BootloaderProtocol::hasWordAddress(unsigned(m_image->m_pages[m_pageIndex]), m_image->m_pageSize))
        {
            // Its address would wrap onto another page, whose checksum proves nothing about this one.
            LOG_HERE(wxString::Format("page %i lies beyond what the bootloader can address",
                                      m_image->m_pages[m_pageIndex]));
            m_result = RESULT_DIFFERENT;
            m_state = FV_FINISHED;
            break;
        }
        buffer[0] = 'A';
        BootloaderProtocol::wordAddress(unsigned(m_image->m_pages[m_pageIndex]), m_image->m_pageSize,
                                        buffer + 1);
        length = 3;
        m_timer.start(m_timeout);
        m_state = FV_WAIT_PAGE_ADDRESS_OK;
        break;
    case FV_SEND_GET_CHECKSUM:
        buffer[0] = 'D';
        buffer[1] = 'l';
        buffer[2] = 'l';
        length = 3;
        m_checksumCount = 0;
        m_timer.start(m_timeout);
        m_state = FV_WAIT_CHECKSUM;
        break;
    case FV_SEND_S:
        buffer[0] = 'S';
        length = 1;
        m_banner.reset();
        m_heardSinceProbe = false;
        m_timer.start(m_timeout);
        m_state = FV_WAIT_S;
        break;
    default:
        break;
    }
}

void FirmwareVerifier::read(unsigned char* data, int length)
{
    if (length > 0)
    {
        const unsigned char byte = data[0];
        m_heardSinceProbe = true;
        switch (m_state)
        {
        case FV_WAIT_PAGE_ADDRESS_OK:
            if (byte == BootloaderProtocol::Ack)
                m_state = FV_SEND_GET_CHECKSUM;
            else
            {
                m_result = RESULT_NO_ANSWER;
                m_state = FV_FINISHED;
            }
            break;
        case FV_WAIT_CHECKSUM:
            m_checksumAnswer[m_checksumCount++] = byte;
            if (m_checksumCount == 4)
                compareChecksum();
            break;
        case FV_WAIT_S:
            if (m_banner.feed(char(byte)))
            {
                m_silentProbes = 0;
                if (m_lateTries >= MaxLateTries)
                {
                    giveUp(
                        RESULT_ANSWERS_LATE,
                        wxString::Format("the bootloader answered later than the link's time-out of %d ms: "
                                         "page %d of %d was asked %u times and its checksum never came in "
                                         "time",
                                         m_timeout, m_pageIndex + 1, m_pageCount, m_lateTries));
                    break;
                }
                m_timer.start(QuietMs);
                m_state = FV_WAIT_QUIET;
            }
            break;
        default:
            break;
        }
        return;
    }
    sleepMs(getSleepTime());
    if (!m_timer.isExpired())
        return;
    switch (m_state)
    {
    case FV_WAIT_S:
        // Something came since the probe (the late rest of an answer, a banner cut short): the bootloader is
        // there. Only probes that nothing answered count towards a lost link.
        if (m_heardSinceProbe)
            m_silentProbes = 0;
        else
            ++m_silentProbes;
        if (m_silentProbes >= MaxSilentProbes)
        {
            giveUp(RESULT_NO_ANSWER,
                   wxString::Format("the bootloader stopped answering: %u probes in a row got no answer",
                                    m_silentProbes));
            break;
        }
        if (m_silentProbes >= SilentProbesBeforeLost && !m_disconnected)
        {
            m_disconnected = true;
            sendEvent(FirmwareVerifyEvent::DISCONNECTED, wxString());
        }
        sleepMs(ProbePauseMs);
        if (!m_aborted)
            m_state = FV_SEND_S;
        break;
    case FV_WAIT_QUIET:
        m_state = FV_SEND_PAGE_ADDRESS;
        break;
    case FV_FINISHED:
        break;
    default:
        answerMissed();
        break;
    }
}

void FirmwareVerifier::compareChecksum()
{
    const uint32_t reported = Math::getNumber(m_checksumAnswer, 4);
    const int page = m_image->m_pages[m_pageIndex];
    wxString name;
    const bool patched = m_image->m_device == ECUInfo::DEVICE_K7 && page >= 1 && page <= 3 &&
                         m_patchMap.isPatched(page, reported, name);
    m_lateTries = 0;
    if (patched)
        sendEvent(FirmwareVerifyEvent::PAGE_VERIFIED_AND_PATCHED, name);
    else if (m_image->checkPageCheckSum(unsigned(page), reported))
        sendEvent(FirmwareVerifyEvent::PAGE_VERIFIED, wxString());
    else
    {
        // A page that differs and that no patch explains means the flash is not this image.
        Logger::log(LOG_MESSAGE,
                    wxString::Format("FirmwareVerifier::waitChecksum different checksum! idx: %i,%08X,%08X",
                                     page, m_image->getPageCheckSum(unsigned(page)), reported));
        ++m_differenceCount;
        m_result = RESULT_DIFFERENT;
        m_state = FV_FINISHED;
        return;
    }
    if (m_pageIndex < m_pageCount - 1)
    {
        ++m_pageIndex;
        m_state = FV_SEND_PAGE_ADDRESS;
    }
    else
    {
        m_result = RESULT_SUCCEEDED;
        m_state = FV_FINISHED;
    }
}

bool FirmwareVerifier::isFinished()
{
    // An abort that crossed a step of the worker still wins.
    if (m_aborted)
    {
        m_result = RESULT_NO_ANSWER;
        m_state = FV_FINISHED;
    }
    return m_state == FV_FINISHED;
}

void FirmwareVerifier::finish()
{
    if (m_result == RESULT_SUCCEEDED)
        sendEvent(FirmwareVerifyEvent::SUCCEEDED, wxString());
    else if (m_result == RESULT_DIFFERENT)
        sendEvent(FirmwareVerifyEvent::FAILED, wxString());
    else
    {
        if (!m_reason.empty() && m_listener)
            report([listener = m_listener, value = m_reason] { listener->OnFirmwareVerifyGaveUp(value); });
        if (m_timeoutListener)
            report([listener = m_timeoutListener] { listener->OnTimeout(); });
    }
}
