// The MegaTune-style link once connected: the settings record of the link (MegatuneConfig), the
// connected client that serves requests and polls realtime data (Megatune), and the page synchroniser
// that measures the realtime answer and reads every page before it (MegatuneSyncer).
#pragma once

#include "comm/device/DeviceDetector.h"
#include "comm/device/DeviceFrameReceiver.h"
#include "comm/device/DeviceLinkConstants.h"
#include "comm/device/MegatuneHelper.h"
#include "comm/link/CommunicationControllerClient.h"
#include "comm/packets/VEZAParser.h"
#include "firmware/id/FirmwareVersion.h"

#include <wx/event.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class VEZADescriptor;
class VEZAPacket;

/// Settings and results of the MegaTune-style link; copied by value (a copy shares the page packets).
class RequestAdmission;

class MegatuneConfig
{
public:
    enum CheckType
    {
        CHECK_LENGTH = 0,
        CHECK_CRC = 1,
        CHECK_TRIGGER = 2
    };

    int minRealtimeLength = 45;
    int maxRealtimeLength = 128;
    int realtimeCheckType = CHECK_LENGTH;
    int realtimeFallback = 0;
    int pageCheckType = CHECK_LENGTH;
    bool hasPageSizeAndCrc = false;
    int device = ECUInfo::DEVICE_K7;
    FirmwareVersion firmwareVersion;
    wxString realtimeCommand = "D";
    int realtimeLength = 100;
    int realtimeSubtype = 1;
    std::map<int, int> pageSizes;
    std::map<int, int> pageCrcs;
    std::vector<std::shared_ptr<VEZAPacket>> pages;
    int rtTimeout = 10;
    int interWriteDelay = 0;
    int rtErrorCount = 3;
    int rtDelay = 0;

    static wxString checkTypeName(int type);
};

class Megatune : public CommunicationControllerClient
{
public:
    enum State
    {
        MT_IDLE = 0,
        MT_WAIT_REALTIME = 1,
        MT_WAIT_PAGE = 2,
        MT_CLEAR = 3,
        MT_CRC_RECOVERY = 4,
        MT_FINISHED = 5,
        MT_WAIT_IDENTITY = 6
    };
    /// A realtime request leaves while the previous answer is still arriving, once this many bytes of
    /// it came (with no minimum interval set).
    static constexpr int PipelineThreshold = 33;
    /// After a raw command: the line's silence that ends the draining of its answer, and the longest drain.
    static constexpr int RawClearSilenceMs = 100;
    static constexpr int RawClearMaxMs = 2000;
    /// Raw commands waiting for the line at most; a newer one pushes out the oldest, as each drains for
    /// RawClearSilenceMs and a stream of them (passed-on dash records) would otherwise pile up unbounded.
    static constexpr size_t MaxPendingRawCommands = 16;
    /// After a hold: the line's silence that ends the ECU's stream before the polls resume, and the
    /// longest wait for it (a stream that never stops is then polled over).
    static constexpr int StreamQuietMs = 100;
    static constexpr int StreamQuietMaxMs = 2000;
    /// The link counts as lost only once the ECU has sent nothing for this long (and more answers than
    /// the tolerated realtime error count went missing in a row). A loaded host holds the line's bytes or
    /// the client's thread for up to about a second; a pulled cable is silence that never ends, and is
    /// still reported within two seconds with room for the worker's pass and the window's reaction.
    static constexpr int LinkLostSilenceMs = 1500;
    /// After a realtime time-out the request is asked again, then every this many milliseconds.
    static constexpr int ReaskIntervalMs = 100;
    /// An answer (realtime or page) that comes after the line was silent this long beyond what the line
    /// needed at its rate to bring it may be another ECU's (a cable moved to another car behind an adapter
    /// that stayed plugged in): the ECU is asked who it is before any write, burn or command goes, and
    /// nothing it said meanwhile confirms a write. Far below LinkLostSilenceMs, above any pause of a
    /// streaming ECU.
    static constexpr int IdentityGapMs = 250;
    /// How long each answer of that identity read is awaited before its command is asked again; the read
    /// ends the link only once the line was silent for LinkLostSilenceMs.
    static constexpr int IdentityAnswerMs = 1000;
    /// The line's silence, once no answer is owed, before the identity read's first command goes.
    static constexpr int IdentityQuietMs = 300;
    /// Answers given up as late or lost that are still awaited at most: more than a silence up to the
    /// bound asks for, so that an ECU that was only slow and answers every request stays in step.
    static constexpr int MaxStaleAnswers = 2 * LinkLostSilenceMs / ReaskIntervalMs;

    Megatune(TimeoutListener* listener, wxEvtHandler* handler, const MegatuneConfig& config,
             VEZADescriptor* descriptor);
    ~Megatune() override;

    void request(std::unique_ptr<QuorCommand> command) override;
    /// Why this link cannot carry `command` as the description gives it, in the words the user is told
    /// (empty when it can): a page write past the reach of its one-byte offset, a burn the description
    /// names no command for. Such a command is told not sent (QuorDeviceController::CommandNotSent).
    wxString whyNotCarried(const QuorCommand& command) const;
    /// Asked for every request before it is queued, whoever hands it here; not owned, null for none.
    void setAdmission(RequestAdmission* admission) { m_admission = admission; }
    void enableRealtime() { m_realtimeEnabled = true; }
    /// The ECU on the line tells `unit` as its serial number (a k7 in MegaTune mode, asked through its menu):
    /// after each gap in the realtime stream of IdentityGapMs or more it is asked again before anything
    /// queued goes, and another one ends the client as a lost link does. Empty: never asked.
    void checkIdentityAfterGaps(const wxString& unit) { m_expectedUnit = unit; }
    /// The identity read after a gap found another ECU than the one the client was made for.
    bool foundAnotherEcu() const { return m_anotherEcu; }
    bool isRealtimeEnabled() const { return m_realtimeEnabled; }
    /// While held, no realtime request leaves (an answer on its way is still read), so that the ECU's
    /// pulse-train stream has the line to itself; releasing goes back to polling when realtime is on, once
    /// the stream still on its way is in and the line has been quiet for StreamQuietMs.
    void holdRealtime(bool held);
    bool isRealtimeHeld() const { return m_realtimeHeld; }

    bool startProcess() override;
    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    bool isFinished() override { return m_state == MT_FINISHED; }
    void finish() override;
    /// It ends when the device fell silent: the link's end.
    bool endsLink() const override { return true; }
    int getInterWriteDelay() override;

    int getState() const { return m_state; }
    /// Writes and burns sent but not yet confirmed by an answer of the device.
    int getUnconfirmedCount() const { return m_unconfirmedAcks; }
    /// Raw commands pushed out of the queue by newer ones (see MaxPendingRawCommands).
    unsigned getRawCommandsDropped() const { return m_rawCommandsDropped; }
    /// Takes the writes and burns this client has not carried through (queued, or sent without the
    /// device's answer), in their order, so that a client on a restored link can send them again. Those of
    /// the running operation (QuorCommand::dropOnLinkLoss) end with it: they are dropped, and `loss` (when
    /// given) counts them, unsent or sent and unanswered.
    std::vector<std::unique_ptr<QuorCommand>> takeUnfinishedWrites(OperationLoss* loss = nullptr);
    /// The link dropped this client: the text and raw commands still queued that nothing keeps for the ECU's
    /// return (no lock's release, no operation's store) are taken out, never to be sent; the names they
    /// were given by, in their order (empty for one the user did not give).
    std::vector<wxString> dropCommandsEndingWithTheLink();
    /// The link went: the burns windows gave (BurnCommand, no operation's) that the device has not confirmed
    /// are dropped, never to be sent again; how many, sent and unanswered or not yet sent.
    BurnLoss dropWindowBurns();
    /// Requests waiting for the line; a request leaves the queue as its bytes go to the line.
    size_t queuedCommandCount()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_commands.size();
    }
    /// The running operation's writes, stores and burns (QuorCommand::dropOnLinkLoss) waiting for the line.
    OperationWrites queuedOperationWrites();
    /// Takes them out of the queue unsent (the operation ended); how many, by kind.
    OperationWrites withdrawOperationWrites();
    /// Adds `command` to `counts` by where it goes (page 30 is the EEPROM); false for no write, store or
    /// burn.
    static bool countOperationWrite(const QuorCommand& command, OperationWrites& counts);
    /// Queues writes and burns kept from a dropped link. The pages they touch are read first, without
    /// posting anything: a write whose byte the ECU already holds (and that no other kept write of the
    /// byte changes) is not sent again but acknowledged, as the ECU has taken it.
    void resendWrites(std::vector<std::unique_ptr<QuorCommand>> writes);

private:
    bool execute(QuorCommand* command);
    /// Tells the controller `command` was not sent, and why (on the thread that gives it, or the worker's).
    void tellNotCarried(const QuorCommand& command, const wxString& why);
    /// The write command of `page` the description names; false for none this link can send.
    bool writeCode(unsigned page, unsigned char& code) const;
    bool executeReadPage(int page);
    bool executeWritePage(unsigned page, unsigned offset, unsigned char value, bool dropOnLinkLoss = false);
    bool executeBurn(bool dropOnLinkLoss = false);
    bool executeCheckPage(int page);
    void sendRealtimeRequest();
    /// Sends the identity read's next menu command ("Man", "mci", "bye").
    void sendIdentityStep(unsigned char* buffer, int& length);
    void readIdentity(const unsigned char* data, int length);
    /// The identity read's step has its answer (or, for the menu's entry, its time): the next, or the end.
    void identityStepDone();
    /// The identity read starts over on a quiet line (an answer out of step, or a gap inside the read);
    /// false once it was tried IdentityTries times, the client then ended as a lost link.
    bool identityReadAgain(const char* why);
    /// The byte that just came follows a silence longer than the line needed to bring it (see
    /// IdentityGapMs).
    bool afterAGap() const;
    /// A complete page answer (in m_rxBuffer) is handed on, its writes confirmed.
    void pageAnswered();
    /// False while a hold has just ended and the ECU's stream may still be on the line.
    bool lineQuietAfterHold();
    void readRealtime(unsigned char byte);
    void readUnasked(unsigned char byte);
    void readRealtimeEmpty();
    void readPage(unsigned char byte);
    void readPageEmpty();
    void realtimeCrcError();
    void readRecovery(const unsigned char* data, int length);
    /// True once the last record's length of bytes read (the damaged answer's, then the recovery's) ends in
    /// its own CRC: an answer ended there, and the stream is in step again.
    bool recordEndsHere(unsigned char byte);
    void recoveryReset();
    void restartTimer(int ms);
    /// Starts the wait for `bytes` more bytes at the line rate, then `ms` of silence.
    void awaitAnswer(int ms, int bytes);
    /// Bytes of realtime answers still owed: the rest of the one arriving and every later one.
    int owedRealtimeBytes() const;
    /// Realtime answers that may still arrive: those asked for, and those given up as late or lost.
    int owedRealtimeAnswers() const { return m_pendingRtRequests + m_staleAnswers; }
    /// An expiry of a realtime wait: asks again, or ends the client once the line was silent long enough.
    void realtimeExpired();
    /// How long the line has been silent while an answer was awaited.
    int64_t silentForMs() const;
    /// The client starts waiting for an answer: with nothing owed, the line's silence counts from now, less
    /// the time the line needs for `sentBytes` to go and the answer's first byte to come.
    void startWaiting(int sentBytes = 0);
    bool silentPastTimer();
    void countFrequency();
    void activatePageRequest();
    void closePage(int page);
    void confirmWrites();
    void confirmWritesLocked();
    void post(unsigned char type, const unsigned char* payload, unsigned char length);
    void postPacket(const VEZAPacket& packet);

    unsigned char m_rxBuffer[DeviceLink::RxBufferSize] = {};
    int m_rxDataLength = 0;
    // The last record's length of bytes of a damaged answer and what came after it (CRC check only).
    std::vector<unsigned char> m_resyncWindow;
    int m_expectedRxSize = 0;
    int m_pendingRtRequests = 0;
    // Realtime answers asked for before an expiry and asked again since: each may still come (a late
    // answer) or never (a lost one). One that comes is read as a record; the next expiry with nothing
    // else owed gives up the rest.
    int m_staleAnswers = 0;
    // The next realtime request is one asked again after a time-out: it goes whatever is owed.
    bool m_askAgain = false;
    // The last byte from the line, or the start of a wait that began with nothing owed; and the bytes the
    // line carries from then until the next one may come (the request sent, then one byte).
    int64_t m_heardMs = 0;
    int m_bytesBeforeNext = 1;
    std::atomic<unsigned> m_rawCommandsDropped{0};
    int m_rtTimeoutCount = 0;
    int m_pageTimeoutCount = 0;
    unsigned short m_crc = 0xFFFF;
    unsigned short m_rxCrc = 0;
    long m_frequencySecond;
    int m_frequencyCount = 0;
    long m_crcErrorSecond;
    int m_crcErrorCount = 0;
    int m_state = MT_IDLE;
    // An empty pass found m_timer expired; the expiry counts once a later pass reads nothing as well.
    bool m_expirySeen = false;
    TimeoutListener* m_timeoutListener;
    MegatuneConfig m_config;
    std::vector<unsigned char> m_command;
    std::deque<std::unique_ptr<QuorCommand>> m_commands;
    VEZADescriptor* m_descriptor;
    RequestAdmission* m_admission = nullptr;
    int m_page = -1;
    int64_t m_startTime;
    int m_clearCount = 0;
    // A raw command's answer is none of the protocol's: it is drained until the line has been quiet.
    bool m_clearUntilQuiet = false;
    std::chrono::steady_clock::time_point m_clearStart;
    std::chrono::steady_clock::time_point m_clearLastByte;
    wxEvtHandler* m_eventHandler;
    std::atomic<bool> m_realtimeEnabled{false};
    std::atomic<bool> m_realtimeHeld{false};
    // Set by the release of a hold; the worker then waits for the line to be quiet before polling.
    std::atomic<bool> m_holdReleased{false};
    bool m_awaitingQuiet = false;
    int64_t m_quietWaitStart = 0;
    int64_t m_lastUnaskedByte = 0;
    // Frames the ECU sends unasked while no answer is awaited (its pulse-train output).
    VEZAParser m_streamParser;
    // Guards m_commands and m_pageRequests: request() runs on the GUI thread, the rest on the worker.
    std::mutex m_lock;
    bool m_sendAck = false;
    PageRequestList m_pageRequests;
    bool m_readyForNext = false;
    CommunicationTimer m_rtDelayTimer;
    int m_unconfirmedAcks = 0;
    bool m_confirmPoll = false;
    // Copies of the writes and burns sent and not yet confirmed (worker thread, under m_lock).
    std::vector<std::unique_ptr<QuorCommand>> m_unconfirmed;
    // The current page answer only shows what the ECU holds before kept writes go again.
    bool m_checkingPage = false;
    // See checkIdentityAfterGaps (set before the client runs). While m_identityDue, nothing queued goes and
    // no new realtime request leaves: the owed answers are read out, then the menu is asked step by step.
    wxString m_expectedUnit;
    bool m_identityDue = false;
    // A command that keeps the line silent for IdentityGapMs or more has gone: the identity is read before
    // the next one.
    bool m_identityAfterPause = false;
    int m_identityStep = 0;
    // One step of this read answered out of step; the reads made since the gap.
    bool m_identityGarbled = false;
    int m_identityTries = 0;
    static constexpr int IdentityTries = 6;
    std::string m_identityAnswer;
    wxString m_identitySerial;
    // The read starts over: what the ECU still says of the read given up is read away, not as a record.
    bool m_identityRestart = false;
    // The step's command goes again after a time-out (the silence since its first ask still counts).
    bool m_identityAskAgain = false;
    // A page that was answered after a gap: handed on once the same ECU told its identity (worker thread).
    bool m_pageAwaitsIdentity = false;
    std::vector<unsigned char> m_pageBeforeIdentity;
    std::atomic<bool> m_anotherEcu{false};
    // Who was told of a write or a burn this link cannot carry (tellNotCarried), from either thread.
    std::mutex m_toldLock;
    std::set<wxString> m_toldNotCarried;
    // Page images read for kept writes, by page id (worker thread).
    std::map<int, std::vector<unsigned char>> m_heldPages;
};

class MegatuneSyncer : public CommunicationControllerClient, public DeviceDetectorListener
{
public:
    enum State
    {
        SYNC_REQUEST_RT = 0,
        SYNC_WAIT_RT = 1,
        SYNC_REQUEST_PAGE_TABLE = 2,
        SYNC_WAIT_PAGE_TABLE = 3,
        SYNC_REQUEST_PAGE = 4,
        SYNC_WAIT_PAGE = 5,
        SYNC_CHECK_DEVICE = 6,
        SYNC_WAIT_CHECK_DEVICE = 7,
        SYNC_CLEAR = 8,
        SYNC_FAILED = 9,
        SYNC_DONE = 10
    };

    MegatuneSyncer(wxEvtHandler* handler, MegatuneSyncerListener* listener, TimeoutListener* timeoutListener,
                   VEZADescriptor* descriptor, MegatuneConfig* config);
    ~MegatuneSyncer() override;

    /// Applies a page size and CRC table frame (type and frame CRC included); false when it does not
    /// divide into pages.
    static bool applyPageTable(const std::vector<unsigned char>& frame, VEZADescriptor* descriptor,
                               MegatuneConfig* config);

    bool startProcess() override;
    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    bool isFinished() override { return m_state == SYNC_FAILED || m_state == SYNC_DONE; }
    void finish() override;

    void OnDeviceFound(ECUInfo::Device device, ECUInfo::EcuMode mode) override;
    void OnDeviceNotFound() override;

    int getState() const { return m_state; }

private:
    void readRealtime(unsigned char* data, int length);
    void readPageTable(unsigned char* data, int length);
    void readPage(unsigned char* data, int length);
    void store(unsigned char byte, int wrapAt);
    void realtimeRetry(bool allowFallback);
    void afterRealtime();
    void pageDone(bool storeCrc);
    void postPageSynced();
    /// Starts the wait for an answer of `bytes` bytes at the line rate, then `ms` of silence.
    void awaitAnswer(int ms, int bytes);

    int m_rtRetryLimit = 3;
    int m_crcRetryLimit = 3;
    unsigned char m_rxBuffer[DeviceLink::RxBufferSize] = {};
    int m_rxDataLength = 0;
    int m_realtimeLength = 0;
    int m_pageIdx = 0;
    int m_pageSize = 0;
    int m_stateAfterClear = SYNC_DONE;
    int m_state = SYNC_REQUEST_RT;
    bool m_firstPass = true;
    int m_pageTableRetries = 0;
    wxEvtHandler* m_eventHandler;
    MegatuneSyncerListener* m_syncListener;
    TimeoutListener* m_timeoutListener;
    VEZADescriptor* m_descriptor;
    std::unique_ptr<DeviceDetector> m_detector;
    MegatuneConfig* m_config;
    int m_page = -1;
    int m_rtRetries = 0;
    int m_crcRetries = 0;
    DeviceFrameReceiver m_frameParser;
    bool m_resendPageTable = false;
    // Bytes received since the last request.
    int m_answerBytes = 0;
};
