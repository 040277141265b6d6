// Feeds arbitrary bytes to the rpm curve file reader: every file is read or refused, and every value it
// keeps is an rpm from 0 to 12000.
#include "audio/RpmFromFile.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const wxString path = fuzzfiles::folder("rpm_curve") + "/curve.csv";
    fuzzfiles::put(path, std::string(reinterpret_cast<const char*>(data), size));
    size_t played = 0;
    RpmFromFile player([&played](int rpm) {
        if (rpm < 0 || rpm > RpmFromFile::MAX_RPM)
            abort();
        ++played;
    });
    if (!player.load(path))
        return 0;
    for (size_t i = 0; i <= player.values().size(); ++i)
        player.refresh();
    if (played != player.values().size())
        abort();
    return 0;
}
