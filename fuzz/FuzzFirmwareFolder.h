// The folder of the fuzz targets that read configuration files against a description of firmware 1.4.0:
// the description and its configuration header where the loader looks for them.
#pragma once

#include "common/DirHelper.h"
#include "fuzz/FuzzFiles.h"

#include <wx/filename.h>
#include <wx/string.h>

namespace fuzzfiles {
/// A fresh folder (`folder`) with the description `description` as "quorDesk-k7-1.4.0.ini" and the
/// header `header` as firmware 1.4.0's "global.h", set as the program's configuration, projects and
/// description folders; its "files" subfolder is the targets' own.
inline wxString firmwareFolder(const char* name, const char* description, const char* header)
{
    const wxString root = folder(name);
    for (const char* sub : {"/config", "/projects", "/projects/firmware_1.4.0", "/sources", "/files"})
        wxFileName::Mkdir(root + sub);
    put(root + "/config/quorDesk-k7-1.4.0.ini", description);
    put(root + "/projects/firmware_1.4.0/global.h", header);
    DirHelper::SetPath(DH_CONFIG, root + "/config");
    DirHelper::SetPath(DH_PROJECTS, root + "/projects");
    DirHelper::SetPath(DH_FW_DESC, root + "/projects");
    return root;
}
} // namespace fuzzfiles
