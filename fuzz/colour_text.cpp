// Feeds arbitrary text to the colour text reader; every colour it gives must be written, in each form the
// program writes, and read back to the same colour.
#include "common/TextChars.h"
#include "drawing/DrawHelper.h"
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
    const wxString text = TextChars::fromUtf8(reinterpret_cast<const char*>(data), size);
    const wxColour colour = DrawHelper::ParseExtColorStr(text);
    if (!colour.IsOk())
        return 0;
    // The files take the HTML form, the colour panel's text the CSS one.
    for (long flags : {long(wxC2S_HTML_SYNTAX), long(wxC2S_CSS_SYNTAX)})
        if (DrawHelper::ParseExtColorStr(DrawHelper::GetColorAsString(colour, flags)) != colour)
            abort();
    return 0;
}
