/*
 * Shows a local HTML page in a floating frame, with a check box that stores whether the page is
 * wanted at startup. buildGUI creates the controls with two file-wide ids, and the constructor
 * binds the handlers to the same ids on the frame, which the controls' command events reach
 * through the panel. The Close button and the title bar both end in OnClose, which destroys the
 * frame.
 */
#include "tools/ui/QuorDeskHtmlWelcomeScreen.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "config/QDPreferences.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/html/htmlwin.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>

const int QDWS_ID_CLOSE_BUTTON = wxNewId();
const int QDWS_ID_CHECK_BOX = wxNewId();
const char* const QuorDeskHtmlWelcomeScreen::ShowAtStartKey = "/general/show_welcome_screen";

QuorDeskHtmlWelcomeScreen::QuorDeskHtmlWelcomeScreen(wxWindow* parent)
    : wxFrame(parent, -1, "Welcome to QuorDesk", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, "frame")
{
    Centre(wxBOTH);
    buildGUI();
    Bind(wxEVT_CHECKBOX, &QuorDeskHtmlWelcomeScreen::OnCheckBox, this, QDWS_ID_CHECK_BOX);
    Bind(wxEVT_BUTTON, &QuorDeskHtmlWelcomeScreen::OnCloseButton, this, QDWS_ID_CLOSE_BUTTON);
    Bind(wxEVT_CLOSE_WINDOW, &QuorDeskHtmlWelcomeScreen::OnClose, this);
}

QuorDeskHtmlWelcomeScreen::~QuorDeskHtmlWelcomeScreen() = default;

void QuorDeskHtmlWelcomeScreen::buildGUI()
{
    auto* panel =
        new wxPanel(this, -1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* html =
        new wxHtmlWindow(panel, -1, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO, "htmlWindow");
    sizer->Add(html, 1, wxEXPAND, 0);
    sizer->Add(new wxStaticLine(panel, wxID_ANY), 0, wxEXPAND, 0);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* box = new wxCheckBox(panel, QDWS_ID_CHECK_BOX, "Show this dialog at startup");
    // SetValue sends no event, so building the window does not write the preference; that takes a
    // click.
    box->SetValue(true);
    row->Add(box, 0, wxALIGN_CENTER | wxALL, 5);
    row->AddStretchSpacer(1);
    row->Add(new wxButton(panel, QDWS_ID_CLOSE_BUTTON, "Close"), 0, wxALIGN_CENTER | wxALL, 5);
    sizer->Add(row, 0, wxEXPAND, 0);
    html->LoadFile(wxFileName(DirHelper::GetPath(DH_HTMLS, true) + "welcome.html"));
    panel->SetSizer(sizer);
    SetSize(640, 480);
}

void QuorDeskHtmlWelcomeScreen::OnCheckBox(wxCommandEvent& event)
{
    LOG_HERE(wxString::Format("event.IsChecked(): %d", event.IsChecked() ? 1 : 0));
    // Saved at every click, so the choice does not depend on how the window is closed; a failed
    // save is only logged.
    QDPreferences::SetValue(ShowAtStartKey, event.IsChecked());
    if (!QDPreferences::Save())
        Logger::log(LOG_ERROR, "QuorDeskHtmlWelcomeScreen::OnCheckBox() the preferences could not be saved");
}

void QuorDeskHtmlWelcomeScreen::OnCloseButton(wxCommandEvent&)
{
    Close();
}

void QuorDeskHtmlWelcomeScreen::OnClose(wxCloseEvent&)
{
    // Destroy deletes a frame later, once pending events are done, so the frame must have been
    // made with new.
    Destroy();
}
