// Feeds arbitrary text to the check of description number formats; every format it lets through must
// format a double without reading a missing argument (the sanitizers see one) and into a short text.
#include "common/LabelFormat.h"
#include "common/Logger.h"
#include "common/TextChars.h"
#include "fuzz/FuzzFiles.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::silentStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const wxString format = TextChars::fromUtf8(reinterpret_cast<const char*>(data), size);
    const wxString used = LabelFormat::checked(format, "fuzz");
    if (used != format && used != LabelFormat::Fallback)
        abort();
    const wxString text = wxString::Format(used, -12345.678);
    // Two-digit widths and precisions bound every conversion; the rest is the format's own text.
    if (text.length() > format.length() + 250)
        abort();
    return 0;
}
