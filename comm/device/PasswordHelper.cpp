#include "comm/device/PasswordHelper.h"

#include "common/DirHelper.h"
#include "common/Math.h"

#include <wx/filename.h>
#include <wx/textfile.h>
#include <wx/tokenzr.h>

unsigned PasswordScheme::answerOf(unsigned password)
{
    unsigned answer = 0;
    for (int bit = 0; bit < 16; ++bit)
        answer |= ((password >> (2 * bit + 1)) & 1u) << bit;
    return answer;
}

wxString PasswordHelper::passwordFile()
{
    return DirHelper::GetPath(DH_CONFIG, true) + "password.txt";
}

int PasswordHelper::checkPassword(const wxString& serialNumber, wxString* answer)
{
    wxTextFile file;
    const wxString path = passwordFile();
    if (!wxFileName::FileExists(path) || !file.Open(path))
        return PASSWORD_FILE_MISSING;

    for (size_t i = 0; i < file.GetLineCount(); ++i)
    {
        const wxString& line = file.GetLine(i);
        if (line.StartsWith(";") || line.StartsWith("#"))
            continue;
        // Empty parts count, except the one after a final "=".
        const wxArrayString parts = wxStringTokenize(line, "=", wxTOKEN_RET_EMPTY);
        if (parts.size() != 2)
            continue;
        wxString serial = parts[0];
        serial.Trim(true).Trim(false);
        if (serial != serialNumber)
            continue;

        wxString password = parts[1];
        password.Trim(true).Trim(false);
        if (!isPasswordAccepted(password))
            return PASSWORD_NOT_ACCEPTED;
        if (answer)
            *answer = wxString::Format("%04X", PasswordScheme::answerOf(Math::hex2int(password)));
        return PASSWORD_OK;
    }
    return PASSWORD_SERIAL_NOT_FOUND;
}

bool PasswordHelper::isPasswordAccepted(const wxString& password)
{
    if (!isPasswordFormatAccepted(password))
        return false;
    wxString digits = password;
    digits.Trim(true).Trim(false);
    const unsigned value = Math::hex2int(digits);
    return value != 0 && checkMagic(value);
}

bool PasswordHelper::isPasswordFormatAccepted(const wxString& password)
{
    // The whole text must be the eight digits (blanks around them allowed): a form that only looks at
    // the last digits would accept a text whose leading characters the value is then read from.
    wxString digits = password;
    digits.Trim(true).Trim(false);
    if (digits.length() != 8)
        return false;
    for (wxUniChar ch : digits)
        if (Math::hexDigitValue(ch.GetValue()) == 255)
            return false;
    return true;
}

bool PasswordHelper::checkMagic(unsigned value)
{
    return (value >> 16) == ((value & 0xFFFFu) ^ PasswordScheme::Magic);
}
