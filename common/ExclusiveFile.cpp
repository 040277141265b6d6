// New files for streamed output, never an old file truncated or a link followed.
#include "common/ExclusiveFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool ExclusiveFile::create(const wxString& path, uint64_t capBytes, wxString* error)
{
    close();
    m_path = path;
    m_cap = capBytes;
    m_written = 0;
    m_capReached = false;
    m_error.clear();
    const std::string target(path.fn_str());
    if (target.empty())
        m_error = "cannot create a file of an empty name";
    else
    {
        m_fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (m_fd < 0)
            m_error = wxString::Format("cannot create %s: %s", path, wxString(strerror(errno)));
    }
    if (error)
        *error = m_error;
    return m_fd >= 0;
}

bool ExclusiveFile::write(const void* bytes, size_t count)
{
    if (m_fd < 0 || m_capReached)
        return false;
    if (m_cap && m_written + count > m_cap)
    {
        count = static_cast<size_t>(m_cap - m_written);
        m_capReached = true;
    }
    const char* at = static_cast<const char*>(bytes);
    while (count)
    {
        const ssize_t done = ::write(m_fd, at, count);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
        {
            m_error = wxString::Format("cannot write %s: %s", m_path, wxString(strerror(errno)));
            close();
            return false;
        }
        at += done;
        count -= static_cast<size_t>(done);
        m_written += static_cast<uint64_t>(done);
    }
    return !m_capReached;
}

bool ExclusiveFile::write(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return write(utf8.data(), utf8.length());
}

void ExclusiveFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
