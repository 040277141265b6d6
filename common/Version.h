// The program's name and version as shown to the user and written into file headers: one source for the
// banner, the log headers, the system report and the web client's name.
#pragma once

#include <wx/string.h>

namespace QuorVersion {
constexpr const char* Name = "QuorDesk";
constexpr const char* Text = "1.5.24";
/// Fixed with the version, not the day the program was compiled.
constexpr const char* BuildDate = "2014-01-06";

/// The numbers and build-date parts of the version, for the windows that lay them out themselves.
constexpr unsigned Major = 1;
constexpr unsigned Minor = 5;
constexpr unsigned Build = 24;
constexpr const char* Year = "2014";
constexpr const char* Month = "01";
constexpr const char* Day = "06";

/// The maker, its home page and the online manual's pages, as the About box and the welcome page show them.
constexpr const char* Maker = "Quor Engine Management Ltd.";
constexpr const char* HomeDomain = "quordesk.example";
constexpr const char* HomePage = "http://quordesk.example";
constexpr const char* ManualPages = "http://quordesk.example/qd/manual/html/";

/// "QuorDesk 1.5.24 (2014-01-06)".
inline wxString FullText()
{
    return wxString(Name) + " " + Text + " (" + BuildDate + ")";
}
} // namespace QuorVersion
