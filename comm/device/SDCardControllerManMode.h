// The SD-card controller for an ECU reached through its text menu: each card operation brings the
// link to the SD-card baud rate and the ECU into Man mode as needed, then runs the operation's client.
#pragma once

#include "comm/device/LinkWork.h"
#include "comm/device/SDCardControllerBase.h"
#include "comm/link/CommunicationControllerClient.h"

#include <atomic>
#include <memory>
#include <mutex>

class QuorDeviceControllerBase;
class SDCardLineLedger;
class SDCardManClient;

class SDCardControllerManMode : public SDCardControllerBase,
                                public DeviceModeSelectorListener,
                                public BaudRateSelectorListener,
                                public TimeoutListener
{
public:
    enum Operation
    {
        OP_NONE = 0,
        OP_SEARCH,
        OP_DOWNLOAD,
        OP_SUMMARY,
        OP_START_LOG,
        OP_STOP_LOG,
        OP_ERASE,
        OP_FW_VERSION
    };

    SDCardControllerManMode();
    SDCardControllerManMode(QuorDeviceControllerBase* controller, wxEvtHandler* handler);
    /// Ends what the card's operation runs on the link (LinkWork::end): its clients report here.
    ~SDCardControllerManMode() override;

    void setDeviceController(QuorDeviceControllerBase* controller)
    {
        m_controller = controller;
        m_link.setController(controller);
    }
    void setEventHandler(wxEvtHandler* handler) override { m_eventHandler = handler; }
    /// The ECU the card's next operations are given for (its serial number; empty when none is known): what
    /// a client sends again after a silence that changes the card goes only to that ECU.
    void setUnit(const wxString& unit)
    {
        std::lock_guard<std::mutex> guard(m_unitLock);
        m_unit = unit;
    }

    /// The next card command's client asks who answers before its first byte (a question stood open since
    /// the link last read it, while the cable may have moved).
    void asksWhoAnswersFirst() { m_asksFirst = true; }

    void search() override;
    void download(const MMCFilesDesc& file) override;
    /// Brings the link to the card's rate and the ECU into Man mode as a download does, then runs the
    /// summary's client.
    void createSummary(const MMCFilesDesc& file) override;
    void abort() override;
    void startLog() override { runLogger(OP_START_LOG); }
    void stopLog() override { runLogger(OP_STOP_LOG); }
    void erase() override { runLogger(OP_ERASE); }
    void getFwVersion() override { runLogger(OP_FW_VERSION); }
    void getStatus() override {}
    bool isBusy() override { return false; }
    void reenableRealtime() override {}
    void resume(int = 0) override {}
    void OnSDCardEvent(SDCardEvent& event) override;
    /// The client on the link stops where it is (told by no event the owner takes), and the card takes
    /// an operation again.
    void abandon() override;
    unsigned blocksRead() const override;
    unsigned downloadBlocks() const override;
    unsigned downloadedBlocks() const override;

    void OnDeviceModeSelected(ECUInfo::EcuMode mode) override;
    void OnBaudrateChanged(unsigned int baudRate) override;
    void OnTimeout() override;

    int getPendingOperation() const { return m_pending; }
    /// The SD-card baud rate from the settings, read afresh: the preferred rate when the serial rate is
    /// fixed, else the card's own.
    static int configBaudRate();

private:
    bool portAtCardRate() const;
    void switchToManMode();
    void changeBaudRate();
    void runLogger(Operation operation);
    /// The client a mode switch leads to (the download and the summary take the stored file); null for
    /// none.
    CommunicationControllerClient* clientFor(int operation);
    void postFailure(unsigned type);
    /// A logging command's client, on the line's ledger and given for the card's ECU.
    CommunicationControllerClient* logger(int command);
    /// Gives the client the line's ledger, so that it never takes the rest of an answer to the client
    /// before it (a cancelled download) for its own.
    CommunicationControllerClient* onLine(SDCardManClient* client);
    /// An operation begins: what it reads is counted from here.
    void begin(Operation operation);

    wxEvtHandler* m_eventHandler = nullptr;
    QuorDeviceControllerBase* m_controller = nullptr;
    // Set on the GUI thread, where the clients' reports read it too.
    std::atomic<int> m_pending{OP_NONE};
    std::mutex m_fileLock;
    MMCFilesDesc m_file;
    std::mutex m_unitLock;
    wxString m_unit;
    std::shared_ptr<SDCardLineLedger> m_ledger;
    /// Taken by the next logging command's client (asksWhoAnswersFirst).
    std::atomic<bool> m_asksFirst{false};
    /// The ledger's blocks as the running operation began.
    unsigned m_blocksAtBegin = 0;
    /// The ledger's kept sectors of downloaded logs as the running operation began.
    unsigned m_logBlocksAtBegin = 0;
    /// The running download's sectors in all, as its client reads them; 0 when its log names no end.
    unsigned m_downloadBlocks = 0;
    /// The link's own: the card's commands name their ECU on the request road.
    LinkWork m_link;

    wxDECLARE_DYNAMIC_CLASS(SDCardControllerManMode);
};
