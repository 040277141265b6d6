// Temp file + fsync + rename, so readers only ever see the old or the new content.
#include "common/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::mutex s_hookMutex;
std::function<bool(AtomicFile::Stage)> s_faultHook;
std::atomic<unsigned> s_counter{0};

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
} // namespace

bool AtomicFile::write(const wxString& path, const std::string& bytes, wxString* error, int newMode,
                       bool forceMode)
{
    if (path.empty())
        return fail(error, "cannot write", "an empty path", EINVAL);

    const std::string target(path.fn_str());
    mode_t mode = static_cast<mode_t>(newMode);
    struct stat st;
    if (!forceMode && stat(target.c_str(), &st) == 0)
        mode = st.st_mode & 07777;

    const std::string temp = target + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(++s_counter);
    int fd = injected(STAGE_CREATE) ? (errno = EIO, -1)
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

    if (injected(STAGE_WRITE))
        return abandon("cannot write", EIO);
    size_t done = 0;
    while (done < bytes.size())
    {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return abandon("cannot write", errno);
        }
        done += static_cast<size_t>(n);
    }
    if (injected(STAGE_SYNC))
        return abandon("cannot flush", EIO);
    if (fsync(fd) != 0)
        return abandon("cannot flush", errno);
    int closeResult = close(fd);
    fd = -1;
    if (closeResult != 0)
        return abandon("cannot close", errno);

    if (injected(STAGE_RENAME))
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
