// The numeric table files of the configuration folder that formulas read with table("file", index): one
// value per line of four fields (the second field), lines starting with ";" are comments.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <vector>

namespace TableFile {
enum class Result
{
    Ok,
    /// The name could leave the configuration folder (a path, "..", a NUL).
    Refused,
    /// No configuration folder, or the file cannot be opened or read.
    Unreadable,
    TooLarge
};

/// These files hold a few hundred lines at most; anything beyond this is not a table file.
constexpr size_t MaxBytes = 4 * 1024 * 1024;

/// The values of a table file's text.
std::vector<double> parse(const char* bytes, size_t size);
/// Reads `fileName` of the configuration folder; `values` is set only with Result::Ok.
Result read(const wxString& fileName, std::vector<double>& values);
} // namespace TableFile
