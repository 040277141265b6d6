// Feeds arbitrary bytes as "RecentProjects.xml", whose entries may name the one project file beside it,
// and makes the first loaded project current (which writes the list back). Each line of the input that
// could be a file name is also read as the name of a configuration backup copy: a name taken has a serial,
// a stamp of the digits it shows and no copy newer than itself.
#include "common/TextChars.h"
#include "fuzz/FuzzFiles.h"
#include "projects/ConfigBackup.h"
#include "projects/ProjectManager.h"

#include <wx/tokenzr.h>

#include <algorithm>
#include <cstdlib>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const wxString folder = fuzzfiles::folder("recent_projects");
    static const bool project =
        (fuzzfiles::put(folder + "/a.quorprj", "<QuorDeskProjectFile><ProjectSettings><set name=\"a\"/>"
                                               "</ProjectSettings></QuorDeskProjectFile>"),
         true);
    (void)project;
    const wxString recent = folder + "/RecentProjects.xml";
    wxRemoveFile(recent + ".broken");
    fuzzfiles::put(recent, std::string(reinterpret_cast<const char*>(data), size));
    ProjectManager manager(recent);
    const std::vector<Project*> loaded = manager.projects();
    if (!loaded.empty())
        manager.SetCurrPrj(loaded.back());

    const wxString text = TextChars::fromUtf8(reinterpret_cast<const char*>(data), size);
    for (const wxString& line : wxStringTokenize(text, "\n/"))
    {
        // The copies are read from a folder's listing: no name is longer than the file system allows, and
        // none holds what no UTF-8 name can (the decoder lets through characters beyond Unicode's range,
        // which cannot be encoded again).
        const bool encodable = TextChars::allCharacters(line);
        if (!encodable || line.utf8_str().length() > 255)
            continue;
        const ConfigBackup::CopyName copy = ConfigBackup::ParseName(line);
        if (!copy.valid)
            continue;
        if (copy.serial.empty() || copy.counter < -1 || ConfigBackup::IsNewer(copy, copy) ||
            !line.EndsWith(".quorcfg"))
            abort();
        for (long part : copy.stamp)
            if (part < 0 || part > 999999)
                abort();
    }
    return 0;
}
