#include "firmware/config/web/WIPDesc.h"

#include "common/DirHelper.h"
#include "common/QuietWxLog.h"
#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"
#include "firmware/config/web/FirmwarePackageService.h"

#include <wx/filename.h>
#include <wx/log.h>

// Searched within the name: the window lists a saved copy such as "old_k7_firmware_1.2.3.zip" as the
// package it is. Names with a folder part never reach it (the listing refuses them first).
const char* const WIPDescHelper::FIRMWARE_PACKAGE_PATTERN =
    "(zelta|k7)_firmware_[0-9]{1}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.zip$";

wxString WIPDesc::GetPackageFolder() const
{
    return DirHelper::GetPath(DH_WEBCACHE, true) + m_fileType;
}

bool WIPDesc::IsOk(bool) const
{
    const wxString folder = GetPackageFolder();
    if (!m_fileType.empty() && !wxFileName::DirExists(folder))
    {
        // Not reported: the descriptor is then not OK, which its users tell.
        QuietWxLog quiet;
        wxFileName::Mkdir(folder, 0777);
    }
    return m_baseServer.length() > 4 && !m_fileType.empty() && !m_deviceTypes.empty() &&
           wxFileName::DirExists(folder);
}

wxString WIPDesc::GetServiceType(const wxString& device) const
{
    auto it = m_deviceTypes.find(device);
    if (it != m_deviceTypes.end())
        return it->second;
    wxString first, type;
    for (const auto& entry : m_deviceTypes)
        if (first.empty() || entry.first < first)
        {
            first = entry.first;
            type = entry.second;
        }
    return type;
}

WIPDesc WIPDescHelper::GetDefaultDesc()
{
    // They hold no state: one of each serves every descriptor and every copy.
    static FirmwarePackChecker checker;
    static FirmwareInstallService installer;

    WIPDesc desc("Firmware package downloader and installer");
    if (ConfigBase* settings = ConfigHelper2::getConfig(0))
    {
        desc.m_baseServer = settings->getValue("/webservice", "baseserver", wxString());
        desc.m_serviceHandler = settings->getValue("/webservice", "handler", wxString());
        long timeout = 15;
        // A time-out that is no positive number would give up on the list at once.
        if (!settings->getValue("/webservice", "timeout_insec", "15").ToLong(&timeout) || timeout <= 0)
            timeout = 15;
        desc.m_timeoutInSec = int(timeout);
    }
    desc.m_fileType = "fw";
    desc.m_filePattern = FIRMWARE_PACKAGE_PATTERN;
    desc.m_deviceTypes["k7"] = "k7firmware";
    desc.m_statusChecker = &checker;
    desc.m_installService = &installer;
    desc.m_installLabels[0] = "Install Firmware";
    desc.m_installLabels[1] = "Reinstall Firmware";
    desc.m_installLabel = "(Re)Install Firmware";
    return desc;
}
