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

    /// The program's full version text, the "Creator" of every file it writes.
    static wxString getCreator();

    /// Header text of a block log at the current local time.
    static wxString getQuorlogHeader(const FirmwareInfo& info, int logVersion, bool triggerLog);
    static wxString getQuorlogHeader(const FirmwareInfo& info, int logVersion, bool triggerLog,
                                     const wxDateTime& now);

    /// Header text of a configuration file at the current local time: "# key: value" lines.
    static wxString getQuorCfgHeader(const FirmwareInfo& info);
    static wxString getQuorCfgHeader(const FirmwareInfo& info, const wxDateTime& now);

    /// The identity that a log header names: Version, Signature, SerialNumber, CompilationTime, Options
    /// and CompileOptions; keys that are missing leave their fields as they were.
    static void fillFirmwareInfo(FirmwareInfo& info, const StringHash& header);
};
