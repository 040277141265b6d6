#include "app/DeviceEventServices.h"

#include "dialogs/core/DifferentConfigDialog.h"
#include "dialogs/device/DevicePrompts.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/choicdlg.h>
#include <wx/notifmsg.h>
#include <wx/textdlg.h>

namespace {

bool realAskText(wxWindow* parent, const wxString& message, const wxString& caption, wxString& answer)
{
    wxTextEntryDialog dialog(parent, message, caption, "", wxOK | wxCANCEL | wxCENTRE);
    dialog.Centre();
    if (dialog.ShowModal() != wxID_OK)
    {
        answer.clear();
        return false;
    }
    answer = dialog.GetValue();
    return true;
}

int realChooseOne(wxWindow* parent, const wxString& message, const wxString& caption,
                  const wxArrayString& choices)
{
    wxSingleChoiceDialog dialog(parent, message, caption, choices);
    return dialog.ShowModal() == wxID_OK ? dialog.GetSelection() : -1;
}

int realDifferentConfig(wxWindow* parent)
{
    DifferentConfigDialog dialog(parent, wxID_ANY, "Config");
    const int result = dialog.ShowModal();
    switch (dialog.GetAnswer(result))
    {
    case DifferentConfigDialog::WRITE_CHANGES:
        return 0;
    case DifferentConfigDialog::DROP_CHANGES:
        return 1;
    default:
        return -1;
    }
}

int realBootMode(wxWindow* parent, const FirmwareInfo& info)
{
    BootModeDialog dialog(info, parent);
    return dialog.ShowModal();
}

int realTriggerFrameMode(wxWindow* parent)
{
    TriggerFrameModeDialog dialog(parent);
    return dialog.ShowModal();
}

void realNotify(const wxString& title, const wxString& html, bool warning, int shownMs)
{
    wxNotificationMessage message(title, html);
    message.SetFlags(warning ? wxICON_WARNING : wxICON_INFORMATION);
    message.Show(std::max(1, shownMs / 1000));
}

} // namespace

DeviceEventServices& DeviceEventServices::get()
{
    static DeviceEventServices services;
    if (!services.askText)
        services.askText = realAskText;
    if (!services.chooseOne)
        services.chooseOne = realChooseOne;
    if (!services.differentConfig)
        services.differentConfig = realDifferentConfig;
    if (!services.bootMode)
        services.bootMode = realBootMode;
    if (!services.triggerFrameMode)
        services.triggerFrameMode = realTriggerFrameMode;
    if (!services.notify)
        services.notify = realNotify;
    return services;
}

DeviceEventServices::Scope::Scope(DeviceEventServices services) : m_previous(new DeviceEventServices(get()))
{
    get() = std::move(services);
}

DeviceEventServices::Scope::~Scope()
{
    get() = *m_previous;
    delete m_previous;
}
