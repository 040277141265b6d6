// Small services of the shell: the system information of error reports, task-bar progress through an
// optional plug-in library, and whether the program folder is a Subversion working copy.
#pragma once
#include "common/ui/TaskBarHelper.h"

#include <wx/string.h>

#include <functional>

class wxConfigBase;
class wxWindow;

class SystemInfoPacker
{
public:
    SystemInfoPacker() = delete;

    /// Creation time, program version, memory, running time, system summary and display size.
    static void GetPack(wxConfigBase& config);
    /// Where the running time comes from (the application object); by default the time since this
    /// module was loaded.
    static void SetRunningTimeSource(std::function<long long()> source);
    static long long GetRunningTimeMs();
};

class SVNHelper
{
public:
    SVNHelper() = delete;

    static bool HasSVNSubDir(const wxString& folder);
    static bool IsQuorDesk_SVNVersioned();
    /// Whether the file has a pristine copy in its folder's ".svn" folder.
    static bool IsFileVersioned(const wxString& file);

private:
    static const wxUniChar m_separ;
};
