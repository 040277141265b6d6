#include "comm/device/PortScanner.h"

#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"
#include "common/Logger.h"

PortScanner::PortScanner(PortScannerListener* listener, CommunicationBase* port,
                         const std::vector<int>& rates, const wxVariantHash* options,
                         unsigned preferredBaudrate)
    : m_listener(listener), m_port(port)
{
    m_options["checkAIM"] = options ? DeviceDetector::optionValue(*options, "checkAIM") : 0L;
    m_options["aimfallbacktime"] = options ? DeviceDetector::optionValue(*options, "aimfallbacktime") : 0L;
    Logger::logf(LOG_MESSAGE, "preferredBaudrate: %d", static_cast<int>(preferredBaudrate));
    m_rates = buildRateList(rates, preferredBaudrate);
}

PortScanner::~PortScanner() = default;

std::vector<int> PortScanner::buildRateList(const std::vector<int>& rates, unsigned preferredBaudrate)
{
    if (preferredBaudrate == 0)
        return rates;
    std::vector<int> list;
    const int preferred = static_cast<int>(preferredBaudrate);
    for (int rate : rates)
    {
        list.push_back(preferred);
        if (rate != preferred)
            list.push_back(rate);
    }
    if (list.empty())
        list.push_back(preferred);
    return list;
}

bool PortScanner::startProcess()
{
    if (m_state != STATE_START)
        return true;
    if (m_rates.empty())
    {
        // Nothing to try: the scan ends at once as "not found".
        m_state = STATE_NOT_FOUND;
        return true;
    }
    // The port's calls may block (a pulled adapter): made outside the link's client lock, so that the
    // scan's owner can leave it without waiting for them.
    if (m_reopenPort && m_tryCount == 0 && m_rateIndex == 0 && m_port &&
        m_port.kind() != CommunicationBase::PORT_KIND_TCP_CLIENT)
        m_port.close();
    ++m_tryCount;
    if (m_port)
    {
        m_port.setBaudRate(m_rates[m_rateIndex]);
        m_port.clear();
    }
    registerDeviceDetector();
    m_state = STATE_DETECTING;
    return true;
}

void PortScanner::registerDeviceDetector()
{
    m_detector.reset();
    wxVariantHash options(m_options);
    if (!(DeviceDetector::optionValue(m_options, "checkAIM") == 1 && m_aimPassCount < 3))
        options["checkAIM"] = 0L;
    m_detector = std::make_unique<DeviceDetector>(this, options);
    m_detector->m_timeout = m_timeout;
    m_detector->m_interWriteDelay = m_interWriteDelay;
}

void PortScanner::write(unsigned char* buffer, int& length)
{
    if (m_state == STATE_DETECTING && m_detector)
        m_detector->write(buffer, length);
}

void PortScanner::read(unsigned char* data, int length)
{
    if (m_state != STATE_DETECTING || !m_detector)
        return;
    m_detector->read(data, length);
    // The detector reports into this scanner; it is replaced only at the next try's startProcess.
    if (m_detector->isFinished())
        m_detector->finish();
}

bool PortScanner::isFinished()
{
    return m_state == STATE_FOUND || m_state == STATE_NOT_FOUND || m_state == STATE_AIM_FOUND;
}

void PortScanner::finish()
{
    if (m_state == STATE_FOUND || m_state == STATE_AIM_FOUND)
    {
        PortScannerEvent event;
        event.m_device = m_device;
        event.m_mode = m_mode;
        event.m_baudRate = m_rateIndex < m_rates.size() ? static_cast<unsigned>(m_rates[m_rateIndex]) : 0;
        report([listener = m_listener, event]() mutable { listener->OnDeviceFound(event); });
    }
    else if (m_state == STATE_NOT_FOUND)
        report([listener = m_listener] { listener->OnDeviceNotFound(); });
}

void PortScanner::reset()
{
    m_rateIndex = 0;
    m_aimPassCount = 0;
    m_state = STATE_START;
    m_device = ECUInfo::DEVICE_NONE;
    m_mode = ECUInfo::MODE_UNKNOWN;
}

void PortScanner::OnDeviceFound(ECUInfo::Device device, ECUInfo::EcuMode mode)
{
    m_device = device;
    m_mode = mode;
    m_state = STATE_FOUND;
}

void PortScanner::OnAIMDeviceFound()
{
    m_device = ECUInfo::DEVICE_AIM;
    m_mode = ECUInfo::MODE_AIM;
    m_state = STATE_AIM_FOUND;
}

void PortScanner::OnDeviceNotFound()
{
    if (m_port && m_port.kind() == CommunicationBase::PORT_KIND_TCP_CLIENT)
    {
        m_state = STATE_NOT_FOUND;
        return;
    }
    if (m_tryCount < 2)
    {
        m_state = STATE_START;
        return;
    }
    ++m_rateIndex;
    if (m_rateIndex < m_rates.size())
    {
        m_tryCount = 0;
        m_state = STATE_START;
        return;
    }
    m_state = STATE_NOT_FOUND;
    ++m_aimPassCount;
    if (DeviceDetector::optionValue(m_options, "checkAIM") == 1 && m_aimPassCount <= 2)
    {
        m_state = STATE_START;
        m_tryCount = 0;
        m_rateIndex = 0;
    }
}
