/*
 * Reads and writes whole text files, lists and walks folders, parses sizes such as "1.5 KB" and
 * computes MD5 sums. ListNames is the base of the folder functions: it drops names that
 * TextChars::allCharacters refuses, and GetAllFiles and Traverse recurse on its results.
 * GetFilesExp and GetMD5Dir in turn filter or hash what GetAllFiles collects. Failures show in the
 * return values, such as an empty string, false or "-1".
 */
#include "common/FileHelper.h"

#include "common/AtomicFile.h"
#include "common/TextChars.h"

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/regex.h>

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

// An empty result can mean a missing file, a failed read or conversion, or a file that is really
// empty; callers cannot tell these apart.
wxString FileHelper::GetFileContents(const wxString& path, wxMBConv& conv)
{
    wxFFile file;
    if (!wxFileName::FileExists(path) || !file.Open(path, "rb"))
        return wxString();
    wxString text;
    if (!file.ReadAll(&text, conv))
        return wxString();
    return TextChars::charactersOnly(text);
}

bool FileHelper::PutFileContents(const wxString& path, const wxString& text, wxMBConv& conv)
{
    const wxScopedCharBuffer bytes = text.mb_str(conv);
    // Text that converts to no bytes could not be encoded. Returning before the write keeps the
    // existing file from being replaced by an empty one; empty text itself is valid and is
    // written.
    if (!text.empty() && bytes.length() == 0)
        return false;
    return AtomicFile::write(path, std::string(bytes.data(), bytes.length()));
}

// Names come in the order the directory gives them, without the folder part. The flags must
// include wxDIR_FILES or wxDIR_DIRS, otherwise nothing matches.
wxArrayString FileHelper::ListNames(const wxString& folder, const wxString& spec, int flags)
{
    wxArrayString names;
    if (folder.empty() || !TextChars::allCharacters(folder) || !wxDir::Exists(folder))
        return names;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return names;
    const wxString base = folder.EndsWith(wxFILE_SEP_PATH) ? folder : folder + wxFILE_SEP_PATH;
    // Asked for files and folders alike the toolkit names every entry without converting it back; the kind is
    // looked up here, once the name is known to convert.
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | (flags & wxDIR_HIDDEN));
         more; more = dir.GetNext(&name))
    {
        if (!TextChars::allCharacters(name))
            continue;
        const bool isFolder = wxDir::Exists(base + name);
        if (!(flags & (isFolder ? wxDIR_DIRS : wxDIR_FILES)))
            continue;
        // The last argument turns off the special treatment of a leading dot, so "*" also matches
        // ".profile" once hidden entries are asked for.
        if (spec.empty() || wxMatchWild(spec, name, false))
            names.Add(name);
    }
    return names;
}

// Appends to the list and returns only the number added: with 2 paths present and 3 found, the
// result is 3. The pattern applies to files alone; subfolders are listed without it, so matches
// deeper down are not lost.
size_t FileHelper::GetAllFiles(const wxString& folder, wxArrayString* files, const wxString& spec, int flags)
{
    if (files == nullptr)
        return 0;
    const size_t before = files->GetCount();
    const wxString base = folder.EndsWith(wxFILE_SEP_PATH) ? folder : folder + wxFILE_SEP_PATH;
    // Subfolders first, then the folder's own files, as the toolkit's listing gives them.
    if (flags & wxDIR_DIRS)
        for (const wxString& sub : ListNames(folder, wxEmptyString, wxDIR_DIRS | (flags & wxDIR_HIDDEN)))
            GetAllFiles(base + sub, files, spec, flags);
    if (flags & wxDIR_FILES)
        for (const wxString& name : ListNames(folder, spec, wxDIR_FILES | (flags & wxDIR_HIDDEN)))
            files->Add(base + name);
    return files->GetCount() - before;
}

namespace {
// The walk below one folder; false once the sink asked to stop.
bool traverseBelow(const wxString& folder, wxDirTraverser& sink, const wxString& spec, int flags,
                   size_t& files)
{
    const wxString base = folder.EndsWith(wxFILE_SEP_PATH) ? folder : folder + wxFILE_SEP_PATH;
    if (flags & wxDIR_DIRS)
        for (const wxString& name :
             FileHelper::ListNames(folder, wxEmptyString, wxDIR_DIRS | (flags & wxDIR_HIDDEN)))
        {
            const wxString sub = base + name;
            // The sink is asked before the folder is opened, so an ignored folder causes no open
            // error.
            switch (sink.OnDir(sub))
            {
            case wxDIR_STOP:
                return false;
            case wxDIR_IGNORE:
                continue;
            default:
                break;
            }
            // ListNames returns an empty list for a folder that will not open, so the opening is
            // tried here to tell the sink. The inner block closes the folder again and ends the
            // log silence before the sink is called.
            bool opened = false;
            {
                wxLogNull quiet;
                opened = wxDir(sub).IsOpened();
            }
            // Trying again is the sink's other answer; the walk does not loop on a folder that stays shut.
            if (!opened)
            {
                if (sink.OnOpenError(sub) == wxDIR_STOP)
                    return false;
                continue;
            }
            if (!traverseBelow(sub, sink, spec, flags, files))
                return false;
        }
    if (flags & wxDIR_FILES)
        for (const wxString& name : FileHelper::ListNames(folder, spec, wxDIR_FILES | (flags & wxDIR_HIDDEN)))
        {
            // Counted before the call, so the file at which the sink stops is included.
            ++files;
            if (sink.OnFile(base + name) == wxDIR_STOP)
                return false;
        }
    return true;
}
} // namespace

// Returns size_t(-1) if the start folder cannot be opened, and otherwise the number of files
// handed to the sink, also after an early stop. The start folder itself is not passed to OnDir.
size_t FileHelper::Traverse(const wxString& folder, wxDirTraverser& sink, const wxString& spec, int flags)
{
    {
        wxLogNull quiet;
        if (folder.empty() || !TextChars::allCharacters(folder) || !wxDir(folder).IsOpened())
            return static_cast<size_t>(-1);
    }
    size_t files = 0;
    traverseBelow(folder, sink, spec, flags, files);
    return files;
}

// Looks only at files directly in the folder. False covers a missing or empty folder, an invalid
// expression and no match.
bool FileHelper::GetFilesExp(const wxString& folder, wxArrayString& paths, const wxString& regex,
                             unsigned int maxCount, int order)
{
    wxArrayString files;
    if (!wxDir::Exists(folder))
        return false;
    GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES);
    if (files.IsEmpty())
        return false;
    wxRegEx re;
    if (!re.Compile(regex, wxRE_EXTENDED))
        return false;
    // Sorting comes before the limit below, so the limit keeps the first paths of the chosen
    // order.
    if (order == FSO_ASCENDING)
        files.Sort();
    else if (order == FSO_DESCENDING)
        files.Sort(true);
    const size_t before = paths.GetCount();
    const size_t limit = maxCount > 0 ? maxCount : files.GetCount();
    for (const wxString& path : files)
    {
        if (paths.GetCount() >= limit)
            break;
        // The expression is searched within the name, not the whole path: "log" also finds
        // "catalog.txt" unless it is anchored.
        if (re.Matches(wxFileName(path).GetFullName()))
            paths.Add(path);
    }
    return paths.GetCount() > before;
}

// Returns 0 if the text holds no number. "1.5 KB" gives 1.5 * 1024 = 1536.
double FileHelper::GetByteSizeFromHumanReadableStr(const wxString& text)
{
    // A compiled expression keeps the state of its last match, so each thread has its own.
    static thread_local wxRegEx re("([0-9,.]{1,}) ?([kmgtpKMGTP]{0,1})([bB]{0,1})", wxRE_EXTENDED);
    if (!re.IsValid() || !re.Matches(text))
        return 0;
    // The number is read up to the first character that cannot continue it, always with a full
    // stop as the decimal point, whatever the locale.
    const wxString digits = re.GetMatch(text, 1);
    size_t end = 0;
    while (end < digits.length() && wxIsdigit(digits[end]))
        ++end;
    if (end < digits.length() && digits[end] == '.')
    {
        ++end;
        while (end < digits.length() && wxIsdigit(digits[end]))
            ++end;
    }
    double number = 0;
    if (!digits.Left(end).ToCDouble(&number))
        number = 0;

    const wxString unit = re.GetMatch(text, 2).Lower();
    double factor = 1;
    if (unit == "k")
        factor = 1024.0;
    else if (unit == "m")
        factor = 1048576.0;
    else if (unit == "g")
        factor = 1073741824.0;
    else if (unit == "t")
        factor = 1099511627776.0;
    else if (unit == "p")
        factor = 1125899906842624.0;
    double bytes = number * factor;
    // Case matters only here: a small "b" means bits, so "8 Kb" is 8 * 1024 / 8 = 1024 bytes,
    // while "8 KB" is 8192.
    if (re.GetMatch(text, 3) == "b")
        bytes /= 8;
    return bytes;
}

// Returns 32 lower-case hexadecimal digits, or "-1" on failure, which no digest can equal. The
// file is read in small pieces, so its size does not affect memory use.
wxString FileHelper::GetMD5File(const wxString& path)
{
    wxFile file;
    if (!wxFileName::FileExists(path) || !file.Open(path, wxFile::read))
        return "-1";
    // The smart pointer frees the context on each of the returns below.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
        return "-1";
    char buffer[1024];
    for (;;)
    {
        ssize_t n = file.Read(buffer, sizeof buffer);
        if (n == wxInvalidOffset)
            return "-1";
        if (n == 0)
            break;
        EVP_DigestUpdate(ctx.get(), buffer, static_cast<size_t>(n));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1)
        return "-1";
    wxString hex;
    for (unsigned int i = 0; i < length; ++i)
        hex << wxString::Format("%02x", digest[i]);
    return hex;
}

// Gives one line per file, path, tab and sum, rather than a single sum for the folder. Subfolders
// and hidden files are included, and an unreadable file keeps its line with "-1". The lines are
// unsorted and the paths start with the folder as passed, so equal contents in two places give
// different texts.
wxString FileHelper::GetMD5Dir(const wxString& folder)
{
    wxArrayString files;
    if (wxDir::Exists(folder))
        GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    wxString lines;
    for (const wxString& path : files)
        lines << path << '\t' << GetMD5File(path) << '\n';
    return lines;
}
