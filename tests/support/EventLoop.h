// Runs the wx event loop inside a console test, so that posted events and timers are delivered.
#pragma once
#include <functional>

/// Dispatches pending events and timers until `done` returns true or `timeoutMs` passes.
/// Returns whether `done` became true.
bool runEventLoopUntil(const std::function<bool()>& done, int timeoutMs = 5000);

/// Dispatches pending events and timers for a fixed time.
void runEventLoopFor(int ms);
