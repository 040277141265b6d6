/*
 * Loads and saves the serial settings of the AIM port and works out which port names can be
 * offered. A configuration from load() is turned by linkConfig() into what the device controller
 * takes.
 */
#include "display/AIMPortSettings.h"

#include "comm/link/SerialPortHelper.h"
#include "config/ConfigHelper2.h"
#include "config/DeviceSettings.h"

#include <wx/filename.h>

namespace {
const char kGroup[] = "/aimsettings";
} // namespace

SerialConfig AIMPortSettings::load()
{
    ConfigBase* settings = ConfigHelper2::getConfig(0);
    SerialConfig config;
    SerialConfigMgr(settings, kGroup).load(&config);
    settings->setPath(kGroup);
    // Only a missing entry brings in the first system port; a stored name is kept even when that
    // port is absent now.
    const bool stored = settings->hasEntry("port");
    // Back to the root, so that later lookups do not start inside this group.
    settings->setPath("/");
    if (!stored)
    {
        const wxArrayString ports = SerialPortHelper::GetCOMPortList();
        config.setPortName(ports.empty() ? wxString() : ports[0]);
    }
    return config;
}

bool AIMPortSettings::save(SerialConfig& config)
{
    return SerialConfigMgr(ConfigHelper2::getConfig(0), kGroup).save(&config);
}

wxArrayString AIMPortSettings::portTexts(const wxString& configured)
{
    // A configured port that is not present is passed as an empty name.
    return SerialPortHelper2::GetCOMPortNames(true, isPresent(configured) ? configured : wxString());
}

bool AIMPortSettings::isPresent(const wxString& port)
{
    if (port.empty() || SerialPortHelper2::isWindowsPortName(port))
        return false;
    if (SerialPortHelper::GetCOMPortList().Index(port, true) != wxNOT_FOUND)
        return true;
    return port.StartsWith("/dev/") && wxFileName::Exists(port);
}

AIMLinkConfig AIMPortSettings::linkConfig(const SerialConfig& config)
{
    AIMLinkConfig link;
    link.portName = config.getPortName();
    link.baudRate = static_cast<int>(config.getBaudRate());
    link.timeout = 40;
    link.interWriteDelay = 20;
    return link;
}
