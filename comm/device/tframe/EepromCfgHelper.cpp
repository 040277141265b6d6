/*
 * Renders a memory image as a hexadecimal listing and stores it under a given or generated name.
 * saveBufferToFile() ties the parts together: it settles whose identity applies, takes the path
 * and header from it, has formatDump() build the whole text in memory and hands that to AtomicFile
 * in one write. The functions keep no state between calls.
 */
#include "comm/device/tframe/EepromCfgHelper.h"

#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "data/RawLogHelper.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/filefn.h>

std::string EepromCfgHelper::formatDump(const wxString& header, const unsigned char* image, unsigned length)
{
    std::string out;
    if (!header.empty())
    {
        wxString lines = header;
        lines.Replace("\r\n", "\n");
        out = lines.ToStdString(wxConvUTF8);
    }
    // Each line starts with the offset of its first byte. 20 bytes give "00000000: " with 16
    // values and "00000010: " with four; the short last line is not padded. A length of 0 leaves
    // the header alone.
    for (unsigned line = 0; line < length; line += 16)
    {
        out += wxString::Format("%08x: ", line).ToStdString();
        for (unsigned i = line; i < length && i < line + 16; ++i)
            out += wxString::Format("%02X ", image[i]).ToStdString();
        out += "\r\n";
    }
    return out;
}

wxString EepromCfgHelper::dumpFileName(const FirmwareInfo* identity, const wxDateTime& when)
{
    wxString prefix = identity ? identity->getSerialNumber() + "-" : wxString("unknown-");
    // A serial number never names another folder.
    prefix.Replace("/", "_");
    prefix.Replace("\\", "_");
    return prefix + when.Format("%Y-%m-%d") + "-" + when.Format("%H.%M.%S") + ".raweeprom";
}

wxString EepromCfgHelper::saveBufferToFile(const unsigned char* buffer, unsigned int length,
                                           FirmwareInfo* identity, const wxString& name)
{
    // A null buffer is refused only when bytes are claimed; with length 0 it is never read.
    if (!buffer && length > 0)
        return wxString();
    const FirmwareInfo* info = identity;
    // A registry object of another type gives null here too, which leads to the "unknown-" name
    // and no header.
    if (!info)
        info = dynamic_cast<const FirmwareInfo*>(QuorContextHelper::getObject("FirmwareInfo"));
    wxString path = name;
    if (path.empty())
    {
        const wxString folder = DirHelper::GetPath(DH_WORKDIR, true);
        const wxString file = dumpFileName(info, wxDateTime::Now());
        path = folder + file;
        // Two dumps within one second: the first is kept.
        const wxString stem = file.BeforeLast('.');
        for (int n = 1; wxFileExists(path) && n < 1000; ++n)
            path = folder + stem + wxString::Format("-%d", n) + ".raweeprom";
    }
    const wxString header = info ? RawLogHelper::getQuorCfgHeader(*info) : wxString();
    // A dump that did not reach the disk must not be reported by name as if it had.
    wxString error;
    if (!AtomicFile::write(path, formatDump(header, buffer, length), &error))
    {
        Logger::log(2, "Could not write " + path + ": " + error);
        return wxString();
    }
    return path;
}
