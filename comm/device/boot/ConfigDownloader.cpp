/*
 * Fetches an ECU's configuration in two dumps and collects the lines into a file. The downloader
 * goes through SEND and WAIT_LINES for each dump, then CHECK_MODE, where it passes its reads and
 * writes to a nested client and learns the result as that client's listener. Because a dump has no
 * end marker, silence moves the state on. The saver is separate: it takes line packets as events,
 * gathers the text in memory and writes the file once the end packet has come.
 */
#include "comm/device/boot/ConfigDownloader.h"

#include "comm/device/DeviceDetector.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/AtomicFile.h"
#include "common/Logger.h"
#include "common/wxVariantHash.h"
#include "config/ErrorPresenter.h"

#include <wx/filefn.h>

#include <algorithm>

ConfigDownloader::ConfigDownloader(ConfigDownloadListener* listener, TimeoutListener* timeoutListener,
                                   VezaPacketReceiver* receiver, ModeCheckFactory modeCheck)
    : m_listener(listener), m_timeoutListener(timeoutListener), m_receiver(receiver),
      m_modeCheckFactory(std::move(modeCheck))
{
}

ConfigDownloader::ModeCheckFactory ConfigDownloader::deviceDetectorCheck()
{
    return [](DeviceDetectorListener* listener) -> std::unique_ptr<CommunicationControllerClient> {
        return std::make_unique<DeviceDetector>(listener, wxVariantHash());
    };
}

void ConfigDownloader::fail(const wxString& reason)
{
    LOG_HERE(reason);
    if (m_failReason.empty())
        m_failReason = reason;
    m_state = FAILED;
}

int ConfigDownloader::dumpEndSilence() const
{
    // With a time-out of 500 ms the limit is 2500 ms; a longest pause of 1500 ms raises it to 3000
    // ms, so that a slow dump is not cut at its next pause.
    return std::max(DumpEndSilenceMs + m_timeout, 2 * m_longestGapMs);
}

void ConfigDownloader::startModeCheck()
{
    ++m_modeChecks;
    m_recheck = false;
    m_modeCheck = m_modeCheckFactory(this);
    m_modeCheck->setTimeout(std::max(m_timeout, ModeCheckTimeoutMs));
    m_modeCheck->setInterWriteDelay(m_interWriteDelay);
    m_state = CHECK_MODE;
}

void ConfigDownloader::write(unsigned char* buffer, int& length)
{
    if (m_state == SEND)
    {
        const char* command = m_firstPass ? "mcd" : "mct";
        std::copy(command, command + 3, buffer);
        length = 3;
        m_silenceTimer.start(dumpEndSilence());
        m_state = WAIT_LINES;
    }
    else if (m_state == CHECK_MODE && m_modeCheck)
        m_modeCheck->write(buffer, length);
}

void ConfigDownloader::takeByte(unsigned char byte)
{
    // The buffer counts CR and LF as well: 254 characters of text still fit, and a line of 255
    // fails at its 257th byte.
    if (m_lineLength >= LineBufferSize)
    {
        // A line that does not end within the buffer is no configuration line: cutting it would save
        // a corrupt configuration.
        fail("configuration line longer than the line buffer");
        return;
    }
    m_line[m_lineLength++] = byte;
    if (m_lineLength < 2 || m_line[m_lineLength - 2] != 0x0D || byte != 0x0A)
        return;
    ++m_lineCount;
    // Empty lines are counted over both dumps, and the second one ends the download.
    if (m_lineLength == 2 && ++m_emptyLineCount >= MaxEmptyLines)
    {
        fail("too many empty lines");
        return;
    }
    // The pause is read before the timer is restarted below. The very first line is left out,
    // since its wait is the ECU's answer to the command, not a pause in the dump.
    if (m_lineCount > 1)
        m_longestGapMs = std::max(m_longestGapMs, m_silenceTimer.getElapsedTime());
    // The CR becomes the terminator that the packet size includes: "ab" CR LF is 4 bytes and goes
    // out as size 3. A full buffer gives 255, the most the size byte can hold.
    m_line[m_lineLength - 2] = 0;
    if (m_receiver)
        report([receiver = m_receiver, packet = VEZAPacket(0, VezaTypesHelper::VEZA_CONFIG_LINE,
                                                           static_cast<unsigned char>(m_lineLength - 1),
                                                           m_line, 0)] { receiver->receive(packet); });
    m_silenceTimer.start(dumpEndSilence());
    m_lineLength = 0;
}

void ConfigDownloader::read(unsigned char* data, int length)
{
    if (m_state == CHECK_MODE)
    {
        if (!m_modeCheck)
            return;
        m_modeCheck->read(data, length);
        if (m_modeCheck->isFinished())
            m_modeCheck->finish();
        // Done after finish() has returned, because startModeCheck() destroys the client that is
        // reporting.
        if (m_recheck)
            startModeCheck();
        return;
    }
    if (m_state != WAIT_LINES)
        return;
    if (length > 0)
    {
        takeByte(data[0]);
        return;
    }
    sleepMs(getSleepTime());
    if (!m_silenceTimer.isExpired())
        return;
    if (m_lineCount < MinLines)
    {
        // Silence instead of the dump: an ECU that takes the command and sends nothing still answers the
        // mode check, a link that is gone (a cable pulled from the ECU) does not; which it was is asked
        // before the user is told.
        if (!m_modeCheckFactory)
        {
            fail(wxString::Format("the ECU sent %u lines", m_lineCount));
            return;
        }
        m_silentDump = true;
        startModeCheck();
    }
    else if (m_firstPass)
    {
        // The second dump goes through the same states; an unfinished line from the first is
        // dropped.
        m_firstPass = false;
        m_silenceTimer.start(dumpEndSilence());
        m_lineLength = 0;
        m_state = SEND;
    }
    else if (!m_modeCheckFactory)
        fail("no Man-mode check available");
    else
        startModeCheck();
}

void ConfigDownloader::OnDeviceFound(ECUInfo::Device, ECUInfo::EcuMode mode)
{
    // An answer in whatever mode shows that the link works, so the missing dump is the failure to
    // report.
    if (m_silentDump)
        fail(wxString::Format("the ECU sent %u lines", m_lineCount));
    else if (mode == ECUInfo::MODE_MAN)
        m_state = FINISHED;
    else
        fail("the ECU left its menu during the dump");
}

void ConfigDownloader::OnDeviceNotFound()
{
    // startModeCheck() has already counted the current check: after 1 and 2 another follows, after
    // 3 the ECU counts as gone.
    if (m_modeChecks < ModeCheckTries)
    {
        m_recheck = true;
        return;
    }
    if (m_silentDump)
        fail(wxString::Format("the link to the ECU was lost: it no longer answers (%u lines of the "
                              "configuration came)",
                              m_lineCount));
    else
        fail("the ECU no longer answered after the dump");
}

bool ConfigDownloader::isFinished()
{
    return m_state == FINISHED || m_state == FAILED;
}

void ConfigDownloader::finish()
{
    if (m_state == FAILED)
    {
        if (m_listener)
            report(
                [listener = m_listener, value = m_failReason] { listener->OnConfigDownloadFailed(value); });
        if (m_timeoutListener)
            report([listener = m_timeoutListener] { listener->OnTimeout(); });
    }
    else if (m_listener)
        report([listener = m_listener] { listener->OnConfigDownloaded(); });
}

namespace {
ConfigSaver2::ProgressFactory& progressFactory()
{
    static ConfigSaver2::ProgressFactory factory;
    return factory;
}
} // namespace

ConfigSaver2::ConfigSaver2() = default;

void ConfigSaver2::setProgressFactory(ProgressFactory factory)
{
    progressFactory() = std::move(factory);
}

void ConfigSaver2::init(const wxString& path, const wxString& header)
{
    m_path = path;
    m_header = header;
    m_error.clear();
    m_lineCount = 0;
    // No line feed is added after the header, so it has to bring its own.
    m_content = header.empty() ? std::string() : std::string(header.mb_str(wxConvLocal));
    m_open = true;
    m_complete = false;
    m_written = false;
    if (m_showProgress && progressFactory())
        m_progress = progressFactory()();
}

void ConfigSaver2::onInputEvent(InputEvent& event)
{
    const VEZAPacket& packet = event.GetPacket();
    if (packet.getType() == VezaTypesHelper::VEZA_CONFIG_LINE && packet.size() > 0)
    {
        // The packet size includes the terminating zero, which is left off here; the size test
        // above keeps the subtraction from wrapping round.
        write(packet.data(), packet.size() - 1u);
        if (m_progress)
        {
            ++m_lineCount;
            m_progress->pulse(wxString::Format("Line: %d", m_lineCount));
        }
    }
    else if (packet.getType() == VezaTypesHelper::VEZA_TABLES_END)
    {
        // Must be set before close(), which otherwise drops the text.
        m_complete = true;
        if (close())
            Logger::log(LOG_MESSAGE, "Firmware config has been saved to: " + m_path);
    }
    event.Skip();
}

void ConfigSaver2::write(const unsigned char* bytes, unsigned length)
{
    if (!m_open)
        return;
    // The 1 is the line feed. A text that would pass the limit closes the save, so no shortened
    // file is written.
    if (m_content.size() + length + 1 > MaxBytes)
    {
        setError("the configuration text is too long");
        m_open = false;
        return;
    }
    m_content.append(reinterpret_cast<const char*>(bytes), length);
    m_content += '\n';
}

void ConfigSaver2::setError(const wxString& error)
{
    if (!m_error.empty())
        return;
    m_error = error;
    ErrorPresenter::get().userLog(2, "The configuration could not be saved to " + m_path + ": " + error);
}

bool ConfigSaver2::close()
{
    m_progress.reset();
    // A repeated close() returns the earlier result and does not write again.
    if (!m_open)
        return m_written;
    m_open = false;
    m_lineCount = 0;
    if (m_complete)
    {
        wxString error;
        if (AtomicFile::write(m_path, m_content, &error))
            m_written = true;
        else
            setError(error);
    }
    m_content.clear();
    return m_written;
}

bool ConfigSaver2::deleteFile()
{
    if (!m_written)
        return true;
    // Cleared first, so a second call removes nothing, even if a new file has appeared at the
    // path.
    m_written = false;
    return !wxFileExists(m_path) || wxRemoveFile(m_path);
}
