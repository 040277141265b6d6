/*
 * Runs one SD-card operation at a time over the trigger-frame link, as a state machine driven by
 * the ECU's answers. A public call claims m_state, sets its counters and sends a first request.
 * OnTriggerFrameSDCardEvent then hands each answer to the method for the current state, which
 * sends the next request or ends the operation by going back to IDLE and queuing an SDCardEvent
 * for the owner. Multi-step operations keep their place in a step field of their own, while
 * m_retries, m_requestDue and m_aborted are shared between operations. Requests are sent inside a
 * GivenForUnit scope opened from the unit that claim stored.
 */
#include "comm/device/SDCardControllerTF.h"

#include "comm/device/QuorDeviceController.h"
#include "comm/device/tframe/TriggerFrameController.h"
#include "comm/device/tframe/TriggerFrameLinkAdapter.h"
#include "comm/packets/PacketEvents.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"

#include <wx/utils.h>

#include <algorithm>

namespace {
// Makes no check of its own on the block's pointer or size, so hasBlock must have said yes first.
bool isEmptySector(const TriggerFrameSDCardEvent& event)
{
    return SDCardFile::checkSectorIsEmpty(event.getBlock(), SDCardFile::SectorSize);
}

/// A block answer that really carries a whole block.
bool hasBlock(const TriggerFrameSDCardEvent& event)
{
    return event.getResponse() == SDCardControllerTF::BLOCK_READ && event.getBlock() &&
           event.getBlockSize() >= SDCardFile::BlockSize;
}
} // namespace

// Takes the link's SD-card slot and its timeout events at once. With a null controller the object
// can exist, but claim turns every operation down.
SDCardControllerTF::SDCardControllerTF(wxEvtHandler* owner, TriggerFrameController* controller)
    : m_owner(owner), m_triggerFrameController(controller)
{
    Bind(wxEVT_TRIGGERFRAMEFSDCARD, &SDCardControllerTF::OnTriggerFrameSDCardEvent, this);
    Bind(wxEVT_TRIGGERFRAME, &SDCardControllerTF::OnTriggerFrameEvent, this);
    Bind(wxEVT_GENERAL, &SDCardControllerTF::OnGeneralEvent, this);
    if (m_triggerFrameController)
    {
        m_triggerFrameController->SetSDCardEventHandler(this);
        m_triggerFrameController->registerForTimeoutEvent(this);
    }
}

// Undoes the registrations made here and by changeBaudrate, so that the link does not go on
// calling a handler that is gone.
SDCardControllerTF::~SDCardControllerTF()
{
    if (m_triggerFrameController)
    {
        m_triggerFrameController->unregisterForTimeoutEvent(this);
        m_triggerFrameController->forgetBaudRateHandler(this);
        m_triggerFrameController->SetSDCardEventHandler(nullptr);
    }
}

wxString SDCardControllerTF::stateToString(int state)
{
    // Indexed by the state's number, so the names must stand in the order of the states, with
    // GETSTATUS last. A number outside the range gives an empty string.
    static const char* const names[] = {"IDLE",     "SEARCH", "DOWNLOAD", "CREATE_SUMMARY", "START_LOG",
                                        "STOP_LOG", "ERASE",  "SD_FWVER", "GETSTATUS"};
    if (state < 0 || state > GETSTATUS)
        return wxString();
    return names[state];
}

// Gives null unless the device is in trigger-frame mode and its controller is reached through a
// TriggerFrameLinkAdapter. The result belongs to that adapter and must not be deleted by the
// caller.
TriggerFrameController* SDCardControllerTF::linkOf(QuorDeviceControllerBase* deviceController)
{
    if (!deviceController || deviceController->getDeviceMode() != ECUInfo::MODE_TRIGGER_FRAME)
        return nullptr;
    auto* device = dynamic_cast<QuorDeviceController*>(deviceController);
    auto* adapter =
        device ? dynamic_cast<TriggerFrameLinkAdapter*>(device->getTriggerFrameController()) : nullptr;
    return adapter ? &adapter->controller() : nullptr;
}

// The gate every operation passes before it touches shared fields. On false the caller just
// returns: the running operation keeps its state, and no event tells the owner that the new one
// was turned down. On true the shared counters and the abort mark start fresh, and the operation's
// own step fields are left for the caller to set.
bool SDCardControllerTF::claim(State state)
{
    if (m_state != IDLE)
    {
        Logger::log(LOG_MESSAGE, "Busy" + stateToString(m_state));
        return false;
    }
    if (!m_triggerFrameController)
        return false;
    // The dialog's and the director's controllers share the link's one SD-card slot.
    m_triggerFrameController->SetSDCardEventHandler(this);
    // A command's scope open now names the ECU; else the operation goes on for the one given before.
    m_unit = OperationUnit::given(m_unit.unit(), m_unit.givenBy());
    m_state = state;
    m_aborted = false;
    m_retries = 0;
    m_blocksRead = 0;
    return true;
}

// Frees the state for the next claim but leaves step fields, buffer and summary as they are;
// callers clear those themselves. endOperation is the variant that clears them too.
void SDCardControllerTF::finishOperation()
{
    m_state = IDLE;
    m_retries = 0;
}

void SDCardControllerTF::sendEvent(unsigned type, const wxVariant& value)
{
    if (!m_owner)
        return;
    SDCardEvent event(0);
    event.SetType(type);
    event.SetVariant(value);
    m_owner->AddPendingEvent(event);
}

void SDCardControllerTF::sendEvent(unsigned type, int value)
{
    if (!m_owner)
        return;
    SDCardEvent event(0);
    event.SetType(type);
    // -1 stands for no number: the event's integer is then left as constructed.
    if (value != -1)
        event.SetInt(value);
    m_owner->AddPendingEvent(event);
}

// Tells the end of a search with the shared file list attached, so the list must be up to date
// before the call. Without an owner it returns before it resets anything, which is why callers
// free the state themselves.
void SDCardControllerTF::sendFinishEvent(int result, bool recordRefresh)
{
    if (!m_owner)
        return;
    if (recordRefresh)
        SDStaticInfo::setLastRefreshTime();
    m_state = IDLE;
    m_searchStep = 0;
    m_retries = 0;
    SDCardEvent event(0);
    event.SetType(SDCardEvent::SEARCHING_FINISHED);
    event.SetInt(result);
    event.SetFiles(SDStaticInfo::m_mmcdescarr);
    m_owner->AddPendingEvent(event);
}

void SDCardControllerTF::reenableRealtime()
{
    if (m_triggerFrameController)
        m_triggerFrameController->enableRealtime();
}

void SDCardControllerTF::resume(int rate)
{
    // Set before the rate change is asked for, because OnTriggerFrameEvent reads it when the
    // change is answered: going back to normal communication must not start another card status
    // request.
    m_resumed = true;
    if (m_triggerFrameController)
        m_triggerFrameController->changeBaudrate(rate > 0 ? rate : getControllerBaudrate(), this);
}

// ------------------------------------------------------------------------------------------------
// Answers of the trigger-frame layer

void SDCardControllerTF::OnTriggerFrameSDCardEvent(TriggerFrameSDCardEvent& event)
{
    // The next step, sent from here, goes to the ECU the operation was given for only.
    const GivenForUnit given(m_unit.unit(), m_unit.givenBy());
    // A refusal and a drop are handled ahead of the state switch, since they end whatever is
    // running. For a refusal the ECU state field carries the error code. Both are ignored when
    // idle.
    if (event.getResponse() == REFUSED)
    {
        if (m_state != IDLE)
            refused(event.getECUState());
        return;
    }
    if (event.getResponse() == DROPPED)
    {
        if (m_state != IDLE)
            dropped();
        return;
    }
    // Only answers with a whole block count; status answers and acknowledges do not.
    if (m_state != IDLE && hasBlock(event))
        ++m_blocksRead;
    switch (m_state)
    {
    // An answer that comes after its operation ended is ignored.
    case IDLE:
        break;
    case SEARCH:
        ResponseToSearch(event);
        break;
    case DOWNLOAD:
        ResponseToDownload(event);
        break;
    case CREATE_SUMMARY:
        ResponseToSummary(event);
        break;
    case START_LOG:
        ResponseToStart(event);
        break;
    case STOP_LOG:
        ResponseToStop(event);
        break;
    case ERASE:
        ResponseToErase(event);
        break;
    case SD_FWVER:
        ResponseToFWVersion(event);
        break;
    case GETSTATUS:
        ResponseToStatus(event);
        break;
    default:
        m_state = IDLE;
        break;
    }
}

// Carries the search over its rate change: the answer to the change is no card event, so a status
// request is sent to bring one, and that one moves the search on from step 1.
void SDCardControllerTF::OnTriggerFrameEvent(TriggerFrameEvent& event)
{
    const TriggerFrameExPtr& frame = event.GetFrame();
    const GivenForUnit given(m_unit.unit(), m_unit.givenBy());
    if (frame && frame->getType() == TriggerFrameEx::CHANGE_BAUDRATE_RESPONSE && !m_resumed &&
        m_triggerFrameController)
        m_triggerFrameController->GetSDStatus();
}

// Code 1 has its own wording. Other codes are shown by name where the trigger-frame layer has one,
// else by number: an unnamed 77 reads "(error 77)".
wxString SDCardControllerTF::refusalText(int errorCode)
{
    if (errorCode == 1)
        return "The ECU does not know the SD-card commands: its firmware has no card logging.";
    const wxString name =
        TriggerFrame::getSubTypeAsString(TriggerFrameEx::TRIGGERFRAME_ERROR_TYPE, errorCode);
    return "The ECU refused the SD-card command (error " +
           (name.empty() ? wxString::Format("%d", errorCode) : name) + ").";
}

// Brings all operations' step fields back to their start at once, so it fits whichever was
// running. It sends no event; the caller does so afterwards, or leaves it out as abandon does.
void SDCardControllerTF::endOperation()
{
    m_state = IDLE;
    m_retries = 0;
    m_aborted = false;
    m_downloadStep = m_searchStep = m_summaryStep = m_eraseStep = 0;
    m_eraseRepeats = 0;
    m_blockZeroRequested = m_startRequested = false;
    releaseBuffer();
    m_summary.reset();
}

void SDCardControllerTF::abandon()
{
    endOperation();
    // Requests still waiting on the link are forgotten too, so that their answers do not reach the
    // next operation.
    if (m_triggerFrameController)
        m_triggerFrameController->forgetSDCardRequests();
}

void SDCardControllerTF::refused(int errorCode)
{
    // Kept before endOperation sets the state to IDLE; the log line and the polling decision below
    // still need it.
    const int was = m_state;
    Logger::log(LOG_MESSAGE,
                "SD card " + stateToString(was) + " refused by the ECU: " + refusalText(errorCode));
    endOperation();
    // Only these two switch polling off and back on themselves; a search or summary leaves that to its
    // dialog.
    if ((was == ERASE || was == SD_FWVER) && m_realtimeWasOn && m_triggerFrameController)
        m_triggerFrameController->enableRealtime();
    sendEvent(SDCardEvent::COMM_FAILED, wxVariant(refusalText(errorCode)));
}

void SDCardControllerTF::dropped()
{
    const int was = m_state;
    Logger::log(LOG_MESSAGE, "SD card " + stateToString(was) + " ended: the link dropped its request");
    endOperation();
    if ((was == ERASE || was == SD_FWVER) && m_realtimeWasOn && m_triggerFrameController)
        m_triggerFrameController->enableRealtime();
    // Without an end the card's commands would all be refused as busy from now on.
    sendEvent(SDCardEvent::INTERRUPTED, InterruptedToldByTheLink);
}

void SDCardControllerTF::OnGeneralEvent(GeneralEvent& event)
{
    // General events of other kinds arrive here as well, and a timeout while idle concerns no card
    // operation.
    if (event.GetString() != "TIMEOUT" || m_state == IDLE)
        return;
    endOperation();
    sendEvent(SDCardEvent::TIMEOUT);
}

// ------------------------------------------------------------------------------------------------
// Search

void SDCardControllerTF::search()
{
    // The search goes through the card in three rounds. The first reads the index from block 0 to
    // find the start of the last log, the second looks for the last written sector behind it, and
    // the third reads the index again to collect the entries. Only then is the file list built.
    if (!claim(SEARCH))
        return;
    const GivenForUnit given(m_unit.unit(), m_unit.givenBy());
    m_unknownAnswers = 0;
    m_firstPassFailures = 0;
    m_searchStep = 0;
    m_nextBlock = m_firstDataBlock = SDCardFile::DataAreaStart;
    m_requestDue = true;
    m_triggerFrameController->disableRealtime();
    if (!SDStaticInfo::m_dirty)
    {
        // The list found last is still the card's: no traffic.
        if (m_owner)
            sendFinishEvent(0, false);
        // sendFinishEvent frees the state only when there is an owner; this line covers the case
        // without one.
        m_state = IDLE;
        return;
    }
    m_nextBlock = 0;
    m_lowerBlock = 0;
    // Allows one rate change per search. The first pass comes back through step 0 after a missing
    // block and must not ask for the change again.
    m_changeBaudrate = true;
    m_entries.clear();
    m_stopSearch.reset();
    m_triggerFrameController->StopSDLogging();
}

// Ends a search that came to a result, good or bad, with SEARCHING_FINISHED. It marks the list as
// current, which failSearch does not.
void SDCardControllerTF::endSearch(int result)
{
    SDStaticInfo::setDirty(false);
    m_entries.clear();
    m_stopSearch.reset();
    m_searchStep = 0;
    finishOperation();
    sendFinishEvent(result, result != 0);
}

// Ends a search that was interrupted or got no answer. The dirty mark stays as it is, so the next
// search reads the card again.
void SDCardControllerTF::failSearch(unsigned type)
{
    m_entries.clear();
    m_stopSearch.reset();
    m_searchStep = 0;
    finishOperation();
    sendEvent(type);
}

// True means failure: the sector's entries could not be read. Entries that could be read are added
// to m_entries. A firmware mismatch is only told to the owner and does not stop the search.
bool SDCardControllerTF::checkInode(const unsigned char* sector)
{
    wxString version;
    if (SDCardFile::firmwareMismatch(sector, version) && m_owner)
    {
        SDCardEvent event(0);
        event.SetType(SDCardEvent::FIRMWARE_VERSION);
        event.SetString(version);
        m_owner->AddPendingEvent(event);
    }
    return !SDCardFile::readIndexEntries(sector, SDCardFile::getInodeVersion(sector), m_entries);
}

void SDCardControllerTF::ResponseToSearch(const TriggerFrameSDCardEvent& event)
{
    const int response = event.getResponse();
    // Responses outside the known range are counted over the whole search, not in a row. Below the
    // limit such an answer still goes on to the current step. At the limit the list is marked
    // dirty, so that the next search starts from the card.
    if (response < COMMAND_OK || response > RESPONSE_ERROR)
    {
        ++m_unknownAnswers;
        if (static_cast<unsigned>(m_unknownAnswers) >= UnknownAnswerLimit)
        {
            SDStaticInfo::setDirty(true);
            m_entries.clear();
            m_stopSearch.reset();
            m_searchStep = 0;
            finishOperation();
            sendFinishEvent(-41, false);
            return;
        }
    }
    // The abort mark is looked at only when an answer arrives, so the request already on the line
    // is waited for.
    if (m_aborted)
    {
        failSearch(SDCardEvent::INTERRUPTED);
        return;
    }
    switch (m_searchStep)
    {
    case 0:
        if (response == STATUS && event.getECUState() == CardLoggingDisabled)
        {
            // Card logging is off: the card's blocks may be read, at the card's own rate.
            if (m_changeBaudrate && m_triggerFrameController->changeBaudrate(getConfigBaudrate(), this))
            {
                m_searchStep = 1;
                return;
            }
            m_changeBaudrate = false;
            m_searchStep = 2;
            m_triggerFrameController->GetSDStatus();
            return;
        }
        // Any other answer, such as the acknowledge of the stop or a card still logging, leads to
        // another status request, up to StatusWaitLimit.
        if (++m_retries < StatusWaitLimit)
        {
            m_triggerFrameController->GetSDStatus();
            return;
        }
        failSearch(SDCardEvent::MSx_FAILED);
        return;
    case 1:
        m_searchStep = 2;
        m_changeBaudrate = false;
        m_triggerFrameController->GetSDStatus();
        return;
    case 2:
        m_searchStep = 3;
        // Steps 2, 4 and 6 take an answer of any kind as the signal to send the block request.
        // m_requestDue makes sure that it is sent once.
        if (m_requestDue)
        {
            m_requestDue = false;
            sendEvent(SDCardEvent::SEARCHING_PROGRESS);
            m_triggerFrameController->GetSDBlock(m_nextBlock & 0xFFFFFF);
        }
        return;
    case 3:
        searchFirstPass(event);
        return;
    case 4:
        if (m_requestDue)
        {
            m_searchStep = 5;
            m_requestDue = false;
            m_triggerFrameController->GetSDBlock(m_nextBlock & 0xFFFFFF);
        }
        return;
    case 5:
        searchStopIndex(event);
        return;
    case 6:
        if (m_requestDue)
        {
            m_searchStep = 7;
            m_requestDue = false;
            sendEvent(SDCardEvent::SEARCHING_PROGRESS);
            m_triggerFrameController->GetSDBlock(m_nextBlock & 0xFFFFFF);
        }
        return;
    case 7:
        searchSecondPass(event);
        return;
    default:
        buildList();
        return;
    }
}

// Starts the hunt for the last written sector between the last log's start and the card's last
// sector. m_lowerBlock is raised to the data area, because with an empty index it is still 0.
void SDCardControllerTF::startStopIndexSearch(unsigned lower)
{
    m_stopSearch = std::make_unique<SDStopIndexSearch>(lower);
    m_lowerBlock = std::max(lower, m_firstDataBlock);
    m_upperBlock = SDCardFile::LastSector;
    m_nextBlock = m_stopSearch->probe();
    m_searchStep = 5;
    m_requestDue = false;
    m_triggerFrameController->GetSDBlock(m_nextBlock & 0xFFFFFF);
}

// Reads the index only to learn where the last log starts. The entries of each sector go into a
// local list and are dropped; the second pass collects them for good.
void SDCardControllerTF::searchFirstPass(const TriggerFrameSDCardEvent& event)
{
    if (!hasBlock(event))
    {
        // A card that never answers this block would be asked for ever.
        if (++m_firstPassFailures > SearchBlockLimit)
        {
            failSearch(SDCardEvent::MSx_FAILED);
            return;
        }
        // Back to step 0 to stop logging and wait for the status again. m_nextBlock is unchanged,
        // so the same block is asked for.
        m_searchStep = 0;
        m_requestDue = true;
        m_triggerFrameController->StopSDLogging();
        return;
    }
    m_firstPassFailures = 0;
    const unsigned char* sector = event.getBlock();
    // The first empty sector marks the end of the index, so the search for the last written sector
    // can begin.
    if (isEmptySector(event))
    {
        startStopIndexSearch(m_lowerBlock);
        return;
    }
    if (!SDCardFile::isQUORFilesystem(sector))
    {
        endSearch(-2);
        return;
    }
    const unsigned char version = SDCardFile::getInodeVersion(sector);
    std::vector<SDIndexEntry> entries;
    if (!SDCardFile::readIndexEntries(sector, version, entries))
    {
        endSearch(-2);
        return;
    }
    // Later entries overwrite earlier ones, so after the pass m_lowerBlock is the start of the
    // last entry read. A sector without entries leaves it alone.
    if (!entries.empty())
        m_lowerBlock = entries.back().m_start;
    ++m_nextBlock;
    m_retries = 0;
    m_requestDue = false;
    sendEvent(SDCardEvent::SEARCHING_PROGRESS);
    // The index ends where the data area begins, whatever a damaged card holds there.
    if (m_nextBlock >= m_firstDataBlock)
    {
        startStopIndexSearch(m_lowerBlock);
        return;
    }
    m_triggerFrameController->GetSDBlock(m_nextBlock & 0xFFFFFF);
}

void SDCardControllerTF::searchStopIndex(const TriggerFrameSDCardEvent& event)
{
    if (!hasBlock(event))
    {
        if (++m_retries > SearchBlockLimit)
        {
            failSearch(SDCardEvent::MSx_FAILED);
            return;
        }
        // Step 4 repeats the probe in m_nextBlock once the stop is answered. m_stopSearch was not
        // fed, so the range stays as it was.
        m_searchStep = 4;
        m_requestDue = true;
        m_triggerFrameController->StopSDLogging();
        return;
    }
    const bool empty = isEmptySector(event);
    // feed takes what the probe found and tells whether the range is exhausted. An empty sector
    // becomes the upper bound and a written one the lower; if more is needed, probe names the next
    // sector.
    const bool done = m_stopSearch->feed(empty);
    if (empty)
        m_upperBlock = m_nextBlock;
    else
        m_lowerBlock = m_nextBlock;
    sendEvent(SDCardEvent::SEARCHING_PROGRESS);
    m_retries = 0;
    m_requestDue = true;
    if (!done)
    {
        m_nextBlock = m_stopSearch->probe();
        m_triggerFrameController->GetSDBlock(m_nextBlock & 0xFFFFFF);
        return;
    }
    // The result is taken before the search object is released. Then the index is read again from
    // block 0, this time as step 7.
    m_lastWrittenBlock = m_stopSearch->result();
    m_stopSearch.reset();
    m_nextBlock = 0;
    SDCardFile::isCRCValid(event.getBlock(), SDCardFile::BlockSize);
    // Only a written probe is the stop sector; the empty upper bound holds no size.
    m_cardDataSize = empty ? -2 : SDCardFile::dataSizeOf(event.getBlock());
    m_searchStep = 7;
    m_requestDue = false;
    sendEvent(SDCardEvent::SEARCHING_PROGRESS);
    m_triggerFrameController->GetSDBlock(m_nextBlock);
}

// Collects the entries of each index sector into m_entries through checkInode. An empty sector or
// the start of the data area ends the pass and builds the list.
void SDCardControllerTF::searchSecondPass(const TriggerFrameSDCardEvent& event)
{
    if (!hasBlock(event))
    {
        if (++m_retries > SearchBlockLimit)
        {
            m_requestDue = true;
            failSearch(SDCardEvent::MSx_FAILED);
            return;
        }
        // Step 6 asks for the same index block again after the stop; the entries collected so far
        // are kept.
        m_searchStep = 6;
        m_requestDue = true;
        m_triggerFrameController->StopSDLogging();
        return;
    }
    const unsigned char* sector = event.getBlock();
    if (isEmptySector(event))
    {
        m_searchStep = 8;
        buildList();
        return;
    }
    if (!SDCardFile::isQUORFilesystem(sector))
    {
        endSearch(-2);
        return;
    }
    if (checkInode(sector))
    {
        endSearch(-1);
        return;
    }
    ++m_nextBlock;
    m_requestDue = true;
    m_retries = 0;
    sendEvent(SDCardEvent::SEARCHING_PROGRESS);
    if (m_nextBlock >= m_firstDataBlock)
    {
        buildList();
        return;
    }
    m_triggerFrameController->GetSDBlock(m_nextBlock & 0xFFFFFF);
}

// Turns the collected entries into the file list. It needs m_lastWrittenBlock and m_cardDataSize
// from the stop-index search, so it can only run after that. An index without entries ends as
// result -1.
void SDCardControllerTF::buildList()
{
    if (m_entries.empty())
    {
        endSearch(-1);
        return;
    }
    const int recordSize = SDCardFile::recordSizeFor(m_cardDataSize);
    m_cardDataSize = recordSize;
    // Writes to the static list shared by all controllers, which sendFinishEvent copies into the
    // event below; hence this order.
    SDCardFile::buildFileList(m_entries, m_lastWrittenBlock, recordSize, recordSize, recordSize,
                              SDStaticInfo::m_mmcdescarr);
    SDStaticInfo::m_dirty = false;
    m_entries.clear();
    m_searchStep = 0;
    finishOperation();
    sendFinishEvent(0, false);
}

// ------------------------------------------------------------------------------------------------
// Download

void SDCardControllerTF::download(const MMCFilesDesc& file)
{
    // The download begins with a stop, whose answer is taken at step 0 and brings the first block
    // request. From then on each valid block asks for the next one.
    if (!claim(DOWNLOAD))
        return;
    const GivenForUnit given(m_unit.unit(), m_unit.givenBy());
    m_downloadStep = 0;
    m_requestDue = true;
    m_currentBlock = file.m_startIdx;
    // An end index of 0 means that the log names no end, so the card's stop sector bounds it. A
    // start at 1000, end 0 and stop 5000 reads sectors 1000 to 5000.
    m_endBlock = file.m_endIdx == 0 ? 0xFFFFFFFFu : file.m_endIdx;
    if (file.m_stopIdx < m_endBlock)
        m_endBlock = file.m_stopIdx;
    m_fileDesc = file;
    m_badBlockAnswers = 0;
    // A damaged index can name millions of sectors: the buffer grows as blocks arrive, to a bound.
    const size_t blocks =
        m_endBlock >= m_currentBlock ? static_cast<size_t>(m_endBlock - m_currentBlock) + 1 : 0;
    m_buffer = std::make_unique<std::vector<unsigned char>>();
    m_buffer->reserve(std::min<size_t>(blocks * SDCardFile::SectorSize, SDCardFile::MaxLogBytes));
    // The link's realtime polling, back while the card's window waited for the user, stops for the blocks.
    m_triggerFrameController->disableRealtime();
    m_triggerFrameController->StopSDLogging();
}

// A span of zero or less counts as 100, which also avoids a division by zero. With start 100, end
// 300 and current block 150 it gives 51 * 100 / 200 = 25.5.
double SDCardControllerTF::downloadPercent() const
{
    const double start = m_fileDesc.m_startIdx;
    const double end = m_fileDesc.m_endIdx == 0 ? m_endBlock : m_fileDesc.m_endIdx;
    if (end <= start)
        return 100.0;
    return (static_cast<double>(m_currentBlock) - start + 1) * 100.0 / (end - start);
}

// Both ends count: sectors 1000 to 5000 are 4001 blocks. 0 stands for an unknown end or a range
// that is empty.
unsigned SDCardControllerTF::downloadBlocks() const
{
    return m_endBlock == 0xFFFFFFFFu || m_endBlock < m_fileDesc.m_startIdx
               ? 0
               : m_endBlock - m_fileDesc.m_startIdx + 1;
}

void SDCardControllerTF::requestDownloadBlock()
{
    m_downloadStep = 1;
    // Only the low 24 bits of the index go into the request, as for the search and the summary.
    m_triggerFrameController->GetSDBlock(m_currentBlock & 0xFFFFFF);
}

void SDCardControllerTF::ResponseToDownload(const TriggerFrameSDCardEvent& event)
{
    if (m_aborted)
    {
        m_downloadStep = 0;
        finishOperation();
        // The blocks read so far are thrown away; an interrupted download hands over no partial
        // log.
        releaseBuffer();
        sendEvent(SDCardEvent::INTERRUPTED);
        return;
    }
    // Step 0 takes the answer to a stop or status request, whatever it says, and asks for the
    // current block. It is passed at the start and after each missing block.
    if (m_downloadStep == 0)
    {
        if (m_requestDue)
        {
            m_requestDue = false;
            sendEvent(SDCardEvent::DOWNLOADING_PROGRESS, wxVariant(downloadPercent()));
            m_badBlockAnswers = 0;
            requestDownloadBlock();
        }
        return;
    }
    if (!hasBlock(event))
    {
        m_downloadStep = 0;
        // Counts missing blocks in a row, since each whole block sets the counter back. Below the
        // limit a status request goes out, and its answer brings the same block again through step
        // 0.
        if (++m_retries >= DownloadBlockLimit)
        {
            finishOperation();
            releaseBuffer();
            sendEvent(SDCardEvent::TIMEOUT);
            return;
        }
        m_requestDue = true;
        m_triggerFrameController->GetSDStatus();
        return;
    }
    m_retries = 0;
    const unsigned char* sector = event.getBlock();
    // A block that came whole but holds no valid data is asked for again at once. This has its own
    // counter, apart from the one for missing blocks, and giving up reports MSx_FAILED instead of
    // TIMEOUT.
    if (!SDCardFile::isDataValid(sector, SDCardFile::SectorSize))
    {
        ++m_badBlockAnswers;
        if (m_badBlockAnswers > InvalidBlockWarnAfter)
        {
            Logger::setTextAttrib(Logger::attribFromRgb(255, 0, 0));
            Logger::log(LOG_MESSAGE, "Too much CRC error for a block");
        }
        if (m_badBlockAnswers >= InvalidBlockLimit)
        {
            Logger::logf(LOG_ERROR, "SD card download: block %u holds no data, download given up",
                         m_currentBlock);
            m_downloadStep = 0;
            finishOperation();
            releaseBuffer();
            sendEvent(SDCardEvent::MSx_FAILED);
            return;
        }
        requestDownloadBlock();
        return;
    }
    bool cut = false;
    // Tested before the insert, so the buffer never grows past MaxLogBytes. The block that would
    // cross the bound is left out, and the download still ends as finished with what it has.
    if (m_buffer->size() + SDCardFile::SectorSize > SDCardFile::MaxLogBytes)
    {
        Logger::logf(LOG_MESSAGE, "SD card download: log at sector %u cut at %u bytes", m_fileDesc.m_startIdx,
                     static_cast<unsigned>(m_buffer->size()));
        cut = true;
    }
    else
    {
        m_buffer->insert(m_buffer->end(), sector, sector + SDCardFile::SectorSize);
        ++m_currentBlock;
        m_badBlockAnswers = 0;
    }
    // The test for 0 catches the wrap: after block 0xFFFFFFFF the increment gives 0, which is
    // below any end and would start over.
    if (!cut && m_currentBlock != 0 && m_currentBlock <= m_endBlock)
    {
        sendEvent(SDCardEvent::DOWNLOADING_PROGRESS, wxVariant(downloadPercent()));
        requestDownloadBlock();
        return;
    }
    // The whole log is in: it goes to the owner, shared by every copy of the event.
    m_downloadStep = 0;
    finishOperation();
    if (!m_owner)
    {
        releaseBuffer();
        return;
    }
    SDCardEvent done(0);
    done.SetType(SDCardEvent::DOWNLOADING_FINISHED);
    // The size is read before release empties m_buffer. From there the shared pointer owns the
    // bytes and frees them with the last copy of the event.
    done.SetInt(static_cast<int>(m_buffer->size()));
    done.SetDataType(m_fileDesc.m_dataType);
    done.SetData(std::shared_ptr<const std::vector<unsigned char>>(m_buffer.release()));
    m_owner->AddPendingEvent(done);
}

// ------------------------------------------------------------------------------------------------
// Summary

void SDCardControllerTF::createSummary(const MMCFilesDesc& file)
{
    // The summary does not read the whole log but samples it at even distances, one block per
    // request, and keeps its rows in m_summary until the end.
    if (!claim(CREATE_SUMMARY))
        return;
    const GivenForUnit given(m_unit.unit(), m_unit.givenBy());
    m_triggerFrameController->disableRealtime();
    m_requestDue = true;
    m_currentBlock = m_summaryStart = file.m_startIdx;
    m_endBlock = file.m_endIdx;
    m_fileDesc = file;
    m_summary.reset(SDCardFile::newSummary(file));
    (*m_summary)["GPS DateTime"] = wxString("not present");
    SDCardFile::identityRows(*m_summary, file);
    // An end at or before the start gives a span of 0 rather than a wrapped number, and the inner
    // max avoids a division by zero. With start 100, end 1100 and 50 blocks to read, the stride is
    // 1000 / 50 = 20, so blocks 100, 120, 140 and so on are read.
    const unsigned span = m_endBlock > m_summaryStart ? m_endBlock - m_summaryStart : 0;
    m_sampleStride = std::max(1u, span / std::max(1u, file.m_readBlockCount));
    m_summaryDataType = file.m_dataType;
    m_sampleCount = 0;
    // The block at the log's start is read but not taken as a sample; ResponseToSummary clears the
    // mark after it.
    m_skipSample = true;
    m_summaryStep = 0;
    m_accumulator.clear();
    m_triggerFrameController->StopSDLogging();
}

// Sends progress and asks for m_currentBlock, which it does not move, so it serves both the next
// sample and a repeat. With start 100, end 1100 and current block 600 it tells 50 percent.
void SDCardControllerTF::summaryRequest()
{
    const double span = static_cast<double>(m_endBlock) - m_summaryStart;
    const double percent =
        span > 0 ? (static_cast<double>(m_currentBlock) - m_summaryStart) * 100.0 / span : 100.0;
    sendEvent(SDCardEvent::SUMMARY_PROGRESS, wxVariant(percent));
    m_summaryStep = 2;
    m_triggerFrameController->GetSDBlock(m_currentBlock & 0xFFFFFF);
}

void SDCardControllerTF::ResponseToSummary(const TriggerFrameSDCardEvent& event)
{
    if (m_aborted)
    {
        m_summaryStep = 0;
        m_summary.reset();
        m_accumulator.clear();
        finishOperation();
        sendEvent(SDCardEvent::INTERRUPTED);
        return;
    }
    // Step 0 is the answer to the opening stop, step 1 the answer to the status request after a
    // missing block. Either way the current block is asked for.
    if (m_summaryStep < 2)
    {
        summaryRequest();
        return;
    }
    if (!hasBlock(event))
    {
        if (++m_retries < SummaryBlockLimit)
        {
            m_summaryStep = 1;
            m_triggerFrameController->GetSDStatus();
            return;
        }
        m_summaryStep = 0;
        m_summary.reset();
        m_accumulator.clear();
        finishOperation();
        sendEvent(SDCardEvent::MSx_FAILED);
        return;
    }
    m_retries = 0;
    const unsigned char* block = event.getBlock();
    // A sample with a bad checksum or without valid data is passed over and not read again;
    // m_sampleCount therefore counts only samples that were used.
    if (!m_skipSample && SDCardFile::isCRCValid(block, SDCardFile::BlockSize) &&
        SDCardFile::isDataValid(block, SDCardFile::BlockSize))
    {
        ++m_sampleCount;
        if (m_summaryDataType == 2)
            SDCardFile::parseTriggerFrame(block, SDCardFile::SectorSize, m_accumulator);
        else
            SDCardFile::addRecordToSummary(block, *m_summary);
    }
    m_skipSample = false;
    // Added in 64 bits, since a 32-bit sum could wrap: 0xFFFFFFF0 + 0x20 would become 0x10 and the
    // sampling would never end.
    const uint64_t next = static_cast<uint64_t>(m_currentBlock) + m_sampleStride;
    if (next <= m_endBlock)
    {
        m_currentBlock = static_cast<unsigned>(next);
        summaryRequest();
        return;
    }
    finishSummary();
}

void SDCardControllerTF::finishSummary()
{
    // The two types differ in the name of the row that holds the count. For other types the rows
    // stay as the samples left them.
    if (m_summaryDataType == 1)
        SDCardFile::finishSummary(*m_summary, m_accumulator, m_fileDesc, m_sampleCount, "SampleCount");
    else if (m_summaryDataType == 2)
        SDCardFile::finishSummary(*m_summary, m_accumulator, m_fileDesc, m_sampleCount, "Sample count");
    m_summaryStep = 0;
    m_accumulator.clear();
    finishOperation();
    if (!m_owner)
    {
        m_summary.reset();
        return;
    }
    SDCardEvent done(0);
    done.SetType(SDCardEvent::SUMMARY_FINISHED);
    // release hands the rows to the shared pointer, so m_summary is empty again for the next
    // summary.
    done.SetSummary(std::shared_ptr<const wxVariantHash>(m_summary.release()));
    m_owner->AddPendingEvent(done);
}

// ------------------------------------------------------------------------------------------------
// Start, stop, erase, firmware version, status

void SDCardControllerTF::startLog()
{
    m_startRequested = false;
    if (!claim(START_LOG))
        return;
    const GivenForUnit given(m_unit.unit(), m_unit.givenBy());
    // Logging changes what is on the card, so the list found earlier no longer holds. Stop and
    // erase mark it for the same reason.
    SDStaticInfo::setDirty(true);
    m_triggerFrameController->GetSDStatus();
}

void SDCardControllerTF::ResponseToStart(const TriggerFrameSDCardEvent& event)
{
    const bool running = event.getResponse() == STATUS && event.getECUState() == CardLoggingRunning;
    // The first answer is the status from before the start: a card already logging is reported as
    // such and gets no start command. Later answers belong to the start and the polls after it.
    if (!m_startRequested)
    {
        if (running)
        {
            finishOperation();
            sendEvent(SDCardEvent::LOGGING_ALREADYRUNNING);
            return;
        }
        m_startRequested = true;
        m_triggerFrameController->StartSDLogging();
        return;
    }
    if (running)
    {
        m_startRequested = false;
        finishOperation();
        sendEvent(SDCardEvent::LOGGING_STARTED);
        return;
    }
    ++m_retries;
    // Blocks the thread that handles these events for the wait between two polls, so nothing else
    // sent to this handler is dealt with meanwhile.
    wxMilliSleep(StartPollWaitMs);
    if (m_retries >= StartPollLimit)
    {
        m_startRequested = false;
        finishOperation();
        sendEvent(SDCardEvent::STARTLOG_FAILED);
        return;
    }
    sendEvent(SDCardEvent::STARTLOG_WAITING, static_cast<int>(m_retries * 100 / StartPollLimit));
    m_triggerFrameController->GetSDStatus();
}

void SDCardControllerTF::stopLog()
{
    if (!m_triggerFrameController)
        return;
    // Whatever ran is abandoned; its owner hears so rather than waiting for good.
    const int running = m_state;
    // A stop may break into any other operation. A stop already running is simply sent again,
    // without an INTERRUPTED.
    if (running != IDLE && running != STOP_LOG)
    {
        Logger::log(LOG_MESSAGE, "SD card " + stateToString(running) + " abandoned for a stop");
        releaseBuffer();
        m_summary.reset();
        m_entries.clear();
        m_stopSearch.reset();
        m_downloadStep = m_searchStep = m_summaryStep = m_eraseStep = 0;
        m_eraseRepeats = 0;
        m_blockZeroRequested = m_startRequested = false;
        sendEvent(SDCardEvent::INTERRUPTED);
    }
    m_state = IDLE;
    // Cannot fail here: the state was just set to IDLE and the controller was checked above. It is
    // called for the unit and the fresh counters.
    claim(STOP_LOG);
    const GivenForUnit given(m_unit.unit(), m_unit.givenBy());
    SDStaticInfo::setDirty(true);
    m_triggerFrameController->StopSDLogging();
}

void SDCardControllerTF::ResponseToStop(const TriggerFrameSDCardEvent& event)
{
    finishOperation();
    // The stop's answer is the status that follows its acknowledge: an error or a card still logging
    // is no stop.
    const bool failed = event.getResponse() == RESPONSE_ERROR ||
                        (event.getResponse() == STATUS && event.getECUState() == CardLoggingRunning);
    sendEvent(failed ? SDCardEvent::STOPLOG_FAILED : SDCardEvent::LOGGING_STOPPED);
}

void SDCardControllerTF::erase()
{
    if (!claim(ERASE))
        return;
    const GivenForUnit given(m_unit.unit(), m_unit.givenBy());
    m_eraseAnswers = 0;
    m_eraseRepeats = 0;
    SDStaticInfo::setDirty(true);
    // Read before polling is switched off, so that endErase knows whether to switch it on again.
    m_realtimeWasOn = m_triggerFrameController->isRealTimeEnabled();
    m_triggerFrameController->disableRealtime();
    m_eraseStep = 0;
    m_triggerFrameController->StopSDLogging();
}

// The common end of an erase, good or bad: polling comes back only if it was on before.
void SDCardControllerTF::endErase(unsigned type)
{
    m_eraseStep = 0;
    m_eraseRepeats = 0;
    finishOperation();
    if (m_realtimeWasOn)
        m_triggerFrameController->enableRealtime();
    sendEvent(type);
}

void SDCardControllerTF::ResponseToErase(const TriggerFrameSDCardEvent& event)
{
    // Bounds the whole erase, repeats included, because the counter is set to 0 only in erase. It
    // stops a card that keeps answering with errors and would send the steps back and forth.
    if (static_cast<unsigned>(++m_eraseAnswers) > EraseAnswerLimit)
    {
        endErase(SDCardEvent::FAIL_CHK_CARD);
        return;
    }
    // An error goes one step back and sends a stop, whose answer then repeats the step before. An
    // error at step 1, right after the erase command, leads to step 0 and so to a second erase
    // command.
    if (event.getResponse() == RESPONSE_ERROR)
    {
        if (m_eraseStep > 0)
            --m_eraseStep;
        m_triggerFrameController->StopSDLogging();
        return;
    }
    // The steps are: stop answered, erase answered, polling until card logging is disabled, second
    // stop answered, then sector 0 read as proof. Each case handles the answer to the request sent
    // by the one before it.
    switch (m_eraseStep)
    {
    case 0:
        m_eraseStep = 1;
        m_triggerFrameController->EraseSDCard();
        return;
    case 1:
        sendEvent(SDCardEvent::ERASE_WAITING);
        m_eraseStep = 2;
        m_triggerFrameController->GetSDStatus();
        return;
    case 2:
        // The erase counts as over when the status says that card logging is disabled. Other
        // answers wait and poll again, up to ErasePollLimit.
        if (event.getResponse() == STATUS && event.getECUState() == CardLoggingDisabled)
        {
            m_eraseStep = 3;
            m_retries = 0;
            sendEvent(SDCardEvent::ERASE_WAITING);
            m_triggerFrameController->StopSDLogging();
            return;
        }
        if (m_retries >= ErasePollLimit)
        {
            endErase(SDCardEvent::ERASE_FAILED);
            return;
        }
        wxMilliSleep(ErasePollWaitMs);
        ++m_retries;
        sendEvent(SDCardEvent::ERASE_WAITING);
        m_triggerFrameController->GetSDStatus();
        return;
    case 3:
        m_eraseStep = 4;
        m_retries = 0;
        m_triggerFrameController->disableRealtime();
        sendEvent(SDCardEvent::ERASE_WAITING);
        m_triggerFrameController->GetSDBlock(0);
        return;
    default:
        // An answer without a block counts as a sector 0 still written.
        if (hasBlock(event) && isEmptySector(event))
        {
            endErase(SDCardEvent::ERASE_SUCCESS);
            return;
        }
        // Sector 0 is not proven empty, so the erase starts again from step 0. The status request
        // serves only to bring the answer on which step 0 sends the erase command.
        if (m_eraseRepeats < EraseRepeatLimit)
        {
            sendEvent(SDCardEvent::ERASE_NOTEMPTY, static_cast<int>(m_eraseRepeats * 100 / EraseRepeatLimit));
            ++m_eraseRepeats;
            m_retries = 0;
            m_eraseStep = 0;
            m_triggerFrameController->GetSDStatus();
            return;
        }
        endErase(SDCardEvent::ERASE_FAILED);
        return;
    }
}

// The version is taken from block 0 of the card. Logging is stopped first, and the block is asked
// for when that stop is answered.
void SDCardControllerTF::getFwVersion()
{
    m_blockZeroRequested = false;
    if (!claim(SD_FWVER))
        return;
    const GivenForUnit given(m_unit.unit(), m_unit.givenBy());
    m_realtimeWasOn = m_triggerFrameController->isRealTimeEnabled();
    m_triggerFrameController->disableRealtime();
    m_triggerFrameController->StopSDLogging();
}

void SDCardControllerTF::ResponseToFWVersion(const TriggerFrameSDCardEvent& event)
{
    // The first answer belongs to the stop and only triggers the read; the second one is judged
    // for its block.
    if (!m_blockZeroRequested)
    {
        m_blockZeroRequested = true;
        m_triggerFrameController->GetSDBlock(0);
        return;
    }
    m_blockZeroRequested = false;
    finishOperation();
    // Polling comes back before the result is looked at, so it does so on each way out below.
    if (m_realtimeWasOn)
        m_triggerFrameController->enableRealtime();
    if (hasBlock(event))
    {
        if (!m_owner)
            return;
        const FirmwareVersion version = SDCardFile::getFwVersion(event.getBlock());
        SDCardEvent found(0);
        found.SetType(SDCardEvent::FIRMWARE_VERSION);
        found.SetString(
            wxString::Format("%d.%d.%d", version.getMajor(), version.getMinor(), version.getPatch()));
        found.SetInt(SDCardFile::getFWVersionAsInt(event.getBlock()));
        m_owner->AddPendingEvent(found);
        return;
    }
    if (event.getResponse() == RESPONSE_ERROR)
        sendEvent(SDCardEvent::FAIL_CHK_CARD);
}

void SDCardControllerTF::getStatus()
{
    if (!claim(GETSTATUS))
        return;
    const GivenForUnit given(m_unit.unit(), m_unit.givenBy());
    m_triggerFrameController->GetSDStatus();
}

// Only a status that says logging is running counts as running; any other answer, an error
// included, is reported as not running.
void SDCardControllerTF::ResponseToStatus(const TriggerFrameSDCardEvent& event)
{
    finishOperation();
    sendEvent(event.getResponse() == STATUS && event.getECUState() == CardLoggingRunning
                  ? SDCardEvent::STATUS_RUNNING
                  : SDCardEvent::STATUS_NOTRUNNING);
}
