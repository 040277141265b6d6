/*
 * Lists the places a file dialog can start from: the root, the home folder, then the real mounts
 * read from a mounts table. List splits each line, decodes the mount point, lets IsPseudo drop
 * system mounts and keeps the first entry for each folder.
 */
#include "filebrowser/VolumeLister.h"
#include "common/DirHelper.h"
#include "common/TextChars.h"

#include <wx/tokenzr.h>
#include <wx/utils.h>

#include <fstream>
#include <set>
#include <string>

namespace {
/// More mounts than any machine has: a longer file is read no further.
constexpr size_t kMaxMountLines = 100000;

wxString decode(const wxString& field)
{
    wxString out;
    for (size_t i = 0; i < field.length(); ++i)
    {
        // Mount tables write blanks in paths as octal escapes: "/media/My\040Card" holds 040 = 4 *
        // 8 = 32, a space. A backslash without three octal digits after it is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.length())
        {
            const wxString digits = field.Mid(i + 1, 3);
            long value = 0;
            if (digits.length() == 3 && digits.ToLong(&value, 8))
            {
                out += static_cast<wxChar>(value);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

wxString withSlash(wxString path)
{
    if (!path.EndsWith("/"))
        path += "/";
    return path;
}
} // namespace

bool VolumeLister::IsPseudo(const wxString& type, const wxString& mountPoint)
{
    static const std::set<wxString> pseudo = {
        "proc",        "sysfs",   "devtmpfs", "devpts",     "cgroup",    "cgroup2",   "securityfs", "debugfs",
        "tracefs",     "pstore",  "bpf",      "mqueue",     "hugetlbfs", "configfs",  "fusectl",    "autofs",
        "binfmt_misc", "overlay", "nsfs",     "rpc_pipefs", "efivarfs",  "selinuxfs", "squashfs",   "ramfs"};
    if (pseudo.count(type))
        return true;
    // A tmpfs elsewhere, such as /tmp, can hold user files and stays listed. The /run test applies
    // to tmpfs alone, so a card mounted below /run/media is kept.
    if (type == "tmpfs")
        return mountPoint == "/dev/shm" || mountPoint.StartsWith("/run") || mountPoint.StartsWith("/sys");
    return mountPoint.StartsWith("/proc") || mountPoint.StartsWith("/sys") || mountPoint.StartsWith("/dev");
}

std::vector<VolumeInfo> VolumeLister::List(const wxString& mountsFile)
{
    std::vector<VolumeInfo> volumes;
    std::set<wxString> seen;
    auto add = [&](const wxString& path, const wxString& display) {
        // The added slash makes "/home/a" and "/home/a/" one entry. The first display text wins,
        // so a home that is its own mount keeps its "Home" label.
        const wxString folder = withSlash(path);
        if (seen.insert(folder).second)
            volumes.push_back({folder, display});
    };
    add("/", "/");
    const wxString home = DirHelper::HomeFolder();
    if (!home.empty())
        add(home, "Home (" + home + ")");
    // Read as a stream: a kernel file such as /proc/self/mounts has no length, and the framework's text
    // file, which asks for it first, logged two errors each time the open dialog listed the volumes.
    std::ifstream mounts(mountsFile.utf8_string());
    std::string raw;
    // If the file cannot be opened, the loop does not run and root and home remain.
    for (size_t n = 0; n < kMaxMountLines && std::getline(mounts, raw); ++n)
    {
        wxString line = TextChars::fromUtf8(raw);
        // A line that converts to nothing is read byte by byte as Latin-1 instead of being lost.
        if (line.empty() && !raw.empty())
            line = wxString(raw.c_str(), wxConvISO8859_1);
        wxArrayString fields = wxStringTokenize(line, " \t", wxTOKEN_STRTOK);
        if (fields.size() < 3)
            continue;
        // Decoded only after splitting, or a blank inside the path would shift the type out of
        // field 2.
        const wxString point = decode(fields[1]);
        if (!point.StartsWith("/") || IsPseudo(fields[2], point))
            continue;
        add(point, point);
    }
    return volumes;
}
