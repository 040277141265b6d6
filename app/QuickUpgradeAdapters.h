// The quick firmware upgrade as the main window opens it: its device source over the window's device
// controller, its notice source over the window's event fan-out (which also hands the link's errors to the
// directors), its package service over the firmware package web service (QFU_WebPackageService.h), and the
// services it drives.
#pragma once

#include "firmware/ui/FwWebToolHelper.h"
#include "wizards/quick/QFU_Desc.h"
#include "wizards/quick/QFU_WebPackageService.h"

#include <wx/event.h>

#include <functional>
#include <memory>
#include <vector>

class CommunicationEvent;
class QuickFirmwareUpgradeDialog;
class QuorDeskEventDispatcher;
class QuorDeviceControllerBase;
class STDataMgrBase;

/// The device as the device controller knows it; a kind it has not found yet is -1.
class QuickDeviceSourceAdapter : public QFU_DeviceSourceIF
{
public:
    explicit QuickDeviceSourceAdapter(QuorDeviceControllerBase* device) : m_device(device) {}
    int getDevice() override;
    DeviceInfo getDeviceInfo() override;
    /// A copy taken now; it stays valid as long as the adapter.
    FirmwareInfo* getFirmwareInfo() override;

private:
    QuorDeviceControllerBase* m_device;
    DeviceInfo m_info;
};

/// Registers the upgrade's steps in the window's fan-out of device-controller notices, and hands every
/// link error the fan-out carries to the directors, which end their running operation with it.
class QuickEventSourceAdapter : public wxEvtHandler, public QFU_EventSourceIF
{
public:
    QuickEventSourceAdapter(QuorDeskEventDispatcher* dispatcher, FirmwareDirector* firmwareDirector,
                            ConfigDownloadDirector* configDirector);
    ~QuickEventSourceAdapter() override;
    void addEventHandler(wxEvtHandler* handler) override;
    void removeEventHandler(wxEvtHandler* handler) override;

private:
    void onCommunication(CommunicationEvent& event);

    QuorDeskEventDispatcher* m_dispatcher;
    FirmwareDirector* m_firmwareDirector;
    ConfigDownloadDirector* m_configDirector;
};

/// Everything the quick upgrade of one device needs, for the time its dialog is open.
class QuickUpgradeServices
{
public:
    /// `window` receives the uploaded-firmware notice; `dispatcher` is the fan-out the device controller
    /// sends its notices to. None is owned.
    QuickUpgradeServices(wxEvtHandler* window, QuorDeviceControllerBase* device, STDataMgrBase* stDataMgr,
                         QuorDeskEventDispatcher* dispatcher, const WIPDesc& webDesc);
    ~QuickUpgradeServices();

    QFU_Desc& desc() { return m_desc; }
    FirmwareDirector* firmwareDirector() { return m_firmwareDirector.get(); }
    ConfigDownloadDirector* configDownloadDirector() { return m_configDirector.get(); }
    FirmwareConfigManager* firmwareConfigManager() { return m_configManager.get(); }

private:
    std::unique_ptr<QuickDeviceSourceAdapter> m_deviceSource;
    std::unique_ptr<FirmwareDirector> m_firmwareDirector;
    std::unique_ptr<ConfigDownloadDirector> m_configDirector;
    std::unique_ptr<FirmwareConfigManager> m_configManager;
    std::unique_ptr<QuickEventSourceAdapter> m_eventSource;
    std::unique_ptr<QuickPackageServiceAdapter> m_packageService;
    QFU_Desc m_desc;
};

/// Runs the opened dialog; the default shows it modally. Tests answer it through their own runner.
using QuickUpgradeRunner = std::function<void(QuickFirmwareUpgradeDialog& dialog, QFU_Desc& desc)>;
/// Installs a runner (an empty one restores the modal run); returns the previous one.
QuickUpgradeRunner SetQuickUpgradeRunner(QuickUpgradeRunner runner);

/// Registers the quick firmware upgrade under "QuickFirmwareUpgradeDialog": opened over a main window,
/// it runs modally on that window's device link.
void RegisterQuickUpgradeWindow();
