// Feeds arbitrary text to the colour text reader; every colour it gives must be written and read back
// to the same four channels.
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
    const wxColour back =
        DrawHelper::ParseExtColorStr(DrawHelper::GetColorAsString(colour, wxC2S_HTML_SYNTAX));
    if (back != colour)
        abort();
    return 0;
}
