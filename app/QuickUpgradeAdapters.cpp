#include "app/QuickUpgradeAdapters.h"

#include "app/LaterWindows.h"
#include "app/MainFrame.h"
#include "app/QuorDeskController.h"
#include "app/QuorDeskEventDispatcher.h"
#include "comm/device/QuorDeviceController.h"
#include "common/Descriptors.h"
#include "common/DirHelper.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "common/Observable.h"
#include "data/STDataMgr.h"
#include "firmware/config/FirmwareConfigManager.h"
#include "firmware/config/web/FirmwareWebList.h"
#include "wizards/ConfigDownloadDirector.h"
#include "wizards/DownloadProcess.h"
#include "wizards/FirmwareDirector.h"
#include "wizards/FirmwarePackageService.h"
#include "wizards/quick/QuickFirmwareUpgradeDialog.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/weakref.h>

namespace {
QuickUpgradeRunner& quickUpgradeRunner()
{
    static QuickUpgradeRunner runner;
    return runner;
}

/// A list or an address answer larger than this is no answer of the package service.
constexpr wxFileOffset quickAnswerLimit = 1024 * 1024;

/// The text of a small answer file; false when it is missing or too large.
bool quickReadAnswer(const wxString& path, wxString& text)
{
    wxFFile file(path, "rb");
    if (!file.IsOpened() || file.Length() < 0 || file.Length() > quickAnswerLimit)
        return false;
    return file.ReadAll(&text, wxConvUTF8);
}

wxVariant quickNoticeValue(const wxVariantHash& values, const char* key)
{
    const auto found = values.find(key);
    return found == values.end() ? wxVariant() : found->second;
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

// ---- package service ----------------------------------------------------------------------------

/// One download and the observer of its notices.
class QuickPackageServiceAdapter::Transfer : public ObserverBase
{
public:
    Transfer(QuickPackageServiceAdapter* owner, const wxString& address, const wxString& target,
             bool useTemporaryFile, Progress progress, std::function<void(bool, const wxString&)> ended)
        : m_owner(owner), m_target(target), m_progress(std::move(progress)), m_ended(std::move(ended))
    {
        URLDesc desc;
        desc.m_host = address;
        m_process = std::make_unique<DownloadProcess>(desc, target, useTemporaryFile);
        m_process->m_observers.Add(this);
    }
    ~Transfer() override
    {
        m_process->kill();
        m_process.reset();
    }
    using ObserverBase::notify;
    void start() { m_process->start(50); }
    void stop()
    {
        m_live = false;
        m_process->kill();
    }
    void notify(wxVariantHash& values) override
    {
        if (!m_live)
            return;
        const long cmd = quickNoticeValue(values, "cmd").GetLong();
        if (cmd == 3 && m_progress)
            m_progress(quickNoticeValue(values, "data").GetDouble(),
                       quickNoticeValue(values, "all").GetDouble());
        else if (cmd == 1)
        {
            m_live = false;
            const bool ok = quickNoticeValue(values, "successfull").GetBool() &&
                            quickNoticeValue(values, "response_code").GetLong() == 200;
            if (!ok)
                Logger::log(LOG_MESSAGE,
                            "Package service: " + quickNoticeValue(values, "error_string").GetString());
            m_owner->onEnded(this, ok);
        }
    }
    void finish(bool ok)
    {
        if (m_ended)
            m_ended(ok, m_target);
    }

private:
    QuickPackageServiceAdapter* m_owner;
    wxString m_target;
    Progress m_progress;
    std::function<void(bool, const wxString&)> m_ended;
    std::unique_ptr<DownloadProcess> m_process;
    bool m_live = true;
};

QuickPackageServiceAdapter::QuickPackageServiceAdapter(const WIPDesc& desc) : m_desc(desc)
{
    m_scratch = wxFileName::CreateTempFileName("quickpkg");
}

QuickPackageServiceAdapter::~QuickPackageServiceAdapter()
{
    cancel();
    m_retired.clear();
    if (!m_scratch.empty())
        wxRemoveFile(m_scratch);
}

wxString QuickPackageServiceAdapter::cacheFolder() const
{
    return FirmwarePackageService::GetCacheFolder(m_desc);
}

void QuickPackageServiceAdapter::retireRunning()
{
    if (m_running)
    {
        m_running->stop();
        m_retired.push_back(std::move(m_running));
    }
}

void QuickPackageServiceAdapter::fetch(const wxString& address, const wxString& target, bool useTemporaryFile,
                                       Progress progress, std::function<void(bool, const wxString&)> ended)
{
    retireRunning();
    m_running = std::make_unique<Transfer>(this, address, target, useTemporaryFile, std::move(progress),
                                           std::move(ended));
    m_running->start();
}

void QuickPackageServiceAdapter::onEnded(Transfer* transfer, bool ok)
{
    if (transfer != m_running.get())
        return;
    // The transfer ends inside its own notice: it is kept until a later request or the adapter's end.
    m_retired.push_back(std::move(m_running));
    m_retired.back()->finish(ok);
}

void QuickPackageServiceAdapter::requestList(ListDone done)
{
    if (!FirmwarePackageService::IsUsable(m_desc) || m_scratch.empty())
    {
        done(false, wxArrayString());
        return;
    }
    const bool plain = !m_desc.m_handler.empty();
    const wxString pattern = m_desc.m_packageNamePattern;
    fetch(FirmwarePackageService::GetListAddress(m_desc), m_scratch, false, Progress(),
          [done, plain, pattern](bool ok, const wxString& file) {
              wxString text;
              if (!ok || !quickReadAnswer(file, text))
              {
                  done(false, wxArrayString());
                  return;
              }
              FirmwareWebListItemObjArray items;
              if (plain)
                  FirmwareWebHelper::ParseList(text, items, pattern);
              else
                  FirmwareWebHelper::ParseListApache(text, items, pattern);
              wxArrayString names;
              for (const FirmwareWebListItem& item : items)
                  names.Add(item.m_filename);
              done(true, names);
          });
}

void QuickPackageServiceAdapter::download(const wxString& name, const wxString& target, Progress progress,
                                          DownloadDone done)
{
    if (!FirmwarePackageService::IsUsable(m_desc) || name.empty() || name.Contains("/") ||
        name.Contains("\\"))
    {
        done(false, target);
        return;
    }
    auto fetchPackage = [this, name, target, progress, done](const wxString& base) {
        wxString folder = base.Strip(wxString::both);
        if (!folder.StartsWith("http://") && !folder.StartsWith("https://"))
        {
            done(false, target);
            return;
        }
        if (!folder.EndsWith("/"))
            folder += "/";
        fetch(folder + name, target, true, progress,
              [done](bool ok, const wxString& file) { done(ok, file); });
    };
    const wxString urlAddress = FirmwarePackageService::GetUrlAddress(m_desc);
    if (urlAddress.empty())
    {
        // Without a request handler the server lists a plain folder: the packages lie in it.
        fetchPackage(m_desc.m_server);
        return;
    }
    fetch(urlAddress, m_scratch, false, Progress(),
          [fetchPackage, done, target](bool ok, const wxString& file) {
              wxString base;
              if (!ok || !quickReadAnswer(file, base))
              {
                  done(false, target);
                  return;
              }
              fetchPackage(base.BeforeFirst('\n'));
          });
}

void QuickPackageServiceAdapter::cancel()
{
    retireRunning();
}

bool QuickPackageServiceAdapter::isInstalled(const wxString& name)
{
    FirmwarePackChecker checker;
    return FirmwarePackChecker::StatusChecker(checker.GetStatus(name, m_desc)) == 1;
}

bool QuickPackageServiceAdapter::install(const wxString& name, wxString& error)
{
    FirmwareInstallService installer;
    return installer.DoInstall(name, m_desc, &error) == 1;
}

// ---- the services of one upgrade ----------------------------------------------------------------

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
    LaterWindows::RegisterWindow("QuickFirmwareUpgradeDialog", [](wxWindow* parent, const wxVariantHash&) {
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
