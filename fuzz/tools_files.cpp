// The small tools' readers of outside text: the races cache "racesCache.cfg" (the input as the file), and
// the ECU folder names of the working folder (each input line as a folder name). Nothing may crash; a
// gear set is read back, also after the cache is saved and read again (a cache that could not be read at all
// is not saved over and stays as it was); a folder name taken is a name and a
// serial of at most one letter and then digits, joined by "-". No reading trips a window-library assertion.
#include "common/DirHelper.h"
#include "common/TextChars.h"
#include "fuzz/FuzzFiles.h"
#include "tools/EcuFolderDatabase.h"
#include "tools/RacesCache.h"

#include <wx/tokenzr.h>

#include <cstdlib>

namespace {
bool isSerial(const wxString& serial)
{
    size_t at = 0;
    if (!serial.empty() && ((serial[0] >= 'a' && serial[0] <= 'z') || (serial[0] >= 'A' && serial[0] <= 'Z')))
        at = 1;
    if (at >= serial.length())
        return false;
    for (; at < serial.length(); ++at)
        if (serial[at] < '0' || serial[at] > '9')
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    DirHelper::SetPath(DH_CONFIG, fuzzfiles::folder("toolsconfig"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const wxString text = TextChars::fromUtf8(input.data(), input.size());

    fuzzfiles::put(RacesCache::getConfigFilePath(), input);
    const int race = size > 0 ? data[0] % 40 : 0;
    const int gear = size > 1 ? data[1] % 7 + 1 : 2;
    bool saved = true;
    {
        RacesCache cache;
        cache.initConfig();
        cache.getGearNumber("/logs/run.quorlog", race + 1);
        cache.setGearNumber("/logs/run.quorlog", race, gear);
        if (cache.getGearNumber("/logs/run.quorlog", race) != gear)
            abort();
        wxString error;
        if (!cache.save(&error))
        {
            // Only a file that could not be read at all is refused, and it stays as it was, byte for byte.
            if (!error.Contains("could not be read, and is kept as it is") ||
                fuzzfiles::get(RacesCache::getConfigFilePath()) != input)
                abort();
            saved = false;
        }
    }
    if (saved)
    {
        RacesCache again;
        again.initConfig();
        if (again.getGearNumber("run.quorlog", race) != gear)
            abort();
    }

    for (const wxString& line : wxStringTokenize(text, "\n"))
    {
        wxString name, serial;
        if (!ecufolders::ParseFolderName(line, &name, &serial))
            continue;
        if (name.empty() || !isSerial(serial) || name + "-" + serial != line)
            abort();
    }
    return 0;
}
