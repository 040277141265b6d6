/*
 * Runs the knock tuner over the log history on a worker thread and shows its gains and table
 * layers in a window. evaluate() hooks the tuner and the window into the history and starts the
 * job; the job's notify() calls become queued events, which onNotify() handles on the window's own
 * thread. Finishing, aborting and closing all end a run through endRun(), and a non-null
 * m_filterThread marks a run in progress. detach() takes the hooks out again and must run before
 * the history is released.
 */
#include "rtdatastat/ui/KnockFrame.h"
#include "common/Logger.h"
#include "data/CylinderOrders.h"
#include "loghistory/LogHistoryBase.h"
#include "loghistory/LogHistoryProcessFilterThread.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/progdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

const char* const KnockFrame::TITLE = "Knock Tune";

namespace {
enum NotifyType
{
    NOTIFY_PROGRESS = 0,
    NOTIFY_FINISHED = 1
};
} // namespace

void KnockViewer::require()
{
    if (!m_mgr || m_required)
        return;
    for (const wxString& name : m_symbolNames)
        m_mgr->registerSymbol(name);
    // Set before the manager is told, so that a call back into require() returns at once instead
    // of registering the names a second time.
    m_required = true;
    m_mgr->requireChanged();
}

void KnockViewer::unregisterSymbols()
{
    // Names are given back only if require() registered them, so the two calls stay paired.
    if (!m_mgr || !m_required)
        return;
    for (const wxString& name : m_symbolNames)
        m_mgr->unregisterSymbol(name);
    m_required = false;
}

KnockFrame::KnockFrame(wxWindow* parent, const wxString& title, std::unique_ptr<LogHistoryBase> history,
                       STDataMgrBase* tune, QuorTableDesc* tableDesc)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, TITLE),
      m_tuner(tune), m_logHistory(std::move(history))
{
    // Comes before buildGUI(), which asks the tuner whether it is valid and how many knock entries
    // need a control.
    m_tuner.prepare(m_logHistory.get(), tableDesc);
    buildGUI();
    Bind(wxEVT_GENERAL, &KnockFrame::onNotify, this);
    Bind(wxEVT_CLOSE_WINDOW, &KnockFrame::onClose, this);
}

KnockFrame::~KnockFrame()
{
    // The history holds plain pointers to the tuner, the viewer and this window, so they are taken
    // out while it still exists.
    detach();
    m_logHistory.reset();
}

bool KnockFrame::Destroy()
{
    // A frame's Destroy() may put off the actual deletion; ending the run here keeps the worker
    // from going on for a window that is already on its way out.
    detach();
    return wxFrame::Destroy();
}

void KnockFrame::detach()
{
    destroyProgressDialog();
    // The worker must have stopped before its filter is unregistered below; abortRun() returns
    // only after the job is deleted.
    abortRun();
    if (m_logHistory)
    {
        if (m_filterRegistered)
            m_logHistory->unregisterLogFilter(&m_tuner);
        if (m_observing)
            m_logHistory->m_observers.Remove(this);
        if (m_knockViewer && m_logHistory->m_rtDataMgr)
            m_logHistory->m_rtDataMgr->UnRegisterViewer(m_knockViewer.get());
    }
    m_filterRegistered = m_observing = false;
}

void KnockFrame::buildGUI()
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    // An invalid tuner gets the message only. This branch returns before the table and the buttons
    // are made, which is why showLayer() checks m_knockTable and evaluate() checks isValid().
    if (!m_tuner.isValid())
    {
        // The reason stands in the window as well as in the log.
        Logger::log(LOG_MESSAGE, "KnockFrame: " + m_tuner.lastError());
        sizer->Add(
            new wxStaticText(this, wxID_ANY, "Knock tuning cannot run on this log:\n" + m_tuner.lastError()),
            0, wxALL, 10);
        // The window is then a message: its Close button, Return on it and Escape dismiss it from the
        // keyboard, as the program's boxes are.
        auto* close = new wxButton(this, wxID_CLOSE, "Close");
        sizer->Add(close, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
        close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
        // The Escape accelerator arrives as a menu event, which the button's own handler would not
        // see.
        Bind(
            wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_CLOSE);
        wxAcceleratorEntry escape(wxACCEL_NORMAL, WXK_ESCAPE, wxID_CLOSE);
        SetAcceleratorTable(wxAcceleratorTable(1, &escape));
        close->SetDefault();
        close->SetFocus();
        sizer->Fit(this);
        return;
    }
    addGainControls("Gains", m_currentGainCtrls);
    addGainControls("Proposed Gains", m_proposedGainCtrls);

    // The top row of the panel is the table's highest row.
    const auto& table = m_tuner.table();
    wxArrayString columns, rows;
    for (int x : table.col_headers)
        columns.Add(wxString::Format("%d", x));
    for (auto y = table.row_headers.rbegin(); y != table.row_headers.rend(); ++y)
        rows.Add(wxString::Format("%d", *y));
    m_knockTable = new KnockTable(this, 500, 300, columns, rows, "", false);
    m_knockTable->setBgColor(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    sizer->Add(m_knockTable, 1, wxEXPAND | wxALL, 5);

    m_layerSelector = new wxComboBox(this, ID_LAYER, "", wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                     wxCB_DROPDOWN | wxCB_READONLY);
    const bool cylinders = CylinderOrders::isAvailable();
    // Each item carries its layer key as client data, so the handlers need not derive it from the
    // item's position. Entry 0 has key 0 and reads "Cylinder1" with cylinder orders available,
    // otherwise "KnockValue0".
    for (size_t i = 0; i < m_tuner.knockEntries().size(); ++i)
        m_layerSelector->Append(cylinders ? wxString::Format("Cylinder%d", int(i) + 1)
                                          : wxString::Format("KnockValue%d", int(i)),
                                reinterpret_cast<void*>(intptr_t(i)));
    const std::pair<const char*, int> special[] = {{"Average", KnockTuner::LAYER_AVERAGE},
                                                   {"KnockTable", KnockTuner::LAYER_KNOCK_TABLE},
                                                   {"Proposed KnockTable", KnockTuner::LAYER_PROPOSED_TABLE},
                                                   {"Difference Table", KnockTuner::LAYER_DIFFERENCE}};
    for (const auto& s : special)
        m_layerSelector->Append(s.first, reinterpret_cast<void*>(intptr_t(s.second)));
    m_layerSelector->SetSelection(0);
    m_evaluateButton = new wxButton(this, ID_EVALUATE, "Evaluate");
    m_acceptButton = new wxButton(this, ID_ACCEPT, "Accept");
    // Stays disabled until endRun() finds an evaluation to accept.
    m_acceptButton->Disable();
    m_status = new wxStaticText(this, wxID_ANY, "");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_layerSelector);
    row->Add(1, 1);
    row->Add(m_evaluateButton);
    row->Add(m_acceptButton);
    row->Add(m_status, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
    sizer->Add(row, 0, wxALL, 5);
    m_layerSelector->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        showLayer(int(intptr_t(m_layerSelector->GetClientData(unsigned(m_layerSelector->GetSelection())))));
    });
    m_evaluateButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { evaluate(); });
    m_acceptButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { accept(); });
    updateGainViews();
    // Key 0 matches the item selected above, so list and table agree from the start.
    showLayer(0);
    // Through the sizer, so that the window fits its content again once a window manager has told the
    // width of its frame (fitted by the window's size alone, the frame would take its room from the table).
    sizer->SetSizeHints(this);
}

// Adds one read-only field per knock entry, in entry order; updateGainViews() relies on control i
// belonging to gain i.
void KnockFrame::addGainControls(const wxString& label, std::vector<wxTextCtrl*>& controls)
{
    auto* group = new wxStaticBoxSizer(wxHORIZONTAL, this, label);
    const bool cylinders = CylinderOrders::isAvailable();
    const size_t n = m_tuner.knockEntries().size();
    for (size_t i = 0; i < n; ++i)
    {
        auto* box = new wxBoxSizer(wxVERTICAL);
        box->Add(new wxStaticText(group->GetStaticBox(), wxID_ANY,
                                  cylinders ? wxString::Format("Cylinder %d", int(i) + 1)
                                            : wxString::Format("%d", int(i))),
                 0, wxLEFT | wxTOP | wxBOTTOM, 5);
        auto* text = new wxTextCtrl(group->GetStaticBox(), wxID_ANY, "", wxDefaultPosition, wxSize(60, -1),
                                    wxTE_READONLY);
        box->Add(text, 0, wxLEFT | wxTOP | wxBOTTOM, 5);
        controls.push_back(text);
        group->Add(box);
        if (i + 1 < n)
            group->Add(new wxStaticLine(group->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                        wxLI_VERTICAL),
                       0, wxEXPAND | wxALL, 5);
    }
    GetSizer()->Add(group, 0, wxEXPAND | wxALL, 5);
}

void KnockFrame::updateGainViews()
{
    // Bounded by both sizes, so a gain list shorter than the row of controls leaves the remaining
    // fields as they are.
    for (size_t i = 0; i < m_currentGainCtrls.size() && i < m_tuner.currentGains().size(); ++i)
        m_currentGainCtrls[i]->ChangeValue(wxString::Format("%1.3f", m_tuner.currentGains()[i]));
    for (size_t i = 0; i < m_proposedGainCtrls.size() && i < m_tuner.proposedGains().size(); ++i)
        m_proposedGainCtrls[i]->ChangeValue(wxString::Format("%1.3f", m_tuner.proposedGains()[i]));
}

// Does nothing during a run, while the worker may be filling the layers. A key without a layer
// shows zeros.
void KnockFrame::showLayer(int key)
{
    if (!m_knockTable || m_tuner.isRunning())
        return;
    const auto* layer = m_tuner.table().layer(key);
    // Used to turn the rows over: with 16 rows, panel row 0 shows table row 15 and panel row 15
    // shows table row 0.
    const int rows = m_knockTable->rows();
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < m_knockTable->cols(); ++j)
            m_knockTable->SetCellValue(
                (unsigned char)i, (unsigned char)j,
                wxString::Format("%d", layer ? layer->cellMean(unsigned(rows - 1 - i), unsigned(j)) : 0));
    Refresh(false);
    m_knockTable->Refresh(false);
}

// Starts a run and returns without waiting for it; false when the tuner is invalid, a run is
// already going, the history is missing or empty, or the window is being deleted.
bool KnockFrame::evaluate()
{
    if (!m_tuner.isValid() || m_filterThread || !m_logHistory || IsBeingDeleted())
        return false;
    const unsigned n = m_logHistory->getHistoryCount(1);
    // Must leave here, because n - 1 below is unsigned and would wrap to a huge last index.
    if (n == 0)
        return false;
    if (RTDataMgrBase* rt = m_logHistory->m_rtDataMgr)
    {
        // The viewer of an earlier run is unregistered before make_unique replaces and deletes it;
        // otherwise the manager would keep a dangling pointer.
        if (m_knockViewer)
            rt->UnRegisterViewer(m_knockViewer.get());
        m_knockViewer = std::make_unique<KnockViewer>(m_tuner.requiredNames());
        rt->RegisterViewer(m_knockViewer.get());
        m_knockViewer->m_mgr = rt;
        rt->requireChanged();
        // The filter job's copy of the history computes what the manager requires when it starts.
        rt->getRequiredSymbols();
    }
    // Filter and observer stay registered from one run to the next. The flags keep a second
    // evaluation from adding them twice and tell detach() what there is to remove.
    if (!m_filterRegistered)
    {
        m_logHistory->registerLogFilter(&m_tuner);
        m_filterRegistered = true;
    }
    if (!m_observing)
    {
        m_logHistory->m_observers.Add(this);
        m_observing = true;
    }
    // The range names the last record itself: 500 records give 0 to 499.
    m_filterThread = new LogHistoryProcessFilterThread(m_logHistory.get(), 0, n - 1);
    // Online, the whole session: the records memory dropped are read back and evaluated first.
    m_filterThread->setWithOlderRecords(true);
    m_filterThread->m_observers.Add(this);
    // Observer and tuner are made ready before start(), since from then on the worker may deliver
    // records and reports at any moment.
    m_tuner.beginRun();
    m_evaluateButton->Disable();
    m_acceptButton->Disable();
    m_layerSelector->Disable();
    m_status->SetLabel("Retrieving statistics...");
    m_filterThread->start();
    return true;
}

bool KnockFrame::accept()
{
    if (!m_tuner.accept())
        return false;
    m_status->SetLabel("Proposed gains and knock table accepted (not burnt)");
    return true;
}

// Touches no control, as it may run on the worker's thread; wxQueueEvent() can be called from
// there and takes ownership of the event.
void KnockFrame::notify(int progress)
{
    auto* event = new GeneralEvent(0);
    event->SetInt(NOTIFY_PROGRESS);
    event->SetDouble(progress);
    wxQueueEvent(this, event);
}

// The text is ignored; only the fact that the job has finished is passed on.
void KnockFrame::notify(const wxString&)
{
    auto* event = new GeneralEvent(0);
    event->SetInt(NOTIFY_FINISHED);
    event->SetDouble(100);
    wxQueueEvent(this, event);
}

void KnockFrame::onNotify(GeneralEvent& event)
{
    // Reports of a run that has already ended (aborted, or the window closing) change nothing.
    if (!m_filterThread)
        return;
    // The dialog's Update() can dispatch events and so lead back in here. The event is queued
    // again as a clone because the one being handled does not outlive its dispatch.
    if (m_updatingProgress)
    {
        // Not inside the dialog's own update: once it has returned.
        wxQueueEvent(this, event.Clone());
        return;
    }
    if (event.GetInt() == NOTIFY_PROGRESS)
    {
        // Made at the first progress report, so a run that finishes without one never shows a
        // dialog.
        createProgressDialogIfNotExist();
        updateProgressDialog(int(event.GetDouble()));
        return;
    }
    if (event.GetInt() == NOTIFY_FINISHED)
    {
        // Taken down first, since endRun() can block until the worker has left the job.
        destroyProgressDialog();
        endRun(true);
    }
}

void KnockFrame::createProgressDialogIfNotExist()
{
    if (m_progressDialog)
        return;
    m_progressDialog = new wxProgressDialog("Retrieving statistics", "Please wait...", 100, this,
                                            wxPD_CAN_ABORT | wxPD_AUTO_HIDE | wxPD_SMOOTH);
    const wxPoint at = m_progressDialog->GetPosition();
    m_progressDialog->SetSize(at.x, at.y, 260, 150);
}

void KnockFrame::updateProgressDialog(int value)
{
    if (!m_progressDialog)
        return;
    m_updatingProgress = true;
    // The value is clamped to the dialog's range of 100: 130 becomes 100 and -5 becomes 0.
    // Update() returns false once the user has pressed Cancel.
    const bool goOn = m_progressDialog->Update(std::max(0, std::min(100, value)));
    m_updatingProgress = false;
    if (goOn)
        return;
    // Abort: the run ends here, its samples dropped; the views show the earlier evaluations.
    destroyProgressDialog();
    abortRun();
}

void KnockFrame::destroyProgressDialog()
{
    if (!m_progressDialog)
        return;
    wxProgressDialog* dialog = m_progressDialog;
    // Cleared before Destroy(), so a nested call finds no dialog and returns.
    m_progressDialog = nullptr;
    dialog->Destroy();
}

void KnockFrame::endRun(bool completed)
{
    LogHistoryProcessFilterThread* thread = m_filterThread;
    // Cleared first: a nested call then returns below, and reports still in the queue find no run
    // in onNotify().
    m_filterThread = nullptr;
    if (!thread)
        return;
    // Only asks the worker to stop; the wait happens in the delete below.
    if (!completed)
        thread->Abort();
    // The job's destructor waits until the worker has left it: the run's layers are then ours alone.
    thread->m_observers.Remove(this);
    delete thread;
    // Comes after the delete, when no more records can reach the tuner, and before showLayer(),
    // which refuses to draw while the tuner is running.
    m_tuner.finishRun(completed);
    m_status->SetLabel(completed ? "Evaluated" : "Aborted");
    m_evaluateButton->Enable();
    m_layerSelector->Enable();
    // Asks the tuner, not `completed`: after an abort, an earlier evaluation can still be
    // accepted.
    m_acceptButton->Enable(m_tuner.isEvaluated());
    updateGainViews();
    showLayer(int(intptr_t(m_layerSelector->GetClientData(unsigned(m_layerSelector->GetSelection())))));
}

void KnockFrame::abortRun()
{
    if (m_filterThread)
        endRun(false);
}

void KnockFrame::onClose(wxCloseEvent& event)
{
    // The dialog lets input through while it updates; the run is ended once that update returned.
    if (m_updatingProgress && event.CanVeto())
    {
        event.Veto();
        return;
    }
    destroyProgressDialog();
    abortRun();
    // Skip() hands the event on to the default handler, which destroys the frame.
    event.Skip();
}
