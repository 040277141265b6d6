// The dashboard a fresh installation opens: one start-up group laid out for each display shape (4:3 at
// 1024 x 768, 16:10 at 1280 x 800, 16:9 at 1366 x 768), written into a gauges file per shape and one groups
// file by the group store itself, so that the shipped files always carry the store's current schema.
#pragma once

#include <wx/string.h>

#include <vector>

class DefaultGaugesDb
{
public:
    DefaultGaugesDb() = delete;

    /// The gauges file of a 4:3 display: its name carries the reference display.
    static const char* const GAUGES_FILE;
    /// Every gauges file, one per display shape (GAUGES_FILE first), in ascending order of the ratio.
    static const std::vector<wxString>& GaugesFiles();
    static const char* const GROUPS_FILE;
    /// The start-up group, shown for a log, a configuration file and an ECU online.
    static const char* const GROUP_NAME;

    /// Writes every gauges file and the groups file into `folder` (with its trailing separator). Files
    /// already there are refused, so that a user's layout is never replaced; false with the reason in
    /// `error`.
    static bool Write(const wxString& folder, wxString& error);
};
