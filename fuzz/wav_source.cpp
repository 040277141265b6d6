// Feeds arbitrary bytes to the spark tester's WAV source check, as a whole file and cut short; an accepted
// layout must lie inside the file and describe 16-bit stereo frames.
#include "audio/AudioInput.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer initializer;
    wxLog::EnableLogging(false);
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
    return 0;
}
