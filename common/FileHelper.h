// FileHelper: whole text files through an explicit conversion, listing folders, listing files by regular
// expression, MD5 digests of files and folder trees, and byte counts of human-readable sizes.
#pragma once

#include <wx/arrstr.h>
#include <wx/dir.h>
#include <wx/strconv.h>
#include <wx/string.h>

/// Sort order of FileHelper::GetFilesExp, passed as an integer.
enum FileSortOrders
{
    FSO_UNSORTED = 0,
    FSO_ASCENDING = 1,
    FSO_DESCENDING = 2
};

class FileHelper
{
public:
    /// The whole file decoded by `conv`, codes that are no character as U+FFFD; empty when the file cannot be
    /// read.
    static wxString GetFileContents(const wxString& path, wxMBConv& conv);
    /// Replaces the file with `text` encoded by `conv` (through a temporary file beside it, so a
    /// failed write leaves the old content); true when everything was written and renamed in place.
    static bool PutFileContents(const wxString& path, const wxString& text, wxMBConv& conv);
    /// The names directly in `folder` that match `spec` (wildcards; empty: all): files when `flags` holds
    /// wxDIR_FILES, folders when it holds wxDIR_DIRS, names starting with "." only with wxDIR_HIDDEN. A name
    /// the system decodes to a code that is no character is left out: it names no file that can be opened
    /// again, and the toolkit's own listing raised an assertion on it.
    static wxArrayString ListNames(const wxString& folder, const wxString& spec, int flags);
    /// wxDir::Traverse's walk over `folder` (each folder told to `sink` before what lies in it, then the
    /// files matching `spec`; the sink's answers continue, skip or stop it), names as ListNames leaves them.
    /// Gives the number of files told, or (size_t)-1 when `folder` cannot be opened.
    static size_t Traverse(const wxString& folder, wxDirTraverser& sink, const wxString& spec, int flags);
    /// Appends the full paths of the files in `folder` whose names match `spec` (empty: all), those of its
    /// subfolders too when `flags` holds wxDIR_DIRS, and gives their number; names as ListNames leaves them.
    static size_t GetAllFiles(const wxString& folder, wxArrayString* files, const wxString& spec, int flags);
    /// Appends the full paths of the files directly in `folder` whose name matches `regex`, at most
    /// until `paths` holds `maxCount` entries (0: no limit); true when `paths` grew.
    static bool GetFilesExp(const wxString& folder, wxArrayString& paths, const wxString& regex,
                            unsigned int maxCount, int order);
    /// Bytes named by a text such as "1.5 MB" or "10kb" (lower-case b: bits); 0 when none.
    static double GetByteSizeFromHumanReadableStr(const wxString& text);
    /// MD5 of the file's bytes as 32 lower-case hex digits; "-1" when it cannot be opened.
    static wxString GetMD5File(const wxString& path);
    /// One line "path\tdigest\n" per file below `folder`, hidden files included.
    static wxString GetMD5Dir(const wxString& folder);
};
