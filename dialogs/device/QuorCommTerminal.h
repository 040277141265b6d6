// The communication terminal: a free-standing window on the live ECU link. Its notebook shows the link's
// raw traffic ("Combined view", "Separated views", "TriggerFrame view"; the page of the selected tab is the
// one registered on the transport); typed text and the six user macros go to the ECU as raw commands
// through the device controller's request queue, so they leave between the controller's own exchanges
// instead of interleaving with them.
#pragma once

#include "dialogs/device/TerminalMacros.h"

#include <wx/dialog.h>
#include <wx/frame.h>

#include <functional>
#include <memory>
#include <vector>

class BufferedCommLoggerBase;
class TxData;
class CommunicationBase;
class QuorDeviceControllerBase;
class QuorTermViewerPageBase;
class QuorTerminalCombinedViewersPage;
class QuorTerminalSeparatedViewersPage;
class TriggerFrameLogPage;
class wxButton;
class wxCheckBox;
class wxNotebook;
class wxNotebookEvent;
class wxTextCtrl;
class wxToggleButton;

/// Edits the six macros: each row's text (characters, or hex digit pairs with "Hex?"), its name and
/// "Save".
class QCT_MacroDialog : public wxDialog
{
public:
    static constexpr int ID_CLOSE = 9999;

    QCT_MacroDialog(wxWindow* parent, QuorCommTerminalMacros* macros);

    /// The text shown for macro `n`: one character per value.
    wxString getMacroValue(unsigned n) const;
    /// The macro numbers whose name was edited and saved, each once, in the order of their first save.
    wxArrayInt getModifiedMacros() const { return m_modified; }

    wxTextCtrl* valueField(unsigned n) const { return m_valueFields[n - 1]; }
    wxTextCtrl* nameField(unsigned n) const { return m_nameFields[n - 1]; }
    wxCheckBox* hexBox(unsigned n) const { return m_hexBoxes[n - 1]; }
    wxButton* saveButton(unsigned n) const { return m_saveButtons[n - 1]; }

private:
    void buildGUI();
    void onButton(wxCommandEvent& event);

    QuorCommTerminalMacros* m_macros;
    std::vector<wxTextCtrl*> m_valueFields;
    std::vector<wxTextCtrl*> m_nameFields;
    std::vector<wxButton*> m_saveButtons;
    std::vector<wxCheckBox*> m_hexBoxes;
    std::vector<wxString> m_openedNames;
    wxArrayInt m_modified;
};

class QuorCommTerminal : public wxFrame
{
public:
    enum
    {
        ID_SEND = 999,
        ID_SCROLLING = 1000,
        ID_LOGGING = 1001,
        ID_CLEAR = 1002
    };

    /// The terminal on `controller`'s transport (both outlive it or mark its logger when they go).
    QuorCommTerminal(wxWindow* parent, QuorDeviceControllerBase* controller);
    ~QuorCommTerminal() override;

    /// Puts `text` on top of the history of what was sent.
    void addtoHistory(const wxString& text);

    wxNotebook* notebook() const { return m_notebook; }
    wxTextCtrl* input() const { return m_input; }
    wxTextCtrl* history() const { return m_history; }
    wxToggleButton* loggingToggle() const { return m_loggingToggle; }
    wxToggleButton* scrollToggle() const { return m_scrollToggle; }
    const std::vector<wxButton*>& macroButtons() const { return m_macroButtons; }
    QuorTerminalCombinedViewersPage* combinedPage() const { return m_combinedPage; }
    QuorTerminalSeparatedViewersPage* separatedPage() const { return m_separatedPage; }
    TriggerFrameLogPage* triggerFramePage() const { return m_triggerFramePage; }
    BufferedCommLoggerBase* currentLogger() const { return m_currentLogger; }
    QuorCommTerminalMacros& macros() { return *m_macros; }
    /// What "Set macros" runs: the macro dialog, modally (a test drives it in its place).
    using MacroDialogRunner = std::function<void(QCT_MacroDialog& dialog)>;
    void setMacroDialogRunner(MacroDialogRunner runner) { m_runMacroDialog = std::move(runner); }

private:
    void buildGUI();
    BufferedCommLoggerBase* loggerAt(int page) const;
    QuorTermViewerPageBase* viewerOf(BufferedCommLoggerBase* logger) const;
    /// Hands `bytes` to the controller as the command `name`; false, told in a box, when nothing went (the
    /// link has no form for them, or there is nothing to send or no controller).
    bool sendBytes(const TxData& bytes, const wxString& name);
    void unregisterCurrent();
    void OnButton(wxCommandEvent& event);
    void OnMacroButton(wxCommandEvent& event);
    void OnPageChanged(wxNotebookEvent& event);
    void OnCloseEvent(wxCloseEvent& event);

    QuorDeviceControllerBase* m_controller;
    /// The ECU the terminal was opened for: what it sends goes to that ECU only.
    wxString m_unit;
    /// The command as the user knows it, with the window's button.
    wxString m_givenBy;
    CommunicationBase* m_transport;
    wxTextCtrl* m_input = nullptr;
    wxTextCtrl* m_history = nullptr;
    wxNotebook* m_notebook = nullptr;
    std::vector<wxButton*> m_macroButtons;
    wxArrayInt m_macroButtonIds;
    wxToggleButton* m_scrollToggle = nullptr;
    wxToggleButton* m_loggingToggle = nullptr;
    QuorTerminalCombinedViewersPage* m_combinedPage = nullptr;
    QuorTerminalSeparatedViewersPage* m_separatedPage = nullptr;
    TriggerFrameLogPage* m_triggerFramePage = nullptr;
    std::unique_ptr<QuorCommTerminalMacros> m_macros;
    BufferedCommLoggerBase* m_currentLogger = nullptr;
    MacroDialogRunner m_runMacroDialog;
};
