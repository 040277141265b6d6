// Reading "sramsections.json": the names of the firmware's struct variables that the SRAM reader offers.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class SramSections
{
public:
    /// The file is a small hand-written list; larger ones are refused unread.
    static constexpr size_t MAX_BYTES = 1024 * 1024;
    /// A name is a C identifier; longer texts are no variable.
    static constexpr size_t MAX_NAME = 256;

    /// The texts of the member "sections" of the file's top-level object. Comments are allowed and lines
    /// stay as written, so a line comment ends at its line. A missing file gives no names and no error;
    /// an unreadable or malformed file, or a "sections" that is no list of names, gives no names and false
    /// with `error` ("<file>, line <n>: <what>").
    static bool Read(const wxString& path, wxArrayString& names, wxString* error = nullptr);
    /// The same from text already in memory; `source` names it in the error.
    static bool Parse(const std::string& text, const wxString& source, wxArrayString& names,
                      wxString* error = nullptr);
};
