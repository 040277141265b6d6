/*
 * Runs the copy of a removable disk into an image file from a modal dialog. The device list is
 * filled first, a device is then picked by hand or by detection, and saving checks it again before
 * it starts the imager. From then on a timer polls the imager, shows the bytes copied and, once
 * the copy no longer runs, joins it and either closes the dialog or gives the buttons back. The
 * button states double as the mark of a running copy, which the close handler reads.
 */
#include "sdcard/ui/SDCardSaveDialog.h"

#include "common/DirHelper.h"
#include "config/UserLog.h"
#include "sdcard/ui/SDCardDialog.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

SDCardSaveDialog::SDCardSaveDialog(wxWindow* parent, const wxString& sysBlock, const wxString& mounts)
    : wxDialog(parent, wxID_ANY, "SD Card - Save image"), m_sysBlock(sysBlock), m_mounts(mounts),
      m_timer(this)
{
    // The widgets must exist first, because refreshDevices fills the device box and may write to
    // the message field.
    buildGUI();
    refreshDevices();
}

void SDCardSaveDialog::buildGUI()
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* devices = new wxStaticBoxSizer(wxVERTICAL, this, "Removable devices");
    m_deviceBox =
        new wxComboBox(this, wxID_ANY, "", wxDefaultPosition, wxSize(420, -1), 0, nullptr, wxCB_READONLY);
    devices->Add(m_deviceBox, 0, wxEXPAND | wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_detectButton = new wxButton(this, wxID_ANY, "Detect SD Card");
    m_saveButton = new wxButton(this, wxID_ANY, "Save image");
    m_refreshButton = new wxButton(this, wxID_ANY, "Refresh list");
    for (wxButton* b : {m_detectButton, m_saveButton, m_refreshButton})
        row->Add(b, 0, wxALL, 5);
    devices->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    top->Add(devices, 0, wxEXPAND | wxALL, 5);

    auto* progress = new wxStaticBoxSizer(wxVERTICAL, this, "Progress");
    m_gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(420, 22));
    progress->Add(m_gauge, 0, wxEXPAND | wxALL, 5);
    m_readLabel = new wxStaticText(this, wxID_ANY, "Read: ");
    progress->Add(m_readLabel, 0, wxALL, 5);
    m_cancelButton = new wxButton(this, wxID_ANY, "Cancel progress");
    // Cancel starts disabled while the others are enabled, which is the idle state that
    // enableButtons(true) restores.
    m_cancelButton->Disable();
    progress->Add(m_cancelButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    top->Add(progress, 0, wxEXPAND | wxALL, 5);

    auto* messages = new wxStaticBoxSizer(wxVERTICAL, this, "Messages");
    m_messages = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(350, 120),
                                wxTE_MULTILINE | wxTE_READONLY);
    messages->Add(m_messages, 1, wxEXPAND | wxALL, 5);
    top->Add(messages, 1, wxEXPAND | wxALL, 5);
    m_closeButton = new wxButton(this, wxID_ANY, "Close dialog");
    top->Add(m_closeButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(top);
    top->SetSizeHints(this);
    Fit();

    m_saveButton->Bind(wxEVT_BUTTON, &SDCardSaveDialog::OnSaveImg, this);
    m_detectButton->Bind(wxEVT_BUTTON, &SDCardSaveDialog::OnDetectSD, this);
    m_refreshButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { refreshDevices(); });
    m_cancelButton->Bind(wxEVT_BUTTON, &SDCardSaveDialog::OnCancelProgress, this);
    m_closeButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(0); });
    Bind(wxEVT_TIMER, &SDCardSaveDialog::OnTimer, this);
    Bind(wxEVT_CLOSE_WINDOW, &SDCardSaveDialog::OnClose, this);
}

// Cancel is enabled exactly when the other four are not. OnClose takes a disabled close button to
// mean that work is running, so these states must change together.
void SDCardSaveDialog::enableButtons(bool enable)
{
    for (wxButton* b : {m_detectButton, m_saveButton, m_refreshButton, m_closeButton})
        b->Enable(enable);
    m_cancelButton->Enable(!enable);
}

void SDCardSaveDialog::refreshDevices()
{
    // The box and m_devicePaths are parallel: entry i of one belongs to entry i of the other.
    // Clearing or filling only one would make a save read another device than the one shown.
    m_deviceBox->Clear();
    m_devicePaths.Clear();
    for (const SDRemovableDisk& disk : SDCardImager::listRemovableDisks(m_sysBlock, m_mounts))
        addDevice(disk.m_path, disk.m_label);
    if (m_devicePaths.empty())
        m_messages->AppendText("No removable disk that is not mounted was found\n");
}

void SDCardSaveDialog::addDevice(const wxString& path, const wxString& label)
{
    m_devicePaths.Add(path);
    m_deviceBox->Append(label);
    // Only the first device added selects itself; later ones leave the user's choice alone.
    if (m_deviceBox->GetSelection() == wxNOT_FOUND)
        m_deviceBox->SetSelection(0);
}

void SDCardSaveDialog::OnDetectSD(wxCommandEvent&)
{
    enableButtons(false);
    bool found = false;
    // Stops at the first device that holds logs, so with two such cards the one higher in the list
    // is selected. When none is found the selection stays as it was.
    for (size_t i = 0; i < m_devicePaths.size() && !found; ++i)
    {
        m_messages->AppendText("Devname=" + m_devicePaths[i] + "\n");
        wxString error;
        if (SDCardImager::hasQuorLogs(m_devicePaths[i], error))
        {
            m_messages->AppendText("Valid QUORlogs on: " + m_deviceBox->GetString(static_cast<unsigned>(i)) +
                                   "\n");
            m_deviceBox->SetSelection(static_cast<int>(i));
            found = true;
        }
        else
        {
            m_messages->AppendText(m_deviceBox->GetString(static_cast<unsigned>(i)) +
                                   " does not contain QUOR log\n");
            if (!error.empty())
                m_messages->AppendText(error + "\n");
        }
    }
    if (!found)
        m_messages->AppendText("None of the available devices contains valid QUOR log\n");
    enableButtons(true);
}

void SDCardSaveDialog::OnSaveImg(wxCommandEvent&)
{
    const int selected = m_deviceBox->GetSelection();
    // wxNOT_FOUND is negative and must be caught before the cast to size_t; the second test keeps
    // the index within the paths.
    if (selected == wxNOT_FOUND || static_cast<size_t>(selected) >= m_devicePaths.size())
    {
        SDCardDialog::messageBox()("No device has been selected", "Error", wxOK);
        return;
    }
    const wxString device = m_devicePaths[selected];
    wxString error;
    // The device is looked at again here because the card may have been pulled or changed since
    // the list was filled.
    if (!SDCardImager::hasQuorLogs(device, error))
    {
        SDCardDialog::messageBox()(
            "There is no card attached into the card reader or the card does not contain QUOR Log" +
                (error.empty() ? wxString() : "\n" + error),
            "Error", wxOK | wxICON_ERROR);
        return;
    }
    const wxDateTime now = wxDateTime::Now();
    // GetMonth counts from 0, hence the + 1. A start on 5 March 2024 at 14:07:09 gives
    // 20240305_140709.raw, so names sort by time.
    const wxString name = wxString::Format("%d%02d%02d_%02d%02d%02d.raw", now.GetYear(), now.GetMonth() + 1,
                                           now.GetDay(), now.GetHour(), now.GetMinute(), now.GetSecond());
    m_imageFileName = DirHelper::GetPath(DH_WORKDIR_BASE, true) + name;
    // A failed start returns before the buttons are switched and the timer runs, so the dialog
    // stays idle and the user can try again.
    if (!m_imager.start(device, m_imageFileName, error))
    {
        m_messages->AppendText(error + "\n");
        return;
    }
    enableButtons(false);
    m_messages->AppendText("Copying " + device + " to " + m_imageFileName + "\n");
    // Ten ticks a second; OnTimer is what notices the end of the copy, so without the timer the
    // buttons would stay locked.
    m_timer.Start(100);
}

wxString SDCardSaveDialog::readText(uint64_t bytes)
{
    static const char* const prefixes[] = {"", "k", "M", "G"};
    double amount = static_cast<double>(bytes);
    int prefix = 0;
    // Divides by 1024 until the amount fits: 1536 becomes 1.50 with prefix k. The comparison is
    // strict, so 1024 bytes show as 1024.00 B. The limit of 3 keeps the index inside the four
    // prefixes, so 5 TiB shows as 5120.00 GB.
    while (amount > 1024 && prefix < 3)
    {
        amount /= 1024;
        ++prefix;
    }
    return wxString::Format("Read: %.2f %sB (%llu bytes)", amount, prefixes[prefix],
                            static_cast<unsigned long long>(bytes));
}

void SDCardSaveDialog::OnTimer(wxTimerEvent&)
{
    m_gauge->Pulse();
    // The label is set before the state is tested, so the tick that sees the end of the copy still
    // updates the count.
    m_readLabel->SetLabel(readText(m_imager.getBytesCopied()));
    const SDCardImager::State state = m_imager.getState();
    if (state == SDCardImager::RUNNING)
        return;
    // Reached once per copy: the timer is stopped first, then the imager is joined, and only then
    // can the buttons start another copy.
    m_timer.Stop();
    m_imager.join();
    m_messages->AppendText("Process ended\n");
    enableButtons(true);
    // Only a complete image closes the dialog, with 1. After a failure it stays open with the
    // error in the messages, and a cancelled copy leaves just the lines already written.
    if (state == SDCardImager::DONE)
    {
        UserLog::uLog(UL_INFO, "SD Card image saved to: " + m_imageFileName, UL_SIZE_DEFAULT,
                      static_cast<ShowPolicy>(0));
        EndModal(1);
    }
    else if (state == SDCardImager::FAILED)
    {
        m_messages->AppendText("Error: " + m_imager.getError() + "\n");
    }
}

void SDCardSaveDialog::OnCancelProgress(wxCommandEvent&)
{
    // Buttons and timer are left alone here; the next tick that finds the copy no longer running
    // joins it and unlocks the dialog.
    m_imager.cancel();
    m_messages->AppendText("Copy cancelled\n");
}

void SDCardSaveDialog::OnClose(wxCloseEvent& event)
{
    // While a copy runs the close is refused, except when the system does not allow a veto; then
    // the dialog ends with 0 like any other close.
    if (!m_closeButton->IsEnabled() && event.CanVeto())
    {
        event.Veto();
        return;
    }
    EndModal(0);
}
