#include "app/SampleLog.h"

#include "app/SyntheticLog.h"
#include "data/STDataModel.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"

#include <wx/filename.h>

wxString SampleLog::VersionOfDescription(const wxString& path)
{
    const wxString name = wxFileName(path).GetName();
    const wxString prefix = FirmwareInfo::getIniFilePlatformPrefix() +
                            FirmwareInfo::getIniFileDevicePrefix(ECUInfo::DEVICE_K7) + "-";
    if (!name.StartsWith(prefix) || name.length() == prefix.length())
        return wxString();
    return name.Mid(prefix.length());
}

bool SampleLog::Write(const wxString& description, const wxString& log, long seconds, wxString* error)
{
    auto fail = [error](const wxString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (wxFileName::Exists(log))
        return fail("\"" + log + "\" exists already; it is left as it is.");
    const wxString version = VersionOfDescription(description);
    if (version.empty() || !wxFileName::FileExists(description))
        return fail("\"" + description + "\" is not a k7 description file.");

    MTConfigData config;
    K7iniParser parser(&config, nullptr);
    parser.setIncludeDir(wxFileName(description).GetPath());
    parser.parse(description, true);
    if (config.getSymbolMgr().getSymbol("rpmVHR") == nullptr)
        return fail("\"" + description + "\" has no realtime channels for the sample log.");

    FirmwareInfo info;
    info.setDevice(ECUInfo::DEVICE_K7);
    info.setFirmwareVersion(version);
    info.setSerialNumber("k7_sample");
    info.setSignature(config.m_signature);
    info.setCompilationTime("Jan  1 2026 00:00:00");
    STDataModelSerial model(config.getSymbolTable(), &config.getVEZADescriptor());
    wxString generatorError;
    if (SyntheticLog::Write(config, &info, &model, log, seconds, PACKETS_PER_SECOND, &generatorError).empty())
        return fail("The sample log could not be written: " + generatorError);
    return true;
}
