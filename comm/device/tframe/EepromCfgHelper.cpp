#include "comm/device/tframe/EepromCfgHelper.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "data/RawLogHelper.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/ffile.h>

wxString EepromCfgHelper::saveBufferToFile(const unsigned char* buffer, unsigned int length,
                                           FirmwareInfo* identity, const wxString& name)
{
    if (!buffer && length > 0)
        return wxString();
    wxString base = identity && !identity->getSerialNumber().empty() ? identity->getSerialNumber()
                                                                      : wxString("unknown");
    if (!name.empty())
        base += "-" + name;
    const wxString folder = DirHelper::GetPath(DH_WORKDIR, true);
    const wxString path = DirHelper::CreateNewFileName(base + ".raweeprom", folder, true, true);

    wxString text = RawLogHelper::getQuorCfgHeader(identity ? *identity : FirmwareInfo());
    for (unsigned line = 0; line < length; line += 16)
    {
        text += wxString::Format("%08x: ", line);
        for (unsigned i = line; i < length && i < line + 16; ++i)
            text += wxString::Format("%02X ", buffer[i]);
        text += "\n";
    }

    // A dump that did not reach the disk must not be reported by name as if it had.
    wxFFile file;
    if (!file.Open(path, "wb") || !file.Write(text, wxConvUTF8) || !file.Close())
    {
        Logger::log(2, "Could not write " + path);
        if (wxFileExists(path))
            wxRemoveFile(path);
        return wxString();
    }
    return path;
}
