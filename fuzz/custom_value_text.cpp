// Feeds arbitrary gauge texts to the custom-value checker, then renders every text it accepts with NaN,
// infinities and huge values: no text may crash, and no rendering may grow without bound.
#include "common/TextChars.h"
#include "fuzz/FuzzFiles.h"
#include "widgets/multi/CustomValueText.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::silentStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const wxString text = TextChars::fromUtf8(reinterpret_cast<const char*>(data), size);
    CustomValueText checked;
    if (!checked.parse(text))
        return 0;
    const double values[] = {std::nan(""),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             1e300,
                             -1e300,
                             2.9,
                             0.0};
    for (double value : values)
    {
        const wxString shown = checked.render([&](const wxString&) { return value; });
        // Every placeholder gives at most twice the widest field; literal text is the text's own.
        if (shown.length() > text.length() + checked.segments.size() * (2 * CustomValueText::MaxWidth + 400))
            abort();
    }
    return 0;
}
