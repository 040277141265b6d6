#include "firmware/ui/FwWebToolHelper.h"

#include "common/ui/ProgramIcon.h"
#include "config/ConfigHelper2.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "firmware/ui/WebPageOpener.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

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
