// Shared pieces of the bootloader tests: Intel HEX lines written from the record layout, and listeners
// that record what the bootloader clients report.
#pragma once

#include "comm/link/CommunicationControllerClient.h"
#include "common/DeviceEvents.h"
#include "firmware/id/FirmwareInfo.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

/// One ":" record with its count and checksum.
inline std::string hexRecord(unsigned address, unsigned type, const std::vector<unsigned char>& data)
{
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
    void OnTimeout() override { ++timeouts; }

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
    std::vector<int> verifies;
    std::vector<std::string> verifyTexts;
    std::vector<FirmwareInfo> detected;
    std::atomic<int> timeouts{0};

private:
    mutable std::mutex m_lock;
};
