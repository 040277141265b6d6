// Writes the dashboard a fresh installation opens (resources/config/groups.db and a gauges file per display
// shape: gauges-1024x768.db, gauges-1280x800.db, gauges-1366x768.db):
//   quordesk_default_gauges <folder>
// Existing files are refused; remove them first to write the set anew.
#include "common/Logger.h"
#include "widgets/groups/DefaultGaugesDb.h"

#include <wx/filename.h>
#include <wx/init.h>

#include <cstdio>

int main(int argc, char** argv)
{
    wxInitializer init;
    if (!init.IsOk() || argc != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    Logger::setSilent(true);
    wxString folder = wxString::FromUTF8(argv[1]);
    if (!folder.EndsWith(wxFileName::GetPathSeparator()))
        folder += wxFileName::GetPathSeparator();
    wxString error;
    if (!DefaultGaugesDb::Write(folder, error))
    {
        std::fprintf(stderr, "%s\n", static_cast<const char*>(error.utf8_str()));
        return 1;
    }
    return 0;
}
