#include "firmware/ui/FwWebToolHelper.h"

#include "config/ConfigHelper2.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "common/ui/ProgramIcon.h"
#include "firmware/ui/WebPageOpener.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxString WIPDesc::getListAddress() const
{
    return m_server + "/" + m_handler + "?command=list&type=" + m_packageType;
}

WIPDesc WIPDescHelper::GetDefaultDesc()
{
    WIPDesc desc;
    desc.m_title = "Firmware package downloader and installer";
    ConfigBase* settings = ConfigHelper2::getConfig(0);
    desc.m_server = settings->getValue("/webservice", "baseserver", wxString());
    desc.m_handler = settings->getValue("/webservice", "handler", wxString());
    long timeout = 15;
    if (!settings->getValue("/webservice", "timeout_insec", "15").ToLong(&timeout) || timeout <= 0)
        timeout = 15;
    desc.m_timeoutInSec = int(timeout);
    desc.m_fileType = "fw";
    desc.m_packageNamePattern = "(zelta|k7)_firmware_[0-9]{1}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.zip$";
    desc.m_packageType = "k7firmware";
    desc.m_device = "k7";
    desc.m_installText = "Install Firmware";
    desc.m_reinstallText = "Reinstall Firmware";
    desc.m_anyInstallText = "(Re)Install Firmware";
    return desc;
}

WebInterfacePanel::WebInterfacePanel(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                                     const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style | wxFRAME_FLOAT_ON_PARENT)
{
    setProgramIcon(this);
}

void WebInterfacePanel::Init(const WIPDesc& desc)
{
    if (!desc.isUsable())
    {
        // An empty window would only stand in the way of the box.
        FirmwareUiPrompter::get().messageBox("Wrong panel descriptor!", "Error",
                                             FirmwareUiPrompter::BOX_ERROR);
        return;
    }
    m_desc = desc;
    SetTitle(desc.m_title);
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(new wxStaticText(this, wxID_ANY, "Packages: " + desc.m_packageType), 0, wxALL, 10);
    auto* open = new wxButton(this, wxID_ANY, desc.m_anyInstallText);
    open->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { WebPageOpener::openPage(m_desc.getListAddress()); });
    box->Add(open, 0, wxALL, 10);
    SetSizerAndFit(box);
    Show();
}

WebInterfacePanel* FwWebToolHelper::OpenFwWebTool(wxWindow* parent)
{
    const WIPDesc desc = WIPDescHelper::GetDefaultDesc();
    if (desc.m_server.empty())
    {
        // Nothing to show without the service: the user learns which setting is missing, and no window opens.
        FirmwareUiPrompter::get().messageBox(
            "No firmware package server is set.\nEnter its address as \"baseserver\" in the \"webservice\" "
            "group of the program settings.",
            "Firmware packages", FirmwareUiPrompter::BOX_ERROR);
        return nullptr;
    }
    if (!parent && wxTheApp)
        parent = wxTheApp->GetTopWindow();
    auto* panel = new WebInterfacePanel(parent, -1, desc.m_title, wxDefaultPosition, wxDefaultSize,
                                        wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN);
    panel->Init(desc);
    return panel;
}
