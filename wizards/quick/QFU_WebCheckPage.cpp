#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/ui/TaskBarHelper.h"
#include "common/ui/wxGaugeEx.h"
#include "firmware/id/FirmwareInfo.h"
#include "wizard/core/StateWizardBase.h"
#include "wizards/quick/QFU_Steps.h"
#include "wizards/quick/QuickFirmwareUpgradeDialog.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/regex.h>
#include <wx/sizer.h>

#include <tuple>

wxIMPLEMENT_DYNAMIC_CLASS(QFU_WebCheckPage, wxPanel);

namespace {
using QuickVersion = std::tuple<long, long, long>;

/// The version of a package name of the device's form; false for any other name.
bool webPackageVersion(const wxString& name, const wxString& prefix, QuickVersion& version)
{
    // A name with a folder part would land outside the cache.
    if (name.Contains("/") || name.Contains("\\"))
        return false;
    wxRegEx pattern("^" + prefix + "_firmware_([0-9]{1})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.zip$",
                    wxRE_EXTENDED);
    if (!pattern.IsValid() || !pattern.Matches(name))
        return false;
    long major = 0, minor = 0, patch = 0;
    pattern.GetMatch(name, 1).ToLong(&major);
    pattern.GetMatch(name, 2).ToLong(&minor);
    pattern.GetMatch(name, 3).ToLong(&patch);
    version = QuickVersion(major, minor, patch);
    return true;
}
} // namespace

QFU_WebCheckPage::QFU_WebCheckPage() : StateWizardPageBase(nullptr, nullptr) {}

QFU_WebCheckPage::QFU_WebCheckPage(wxWindow* parent, QFU_DeviceSourceIF* controller,
                                   QFU_PackageServiceIF* service, const wxString& cacheDir)
    : StateWizardPageBase(parent, dynamic_cast<StateWizardBase*>(parent)), m_controller(controller),
      m_service(service), m_cacheDir(cacheDir)
{
    if (m_cacheDir.empty())
        m_cacheDir = DirHelper::GetPath(DH_WEBCACHE, true) + "fw" + DirHelper::Separ();
    else if (!m_cacheDir.EndsWith(DirHelper::Separ()))
        m_cacheDir += DirHelper::Separ();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Checking the QUOR web for new firmwares..."), 0,
               wxEXPAND | wxALL, 5);
    m_gauge = new wxGaugeEx(this, wxID_ANY, 100, wxDefaultPosition, wxSize(300, 15), wxGA_HORIZONTAL,
                            wxDefaultValidator, "gauge");
    sizer->Add(m_gauge, 0, wxEXPAND | wxALL, 5);
    m_statusText = new wxStaticText(this, wxID_ANY, wxString());
    sizer->Add(m_statusText, 0, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
}

QFU_WebCheckPage::~QFU_WebCheckPage()
{
    if (m_running && m_service)
        m_service->cancel();
    if (m_downloading)
        TaskBarHelper::SetState(0, nullptr);
}

StateWizardPageDesc QFU_WebCheckPage::GetDesc() const
{
    return StateWizardPageDesc("Check firmware web", "Web check", 1);
}

wxString QFU_WebCheckPage::devicePrefix() const
{
    FirmwareInfo* info = m_controller ? m_controller->getFirmwareInfo() : nullptr;
    return info && info->getDevice() == ECUInfo::DEVICE_ZELTA ? "zelta" : "k7";
}

wxString QFU_WebCheckPage::BestPackage(const wxArrayString& names, const wxString& prefix)
{
    QuickVersion best(0, 0, 0);
    wxString bestName;
    for (const wxString& name : names)
    {
        QuickVersion version;
        if (webPackageVersion(name, prefix, version) && version > best)
            best = version, bestName = name;
    }
    return bestName;
}

wxString QFU_WebCheckPage::GetLatestLocalFw() const
{
    wxArrayString files;
    if (wxDir::Exists(m_cacheDir))
        wxDir::GetAllFiles(m_cacheDir, &files, wxString(), wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    files.Sort();
    QuickVersion best(0, 0, 0);
    wxString bestPath;
    for (const wxString& path : files)
    {
        QuickVersion version;
        if (webPackageVersion(wxFileName(path).GetFullName(), devicePrefix(), version) && version > best)
            best = version, bestPath = path;
    }
    return bestPath;
}

StateWizardStepResult QFU_WebCheckPage::OnStepEnter(const StateWizardStepResult&)
{
    if (!m_service)
    {
        endWithLocal("The server is not available. Using the latest firmware from local.");
        return StateWizardStepResult(2);
    }
    m_running = true;
    m_gauge->StartContinuouslyPulse(50);
    m_service->requestList([this](bool reached, const wxArrayString& names) { onList(reached, names); });
    return StateWizardStepResult(2);
}

void QFU_WebCheckPage::endWithLocal(const wxString& message)
{
    if (m_downloading)
        TaskBarHelper::SetState(0, nullptr);
    m_running = false;
    m_downloading = false;
    m_gauge->StopContinuouslyPulse();
    const wxString local = GetLatestLocalFw();
    wxVariantHash values;
    values["firmware_file"] = local;
    EndStep(StateWizardStepResult(4, message + "\nFile: " + wxFileName(local).GetFullName(), false, values));
}

void QFU_WebCheckPage::onList(bool reached, const wxArrayString& names)
{
    if (!m_running)
        return;
    m_gauge->StopContinuouslyPulse();
    if (!reached)
    {
        endWithLocal("The server is not available. Using the latest firmware from local.");
        return;
    }
    const wxString best = BestPackage(names, devicePrefix());
    if (best.empty())
    {
        endWithLocal("The server lists no firmware for this device. Using the latest firmware from local.");
        return;
    }
    wxArrayString cached;
    if (wxDir::Exists(m_cacheDir))
        wxDir::GetAllFiles(m_cacheDir, &cached, wxString(), wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    for (const wxString& path : cached)
    {
        if (wxFileName(path).GetFullName() != best)
            continue;
        m_running = false;
        wxVariantHash values;
        values["firmware_file"] = m_cacheDir + best;
        wxString error;
        if (!m_service->isInstalled(best) && !m_service->install(best, error))
        {
            endWithLocal("The cached firmware could not be installed: " + error +
                         "\nUsing the latest firmware "
                         "from local.");
            return;
        }
        EndStep(StateWizardStepResult(3, "Your firmware list is up to date already.\nFile: " + best, false,
                                      values));
        return;
    }
    m_downloading = true;
    DirHelper::MkDir(m_cacheDir);
    m_service->download(
        best, m_cacheDir + best,
        [this](double done, double total) {
            if (!m_downloading)
                return;
            if (total > 0)
                m_gauge->SetValue(int(done / total * 100));
            TaskBarHelper::SetValue(long(done), long(total), nullptr);
            const wxString none = _("Not available");
            m_statusText->SetLabel(
                "Downloading new firmware: " +
                wxFileName::GetHumanReadableSize(wxULongLong(static_cast<wxULongLong_t>(done)), none, 1) +
                " / " +
                wxFileName::GetHumanReadableSize(wxULongLong(static_cast<wxULongLong_t>(total)), none, 1));
        },
        [this](bool ok, const wxString& path) { onDownloaded(ok, path); });
}

void QFU_WebCheckPage::onDownloaded(bool ok, const wxString& path)
{
    if (!m_running)
        return;
    TaskBarHelper::SetState(0, nullptr);
    if (!ok)
    {
        endWithLocal("Could not download the newest firmware. Use the latest firmware from local cache.");
        return;
    }
    m_running = false;
    m_downloading = false;
    m_gauge->SetValue(0);
    wxString error;
    if (!m_service->install(wxFileName(path).GetFullName(), error))
    {
        endWithLocal("The new firmware could not be installed: " + error +
                     "\nUse the latest firmware from local cache.");
        return;
    }
    wxVariantHash values;
    values["firmware_file"] = path;
    EndStep(StateWizardStepResult(
        3, "New firmware successfully downloaded.\nFile: " + wxFileName(path).GetFullName(), false, values));
}

StateWizardStepResult QFU_WebCheckPage::OnStepLeave()
{
    if (m_running && m_downloading)
    {
        if (QuickFirmwareUpgradeDialog::Ask(
                "Firmware is downloading right now. Do you really want to terminate the download?", "Confirm",
                wxYES_NO | wxICON_WARNING) != wxYES)
            return StateWizardStepResult(1, wxString(), true);
    }
    if (m_running && m_service)
        m_service->cancel();
    if (m_downloading)
        TaskBarHelper::SetState(0, nullptr);
    m_running = false;
    m_downloading = false;
    m_gauge->StopContinuouslyPulse();
    const wxString local = GetLatestLocalFw();
    wxVariantHash values;
    values["firmware_file"] = local;
    return StateWizardStepResult(5,
                                 "Step skipped. Use the latest firmware from local cache.\nFile: " +
                                     wxFileName(local).GetFullName(),
                                 false, values);
}
