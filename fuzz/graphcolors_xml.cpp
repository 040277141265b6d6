// Feeds arbitrary bytes to the trigger-log graph's colour settings reader: it never crashes, reads
// nothing past the bytes, and never changes the display order.
#include "common/Logger.h"
#include "fuzz/FuzzFiles.h"
#include "triggerlog/ui/TriggerLogSettingsHelper.h"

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
    using H = TriggerLogSettingsHelper;
    H::setDefaults();
    const wxArrayInt order = H::tLogEventsOrder;
    H::loadSettingsFromBytes(std::string(reinterpret_cast<const char*>(data), size));
    if (H::tLogEventsOrder != order)
        std::abort();
    return 0;
}
