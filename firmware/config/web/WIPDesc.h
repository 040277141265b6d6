// The descriptor of the firmware package window: where the package service lives, which packages it lists
// and how they are named, and the texts of the install commands.
#pragma once

#include <wx/string.h>

class FileUploaderProviderBase;

/// What the package downloader shows and where it asks for packages.
struct WIPDesc
{
    wxString m_title;
    wxString m_server;
    wxString m_handler;
    int m_timeoutInSec = 15;
    /// The package folder's name in the web cache folder.
    wxString m_fileType;
    /// A package's whole file name matches it (extended syntax, anchored at both ends).
    wxString m_packageNamePattern;
    wxString m_packageType;
    wxString m_device;
    wxString m_installText;
    wxString m_reinstallText;
    wxString m_anyInstallText;
    /// What the window offers: FLAG_DOWNLOAD (a "Download" button), FLAG_UPLOAD (an "Upload" button).
    int m_flags = FLAG_DOWNLOAD;
    /// Sends packages in upload runs; not owned, shared by every copy of the descriptor.
    FileUploaderProviderBase* m_uploader = nullptr;

    enum
    {
        FLAG_DOWNLOAD = 1,
        FLAG_UPLOAD = 2
    };

    /// A descriptor names its service and the packages it lists.
    bool isUsable() const { return !m_server.empty() && !m_packageType.empty(); }
    /// The address of the package list: server, "/", handler, "?command=list&type=" and the package type.
    wxString getListAddress() const;
};

class WIPDescHelper
{
public:
    WIPDescHelper() = delete;
    /// The firmware package pattern: "k7" or "zelta", "_firmware_", one digit, two numbers of up to three
    /// digits, ".zip", and nothing before or after.
    static const char* const FIRMWARE_PACKAGE_PATTERN;
    /// The firmware package service: server and handler from the settings group "/webservice".
    static WIPDesc GetDefaultDesc();
};
