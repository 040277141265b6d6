// Passwords of locked ECUs, kept by the user in "password.txt" (one "serial=password" line per ECU),
// and the lock scheme that checks a stored password and derives the answer the ECU expects.
#pragma once

#include <wx/string.h>

/// The lock scheme's constants; the simulated ECU of the tests uses the same ones.
namespace PasswordScheme {
/// A valid password's high half is its low half with these bits flipped.
constexpr unsigned Magic = 0x5A3Cu;
/// The answer is made of the password's bits at the odd positions 1, 3, ... 31.
unsigned answerOf(unsigned password);
/// The password whose low half is `low` (the high half follows from the scheme).
constexpr unsigned passwordFor(unsigned low)
{
    return (((low & 0xFFFFu) ^ Magic) << 16) | (low & 0xFFFFu);
}
} // namespace PasswordScheme

class PasswordHelper
{
public:
    enum CheckResult
    {
        PASSWORD_FILE_MISSING = 0,
        PASSWORD_SERIAL_NOT_FOUND = 1,
        PASSWORD_NOT_ACCEPTED = 2,
        PASSWORD_OK = 3
    };

    /// Looks the serial number up in "password.txt" of the configuration folder; with PASSWORD_OK the
    /// four-digit answer is stored in `answer` (when given), which is otherwise left as it was.
    static int checkPassword(const wxString& serialNumber, wxString* answer);
    static bool isPasswordAccepted(const wxString& password);
    /// Exactly eight hexadecimal digits, blanks allowed around them.
    static bool isPasswordFormatAccepted(const wxString& password);
    static bool checkMagic(unsigned value);
    /// The file the passwords are read from.
    static wxString passwordFile();
};
