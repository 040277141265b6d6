// Feeds arbitrary payloads to the GPS date test that names card logs after their first fix: it may accept
// only payloads long enough to hold the date, and the date it gives must be a real calendar date and time
// that turns into a file-name stamp of exactly 19 characters.
#include "filebrowser/GPSDateRename.h"
#include "fuzz/FuzzFiles.h"

#include <wx/datetime.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    wxString text;
    if (!gpsdate::DateOfPayload(data, size, text))
        return 0;
    if (size <= 20 || text.length() != 19)
        abort();
    wxDateTime when;
    wxString::const_iterator end;
    if (!when.ParseFormat(text, "%Y.%m.%d-%H.%M.%S", &end))
        abort();
    return 0;
}
