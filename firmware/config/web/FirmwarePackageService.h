// The firmware package web service as the upgrade wizards see it: the addresses and cache folder of its
// descriptor, the checker that picks packages and tells whether one is installed, and the installer that
// unpacks a package holding a firmware image.
#pragma once

#include "firmware/config/web/FirmwareWebList.h"
#include "firmware/config/web/WIPDesc.h"
#include "firmware/id/FirmwareVersion.h"

#include <wx/filefn.h>
#include <wx/string.h>

/// What unpacking a firmware archive gave.
struct FirmwareUnpackResult
{
    /// True only when a "quor.hex" was written to disk.
    bool ok = false;
    /// Files written.
    int written = 0;
    /// The written "quor.hex" nearest the top of the archive; empty when none was written.
    wxString hexFile;
    /// Why the archive was refused or the image not written; empty on success.
    wxString error;
};

class FirmwarePackChecker : public ItemStatusCheckerBase
{
public:
    FirmwarePackChecker() = default;

    /// The state of the cached package `name`: "-error-" when the descriptor is not OK, "file not found",
    /// "Zip archive error" (no entry), "Installed" when its first entry is a folder of the projects
    /// folder, else "Not installed".
    wxString GetStatus(const wxString& name, WIPDesc* desc) override;
    /// 0 for "Not installed", 1 for "Installed", -1 for anything else.
    int StatusChecker(const wxString& status) override;

    /// True when `name` is a bare file name (no "/" nor "\") of the form prefix + "_firmware_x.y.z.zip";
    /// `version` then holds its three numbers.
    static bool ParsePackageName(const wxString& name, const wxString& prefix, FirmwareVersion& version);
    /// The name of the newest package of the device prefix in the list: a version replaces the best only
    /// when it is greater (numbers, not text), so the first of equal versions wins. Empty when none fits.
    static wxString ChooseNewest(const FirmwareWebListItemObjArray& items, const wxString& prefix);
    /// The full path of the newest package of the prefix among all files below `folder` (subfolders
    /// included, visited in name order); empty when none fits.
    static wxString GetLatestLocal(const wxString& folder, const wxString& prefix);
};

class FirmwareInstallService : public PackageInstallServiceBase
{
public:
    FirmwareInstallService() = default;

    /// Unpacks the cached package `name` into the projects folder. -1 when the descriptor is not OK, the
    /// name is no bare file name or the package holds no firmware image (`why` says so; nothing is
    /// written), else 1.
    int DoInstall(const wxString& name, WIPDesc* desc, wxString* why = nullptr) override;

    /// Unpacks a firmware archive below `targetFolder` (ending with a separator; created with its
    /// parents). An archive without an entry named "quor.hex" is refused before anything is written.
    static FirmwareUnpackResult UnpackFirmwareZip(const wxString& archive, const wxString& targetFolder);
};

/// What the wizards read of the package service's descriptor (WIPDescHelper::GetDefaultDesc()).
class FirmwarePackageService
{
public:
    /// The package cache: web cache folder + the descriptor's local folder ("fw") + separator.
    static wxString GetCacheFolder(const WIPDesc& desc);
    /// server + "/" + handler + "?command=list&type=" + the device's type (WIPDesc::GetServiceType), or the
    /// server alone without handler.
    static wxString GetListAddress(const WIPDesc& desc, const wxString& device = wxString());
    /// server + "/" + handler + "?command=url&type=" + the device's type; empty without handler.
    static wxString GetUrlAddress(const WIPDesc& desc, const wxString& device = wxString());
    /// server + "/" + handler + "?command=path&type=" + the device's type: where the service names its
    /// upload address.
    static wxString GetPathAddress(const WIPDesc& desc, const wxString& device = wxString());
    /// A list or an address answer larger than this is no answer of the package service.
    static const wxFileOffset MAX_ANSWER_BYTES = 1024 * 1024;
    /// The text (UTF-8) of a downloaded list or address answer; false when the file is missing or larger than
    /// MAX_ANSWER_BYTES.
    static bool ReadAnswer(const wxString& path, wxString& text);
    /// What the user is told when the server is set but is no https address (such a server is never
    /// asked: firmware packages come over https only); empty otherwise.
    static wxString InsecureServerText(const WIPDesc& desc);
};
