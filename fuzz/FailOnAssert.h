// Every fuzz target fails on a window-library assertion (FailOnAssert.cpp); a target whose reader stands
// on a library part that asserts on bad input it then refuses anyway names that one assertion here.
#pragma once

namespace fuzzasserts {
/// The assertion of `condition` (its text, as "!strName.empty()") raised in the library's source file
/// `file` (its name, as "fileconf.cpp") is let pass; every other one of that file still fails the run.
void tolerate(const char* file, const char* condition);
} // namespace fuzzasserts
