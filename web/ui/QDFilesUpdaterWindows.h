// The windows of the data-file updater: the progress window of a batch, the "Automatic updates" settings
// dialog, and the updater's windows as a whole (notifications, the question, the progress window).
#pragma once

#include "web/QDFilesUpdater.h"

#include <wx/dialog.h>

class wxChoice;
class wxGauge;
class wxStaticText;

/// A message line, the gauge of the current file, the gauge of the batch, "Stop" and "Continue in the
/// background". "Stop" calls the stop action and closes the window; the other button only hides it.
class PrgDialog : public wxDialog
{
public:
    PrgDialog(wxWindow* parent, const wxString& title, std::function<void()> onStop = {});

    void setMessage(const wxString& text);
    /// A value below 0 (or not a number) leaves its gauge; others are cut to whole percentages.
    void updateValue(const double& file, const double& total);

    int GetFileValue() const;
    int GetTotalValue() const;
    const wxString& GetMessageText() const { return m_message; }

    /// The button ids (tests press them).
    int m_stopId;
    int m_backgroundId;

private:
    void OnStop(wxCommandEvent& event);
    void inTheBackground(wxCommandEvent& event);

    wxGauge* m_fileGauge;
    wxGauge* m_totalGauge;
    wxStaticText* m_messageText;
    wxString m_message;
    std::function<void()> m_onStop;
};

/// Chooses the policy of the data-file updater ("/general/qdfilesupdate"): never, ask, automatically.
class QDFilesUpdaterSettings : public wxDialog
{
public:
    explicit QDFilesUpdaterSettings(wxWindow* parent);

    wxChoice* GetChoice() const { return m_updateChoice; }

private:
    void OnButton(wxCommandEvent& event);
    void OnKeyPressed(wxKeyEvent& event);

    wxChoice* m_updateChoice;
};

/// The updater's windows on screen: notifications through InfoWindow, the question through
/// ConfirmationDialog, one PrgDialog per batch.
class QDFilesUpdaterWindows : public QDFilesUpdaterUi
{
public:
    explicit QDFilesUpdaterWindows(wxWindow* parent = nullptr) : m_parent(parent) {}
    ~QDFilesUpdaterWindows() override;

    /// The updater whose "Stop" the progress window calls.
    void SetUpdater(QDFilesUpdater* updater) { m_updater = updater; }

    void Notify(const wxString& caption, const wxString& message, int flags, unsigned showMs) override;
    void Message(const wxString& caption, const wxString& message) override;
    bool Ask(int count, bool& dontAskAgain) override;
    void BatchStarted() override;
    void SetMessage(const wxString& text) override;
    void UpdateValue(double file, double total) override;
    void ShowProgress() override;
    void BatchEnded() override;

    PrgDialog* GetProgressDialog() const { return m_progress; }

private:
    wxWindow* m_parent;
    QDFilesUpdater* m_updater = nullptr;
    PrgDialog* m_progress = nullptr;
};
