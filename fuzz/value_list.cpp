// Feeds arbitrary text to the value-list parser of the WAV arguments: the list never holds more than its
// capacity, and every point of a sweep lies between the list's smallest and largest value.
#include "audio/SignalGen.h"
#include "common/TextChars.h"
#include "fuzz/FuzzFiles.h"

#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const wxString text = TextChars::fromUtf8(reinterpret_cast<const char*>(data), size);
    tokens_t list;
    if (SignalGen::parse_tokens_min2entries(list, text, "-") != 0)
        return 0;
    if (list.count < 2 || list.count > tokens_t::MAX_VALUES)
        abort();
    const auto [low, high] = std::minmax_element(list.values, list.values + list.count);
    for (int step = 0; step <= 64; ++step)
    {
        const double v = SignalGen::lookup_and_weight(list, step / 64.0);
        if (v < *low - 1e-6 || v > *high + 1e-6)
            abort();
    }
    return 0;
}
