/*
 * Runs one log conversion at a time and shows its progress and outcome. "Convert" creates the job,
 * whose worker calls Convert(); the progress steps and the end report travel as posted events
 * through the shared link and are handled on the GUI thread. A non-null m_process is the busy
 * state: it blocks a second start and the closing of the window, and the end report clears it.
 */
#include "tools/ui/TriggerFrameLogConverterDialog.h"

#include "common/DirHelper.h"
#include "common/Observable.h"
#include "common/ui/Helper.h"
#include "common/ui/ProgramIcon.h"
#include "controls/ProgressBar.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
const int idOpenButton = wxNewId();
const int idConvertButton = wxNewId();
const int idConvertFinished = wxNewId();
const int idConvertProgress = wxNewId();

TriggerFrameLogConverterDialog::MessageShower& messageShower()
{
    static TriggerFrameLogConverterDialog::MessageShower shower;
    return shower;
}

/// The converter's progress in tenths of a percent, each step once, on the converter's thread.
class ProgressRelay : public ObserverBase
{
public:
    // Keeps a reference, not a copy: the function passed in has to outlive the relay, as the
    // parameter of Convert() does.
    explicit ProgressRelay(const std::function<void(int)>& report) : m_report(report) {}
    void notify(int done, int total) override
    {
        if (total <= 0 || !m_report)
            return;
        // The product is taken in 64 bits, as done x 1000 leaves the int range from about 2.1
        // million on. The result is held within 0 to 1000: 1 of 3 gives 333, 5 of 4 gives 1000.
        const int permille = static_cast<int>(std::min<long long>(1000, 1000LL * std::max(done, 0) / total));
        // Repeated steps are dropped here, so a long log does not flood the GUI queue; m_shown
        // starts at -1 so that step 0 is still reported.
        if (permille == m_shown)
            return;
        m_shown = permille;
        m_report(permille);
    }

private:
    const std::function<void(int)>& m_report;
    int m_shown = -1;
};
} // namespace

const char* const TriggerFrameLogConverterDialog::Caption = "Convert QuorDisplay(Android) log";

TriggerFrameLogConverterDialog::MessageShower
TriggerFrameLogConverterDialog::SetMessageShower(MessageShower shower)
{
    MessageShower previous = std::move(messageShower());
    messageShower() = std::move(shower);
    return previous;
}

// ---- the job ----------------------------------------------------------------------------------------

TriggerFrameLogConverterProcess::TriggerFrameLogConverterProcess(
    std::shared_ptr<WindowLink> link, const wxString& inputFile,
    TriggerFrameToVezaLogConverter::DescriptionLoader loader)
    : m_link(std::move(link)), m_inputFile(inputFile), m_loader(std::move(loader))
{
}

// Stopped here and not left to the base class: once this destructor is through, the link, path and
// loader that process() uses are destroyed.
TriggerFrameLogConverterProcess::~TriggerFrameLogConverterProcess()
{
    stopForDestruction();
}

// Fills either the result or the reason, not both. The converter's output name alone does not
// count as success: the file must also exist on disk, otherwise the name is cleared.
TriggerFrameConversion
TriggerFrameLogConverterProcess::Convert(const wxString& inputFile,
                                         const TriggerFrameToVezaLogConverter::DescriptionLoader& loader,
                                         const std::function<void(int)>& progress)
{
    TriggerFrameConversion conversion;
    if (!wxFileName::IsFileReadable(inputFile))
    {
        conversion.reason = "The file \"" + inputFile + "\" cannot be read.";
        return conversion;
    }
    // Declared before the converter, so it is destroyed after it and the observer pointer stays
    // valid for the converter's whole life.
    ProgressRelay relay(progress);
    TriggerFrameToVezaLogConverter converter(loader);
    converter.m_observers.Add(&relay);
    converter.convert(inputFile);
    converter.close();
    conversion.result = converter.getOutputName();
    if (!conversion.result.empty() && !wxFileName::FileExists(conversion.result))
    {
        conversion.reason = "The log \"" + conversion.result + "\" could not be written.";
        conversion.result.clear();
    }
    else if (conversion.result.empty())
        conversion.reason = "The file holds no complete ECU details (compilation time, serial number, "
                            "signature and code version), so no log could be made of it.";
    return conversion;
}

// The lambda may capture this because Convert() returns before process() does. An event belongs to
// the link once posted, which queues or deletes it. The end report is posted last, so it follows
// the progress steps in the queue.
bool TriggerFrameLogConverterProcess::process()
{
    const TriggerFrameConversion conversion = Convert(m_inputFile, m_loader, [this](int permille) {
        auto* event = new wxThreadEvent(wxEVT_THREAD, idConvertProgress);
        event->SetInt(permille);
        m_link->post(event);
    });
    auto* end = new wxThreadEvent(wxEVT_THREAD, idConvertFinished);
    end->SetPayload(conversion);
    m_link->post(end);
    return false;
}

// ---- the window -------------------------------------------------------------------------------------

TriggerFrameLogConverterDialog::TriggerFrameLogConverterDialog(
    wxWindow* parent, TriggerFrameToVezaLogConverter::DescriptionLoader loader)
    : wxFrame(parent, wxNewId(), "Convert QuorDisplay(Android) log to QuorDesk log", wxDefaultPosition,
              wxSize(640, -1), wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP, "frame"),
      m_link(std::make_shared<WindowLink>(this)), m_loader(std::move(loader))
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    ClearBackground();
    setProgramIcon(this);
    buildGUI();
    Bind(wxEVT_BUTTON, &TriggerFrameLogConverterDialog::OnOpenButton, this, idOpenButton);
    Bind(wxEVT_BUTTON, &TriggerFrameLogConverterDialog::OnConvertButton, this, idConvertButton);
    Bind(wxEVT_THREAD, &TriggerFrameLogConverterDialog::OnProgress, this, idConvertProgress);
    Bind(wxEVT_THREAD, &TriggerFrameLogConverterDialog::OnConvertFinished, this, idConvertFinished);
    Bind(wxEVT_CLOSE_WINDOW, &TriggerFrameLogConverterDialog::OnClose, this);
}

// The link is cut first, so reports sent while the job is being stopped are dropped rather than
// queued to a window that is going.
TriggerFrameLogConverterDialog::~TriggerFrameLogConverterDialog()
{
    m_link->cut();
    m_process.reset();
}

void TriggerFrameLogConverterDialog::buildGUI()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "Input Log:"), 0, wxALL, 5);
    m_inputLogCtrl = new wxTextCtrl(this, wxID_ANY, "");
    row->Add(m_inputLogCtrl, 1, wxALL, 5);
    // The path cannot be typed: it enters through chooseInput(), and "Convert" stays off until
    // then.
    m_inputLogCtrl->Disable();
    m_openButton = new wxButton(this, idOpenButton, "Open");
    row->Add(m_openButton, 0, wxALL, 5);
    sizer->Add(row, 0, wxEXPAND, 0);

    m_progressBar = new ProgressBarObserverWidget(this, -1, wxDefaultPosition, wxSize(640, 20), 0,
                                                  wxDefaultValidator, "panel");
    m_progressBar->SetWindowStyle(wxSUNKEN_BORDER);
    m_progressBar->SetProgressStyle(ProgressBar::PBSTYLE_SHOW_VALUE);
    m_progressBar->Update(0.0, true);
    sizer->Add(m_progressBar, 0, wxEXPAND | wxALL, 5);
    sizer->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, 5);
    m_convertButton = new wxButton(this, idConvertButton, "Convert");
    m_convertButton->Disable();
    sizer->Add(m_convertButton, 0, wxALL, 5);
    SetSizer(sizer);
    sizer->Fit(this);
    sizer->SetSizeHints(this);
}

// During a conversion only the field changes: the running job has its own copy of the path, and
// the new one serves the next run.
void TriggerFrameLogConverterDialog::chooseInput(const wxString& path)
{
    m_inputLogCtrl->SetValue(path);
    m_convertButton->Enable(!isConverting());
}

void TriggerFrameLogConverterDialog::OnOpenButton(wxCommandEvent&)
{
    wxFileDialog dialog(this);
    if (dialog.ShowModal() != wxID_OK)
        return;
    chooseInput(dialog.GetDirectory() + DirHelper::Separ() + dialog.GetFilename());
}

void TriggerFrameLogConverterDialog::OnConvertButton(wxCommandEvent&)
{
    if (isConverting())
        return;
    const wxString input = m_inputLogCtrl->GetValue();
    if (input.empty())
        return;
    m_result.clear();
    m_process = std::make_unique<TriggerFrameLogConverterProcess>(m_link, input, m_loader);
    m_process->start(50);
    // The end event waits in the queue until this handler returns, so even a conversion that fails
    // at once enables the buttons after they are disabled here.
    m_convertButton->Disable();
    m_openButton->Disable();
}

void TriggerFrameLogConverterDialog::OnProgress(wxThreadEvent& event)
{
    m_progressBar->notify(event.GetInt(), 1000);
}

void TriggerFrameLogConverterDialog::OnConvertFinished(wxThreadEvent& event)
{
    // The job has posted its last word; its worker is leaving or gone.
    m_process.reset();
    const auto conversion = event.GetPayload<TriggerFrameConversion>();
    m_result = conversion.result;
    m_convertButton->Enable();
    m_openButton->Enable();
    wxString text;
    long style = wxOK;
    if (!m_result.empty())
    {
        text = "The conversion is completed successfully.\n" + m_result;
        style |= wxICON_INFORMATION;
    }
    else
    {
        text = "The conversion is failed.\n" + conversion.reason;
        style |= wxICON_EXCLAMATION;
    }
    // A message box runs its own event loop, so the job, the result and the buttons are already
    // settled when it opens.
    if (messageShower())
        messageShower()(text, Caption, style, this);
    else
        Helper::K7MessageBox(text, Caption, static_cast<int>(style), this, -1, -1);
}

void TriggerFrameLogConverterDialog::OnClose(wxCloseEvent& event)
{
    // A conversion is never cut short: the window stays until its log is complete.
    if (isConverting())
    {
        if (event.CanVeto())
            event.Veto();
        return;
    }
    // Destroy() delays the deletion until pending events are handled, so the window is still valid
    // while this handler returns.
    Destroy();
}
