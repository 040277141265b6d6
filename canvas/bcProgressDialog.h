// The progress window of long jobs: a message, one or two canvas progress bars, elapsed, estimated and
// remaining time and optional "Abort" and "Skip" buttons, following the framework's progress-dialog flags.
// While it runs it disables every other top-level window (wxPD_APP_MODAL; a box open when it comes keeps
// its keys until it is answered) or only its own top-level parent; its read-outs advance ten times a second
// on its own timer. Its title and message, drawn on the canvas, stand on the accessibility bus for screen
// readers. Its close box and Escape answer alike: they abort a job that can be aborted; a job that cannot
// goes on, and the window says so.
#pragma once

#include "canvas/bcParentPanel.h"

#include <wx/progdlg.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

#include <memory>

class bcButton;
class bcLabel;
class bcProgressBar;
class wxWindowDisabler;

/// No caption, system menu or close box: the window style becomes wxFRAME_FLOAT_ON_PARENT alone.
constexpr int bcPD_NO_FRAME = 0x400;
/// A second bar under the main one for the progress of the whole job.
constexpr int bcPD_TOTAL_BAR = 0x800;

class bcProgressDialog : public bcParentDialog
{
public:
    enum
    {
        ID_SKIP = 0,
        ID_ABORT = 1,
        ID_TIMER = 2,
    };

    /// Shown when it returns: the constructor does not wait for the user.
    bcProgressDialog(const wxString& title, const wxString& message, int maximum = 100,
                     wxWindow* parent = nullptr, int style = wxPD_APP_MODAL | wxPD_AUTO_HIDE,
                     int barWidth = 200);
    ~bcProgressDialog() override;

    /// Single-bar progress. False once aborted; at the maximum (unless skipped or with a total bar) the
    /// dialog finishes: it hides with wxPD_AUTO_HIDE, otherwise it stays shown with its close box enabled.
    virtual bool Update(double value, const wxString& message = wxString(), bool* skip = nullptr);
    using bcParentDialog::Update;
    /// Update(maximum - remaining).
    virtual bool UpdateRem(int remaining, const wxString& message = wxString(), bool* skip = nullptr);
    /// Two-bar progress; false at once without a total bar. Finishes at the total maximum.
    virtual bool Update(double value, double total, const wxString& message = wxString(),
                        bool* skip = nullptr);
    /// Indeterminate progress; never finishes the dialog.
    virtual bool Pulse(const wxString& message = wxString(), bool* skip = nullptr);
    virtual void UpdateMessage(const wxString& message);
    virtual int GetMaxValue() const { return m_maximum; }
    virtual void SetBarTextFormat(const wxString& format);
    virtual void SetTotalBarTextFormat(const wxString& format);
    virtual bool IsAborted() const { return m_aborted; }
    virtual bool IsSkipped() const { return m_skipped; }
    virtual void SetCurrMax(int maximum);
    virtual void SetTotalMax(int maximum);
    virtual int GetTotalMax() const { return m_totalMaximum; }
    virtual long GetElapsedTime() const { return m_stopWatch.Time(); }
    virtual void EnableAbortButton();
    virtual void DisableAbortButton();
    /// Back to running: clears aborted, skipped and finished, restarts the clock and both bars.
    virtual void Reset();
    virtual void BuildGUI();
    virtual void OnButton(wxCommandEvent& event);
    virtual void UpdateTimes();
    virtual void OnTimer(wxTimerEvent& event);
    virtual void ReenableOtherWindows();

    /// Hiding gives the other windows back first.
    bool Show(bool show = true) override;
    /// Stops the timer and the bars' animations before the deferred destruction.
    bool Destroy() override;

    /// "h:mm:ss"; hours are not limited to a day.
    static wxString FormatTime(long milliseconds);
    /// The estimated total and remaining milliseconds after `elapsed` at `value` of `maximum`; both 0 while
    /// no estimate can be made (maximum 0 or hardly any progress).
    static void EstimateTimes(double value, double maximum, long elapsed, long& estimated, long& remaining);

    bool IsFinished() const { return m_finished; }
    /// What the window says under its message after a close was refused (empty before).
    const wxString& GetCloseRefusedNote() const { return m_note; }
    /// The words a refused close adds under the message.
    static wxString CloseRefusedText();
    bcProgressBar* GetMainBar() const { return m_mainBar; }
    bcProgressBar* GetTotalBar() const { return m_totalBar; }
    bcLabel* GetMessageLabel() const { return m_messageLabel; }
    bcLabel* GetElapsedLabel() const { return m_elapsedLabel; }
    bcLabel* GetEstimatedLabel() const { return m_estimatedLabel; }
    bcLabel* GetRemainingLabel() const { return m_remainingLabel; }
    bcButton* GetAbortButton() const { return m_abortButton; }
    bcButton* GetSkipButton() const { return m_skipButton; }

private:
    void finish();
    /// The close box and Escape: the Abort where the job can be aborted now, else the window stays.
    void onCloseAsked(wxCloseEvent& event);
    void stopAnimations();
    /// The message as the label shows it, and as the accessibility bus reads it.
    void showMessage(const wxString& message);

    bool m_finished = false;
    int m_style;
    int m_maximum;
    int m_totalMaximum;
    wxString m_message;
    /// The message the job gave last, and the note a refused close added under it.
    wxString m_shownMessage;
    wxString m_note;
    wxWindow* m_topParent = nullptr;
    // Widgets of the dialog's host; the host deletes them.
    bcProgressBar* m_mainBar = nullptr;
    bcProgressBar* m_totalBar = nullptr;
    bcLabel* m_elapsedLabel = nullptr;
    bcLabel* m_estimatedLabel = nullptr;
    bcLabel* m_remainingLabel = nullptr;
    bcLabel* m_messageLabel = nullptr;
    bcButton* m_abortButton = nullptr;
    bcButton* m_skipButton = nullptr;
    /// The drawn message as the accessibility bus lists it (null without the bus); it goes first.
    wxWindow* m_accessibleText = nullptr;
    bool m_skipped = false;
    bool m_aborted = false;
    bool m_closing = false;
    wxStopWatch m_stopWatch;
    int m_barWidth;
    wxTimer m_timer;
    std::unique_ptr<wxWindowDisabler> m_disabler;
};
