// The search over the cached details of every folder below the user's files: one statement made of the
// criteria runs on each folder's "quordetails.db"; files that still exist come back with their full path.
#pragma once
#include "filebrowser/FileOpenSQL.h"

#include <map>

/// One criterion; -1 means the bound is not given.
struct SearchRange
{
    int min = -1;
    int max = -1;
};

/// Criteria by key: "fsize", "firmware", "rpmmax", "mapmax", "trigerr", "hasGPS", "fdate".
using SDHash = std::map<wxString, SearchRange>;

namespace filesearch {
/// The statement the criteria make ("SELECT * FROM files WHERE (...) AND (...) ORDER BY fname ASC").
wxString Statement(const SDHash& criteria);
/// The leading integer of a search field (optional sign); 0 without one, clamped to 32 bits.
int LeadingInt(const wxString& text);
/// Runs the search below `base` (every folder under it, not `base` itself).
FileInfoA Search(const SDHash& criteria, const wxString& base);
/// Runs the search below the user's files (DH_WORKDIR_BASE).
FileInfoA SearchFiles(const SDHash& criteria);
} // namespace filesearch
