/*
 * Shows the state of Modbus drives and sends them commands, following each request until it ends.
 * A button or slider step reads the chosen id, builds a request and passes it to send(), which
 * records it in m_sent. The entry leaves when onGeneralEvent() matches the link's report to it, or
 * when onWatch() finds that the link it was queued on has gone. An acknowledged write leads to a
 * status read, and an answered read fills its drive's panel. After construction m_controller is
 * used only while m_subscription is non-null, since the controller can be destroyed before the
 * dialog.
 */
#include "modbus/ui/ModbusPlcDialog.h"

#include "comm/device/QuorDeviceController.h"
#include "common/GeneralEvent.h"
#include "common/Logger.h"
#include "config/ConfigHelper2.h"
#include "config/ErrorPresenter.h"
#include "config/UserLog.h"
#include "modbus/QuorModbusClient.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {
// Caption i stands beside m_values[i], and setPlcStatus() writes the values by fixed index, so the
// two orders must stay the same.
const char* const kCaptions[7] = {
    "Status : ",           "Running status : ", "Direction : ",     "Frequency Command : ",
    "Output Frequency : ", "Output Current : ", "Output Voltage : "};
} // namespace

ModbusPlcStatusPanel::ModbusPlcStatusPanel(wxWindow* parent) : wxPanel(parent, wxID_ANY)
{
    createGUI();
}

void ModbusPlcStatusPanel::createGUI()
{
    m_box = new wxStaticBox(this, wxID_ANY, "Id: ---");
    auto* boxSizer = new wxStaticBoxSizer(m_box, wxVERTICAL);
    auto* rows = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* row[2] = {new wxBoxSizer(wxHORIZONTAL), new wxBoxSizer(wxHORIZONTAL)};
    for (int i = 0; i < 7; ++i)
    {
        // Captions 0 to 2 go in the upper row, 3 to 6 in the lower one.
        wxBoxSizer* line = row[i < 3 ? 0 : 1];
        line->Add(new wxStaticText(m_box, wxID_ANY, kCaptions[i]), 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
        m_values[i] = new wxStaticText(m_box, wxID_ANY, "---");
        line->Add(m_values[i], 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    }
    rows->Add(row[0], 0, wxEXPAND);
    rows->Add(row[1], 0, wxEXPAND);
    boxSizer->Add(rows, 0, wxEXPAND);
    // No fixed minimum: the panel asks for what its values need as they change.
    SetSizer(boxSizer);
    Fit();
}

wxString ModbusPlcStatusPanel::title() const
{
    return m_box->GetLabel();
}

// Status 0 reads ONLINE and any other value OFFLINE. Running status and direction each know the
// codes 1 and 2; another code shows "---". The measured values are written even for a drive that
// reports itself offline.
void ModbusPlcStatusPanel::setPlcStatus(const PlcStatus& status)
{
    m_box->SetLabel(wxString::Format("Id: %d", status.m_id));
    const bool online = status.getStatus() == 0;
    m_values[0]->SetLabel(online ? "ONLINE" : "OFFLINE");
    m_values[0]->SetForegroundColour(online ? wxColour(0, 255, 0) : wxColour(255, 0, 0));
    const int running = status.getRunningStatus();
    m_values[1]->SetLabel(running == 1 ? "RUN" : running == 2 ? "STOP" : "---");
    const int direction = status.getMotorDirection();
    m_values[2]->SetLabel(direction == 1 ? "FWD" : direction == 2 ? "REV" : "---");
    const int command = status.m_frequencyCommand;
    // Only 0 to 60, the slider's own range, is shown as a frequency command: 60 gives "60 Hz",
    // while -1 or 61 gives "---".
    m_values[3]->SetLabel(command >= 0 && command <= 60 ? wxString::Format("%d Hz", command)
                                                        : wxString("---"));
    m_values[4]->SetLabel(wxString::Format("%.2f Hz", status.m_outputFrequency));
    m_values[5]->SetLabel(wxString::Format("%.2f A", status.m_outputCurrent));
    m_values[6]->SetLabel(wxString::Format("%.2f V", status.m_outputVoltage));
    fitValues();
}

void ModbusPlcStatusPanel::setUnknown(int id)
{
    m_box->SetLabel(wxString::Format("Id: %d", id));
    m_values[0]->SetLabel("OFFLINE");
    m_values[0]->SetForegroundColour(wxColour(255, 0, 0));
    for (int i = 1; i < 7; ++i)
        m_values[i]->SetLabel("---");
    fitValues();
}

void ModbusPlcStatusPanel::fitValues()
{
    // Longer values than before: the dialog grows so that none is cut off.
    InvalidateBestSize();
    if (wxWindow* top = wxGetTopLevelParent(this))
    {
        const wxSize need = top->GetBestSize();
        const wxSize now = top->GetSize();
        // The window only grows, each side by itself: at 400 by 300 with a need of 420 by 280 it
        // becomes 420 by 300. Layout() runs even without growth, since the labels' widths may have
        // changed.
        if (need.x > now.x || need.y > now.y)
            top->SetSize(wxSize(std::max(need.x, now.x), std::max(need.y, now.y)));
        top->Layout();
    }
    else
        Layout();
}

// The settings are loaded before createGUI() because the panels and the id list are both built
// from m_config.modbusPlcIds. Without settings m_config keeps its defaults. A null controller is
// accepted: the dialog opens, and send() then refuses every command.
ModbusPlcDialog::ModbusPlcDialog(wxWindow* parent, QuorDeviceController* controller)
    : wxDialog(parent, wxID_ANY, "ModbusPlcDialog", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      m_controller(controller)
{
    if (ConfigBase* settings = ConfigHelper2::getConfig(0))
    {
        ConfigMgrCommunication manager(settings);
        manager.load(&m_config);
    }
    if (m_controller)
    {
        m_controller->Bind(wxEVT_GENERAL, &ModbusPlcDialog::onGeneralEvent, this);
        m_subscription = m_controller;
    }
    // SetOwner() has to come first: it gives the timer the id that the next line reads with
    // GetId().
    m_watch.SetOwner(this);
    Bind(wxEVT_TIMER, &ModbusPlcDialog::onWatch, this, m_watch.GetId());
    createGUI();
}

// Ticks and reports are cut off first, while the members they use still exist. If the controller
// went first, m_subscription is null and there is nothing to unbind. Clearing the map frees no
// panel: the panels are child windows, which wxWidgets destroys with the dialog.
ModbusPlcDialog::~ModbusPlcDialog()
{
    m_watch.Stop();
    if (m_subscription)
        m_subscription->Unbind(wxEVT_GENERAL, &ModbusPlcDialog::onGeneralEvent, this);
    m_statusPanels.clear();
}

void ModbusPlcDialog::createGUI()
{
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    createModbusPlcCommands(column);
    outer->Add(column, 1, wxEXPAND | wxALL, 5);
    SetSizerAndFit(outer);
}

void ModbusPlcDialog::createModbusPlcCommands(wxSizer* column)
{
    auto* panels = new wxBoxSizer(wxVERTICAL);
    for (int id : m_config.modbusPlcIds)
    {
        auto* panel = new ModbusPlcStatusPanel(this);
        // Nothing is known of the drive before it answers: no value of a drive never heard from.
        panel->setUnknown(id);
        panels->Add(panel, 0, wxEXPAND);
        // A repeated id replaces its earlier entry: ids 1, 2, 2 make three panels and a
        // panelCount() of 3, but a map of two entries.
        m_statusPanels[id] = panel;
        ++m_panelCount;
        Logger::logf(LOG_MESSAGE, "add id = %d", id);
        Logger::logf(LOG_MESSAGE, "m_statusPanels.size() = %d", static_cast<int>(m_statusPanels.size()));
    }
    column->Add(panels, 0, wxEXPAND | wxALL, 5);

    auto* idRow = new wxBoxSizer(wxHORIZONTAL);
    idRow->Add(new wxStaticText(this, wxID_ANY, "Plc Id:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    wxArrayString ids;
    ids.Add("---");
    for (int id : m_config.modbusPlcIds)
        ids.Add(wxString::Format("%d", id));
    m_idCombo =
        new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, ids, wxCB_READONLY);
    // "0" selects drive 0 when it is listed, and nothing otherwise.
    const int zero = m_idCombo->FindString("0", true);
    // The whole text is compared, so "10" is no match for "0". With ids 0 and 1 the list is "---",
    // "0", "1" and item 1 is selected. With ids 1 and 2 the result is wxNOT_FOUND, the box stays
    // empty and takeId() refuses until a drive is picked.
    m_idCombo->SetSelection(zero);
    idRow->Add(m_idCombo, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    column->Add(idRow, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The ids are the cases of onPlcCommandbutton(), and the labels match what buttonName()
    // returns, so that a message names the button as the user sees it.
    const struct
    {
        int id;
        const char* label;
    } commands[5] = {
        {ID_RUN, "Run"}, {ID_STOP, "Stop"}, {ID_FWD, "Fwd"}, {ID_REV, "Rev"}, {ID_STATUS, "Read Status"}};
    for (int i = 0; i < 5; ++i)
    {
        m_buttons[i] = new wxButton(this, commands[i].id, commands[i].label);
        buttons->Add(m_buttons[i], 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
        m_buttons[i]->Bind(wxEVT_BUTTON, &ModbusPlcDialog::onPlcCommandbutton, this);
    }
    column->Add(buttons, 0, wxEXPAND | wxALL, 5);

    m_slider = new wxSlider(this, ID_FREQUENCY, 0, 0, 60, wxDefaultPosition, wxDefaultSize,
                            wxSL_HORIZONTAL | wxSL_LABELS);
    m_slider->SetTickFreq(40);
    // One drag can pass through several of these events, and each sends its own frequency request,
    // so m_sent can hold many slider commands at once.
    for (auto type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                      wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                      wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        m_slider->Bind(type, &ModbusPlcDialog::onFrequencySlider, this);
    column->Add(m_slider, 0, wxEXPAND | wxALL, 5);
}

ModbusPlcStatusPanel* ModbusPlcDialog::panelOf(int id) const
{
    auto found = m_statusPanels.find(id);
    return found == m_statusPanels.end() ? nullptr : found->second;
}

// ToLong() fails on "---" and on an empty box, and `id` is then left as it was. The message
// separates an empty settings list from a choice not yet made, because only the second can be put
// right in this dialog.
bool ModbusPlcDialog::takeId(int& id, const wxString& button)
{
    long value = 0;
    if (m_idCombo->GetValue().ToLong(&value))
    {
        id = static_cast<int>(value);
        return true;
    }
    const wxString why =
        m_config.modbusPlcIds.empty()
            ? wxString("the settings list no drive to choose in \"Plc Id:\" (its ids are the "
                       "value ModbusPlcsIds under /communication/modbus/, as \"1,2\")")
            : wxString("no drive is chosen in \"Plc Id:\"");
    tell(button, "Not sent", CommandName + wxString(" > ") + button + " was not sent: " + why + ".");
    return false;
}

// With two failures in one drag, the first opens a box, goes to the user log and sets the flag;
// the second goes to Logger alone. A button's failure is always shown and clears the flag, so the
// next slider failure is shown again.
void ModbusPlcDialog::tell(const wxString& button, const wxString& caption, const wxString& text)
{
    // A slider drag gives a request at every step: the user hears of its end once.
    const bool frequency = button == FrequencyName;
    if (frequency && m_frequencyTold)
    {
        Logger::log(LOG_MESSAGE, text);
        return;
    }
    m_frequencyTold = frequency;
    ErrorPresenter::get().userLog(UL_ERROR, text);
    ErrorPresenter::get().showError(caption, text);
}

void ModbusPlcDialog::send(ModbusRequestPtr request, int id, const wxString& button)
{
    // Both values are read before the hand-over: std::move() can leave `request` empty, and the
    // run must be the one the request is queued in. A null request counts as id 0, which findOwn()
    // never matches.
    const int requestId = request ? request->requestId() : 0;
    const unsigned run = m_subscription ? m_controller->modbusRun() : 0;
    if (m_subscription && m_controller->request(std::move(request)))
    {
        // The controls stay as the caller left them: disabled after a button press, untouched by a
        // slider step.
        m_sent.push_back(Sent{button, id, requestId, run});
        watch();
        return;
    }
    // No Modbus client took it: no answer will come to enable the controls again.
    enableButtons();
    const wxString why = m_subscription && !m_controller->isWorking()
                             ? wxString("the link to the Modbus device is switched off")
                             : wxString(ModbusLinkNotUp);
    tell(button, "Not sent", CommandName + wxString(" > ") + button + " was not sent: " + why + ".");
}

void ModbusPlcDialog::endUnanswered(const wxString& how, size_t at)
{
    if (at >= m_sent.size())
        return;
    // Copied because the erase destroys the entry, while its button and drive are still needed for
    // the text. The list, the timer and the controls are settled before tell() opens its box.
    const Sent sent = m_sent[at];
    m_sent.erase(m_sent.begin() + static_cast<std::ptrdiff_t>(at));
    // The timer is still needed while a panel shows an answer, because onWatch() resets that panel
    // when the link goes.
    if (m_sent.empty() && !m_statusShown)
        m_watch.Stop();
    enableButtons();
    wxString text = how;
    // Plain replacement, not formatting: "drive %d did not answer" becomes "drive 3 did not
    // answer" for drive 3, and another percent sign in `how` is not taken as a format.
    text.Replace("%d", wxString::Format("%d", sent.id));
    tell(sent.button, "No answer", CommandName + wxString(" > ") + sent.button + " " + text + ".");
}

void ModbusPlcDialog::watch()
{
    // Start() on a running timer would begin the period anew, so slider steps closer together than
    // WatchPeriodMs would keep putting off the next check.
    if (!m_watch.IsRunning())
        m_watch.Start(WatchPeriodMs);
}

void ModbusPlcDialog::onWatch(wxTimerEvent&)
{
    if (m_sent.empty() && !m_statusShown)
    {
        m_watch.Stop();
        return;
    }
    // Without a link everything waiting counts as gone. With one, the run numbers decide: a
    // command sent in run 4 is gone once the controller reports run 5, even if the link is already
    // up again at this tick.
    const bool carried = m_subscription && m_controller->carriesModbusRequests();
    const unsigned run = carried ? m_controller->modbusRun() : 0;
    // What was queued went with the link, or with the client it had before its line went and came back: no
    // answer and no time-out will come for any of it.
    const auto gone = [&](const Sent& sent) { return !carried || sent.run != run; };
    const bool statusGone = m_statusShown && (!carried || m_statusRun != run);
    if (!statusGone && std::none_of(m_sent.begin(), m_sent.end(), gone))
        return;
    // A drive's last answer is no longer true of it once the link went: its panel says nothing is known.
    if (statusGone)
    {
        // Cleared before the commands are ended, so that endUnanswered() can stop the timer with
        // the last of them. One flag stands for all panels, so all are reset.
        m_statusShown = false;
        for (const auto& [id, panel] : m_statusPanels)
            panel->setUnknown(id);
    }
    const wxString why =
        m_subscription && !m_controller->isWorking()
            ? wxString("went unanswered: drive %d did not answer before the link was switched off")
            : wxString(
                  "went unanswered: drive %d did not answer before the link to the Modbus device was lost");
    // endUnanswered() removes the entry and the next one moves into its place, so `at` advances
    // only past entries that stay. With runs 4, 4, 5 and a current run of 5, position 0 is ended
    // twice and the last entry is kept.
    for (size_t at = 0; at < m_sent.size();)
        if (gone(m_sent[at]))
            endUnanswered(why, at);
        else
            ++at;
    // Needed when panels were reset but no command was waiting, as endUnanswered() was then not
    // called.
    if (m_sent.empty() && !m_statusShown)
        m_watch.Stop();
}

void ModbusPlcDialog::sendRunCmd(int id)
{
    send(Modbus_PLC_VFD_L::createRunRequest(id), id, "Run");
}
void ModbusPlcDialog::sendStopCmd(int id)
{
    send(Modbus_PLC_VFD_L::createStopRequest(id), id, "Stop");
}
void ModbusPlcDialog::sendFwdCmd(int id)
{
    send(Modbus_PLC_VFD_L::createFwdRequest(id), id, "Fwd");
}
void ModbusPlcDialog::sendRevCmd(int id)
{
    send(Modbus_PLC_VFD_L::createRevRequest(id), id, "Rev");
}
void ModbusPlcDialog::sendStatusCmd(int id)
{
    send(Modbus_PLC_VFD_L::createGetStatusRequest(id), id, "Read Status");
}
void ModbusPlcDialog::sendFrequencyCmd(int id, int frequency)
{
    // tell() recognises a slider command by this name; with another text, each failed step of a
    // drag would open its own box.
    send(Modbus_PLC_VFD_L::createSetFrequencyRequest(id, frequency), id, FrequencyName);
}

void ModbusPlcDialog::enableButtons()
{
    for (wxButton* button : m_buttons)
        button->Enable();
    m_slider->Enable();
}

// The id list is not disabled, so another drive can be chosen while a command waits; the waiting
// entry keeps its own id.
void ModbusPlcDialog::disableButtons()
{
    for (wxButton* button : m_buttons)
        button->Disable();
    m_slider->Disable();
}

namespace {
wxString buttonName(int id)
{
    switch (id)
    {
    case ModbusPlcDialog::ID_RUN:
        return "Run";
    case ModbusPlcDialog::ID_STOP:
        return "Stop";
    case ModbusPlcDialog::ID_FWD:
        return "Fwd";
    case ModbusPlcDialog::ID_REV:
        return "Rev";
    default:
        return "Read Status";
    }
}
} // namespace

void ModbusPlcDialog::onPlcCommandbutton(wxCommandEvent& event)
{
    // A press is a new command: its end is told, whatever the slider's last one was.
    m_frequencyTold = false;
    int id = 0;
    // Checked before the controls are disabled, so a missing choice leaves them usable.
    if (!takeId(id, buttonName(event.GetId())))
        return;
    // Disabled first: a refused request enables them again at once.
    disableButtons();
    switch (event.GetId())
    {
    case ID_RUN:
        sendRunCmd(id);
        break;
    case ID_STOP:
        sendStopCmd(id);
        break;
    case ID_FWD:
        sendFwdCmd(id);
        break;
    case ID_REV:
        sendRevCmd(id);
        break;
    case ID_STATUS:
        sendStatusCmd(id);
        break;
    default:
        // No request goes out here, so no report would come to enable the controls again.
        enableButtons();
        break;
    }
}

// A step leaves the controls enabled, so the drag can go on, and does not clear m_frequencyTold,
// which would bring back a box for every failed step.
void ModbusPlcDialog::onFrequencySlider(wxScrollEvent&)
{
    int id = 0;
    if (!takeId(id, FrequencyName))
        return;
    sendFrequencyCmd(id, m_slider->GetValue());
}

// When the search finds nothing, `at` ends equal to m_sent.size() and must not be used as an
// index.
bool ModbusPlcDialog::findOwn(const GeneralEvent& event, size_t& at) const
{
    if (event.GetId() == 0)
        return false;
    for (at = 0; at < m_sent.size(); ++at)
        if (m_sent[at].request == event.GetId())
            return true;
    return false;
}

void ModbusPlcDialog::onGeneralEvent(GeneralEvent& event)
{
    const wxString name = event.GetString();
    size_t at = 0;
    if ((name != "MODBUS_RESPONSE" && name != "MODBUS_TIMEOUT" && name != "MODBUS_CHECKSUM_ERROR" &&
         name != "MODBUS_INVALID_RESPONSE") ||
        !findOwn(event, at))
    {
        // The event goes on with its client data still in place, so another listener can take the
        // response.
        event.Skip();
        return;
    }
    if (name == "MODBUS_RESPONSE")
    {
        std::unique_ptr<ModbusResponse> response(static_cast<ModbusResponse*>(event.GetClientData()));
        // The unique_ptr now owns the response; clearing the event's pointer keeps a second owner
        // from deleting it too.
        event.SetClientData(nullptr);
        if (auto* refused = dynamic_cast<ModbusException*>(response.get()))
        {
            // m_frequencyTold is not cleared on this path, so a drag whose steps are all refused
            // by the drive opens one box.
            endUnanswered("was refused by drive %d: " +
                              ModbusException::getExceptionCodeAsString(refused->m_exceptionCode) +
                              wxString::Format(" (exception code %u)", refused->m_exceptionCode),
                          at);
            return;
        }
        // Removed before the handlers run. If the timer stops here, they start it again: a write's
        // status read goes through send(), and a newly shown status calls watch().
        m_sent.erase(m_sent.begin() + static_cast<std::ptrdiff_t>(at));
        if (m_sent.empty() && !m_statusShown)
            m_watch.Stop();
        // A drive answered: a slider's next lost command is told again.
        m_frequencyTold = false;
        if (dynamic_cast<ReadHoldingRegistersResponse*>(response.get()))
            handleReadHoldinRegistersReponse(response.get());
        else if (dynamic_cast<WriteSingleRegisterResponse*>(response.get()))
            handleWriteSingleRegistersReponse(response.get());
    }
    else if (name == "MODBUS_TIMEOUT")
    {
        // A drive that answers nothing is not known to be as it last answered.
        if (ModbusPlcStatusPanel* panel = panelOf(m_sent[at].id))
            panel->setUnknown(m_sent[at].id);
        // The panel is reset before this call, which removes the entry holding the drive's id.
        endUnanswered("went unanswered: drive %d did not answer within the link's time-out", at);
    }
    else
    {
        endUnanswered(name == "MODBUS_CHECKSUM_ERROR"
                          ? "was not confirmed: drive %d answered with a wrong checksum"
                          : "was not confirmed: drive %d answered with a frame that is no Modbus answer",
                      at);
    }
    // Serves the answered commands; the failures were already handled in endUnanswered(). After a
    // write the controls return while the follow-up status read may still be waiting.
    enableButtons();
}

void ModbusPlcDialog::handleReadHoldinRegistersReponse(ModbusResponse* response)
{
    LOG_HERE();
    // The cast relies on the caller's dynamic_cast check. The drive is taken from the decoded
    // status, and a status whose id has no panel is dropped.
    const PlcStatus status =
        Modbus_PLC_VFD_L::getStatusFromResponse(static_cast<ReadHoldingRegistersResponse*>(response));
    Logger::logf(LOG_MESSAGE, "find id = %d", status.m_id);
    ModbusPlcStatusPanel* panel = panelOf(status.m_id);
    LOG_HERE();
    if (panel)
    {
        panel->setPlcStatus(status);
        m_statusShown = true;
        // Stored with the answer, so that onWatch() can tell when the link that gave it has been
        // replaced.
        m_statusRun = m_subscription ? m_controller->modbusRun() : 0;
        watch();
    }
}

// The address comes from the answer, not from the id list, whose choice may have changed since. If
// the follow-up fails, the message names "Read Status", whichever command came before it.
void ModbusPlcDialog::handleWriteSingleRegistersReponse(ModbusResponse* response)
{
    // Every acknowledged write is followed by a fresh status of that drive.
    sendStatusCmd(response->m_slaveAddress);
}
