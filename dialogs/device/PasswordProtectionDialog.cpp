/*
 * Shows the stored lock value as a check box and writes a changed one back, with the password
 * check deciding whether the box can be used. The constructor builds the controls first, because
 * refreshGUI fills them from the password check and the data manager. refreshGUI also records the
 * tick it showed, and applyLock compares against that record when "Ok" is pressed. The dialog then
 * ends with the pressed button's id.
 */
#include "dialogs/device/PasswordProtectionDialog.h"

#include "comm/device/PasswordHelper.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "data/STDataMgr.h"
#include "data/symbols/SymbolMgr.h"
#include "firmware/id/ECUInfo.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <cmath>

namespace {
// Reserved ids come from wxWidgets' negative automatic range, so they cannot meet the dialog's own
// 4 and 16.
const int kPasswordCheckId = wxWindow::NewControlId();
const int kMessageLabelId = wxWindow::NewControlId();
} // namespace

PasswordProtectionDialog::PasswordProtectionDialog(wxWindow* parent, STDataMgrBase* configData,
                                                   SymbolMgr* symbols, const wxString& serialNumber)
    : wxDialog(parent, wxID_ANY, "Password Protection Dialog"), m_configData(configData), m_symbols(symbols),
      m_serialNumber(serialNumber)
{
    buildGUI();
    refreshGUI();
    // These ids are not wxID_OK and wxID_CANCEL, so wxDialog's standard button handling does not
    // end the dialog; OnButton has to.
    Bind(wxEVT_BUTTON, &PasswordProtectionDialog::OnButton, this, ID_OK);
    Bind(wxEVT_BUTTON, &PasswordProtectionDialog::OnButton, this, ID_CANCEL);
}

void PasswordProtectionDialog::buildGUI()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Serial Number: " + m_serialNumber), 0, wxALL, 4);
    sizer->Add(
        new wxStaticText(this, wxID_ANY,
                         "Password file location: " + DirHelper::GetPath(DH_CONFIG, true) + "password.txt"),
        0, wxALL, 4);
    m_message = new wxStaticText(this, kMessageLabelId, wxString());
    sizer->Add(m_message, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 4);
    m_check = new wxCheckBox(this, kPasswordCheckId, "Enable Password Protection");
    sizer->Add(m_check, 0, wxALL, 8);
    sizer->Add(new wxStaticLine(this, wxID_ANY), 0, wxALL | wxEXPAND, 5);
    auto* restart = new wxStaticText(this, wxID_ANY, "Restart the ECU after changing this setting!");
    restart->SetForegroundColour(*wxRED);
    sizer->Add(restart, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_OK, "Ok"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, ID_CANCEL, "Cancel"), 0, wxALL, 5);
    sizer->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 8);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
}

void PasswordProtectionDialog::refreshGUI()
{
    const int check = PasswordHelper::checkPassword(m_serialNumber, nullptr);
    // Without a symbol manager, or when it does not know the name, the box ends up disabled and
    // unticked.
    const Symbol* symbol = m_symbols ? m_symbols->getSymbol(m_symbolName) : nullptr;
    if (symbol && m_configData)
    {
        const double value = m_configData->getDataFromViewerModel(*symbol, 0, 0);
        Logger::logf(LOG_MESSAGE, "symbolValue: %f", value);
        m_check->Enable(check == PasswordHelper::PASSWORD_OK);
        // The fraction is dropped before comparing, so 2.7 counts as 2. Any value other than
        // COMM_LOCK_ON shows as unticked, not just 0.
        m_check->SetValue(long(std::trunc(value)) == ECUInfo::COMM_LOCK_ON);
    }
    else
    {
        m_check->Disable();
        m_check->SetValue(false);
    }
    // Has to follow both branches, since it is the baseline for telling a user's change from the
    // state shown.
    m_shownTicked = m_check->GetValue();
    switch (check)
    {
    case PasswordHelper::PASSWORD_FILE_MISSING:
        m_message->SetLabel("Password File not found!");
        break;
    case PasswordHelper::PASSWORD_SERIAL_NOT_FOUND:
        m_message->SetLabel("Password not found for this serial: " + m_serialNumber + "!");
        break;
    case PasswordHelper::PASSWORD_NOT_ACCEPTED:
        m_message->SetLabel("Invalid Password!");
        break;
    default:
        m_message->SetLabel("Password Accepted!");
        break;
    }
    m_message->SetForegroundColour(check == PasswordHelper::PASSWORD_OK ? wxColour(0, 128, 0, 255) : *wxRED);
    // The message was empty when buildGUI sized the window, so it is fitted again around the new
    // text.
    GetSizer()->Fit(this);
}

void PasswordProtectionDialog::applyLock()
{
    // The enabled state carries the password result from refreshGUI: a box disabled there can
    // never lead to a write.
    if (!m_check->IsEnabled() || !m_configData || !m_symbols)
        return;
    // Unchanged, nothing is written: a lock value the box cannot show must not be overwritten with 0, and
    // a burn of nothing is no burn at all.
    if (m_check->GetValue() == m_shownTicked)
        return;
    const Symbol* symbol = m_symbols->getSymbol(m_symbolName);
    if (!symbol)
        return;
    // Given while the link reads the ECU, the lock's write and burn wait for the read by the dialog's name.
    STDataMgrBase::Writer writer(m_configData, "File > Password Protection > OK");
    // The model must hold the new value before the requests, which name only the symbol and its
    // cell. The burn is requested after the write.
    m_configData->setModelData(*symbol, 0, 0, m_check->GetValue() ? ECUInfo::COMM_LOCK_ON : 0);
    m_configData->requestWrite(*symbol, 0, 0);
    m_configData->requestBurn();
    m_configData->updateRegisteredViewers();
}

void PasswordProtectionDialog::OnButton(wxCommandEvent& event)
{
    if (event.GetId() == ID_OK)
        applyLock();
    // EndModal may be called only while the dialog runs modally; otherwise just the return code is
    // kept.
    if (IsModal())
        EndModal(event.GetId());
    else
        SetReturnCode(event.GetId());
}
