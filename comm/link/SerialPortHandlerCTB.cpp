/*
 * Adapts the shared serial transport to a configuration whose port name is narrow text, and
 * restricts which baud rates reach the device. The rate is stored first and applied only if the
 * port is open.
 */
#include "comm/link/SerialPortHandlerCTB.h"

#include "common/Logger.h"
#include "common/TextChars.h"
#include "config/SerialConfig.h"

SerialPortHandlerCTB::SerialPortHandlerCTB(SerialConfig* config)
    : SerialPortTransport(nullptr, {"SerialPortHandlerCTB", false, true, true, true})
{
    m_config = config;
    // A virtual call in a constructor runs this class's own version, so the configured rate passes
    // the same filter as later changes.
    if (m_config)
        setBaudRate(static_cast<int>(m_config->getBaudRate()));
}

SerialPortHandlerCTB::~SerialPortHandlerCTB()
{
    Logger::log(LOG_MESSAGE, "SerialPortHadlerCTB DTOR");
    m_file.Close();
}

wxString SerialPortHandlerCTB::deviceName() const
{
    const char* narrow = m_config ? m_config->getPortNameC() : nullptr;
    return narrow ? TextChars::fromUtf8(narrow) : wxString();
}

void SerialPortHandlerCTB::setBaudRate(int rate)
{
    Logger::logf(LOG_MESSAGE, "SerialPortHandlerCTB::setBaudRate: %i", rate);
    switch (rate)
    {
    case 4800:
    case 9600:
    case 38400:
    case 57600:
    case 115200:
        break;
    // 19200 itself also arrives here; 230400, for example, is turned into 19200.
    default:
        rate = 19200;
    }
    // Stored before the device is asked, so a refusal is logged but the new rate stays stored.
    storeRate(rate);
    if (m_file.IsOpen() && !m_file.SetBaudRate(static_cast<unsigned long>(rate)))
        Logger::log(LOG_ERROR,
                    wxString::Format("SerialPortHandlerCTB: the device refused the baud rate %i", rate));
}

int SerialPortHandlerCTB::clear()
{
    // At most 64 reads of 8 bytes, so a line that keeps sending cannot hold the caller beyond 512
    // bytes.
    return clearSerialBufferCircle(8, 64);
}
