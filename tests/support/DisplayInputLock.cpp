#include "tests/support/DisplayInputLock.h"

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

DisplayInputLock::DisplayInputLock()
{
    // One lock file per display, so tests on separate displays do not wait for each other.
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    for (char& c : display)
    {
        if (c == '/' || c == ':')
            c = '_';
    }
    const std::string path = "/tmp/quor-display-input" + display + ".lock";
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_EX);
}

DisplayInputLock::~DisplayInputLock()
{
    if (m_fd >= 0)
    {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}
