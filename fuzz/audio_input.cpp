// The sound card's samples as the spark tester's input reads them through PortAudio: the card is an ALSA
// device whose capture gives the input's bytes (the "file" plugin over a silent slave), so that the whole
// read path from the library to the samples handed on runs on outside bytes. Whatever they are, the input
// opens, each read gives the frames asked for or fails with a reason, and the first frames are the
// input's own bytes as 16-bit stereo samples.
#include "audio/AudioInput.h"
#include "fuzz/FuzzFiles.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <portaudio.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
int g_device = -1;
std::string g_samples;

// The sound libraries' own complaints: each start of the library walks every other device it knows (the
// configuration's virtual ones, the machine's cards, a JACK server) before the card, and prints a line for
// each that is missing, some hundred thousand a minute, in which a report of the target is lost. The
// target's results are its return values and the checks below, none of them these lines.
void alsaSilent(const char*, int, const char*, int, const char*, ...) {}
void jackSilent(const char*) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::silentStart();
    const std::string folder(fuzzfiles::folder("audio-input").utf8_str());
    g_samples = folder + "/card.raw";
    const std::string config = folder + "/asound.conf";
    FILE* file = fopen(config.c_str(), "w");
    if (!file)
        abort();
    fprintf(file,
            "pcm.fuzzcard {\n type file\n slave.pcm \"null\"\n file \"/dev/null\"\n infile \"%s\"\n"
            " format \"raw\"\n hint { show on description \"fuzz input\" }\n}\n",
            g_samples.c_str());
    fclose(file);
    fuzzfiles::put(wxString::FromUTF8(g_samples), std::string());
    // The library's own configuration, then the card: no other device of the machine is asked.
    setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + config).c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    snd_lib_error_set_handler(alsaSilent);
    jack_set_error_function(jackSilent);
    jack_set_info_function(jackSilent);
    if (Pa_Initialize() != paNoError)
        abort();
    for (int i = 0; i < Pa_GetDeviceCount(); ++i)
        if (const PaDeviceInfo* info = Pa_GetDeviceInfo(i))
            if (std::strcmp(info->name, "fuzzcard") == 0)
                g_device = i;
    Pa_Terminate();
    if (g_device < 0)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Two reads of a few buffers at most: the samples beyond the input are the silent slave's.
    const size_t frames = std::min<size_t>(size / 4 + 1, 2 * AudioInputIF::FRAMES_PER_BUFFER);
    fuzzfiles::put(wxString::FromUTF8(g_samples), std::string(reinterpret_cast<const char*>(data), size));
    PortAudioInput input(g_device);
    wxString error;
    if (!input.open(error))
    {
        if (error.empty())
            abort();
        return 0;
    }
    std::vector<int16_t> samples(frames * 2);
    for (int pass = 0; pass < 2; ++pass)
    {
        error.clear();
        const int got = input.read(samples.data(), int(frames), error);
        if (got != int(frames) && (got >= 0 || error.empty()))
            abort();
        if (got < 0)
            break;
        if (pass == 0)
        {
            const size_t whole = std::min(size / 4, frames) * 4;
            if (std::memcmp(samples.data(), data, whole) != 0)
                abort();
        }
    }
    input.close();
    return 0;
}
