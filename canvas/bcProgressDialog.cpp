/*
 * Shows the progress of a job that runs elsewhere and reports through Update() or Pulse(), whose
 * results carry the user's wish to abort back to it. The buttons only set flags, which the job
 * sees at its next report, so it has to keep calling and let events be processed. While the dialog
 * is up it holds other windows disabled, and it releases them when it is hidden or destroyed.
 * Reaching the maximum ends the run through finish(), after which further Update() calls change
 * nothing until Reset(). A timer keeps the time labels moving between reports.
 */
#include "canvas/bcProgressDialog.h"

#include "canvas/bcButton.h"
#include "canvas/bcLabel.h"
#include "canvas/bcProgressBar.h"
#include "canvas/bcWrapper.h"
#include "common/Logger.h"
#include "common/ui/AccessibleText.h"
#include "common/ui/ModalQueue.h"

#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <cmath>

namespace {

constexpr long kProgressDialogStyle = wxDEFAULT_DIALOG_STYLE | wxWANTS_CHARS | wxFRAME_FLOAT_ON_PARENT;

bcLabel* timeLabel(bcParentDialog* dialog, const wxString& text)
{
    return new bcLabel(dialog, -1, text, wxDefaultPosition, wxDefaultSize, 13, true);
}

} // namespace

bcProgressDialog::bcProgressDialog(const wxString& title, const wxString& message, int maximum,
                                   wxWindow* parent, int style, int barWidth)
    : bcParentDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, kProgressDialogStyle,
                     "dialogBox"),
      m_style(style), m_maximum(maximum), m_totalMaximum(maximum), m_message(message),
      m_shownMessage(message), m_barWidth(barWidth), m_timer(this, ID_TIMER)
{
    m_stopWatch.Start();
    if (m_style & bcPD_NO_FRAME)
        SetWindowStyle(wxFRAME_FLOAT_ON_PARENT);
    // Stays null without a parent; a dialog that is not application-modal then disables no window
    // at all.
    m_topParent = parent ? wxGetTopLevelParent(parent) : nullptr;
    Bind(wxEVT_BUTTON, &bcProgressDialog::OnButton, this, ID_SKIP);
    Bind(wxEVT_BUTTON, &bcProgressDialog::OnButton, this, ID_ABORT);
    Bind(wxEVT_TIMER, &bcProgressDialog::OnTimer, this, ID_TIMER);
    Bind(wxEVT_CLOSE_WINDOW, &bcProgressDialog::onCloseAsked, this);

    BuildGUI();
    // Started again so that the time spent building the controls does not count as elapsed time.
    m_stopWatch.Start();

    if (m_style & wxPD_APP_MODAL)
    {
        // A box the user has open (one that came just before, such as the saved EEPROM configuration's
        // while the ECU restarts) keeps its keys: held back, it would take none until the job ends. The
        // window holds the box too once it is answered.
        wxWindow* box = ModalQueue::Top();
        m_disabler = std::make_unique<wxWindowDisabler>(this, box);
        if (box)
            ModalQueue::WhenFree([still = wxWeakRef<bcProgressDialog>(this)] {
                // The callback may come after the dialog is destroyed, which the weak reference
                // detects, or after the other windows were released, when m_disabler is empty.
                // Disabling them again then would leave nothing to enable them.
                if (!still || !still->m_disabler)
                    return;
                // The old disabler has to go first. A plain assignment would build the new one and
                // only then destroy the old, whose destructor enables the windows again.
                still->m_disabler.reset();
                still->m_disabler = std::make_unique<wxWindowDisabler>(still.get());
            });
    }
    else if (m_topParent)
        m_topParent->Disable();

    Show(true);
    Enable();
    m_timer.Start(100, wxTIMER_CONTINUOUS);
}

bcProgressDialog::~bcProgressDialog()
{
    Logger::logf(LOG_MESSAGE, "~bcProgressDialog()");
    // The bus's label places itself over the drawn message: it goes first.
    if (m_accessibleText)
        m_accessibleText->Destroy();
    m_timer.Stop();
    stopAnimations();
    ReenableOtherWindows();
}

void bcProgressDialog::BuildGUI()
{
    auto* mainSizer = new wxBoxSizer(wxVERTICAL);

    m_messageLabel = new bcLabel(this, -1, m_message, wxDefaultPosition, wxDefaultSize, 13, true);
    mainSizer->Add(m_messageLabel->W(), 0, wxALL, 10);

    // 0xa is bcPB_VALUE_TEXT with bcPB_GROW_ONLY: the bar shows its number and ignores small steps
    // back.
    m_mainBar = new bcProgressBar(this, -1, wxDefaultPosition, wxSize(m_barWidth, 18), 0xa);
    m_mainBar->SetProperty(BCPB_MAX, double(m_maximum), false);
    mainSizer->Add(m_mainBar->W(), 0, wxALL | wxEXPAND, 10);

    if (m_style & bcPD_TOTAL_BAR)
    {
        m_totalBar = new bcProgressBar(this, -1, wxDefaultPosition, wxSize(m_barWidth, 18), 0x4a);
        m_totalBar->SetProperty(BCPB_MAX, double(m_maximum), false);
        mainSizer->Add(m_totalBar->W(), 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 10);
    }
    else
        m_mainBar->SetStyleFlag(0x40);

    auto* times = new wxFlexGridSizer(2, 0, 0);
    // Adds a caption and a value label as one row of the two-column grid and returns the value
    // label, which reads "Unknown" until UpdateTimes() has a figure for it.
    const auto addRow = [this, times](const wxString& caption) {
        times->Add(timeLabel(this, caption)->W(), 0, wxALL | wxALIGN_RIGHT, 5);
        bcLabel* value = timeLabel(this, "Unknown");
        times->Add(value->W(), 0, wxALL, 5);
        return value;
    };
    if (m_style & wxPD_ELAPSED_TIME)
        m_elapsedLabel = addRow("Elapsed time :");
    if (m_style & wxPD_REMAINING_TIME)
        m_remainingLabel = addRow("Remaining time :");
    if (m_style & wxPD_ESTIMATED_TIME)
        m_estimatedLabel = addRow("Estimated time :");
    mainSizer->Add(times, 0, wxEXPAND, 0);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    if (m_style & wxPD_CAN_ABORT)
    {
        m_abortButton = new bcButton(this, ID_ABORT, "Abort", wxDefaultPosition, wxDefaultSize, 0x405);
        m_abortButton->SetStyleFlag(0x3000);
        buttons->Add(m_abortButton->W(), 0, wxALL, 10);
    }
    if (m_style & wxPD_CAN_SKIP)
    {
        m_skipButton = new bcButton(this, ID_SKIP, "Skip", wxDefaultPosition, wxDefaultSize, 0x405);
        m_skipButton->SetStyleFlag(0x3000);
        buttons->Add(m_skipButton->W(), 0, wxALL, 10);
    }
    // The later call wins, so Abort has the focus when both buttons exist.
    if (m_skipButton)
        m_skipButton->SetFocus();
    if (m_abortButton)
        m_abortButton->SetFocus();

    // Stays off while the job runs; finish() turns it on again.
    EnableCloseButton(false);
    mainSizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    SetSizer(mainSizer, true);
    // Fits the window to its contents and makes that its minimum size, so it has to follow the
    // last control added.
    mainSizer->SetSizeHints(this);

    // The message is drawn on the canvas, where screen readers cannot see it: the bus reads it as the
    // window's label and its description, the window named by its title.
    // The window that lists it takes no part in the dialog's keys: the dialog keeps the style it was given.
    bcLabel* label = m_messageLabel;
    const long style = GetWindowStyleFlag();
    m_accessibleText = AccessibleText::AddDrawnControls(
        this, {{m_message, [label] { return label->W()->GetScreenRect(); }}}, {});
    if (GetWindowStyleFlag() != style)
        SetWindowStyleFlag(style);
    AccessibleText::SetName(this, GetTitle());
    AccessibleText::SetDescription(this, m_message);
}

void bcProgressDialog::showMessage(const wxString& message)
{
    // The text is stored without the note. This lets onCloseAsked() pass it in again without
    // doubling the note, and lets UpdateMessage() compare it with what the job sends.
    m_shownMessage = message;
    const wxString shown = m_note.empty() ? message : message + "\n" + m_note;
    m_messageLabel->SetLabel(shown, 0);
    AccessibleText::SetLabelText(m_accessibleText, 0, shown);
    AccessibleText::SetDescription(this, shown);
}

wxString bcProgressDialog::CloseRefusedText()
{
    return "This cannot be stopped: the work goes on,\nand the window closes once it is done.";
}

void bcProgressDialog::onCloseAsked(wxCloseEvent& event)
{
    // A window the job has finished with, or one the program closes for good, closes as any dialog does.
    if (m_finished || !IsShown() || !event.CanVeto())
    {
        event.Skip();
        return;
    }
    // From here on the window stays open: the request either becomes an abort or is answered with
    // a note in the message.
    event.Veto();
    if (m_abortButton && m_abortButton->IsEnabled() && m_abortButton->IsShown())
    {
        // Takes the same path as a click on Abort, so the job learns of it from the false its next
        // Update() returns.
        wxCommandEvent abort(wxEVT_BUTTON, ID_ABORT);
        abort.SetEventObject(this);
        OnButton(abort);
        return;
    }
    // Hidden, the window would leave the job running unseen, and its end would be told to a user who
    // meant to stop it.
    if (!m_note.empty())
        return;
    // Set once and kept, so later messages carry the note too and a second attempt to close
    // changes nothing.
    m_note = CloseRefusedText();
    showMessage(m_shownMessage);
    if (wxSizer* sizer = GetSizer())
    {
        // Drops the label's cached size; the sizer would otherwise fit the window to the message
        // without its two extra lines.
        m_messageLabel->W()->InvalidateBestSize();
        sizer->SetSizeHints(this);
    }
}

// Returns false only once the user has aborted. The skip flag goes out through the pointer and
// stays set until Reset(). After the end of the run it returns true at once and leaves *skip
// untouched.
bool bcProgressDialog::Update(double value, const wxString& message, bool* skip)
{
    if (m_finished)
        return true;
    // A real value ends the busy mode that Pulse() may have started.
    m_mainBar->DelStyleFlag(bcPB_ANIMATED);
    if (m_mainBar->IsPlay())
        m_mainBar->StopAnim();
    m_mainBar->SetValue(value);
    if (!message.empty())
        showMessage(message);
    UpdateTimes();
    if (skip)
        *skip = m_skipped;
    if (m_aborted)
        return false;
    // With a total bar, a full main bar ends just one part of the job, so the end is left to the
    // overload that takes a total. Without one, a maximum of 200 ends the run at a value of 200,
    // unless a skip is pending.
    if (m_skipped || value < m_maximum || m_totalBar)
        return true;
    finish();
    return true;
}

bool bcProgressDialog::UpdateRem(int remaining, const wxString& message, bool* skip)
{
    // Counts down instead of up: with a maximum of 100, 30 remaining is shown as 70.
    return Update(double(m_maximum - remaining), message, skip);
}

bool bcProgressDialog::Update(double value, double total, const wxString& message, bool* skip)
{
    // Needs bcPD_TOTAL_BAR. Without that bar the result is false, the same answer as after an
    // abort.
    if (!m_totalBar)
        return false;
    if (m_finished)
        return true;
    m_totalBar->DelStyleFlag(bcPB_ANIMATED);
    if (m_totalBar->IsPlay())
        m_totalBar->StopAnim();
    m_totalBar->SetValue(total);
    m_mainBar->SetValue(value);
    if (!message.empty())
        showMessage(message);
    UpdateTimes();
    if (skip)
        *skip = m_skipped;
    if (m_aborted)
        return false;
    // Only the total decides the end here; the main bar can fill and start over for each part.
    if (m_skipped || total < m_totalMaximum)
        return true;
    finish();
    return true;
}

bool bcProgressDialog::Pulse(const wxString& message, bool* skip)
{
    // The style comes first, because StartAnim() does nothing on a bar without it. The next
    // Update() without a total takes it off again.
    m_mainBar->SetStyleFlag(bcPB_ANIMATED);
    if (!m_mainBar->IsPlay())
        m_mainBar->StartAnim();
    if (!message.empty())
        showMessage(message);
    UpdateTimes();
    if (skip)
        *skip = m_skipped;
    return !m_aborted;
}

void bcProgressDialog::finish()
{
    // Set before anything else, so that closing is no longer refused and a late Update() returns
    // early.
    m_finished = true;
    EnableCloseButton(true);
    if (m_style & wxPD_AUTO_HIDE)
    {
        // The others are enabled before this window disappears, so that the system can activate
        // one of them rather than a window of another program.
        ReenableOtherWindows();
        Hide();
    }
    // Without auto-hide the dialog stays up for the user to close: a modal loop here would run inside
    // the job's own call, and the job's queued events would re-enter it.
}

void bcProgressDialog::UpdateMessage(const wxString& message)
{
    if (m_shownMessage != message)
        showMessage(message);
}

void bcProgressDialog::SetBarTextFormat(const wxString& format)
{
    m_mainBar->SetProperty(BCPB_FORMAT, format, true);
}

void bcProgressDialog::SetTotalBarTextFormat(const wxString& format)
{
    if (m_totalBar)
        m_totalBar->SetProperty(BCPB_FORMAT, format, true);
}

void bcProgressDialog::SetCurrMax(int maximum)
{
    // Kept twice on purpose: Update() compares against the member, while the bar scales its fill
    // by the property. The two have to change together.
    m_maximum = maximum;
    m_mainBar->SetProperty(BCPB_MAX, double(maximum), true);
}

void bcProgressDialog::SetTotalMax(int maximum)
{
    m_totalMaximum = maximum;
    if (m_totalBar)
        m_totalBar->SetProperty(BCPB_MAX, double(maximum), true);
}

void bcProgressDialog::EnableAbortButton()
{
    if (m_abortButton)
        m_abortButton->Enable(true);
}

void bcProgressDialog::DisableAbortButton()
{
    if (m_abortButton)
        m_abortButton->Enable(false);
}

void bcProgressDialog::Reset()
{
    // Makes the dialog ready for another run. It neither shows a hidden dialog nor disables the
    // other windows again.
    m_aborted = false;
    m_skipped = false;
    m_finished = false;
    m_stopWatch.Start();
    m_mainBar->Reset();
    if (m_totalBar)
        m_totalBar->Reset();
}

void bcProgressDialog::OnButton(wxCommandEvent& event)
{
    if (event.GetId() == ID_SKIP)
        m_skipped = true;
    else if (event.GetId() == ID_ABORT)
    {
        // The flag is what the job sees. The wxID_CANCEL click is only queued, so the dialog
        // handles it after this handler has returned.
        m_aborted = true;
        wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
        AddPendingEvent(cancel);
    }
}

// Assumes steady progress from zero: 25 of 100 after 10000 ms gives 40000 ms estimated and 30000
// remaining. Both stay 0, meaning no estimate, for a maximum of 0 or while hardly anything is
// done, where the division would give a huge or infinite time.
void bcProgressDialog::EstimateTimes(double value, double maximum, long elapsed, long& estimated,
                                     long& remaining)
{
    estimated = 0;
    remaining = 0;
    if (maximum == 0)
        return;
    const double fraction = std::fabs(value / maximum);
    if (fraction <= 0.00001)
        return;
    estimated = long(double(elapsed) / fraction);
    remaining = estimated != 0 ? estimated - elapsed : 0;
}

void bcProgressDialog::UpdateTimes()
{
    // The total bar, where there is one, covers the whole job, so the estimate follows it and not
    // the current part.
    bcProgressBar* bar = m_totalBar ? m_totalBar : m_mainBar;
    const double maximum = m_totalBar ? m_totalMaximum : m_maximum;
    const long elapsed = m_stopWatch.Time();
    long estimated = 0;
    long remaining = 0;
    EstimateTimes(bar->GetValue(), maximum, elapsed, estimated, remaining);
    if (m_elapsedLabel)
        m_elapsedLabel->SetLabel(FormatTime(elapsed), 0);
    // Zero means there is no estimate, so the label keeps the text it has.
    if (m_estimatedLabel && estimated != 0)
        m_estimatedLabel->SetLabel(FormatTime(estimated), 0);
    if (m_remainingLabel && remaining != 0)
        m_remainingLabel->SetLabel(FormatTime(remaining), 0);
}

void bcProgressDialog::OnTimer(wxTimerEvent&)
{
    if (m_closing)
        return;
    // Starts the stripes again if the bar is in busy mode but its timer has stopped.
    if ((m_mainBar->GetStyle() & bcPB_ANIMATED) && !m_mainBar->IsPlay())
        m_mainBar->StartAnim();
    UpdateTimes();
}

// May run several times for one dialog, from finish(), Show(false) and the destructor: resetting
// an empty m_disabler does nothing, and enabling an enabled window changes nothing.
void bcProgressDialog::ReenableOtherWindows()
{
    if (m_style & wxPD_APP_MODAL)
        m_disabler.reset();
    else if (m_topParent)
        m_topParent->Enable();
}

bool bcProgressDialog::Show(bool show)
{
    // Covers every way of hiding that comes through here, so that no window stays disabled behind
    // a dialog the user can't see.
    if (!show)
        ReenableOtherWindows();
    return bcParentDialog::Show(show);
}

bool bcProgressDialog::Destroy()
{
    // wx deletes a top-level window later, from the event loop, so ticks could still arrive in
    // between. The flag and the stopped timers keep them from touching the controls.
    m_closing = true;
    m_timer.Stop();
    stopAnimations();
    return bcParentDialog::Destroy();
}

void bcProgressDialog::stopAnimations()
{
    for (bcProgressBar* bar : {m_mainBar, m_totalBar})
    {
        if (bar && (bar->GetStyle() & bcPB_ANIMATED))
            bar->StopAnim();
    }
}

wxString bcProgressDialog::FormatTime(long milliseconds)
{
    // Whole units only, the rest is cut off: 3725000 ms gives 1 hour, 62 - 60 = 2 minutes and 3725
    // - 3720 = 5 seconds, shown as 1:02:05.
    const long hours = milliseconds / 3600000;
    const long minutes = milliseconds / 60000 - hours * 60;
    const long seconds = milliseconds / 1000 - (milliseconds / 60000) * 60;
    return wxString::Format("%i:%02i:%02i", int(hours), int(minutes), int(seconds));
}
