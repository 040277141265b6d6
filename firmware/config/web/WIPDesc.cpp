#include "firmware/config/web/WIPDesc.h"

#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"

const char* const WIPDescHelper::FIRMWARE_PACKAGE_PATTERN =
    "^(zelta|k7)_firmware_[0-9]{1}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.zip$";

wxString WIPDesc::getListAddress() const
{
    return m_server + "/" + m_handler + "?command=list&type=" + m_packageType;
}

WIPDesc WIPDescHelper::GetDefaultDesc()
{
    WIPDesc desc;
    desc.m_title = "Firmware package downloader and installer";
    ConfigBase* settings = ConfigHelper2::getConfig(0);
    if (settings)
    {
        desc.m_server = settings->getValue("/webservice", "baseserver", wxString());
        desc.m_handler = settings->getValue("/webservice", "handler", wxString());
        long timeout = 15;
        if (!settings->getValue("/webservice", "timeout_insec", "15").ToLong(&timeout) || timeout <= 0)
            timeout = 15;
        desc.m_timeoutInSec = int(timeout);
    }
    desc.m_fileType = "fw";
    // Anchored: a name that only holds a package name ("old_…", "….zip.bak") is another file.
    desc.m_packageNamePattern = FIRMWARE_PACKAGE_PATTERN;
    desc.m_packageType = "k7firmware";
    desc.m_device = "k7";
    desc.m_installText = "Install Firmware";
    desc.m_reinstallText = "Reinstall Firmware";
    desc.m_anyInstallText = "(Re)Install Firmware";
    return desc;
}
