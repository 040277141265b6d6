/*
 * Finds out why a port does not open by testing from the plainest cause to the subtlest: name,
 * existence, file type, access rights, then a trial open and lock. probe() returns the first that
 * applies, and describe() turns it into the user's message.
 */
#include "comm/link/PortProblem.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace PortProblem {
Kind probe(const wxString& port, wxString* detail, wxString* group)
{
    if (port.empty())
        return NO_PORT;
    const wxCharBuffer path = port.fn_str();
    struct stat info;
    if (::stat(path.data(), &info) != 0)
    {
        if (detail)
            *detail = std::strerror(errno);
        return errno == ENOENT || errno == ENOTDIR ? MISSING : OTHER;
    }
    if (!S_ISCHR(info.st_mode))
        return NOT_A_DEVICE;
    if (::access(path.data(), R_OK | W_OK) != 0)
    {
        if (group)
        {
            // getgrgid returns null for a group without an entry, and the numeric id is then shown
            // instead.
            const struct group* owner = ::getgrgid(info.st_gid);
            *group = owner ? wxString(owner->gr_name) : wxString::Format("%u", unsigned(info.st_gid));
        }
        return NO_PERMISSION;
    }
    // O_NONBLOCK keeps the open from waiting for a modem's carrier, and O_NOCTTY keeps the port
    // from becoming the controlling terminal.
    const int fd = ::open(path.data(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        if (detail)
            *detail = std::strerror(errno);
        // This NO_PERMISSION leaves `group` unset, so describe() falls back to "Ask for access to
        // the port".
        return errno == EBUSY ? BUSY : errno == EACCES ? NO_PERMISSION : OTHER;
    }
    // The program takes the port with an exclusive lock; another holder of it keeps it busy.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    // A lock gained by the probe ended with the close. A port that is free by now gives OTHER with
    // an empty detail, and describe() then names no reason.
    return locked ? BUSY : OTHER;
}

wxString describe(const wxString& port)
{
    wxString detail, group;
    const Kind kind = probe(port, &detail, &group);
    wxString text;
    switch (kind)
    {
    case NO_PORT:
        text = "No serial port is chosen for the ECU.";
        break;
    case MISSING:
        text = "The port " + port +
               " does not exist: the USB adapter is not plugged in, or the name is mistyped.";
        break;
    case NOT_A_DEVICE:
        text = "The port " + port + " cannot be opened: it is not a serial device.";
        break;
    case NO_PERMISSION:
        text = "The port " + port + " cannot be opened: your user may not use it.\n" +
               (group.empty()
                    ? wxString("Ask for access to the port")
                    : "Add your user to the group \"" + group + "\" (sudo usermod -aG " + group + " $USER)") +
               ", then log out and in again.";
        break;
    case BUSY:
        text = "The port " + port +
               " is in use by another program; close that program and QuorDesk "
               "connects by itself.";
        break;
    case OTHER:
        text =
            "The port " + port + " could not be opened" + (detail.empty() ? wxString() : ": " + detail) + ".";
        break;
    }
    return text + "\nChoose another port in Preferences > ECU Communication.";
}
} // namespace PortProblem
