/*
 * Renders two lists of event times as 16-bit stereo sound, primary events on the first channel and
 * secondary ones on the second, with a short pulse starting at each event. The constructor fixes
 * the number of frames from the latest event; the header and the sample loop both rely on that
 * number. An export fills a temp file through a byte buffer and renames it over the target as its
 * last step, while failures end in one place that removes the temp file.
 */
#include "triggerlog/TriggerLogSaveAudio.h"
#include "triggerlog/WavFormat.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <cmath>

namespace {
constexpr size_t BUFFER_BYTES = 64 * 1024;

// A missing or empty list counts as ending at time 0. The last entry is taken as the latest, so
// the lists must be in ascending order.
double lastOf(const DoubleArray* list)
{
    return list && !list->IsEmpty() ? list->Last() : 0.0;
}
} // namespace

// The lists are kept as pointers, so they must outlive this object, and events added later would
// not be in the frame count. With both null the count isn't computed, and save() refuses before
// using it.
TriggerLogSaveAudio::TriggerLogSaveAudio(DoubleArray* primary, DoubleArray* secondary)
    : m_primary(primary), m_secondary(secondary)
{
    if (m_primary || m_secondary)
        getSampleNo();
}

void TriggerLogSaveAudio::getSampleNo()
{
    const double end = std::max(lastOf(m_primary), lastOf(m_secondary));
    // Rounded up, so that the last event (rarely on a frame's time) still gets the frame that plays it.
    m_sampleCount = static_cast<int64_t>(std::ceil(end / m_samplePeriod)) + 1;
}

void TriggerLogSaveAudio::createSinusoid(wxArrayShort& samples)
{
    // The pulse is 40 samples in four straight ramps of ten: up to 32767, down to 0, down to
    // -32767, then from -29492 back to -1.
    const int a = 32767;
    const int minimum = -32768;
    samples.clear();
    for (int i = 1; i <= 10; ++i)
        samples.push_back(static_cast<short>(i * a / 10));
    for (int n = -1; n >= -10; --n)
        samples.push_back(static_cast<short>(a + n * a / 10));
    for (int n = -1; n >= -10; --n)
        samples.push_back(static_cast<short>(std::max(n * a / 10, minimum)));
    for (int j = 1; j <= 10; ++j)
        samples.push_back(static_cast<short>(static_cast<int16_t>(j * a / 10 + minimum)));
}

bool TriggerLogSaveAudio::saveToWaw(const wxString& fileName)
{
    return save(fileName, true);
}

bool TriggerLogSaveAudio::saveToRaw(const wxString& fileName)
{
    return save(fileName, false);
}

bool TriggerLogSaveAudio::fail(const wxString& reason)
{
    m_error = reason;
    // Closed before the removal, because some platforms refuse to delete an open file.
    if (m_file.IsOpened())
        m_file.Close();
    if (!m_tempName.empty() && wxFileExists(m_tempName))
        wxRemoveFile(m_tempName);
    return false;
}

bool TriggerLogSaveAudio::save(const wxString& fileName, bool withHeader)
{
    m_error.clear();
    // flush() only ever sets this flag, so each export has to reset it.
    m_writeFailed = false;
    if (!m_primary && !m_secondary)
        return fail("There are no trigger events to export.");
    // Checked before any file is created, as the header stores sizes in 32 bits; raw sound has no
    // header and skips the limit.
    if (withHeader && m_sampleCount > MAX_WAV_FRAMES)
        return fail(wxString::Format("The log is too long for a WAV file (%lld sample frames, at most %lld); "
                                     "export it as raw sound instead.",
                                     static_cast<long long>(m_sampleCount),
                                     static_cast<long long>(MAX_WAV_FRAMES)));
    if (!createFile(fileName))
        return fail("The file \"" + fileName + "\" cannot be created.");
    if (withHeader && !writeHeader())
        return fail("The file \"" + fileName + "\" cannot be written.");
    if (!writeData())
        return fail("The file \"" + fileName + "\" cannot be written.");
    if (!wxRenameFile(m_tempName, fileName, true))
        return fail("The file \"" + fileName + "\" cannot be replaced.");
    m_tempName.clear();
    notifyObservers(100);
    return true;
}

bool TriggerLogSaveAudio::createFile(const wxString& path)
{
    // The sound goes to a temp name beside the target; a failed export leaves an older file as it was.
    m_tempName = path + ".part";
    // No byte of an earlier export may end up ahead of this one's data.
    m_buffer.clear();
    m_buffer.reserve(BUFFER_BYTES);
    return m_file.Create(m_tempName, true,
                         wxS_IRUSR | wxS_IWUSR | wxS_IRGRP | wxS_IWGRP | wxS_IROTH | wxS_IWOTH) &&
           m_file.IsOpened();
}

void TriggerLogSaveAudio::put16(int value)
{
    // Low byte first, as WAV expects: 0x1234 is stored as 34 12, and -2 as FE FF. A failed flush
    // isn't reported here but stays in m_writeFailed for the caller to check.
    m_buffer.push_back(static_cast<unsigned char>(value & 0xFF));
    m_buffer.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
    if (m_buffer.size() >= BUFFER_BYTES)
        flush();
}

void TriggerLogSaveAudio::put32(uint32_t value)
{
    put16(static_cast<int>(value & 0xFFFF));
    put16(static_cast<int>(value >> 16));
}

bool TriggerLogSaveAudio::flush()
{
    if (!m_buffer.empty() && m_file.Write(m_buffer.data(), m_buffer.size()) != m_buffer.size())
        m_writeFailed = true;
    // Emptied even after a failed write, so the buffer cannot keep growing.
    m_buffer.clear();
    return !m_writeFailed;
}

bool TriggerLogSaveAudio::writeHeader()
{
    // The header only enters the buffer here and reaches the disk with the first flush, so a write
    // error on it shows up in writeData().
    for (unsigned char byte :
         WavFormat::stereo16Header(static_cast<uint32_t>(m_sampleCount), static_cast<uint32_t>(m_sampleRate)))
        m_buffer.push_back(byte);
    return !m_writeFailed;
}

bool TriggerLogSaveAudio::writeData()
{
    struct Channel
    {
        const DoubleArray* list;
        size_t next = 0;
        wxArrayShort pulse{};
        size_t played = 0;
    };
    Channel channels[2] = {{m_primary}, {m_secondary}};
    wxArrayShort pulse;
    createSinusoid(pulse);
    const double end = std::max(lastOf(m_primary), lastOf(m_secondary));
    // One integer frame index gives both the time of a frame and the count the header announced, so the
    // data always holds exactly the frames the header says.
    for (int64_t frame = 0; frame < m_sampleCount; ++frame)
    {
        const double t = frame * m_samplePeriod;
        for (Channel& channel : channels)
        {
            // At most one event starts per frame and channel; a second one due in the same frame
            // starts on the next and restarts the pulse.
            if (channel.list && channel.next < channel.list->GetCount() && t >= (*channel.list)[channel.next])
            {
                channel.pulse = pulse;
                channel.played = 0;
                ++channel.next;
            }
            int sample = m_silence;
            if (channel.played < channel.pulse.size())
                sample = channel.pulse[channel.played++];
            // Written for a channel without a list too, as silence, since every frame needs both
            // samples to keep the channels in step.
            put16(sample);
        }
        if (m_writeFailed)
            return false;
        if (++m_progressCounter % 1001 == 0)
            notifyObservers(end > 0 ? static_cast<int>(t * 100 / end) : 0);
    }
    // Writes the remainder that never filled the buffer.
    if (!flush())
        return false;
    // Closing comes before the rename in save() and can still report a late write error.
    if (!m_file.Flush() || !m_file.Close())
        return false;
    return true;
}
