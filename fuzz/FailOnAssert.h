// Every fuzz target fails on a window-library assertion (FailOnAssert.cpp); a target whose reader stands
// on a library part that asserts on bad input it then refuses anyway names that part here.
#pragma once

namespace fuzzasserts {
/// Assertions raised in the library's source file `file` (its name, as "fileconf.cpp") are let pass.
void tolerate(const char* file);
} // namespace fuzzasserts
