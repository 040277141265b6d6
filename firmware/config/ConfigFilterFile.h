// The user's filter file of a filtered upload: one key per line, the text before the first "=" when the
// line holds one, else the whole line, read as ISO-8859-1. A configuration text file is thus its own
// filter. A blank line names nothing; a line that starts with "#" is a comment, no key. A file that cannot
// be read is refused with the reason, so that it never passes for "no keys".
#pragma once

#include "common/Containers.h"
#include "firmware/config/ConfigReadError.h"

#include <wx/string.h>

#include <cstddef>
#include <vector>

class ConfigFilterFile
{
public:
    /// Largest file accepted; a filter names keys of one configuration, far below this.
    static constexpr size_t MaxFileSize = 4 * 1024 * 1024;

    /// One line of the file that is not blank, so that a line naming nothing can be told by its number.
    struct Line
    {
        /// 1-based.
        int number = 0;
        /// The line as written, without its line end.
        wxString text;
        /// The key it names; empty for a comment.
        wxString key;
        bool comment = false;
    };

    /// Reads the keys of the file into `keys` (added to what is there), and its lines into `lines` when
    /// given. False, with the reason in `errors`, when the file is missing, unreadable or too large;
    /// `keys` is then left as it was.
    static bool read(const wxString& path, StringSet& keys, ConfigReadErrors& errors,
                     std::vector<Line>* lines = nullptr);
    /// The keys of text held in memory (ISO-8859-1).
    static void parse(const char* bytes, size_t size, StringSet& keys, std::vector<Line>* lines = nullptr);
};
