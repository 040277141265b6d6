/*
 * Lists and downloads firmware packages from a descriptor's web service, and passes install
 * questions to the checker and installer that descriptor carries. Every request becomes a
 * Transfer, which owns a download process, watches its notices and reports the end to the adapter.
 * One transfer is current at a time: a new request stops the running one, and a stopped transfer
 * reports nothing. The list and the folder address are read through one shared scratch file, while
 * packages go to the caller's target. A package may need two transfers in a row, the first asking
 * for the folder and the second fetching from it.
 */
#include "wizards/quick/QFU_WebPackageService.h"

#include "common/Descriptors.h"
#include "common/Logger.h"
#include "common/Observable.h"
#include "config/ErrorPresenter.h"
#include "firmware/config/web/FirmwarePackageService.h"
#include "firmware/config/web/FirmwareWebList.h"
#include "web/DownloadProcess.h"

#include <wx/filename.h>

namespace {
wxVariant quickNoticeValue(const wxVariantHash& values, const char* key)
{
    // Looked up with find because the notice is const; an absent key yields a null variant.
    const auto found = values.find(key);
    return found == values.end() ? wxVariant() : found->second;
}
} // namespace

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
        // The list, the download address and the package itself come over https only.
        m_process->SetSecureOnly(true);
        // Subscribed before start(), so the first notices already have a listener.
        m_process->m_observers.Add(this);
    }
    ~Transfer() override
    {
        // The process goes first, while this observer and its fields are still whole, in case the
        // kill raises a notice.
        m_process->kill();
        m_process.reset();
    }
    using ObserverBase::notify;
    void start() { m_process->start(50); }
    void stop()
    {
        // Cleared before the kill, so that a notice the kill raises is dropped. The ended callback
        // therefore does not run for a stopped transfer.
        m_live = false;
        m_process->kill();
    }
    void notify(wxVariantHash& values) override
    {
        if (!m_live)
            return;
        // Command 3 carries progress and command 1 the end; other commands are ignored, as is
        // progress when no callback was given.
        const long cmd = quickNoticeValue(values, "cmd").GetLong();
        if (cmd == 3 && m_progress)
            m_progress(quickNoticeValue(values, "data").GetDouble(),
                       quickNoticeValue(values, "all").GetDouble());
        else if (cmd == 1)
        {
            // Cleared before the end is reported, so a second end notice cannot run the callback
            // twice.
            m_live = false;
            // Both tests are needed: an exchange that completes with a 404 answer still counts as
            // failed.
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
    // Not owned. The adapter holds its transfers in m_running or m_retired, so it outlives them.
    QuickPackageServiceAdapter* m_owner;
    wxString m_target;
    Progress m_progress;
    std::function<void(bool, const wxString&)> m_ended;
    std::unique_ptr<DownloadProcess> m_process;
    bool m_live = true;
};

QuickPackageServiceAdapter::QuickPackageServiceAdapter(const WIPDesc& desc) : m_desc(desc)
{
    // Creates the file and returns its name, or an empty string on failure, which requestList
    // checks for.
    m_scratch = wxFileName::CreateTempFileName("quickpkg");
}

QuickPackageServiceAdapter::~QuickPackageServiceAdapter()
{
    // The order matters: cancel moves a running transfer into m_retired, clearing that list kills
    // the processes, and after that the scratch file can go.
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
        // Stopped but kept alive, because a progress callback may call cancel() while the
        // transfer's own notify is still on the stack.
        m_running->stop();
        m_retired.push_back(std::move(m_running));
    }
}

void QuickPackageServiceAdapter::fetch(const wxString& address, const wxString& target, bool useTemporaryFile,
                                       Progress progress, std::function<void(bool, const wxString&)> ended)
{
    // A superseded request gets no answer: its callback is dropped along with its notices.
    retireRunning();
    m_running = std::make_unique<Transfer>(this, address, target, useTemporaryFile, std::move(progress),
                                           std::move(ended));
    // Started after m_running is set, since onEnded recognises the current transfer by that
    // pointer.
    m_running->start();
}

void QuickPackageServiceAdapter::onEnded(Transfer* transfer, bool ok)
{
    // A transfer that has already been replaced must not retire its successor.
    if (transfer != m_running.get())
        return;
    // The transfer ends inside its own notice: it is kept until a later request or the adapter's end.
    m_retired.push_back(std::move(m_running));
    // By now m_running is empty, so the callback may start another fetch at once, as the address
    // step of download does.
    m_retired.back()->finish(ok);
}

void QuickPackageServiceAdapter::requestList(ListDone done)
{
    // Refusals call done before this method returns, whereas a fetched list arrives later through
    // the transfer.
    if (!m_desc.IsOk(true) || m_scratch.empty())
    {
        done(false, wxArrayString());
        return;
    }
    const wxString insecure = FirmwarePackageService::InsecureServerText(m_desc);
    if (!insecure.empty())
    {
        ErrorPresenter::get().showError("Firmware packages", insecure);
        done(false, wxArrayString());
        return;
    }
    // Copied out of the descriptor so that the callback needs nothing from the adapter. With a
    // service handler the answer goes to ParseList, without one it is parsed as an Apache folder
    // listing.
    const bool plain = !m_desc.m_serviceHandler.empty();
    const wxString pattern = m_desc.m_filePattern;
    fetch(FirmwarePackageService::GetListAddress(m_desc), m_scratch, false, Progress(),
          [done, plain, pattern](bool ok, const wxString& file) {
              wxString text;
              if (!ok || !FirmwarePackageService::ReadAnswer(file, text))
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
    // A separator in the name could lead out of the package folder once the two are joined, so
    // such names are refused.
    if (!m_desc.IsOk(true) || name.empty() || name.Contains("/") || name.Contains("\\"))
    {
        done(false, target);
        return;
    }
    auto fetchPackage = [this, name, target, progress, done](const wxString& base) {
        wxString folder = base.Strip(wxString::both);
        // The folder may come from a server's answer, so its scheme is checked here; the
        // comparison ignores case.
        if (!folder.Lower().StartsWith("https://"))
        {
            done(false, target);
            return;
        }
        // Exactly one slash is ensured at the join: a folder ending in "fw" and the name "a.zip"
        // give "fw/a.zip".
        if (!folder.EndsWith("/"))
            folder += "/";
        fetch(folder + name, target, true, progress,
              [done](bool ok, const wxString& file) { done(ok, file); });
    };
    const wxString urlAddress = FirmwarePackageService::GetUrlAddress(m_desc);
    if (urlAddress.empty())
    {
        // Without a request handler the server lists a plain folder: the packages lie in it.
        fetchPackage(m_desc.m_baseServer);
        return;
    }
    // This step gets an empty progress callback, so the caller sees progress for the package
    // alone.
    fetch(urlAddress, m_scratch, false, Progress(),
          [fetchPackage, done, target](bool ok, const wxString& file) {
              wxString base;
              if (!ok || !FirmwarePackageService::ReadAnswer(file, base))
              {
                  done(false, target);
                  return;
              }
              // Only the first line of the answer is the folder; fetchPackage strips the blanks
              // around it, including a carriage return.
              fetchPackage(base.BeforeFirst('\n'));
          });
}

void QuickPackageServiceAdapter::cancel()
{
    // The pending done callback is not called, so a caller that cancels must not wait for it.
    retireRunning();
}

bool QuickPackageServiceAdapter::isInstalled(const wxString& name)
{
    ItemStatusCheckerBase* checker = m_desc.m_statusChecker;
    // Without a checker nothing counts as installed.
    return checker && checker->StatusChecker(checker->GetStatus(name, &m_desc)) == 1;
}

bool QuickPackageServiceAdapter::install(const wxString& name, wxString& error)
{
    if (!m_desc.m_installService)
    {
        error = "The firmware package service has no installer.";
        return false;
    }
    return m_desc.m_installService->DoInstall(name, &m_desc, &error) == 1;
}
