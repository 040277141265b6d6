// What the spark analyser's fuzz targets share: a quiet wxBase, the analyser's trigger type taken from a
// byte, and the check that every value the analyser wrote is a finite number.
#pragma once

#include "common/Logger.h"
#include "data/SignalProcessThread.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace sparkfuzz {

inline void initialise()
{
    static wxInitializer initializer;
    wxLog::EnableLogging(false);
    // The analyser logs each block it processes: a line per input costs more than the analysis.
    Logger::setSilent(true);
}

/// The trigger type the byte picks: none, "s" or "l".
inline const char* triggerType(uint8_t byte)
{
    return byte % 3 == 1 ? "s" : byte % 3 == 2 ? "l" : "";
}

inline void abortOnNonFinite(const DoubleHash& values)
{
    for (const auto& entry : values)
        if (!std::isfinite(entry.second))
            std::abort();
}

} // namespace sparkfuzz
