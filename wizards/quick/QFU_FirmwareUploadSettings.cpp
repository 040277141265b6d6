/*
 * Lets the user choose the firmware and patches and passes the choice on to the upload step. On
 * entry it preselects what the web check and the patch check put into their summaries. On leaving
 * it turns the panel's selection into an item array under the key "fwconfigarray" and into a
 * readable message.
 */
#include "common/Descriptors.h"
#include "common/Logger.h"
#include "firmware/config/FirmwareConfigItem.h"
#include "firmware/id/FirmwareInfo.h"
#include "wizard/core/StateWizardBase.h"
#include "wizards/quick/QFU_Steps.h"

#include <wx/filename.h>
#include <wx/regex.h>
#include <wx/sizer.h>

wxIMPLEMENT_DYNAMIC_CLASS(QFU_FirmwareUploadSettings, wxPanel);

// Serves wxWidgets' dynamic creation. It builds no panel, so the step methods, which use m_panel
// untested, must not be run on such an object.
QFU_FirmwareUploadSettings::QFU_FirmwareUploadSettings() : StateWizardPageBase(nullptr, nullptr) {}

QFU_FirmwareUploadSettings::QFU_FirmwareUploadSettings(wxWindow* parent, QFU_DeviceSourceIF* controller)
    : StateWizardPageBase(parent, dynamic_cast<StateWizardBase*>(parent))
{
    // Stands in when no firmware is known. It is static because Init gets its address, which has
    // to stay valid after the constructor returns.
    static const FirmwareInfo settingsNoInfo;
    const FirmwareInfo* info = controller ? controller->getFirmwareInfo() : nullptr;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_panel = new SimpleFwPanel(this, info ? *info : settingsNoInfo, false);
    m_panel->Init(info ? info : &settingsNoInfo);
    sizer->Add(m_panel, 1, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
}

StateWizardPageDesc QFU_FirmwareUploadSettings::GetDesc() const
{
    return StateWizardPageDesc("Select firmware", "Select firmware", 1);
}

StateWizardStepResult QFU_FirmwareUploadSettings::OnStepEnter(const StateWizardStepResult&)
{
    // The lists are refreshed first so that the patches and the package are then selected in their
    // current contents.
    m_panel->RefreshLists();
    wxString package;
    if (m_wizard)
    {
        const StateWizardStepResult& web = m_wizard->GetSummary("QFU_WebCheckPage");
        auto file = web.m_values.find("firmware_file");
        if (file != web.m_values.end())
            package = file->second.GetString();
        const StateWizardStepResult& patches = m_wizard->GetSummary("QFU_PatchFilesCheck");
        auto found = patches.m_values.find("foundPatches");
        if (found != patches.m_values.end())
        {
            for (const wxString& name : found->second.GetArrayString())
            {
                PatchDesc patch;
                // File names that do not parse as a patch are passed over without a message.
                if (patch.ParseFileNameStr(name))
                    m_panel->SetPatchDesc(&patch);
            }
        }
    }
    Logger::log(LOG_MESSAGE, "fw_filename=" + package);
    m_panel->SelectFirmware(package);
    return StateWizardStepResult(2);
}

StateWizardStepResult QFU_FirmwareUploadSettings::OnStepLeave()
{
    StateWizardStepResult result(3);
    FirmwareConfigItemArray items;
    // Emptied before it is filled, so leaving the step twice does not gather the items twice.
    m_items.clear();
    m_panel->getFirmwareConfigItemArray(items, &m_items);
    result.m_values["fwconfigarray"] << items;
    wxString patches;
    // Group 2 is the version: "firmware_1.10.123" gives 1.10.123. The first part has one digit, so
    // "firmware_10.2.3" does not match and leaves the message without a version.
    wxRegEx base("(firmware|zelta)_([0-9]{1}\\.[0-9]{1,3}\\.[0-9]{1,3})", wxRE_EXTENDED);
    for (size_t i = 0; i < items.size(); ++i)
    {
        FirmwareConfigItem* item = items[i];
        if (!item)
            continue;
        if (item->m_type == "base" && base.Matches(item->m_value))
            result.m_message = "Selected firmware: " + base.GetMatch(item->m_value, 2);
        else if (item->m_type == "firmware_patch")
            patches += item->m_name + ": " + wxFileName(item->m_value).GetName() + "\n";
    }
    if (!patches.empty())
    {
        // Each patch line ends with a line break; the last one is cut off here.
        patches.RemoveLast();
        result.m_message += "\n" + patches;
    }
    return result;
}
