// Sound sources of the spark tester: WAV files and the sound card.
#include "audio/AudioInput.h"

#include "common/Logger.h"
#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"

#include <portaudiocpp/BlockingStream.hxx>
#include <portaudiocpp/Device.hxx>
#include <portaudiocpp/DirectionSpecificStreamParameters.hxx>
#include <portaudiocpp/Exception.hxx>
#include <portaudiocpp/StreamParameters.hxx>
#include <portaudiocpp/System.hxx>

#include <wx/time.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {
// Assembles the value byte by byte, independent of the host's byte order and of alignment: 00 77
// 01 00 gives 0x17700, or 96000. The caller must make sure that four bytes are there.
uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t le16(const unsigned char* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
// Upper limit of what open() reads for the header. The data chunk's own header must start within
// it, or the file is refused as having no data chunk.
constexpr size_t HEADER_READ = 64 * 1024;
} // namespace

bool parseWavSource(const unsigned char* bytes, size_t count, uint64_t fileSize, WavSourceLayout& layout,
                    wxString& error)
{
    layout = WavSourceLayout();
    // The length test comes first, so the two tags are compared only when all 12 bytes exist.
    if (count < 12 || std::string(reinterpret_cast<const char*>(bytes), 4) != "RIFF" ||
        std::string(reinterpret_cast<const char*>(bytes) + 8, 4) != "WAVE")
    {
        error = "not a WAV file (no RIFF/WAVE header)";
        return false;
    }
    bool haveFormat = false;
    size_t at = 12;
    // Each step needs a whole 8-byte chunk header, id and size, inside the bytes at hand.
    while (at + 8 <= count)
    {
        const std::string id(reinterpret_cast<const char*>(bytes) + at, 4);
        // Held in 64 bits so that adding a size near 4 GB to an offset does not wrap in the checks
        // below.
        const uint64_t size = le32(bytes + at + 4);
        const size_t body = at + 8;
        if (id == "fmt ")
        {
            // The fields used below end at byte 16 of the chunk; longer format chunks are accepted
            // and their extra bytes skipped.
            if (size < 16 || body + 16 > count)
            {
                error = "truncated format chunk";
                return false;
            }
            const uint16_t format = le16(bytes + body);
            const uint16_t channels = le16(bytes + body + 2);
            const uint32_t rate = le32(bytes + body + 4);
            const uint16_t bits = le16(bytes + body + 14);
            // Format 1 is plain PCM. The extensible format code is refused too, even where it
            // wraps 16-bit PCM.
            if (format != 1)
            {
                error = wxString::Format("not PCM (format %u); 16-bit stereo PCM is needed", format);
                return false;
            }
            if (channels != 2)
            {
                error = wxString::Format("%u channel(s); 16-bit stereo PCM is needed", channels);
                return false;
            }
            if (bits != 16)
            {
                error = wxString::Format("%u bits a sample; 16-bit stereo PCM is needed", bits);
                return false;
            }
            // Zero must not pass, because read() divides by the rate when it paces the frames.
            if (rate == 0 || rate > 1000000)
            {
                error = wxString::Format("sample rate %u out of range", rate);
                return false;
            }
            layout.sampleRate = int(rate);
            haveFormat = true;
        }
        else if (id == "data")
        {
            // The walk ends at the data chunk, so a format chunk behind it would never be seen.
            if (!haveFormat)
            {
                error = "data before the format chunk";
                return false;
            }
            // Measured against the file's length, not count: the samples normally run far beyond
            // the header part held in memory.
            if (body + size > fileSize)
            {
                error =
                    wxString::Format("truncated: the data chunk holds %llu bytes, the file ends after %llu",
                                     (unsigned long long)size, (unsigned long long)(fileSize - body));
                return false;
            }
            layout.dataOffset = body;
            // Cut down to whole 4-byte frames: 4098 bytes become 4096.
            layout.dataBytes = size - size % 4;
            return true;
        }
        // RIFF pads chunks of odd size with one byte. A body at 20 with size 7 puts the next chunk
        // at 28; without the padding the walk would read its id one byte off.
        at = body + size + (size & 1);
    }
    error = haveFormat ? "truncated: no data chunk" : "truncated: no format chunk";
    return false;
}

bool WavFileInput::open(wxString& error)
{
    m_file.close();
    // Error flags from an earlier pass are dropped, so that the same object can be opened again
    // and starts from the beginning.
    m_file.clear();
    m_file.open(std::string(m_path.fn_str()), std::ios::binary);
    if (!m_file)
    {
        error = "cannot open " + m_path;
        return false;
    }
    m_file.seekg(0, std::ios::end);
    const uint64_t size = uint64_t(m_file.tellg());
    m_file.seekg(0);
    std::vector<unsigned char> head(size_t(std::min<uint64_t>(size, HEADER_READ)));
    m_file.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    if (!parseWavSource(head.data(), head.size(), size, m_layout, error))
    {
        error = m_path + ": " + error;
        m_file.close();
        return false;
    }
    // The header read went past the start of the samples, so the position is set back to them. The
    // counters and the clock restart here as well, which makes open() the zero point for pacing.
    m_file.seekg(std::streamoff(m_layout.dataOffset));
    m_left = m_layout.dataBytes;
    m_framesRead = 0;
    m_startMs = wxGetLocalTimeMillis().GetValue();
    return true;
}

int WavFileInput::read(int16_t* samples, int frames, wxString& error)
{
    if (!m_file.is_open())
    {
        error = "the WAV source is not open";
        return -1;
    }
    // A negative frame count is treated as zero, and the request stops at the data chunk's end so
    // that later chunks are not played as sound. With 1000 bytes left, a request for 1024 frames
    // yields 250.
    const uint64_t want = std::min<uint64_t>(uint64_t(std::max(frames, 0)) * 4, m_left);
    if (want == 0)
        return 0;
    if (m_speed > 0)
    {
        // Frames are handed out no earlier than a sound card would have recorded them.
        const int64_t due =
            m_startMs + int64_t(double(m_framesRead) * 1000 / (m_layout.sampleRate * m_speed));
        // The due time is computed from all frames delivered since open(), so delays in single
        // reads do not add up. At 96000 Hz, 4800 frames delivered put it at 50 ms with speed 1 and
        // at 25 ms with speed 2. One call sleeps a second at most.
        const int64_t wait = due - wxGetLocalTimeMillis().GetValue();
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(wait, 1000)));
    }
    m_file.read(reinterpret_cast<char*>(samples), std::streamsize(want));
    const uint64_t got = uint64_t(m_file.gcount());
    // The file became shorter after open() checked it. Whole frames that did arrive are still
    // delivered: 10 bytes count as 2 frames, and fewer than 4 bytes as an error. With m_left at
    // zero, the next read reports the end.
    if (got < want)
    {
        error = m_path + ": the file ended inside its data chunk";
        m_left = 0;
        return got / 4 ? int(got / 4) : -1;
    }
    m_left -= got;
    m_framesRead += got / 4;
    return int(got / 4);
}

// Defined here to keep PortAudio types out of the header. The destructor has to stay in this
// source as well, since deleting a Stream needs the complete type.
struct PortAudioInput::Stream
{
    portaudio::BlockingStream stream;
};

PortAudioInput::PortAudioInput(int device) : m_device(device) {}

PortAudioInput::~PortAudioInput()
{
    close();
}

bool PortAudioInput::open(wxString& error)
{
    try
    {
        // Each initialize() is paired with a terminate(): on the failure paths below, or in
        // close() once the stream is running.
        portaudio::System::initialize();
        portaudio::System& system = portaudio::System::instance();
        // An index outside the device list, including a negative one, selects the default input.
        portaudio::Device& input = m_device >= 0 && m_device < system.deviceCount()
                                       ? system.deviceByIndex(m_device)
                                       : system.defaultInputDevice();
        if (input == system.nullDevice() || input.maxInputChannels() < 2)
        {
            portaudio::System::terminate();
            error = "no sound input with two channels";
            return false;
        }
        portaudio::DirectionSpecificStreamParameters in(input, 2, portaudio::INT16, true,
                                                        input.defaultHighInputLatency(), nullptr);
        // Output is optional. The stream becomes full duplex only if the default output has two
        // channels; otherwise it just records.
        portaudio::DirectionSpecificStreamParameters out =
            portaudio::DirectionSpecificStreamParameters::null();
        portaudio::Device& output = system.defaultOutputDevice();
        if (output != system.nullDevice() && output.maxOutputChannels() >= 2)
            out = portaudio::DirectionSpecificStreamParameters(output, 2, portaudio::INT16, true,
                                                               output.defaultHighOutputLatency(), nullptr);
        portaudio::StreamParameters parameters(in, out, SAMPLE_RATE, FRAMES_PER_BUFFER, paNoFlag);
        m_stream = std::make_unique<Stream>();
        m_stream->stream.open(parameters);
        m_stream->stream.start();
        Logger::log(LOG_MESSAGE, "FullDuplexTest::fullDuplexTest() stream STARTED!!");
        return true;
    }
    catch (const std::exception& e)
    {
        error = wxString::FromAscii(e.what());
    }
    catch (...)
    {
        error = "unknown sound-card error";
    }
    // Reached only after an exception. The stream object is destroyed before PortAudio shuts down
    // beneath it.
    m_stream.reset();
    portaudio::System::terminate();
    return false;
}

int PortAudioInput::read(int16_t* samples, int frames, wxString& error)
{
    if (!m_stream)
    {
        error = "the sound input is not open";
        return -1;
    }
    try
    {
        // Blocks until the full count has been recorded, so a success always returns the requested
        // number.
        m_stream->stream.read(samples, unsigned(frames));
        return frames;
    }
    catch (const std::exception& e)
    {
        error = wxString::FromAscii(e.what());
        return -1;
    }
}

void PortAudioInput::close()
{
    // Makes a repeated close harmless: terminate() must not run a second time for one open().
    if (!m_stream)
        return;
    // The destructor calls this, so exceptions end here; the stream is still deleted and PortAudio
    // released afterwards.
    try
    {
        if (m_stream->stream.isActive())
            m_stream->stream.stop();
        m_stream->stream.close();
    }
    catch (...)
    {
    }
    m_stream.reset();
    portaudio::System::terminate();
}

std::unique_ptr<AudioInputIF> createAudioInput(int device)
{
    ConfigBase* config = ConfigHelper2::getConfig(0);
    // Without a configuration the path stays empty and the sound card is used.
    const wxString path = config ? config->getValue("/audio", "sparkSource", "") : wxString();
    if (!path.empty())
    {
        double speed = 1;
        // ToCDouble expects a decimal point whatever the locale, so "0.5" reads the same
        // everywhere.
        config->getValue("/audio", "sparkSourceSpeed", "1").ToCDouble(&speed);
        return std::make_unique<WavFileInput>(path, speed);
    }
    return std::make_unique<PortAudioInput>(device);
}
