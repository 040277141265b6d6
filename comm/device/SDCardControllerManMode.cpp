/*
 * Runs card operations through the ECU's text menu, each as a chain of clients on m_link. An
 * operation first notes itself in m_pending, then starts whichever comes first of a rate change, a
 * mode switch or its own client. The listener callbacks carry the chain on: OnBaudrateChanged
 * leads to the mode switch or the client, OnDeviceModeSelected to the client. A failed step ends
 * the chain with an event to m_eventHandler. The file and the unit lie under their own locks,
 * since callbacks may come on another thread.
 */
#include "comm/device/SDCardControllerManMode.h"

#include "comm/device/ModeSelectors.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/device/sdcard/SDCardManClients.h"
#include "comm/link/CommunicationBase.h"
#include "common/Logger.h"
#include "config/CommunicationConfig.h"
#include "config/ConfigHelper2.h"

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(SDCardControllerManMode, SDCardControllerBase);

// wxWidgets' dynamic class needs a default constructor. An object made this way has no device
// controller, and the operations use m_controller unchecked, so setDeviceController must come
// first.
SDCardControllerManMode::SDCardControllerManMode() : SDCardControllerManMode(nullptr, nullptr) {}

SDCardControllerManMode::SDCardControllerManMode(QuorDeviceControllerBase* controller, wxEvtHandler* handler)
    : m_eventHandler(handler), m_controller(controller), m_ledger(std::make_shared<SDCardLineLedger>()),
      m_link(controller, OperationUnit::linksOwn())
{
    ConnectEvtHandler();
}

SDCardControllerManMode::~SDCardControllerManMode()
{
    // The link's work ends before the events are unbound, while this object can still be reported
    // to.
    m_link.end();
    DisconnectEvtHandler();
}

int SDCardControllerManMode::configBaudRate()
{
    CommunicationConfig config;
    ConfigMgrCommunication(ConfigHelper2::getConfig(0)).load(&config);
    LOG_HERE(wxString::Format("%d", config.sdcardBaudrate));
    return getConfigBaudrate();
}

bool SDCardControllerManMode::portAtCardRate() const
{
    return m_controller->getCommunicationBase()->getBaudRate() == configBaudRate();
}

void SDCardControllerManMode::switchToManMode()
{
    m_link.run(new DeviceModeSelector(this, this, m_controller->getCommunicationBase(),
                                      m_controller->getSupportedBaudrates(), m_controller->getDeviceMode(),
                                      ECUInfo::MODE_MAN, nullptr, false),
               false);
}

void SDCardControllerManMode::changeBaudRate()
{
    CommunicationBase* port = m_controller->getCommunicationBase();
    m_link.run(new BaudRateSelector(this, this, port, m_controller->getSupportedBaudrates(),
                                    m_controller->getDeviceMode(), static_cast<unsigned>(port->getBaudRate()),
                                    static_cast<unsigned>(configBaudRate())),
               false);
}

// Takes m_unitLock, and clientFor calls it with m_fileLock held. The order is therefore file lock
// first, unit lock second; taking them the other way round elsewhere could deadlock.
CommunicationControllerClient* SDCardControllerManMode::onLine(SDCardManClient* client)
{
    client->shareLedger(m_ledger);
    std::lock_guard<std::mutex> guard(m_unitLock);
    client->givenFor(m_unit);
    return client;
}

CommunicationControllerClient* SDCardControllerManMode::logger(int command)
{
    auto* client = new SDCardK7Logger(static_cast<SDLogCommand>(command), this);
    onLine(client);
    // The exchange reads and clears the wish in one step, so one call of asksWhoAnswersFirst
    // serves one logging client and no second one.
    if (m_asksFirst.exchange(false))
        client->asksWhoAnswersFirst();
    return client;
}

// Builds the client when the link is ready for it, from m_pending's value and the stored file.
// OP_NONE gives null, which is how an abandoned operation ends without a client.
CommunicationControllerClient* SDCardControllerManMode::clientFor(int operation)
{
    switch (operation)
    {
    case OP_SEARCH:
        return onLine(new SDCardFileSearch(this));
    case OP_DOWNLOAD: {
        std::lock_guard<std::mutex> guard(m_fileLock);
        return onLine(new SDCardFileDownloader(m_file, this, 60));
    }
    case OP_SUMMARY: {
        std::lock_guard<std::mutex> guard(m_fileLock);
        return onLine(new SDCardFileSummary(m_file, this));
    }
    case OP_START_LOG:
        return logger(SD_LOG_START);
    case OP_STOP_LOG:
        return logger(SD_LOG_STOP);
    case OP_ERASE:
        return logger(SD_LOG_ERASE);
    case OP_FW_VERSION:
        return logger(SD_LOG_FW_VERSION);
    default:
        return nullptr;
    }
}

// The ledger's counts run on over all operations, so their values here become the zero mark. With
// 120 blocks at the start and 150 now, blocksRead gives 30.
void SDCardControllerManMode::begin(Operation operation)
{
    m_pending = operation;
    m_blocksAtBegin = m_ledger->blocksAnswered();
    m_logBlocksAtBegin = m_ledger->logBlocks();
}

unsigned SDCardControllerManMode::blocksRead() const
{
    return m_ledger->blocksAnswered() - m_blocksAtBegin;
}

unsigned SDCardControllerManMode::downloadedBlocks() const
{
    return m_ledger->logBlocks() - m_logBlocksAtBegin;
}

unsigned SDCardControllerManMode::downloadBlocks() const
{
    return m_downloadBlocks;
}

void SDCardControllerManMode::abandon()
{
    if (m_link.holdsLink() && m_controller)
        m_controller->abortClient();
    // A mode switch that still reports after this finds OP_NONE and gets no client.
    m_pending = OP_NONE;
}

void SDCardControllerManMode::search()
{
    // The operation is noted before any link work, because the callbacks look up m_pending to know
    // what to run.
    begin(OP_SEARCH);
    if (!portAtCardRate())
        changeBaudRate();
    else if (m_controller->isManMode())
        m_link.run(onLine(new SDCardFileSearch(this)), false);
    else
        switchToManMode();
    m_link.start();
}

void SDCardControllerManMode::download(const MMCFilesDesc& file)
{
    begin(OP_DOWNLOAD);
    // The sectors its client reads: up to the log's end, or the card's stop sector before it.
    const unsigned last = std::min(file.m_endIdx == 0 ? 0xFFFFFFFFu : file.m_endIdx, file.m_stopIdx);
    // A start at 1000 with no end and a stop sector of 5000 gives 5000 - 1000 + 1 = 4001 sectors.
    // With neither end nor stop, or an end before the start, the count is 0.
    m_downloadBlocks = last == 0xFFFFFFFFu || last < file.m_startIdx ? 0 : last - file.m_startIdx + 1;
    const bool rateRight = portAtCardRate();
    if (rateRight && m_controller->isManMode())
    {
        m_link.run(onLine(new SDCardFileDownloader(file, this, 60)), false);
    }
    else
    {
        {
            std::lock_guard<std::mutex> guard(m_fileLock);
            // The file is stored for clientFor, which runs after the rate change or mode switch,
            // when the caller's reference may be gone. The direct path above hands it straight to
            // the client.
            m_file = file;
        }
        if (rateRight)
            switchToManMode();
        else
            changeBaudRate();
    }
    m_link.start();
}

void SDCardControllerManMode::createSummary(const MMCFilesDesc& file)
{
    begin(OP_SUMMARY);
    // The card's window gives the link back between its operations: the ECU may have left Man mode and
    // the card's rate since the search.
    const bool rateRight = portAtCardRate();
    if (rateRight && m_controller->isManMode())
    {
        m_link.run(onLine(new SDCardFileSummary(file, this)), false);
    }
    else
    {
        {
            std::lock_guard<std::mutex> guard(m_fileLock);
            m_file = file;
        }
        if (rateRight)
            switchToManMode();
        else
            changeBaudRate();
    }
    m_link.start();
}

// Unlike search, download and summary, a logging command does not look at the port's rate; it
// needs Man mode only.
void SDCardControllerManMode::runLogger(Operation operation)
{
    begin(operation);
    if (m_controller->isManMode())
        m_link.run(clientFor(operation), false);
    else
        switchToManMode();
    m_link.start();
}

void SDCardControllerManMode::abort()
{
    // False means the client could not be interrupted; this is logged and the operation runs on.
    if (!m_controller->abortClient())
        LOG_HERE("Abort SD Process - cannot cast client to Interruptable!");
}

void SDCardControllerManMode::OnSDCardEvent(SDCardEvent& event)
{
    // AddPendingEvent queues a copy, so the event may die when this handler returns.
    if (m_eventHandler)
        m_eventHandler->AddPendingEvent(event);
}

void SDCardControllerManMode::postFailure(unsigned type)
{
    if (!m_eventHandler)
        return;
    SDCardEvent event(0);
    event.SetType(type);
    m_eventHandler->AddPendingEvent(event);
}

void SDCardControllerManMode::OnDeviceModeSelected(ECUInfo::EcuMode mode)
{
    // The card's menu answers only in Man mode: a client started elsewhere would only time out, and
    // the dialog would wait for it without ever hearing why.
    if (mode != ECUInfo::MODE_MAN)
    {
        LOG_HERE(wxString::Format("mode %d instead of Man mode", static_cast<int>(mode)));
        postFailure(SDCardEvent::COMM_FAILED);
        return;
    }
    // No client comes back when the operation was abandoned during the switch; the link is then
    // started without one.
    if (CommunicationControllerClient* client = clientFor(m_pending))
        m_link.run(client, false);
    m_link.start();
}

void SDCardControllerManMode::OnBaudrateChanged(unsigned int baudRate)
{
    LOG_HERE("baudrate");
    // The device record belongs to the GUI thread, which reads the serial settings at any time: the new
    // rate is set there, whichever thread tells it.
    QuorDeviceControllerBase* controller = m_controller;
    CallAfter([controller, baudRate] { controller->m_deviceInfo.m_serialConfig.setBaudRate(baudRate); });
    if (m_controller->isManMode())
    {
        // m_pending is read once, so that the test and the client chosen agree even if it changes
        // in between.
        const int operation = m_pending;
        if (operation == OP_SEARCH || operation == OP_DOWNLOAD || operation == OP_SUMMARY)
            m_link.run(clientFor(operation), false);
    }
    else
    {
        switchToManMode();
    }
    m_link.start();
}

void SDCardControllerManMode::OnTimeout()
{
    LOG_HERE();
    // A failed mode switch or rate change is the end of the operation; the dialog has to hear of it.
    postFailure(SDCardEvent::TIMEOUT);
}
