// The synthetic log of the Dev menu's "Generate QuorLog": fixed expressions of "time" for the engine speed,
// the manifold pressure and the four knock channels, written by the log generator over a loaded ECU
// description; the sample log of the first start shares its parameters.
#pragma once

#include "common/Containers.h"
#include "common/wxVariantHash.h"

#include <wx/datetime.h>
#include <wx/string.h>

class FirmwareInfo;
class MTConfigData;
class STDataModelBase;

class SyntheticLog
{
public:
    SyntheticLog() = delete;

    /// Length and rate of the Dev command's log.
    static constexpr long COMMAND_SECONDS = 128;
    static constexpr long COMMAND_PACKETS_PER_SECOND = 1;

    /// Channel name to expression.
    static StringHash Expressions();
    static wxVariantHash Parameters(const wxString& fileName, long seconds, long packetsPerSecond);
    /// A free name in `folder` (with its trailing separator): the serial text, date, time, ".quorlog";
    /// "-0", "-1", ... before the extension while the name is taken.
    static wxString NewFileName(const wxString& serial, const wxString& folder, const wxDateTime& now);
    /// Writes the log; the file name, or empty with `error` set when the generator refused or failed.
    static wxString Write(MTConfigData& description, FirmwareInfo* info, STDataModelBase* model,
                          const wxString& fileName, long seconds, long packetsPerSecond, wxString* error);
};
