// The program's name and version as shown to the user and written into file headers: one source for the
// banner, the log headers, the system report and the web client's name.
#pragma once

#include <wx/string.h>

namespace QuorVersion
{
constexpr const char* Name = "QuorDesk";
constexpr const char* Text = "1.5.24";
/// Fixed with the version, not the day the program was compiled.
constexpr const char* BuildDate = "2014-01-06";

/// "QuorDesk 1.5.24 (2014-01-06)".
inline wxString FullText()
{
    return wxString(Name) + " " + Text + " (" + BuildDate + ")";
}
} // namespace QuorVersion
