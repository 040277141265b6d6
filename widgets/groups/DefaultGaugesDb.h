// The dashboard a fresh installation opens: one start-up group for a 1024 x 768 display, written into a
// gauges and a groups file by the group store itself, so that the shipped files always carry the
// store's current schema.
#pragma once

#include <wx/string.h>

class DefaultGaugesDb
{
public:
    DefaultGaugesDb() = delete;

    /// The gauges file: its name carries the reference display.
    static const char* const GAUGES_FILE;
    static const char* const GROUPS_FILE;
    /// The start-up group, shown for a log, a configuration file and an ECU online.
    static const char* const GROUP_NAME;

    /// Writes both files into `folder` (with its trailing separator). Files already there are refused,
    /// so that a user's layout is never replaced; false with the reason in `error`.
    static bool Write(const wxString& folder, wxString& error);
};
