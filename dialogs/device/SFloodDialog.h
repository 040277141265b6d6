// "Zelta emergency revival dialog": starts and stops the bootloader search on the ECU's port, shows the
// steps the user follows while the display is reset, and tells which device answered from its bootloader.
#pragma once

#include "common/Observable.h"

#include <wx/dialog.h>

#include <atomic>

class ProcessBase;
class wxButton;
class wxStaticText;

wxDECLARE_EVENT(SFLOOD_EVENT, wxCommandEvent);

class SFloodDialog : public wxDialog, public ObserverBase
{
public:
    /// `process` (not owned) is the search on the serial port `portName`; the opener registers this dialog
    /// as its observer.
    SFloodDialog(wxWindow* parent, ProcessBase* process, const wxString& portName = wxString());

    /// From the search's thread: the device kind that answered, 0 when the search timed out.
    void notify(int device) override;
    using ObserverBase::notify;
    void SetStatusText(const wxString& text);
    void OnButton(wxCommandEvent& event);
    void OnNotify(wxCommandEvent& event);

    wxStaticText* statusText() const { return m_statusText; }
    /// What went wrong with the last Start (the port that could not be opened); empty otherwise.
    wxStaticText* problemText() const { return m_problemText; }
    wxButton* startButton() const { return m_startButton; }
    wxButton* stopButton() const { return m_stopButton; }

    static const int idSFloodStart;
    static const int idSFloodStop;
    static const int idSFloodClose;

private:
    /// Ends the search as "Close" does: also when the window's close box is used.
    void close();

    wxButton* m_startButton = nullptr;
    wxButton* m_stopButton = nullptr;
    wxButton* m_closeButton = nullptr;
    wxStaticText* m_statusText = nullptr;
    wxStaticText* m_problemText = nullptr;
    ProcessBase* m_process;
    wxString m_portName;
    /// Written by the search's thread, read and reset on the GUI thread.
    std::atomic<int> m_device{-1};
};
