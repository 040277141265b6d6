// Feeds arbitrary bytes to the live analyzer's settings reader: a file of any shape applies what it can
// and reports at most one error, never crashing or reading past its end.
#include "fuzz/FuzzFiles.h"
#include "rtdatastat/RTLiveAnalyzerSettingsFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RTLiveAnalyzerSettingsValues settings;
    wxString error;
    const int read = RTLiveAnalyzerSettingsFile::decode(
        std::string(reinterpret_cast<const char*>(data), size), settings, &error);
    if (read < 0 || read > RTLiveAnalyzerSettingsValues::COUNT)
        __builtin_trap();
    return 0;
}
