// The trigger log of the window benchmarks: ten minutes of the simulated 60-2 wheel at 6000 rpm (about
// 3.5 million teeth), decoded as a file log would be, with the program log quiet.
#pragma once

#include "tests/support/SimTriggerWheel.h"
#include "triggerlog/TriggerLog.h"

#include <wx/log.h>

#include <memory>

inline std::unique_ptr<TriggerLogImg> tenMinuteTriggerLog()
{
    wxLog::EnableLogging(false);
    SimTriggerWheel wheel;
    wheel.stampsPerFrame = 8;
    const auto bytes = wheel.stream(6000 / 2 * 10);
    return TriggerLogImg::fromBytes(bytes.data(), bytes.size());
}
