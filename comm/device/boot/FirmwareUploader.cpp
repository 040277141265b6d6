#include "comm/device/boot/FirmwareUploader.h"

#include "comm/device/boot/BootloaderProtocol.h"
#include "common/DeviceEvents.h"
#include "common/Logger.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace BootloaderProtocol;

FirmwareUploader::FirmwareUploader(FirmwareUploaderListener* listener, TimeoutListener* timeoutListener,
                                   FirmwareData* image, int bootType)
    : m_listener(listener), m_timeoutListener(timeoutListener), m_image(image), m_state(FIRST_PAGE_EVENT)
{
    m_pageIndex = m_image->m_ascending ? 0 : m_image->pageCount() - 1;
    if (m_image->m_device == ECUInfo::DEVICE_K7 && m_image->m_eraseBeforeUpload)
    {
        const bool markerOnly = bootType == ECUInfo::BOOT_SHEX || bootType == ECUInfo::BOOT_LHEX ||
                                bootType == ECUInfo::BOOT_VHEX;
        m_state = markerOnly ? SEND_MARKER_PAGE_ADDRES : ERASE_ALL_PAGES;
    }
}

wxString FirmwareUploader::stateAsString(int state)
{
    static const char* const names[] = {"SEND_MARKER_PAGE_ADDRES",
                                        "WAIT_MARKER_PAGE_ADDRES",
                                        "SEND_ERASE_MARKER_PAGE",
                                        "WAIT_ERASE_MARKER_PAGE",
                                        "ERASE_ALL_PAGES",
                                        "WAIT_ALL_PAGE_ERASED",
                                        "SEND_LEAVE_BOOT_MODE_COMMAND",
                                        "WAIT_AUTO_ENTER_BOOT_MODE",
                                        "CLEARING",
                                        "FIRST_PAGE_EVENT",
                                        "SEND_PAGE_ADDRESS",
                                        "WAIT_PAGE_ADDRESS_OK",
                                        "SEND_PAGE",
                                        "WAIT_SEND_PAGE_OK",
                                        "FINISHED",
                                        "TIMEDOUT",
                                        "LINK_LOST"};
    if (state < 0 || state > LINK_LOST)
        return "UNDEFINED STATE";
    return names[state];
}

wxString FirmwareUploader::getStateAsString() const
{
    return stateAsString(m_state);
}

void FirmwareUploader::sendEvent(int kind)
{
    if (!m_listener)
        return;
    FirmwareUploadEvent event(kind);
    event.SetPageCount(m_image->pageCount());
    event.SetPageIndex(m_pageIndex);
    report([listener = m_listener, event]() mutable { listener->OnFirmwareUploaderEvent(event); });
}

void FirmwareUploader::fail(const wxString& reason)
{
    LOG_HERE(reason);
    m_state = TIMEDOUT;
}

bool FirmwareUploader::advancePage()
{
    if (m_image->m_ascending)
        return ++m_pageIndex >= m_image->pageCount();
    return m_pageIndex-- == 0;
}

void FirmwareUploader::idleWait(unsigned limit)
{
    ++m_idleReads;
    sleepMs(std::max(1u, getSleepTime()));
    if (m_idleReads >= limit)
        fail("TIMEDOUT 0 byte returned");
}

void FirmwareUploader::write(unsigned char* buffer, int& length)
{
    if (m_aborted)
    {
        if (m_state != FINISHED)
            m_state = TIMEDOUT;
        return;
    }
    if (!m_validated)
    {
        // The whole image is checked before the first command: a page the device would not accept
        // must not be found after the flash was already erased.
        wxString error;
        if (!m_image->validateForUpload(error))
        {
            LOG_HERE("firmware image refused: " + error);
            sendEvent(FirmwareUploadEvent::UPLOADING_PAGES_FAILED);
            m_state = TIMEDOUT;
            return;
        }
        m_validated = true;
    }
    switch (m_state)
    {
    case SEND_MARKER_PAGE_ADDRES:
        buffer[0] = 'A';
        buffer[1] = static_cast<unsigned char>(MarkerPage >> 8);
        buffer[2] = static_cast<unsigned char>(MarkerPage);
        length = 3;
        m_idleReads = 0;
        m_state = WAIT_MARKER_PAGE_ADDRES;
        break;
    case SEND_ERASE_MARKER_PAGE:
        buffer[0] = 'D';
        std::copy(MarkerEraseGuard, MarkerEraseGuard + 4, buffer + 1);
        length = 5;
        m_idleReads = 0;
        ++m_markerEraseAttempts;
        m_state = WAIT_ERASE_MARKER_PAGE;
        break;
    case ERASE_ALL_PAGES:
        sendEvent(FirmwareUploadEvent::ERASING_PAGES_STARTED);
        m_idleReads = 0;
        m_eraseWaitCount = 0;
        buffer[0] = 'e';
        length = 1;
        m_state = WAIT_ALL_PAGE_ERASED;
        break;
    case SEND_LEAVE_BOOT_MODE_COMMAND:
        buffer[0] = 'E';
        length = 1;
        m_state = WAIT_AUTO_ENTER_BOOT_MODE;
        break;
    case FIRST_PAGE_EVENT:
        LOG_HERE("UPLOADING_PAGES_STARTED");
        sendEvent(FirmwareUploadEvent::UPLOADING_PAGES_STARTED);
        m_interWriteDelay = 0;
        m_state = SEND_PAGE_ADDRESS;
        break;
    case SEND_PAGE_ADDRESS: {
        m_idleReads = 0;
        const int page = m_image->m_pages[m_pageIndex];
        if (!m_image->isPageValid(page))
        {
            fail(m_image->m_lastError);
            break;
        }
        buffer[0] = 'A';
        wordAddress(unsigned(page), m_image->m_pageSize, buffer + 1);
        length = 3;
        m_state = WAIT_PAGE_ADDRESS_OK;
        break;
    }
    case SEND_PAGE: {
        const unsigned page = unsigned(m_image->m_pages[m_pageIndex]);
        if (!m_pageCommandSent)
        {
            buffer[0] = 'D';
            buffer[1] = 'k';
            buffer[2] = 'k';
            length = 3;
            m_pageCommandSent = true;
        }
        else if (m_byteIndex < m_image->m_pageSize)
        {
            bool valid = false;
            const unsigned char* bytes = m_image->getPageData(page, valid);
            buffer[0] = valid ? bytes[m_byteIndex] : 0xFF;
            length = 1;
            ++m_byteIndex;
        }
        else
        {
            const uint32_t checksum = m_image->getPageCheckSum(page);
            buffer[0] = static_cast<unsigned char>(checksum >> 24);
            buffer[1] = static_cast<unsigned char>(checksum >> 16);
            buffer[2] = static_cast<unsigned char>(checksum >> 8);
            buffer[3] = static_cast<unsigned char>(checksum);
            length = 4;
            m_idleReads = 0;
            m_state = WAIT_SEND_PAGE_OK;
        }
        break;
    }
    default:
        break;
    }
}

void FirmwareUploader::read(unsigned char* data, int length)
{
    const bool idle = length == 0;
    const unsigned char byte = idle ? 0 : data[0];
    switch (m_state)
    {
    case WAIT_MARKER_PAGE_ADDRES:
        if (idle)
            idleWait(unsigned(m_timeout) + 100);
        else if (byte == Ack)
        {
            m_markerEraseAttempts = 0;
            m_state = SEND_ERASE_MARKER_PAGE;
        }
        else
            fail(wxString::Format("marker page address refused: %02X", byte));
        break;
    case WAIT_ERASE_MARKER_PAGE:
        if (idle)
        {
            idleWait(unsigned(m_timeout) + 1000);
            break;
        }
        LOG_HERE(wxString::Format("%02X", byte));
        if (byte == Ack)
            m_state = FIRST_PAGE_EVENT;
        else if (byte == NotErased && m_markerEraseAttempts < MaxMarkerEraseAttempts)
            m_state = SEND_ERASE_MARKER_PAGE;
        else
            fail("marker page not erased");
        break;
    case WAIT_ALL_PAGE_ERASED:
        if (!idle)
        {
            if (byte == Ack)
            {
                sendEvent(FirmwareUploadEvent::ERASING_PAGES_SUCCEEDED);
                m_state = m_image->pageCount() < 503 ? FIRST_PAGE_EVENT : SEND_LEAVE_BOOT_MODE_COMMAND;
            }
            else
                fail(wxString::Format("erase answered %02X", byte));
            break;
        }
        sleepMs(100);
        if (++m_eraseWaitCount < MaxEraseWaitPolls)
            sendEvent(FirmwareUploadEvent::ERASING_PAGES);
        else
        {
            sendEvent(FirmwareUploadEvent::ERASING_PAGES_FAILED);
            fail("erase did not end");
        }
        break;
    case WAIT_AUTO_ENTER_BOOT_MODE:
        sleepMs(20);
        m_clearCount = 0;
        m_clearLimit = 64;
        m_state = CLEARING;
        break;
    case CLEARING:
        if (++m_clearCount >= m_clearLimit)
            m_state = SEND_PAGE_ADDRESS;
        break;
    case WAIT_PAGE_ADDRESS_OK:
        if (idle)
            idleWait(unsigned(m_timeout));
        else if (byte == Ack)
            m_state = SEND_PAGE;
        else
            fail(wxString::Format("page address refused: %02X", byte));
        break;
    case WAIT_SEND_PAGE_OK:
        if (idle)
            idleWait(unsigned(m_timeout) + 100);
        else if (byte == Ack)
        {
            sendEvent(FirmwareUploadEvent::PAGE_UPLOADED);
            if (advancePage())
            {
                sendEvent(FirmwareUploadEvent::UPLOADING_PAGES_SUCCEEDED);
                m_state = FINISHED;
            }
            else
            {
                m_pageCommandSent = false;
                m_byteIndex = 0;
                m_state = SEND_PAGE_ADDRESS;
            }
        }
        else if (byte == ChecksumRefused)
            fail(wxString::Format("TIMEDOUT CHKSUM ERROR: %02X", byte));
        else
            fail(wxString::Format("TIMEDOUT :size: %d, [0]:%02X", length, byte));
        break;
    default:
        break;
    }
}

bool FirmwareUploader::isFinished()
{
    if (m_state == LINK_LOST)
        return true;
    if (m_aborted && m_state != FINISHED)
        m_state = TIMEDOUT;
    return m_state == FINISHED || m_state == TIMEDOUT;
}

void FirmwareUploader::finish()
{
    if (m_state == TIMEDOUT && m_timeoutListener)
        report([listener = m_timeoutListener] { listener->OnTimeout(); });
}

int FirmwareUploader::acknowledgedPages() const
{
    const State state = m_state;
    if (state < FIRST_PAGE_EVENT)
        return 0;
    return m_image->m_ascending ? m_pageIndex : m_image->pageCount() - 1 - m_pageIndex;
}

void FirmwareUploader::linkFailed()
{
    // The worker runs no client after its port failed, so no success or time-out would ever come: the
    // owner, left waiting, hears how far the device got.
    const State state = m_state;
    if (state == FINISHED || state == TIMEDOUT || state == LINK_LOST)
        return;
    const bool pageSent = state == WAIT_SEND_PAGE_OK || (state == SEND_PAGE && m_pageCommandSent);
    const FirmwareUploadStop stop = stopAfter(*m_image, acknowledgedPages(), pageSent);
    m_state = LINK_LOST;
    LOG_HERE("the link's port failed under the upload: " + describeStop(stop));
    if (m_listener)
        report([listener = m_listener, stop] { listener->OnFirmwareUploadLinkLost(stop); });
}

FirmwareUploadStop FirmwareUploader::stopAfter(const FirmwareData& image, int acknowledged, bool nextSent)
{
    FirmwareUploadStop stop;
    const int count = image.pageCount();
    acknowledged = std::max(0, std::min(acknowledged, count));
    for (int step = 0; step < count; ++step)
    {
        const int page = image.m_pages[size_t(image.m_ascending ? step : count - 1 - step)];
        if (step < acknowledged)
            stop.written.push_back(page);
        else if (step == acknowledged && nextSent)
            stop.onItsWay = page;
        else
            stop.notSent.push_back(page);
    }
    return stop;
}

namespace {
/// Page numbers as runs in the order given: "511 to 509, 507".
wxString pageRuns(const std::vector<int>& pages)
{
    wxString text;
    for (size_t first = 0; first < pages.size();)
    {
        size_t last = first;
        if (first + 1 < pages.size() && std::abs(pages[first + 1] - pages[first]) == 1)
        {
            const int step = pages[first + 1] - pages[first];
            while (last + 1 < pages.size() && pages[last + 1] - pages[last] == step)
                ++last;
        }
        if (!text.empty())
            text << ", ";
        text << pages[first];
        if (last > first)
            text << (last == first + 1 ? ", " : " to ") << pages[last];
        first = last + 1;
    }
    return text;
}
} // namespace

wxString FirmwareUploader::describeStop(const FirmwareUploadStop& stop)
{
    const size_t total = stop.written.size() + stop.notSent.size() + (stop.onItsWay >= 0 ? 1 : 0);
    const char* pages = total == 1 ? "page" : "pages";
    if (stop.written.empty() && stop.onItsWay < 0)
        return wxString::Format("none of the %u %s was sent (", unsigned(total), pages) +
               pageRuns(stop.notSent) + ")";
    std::vector<wxString> parts;
    if (stop.written.empty())
        parts.push_back(wxString::Format("none of the %u %s was written", unsigned(total), pages));
    else
        parts.push_back(wxString::Format("%u of %u %s %s written (", unsigned(stop.written.size()),
                                         unsigned(total), pages, stop.written.size() == 1 ? "was" : "were") +
                        pageRuns(stop.written) + ")");
    if (stop.onItsWay >= 0)
        parts.push_back(wxString::Format(
            "page %d was on its way and may be written whole, in part or not at all", stop.onItsWay));
    if (!stop.notSent.empty())
        parts.push_back(wxString::Format("%u %s not sent (", unsigned(stop.notSent.size()),
                                         stop.notSent.size() == 1 ? "was" : "were") +
                        pageRuns(stop.notSent) + ")");
    wxString text = parts.front();
    for (size_t i = 1; i < parts.size(); ++i)
        text << (i + 1 == parts.size() ? (parts.size() > 2 ? ", and " : " and ") : ", ") << parts[i];
    return text;
}
