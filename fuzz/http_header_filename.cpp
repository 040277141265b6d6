// Feeds arbitrary answer headers to the file-name reader of the downloads: a name it gives never leaves the
// download folder.
#include "fuzz/FuzzFiles.h"
#include "web/WebHelper.h"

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
    const std::string headers(reinterpret_cast<const char*>(data), size);
    wxString name;
    if (!WebHelper::FindHeaderFileName(headers, name))
        return 0;
    if (name.length() < 2 || name.find_first_of("/\\ \"") != wxString::npos ||
        name.find_first_not_of('.') == wxString::npos)
        abort();
    return 0;
}
