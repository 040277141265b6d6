// The firmware package downloader window and the helper that opens it with the service's default settings.
#pragma once

#include "firmware/config/web/WIPDesc.h"

#include <wx/frame.h>
#include <wx/string.h>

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
