// DirHelper: the registry of the program's folders by kind (program folder and writable root,
// moved by QUORDIR_RW), plus making folders and choosing non-colliding file names.
#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

#include <map>
#include <unordered_map>

enum DirHelperTypes
{
    DH_GRAPHICS_CACHE = 0,
    DH_WORKDIR = 1,
    DH_GRAPHICS = 2,
    DH_CONFIG = 3,
    DH_ICONS = 4,
    DH_PROJECTS = 5,
    DH_PROGRAM = 6,
    DH_WEBCACHE = 7,
    DH_CONFIGLETS = 8,
    DH_CONFIGFILTERS = 9,
    DH_HOTKEYS = 10,
    DH_DEFAULT_FW_CONFIGS = 11,
    DH_WORKDIR_BASE = 12,
    DH_LOGS = 13,
    DH_HELP = 14,
    DH_DEFAULT_STATEMENTS = 15,
    DH_MAPS = 16,
    DH_TILES = 17,
    DH_FONTS = 18,
    DH_HTMLS = 19,
    DH_FW_DESC = 22,
    DH_IMAGES = 23,
    /// Data files the updater brought, in the writable root; they stand in for the program folder's.
    DH_DATA_OVERLAY = 24
};

/// Folder kind to folder path, stored without a trailing separator.
using wxPathStringsHashMap = std::unordered_map<int, wxString>;

class DirHelper
{
public:
    DirHelper() = delete;

    /// Fills the registry from the program folder (no trailing separator) and the writable root
    /// (QUORDIR_RW when set, else the program folder), then makes the missing folders.
    static void SetProgramRootDir(const wxString& programDir);

    /// The folder of `kind`, followed by the separator when `withSeparator`; empty (without a
    /// separator) for a kind that has no folder.
    static wxString GetPath(int kind, bool withSeparator);

    /// Registers `folder` for `kind` if it exists or can be made (one level); otherwise keeps the old one.
    static void SetPath(int kind, const wxString& folder);

    /// A data file given relative to the program folder ("/" or "\\" between folders): its updated copy in
    /// the overlay folder when there is one, else the program folder's.
    static wxString FindDataFile(const wxString& relative);

    /// The overlay folder that stands in for `folder` (with or without a trailing separator): the same place
    /// below the overlay as `folder` has below the program folder or below the writable root that holds the
    /// overlay; empty when `folder` lies outside both or inside the overlay, or either is not registered.
    static wxString OverlayFolderOf(const wxString& folder);

    /// `name` (relative, "/" between folders) in `folder`: the overlay's copy when it holds one, else the
    /// path in `folder` itself, whether or not the file exists.
    static wxString FindFileIn(const wxString& folder, const wxString& name);
    /// FindFileIn on the folder registered for `kind`.
    static wxString FindFile(int kind, const wxString& name);

    /// The entries directly in `folder` whose names match `pattern` (wildcards; empty: all), together with
    /// those of its overlay folder: file name to full path, the overlay's entry winning on the same name.
    /// Names that decode to a code that is no character are left out (see FileHelper::ListNames).
    static std::map<wxString, wxString> ListFiles(const wxString& folder, const wxString& pattern);

    /// Makes every missing level of `folder` below its first piece (the root).
    static void CheckDir(const wxString& folder);

    /// CheckDir on every folder of the writable root except the device folders (DH_WORKDIR,
    /// DH_WORKDIR_BASE); the program folder's own folders are shipped with it and never made.
    static void CheckDirs();

    /// True when `folder` lies in what the program was installed with (one of the program folder's
    /// registered folders, or anywhere below the program folder outside the writable root): the user may
    /// not be able to write there, and what the program writes never goes there.
    static bool IsShippedFolder(const wxString& folder);

    /// Points DH_WORKDIR at the folder of the opened `file`, unless that folder is a shipped one: the
    /// working folder is then kept, so that what is saved next lands in the user's folders.
    static void SetWorkDirToFolderOf(const wxString& file);

    /// The user's copy of the shipped sample configurations: "<DH_WORKDIR_BASE>/defaultfirmwareconfigs",
    /// with every file of DH_DEFAULT_FW_CONFIGS that it lacks copied in (the user's edits are kept).
    /// Returns the folder with its separator; the shipped folder itself when the copy cannot be made.
    static wxString UserSampleConfigs();

    /// Makes one folder level; true only when the folder did not exist and was made now.
    static bool MkDir(const wxString& folder, int mode = 0);

    static wxString Separ();

    /// The user's home folder as an absolute path: $HOME when it is one, else the account's home from the
    /// password database; empty when neither is.
    static wxString HomeFolder();

    /// Points DH_WORKDIR at "<DH_WORKDIR_BASE>/<name>-<serial>" for the connected device; nothing
    /// happens when either text is empty or holds a path separator.
    static void setLogdirPath(const wxString& serial, const wxString& name);

    /// A path in `folder` (passed with its trailing separator) for a new file that does not exist yet:
    /// the file's base name, "-YYYY.MM.DD" and/or "-hh.mm.ss", then "-0", "-1"... while taken.
    static wxString CreateNewFileName(const wxString& fileName, const wxString& folder, bool withTime,
                                      bool withDate);
    static wxString CreateNewFileName(const wxString& fileName, const wxString& folder, bool withTime,
                                      bool withDate, const wxDateTime& now);

    /// Installs an empty registry for its lifetime and puts the previous one back afterwards,
    /// so that a test can fill its own folders without touching the program's.
    class Scope
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        wxPathStringsHashMap m_own;
        wxPathStringsHashMap* m_previous;
    };

private:
    static wxPathStringsHashMap* m_paths;
    static const wxString m_OSPathSeparator;
};
