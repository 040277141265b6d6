// "SD Card - Save image": copies the ECU's SD card, put into a card reader of this PC, into a raw image
// file in the base working folder. Ends with 1 once the image is complete (its path in m_imageFileName).
#pragma once

#include "sdcard/SDCardImager.h"

#include <wx/dialog.h>
#include <wx/timer.h>

class wxButton;
class wxComboBox;
class wxGauge;
class wxStaticText;
class wxTextCtrl;

class SDCardSaveDialog : public wxDialog
{
public:
    /// `sysBlock` and `mounts` name where the disks and the mounted devices are found.
    explicit SDCardSaveDialog(wxWindow* parent, const wxString& sysBlock = "/sys/block",
                              const wxString& mounts = "/proc/mounts");

    void refreshDevices();
    /// Adds a device by hand (an image file given as a device, for instance).
    void addDevice(const wxString& path, const wxString& label);
    /// "Read: 1.50 kB (1536 bytes)".
    static wxString readText(uint64_t bytes);

    wxString m_imageFileName;
    wxComboBox* m_deviceBox = nullptr;
    wxTextCtrl* m_messages = nullptr;
    wxStaticText* m_readLabel = nullptr;
    wxButton* m_detectButton = nullptr;
    wxButton* m_saveButton = nullptr;
    wxButton* m_refreshButton = nullptr;
    wxButton* m_closeButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    wxGauge* m_gauge = nullptr;

    void OnSaveImg(wxCommandEvent&);
    void OnDetectSD(wxCommandEvent&);
    void OnCancelProgress(wxCommandEvent&);

private:
    void buildGUI();
    void enableButtons(bool enable);
    void OnTimer(wxTimerEvent&);
    void OnClose(wxCloseEvent&);

    wxString m_sysBlock;
    wxString m_mounts;
    wxArrayString m_devicePaths;
    SDCardImager m_imager;
    wxTimer m_timer;
};
