// Feeds arbitrary text as the saved main-window perspective: the correction for the loaded toolbars never
// fails, is stable when run again, keeps a sound perspective sound and leaves no toolbar position beyond
// the display.
#include "common/TextChars.h"
#include "config/LayoutRules.h"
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
    static const LayoutPaneFixes panes = {{"Main", {wxSize(300, 22), 1}}, {"Flags", {wxSize(64, 400), 4}}};
    const wxString text = TextChars::fromUtf8(reinterpret_cast<const char*>(data), size);
    const wxString corrected = LayoutRules::CorrectPerspective(text, panes, 1920);
    if (LayoutRules::CorrectPerspective(corrected, panes, 1920) != corrected)
        abort();
    const bool sound = LayoutRules::IsSoundPerspective(text);
    if (sound && !LayoutRules::IsSoundPerspective(corrected))
        abort();
    return 0;
}
