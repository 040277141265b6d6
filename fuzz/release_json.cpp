// Feeds arbitrary bytes to the reader of the program release list; an announced address is always one of
// the web.
#include "firmware/config/web/ReleaseChecker.h"
#include "fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string json(reinterpret_cast<const char*>(data), size);
    for (const bool showNightly : {false, true})
    {
        const ReleaseDecision decision = ReleaseChecker::Decide(json, 20140110, showNightly);
        if (decision.state != 0 && !decision.address.empty())
            abort();
        const wxString lower = decision.address.Lower();
        if (!decision.address.empty() && !lower.StartsWith("http://") && !lower.StartsWith("https://"))
            abort();
        ReleaseChecker::GetLinkHtml(decision.address);
    }
    return 0;
}
