/*
 * Keeps one text file per ECU that lists the flash bytes differing from RAM. save writes a
 * heading, a firmware line and one line per position; load reads them back and returns either the
 * whole record or an empty one, never a part. Both get the path from fileFor, so an ECU without a
 * usable serial number has no record.
 */
#include "app/UnburntRecord.h"

#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/TextChars.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/filename.h>
#include <wx/tokenzr.h>

namespace UnburntRecord {

namespace {
/// More positions than any ECU's pages hold: a larger file is no record of ours.
constexpr size_t MaxPositions = 65536;
constexpr size_t MaxBytes = 4 * 1024 * 1024;
const char* const Heading = "# RAM bytes not burnt into the flash: page offset flash-byte";
} // namespace

wxString fileFor(const FirmwareInfo& ecu)
{
    // A serial number the program cannot read names no one ECU.
    if (ecu.getSerialNumber() == "UNKNOWN")
        return wxString();
    // Only letters and digits go into the file name: "AB-12/3" gives "unburnt-AB123.txt".
    wxString serial;
    for (wxUniChar c : ecu.getSerialNumber())
        if (wxIsalnum(c))
            serial += c;
    if (serial.empty())
        return wxString();
    return DirHelper::GetPath(DH_CONFIG, true) + "unburnt-" + serial + ".txt";
}

bool save(const FirmwareInfo& ecu, const FlashBytes& flash, wxString* error)
{
    const wxString path = fileFor(ecu);
    if (path.empty())
        return false;
    // No differing bytes means no file, so that load finds nothing; a file that is already absent
    // counts as success.
    if (flash.empty())
    {
        if (wxFileName::FileExists(path) && !wxRemoveFile(path))
        {
            if (error)
                *error = "cannot remove " + path;
            return false;
        }
        return true;
    }
    std::string text = std::string(Heading) + "\n";
    text += "firmware=" + std::string(ecu.getFirmwareVersionText().utf8_str()) + "\n";
    // Byte 255 at page 2, offset 17 becomes "2 17 255"; the map's order sorts the lines by page,
    // then offset.
    for (const auto& entry : flash)
        text += std::to_string(entry.first.first) + " " + std::to_string(entry.first.second) + " " +
                std::to_string(static_cast<int>(entry.second)) + "\n";
    return AtomicFile::write(path, text, error);
}

FlashBytes load(const FirmwareInfo& ecu)
{
    FlashBytes flash;
    const wxString path = fileFor(ecu);
    std::string bytes;
    if (path.empty() || !wxFileName::FileExists(path) || !AtomicFile::readAll(path, bytes, MaxBytes))
        return flash;
    wxStringTokenizer lines(TextChars::fromUtf8(bytes.data(), bytes.size()), "\n");
    // Stays false when the file has no firmware line, and the record is then dropped at the end.
    bool sameFirmware = false;
    while (lines.HasMoreTokens())
    {
        const wxString line = lines.GetNextToken().Trim();
        if (line.empty() || line.StartsWith("#"))
            continue;
        if (line.StartsWith("firmware=", nullptr))
        {
            sameFirmware = line.AfterFirst('=') == ecu.getFirmwareVersionText();
            continue;
        }
        long page = -1, offset = -1, value = -1;
        wxStringTokenizer fields(line, " ");
        // CountTokens consumes nothing, so the three reads that follow take page, offset and value
        // in that order. "2 17 256" fails on the value, and a further position line after 65536
        // stored positions fails too.
        if (fields.CountTokens() != 3 || !fields.GetNextToken().ToLong(&page) ||
            !fields.GetNextToken().ToLong(&offset) || !fields.GetNextToken().ToLong(&value) || page < 0 ||
            offset < 0 || value < 0 || value > 255 || flash.size() >= MaxPositions)
        {
            Logger::log(LOG_WARNING,
                        "UnburntRecord: " + path + " has a broken line, the record is not used: " + line);
            return FlashBytes();
        }
        flash[{static_cast<int>(page), static_cast<int>(offset)}] = static_cast<unsigned char>(value);
    }
    // A record kept for other firmware names positions of another layout.
    if (!sameFirmware)
        flash.clear();
    return flash;
}

} // namespace UnburntRecord
