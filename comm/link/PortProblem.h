// Why a serial port could not be opened, in words a user can act on: the port is missing, held by another
// program or closed to this user (with the group that opens it), each with what to do about it.
#pragma once

#include <wx/string.h>

namespace PortProblem {
enum Kind
{
    NO_PORT = 0,  ///< no port name is set
    MISSING,      ///< nothing of that name exists
    NOT_A_DEVICE, ///< the name is a folder or a plain file, not a serial device
    NO_PERMISSION,
    BUSY, ///< another program holds the port
    OTHER ///< it opens now, or fails for another reason
};

/// Looks at the port as it is now (the open that failed may lie a moment back).
Kind probe(const wxString& port, wxString* detail = nullptr, wxString* group = nullptr);
/// The whole message: the port, the reason, the fix and where another port is chosen.
wxString describe(const wxString& port);
} // namespace PortProblem
