/*
 * Identifies a bootloader with a state machine driven from two sides: write() sends the queries
 * and read() advances the state by one received byte per call. The banner is followed by a device
 * byte, which picks the route: boot state and serial number, or the older bootloader's second
 * banner and checksum query. What is learnt gathers in m_info, and finish() hands it to the
 * listener or reports a time-out.
 */
#include "comm/device/boot/BootStateDetector.h"

#include "comm/device/boot/BootloaderProtocol.h"
#include "common/Logger.h"
#include "common/Math.h"

#include <memory>

BootStateDetector::BootStateDetector(BootStateListener* listener, TimeoutListener* timeoutListener,
                                     bool flood, bool stopFloodOnAnswer)
    : m_flood(flood), m_stopFloodOnAnswer(stopFloodOnAnswer), m_listener(listener),
      m_timeoutListener(timeoutListener)
{
}

void BootStateDetector::write(unsigned char* buffer, int& length)
{
    // Flooding repeats the 'S' on each call and, if asked to, stops at the first byte that comes
    // in, before the banner is complete. The switch below still runs, so a checksum query that is
    // due replaces the 'S' in the buffer.
    if (m_flood && (!m_stopFloodOnAnswer || !m_answered))
    {
        buffer[0] = 'S';
        length = 1;
        if (!m_timer.isRunning())
        {
            m_timer.start(getTimeout());
            m_state = BSD_WAIT_BANNER;
        }
    }
    switch (m_state)
    {
    case BSD_START:
        buffer[0] = 'S';
        length = 1;
        // In a single query this one period covers the whole exchange; later steps do not restart
        // it.
        m_timer.start(QueryTimeoutMs);
        m_state = BSD_WAIT_BANNER;
        break;
    case BSD_SEND_CHECKSUM_QUERY: {
        // The old bootloader's marker page, by word address, then its checksum.
        unsigned char address[2];
        // Page 503 of 256 bytes starts at byte 128768, which is word 64384 or 0xFB80, so the query
        // carries 0xFB and 0x80.
        BootloaderProtocol::wordAddress(BootloaderProtocol::MarkerPage, 256, address);
        const unsigned char query[6] = {'A', address[0], address[1], 'D', 'l', 'l'};
        std::copy(query, query + 6, buffer);
        length = 6;
        m_checksumCount = 0;
        m_state = BSD_WAIT_CHECKSUM;
        break;
    }
    default:
        break;
    }
}

void BootStateDetector::read(unsigned char* data, int length)
{
    if (m_state == BSD_TIMED_OUT || m_state == BSD_DETECTED)
        return;
    if (m_timer.isExpired())
    {
        // Time running out after the device byte still counts as a detection, with the boot state
        // or serial number possibly absent. The check stands before the length test so that
        // silence can end the wait too.
        m_state = m_info.getDevice() != ECUInfo::DEVICE_NONE ? BSD_DETECTED : BSD_TIMED_OUT;
        return;
    }
    if (length <= 0)
        return;
    const unsigned char byte = data[0];
    switch (m_state)
    {
    case BSD_WAIT_BANNER:
        m_answered = true;
        if (m_banner.feed(char(byte)))
            m_state = BSD_WAIT_DEVICE;
        break;
    case BSD_WAIT_DEVICE:
        waitDevice(byte);
        break;
    case BSD_WAIT_BOOT_STATE:
        waitBootState(byte);
        break;
    case BSD_WAIT_SERIAL_NUMBER:
        waitSerialNumber(byte);
        break;
    case BSD_WAIT_OLD_BANNER:
        if (m_oldBanner.feed(char(byte)))
            m_state = BSD_SEND_CHECKSUM_QUERY;
        break;
    case BSD_WAIT_CHECKSUM:
        waitChkSum(byte);
        break;
    default:
        break;
    }
}

void BootStateDetector::waitDevice(unsigned char byte)
{
    // 'E' settles the device as well, but its boot state comes from the checksum, asked for after
    // the rest of the banner, "FI1". Other bytes are passed over and the wait goes on.
    if (byte == '2')
    {
        m_info.setDevice(ECUInfo::DEVICE_ZELTA);
        m_state = BSD_WAIT_BOOT_STATE;
    }
    else if (byte == '3')
    {
        m_info.setDevice(ECUInfo::DEVICE_K7);
        m_info.m_deviceChar = '3';
        m_state = BSD_WAIT_BOOT_STATE;
    }
    else if (byte == 'E')
    {
        m_info.setDevice(ECUInfo::DEVICE_K7);
        m_state = BSD_WAIT_OLD_BANNER;
    }
}

void BootStateDetector::waitBootState(unsigned char byte)
{
    switch (byte)
    {
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case 'P':
    case 'r':
        m_info.setBootState(byte);
        break;
    case 'v':
        m_info.setBootState(byte);
        // 'v' is both the boot state and the first byte given to the k7 serial recognizer.
        m_serial.feed(char(byte));
        break;
    default:
        // An unknown state is stored as -1 and does not stop the detection; the raw byte stays in
        // m_bootStateChar.
        m_info.setBootState(-1);
        break;
    }
    m_info.m_bootStateChar = byte;
    m_state = BSD_WAIT_SERIAL_NUMBER;
}

void BootStateDetector::waitSerialNumber(unsigned char byte)
{
    if (m_info.getDevice() == ECUInfo::DEVICE_K7)
    {
        if (!m_serial.feed(char(byte)))
            return;
        const std::unique_ptr<TxData> serial(m_serial.getReceivedData());
        const wxString text = serial ? serial->toString() : wxString();
        Logger::log(LOG_MESSAGE, "SerialNumber: " + text);
        m_info.setSerialNumber(text);
        Logger::log(LOG_MESSAGE, ECUInfo::getBootTypeAsString(m_info.getBootType()));
        m_state = BSD_DETECTED;
    }
    else if (m_info.getDevice() == ECUInfo::DEVICE_ZELTA)
    {
        if (!m_zeltaSerial.feed(char(byte)))
            return;
        const std::unique_ptr<TxData> serial(m_zeltaSerial.getReceivedData());
        m_info.setZeltaSerialNumber(serial.get());
        Logger::log(LOG_MESSAGE, "SerialNumber: " + m_info.getSerialNumber());
        m_state = BSD_DETECTED;
    }
    else
        m_state = BSD_DETECTED;
}

void BootStateDetector::waitChkSum(unsigned char byte)
{
    m_checksumAnswer[m_checksumCount++] = byte;
    if (m_checksumCount < 5)
        return;
    // The first byte acknowledges the address command; the other four are the checksum.
    const uint32_t checksum = Math::getNumber(m_checksumAnswer + 1, 4);
    // Any other checksum leaves -1. The '2' and '3' set here are boot states, not the device bytes
    // of waitDevice().
    int state = -1;
    if (checksum == OldMarkerFromFirmware)
    {
        LOG_HERE("old bootloader entered from the firmware");
        state = '2';
    }
    else if (checksum == OldMarkerBad)
    {
        LOG_HERE("old bootloader with a bad marker");
        state = '3';
    }
    m_info.setBootState(state);
    m_state = BSD_DETECTED;
}

bool BootStateDetector::isFinished()
{
    return m_state == BSD_TIMED_OUT || m_state == BSD_DETECTED;
}

void BootStateDetector::finish()
{
    if (m_state == BSD_DETECTED)
    {
        // A Zelta can get here without a serial number when time ran out after its device byte.
        if (m_info.getDevice() == ECUInfo::DEVICE_ZELTA &&
            (m_info.getSerialNumber().empty() || m_info.getSerialNumber() == "UNKNOWN"))
        {
            m_info.setBootType(ECUInfo::BOOT_CHEX);
            LOG_HERE("Zelta without serial number: BOOT_CHEX");
        }
        // The info is captured by value, so the report carries its own copy; the listener has to
        // outlive the report.
        if (m_listener)
            report([listener = m_listener, value = m_info] { listener->OnBootStateDetected(value); });
    }
    else if (m_timeoutListener)
        report([listener = m_timeoutListener] { listener->OnTimeout(); });
}
