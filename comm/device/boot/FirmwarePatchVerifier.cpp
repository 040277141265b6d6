#include "comm/device/boot/FirmwarePatchVerifier.h"

#include "comm/device/boot/BootloaderProtocol.h"
#include "comm/device/boot/IHexParser.h"
#include "common/DeviceEvents.h"
#include "common/DirHelper.h"
#include "common/FileHelper.h"
#include "common/Math.h"

#include <wx/filename.h>

#include <memory>

wxString NTCFinder::folderName(int kind)
{
    return kind == COOLANT ? "coolantfactor" : "matfactor";
}

wxString NTCFinder::filePattern(int kind)
{
    return kind == COOLANT ? ".*\\.clt|.*\\.uclt" : ".*\\.air|.*\\.uair";
}

void NTCFinder::getFileArrray(int kind)
{
    loadFolder(DirHelper::GetPath(DH_PROGRAM, true) + folderName(kind), kind);
}

void NTCFinder::loadFolder(const wxString& folder, int kind)
{
    wxArrayString paths;
    if (!wxFileName::DirExists(folder))
        return;
    FileHelper::GetFilesExp(folder, paths, filePattern(kind), 0, FSO_UNSORTED);
    for (const wxString& path : paths)
    {
        IHexParser parser(ECUInfo::DEVICE_K7);
        const int result = parser.parse(path, true);
        std::unique_ptr<FirmwareData> image(parser.getFirmwareData());
        const wxString name = wxFileName(path).GetName();
        std::unordered_set<int>& pages = m_pageSets[name];
        pages.clear();
        // A patch file that does not read cleanly explains nothing.
        if (result != 0)
            continue;
        for (int page : image->m_pages)
        {
            pages.insert(page);
            m_fileByChecksum[image->getPageCheckSum(unsigned(page))] = name;
        }
    }
}

wxString NTCFinder::getFile(uint32_t checksum) const
{
    const auto found = m_fileByChecksum.find(checksum);
    return found == m_fileByChecksum.end() ? wxString() : found->second;
}

std::unordered_set<int> NTCFinder::getPageSet(const wxString& name) const
{
    const auto found = m_pageSets.find(name);
    return found == m_pageSets.end() ? std::unordered_set<int>() : found->second;
}

bool NTCFinder::isPatched(int page, uint32_t reported, wxString& name) const
{
    name = getFile(reported);
    return !name.empty() && getPageSet(name).count(page) != 0;
}

FirmwarePatchVerifier::FirmwarePatchVerifier(FirmwareVerifierListener* listener) : m_listener(listener)
{
    m_patchMap.getFileArrray(NTCFinder::COOLANT);
    m_patchMap.getFileArrray(NTCFinder::AIR);
}

FirmwarePatchVerifier::FirmwarePatchVerifier(FirmwareVerifierListener* listener, const NTCFinder& patchMap)
    : m_listener(listener), m_patchMap(patchMap)
{
}

void FirmwarePatchVerifier::sendEvent(int kind, const wxString& text)
{
    if (!m_listener)
        return;
    FirmwareVerifyEvent event(kind);
    event.SetPageCount(int(m_pages.size()));
    event.SetPageIndex(m_pageIndex);
    event.SetMessage(text);
    report([listener = m_listener, event]() mutable { listener->OnFirmwareVerifyEvent(event); });
}

wxString FirmwarePatchVerifier::awaited() const
{
    const int page = m_pageIndex < int(m_pages.size()) ? m_pages[m_pageIndex] : 0;
    return m_state == PV_WAIT_CHECKSUM ? wxString::Format("the checksum of page %d", page)
                                       : wxString::Format("the address of page %d", page);
}

void FirmwarePatchVerifier::write(unsigned char* buffer, int& length)
{
    // The link asks for a request at every pass, also while the answer is awaited: only a request sent
    // starts the time its answer is waited for.
    if (m_state == PV_SEND_PAGE_ADDRESS || m_state == PV_SEND_GET_CHECKSUM)
    {
        m_askedMs = CommunicationClock::nowMs();
        m_bytesSinceAsked = 0;
    }
    if (m_state == PV_SEND_PAGE_ADDRESS)
    {
        const int page = m_pages[m_pageIndex];
        buffer[0] = 'A';
        buffer[1] = static_cast<unsigned char>(page >> 8);
        buffer[2] = static_cast<unsigned char>(page);
        length = 3;
        m_state = PV_WAIT_PAGE_ADDRESS_OK;
    }
    else if (m_state == PV_SEND_GET_CHECKSUM)
    {
        buffer[0] = 'D';
        buffer[1] = 'C';
        buffer[2] = 'C';
        length = 3;
        m_checksumCount = 0;
        m_state = PV_WAIT_CHECKSUM;
    }
}

void FirmwarePatchVerifier::read(unsigned char* data, int length)
{
    if (length == 0)
    {
        sleepMs(2);
        if (++m_idleReads > MaxIdleReads)
        {
            m_reason = silenceReason(double(CommunicationClock::nowMs() - m_askedMs) / 1000.0);
            m_state = PV_FAILED;
        }
        return;
    }
    m_idleReads = 0;
    ++m_bytesSinceAsked;
    m_answered = true;
    const unsigned char byte = data[0];
    if (m_state == PV_WAIT_PAGE_ADDRESS_OK)
    {
        if (byte != BootloaderProtocol::Ack)
            m_reason = "the ECU refused " + awaited() + wxString::Format(" (it answered 0x%02X)", byte);
        m_state = byte == BootloaderProtocol::Ack ? PV_SEND_GET_CHECKSUM : PV_FAILED;
    }
    else if (m_state == PV_WAIT_CHECKSUM)
    {
        m_checksumAnswer[m_checksumCount++] = byte;
        if (m_checksumCount < 4)
            return;
        const uint32_t reported = Math::getNumber(m_checksumAnswer, 4);
        wxString name;
        if (m_patchMap.isPatched(m_pages[m_pageIndex], reported, name))
            sendEvent(FirmwareVerifyEvent::PAGE_VERIFIED_AND_PATCHED, name);
        else
            sendEvent(FirmwareVerifyEvent::PAGE_VERIFIED, wxString());
        if (m_pageIndex < int(m_pages.size()) - 1)
        {
            ++m_pageIndex;
            m_state = PV_SEND_PAGE_ADDRESS;
        }
        else
            m_state = PV_SUCCEEDED;
    }
}

wxString FirmwarePatchVerifier::silenceReason(double seconds) const
{
    // An ECU silent from the first request may not be in its bootloader at all; one that answered before
    // stopped in the middle of the check.
    if (m_bytesSinceAsked > 0)
        return wxString::Format("the ECU stopped answering (it sent %u of the 4 bytes of %s, then nothing; "
                                "%.1f s after it was asked for it)",
                                m_bytesSinceAsked, awaited(), seconds);
    if (m_answered)
        return wxString::Format("the ECU stopped answering (it answered what it was asked before, then "
                                "nothing came for %.1f s after it was asked for %s)",
                                seconds, awaited());
    return wxString::Format("the ECU did not answer in time (nothing came for %.1f s after it was asked for "
                            "%s)",
                            seconds, awaited());
}

bool FirmwarePatchVerifier::isFinished()
{
    return m_state == PV_FAILED || m_state == PV_SUCCEEDED;
}

void FirmwarePatchVerifier::finish()
{
    if (m_state == PV_FAILED && m_listener && !m_reason.empty())
        report([listener = m_listener, value = m_reason] { listener->OnFirmwareVerifyGaveUp(value); });
    sendEvent(m_state == PV_SUCCEEDED ? FirmwareVerifyEvent::SUCCEEDED : FirmwareVerifyEvent::FAILED,
              wxString());
}
