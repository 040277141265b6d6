/*
 * Talks to the ECU's SD card through small state machines: start, stop, erase and firmware
 * version, the search for logs, the download of one log and its summary. In each, write() sends
 * the command its state calls for, but only once the line is quiet, and moves to a waiting state;
 * read() passes bytes through drain() first, then judges the answer and picks the next state. The
 * ledger of bytes still owed keeps an earlier answer from being taken for a new one. Results reach
 * the handler as events, for the search, download and summary from finish(). A list found by the
 * search stays in SDStaticInfo until a command marks it dirty.
 */
#include "comm/device/sdcard/SDCardManClients.h"

#include "comm/device/OperationEnd.h"
#include "common/DeviceEvents.h"
#include "common/Logger.h"
#include "firmware/id/FirmwareInfo.h"

#include <algorithm>
#include <cmath>

namespace {
// This is 514, not 512: received bytes are counted in whole blocks with their two CRC bytes, while
// data kept or tested for emptiness uses SectorSize.
constexpr unsigned SectorBytes = SDCardFile::BlockSize;
/// Sectors the card sends for one "msG" request.
constexpr long SectorsPerBurst = 60;
/// The menu's serial number request and the length of its answer.
constexpr const char* SerialCommand = "mci";
// identityAnswered() judges the serial number only once exactly this many bytes are in, and
// askIdentity() enters the same number in the ledger.
constexpr long SerialAnswerBytes = 12;
} // namespace

// Gives the six hex digits that follow "msg" or "msG"; sector 300 becomes "00012c", or "00012C"
// with `upper`. The mask keeps the low 24 bits, so the text never grows past six digits, and
// LastSector (7FFFFF) fits.
std::string SDCardManClient::sectorText(unsigned int sector, bool upper)
{
    char text[8];
    snprintf(text, sizeof(text), upper ? "%06X" : "%06x", sector & 0xFFFFFFu);
    return text;
}

// Works out how many bytes the card will send for a string of "ms" commands, so that send() can
// enter them in the ledger. "msdmss" gives 1, as "msd" adds nothing and "mss" one status byte;
// "msdmsg000000" gives 514. The serial number request is no "ms" command, so its length has to be
// passed by hand.
long SDCardManClient::answerLength(const std::string& commands)
{
    long length = 0;
    // The bound guarantees that the command letter at i + 2 exists; a cut-off "ms" at the end
    // counts for nothing.
    for (size_t i = 0; i + 2 < commands.size();)
    {
        if (commands.compare(i, 2, "ms") != 0)
        {
            ++i;
            continue;
        }
        const char letter = commands[i + 2];
        i += 3;
        if (letter == 's')
            length += 1;
        else if (letter == 'g' || letter == 'G')
        {
            // One "msG" is answered with 60 blocks, 60 * 514 = 30840 bytes.
            length += static_cast<long>(SectorBytes) * (letter == 'G' ? SectorsPerBurst : 1);
            // Steps over the six digits of the sector number, which belong to the command just
            // counted.
            i += 6;
        }
    }
    return length;
}

// Takes arrived bytes off the debt without locking. The debt stops at 0, so surplus bytes don't
// become credit against a later answer: with 514 owed, 600 received leaves 0, not -86.
void SDCardLineLedger::received(long bytes)
{
    long owed = m_owed;
    // A failed exchange reloads `owed` with the current value, so the new debt is worked out
    // afresh each time round and a change made in between is not lost.
    while (owed > 0 && !m_owed.compare_exchange_weak(owed, std::max(0L, owed - bytes)))
    {
    }
}

// Returns true only when the line had already fallen quiet before this call, so callers must
// ignore `data` on false. Until then arriving bytes are thrown away as the tail of something
// older, and each batch starts the quiet period again. Once quiet, it stays so until
// resynchronise().
bool SDCardManClient::drain(int length)
{
    // Credited before the quiet test, so that answers to this client's own requests also bring the
    // debt down.
    if (length > 0)
        m_ledger->received(length);
    if (m_quiet)
        return true;
    if (length > 0 || !m_silence.isStarted())
    {
        m_silence.start(QuietMs);
        return false;
    }
    sleepMs(1);
    // The line is quiet only once the answers asked for before have come in full: a card that pauses
    // in the middle of one (or a loaded host that reads late) would otherwise hand its rest to this
    // client as its own answer.
    if (const long owed = m_ledger->owed())
    {
        // Missing bytes are waited for only up to LostAnswerMs since the last byte came. After
        // that the debt is cancelled; otherwise an answer lost for good would block this client
        // and those after it that share the ledger.
        if (m_silence.getElapsedTime() < LostAnswerMs)
            return false;
        Logger::logf(0, "SD card: %ld bytes of an earlier answer never came", owed);
        m_ledger->forgive();
    }
    // Even the call that finds the line quiet returns false, because nothing of this client's own
    // has been requested yet.
    m_quiet = m_silence.isTimedout();
    return false;
}

// Puts the client back to the state before its first request: drain() discards bytes again and, as
// the new timer has not been started, begins a full quiet period. The caller must also set a state
// that repeats the request, since its answer will be dropped.
void SDCardManClient::resynchronise()
{
    m_quiet = false;
    m_silence = CommunicationTimer();
}

void SDCardManClient::post(unsigned int type, int value)
{
    if (!m_handler)
        return;
    SDCardEvent event(0);
    event.SetType(type);
    // A value of -1 means "no number" and leaves the event's integer as it was constructed.
    if (value != -1)
        event.SetInt(value);
    deliver(event);
}

void SDCardManClient::deliver(const SDCardEvent& event)
{
    if (m_handler)
        reportEvent(m_handler, event);
}

void SDCardManClient::postProgress(unsigned int type, double percent)
{
    if (!m_handler)
        return;
    SDCardEvent event(0);
    event.SetType(type);
    event.SetVariant(percent);
    deliver(event);
}

void SDCardManClient::send(unsigned char* buffer, int& length, const std::string& text)
{
    send(buffer, length, text, answerLength(text));
}

// Starts the question that identityAnswered() concludes. The old answer must be cleared here,
// because the bytes of the new one are appended to it over several reads.
void SDCardManClient::askIdentity(unsigned char* buffer, int& length)
{
    m_identityAnswer.clear();
    send(buffer, length, SerialCommand, SerialAnswerBytes);
    m_identityWatch.start(1000);
}

// Collects the serial number over as many reads as it takes and compares it with the unit the
// operation was started for. Callers stay in their state on PENDING. On ANOTHER the handler has
// already been told, so the caller must end without posting a second failure; on NONE nothing was
// posted and the caller has to report the timeout itself.
SDCardManClient::Identity SDCardManClient::identityAnswered(const unsigned char* data, int length)
{
    if (length == 0)
    {
        // The watch is looked at only when a read brings nothing, so bytes that arrive late but
        // before such a read are still taken.
        if (!m_identityWatch.isExpired())
            return Identity::PENDING;
        Logger::log(LOG_ERROR, "SD card: the ECU did not tell its serial number after a silence");
        return Identity::NONE;
    }
    // Stops at the twelfth byte; what follows in the same read is ignored.
    for (int i = 0; i < length && m_identityAnswer.size() < static_cast<size_t>(SerialAnswerBytes); ++i)
    {
        // The record never starts with a line end (a late one of an answer before it).
        if (m_identityAnswer.empty() && (data[i] == '\r' || data[i] == '\n'))
            continue;
        m_identityAnswer.push_back(static_cast<char>(data[i]));
    }
    if (m_identityAnswer.size() < static_cast<size_t>(SerialAnswerBytes))
        return Identity::PENDING;
    // The answer goes through FirmwareInfo first, so that the comparison uses the serial number as
    // that class reports it rather than the raw twelve bytes.
    FirmwareInfo told;
    told.setSerialNumber(wxString::FromAscii(m_identityAnswer.c_str()));
    const wxString answers = told.getSerialNumber();
    if (answers == m_unit)
        return Identity::SAME;
    // Nothing more of the operation goes to the other ECU; the link finds it anew.
    Logger::log(LOG_ERROR, "SD card: another ECU answers (serial number " + answers + ", where " + m_unit +
                               " was given): nothing more of the operation is sent");
    if (m_handler)
    {
        SDCardEvent event(0);
        event.SetType(SDCardEvent::COMM_FAILED);
        event.SetInt(AnotherEcuAnswers);
        event.SetVariant(OperationEnd::anotherEcuAnswers(answers, m_unit));
        deliver(event);
    }
    return Identity::ANOTHER;
}

// The ledger is told before the bytes are put in the buffer, so the debt stands by the time an
// answer can arrive.
void SDCardManClient::send(unsigned char* buffer, int& length, const std::string& text, long answerBytes)
{
    m_ledger->asked(answerBytes);
    put(buffer, length, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// ---------------------------------------------------------------------------------------------------

unsigned& SDCardK7Logger::defaultEraseWaitMs()
{
    static unsigned wait = 10000;
    return wait;
}

// Turns the command into the first state to send from. A command that is not listed begins as
// DONE, so nothing is sent for it.
SDCardK7Logger::SDCardK7Logger(SDLogCommand command, wxEvtHandler* handler)
    : SDCardManClient(handler), m_command(command)
{
    switch (command)
    {
    case SD_LOG_START:
        m_state = SEND_START;
        break;
    case SD_LOG_STOP:
        m_state = SEND_STOP;
        break;
    case SD_LOG_ERASE:
        m_state = SEND_ERASE;
        break;
    case SD_LOG_FW_VERSION:
        m_state = SEND_FW_VERSION;
        LOG_HERE("SDCardK7Logger");
        break;
    default:
        m_state = DONE;
        break;
    }
    m_eraseWatch.start(0);
}

// Sends at most one command per call. Every sending state moves on to a waiting state at once, so
// that a further call before the answer does not repeat the command.
void SDCardK7Logger::write(unsigned char* buffer, int& length)
{
    if (!lineQuiet())
        return;
    switch (m_state)
    {
    case SEND_START:
        m_statusTries = 0;
        // Marked before the command goes out: the cached list of logs is then read anew even if
        // the start fails or its answer is lost. Stop and erase do the same.
        SDStaticInfo::setDirty(true);
        // Start and status request travel together; only the "mss" is answered, so checkStart()
        // has a single status byte to judge.
        send(buffer, length, "msemss");
        m_startSilence.start(static_cast<int>(m_startSilenceMs));
        m_state = CHECK_START;
        break;
    // Asks for the status alone. Repeating "mse" here would start logging again while the card is
    // still busy with the first start. The silence watch begins anew with each request.
    case SEND_STATUS:
        send(buffer, length, "mss");
        m_startSilence.start(static_cast<int>(m_startSilenceMs));
        m_state = CHECK_START;
        break;
    case SEND_STOP:
        Logger::log(0, "STOP");
        SDStaticInfo::setDirty(true);
        send(buffer, length, "msdmss");
        m_timer.start(1000);
        m_state = CHECK_STOP;
        break;
    case SEND_ERASE:
        Logger::log(0, "ERASE");
        SDStaticInfo::setDirty(true);
        send(buffer, length, "msc");
        post(SDCardEvent::ERASE_WAITING);
        // The wait is counted from the moment the erase was sent, and again from zero for every
        // repeated erase.
        m_eraseWatch.start(0);
        m_state = WAIT_AFTER_ERASE;
        break;
    case WAIT_AFTER_ERASE:
        waitAfterErase();
        break;
    case SEND_SERIAL:
        askIdentity(buffer, length);
        m_state = CHECK_SERIAL;
        break;
    case SEND_ERASE_STATUS:
        send(buffer, length, "mss");
        m_timer.start(1000);
        m_state = CHECK_ERASE_STATUS;
        break;
    case SEND_BLOCK0:
        m_block.clear();
        send(buffer, length, "msg000000");
        Logger::log(0, "msg000000");
        m_timer.start(1000);
        m_state = CHECK_BLOCK0;
        break;
    case SEND_FW_VERSION:
        // Logging is stopped before the sector is read. "msd" brings no byte of its own, so the
        // block starts with the first byte received.
        send(buffer, length, "msdmsg000000");
        m_timer.start(1000);
        m_block.clear();
        m_state = CHECK_FW_VERSION;
        break;
    default:
        break;
    }
}

// Called from both write() and read(), so the wait ends whichever of them runs first. The busy and
// silence counters start afresh for each erase pass, but m_eraseRetries does not, as it limits the
// passes themselves.
void SDCardK7Logger::waitAfterErase()
{
    if (m_eraseWatch.getElapsedTime() <= static_cast<int>(m_eraseWaitMs))
        return;
    m_block.clear();
    m_clockRetries = 0;
    m_busy = 0;
    m_state = SEND_ERASE_STATUS;
}

void SDCardK7Logger::read(unsigned char* data, int length)
{
    if (!drain(length))
        return;
    switch (m_state)
    {
    case CHECK_START:
        checkStart(data, length);
        break;
    case CHECK_STOP:
        if (length > 0)
        {
            // Only '0' confirms the stop; any other first byte, including a busy 'u', is reported
            // as a failure without asking again.
            post(data[0] == '0' ? SDCardEvent::LOGGING_STOPPED : SDCardEvent::STOPLOG_FAILED);
            m_state = DONE;
        }
        else if (m_timer.isExpired())
        {
            post(SDCardEvent::COMM_FAILED);
            m_state = DONE;
        }
        break;
    case WAIT_AFTER_ERASE:
        waitAfterErase();
        break;
    case CHECK_ERASE_STATUS:
        checkEraseStatus(data, length);
        break;
    case CHECK_BLOCK0:
        checkBlock0(data, length);
        break;
    case CHECK_FW_VERSION:
        checkFwVersion(data, length);
        break;
    case CHECK_SERIAL:
        checkSerial(data, length);
        break;
    default:
        break;
    }
}

// '0' means the card does not log, '1' that it does and 'u' that it is still busy. Any other byte
// is passed over and the wait goes on, with the silence watch still running from the last request.
void SDCardK7Logger::checkStart(unsigned char* data, int length)
{
    if (length == 0)
    {
        setSleepTime(2);
        // The card answers a status request at once; a start that hears nothing for this long has lost
        // its ECU, however often it slept.
        if (m_startSilence.isExpired())
        {
            post(SDCardEvent::TIMEOUT);
            m_state = FAILED;
            return;
        }
        // The nap is no longer than the allowed silence itself, so a short limit is not overrun by
        // a full two seconds.
        sleepMs(std::min<unsigned>(2000, m_startSilenceMs));
        return;
    }
    switch (data[0])
    {
    case '0':
        post(SDCardEvent::COMM_FAILED);
        m_state = DONE;
        break;
    case '1':
        post(SDCardEvent::LOGGING_STARTED);
        m_state = DONE;
        break;
    case 'u':
        ++m_statusTries;
        if (m_statusTries <= StartBusyLimit)
        {
            sleepMs(getSleepTime() * 1000);
            // Reports the share of allowed busy answers used up, in percent: it reaches 100 at the
            // last permitted try, and the next 'u' ends in STARTLOG_FAILED.
            post(SDCardEvent::STARTLOG_WAITING, static_cast<int>(m_statusTries * 100 / StartBusyLimit));
            m_state = SEND_STATUS;
        }
        else
        {
            post(SDCardEvent::STARTLOG_FAILED);
            m_state = DONE;
        }
        break;
    default:
        break;
    }
}

// After an erase '0' leads on to reading sector 0, since an idle card alone does not prove that it
// is empty. Silence ends the operation here at once, whereas a silent sector request in
// blockArrived() is repeated.
void SDCardK7Logger::checkEraseStatus(unsigned char* data, int length)
{
    if (length == 0)
    {
        if (m_timer.isExpired())
        {
            post(SDCardEvent::TIMEOUT);
            m_state = FAILED;
        }
        return;
    }
    if (data[0] == '0')
    {
        m_state = SEND_BLOCK0;
    }
    else if (data[0] == 'u')
    {
        Logger::log(0, "mss returned 'u' after erase");
        ++m_busy;
        m_state = SEND_ERASE_STATUS;
        sleepMs(100);
        // Checked after the state was set to ask again, so that it overrides the repeat once the
        // limit is passed.
        if (m_busy > EraseBusyLimit)
        {
            Logger::log(0, "ERROR: mss still responding 'u' after 10 tries");
            post(SDCardEvent::ERASE_FAILED);
            m_state = DONE;
        }
    }
}

// Gathers a sector over several reads and returns true once all 514 bytes are in. On silence it
// either gives up or moves to `repeatState`, and returns false in both cases, so callers just
// return. The sending state must clear m_block, or a repeated answer would be appended to the part
// already received.
bool SDCardK7Logger::blockArrived(unsigned char* data, int length, int repeatState)
{
    if (length == 0)
    {
        // The second runs from the request and is not extended by partial data: a block that
        // stalls halfway is asked for again too.
        if (!m_timer.isExpired())
            return false;
        ++m_clockRetries;
        if (m_clockRetries > ClockRetryLimit)
        {
            post(SDCardEvent::TIMEOUT);
            m_state = FAILED;
        }
        else
        {
            repeatOnItsEcu(repeatState);
        }
        return false;
    }
    m_block.insert(m_block.end(), data, data + length);
    return m_block.size() >= SectorBytes;
}

void SDCardK7Logger::checkBlock0(unsigned char* data, int length)
{
    // Unanswered, status and sector 0 are asked again.
    if (!blockArrived(data, length, SEND_ERASE_STATUS))
        return;
    // Sector 0 is the first index sector, so a blank one means that no log is listed any more. The
    // test covers the 512 data bytes and leaves out the CRC.
    if (SDCardFile::checkSectorIsEmpty(m_block.data(), SDCardFile::SectorSize))
    {
        m_state = DONE;
        post(SDCardEvent::ERASE_SUCCESS);
        return;
    }
    ++m_eraseRetries;
    if (m_eraseRetries > EraseRetryLimit)
    {
        post(SDCardEvent::ERASE_FAILED);
        m_state = DONE;
        return;
    }
    // Dividing by the limit plus one keeps the figure below 100, because m_eraseRetries is at most
    // the limit when this line is reached.
    post(SDCardEvent::ERASE_NOTEMPTY, static_cast<int>(m_eraseRetries * 100 / (EraseRetryLimit + 1)));
    repeatOnItsEcu(SEND_ERASE);
}

// Goes to `sendState`, by way of the serial number question when the unit is known. After a
// silence or a long wait a different ECU may be on the line, and the repeated command may be an
// erase.
void SDCardK7Logger::repeatOnItsEcu(int sendState)
{
    m_afterIdentity = sendState;
    m_state = knowsItsEcu() ? SEND_SERIAL : sendState;
}

void SDCardK7Logger::checkSerial(unsigned char* data, int length)
{
    switch (identityAnswered(data, length))
    {
    case Identity::PENDING:
        break;
    case Identity::SAME:
        m_state = m_afterIdentity;
        break;
    case Identity::ANOTHER:
        // Another ECU's card is never erased (nor its logging stopped) for this one.
        m_state = FAILED;
        break;
    case Identity::NONE:
        post(SDCardEvent::TIMEOUT);
        m_state = FAILED;
        break;
    }
}

// Reports the version both as text and as the plain number in the sector header; by the decimal
// split a header number of 10187 is shown as "1.1.87".
void SDCardK7Logger::checkFwVersion(unsigned char* data, int length)
{
    if (!blockArrived(data, length, SEND_FW_VERSION))
        return;
    const FirmwareVersion version = SDCardFile::getFwVersion(m_block.data());
    if (getHandler())
    {
        SDCardEvent event(0);
        event.SetType(SDCardEvent::FIRMWARE_VERSION);
        event.SetString(
            wxString::Format("%d.%d.%d", version.getMajor(), version.getMinor(), version.getPatch()));
        event.SetInt(SDCardFile::getFWVersionAsInt(m_block.data()));
        deliver(event);
    }
    m_block.clear();
    m_block.shrink_to_fit();
    m_state = DONE;
}

// ---------------------------------------------------------------------------------------------------

SDCardFileSearch::SDCardFileSearch(wxEvtHandler* handler) : SDCardManClient(handler)
{
    // The card is read only when the cached list is out of date. Otherwise the search begins as
    // DONE, and finish() hands out the cached list with m_ran still false.
    if (SDStaticInfo::m_dirty)
    {
        m_ran = true;
        m_state = GET_STATUS_BEFORE_GET;
    }
    else
    {
        m_result = 0;
        m_state = DONE;
    }
}

// Sends one sector request and enters the state that waits for it. The block and the silence count
// are reset first, so nothing of an earlier answer, whole or partial, is mixed with the new one.
void SDCardFileSearch::request(unsigned char* buffer, int& length, unsigned int sector, bool upper,
                               int checkState)
{
    m_block.clear();
    m_silentReads = 0;
    const std::string command = "msg" + sectorText(sector, upper);
    send(buffer, length, command);
    m_requestDue = false;
    m_state = checkState;
}

// The search goes through the index twice. The first pass finds the start of the last log, from
// which the last written sector is sought; that sector gives the record size, and only then does
// the second pass collect the entries for the list.
void SDCardFileSearch::write(unsigned char* buffer, int& length)
{
    // Here the limit is a number of empty reads, not milliseconds: checkStatusBeforeGet() compares
    // it with m_silentReads, and each empty read sleeps for the sleep time.
    m_timeout = AnswerReads;
    if (!lineQuiet())
        return;
    switch (m_state)
    {
    case GET_STATUS_BEFORE_GET:
        m_silentReads = 0;
        send(buffer, length, "msdmss");
        m_state = CHECK_STATUS_BEFORE_GET;
        break;
    case SEND_DISABLE:
        send(buffer, length, "msd");
        m_state = CHECK_DISABLE;
        break;
    case ASK_IDENTITY:
        askIdentity(buffer, length);
        m_state = CHECK_IDENTITY;
        break;
    case GET_LAST_START_IDX:
        if (m_requestDue)
        {
            m_returnState = GET_LAST_START_IDX;
            request(buffer, length, m_current, false, CHECK_LAST_START_IDX);
            post(SDCardEvent::SEARCHING_PROGRESS);
        }
        break;
    case GET_STOP_IDX:
        if (m_requestDue)
        {
            Logger::log(0, "Command=msg" + sectorText(m_current, true));
            request(buffer, length, m_current, true, CHECK_STOP_IDX);
        }
        m_state = CHECK_STOP_IDX;
        break;
    case GET_DATA_SIZE:
        request(buffer, length, m_stopIdx, false, CHECK_DATA_SIZE);
        break;
    case GET_INODE:
        if (m_requestDue)
        {
            m_returnState = GET_INODE;
            Logger::log(0, "msg" + sectorText(m_current, false));
            request(buffer, length, m_current, false, CHECK_INODE);
            post(SDCardEvent::SEARCHING_PROGRESS);
        }
        break;
    case FINISH_INODE:
        // Needs nothing from the card, so the list is built within write() and nothing is sent.
        finishInode();
        break;
    case SEARCH_END:
        m_state = DONE;
        break;
    default:
        break;
    }
}

void SDCardFileSearch::read(unsigned char* data, int length)
{
    setSleepTime(2);
    if (!drain(length))
        return;
    if (m_state == CHECK_STATUS_BEFORE_GET)
    {
        checkStatusBeforeGet(data, length);
        return;
    }
    if (m_state == CHECK_DISABLE)
    {
        // "msd" has no answer to wait for, so a fixed pause gives the card time to stop. The
        // status is then asked again and has to come back as '0' before the search goes on.
        sleepMs(1000);
        m_state = GET_STATUS_BEFORE_GET;
        return;
    }
    if (m_state == CHECK_IDENTITY)
    {
        switch (identityAnswered(data, length))
        {
        case Identity::PENDING:
            break;
        case Identity::SAME:
            m_state = GET_STATUS_BEFORE_GET;
            break;
        case Identity::ANOTHER:
            // finish() stays silent for this result, since identityAnswered() has already told the
            // handler.
            m_result = AnotherEcuResult;
            m_state = FAILED;
            break;
        case Identity::NONE:
            // finish() reports -42 as TIMEOUT.
            m_result = -42;
            m_state = FAILED;
            break;
        }
        return;
    }
    // The states that wait for a sector: what reads it once it is in whole, and the state that asks for it
    // again when the card stays silent.
    static const struct
    {
        int waiting;
        void (SDCardFileSearch::*check)();
        int asking;
    } sectorAnswers[] = {
        {CHECK_LAST_START_IDX, &SDCardFileSearch::checkLastStartIdx, GET_LAST_START_IDX},
        {CHECK_STOP_IDX, &SDCardFileSearch::checkStopIdx, GET_STOP_IDX},
        {CHECK_DATA_SIZE, &SDCardFileSearch::checkDataSize, GET_DATA_SIZE},
        {CHECK_INODE, &SDCardFileSearch::checkInode, GET_INODE},
    };
    for (const auto& answer : sectorAnswers)
    {
        if (m_state != answer.waiting)
            continue;
        // The check runs only on a complete sector. Any arriving byte sets the silence count back
        // to 0, so only an unbroken run of empty reads gets the request repeated.
        if (collect(data, length))
            (this->*answer.check)();
        else if (m_silentReads > AnswerReads)
            unanswered(answer.asking);
        return;
    }
}

bool SDCardFileSearch::collect(unsigned char* data, int length)
{
    if (length == 0)
    {
        ++m_silentReads;
        sleepMs(getSleepTime());
        return false;
    }
    m_silentReads = 0;
    // Lets blockAnswered() run once per request, on the read that completes the block: pieces of
    // 300 and 214 bytes trigger it at the second, and surplus bytes after that do not.
    const bool before = m_block.size() >= SectorBytes;
    m_block.insert(m_block.end(), data, data + length);
    if (!before && m_block.size() >= SectorBytes)
        blockAnswered();
    return m_block.size() >= SectorBytes;
}

// Prepares a repeat of the request that belongs to `sendState`. It does not return there directly:
// m_returnState holds the state until the status check has seen '0' again. Every sector that
// arrives clears the retry count, so the limit holds per sector.
void SDCardFileSearch::unanswered(int sendState)
{
    ++m_requestRetries;
    if (m_requestRetries > RequestRetryLimit)
    {
        m_result = -42;
        m_state = FAILED;
        return;
    }
    // The status check before the repeat waits for its own answer afresh; its "msd" stops the card's
    // logging, so after the silence the ECU tells who it is first.
    m_silentReads = 0;
    m_returnState = sendState;
    m_requestDue = true;
    m_state = knowsItsEcu() ? ASK_IDENTITY : GET_STATUS_BEFORE_GET;
}

// Gate before sector requests: only '0' lets the search continue, to whatever m_returnState names.
// '1' means the card still logs and leads to another "msd"; 'u' is asked again up to BusyLimit
// times and then ends the search with -22, which finish() reports as MSx_FAILED.
void SDCardFileSearch::checkStatusBeforeGet(unsigned char* data, int length)
{
    if (length == 0)
    {
        ++m_silentReads;
        sleepMs(getSleepTime());
        if (m_silentReads > m_timeout)
        {
            m_result = -42;
            m_state = FAILED;
        }
        return;
    }
    m_silentReads = 0;
    switch (data[0])
    {
    case '0':
        Logger::log(0, "mss OK");
        m_busy = 0;
        m_state = m_returnState;
        break;
    case '1':
        Logger::log(0, "mss returned 1, sending msd");
        m_busy = 0;
        m_state = SEND_DISABLE;
        break;
    case 'u':
        ++m_busy;
        sleepMs(100);
        if (m_busy > BusyLimit)
        {
            Logger::logf(0, "ERROR: mss still responding 'u' after %d tries", static_cast<int>(BusyLimit));
            m_result = -22;
            m_state = DONE;
        }
        else
        {
            // The card says busy once per request: ask again.
            m_state = GET_STATUS_BEFORE_GET;
        }
        break;
    default:
        break;
    }
}

// First pass over the index. An empty sector ends it; otherwise only the start of the sector's
// last entry is kept, each sector replacing the value of the one before. The entries themselves
// are read again in checkInode().
void SDCardFileSearch::checkLastStartIdx()
{
    const unsigned char* sector = m_block.data();
    if (SDCardFile::checkSectorIsEmpty(sector, SDCardFile::SectorSize))
    {
        startStopSearch();
        return;
    }
    std::vector<SDIndexEntry> entries;
    // An unknown filesystem gives -2, an unreadable inode version -1. Both still reach the handler
    // through SEARCHING_FINISHED, with the number as the event's integer.
    if (!SDCardFile::isQUORFilesystem(sector))
        m_result = -2;
    else if (!SDCardFile::readIndexEntries(sector, SDCardFile::getInodeVersion(sector), entries))
        m_result = -1;
    if (m_result != 0)
    {
        SDStaticInfo::m_dirty = false;
        m_state = SEARCH_END;
        return;
    }
    if (!entries.empty())
        m_lastStart = entries.back().m_start;
    ++m_current;
    m_requestDue = true;
    m_requestRetries = 0;
    m_state = GET_LAST_START_IDX;
    // The index ends where the data area begins, whatever a damaged card holds there.
    if (m_current >= SDCardFile::DataAreaStart)
        startStopSearch();
}

// The search for the last written sector begins at the start of the last log, since that is the
// highest sector the index names as used.
void SDCardFileSearch::startStopSearch()
{
    m_stopSearch = std::make_unique<SDStopIndexSearch>(m_lastStart);
    m_current = m_stopSearch->probe();
    m_requestDue = true;
    m_requestRetries = 0;
    m_state = GET_STOP_IDX;
}

// Each probed sector tells the search only whether it is empty; the search then names the next
// sector to read, until its range has closed.
void SDCardFileSearch::checkStopIdx()
{
    const bool empty = SDCardFile::checkSectorIsEmpty(m_block.data(), SDCardFile::SectorSize);
    const bool done = m_stopSearch->feed(empty);
    m_current = m_stopSearch->probe();
    m_requestRetries = 0;
    if (done)
    {
        m_stopIdx = m_stopSearch->result();
        m_returnState = GET_DATA_SIZE;
        m_state = GET_DATA_SIZE;
        return;
    }
    post(SDCardEvent::SEARCHING_PROGRESS);
    m_requestDue = true;
    m_state = GET_STOP_IDX;
}

void SDCardFileSearch::checkDataSize()
{
    // Called for its log entry only: the result does not change the course of the search.
    // dataSizeOf() falls back to 69 when byte 510 lies outside 64 to 75.
    SDCardFile::isCRCValid(m_block.data(), SectorBytes);
    m_dataSize = SDCardFile::dataSizeOf(m_block.data());
    // Back to the first index sector for the second pass.
    m_current = 0;
    m_requestDue = true;
    m_requestRetries = 0;
    m_returnState = GET_INODE;
    m_state = GET_INODE;
}

void SDCardFileSearch::checkInode()
{
    const unsigned char* sector = m_block.data();
    if (SDCardFile::checkSectorIsEmpty(sector, SDCardFile::SectorSize) ||
        m_current >= SDCardFile::DataAreaStart)
    {
        m_state = FINISH_INODE;
        return;
    }
    if (!SDCardFile::isQUORFilesystem(sector))
    {
        m_result = -2;
        SDStaticInfo::m_dirty = false;
        m_state = SEARCH_END;
        return;
    }
    wxString version;
    // Tested on every index sector that gets this far, so the handler may hear of the same
    // mismatch more than once in a search. The search carries on regardless.
    if (SDCardFile::firmwareMismatch(sector, version) && getHandler())
    {
        SDCardEvent event(0);
        event.SetType(SDCardEvent::FIRMWARE_VERSION);
        event.SetString(version);
        deliver(event);
    }
    // Entries are appended to m_entries, which keeps them in card order across all index sectors
    // for buildFileList().
    if (!SDCardFile::readIndexEntries(sector, SDCardFile::getInodeVersion(sector), m_entries))
    {
        m_result = -1;
        SDStaticInfo::m_dirty = false;
        m_state = SEARCH_END;
        return;
    }
    ++m_current;
    m_requestDue = true;
    m_requestRetries = 0;
    m_state = m_current >= SDCardFile::DataAreaStart ? FINISH_INODE : GET_INODE;
}

void SDCardFileSearch::finishInode()
{
    // An index without entries gives -1 and leaves the dirty mark set, so the next search reads
    // the card again.
    if (m_entries.empty())
    {
        m_result = -1;
        m_state = SEARCH_END;
        return;
    }
    const int recordSize = SDCardFile::recordSizeFor(m_dataSize);
    // The list is built straight into the process-wide cache; the dirty mark is cleared only
    // afterwards, and finish() copies its event from there.
    SDCardFile::buildFileList(m_entries, m_stopIdx, recordSize, recordSize, recordSize,
                              SDStaticInfo::m_mmcdescarr);
    m_result = 0;
    SDStaticInfo::m_dirty = false;
    m_state = SEARCH_END;
}

// Turns the result number into the one event that ends the search. Timeout and endless busy have
// events of their own; 0, -1 and -2 all arrive as SEARCHING_FINISHED, so the handler must look at
// the integer before it relies on the files.
void SDCardFileSearch::finish()
{
    Logger::logf(0, "SD card search ended with %d", m_result);
    if (m_result == AnotherEcuResult)
        return;
    if (m_result == -42)
    {
        Logger::log(0, "Timeout");
        post(SDCardEvent::TIMEOUT);
        return;
    }
    if (m_result == -22)
    {
        Logger::log(0, "msd/mss failed)");
        post(SDCardEvent::MSx_FAILED);
        return;
    }
    // A list served from the cache keeps the time at which it was really read.
    if (m_ran)
        SDStaticInfo::setLastRefreshTime();
    if (!getHandler())
        return;
    SDCardEvent event(0);
    event.SetType(SDCardEvent::SEARCHING_FINISHED);
    event.SetInt(m_result);
    event.SetFiles(SDStaticInfo::m_mmcdescarr);
    deliver(event);
}

// ---------------------------------------------------------------------------------------------------

SDCardFileDownloader::SDCardFileDownloader(const MMCFilesDesc& file, wxEvtHandler* handler,
                                           unsigned sectorsPerRequest)
    : SDCardManClient(handler), m_file(file), m_sectorsPerRequest(sectorsPerRequest == 60 ? 60 : 1),
      m_current(file.m_startIdx), m_logSectorsTo(file.m_startIdx)
{
    // An end index of 0 marks a log without a recorded end; it then runs to the last written
    // sector. With end 0 and stop 5000 the download ends at 5000, and an end beyond the stop index
    // is cut to it as well.
    m_last = file.m_endIdx == 0 ? 0xFFFFFFFFu : file.m_endIdx;
    if (file.m_stopIdx < m_last)
        m_last = file.m_stopIdx;
    // A damaged index can name millions of sectors: the buffer grows as sectors arrive, to a bound.
    if (m_last >= m_current)
        m_output.reserve(std::min<size_t>(
            (static_cast<size_t>(m_last - m_current) + 1) * SDCardFile::SectorSize, SDCardFile::MaxLogBytes));
    Logger::logf(0, "startIdx=%d, endIdx =%d", static_cast<int>(file.m_startIdx), static_cast<int>(m_last));
}

// The number of sectors that counts as 100 percent. In bursts it is rounded up to whole requests,
// so a span of 130 becomes 180. It is never below 1, which keeps the division by it valid for a
// log of one sector.
double SDCardFileDownloader::progressSpan() const
{
    const double span = m_file.m_endIdx > m_file.m_startIdx ? m_file.m_endIdx - m_file.m_startIdx : 0.0;
    if (m_sectorsPerRequest == 1)
        return std::max(1.0, span);
    return std::max(1.0, std::ceil(span / 60.0) * 60.0);
}

void SDCardFileDownloader::write(unsigned char* buffer, int& length)
{
    m_timeout = AnswerReads;
    if (m_aborted || !lineQuiet())
        return;
    switch (m_state)
    {
    case GET_STATUS:
        send(buffer, length, "msdmss");
        m_timeoutCounter = 0;
        m_state = CHECK_STATUS;
        break;
    case SEND_DISABLE:
        send(buffer, length, "msd");
        m_state = CHECK_DISABLE;
        break;
    case ASK_IDENTITY:
        askIdentity(buffer, length);
        m_state = CHECK_IDENTITY;
        break;
    case REQUEST_SECTORS: {
        if (!m_requestDue)
            break;
        m_block.clear();
        // Single requests report progress as they are sent; bursts do so in readSectors() for each
        // block that arrives, as one request covers 60 sectors.
        if (m_sectorsPerRequest == 1)
            postProgress(SDCardEvent::DOWNLOADING_PROGRESS,
                         (static_cast<double>(m_current) - m_file.m_startIdx + 1) * 100.0 / progressSpan());
        const std::string command = (m_sectorsPerRequest == 1 ? "msg" : "msG") + sectorText(m_current, true);
        Logger::log(0, command);
        send(buffer, length, command);
        m_requestDue = false;
        m_state = READ_SECTORS;
        break;
    }
    default:
        break;
    }
}

void SDCardFileDownloader::read(unsigned char* data, int length)
{
    setSleepTime(2);
    if (m_aborted || !drain(length))
        return;
    switch (m_state)
    {
    case CHECK_STATUS:
        checkStatus(data, length);
        break;
    case CHECK_DISABLE:
        Logger::log(0, "msd sent, waiting for the card");
        // Reached when the card stayed busy for too long. After the pause the sectors are
        // requested without another status check, unlike in the search, which insists on a '0'
        // first.
        sleepMs(1000);
        m_requestDue = true;
        m_timeoutCounter = 0;
        m_statusRetries = 0;
        m_state = REQUEST_SECTORS;
        break;
    case READ_SECTORS:
        readSectors(data, length);
        break;
    case CHECK_IDENTITY:
        switch (identityAnswered(data, length))
        {
        case Identity::PENDING:
            break;
        case Identity::SAME:
            m_timeoutCounter = 0;
            m_state = GET_STATUS;
            break;
        case Identity::ANOTHER:
            m_state = ANOTHER_ECU;
            break;
        case Identity::NONE:
            m_state = TIMED_OUT;
            break;
        }
        break;
    default:
        break;
    }
}

// '0' starts the requests and 'u' asks again, with "msd" as the way out once BusyLimit is passed.
// Any other byte only restarts the silence count. Silence is counted in empty reads; each time it
// exceeds m_timeout one status retry is used up.
void SDCardFileDownloader::checkStatus(unsigned char* data, int length)
{
    if (length > 0)
    {
        m_timeoutCounter = 0;
        if (data[0] == '0')
        {
            m_busy = 0;
            m_statusRetries = 0;
            m_state = REQUEST_SECTORS;
        }
        else if (data[0] == 'u')
        {
            ++m_busy;
            m_state = GET_STATUS;
            sleepMs(100);
            if (m_busy > BusyLimit)
            {
                Logger::log(0, "ERROR: mss still responding 'u' after 10 tries");
                m_state = SEND_DISABLE;
            }
        }
        return;
    }
    ++m_timeoutCounter;
    sleepMs(getSleepTime());
    if (m_timeoutCounter <= m_timeout)
        return;
    ++m_statusRetries;
    if (m_statusRetries > RetryLimit)
    {
        Logger::logf(0, "m_timeoutCounter: %d, m_timeout: %d", static_cast<int>(m_timeoutCounter), m_timeout);
        m_state = TIMED_OUT;
    }
    else
    {
        askAgain();
    }
}

// Used after silence only: the repeat begins with "msd", which would stop the logging of whichever
// ECU is now connected, so a known unit has to identify itself first.
void SDCardFileDownloader::askAgain()
{
    m_state = knowsItsEcu() ? ASK_IDENTITY : GET_STATUS;
}

// Collects the whole answer to a request, checks the CRC of every block, and only then adds the
// log's sectors to the output. Because nothing is stored earlier, a repeated request cannot leave
// duplicates in the log.
void SDCardFileDownloader::readSectors(unsigned char* data, int length)
{
    if (length == 0)
    {
        ++m_timeoutCounter;
        sleepMs(getSleepTime());
        if (m_timeoutCounter <= m_timeout)
            return;
        // Shared by silent and damaged answers and cleared only when a full answer has been
        // accepted, so the limit applies to one request.
        ++m_sectorRetries;
        if (m_sectorRetries > RetryLimit)
        {
            Logger::logf(0, "m_timeoutCounter: %d, m_timeout: %d", static_cast<int>(m_timeoutCounter),
                         m_timeout);
            m_state = TIMED_OUT;
            return;
        }
        m_requestDue = true;
        m_timeoutCounter = 0;
        m_statusRetries = 0;
        askAgain();
        return;
    }
    m_timeoutCounter = 0;
    for (int i = 0; i < length; ++i)
    {
        m_block.push_back(data[i]);
        if (m_block.size() % SectorBytes != 0)
            continue;
        blockAnswered();
        // A request reads 60 sectors, which may reach past the log's end; one asked for again brings the
        // same sectors: neither counts again as the log's.
        const uint64_t sector = static_cast<uint64_t>(m_current) + m_block.size() / SectorBytes - 1;
        // After 1028 bytes of a request at sector 1000, `sector` is 1001. m_logSectorsTo is the
        // first sector not yet counted, so a repeat adds nothing until it passes the point reached
        // before. The sum has 64 bits so that it cannot wrap.
        if (sector >= m_logSectorsTo && sector <= m_last)
        {
            logBlocksKept(1);
            m_logSectorsTo = sector + 1;
        }
        if (m_sectorsPerRequest == 60)
            postProgress(
                SDCardEvent::DOWNLOADING_PROGRESS,
                (static_cast<double>(m_current) - m_file.m_startIdx + m_block.size() / SectorBytes + 1) *
                    100.0 / progressSpan());
    }
    // A burst is judged only when all 30840 bytes are in, a single request at 514.
    if (m_block.size() < m_sectorsPerRequest * SectorBytes)
        return;
    // The answer carries no sector number: its CRCs are what tells it from bytes of another answer
    // (the rest of a cancelled download, a late answer to a request given up) shifted into its place.
    // Nothing of an answer that fails is kept; the line is left to fall quiet and the request repeated.
    for (unsigned j = 0; j < m_sectorsPerRequest; ++j)
    {
        if (SDCardFile::isCRCValid(m_block.data() + j * SectorBytes, SectorBytes))
            continue;
        Logger::logf(0, "SD card download: the answer to %s failed its check at sector %u",
                     sectorText(m_current, true).c_str(), j);
        ++m_sectorRetries;
        if (m_sectorRetries > RetryLimit)
        {
            m_state = TIMED_OUT;
            return;
        }
        resynchronise();
        m_requestDue = true;
        m_timeoutCounter = 0;
        m_statusRetries = 0;
        // Goes to the status directly, without the serial number question that follows a silence.
        m_state = GET_STATUS;
        return;
    }
    // Sectors of a burst beyond the log's end are dropped: with the last sector at 1070, a request
    // at 1020 keeps j = 0 to 50. Once again 64 bits are needed, as m_last can be as high as
    // 0xFFFFFFFF.
    for (unsigned j = 0; j < m_sectorsPerRequest && static_cast<uint64_t>(m_current) + j <= m_last; ++j)
    {
        const unsigned char* sector = m_block.data() + j * SectorBytes;
        // A sector without valid data is left out altogether, not replaced, so the output can be
        // shorter than the range of sectors.
        if (!SDCardFile::isDataValid(sector, SDCardFile::SectorSize))
            continue;
        if (m_output.size() + SDCardFile::SectorSize > SDCardFile::MaxLogBytes)
        {
            Logger::logf(1, "SD card download: log at sector %u cut at %u bytes", m_file.m_startIdx,
                         static_cast<unsigned>(m_output.size()));
            // Ends as DONE, not as a failure: finish() delivers what was gathered up to the limit.
            m_state = DONE;
            return;
        }
        // Copies the 512 data bytes and leaves the two CRC bytes behind.
        m_output.insert(m_output.end(), sector, sector + SDCardFile::SectorSize);
    }
    // In 32 bits the sum could wrap to a small number near the top of the range, and the
    // comparison with m_last would never end the download.
    const uint64_t next = static_cast<uint64_t>(m_current) + m_sectorsPerRequest;
    m_sectorRetries = 0;
    if (next > m_last)
    {
        m_state = DONE;
        return;
    }
    m_current = static_cast<unsigned int>(next);
    m_requestDue = true;
    m_state = REQUEST_SECTORS;
}

// Reports the outcome once. The abort is tested first because it can come in any state. A failed
// download discards what it gathered, so the handler never gets part of a log after a timeout or
// an abort.
void SDCardFileDownloader::finish()
{
    if (m_aborted)
    {
        Logger::log(0, "Aborted");
        m_output.clear();
        m_state = DONE;
        post(SDCardEvent::INTERRUPTED);
        return;
    }
    if (m_state == ANOTHER_ECU)
    {
        // Told as it was found: nothing of another ECU's log is handed on as this one's.
        m_output.clear();
        return;
    }
    if (m_state == TIMED_OUT)
    {
        Logger::log(0, "Timeout");
        m_output.clear();
        post(SDCardEvent::TIMEOUT);
        return;
    }
    Logger::logf(0, "Data=%p, datasize=%d", static_cast<const void*>(m_output.data()),
                 static_cast<int>(m_output.size()));
    if (!getHandler())
        return;
    SDCardEvent event(0);
    event.SetType(SDCardEvent::DOWNLOADING_FINISHED);
    // The size has to be read before the buffer is moved into the event two lines down, which
    // leaves m_output empty.
    event.SetInt(static_cast<int>(m_output.size()));
    event.SetDataType(m_file.m_dataType);
    event.SetData(std::make_shared<const std::vector<unsigned char>>(std::move(m_output)));
    deliver(event);
}

// ---------------------------------------------------------------------------------------------------

SDCardFileSummary::SDCardFileSummary(const MMCFilesDesc& file, wxEvtHandler* handler)
    : SDCardManClient(handler), m_file(file), m_current(file.m_startIdx),
      m_summary(SDCardFile::newSummary(file))
{
    // A log whose end does not lie after its start has a span of 0, which avoids an unsigned
    // underflow; its first sector is still read.
    const unsigned int span = file.m_endIdx > file.m_startIdx ? file.m_endIdx - file.m_startIdx : 0;
    // Spreads about m_readBlockCount samples over the log: sectors 1000 to 3000 with a count of
    // 100 give a step of 20. Where the log has fewer sectors than that the division gives 0, and
    // the step is raised to 1 so that advance() always moves on.
    m_step = std::max(1u, span / std::max(1u, file.m_readBlockCount));
    SDCardFile::identityRows(*m_summary, file);
    (*m_summary)["GPS DateTime"] = wxString("not present");
}

void SDCardFileSummary::write(unsigned char* buffer, int& length)
{
    // Here the limit is in milliseconds, as it is handed to the timer.
    m_timeout = 1000;
    m_interWriteDelay = 0;
    if (m_aborted || !lineQuiet())
        return;
    if (m_state == GET_STATUS)
    {
        // Asks for the status alone, without "msd": a summary does not stop the card's logging, as
        // a search or a download does.
        send(buffer, length, "mss");
        m_timer.start(m_timeout);
        m_state = CHECK_STATUS;
    }
    else if (m_state == GET_SECTOR && m_requestDue)
    {
        m_block.clear();
        const std::string command = "msg" + sectorText(m_current, true);
        const double span = m_file.m_endIdx > m_file.m_startIdx ? m_file.m_endIdx - m_file.m_startIdx : 1.0;
        // Gives the sampled position within the log: sector 1500 of a log from 1000 to 3000 is 25
        // percent.
        postProgress(SDCardEvent::SUMMARY_PROGRESS,
                     (static_cast<double>(m_current) - m_file.m_startIdx) * 100.0 / span);
        send(buffer, length, command);
        m_requestDue = false;
        m_timer.start(m_timeout);
        m_state = CHECK_SECTOR;
    }
}

void SDCardFileSummary::read(unsigned char* data, int length)
{
    if (m_aborted || !drain(length))
        return;
    if (m_state == CHECK_STATUS)
        checkStatus(data, length);
    else if (m_state == CHECK_SECTOR)
        checkSector(data, length);
}

// A single silent second ends the summary here, while a silent sector request is repeated. A first
// byte other than '0' or 'u' changes nothing, so the timer then decides.
void SDCardFileSummary::checkStatus(unsigned char* data, int length)
{
    if (length == 0)
    {
        sleepMs(1);
        if (m_timer.isExpired())
            m_state = TIMED_OUT;
        return;
    }
    if (data[0] == '0')
    {
        m_busy = 0;
        m_state = GET_SECTOR;
    }
    else if (data[0] == 'u')
    {
        ++m_busy;
        m_state = GET_STATUS;
        sleepMs(100);
        if (m_busy > BusyLimit)
        {
            Logger::log(0, "ERROR: mss still responding 'u' after 10 tries");
            m_state = STATUS_FAILED;
        }
    }
}

void SDCardFileSummary::checkSector(unsigned char* data, int length)
{
    if (length == 0)
    {
        sleepMs(1);
        if (!m_timer.isExpired())
            return;
        // advance() does not clear this count as it does m_retries, so the limit covers the
        // timeouts of the whole summary rather than those of one sector.
        ++m_timeouts;
        if (m_timeouts > TimeoutLimit)
        {
            m_state = TIMED_OUT;
            return;
        }
        // A repeat goes through the status check again before the same sector is requested.
        m_requestDue = true;
        m_state = GET_STATUS;
        return;
    }
    m_block.insert(m_block.end(), data, data + length);
    if (m_block.size() < SectorBytes)
        return;
    blockAnswered();
    const bool crcRight = SDCardFile::isCRCValid(m_block.data(), SectorBytes);
    // A block may have a correct CRC and still hold no valid data; it is then read again too, but
    // without waiting for the line to fall quiet.
    const bool good = crcRight && SDCardFile::isDataValid(m_block.data(), SectorBytes);
    if (!good)
    {
        // A block that fails its CRC may be shifted bytes of another answer: the line falls quiet first.
        if (!crcRight)
            resynchronise();
        ++m_retries;
        if (m_retries < ReadsPerSector)
        {
            m_requestDue = true;
            m_state = GET_STATUS;
            return;
        }
        // When its reads are used up the sector is passed over; it adds nothing to m_samples,
        // which counts only the sectors that went into the summary.
        advance();
        return;
    }
    if (!m_skipFirst)
    {
        ++m_samples;
        // Type 2 logs add up in m_totals and reach the summary in finishSummary(); the other types
        // write each sampled record into the summary directly.
        if (m_file.m_dataType == 2)
            SDCardFile::parseTriggerFrame(m_block.data(), SDCardFile::SectorSize, m_totals);
        else
            SDCardFile::addRecordToSummary(m_block.data(), *m_summary);
    }
    advance();
}

// Moves on by one step or closes the summary. The end sector is included when a step lands on it,
// and the 64-bit sum keeps the comparison right near the top of the range. The next sector is
// requested without a status check in between.
void SDCardFileSummary::advance()
{
    // Every sector has its own five reads; one bad sector does not give up the rest of the log.
    m_retries = 0;
    m_skipFirst = false;
    const uint64_t next = static_cast<uint64_t>(m_current) + m_step;
    if (next <= m_file.m_endIdx)
    {
        m_current = static_cast<unsigned int>(next);
        m_requestDue = true;
        m_state = GET_SECTOR;
        return;
    }
    // The name of the sample count differs between the two types, and readers of the table have to
    // look for the matching key. Logs of any other type get no final values.
    if (m_file.m_dataType == 1)
        SDCardFile::finishSummary(*m_summary, m_totals, m_file, m_samples, "SampleCount");
    else if (m_file.m_dataType == 2)
        SDCardFile::finishSummary(*m_summary, m_totals, m_file, m_samples, "Sample count");
    m_state = DONE;
}

void SDCardFileSummary::finish()
{
    if (m_aborted)
    {
        post(SDCardEvent::INTERRUPTED);
        return;
    }
    if (m_state == TIMED_OUT)
    {
        post(SDCardEvent::TIMEOUT);
        return;
    }
    if (m_state == STATUS_FAILED)
    {
        post(SDCardEvent::MSx_FAILED);
        return;
    }
    if (!getHandler())
        return;
    SDCardEvent event(0);
    event.SetType(SDCardEvent::SUMMARY_FINISHED);
    // Ownership of the table passes to the event's shared pointer, so m_summary is null from here
    // on and must not be used again.
    event.SetSummary(std::shared_ptr<const wxVariantHash>(m_summary.release()));
    deliver(event);
}
