// Start, stop and erase the ECU's logging to its SD card from the main window's menu: checks before a
// start that the card was written by the firmware running in the ECU, shows a progress window while the
// card is busy and a short notice of how each command ended.
#pragma once

#include "common/DeviceEvents.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

class OperationUnit;
class QuorDeviceControllerBase;
class SDCardControllerBase;
class wxProgressDialog;
class wxWindow;

class SDCardDirector : public wxEvtHandler
{
public:
    SDCardDirector(wxWindow* parent, QuorDeviceControllerBase* controller);
    ~SDCardDirector() override;

    void startLog();
    void stopLog();
    /// Asks, then erases the card; false when the question was answered No.
    bool erase();
    /// Whether logging may start on a card of this version and packed code.
    bool checkDifferentFw(const wxString& cardVersion, unsigned int cardCode);
    void onSDCardEvent(SDCardEvent& event);

    bool isReady() const { return m_ready; }
    bool isTriggerFrameMode() const { return m_triggerFrameMode; }
    SDCardControllerBase* getController() const { return m_sdController.get(); }
    wxProgressDialog* getProgressDialog() const { return m_progressDialog; }

    /// Also told how each command ended (the notice's text, and whether it failed): the notice goes by
    /// itself, and the main window keeps it in its status bar and log.
    void setTeller(std::function<void(const wxString& text, bool failed)> teller)
    {
        m_teller = std::move(teller);
    }

    /// How the director asks a yes/no question (text, caption, style; wxYES or wxNO); tests answer.
    static std::function<int(const wxString&, const wxString&, long)>& ask();
    /// How it shows a notice (title, text, flags); tests record them.
    static std::function<void(const wxString&, const wxString&, unsigned)>& notice();

    /// The commands as the menu names them.
    static const char* const StartName;
    static const char* const StopName;
    static const char* const EraseName;
    /// How often a running command looks at its link.
    static constexpr int LinkWatchMs = 250;

private:
    /// Before a command in trigger-frame mode: the controller takes its events again, and one made
    /// for a link that has since gone is let go.
    bool prepareTriggerFrame();
    /// Gives the card's menu-mode operations the ECU the command was given for; false, told, when another
    /// ECU is on the line.
    bool givenFor(const OperationUnit& unit);
    /// The link for a command: stopped quietly in Man mode, left up in trigger-frame mode; false when
    /// the command cannot run.
    bool takeLink();
    /// Asks through ask(), counted: the cable may move while the box stands open.
    int question(const wxString& text, const wxString& caption, long style);
    /// The next card command asks who answers before its first byte (menu mode only).
    void asksWhoAnswersFirst();
    void reset();
    void giveBack();
    void done(const wxString& title, const wxString& text, unsigned flags);
    /// A command goes to the card: its link is watched until it ends.
    void begin(const char* command);
    void watchLink();
    /// Whether the running command's link went since it began.
    bool linkWent() const;
    /// Ends the running command told once: its progress window gone, one box naming it, why, and whether
    /// the ECU took it (`keptInstead` where the command's own words would not say it).
    void endNotFinished(const wxString& why, bool linkLost, const wxString& keptInstead = wxString());

    QuorDeviceControllerBase* m_deviceController;
    std::unique_ptr<SDCardControllerBase> m_sdController;
    /// The ECU was connected in trigger-frame mode when the director was made: the link stays up.
    bool m_triggerFrameMode = false;
    wxWindow* m_parent;
    wxProgressDialog* m_progressDialog = nullptr;
    std::function<void(const wxString&, bool)> m_teller;
    int m_pendingStart = 2;
    bool m_ready = false;
    wxTimer m_linkWatch;
    /// The running command's name; empty when none runs.
    wxString m_command;
    /// The link's port ends counted as the running command began.
    unsigned m_linkEndsAtBegin = 0;
    /// The running command was ended and told: what its controller still posts is not told again.
    bool m_endTold = false;
    /// Questions the director asked; one between the link's last read of who answers and a command's first
    /// byte has that command ask again.
    unsigned m_questions = 0;
};
