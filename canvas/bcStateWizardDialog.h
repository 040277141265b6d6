// The step wizard dialog: a caption band, the list of steps with their states, the current step's page,
// an optional summary beside it and a "Next" button (later "Close") with an optional countdown to an
// automatic step. The wizard's logic is StateWizardBase; this window shows it.
#pragma once

#include "canvas/bcParentPanel.h"
#include "common/GeneralEvent.h"
#include "wizard/core/StateWizardBase.h"

#include <wx/timer.h>

#include <functional>

class bcButton;
class bcLabel;
class bcProgressBar;
class bcStateListView;
class StateWizardPageEvent;
class wxBoxSizer;
class wxGridBagSizer;

/// Sent (id 0) to the wizard's parent when the wizard closes.
wxDECLARE_EVENT(FWUW_CLOSED, wxCommandEvent);

class bcStateWizardDialog : public bcParentDialog, public StateWizardBase
{
public:
    enum
    {
        ID_NEXT = 0,
        ID_SUMMARY = 1,
        ID_STOP_COUNTDOWN = 3,
        ID_TIMER = 4,
    };

    /// Asks a yes/no question (message, caption, message-box style) and returns wxYES or wxNO.
    using Confirmer = std::function<int(const wxString& message, const wxString& caption, long style)>;

    /// `style` is the wizard's (StateWizardBase); the window style is fixed.
    bcStateWizardDialog(wxWindow* parent, const wxString& title, long style = 0);
    ~bcStateWizardDialog() override;

    void EnableNext(bool enable) override;
    /// Counts down and then steps on as "Next" would; the "x" beside the countdown stops it.
    void StartAutoStepping(long seconds) override;
    void Start() override;
    /// A page that shows takes the keyboard: its first control, else a control of the wizard.
    bool ShowPage(unsigned int index, bool show) override;
    void SetFinished() override;
    void DoInsertPage(unsigned int index, StateWizardPageBase* page) override;
    virtual void OnGeneralEvent(GeneralEvent& event);
    virtual void OnCloseWindow(wxCloseEvent& event);
    void UpdateCaption(int index) override;
    void DoSetSummaryPage(StateWizardPageBase* page) override;

    void OnPageChanged(StateWizardPageEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    /// Queues FWUW_CLOSED on the parent; nothing without a parent.
    void sendClosedEvent();

    /// Replaces the question asked before a running wizard closes (an empty one restores the message
    /// box) and returns the previous one.
    static Confirmer SetCloseConfirmer(Confirmer confirmer);

    bcLabel* GetCaptionLabel() const { return m_captionLabel; }
    bcButton* GetNextButton() const { return m_nextButton; }
    bcButton* GetSummaryButton() const { return m_summaryButton; }
    bcButton* GetStopButton() const { return m_stopButton; }
    bcProgressBar* GetCountdownBar() const { return m_countdownBar; }
    bcStateListView* GetStateListView() const { return m_stateList; }
    wxSizer* GetPageSizer() const { return m_pageSizer; }
    bool IsAutoStepping() const { return m_timer.IsRunning(); }
    int GetCountdown() const { return m_countdown; }

private:
    void setCaptionText(const wxString& text);
    void stopAutoStepping();
    void refit();

    bcLabel* m_captionLabel = nullptr;
    wxBoxSizer* m_countdownRow = nullptr;
    wxBoxSizer* m_buttonColumn = nullptr;
    wxGridBagSizer* m_gridSizer = nullptr;
    bcProgressBar* m_countdownBar = nullptr;
    bcButton* m_nextButton = nullptr;
    bcButton* m_summaryButton = nullptr;
    bcButton* m_stopButton = nullptr;
    bcParentPanel* m_listPanel = nullptr;
    bcStateListView* m_stateList = nullptr;
    wxTimer m_timer;
    int m_countdown = 0;
};
