/*
 * Puts the data-file updater's state on screen and turns the user's clicks back into actions. A
 * batch opens a modeless progress window in BatchStarted, feeds it through SetMessage and
 * UpdateValue, and drops it in BatchEnded; outside that span the progress calls do nothing. Stop
 * travels the other way, from the button through a stored callback to the updater's Abort. The
 * settings dialog has no link to a running batch: it reads and writes one preference value.
 */
#include "web/ui/QDFilesUpdaterWindows.h"

#include "common/ui/HelpUtil.h"
#include "common/ui/ModalQueue.h"
#include "config/QDPreferences.h"
#include "controls/ConfirmationDialog.h"
#include "controls/InfoWindow.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <cmath>

namespace {
const char* const HELP_PAGE = "Automatic file updates (description and settings)";
} // namespace

PrgDialog::PrgDialog(wxWindow* parent, const wxString& title, std::function<void()> onStop)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxSTAY_ON_TOP),
      m_stopId(wxWindow::NewControlId()), m_backgroundId(wxWindow::NewControlId()),
      m_onStop(std::move(onStop))
{
    // Both gauges have a range of 100, so they take percentages directly.
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_messageText = new wxStaticText(this, wxID_ANY, wxString());
    column->Add(m_messageText, 0, wxEXPAND | wxALL, 5);
    m_fileGauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(300, 18), wxGA_HORIZONTAL);
    column->Add(m_fileGauge, 0, wxEXPAND | wxALL, 5);
    m_totalGauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(300, 18), wxGA_HORIZONTAL);
    column->Add(m_totalGauge, 0, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, m_stopId, "Stop"), 0, wxEXPAND | wxALL, 3);
    buttons->Add(new wxButton(this, m_backgroundId, "Continue in the background"), 0, wxEXPAND | wxALL, 3);
    column->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
    Bind(wxEVT_BUTTON, &PrgDialog::OnStop, this, m_stopId);
    Bind(wxEVT_BUTTON, &PrgDialog::inTheBackground, this, m_backgroundId);
    SetSizerAndFit(column);
    CentreOnScreen();
    // 0 stands for "not stopped". OnStop replaces it with -1, and inTheBackground passes on
    // whichever value is current.
    SetReturnCode(0);
}

void PrgDialog::setMessage(const wxString& text)
{
    m_message = text;
    m_messageText->SetLabel(text);
    Refresh(false);
}

// The two gauges are handled independently: (42.9, -1) sets the file gauge to 42 and leaves the
// total as it was, while (250, 10) fills the file gauge to 100. The upper limit is applied before
// the cast, because converting a double too large for an int is undefined.
void PrgDialog::updateValue(const double& file, const double& total)
{
    if (!std::isnan(file) && file >= 0)
        m_fileGauge->SetValue(static_cast<int>(std::min(file, 100.0)));
    if (!std::isnan(total) && total >= 0)
        m_totalGauge->SetValue(static_cast<int>(std::min(total, 100.0)));
}

int PrgDialog::GetFileValue() const
{
    return m_fileGauge->GetValue();
}

int PrgDialog::GetTotalValue() const
{
    return m_totalGauge->GetValue();
}

void PrgDialog::OnStop(wxCommandEvent&)
{
    // Shown modeless, the dialog keeps the code as its record of the stop, and it stays on screen
    // until the end of the batch destroys it. EndModal applies to a modal run alone, hence the
    // test.
    SetReturnCode(-1);
    if (IsModal())
        EndModal(-1);
    // The action ends the batch, which destroys this window: it runs last.
    if (m_onStop)
        m_onStop();
}

void PrgDialog::inTheBackground(wxCommandEvent&)
{
    // A modal run ends with the code already set, so going to the background is not mistaken for a
    // stop.
    if (IsModal())
        EndModal(GetReturnCode());
    // Hidden, not destroyed: the gauges and the message keep taking updates, and ShowProgress can
    // bring the same window back.
    Show(false);
}

QDFilesUpdaterSettings::QDFilesUpdaterSettings(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Automatic updates", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxWANTS_CHARS)
{
    // 1, the confirmation policy, is the default handed to the lookup. The cast to unsigned lets
    // one comparison catch both ends: a stored -1 becomes a huge number and a stored 3 is above 2,
    // so both fall back to 0, "Never update files".
    unsigned long stored =
        static_cast<unsigned long>(QDPreferences::GetValueLong("/general/qdfilesupdate", 1L));
    if (stored > 2)
        stored = 0;
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, "Automatic updates");
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, "Check for updates"), 0, wxEXPAND | wxALL, 5);
    // The position in this list is the stored value: 0 never, 1 ask, 2 automatic. Reordering the
    // texts would change the meaning of preferences already saved.
    const wxString choices[] = {"Never update files", "Show confirmation dialog on update",
                                "Update automatically"};
    m_updateChoice =
        new wxChoice(box->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize, 3, choices);
    m_updateChoice->SetSelection(static_cast<int>(stored));
    grid->Add(m_updateChoice, 1, wxEXPAND | wxALL, 5);
    box->Add(grid, 1, wxEXPAND | wxALL, 5);
    column->Add(box, 1, wxEXPAND | wxALL, 5);
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    // Bound without an id, so clicks of child buttons arrive here by propagation and OnButton
    // sorts them by id.
    Bind(wxEVT_BUTTON, &QDFilesUpdaterSettings::OnButton, this);
    // The char hook sees a key before the focused control does, so F1 works while the choice or a
    // button has the focus.
    Bind(wxEVT_CHAR_HOOK, &QDFilesUpdaterSettings::OnKeyPressed, this);
    SetSizerAndFit(column);
}

void QDFilesUpdaterSettings::OnButton(wxCommandEvent& event)
{
    if (event.GetId() == wxID_OK)
    {
        // With nothing selected GetSelection gives -1, which as unsigned is above 2 and is
        // therefore saved as 0.
        const unsigned selection = static_cast<unsigned>(m_updateChoice->GetSelection());
        // The updater reads its policy from here.
        QDPreferences::SetValue("/general/qdfilesupdate", static_cast<long>(selection > 2 ? 0 : selection));
        EndModal(wxID_OK);
        return;
    }
    // Cancel leaves the preference untouched.
    if (event.GetId() == wxID_CANCEL)
    {
        EndModal(wxID_CANCEL);
        return;
    }
    event.Skip();
}

void QDFilesUpdaterSettings::OnKeyPressed(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_F1)
    {
        // The event is not skipped, so F1 ends here; other keys go on to normal handling, which
        // the dialog needs for Tab, Enter and Escape.
        HelpUtil::showHelp(HELP_PAGE);
        return;
    }
    event.Skip();
}

QDFilesUpdaterWindows::~QDFilesUpdaterWindows()
{
    // The stop action of the progress window captures this object, so the window must not be left
    // behind when the object goes.
    BatchEnded();
}

void QDFilesUpdaterWindows::Notify(const wxString& caption, const wxString& message, int flags,
                                   unsigned showMs)
{
    InfoWindow::Display(nullptr, caption, message, flags, showMs, 1);
}

void QDFilesUpdaterWindows::Message(const wxString& caption, const wxString& message)
{
    // A box of the program's own, not the toolkit's, which would keep F1 from reaching the program: F1 in it
    // opens the page on the updates as in the updater's question.
    ConfirmationDialog box(m_parent, message, caption, wxDefaultPosition, wxDefaultSize, wxOK);
    // The help page has to be set first, since ShowModal returns when the box is already closed.
    box.setHelpPage(HELP_PAGE);
    box.ShowModal();
}

// Returns true for Yes alone; any other way out of the box counts as No. The tick is reported
// whatever the answer, so No with a tick gives false with dontAskAgain true.
bool QDFilesUpdaterWindows::Ask(int count, bool& dontAskAgain)
{
    ConfirmationDialog dialog(
        nullptr, wxString::Format("%d new files are available on the server\nDownload them now?", count),
        "File updater", wxDefaultPosition, wxDefaultSize, wxYES_NO, 3,
        "Do not ask me again until newer updates are available");
    dialog.setHelpPage(HELP_PAGE);
    const bool yes = dialog.ShowModal() == wxID_YES;
    bool ticked = false;
    // The call on the left fills ticked before && reads it. If it returns false, dontAskAgain
    // becomes false whatever ticked holds.
    dontAskAgain = dialog.getCheckBoxState(ticked) && ticked;
    return yes;
}

void QDFilesUpdaterWindows::BatchStarted()
{
    // Removes a window left from an earlier batch, which keeps the number of progress windows at
    // one at most.
    BatchEnded();
    // The action looks up m_updater at the moment of the click, so SetUpdater may be called after
    // the batch has started. Without an updater the click aborts nothing.
    m_progress = new PrgDialog(ModalQueue::OwnerFor(nullptr), "Downloading files", [this] {
        if (m_updater)
            m_updater->Abort();
    });
    // Not modal: the batch goes on through events, and the program stays usable.
    m_progress->Show();
}

void QDFilesUpdaterWindows::SetMessage(const wxString& text)
{
    if (m_progress)
        m_progress->setMessage(text);
}

void QDFilesUpdaterWindows::UpdateValue(double file, double total)
{
    if (m_progress)
        m_progress->updateValue(file, total);
}

void QDFilesUpdaterWindows::ShowProgress()
{
    if (m_progress)
    {
        // Show undoes "Continue in the background"; Raise brings forward a window that was visible
        // but covered.
        m_progress->Show();
        m_progress->Raise();
    }
}

void QDFilesUpdaterWindows::BatchEnded()
{
    if (m_progress)
    {
        // Destroy, unlike delete, puts off freeing a top-level window until pending events are
        // done, so this can run inside the window's own Stop handler. Clearing the pointer makes
        // later progress calls, and a second BatchEnded, harmless no-ops.
        m_progress->Destroy();
        m_progress = nullptr;
    }
}
