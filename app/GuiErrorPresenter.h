// How the headless layers reach the user in the running program: errors in the program's message box,
// log lines and catalogue messages in the user message log.
#pragma once

#include "config/ErrorPresenter.h"

class GuiErrorPresenter : public ErrorPresenterIF
{
public:
    void showError(const wxString& caption, const wxString& text) override;
    void showInfo(const wxString& caption, const wxString& text) override;
    void userLog(int type, const wxString& text) override;
    void userMessage(const wxString& name, const std::map<wxString, wxString>& params) override;
};
