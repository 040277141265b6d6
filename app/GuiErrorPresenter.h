// How the headless layers reach the user in the running program: errors in the program's message box,
// log lines and catalogue messages in the user message log.
#pragma once

#include "config/ErrorPresenter.h"

#include <mutex>

class GuiErrorPresenter : public ErrorPresenterIF
{
public:
    /// A box whose words the log tab took just before (an operation's end told in both) adds no second
    /// line of them to the program log.
    void showError(const wxString& caption, const wxString& text) override;
    void showInfo(const wxString& caption, const wxString& text) override;
    void userLog(int type, const wxString& text) override;
    void userMessage(const wxString& name, const std::map<wxString, wxString>& params) override;

private:
    std::mutex m_lock; // guards m_lastLine: the headless layers may log from their workers
    /// The words userLog wrote last, until a box takes them.
    wxString m_lastLine;
};
