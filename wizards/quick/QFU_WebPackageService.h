// The quick upgrade's package service over the firmware package web service of a descriptor: the list,
// downloads into the package cache on a worker, and the installer that unpacks a cached package.
#pragma once

#include "firmware/ui/FwWebToolHelper.h"
#include "wizards/quick/QFU_Desc.h"

#include <functional>
#include <memory>
#include <vector>

/// The firmware package web service of a descriptor: its list, the address of its files, downloads into
/// the package cache and the installer that unpacks a cached package into the projects folder. Transfers
/// run on a worker; their results arrive on the GUI thread.
class QuickPackageServiceAdapter : public QFU_PackageServiceIF
{
public:
    explicit QuickPackageServiceAdapter(const WIPDesc& desc);
    ~QuickPackageServiceAdapter() override;

    void requestList(ListDone done) override;
    void download(const wxString& name, const wxString& target, Progress progress,
                  DownloadDone done) override;
    void cancel() override;
    bool isInstalled(const wxString& name) override;
    bool install(const wxString& name, wxString& error) override;

    /// The folder the service's packages are cached in (with a trailing separator).
    wxString cacheFolder() const;

private:
    class Transfer;
    /// Fetches `address` into a file; `ended` gets whether it all arrived and the file.
    void fetch(const wxString& address, const wxString& target, bool useTemporaryFile, Progress progress,
               std::function<void(bool ok, const wxString& file)> ended);
    void onEnded(Transfer* transfer, bool ok);
    void retireRunning();

    WIPDesc m_desc;
    std::unique_ptr<Transfer> m_running;
    /// Transfers that have ended or were cancelled; never destroyed from inside their own notice.
    std::vector<std::unique_ptr<Transfer>> m_retired;
    wxString m_scratch;
};
