// The sample log of the first start: a drive of a k7-driven engine (idle, a pull under load, cruise,
// overrun, idle again, the coolant warming up) written over a description file, with the firmware identity
// that the description's file name gives, so that opening the log finds the description again. Its
// configuration pages carry tables of the k7's sizes: VE rising with load, lambda richer under load and
// ignition advance falling with load, each over its engine-speed and pressure axes.
#pragma once

#include "common/Containers.h"

#include <wx/string.h>

class MTConfigData;
class STDataModelBase;

class SampleLog
{
public:
    SampleLog() = delete;

    static constexpr long SECONDS = 64;
    /// The longest sample log written (the drive is built in memory before it is written).
    static constexpr long MAX_SECONDS = 3600;
    static constexpr long PACKETS_PER_SECOND = 20;
    /// The drive repeats with this period.
    static constexpr long CYCLE_MS = 16000;

    /// The description's conditional flags the program opens the sample with; the log and the default
    /// configuration are written under the same.
    static BoolHash Flags();
    /// The version in "quorDesk-k7-<version>.ini"; empty for another name.
    static wxString VersionOfDescription(const wxString& path);
    /// Realtime channel to expression of "time" (milliseconds): the drive.
    static StringHash Expressions();
    /// Fills the description's tables and axes that the image holds; a table the description lacks is
    /// left out.
    static void FillTables(MTConfigData& description, STDataModelBase& model);
    /// Fills the settings of a road car's engine that the description's configuration blocks hold (the
    /// required fuel, injector opening, cranking, rev limit, idle and warm-up); what it lacks is left out.
    static void FillSettings(MTConfigData& description, STDataModelBase& model);
    /// Writes the log of `seconds` (1 to MAX_SECONDS); false with `error` set when the length is outside
    /// them, the description cannot be read or the writing failed. An existing log is left as it is.
    static bool Write(const wxString& description, const wxString& log, long seconds, wxString* error);
    /// The file name of the default configuration of the description's firmware ("config_<version>.quorcfg").
    static wxString DefaultConfigName(const wxString& description);
    /// The name of the default configuration of firmware `version` (empty for no version).
    static wxString DefaultConfigNameOf(const wxString& version);
    /// Writes the firmware's default configuration: the sample tables over their axes, saved as the main
    /// window saves a configuration, over the firmware header in "fw_desc" beside the description. False
    /// with `error` set when the description or header cannot be read or the file cannot be written.
    static bool WriteDefaultConfig(const wxString& description, const wxString& file, wxString* error);
};
