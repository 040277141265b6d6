// The folder registry and its helpers for making folders and new file names.
#include "common/DirHelper.h"
#include "common/AtomicFile.h"
#include "common/FileHelper.h"
#include "common/Logger.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include <pwd.h>
#include <unistd.h>

namespace {
wxPathStringsHashMap programPaths;

struct FolderEntry
{
    int kind;
    const char* names; // folder names below the root, "/"-joined
};

// In registration order: first the writable root's folders, then the program folder's.
const FolderEntry writableFolders[] = {
    {DH_GRAPHICS_CACHE, "graphics/cache"},
    {DH_PROJECTS, "quorprojects"},
    {DH_CONFIG, "config"},
    {DH_WORKDIR, "QUOR_Files"},
    {DH_WEBCACHE, "webcache"},
    {DH_WORKDIR_BASE, "QUOR_Files"},
    {DH_HOTKEYS, "config/hotkeys"},
    {DH_MAPS, "graphics/cache/maps"},
    {DH_TILES, "graphics/cache/maps/tiles"},
    {DH_LOGS, "logs"},
    {DH_FW_DESC, "config/fw_desc"},
    {DH_DATA_OVERLAY, "datafiles"},
};
const FolderEntry programFolders[] = {
    {DH_PROGRAM, ""},
    {DH_ICONS, "graphics/icons"},
    {DH_GRAPHICS, "graphics"},
    {DH_IMAGES, "images"},
    {DH_FONTS, "fonts"},
    {DH_CONFIGLETS, "configlets"},
    {DH_CONFIGFILTERS, "configfilters"},
    {DH_DEFAULT_FW_CONFIGS, "defaultfirmwareconfigs"},
    {DH_HELP, "help"},
    {DH_HTMLS, "help2/htmls"},
    {DH_DEFAULT_STATEMENTS, "config/defaultstatements"},
};
} // namespace

wxPathStringsHashMap* DirHelper::m_paths = &programPaths;
const wxString DirHelper::m_OSPathSeparator = wxString(wxFileName::GetPathSeparators()[0]);

void DirHelper::SetProgramRootDir(const wxString& programDir)
{
    wxString writableRoot = programDir;
    wxString env;
    if (wxGetEnv("QUORDIR_RW", &env) && !env.empty())
    {
        // A relative folder is taken from the folder the program was started in, once: later changes of
        // the current folder (a file chooser may make them) must not move the settings and logs.
        wxFileName root = wxFileName::DirName(env);
        root.MakeAbsolute();
        writableRoot = root.GetPath();
    }

    auto join = [](const wxString& root, const char* names) {
        wxString path = root;
        if (*names)
        {
            wxString tail(names);
            tail.Replace("/", m_OSPathSeparator);
            path += m_OSPathSeparator + tail;
        }
        return path;
    };
    m_paths->clear();
    for (const FolderEntry& f : writableFolders)
        (*m_paths)[f.kind] = join(writableRoot, f.names);
    for (const FolderEntry& f : programFolders)
        (*m_paths)[f.kind] = join(programDir, f.names);
    CheckDirs();
}

wxString DirHelper::GetPath(int kind, bool withSeparator)
{
    auto it = m_paths->find(kind);
    if (it == m_paths->end())
        return wxString();
    return withSeparator ? it->second + m_OSPathSeparator : it->second;
}

wxString DirHelper::FindDataFile(const wxString& relative)
{
    return FindFileIn(GetPath(DH_PROGRAM, false), relative);
}

wxString DirHelper::OverlayFolderOf(const wxString& folder)
{
    auto trimmed = [](wxString path) {
        while (path.length() > 1 && path.EndsWith(m_OSPathSeparator))
            path.RemoveLast();
        return path;
    };
    const wxString program = GetPath(DH_PROGRAM, false);
    const wxString overlay = GetPath(DH_DATA_OVERLAY, false);
    const wxString path = trimmed(folder);
    if (program.empty() || overlay.empty() || path.empty())
        return wxString();
    auto within = [](const wxString& inner, const wxString& outer) {
        return inner == outer || inner.StartsWith(outer + m_OSPathSeparator);
    };
    if (within(path, overlay))
        return wxString();
    if (within(path, program))
        return overlay + path.Mid(program.length());
    // The writable root holds the program's data folders it was given on the first start (the
    // descriptions among them): they see the overlay too, in the same layout.
    const wxString writable = wxFileName(overlay).GetPath();
    if (!writable.empty() && within(path, writable))
        return overlay + path.Mid(writable.length());
    return wxString();
}

wxString DirHelper::FindFileIn(const wxString& folder, const wxString& name)
{
    wxString local = name;
    local.Replace("\\", m_OSPathSeparator);
    local.Replace("/", m_OSPathSeparator);
    const wxString overlay = OverlayFolderOf(folder);
    if (!overlay.empty() && wxFileExists(overlay + m_OSPathSeparator + local))
        return overlay + m_OSPathSeparator + local;
    if (folder.empty() || folder.EndsWith(m_OSPathSeparator))
        return folder + local;
    return folder + m_OSPathSeparator + local;
}

wxString DirHelper::FindFile(int kind, const wxString& name)
{
    return FindFileIn(GetPath(kind, false), name);
}

std::map<wxString, wxString> DirHelper::ListFiles(const wxString& folder, const wxString& pattern)
{
    std::map<wxString, wxString> files;
    // The folder first, then its overlay folder, whose entries replace those of the same name.
    for (const wxString& place : {folder, OverlayFolderOf(folder)})
    {
        if (place.empty() || !wxDir::Exists(place))
            continue;
        const wxString base = place.EndsWith(m_OSPathSeparator) ? place : place + m_OSPathSeparator;
        for (const wxString& name :
             FileHelper::ListNames(place, pattern, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN))
            files[name] = base + name;
    }
    return files;
}

void DirHelper::SetPath(int kind, const wxString& folder)
{
    if (!wxDirExists(folder))
        MkDir(folder);
    if (wxDirExists(folder))
        (*m_paths)[kind] = folder;
}

void DirHelper::CheckDir(const wxString& folder)
{
    wxArrayString pieces = wxStringTokenize(folder, m_OSPathSeparator, wxTOKEN_RET_EMPTY_ALL);
    if (!pieces.empty() && pieces.back().empty())
        pieces.pop_back();
    if (pieces.empty())
        return;
    wxString path = pieces[0];
    // On Linux the first piece of an absolute path is the (empty) root; a relative path's first
    // piece is a real folder below the current one and is made like the others.
    if (!path.empty() && !wxDirExists(path))
        MkDir(path);
    for (size_t i = 1; i < pieces.size(); ++i)
    {
        path += m_OSPathSeparator + pieces[i];
        if (!wxDirExists(path))
            MkDir(path);
    }
}

void DirHelper::CheckDirs()
{
    // An installed program folder is read-only to its user; its folders come with it or not at all.
    for (const FolderEntry& f : writableFolders)
    {
        auto it = m_paths->find(f.kind);
        if (it != m_paths->end() && f.kind != DH_WORKDIR && f.kind != DH_WORKDIR_BASE)
            CheckDir(it->second);
    }
}

namespace {
wxString withoutTrailingSeparators(wxString path)
{
    while (path.length() > 1 && path.EndsWith(DirHelper::Separ()))
        path.RemoveLast();
    return path;
}

bool isWithin(const wxString& inner, const wxString& outer)
{
    return !outer.empty() && (inner == outer || inner.StartsWith(outer + DirHelper::Separ()));
}
} // namespace

bool DirHelper::IsShippedFolder(const wxString& folder)
{
    if (folder.empty())
        return false;
    wxFileName name = wxFileName::DirName(folder);
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE);
    const wxString path = withoutTrailingSeparators(name.GetPath());
    for (const FolderEntry& f : programFolders)
    {
        if (f.kind != DH_PROGRAM && isWithin(path, GetPath(f.kind, false)))
            return true;
    }
    const wxString program = GetPath(DH_PROGRAM, false);
    const wxString overlay = GetPath(DH_DATA_OVERLAY, false);
    const wxString writable = overlay.empty() ? wxString() : wxFileName(overlay).GetPath();
    // With the writable root apart from the program folder, all of the program folder is shipped.
    return isWithin(path, program) && !isWithin(path, writable);
}

void DirHelper::SetWorkDirToFolderOf(const wxString& file)
{
    const wxString folder = wxFileName(file).GetPath();
    if (IsShippedFolder(folder))
    {
        Logger::log(LOG_MESSAGE, "DirHelper: working folder kept; the opened file is a shipped one: " + file);
        return;
    }
    SetPath(DH_WORKDIR, folder);
}

wxString DirHelper::UserSampleConfigs()
{
    const wxString shipped = GetPath(DH_DEFAULT_FW_CONFIGS, true);
    const wxString base = GetPath(DH_WORKDIR_BASE, false);
    if (base.empty())
        return shipped;
    const wxString copies = base + m_OSPathSeparator + "defaultfirmwareconfigs";
    CheckDir(copies);
    if (!wxDirExists(copies))
        return shipped;
    for (const auto& [name, path] : ListFiles(GetPath(DH_DEFAULT_FW_CONFIGS, false), wxString()))
    {
        const wxString target = copies + m_OSPathSeparator + name;
        wxString error;
        if (wxFileExists(path) && !wxFileExists(target) && !AtomicFile::copy(path, target, &error))
            Logger::log(LOG_WARNING, "DirHelper: the sample " + path + " was not copied: " + error);
    }
    return copies + m_OSPathSeparator;
}

bool DirHelper::MkDir(const wxString& folder, int)
{
    if (wxDirExists(folder))
        return false;
    return wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, 0);
}

wxString DirHelper::Separ()
{
    return m_OSPathSeparator;
}

wxString DirHelper::HomeFolder()
{
    // A relative $HOME names a folder below wherever the program happened to be started: no place to list,
    // to keep a file in or to start a dialog at.
    wxString home;
    if (wxGetEnv("HOME", &home) && wxIsAbsolutePath(home))
        return home;
    const passwd* account = ::getpwuid(::getuid());
    if (account && account->pw_dir && account->pw_dir[0] == '/')
        return wxString::FromUTF8(account->pw_dir);
    return wxString();
}

void DirHelper::setLogdirPath(const wxString& serial, const wxString& name)
{
    if (serial.empty() || name.empty())
        return;
    // Both texts come from outside (the ECU and the user); they may only name one folder level.
    if (serial.Contains(m_OSPathSeparator) || name.Contains(m_OSPathSeparator))
    {
        Logger::log(LOG_WARNING,
                    "DirHelper: device folder name with a path separator refused: " + name + "-" + serial);
        return;
    }
    SetPath(DH_WORKDIR, GetPath(DH_WORKDIR_BASE, true) + name + "-" + serial);
}

wxString DirHelper::CreateNewFileName(const wxString& fileName, const wxString& folder, bool withTime,
                                      bool withDate)
{
    return CreateNewFileName(fileName, folder, withTime, withDate, wxDateTime::Now());
}

wxString DirHelper::CreateNewFileName(const wxString& fileName, const wxString& folder, bool withTime,
                                      bool withDate, const wxDateTime& now)
{
    wxString name, ext;
    bool hasExt = false;
    wxFileName::SplitPath(fileName, nullptr, nullptr, &name, &ext, &hasExt);

    wxString base = name;
    if (withDate)
        base += wxString::Format("-%i.%.2i.%.2i", now.GetYear(), now.GetMonth() + 1, now.GetDay());
    if (withTime)
        base += wxString::Format("-%.2i.%.2i.%.2i", now.GetHour(), now.GetMinute(), now.GetSecond());
    wxString dotExt = hasExt ? "." + ext : wxString();

    wxString candidate = folder + base + dotExt;
    for (int counter = 0; wxFileExists(candidate) || wxDirExists(candidate); ++counter)
        candidate = folder + base + wxString::Format("-%i", counter) + dotExt;
    return candidate;
}

DirHelper::Scope::Scope() : m_previous(m_paths)
{
    m_paths = &m_own;
}

DirHelper::Scope::~Scope()
{
    m_paths = m_previous;
}
