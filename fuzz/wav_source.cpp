// Feeds arbitrary bytes to the spark tester's WAV source check, as a whole file and cut short; an accepted
// layout must lie inside the file and describe 16-bit stereo frames. The file source reads the input as a
// file to its end: never more frames than the data chunk holds, and an end inside it says so.
#include "audio/AudioInput.h"
#include "fuzz/FuzzFiles.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (size_t cut : {size, size / 2})
    {
        WavSourceLayout layout;
        wxString error;
        if (parseWavSource(data, cut, cut, layout, error))
        {
            if (layout.dataOffset + layout.dataBytes > cut || layout.dataBytes % 4 != 0 ||
                layout.sampleRate <= 0)
                std::abort();
        }
        else if (error.empty())
            std::abort();
    }

    static const wxString path = fuzzfiles::folder("wav") + "/input.wav";
    fuzzfiles::put(path, std::string(reinterpret_cast<const char*>(data), size));
    WavFileInput file(path, 0);
    wxString error;
    WavSourceLayout layout;
    wxString ignored;
    const bool accepted = parseWavSource(data, std::min<size_t>(size, 65536), size, layout, ignored);
    if (file.open(error) != accepted)
        std::abort();
    if (!accepted)
        return 0;
    int16_t samples[2 * 300];
    uint64_t frames = 0;
    for (int call = 0; call < 100000; ++call)
    {
        const int got = file.read(samples, 300, error);
        if (got <= 0)
        {
            if (got < 0 && error.empty())
                std::abort();
            break;
        }
        frames += static_cast<uint64_t>(got);
    }
    if (frames * 4 > layout.dataBytes)
        std::abort();
    file.close();
    return 0;
}
