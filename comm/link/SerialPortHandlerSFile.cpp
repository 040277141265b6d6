#include "comm/link/SerialPortHandlerSFile.h"

#include "comm/link/CommunicationControllerClient.h"
#include "comm/link/SerialPortHelper.h"
#include "common/Logger.h"
#include "common/QuorException.h"
#include "config/SerialConfig.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/prctl.h>

namespace {

// A port another open locks is most often one that open lets go of within moments: the previous worker of
// the link closing it, or another program probing a device that just appeared under that name. The tries
// span about 1.3 s, so that a machine busy enough to delay such a close does not turn it into a port that
// cannot be opened, while a port another program keeps is told soon enough.
constexpr int OpenAttempts = 12;
constexpr unsigned OpenPauseStepMs = 20;

// The link tries a port that is gone about once a second, each time through a transport made afresh: the
// program log is told why a port cannot be opened once per user of the port (the link, a tool window) and
// port, again only when the reason changes, and when it opens again, not once a try.
struct OpenFailure
{
    wxString why;
    unsigned tries = 0;
};
std::mutex s_openFailuresLock;
std::map<wxString, OpenFailure> s_openFailures;

wxString failureKey(const char* user, const wxString& port)
{
    return wxString(user) + '\n' + port;
}

/// Whether `why` is news for `port` (and records the failed try).
bool openFailureIsNews(const char* user, const wxString& port, const wxString& why)
{
    std::lock_guard<std::mutex> lock(s_openFailuresLock);
    OpenFailure& told = s_openFailures[failureKey(user, port)];
    ++told.tries;
    if (told.why == why)
        return false;
    told.why = why;
    return true;
}

/// The failed tries of `port` since it last opened, forgotten now that it opens; 0 when none failed.
unsigned openFailureEnded(const char* user, const wxString& port)
{
    std::lock_guard<std::mutex> lock(s_openFailuresLock);
    auto found = s_openFailures.find(failureKey(user, port));
    if (found == s_openFailures.end())
        return 0;
    const unsigned tries = found->second.tries;
    s_openFailures.erase(found);
    return tries;
}

} // namespace

unsigned SerialPortTransport::failedOpens(const char* user, const wxString& port)
{
    std::lock_guard<std::mutex> lock(s_openFailuresLock);
    auto found = s_openFailures.find(failureKey(user, port));
    return found == s_openFailures.end() ? 0 : found->second.tries;
}

SerialPortTransport::SerialPortTransport(SerialConfig* config, const Flavour& flavour)
    : CommunicationBase(PORT_KIND_OTHER), m_config(config), m_flavour(flavour)
{
    if (m_config)
        storeRate(static_cast<int>(m_config->getBaudRate()));
}

SerialPortTransport::~SerialPortTransport() = default;

wxString SerialPortTransport::getPortName() const
{
    return m_config ? m_config->getPortName() : wxString();
}

wxString SerialPortTransport::deviceName() const
{
    return getPortName();
}

void SerialPortTransport::trafficText(const wxString& text)
{
    if (m_flavour.logsTraffic)
        log(text);
}

bool SerialPortTransport::storeRate(int rate)
{
    if (rate <= 0)
    {
        Logger::logf(LOG_MESSAGE, "%s: baud rate %i refused, keeping %i", m_flavour.name, rate,
                     m_baudRate.load());
        return false;
    }
    m_baudRate = rate;
    return true;
}

int SerialPortTransport::getTimeOut(unsigned bytes) const
{
    const double rate = m_baudRate;
    return static_cast<int>(bytes * (12000.0 / rate) + 120000.0 / rate);
}

int SerialPortTransport::open()
{
    if (m_file.IsOpen())
        return 0;
    if (m_flavour.fixedLineSettings)
    {
        m_file.setDataBits(8);
        m_file.setParity('N');
        m_file.setStopBits(1);
    }
    else
    {
        m_file.setDataBits(getDataBits());
        m_file.setParity(getParity());
        m_file.setStopBits(getStopBits());
    }
    const wxString name = deviceName();
    trafficText("[INFO] Opening port " + getPortName());
    if (SerialPortHelper2::isWindowsPortName(name))
    {
        if (openFailureIsNews(m_flavour.name, name, "a Windows port name"))
            Logger::log(LOG_ERROR, wxString::Format("%s: \"%s\" is a Windows port name; choose a serial "
                                                    "device such as /dev/ttyUSB0 in the link settings",
                                                    m_flavour.name, name));
    }
    else
    {
        for (int attempt = 0; attempt < OpenAttempts; ++attempt)
        {
            if (m_file.Open(name, static_cast<unsigned long>(m_baudRate.load())))
            {
                if (const unsigned failed = openFailureEnded(m_flavour.name, name))
                    Logger::log(LOG_MESSAGE, wxString::Format("%s: %s opens again (%u tries failed)",
                                                              m_flavour.name, name, failed));
                resetCounters();
                trafficText("[INFO] Port open");
                return 0;
            }
            // A port another open still locks: give it a moment before the next try.
            const int error = m_file.lastError();
            if ((error == EWOULDBLOCK || error == EBUSY) && attempt + 1 < OpenAttempts)
                CommunicationClock::sleepMs(OpenPauseStepMs * static_cast<unsigned>(attempt + 1));
        }
        const wxString why = std::strerror(m_file.lastError());
        if (openFailureIsNews(m_flavour.name, name, why))
            Logger::log(LOG_ERROR, wxString::Format("%s: cannot open %s: %s (told again when that changes)",
                                                    m_flavour.name, name, why));
    }
    trafficText("[ERR] Cannot open port");
    throw SerialException(SP_CANNOT_OPEN);
}

void SerialPortTransport::close()
{
    trafficText("[INFO] Port closed");
    m_file.Close();
}

void SerialPortTransport::dropOutput()
{
    if (!m_file.IsOpen())
        return;
    trafficText("[INFO] Unsent output dropped");
    m_file.DropOutput();
}

int SerialPortTransport::clear()
{
    trafficText("[INFO] Clear");
    return m_file.PurgeComm() ? 1 : 0;
}

int SerialPortTransport::reportLost()
{
    Logger::log(LOG_ERROR, wxString::Format("%s: the device %s has gone", m_flavour.name, getPortName()));
    trafficText("[ERR] Port lost");
    return -1;
}

int SerialPortTransport::Read(unsigned char* buffer, unsigned max)
{
    open();
    unsigned n = 0;
    const unsigned waiting = m_file.BytesInComm();
    if (waiting > 0)
    {
        if (!m_file.Read(buffer, std::min(waiting, max), &n))
            return reportLost();
    }
    else if (m_file.IsLost())
    {
        return reportLost();
    }
    if (m_flavour.logsTraffic)
        log(false, buffer, n);
    m_incoming += static_cast<int>(n);
    return static_cast<int>(n);
}

void SerialPortTransport::waitForInput(unsigned ms)
{
    m_file.WaitReadable(ms);
}

void SerialPortTransport::awaitBytes(unsigned count, unsigned maxMs)
{
    const unsigned waiting = m_file.BytesInComm();
    const int rate = getBaudRate();
    if (waiting >= count || rate <= 0)
        return;
    // One timed sleep for the rest of the answer: the time its bytes take on the line, so the thread wakes
    // about when the last of them is in. The system's usual slack of 50 us on a timed wait is most of a
    // byte at 115200 baud: the worker's thread asks for none.
    thread_local const bool precise = ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)precise;
    const long long bits = static_cast<long long>(count - waiting) * bitsPerByte();
    const auto wire = std::chrono::microseconds(bits * 1000000 / rate);
    std::this_thread::sleep_for(std::min<std::chrono::microseconds>(wire, std::chrono::milliseconds(maxMs)));
}

int SerialPortTransport::ReadString(unsigned char* buffer, unsigned length)
{
    open();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(getTimeOut(length));
    const int n = m_file.Readv(buffer, length, deadline, true);
    if (n < 0)
        return reportLost();
    if (m_flavour.logsTraffic)
        log(false, buffer, static_cast<unsigned>(n));
    if (m_flavour.countsReadString)
        m_incoming += n;
    return n;
}

int SerialPortTransport::SendString(const unsigned char* data, unsigned length)
{
    open();
    unsigned written = 0;
    const bool ok = m_file.Write(data, length, &written);
    if (m_flavour.logsTraffic)
        log(true, data, length);
    if (ok && written == length)
    {
        m_outgoing += static_cast<int>(length);
        return static_cast<int>(length);
    }
    Logger::log(LOG_ERROR, wxString::Format("%s::SendString() WRITE FAILED!", m_flavour.name));
    trafficText("[ERR] Write failed");
    throw SerialException(SP_WRITE_ERROR);
}

void SerialPortTransport::setBaudRate(int rate)
{
    if (m_flavour.logsBaudBeforeApplying)
        Logger::logf(LOG_MESSAGE, "%s::setBaudRate: %i", m_flavour.name, rate);
    if (storeRate(rate) && m_file.IsOpen() && !m_file.SetBaudRate(static_cast<unsigned long>(rate)))
    {
        Logger::log(LOG_ERROR, wxString::Format("%s: the device refused the baud rate %i: %s", m_flavour.name,
                                                rate, std::strerror(m_file.lastError())));
        trafficText(wxString::Format("[ERR] Baudrate change to %d failed", rate));
    }
    if (!m_flavour.logsBaudBeforeApplying)
        Logger::logf(LOG_MESSAGE, "%s::setBaudRate: %i", m_flavour.name, rate);
    trafficText(wxString::Format("[INFO] Baudrate change to %d", rate));
}

int SerialPortTransport::clearSerialBuffer(unsigned n)
{
    std::vector<unsigned char> scratch(n + 32);
    const int got = ReadString(scratch.data(), n);
    return std::max(got, 0);
}

int SerialPortTransport::clearSerialBufferCircle(unsigned n, unsigned repeat)
{
    int drained = 0;
    for (unsigned i = 0; i < repeat; ++i)
    {
        const int got = clearSerialBuffer(n);
        if (got < static_cast<int>(n))
            return drained + got;
        drained += static_cast<int>(n);
    }
    return -1;
}

SerialPortHandlerSFile::SerialPortHandlerSFile(SerialConfig* config)
    : SerialPortTransport(config, {"SerialPortHandlerSFile", true, false, true, false})
{
}

SerialPortHandlerSFile::~SerialPortHandlerSFile()
{
    Logger::log(LOG_MESSAGE, "SerialPortHandlerSFileSFile DTOR");
    m_file.Close();
}

SerialPortHandler::SerialPortHandler(SerialConfig* config)
    : SerialPortTransport(config, {"SerialPortHandler", false, true, false, true})
{
}

SerialPortHandler::~SerialPortHandler()
{
    Logger::log(LOG_MESSAGE, "SerialPortHandler DTOR");
    m_file.Close();
}
