// The link's mode and speed switches: the device mode selector (a command by source and target mode,
// then a scan to see where the device went) and the baud-rate selector (text-menu rate command).
#pragma once

#include "comm/device/PortScanner.h"
#include "common/TxData.h"

#include <memory>
#include <vector>

class CommunicationBase;

class ModeSelectCmd
{
public:
    ModeSelectCmd(ECUInfo::EcuMode source, ECUInfo::EcuMode target, const TxData& bytes)
        : m_source(source), m_target(target), m_bytes(bytes)
    {
    }
    ECUInfo::EcuMode m_source;
    ECUInfo::EcuMode m_target;
    TxData m_bytes;
};
using ModeSelectCmdArray = std::vector<ModeSelectCmd>;

class DeviceModeSelector : public CommunicationControllerClient,
                           public PortScannerListener,
                           public BaudRateSelectorListener,
                           public TimeoutListener
{
public:
    enum State
    {
        STATE_SEND = 0,
        STATE_CLIENT = 1,
        STATE_SETTLE = 2,
        STATE_SELECTED = 3,
        STATE_FAILED = 4
    };
    static constexpr unsigned MaxAttempts = 3;
    static constexpr int SettleMs = 100;
    /// Margin on top of a command's time on the wire before the scan clears the port.
    static constexpr int CommandSettleMs = 20;

    DeviceModeSelector(DeviceModeSelectorListener* listener, TimeoutListener* timeoutListener,
                       CommunicationBase* port, const std::vector<int>& baudRates,
                       ECUInfo::EcuMode sourceMode, ECUInfo::EcuMode targetMode, ECUInfo::EcuMode* callerMode,
                       bool shortTable);
    ~DeviceModeSelector() override;

    /// The command table for the long (false) or the display's short (true) variant.
    static ModeSelectCmdArray buildCommands(bool shortTable);
    /// The bytes that switch from `source` to `target`, null when the table has no row.
    static const TxData* findCommand(const ModeSelectCmdArray& table, ECUInfo::EcuMode source,
                                     ECUInfo::EcuMode target);

    bool startProcess() override;
    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    bool isFinished() override { return m_state == STATE_SELECTED || m_state == STATE_FAILED; }
    void finish() override;
    /// After a mode command, long enough for the command to leave the port: the scan that follows
    /// clears the port's buffers, which would drop a command still on its way out.
    int getInterWriteDelay() override;

    void OnDeviceFound(PortScannerEvent& event) override;
    void OnDeviceNotFound() override;
    void OnBaudrateChanged(unsigned baudRate) override;
    void OnTimeout() override;

    int getState() const { return m_state; }
    /// A switch a window asked for ends as failed when the port fails under it; the controller's own
    /// switches are ended by its detection, which starts again on a port error.
    void setReportsLinkFailure(bool reports) { m_reportsLinkFailure = reports; }
    void linkFailed() override;

private:
    /// Replaces the inner client; the old one may be reporting right now, so it is kept until the
    /// next pass starts.
    void replaceClient(CommunicationControllerClient* client);

    DeviceModeSelectorListener* m_listener;
    TimeoutListener* m_timeoutListener;
    ECUInfo::EcuMode m_sourceMode;
    ECUInfo::EcuMode m_targetMode;
    ECUInfo::EcuMode m_reachedMode = ECUInfo::MODE_UNKNOWN;
    int m_state = STATE_SEND;
    bool m_reportsLinkFailure = false;
    ModeSelectCmdArray m_commands;
    std::unique_ptr<CommunicationControllerClient> m_client;
    std::unique_ptr<CommunicationControllerClient> m_retired;
    unsigned m_attempts = 0;
    unsigned m_originalBaudRate = 0;
    int m_commandPause = 0;
    PortHandle m_port;
    std::vector<int> m_baudRates;
};

class BaudRateSelector : public CommunicationControllerClient,
                         public DeviceModeSelectorListener,
                         public PortScannerListener,
                         public TimeoutListener
{
public:
    enum State
    {
        STATE_CLIENT = 0,
        STATE_SEND = 1,
        STATE_WAIT_OK = 2,
        STATE_DONE = 3,
        STATE_FAILED = 4
    };
    static constexpr int OkTimeoutMs = 100;

    BaudRateSelector(BaudRateSelectorListener* listener, TimeoutListener* timeoutListener,
                     CommunicationBase* port, const std::vector<int>& baudRates, ECUInfo::EcuMode mode,
                     unsigned currentBaudRate, unsigned newBaudRate);
    ~BaudRateSelector() override;

    /// "mcB" and the divisor in upper-case hexadecimal; empty for a rate the command cannot express.
    static wxString rateCommand(unsigned rate);

    bool startProcess() override;
    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    bool isFinished() override { return m_state == STATE_DONE || m_state == STATE_FAILED; }
    void finish() override;
    /// The running sub-client's pause (a mode command's time on the wire).
    int getInterWriteDelay() override;

    void OnDeviceModeSelected(ECUInfo::EcuMode mode) override;
    void OnDeviceFound(PortScannerEvent& event) override;
    void OnDeviceNotFound() override;
    void OnTimeout() override;

    /// The rate the device answers at when the change ended (reported to the listener).
    unsigned getReachedBaudRate() const { return m_reachedBaudRate; }

private:
    void replaceClient(CommunicationControllerClient* client);

    BaudRateSelectorListener* m_listener;
    TimeoutListener* m_timeoutListener;
    PortHandle m_port;
    ECUInfo::EcuMode m_startMode;
    unsigned m_newBaudRate;
    unsigned m_reachedBaudRate = 0;
    int m_state = STATE_CLIENT;
    std::unique_ptr<CommunicationControllerClient> m_subClient;
    std::unique_ptr<CommunicationControllerClient> m_retired;
    std::unique_ptr<StringRecognizer> m_okRecognizer;
    bool m_enteringMan = false;
    std::vector<int> m_baudRates;
};
