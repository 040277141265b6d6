// The connection progress: one progress window, opened on the first step of a connection (the port
// searched, the device found, the lock check, resuming, leaving boot mode) and showing each further step,
// closed when the connection succeeded or failed. It also asks for the USB-serial converter to be
// unplugged when the port reports that condition, and warns when the device cannot leave boot mode.
#pragma once

#include <wx/event.h>

class CommunicationEvent;
class QuorDeviceControllerEvent;
class bcProgressDialog;
class wxWindow;

class DeviceControllerProgressBarManager : public wxEvtHandler
{
public:
    /// `parent` (not owned) parents the window and the warning box.
    explicit DeviceControllerProgressBarManager(wxWindow* parent);
    ~DeviceControllerProgressBarManager() override;

    void createProgressDialog(const wxString& title, const wxString& message);
    void destroyProgressDialog();

    void onDeviceControllerEvent(QuorDeviceControllerEvent& event);
    void onCommunicationEvent(CommunicationEvent& event);

    bcProgressDialog* progressDialog() const { return m_progressDialog; }
    /// The title and message the open window shows (the last ones when none is open).
    const wxString& title() const { return m_title; }
    const wxString& message() const { return m_message; }

private:
    void pulse(const wxString& message);

    bcProgressDialog* m_progressDialog = nullptr;
    wxWindow* m_parent;
    wxString m_title;
    wxString m_message;
};
