// The bounds of the waits that end on what they wait for, in the tree the test was built in: the
// instrumented trees run the program's code several times slower than the plain one (CTest's time-outs
// there are as many times the plain tree's), so a bound that a plain run keeps with room to spare is
// that many times longer there.
#pragma once

namespace waitbounds {

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int Slowdown = 3;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
constexpr int Slowdown = 3;
#else
constexpr int Slowdown = 1;
#endif
#else
constexpr int Slowdown = 1;
#endif

/// `plainMs`, the bound of a plain run, for this tree.
constexpr int generousMs(int plainMs)
{
    return plainMs * Slowdown;
}

} // namespace waitbounds
