// BootStateDetector: the client that asks a bootloader who it is ("S"): device kind, boot state and
// serial number, or for the older k7 bootloader the state read from its marker page's checksum.
#pragma once

#include "comm/link/CommunicationControllerClient.h"
#include "comm/packets/Recognizers.h"
#include "firmware/id/FirmwareInfo.h"

#include <cstdint>

class BootStateDetector : public CommunicationControllerClient
{
public:
    enum Step
    {
        BSD_START = 1,
        BSD_WAIT_BANNER,
        BSD_WAIT_DEVICE,
        BSD_WAIT_BOOT_STATE,
        BSD_WAIT_SERIAL_NUMBER,
        BSD_WAIT_OLD_BANNER,
        BSD_SEND_CHECKSUM_QUERY,
        BSD_WAIT_CHECKSUM,
        BSD_TIMED_OUT,
        BSD_DETECTED
    };

    /// Marker-page checksums of the older k7 bootloader: entered from the firmware, or for a bad marker.
    static constexpr uint32_t OldMarkerFromFirmware = 0xFB80FB7F;
    static constexpr uint32_t OldMarkerBad = 0xFB7E0481;
    /// Time-out of a single query (flood mode uses the client's own time-out).
    static constexpr int QueryTimeoutMs = 1000;

    BootStateDetector(BootStateListener* listener, TimeoutListener* timeoutListener, bool flood,
                      bool stopFloodOnAnswer);

    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    bool isFinished() override;
    void finish() override;

    void waitDevice(unsigned char byte);
    void waitBootState(unsigned char byte);
    void waitSerialNumber(unsigned char byte);
    void waitChkSum(unsigned char byte);

    int getStep() const { return m_state; }
    const FirmwareInfo& getInfo() const { return m_info; }

private:
    int m_state = BSD_START;
    bool m_flood;
    bool m_stopFloodOnAnswer;
    bool m_answered = false;
    FirmwareInfo m_info;
    unsigned char m_checksumAnswer[16] = {};
    unsigned char m_checksumCount = 0;
    BootStateListener* m_listener;
    TimeoutListener* m_timeoutListener;
    StringRecognizer m_banner{"AVR"};
    StringRecognizer m_oldBanner{"FI1"};
    SerialRecognizer m_serial{12};
    LengthRecognizer m_zeltaSerial{12};
};
