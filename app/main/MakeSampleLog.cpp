// Writes the sample log that the first start replays: a drive of the engine at 20 packets a second, with
// the sample tables in its configuration pages, over the sample ECU description.
//   quordesk_sample_log <description.ini> <log.quorlog> [seconds, 1 to 3600]
//   quordesk_sample_log --default-config <description.ini> <folder>
// The firmware version is the one in the description's file name ("quorDesk-k7-<version>.ini"). The second
// form writes the firmware's default configuration ("config_<version>.quorcfg") into the folder.
#include "app/SampleLog.h"
#include "common/Logger.h"

#include <wx/init.h>

#include <cstdio>

int main(int argc, char** argv)
{
    wxInitializer init;
    if (!init.IsOk() || argc < 3)
    {
        std::fprintf(stderr, "usage: %s <description.ini> <log.quorlog> [seconds]\n", argv[0]);
        return 2;
    }
    // The parser and the generator report every step; `make run` shows only a failure.
    Logger::setSilent(true);
    wxString error;
    if (wxString(argv[1]) == "--default-config")
    {
        if (argc < 4)
        {
            std::fprintf(stderr, "usage: %s --default-config <description.ini> <folder>\n", argv[0]);
            return 2;
        }
        const wxString description = wxString::FromUTF8(argv[2]);
        const wxString file = wxString::FromUTF8(argv[3]) + "/" + SampleLog::DefaultConfigName(description);
        if (!SampleLog::WriteDefaultConfig(description, file, &error))
        {
            std::fprintf(stderr, "%s\n", static_cast<const char*>(error.utf8_str()));
            return 1;
        }
        return 0;
    }
    long seconds = SampleLog::SECONDS;
    if (argc > 3 && (!wxString(argv[3]).ToLong(&seconds) || seconds <= 0))
    {
        std::fprintf(stderr, "seconds must be a positive whole number\n");
        return 2;
    }
    if (!SampleLog::Write(wxString::FromUTF8(argv[1]), wxString::FromUTF8(argv[2]), seconds, &error))
    {
        std::fprintf(stderr, "%s\n", static_cast<const char*>(error.utf8_str()));
        return 1;
    }
    return 0;
}
