// The firmware package web service as the upgrade wizards see it: the addresses and cache folder of its
// descriptor, the checker that picks packages and tells whether one is installed, and the installer that
// unpacks a package holding a firmware image.
#pragma once

#include "firmware/config/web/FirmwareWebList.h"
#include "firmware/id/FirmwareVersion.h"
#include "firmware/config/web/WIPDesc.h"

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

class FirmwarePackChecker
{
public:
    virtual ~FirmwarePackChecker() = default;

    /// The state of the cached package `name`: "file not found", "Zip archive error" (no entry),
    /// "Installed" when its first entry is a folder of the projects folder, else "Not installed".
    virtual wxString GetStatus(const wxString& name, const WIPDesc& desc) const;
    /// 0 for "Not installed", 1 for "Installed", -1 for anything else.
    static int StatusChecker(const wxString& status);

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

class FirmwareInstallService
{
public:
    virtual ~FirmwareInstallService() = default;

    /// Unpacks the cached package `name` into the projects folder. -1 when the descriptor or the name is
    /// not usable or the package holds no firmware image (`error` says why, nothing is written), else 1.
    virtual int DoInstall(const wxString& name, const WIPDesc& desc, wxString* error = nullptr);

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
    /// server + "/" + handler + "?command=list&type=" + package type, or the server alone without handler.
    static wxString GetListAddress(const WIPDesc& desc);
    /// server + "/" + handler + "?command=url&type=" + package type; empty without handler.
    static wxString GetUrlAddress(const WIPDesc& desc);
    /// server + "/" + handler + "?command=path&type=" + package type: where the service names its upload
    /// address.
    static wxString GetPathAddress(const WIPDesc& desc);
    /// Server, local folder, pattern and package type set.
    static bool IsUsable(const WIPDesc& desc);
};
