// The HTML welcome window the main window opens at start when the preference asks for it: the page
// "welcome.html", a check box that keeps it from appearing again, and "Close".
#pragma once

#include <wx/frame.h>

extern const int QDWS_ID_CLOSE_BUTTON;
extern const int QDWS_ID_CHECK_BOX;

class QuorDeskHtmlWelcomeScreen : public wxFrame
{
public:
    /// Builds the window; the creator shows it.
    explicit QuorDeskHtmlWelcomeScreen(wxWindow* parent);
    ~QuorDeskHtmlWelcomeScreen() override;

    /// The preference that opens the window at start.
    static const char* const ShowAtStartKey;

private:
    void buildGUI();
    /// Writes the box's state to the preference and saves the preferences at once.
    void OnCheckBox(wxCommandEvent& event);
    void OnCloseButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
};
