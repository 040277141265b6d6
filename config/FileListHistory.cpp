// Rotating file families. Names hold the time with at least ten digits and sort by that number, so
// the family keeps rotating past 2038 and beyond ten digits.
#include "config/FileListHistory.h"

#include "common/FileHelper.h"
#include "common/QuietWxLog.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/regex.h>

#include <algorithm>
#include <ctime>
#include <mutex>
#include <vector>

namespace {
// Names, lists and prunes files whose names carry a time, and keeps a registry of the managers
// that do so. Now supplies the seconds for GetNewFilename, while ManageHistory relies on the
// oldest-first order of GetFileHistory to choose what to delete. The clock is shared by all
// managers and guarded by a mutex; the registry has no lock of its own.
std::function<int64_t()> s_clock;
std::mutex s_clockMutex;
std::map<wxString, FileListHistoryManager> s_mgrs;

// Puts a backslash before each character with a meaning in a regular expression, so "a.b" becomes
// "a\.b" and matches only a real dot.
wxString escapeRegex(const wxString& text)
{
    static const wxString special = "\\^$.|?*+()[]{}-";
    wxString out;
    for (wxUniChar c : text)
    {
        if (special.Find(c) != wxNOT_FOUND)
            out += '\\';
        out += c;
    }
    return out;
}

struct Entry
{
    wxString path;
    wxString digits;
};

// Compares numbers as text, without an integer limit: with leading zeros gone, fewer digits mean a
// smaller number, so 9999999999 sorts before 10000000000. The path settles equal numbers.
bool newerLast(const Entry& a, const Entry& b)
{
    if (a.digits.length() != b.digits.length())
        return a.digits.length() < b.digits.length();
    if (a.digits != b.digits)
        return a.digits < b.digits;
    return a.path < b.path;
}
} // namespace

FileListHistoryManager::FileListHistoryManager(const wxString& folder, const wxString& prefix,
                                               const wxString& extension, int maximum)
    : m_folder(folder), m_prefix(prefix), m_extension(extension), m_maximum(maximum)
{
}

void FileListHistoryManager::SetClock(std::function<int64_t()> clock)
{
    std::lock_guard<std::mutex> lock(s_clockMutex);
    s_clock = std::move(clock);
}

int64_t FileListHistoryManager::Now()
{
    {
        std::lock_guard<std::mutex> lock(s_clockMutex);
        // The clock runs with the mutex held, so it must not call Now or SetClock itself.
        if (s_clock)
            return s_clock();
    }
    return static_cast<int64_t>(std::time(nullptr));
}

wxString FileListHistoryManager::GetNewFilename() const
{
    int64_t seconds = std::max<int64_t>(Now(), 0);
    for (;; ++seconds)
    {
        // No separator is added, so the folder has to end with one.
        wxString name = m_folder + m_prefix + wxString::Format("%lld", static_cast<long long>(seconds)) +
                        "." + m_extension;
        if (!wxFileName::Exists(name))
            return name;
    }
}

size_t FileListHistoryManager::GetFileHistory(wxArrayString& list) const
{
    std::vector<Entry> found;
    if (m_folder.empty() || !wxDir::Exists(m_folder))
        return 0;
    // Prefix and extension are literal text, never pattern syntax.
    wxRegEx pattern("^" + escapeRegex(m_prefix) + "([0-9]{10,})\\." + escapeRegex(m_extension) + "$",
                    wxRE_EXTENDED);
    for (const wxString& name : FileHelper::ListNames(m_folder, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN))
    {
        if (pattern.Matches(name))
        {
            wxString digits = pattern.GetMatch(name, 1);
            size_t lead = digits.find_first_not_of('0');
            found.push_back({wxFileName(m_folder, name).GetFullPath(),
                             lead == wxString::npos ? wxString("0") : digits.Mid(lead)});
        }
    }
    std::sort(found.begin(), found.end(), newerLast);
    for (const Entry& e : found)
        list.Add(e.path);
    return found.size();
}

bool FileListHistoryManager::ManageHistory() const
{
    // A default-made manager has maximum 0 and so deletes nothing.
    if (m_maximum < 1 || m_maximum > 10000)
        return false;
    wxArrayString files;
    GetFileHistory(files);
    QuietWxLog quiet;
    // With 5 files and a maximum of 3, indexes 0 and 1 go, the two oldest. Adding to i avoids the
    // unsigned wrap that size minus maximum would give for a short list.
    for (size_t i = 0; i + m_maximum < files.size(); ++i)
        wxRemoveFile(files[i]);
    return true;
}

void FileListHistoryHelper::AddMgr(const wxString& name, const FileListHistoryManager& manager)
{
    s_mgrs[name] = manager;
}

// The reference stays valid while other names are added, since map nodes do not move, but Clear
// ends it.
FileListHistoryManager& FileListHistoryHelper::GetMgr(const wxString& name)
{
    return s_mgrs[name];
}

void FileListHistoryHelper::Clear()
{
    s_mgrs.clear();
}
