// Shared pieces of the bootloader tests: Intel HEX lines written from the record layout, and listeners
// that record what the bootloader clients report.
#pragma once

#include "comm/link/CommunicationControllerClient.h"
#include "common/DeviceEvents.h"
#include "firmware/id/FirmwareInfo.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

/// One ":" record with its count and checksum. A record carries 16 address bits only: a larger
/// address would silently land 64 KiB lower, so it is refused (see hexPages for whole images).
inline std::string hexRecord(unsigned address, unsigned type, const std::vector<unsigned char>& data)
{
    if (address > 0xFFFF)
        throw std::invalid_argument("a record address has 16 bits; use a segment record above 64 KiB");
    std::vector<unsigned char> bytes = {
        static_cast<unsigned char>(data.size()), static_cast<unsigned char>(address >> 8),
        static_cast<unsigned char>(address), static_cast<unsigned char>(type)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (unsigned char b : bytes)
        sum += b;
    bytes.push_back(static_cast<unsigned char>(0x100 - (sum & 0xFF)));
    std::string line = ":";
    char digits[3];
    for (unsigned char b : bytes)
    {
        std::snprintf(digits, sizeof digits, "%02X", b);
        line += digits;
    }
    return line + "\n";
}

/// Intel HEX of whole pages in the given order, 16 bytes a record, with an extended segment address
/// record wherever the next record lies in another 64 KiB window, then the end-of-file record.
template <typename BytesOf>
std::string hexPages(const std::vector<unsigned>& pages, unsigned pageSize, BytesOf bytesOf)
{
    std::string text;
    unsigned window = 0;
    for (unsigned page : pages)
    {
        const std::vector<unsigned char> bytes = bytesOf(page);
        for (unsigned offset = 0; offset < pageSize; offset += 16)
        {
            const unsigned address = page * pageSize + offset;
            if (address >> 16 != window)
            {
                window = address >> 16;
                const unsigned segment = window << 12;
                text += hexRecord(
                    0, 2, {static_cast<unsigned char>(segment >> 8), static_cast<unsigned char>(segment)});
            }
            text +=
                hexRecord(address & 0xFFFF, 0,
                          std::vector<unsigned char>(bytes.begin() + offset, bytes.begin() + offset + 16));
        }
    }
    return text + hexRecord(0, 1, {});
}

/// A small k7 firmware 1.2.31 as a release holds it: pages 0 to 2 in 32-byte records, the banner the
/// firmware answers with in page 2, then the end-of-file record. Lines end in "\n".
inline std::string smallFirmwareHex()
{
    std::string text;
    for (unsigned page = 0; page < 3; ++page)
    {
        std::vector<unsigned char> bytes(256);
        for (unsigned i = 0; i < 256; ++i)
            bytes[i] = static_cast<unsigned char>(page * 29 + i * 3);
        if (page == 2)
        {
            const std::string banner = "QUOR Tarvel k7 v1.2.31";
            std::copy(banner.begin(), banner.end(), bytes.begin() + 0x40);
            bytes[0x40 + banner.size()] = 0;
        }
        for (unsigned offset = 0; offset < 256; offset += 32)
            text +=
                hexRecord(page * 256 + offset, 0,
                          std::vector<unsigned char>(bytes.begin() + offset, bytes.begin() + offset + 32));
    }
    return text + hexRecord(0, 1, {});
}

/// Everything the bootloader clients report, from whatever thread they report on.
class BootRecorder : public FirmwareUploaderListener,
                     public FirmwareVerifierListener,
                     public BootStateListener,
                     public TimeoutListener
{
public:
    void OnFirmwareUploaderEvent(FirmwareUploadEvent& event) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        uploads.push_back(event.GetId());
        uploadIndexes.push_back(event.GetPageIndex());
    }
    void OnFirmwareVerifyEvent(FirmwareVerifyEvent& event) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        verifies.push_back(event.GetId());
        verifyTexts.push_back(event.GetMessage().ToStdString());
    }
    void OnBootStateDetected(const FirmwareInfo& info) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        detected.push_back(info);
    }
    void OnFirmwareVerifyGaveUp(const wxString& reason) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        gaveUp.push_back(reason.ToStdString());
    }
    void OnFirmwareUploadLinkLost(const FirmwareUploadStop& stop) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        lost.push_back(stop);
    }
    void OnTimeout() override { ++timeouts; }

    bool toldVerify(int kind) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return std::find(verifies.begin(), verifies.end(), kind) != verifies.end();
    }

    int countUploads(int kind) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        int n = 0;
        for (int k : uploads)
            n += k == kind;
        return n;
    }

    std::vector<int> uploads;
    std::vector<int> uploadIndexes;
    /// Where each upload the link's port ended stopped.
    std::vector<FirmwareUploadStop> lost;
    std::vector<int> verifies;
    std::vector<std::string> verifyTexts;
    std::vector<std::string> gaveUp;
    std::vector<FirmwareInfo> detected;
    std::atomic<int> timeouts{0};

private:
    mutable std::mutex m_lock;
};
