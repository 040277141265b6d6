// The port scanner: finds the device on one port by trying baud rates, a fresh detector per try, the
// preferred rate before every other one.
#pragma once

#include "comm/device/DeviceDetector.h"
#include "comm/link/PortHandle.h"

#include <memory>
#include <vector>

class CommunicationBase;

class PortScanner : public CommunicationControllerClient, public DeviceDetectorListener
{
public:
    enum State
    {
        STATE_START = 0,
        STATE_DETECTING = 1,
        STATE_FOUND = 2,
        STATE_NOT_FOUND = 3,
        STATE_AIM_FOUND = 4
    };

    /// `options` may be null (no AIM check); a preferred rate of 0 keeps the rate list as given.
    PortScanner(PortScannerListener* listener, CommunicationBase* port, const std::vector<int>& rates,
                const wxVariantHash* options, unsigned preferredBaudrate);
    ~PortScanner() override;

    /// The rates tried, in order: P before every other rate R (R left out where it equals P).
    static std::vector<int> buildRateList(const std::vector<int>& rates, unsigned preferredBaudrate);

    bool startProcess() override;
    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    bool isFinished() override;
    void finish() override;
    void reset() override;

    void OnDeviceFound(ECUInfo::Device device, ECUInfo::EcuMode mode) override;
    void OnDeviceNotFound() override;
    void OnAIMDeviceFound() override;

    /// The scan closes the serial port before its first try, so that it opens again by its name: a search
    /// for an ECU that was lost (a pulled cable) finds the plugged one, a new device behind the same name.
    void reopenPortFirst() { m_reopenPort = true; }

    const std::vector<int>& getRateList() const { return m_rates; }
    int getState() const { return m_state; }

private:
    void registerDeviceDetector();

    std::unique_ptr<DeviceDetector> m_detector;
    PortScannerListener* m_listener;
    PortHandle m_port;
    std::vector<int> m_rates;
    size_t m_rateIndex = 0;
    int m_tryCount = 0;
    int m_state = STATE_START;
    ECUInfo::Device m_device = ECUInfo::DEVICE_NONE;
    ECUInfo::EcuMode m_mode = ECUInfo::MODE_UNKNOWN;
    wxVariantHash m_options;
    unsigned char m_aimPassCount = 0;
    bool m_reopenPort = false;
};
