// The header texts of the files that carry a firmware identity (block logs and configuration files),
// the header key names, and the identity read back from a log header.
#pragma once
#include "common/Containers.h"

#include <wx/datetime.h>
#include <wx/string.h>

class FirmwareInfo;

class RawLogHelper
{
public:
    static const wxString CREATOR;
    static const wxString BLOCK_SIZE;
    static const wxString DATA_LENGTH;
    static const wxString COMPILATION_TIME;
    static const wxString VERSION;
    static const wxString LOG_VERSION;
    static const wxString SERIAL_NUMBER;
    static const wxString SERIAL_NUMBER_RAW;
    static const wxString GPS_DATA_LENGTH;
    static const wxString GPS_DATA_FORMAT;
    static const wxString SIGNATURE;
    static const wxString OPTIONS;
    static const wxString COMPILE_OPTIONS;

    static constexpr int LOG_HEADER_BLOCK = 512;

    /// The program's name, version and build date ("QuorDesk 1.2.3 (2026-01-31)"), the "Creator" of every
    /// file it writes.
    static wxString getCreator();
    /// A "Mmm dd yyyy" compiler date as "yyyy-mm-dd"; the text unchanged when it is not one.
    static wxString isoBuildDate(const char* compilerDate);

    /// The value stored under the key (exact match), empty when the key is absent.
    static wxString getValue(const StringHash& header, const wxString& key);

    /// The 512-byte block that opens a trigger log: the header text one byte per character (low 8 bits),
    /// zero bytes after it. False, and the block untouched, when the text does not fit: a cut header
    /// would lose its last keys without a trace.
    static bool fillTriggerLogBlock(const wxString& header, unsigned char (&block)[LOG_HEADER_BLOCK]);

    /// Header text of a block log at the current local time.
    static wxString getQuorlogHeader(const FirmwareInfo& info, int logVersion, bool triggerLog);
    static wxString getQuorlogHeader(const FirmwareInfo& info, int logVersion, bool triggerLog,
                                     const wxDateTime& now);

    /// Header text of a configuration file at the current local time: "# key: value" lines.
    static wxString getQuorCfgHeader(const FirmwareInfo& info);
    static wxString getQuorCfgHeader(const FirmwareInfo& info, const wxDateTime& now);

    /// The identity that a log header names: Version, Signature, SerialNumber, CompilationTime, Options
    /// and CompileOptions, in that order; a missing key sets an empty value (the serial number then reads
    /// "UNKNOWN"), except that empty CompileOptions leave the option bits as Options set them.
    static void fillFirmwareInfo(FirmwareInfo& info, const StringHash& header);
};
