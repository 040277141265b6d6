// Feeds arbitrary bytes as "RecentProjects.xml", whose entries may name the one project file beside it,
// and makes the first loaded project current (which writes the list back).
#include "fuzz/FuzzFiles.h"
#include "projects/ProjectManager.h"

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
    return 0;
}
