// A Modbus device in place of the ECU: page commands become holding-register reads and writes
// (byte offset o of page p lives in register p × 256 + o / 2, high byte first), a realtime block is
// polled, and every answer reaches the program as a VEZA packet, as an ECU's would.
#pragma once

#include "common/Containers.h"
#include "modbus/ModbusClient.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <deque>
#include <mutex>
#include <set>

struct QuorModbusConfig
{
    /// Page to the byte offset of its last parameter (the description's map, not owned).
    const Int2IntHashBase* pageSizes = nullptr;
    uint8_t deviceId = 1;
    uint16_t realtimeAddress = 0x2100;
    uint8_t realtimeLength = 11;
    /// Registers of read-only parameters: page writes to them are refused.
    std::set<uint16_t> readOnly;
};

class QuorModbusClient : public wxEvtHandler, public CommunicationControllerClient, public IModbusEventHandler
{
public:
    static constexpr int VezaModbusRead = 200;
    static constexpr int VezaUpdateFrequency = 148;
    static constexpr int MaxPage = 32;
    /// Registers of one page packet: 2 + 2 × 99 bytes fit the packet's one-byte length.
    static constexpr int MaxGroupSize = 99;

    QuorModbusClient(wxEvtHandler* handler, QuorModbusConfig config);
    ~QuorModbusClient() override;

    void setRealtimeEnabled(bool on) { m_realtimeEnabled = on; }
    void enableDelayedMode(unsigned ms);
    void disableDelayedMode();

    /// An application's request, carried over this link; its report goes to the handler.
    bool request(ModbusRequestPtr request) { return m_modbusClient.request(std::move(request)); }
    void request(std::unique_ptr<QuorCommand> command) override;

    bool startProcess() override;
    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    bool isFinished() override { return false; }
    void finish() override {}

    void onModbusEvent(GeneralEvent& event) override { onModbusExchange(event, nullptr); }
    void onModbusExchange(GeneralEvent& event, const ModbusRequest* request) override;

    /// Own reads waiting or in progress.
    size_t pendingReads() const;
    ModbusClient& link() { return m_modbusClient; }

    /// Counts one realtime answer at `second`; returns the previous second's count when a new second
    /// begins, else -1.
    int countRealtimeAnswer(long second);

private:
    enum Kind
    {
        PAGE_READ = 0,
        REALTIME_READ = 4
    };
    struct OwnRead
    {
        Kind kind;
        int page = 0;
        int groupSize = 0;
        int memberIndex = 0;
        bool active = false;
    };

    void requestReadPage(int page);
    void requestReadAllPages();
    void requestReadRealtime();
    void requestWritePage(int page, int offset, unsigned value);
    void activateNextRequest();
    void issue(uint16_t start, uint16_t quantity);
    void fail();
    void onOwnAnswer(GeneralEvent& event);
    /// The end of a page write: the program's own, told in the log and to no window.
    void onOwnWriteEnd(GeneralEvent& event);
    void postPacket(int type, const std::vector<unsigned char>& payload);
    void OnTimer(wxTimerEvent&);

    wxEvtHandler* m_eventHandler;
    ModbusClient m_modbusClient;
    QuorModbusConfig m_config;
    std::atomic<bool> m_realtimeEnabled{false};
    std::atomic<bool> m_delayedMode{false};
    mutable std::mutex m_mutex;
    std::deque<OwnRead> m_requests;
    std::vector<unsigned char> m_buffer;
    // The requestId() of the own request on the link (0: none); its reports are told apart from the
    // application's by it. An address would not do: a freed request's may be the next one's.
    int m_outstanding = 0;
    // The requestId()s of the page writes on the link: their ends are the link's own, not a window's.
    std::set<int> m_ownWrites;
    long m_lastSecond;
    int m_answerCount = 0;
    bool m_expectHighByte = true;
    int m_writePageId = 0;
    int m_writeOffset = 0;
    uint16_t m_writeAddress = 0;
    uint16_t m_writeValue = 0;
    wxTimer m_delayTimer;
    unsigned m_delayPeriod = 100;
};

class CommunicationConfig;

/// The client the device controller runs for a Modbus device: slave address, realtime block and
/// polling from the link's settings, page sizes from the process-wide ECU description.
CommunicationControllerClient* CreateQuorModbusClient(wxEvtHandler* deviceController,
                                                      const CommunicationConfig& config);

/// Hands `request` to `client` when it is the Modbus device's client; whether the client took it.
bool RequestOverQuorModbusClient(CommunicationControllerClient* client, ModbusRequestPtr request);
/// Why a window's request is refused while the link runs another client than the Modbus device's (it was
/// started for an ECU, or looks for the Modbus device again after its cable was pulled).
inline constexpr const char* ModbusLinkNotUp = "the link to the Modbus device is not up";
