// VolumeLister: the places the open dialog offers beside the folder chain: the file system root, the
// user's home folder and every mounted file system that holds files (pseudo file systems left out).
#pragma once
#include <wx/string.h>

#include <vector>

struct VolumeInfo
{
    wxString volName;        ///< the mount point, ending with "/"
    wxString volDisplayName; ///< what the folder box shows
};

class VolumeLister
{
public:
    /// Reads `mountsFile` (the format of /proc/self/mounts, octal escapes in mount points decoded).
    static std::vector<VolumeInfo> List(const wxString& mountsFile = "/proc/self/mounts");
    /// True for file systems that hold no user files (proc, sysfs, cgroup, tmpfs of the system, ...).
    static bool IsPseudo(const wxString& type, const wxString& mountPoint);
};
