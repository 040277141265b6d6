#include "firmware/ui/FirmwareUiPrompter.h"

#include "canvas/bcMessageDialog.h"
#include "common/Logger.h"
#include "common/QuorMessage.h"
#include "common/ui/AccessibleText.h"
#include "common/ui/ModalQueue.h"
#include "config/UserLog.h"
#include "firmware/config/FirmwareConfigItem.h"
#include "firmware/ui/FwWebToolHelper.h"
#include "firmware/ui/UploadSummaryDialog.h"

#include <wx/app.h>
#include <wx/checklst.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

namespace {

FirmwareUiPrompter* s_prompter = nullptr;

const char CancelSendsNothing[] = "Cancel: send nothing to the ECU.";

// The least project dialog: the project's configuration files, all chosen, the user may clear some.
class ProjectFilesDialog : public wxDialog
{
public:
    ProjectFilesDialog(wxWindow* parent, const wxString& title, const wxString& okLabel,
                       const wxArrayString& files)
        : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
          m_files(files)
    {
        auto* box = new wxBoxSizer(wxVERTICAL);
        m_list = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxSize(400, 200), files);
        for (unsigned i = 0; i < files.size(); ++i)
            m_list->Check(i);
        box->Add(m_list, 1, wxEXPAND | wxALL, 5);
        wxSizer* buttons = CreateStdDialogButtonSizer(wxOK | wxCANCEL);
        if (auto* ok = FindWindow(wxID_OK))
            ok->SetLabel(okLabel);
        box->Add(buttons, 0, wxEXPAND | wxALL, 5);
        SetSizerAndFit(box);
    }

    wxArrayString chosen() const
    {
        wxArrayString out;
        for (unsigned i = 0; i < m_files.size(); ++i)
        {
            if (m_list->IsChecked(i))
                out.Add(m_files[i]);
        }
        return out;
    }

private:
    wxArrayString m_files;
    wxCheckListBox* m_list;
};

} // namespace

// The boxes are the program's own drawn message boxes, as every other box of the program: they tell their
// text and list their buttons on the accessibility bus, which the toolkit's native box of a drawn window
// did not.
void FirmwareUiPrompter::messageBox(const wxString& text, const wxString& caption, BoxStyle style)
{
    long flags = wxOK;
    switch (style)
    {
    case BOX_PLAIN:
        flags |= wxCENTRE;
        break;
    case BOX_PLAIN_NOT_CENTRED:
        break;
    case BOX_WARNING:
        flags |= wxICON_WARNING;
        break;
    case BOX_ERROR:
        flags |= wxICON_ERROR;
        break;
    }
    bcMessageBox(text, caption.empty() ? wxString(wxMessageBoxCaptionStr) : caption, flags,
                 MsgDlgExtraButtonsObjArray(), ModalQueue::OwnerFor(nullptr));
}

bool FirmwareUiPrompter::askYesNo(const wxString& text, const wxString& caption)
{
    const int answer =
        bcMessageBox(text, caption, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, MsgDlgExtraButtonsObjArray());
    return answer == wxID_YES || answer == wxYES;
}

bool FirmwareUiPrompter::askOkCancel(const wxString& text, const wxString& caption)
{
    // An upload's summary may run longer than the screen: it scrolls in a box of its own, under which its
    // question and buttons stay in view.
    if (m_askingUpload)
    {
        UploadSummaryDialog dialog(ModalQueue::OwnerFor(nullptr), text, caption, CancelSendsNothing);
        return dialog.ShowModal() == wxID_OK;
    }
    const int answer = bcMessageBox(text, caption, wxOK | wxCANCEL | wxICON_QUESTION | wxCENTRE,
                                    MsgDlgExtraButtonsObjArray(), ModalQueue::OwnerFor(nullptr));
    return answer == wxID_OK || answer == wxOK;
}

bool FirmwareUiPrompter::askUpload(const wxString& summary, const wxString& caption)
{
    // Every road's summary comes before its write into the ECU, so it asks: OK uploads, Cancel, Escape and
    // the close send nothing.
    wxString question = summary;
    if (!question.Contains(CancelSendsNothing))
        question = question.Trim() + "\n\nOK: upload the file. " + CancelSendsNothing;
    m_askingUpload = true;
    const bool ok = askOkCancel(question, caption);
    m_askingUpload = false;
    // The status bar tells it too: the program's log is no window the user sees.
    if (!ok)
    {
        UserLog::uLog(UL_INFO, caption + ": cancelled, nothing was sent to the ECU.");
        // The status bar's first field holds about forty characters beside the others.
        tellInStatusBar("Cancelled: nothing was sent to the ECU.");
    }
    else
    {
        // An earlier decline no longer stands beside an upload under way: the upload's end tells its own.
        tellInStatusBar(wxString());
    }
    return ok;
}

void FirmwareUiPrompter::tellInStatusBar(const wxString& text)
{
    auto* frame = wxTheApp ? dynamic_cast<wxFrame*>(wxTheApp->GetTopWindow()) : nullptr;
    if (frame && frame->GetStatusBar())
    {
        frame->SetStatusText(text, 0);
        // The field is drawn, not a native label: a screen reader hears it from the bar's description, as
        // it hears the bar's other texts.
        AccessibleText::SetDescription(frame->GetStatusBar(), text);
    }
}

bool FirmwareUiPrompter::askRetry(const wxString& text, const wxString& caption)
{
    MsgDlgExtraButtonsObjArray retry;
    retry.Add(MsgDlgExtraButtons(wxID_RETRY, "Try again!"));
    return bcMessageBox(text, caption, wxOK | wxICON_ERROR | wxCENTRE, retry,
                        ModalQueue::OwnerFor(nullptr)) == wxID_RETRY;
}

bool FirmwareUiPrompter::chooseFile(const wxString& message, const wxString& folder, const wxString& wildcard,
                                    wxString& path)
{
    wxFileDialog dialog(ModalQueue::OwnerFor(nullptr), message, folder, wxString(), wildcard,
                        wxFD_OPEN | wxFD_CHANGE_DIR);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath();
    return true;
}

bool FirmwareUiPrompter::chooseProjectFiles(wxWindow* parent, const wxString& type, const wxString& title,
                                            const wxString& okLabel, const FirmwareConfigItemArray& items,
                                            wxArrayString& files)
{
    // Both dialog kinds list the configuration files of the project; they differ in title and button.
    wxArrayString candidates;
    for (const FirmwareConfigItem* item : items)
    {
        if (item && item->m_isFile && item->m_type == "config")
            candidates.Add(item->getAbsolutePath());
    }
    ProjectFilesDialog dialog(parent, title, okLabel, candidates);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    files = dialog.chosen();
    return true;
}

void FirmwareUiPrompter::headerNotFound(const wxString& version)
{
    StringHash values;
    values["firmware_version"] = version;
    const QuorMessage message = QuorMessageHashHelper::GetQuorMsg("header_not_found_str", &values);
    // Without a version there is no header to name: the configuration's firmware is what is not known.
    const wxString text = version.empty()
                              ? wxString("The firmware version of this configuration is not known, "
                                         "so no firmware header can be chosen for it.")
                              : message.m_message;
    wxMessageDialog dialog(ModalQueue::OwnerFor(nullptr), text, "Warning", wxYES_NO | wxICON_WARNING);
    dialog.SetYesNoLabels("Open webtool", wxID_CLOSE);
    if (dialog.ShowModal() == wxID_YES)
        FwWebToolHelper::OpenFwWebTool(nullptr);
}

void FirmwareUiPrompter::userLogMessage(const wxString& key, const StringHash& values)
{
    StringHash filled = values;
    UserLog::vLog(QuorMessageHashHelper::GetQuorMsg(key, &filled));
}

void FirmwareUiPrompter::userLogHtml(const wxString& html)
{
    Logger::log(LOG_MESSAGE, "user log: " + html);
}

FirmwareUiPrompter& FirmwareUiPrompter::get()
{
    static FirmwareUiPrompter dialogs;
    return s_prompter ? *s_prompter : dialogs;
}

FirmwareUiPrompter* FirmwareUiPrompter::install(FirmwareUiPrompter* prompter)
{
    FirmwareUiPrompter* previous = s_prompter;
    s_prompter = prompter;
    return previous;
}

void ShowHeaderNotFoundStrDlg(const wxString& version)
{
    FirmwareUiPrompter::get().headerNotFound(version);
}
