// Temp file + fsync + rename, so readers only ever see the old or the new content.
#include "common/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
std::mutex s_hookMutex;
std::function<bool(AtomicFile::Stage)> s_faultHook;
std::atomic<unsigned> s_counter{0};
std::mutex s_journalMutex;
std::string s_journal;

std::string journalFolder()
{
    std::lock_guard<std::mutex> lock(s_journalMutex);
    return s_journal;
}

/// The journal's note of a write: a file named "<pid>-<n>" holding the temp file's path, whose name ends in
/// ".tmp-<pid>-<n>". Empty when there is no journal or the note cannot be made (the write goes on: the note
/// only helps a later start tidy up).
std::string noteWrite(const std::string& temp, const std::string& id)
{
    const std::string folder = journalFolder();
    if (folder.empty())
        return std::string();
    std::string where = temp;
    if (where.front() != '/')
    {
        char here[4096];
        if (!getcwd(here, sizeof here))
            return std::string();
        where = std::string(here) + "/" + where;
    }
    const std::string note = folder + "/" + id;
    const int fd = open(note.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::string();
    const bool whole = ::write(fd, where.data(), where.size()) == static_cast<ssize_t>(where.size());
    close(fd);
    if (!whole)
    {
        unlink(note.c_str());
        return std::string();
    }
    return note;
}

bool injected(AtomicFile::Stage stage)
{
    std::lock_guard<std::mutex> lock(s_hookMutex);
    return s_faultHook && s_faultHook(stage);
}

bool fail(wxString* error, const wxString& what, const wxString& path, int err)
{
    if (error)
        *error = wxString::Format("%s %s: %s", what, path, wxString(strerror(err)));
    return false;
}

wxString folderOf(const wxString& path)
{
    int pos = path.Find('/', true);
    if (pos == wxNOT_FOUND)
        return ".";
    if (pos == 0)
        return "/";
    return path.Left(pos);
}

/// Whether `entry` is a temp file of a write to `name` (to any file when `name` is empty), as replaceWith
/// names them: "<name>.tmp-<pid>-<n>"; the writing process's number goes to `pid`.
bool isTempOf(const std::string& entry, const std::string& name, pid_t& pid)
{
    const size_t at = entry.rfind(".tmp-");
    if (at == std::string::npos || at == 0 || (!name.empty() && entry.compare(0, at, name) != 0) ||
        (!name.empty() && at != name.size()))
        return false;
    const std::string rest = entry.substr(at + 5);
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || dash > 9 || dash + 1 == rest.size() ||
        rest.find_first_not_of("0123456789-") != std::string::npos ||
        rest.find('-', dash + 1) != std::string::npos)
        return false;
    pid = pid_t(std::stol(rest.substr(0, dash)));
    return true;
}

/// Removes the temp files in `folder` of writes (to `name`, or to any file when empty) whose process has
/// ended: a kill or a crash in the middle of a write leaves its temp file behind, and no one else will.
void removeLeftovers(const std::string& folder, const std::string& name)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> gone;
    while (const dirent* entry = readdir(dir))
    {
        pid_t pid = 0;
        if (isTempOf(entry->d_name, name, pid) && pid > 0 && pid != getpid() && kill(pid, 0) != 0 &&
            errno == ESRCH)
            gone.push_back(folder + "/" + entry->d_name);
    }
    closedir(dir);
    for (const std::string& path : gone)
        unlink(path.c_str());
}
} // namespace

namespace {
/// Writes `path` through a temp file beside it whose bytes `fill` writes into the open descriptor
/// (returning 0, or the errno of its failure); the rest as AtomicFile::write says.
bool replaceWith(const wxString& path, wxString* error, int newMode, bool forceMode,
                 const std::function<int(int fd)>& fill)
{
    if (path.empty())
        return fail(error, "cannot write", "an empty path", EINVAL);

    const std::string target(path.fn_str());
    mode_t mode = static_cast<mode_t>(newMode);
    struct stat st;
    if (!forceMode && stat(target.c_str(), &st) == 0)
        mode = st.st_mode & 07777;

    const std::string folder(folderOf(path).fn_str());
    removeLeftovers(folder,
                    target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1));
    const std::string id = std::to_string(getpid()) + "-" + std::to_string(++s_counter);
    const std::string temp = target + ".tmp-" + id;
    struct Note
    {
        std::string path;
        ~Note()
        {
            if (!path.empty())
                unlink(path.c_str());
        }
    } note{noteWrite(temp, id)};
    int fd = injected(AtomicFile::STAGE_CREATE)
                 ? (errno = EIO, -1)
                 : open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return fail(error, "cannot create", wxString(temp.c_str(), wxConvFile), errno);
    // open() applies the umask; the old file's bits must survive the rewrite exactly.
    fchmod(fd, mode);

    auto abandon = [&](const wxString& what, int err) {
        if (fd >= 0)
            close(fd);
        unlink(temp.c_str());
        return fail(error, what, path, err);
    };

    if (injected(AtomicFile::STAGE_WRITE))
        return abandon("cannot write", EIO);
    if (const int err = fill(fd))
        return abandon("cannot write", err);
    if (injected(AtomicFile::STAGE_SYNC))
        return abandon("cannot flush", EIO);
    if (fsync(fd) != 0)
        return abandon("cannot flush", errno);
    int closeResult = close(fd);
    fd = -1;
    if (closeResult != 0)
        return abandon("cannot close", errno);

    if (injected(AtomicFile::STAGE_RENAME))
        return abandon("cannot replace", EIO);
    if (rename(temp.c_str(), target.c_str()) != 0)
        return abandon("cannot replace", errno);

    // Make the rename itself durable; a failure here does not undo the new, complete file.
    int dirFd = open(folderOf(path).fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0)
    {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

/// Writes all `size` bytes; 0, or the errno of the failure.
int writeAll(int fd, const char* data, size_t size)
{
    size_t done = 0;
    while (done < size)
    {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}
} // namespace

void AtomicFile::removeLeftoversIn(const wxString& folder)
{
    removeLeftovers(std::string(folder.fn_str()), std::string());
}

void AtomicFile::keepJournalIn(const wxString& folder)
{
    std::string path(folder.fn_str());
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (!path.empty())
        mkdir(path.c_str(), 0700);
    std::lock_guard<std::mutex> lock(s_journalMutex);
    s_journal = path;
}

namespace {
/// The real path of `path`'s folder with its last name after it; empty when the folder cannot be resolved.
std::string resolvedPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string name = path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return std::string();
    char resolved[PATH_MAX];
    if (!realpath(slash == 0 ? "/" : path.substr(0, slash).c_str(), resolved))
        return std::string();
    const std::string folder(resolved);
    return (folder == "/" ? folder : folder + "/") + name;
}
} // namespace

void AtomicFile::removeUnfinishedWrites()
{
    removeUnfinishedWritesWithin(wxString());
}

void AtomicFile::removeUnfinishedWritesWithin(const wxString& within)
{
    const std::string folder = journalFolder();
    DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
    if (!dir)
        return;
    std::string root;
    if (!within.empty())
    {
        char resolved[PATH_MAX];
        if (!realpath(within.fn_str(), resolved))
        {
            closedir(dir);
            return;
        }
        root = resolved;
        if (root.back() != '/')
            root += '/';
    }
    std::vector<std::string> ended;
    while (const dirent* entry = readdir(dir))
    {
        const std::string id = entry->d_name;
        const size_t dash = id.find('-');
        if (dash == 0 || dash == std::string::npos || dash > 9 || dash + 1 == id.size() ||
            id.find_first_not_of("0123456789-") != std::string::npos ||
            id.find('-', dash + 1) != std::string::npos)
            continue;
        const pid_t pid = pid_t(std::stol(id.substr(0, dash)));
        if (pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH)
            ended.push_back(id);
    }
    closedir(dir);
    for (const std::string& id : ended)
    {
        const std::string note = folder + "/" + id;
        std::string temp;
        wxString ignored;
        // A path is a few kilobytes at most; a note cut by the kill names no temp file of this write.
        if (AtomicFile::readAll(wxString(note.c_str(), wxConvFile), temp, 8192, &ignored))
        {
            const std::string suffix = ".tmp-" + id;
            // The file removed is the one the name leads to once every link and ".." of its folder is
            // resolved: a note of ours names a temp file of our own, never another user's file.
            const std::string real =
                temp.size() > suffix.size() && temp.front() == '/' &&
                        temp.compare(temp.size() - suffix.size(), suffix.size(), suffix) == 0 &&
                        temp.find('\0') == std::string::npos
                    ? resolvedPath(temp)
                    : std::string();
            struct stat st;
            if (!real.empty() && (root.empty() || real.compare(0, root.size(), root) == 0) &&
                lstat(real.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
                unlink(real.c_str());
        }
        unlink(note.c_str());
    }
}

bool AtomicFile::write(const wxString& path, const std::string& bytes, wxString* error, int newMode,
                       bool forceMode)
{
    return replaceWith(path, error, newMode, forceMode,
                       [&bytes](int fd) { return writeAll(fd, bytes.data(), bytes.size()); });
}

bool AtomicFile::copy(const wxString& source, const wxString& target, wxString* error, int newMode)
{
    // O_NOFOLLOW: a link in the source's place is refused rather than read through.
    const int in = open(source.fn_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return fail(error, "cannot open", source, errno);
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(in);
        return fail(error, "not a regular file:", source, EINVAL);
    }
    const bool ok = replaceWith(target, error, newMode, false, [in](int fd) {
        char buffer[64 * 1024];
        for (;;)
        {
            const ssize_t n = read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            if (n == 0)
                return 0;
            if (const int err = writeAll(fd, buffer, static_cast<size_t>(n)))
                return err;
        }
    });
    close(in);
    return ok;
}

bool AtomicFile::readAll(const wxString& path, std::string& bytes, size_t maxBytes, wxString* error)
{
    bytes.clear();
    int fd = open(path.fn_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(error, "cannot open", path, errno);
    char buffer[8192];
    for (;;)
    {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            int err = errno;
            close(fd);
            return fail(error, "cannot read", path, err);
        }
        if (n == 0)
            break;
        if (bytes.size() + static_cast<size_t>(n) > maxBytes)
        {
            close(fd);
            return fail(error, "too large:", path, EFBIG);
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

AtomicFile::ScopedFault::ScopedFault(std::function<bool(Stage)> hook)
{
    std::lock_guard<std::mutex> lock(s_hookMutex);
    m_previous = std::move(s_faultHook);
    s_faultHook = std::move(hook);
}

AtomicFile::ScopedFault::~ScopedFault()
{
    std::lock_guard<std::mutex> lock(s_hookMutex);
    s_faultHook = std::move(m_previous);
}

bool AtomicFile::syncToDisk(const wxString& path)
{
    const int fd = open(path.fn_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}
