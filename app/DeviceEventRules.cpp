/*
 * Stateless checks and texts for device events; the firmware comparison relies on
 * FirmwareBuildDate to extract its date.
 */
#include "app/DeviceEventRules.h"

#include "comm/packets/VEZAPacket.h"
#include "common/Math.h"
#include "data/RawLogHelper.h"

#include <wx/regex.h>

namespace DeviceEventRules {

bool IsValidEcuName(const wxString& name)
{
    // The anchors make the whole name match, so one blank or slash rejects it.
    static const wxRegEx allowed("^[[:alnum:]_.-]+$", wxRE_EXTENDED);
    return !name.empty() && allowed.Matches(name);
}

bool RtFlowOf(const VEZAPacket& packet, unsigned& hertz)
{
    // A short packet would have the number read past its payload.
    if (packet.size() < 4 || !packet.data())
        return false;
    hertz = Math::getNumber(packet.data(), 4);
    return true;
}

wxString FirmwareBuildDate(const wxString& compilationText)
{
    wxString text = compilationText;
    text.Trim(true).Trim(false);
    static const wxRegEx date("[0-9]{4}-[0-9]{2}-[0-9]{2}", wxRE_EXTENDED);
    if (!date.Matches(text))
        return wxString();
    // Searches from the end, so "2014-01-06 12:30:00" gives "2014-01-06", while a date alone has
    // no blank and gives an empty text.
    const int blank = text.Find(' ', true);
    return blank == wxNOT_FOUND ? wxString() : text.Left(blank);
}

bool FirmwareNewerThan(const wxString& compilationText, const wxString& releaseDate)
{
    const wxString built = FirmwareBuildDate(compilationText);
    // ISO dates sort as text in calendar order. A firmware built on the release day is not newer,
    // and an unknown build date counts as not newer.
    return !built.empty() && releaseDate.compare(built) < 0;
}

wxString ProgramReleaseDate()
{
    return RawLogHelper::isoBuildDate(__DATE__);
}

wxString ProtectedEcuText(long serial, const wxString& passwordFile)
{
    return "ECU is password protected! ( SerialNumber: " + wxString::Format("%06ld", serial) + " )\n\n" +
           "Please add your ECU serial to " + passwordFile + "\n" + "Example:\n" +
           "{6 digit serialnumber}={8 digit hexa password}\n" + "238463=3C07E912\n" +
           "If file dosen't exist please copy password-example.txt to password.txt";
}

} // namespace DeviceEventRules
