// Per-device settings groups and database file names: which SQLite files and description folder a
// device kind (1 k7 ECU, 2 Zelta, 3 Arm, 4 AIM dash, 5 Modbus) uses, read from "v7azu.cfg".
#pragma once
#include "config/ConfigBase.h"

#include <wx/gdicmn.h>

#include <functional>

class DeviceConfigHelper
{
public:
    virtual ~DeviceConfigHelper() = default;

    static wxString getDevicePath(int kind);
    /// The key's value in the device's group (the root group for unknown kinds); empty is logged.
    static wxString getDeviceFile(ConfigBase* config, int kind, const wxString& key);
    static wxString getLayoutFile(ConfigBase* config, int kind);
    static wxString GetGroupFile(ConfigBase* config, int kind);
    /// The gauges database that best fits the display's shape; sets `m_refDisplaySize`.
    static wxString GetGaugesFile(ConfigBase* config, int kind);
    /// The reference size in a name like "gauges-1280x800.db"; (-1, -1) when there is none.
    static wxSize ParseGaugesDBFile(const wxString& name);

    /// Where the primary display's size comes from; the GUI installs the real one at start-up.
    using DisplaySizeProvider = std::function<wxSize()>;
    static void SetDisplaySizeProvider(DisplaySizeProvider provider);
    static wxSize GetDisplaySize();

    static wxSize m_refDisplaySize;
};

class DatabaseHelper
{
public:
    /// The configuration folder with separator; for kind 5 "modbus/<device>/" below it.
    static wxString getDataBaseDir(int kind);
    static wxString getModbusDeviceName();
    static wxString getModbusDeviceConfigFile();
    static wxString getLayoutFile(int kind);
    static wxString getColsGaugeFile(int kind);
    static wxString getDiffGaugeFile(int kind);
    static wxString getFlagDescriptorFile(int kind);
    static wxString getMultiGraphDefaultDescriptorFile(int kind);
    static wxString getMultiGraphDescriptorFile(int kind);
    static wxString getDescriptorFile(int kind);
    static wxString getGaugesFile(int kind);
    static wxString getGroupFile(int kind);
    /// A file name (no folder) from the title's letters, digits and "_" that names no file in `folder`
    /// (given with its trailing separator): "name.ext", else "name-0.ext", "name-1.ext" ...
    static wxString GetUniqueFilenameFromTitle(const wxString& title, const wxString& folder,
                                               const wxString& extension);
};
