// The open dialog's own files: its remembered columns, size and sort ("filedlgsettings.db") and the mount
// table it offers places from. The input is two parts cut at a "=====" line: the store (an SQLite file, or
// rows of its tables, one field a line) and the mount table. Nothing may crash or throw; the shown columns
// are shown ones and no more than all; every place is an absolute folder ending with "/", once.
#include "common/DirHelper.h"
#include "filebrowser/FileDialogSettings.h"
#include "filebrowser/VolumeLister.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzStores.h"

#include <cstdlib>
#include <set>

namespace {
wxString g_config;
std::string g_template;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_config = fuzzfiles::folder("dialogconfig");
    DirHelper::SetPath(DH_CONFIG, g_config);
    FileDialogSettings::checkDb();
    FileDialogSettings::close();
    g_template = fuzzstores::slurp(FileDialogSettings::FileName());
    if (g_template.empty())
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = fuzzfiles::split(data, size, 2);
    FileDialogSettings::close();
    fuzzstores::placeInput(FileDialogSettings::FileName(), parts[0], g_template);

    unsigned char column = 9;
    bool ascending = false;
    FileDialogSettings::getSorting(column, ascending);
    FileDialogSettings::getDlgSize();
    const FileDlgColumnArray all = FileDialogSettings::getColumns(false);
    const FileDlgColumnArray shown = FileDialogSettings::getColumns(true);
    if (shown.size() > all.size())
        abort();
    for (const FileDlgColumn& c : shown)
        if (!c.visible)
            abort();
    FileDialogSettings::getColumnWidths();
    FileDialogSettings::setSorting(3, true);
    FileDialogSettings::setColumn("Name", true, 2);
    FileDialogSettings::setDlgSize(wxSize(640, 480));
    String2IntHash widths;
    widths["Name"] = 120;
    widths["Size"] = -1;
    FileDialogSettings::saveColumnWidths(widths);

    const wxString mounts = g_config + "/mounts";
    fuzzfiles::put(mounts, parts[1]);
    std::set<wxString> seen;
    for (const VolumeInfo& place : VolumeLister::List(mounts))
        if (!place.volName.StartsWith("/") || !place.volName.EndsWith("/") ||
            !seen.insert(place.volName).second)
            abort();
    return 0;
}
