// The Man-mode clients of the ECU's SD card: logging commands (start, stop, erase, firmware version),
// the card file search, the log download and the log summary. Each speaks the menu's "ms" commands on
// the link's worker and reports only by SDCardEvents posted to its handler.
#pragma once

#include "comm/device/sdcard/SDCardFile.h"
#include "comm/link/CommunicationControllerClient.h"
#include "common/Descriptors.h"
#include "common/ProcessBase.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class wxEvtHandler;
class SDCardEvent;

/// The bytes the card still owes on one line: every command adds the length of its answer, every byte
/// received takes one off. A client that is cancelled leaves its answer owed, so the next client on the
/// line knows how much of what arrives is not its own.
class SDCardLineLedger
{
public:
    void asked(long bytes) { m_owed += bytes; }
    void received(long bytes);
    long owed() const { return m_owed; }
    /// The card will not send the rest (its answer was lost): nothing is owed any more.
    void forgive() { m_owed = 0; }
    /// A whole sector's answer came for one of the clients.
    void blockAnswered() { ++m_blocks; }
    /// Sectors answered on the line so far, for the owner that tells how far an operation got.
    unsigned blocksAnswered() const { return m_blocks; }
    /// Sectors of a downloaded log that came, each once: the sectors an answer brings past the log's end,
    /// and those of an answer asked for again, are not counted.
    void logBlocksKept(unsigned blocks) { m_logBlocks += blocks; }
    unsigned logBlocks() const { return m_logBlocks; }

private:
    std::atomic<long> m_owed{0};
    std::atomic<unsigned> m_blocks{0};
    std::atomic<unsigned> m_logBlocks{0};
};

/// What the clients share: the handler of their events and the sending of a command.
class SDCardManClient : public CommunicationControllerClient
{
public:
    explicit SDCardManClient(wxEvtHandler* handler)
        : m_handler(handler), m_ledger(std::make_shared<SDCardLineLedger>())
    {
    }

    wxEvtHandler* getHandler() const { return m_handler; }
    /// "%06x" (or "%06X") of a sector masked to 24 bits.
    static std::string sectorText(unsigned int sector, bool upper);
    /// The bytes the card answers to `commands` (one or more "ms" commands sent together).
    static long answerLength(const std::string& commands);
    /// The clients that run one after another on one line share its ledger; before the client runs.
    void shareLedger(std::shared_ptr<SDCardLineLedger> ledger)
    {
        if (ledger)
            m_ledger = std::move(ledger);
    }
    const SDCardLineLedger& ledger() const { return *m_ledger; }
    /// The line's ledger, shared or the client's own.
    std::shared_ptr<SDCardLineLedger> sharedLedger() const { return m_ledger; }
    /// `unit` is the serial number of the ECU the client's operation was given for (empty: none known). A
    /// command that changes the card is sent again after a silence only once the ECU that answers has told
    /// that number: the cable may have gone over to another ECU while the line was silent.
    void givenFor(const wxString& unit) { m_unit = unit; }
    /// The int of the COMM_FAILED a client posts when another ECU answers than the one it was given for
    /// (its variant the reason): nothing more of the operation went.
    static constexpr int AnotherEcuAnswers = 43;

protected:
    /// Silence after which the line counts as quiet; serial adapters deliver in bursts some
    /// milliseconds apart.
    static constexpr int QuietMs = 100;
    /// Silence after which the rest of an owed answer is taken as lost: far beyond any pause of a card
    /// that is still sending, a loaded host or a USB adapter.
    static constexpr int LostAnswerMs = 3000;
    /// True once every owed byte has arrived and the line has been quiet for a while: the rest of an
    /// answer to an aborted client (or to a request given up) must not be taken for this client's
    /// answer, so a client sends nothing before.
    bool lineQuiet() const { return m_quiet; }
    /// Called first in read(): false (and the bytes dropped) while the line is not yet quiet.
    bool drain(int length);
    /// Drops whatever is still on its way and waits for a quiet line again before the next command:
    /// after an answer that is not the one asked for.
    void resynchronise();
    /// Posts an SDCardEvent (id 0) of `type`, with `value` as its int unless it is -1.
    void post(unsigned int type, int value = -1);
    void postProgress(unsigned int type, double percent);
    /// Hands `event` to the handler through the report handle (dropped once the owner's end closed it).
    void deliver(const SDCardEvent& event);
    /// Sends `text` and counts its answer as owed on the line.
    void send(unsigned char* buffer, int& length, const std::string& text);
    /// The same for a command of the menu outside the card's, whose answer is `answerBytes` long.
    void send(unsigned char* buffer, int& length, const std::string& text, long answerBytes);
    /// A whole sector of an answer came (counted on the line's ledger).
    void blockAnswered() { m_ledger->blockAnswered(); }
    void logBlocksKept(unsigned blocks) { m_ledger->logBlocksKept(blocks); }

    /// What the ECU told when asked who it is before a command is sent again.
    enum class Identity
    {
        PENDING, ///< not all of the answer is in yet
        SAME,    ///< the ECU the client was given for
        ANOTHER, ///< another ECU: the handler was told (COMM_FAILED with the reason), nothing more may go
        NONE     ///< no answer
    };
    /// Whether the client knows the ECU it was given for, so that it asks who answers before a repeat.
    bool knowsItsEcu() const { return !m_unit.empty(); }
    /// Asks the ECU's serial number.
    void askIdentity(unsigned char* buffer, int& length);
    /// Reads the answer to askIdentity.
    Identity identityAnswered(const unsigned char* data, int length);

private:
    wxEvtHandler* m_handler;
    std::shared_ptr<SDCardLineLedger> m_ledger;
    wxString m_unit;
    std::string m_identityAnswer;
    CommunicationTimer m_identityWatch;
    bool m_quiet = false;
    CommunicationTimer m_silence;
};

enum SDLogCommand
{
    SD_LOG_START = 0,
    SD_LOG_STOP = 1,
    SD_LOG_ERASE = 2,
    SD_LOG_FW_VERSION = 3
};

/// Start, stop and erase card logging; read the card's firmware version.
class SDCardK7Logger : public SDCardManClient
{
public:
    enum State
    {
        SEND_START,
        SEND_STATUS,
        CHECK_START,
        SEND_STOP,
        CHECK_STOP,
        SEND_ERASE,
        WAIT_AFTER_ERASE,
        SEND_ERASE_STATUS,
        CHECK_ERASE_STATUS,
        SEND_BLOCK0,
        CHECK_BLOCK0,
        SEND_FW_VERSION,
        CHECK_FW_VERSION,
        DONE,
        FAILED,
        SEND_SERIAL,
        CHECK_SERIAL
    };
    static constexpr unsigned StartBusyLimit = 250;
    static constexpr unsigned EraseBusyLimit = 10;
    static constexpr unsigned EraseRetryLimit = 4;
    static constexpr unsigned ClockRetryLimit = 7;

    SDCardK7Logger(SDLogCommand command, wxEvtHandler* handler);

    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    bool isFinished() override { return m_state == DONE || m_state == FAILED; }
    void finish() override {}

    SDLogCommand getCommand() const { return m_command; }
    int getState() const { return m_state; }
    /// A question stood open since the link last read who answers: the ECU tells its serial number before
    /// the command's first byte goes (when the client knows its ECU; after givenFor).
    void asksWhoAnswersFirst() { repeatOnItsEcu(m_state); }

    /// How long the card needs after "msc" before its status is asked (10 s; tests shorten it).
    static unsigned& defaultEraseWaitMs();
    unsigned m_eraseWaitMs = defaultEraseWaitMs();
    /// How long a start may go without any answer before it counts as a time-out.
    unsigned m_startSilenceMs = 20000;

private:
    void waitAfterErase();
    void checkStart(unsigned char* data, int length);
    void checkEraseStatus(unsigned char* data, int length);
    void checkBlock0(unsigned char* data, int length);
    void checkFwVersion(unsigned char* data, int length);
    /// Sends from `sendState` again after a silence (the erase's wait is one): on the ECU the client was
    /// given for only, which tells who it is first when it is known.
    void repeatOnItsEcu(int sendState);
    /// The ECU told who it is before a command is sent again.
    void checkSerial(unsigned char* data, int length);
    /// Collects a sector answer; true when all of it came. Silence past the timer repeats the request
    /// from `repeatState`, up to the retry limit.
    bool blockArrived(unsigned char* data, int length, int repeatState);

    SDLogCommand m_command;
    int m_state;
    std::vector<unsigned char> m_block;
    unsigned m_statusTries = 0;
    unsigned m_clockRetries = 0;
    unsigned m_busy = 0;
    unsigned m_eraseRetries = 0;
    int m_afterIdentity = SEND_ERASE;
    CommunicationTimer m_eraseWatch;
    CommunicationTimer m_startSilence;
};

/// Lists the logs on the card into SDStaticInfo::m_mmcdescarr.
class SDCardFileSearch : public SDCardManClient
{
public:
    enum State
    {
        GET_STATUS_BEFORE_GET,
        CHECK_STATUS_BEFORE_GET,
        SEND_DISABLE,
        CHECK_DISABLE,
        GET_LAST_START_IDX,
        CHECK_LAST_START_IDX,
        GET_STOP_IDX,
        CHECK_STOP_IDX,
        GET_DATA_SIZE,
        CHECK_DATA_SIZE,
        GET_INODE,
        CHECK_INODE,
        FINISH_INODE,
        SEARCH_END,
        DONE,
        FAILED,
        ASK_IDENTITY,
        CHECK_IDENTITY
    };
    static constexpr int AnswerReads = 800;
    /// The result of a search that found another ECU than the one it was given for (already told).
    static constexpr int AnotherEcuResult = -43;
    static constexpr unsigned RequestRetryLimit = 9;
    static constexpr unsigned BusyLimit = 20;

    explicit SDCardFileSearch(wxEvtHandler* handler);

    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    bool isFinished() override { return m_state == DONE || m_state == FAILED; }
    void finish() override;

    int getResult() const { return m_result; }

private:
    void request(unsigned char* buffer, int& length, unsigned int sector, bool upper, int checkState);
    using SDCardManClient::request;
    bool collect(unsigned char* data, int length);
    void unanswered(int sendState);
    void checkStatusBeforeGet(unsigned char* data, int length);
    void checkLastStartIdx();
    void startStopSearch();
    void checkStopIdx();
    void checkDataSize();
    void checkInode();
    void finishInode();

    int m_state;
    int m_returnState = GET_LAST_START_IDX;
    unsigned int m_current = 0;
    unsigned int m_lastStart = 0;
    std::unique_ptr<SDStopIndexSearch> m_stopSearch;
    unsigned int m_stopIdx = 0;
    int m_dataSize = -2;
    bool m_requestDue = true;
    std::vector<unsigned char> m_block;
    std::vector<SDIndexEntry> m_entries;
    int m_result = 0;
    int m_silentReads = 0;
    unsigned m_requestRetries = 0;
    unsigned m_busy = 0;
    bool m_ran = false;
};

/// Fetches the sectors of one log.
class SDCardFileDownloader : public SDCardManClient, public Interruptable
{
public:
    enum State
    {
        GET_STATUS,
        CHECK_STATUS,
        SEND_DISABLE,
        CHECK_DISABLE,
        REQUEST_SECTORS,
        READ_SECTORS,
        TIMED_OUT,
        DONE,
        ABORTED,
        ASK_IDENTITY,
        CHECK_IDENTITY,
        ANOTHER_ECU
    };
    static constexpr int AnswerReads = 150;
    static constexpr unsigned RetryLimit = 9;
    static constexpr unsigned BusyLimit = 10;

    /// `sectorsPerRequest` is 1 or 60; any other value counts as 1.
    SDCardFileDownloader(const MMCFilesDesc& file, wxEvtHandler* handler, unsigned sectorsPerRequest);

    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    /// An abort wins over whatever state the worker moves to.
    bool isFinished() override
    {
        return m_aborted || m_state == TIMED_OUT || m_state == DONE || m_state == ANOTHER_ECU;
    }
    void finish() override;
    void Abort() override { m_aborted = true; }

    const MMCFilesDesc& getFile() const { return m_file; }
    unsigned getSectorsPerRequest() const { return m_sectorsPerRequest; }

private:
    /// The status is asked again (its "msd" stops the card's logging) after a silence: who answers first.
    void askAgain();
    void checkStatus(unsigned char* data, int length);
    void readSectors(unsigned char* data, int length);
    double progressSpan() const;

    MMCFilesDesc m_file;
    unsigned m_sectorsPerRequest;
    int m_state = GET_STATUS;
    std::vector<unsigned char> m_block;
    unsigned int m_current;
    unsigned int m_last;
    /// The log's sectors before this one have come; each is counted in the ledger once.
    uint64_t m_logSectorsTo;
    std::vector<unsigned char> m_output;
    bool m_requestDue = true;
    uint16_t m_timeoutCounter = 0;
    unsigned m_statusRetries = 0;
    unsigned m_sectorRetries = 0;
    unsigned m_busy = 0;
};

/// Samples one log and builds its summary.
class SDCardFileSummary : public SDCardManClient, public Interruptable
{
public:
    enum State
    {
        GET_STATUS,
        CHECK_STATUS,
        GET_SECTOR,
        CHECK_SECTOR,
        TIMED_OUT,
        STATUS_FAILED,
        DONE,
        ABORTED
    };
    static constexpr unsigned ReadsPerSector = 5;
    static constexpr unsigned TimeoutLimit = 5;
    static constexpr unsigned BusyLimit = 10;

    SDCardFileSummary(const MMCFilesDesc& file, wxEvtHandler* handler);

    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    bool isFinished() override
    {
        return m_aborted || m_state == TIMED_OUT || m_state == STATUS_FAILED || m_state == DONE;
    }
    void finish() override;
    void Abort() override { m_aborted = true; }

    const MMCFilesDesc& getFile() const { return m_file; }

private:
    void checkStatus(unsigned char* data, int length);
    void checkSector(unsigned char* data, int length);
    void advance();

    MMCFilesDesc m_file;
    int m_state = GET_STATUS;
    unsigned int m_current;
    unsigned int m_step;
    std::vector<unsigned char> m_block;
    bool m_requestDue = true;
    bool m_skipFirst = true;
    long m_samples = 0;
    unsigned m_retries = 0;
    unsigned m_busy = 0;
    unsigned m_timeouts = 0;
    std::unique_ptr<wxVariantHash> m_summary;
    wxVariantHash m_totals;
};
