/*
 * Supplies the prompts and notices for device events through one shared set of replaceable
 * functions. Callers reach them through get(), which fills each empty entry with the real dialog.
 * A Scope swaps in another set for its lifetime and restores the earlier one when it ends.
 */
#include "app/DeviceEventServices.h"

#include "controls/InfoWindow.h"
#include "dialogs/core/DifferentConfigDialog.h"
#include "dialogs/device/DevicePrompts.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/choicdlg.h>
#include <wx/textdlg.h>

#include <algorithm>

namespace {

bool realAskText(wxWindow* parent, const wxString& message, const wxString& caption, wxString& answer)
{
    // The dialog is modal, and cancelling clears the answer so that no earlier text is left in it.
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
    // Cancelling gives -1, which cannot be confused with the first choice, index 0.
    return dialog.ShowModal() == wxID_OK ? dialog.GetSelection() : -1;
}

DifferentConfigAnswer realDifferentConfig(wxWindow* parent, const ConfigChanges& changes)
{
    DifferentConfigDialog dialog(parent, wxID_ANY, "Config");
    dialog.SetChanges(changes.userTables, changes.otherTables, changes.writePreselected());
    const int result = dialog.ShowModal();
    switch (dialog.GetAnswer(result))
    {
    case DifferentConfigDialog::WRITE_CHANGES:
        return DifferentConfigAnswer::WriteEdits;
    case DifferentConfigDialog::DROP_CHANGES:
        return DifferentConfigAnswer::TakeEcuConfig;
    // Closing the window without a decision ends here, so neither configuration is chosen for the
    // user.
    default:
        return DifferentConfigAnswer::Closed;
    }
}

ModeAnswer realBootMode(wxWindow* parent, const FirmwareInfo& info)
{
    BootModeDialog dialog(info, parent);
    return modeAnswerOf(dialog.ShowModal());
}

ModeAnswer realTriggerFrameMode(wxWindow* parent)
{
    TriggerFrameModeDialog dialog(parent);
    return modeAnswerOf(dialog.ShowModal());
}

// A negative time is raised to 0 before the cast, since -1 as unsigned would be an enormous
// duration.
void realNotify(const wxString& title, const wxString& html, bool warning, int shownMs)
{
    // The program's own notification window: it renders the HTML, so a notice's link can be clicked
    // (a desktop notification would show the markup as text), and it slides and fades like the others.
    InfoWindow::Display(nullptr, title, html,
                        INFOWINDOW_FADE | INFOWINDOW_SLIDE | (warning ? INFOWINDOW_WARNING : INFOWINDOW_INFO),
                        static_cast<unsigned>(std::max(0, shownMs)), 1);
}

} // namespace

DeviceEventServices& DeviceEventServices::get()
{
    static DeviceEventServices services;
    // Checked on each call and not just the first, because a Scope may have installed a set with
    // empty entries. Replacing only askText therefore leaves the other five real.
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

// The current set is copied before the body overwrites it.
DeviceEventServices::Scope::Scope(DeviceEventServices services) : m_previous(new DeviceEventServices(get()))
{
    get() = std::move(services);
}

// Scopes must end in the reverse order of their creation, or an older set would be put back over a
// newer one.
DeviceEventServices::Scope::~Scope()
{
    get() = *m_previous;
    delete m_previous;
}
