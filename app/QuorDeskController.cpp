#include "app/QuorDeskController.h"
#include "app/UnburntRecord.h"

#include "app/DefaultGaugeDescManager.h"
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/tframe/TriggerFrameController.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/QuorLogReader.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "common/Observable.h"
#include "common/QuorContext.h"
#include "common/RPNFunctions.h"
#include "common/RPNHelper.h"
#include "common/ui/ModalQueue.h"
#include "config/CommunicationConfig.h"
#include "config/ConfigHelper2.h"
#include "config/QDPreferences.h"
#include "data/QuorCommand.h"
#include "data/RTDataMgr.h"
#include "data/RTSymbolViewers.h"
#include "data/RawLogHelper.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "filebrowser/FileAnalyzeSQL.h"
#include "firmware/config/FirmwareConfigData.h"
#include "firmware/config/FirmwareConfigLoader.h"
#include "gps/GPSCommunicationControllerIF.h"
#include "loghistory/FilePlayCommander.h"
#include "loghistory/LogHistoryMgr.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "widgets/PredefinedSymbolHelper.h"
#include "widgets/WidgetFactory.h"

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/wxsqlite3.h>

#include <algorithm>
#include <set>
#include <utility>

namespace {
const char* const kRegistryFirmwareInfo = "FirmwareInfo";
const char* const kRegistryFilePlay = "FilePlayCommander";

QuorDeskControllerHooks& installedHooks()
{
    static QuorDeskControllerHooks hooks;
    return hooks;
}
} // namespace

// Everything the controller builds that others keep pointers to. It outlives the controller: the
// registry, the windows and the device link's own events still reach these while the main window goes.
struct QuorDeskController::Modules
{
    ~Modules()
    {
        // Viewers first, while the managers they are registered with still exist.
        if (stController)
        {
            for (auto& viewer : stViewers)
                stController->UnRegisterViewer(viewer.get());
        }
        if (rtDataMgr)
            rtDataMgr->UnregisterAll();
        if (gps)
            gps->stop();
        if (RPNStaticVariables::isSet() && viewerModel)
            RPNStaticVariables::set(nullptr);
        for (const wxString& name : registryNames)
        {
            if (QuorContextHelper::getContext())
                QuorContextHelper::removeObject(name);
        }
    }

    void publish(const wxString& name, wxObject* object)
    {
        QuorContextHelper::setObject(name, object);
        if (std::find(registryNames.begin(), registryNames.end(), name) == registryNames.end())
            registryNames.push_back(name);
    }

    std::vector<wxString> registryNames;
    DoubleHash valueTable{100};
    std::unique_ptr<GaugeDescManager> gaugeDescManager;
    std::unique_ptr<QuorDeviceController> deviceController;
    std::unique_ptr<RTDataMgrFacade> rtDataMgr;
    std::unique_ptr<RTDataInputVEZA> rtInput;
    std::unique_ptr<RealtimeDataChecker> checker;
    std::unique_ptr<ConfigSwitchViewer> configSwitch;
    std::unique_ptr<STDataMgrFacade> stController;
    std::unique_ptr<STDataModelSerial> viewerModel;
    std::unique_ptr<STDataModelSerial> deviceModel;
    std::unique_ptr<STDataIOSIPR> stIO;
    std::unique_ptr<GPSCommunicationControllerIF> gps;
    std::unique_ptr<LogHistoryBase> logHistory;
    std::unique_ptr<LogHistoryBase> multigraph;
    std::unique_ptr<PredefinedSymbolHelper> predefined;
    /// The configuration-constant viewers and the camshaft lock viewer.
    std::vector<std::unique_ptr<STDataViewerBase>> stViewers;

    void dropViewer(STDataViewerBase* viewer)
    {
        auto it =
            std::find_if(stViewers.begin(), stViewers.end(),
                         [viewer](const std::unique_ptr<STDataViewerBase>& v) { return v.get() == viewer; });
        if (it == stViewers.end())
            return;
        if (stController)
            stController->UnRegisterViewer(viewer);
        stViewers.erase(it);
    }
};

namespace {
std::vector<std::shared_ptr<void>>& retainedModules()
{
    static std::vector<std::shared_ptr<void>> modules;
    return modules;
}
} // namespace

// The ECU log's view of the controller and of the main log history.
class QuorDeskController::LogHost : public ECULogHost
{
public:
    explicit LogHost(QuorDeskController& owner) : m_owner(owner) {}

    const FirmwareInfo& getFirmwareInfo() override { return m_owner.m_firmwareInfo; }
    MTConfigData* getConfigData() override { return m_owner.m_mtConfigData; }
    STDataModelBase* getViewerModel() override { return m_owner.m_modules->viewerModel.get(); }
    RTDataMgrBase* getRTDataMgr() override { return m_owner.m_rtDataMgr; }
    CommandRequestBase* getCommandSink() override { return m_owner.m_deviceController; }
    ECULogHistory* getLogHistory() override
    {
        if (!m_owner.m_logHistory)
            return nullptr;
        m_history.setHistory(m_owner.m_logHistory);
        return &m_history;
    }
    wxString getStaticSourceAsString() override { return m_owner.getStaticSourceAsString(); }
    void storeAnalysis(const wxString& logFile, const ECULogAnalysis& record) override
    {
        if (hooks().storeAnalysis)
        {
            hooks().storeAnalysis(logFile, record);
            return;
        }
        FileInfo info;
        info.fileType = record.fileType;
        info.fwMajor = static_cast<uint8_t>(record.major);
        info.fwMinor = static_cast<uint8_t>(record.minor);
        info.fwBuild = static_cast<uint8_t>(record.patch);
        info.rpmMax = static_cast<int32_t>(record.rpmMax);
        info.mapMax = static_cast<int32_t>(record.mapMax);
        info.trigErr = static_cast<int32_t>(record.triggerError);
        info.gpsPresent = record.hasGPSdata ? 1 : 0;
        try
        {
            FileAnalyzeSQL::addData(logFile, info);
        }
        catch (const wxSQLite3Exception& e)
        {
            // The log itself is written; only the browser's figures are missing.
            Logger::logf(LOG_ERROR, "The figures of %s were not stored: %s", logFile, e.GetMessage());
        }
    }

private:
    QuorDeskController& m_owner;
    ECULogHistoryOf m_history;
};

void QuorDeskController::setHooks(const QuorDeskControllerHooks& hooks)
{
    installedHooks() = hooks;
}

QuorDeskControllerHooks& QuorDeskController::hooks()
{
    return installedHooks();
}

void QuorDeskController::releaseRetainedModules()
{
    retainedModules().clear();
}

QuorDeskController::QuorDeskController(wxEvtHandler* handler) : m_modules(std::make_shared<Modules>())
{
    m_valueTable = &m_modules->valueTable;

    // Input events posted to the controller itself (by the GPS link and the replay) take the same road
    // as those of the device link.
    m_recordRoad.listenTo(this);
    Bind(wxEVT_QUOR_DEVICE_CONTROLLER, &QuorDeskController::OnDeviceFound, this, QDC_EVENT_DEVICE_FOUND);
    Bind(wxEVT_QUOR_DEVICE_CONTROLLER, &QuorDeskController::OnDeviceNotFound, this,
         QDC_EVENT_DEVICE_NOT_FOUND);
    Bind(wxEVT_QUOR_DEVICE_CONTROLLER, &QuorDeskController::OnDeviceConnected, this,
         QDC_EVENT_DEVICE_CONNECTED);
    Bind(wxEVT_QUOR_DEVICE_CONTROLLER, &QuorDeskController::OnDeviceDisconnected, this,
         QDC_EVENT_DEVICE_DISCONNECTED);
    Bind(wxEVT_QUOR_DEVICE_CONTROLLER, &QuorDeskController::OnDeviceReconnected, this,
         QDC_EVENT_DEVICE_RECONNECTED);
    Bind(wxEVT_QUOR_DEVICE_CONTROLLER, &QuorDeskController::OnDeviceControllerStopped, this,
         QDC_EVENT_STOPPED);
    Bind(wxEVT_QUOR_DEVICE_CONTROLLER, &QuorDeskController::OnCannotOpenPort, this,
         QDC_EVENT_CANNOT_OPEN_PORT);
    Bind(wxEVT_QUOR_DEVICE_CONTROLLER, &QuorDeskController::OnDeviceResumed, this, QDC_EVENT_RESUMED);
    Bind(wxEVT_COMMUNICATION, &QuorDeskController::OnCommunicationError, this);
    Bind(wxEVT_GENERAL, &QuorDeskController::OnGeneralEvent, this);
    m_unburntRecordTimer.SetOwner(this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { keepUnburntRecord(); }, m_unburntRecordTimer.GetId());

    m_mtConfigData = MTConfigHelper::createMTConfigData();
    m_logHost = std::make_unique<LogHost>(*this);
    m_ecuLog = std::make_unique<ECULogControl>(*m_logHost, this);

    m_eventHandler = handler;
    m_recordRoad.setSinks({m_ecuLog.get()});
    m_recordRoad.setFollower(m_eventHandler);
    QuorContextHelper::setObject(kRegistryFirmwareInfo, &m_firmwareInfo);
}

QuorDeskController::~QuorDeskController()
{
    // The modules stay; nothing of theirs may still call into this object.
    m_recordRoad.leave(m_deviceController);
    // Nor into the stopped link: a write still unconfirmed would have its page read back by the data
    // manager's timer, through a link whose description may be gone by then.
    if (m_stController)
    {
        m_stController->setInput(nullptr);
        m_stController->setFlashBytesListener({});
    }
    m_unburntRecordTimer.Stop();
    // The GPS link reports to this object: it goes with it (its end posts nothing).
    m_modules->gps.reset();
    m_gpsController = nullptr;
    if (m_rtDataMgr && m_modules->checker)
        m_rtDataMgr->UnRegisterViewer(m_modules->checker.get());
    if (auto* history = dynamic_cast<LogHistoryMgr*>(m_logHistory))
        history->setSessionLogWriter(nullptr);
    m_recordRoad.setSinks({});
    m_ecuLog.reset();

    if (QuorContextHelper::getContext())
    {
        if (QuorContextHelper::getObject(kRegistryFirmwareInfo) == &m_firmwareInfo)
            QuorContextHelper::removeObject(kRegistryFirmwareInfo);
        if (m_filePlayCommander &&
            QuorContextHelper::getObject(kRegistryFilePlay) == m_filePlayCommander.get())
            QuorContextHelper::removeObject(kRegistryFilePlay);
    }
    m_filePlayCommander.reset();
    retainedModules().push_back(std::move(m_modules));
}

// ---- construction -------------------------------------------------------------------------------

void QuorDeskController::init()
{
    wxLogMessage("QuorDeskController::init() - START");

    if (hooks().gaugeDescManager)
        m_modules->gaugeDescManager = hooks().gaugeDescManager(m_mtConfigData);
    else
        m_modules->gaugeDescManager = createDefaultGaugeDescManager(m_mtConfigData);
    if (m_modules->gaugeDescManager)
        m_modules->publish("GaugeDescManager", m_modules->gaugeDescManager.get());

    initCommunicationModule();
    initRTModule();
    initSTModule();
    initGPSModule();
    initQuorLogModule();
    // The replay runs over the main history, so it is made once the history exists.
    if (hooks().filePlayCommander && !m_filePlayCommander)
        m_filePlayCommander = hooks().filePlayCommander(this);
    if (m_filePlayCommander)
        QuorContextHelper::setObject(kRegistryFilePlay, m_filePlayCommander.get());

    m_modules->predefined = std::make_unique<PredefinedSymbolHelper>();
    m_modules->publish("IPredefinedSymbolHelper", m_modules->predefined.get());

    wxLogMessage("QuorDeskController::init() - END");
}

bool QuorDeskController::loadCommunicationConfig(CommunicationConfig& config)
{
    ConfigMgrCommunication manager(ConfigHelper2::getConfig(0));
    manager.load(&config);
    return config.comm_enabled != 0;
}

void QuorDeskController::initCommunicationModule()
{
    CommunicationConfig config;
    loadCommunicationConfig(config);
    m_modules->deviceController = std::make_unique<QuorDeviceController>(config);
    m_deviceController = m_modules->deviceController.get();
    m_modules->publish(QuorDeviceController::RegistryName, m_deviceController);
    m_recordRoad.listenTo(m_deviceController);
}

void QuorDeskController::initRTModule()
{
    m_modules->rtDataMgr = std::make_unique<RTDataMgrFacade>(&m_mtConfigData->getSymbolMgr());
    m_rtDataMgr = m_modules->rtDataMgr.get();
    // The windows read the program's managers: they change on the thread that starts the program, theirs.
    m_modules->rtDataMgr->owner().bindToThisThread();
    m_modules->publish("RTDataMgrBase", m_rtDataMgr);
    m_rtDataMgr->m_minNotifyInterval =
        static_cast<int>(QDPreferences::GetValueLong("/gauges/rtMinRefreshInterval", wxVariant(0L)));

    m_modules->rtInput = std::make_unique<RTDataInputVEZA>(&m_mtConfigData->getSymbolMgr(), m_valueTable);
    m_rtDataMgr->registerInput(m_modules->rtInput.get());
    m_rtDataMgr->selectInput(INPUT_ECU);

    m_modules->checker = std::make_unique<RealtimeDataChecker>(this);
    m_modules->configSwitch = std::make_unique<ConfigSwitchViewer>(m_deviceController);
    for (RTDataViewerBase* viewer : {static_cast<RTDataViewerBase*>(m_modules->checker.get()),
                                     static_cast<RTDataViewerBase*>(m_modules->configSwitch.get())})
    {
        m_rtDataMgr->RegisterViewer(viewer);
        viewer->m_mgr = m_rtDataMgr;
        m_rtDataMgr->requireChanged();
    }
}

void QuorDeskController::initSTModule()
{
    wxLogMessage("QuorDeskController::initSTModule()");
    m_modules->stController = std::make_unique<STDataMgrFacade>();
    m_stController = m_modules->stController.get();
    m_stController->owner().bindToThisThread();

    m_modules->viewerModel = std::make_unique<STDataModelSerial>(m_mtConfigData->getSymbolTable(),
                                                                 &m_mtConfigData->getVEZADescriptor());
    m_stController->setModel(m_modules->viewerModel.get());
    // The table functions of expressions read the configuration the user sees.
    RPNStaticVariables::set(m_modules->viewerModel.get());
    m_modules->publish("STDataModelBase", m_modules->viewerModel.get());

    m_modules->deviceModel = std::make_unique<STDataModelSerial>(m_mtConfigData->getSymbolTable(),
                                                                 &m_mtConfigData->getVEZADescriptor());
    m_stController->setDeviceModel(m_modules->deviceModel.get());
    m_modules->stIO = std::make_unique<STDataIOSIPR>(m_deviceController, &m_mtConfigData->getSymbolTable());
    // The windows show the pages of the ECU the copies were filled from: what they write or burn goes to
    // that ECU only, whichever answers as it is sent.
    m_modules->stIO->setPagesUnit(
        [this] { return m_copiesEcu.isValid() ? m_copiesEcu.getSerialNumber() : wxString(); });
    // An edit or a burn the link cannot carry is refused where it is given, the edit kept unsent.
    m_modules->stIO->setCarriage([this](const QuorCommand& command) {
        return m_deviceController ? m_deviceController->whyNotCarried(command) : wxString();
    });
    m_stController->setInput(m_modules->stIO.get());
    // The record of the unburnt bytes follows every change of them, not only the close: a program that
    // is killed, crashes or loses its power leaves the next start knowing what the flash does not hold.
    m_stController->setFlashBytesListener([this] { scheduleUnburntRecord(); });
    m_modules->publish("STDataMgrBase", m_stController);
}

void QuorDeskController::initGPSModule()
{
    wxLogMessage("QuorDeskController::initGPSModule()");
    if (hooks().gpsLink)
        m_modules->gps = hooks().gpsLink(this, wxEmptyString);
    m_gpsController = m_modules->gps.get();
}

void QuorDeskController::initQuorLogModule()
{
    if (!QuorLogReaderHelper::s_instance)
        QuorLogReaderHelper::s_instance = new QuorLogReader();
    if (m_logHistory)
        return;
    if (!m_rtDataMgr || !m_stController)
    {
        wxLogMessage("QuorDeskController::init() -- error: can not create loghistory - either m_rtDataMgr or "
                     "m_stController is null");
        return;
    }
    if (!hooks().logHistory)
        return;
    m_modules->logHistory = hooks().logHistory(m_rtDataMgr, m_stController, &m_mtConfigData->getSymbolMgr());
    m_logHistory = m_modules->logHistory.get();
    if (!m_logHistory)
        return;
    m_modules->publish("LogHistoryBase", m_logHistory);
    m_recordRoad.setSinks({m_ecuLog.get(), m_logHistory});
    // Online, records memory drops are read back from the ECU log while it is written, the others from
    // the history's spill file.
    if (auto* history = dynamic_cast<LogHistoryMgr*>(m_logHistory))
    {
        history->setSessionLogWriter(&m_ecuLog->getFileLogger());
        // The records memory drops that no log holds go to a spill file beside the logs, removed with
        // the history (not in the system's temporary folder, which may be held in memory).
        const wxString logs = DirHelper::GetPath(DH_LOGS, false);
        if (!logs.empty() && wxDirExists(logs))
        {
            history->setSpillFolder(logs);
            SessionArchive::removeStaleSpillFiles(logs);
        }
        // For trying the bound by hand: QUORDESK_LIVE_RECORDS records instead of 20 minutes' worth.
        wxString bound;
        long records = 0;
        if (wxGetEnv("QUORDESK_LIVE_RECORDS", &bound) && bound.ToLong(&records) && records > 0)
            history->setLiveRecordLimit(
                static_cast<unsigned>(std::min<long>(records, LogHistoryMgr::LiveRecordLimit)));
    }
    wxLogMessage("QuorDeskController::init() - LogHistory created");
    if (hooks().multigraph)
        m_modules->multigraph = hooks().multigraph(m_logHistory);
    m_multigraph = m_modules->multigraph.get();
    if (m_multigraph)
        m_modules->publish("LogHistoryMultigraph", m_multigraph);
}

void QuorDeskController::startThreads()
{
    m_deviceController->start(0);
    setGPSOnline(true, false);
}

// ---- links --------------------------------------------------------------------------------------

void QuorDeskController::setECUOnline(bool on)
{
    if (on)
    {
        CommunicationConfig config;
        if (loadCommunicationConfig(config))
            m_deviceController->start(config, 0);
        return;
    }
    if (m_deviceController->isWorking())
        m_deviceController->stop(0);
}

void QuorDeskController::setOnline(bool reload)
{
    if (m_filePlayCommander)
    {
        m_filePlayCommander->Stop();
        m_filePlayCommander->enableTools(false);
    }
    if (!reload)
    {
        m_deviceController->start(QuorDeviceController::FLAG_NO_RECONNECT);
        return;
    }
    CommunicationConfig config;
    if (loadCommunicationConfig(config))
        m_deviceController->start(config, QuorDeviceController::FLAG_NO_RECONNECT);
}

void QuorDeskController::setOffline()
{
    m_deviceController->stop(0);
}

void QuorDeskController::setGPSOnline(bool on, bool)
{
    if (!m_gpsController)
        return;
    if (on)
        m_gpsController->start();
    else
        m_gpsController->stop();
}

// ---- state --------------------------------------------------------------------------------------

bool QuorDeskController::isOnline()
{
    return m_deviceController && m_deviceController->isOnline();
}

bool QuorDeskController::isECUOnline()
{
    return m_deviceController && m_deviceController->isConnected();
}

bool QuorDeskController::isK7Online()
{
    return isECUOnline() && m_deviceController->getDevice() == ECUInfo::DEVICE_K7;
}

bool QuorDeskController::isBootMode()
{
    return m_deviceController && m_deviceController->isBootMode();
}

bool QuorDeskController::isGPSOnline()
{
    return m_gpsController && m_gpsController->isRunning();
}

int QuorDeskController::getGPSState()
{
    return m_gpsController ? m_gpsController->getGpsState() : 0;
}

int QuorDeskController::getDevice()
{
    if (isECUOnline())
        return m_deviceController->getDevice();
    return m_firmwareInfo.getDevice();
}

bool QuorDeskController::isECULog()
{
    return m_ecuLog->isECULog();
}

bool QuorDeskController::isECUAdvLog()
{
    return m_ecuLog->isECUAdvLog();
}

wxString QuorDeskController::getFirmwareInfoStr()
{
    wxLogTrace("QuorDeskController", "QuorDeskController::getFirmwareInfoStr() %s",
               m_firmwareInfo.getFirmwareVersionText());
    return m_firmwareInfo.getFirmwareVersionText();
}

wxString QuorDeskController::getRealtimeSourceAsString()
{
    if (m_selectedInput == INPUT_ECU && getDevice() == ECUInfo::DEVICE_K7)
        return "ECU";
    if (m_selectedInput == INPUT_LOG)
        return m_inputFileName;
    return "None";
}

wxString QuorDeskController::getStaticSourceAsString()
{
    if (m_staticSource == 1)
    {
        if (getDevice() == ECUInfo::DEVICE_K7 && m_selectedInput == INPUT_ECU)
            return "ECU";
        if (m_selectedInput == INPUT_LOG && m_logVersion >= 2)
            return m_inputFileName;
        return "None";
    }
    if (m_staticSource == 0)
        return m_configFileName;
    return "None";
}

// ---- getters ------------------------------------------------------------------------------------

CommandRequestBase* QuorDeskController::getECUController()
{
    return m_deviceController;
}

DeviceInfo QuorDeskController::getDeviceInfo()
{
    return m_deviceController ? m_deviceController->getDeviceInfo() : DeviceInfo();
}

Observable* QuorDeskController::getLogHistoryObs()
{
    return m_logHistory ? dynamic_cast<Observable*>(m_logHistory) : nullptr;
}

void QuorDeskController::request(std::unique_ptr<QuorCommand> command)
{
    m_deviceController->request(std::move(command));
}

void QuorDeskController::enableRealtime()
{
    m_deviceController->enableRealtime();
}

void QuorDeskController::setLogSaveSDCard(bool on)
{
    m_ecuLog->getFileLogger().setSaveSDCard(on);
}

// ---- the ECU log --------------------------------------------------------------------------------

wxString QuorDeskController::fillLogHeader(bool sd)
{
    return m_ecuLog->fillLogHeader(sd);
}

void QuorDeskController::setECULog(bool on, bool sd)
{
    m_ecuLog->setECULog(on, sd);
}

void QuorDeskController::setECUAdvLog(bool on)
{
    m_ecuLog->setECUAdvLog(on);
}

bool QuorDeskController::logAllPages()
{
    return m_ecuLog->logAllPages();
}

bool QuorDeskController::saveMSQ(wxString& path, wxString* error,
                                 const std::function<bool(const wxString&)>& mayReplace,
                                 wxArrayString* leftOut)
{
    return m_ecuLog->saveMSQ(path, error, mayReplace, leftOut);
}

bool QuorDeskController::isSafetyModeActive()
{
    return m_ecuLog->isSafetyModeActive();
}

bool QuorDeskController::isAimEnabled()
{
    return m_ecuLog->isAimEnabled();
}

void QuorDeskController::enableAim(const OperationUnit& given)
{
    m_ecuLog->enableAim(given);
}

void QuorDeskController::rebootECU(const OperationUnit& given)
{
    m_ecuLog->rebootECU(given);
}

const wxString& QuorDeskController::getLogFileName() const
{
    return m_ecuLog->getLogFileName();
}

// ---- device events ------------------------------------------------------------------------------

void QuorDeskController::setLinkFlags(bool connected, bool online)
{
    if (m_stController)
        m_stController->setLinkState(connected, online);
}

void QuorDeskController::sendDetectedPages(bool markers)
{
    const auto& pages = m_deviceController->getMegatuneConfig().pages;
    if (pages.empty() || !m_logHistory)
        return;
    // The markers switch the configuration viewers' refresh off for the page burst and on after it.
    if (markers)
    {
        const unsigned char begin = 2;
        m_logHistory->process(VEZAPacket(0, VezaTypesHelper::VEZA_LOG_MARKER, 1, &begin, 0), -1);
    }
    for (const auto& page : pages)
        m_logHistory->process(*page, -1);
    if (markers)
    {
        const unsigned char end = 3;
        m_logHistory->process(VEZAPacket(0, VezaTypesHelper::VEZA_LOG_MARKER, 1, &end, 0), -1);
    }
}

void QuorDeskController::restartLogOnNewConnection()
{
    m_ecuLog->onDeviceReconnected();
}

void QuorDeskController::OnDeviceFound(QuorDeviceControllerEvent&)
{
    m_firmwareInfo = m_deviceController->getFirmwareInfo();
}

void QuorDeskController::OnDeviceNotFound(QuorDeviceControllerEvent&) {}

void QuorDeskController::OnDeviceConnected(QuorDeviceControllerEvent&)
{
    m_inputKind = INPUT_KIND_ECU;
    if (m_multigraph)
        m_multigraph->purgeCache();
    if (m_logHistory)
        m_logHistory->emptyHistory();
    m_selectedInput = INPUT_ECU;
    m_staticSource = 1;
    setLinkFlags(true, true);
    m_prevFirmwareInfo = m_firmwareInfo;
    m_firmwareInfo = m_deviceController->getFirmwareInfo();
    sendDetectedPages(true);
    // Another ECU, another firmware, or the first one since the copies were filled: its pages are what the
    // program shows, and no byte edited for what was there before waits to be sent to it. The same ECU
    // taken on line again keeps the user's unsent edits, as its pages left them.
    if (!m_copiesEcu.isIdentical(m_firmwareInfo))
    {
        noteDroppedEdits();
        keepUnburntRecord();
        m_stController->takeAnotherEcu();
        takeUnburntRecord();
    }
    m_copiesEcu = m_firmwareInfo;
    restartLogOnNewConnection();
    m_stController->updateRegisteredViewers();
    if (m_multigraph)
        m_multigraph->updateIniFileManager();
    if (m_logHistory)
        m_logHistory->updateIniFileManager();
}

void QuorDeskController::noteDroppedEdits()
{
    m_droppedEdits = DroppedEdits();
    // Only the user's changes made for an ECU count: those on a log's or a file's configuration were made
    // for none.
    if (!m_stController || !m_copiesEcu.isValid() || !m_stController->m_model ||
        !m_stController->m_deviceModel)
        return;
    const STDataModelBase* edited = m_stController->m_model;
    const STDataModelBase* device = m_stController->m_deviceModel;
    for (const auto& position : m_stController->getUserEdits())
        if (edited->isPageValid(position.first) && device->isPageValid(position.first) &&
            position.second >= 0 &&
            position.second <
                std::min(edited->getPageSize(position.first), device->getPageSize(position.first)) &&
            edited->getRawData(position.first, position.second) !=
                device->getRawData(position.first, position.second))
            m_droppedEdits.positions.insert(position);
    if (m_droppedEdits.positions.empty())
        return;
    m_droppedEdits.madeFor = m_copiesEcu;
    m_droppedEdits.came = m_firmwareInfo;
    wxLogMessage("QuorDeskController: %u byte(s) changed by the user are not written: another ECU came",
                 static_cast<unsigned>(m_droppedEdits.positions.size()));
}

QuorDeskController::DroppedEdits QuorDeskController::takeDroppedEdits()
{
    DroppedEdits taken;
    std::swap(taken, m_droppedEdits);
    return taken;
}

void QuorDeskController::OnDeviceResumed(QuorDeviceControllerEvent&)
{
    wxLogTrace("QuorDeskController", "QuorDeskController::OnDeviceResumed()");
    if (m_logHistory)
        m_logHistory->emptyHistory();
    m_selectedInput = INPUT_ECU;
    m_staticSource = 1;
    setLinkFlags(true, true);
    m_firmwareInfo = m_deviceController->getFirmwareInfo();
    // The resumed link reads the ECU's pages again, which reach both copies (an unsent edit stays): in
    // MegaTune mode as they come, in trigger-frame mode before this event, as the detected pages. Those
    // of the last synchronisation may be older than what the ECU holds after a download or mode switch:
    // shown as the ECU's they would hide its unburnt bytes and be written back later.
    if (m_deviceController->getLinkMode() == 1)
        sendDetectedPages(false);
    restartLogOnNewConnection();
    m_stController->updateRegisteredViewers();
    m_deviceController->enableRealtime();
}

void QuorDeskController::scheduleUnburntRecord()
{
    if (!m_unburntRecordTimer.IsRunning())
        m_unburntRecordTimer.StartOnce(UnburntRecordDelayMs);
}

void QuorDeskController::keepUnburntRecord()
{
    m_unburntRecordTimer.Stop();
    if (!m_stController || !m_copiesEcu.isValid())
        return;
    wxString error;
    if (!UnburntRecord::save(m_copiesEcu, m_stController->getFlashBytes(), &error))
        wxLogWarning("QuorDeskController: the record of the ECU's unburnt bytes cannot be kept: %s", error);
}

void QuorDeskController::takeUnburntRecord()
{
    // Bytes this program wrote and did not burn are still unburnt, unless the ECU's RAM holds the flash's
    // byte again (it was switched off meanwhile).
    const size_t unburnt = m_stController->restoreFlashBytes(UnburntRecord::load(m_firmwareInfo));
    if (unburnt > 0)
        wxLogMessage("QuorDeskController: %u byte(s) of the ECU's RAM are not burnt into its flash",
                     static_cast<unsigned>(unburnt));
    // Positions whose RAM holds the flash's byte again leave the record.
    scheduleUnburntRecord();
}

void QuorDeskController::OnDeviceReconnected(QuorDeviceControllerEvent&)
{
    m_firmwareInfo = m_deviceController->getFirmwareInfo();
    wxLogTrace("QuorDeskController", "QuorDeskController::OnDeviceReconnected() %s",
               m_firmwareInfo.getFirmwareVersionText());
    // Only the device copy takes the pages: the user's unsaved edits in the viewer model stay.
    m_stController->setDeviceOnly(true);
    sendDetectedPages(false);
    m_stController->setDeviceOnly(false);
    // The edited copy shows what was viewed meanwhile (a log's or a file's configuration, or another
    // ECU's): coming back it shows this ECU's pages, and only what the user changed waits to be written.
    if (!m_copiesEcu.isIdentical(m_firmwareInfo))
    {
        m_stController->takeDevicePagesKeepingUserEdits();
        takeUnburntRecord();
        m_copiesEcu = m_firmwareInfo;
    }
    restartLogOnNewConnection();
    setLinkFlags(true, true);
    m_stController->updateRegisteredViewers();
    m_deviceController->enableRealtime();
}

void QuorDeskController::OnDeviceDisconnected(QuorDeviceControllerEvent&)
{
    setLinkFlags(false, false);
    m_stController->updateRegisteredViewers();
}

void QuorDeskController::OnDeviceControllerStopped(QuorDeviceControllerEvent&)
{
    // Switched off by the user or stopped after its failed connections, the link has no ECU to talk to,
    // as a lost one has not: the copy goes off line, so an edit is kept unwritten for the question of the
    // next connection instead of going out as a write that nothing confirms and that is read back forever.
    setLinkFlags(false, false);
    m_stController->updateRegisteredViewers();
    if (m_ecuLog->isECULog())
        setECULog(false, false);
}

void QuorDeskController::OnCannotOpenPort(QuorDeviceControllerEvent&) {}

void QuorDeskController::OnDeviceProtected(QuorDeviceControllerEvent&) {}

void QuorDeskController::OnCommunicationError(CommunicationEvent&) {}

void QuorDeskController::OnGeneralEvent(GeneralEvent& event)
{
    if (event.GetString() == TriggerFrameWriteConfirmed)
    {
        const wxVariantHash values = event.GetValues();
        const auto number = [&values](const char* key) {
            const auto it = values.find(key);
            return it == values.end() ? -1L : it->second.GetLong();
        };
        const long page = number("page");
        const long offset = number("offset");
        const long value = number("value");
        if (m_stController && page >= 0 && offset >= 0 && value >= 0 && value <= 255)
            m_stController->confirmWrite(int(page), int(offset), static_cast<unsigned char>(value));
        return;
    }
    if (event.GetString() == QuorDeviceController::BurnsNotConfirmed)
    {
        const wxVariantHash values = event.GetValues();
        size_t burns = 0;
        for (const char* key : {"unsent", "unanswered"})
            if (const auto it = values.find(key); it != values.end() && it->second.GetLong() > 0)
                burns += static_cast<size_t>(it->second.GetLong());
        // What those burns were taken to have burnt shows unburnt again and is asked about on exit.
        if (m_stController && burns > 0)
            m_stController->burnsNotConfirmed(burns);
        return;
    }
    if (event.GetString() != "restartthreads")
        return;
    stopAndDisableLogPlay();
    setOnline(true);
    setGPSOnline(true, false);
}

// ---- inputs -------------------------------------------------------------------------------------

void QuorDeskController::selectInputECU()
{
    if (m_multigraph)
        m_multigraph->purgeCache();
    if (m_logHistory)
        m_logHistory->emptyHistory();
    if (m_filePlayCommander)
    {
        m_filePlayCommander->Stop();
        m_filePlayCommander->enableTools(false);
    }
    m_inputFileName.clear();
    m_selectedInput = INPUT_ECU;
    m_staticSource = 1;
    setECUOnline(true);
    setGPSOnline(true, false);
    m_inputKind = INPUT_KIND_ECU;
}

bool QuorDeskController::selectInputFile(const wxString& path)
{
    // What is needed to give the previous input back when the log cannot be loaded.
    const wxString previousFile = m_inputFileName;
    const bool deviceWasWorking = m_deviceController->isWorking();
    const bool gpsWasRunning = isGPSOnline();

    if (m_filePlayCommander)
        m_filePlayCommander->Stop();
    m_inputFileName = path;
    // A silent stop: no stopped event follows, so a running ECU log is not closed.
    m_deviceController->stop(QuorDeviceController::FLAG_SILENT_STOP);
    setGPSOnline(false, false);
    if (m_logHistory)
        m_logHistory->emptyHistory();
    if (m_multigraph)
        m_multigraph->purgeCache();

    if (!m_logHistory || !m_logHistory->loadHistoryFromLog(path))
    {
        wxLogWarning("QuorDeskController::selectInputFile() cannot load %s", path);
        m_inputFileName = previousFile;
        if (m_inputKind == INPUT_KIND_LOG && m_logHistory && !previousFile.empty() &&
            m_logHistory->loadHistoryFromLog(previousFile))
            m_logHistory->refresh(0, true);
        if (deviceWasWorking)
            m_deviceController->start(0);
        if (gpsWasRunning)
            setGPSOnline(true, false);
        return false;
    }

    const StringHash header = m_logHistory->getHeaderHash();
    RawLogHelper::fillFirmwareInfo(m_firmwareInfo, header);
    long version = 0;
    const auto logVersion = header.find(RawLogHelper::LOG_VERSION);
    m_logVersion =
        logVersion != header.end() && logVersion->second.ToLong(&version) ? static_cast<int>(version) : 0;

    // The compiled description takes its defines from the parsed description: the new log's, not the last.
    MTConfigHelper::parseMTConfigData(m_firmwareInfo, nullptr, true, MTConfigLoadOptions::Session());
    m_deviceController->descriptionReplaced();
    m_logHistory->updateIniFileManager();
    if (m_multigraph)
        m_multigraph->updateIniFileManager();
    // The log's configuration replaces the copies: what is known of the ECU's unburnt bytes waits in its
    // record for the return to the ECU.
    keepUnburntRecord();
    m_stController->clear();
    m_copiesEcu = FirmwareInfo();
    setLinkFlags(false, false);
    m_logHistory->refresh(0, true);

    wxLogMessage("QuorDeskController::selectInputFile thread started");
    m_selectedInput = INPUT_LOG;
    m_inputKind = INPUT_KIND_LOG;
    return true;
}

bool QuorDeskController::selectInputQuorCfg(const wxString& path, wxString& refusal, wxArrayString& leftOut,
                                            ConfigShare* share)
{
    wxArrayString files;
    files.Add(path);
    {
        // The whole read first, on a description and tables of its own: a file that cannot be taken
        // leaves the input, the program's description and its tables as they were.
        FirmwareConfigLoader trial;
        trial.setLoadOptions(MTConfigLoadOptions::Session());
        trial.parse(files);
        refusal = trial.judge();
        if (refusal.empty())
        {
            STDataModelSerial scratch(trial.m_mtConfigData->getSymbolTable(),
                                      &trial.m_mtConfigData->getVEZADescriptor());
            if (!trial.load(&scratch))
                refusal = trial.reasons();
        }
        if (!refusal.empty())
        {
            wxLogWarning("QuorDeskController::selectInputQuorCfg() refused %s: %s", path, refusal);
            return false;
        }
    }

    m_inputFileName.clear();
    if (m_filePlayCommander)
    {
        m_filePlayCommander->Reset();
        m_filePlayCommander->enableTools(false);
    }
    m_deviceController->stop(QuorDeviceController::FLAG_SILENT_STOP);
    setGPSOnline(false, false);
    if (m_logHistory)
        m_logHistory->emptyHistory();
    wxLogMessage("QuorDeskController::selectInputQuorCfg() - device: %d", getDevice());
    m_staticSource = 0;
    m_configFileName = path;

    FirmwareConfigLoader loader;
    loader.setMTConfigData(m_mtConfigData);
    // The program's description is loaded again for the file's firmware: in the units the session chose,
    // as for the ECU and a log, or a tune exported from the file would not read back elsewhere.
    loader.setLoadOptions(MTConfigLoadOptions::Session());
    const bool parsed = loader.parse(files);
    m_deviceController->descriptionReplaced();
    setLinkFlags(false, false);
    STDataModelBase* model = m_modules->deviceModel.get();
    // A file that ends early gives only some of the values: the bytes of the file or ECU shown before
    // must not stand as this file's in the others.
    if (parsed)
        model->clear();
    const bool loaded = parsed && loader.load(model);
    if (loaded)
    {
        model->copyTo(m_modules->viewerModel.get());
        m_stController->forgetUserEdits();
        if (share)
        {
            // Every byte the load writes is marked as set by the file, whether or not it changed.
            *share = ConfigShare();
            std::set<std::pair<int, int>> written;
            for (const auto& byte : FirmwareConfigLoader::valueBytes(*m_mtConfigData, *model))
            {
                ++share->values;
                if (model->isDataDirty(byte.first, byte.second))
                    written.insert(byte);
            }
            share->given = written.size();
            for (const auto& value : FirmwareConfigLoader::givenCells(*m_mtConfigData, *model, written))
                if (value.symbol->m_order != 0 && value.given > 0 && value.given < value.cells)
                    share->partTables.Add(wxString::Format("%s: %ld of %ld cells", value.symbol->getName(),
                                                           value.given, value.cells));
        }
    }
    leftOut = loader.getLeftOut();
    RawLogHelper::fillFirmwareInfo(m_firmwareInfo, loader.getConfigData()->m_header);
    m_stController->updateViewers();
    m_inputKind = INPUT_KIND_CONFIG;
    if (!loaded)
    {
        // Read whole a moment ago: the file changed in between. Its tables are not shown as its own.
        refusal = loader.reasons() + "\n(the file changed while it was opened)";
        wxLogWarning("QuorDeskController::selectInputQuorCfg() cannot read %s", path);
    }
    return loaded;
}

void QuorDeskController::forceRefreshRealtimeViewer()
{
    if (m_inputKind != INPUT_KIND_CONFIG)
        return;
    const unsigned char payload[] = {0, 0, 1};
    m_rtDataMgr->process(VEZAPacket(0, VezaTypesHelper::VEZA_READ_SENSORS, 3, payload, 0));
    m_rtDataMgr->notifyViewers();
    // The empty record decodes no value: what the viewers were just handed is the ECU's last live record,
    // and a file brings none.
    m_rtDataMgr->notifyStopped();
}

void QuorDeskController::stopAndDisableLogPlay()
{
    if (m_filePlayCommander)
    {
        m_filePlayCommander->Stop();
        m_filePlayCommander->enableTools(false);
    }
    if (m_logHistory)
        m_logHistory->emptyHistory();
}

// ---- registrations ------------------------------------------------------------------------------

void QuorDeskController::dropSTConstViewers()
{
    for (STDataViewerBase* viewer : m_stConstViewers)
        m_modules->dropViewer(viewer);
    m_stConstViewers.clear();
}

void QuorDeskController::registerSTConst()
{
    // A rebuild replaces the viewers of the description before: each constant has one viewer.
    dropSTConstViewers();

    SymbolMgr& symbols = m_mtConfigData->getSymbolMgr();
    RPNHelper::setUsedStatic(symbols);
    for (auto& entry : symbols.getUsedStaticAndBit())
    {
        if (!entry.second)
            continue;
        auto viewer = std::make_unique<STDataViewerHash>(m_valueTable);
        viewer->m_symbol = *entry.second;
        m_stConstViewers.push_back(viewer.get());
        m_stController->RegisterViewer(viewer.get());
        m_modules->stViewers.push_back(std::move(viewer));
    }
    if (m_logHistory)
        m_logHistory->initST(m_mtConfigData->getVEZADescriptor());
}

void QuorDeskController::registerCamshaftLocker()
{
    if (m_camshaftLocker)
    {
        m_modules->dropViewer(m_camshaftLocker);
        m_camshaftLocker = nullptr;
    }
    if (!hooks().camshaftLocker)
        return;
    std::unique_ptr<STDataViewerBase> locker = hooks().camshaftLocker();
    if (!locker)
        return;
    m_camshaftLocker = locker.get();
    m_stController->RegisterViewer(m_camshaftLocker);
    m_modules->stViewers.push_back(std::move(locker));
}

// ---- checks -------------------------------------------------------------------------------------

void QuorDeskController::checkSignature()
{
    if (m_firmwareInfo.getSignature() == m_mtConfigData->m_signature)
        return;
    const wxString text = "Project signature warning!\n\nExpected: " + m_mtConfigData->m_signature +
                          "\nECU uses: " + m_firmwareInfo.getSignature() +
                          "\n\nPlease Check Preferences/ini file config!";
    wxMessageBox(text, "Project signature warning!", wxOK | wxICON_ERROR | wxSTAY_ON_TOP,
                 ModalQueue::OwnerFor(nullptr));
}

bool QuorDeskController::isDeviceSameAsPrev()
{
    return m_firmwareInfo.getSerialNumberAsLong() == m_prevFirmwareInfo.getSerialNumberAsLong() &&
           m_firmwareInfo.getFirmwareVersion() == m_prevFirmwareInfo.getFirmwareVersion();
}

bool QuorDeskController::isConfigSameAsPrev()
{
    return m_configDiff.empty();
}

void QuorDeskController::writeConfigDifferences()
{
    STDataModelBase* viewer = m_modules->viewerModel.get();
    STDataModelBase* device = m_modules->deviceModel.get();
    // The differences are those of the pages of the ECU the copies were filled from.
    const OperationUnit pagesUnit{m_copiesEcu.getSerialNumber(),
                                  "The write of the configuration's differences"};
    for (const auto& page : m_configDiff)
    {
        for (int offset : page.second)
        {
            const unsigned char value = viewer->getRawData(page.first, offset);
            device->setRawData(value, page.first, offset, 0);
            m_deviceController->request(pagesUnit.make<WritePageCommand>(page.first, offset, value));
            wxLogMessage("pageNo: %d, pageOffset: %d, value: %d", page.first, offset,
                         static_cast<int>(value));
        }
    }
    m_deviceController->request(pagesUnit.make<BurnCommand>());
    m_stController->updateRegisteredViewers();
}
