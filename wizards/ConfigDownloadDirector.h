// ConfigDownloadDirector: reads the whole configuration of a connected k7 ECU (its Man-mode dump) into a
// new ".quorcfg" file in the working folder. Handlers bound to the director for wxEVT_INPUT see every
// line (type 140) and, once the file is written, the end (type 143); a failure of any kind reaches the
// handlers bound for wxEVT_COMMUNICATION, after the partial file is gone.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

#include <functional>
#include <memory>

class CommunicationEvent;
class ConfigDownloadController;
class ConfigSaver2;
class InputEvent;
class QuorDeviceControllerBase;

/// Posted (id 0) to the director's window when a configuration was saved.
wxDECLARE_EVENT(QUOR_CONFIG_DOWNLOADED, wxCommandEvent);

class ConfigDownloadDirector : public wxEvtHandler
{
public:
    /// Shows a message box (text, caption, wx icon style); replaceable so no box blocks a test.
    using Notifier = std::function<void(const wxString& text, const wxString& caption, long style)>;
    /// Asks for a folder below `start`; empty when the user cancelled.
    using FolderChooser = std::function<wxString(const wxString& start)>;
    /// Where the folder last chosen for a download is remembered (window settings).
    static const char* const RememberedGroup;
    static const char* const RememberedKey;

    /// Neither pointer is owned; `window` may be null.
    ConfigDownloadDirector(wxEvtHandler* window, QuorDeviceControllerBase* controller);
    ~ConfigDownloadDirector() override;

    /// Starts the download into a new file; false (and nothing started) when no k7 ECU is connected or
    /// the user cancelled the folder choice.
    bool saveDeviceConfig(bool showFileDialog, bool showProgress);
    /// Stops a running download; nothing is written and no later packet of it is passed on.
    void stopDownload();
    bool isRunning() const { return m_running; }

    /// The link's events (the owner hands them on); a link error ends a running download as failed.
    void onCommunicationEvent(CommunicationEvent& event);

    static Notifier SetNotifier(Notifier notifier);
    static FolderChooser SetFolderChooser(FolderChooser chooser);

    /// The director's own message boxes; the wizard switches them off while it runs a download.
    bool m_showMessages = true;
    /// The file of the running or the last download.
    wxString m_fileName;

private:
    void onControllerInput(InputEvent& event);
    void onControllerCommunication(CommunicationEvent& event);
    /// Ends a running download: nothing is kept, the link resumes, and the failure event carries the
    /// reason the user is told.
    void failDownload(int code, const wxString& reason);
    static void notify(const wxString& text, const wxString& caption, long style);

    wxEvtHandler* m_window;
    QuorDeviceControllerBase* m_controller;
    /// Receives what the download controller posts, so the saver has the line before any handler of the
    /// director sees it.
    wxEvtHandler m_relay;
    std::unique_ptr<ConfigDownloadController> m_download;
    std::unique_ptr<ConfigSaver2> m_saver;
    bool m_running = false;
};
