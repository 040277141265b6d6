// Reads the log graph's descriptor profiles (lanes of symbol entries) from a descriptor database: tables
// "profiles", "nodes" and "symbols", lanes and entries in their "ordernum" order.
#pragma once

#include <wx/string.h>

class MultiGraphDescManager;

class MultiGraphDescStore
{
public:
    MultiGraphDescStore() = delete;

    /// Adds every profile of the database to `profiles`; a profile id already held is kept as it is, since
    /// open graphs draw from it. False, with nothing added, when the file is missing or cannot be read.
    static bool Load(const wxString& file, MultiGraphDescManager& profiles);
};
