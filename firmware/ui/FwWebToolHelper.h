// The firmware package downloader window and the helper that opens it with the service's default settings.
#pragma once

#include <wx/frame.h>
#include <wx/string.h>

/// What the package downloader shows and where it asks for packages.
struct WIPDesc
{
    wxString m_title;
    wxString m_server;
    wxString m_handler;
    int m_timeoutInSec = 15;
    wxString m_fileType;
    wxString m_packageNamePattern;
    wxString m_packageType;
    wxString m_device;
    wxString m_installText;
    wxString m_reinstallText;
    wxString m_anyInstallText;

    /// A descriptor names its service and the packages it lists.
    bool isUsable() const { return !m_server.empty() && !m_packageType.empty(); }
    /// The address of the package list: server, "/", handler, "?command=list&type=" and the package type.
    wxString getListAddress() const;
};

class WIPDescHelper
{
public:
    WIPDescHelper() = delete;
    /// The firmware package service: server and handler from the settings group "/webservice".
    static WIPDesc GetDefaultDesc();
};

/// The package downloader: a frame floating on its parent that shows the service's package list. Its
/// list opens in the user's browser, through the one page opener of the program.
class WebInterfacePanel : public wxFrame
{
public:
    WebInterfacePanel(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                      long style);

    /// Takes a usable descriptor, titles and shows the window and asks for the package list; otherwise
    /// leaves the window hidden and shows the box "Wrong panel descriptor!".
    void Init(const WIPDesc& desc);
    const WIPDesc& getDesc() const { return m_desc; }

private:
    WIPDesc m_desc;
};

class FwWebToolHelper
{
public:
    FwWebToolHelper() = delete;
    /// Opens the package downloader for firmware packages; a null parent means the application's top
    /// window. The window lives on its own. Without a package server in the settings the user is told so
    /// and no window opens (null).
    static WebInterfacePanel* OpenFwWebTool(wxWindow* parent);
};
