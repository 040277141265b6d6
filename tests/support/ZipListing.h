// A zip read back with `unzip` rather than the program's own code: its member names and a member's bytes.
#pragma once

#include <wx/string.h>

#include <cstdio>
#include <set>
#include <string>

namespace ziplisting {
/// The standard output of a shell command.
inline std::string run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

inline std::string quoted(const wxString& path)
{
    return "'" + std::string(path.utf8_str()) + "'";
}

/// The member names of a zip as `unzip` lists them.
inline std::multiset<std::string> membersOf(const wxString& zip)
{
    std::multiset<std::string> names;
    const std::string listing = run("unzip -Z1 " + quoted(zip) + " 2>/dev/null");
    size_t start = 0;
    for (size_t end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1)
        names.insert(listing.substr(start, end - start));
    return names;
}

inline std::string memberText(const wxString& zip, const std::string& member)
{
    return run("unzip -p " + quoted(zip) + " '" + member + "' 2>/dev/null");
}
} // namespace ziplisting
