// The descriptor of the firmware package window: where the package service lives, which devices it
// serves and how its packages are named, the texts of the install commands, and the objects that tell a
// package's state, install it and upload packages.
#pragma once

#include "common/Containers.h"

#include <wx/string.h>

class FileUploaderProviderBase;
class WIPDesc;

/// Works out the state of a package in the descriptor's package folder. Holds no state of its own.
class ItemStatusCheckerBase
{
public:
    /// The state text of the package `fileName` (a bare file name).
    virtual wxString GetStatus(const wxString& fileName, WIPDesc* desc) = 0;
    /// The state code of a state text: 1 installed, 0 not installed, -1 anything else.
    virtual int StatusChecker(const wxString& state) = 0;

protected:
    ~ItemStatusCheckerBase() = default;
};

/// Installs a package of the descriptor's package folder. Holds no state of its own.
class PackageInstallServiceBase
{
public:
    /// 1 when the package was installed, -1 when it was refused (`why`, when given, says why).
    virtual int DoInstall(const wxString& fileName, WIPDesc* desc, wxString* why = nullptr) = 0;

protected:
    ~PackageInstallServiceBase() = default;
};

/// A plain value: copies share the checker, the install service and the uploader, which it does not own.
class WIPDesc
{
public:
    enum
    {
        FLAG_DOWNLOAD = 1, ///< the window offers a "Download" button
        FLAG_UPLOAD = 2    ///< the window offers an "Upload" button
    };

    explicit WIPDesc(const wxString& title = wxString()) : m_title(title) {}

    /// Complete enough to work with: a base URL of more than 4 characters, a package type, a device, and
    /// the package folder, which is created (one level) when it is missing. The argument changes nothing.
    bool IsOk(bool create = true) const;
    /// The web cache folder followed by the package type, without a trailing separator.
    wxString GetPackageFolder() const;
    /// The package service's "type" of `device`; for a device it does not serve (or none named), that of
    /// its first device by name.
    wxString GetServiceType(const wxString& device = wxString()) const;

    wxString m_title;
    /// Base URL of the package service; "/" and the handler follow it.
    wxString m_baseServer;
    /// Path of the service script below the base URL; empty: the base URL lists the packages as a folder.
    wxString m_serviceHandler;
    /// The package folder's name in the web cache folder, and the first part of the local package names.
    wxString m_fileType;
    /// Device name offered in the window → the "type" of the service's requests.
    StringHash m_deviceTypes;
    /// A package's file name matches it (extended syntax).
    wxString m_filePattern;
    /// The install button's text.
    wxString m_installLabel;
    /// State code → the text of a package's install command.
    Int2StringHash m_installLabels;
    ItemStatusCheckerBase* m_statusChecker = nullptr;
    PackageInstallServiceBase* m_installService = nullptr;
    /// Sends packages in upload runs.
    FileUploaderProviderBase* m_uploader = nullptr;
    int m_flags = FLAG_DOWNLOAD;
    /// Time-out of the package-list request.
    int m_timeoutInSec = 15;
};

class WIPDescHelper
{
public:
    WIPDescHelper() = delete;
    /// The firmware package pattern: "k7" or "zelta", "_firmware_", one digit, two numbers of up to three
    /// digits and ".zip" at the end of the name.
    static const char* const FIRMWARE_PACKAGE_PATTERN;
    /// The firmware package descriptor: service from the settings group "/webservice", the k7 firmware,
    /// downloading only, with the firmware package checker and installer.
    static WIPDesc GetDefaultDesc();
};
