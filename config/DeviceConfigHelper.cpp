// Per-device file names.
#include "config/DeviceConfigHelper.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "config/ConfigHelper2.h"
#include "config/PathNames.h"

#include <wx/filename.h>
#include <wx/regex.h>

#include <cmath>

// Maps a device kind to its settings group and reads the names of its database files there.
// DeviceConfigHelper works on the settings object it is given and returns bare names;
// DatabaseHelper passes settings file 0 and puts the folder from getDataBaseDir in front. The
// gauges file is not a plain key lookup: it is picked by the display's shape, and the reference
// size in the picked name is kept in the shared m_refDisplaySize.
wxSize DeviceConfigHelper::m_refDisplaySize(-1, -1);

namespace {
DeviceConfigHelper::DisplaySizeProvider s_displaySize;

// An empty result marks a kind without a group of its own, such as 3. The callers treat it
// differently: getDevicePath falls back to "/devices", getDeviceFile reads the root group and
// GetGroupFile reads nothing.
wxString deviceGroup(int kind)
{
    switch (kind)
    {
    case 1:
        return "/devices/k7";
    case 2:
        return "/devices/zelta";
    case 4:
        return "/devices/aim";
    case 5:
        return "/devices/modbus";
    default:
        return wxEmptyString;
    }
}
} // namespace

void DeviceConfigHelper::SetDisplaySizeProvider(DisplaySizeProvider provider)
{
    s_displaySize = std::move(provider);
}

wxSize DeviceConfigHelper::GetDisplaySize()
{
    // Until a provider is installed the size is (-1, -1), which GetGaugesFile turns into a ratio
    // of 1.0.
    return s_displaySize ? s_displaySize() : wxSize(-1, -1);
}

wxString DeviceConfigHelper::getDevicePath(int kind)
{
    wxString group = deviceGroup(kind);
    return group.empty() ? wxString("/devices") : group;
}

wxString DeviceConfigHelper::getDeviceFile(ConfigBase* config, int kind, const wxString& key)
{
    wxString group = deviceGroup(kind);
    wxString value = config->getValue(group.empty() ? wxString("/") : group, key, wxEmptyString);
    if (value.empty())
        LOG_HERE(wxString::Format("filename is empty! device=%i, key=", kind) + key);
    return value;
}

wxString DeviceConfigHelper::getLayoutFile(ConfigBase* config, int kind)
{
    return getDeviceFile(config, kind, "layoutFile");
}

wxString DeviceConfigHelper::GetGroupFile(ConfigBase* config, int kind)
{
    wxString group = deviceGroup(kind);
    wxString value = group.empty() ? wxString() : config->getValue(group, "groupFile", wxEmptyString);
    if (value.empty())
        LOG_HERE(wxString::Format("filename is empty! device=%i", kind));
    return value;
}

wxSize DeviceConfigHelper::ParseGaugesDBFile(const wxString& name)
{
    wxRegEx re("gauges\\-([0-9]{2,})x([0-9]{2,})\\.db", wxRE_EXTENDED);
    long width = 0, height = 0;
    // ToLong fails on digits too large for a long, and the limit of 100000 keeps both casts to int
    // exact.
    if (re.Matches(name) && re.GetMatch(name, 1).ToLong(&width) && re.GetMatch(name, 2).ToLong(&height) &&
        width <= 100000 && height <= 100000)
        return wxSize(static_cast<int>(width), static_cast<int>(height));
    return wxSize(-1, -1);
}

wxString DeviceConfigHelper::GetGaugesFile(ConfigBase* config, int kind)
{
    // This root key overrides the choice by shape, but only while the named file exists in the
    // configuration folder; "nofile" counts the same as a missing key.
    const wxString debugFile = config->getValue("/", "debug_gaugesfile", "nofile");
    if (debugFile != "nofile" && wxFileName::FileExists(DirHelper::GetPath(DH_CONFIG, true) + debugFile))
        return debugFile;

    const wxSize display = GetDisplaySize();
    const double ratio = display.GetHeight() != 0 ? double(display.GetWidth()) / display.GetHeight() : 0.0;
    // The entry loop and the reads inside it use names relative to the current group, so the path
    // has to be set first. It still points to this group when the method returns.
    config->setPath(getDevicePath(kind) + "/defaultgaugesfiles");
    wxRegEx shape("r_([0-9]{1,})_([0-9]{1,})", wxRE_EXTENDED);
    double best = 100.0;
    wxString chosen;
    wxString name;
    long index = 0;
    for (bool more = config->getFirstEntry(name, index); more; more = config->getNextEntry(name, index))
    {
        if (!shape.Matches(name))
            continue;
        long w = 1, h = 1;
        if (!shape.GetMatch(name, 1).ToLong(&w))
            w = 1;
        if (!shape.GetMatch(name, 2).ToLong(&h))
            h = 1;
        if (h == 0)
            continue;
        // The smallest difference in width/height wins. A 1280x1024 display has ratio 1.25: r_4_3
        // differs by 0.083, r_16_10 by 0.35 and r_16_9 by 0.53, so the r_4_3 file is chosen.
        const double diff = std::fabs(double(w) / h - ratio);
        if (diff < best)
        {
            chosen = config->read(name, wxString("gaugegroups.db"));
            best = diff;
        }
        // A near-exact shape ends the search at once: 1366x768 is 1.7786 and r_16_9 is 1.7778,
        // well within 0.01.
        if (diff <= 0.01)
        {
            wxString value = config->read(name, wxString("gaugegroups.db"));
            m_refDisplaySize = ParseGaugesDBFile(value);
            return value;
        }
    }
    // Reached when no entry was within 0.01. Without a usable entry the name is empty and the
    // reference size is reset to (-1, -1).
    m_refDisplaySize = chosen.empty() ? wxSize(-1, -1) : ParseGaugesDBFile(chosen);
    return chosen;
}

wxString DatabaseHelper::getModbusDeviceName()
{
    return ConfigHelper2::getConfig(0)->getValue("/communication/modbus/", "ModbusDeviceName", "default");
}

wxString DatabaseHelper::getDataBaseDir(int kind)
{
    wxString dir = DirHelper::GetPath(DH_CONFIG, true);
    // The device name is free text from the settings, so SafeComponent makes a single folder name
    // of it. ModbusConfigHelper::getModbusDeviceDir builds the same path; change both together.
    if (kind == 5)
        dir += "modbus" + DirHelper::Separ() + PathNames::SafeComponent(getModbusDeviceName()) +
               DirHelper::Separ();
    return dir;
}

wxString DatabaseHelper::getModbusDeviceConfigFile()
{
    return getDataBaseDir(5) +
           ConfigHelper2::getConfig(0)->getValue("/communication/modbus/", "ModbusDeviceConfigFile", "");
}

namespace {
// With an unset key the result is the bare folder rather than an empty text, so callers cannot
// recognise a missing name with empty().
wxString deviceFile(int kind, const char* key)
{
    return DatabaseHelper::getDataBaseDir(kind) +
           DeviceConfigHelper::getDeviceFile(ConfigHelper2::getConfig(0), kind, key);
}
} // namespace

wxString DatabaseHelper::getLayoutFile(int kind)
{
    return deviceFile(kind, "layoutFile");
}

wxString DatabaseHelper::getColsGaugeFile(int kind)
{
    return deviceFile(kind, "colsGaugeFile");
}

wxString DatabaseHelper::getDiffGaugeFile(int kind)
{
    return deviceFile(kind, "diffGaugeFile");
}

wxString DatabaseHelper::getFlagDescriptorFile(int kind)
{
    return deviceFile(kind, "flagFile");
}

wxString DatabaseHelper::getMultiGraphDefaultDescriptorFile(int kind)
{
    return deviceFile(kind, "multigraphDefaultDescFile");
}

wxString DatabaseHelper::getMultiGraphDescriptorFile(int kind)
{
    return deviceFile(kind, "multigraphDescFile");
}

wxString DatabaseHelper::getDescriptorFile(int kind)
{
    return deviceFile(kind, "descriptorFile");
}

wxString DatabaseHelper::getGaugesFile(int kind)
{
    return getDataBaseDir(kind) + DeviceConfigHelper::GetGaugesFile(ConfigHelper2::getConfig(0), kind);
}

wxString DatabaseHelper::getGroupFile(int kind)
{
    return getDataBaseDir(kind) + DeviceConfigHelper::GetGroupFile(ConfigHelper2::getConfig(0), kind);
}

wxString DatabaseHelper::GetUniqueFilenameFromTitle(const wxString& title, const wxString& folder,
                                                    const wxString& extension)
{
    wxString name;
    for (wxUniChar c : title)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            name += c;
    wxString candidate = name;
    // The plain name is tried first, then suffixes counted from 0: for the title "Oil Temp" and
    // extension "db", an existing "OilTemp.db" leads to "OilTemp-0.db". Nothing is created here,
    // so a second call before the file is written returns the same name.
    for (int i = 0; wxFileName::FileExists(folder + candidate + "." + extension); ++i)
        candidate = name + wxString::Format("-%i", i);
    return candidate + "." + extension;
}
