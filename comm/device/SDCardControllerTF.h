// The SD-card controller for an ECU connected in trigger-frame mode: every card operation (list, summary,
// download, start, stop, erase, firmware version, status) is a step machine on the GUI thread that sends
// one SD-card request of the trigger-frame link at a time and moves on with each answer.
#pragma once

#include "comm/device/SDCardControllerBase.h"
#include "comm/device/sdcard/SDCardFile.h"
#include "common/wxVariantHash.h"
#include "data/QuorCommand.h"

#include <cstdint>
#include <memory>
#include <vector>

class GeneralEvent;
class QuorDeviceControllerBase;
class TriggerFrameController;
class TriggerFrameEvent;
class TriggerFrameSDCardEvent;

class SDCardControllerTF : public SDCardControllerBase
{
public:
    enum State
    {
        IDLE = 0,
        SEARCH,
        DOWNLOAD,
        CREATE_SUMMARY,
        START_LOG,
        STOP_LOG,
        ERASE,
        SD_FWVER,
        GETSTATUS
    };
    /// Response codes of the trigger-frame SD-card answers.
    enum Response
    {
        COMMAND_OK = 0,
        OTHER_IN_PROGRESS,
        BLOCK_READ,
        CRC_ERROR,
        STATUS,
        ERASING,
        RESPONSE_ERROR,
        /// The ECU refused the request with an error answer; the ECU state holds its error code.
        REFUSED,
        /// The link dropped the request (given for another ECU than the one that answers): no answer comes.
        DROPPED
    };
    /// ECU states of a status answer.
    static constexpr int CardLoggingDisabled = 1;
    static constexpr int CardLoggingRunning = 2;
    /// The value of an INTERRUPTED event whose reason the link has told the user already (dropped()).
    static constexpr int InterruptedToldByTheLink = 1;

    // Limits of answers in a row that did not bring what was asked for.
    static constexpr unsigned StatusWaitLimit = 51;
    static constexpr unsigned SearchBlockLimit = 50;
    static constexpr unsigned UnknownAnswerLimit = 10;
    static constexpr unsigned SummaryBlockLimit = 50;
    static constexpr unsigned DownloadBlockLimit = 10;
    /// Answers of a block that hold no data (all 0x00 or 0xFF) before the red warning line.
    static constexpr unsigned InvalidBlockWarnAfter = 3;
    /// Such answers in a row before a download gives up: a log that reaches into empty sectors would
    /// otherwise be read for ever.
    static constexpr unsigned InvalidBlockLimit = 20;
    static constexpr unsigned StartPollLimit = 10;
    static constexpr unsigned ErasePollLimit = 30;
    static constexpr unsigned EraseRepeatLimit = 3;
    static constexpr unsigned EraseAnswerLimit = 31;
    static constexpr int StartPollWaitMs = 500;
    static constexpr int ErasePollWaitMs = 250;

    SDCardControllerTF(wxEvtHandler* owner, TriggerFrameController* controller);
    ~SDCardControllerTF() override;

    void setEventHandler(wxEvtHandler* owner) override { m_owner = owner; }
    /// The ECU the card's operations are given for when none is given through a command's scope as they
    /// start (the card's window's buttons: the ECU it was opened for).
    void setUnit(const OperationUnit& unit) { m_unit = unit; }
    const OperationUnit& unit() const { return m_unit; }
    wxEvtHandler* getEventHandler() const { return m_owner; }

    void search() override;
    void download(const MMCFilesDesc& file) override;
    void createSummary(const MMCFilesDesc& file) override;
    void abort() override { m_aborted = true; }
    void startLog() override;
    void stopLog() override;
    void erase() override;
    void getFwVersion() override;
    void getStatus() override;
    bool isBusy() override { return m_state != IDLE; }
    void reenableRealtime() override;
    void resume(int rate = 0) override;
    void OnSDCardEvent(SDCardEvent&) override {}

    void OnTriggerFrameSDCardEvent(TriggerFrameSDCardEvent& event);
    void OnTriggerFrameEvent(TriggerFrameEvent& event);
    void OnGeneralEvent(GeneralEvent& event);

    int getState() const { return m_state; }
    /// The trigger-frame link of a device controller whose ECU is connected in trigger-frame mode; null
    /// otherwise.
    static TriggerFrameController* linkOf(QuorDeviceControllerBase* deviceController);
    void abandon() override;
    unsigned blocksRead() const override { return m_blocksRead; }
    unsigned downloadBlocks() const override;
    unsigned downloadedBlocks() const override { return m_currentBlock - m_fileDesc.m_startIdx; }
    /// Forgets the link without touching it, for a link that is gone.
    void detach() { m_triggerFrameController = nullptr; }
    TriggerFrameController* link() const { return m_triggerFrameController; }
    static wxString stateToString(int state);
    /// What the user is told when the ECU refused a card request with this error code.
    static wxString refusalText(int errorCode);

private:
    bool claim(State state);
    void sendEvent(unsigned type, const wxVariant& value);
    void sendEvent(unsigned type, int value = -1);
    void sendFinishEvent(int result, bool recordRefresh);
    void endSearch(int result);
    void failSearch(unsigned type);
    /// Reads one index sector's entries; true for an unknown inode version.
    bool checkInode(const unsigned char* sector);
    void releaseBuffer() { m_buffer.reset(); }
    void finishOperation();

    void ResponseToSearch(const TriggerFrameSDCardEvent& event);
    void searchFirstPass(const TriggerFrameSDCardEvent& event);
    void searchStopIndex(const TriggerFrameSDCardEvent& event);
    void searchSecondPass(const TriggerFrameSDCardEvent& event);
    void startStopIndexSearch(unsigned lower);
    void buildList();
    void ResponseToDownload(const TriggerFrameSDCardEvent& event);
    void requestDownloadBlock();
    double downloadPercent() const;
    void ResponseToSummary(const TriggerFrameSDCardEvent& event);
    void summaryRequest();
    void finishSummary();
    void ResponseToStart(const TriggerFrameSDCardEvent& event);
    void ResponseToStop(const TriggerFrameSDCardEvent& event);
    void ResponseToErase(const TriggerFrameSDCardEvent& event);
    void endErase(unsigned type);
    void ResponseToFWVersion(const TriggerFrameSDCardEvent& event);
    void ResponseToStatus(const TriggerFrameSDCardEvent& event);
    /// The ECU refused a request of the running operation: it ends at once as COMM_FAILED with the
    /// reason, and realtime polling comes back when the operation had switched it off.
    void refused(int errorCode);
    /// The link dropped a request of the running operation: it ends at once, as interrupted (the link told
    /// the user why), with realtime polling back as refused() brings it.
    void dropped();
    /// Back to idle after an operation ended: its steps, retries, buffer and summary forgotten.
    void endOperation();

    wxEvtHandler* m_owner;
    TriggerFrameController* m_triggerFrameController;
    /// The ECU of the running operation, taken as it starts; each of its later steps, sent from an
    /// answer's event, carries it.
    OperationUnit m_unit{wxString(), wxString()};
    int32_t m_state = IDLE;
    bool m_aborted = false;
    bool m_realtimeWasOn = false;
    uint32_t m_retries = 0;
    bool m_requestDue = false;
    bool m_resumed = false;
    unsigned m_blocksRead = 0;

    // Search.
    uint8_t m_searchStep = 0;
    int32_t m_unknownAnswers = 0;
    unsigned m_firstPassFailures = 0;
    unsigned m_nextBlock = 0;
    unsigned m_firstDataBlock = SDCardFile::DataAreaStart;
    unsigned m_lowerBlock = 0;
    unsigned m_upperBlock = 0;
    unsigned m_lastWrittenBlock = 0;
    int32_t m_cardDataSize = 0;
    bool m_changeBaudrate = false;
    std::unique_ptr<SDStopIndexSearch> m_stopSearch;
    std::vector<SDIndexEntry> m_entries;

    // Summary.
    uint8_t m_summaryStep = 0;
    bool m_skipSample = false;
    int32_t m_summaryDataType = 0;
    unsigned m_summaryStart = 0;
    unsigned m_sampleStride = 1;
    int32_t m_sampleCount = 0;
    std::unique_ptr<wxVariantHash> m_summary;
    wxVariantHash m_accumulator;

    // Download and summary.
    unsigned m_currentBlock = 0;
    unsigned m_endBlock = 0;

    // Download.
    uint8_t m_downloadStep = 0;
    MMCFilesDesc m_fileDesc;
    std::unique_ptr<std::vector<unsigned char>> m_buffer;
    uint8_t m_badBlockAnswers = 0;

    // Start, firmware version, erase.
    bool m_startRequested = false;
    bool m_blockZeroRequested = false;
    int32_t m_eraseAnswers = 0;
    uint8_t m_eraseStep = 0;
    uint8_t m_eraseRepeats = 0;
};
