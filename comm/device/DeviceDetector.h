// The detection client: one probe at the port's current rate, matched against the table of banners
// (k7 ECU and Zelta display in their modes, bootloaders) and the trigger-frame error frame; optionally
// it first listens for an AIM dash that streams without being asked.
#pragma once

#include "comm/device/DeviceFrameReceiver.h"
#include "comm/link/CommunicationControllerClient.h"
#include "comm/packets/Recognizers.h"
#include "common/wxVariantHash.h"

#include <memory>
#include <vector>

/// One row of the banner table.
class DeviceRecognizer : public IRecognizer
{
public:
    DeviceRecognizer(IRecognizer* recognizer, ECUInfo::Device device, ECUInfo::EcuMode mode)
        : m_recognizer(recognizer), m_device(device), m_mode(mode)
    {
    }
    bool feed(char b) override { return m_recognizer->feed(b); }
    void reset() override { m_recognizer->reset(); }

    std::unique_ptr<IRecognizer> m_recognizer;
    ECUInfo::Device m_device;
    ECUInfo::EcuMode m_mode;
};

class DeviceDetector : public CommunicationControllerClient
{
public:
    enum State
    {
        STATE_AIM = 0,
        STATE_PROBE = 1,
        STATE_ANSWER = 2,
        STATE_DRAIN = 5,
        STATE_FINISHED = 6
    };
    enum Result
    {
        RESULT_FOUND = 0,
        RESULT_NOT_FOUND = 1,
        RESULT_AIM = 2
    };

    /// The 7 bytes of the detection probe.
    static const unsigned char Probe[7];
    static constexpr int MaxProbeRetries = 3;

    DeviceDetector(DeviceDetectorListener* listener, const wxVariantHash& options);

    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    bool isFinished() override { return m_state == STATE_FINISHED; }
    /// Reports as its very last action: the listener may delete the detector.
    void finish() override;

    int getState() const { return m_state; }
    int getResult() const { return m_result; }

    /// Makes this detector the one the TCP port scanner runs (called once at start-up).
    static void installAsTcpDetector();

    /// An integer option of a property bag; a missing key reads as 0.
    static long optionValue(const wxVariantHash& options, const wxString& key);

private:
    void readAim(unsigned char* data, int length);
    void readAnswer(unsigned char byte);

    wxVariantHash m_options;
    std::vector<std::unique_ptr<DeviceRecognizer>> m_recognizers;
    DeviceFrameReceiver m_frameParser;
    unsigned m_probeRetries = 0;
    int m_state = STATE_PROBE;
    int m_result = RESULT_NOT_FOUND;
    unsigned m_drainCount = 0;
    unsigned m_drainLimit = 16;
    unsigned m_aimByteCount = 0;
    unsigned m_aimRecordCount = 0;
    std::unique_ptr<AIMRecognizer> m_aimRecognizer;
    DeviceDetectorListener* m_listener;
    ECUInfo::Device m_device = ECUInfo::DEVICE_NONE;
    ECUInfo::EcuMode m_mode = ECUInfo::MODE_UNKNOWN;
};
