#include "app/toolbar/LogToolBarTools.h"

#include "app/QuorDeskController.h"
#include "canvas/bcToolBar.h"
#include "common/EditorEvents.h"
#include "common/LinkStateEvents.h"
#include "common/Logger.h"
#include "common/ui/ModalQueue.h"
#include "config/ConfigHelper2.h"
#include "config/ErrorPresenter.h"
#include "config/LogDirManager.h"
#include "config/QDPreferences.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

wxIMPLEMENT_ABSTRACT_CLASS(TbTbIsLogging, QuorToolBarToolBase);
wxIMPLEMENT_ABSTRACT_CLASS(TbTbIsAdvLogging, QuorToolBarToolBase);

// ---- logging -----------------------------------------------------------------------------------------

const wxString& TbTbIsLogging::ExcludedCommentChars()
{
    static const wxString chars = "\\/:*?\"<>|;";
    return chars;
}

TbTbIsLogging::TbTbIsLogging(int winId) : QuorToolBarToolBase(winId), m_popupMenu(std::make_unique<wxMenu>())
{
    AddIconFile(ICON_OFF, "tbIsLogging48-false.png", "tbIsLogging-false.png");
    AddIconFile(ICON_ON, "tbIsLogging48-true.png", "tbIsLogging-true.png");
    AddIconFile(ICON_DISABLED, "tbIsLogging48-disabled.png", "tbIsLogging-disabled.png");
    m_popupMenu->Append(ID_TRIGGER_LOG, "Record Trigger Log", "");
    m_popupMenu->Append(ID_INFORMATION, "Information", "");
    m_popupMenu->Append(ID_LOG_COMMENT, "Log Comment", "");
}

TbTbIsLogging::~TbTbIsLogging() = default;

void TbTbIsLogging::Init()
{
    InitBmpRes();
    SetInitialBitmaps(ICON_OFF);
    AddRequest({TBN_APP_CONTROLLER, TBN_MAIN_FRAME});
    m_shortHelp = "Logging is Off";
    m_longHelp = "On/Off the raw log";
    // The popup's commands reach the menu before the toolbar, whose other buttons may share these ids.
    m_popupMenu->Bind(wxEVT_MENU, &TbTbIsLogging::OnShowTriggerFrameDialog, this, ID_TRIGGER_LOG);
    m_popupMenu->Bind(wxEVT_MENU, &TbTbIsLogging::OnShowInfoDialog, this, ID_INFORMATION);
    m_popupMenu->Bind(wxEVT_MENU, &TbTbIsLogging::OnShowLogComment, this, ID_LOG_COMMENT);
}

bool TbTbIsLogging::SendObject(int need, wxObject* object, const wxString&)
{
    if (need == TBN_APP_CONTROLLER)
    {
        if (m_controller)
            m_controller->Unbind(wxEVT_ECU_LOG, &TbTbIsLogging::OnECULogEvent, this);
        m_controller = dynamic_cast<QuorDeskController*>(object);
        if (m_controller)
        {
            m_controller->Bind(wxEVT_ECU_LOG, &TbTbIsLogging::OnECULogEvent, this);
            if (m_toolBar && GetIcon(ICON_DISABLED))
                m_toolBar->SetToolDisabledBitmap(m_winId, GetIcon(ICON_DISABLED)->ConvertToImage());
            return true;
        }
    }
    else if (need == TBN_MAIN_FRAME)
    {
        m_mainFrame = dynamic_cast<wxEvtHandler*>(object);
        if (m_mainFrame)
            return true;
    }
    else
        return true;
    Logger::log(LOG_MESSAGE, "TbTbIsLogging::SendObject() dynamic_cast failed!");
    return false;
}

void TbTbIsLogging::OnTool(wxCommandEvent&)
{
    if (!m_controller)
    {
        Logger::log(LOG_MESSAGE, "TbTbIsLogging::OnTool m_QuorDeskController is NULL");
        return;
    }
    // The same rule as the menu's Start new quorlog: a log that runs may always be stopped.
    if (!m_controller->isECULog() && !m_controller->canStartQuorLog())
    {
        ErrorPresenter::get().showInfo("Start new quorlog", QuorDeskController::NoQuorLogText());
        return;
    }
    m_controller->setECULog(!m_controller->isECULog(), false);
}

void TbTbIsLogging::OnToolR(wxCommandEvent&)
{
    if (m_toolBar)
        m_toolBar->PopupMenu(m_popupMenu.get());
}

void TbTbIsLogging::OnECULogEvent(ECULogEvent& event)
{
    if (event.GetState() == 1 && event.IsAdvanced())
    {
        m_shortHelp = "Disabled because advanced logging is activated";
        if (m_toolBar)
            m_toolBar->EnableTool(m_winId, false);
    }
    else if (event.GetState() == 1)
    {
        m_shortHelp = "Logging is On";
        SetToolBmp(ICON_ON, true);
    }
    else
    {
        m_shortHelp = "Logging is Off";
        SetToolBmp(ICON_OFF, true);
        if (m_toolBar)
            m_toolBar->EnableTool(m_winId, true);
    }
    InitHelpStrings();
    event.Skip();
}

void TbTbIsLogging::OnShowTriggerFrameDialog(wxCommandEvent&)
{
    if (m_mainFrame)
        m_mainFrame->AddPendingEvent(QuorGUICommandEvent(QuorGUICommandEvent::CMD_SHOW_TRIGGER_LOG, 0));
}

void TbTbIsLogging::OnShowInfoDialog(wxCommandEvent&)
{
    ShowInfoDialog();
}

void TbTbIsLogging::OnShowLogComment(wxCommandEvent&)
{
    ShowLogComment();
}

void TbTbIsLogging::ShowInfoDialog()
{
    wxDialog dialog(ModalQueue::OwnerFor(nullptr), wxID_ANY, "Information about logging");
    auto* text = new wxTextCtrl(&dialog, wxID_ANY,
                                "Current working directory is " + LogDirManager::GetDefaultWorkDir() +
                                    "\n\nIn File menu you can change it. QUOR logfiles are sorted into "
                                    "different directories based on the used ECUs",
                                wxDefaultPosition, wxSize(300, 120), wxTE_MULTILINE | wxTE_READONLY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(text, 1, wxEXPAND | wxALL, 10);
    dialog.SetSizerAndFit(sizer);
    dialog.ShowModal();
}

bool TbTbIsLogging::ShowLogComment()
{
    ConfigBase* settings = ConfigHelper2::getConfig(0);
    const wxString comment = settings ? settings->getValue("/environment/", "logComment", "") : wxString();
    wxDialog dialog(ModalQueue::OwnerFor(nullptr), wxID_ANY, "Log Comment");
    wxString shown;
    for (wxUniChar c : ExcludedCommentChars())
        shown << c << ' ';
    shown.Trim();
    auto* label = new wxStaticText(&dialog, wxID_ANY,
                                   "Comment cannot contain any of the following characters: " + shown);
    label->SetForegroundColour(*wxRED);
    wxTextValidator validator(wxFILTER_EXCLUDE_CHAR_LIST);
    validator.SetCharExcludes(ExcludedCommentChars());
    auto* text = new wxTextCtrl(&dialog, wxID_ANY, comment, wxDefaultPosition, wxSize(300, -1), 0, validator);
    text->SetName("logComment");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(label, 0, wxEXPAND | wxALL, 5);
    sizer->Add(text, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    sizer->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    dialog.SetSizerAndFit(sizer);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    Logger::logf(LOG_MESSAGE, "TbTbIsLogging::ShowLogComment() %s", text->GetValue());
    if (settings && !settings->saveValue("/environment/", "logComment", text->GetValue()))
        ErrorPresenter::get().showError("Log Comment",
                                        "The log comment could not be stored in the settings.");
    return true;
}

// ---- buffer logging ----------------------------------------------------------------------------------

TbTbIsAdvLogging::TbTbIsAdvLogging(int winId) : QuorToolBarToolBase(winId)
{
    AddIconFile(ICON_OFF, "tbIsAdvLogging48-false.png");
    AddIconFile(ICON_ON, "tbIsAdvLogging48-true.png");
    AddIconFile(ICON_DISABLED, "tbIsAdvLogging48-disabled.png");
}

void TbTbIsAdvLogging::Init()
{
    InitBmpRes();
    SetInitialBitmaps(ICON_OFF);
    AddRequest(TBN_APP_CONTROLLER);
    m_shortHelp = "Logging is OFF";
    m_longHelp = "Advanced log ON/OFF";
}

bool TbTbIsAdvLogging::SendObject(int need, wxObject* object, const wxString&)
{
    if (need != TBN_APP_CONTROLLER)
        return true;
    if (m_controller)
        m_controller->Unbind(wxEVT_ECU_LOG, &TbTbIsAdvLogging::OnECULogEvent, this);
    m_controller = dynamic_cast<QuorDeskController*>(object);
    if (!m_controller)
    {
        Logger::log(LOG_MESSAGE, "TbTbIsAdvLogging::SendObject() dynamic_cast failed");
        return false;
    }
    m_controller->Bind(wxEVT_ECU_LOG, &TbTbIsAdvLogging::OnECULogEvent, this);
    if (m_toolBar && GetIcon(ICON_DISABLED))
        m_toolBar->SetToolDisabledBitmap(m_winId, GetIcon(ICON_DISABLED)->ConvertToImage());
    return true;
}

void TbTbIsAdvLogging::OnTool(wxCommandEvent&)
{
    if (!m_controller)
    {
        Logger::log(LOG_MESSAGE, "TbTbIsAdvLogging::OnTool() QuorDeskController is NULL");
        return;
    }
    m_controller->setECUAdvLog(!m_controller->isECUAdvLog());
}

wxString TbTbIsAdvLogging::PolicyText(long policy)
{
    wxString text = "Current setting is '";
    if (policy == 1)
        text << "Save the full buffer to log'\n"
             << "In this case all data recorded since you have started QuorDesk, will be written out.\n"
             << "WARNING: It may result huge logfiles";
    else if (policy == 2)
        text << "Save buffer only from last saved index'\n"
             << "In this case only the unsaved buffer will be written out.";
    else
        text << "Save log only when ECU Log icon is ON'\n"
             << "In this case this button acts like the normal LOG button:\n"
             << "log will be saved only when the button state is ON";
    return text;
}

void TbTbIsAdvLogging::OnToolR(wxCommandEvent&)
{
    wxMessageBox(PolicyText(QDPreferences::GetValueLong("/general/quorlogpreferences", wxVariant(0L))),
                 "Information", wxOK | wxICON_INFORMATION, ModalQueue::OwnerFor(nullptr));
}

void TbTbIsAdvLogging::OnECULogEvent(ECULogEvent& event)
{
    if (event.GetState() == 1 && event.IsAdvanced())
    {
        m_shortHelp = "Logging is ON";
        SetToolBmp(ICON_ON, true);
    }
    else if (event.GetState() == 1)
    {
        m_shortHelp = "Disabled because normal log is activated";
        if (m_toolBar)
            m_toolBar->EnableTool(m_winId, false);
    }
    else
    {
        m_shortHelp = "Logging is OFF";
        SetToolBmp(ICON_OFF, true);
        if (m_toolBar)
            m_toolBar->EnableTool(m_winId, true);
    }
    InitHelpStrings();
    event.Skip();
}
