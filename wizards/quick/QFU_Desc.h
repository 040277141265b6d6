// What the quick firmware upgrade is given by its opener: the device's identity, the source of the
// device controller's notices, the package service, the directors and the managers it drives.
#pragma once

#include "comm/device/DeviceInfo.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>

class ConfigDownloadDirector;
class FirmwareConfigManager;
class FirmwareDirector;
class FirmwareInfo;
class STDataMgrBase;
class wxEvtHandler;

/// The application controller as the quick upgrade sees it.
class QFU_DeviceSourceIF
{
public:
    virtual ~QFU_DeviceSourceIF() = default;
    /// The connected device's kind, else the current firmware's; -1 when none is known.
    virtual int getDevice() = 0;
    virtual DeviceInfo getDeviceInfo() = 0;
    virtual FirmwareInfo* getFirmwareInfo() = 0;
};

/// Hands the device controller's notices (wxEVT_QUOR_DEVICE_CONTROLLER) to registered handlers.
class QFU_EventSourceIF
{
public:
    virtual ~QFU_EventSourceIF() = default;
    virtual void addEventHandler(wxEvtHandler* handler) = 0;
    virtual void removeEventHandler(wxEvtHandler* handler) = 0;
};

/// The firmware package service: its list, its downloads and the installer of a downloaded package.
/// Every callback arrives on the GUI thread, at most once per request.
class QFU_PackageServiceIF
{
public:
    using ListDone = std::function<void(bool reached, const wxArrayString& names)>;
    using Progress = std::function<void(double done, double total)>;
    using DownloadDone = std::function<void(bool ok, const wxString& path)>;

    virtual ~QFU_PackageServiceIF() = default;
    /// Asks for the package file names.
    virtual void requestList(ListDone done) = 0;
    /// Downloads the package `name` into `target` (complete or not at all).
    virtual void download(const wxString& name, const wxString& target, Progress progress,
                          DownloadDone done) = 0;
    /// Stops the running request; its callbacks are not called any more.
    virtual void cancel() = 0;
    /// Whether the package of that name is unpacked into the projects folder.
    virtual bool isInstalled(const wxString& name) = 0;
    /// Unpacks the cached package; false with the reason when it could not.
    virtual bool install(const wxString& name, wxString& error) = 0;
};

struct QFU_Desc
{
    QFU_DeviceSourceIF* m_controller = nullptr;
    STDataMgrBase* m_stDataMgr = nullptr;
    ConfigDownloadDirector* m_configDownloadDirector = nullptr;
    FirmwareDirector* m_firmwareDirector = nullptr;
    FirmwareConfigManager* m_firmwareConfigManager = nullptr;
    QFU_EventSourceIF* m_eventDispatcher = nullptr;
    /// Null: the web check uses the newest cached package.
    QFU_PackageServiceIF* m_packageService = nullptr;
    /// The package cache; empty: the web cache folder's "fw" folder.
    wxString m_packageCacheDir;
};
