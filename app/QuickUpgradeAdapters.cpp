#include "app/QuickUpgradeAdapters.h"

#include "app/MainFrame.h"
#include "app/QuorDeskController.h"
#include "app/QuorDeskEventDispatcher.h"
#include "app/WindowRegistry.h"
#include "comm/device/QuorDeviceController.h"
#include "common/DirHelper.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "data/STDataMgr.h"
#include "firmware/config/FirmwareConfigManager.h"
#include "wizards/ConfigDownloadDirector.h"
#include "wizards/FirmwareDirector.h"
#include "wizards/quick/QuickFirmwareUpgradeDialog.h"

#include <wx/filename.h>
#include <wx/weakref.h>

namespace {
QuickUpgradeRunner& quickUpgradeRunner()
{
    static QuickUpgradeRunner runner;
    return runner;
}
} // namespace

// ---- device source ------------------------------------------------------------------------------

int QuickDeviceSourceAdapter::getDevice()
{
    const int kind = m_device ? int(m_device->getDevice()) : -1;
    return kind > 0 ? kind : -1;
}

DeviceInfo QuickDeviceSourceAdapter::getDeviceInfo()
{
    return m_device ? m_device->getDeviceInfo() : DeviceInfo();
}

FirmwareInfo* QuickDeviceSourceAdapter::getFirmwareInfo()
{
    m_info = getDeviceInfo();
    return &m_info.m_firmwareInfo;
}

// ---- notice source ------------------------------------------------------------------------------

QuickEventSourceAdapter::QuickEventSourceAdapter(QuorDeskEventDispatcher* dispatcher,
                                                 FirmwareDirector* firmwareDirector,
                                                 ConfigDownloadDirector* configDirector)
    : m_dispatcher(dispatcher), m_firmwareDirector(firmwareDirector), m_configDirector(configDirector)
{
    Bind(wxEVT_COMMUNICATION, &QuickEventSourceAdapter::onCommunication, this);
    if (m_dispatcher)
        m_dispatcher->addEventHandler(this);
}

QuickEventSourceAdapter::~QuickEventSourceAdapter()
{
    if (m_dispatcher)
        m_dispatcher->removeEventHandler(this);
}

void QuickEventSourceAdapter::addEventHandler(wxEvtHandler* handler)
{
    if (m_dispatcher)
        m_dispatcher->addEventHandler(handler);
}

void QuickEventSourceAdapter::removeEventHandler(wxEvtHandler* handler)
{
    if (m_dispatcher)
        m_dispatcher->removeEventHandler(handler);
}

void QuickEventSourceAdapter::onCommunication(CommunicationEvent& event)
{
    event.Skip();
    if (m_firmwareDirector)
        m_firmwareDirector->onCommunicationEvent(event);
    if (m_configDirector)
        m_configDirector->onCommunicationEvent(event);
}

// ---- the services of one upgrade ----------------------------------------------------------------

// Each upgrade, like each menu transfer, makes directors of its own rather than sharing one made at
// start-up. The firmware director's suppress switch, which this upgrade sets, is never cleared: a shared
// director would post no "firmware uploaded" event for any later upload, and the main window would never
// offer the configuration back. The configuration download director gives the link back itself when its
// download ends, because no window acts on the end of this upgrade's director: the link would stay stopped.

QuickUpgradeServices::QuickUpgradeServices(wxEvtHandler* window, QuorDeviceControllerBase* device,
                                           STDataMgrBase* stDataMgr, QuorDeskEventDispatcher* dispatcher,
                                           const WIPDesc& webDesc)
    : m_deviceSource(std::make_unique<QuickDeviceSourceAdapter>(device)),
      m_firmwareDirector(std::make_unique<FirmwareDirector>(window, device)),
      m_configDirector(std::make_unique<ConfigDownloadDirector>(window, device)),
      m_configManager(
          std::make_unique<FirmwareConfigManager>(device, stDataMgr ? stDataMgr->m_deviceModel : nullptr)),
      m_eventSource(std::make_unique<QuickEventSourceAdapter>(dispatcher, m_firmwareDirector.get(),
                                                              m_configDirector.get())),
      m_packageService(std::make_unique<QuickPackageServiceAdapter>(webDesc))
{
    m_desc.m_controller = m_deviceSource.get();
    m_desc.m_stDataMgr = stDataMgr;
    m_desc.m_configDownloadDirector = m_configDirector.get();
    m_desc.m_firmwareDirector = m_firmwareDirector.get();
    m_desc.m_firmwareConfigManager = m_configManager.get();
    m_desc.m_eventDispatcher = m_eventSource.get();
    m_desc.m_packageService = m_packageService.get();
    m_desc.m_packageCacheDir = m_packageService->cacheFolder();
}

QuickUpgradeServices::~QuickUpgradeServices()
{
    // The notice source leaves the fan-out before the directors it feeds are gone.
    m_eventSource.reset();
    m_packageService.reset();
}

QuickUpgradeRunner SetQuickUpgradeRunner(QuickUpgradeRunner runner)
{
    QuickUpgradeRunner previous = quickUpgradeRunner();
    quickUpgradeRunner() = std::move(runner);
    return previous;
}

void RegisterQuickUpgradeWindow()
{
    WindowRegistry::RegisterWindow("QuickFirmwareUpgradeDialog", [](wxWindow* parent, const wxVariantHash&) {
        auto* frame = dynamic_cast<MainFrame*>(parent);
        QuorDeskController* controller = frame ? frame->GetController() : nullptr;
        QuorDeviceController* device = controller ? controller->getDeviceController() : nullptr;
        if (!device)
            return false;
        QuickUpgradeServices services(frame, device, controller->getSTDataMgr(), frame->GetEventDispatcher(),
                                      WIPDescHelper::GetDefaultDesc());
        // The dialog destroys itself when it is closed or finished; whatever way it ends, it is gone
        // before the services its steps hold.
        auto* dlg = new QuickFirmwareUpgradeDialog(parent, services.desc());
        wxWeakRef<QuickFirmwareUpgradeDialog> alive(dlg);
        dlg->Start();
        if (quickUpgradeRunner())
            quickUpgradeRunner()(*dlg, services.desc());
        else
            dlg->ShowModal();
        if (alive)
            delete alive.get();
        return true;
    });
}
