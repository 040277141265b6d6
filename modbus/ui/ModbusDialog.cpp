/*
 * Builds a console window that turns field texts into Modbus requests and prints what comes back.
 * A Send runs through send() and sendRequest() to one builder per function, and from there to
 * request(), which hands the message to the device controller or to the dialog's own link and
 * records it in m_sent. Reports return as events to onGeneralEvent(), which matches them to m_sent
 * by request id before a handler prints them. Requests whose link went away get no report:
 * onWatch() ends those of the device link, startComm() those of the own link.
 */
#include "modbus/ui/ModbusDialog.h"

#include "comm/device/QuorDeviceController.h"
#include "comm/link/SerialPortHelper.h"
#include "common/GeneralEvent.h"
#include "common/Logger.h"
#include "config/ErrorPresenter.h"
#include "config/UserLog.h"
#include "modbus/ModbusController.h"
#include "modbus/QuorModbusClient.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
// Used both to write the date and to parse it, so what Now fills in is accepted by Send Date.
const char* const kDateFormat = "%Y.%m.%d %H:%M:%S";
const int kFieldWidth = 120;

/// Words of four hexadecimal digits each, up to the first group that is not one; a tail of fewer than
/// four characters is ignored.
std::vector<uint16_t> hexWords(const wxString& text)
{
    std::vector<uint16_t> words;
    for (size_t at = 0; at + 4 <= text.length(); at += 4)
    {
        unsigned long word = 0;
        const wxString group = text.Mid(at, 4);
        // ToULong() also takes leading blanks, a sign and a 0x prefix, so "0x1F" would pass as a
        // number without the character test. "0001 0002" yields 0x0001 alone, because its second
        // group is " 000".
        if (!group.ToULong(&word, 16) || group.find_first_of(" +-xX") != wxString::npos)
            break;
        words.push_back(static_cast<uint16_t>(word));
    }
    return words;
}

wxArrayString choices(std::initializer_list<const char*> texts)
{
    wxArrayString all;
    for (const char* text : texts)
        all.Add(text);
    return all;
}

// The whole text must be a number in the given base: "2100" in base 16 gives 0x2100, "21g0" gives
// false and leaves `value` as it was. Only the low 16 bits of the number are kept.
bool parseNumber(const wxString& text, int base, uint16_t& value)
{
    long number = 0;
    if (text.empty() || !text.ToLong(&number, base))
        return false;
    value = static_cast<uint16_t>(number);
    return true;
}

bool parseUnsigned(const wxString& text, unsigned& value)
{
    unsigned long number = 0;
    // ToULong() would turn "-1" into a huge number instead of refusing it, hence the look at the
    // first character. The upper limit matters where unsigned long has 64 bits: there 4294967296
    // would otherwise be cut to 0.
    if (text.empty() || text[0] == '-' || !text.ToULong(&number, 10) || number > 0xFFFFFFFFul)
        return false;
    value = static_cast<unsigned>(number);
    return true;
}
} // namespace

// The choice of link is made once, here: a null controller means the dialog opens a serial link of
// its own, and m_ownLink keeps that answer for all later steps.
ModbusDialog::ModbusDialog(wxWindow* parent, QuorDeviceController* controller)
    : wxDialog(parent, wxID_ANY, "ModbusDialog", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_deviceController(controller), m_ownLink(controller == nullptr)
{
    if (m_deviceController)
    {
        // Reports of the device link are raised on the controller, so the dialog listens there;
        // its own link reports to the dialog itself.
        m_deviceController->Bind(wxEVT_GENERAL, &ModbusDialog::onGeneralEvent, this);
        m_subscription = m_deviceController;
    }
    else
        Bind(wxEVT_GENERAL, &ModbusDialog::onGeneralEvent, this);
    // SetOwner() gives the timer the id that the next line binds, so it must come first.
    m_watch.SetOwner(this);
    Bind(wxEVT_TIMER, &ModbusDialog::onWatch, this, m_watch.GetId());
    createGUI();
}

ModbusDialog::~ModbusDialog()
{
    m_watch.Stop();
    // The link goes while the dialog is still whole. Left to the destruction of members, it would
    // outlive m_sent and m_watch, which are declared after it and which the report handler uses.
    m_link.reset();
    if (m_subscription)
        m_subscription->Unbind(wxEVT_GENERAL, &ModbusDialog::onGeneralEvent, this);
}

// The dialog, as parent window, owns the new field; the caller keeps the pointer only to read or
// set its text.
wxTextCtrl* ModbusDialog::addField(wxSizer* row, const wxString& label, const wxString& value)
{
    row->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    auto* field = new wxTextCtrl(this, wxID_ANY, value, wxDefaultPosition, wxSize(kFieldWidth, -1));
    row->Add(field, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    return field;
}

void ModbusDialog::createGUI()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    // With a device controller these two rows are not built and their pointers stay null, so code
    // that reads them has to be reached under m_ownLink only, as in send().
    if (m_ownLink)
    {
        createSerialSettings(column);
        createModbusSettings(column);
    }
    createModbusCommands(column);
    createParams(column);
    createSpecialParams(column);

    m_logText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(480, 160),
                               wxTE_MULTILINE | wxTE_READONLY);
    m_logText->SetMinSize(wxSize(480, 160));
    m_logText->SetFont(wxFont(10, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    column->Add(m_logText, 1, wxEXPAND | wxALL, 5);
    auto* clear = new wxButton(this, ID_CLEAR, "Clear");
    column->Add(clear, 0, wxALL, 5);
    clear->Bind(wxEVT_BUTTON, &ModbusDialog::onClearButton, this);

    SetSizer(column);
    column->SetSizeHints(this);
    // Has to follow the building of all rows, since it reads the function list and switches the
    // parameter rows and the Send Date button. The size hints above were taken with all four
    // parameter rows still showing, which leaves room for whichever is chosen.
    updateFunctionControls();
}

void ModbusDialog::createSerialSettings(wxSizer* column)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto addList = [&](const wxString& label, int id, const wxArrayString& choices, const wxString& value,
                       long style) {
        row->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
        auto* list = new wxComboBox(this, id, value, wxDefaultPosition, wxDefaultSize, choices, style);
        row->Add(list, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
        // All five lists share this handler, so a pick in any of them makes the next Send open the
        // link anew.
        list->Bind(wxEVT_COMBOBOX, &ModbusDialog::onSerialSettingChanged, this);
        return list;
    };
    // The texts listed here are display names; startComm() translates the chosen one to a port.
    wxArrayString ports = SerialPortHelper2::GetCOMPortNames(true);
    ports.Sort();
    m_portCombo = addList("Port:", ID_PORT, ports, ports.empty() ? wxString() : ports[0], 0);
    m_baudRateCombo = addList("Baud rate:", ID_BAUD_RATE, choices({"19200", "9600"}), "9600", wxCB_READONLY);
    m_dataBitsCombo = addList("Data bits:", ID_DATA_BITS, choices({"7", "8"}), "8", wxCB_READONLY);
    m_parityCombo = addList("Parity:", ID_PARITY, choices({"N", "E", "O"}), "N", wxCB_READONLY);
    m_stopBitsCombo = addList("Stop bits:", ID_STOP_BITS, choices({"1", "2"}), "1", wxCB_READONLY);
    column->Add(row, 0, wxEXPAND | wxALL, 5);
}

void ModbusDialog::createModbusSettings(wxSizer* column)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // These texts equal the initial m_timeout and m_tryCount, so untouched fields do not count as
    // a change in isModbusSettingsChanged().
    m_timeoutText = addField(row, "Timeout:", "1000");
    m_tryCountText = addField(row, "Try count:", "3");
    column->Add(row, 0, wxEXPAND | wxALL, 5);
}

void ModbusDialog::createModbusCommands(wxSizer* column)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxArrayString ids;
    for (int id = 0; id < 256; ++id)
        ids.Add(wxString::Format("%d", id));
    row->Add(new wxStaticText(this, wxID_ANY, "Id:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    m_idCombo = new wxComboBox(this, wxID_ANY, "1", wxDefaultPosition, wxDefaultSize, ids, wxCB_READONLY);
    // The ids start at 0, so index and id are the same number.
    m_idCombo->SetSelection(1);
    row->Add(m_idCombo, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    // The first four characters of each text are its key: updateFunctionControls() and
    // sendRequest() compare them, so a changed prefix has to be changed there too.
    const wxString functions[] = {"0x03 - ReadHoldingRegisters", "0x06 - WriteSingleRegister",
                                  "0x08 - Diagnostics", "0x10 - WriteMultipleRegisters"};
    row->Add(new wxStaticText(this, wxID_ANY, "Func:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    m_functionCombo = new wxComboBox(this, ID_FUNCTION, functions[0], wxDefaultPosition, wxDefaultSize, 4,
                                     functions, wxCB_READONLY);
    m_functionCombo->SetSelection(0);
    m_functionCombo->Bind(wxEVT_COMBOBOX, &ModbusDialog::onFunctionChanged, this);
    row->Add(m_functionCombo, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    m_sendButton = new wxButton(this, ID_SEND, "Send");
    m_sendButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { send(); });
    row->Add(m_sendButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    column->Add(row, 0, wxEXPAND | wxALL, 5);
}

void ModbusDialog::createParams(wxSizer* column)
{
    m_paramsSizer = new wxBoxSizer(wxVERTICAL);
    m_readParamsSizer = createReadHoldingRegistersParams();
    m_singleParamsSizer = createWriteSingleRegisterParams();
    m_diagParamsSizer = createDiagnosticsParams();
    m_multiParamsSizer = createWriteMultipleRegistersParams();
    // The rows need a sizer of their own, as updateFunctionControls() shows and hides them as its
    // children.
    for (wxSizer* row : {m_readParamsSizer, m_singleParamsSizer, m_diagParamsSizer, m_multiParamsSizer})
        m_paramsSizer->Add(row, 0, wxEXPAND | wxALL, 5);
    column->Add(m_paramsSizer, 0, wxEXPAND | wxALL, 5);
}

wxSizer* ModbusDialog::createReadHoldingRegistersParams()
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Read as hexadecimal, so this is register 0x2100, while the length beside it is decimal.
    m_readAddressText = addField(row, "Address:", "2100");
    m_readLengthText = addField(row, "Length:", "1");
    return row;
}

wxSizer* ModbusDialog::createWriteSingleRegisterParams()
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_singleAddressText = addField(row, "Address:");
    m_singleValueText = addField(row, "Value:");
    return row;
}

wxSizer* ModbusDialog::createDiagnosticsParams()
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "SubFuncId:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    const wxString sub[] = {"RETURN_QUERY_DATA"};
    m_subFunctionCombo =
        new wxComboBox(this, wxID_ANY, sub[0], wxDefaultPosition, wxDefaultSize, 1, sub, wxCB_READONLY);
    m_subFunctionCombo->SetSelection(0);
    row->Add(m_subFunctionCombo, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    m_diagValueText = addField(row, "Value:");
    return row;
}

wxSizer* ModbusDialog::createWriteMultipleRegistersParams()
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_multiAddressText = addField(row, "Address:");
    // Hexadecimal words written without separators: "00010002" stands for two registers.
    m_multiValuesText = addField(row, "Values:");
    return row;
}

void ModbusDialog::createSpecialParams(wxSizer* column)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_dateSizer = row;
    m_dateText = addField(row, "Date:");
    m_nowButton = new wxButton(this, ID_NOW, "Now");
    m_nowButton->Bind(wxEVT_BUTTON, &ModbusDialog::onNowButton, this);
    row->Add(m_nowButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    m_sendDateButton = new wxButton(this, ID_SEND_DATE, "Send Date");
    m_sendDateButton->Bind(wxEVT_BUTTON, &ModbusDialog::onSendDateButton, this);
    row->Add(m_sendDateButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    column->Add(row, 0, wxEXPAND | wxALL, 5);
}

void ModbusDialog::updateFunctionControls()
{
    const wxString function = m_functionCombo->GetValue().Left(4);
    // The four tests exclude each other, so at most one row shows.
    m_paramsSizer->Show(m_readParamsSizer, function == "0x03", true);
    m_paramsSizer->Show(m_singleParamsSizer, function == "0x06", true);
    m_paramsSizer->Show(m_diagParamsSizer, function == "0x08", true);
    m_paramsSizer->Show(m_multiParamsSizer, function == "0x10", true);
    // The date goes out as a write of four registers: with any other function it would send that one.
    m_sendDateButton->Enable(function == "0x10");
    // A hidden row gives up its space only at the next layout; the dialog's own layout then passes
    // it to the answer log, the one item that stretches vertically.
    m_paramsSizer->Layout();
    Layout();
}

void ModbusDialog::onFunctionChanged(wxCommandEvent&)
{
    updateFunctionControls();
}

void ModbusDialog::onSerialSettingChanged(wxCommandEvent&)
{
    // The link is not touched here: send() looks at this flag and reopens it before the next
    // request.
    m_serialSettingsChanged = true;
}

bool ModbusDialog::isModbusSettingsChanged() const
{
    LOG_HERE();
    unsigned value = 0;
    // Text that is no number counts as changed too, which brings startComm() to replace it with
    // the default. The comparison is with the values last applied, not with the initial ones.
    if (!parseUnsigned(m_timeoutText->GetValue(), value) || value != m_timeout)
        return true;
    return !parseUnsigned(m_tryCountText->GetValue(), value) || value != m_tryCount;
}

bool ModbusDialog::isCommRunning() const
{
    // Speaks of the dialog's own link only; with a device controller m_link is never created and
    // the result is false.
    return m_link && m_link->isRunning();
}

void ModbusDialog::send()
{
    if (m_ownLink)
    {
        // The own link is opened by the first Send, since m_serialSettingsChanged starts out true,
        // and again after a setting changed. Otherwise the running link is reused.
        if (m_serialSettingsChanged || isModbusSettingsChanged())
        {
            m_serialSettingsChanged = false;
            startComm();
        }
        if (!isCommRunning())
            return;
    }
    sendRequest();
}

void ModbusDialog::startComm()
{
    SerialProperties line;
    line.port = SerialPortHelper2::GetComportByFriendlyName(m_portCombo->GetValue());
    long number = 0;
    line.baudRate = m_baudRateCombo->GetValue().ToLong(&number) ? static_cast<int>(number) : 9600;
    line.dataBits = m_dataBitsCombo->GetValue().ToLong(&number) ? static_cast<int>(number) : 8;
    const wxString parity = m_parityCombo->GetValue();
    line.parity = parity == "E" ? 'E' : parity == "O" ? 'O' : 'N';
    line.stopBits = m_stopBitsCombo->GetValue().ToLong(&number) ? static_cast<int>(number) : 1;

    // On success the parsed number goes straight into m_timeout. On failure both member and field
    // take the default, so they agree and the next Send does not see a change. ChangeValue() sets
    // the text without raising a text event.
    if (!parseUnsigned(m_timeoutText->GetValue(), m_timeout))
    {
        m_timeout = 1000;
        m_timeoutText->ChangeValue("1000");
    }
    if (!parseUnsigned(m_tryCountText->GetValue(), m_tryCount))
    {
        m_tryCount = 3;
        m_tryCountText->ChangeValue("3");
    }
    Logger::setTextAttrib(Logger::attribFromRgb(0, 255, 0));
    Logger::logf(LOG_MESSAGE, "m_timeout: %d, m_tryCount: %d", static_cast<int>(m_timeout),
                 static_cast<int>(m_tryCount));

    // The requests still queued go with the link's client: no report will come for them.
    while (!m_sent.empty())
    {
        tellEnd(CommandName +
                wxString::Format(" > Send went unanswered: device %d did not answer before the console's "
                                 "serial link was opened anew.",
                                 m_sent.front().slave));
        // Removed only after the message has read its slave id.
        m_sent.pop_front();
    }
    // One link object serves every reopening; it is built with this dialog as the receiver of its
    // reports, and later starts only give it new settings.
    if (!m_link)
        m_link = std::make_unique<ModbusController>(this, line, ModbusClient::SERVER);
    // The settings are handed over before start(), on the first opening as on later ones.
    m_link->setProperties(line);
    m_link->setTimeout(static_cast<int>(m_timeout));
    m_link->setTryCount(static_cast<int>(m_tryCount));
    m_link->start();
}

bool ModbusDialog::slaveId(uint8_t& slave) const
{
    uint16_t id = 0;
    if (!parseNumber(m_idCombo->GetValue(), 10, id))
        return false;
    // The list offers 0 to 255, so the narrowing loses nothing.
    slave = static_cast<uint8_t>(id);
    return true;
}

void ModbusDialog::sendRequest()
{
    // Works by the same four-character key as updateFunctionControls(), so the builder called
    // reads the row that is showing.
    const wxString function = m_functionCombo->GetValue().Left(4);
    if (function == "0x03")
        sendReadHoldingRegistersRequest();
    else if (function == "0x06")
        sendWriteSingleRegisterRequest();
    else if (function == "0x08")
        sendDiagnosticsRequest();
    else if (function == "0x10")
        sendWriteMultipleRegistersRequest();
}

void ModbusDialog::sendReadHoldingRegistersRequest()
{
    uint8_t slave = 0;
    uint16_t address = 0, length = 0;
    // The address is hexadecimal and the length decimal: "2104" and "10" ask for ten registers
    // from 0x2104. A field that does not parse ends the Send before anything is queued.
    if (!slaveId(slave) || !parseNumber(m_readAddressText->GetValue(), 16, address) ||
        !parseNumber(m_readLengthText->GetValue(), 10, length))
        return;
    request(std::make_shared<ReadHoldingRegistersRequest>(slave, address, length));
}

void ModbusDialog::sendWriteSingleRegisterRequest()
{
    uint8_t slave = 0;
    uint16_t address = 0, value = 0;
    // The value is typed in decimal but answered in hexadecimal: "18" for address "2000" comes
    // back as "0x06 - 2000: 0012".
    if (!slaveId(slave) || !parseNumber(m_singleAddressText->GetValue(), 16, address) ||
        !parseNumber(m_singleValueText->GetValue(), 10, value))
        return;
    request(std::make_shared<WriteSingleRegisterRequest>(slave, address, value));
}

void ModbusDialog::sendDiagnosticsRequest()
{
    uint8_t slave = 0;
    if (!slaveId(slave))
        return;
    // A blank value, or one whose first four characters are no hexadecimal word, sends the single
    // word 0xABCD, so the request always has data to be returned.
    std::vector<uint16_t> words = hexWords(m_diagValueText->GetValue());
    if (words.empty())
        words.push_back(0xABCD);
    // The sub-function is fixed at 0, as the list has the one entry RETURN_QUERY_DATA.
    request(std::make_shared<DiagnosticsRequest>(slave, 0, std::move(words)));
}

void ModbusDialog::sendWriteMultipleRegistersRequest()
{
    uint8_t slave = 0;
    uint16_t address = 0;
    if (!slaveId(slave) || !parseNumber(m_multiAddressText->GetValue(), 16, address))
        return;
    // Unlike the diagnostics request there is no stand-by word: without at least one full word
    // nothing is written. The words go to consecutive registers, so "00010002" at address "2000"
    // fills 0x2000 and 0x2001.
    std::vector<uint16_t> words = hexWords(m_multiValuesText->GetValue());
    if (words.empty())
        return;
    request(std::make_shared<WriteMultipleRegistersRequest>(slave, address, std::move(words)));
}

void ModbusDialog::request(ModbusRequestPtr request)
{
    bool taken = false;
    // Taken before the hand-over, because the moves below may leave `request` empty. The run is
    // the one the device link is in now, which onWatch() compares later; for the own link it stays
    // 0 and is not looked at. A null request gets id 0, which takeOwn() never matches.
    const Sent sent{request ? request->requestId() : 0, request ? request->m_slaveAddress : 0,
                    m_subscription ? m_deviceController->modbusRun() : 0u};
    if (m_ownLink)
        taken = m_link && m_link->request(std::move(request));
    else
    {
        LOG_HERE();
        taken = m_subscription && m_deviceController->request(std::move(request));
        // Starting a running timer would begin its period again, so a quick series of Sends could
        // keep putting the check off.
        if (taken && !m_watch.IsRunning())
            m_watch.Start(WatchPeriodMs);
    }
    if (taken)
    {
        // Only an accepted request is recorded; a refused one is told at once below and has no
        // report to wait for.
        m_sent.push_back(sent);
        return;
    }
    // Told in the console's own answer log, where the answer would have come, and in the log tab.
    const wxString why = m_ownLink ? wxString("its serial link is not open")
                         : m_subscription && !m_deviceController->isWorking()
                             ? wxString("the link to the Modbus device is switched off")
                             : wxString(ModbusLinkNotUp);
    const wxString text = CommandName + wxString(" > Send was not sent: ") + why + ".";
    m_logText->AppendText(text + "\n");
    ErrorPresenter::get().userLog(UL_ERROR, text);
}

wxString ModbusDialog::packDate(const wxDateTime& date)
{
    const wxDateTime::Tm tm = date.GetTm();
    const int year = tm.year;
    const int month = static_cast<int>(tm.mon) + PackedMonthBase;
    // Each value is written as hexadecimal bytes, not as decimal digits: the year 2000 gives 07D0,
    // June gives 05, day 15 gives 0F and hour 14 gives 0E. The closing 00 fills the last word, so
    // the text always has sixteen digits, which hexWords() splits into four registers.
    return wxString::Format("%02X%02X%02X%02X%02X%02X%02X00", (year >> 8) & 0xFF, year & 0xFF, month & 0xFF,
                            tm.mday, tm.hour, tm.min, tm.sec);
}

void ModbusDialog::onNowButton(wxCommandEvent&)
{
    m_dateText->SetValue(wxDateTime::Now().Format(kDateFormat));
}

void ModbusDialog::onSendDateButton(wxCommandEvent&)
{
    wxDateTime date;
    wxString::const_iterator end;
    const wxString text = m_dateText->GetValue();
    // ParseFormat() also succeeds when text is left over after the date, so the end has to be
    // checked as well.
    if (!date.ParseFormat(text, kDateFormat, &end) || end != text.end())
    {
        Logger::log(LOG_MESSAGE, "Invalid Date Format!");
        return;
    }
    // The date travels as an ordinary write of several registers: it replaces the text in Values,
    // and the register address comes from the Address field of that row.
    m_multiValuesText->SetValue(packDate(date));
    send();
}

void ModbusDialog::onClearButton(wxCommandEvent&)
{
    // Requests on their way are not affected; their lines still appear in the emptied log.
    m_logText->Clear();
}

bool ModbusDialog::takeOwn(const GeneralEvent& event, int& slave)
{
    const auto own = std::find_if(m_sent.begin(), m_sent.end(),
                                  [&event](const Sent& sent) { return sent.request == event.GetId(); });
    // Id 0 names no request and is refused even if an entry carries it.
    if (event.GetId() == 0 || own == m_sent.end())
        return false;
    // Copied out first, as erase() ends the iterator's validity. Reports may come in any order:
    // with 7, 8 and 9 on their way, a report for 8 leaves 7 and 9 waiting.
    slave = own->slave;
    m_sent.erase(own);
    // With nothing left to wait for the timer has no work; request() starts it again.
    if (m_sent.empty())
        m_watch.Stop();
    return true;
}

void ModbusDialog::tellEnd(const wxString& text)
{
    m_logText->AppendText(text + "\n");
    ErrorPresenter::get().userLog(UL_ERROR, text);
}

void ModbusDialog::onWatch(wxTimerEvent&)
{
    if (m_sent.empty())
    {
        m_watch.Stop();
        return;
    }
    // The weak reference is tested first, so a controller that is already gone is not called. In
    // that case `carried` is false and every entry counts as gone.
    const bool carried = m_subscription && m_deviceController->carriesModbusRequests();
    const unsigned run = carried ? m_deviceController->modbusRun() : 0;
    // What was queued went with the link, or with the client it had before its line went and came back: no
    // answer and no time-out will come for any of it.
    const auto gone = [&](const Sent& sent) { return !carried || sent.run != run; };
    // The usual case: the link is up in the same run, and its own report or time-out will end each
    // request.
    if (std::none_of(m_sent.begin(), m_sent.end(), gone))
        return;
    const wxString why = m_subscription && !m_deviceController->isWorking()
                             ? wxString("before the link was switched off")
                             : wxString("before the link to the Modbus device was lost");
    for (auto sent = m_sent.begin(); sent != m_sent.end();)
    {
        // Entries of different runs can stand side by side: if the link is now in run 5, a request
        // handed over in run 4 is ended, while one sent since then stays.
        if (!gone(*sent))
        {
            ++sent;
            continue;
        }
        tellEnd(CommandName +
                wxString::Format(" > Send went unanswered: device %d did not answer ", sent->slave) + why +
                ".");
        // Erasing from a deque invalidates its iterators, so the loop goes on from the one
        // returned.
        sent = m_sent.erase(sent);
    }
    if (m_sent.empty())
        m_watch.Stop();
}

void ModbusDialog::onGeneralEvent(GeneralEvent& event)
{
    // The name is tested before takeOwn(), and the order matters: takeOwn() removes the entry it
    // finds, so an unrelated event that happens to carry the same id would otherwise end a
    // request.
    const wxString name = event.GetString();
    int slave = 0;
    if ((name != "MODBUS_RESPONSE" && name != "MODBUS_TIMEOUT" && name != "MODBUS_CHECKSUM_ERROR" &&
         name != "MODBUS_INVALID_RESPONSE") ||
        !takeOwn(event, slave))
    {
        // Leaves the event and its client data as they were for the next handler.
        event.Skip();
        return;
    }
    if (name == "MODBUS_RESPONSE")
    {
        // From here the dialog owns the response and frees it on leaving this block, whichever
        // handler runs. The cast is unchecked, so the sender must have stored the pointer as a
        // ModbusResponse*.
        std::unique_ptr<ModbusResponse> response(static_cast<ModbusResponse*>(event.GetClientData()));
        // Cleared so that nothing that sees the event later finds a pointer to the freed response.
        event.SetClientData(nullptr);
        ModbusResponse* r = response.get();
        // The type found here is what makes the static_cast in each handler valid; a handler must
        // not be called with another type. The request has already been taken off m_sent, whatever
        // its answer turns out to be.
        if (dynamic_cast<ReadHoldingRegistersResponse*>(r))
            handleReadHoldinRegistersReponse(r);
        else if (dynamic_cast<WriteSingleRegisterResponse*>(r))
            handleWriteSingleRegistersReponse(r);
        else if (dynamic_cast<DiagnosticsResponse*>(r))
            handleDiagnosticsResponse(r);
        else if (dynamic_cast<WriteMultipleRegistersResponse*>(r))
            handleWriteMultipleRegistersResponse(r);
        else if (dynamic_cast<ModbusException*>(r))
            handleExceptions(r);
        return;
    }
    // The other three reports carry no answer to print. Each text is used as a format and must
    // hold exactly one %d, for the slave id that takeOwn() filled in.
    const wxString how = name == "MODBUS_TIMEOUT"
                             ? " > Send went unanswered: device %d did not answer within "
                               "the link's time-out."
                         : name == "MODBUS_CHECKSUM_ERROR"
                             ? " > Send got no answer to show: device %d answered with a wrong checksum."
                             : " > Send got no answer to show: device %d answered with a frame that is no "
                               "Modbus answer.";
    tellEnd(CommandName + wxString::Format(how, slave));
}

void ModbusDialog::handleReadHoldinRegistersReponse(ModbusResponse* response)
{
    auto* values = static_cast<ReadHoldingRegistersResponse*>(response);
    wxString line = wxString::Format("0x03 - %04X: ", values->m_startAddress);
    // Every register is padded to four digits, so 123 shows as "007B".
    for (uint16_t value : values->m_values)
        line += wxString::Format("%04X ", value);
    m_logText->AppendText(line + "\n");
}

void ModbusDialog::handleWriteSingleRegistersReponse(ModbusResponse* response)
{
    auto* write = static_cast<WriteSingleRegisterResponse*>(response);
    m_logText->AppendText(wxString::Format("0x06 - %04X: %04X \n", write->m_address, write->m_value));
}

void ModbusDialog::handleDiagnosticsResponse(ModbusResponse* response)
{
    auto* diag = static_cast<DiagnosticsResponse*>(response);
    wxString line = wxString::Format("0x08 - %04X: ", diag->m_subFunction);
    // For Return Query Data these are the words sent, so the default request is echoed as "0x08 -
    // 0000: ABCD".
    for (uint16_t word : diag->m_data)
        line += wxString::Format("%04X ", word);
    m_logText->AppendText(line + "\n");
}

void ModbusDialog::handleWriteMultipleRegistersResponse(ModbusResponse* response)
{
    auto* write = static_cast<WriteMultipleRegistersResponse*>(response);
    // The second number is the count of registers written, not a value: ten registers show as
    // "000A".
    m_logText->AppendText(wxString::Format("0x10 - %04X: %04X \n", write->m_startAddress, write->m_quantity));
}

void ModbusDialog::handleExceptions(ModbusResponse* response)
{
    auto* exception = static_cast<ModbusException*>(response);
    // The code is printed as a number and then as its text, so an answer of exception 2 shows "02"
    // before the wording.
    m_logText->AppendText(
        wxString::Format("0x%02X - %02X ", exception->m_functionCode, exception->m_exceptionCode) +
        ModbusException::getExceptionCodeAsString(exception->m_exceptionCode) + "\n");
}
