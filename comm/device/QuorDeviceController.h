// The device controller: owns the link's worker, port and running client, runs the connection state
// machine's steps (detection, identity, lock, synchronisation, connected client), routes the
// application's requests and reports every change of the link as a QuorDeviceControllerEvent.
#pragma once

#include "comm/device/Megatune.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/device/QuorDeviceControllerFSM.h"
#include "comm/device/RequestAdmission.h"
#include "config/CommunicationConfig.h"

#include <wx/timer.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class BufferedCommFileLogger;
class CommunicationEvent;
class GeneralEvent;
class InputEvent;
class QuorDeviceController;
class ModbusRequest;
class VEZADescriptor;

/// The trigger-frame side of the link (its controller, request queue and link client), installed by
/// the module that implements it; without one an ECU in trigger-frame mode cannot be connected.
class TriggerFrameLink
{
public:
    virtual ~TriggerFrameLink() = default;
    /// A new link client for the port; the device controller runs and owns it.
    virtual CommunicationControllerClient* createClient(CommunicationBase* port) = 0;
    virtual bool isClient(const CommunicationControllerClient* client) const = 0;
    virtual void fetchFirmwareInfo() = 0;
    virtual void sync() = 0;
    virtual void getAllPages() = 0;
    virtual void changeBaudrate(int rate, wxEvtHandler* handler) = 0;
    virtual void enableRealtime() = 0;
    virtual void request(std::unique_ptr<QuorCommand> command) = 0;
    virtual void readSRAMAddress(int address, wxEvtHandler* handler) = 0;
    /// Why the link cannot carry `command` (TriggerFrameController::whyNotCarried); empty when it can.
    virtual wxString whyNotCarried(const QuorCommand& command) const
    {
        (void)command;
        return wxString();
    }
    /// The link went: the queued requests of operations that end with it are dropped; what they were, with
    /// those the ECU had not answered (TriggerFrameCommunicationController::dropOperationRequests).
    virtual OperationLoss dropOperationRequests() { return {}; }
    /// The link went: the burns windows gave that the ECU had not confirmed are dropped, never to be sent
    /// again; how many (TriggerFrameCommunicationController::dropWindowBurns).
    virtual BurnLoss dropWindowBurns() { return {}; }
    /// The link went, after awaitIdentity: the commands kept for nobody still queued are dropped, their
    /// names returned (TriggerFrameCommunicationController::dropCommandsEndingWithTheLink).
    virtual std::vector<wxString> dropCommandsEndingWithTheLink() { return {}; }
    /// The running operation's writes, stores and burns not yet taken for the line, and their withdrawal
    /// (QuorDeviceControllerBase::queuedOperationWrites, withdrawOperationWrites).
    virtual OperationWrites queuedOperationWrites() { return {}; }
    virtual OperationWrites withdrawOperationWrites() { return {}; }
    /// The link went: on its return only the ECU's identity is asked until the ECU is known.
    virtual void awaitIdentity() {}
    /// The same ECU is back (`unit` its serial number): what waited for it goes.
    virtual void identityMatched(const wxString& unit) { (void)unit; }
    /// Another ECU came (`unit` its serial number): the writes and burns kept for the one before are dropped
    /// (how many), and whatever was given for another ECU than `unit`; the rest goes.
    virtual size_t anotherEcu(const wxString& unit)
    {
        (void)unit;
        return 0;
    }
    /// Another ECU (`unit` its serial number) answered the read of who answers during a recording: the
    /// recording hears of it, at once, before the link is taken as lost.
    virtual void tellRecordingOfAnotherEcu(const wxString& unit) { (void)unit; }
    /// Tells at once of the writes the ECU answered that no event told yet (the link is about to be
    /// reported gone, which must not overtake them).
    virtual void deliverWriteAnswers() {}
    /// The device controller goes while its worker may still report into this link: nothing reaches the
    /// controller from here any more.
    virtual void detachOwner() {}
};

/// Hooks through which other modules supply what this one cannot build: the trigger-frame link, the
/// boot-state detector, the Modbus client, and the ECU description that matches a firmware.
struct DeviceControllerHooks
{
    /// The hooks the controller starts with: this module's trigger-frame link and boot-state detector;
    /// the Modbus client and the description are left to the controller's own fallbacks.
    static DeviceControllerHooks defaults();

    std::function<std::unique_ptr<TriggerFrameLink>(QuorDeviceController*, VEZADescriptor*, MegatuneConfig*)>
        triggerFrameLink;
    std::function<CommunicationControllerClient*(BootStateListener*, TimeoutListener*)> bootStateDetector;
    std::function<CommunicationControllerClient*(QuorDeviceController*, const CommunicationConfig&)>
        modbusClient;
    /// Hands an application's Modbus request to `client` when it is the Modbus client; whether it took it.
    std::function<bool(CommunicationControllerClient* client, std::shared_ptr<ModbusRequest>)> modbusRequest;
    /// Parses the description of `info` and returns its memory layout (null when none fits).
    std::function<VEZADescriptor*(const FirmwareInfo& info)> description;
    /// The line of a serial link (the controller owns it); unset, the serial port the settings name.
    std::function<CommunicationBase*(const CommunicationConfig&)> transport;
};

class QuorDeviceController : public QuorDeviceControllerBase,
                             public VezaPacketReceiver,
                             public DeviceControllerSteps,
                             public RequestAdmission
{
public:
    static constexpr int StartTimerId = 5100;
    enum Flags
    {
        FLAG_SILENT_STOP = 1,
        FLAG_LEAVE_BOOT_MODE = 2,
        FLAG_NO_RECONNECT = 4
    };

    static void setHooks(const DeviceControllerHooks& hooks);
    static DeviceControllerHooks& hooks();

    explicit QuorDeviceController(const CommunicationConfig& config);
    /// Waits up to the close bound for the link's worker to leave its pass. A worker still blocked in the
    /// port after it is cut off from every client, the user is told, and what it may still use (the
    /// worker, the port, the clients, the port's logger) is left to it rather than deleted under it.
    ~QuorDeviceController() override;

    /// How long the destruction waits for the link's worker.
    static constexpr int CloseBoundMs = 10000;
    /// Sets that wait for the whole process (tests shorten it); 0 or less restores CloseBoundMs.
    static void setCloseBound(int ms);
    /// How long a port change waits for the link's worker to leave its pass on the old port.
    static constexpr int TransportReleaseMs = 30000;
    /// Sets that wait for the whole process (tests shorten it); 0 or less restores TransportReleaseMs.
    static void setTransportReleaseBound(int ms);

    void start(const CommunicationConfig& config, int flags);
    void start(int flags) override;
    void stop(int flags) override;
    /// The program's description was replaced by another's (a log's, a file's): the ECU's is parsed again
    /// before its pages are read on the next connection, even of the same ECU.
    void descriptionReplaced() { m_described = false; }
    void resume(int) override;
    void resumeToMode(ECUInfo::EcuMode mode, int) override;
    void lineLostUnderOperation() override;
    bool heldPortGone() override;
    void timeout() override;
    void lendLink() override;
    /// The ECU `unit` names is the one on the line; else the operation is told not run (an operation given
    /// when no ECU was known runs only while none is, and is refused with a line of the log otherwise).
    bool admitsOperation(const OperationUnit& unit) override;
    bool looksForTheEcuOf(const OperationUnit& unit) const override
    {
        return !unit.isLinksOwn() && !unit.unit().empty() && m_unitOnTheLine.empty();
    }
    OperationUnit unitGivenNow(const wxString& name) const override
    {
        return OperationUnit::given(m_unitOnTheLine, name);
    }
    bool isConnected() const override;
    /// The ECU answers and the link reads it before telling it connected (a resume's read of the pages, the
    /// identity and pages of an ECU found): a command that needs the ECU waits for it to end.
    bool isReadingTheEcu() const;
    void changeBaudRate(unsigned rate) override;
    void receive(const VEZAPacket&) override {}
    void request(std::unique_ptr<QuorCommand> command) override;
    OperationWrites queuedOperationWrites() override;
    OperationWrites withdrawOperationWrites() override;
    OperationWrites takeUnansweredOperationWrites() override;
    /// Passes a Modbus request to the running Modbus client; false, with no report to come, when the
    /// link is not in Modbus mode, is switched off, another client runs or the client refused it.
    bool request(std::shared_ptr<ModbusRequest> request);
    /// Whether a Modbus request given now would go to the device: the link runs its Modbus client, and
    /// not one that looks for the device again after its line went.
    bool carriesModbusRequests() const;
    /// Counts the Modbus clients the link started: the requests handed to an earlier one went with it, and
    /// no report of them will come.
    unsigned modbusRun() const { return m_modbusRun; }

    void initCommunication();
    void clearCommBase();
    void registerAndStartCommunicationClient(CommunicationControllerClient* client);
    void startDetecting();
    void startDetectingTimer();
    void deviceFound() override;
    void deviceNotFound() override;
    void detectBootState() override;
    void reconnect() override;
    bool isDeviceReconnected() const override;
    bool isDeviceResumed() const override;
    bool isBaudrateResumed() const override;
    void resumeBaudrate() override;
    /// The resume found the ECU: it is asked who it is first (identityRead), when it can tell.
    void deviceResumed() override;
    void identityRead(const FirmwareInfo& info) override;
    bool isLeaveBootModeEnabled() const override { return (m_flags & FLAG_LEAVE_BOOT_MODE) != 0; }
    bool isUseSerialComm() const override;

    void connect() override;
    void checkPassword(bool announce) override;
    void fetchFirmwareVersion() override;
    void fetchFirmwareInfo() override;
    void sync() override;
    void getAllPages() override;
    void initDetectedMegatuneConfig();
    void initUserMegatuneConfig();
    void initTriggerFrameMode() override;
    void syncTriggerFrameMode() override;
    void getAllPagesTriggerFrameMode() override;
    /// The pages a resume in trigger-frame mode reads before it is told (GUI thread).
    void readPagesOfResume();
    /// A resume's read of the pages ended whole: the link is connected and the resume is told.
    bool endPagesOfResume();
    /// After a read of the pages that lost some: the read of the road under way (a resume's, a first
    /// synchronisation, the read of the ECU found again) is made again (GUI thread).
    void readPagesAgain();
    void connectTriggerFrameMode() override;
    void selectDeviceMode(ECUInfo::EcuMode target) override;
    void selectMegatuneMode() override;
    void selectMegatuneMode2() override;
    void leaveTFMode();
    void leaveBootMode();
    unsigned getPreferredBaudrate() const;
    bool hasPreferredBaudrate() const override;
    void changeToPreferredBaudrate() override;
    void baudrateChanged() override;
    void logConnectionParams();

    DeviceInfo& linkDeviceInfo() override { return m_deviceInfo; }
    void setMegatuneFirmwareVersion(const FirmwareVersion& version) override;
    void sendDeviceControllerEvent(QuorDeviceControllerEventType kind) override;
    bool processPage(InputEvent& event) override;

    void enableRealtime();
    /// One read of 16 bytes of the ECU's RAM at `address`, answered to `handler`, given for the ECU of
    /// `unit`: it reaches that ECU only, however long after the read was given it is asked for.
    void readSRAM(int address, wxEvtHandler* handler, const OperationUnit& unit);
    /// Whether the link running now carries SRAM reads: only the trigger-frame link does, the menu-mode
    /// link has no command for them (readSRAM sends nothing then).
    bool readsSRAM() const { return m_linkMode == 1 && m_tfController != nullptr; }
    TriggerFrameLink* getTriggerFrameController() const { return m_tfController.get(); }
    void enableFileLogging();
    void disableFileLogging();
    void startLogging();
    void stopLogging();
    void save();
    bool isBootMode() const;
    wxString whyNotCarried(const QuorCommand& command) const override;
    bool isWorking() const { return m_isWorking; }
    bool isOnline() const { return m_isWorking; }
    /// Whether a window holds the link for an operation of its own (the link neither polls nor looks).
    bool isLent() const { return m_isWorking && m_fsm->isLent(); }

    QuorDeviceControllerFSM* getFSM() const { return m_fsm.get(); }
    const MegatuneConfig& getMegatuneConfig() const { return m_megatuneConfig; }
    const DeviceInfo& getPrevDeviceInfo() const { return m_prevDeviceInfo; }
    int getLinkMode() const { return m_linkMode; }
    /// Writes and burns kept while the link is down, for the same ECU when it comes back.
    size_t getUnfinishedWriteCount() const;
    /// Requests the running ECU client holds that have not gone to the line yet (0 without one).
    size_t getQueuedCommandCount();
    /// The serial number of the ECU the link has found on its line now; empty while it looks for one, or
    /// reads an ECU that has not told who it is yet.
    const wxString& unitOnTheLine() const { return m_unitOnTheLine; }
    /// Whether an operation given for `given` goes on now: false when another ECU answers than the one it
    /// was given for, the command told not run as its refused requests are (once for that ECU). An
    /// operation asks before each step it takes in a later event than its command's (after its chooser or
    /// summary), so that it ends there with that one box instead of waiting for answers that never come.
    bool goesOnFor(const OperationUnit& given) override;
    /// The rule of request, for those handed to the link's objects past it (their own requests, a
    /// dialog's): none given for another ECU than the one that answers, nor for none, reaches the line.
    bool admitsRequest(QuorCommand& command) override;
    /// Commands given for an ECU while the link looks for one, waiting to learn which ECU answers.
    size_t getBoundCommandCount() const { return m_boundCommands.size(); }
    /// GeneralEvent name of a command the link did not send because another ECU answers than the one it
    /// was given for, or because the link ended before that ECU answered; its values: "command"
    /// (QuorCommand::givenBy), "unit" (the serial number it was given for) and "answers" (the serial
    /// number of the ECU that answers, empty when the link ended).
    static constexpr const char* CommandNotRun = "CommandNotRunOnThisEcu";
    /// GeneralEvent name of a command the link did not send: it has no form on this link (a text command of
    /// the MegaTune link on the trigger-frame link; told at once, on the thread that gave it), or the link
    /// went before it went. Its values: "command" (QuorCommand::givenBy, empty when not given through a
    /// named command), "reason" (the words the user is told), and "unanswered" (true: it was on the line
    /// and the ECU had not answered it when the link went; it is not sent again).
    static constexpr const char* CommandNotSent = "CommandNotSent";
    /// Why a command goes nowhere: the link was stopped (after its failed connections, or by the user).
    static constexpr const char* LinkStopped = "the link to the ECU is stopped";
    /// Why a command queued for the line is not sent when its link goes.
    static constexpr const char* LinkLostBeforeItWent = "the link to the ECU was lost before it went";
    static constexpr const char* LinkStoppedBeforeItWent = "the link to the ECU was stopped before it went";
    /// Why a command goes nowhere: the ECU's trigger-frame link could not be set up.
    static constexpr const char* TriggerFrameLinkNotSetUp = "the trigger-frame link to the ECU is not set up";
    /// GeneralEvent name of the burns windows gave that a link which went had not seen confirmed: none of
    /// them is sent again, to this ECU or another. Its values: "unsent" (not sent: the ECU did not burn) and
    /// "unanswered" (sent, and the ECU did not confirm: it may have burnt or not), counts of burns.
    static constexpr const char* BurnsNotConfirmed = "BurnsNotConfirmed";
    /// The file the traffic log writes to, empty when none was opened.
    const wxString& getTrafficLogFile() const { return m_commLogFile; }

    /// The name under which the program's ECU link is found in the service registry.
    static constexpr const char* RegistryName = "QuorDeviceController";

    /// Hands each pulse-train packet (type 128) the ECU sends on this link to `reader` as an InputEvent,
    /// on the GUI thread, before the controller's own handlers see it. While any reader listens the
    /// realtime polls pause, so that the ECU's stream has the line; they go on when the last one leaves.
    void addPulseTrainReader(wxEvtHandler* reader);
    void removePulseTrainReader(wxEvtHandler* reader);
    bool hasPulseTrainReader(const wxEvtHandler* reader) const;

    void OnStartEvent(wxThreadEvent& event);
    void OnStartTimer(wxThreadEvent& event);
    void OnStartDetection(wxTimerEvent& event);
    void OnCommunicationEvent(CommunicationEvent& event);
    void OnGeneralEvent(GeneralEvent& event);

protected:
    bool TryBefore(wxEvent& event) override;

private:
    wxVariantHash scanOptions() const;
    /// Pauses or resumes the realtime polls of the running client as pulse-train readers listen or not.
    void applyRealtimeHold();
    std::vector<int> allBaudRates() const;
    VEZADescriptor* description();
    /// The memory layout of the description as it stands (the last parsed one), without parsing.
    VEZADescriptor* currentDescription();
    /// After a connection that failed: the description of the ECU last connected again, when the attempt
    /// had parsed another one (the windows were built for the last connected ECU's).
    void restoreConnectedDescription();
    /// The line went: what was left for it goes or is kept for the same ECU, the window hears of the loss
    /// (`wasConnected`) or, once, of a port that cannot be opened (`portUnopened`: the link's own search
    /// lost it), and the ECU is looked for on the retry timer.
    void lineLost(bool wasConnected, bool portUnopened);
    /// A resume goes on with the ECU the link was lent from (its identity read again, or one that tells
    /// none): what waited for it goes, and its pages are read again.
    void goOnWithTheEcuResumed();
    void registerScanner(const wxVariantHash* options, unsigned preferredRate);
    void startMegatuneClient(bool realtime, bool readAll, bool sameDevice);
    void connectInput();
    void disconnectInput();
    void setUnknownDevice();
    /// Keeps the writes and burns the running MegaTune-style client has not carried through; its other
    /// commands still queued are told not sent, `why` (keepUnsentWrites).
    void keepUnfinishedWrites(const char* why = LinkLostBeforeItWent);
    /// The link knows the ECU on its line (its identity was read, or a resume goes on with the ECU the link
    /// was lent from): what was given for it while the link looked for it goes, what was given for another
    /// is told not run (GUI thread).
    void unitIdentified();
    /// The link no longer knows which ECU is on its line (the line went, the ECU fell silent).
    void unitGone()
    {
        m_unitOnTheLine.clear();
        m_identityAskedAgain = false;
    }
    /// The frame link reads the ECU's identity again after a gap (GUI thread): the answer is taken as who
    /// answers, in whatever step the link is; a gap meanwhile asks nothing more.
    bool m_identityAskedAgain = false;
    /// Tells the command given for `unit` as not run, `answers` the ECU that answers (empty: the link
    /// ended first). A command refused for the ECU that answers is told once since that ECU was found on
    /// the line, however many of its requests the link drops.
    void tellNotRun(const wxString& command, const wxString& unit, const wxString& answers);
    /// A request that carries neither the ECU it was given for nor the link's own mark: logged and told as
    /// not sent (true); it never reaches the line.
    bool refusedAsUnbound(const QuorCommand& command);
    /// What refusedAsUnbound told in the user log, each once.
    std::set<wxString> m_unboundTold;
    /// The link ended (pulled or silent): the frames of the operation that was writing (an upload's writes
    /// and stores) are not sent when it is back, neither queued nor held by the worker.
    void dropOperationOfEndedLink();
    /// The link ended (pulled or silent): the burns windows gave that the ECU has not confirmed are dropped
    /// and told (BurnsNotConfirmed); called before the running client's writes are kept.
    void dropBurnsOfEndedLink();
    /// The link went: the commands kept for nobody (a lock's Send) are not sent on its return, each told.
    void dropCommandsOfEndedLink();
    /// Tells `command` (its name) not sent, `why` in the user's words; `unanswered`: it was on the line and
    /// the ECU had not answered it (CommandNotSent).
    void tellNotSent(const wxString& command, const wxString& why, bool unanswered);
    /// The same for a request the link cannot carry now, unsent; one of the program's own is logged only.
    void tellNotSent(const QuorCommand& command, const wxString& why);
    /// Hands the window side the event `what` with `values` (nothing without an event handler).
    void tellWindow(const wxString& what, const wxVariantHash& values);
    /// Keeps the writes and burns `replaced` (a MegaTune-style client) has not carried through, for the
    /// next MegaTune-style client on this link.
    void keepUnsentWrites(CommunicationControllerClient* replaced) override;
    /// The same, the text and raw commands it still queues (a lock's Send) told not sent `why`: none of them
    /// goes out later on another connection.
    void keepUnsentWrites(CommunicationControllerClient* replaced, const char* why);
    void runModeSelector(ECUInfo::EcuMode source, ECUInfo::EcuMode target, const std::vector<int>& rates);

    /// Cuts the link's worker, still blocked in the port at the destruction, off from this controller, tells
    /// the user, and lets go of everything it may still use.
    void leaveBlockedWorker(int boundMs);
    static std::atomic<int> s_closeBoundMs;

    static std::atomic<int> s_transportReleaseMs;
    /// Old ports a worker was still using when they were replaced: the worker closes each once its pass has
    /// let go of it, and they are deleted when the link is destroyed.
    std::vector<CommunicationBase*> m_heldTransports;

    /// 1 while the ECU speaks in trigger frames. Set on the GUI thread when the state machine takes the
    /// scan's report, read by every request; the frame link's controller is made before it turns 1, so a
    /// request that sees 1 sees the controller too (or that none could be made).
    std::atomic<int> m_linkMode{0};
    /// Counts the link's stops and lends: a start or stop queued before one is void, so it cannot stop and
    /// delete the client another controller registered on the link (a firmware transfer's).
    std::atomic<int> m_startGeneration{0};
    /// The first registration of the link's worker that belongs to the link as it is now (set by start,
    /// resume and lend, GUI thread): a port failure a run before it reports failed on what the link left.
    long m_freshRunsFrom = 0;
    /// Marks the worker's registrations made from now on as the link's own.
    void beginFreshRuns();
    /// A resume in trigger-frame mode waits for its read of the pages before it is told (ReadingPages); a
    /// time-out, stop, lend, loss or another resume ends the wait.
    bool readsPagesOfResume() const { return m_isWorking && m_fsm->isReadingPages(); }
    /// The reads of the pages the road to "connected" under way made so far (GUI thread); a read that
    /// loses a page is made again up to PageReads in all before the link is taken as lost.
    int m_pageReads = 0;
    static constexpr int PageReads = 3;
    /// The connection step's read of the pages is the first synchronisation (else the read of the same
    /// ECU found again).
    bool m_stepSyncs = false;
    CommunicationConfig m_config;
    std::unique_ptr<QuorDeviceControllerFSM> m_fsm;
    std::unique_ptr<BufferedCommFileLogger> m_commLogger;
    /// The port m_commLogger is registered on (it may have gone since: the logger then says so).
    CommunicationBase* m_commLoggerPort = nullptr;
    wxString m_commLogFile;
    bool m_fileLoggingEnabled = false;
    bool m_fileLoggingActive = false;
    std::unique_ptr<TriggerFrameLink> m_tfController;
    DeviceInfo m_prevDeviceInfo;
    MegatuneConfig m_megatuneConfig;
    // Set by the state machine's steps and by the start, both on the GUI thread, and read by the link's
    // users.
    std::atomic<bool> m_isFirstDetection{true};
    std::atomic<bool> m_isWorking{false};
    bool m_restartOnPortError = true;
    bool m_reportPortError = true;
    /// The link is being found again after an operation that held the port (a resume): its port was open
    /// a moment ago, and a line that goes now is a lost one, no port that cannot be opened.
    bool m_resumeSearch = false;
    /// The line went under an operation that told its loss (lineLostUnderOperation): no port that cannot be
    /// opened is told for it until an ECU is identified again.
    bool m_lossToldByOperation = false;
    wxTimer m_startTimer;
    int m_startTimerInterval = 1000;
    /// The state machine's epoch the waiting search was asked for under (GUI thread). A resume, lend or new
    /// start since has a scan of its own: the search would replace whatever client that one led to.
    unsigned m_searchEpoch = 0;
    /// Arms the search for the ECU for the machine as it is now.
    void armSearch();
    int m_flags = 0;
    int m_connectAttempts = 0;
    /// What the ECU answered during the last connection attempt that could not be understood (empty when
    /// the attempt ended in silence); told with the failure after the last attempt. Set from the GUI
    /// thread's link events, taken by timeout().
    wxString m_notUnderstood;
    std::mutex m_notUnderstoodLock;
    bool m_inputConnected = false;
    // Guards m_unfinishedWrites: filled from the worker's reports and from requests of the GUI thread.
    mutable std::mutex m_writesLock;
    std::vector<std::unique_ptr<QuorCommand>> m_unfinishedWrites;
    /// What the link's ends took of the running operation since its owner last asked
    /// (withdrawOperationWrites, takeUnansweredOperationWrites); guarded by m_writesLock.
    OperationLoss m_operationLoss;
    /// GUI thread: see unitOnTheLine().
    wxString m_unitOnTheLine;
    /// GUI thread: commands given for an ECU while the link looked for one, in the order given.
    std::vector<std::unique_ptr<QuorCommand>> m_boundCommands;
    /// The commands told not run on the ECU that answers since it was found on the line (their name and the
    /// unit they were given for), and that ECU.
    std::set<std::pair<wxString, wxString>> m_toldNotRun;
    wxString m_toldNotRunOn;
    // The Modbus device's client last started (owned by the worker's registry; only compared, never used).
    CommunicationControllerClient* m_modbusClient = nullptr;
    /// The Modbus client runs but no device has answered it yet: the link is told as connected only
    /// with the first answer.
    bool m_awaitingModbusAnswer = false;
    unsigned m_modbusRun = 0;
    /// The Modbus client runs to find the device again after its line went, and it has not answered yet.
    bool m_modbusSearch = false;
    // The memory layout of the last parsed description (owned by the description).
    VEZADescriptor* m_descriptor = nullptr;
    // The identity whose description was parsed last (m_described: whether one was).
    FirmwareInfo m_describedFirmware;
    bool m_described = false;
    // Handlers of the ECU's pulse-train packets (not owned; each removes itself before it goes).
    std::vector<wxEvtHandler*> m_pulseTrainReaders;
};

wxDECLARE_EVENT(START_TIMER, wxThreadEvent);
