/*
 * Lays out the wizard's window around StateWizardBase and turns button clicks, general events,
 * timer ticks and close requests into StepNext, EndWizard or the end of the window. The grid has
 * the caption across row 0, the step list, the page and the summary side by side in row 1, and the
 * countdown with "Next" in row 2. Pages are inserted first; Start then sizes the page area for the
 * largest and shows the selected one. Showing or hiding the countdown or the summary page goes
 * through refit, which fits the window to what is visible.
 */
#include "canvas/bcStateWizardDialog.h"

#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcButton.h"
#include "canvas/bcLabel.h"
#include "canvas/bcProgressBar.h"
#include "canvas/bcStateListView.h"
#include "canvas/bcWrapper.h"
#include "common/EditorEvents.h"
#include "common/Logger.h"
#include "common/ui/ModalQueue.h"
#include "common/ui/WindowKeys.h"
#include "wizard/core/StateWizardDescHelper.h"
#include "wizard/core/StateWizardPageBase.h"

#include <wx/gbsizer.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <algorithm>

wxDEFINE_EVENT(FWUW_CLOSED, wxCommandEvent);

namespace {

constexpr long kWizardDialogStyle = wxDEFAULT_DIALOG_STYLE | wxWANTS_CHARS;
constexpr int kTickMs = 50;

// The function-local static is built on first use and shared by every wizard, so a replacement
// applies to dialogs that are already open too.
bcStateWizardDialog::Confirmer& closeConfirmer()
{
    static bcStateWizardDialog::Confirmer confirmer;
    return confirmer;
}

/// Asked over the wizard itself: left to the toolkit, the box would be owned by whatever window is active,
/// a notice that slides away while the box is open among them.
int confirm(wxWindow* owner, const wxString& message, const wxString& caption, long style)
{
    const bcStateWizardDialog::Confirmer& confirmer = closeConfirmer();
    // An empty std::function tests false, so without a replacement the message box asks.
    return confirmer ? confirmer(message, caption, style) : wxMessageBox(message, caption, style, owner);
}

} // namespace

bcStateWizardDialog::Confirmer bcStateWizardDialog::SetCloseConfirmer(Confirmer confirmer)
{
    // The old function is taken out before the assignment overwrites it, so a caller can hand it
    // back later to restore it.
    Confirmer previous = closeConfirmer();
    closeConfirmer() = std::move(confirmer);
    return previous;
}

bcStateWizardDialog::bcStateWizardDialog(wxWindow* parent, const wxString& title, long style)
    : bcParentDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, kWizardDialogStyle,
                     "dialogBox"),
      StateWizardBase(style), m_timer(this, ID_TIMER)
{
    StateWizardBase::m_window = this;
    m_gridSizer = new wxGridBagSizer(0, 0);

    TextDesc caption;
    caption.m_text = "Caption";
    caption.m_align = wxALIGN_CENTER;
    caption.m_colour = wxColour(255, 255, 255, 255);
    caption.m_height = 18;
    caption.m_fontFile = "arialbd.ttf";
    m_captionLabel = new bcLabel(this, -1, caption, wxDefaultPosition, wxSize(100, 24), 8, true);
    m_captionLabel->SetProperty(BCS_BACKGROUND_COLOR, wxColour(0, 64, 128, 255), false);
    m_captionLabel->SetProperty(BCS_PADDING, 0L, true);
    m_gridSizer->Add(m_captionLabel->W(), wxGBPosition(0, 0), wxGBSpan(1, 3), wxEXPAND, 0);

    m_listPanel = new bcParentPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel");
    auto* listSizer = new wxBoxSizer(wxVERTICAL);
    m_stateList = new bcStateListView(m_listPanel, -1, 0, wxDefaultPosition, wxDefaultSize);
    listSizer->Add(m_stateList->W());
    m_summaryButton =
        new bcButton(m_listPanel, ID_SUMMARY, "Show summary", wxDefaultPosition, wxDefaultSize, 0x1405);
    listSizer->Add(m_summaryButton->W(), 0, wxALL, 5);
    m_listPanel->SetSizer(listSizer);
    listSizer->Fit(m_listPanel);
    m_listView = m_stateList;
    // The descriptors must be in the list before the first page is inserted:
    // bcStateListView::Insert looks the state up here and adds no row for one it does not find.
    m_stateList->m_stateDescs = StateWizardDescHelper::GetDefaultStates();
    m_gridSizer->Add(m_listPanel, wxGBPosition(1, 0), wxGBSpan(1, 1), wxEXPAND | wxALL, 10);

    auto* pageSizer = new wxBoxSizer(wxVERTICAL);
    m_pageSizer = pageSizer;
    m_gridSizer->Add(pageSizer, wxGBPosition(1, 1), wxDefaultSpan, wxEXPAND | wxALL, 5);

    m_nextButton = new bcButton(this, ID_NEXT, "Next", wxDefaultPosition, wxDefaultSize, 0x1405);
    auto* nextRow = new wxBoxSizer(wxHORIZONTAL);
    nextRow->Add(m_nextButton->W());
    m_countdownRow = new wxBoxSizer(wxHORIZONTAL);
    m_countdownBar = new bcProgressBar(this, -1, wxDefaultPosition, wxSize(300, 15), 0x42);
    m_countdownBar->SetProperty(BCPB_FORMAT, "%.1f", false);
    m_countdownBar->SetMinValue(0);
    m_countdownRow->Add(m_countdownBar->W());
    m_stopButton = new bcButton(this, ID_STOP_COUNTDOWN, "x", wxDefaultPosition, wxSize(16, 15), 0x4404);
    m_stopButton->SetTextOffset(1, -2);
    m_countdownRow->Add(m_stopButton->W(), 0, wxLEFT, 3);
    m_buttonColumn = new wxBoxSizer(wxVERTICAL);
    m_buttonColumn->Add(m_countdownRow);
    m_buttonColumn->Add(nextRow, 0, wxALL | wxALIGN_RIGHT, 3);
    m_gridSizer->Add(m_buttonColumn, wxGBPosition(2, 1), wxDefaultSpan,
                     wxALL | wxALIGN_RIGHT | wxALIGN_BOTTOM, 5);

    // A hidden sizer item takes no room. Hiding the row before the Fit below makes the window
    // start without space for a countdown; StartAutoStepping shows the row again.
    m_buttonColumn->Hide(m_countdownRow);
    SetSizer(m_gridSizer, true);
    m_gridSizer->Fit(this);
    m_mainSizer = m_gridSizer;
    // The button is hidden after the panel and the window were fitted, so their first sizes still
    // count it. DoSetSummaryPage shows it once there is a page to toggle.
    m_summaryButton->Hide();

    Bind(wxEVT_BUTTON, &bcStateWizardDialog::OnButton, this, ID_NEXT);
    Bind(wxEVT_BUTTON, &bcStateWizardDialog::OnButton, this, ID_SUMMARY);
    Bind(wxEVT_BUTTON, &bcStateWizardDialog::OnButton, this, ID_STOP_COUNTDOWN);
    Bind(wxEVT_GENERAL, &bcStateWizardDialog::OnGeneralEvent, this);
    Bind(wxEVT_TIMER, &bcStateWizardDialog::OnTimer, this, ID_TIMER);
    Bind(wxEVT_CLOSE_WINDOW, &bcStateWizardDialog::OnCloseWindow, this);
    Bind(wxEVT_STATEWIZARD_PAGE_CHANGED, &bcStateWizardDialog::OnPageChanged, this);
}

bcStateWizardDialog::~bcStateWizardDialog()
{
    // No tick may reach OnTimer while the dialog is being taken apart.
    m_timer.Stop();
}

void bcStateWizardDialog::EnableNext(bool enable)
{
    m_nextButton->Enable(enable);
}

void bcStateWizardDialog::StartAutoStepping(long seconds)
{
    // The count runs in milliseconds, the bar in seconds: 5 gives a count of 5000 and a bar from
    // 5.0 down, which takes 100 ticks of 50 ms. With 0 the first tick already steps on.
    m_countdown = int(seconds * 1000);
    m_countdownBar->SetMaxValue(double(seconds));
    m_countdownBar->SetValue(double(seconds));
    // Starting a running wxTimer restarts it, so a second call replaces the countdown instead of
    // adding another.
    m_timer.Start(kTickMs, wxTIMER_CONTINUOUS);
    m_buttonColumn->Show(m_countdownRow, true);
    refit();
}

void bcStateWizardDialog::Start()
{
    // Width and height are maximised separately: pages of 300 x 200 and 250 x 400 reserve 300 x
    // 400. With that minimum the window need not change its size from step to step.
    wxSize largest(0, 0);
    for (unsigned int i = 0; i < GetPageCount(); ++i)
    {
        const wxSize size = GetPage(i)->GetSize();
        largest.x = std::max(largest.x, size.x);
        largest.y = std::max(largest.y, size.y);
    }
    m_pageSizer->SetMinSize(largest);
    ShowPage(unsigned(GetSelectedPageIdx()), true);
}

bool bcStateWizardDialog::ShowPage(unsigned int index, bool show)
{
    // The base class decides first; when it refuses, the keyboard focus stays where it was.
    if (!StateWizardBase::ShowPage(index, show))
        return false;
    // The control that held the keyboard may lie on the page just left, hidden now: the wizard would
    // hear no key, not Escape, until the user clicked into it.
    if (show)
    {
        if (!WindowKeys::FocusFirstControl(GetPage(index)))
            WindowKeys::KeepKeyboard(this);
    }
    return true;
}

void bcStateWizardDialog::SetFinished()
{
    // The button keeps its id. Whether a click steps on or closes is decided in OnButton by
    // IsFinished(), not by this text.
    m_nextButton->SetLabel("Close");
    m_finished = true;
}

void bcStateWizardDialog::DoInsertPage(unsigned int index, StateWizardPageBase* page)
{
    // The page is hidden before it joins the sizer, so that waiting pages neither show nor take
    // room. Start can still measure it, because GetSize does not depend on visibility.
    page->Hide();
    m_pageSizer->Insert(index, page, 0, wxEXPAND, 0);
    m_pages.insert(m_pages.begin() + std::min<size_t>(index, m_pages.size()), page);
    const StateWizardPageDesc desc = page->GetDesc();
    // Row i stands for page i only while each initial state has a descriptor: for an unknown state
    // the list logs a message, returns -1 and adds no row.
    m_stateList->Insert(desc.m_initialState, desc.GetListText(), index);
    // The list grew: its panel asks its sizer again for the room it needs.
    m_listPanel->InvalidateBestSize();
    m_listPanel->GetSizer()->Fit(m_listPanel);
    refit();
}

void bcStateWizardDialog::DoSetSummaryPage(StateWizardPageBase* page)
{
    page->Hide();
    // The summary gets the column right of the page and stays hidden until ID_SUMMARY toggles it.
    // wxGridBagSizer does not accept a second item in an occupied cell.
    m_gridSizer->Add(page, wxGBPosition(1, 2), wxDefaultSpan, wxEXPAND | wxALL, 5);
    m_summaryButton->Show(true);
    m_listPanel->Refresh();
}

void bcStateWizardDialog::UpdateCaption(int index)
{
    // The sign is tested before the conversion, since -1 as unsigned would be a huge index.
    // Without a page the old caption stays.
    if (index < 0 || !GetPage(unsigned(index)))
        return;
    setCaptionText(GetPage(unsigned(index))->GetDesc().m_caption);
}

void bcStateWizardDialog::setCaptionText(const wxString& text)
{
    // Starting from the label's present descriptor keeps the font, colour and alignment set in the
    // constructor; only the text changes.
    TextDesc desc = m_captionLabel->GetLabelDesc(0);
    desc.m_text = text;
    m_captionLabel->SetLabel(desc);
}

void bcStateWizardDialog::OnGeneralEvent(GeneralEvent& event)
{
    // The event's integer selects the action: 0 steps on with the result, 1 ends the wizard with
    // it. Other values are dropped before the variant is read.
    const int kind = event.GetInt();
    if (kind != 0 && kind != 1)
        return;
    StateWizardStepResult result;
    result << event.GetVariant();
    Logger::logf(LOG_MESSAGE, "-- OnGeneralEvent result.state=%i", result.m_state);
    if (kind == 0)
        StepNext(result);
    else
        EndWizard(result);
}

void bcStateWizardDialog::OnPageChanged(StateWizardPageEvent&)
{
    if (!IsFinished())
        return;
    m_summaryButton->Disable();
    setCaptionText(GetFinishedCaption());
    m_gridSizer->Fit(this);
}

void bcStateWizardDialog::OnButton(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case ID_NEXT:
        if (IsFinished())
        {
            // Destroy is called directly instead of Close, so OnCloseWindow and its question are
            // not involved. The notice is queued first, while the parent can still be asked for.
            sendClosedEvent();
            Destroy();
        }
        else
            StepNext(DefaultStateWizardStepResult);
        break;
    case ID_SUMMARY: {
        StateWizardPageBase* summary = GetSummaryPage();
        if (!summary)
            break;
        // The button's text names what the next click will do, so it is the opposite of the state
        // just set.
        const bool show = !summary->IsShown();
        summary->Show(show);
        m_summaryButton->SetLabel(show ? "Hide summary" : "Show summary");
        refit();
        break;
    }
    case ID_STOP_COUNTDOWN:
        stopAutoStepping();
        break;
    default:
        event.Skip();
        break;
    }
}

void bcStateWizardDialog::OnTimer(wxTimerEvent&)
{
    // The count follows ticks, not the clock, so late ticks lengthen the countdown. One second is
    // 1000, and the 20th tick brings it to 0.
    m_countdown -= kTickMs;
    m_countdownBar->SetValue(m_countdown / 1000.0);
    if (m_countdown > 0)
        return;
    // The countdown ends before the step: StepNext may lead to a new StartAutoStepping, which a
    // later stop would cancel at once.
    stopAutoStepping();
    StepNext(DefaultStateWizardStepResult);
}

void bcStateWizardDialog::stopAutoStepping()
{
    // Used both for the "x" and for a count that ran out. It does not step by itself, and
    // m_countdown keeps its last value.
    m_timer.Stop();
    m_buttonColumn->Hide(m_countdownRow);
    refit();
}

void bcStateWizardDialog::OnCloseWindow(wxCloseEvent& event)
{
    // A close given while the question is open (a second Escape, the program ending) waits for its answer,
    // or closes unasked where it cannot wait: the question is asked once at a time.
    const bool asking = ModalQueue::AskingToClose::IsAsking(this);
    if (asking && event.CanVeto())
    {
        event.Veto();
        return;
    }
    if (!IsFinished() && !asking)
    {
        // The message box runs its own event loop, in which this dialog can be destroyed. The weak
        // reference becomes null then, so members are not touched after the question without
        // testing it.
        wxWeakRef<bcStateWizardDialog> alive(this);
        int answer = wxNO;
        {
            // The marker lives only in this inner block: it makes a nested close request take the
            // branch above, and is gone before the answer is acted on.
            const ModalQueue::AskingToClose question(this);
            answer = confirm(this, "Do you really want to terminate the wizard?", "Confirmation",
                             wxYES_NO | wxICON_QUESTION);
        }
        // The wizard may have gone while the question was open: the answer then has nothing to close.
        if (!alive || IsBeingDeleted())
            return;
        if (answer != wxYES)
        {
            if (event.CanVeto())
                event.Veto();
            return;
        }
    }
    sendClosedEvent();
    Destroy();
}

void bcStateWizardDialog::sendClosedEvent()
{
    if (wxWindow* parent = GetParent())
    {
        // AddPendingEvent queues a copy, so the local event may go out of scope and the parent
        // handles the notice after the current handler has returned.
        wxCommandEvent closed(FWUW_CLOSED, 0);
        parent->GetEventHandler()->AddPendingEvent(closed);
    }
}

void bcStateWizardDialog::refit()
{
    // Layout arranges the children in the present window size; Fit then resizes the window to the
    // sizer's minimum, growing or shrinking it.
    m_gridSizer->Layout();
    m_gridSizer->Fit(this);
}
