// Feeds arbitrary text as "sramsections.json" to the SRAM reader's list of variable names: either a list
// of bounded names or an error and no names, never a crash.
#include "firstwindows/SramSections.h"
#include "fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    wxArrayString names;
    wxString error;
    const bool ok = SramSections::Parse(std::string(reinterpret_cast<const char*>(data), size),
                                        "sramsections.json", names, &error);
    if (!ok && (!names.empty() || !error.StartsWith("sramsections.json")))
        abort();
    for (const wxString& name : names)
        if (name.empty() || name.length() > SramSections::MAX_NAME)
            abort();
    return 0;
}
