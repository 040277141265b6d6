// The knock tuning window: per-cylinder gains and a noise table proposed from a recorded log by the
// knock tuner, shown layer by layer, evaluated on the log history's filter job and accepted into the
// configuration being tuned.
#pragma once
#include "common/GeneralEvent.h"
#include "common/Observable.h"
#include "data/RTDataMgr.h"
#include "rtdatastat/KnockTuner.h"
#include "rtdatastat/ui/KnockTable.h"

#include <wx/frame.h>

#include <memory>

class LogHistoryBase;
class LogHistoryProcessFilterThread;
class wxButton;
class wxComboBox;
class wxProgressDialog;
class wxStaticText;
class wxTextCtrl;

/// Makes a realtime manager decode the names a knock evaluation needs; shows nothing.
class KnockViewer : public RTDataViewerBase
{
public:
    explicit KnockViewer(const wxArrayString& names) : m_symbolNames(names) {}
    void SetValue(double) override {}
    void refresh(DoubleHash*) override {}
    void require() override;
    void unregisterSymbols() override;
    void SetValueIdx(int) override {}

    wxArrayString m_symbolNames;

private:
    bool m_required = false;
};

class KnockFrame : public wxFrame, public ObserverBase
{
public:
    static const char* const TITLE;
    enum
    {
        ID_EVALUATE = 10000,
        ID_ACCEPT = 10001,
        ID_LAYER = 10002
    };

    /// `history` is the window's own copy of the log to evaluate; `tune` receives the accepted values.
    KnockFrame(wxWindow* parent, const wxString& title, std::unique_ptr<LogHistoryBase> history,
               STDataMgrBase* tune, QuorTableDesc* tableDesc);
    ~KnockFrame() override;
    /// Ends a running evaluation and leaves the history at once: the log may go before the window.
    bool Destroy() override;

    // From the filter job's thread: only posted on.
    void notify(int progress) override;
    void notify(const wxString& message) override;

    /// Starts an evaluation; false when one runs, the frame is invalid or the log is empty.
    bool evaluate();
    bool accept();
    /// Shows the cell means of a layer (display row 0 is the table's highest row).
    void showLayer(int key);
    bool isRunning() const { return m_filterThread != nullptr; }
    /// The log the window evaluates, its own copy; null once the window left it.
    LogHistoryBase* history() const { return m_logHistory.get(); }
    /// The dialog of a running evaluation's first pass; null otherwise.
    wxProgressDialog* progressDialog() const { return m_progressDialog; }

    KnockTuner& tuner() { return m_tuner; }
    wxComboBox* m_layerSelector = nullptr;
    wxButton* m_evaluateButton = nullptr;
    wxButton* m_acceptButton = nullptr;
    wxStaticText* m_status = nullptr;
    KnockTable* m_knockTable = nullptr;
    std::vector<wxTextCtrl*> m_currentGainCtrls;
    std::vector<wxTextCtrl*> m_proposedGainCtrls;

private:
    void buildGUI();
    void addGainControls(const wxString& label, std::vector<wxTextCtrl*>& controls);
    void updateGainViews();
    void onNotify(GeneralEvent& event);
    void createProgressDialogIfNotExist();
    /// Moves the gauge; the dialog's Abort ends the run.
    void updateProgressDialog(int value);
    void destroyProgressDialog();
    /// Ends a running evaluation: aborted, its thread joined, its samples dropped.
    void abortRun();
    void endRun(bool completed);
    void onClose(wxCloseEvent& event);
    void detach();

    KnockTuner m_tuner;
    std::unique_ptr<LogHistoryBase> m_logHistory;
    std::unique_ptr<KnockViewer> m_knockViewer;
    LogHistoryProcessFilterThread* m_filterThread = nullptr;
    bool m_filterRegistered = false;
    bool m_observing = false;
    wxProgressDialog* m_progressDialog = nullptr;
    /// The dialog is inside its update (it lets user input through meanwhile).
    bool m_updatingProgress = false;
};
