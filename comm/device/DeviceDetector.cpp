#include "comm/device/DeviceDetector.h"

#include "comm/device/DeviceLinkConstants.h"
#include "comm/link/TcpPortScanner.h"

const unsigned char DeviceDetector::Probe[7] = {0x53, 0x6D, 0x78, 0x63, 0x2E, 0xFF, 0x7E};

namespace {
struct Banner
{
    const char* text;
    ECUInfo::Device device;
    ECUInfo::EcuMode mode;
};

// Order matters: when two rows complete on the same byte the later one wins ("GPSQUOR..." also
// completes the plain MegaTune banner).
const Banner Banners[] = {
    {"QUOR Tarvel k7", ECUInfo::DEVICE_K7, ECUInfo::MODE_MEGATUNE},
    {"GPSQUOR Tarvel k7", ECUInfo::DEVICE_K7, ECUInfo::MODE_GPS},
    {"Yes, menu and comm worx", ECUInfo::DEVICE_K7, ECUInfo::MODE_MAN},
    {"AVREFI1", ECUInfo::DEVICE_K7, ECUInfo::MODE_BOOT},
    {"AVR3", ECUInfo::DEVICE_K7, ECUInfo::MODE_BOOT},
    {"QUOR Zelta WBO2 v", ECUInfo::DEVICE_ZELTA, ECUInfo::MODE_MEGATUNE},
    {"MenuPingx", ECUInfo::DEVICE_ZELTA, ECUInfo::MODE_MAN},
    {"AVR2", ECUInfo::DEVICE_ZELTA, ECUInfo::MODE_BOOT},
};
} // namespace

void DeviceDetector::installAsTcpDetector()
{
    TcpPortScanner::setDetectorFactory([](DeviceDetectorListener* listener, unsigned timeout) {
        auto* detector = new DeviceDetector(listener, wxVariantHash());
        detector->m_timeout = static_cast<int>(timeout);
        return detector;
    });
}

long DeviceDetector::optionValue(const wxVariantHash& options, const wxString& key)
{
    const auto it = options.find(key);
    if (it == options.end() || it->second.IsNull())
        return 0;
    long value = 0;
    return it->second.Convert(&value) ? value : 0;
}

DeviceDetector::DeviceDetector(DeviceDetectorListener* listener, const wxVariantHash& options)
    : m_options(options), m_listener(listener)
{
    for (const Banner& banner : Banners)
        m_recognizers.push_back(std::make_unique<DeviceRecognizer>(new StringRecognizer(banner.text),
                                                                   banner.device, banner.mode));
    if (optionValue(m_options, "checkAIM") == 1)
    {
        m_aimRecognizer = std::make_unique<AIMRecognizer>();
        m_state = STATE_AIM;
    }
}

void DeviceDetector::write(unsigned char* buffer, int& length)
{
    if (m_state != STATE_PROBE)
        return;
    put(buffer, length, Probe, sizeof(Probe));
    m_timer.start(m_timeout + 256);
    m_state = STATE_ANSWER;
}

void DeviceDetector::read(unsigned char* data, int length)
{
    switch (m_state)
    {
    case STATE_AIM:
        readAim(data, length);
        break;
    case STATE_ANSWER:
        if (m_timer.isTimedout())
        {
            m_result = RESULT_NOT_FOUND;
            m_state = STATE_FINISHED;
            return;
        }
        sleepMs(m_sleepTime);
        if (length > 0)
            readAnswer(data[0]);
        break;
    case STATE_DRAIN:
        sleepMs(1);
        if (++m_drainCount >= m_drainLimit)
            m_state = STATE_FINISHED;
        break;
    default:
        break;
    }
}

void DeviceDetector::readAim(unsigned char* data, int length)
{
    if (!m_timer.isStarted())
        m_timer.start(m_timeout + 1000 * static_cast<int>(optionValue(m_options, "aimfallbacktime")));
    if (length > 0)
    {
        for (int i = 0; i < length; ++i)
            if (m_aimRecognizer->feed(static_cast<char>(data[i])))
                ++m_aimRecordCount;
        m_aimByteCount += static_cast<unsigned>(length);
        sleepMs(1);
        if (m_aimByteCount > 299)
        {
            m_result = m_aimRecordCount >= 6 ? RESULT_AIM : RESULT_NOT_FOUND;
            m_state = STATE_FINISHED;
        }
        return;
    }
    if (m_timer.isTimedout())
        m_state = STATE_PROBE;
    else
        sleepMs(m_sleepTime);
}

void DeviceDetector::readAnswer(unsigned char byte)
{
    for (const auto& row : m_recognizers)
    {
        if (row->feed(static_cast<char>(byte)))
        {
            m_device = row->m_device;
            m_mode = row->m_mode;
            m_result = RESULT_FOUND;
            m_drainCount = 0;
            m_drainLimit = m_device == ECUInfo::DEVICE_ZELTA ? 512 : 16;
            m_state = STATE_DRAIN;
        }
    }
    if (m_frameParser.parse(byte))
    {
        if (m_frameParser.getType() == DeviceLink::TriggerFrameErrorType)
        {
            m_device = ECUInfo::DEVICE_K7;
            m_mode = ECUInfo::MODE_TRIGGER_FRAME;
            m_result = RESULT_FOUND;
            m_state = STATE_FINISHED;
        }
    }
    else if (m_frameParser.lastResult() == DeviceFrameReceiver::FRAME_BAD_CRC && m_state == STATE_ANSWER)
    {
        if (m_probeRetries < MaxProbeRetries)
        {
            ++m_probeRetries;
            m_timer.start(m_timeout + 256);
            m_state = STATE_PROBE;
        }
        else
        {
            m_result = RESULT_NOT_FOUND;
            m_state = STATE_FINISHED;
        }
    }
}

void DeviceDetector::finish()
{
    DeviceDetectorListener* listener = m_listener;
    if (m_result == RESULT_FOUND)
        report([listener, device = m_device, mode = m_mode] { listener->OnDeviceFound(device, mode); });
    else if (m_result == RESULT_AIM)
        report([listener] { listener->OnAIMDeviceFound(); });
    else
        report([listener] { listener->OnDeviceNotFound(); });
}
