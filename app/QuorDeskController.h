// The program's central controller: it builds the device link, the realtime and configuration data
// managers, the GPS link, the main log history and the replay controller, publishes them in the
// registry, chooses the input (the ECU, a recorded log or a configuration file), lays the road of every
// received packet (to the ECU log, the main log history and the main window) and follows the device
// link's events.
#pragma once
#include "app/ECULogControl.h"
#include "comm/packets/RecordRoad.h"
#include "common/Containers.h"
#include "data/STDataModel.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/event.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class CommandRequestBase;
class CommunicationConfig;
class CommunicationEvent;
class DeviceInfo;
class FilePlayCommander;
class GaugeDescManager;
class GeneralEvent;
class GPSCommunicationControllerIF;
class LogHistoryBase;
class MTConfigData;
class Observable;
class QuorCommand;
class QuorDeskController;
class QuorDeviceController;
class QuorDeviceControllerEvent;
class RTDataMgrBase;
class RTDataMgrFacade;
class STDataMgrBase;
class STDataMgrFacade;
class STDataViewerBase;
class SymbolMgr;

/// What other modules supply to the controller, installed once at start-up (tests install their own).
/// An empty creator means that module is absent: the controller goes on without it.
struct QuorDeskControllerHooks
{
    /// The main log history over the two data managers and the description's symbols.
    std::function<std::unique_ptr<LogHistoryBase>(RTDataMgrBase*, STDataMgrBase*, SymbolMgr*)> logHistory;
    /// The multigraph handle that forwards to the main log history.
    std::function<std::unique_ptr<LogHistoryBase>(LogHistoryBase*)> multigraph;
    std::function<std::unique_ptr<FilePlayCommander>(QuorDeskController*)> filePlayCommander;
    /// The GPS link reporting to the handler, leaving `excludedPort` out of its port search.
    std::function<std::unique_ptr<GPSCommunicationControllerIF>(wxEvtHandler* handler,
                                                                const wxString& excludedPort)>
        gpsLink;
    /// The configuration viewer that keeps the two camshaft angle tables equal.
    std::function<std::unique_ptr<STDataViewerBase>()> camshaftLocker;
    /// Stores the analysis record of a finished plain ECU log.
    std::function<void(const wxString& logFile, const ECULogAnalysis& record)> storeAnalysis;
    /// The gauge descriptor manager over the description, already initialised. Unset: the SQLite one.
    std::function<std::unique_ptr<GaugeDescManager>(MTConfigData*)> gaugeDescManager;
};

class QuorDeskController : public wxEvtHandler
{
public:
    /// Realtime input types (`getSelectedInput`).
    static constexpr int INPUT_ECU = 12;
    static constexpr int INPUT_LOG = 7;
    /// What the user last chose as input (`getInputKind`).
    enum InputKind
    {
        INPUT_KIND_ECU = 0,
        INPUT_KIND_LOG = 1,
        INPUT_KIND_CONFIG = 2
    };

    static void setHooks(const QuorDeskControllerHooks& hooks);
    static QuorDeskControllerHooks& hooks();
    /// The modules outlive their controller (windows and the registry still reach them while the main
    /// window goes); this deletes those of every controller destroyed so far and forgets their registry
    /// names. Called once nothing can reach them any more: at the program's exit and between tests.
    static void releaseRetainedModules();

    /// `handler` (the main window, not owned) receives every input event after the ECU log and the main
    /// log history took its packet.
    explicit QuorDeskController(wxEvtHandler* handler);
    ~QuorDeskController() override;
    QuorDeskController(const QuorDeskController&) = delete;
    QuorDeskController& operator=(const QuorDeskController&) = delete;

    /// Builds the modules; called once, after construction, before anything else uses the controller.
    void init();
    /// Starts device detection and the GPS link.
    void startThreads();

    // Switching the links.
    void setECUOnline(bool on);
    /// Stops the replay and (re)starts the device link as a fresh connection; `reload` reads the
    /// communication settings again first.
    void setOnline(bool reload);
    void setOffline();
    void setGPSOnline(bool on, bool unused = false);

    // State.
    bool isOnline();
    bool isECUOnline();
    /// Whether a new quorlog may start: it records the ECU's data, so only with the ECU online as the input
    /// (a replayed log or a configuration file would give a header of an unknown ECU and nothing else).
    bool canStartQuorLog() { return getInputKind() == INPUT_KIND_ECU && isECUOnline(); }
    /// What the user is told when a quorlog cannot start.
    static wxString NoQuorLogText()
    {
        return "A new quorlog records the ECU's data: connect to the ECU to start one.";
    }
    bool isK7Online();
    bool isBootMode();
    bool isGPSOnline();
    int getGPSState();
    /// The connected device's kind, otherwise that of the opened log or configuration file.
    int getDevice();
    int getSelectedInput() const { return m_selectedInput; }
    int getInputKind() const { return m_inputKind; }
    int getStaticSource() const { return m_staticSource; }
    int getLogVersion() const { return m_logVersion; }
    const wxString& getInputFileName() const { return m_inputFileName; }
    const wxString& getConfigFileName() const { return m_configFileName; }
    bool isECULog();
    bool isECUAdvLog();
    wxString getFirmwareInfoStr();
    /// "ECU", the input log's path or "None".
    wxString getRealtimeSourceAsString();
    /// "ECU", the input log's path (a log that carries configuration pages), the configuration file or
    /// "None".
    wxString getStaticSourceAsString();

    // The modules.
    CommandRequestBase* getECUController();
    QuorDeviceController* getDeviceController() { return m_deviceController; }
    DeviceInfo getDeviceInfo();
    FirmwareInfo* getFirmwareInfo() { return &m_firmwareInfo; }
    /// The user's changes that were not in the ECU yet when another ECU came on the line: none of them is
    /// written to it, and the copies show the new ECU's values instead. Byte positions (page, offset).
    struct DroppedEdits
    {
        std::set<std::pair<int, int>> positions;
        FirmwareInfo madeFor; ///< the ECU they were made for
        FirmwareInfo came;    ///< the ECU on the line now
    };
    /// The changes the last ECU change dropped, which are then forgotten (none when nothing was dropped).
    DroppedEdits takeDroppedEdits();
    LogHistoryBase* getLogHistory() { return m_logHistory; }
    LogHistoryBase* getLogHistoryMgr() { return m_logHistory; }
    LogHistoryBase* getMultigraph() { return m_multigraph; }
    RTDataMgrFacade* getRTDataMgr() { return m_rtDataMgr; }
    /// Keeps what is known of the unburnt bytes of the ECU the copies were filled from in its record, so a
    /// later start or a return from a log shows them unburnt (an empty knowledge removes the record).
    void keepUnburntRecord();
    /// How long a change of what is known of the flash waits before the record takes it: the changes of
    /// a Send or a typed run are written once, and a program killed a moment later leaves them recorded.
    static constexpr int UnburntRecordDelayMs = 250;
    STDataMgrFacade* getSTDataMgr() { return m_stController; }
    FilePlayCommander* getFilePlayCommander() { return m_filePlayCommander.get(); }
    GPSCommunicationControllerIF* getGPSController() { return m_gpsController; }
    MTConfigData* getConfigData() { return m_mtConfigData; }
    /// The realtime value table: decoded realtime values and the configuration constants expressions use.
    DoubleHash& getValueTable() { return *m_valueTable; }
    /// The configuration-constant viewers registered now.
    size_t getSTConstViewerCount() const { return m_stConstViewers.size(); }
    /// The camshaft lock viewer registered now, null when none.
    STDataViewerBase* getCamshaftLocker() { return m_camshaftLocker; }

    // Inputs.
    void selectInputECU();
    /// A recorded block log becomes the input; false, with the previous input back, when it cannot be
    /// loaded.
    bool selectInputFile(const wxString& path);
    /// How much of its firmware's values a configuration file gives.
    struct ConfigShare
    {
        size_t given = 0;  ///< the bytes of those the file gave
        size_t values = 0; ///< the bytes the values of the file's firmware take in the ECU's pages
        /// "veTable: 208 of 224 cells", one per table or array of which the file gives some cells only.
        wxArrayString partTables;
    };
    /// A configuration file becomes the input, offline: the tables show what the file gives and 0 for
    /// every byte it does not give, never what was shown before. False, with the input, the description and
    /// the tables as they were, when the file cannot be read or does not fit its firmware: the reasons
    /// (file, line and value) go to `refusal`. `leftOut` names what of an opened file reached no byte,
    /// `share` (when given) how much of its firmware's values it gives.
    bool selectInputQuorCfg(const wxString& path, wxString& refusal, wxArrayString& leftOut,
                            ConfigShare* share = nullptr);
    /// With a configuration file as the input, makes every realtime viewer refresh once.
    void forceRefreshRealtimeViewer();
    /// Stops the replay, disables its tools and empties the main log history.
    void stopAndDisableLogPlay();

    // Registrations, on every rebuild of the GUI for a description.
    void registerSTConst();
    void registerCamshaftLocker();

    // Operations kept for the device and configuration checks.
    void checkSignature();
    bool isDeviceSameAsPrev();
    bool isConfigSameAsPrev();
    void writeConfigDifferences();
    void request(std::unique_ptr<QuorCommand> command);
    void enableRealtime();
    void setLogSaveSDCard(bool on);
    /// The log history's observable part, null when there is none.
    Observable* getLogHistoryObs();

    // The ECU log file, MSQ export and ECU commands.
    wxString fillLogHeader(bool sd);
    void setECULog(bool on, bool sd);
    void setECUAdvLog(bool on);
    bool logAllPages();
    /// See ECULogControl::saveMSQ.
    bool saveMSQ(wxString& path, wxString* error = nullptr,
                 const std::function<bool(const wxString&)>& mayReplace = {},
                 wxArrayString* leftOut = nullptr);
    bool isSafetyModeActive();
    bool isAimEnabled();
    void enableAim(const OperationUnit& given);
    void rebootECU(const OperationUnit& given);
    const wxString& getLogFileName() const;
    ECULogControl& getECULogControl() { return *m_ecuLog; }

    // Event handlers.
    void OnDeviceFound(QuorDeviceControllerEvent& event);
    void OnDeviceNotFound(QuorDeviceControllerEvent& event);
    void OnDeviceConnected(QuorDeviceControllerEvent& event);
    void OnDeviceDisconnected(QuorDeviceControllerEvent& event);
    void OnDeviceReconnected(QuorDeviceControllerEvent& event);
    void OnDeviceControllerStopped(QuorDeviceControllerEvent& event);
    void OnCannotOpenPort(QuorDeviceControllerEvent& event);
    void OnDeviceResumed(QuorDeviceControllerEvent& event);
    void OnDeviceProtected(QuorDeviceControllerEvent& event);
    void OnCommunicationError(CommunicationEvent& event);
    void OnGeneralEvent(GeneralEvent& event);

private:
    struct Modules;
    class LogHost;

    void initCommunicationModule();
    void initRTModule();
    void initSTModule();
    void initGPSModule();
    void initQuorLogModule();
    bool loadCommunicationConfig(CommunicationConfig& config);
    void setLinkFlags(bool connected, bool online);
    void sendDetectedPages(bool markers);
    void restartLogOnNewConnection();
    void dropSTConstViewers();

    std::shared_ptr<Modules> m_modules;
    RTDataMgrFacade* m_rtDataMgr = nullptr;
    STDataMgrFacade* m_stController = nullptr;
    // Held by the modules: the realtime input and the constant viewers outlive the controller.
    DoubleHash* m_valueTable = nullptr;
    std::vector<STDataViewerBase*> m_stConstViewers;
    STDataViewerBase* m_camshaftLocker = nullptr;
    MTConfigData* m_mtConfigData = nullptr;
    FirmwareInfo m_firmwareInfo;
    FirmwareInfo m_prevFirmwareInfo;
    /// The ECU whose bytes the configuration copies hold (empty: none, or a log's).
    /// Takes the connected ECU's unburnt record into the copies just filled from it.
    void takeUnburntRecord();
    /// Keeps the record once the changes of the next moment are in (one write for all of them).
    void scheduleUnburntRecord();
    wxTimer m_unburntRecordTimer;
    FirmwareInfo m_copiesEcu;
    DroppedEdits m_droppedEdits;
    /// Keeps the user's changes the ECU does not hold, before the copies take another ECU's pages.
    void noteDroppedEdits();
    GPSCommunicationControllerIF* m_gpsController = nullptr;
    QuorDeviceController* m_deviceController = nullptr;
    wxString m_inputFileName;
    int m_logVersion = 0;
    wxEvtHandler* m_eventHandler = nullptr;
    int m_selectedInput = INPUT_ECU;
    int m_staticSource = 1;
    wxString m_configFileName;
    LogHistoryBase* m_logHistory = nullptr;
    LogHistoryBase* m_multigraph = nullptr;
    std::unique_ptr<FilePlayCommander> m_filePlayCommander;
    int m_inputKind = INPUT_KIND_ECU;
    IntToIntSetHash m_configDiff;
    std::unique_ptr<LogHost> m_logHost;
    std::unique_ptr<ECULogControl> m_ecuLog;
    /// The input events of the device link and those posted to the controller (by the GPS link and the
    /// replay) go down it: to the ECU log, the main log history, then the main window.
    RecordRoad m_recordRoad;
};
