/*
 * Shows the traffic of the ECU link and lets the user send typed text or stored macros over it.
 * Changing the notebook tab moves one registration on the transport from page to page, and
 * m_currentLogger remembers which page holds it. Typed text and macros meet in sendBytes, which
 * queues them on the controller; their handlers add them to the history when it returns true. The
 * macro dialog edits the same macro object that the terminal's buttons read. Closing or destroying
 * the window first takes the current page off the transport.
 */
#include "dialogs/device/QuorCommTerminal.h"

#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/link/CommunicationBase.h"
#include "common/Logger.h"
#include "common/TxData.h"
#include "data/QuorCommand.h"
#include "dialogs/device/DeviceBoxes.h"
#include "dialogs/device/TerminalPages.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

// ---- macro dialog ----------------------------------------------------------------------------

QCT_MacroDialog::QCT_MacroDialog(wxWindow* parent, QuorCommTerminalMacros* macros)
    : wxDialog(parent, wxID_ANY, "QuorTerminal Macro settings", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      m_macros(macros)
{
    buildGUI();
}

wxString QCT_MacroDialog::getMacroValue(unsigned n) const
{
    return QuorCommTerminalMacros::valuesAsText(m_macros->getMacro(n));
}

void QCT_MacroDialog::buildGUI()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Five columns match the five titles; the last title is empty because it stands above the
    // "Save" buttons.
    auto* grid = new wxFlexGridSizer(5, 0, 0);
    for (const char* title : {"Id", "Macro", "Hex?", "Description", ""})
    {
        auto* label = new wxStaticText(this, wxID_ANY, title);
        label->SetFont(label->GetFont().Bold());
        grid->Add(label, 0, wxALL, 3);
    }
    // Macros are numbered from 1, the vectors filled here from 0. All five vectors grow once per
    // row, so index n - 1 finds everything belonging to macro n.
    for (unsigned n = 1; n <= QuorCommTerminalMacros::Count; ++n)
    {
        grid->Add(new wxStaticText(this, wxID_ANY, QuorCommTerminalMacros::defaultName(n)), 0,
                  wxALIGN_CENTER_VERTICAL);
        auto* value = new wxTextCtrl(this, wxID_ANY, getMacroValue(n), wxDefaultPosition, wxSize(220, -1));
        grid->Add(value, 0, wxEXPAND | wxALL, 3);
        // Starts unticked because the field is filled with characters, however the macro was
        // entered: one saved as the hex pair 41 reopens as "A".
        auto* hex = new wxCheckBox(this, wxID_ANY, "");
        grid->Add(hex, 0, wxALL, 3);
        auto* name =
            new wxTextCtrl(this, wxID_ANY, m_macros->getMacroName(n), wxDefaultPosition, wxSize(220, -1));
        grid->Add(name, 0, wxEXPAND | wxALL, 3);
        auto* save = new wxButton(this, wxID_ANY, "Save");
        grid->Add(save, 0, wxALL, 3);
        save->Bind(wxEVT_BUTTON, &QCT_MacroDialog::onButton, this);
        m_valueFields.push_back(value);
        m_hexBoxes.push_back(hex);
        m_nameFields.push_back(name);
        m_saveButtons.push_back(save);
        // Kept so that onButton can tell whether a saved name differs from the one on the
        // terminal's button.
        m_openedNames.push_back(name->GetValue());
    }
    sizer->Add(grid, 1, wxEXPAND | wxALL, 5);
    auto* close = new wxButton(this, ID_CLOSE, "Close dialog");
    close->Bind(wxEVT_BUTTON, &QCT_MacroDialog::onButton, this);
    sizer->Add(close, 0, wxALL | wxALIGN_RIGHT, 5);
    SetSizerAndFit(sizer);
    // Escape and the title bar's close button now act as a press of "Close dialog".
    SetEscapeId(ID_CLOSE);
}

void QCT_MacroDialog::onButton(wxCommandEvent& event)
{
    if (event.GetId() == ID_CLOSE)
    {
        if (IsModal())
            EndModal(ID_CLOSE);
        else
            Close();
        return;
    }
    // The "Save" buttons share one handler, so the row is found by comparing the event's object:
    // the button at index 2 saves macro 3.
    for (unsigned n = 1; n <= QuorCommTerminalMacros::Count; ++n)
    {
        if (event.GetEventObject() != m_saveButtons[n - 1])
            continue;
        wxArrayInt values;
        // Parsing comes before saving, so invalid text leaves the stored macro as it was and the
        // dialog open for a correction.
        if (!QuorCommTerminalMacros::parseMacroString(m_valueFields[n - 1]->GetValue(),
                                                      m_hexBoxes[n - 1]->GetValue(), values))
        {
            DeviceBoxes::Show("Invalid text", "Error", wxOK | wxICON_ERROR, this);
            return;
        }
        const wxString name = m_nameFields[n - 1]->GetValue();
        wxString error;
        const bool saved = m_macros->saveMacro(n, values, name, &error);
        // Recorded even when the file could not be written, since the new name still holds for
        // this terminal. A name saved twice is listed once. One that is changed, saved, and then
        // set back stays listed, which does no harm: the terminal reads the current name when it
        // relabels the button.
        if (name != m_openedNames[n - 1] && m_modified.Index(int(n)) == wxNOT_FOUND)
            m_modified.Add(int(n));
        if (!saved)
            DeviceBoxes::Show("The macros could not be written to \"" + m_macros->fileName() +
                                  "\": " + error + "\nThey stay as set until the terminal closes.",
                              "Error", wxOK | wxICON_ERROR, this);
        return;
    }
}

// ---- terminal ----------------------------------------------------------------------------

QuorCommTerminal::QuorCommTerminal(wxWindow* parent, QuorDeviceControllerBase* controller)
    : wxFrame(parent, wxID_ANY, "QuorDesk communication terminal", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE),
      m_controller(controller), m_transport(controller ? controller->getCommunicationBase() : nullptr),
      m_macros(std::make_unique<QuorCommTerminalMacros>())
{
    // Opened for the ECU its menu command was given for (the one on the line where no command's is).
    const OperationUnit given =
        OperationUnit::given(controller ? controller->getFirmwareInfo().getSerialNumber() : wxString());
    m_unit = given.unit();
    // With no command name this becomes "The terminal > Send". The text goes with typed commands
    // and macros alike.
    m_givenBy = (given.givenBy().empty() ? wxString("The terminal") : given.givenBy()) + " > Send";
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // The default runner blocks until the dialog is closed, and OnMacroButton relies on this when
    // it reads the changed names straight afterwards. A replacement has to finish its edits before
    // it returns.
    m_runMacroDialog = [](QCT_MacroDialog& dialog) { dialog.ShowModal(); };
    // Needs the transport and the macros set in the initializer list: adding the first page can
    // register it at once, and the macro buttons take their labels from the stored names.
    buildGUI();
    Bind(wxEVT_CLOSE_WINDOW, &QuorCommTerminal::OnCloseEvent, this);
    Bind(wxEVT_BUTTON, &QuorCommTerminal::OnButton, this, ID_SEND);
    Bind(wxEVT_TOGGLEBUTTON, &QuorCommTerminal::OnButton, this, ID_SCROLLING);
    Bind(wxEVT_TOGGLEBUTTON, &QuorCommTerminal::OnButton, this, ID_LOGGING);
}

QuorCommTerminal::~QuorCommTerminal()
{
    // A terminal that goes with its parent gets no close event: its page must not stay on the transport.
    unregisterCurrent();
    // The buttons are child windows, deleted by the base class after this destructor body has run,
    // so their handlers into this class are removed while it is still whole.
    for (wxButton* button : m_macroButtons)
        button->Unbind(wxEVT_BUTTON, &QuorCommTerminal::OnMacroButton, this);
}

// Can run twice, from the close event and again from the destructor. Clearing m_currentLogger
// turns the second call into a no-op.
void QuorCommTerminal::unregisterCurrent()
{
    // m_transport keeps its address even when the link object has gone. The logger's flag is what
    // tells, so it is tested before the pointer is used.
    if (m_currentLogger && !m_currentLogger->isCommControllerDestroyed() && m_transport)
    {
        m_currentLogger->disableLogging();
        Logger::logf(LOG_MESSAGE, "QuorCommTerminal - unregister logger");
        m_transport->unregisterCommLogger(m_currentLogger);
    }
    m_currentLogger = nullptr;
}

void QuorCommTerminal::buildGUI()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNB_TOP | wxNB_FIXEDWIDTH);
    // Bound before the first page goes in: adding it selects it, and that registers and starts it.
    m_notebook->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &QuorCommTerminal::OnPageChanged, this);
    // The order in which the pages are added must match the indices 0, 1 and 2 in loggerAt; a page
    // inserted between them would put the wrong logger on the transport.
    m_combinedPage = new QuorTerminalCombinedViewersPage(m_notebook, wxID_ANY);
    m_notebook->AddPage(m_combinedPage, "Combined view", true);
    m_separatedPage = new QuorTerminalSeparatedViewersPage(m_notebook, wxID_ANY);
    m_notebook->AddPage(m_separatedPage, "Separated views");
    m_triggerFramePage = new TriggerFrameLogPage(m_notebook, wxID_ANY);
    m_notebook->AddPage(m_triggerFramePage, "TriggerFrame view");
    // GTK selects the first page without telling: the page is put on the transport here in that case.
    if (!m_currentLogger)
    {
        // This event carries no event object, so OnPageChanged does not take it for another
        // notebook's. The old selection of -1 stands for no previous page.
        wxBookCtrlEvent first(wxEVT_NOTEBOOK_PAGE_CHANGED, m_notebook->GetId(), 0, -1);
        OnPageChanged(first);
    }
    sizer->Add(m_notebook, 1, wxEXPAND | wxALL, 5);

    auto* toggles = new wxBoxSizer(wxHORIZONTAL);
    m_loggingToggle = new wxToggleButton(this, ID_LOGGING, "Logging enabled");
    m_loggingToggle->SetValue(true);
    m_scrollToggle = new wxToggleButton(this, ID_SCROLLING, "Scrolling enabled");
    m_scrollToggle->SetValue(true);
    auto* clear = new wxButton(this, ID_CLEAR, "Clear window");
    clear->Bind(wxEVT_BUTTON, &QuorCommTerminal::OnButton, this);
    toggles->Add(m_loggingToggle, 0, wxALL, 5);
    toggles->Add(m_scrollToggle, 0, wxALL, 5);
    toggles->Add(clear, 0, wxALL, 5);
    sizer->Add(toggles, 0, wxALL, 5);

    auto* macroRow = new wxBoxSizer(wxHORIZONTAL);
    // One button more than there are macros: with six macros, indices 0 to 5 send and index 6
    // opens "Set macros". Buttons and ids are stored in the same order, so an index found in one
    // list is valid in the other.
    for (unsigned n = 1; n <= QuorCommTerminalMacros::Count + 1; ++n)
    {
        const wxString label = n <= QuorCommTerminalMacros::Count ? m_macros->getMacroName(n) : "Set macros";
        auto* button = new wxButton(this, wxID_ANY, label);
        button->Bind(wxEVT_BUTTON, &QuorCommTerminal::OnMacroButton, this);
        macroRow->Add(button, 0, wxALL, 3);
        m_macroButtons.push_back(button);
        m_macroButtonIds.Add(button->GetId());
    }
    sizer->Add(macroRow, 0, wxEXPAND | wxALL, 5);

    auto* inputRow = new wxBoxSizer(wxHORIZONTAL);
    m_input = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(450, -1));
    inputRow->Add(m_input, 0, wxEXPAND | wxALL, 3);
    inputRow->Add(new wxButton(this, ID_SEND, "Send"), 0, wxEXPAND | wxALL, 3);
    sizer->Add(inputRow, 0, wxEXPAND | wxALL, 10);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Previously sent commands: "), 0, wxLEFT | wxTOP, 8);
    m_history = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(450, 60),
                               wxTE_MULTILINE | wxTE_READONLY);
    sizer->Add(m_history, 0, wxEXPAND | wxALL, 10);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
    SetSize(660, 480);
}

BufferedCommLoggerBase* QuorCommTerminal::loggerAt(int page) const
{
    // The notebook reports -1 for no selection, which falls to the default and gives null.
    switch (page)
    {
    case 0:
        return m_combinedPage;
    case 1:
        return m_separatedPage;
    case 2:
        return m_triggerFramePage;
    default:
        return nullptr;
    }
}

QuorTermViewerPageBase* QuorCommTerminal::viewerOf(BufferedCommLoggerBase* logger) const
{
    // Gives null for a null logger too, so the clear and scroll commands test the result instead
    // of checking m_currentLogger first.
    return dynamic_cast<QuorTermViewerPageBase*>(logger);
}

void QuorCommTerminal::OnPageChanged(wxNotebookEvent& event)
{
    // Notebook events travel up through parent windows, so one from a notebook inside a page can
    // arrive here. Its indices would mean other pages; it is passed on untouched.
    if (event.GetEventObject() && event.GetEventObject() != m_notebook)
    {
        event.Skip();
        return;
    }
    BufferedCommLoggerBase* oldLogger = loggerAt(event.GetOldSelection());
    BufferedCommLoggerBase* newLogger = loggerAt(event.GetSelection());
    // GTK can report the first page twice (as added and as shown): the same page stays as it is.
    if (newLogger && newLogger == m_currentLogger)
        return;
    // The event may name no old page although one is registered. Falling back to m_currentLogger
    // keeps that page from staying on the transport beside the new one.
    if (!oldLogger && m_currentLogger)
        oldLogger = m_currentLogger;
    // The old page leaves before the new one is registered. Going from tab 0 to tab 2 takes the
    // combined page off, puts the trigger frame page on, then stops and clears the combined page.
    if (oldLogger && !oldLogger->isCommControllerDestroyed() && m_transport)
        m_transport->unregisterCommLogger(oldLogger);
    if (!newLogger || !m_transport)
        return;
    // A transport that is gone is never touched again.
    if (newLogger->isCommControllerDestroyed() || (oldLogger && oldLogger->isCommControllerDestroyed()))
        return;
    m_transport->registerCommLogger(newLogger);
    m_currentLogger = newLogger;
    if (QuorTermViewerPageBase* oldPage = viewerOf(oldLogger))
    {
        oldPage->stop();
        oldPage->clearContents();
    }
    QuorTermViewerPageBase* newPage = viewerOf(newLogger);
    newPage->start();
    // The toggle does not exist yet when buildGUI adds the first page. Later changes carry its
    // state over to the page just shown.
    if (m_scrollToggle)
        newPage->setScrolling(m_scrollToggle->GetValue());
}

// Refusals are checked in order: nothing to send, another ECU answering, then bytes the link
// cannot carry. The first returns without a message. True means the command was queued, not that
// the ECU has answered.
bool QuorCommTerminal::sendBytes(const TxData& bytes, const wxString& name)
{
    if (!m_controller || bytes.size == 0)
        return false;
    // Given for the ECU the terminal was opened for, whatever answers as it is pressed.
    auto command = OperationUnit{m_unit, m_givenBy}.make<RawCommand>(bytes);
    if (command->givenBy.empty())
        command->givenBy = name;
    // Another ECU answering now is told once by name; nothing goes, and nothing is listed as sent.
    if (!m_controller->goesOnFor(OperationUnit{m_unit, m_givenBy}))
        return false;
    // Bytes the ECU's link has no form for go nowhere: told here, and kept out of what was sent.
    if (const wxString why = m_controller->whyNotCarried(*command); !why.empty())
    {
        const wxString text = name + " was not sent: " + why + ".";
        Logger::log(LOG_ERROR, text);
        DeviceBoxes::Show(text, "Not sent", wxOK | wxICON_WARNING, this);
        return false;
    }
    Logger::log(LOG_MESSAGE, "request sent");
    // The command is moved away here, so the checks that read it have to come before.
    m_controller->request(std::move(command));
    return true;
}

void QuorCommTerminal::OnButton(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case ID_CLEAR:
        // Clears just the page now on the transport.
        if (QuorTermViewerPageBase* page = viewerOf(m_currentLogger))
            page->clearContents();
        break;
    case ID_SEND: {
        const wxString text = m_input->GetValue();
        if (text.empty())
            break;
        // A set flag means the link side has gone, so the controller must not be asked to send.
        // The typed text stays in the field.
        if (m_currentLogger && m_currentLogger->isCommControllerDestroyed())
            break;
        // Through the controller's queue like the macros: the bytes leave between its own exchanges,
        // never in the middle of a realtime record. One byte per character (Latin-1, others as '?').
        if (sendBytes(TxData(text), "Dev > Show Terminal > Send"))
            addtoHistory(text);
        break;
    }
    case ID_SCROLLING:
        if (QuorTermViewerPageBase* page = viewerOf(m_currentLogger))
            page->setScrolling(m_scrollToggle->GetValue());
        break;
    case ID_LOGGING:
        if (m_currentLogger)
        {
            // The logger's own state decides, not the toggle's value, and the label follows it.
            // With no page registered, neither changes.
            if (m_currentLogger->isEnabled())
            {
                m_currentLogger->disableLogging();
                m_loggingToggle->SetLabel("Logging disabled");
            }
            else
            {
                m_currentLogger->enableLogging();
                m_loggingToggle->SetLabel("Logging enabled");
            }
        }
        break;
    default:
        event.Skip();
        break;
    }
}

void QuorCommTerminal::OnMacroButton(wxCommandEvent& event)
{
    // The index counts from 0, while macro numbers count from 1.
    const int n = m_macroButtonIds.Index(event.GetId());
    if (n == wxNOT_FOUND)
        return;
    if (n == int(QuorCommTerminalMacros::Count))
    {
        QCT_MacroDialog dialog(this, m_macros.get());
        m_runMacroDialog(dialog);
        // Only renamed macros need a new label: number 2 updates the button at index 1. Values
        // need no refresh, as they are read at each press. The range check also keeps the "Set
        // macros" label from being overwritten.
        for (int m : dialog.getModifiedMacros())
            if (m >= 1 && m <= int(QuorCommTerminalMacros::Count))
                m_macroButtons[size_t(m - 1)]->SetLabel(m_macros->getMacroName(unsigned(m)));
        return;
    }
    // The first button, index 0, sends macro 1. A macro without values sends nothing and leaves
    // the history alone.
    const wxArrayInt& values = m_macros->getMacro(unsigned(n + 1));
    if (values.empty())
        return;
    const TxData bytes(values);
    if (sendBytes(bytes, "Dev > Show Terminal > " + m_macroButtons[size_t(n)]->GetLabel()))
        addtoHistory(bytes.toString());
}

void QuorCommTerminal::addtoHistory(const wxString& text)
{
    // The newest entry comes first: sending "A" and then "B" leaves "B" above "A".
    m_history->SetValue(text + "\n" + m_history->GetValue());
}

void QuorCommTerminal::OnCloseEvent(wxCloseEvent&)
{
    // Destroy deletes a frame later, not at once, so the page is taken off the transport now and
    // gets no more traffic while it waits.
    unregisterCurrent();
    Destroy();
}
