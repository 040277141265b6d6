// Feeds arbitrary bytes to the "trigger.ini" reader and the argument front end: every input is read or
// refused, and an accepted one names a file inside its folder whose sweep fits a WAV header.
#include "audio/SignalGenWx.h"
#include "fuzz/FuzzFiles.h"
#include "triggerlog/WavFormat.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const wxString folder = fuzzfiles::folder("trigger_ini");
    const wxString path = folder + "/trigger.ini";
    fuzzfiles::put(path, std::string(reinterpret_cast<const char*>(data), size));
    SignalGenWx gen;
    wxArrayString arguments;
    if (gen.parseIniFile(path, arguments) != 0)
        return 0;
    if (gen.process_param(arguments) != SignalGenWx::OK)
        return 0;
    if (gen.m_fileName.Find('/') != wxNOT_FOUND || gen.m_fileName.Find("..") != wxNOT_FOUND)
        abort();
    if (gen.sweepFrameCount() > static_cast<uint64_t>(WavFormat::MAX_FRAMES))
        abort();
    gen.generateFileName(folder);
    if (!gen.m_fileName.StartsWith(folder + "/"))
        abort();
    return 0;
}
