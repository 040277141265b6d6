// Header texts of block logs and configuration files.
#include "data/RawLogHelper.h"
#include "comm/packets/VEZAFileLogger.h"
#include "common/Logger.h"
#include "common/Version.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/tokenzr.h>

#include <algorithm>
#include <iterator>

// Builds the header texts that describe a firmware in logs and configuration files, and restores a
// FirmwareInfo from such a header. The keys below are shared by writing and reading, so changing
// one stops fillFirmwareInfo from finding that entry in files already saved. getQuorCfgHeader lays
// out its own lines, while getQuorlogHeader collects the fields and leaves the layout to
// QuorlogHeaderFields. Overloads without a time pass the current one on, so a caller can fix the
// time to get repeatable text.
const wxString RawLogHelper::CREATOR = "Creator";
const wxString RawLogHelper::BLOCK_SIZE = "BlockSize";
const wxString RawLogHelper::DATA_LENGTH = "DataLength";
const wxString RawLogHelper::COMPILATION_TIME = "CompilationTime";
const wxString RawLogHelper::VERSION = "Version";
const wxString RawLogHelper::LOG_VERSION = "LogVersion";
const wxString RawLogHelper::SERIAL_NUMBER = "SerialNumber";
const wxString RawLogHelper::SERIAL_NUMBER_RAW = "SerialNumber Raw";
const wxString RawLogHelper::GPS_DATA_LENGTH = "GPSDataLength";
const wxString RawLogHelper::GPS_DATA_FORMAT = "GPSDataFormat";
const wxString RawLogHelper::SIGNATURE = "Signature";
const wxString RawLogHelper::OPTIONS = "Options";
const wxString RawLogHelper::COMPILE_OPTIONS = "CompileOptions";

// Rearranges the 11-character form of the compiler's __DATE__, month name first, into
// year-month-day: "Mar" is index 2 and becomes 03, and day " 5" becomes 05. Text of another
// length, with unreadable numbers or an unknown month comes back unchanged.
wxString RawLogHelper::isoBuildDate(const char* compilerDate)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const wxString text(compilerDate);
    long day = 0;
    long year = 0;
    // __DATE__ pads a one-digit day with a space, which Trim(false) strips from the left before
    // the conversion.
    if (text.length() != 11 || !text.Mid(4, 2).Trim(false).ToLong(&day) || !text.Mid(7, 4).ToLong(&year))
        return text;
    for (int m = 0; m < 12; ++m)
        if (text.StartsWith(months[m]))
            return wxString::Format("%04ld-%02d-%02ld", year, m + 1, day);
    return text;
}

wxString RawLogHelper::getCreator()
{
    return QuorVersion::FullText();
}

// A missing key and an empty value look the same to the caller.
wxString RawLogHelper::getValue(const StringHash& header, const wxString& key)
{
    const auto it = header.find(key);
    return it == header.end() ? wxString() : it->second;
}

bool RawLogHelper::fillTriggerLogBlock(const wxString& header, unsigned char (&block)[LOG_HEADER_BLOCK])
{
    // A header of exactly LOG_HEADER_BLOCK characters still fits, with no terminating zero. A
    // longer one leaves the block untouched.
    if (header.length() > static_cast<size_t>(LOG_HEADER_BLOCK))
        return false;
    // Clears the whole block first, so the bytes after a shorter header are zero.
    std::fill(std::begin(block), std::end(block), 0);
    size_t at = 0;
    for (wxUniChar ch : header)
        block[at++] = static_cast<unsigned char>(ch.GetValue() & 0xFF);
    return true;
}

wxString RawLogHelper::getQuorlogHeader(const FirmwareInfo& info, int logVersion, bool triggerLog)
{
    return getQuorlogHeader(info, logVersion, triggerLog, wxDateTime::Now());
}

wxString RawLogHelper::getQuorlogHeader(const FirmwareInfo& info, int logVersion, bool triggerLog,
                                        const wxDateTime& now)
{
    QuorlogHeaderFields fields;
    fields.creator = getCreator();
    fields.version = info.getFirmwareVersionText();
    fields.serialNumber = info.getSerialNumber();
    fields.compilationTime = info.getCompilationTime();
    fields.signature = info.getSignature();
    fields.compileOptions = info.getCompileOptions();
    const wxString text = fields.toText(logVersion, triggerLog, now);
    Logger::logf(LOG_MESSAGE, "RawLogHelper::getAsFileString(): header size: %i",
                 static_cast<int>(text.length()));
    return text;
}

wxString RawLogHelper::getQuorCfgHeader(const FirmwareInfo& info)
{
    return getQuorCfgHeader(info, wxDateTime::Now());
}

wxString RawLogHelper::getQuorCfgHeader(const FirmwareInfo& info, const wxDateTime& now)
{
    // Each entry is a line of its own, such as "# BlockSize: 64".
    auto line = [](const wxString& key, const wxString& value) { return "# " + key + ": " + value + "\n"; };
    wxString text = "# CurrentTime: " + now.Format("%Y-%m-%d") + " " + now.Format("%H:%M:%S") + "\n";
    text << line(CREATOR, getCreator());
    text << line(VERSION, info.getFirmwareVersionText());
    text << line(SERIAL_NUMBER, info.getSerialNumber());
    // Written beside the readable serial so that fillFirmwareInfo can restore the exact
    // characters.
    text << line(SERIAL_NUMBER_RAW, info.getSerialNumberRawHEX());
    text << line(COMPILATION_TIME, info.getCompilationTime());
    text << line(SIGNATURE, info.getSignature());
    const wxString options = info.getCompileOptions();
    // Leaving the line out loses nothing, since getValue returns an empty string for a missing
    // key.
    if (!options.empty())
        text << line(COMPILE_OPTIONS, options);
    Logger::logf(LOG_MESSAGE, "RawLogHelper::getAsFileString(): header size: %i",
                 static_cast<int>(text.length()));
    return text;
}

namespace {
/// The text of a "SerialNumber Raw" line (each character as hexadecimal digits and a space); false when
/// the line holds anything else.
bool serialOfRawLine(const wxString& line, wxString& serial)
{
    // On failure the characters read so far remain in `serial`, so the caller may use it only when
    // the result is true.
    serial.clear();
    // wxTOKEN_STRTOK skips empty tokens, so the space after the last code does no harm. A line
    // without codes succeeds with an empty serial.
    wxStringTokenizer tokens(line, " ", wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens())
    {
        const wxString token = tokens.GetNextToken();
        unsigned long code = 0;
        // Six digits are enough for 0x10FFFF, the highest Unicode code point. "41 42 " yields
        // "AB", while a zero code or a token that is not hexadecimal rejects the whole line.
        if (token.length() > 6 || !token.ToULong(&code, 16) || code == 0 || code > 0x10FFFF)
            return false;
        serial += wxUniChar(static_cast<wxUint32>(code));
    }
    return true;
}
} // namespace

// Sets every field it handles, so a key missing from the header replaces the earlier value in
// `info` with an empty string.
void RawLogHelper::fillFirmwareInfo(FirmwareInfo& info, const StringHash& header)
{
    info.setFirmwareVersion(getValue(header, VERSION));
    info.setSignature(getValue(header, SIGNATURE));
    // The serial as the ECU gave it, where the file keeps its bytes: the serial line holds only its trimmed
    // form (or UNKNOWN), and a file saved again would otherwise not say what the first one said.
    wxString serial;
    const auto raw = header.find(SERIAL_NUMBER_RAW);
    // A raw line that is missing or malformed falls back to the readable serial; an empty raw line
    // counts as valid and sets an empty serial.
    if (raw != header.end() && serialOfRawLine(raw->second, serial))
        info.setSerialNumber(serial);
    else
        info.setSerialNumber(getValue(header, SERIAL_NUMBER));
    info.setCompilationTime(getValue(header, COMPILATION_TIME));
    info.setFirmwareOptions(getValue(header, OPTIONS));
    info.setFirmwareCompileOptions(getValue(header, COMPILE_OPTIONS));
}
