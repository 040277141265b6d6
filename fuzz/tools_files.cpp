// The small tools' readers of outside text: the races cache "racesCache.cfg" (the input as the file), and
// the ECU folder names of the working folder (each input line as a folder name). Nothing may crash; a
// gear set is read back, also after the cache is saved and read again; a folder name taken is a name and a
// serial of at most one letter and then digits, joined by "-". No reading trips a window-library assertion.
// The mark in front of the cache is read by the harness's own decoding (fuzzwide): a wide text that is no
// text of its mark's encoding is refused at the save and stays as it was, byte for byte, and only it; one
// that is such a text is read and saved as its text is from a UTF-8 file, and kept aside once as it was.
#include "common/DirHelper.h"
#include "common/TextChars.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzWideText.h"
#include "tools/EcuFolderDatabase.h"
#include "tools/RacesCache.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

/// The cache read from `file` with the race's gear set and saved: whether it was saved, and the gear read
/// back before the save.
bool setAndSave(const std::string& file, int race, int gear, wxString& error)
{
    fuzzfiles::put(RacesCache::getConfigFilePath(), file);
    RacesCache cache;
    cache.initConfig();
    cache.getGearNumber("/logs/run.quorlog", race + 1);
    cache.setGearNumber("/logs/run.quorlog", race, gear);
    if (cache.getGearNumber("/logs/run.quorlog", race) != gear)
        abort();
    return cache.save(&error);
}

/// The copies of the cache kept aside, removed once read.
std::vector<std::string> takeCopies()
{
    const wxFileName path(RacesCache::getConfigFilePath());
    wxArrayString names;
    wxDir::GetAllFiles(path.GetPath(), &names, path.GetFullName() + ".unreadable-*", wxDIR_FILES);
    std::vector<std::string> copies;
    for (const wxString& name : names)
    {
        copies.push_back(fuzzfiles::get(name));
        wxRemoveFile(name);
    }
    return copies;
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

    const int race = size > 0 ? data[0] % 40 : 0;
    const int gear = size > 1 ? data[1] % 7 + 1 : 2;
    const fuzzwide::Reading reading = fuzzwide::read(input);
    // The wide text's own text as a UTF-8 file, as the harness decodes it: what the wide file must be read
    // and saved as.
    std::string decodedSaved;
    if (reading.bits != 0 && reading.valid)
    {
        wxString error;
        if (!setAndSave(fuzzwide::asPlainFile(reading), race, gear, error))
            abort();
        decodedSaved = fuzzwide::savedForWide(reading, fuzzfiles::get(RacesCache::getConfigFilePath()));
        takeCopies();
    }
    wxString error;
    const bool saved = setAndSave(input, race, gear, error);
    const std::vector<std::string> copies = takeCopies();
    if (reading.bits != 0 && !reading.valid)
    {
        // Refused at the save, told so, and left as it was, byte for byte.
        if (saved || !error.Contains("could not be read, and is kept as it is") ||
            fuzzfiles::get(RacesCache::getConfigFilePath()) != input || !copies.empty())
            abort();
    }
    else if (!saved)
        abort();
    if (reading.bits != 0 && reading.valid &&
        (fuzzfiles::get(RacesCache::getConfigFilePath()) != decodedSaved || copies.size() != 1 ||
         copies[0] != input))
    {
        fprintf(stderr,
                "tools_files: a wide races cache is not saved as its text, or not kept aside as it was\n");
        abort();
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
