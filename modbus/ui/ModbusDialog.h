// The Modbus master console: pick a slave and one of the four functions, fill its parameters, send, and
// read every answer as a line of hexadecimal text. It talks over the device controller's Modbus link, or
// over a serial link of its own when built without a device controller.
#pragma once

#include <wx/datetime.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <deque>
#include <memory>

#include "modbus/ModbusMessages.h"

class GeneralEvent;
class ModbusController;
class QuorDeviceController;
class wxButton;
class wxComboBox;
class wxSizer;
class wxTextCtrl;

class ModbusDialog : public wxDialog
{
public:
    enum
    {
        ID_SEND = 9999,
        ID_SEND_DATE = 10000,
        ID_NOW = 10001,
        ID_CLEAR = 10002,
        ID_PORT = 10003,
        ID_BAUD_RATE = 10004,
        ID_DATA_BITS = 10005,
        ID_PARITY = 10006,
        ID_STOP_BITS = 10007,
        ID_FUNCTION = 10008
    };
    /// `packDate` writes the month counted from 0 (January 0), as the bench devices read it.
    static constexpr int PackedMonthBase = 0;
    /// The window as its menu names it.
    static constexpr const char* CommandName = "Dev > ModbusDialog";
    /// How often the device link is looked at while requests are on their way.
    static constexpr int WatchPeriodMs = 250;

    ModbusDialog(wxWindow* parent, QuorDeviceController* controller);
    ~ModbusDialog() override;

    void send();
    bool isCommRunning() const;
    bool isModbusSettingsChanged() const;
    static wxString packDate(const wxDateTime& date);

    wxTextCtrl* logText() const { return m_logText; }

    wxComboBox* m_portCombo = nullptr;
    wxComboBox* m_baudRateCombo = nullptr;
    wxComboBox* m_dataBitsCombo = nullptr;
    wxComboBox* m_parityCombo = nullptr;
    wxComboBox* m_stopBitsCombo = nullptr;
    wxTextCtrl* m_timeoutText = nullptr;
    wxTextCtrl* m_tryCountText = nullptr;
    wxComboBox* m_idCombo = nullptr;
    wxComboBox* m_functionCombo = nullptr;
    wxTextCtrl* m_readAddressText = nullptr;
    wxTextCtrl* m_readLengthText = nullptr;
    wxTextCtrl* m_singleAddressText = nullptr;
    wxTextCtrl* m_singleValueText = nullptr;
    wxComboBox* m_subFunctionCombo = nullptr;
    wxTextCtrl* m_diagValueText = nullptr;
    wxTextCtrl* m_multiAddressText = nullptr;
    wxTextCtrl* m_multiValuesText = nullptr;
    wxButton* m_sendButton = nullptr;
    wxTextCtrl* m_dateText = nullptr;
    wxButton* m_nowButton = nullptr;
    wxButton* m_sendDateButton = nullptr;

private:
    void createGUI();
    void createSerialSettings(wxSizer* column);
    void createModbusSettings(wxSizer* column);
    void createModbusCommands(wxSizer* column);
    void createParams(wxSizer* column);
    wxSizer* createReadHoldingRegistersParams();
    wxSizer* createWriteSingleRegisterParams();
    wxSizer* createDiagnosticsParams();
    wxSizer* createWriteMultipleRegistersParams();
    void createSpecialParams(wxSizer* column);
    wxTextCtrl* addField(wxSizer* row, const wxString& label, const wxString& value = wxEmptyString);

    void sendRequest();
    void sendReadHoldingRegistersRequest();
    void sendWriteSingleRegisterRequest();
    void sendDiagnosticsRequest();
    void sendWriteMultipleRegistersRequest();
    void request(ModbusRequestPtr request);
    void startComm();
    /// The slave id; false when the Id text is not a decimal number.
    bool slaveId(uint8_t& slave) const;
    void updateFunctionControls();

    /// Takes the link's report of one of this console's own requests; any other (the link's own polls',
    /// another window's) goes on to the link's other listeners untouched.
    void onGeneralEvent(GeneralEvent& event);
    /// Ends the request the report `event` names; false when it is none of this console's.
    bool takeOwn(const GeneralEvent& event, int& slave);
    /// One line of the answer log and of the log tab: how a Send ended without an answer to show.
    void tellEnd(const wxString& text);
    /// While requests are on their way over the device link: a link switched off or lost under them ends
    /// them, told.
    void onWatch(wxTimerEvent& event);
    void onSerialSettingChanged(wxCommandEvent& event);
    void onFunctionChanged(wxCommandEvent& event);
    void onSendDateButton(wxCommandEvent& event);
    void onNowButton(wxCommandEvent& event);
    void onClearButton(wxCommandEvent& event);

    void handleReadHoldinRegistersReponse(ModbusResponse* response);
    void handleWriteSingleRegistersReponse(ModbusResponse* response);
    void handleDiagnosticsResponse(ModbusResponse* response);
    void handleWriteMultipleRegistersResponse(ModbusResponse* response);
    void handleExceptions(ModbusResponse* response);

    wxSizer* m_paramsSizer = nullptr;
    wxSizer* m_dateSizer = nullptr;
    wxSizer* m_readParamsSizer = nullptr;
    wxSizer* m_singleParamsSizer = nullptr;
    wxSizer* m_diagParamsSizer = nullptr;
    wxSizer* m_multiParamsSizer = nullptr;
    wxTextCtrl* m_logText = nullptr;
    std::unique_ptr<ModbusController> m_link;
    QuorDeviceController* m_deviceController;
    // Goes null when the controller goes first: the subscription then went with it.
    wxWeakRef<wxEvtHandler> m_subscription;
    bool m_ownLink;
    unsigned m_timeout = 1000;
    unsigned m_tryCount = 3;
    bool m_serialSettingsChanged = true;
    /// A request on its way: its requestId(), which the link's report of it carries, its slave, and the
    /// device link's Modbus run it was handed to.
    struct Sent
    {
        int request = 0;
        int slave = 0;
        unsigned run = 0;
    };
    /// In the order sent.
    std::deque<Sent> m_sent;
    wxTimer m_watch;
};
