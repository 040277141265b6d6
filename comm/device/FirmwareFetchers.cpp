#include "comm/device/FirmwareFetchers.h"

#include "comm/device/PasswordHelper.h"
#include "common/Logger.h"

#include <algorithm>
#include <cstring>

namespace {
const unsigned AnsiGreen = Logger::attribFromRgb(0, 255, 0);

std::unique_ptr<ResponseRecognizer> makeRow(const TxData& command, IRecognizer* answer, int budget)
{
    return std::make_unique<ResponseRecognizer>(0, new TxData(command), answer, budget);
}

void putCommand(unsigned char* buffer, int& length, const TxData* command)
{
    if (command->size > static_cast<unsigned>(CommunicationControllerClient::MaxWriteLength))
        return;
    std::memcpy(buffer, command->data, command->size);
    length = static_cast<int>(command->size);
}

wxString textOf(const TxData* data)
{
    return data ? data->toString() : wxString();
}
} // namespace

// --- K7FirmwareVersionFetcher -------------------------------------------------------------------------

K7FirmwareVersionFetcher::K7FirmwareVersionFetcher(FirmwareVersionFetcherListener* listener,
                                                   TimeoutListener* timeoutListener)
    : m_listener(listener), m_timeoutListener(timeoutListener)
{
}

void K7FirmwareVersionFetcher::write(unsigned char* buffer, int& length)
{
    if (m_state != STATE_SEND)
        return;
    put(buffer, length, reinterpret_cast<const unsigned char*>(Command), std::strlen(Command));
    m_timer.start(AnswerTimeoutMs);
    m_state = STATE_WAIT;
}

void K7FirmwareVersionFetcher::read(unsigned char* data, int length)
{
    if (m_state != STATE_WAIT)
        return;
    if (length < 1)
        sleepMs(m_sleepTime);
    else if (m_recognizer.feed(static_cast<char>(data[0])))
    {
        std::unique_ptr<TxData> text(m_recognizer.getReceivedData());
        m_version = FirmwareVersion(textOf(text.get()));
        m_state = STATE_DONE;
        Logger::setTextAttrib(AnsiGreen);
        Logger::logf(LOG_MESSAGE, "FirmwareVersion = %d.%d.%d", m_version.getMajor(), m_version.getMinor(),
                     m_version.getPatch());
        return;
    }
    // Tested in every pass: a line full of noise must not hold the fetcher forever.
    if (m_timer.isTimedout())
        m_state = STATE_TIMEOUT;
}

void K7FirmwareVersionFetcher::finish()
{
    if (m_state == STATE_DONE)
        report([listener = m_listener, value = m_version] { listener->OnFirmwareVersion(value); });
    else
        report([listener = m_timeoutListener] { listener->OnTimeout(); });
}

// --- K7FirmwareInfoFetcher ----------------------------------------------------------------------------

K7FirmwareInfoFetcher::K7FirmwareInfoFetcher(FirmwareInfoFetcherListener* listener,
                                             TimeoutListener* timeoutListener)
    : m_info(std::make_unique<FirmwareInfo>()), m_listener(listener), m_timeoutListener(timeoutListener)
{
    m_commands.push_back(makeRow(TxData("Man"), new LengthRecognizer(8), AnswerBudget));
    m_commands.push_back(makeRow(TxData("mdv"), new LengthRecognizer(16), AnswerBudget));
    m_commands.push_back(makeRow(TxData("mdV"), new FirmwareVersionRecognizer(), AnswerBudget));
    m_commands.push_back(makeRow(TxData("mci"), new LengthRecognizer(12), AnswerBudget));
    m_commands.push_back(makeRow(TxData("bye"), new LengthRecognizer(5), AnswerBudget));
    m_commands.push_back(makeRow(TxData("Q"), new RangeRecognizer(23, 26), AnswerBudget));
    m_commands.push_back(makeRow(TxData("S"), new RangeRecognizer(24, 26), AnswerBudget));
    Logger::logf(LOG_MESSAGE, "timeout: %d", AnswerBudget);
    m_timer2.start(NoisyAnswerLimitMs);
}

K7FirmwareInfoFetcher::~K7FirmwareInfoFetcher() = default;

void K7FirmwareInfoFetcher::write(unsigned char* buffer, int& length)
{
    if (m_state != STATE_SEND)
        return;
    putCommand(buffer, length, m_commands[static_cast<size_t>(m_step)]->m_command);
    m_timer2.start(NoisyAnswerLimitMs);
    m_answerBytes = 0;
    m_state = STATE_WAIT;
}

void K7FirmwareInfoFetcher::read(unsigned char* data, int length)
{
    if (m_state == STATE_QUIET)
    {
        if (length < 1)
            m_state = STATE_SEND;
        else if (m_timer2.isTimedout())
            m_state = STATE_FAILED;
        return;
    }
    if (m_state != STATE_WAIT)
        return;
    ResponseRecognizer& row = *m_commands[static_cast<size_t>(m_step)];
    if (length < 1)
    {
        sleepMs(m_sleepTime);
        if (++row.m_idleCounter >= row.m_limit)
            budgetSpent(row);
        return;
    }
    // The serial number record never starts with a line end, but the line end closing the version
    // answer can arrive late, after the quiet pass that let "mci" go: taken as the record's first byte
    // it would shift the record, lose its last digit and make the same ECU look like another one.
    const bool staleLineEnd =
        m_step == SerialRow && m_answerBytes == 0 && (data[0] == '\r' || data[0] == '\n');
    if (!staleLineEnd)
    {
        ++m_answerBytes;
        if (row.feed(static_cast<char>(data[0])))
        {
            answerComplete(row);
            return;
        }
    }
    if (m_timer2.isTimedout())
        budgetSpent(row);
}

void K7FirmwareInfoFetcher::budgetSpent(ResponseRecognizer& row)
{
    if (m_step == 0)
    {
        nextRow();
        return;
    }
    if (m_step == 5 || m_step == 6)
    {
        std::unique_ptr<TxData> answer(row.getReceivedData());
        if (!answer || answer->size == 0)
        {
            m_state = STATE_FAILED;
            return;
        }
        store(m_step, answer.get());
        if (m_step == 6)
            m_state = STATE_DONE;
        else
            nextRow();
        return;
    }
    m_state = STATE_FAILED;
}

void K7FirmwareInfoFetcher::answerComplete(ResponseRecognizer& row)
{
    if (m_step != 0 && m_step != 4)
    {
        std::unique_ptr<TxData> answer(row.getReceivedData());
        store(m_step, answer.get());
    }
    if (m_step < 6)
    {
        nextRow();
        sleepMs(10);
    }
    else
        m_state = STATE_DONE;
}

void K7FirmwareInfoFetcher::store(int step, const TxData* answer)
{
    const wxString text = textOf(answer);
    switch (step)
    {
    case 1:
        m_info->setCompilationTime(text);
        break;
    case 2:
        m_info->setFirmwareVersion(text);
        break;
    case 3:
        m_info->setSerialNumber(text);
        break;
    case 5:
        m_info->setSignature(text);
        break;
    case 6:
        Logger::logf(LOG_MESSAGE, "response->size: %d", answer ? static_cast<int>(answer->size) : 0);
        m_info->setFirmwareOptions(text);
        break;
    default:
        break;
    }
}

void K7FirmwareInfoFetcher::nextRow()
{
    ++m_step;
    m_state = STATE_QUIET;
    m_timer2.start(NoisyAnswerLimitMs);
}

void K7FirmwareInfoFetcher::finish()
{
    if (m_state == STATE_DONE)
        report([listener = m_listener, value = *m_info] { listener->OnFirmwareInfoFetched(value); });
    else
        report([listener = m_timeoutListener] { listener->OnTimeout(); });
}

// --- ZeltaFirmwareInfoFetcher -------------------------------------------------------------------------

ZeltaFirmwareInfoFetcher::ZeltaFirmwareInfoFetcher(FirmwareInfoFetcherListener* listener,
                                                   TimeoutListener* timeoutListener, ECUInfo::EcuMode mode)
    : m_info(std::make_unique<FirmwareInfo>()), m_listener(listener), m_timeoutListener(timeoutListener)
{
    startPause(mode == ECUInfo::MODE_MAN ? SEND_BYE : SEND_SIGNATURE);
}

ZeltaFirmwareInfoFetcher::~ZeltaFirmwareInfoFetcher() = default;

void ZeltaFirmwareInfoFetcher::startPause(int next)
{
    m_nextState = next;
    m_state = PAUSE;
    m_pauseStart = CommunicationClock::nowMs();
}

void ZeltaFirmwareInfoFetcher::write(unsigned char* buffer, int& length)
{
    TxData command;
    unsigned answerLength = 0;
    switch (m_state)
    {
    case SEND_BYE:
        command = TxData("bye");
        answerLength = 5;
        break;
    case SEND_SIGNATURE:
        command = TxData("S.");
        answerLength = 22;
        break;
    case SEND_MAN:
        command = TxData("Man.");
        answerLength = 8;
        break;
    case SEND_MCI:
        command = TxData("mci.");
        answerLength = 12;
        break;
    case SEND_SERIAL: {
        const unsigned char query[2] = {0x80, 0x2E};
        command = TxData(query, 2);
        answerLength = 12;
        break;
    }
    default:
        return;
    }
    m_row = makeRow(command, new LengthRecognizer(answerLength), AnswerBudget);
    putCommand(buffer, length, m_row->m_command);
    m_timer2.start(NoisyAnswerLimitMs);
    ++m_state;
}

void ZeltaFirmwareInfoFetcher::read(unsigned char* data, int length)
{
    if (m_state == PAUSE)
    {
        const int elapsed = static_cast<int>(CommunicationClock::nowMs() - m_pauseStart);
        if (elapsed >= static_cast<int>(m_pauseLength))
            m_state = m_nextState;
        if (length < 1)
            sleepMs(m_sleepTime);
        return;
    }
    if (m_state != WAIT_BYE && m_state != WAIT_SIGNATURE && m_state != WAIT_MAN && m_state != WAIT_MCI &&
        m_state != WAIT_SERIAL)
        return;
    if (length < 1)
    {
        sleepMs(m_sleepTime);
        if (++m_row->m_idleCounter < m_row->m_limit)
            return;
    }
    else if (m_row->feed(static_cast<char>(data[0])))
    {
        complete();
        return;
    }
    else if (!m_timer2.isTimedout())
        return;
    // The answer's budget (or the bound on a noisy wait) is spent.
    if (m_state == WAIT_SIGNATURE)
    {
        std::unique_ptr<TxData> answer(m_row->getReceivedData());
        if (answer && answer->size > 20)
        {
            acceptSignature(answer.get());
            return;
        }
    }
    m_state = FAILED;
}

void ZeltaFirmwareInfoFetcher::complete()
{
    std::unique_ptr<TxData> answer(m_row->getReceivedData());
    switch (m_state)
    {
    case WAIT_BYE:
        startPause(m_leftMenu ? DONE : SEND_SIGNATURE);
        break;
    case WAIT_SIGNATURE:
        acceptSignature(answer.get());
        break;
    case WAIT_MAN:
        startPause(SEND_MCI);
        break;
    case WAIT_MCI:
        m_info->setZeltaSerialNumber(answer.get());
        m_leftMenu = true;
        startPause(SEND_BYE);
        break;
    case WAIT_SERIAL:
        m_info->setZeltaSerialNumber(answer.get());
        startPause(DONE);
        break;
    default:
        break;
    }
}

void ZeltaFirmwareInfoFetcher::acceptSignature(const TxData* answer)
{
    const wxString text = textOf(answer);
    m_info->setSignature(text);
    const int v = text.Find('v', true);
    m_info->setFirmwareVersion(v == wxNOT_FOUND ? text : text.Mid(static_cast<size_t>(v) + 1));
    startPause(m_info->getFirmwareVersion().getMinor() >= 5 ? SEND_SERIAL : SEND_MAN);
}

void ZeltaFirmwareInfoFetcher::finish()
{
    if (m_state == DONE)
        report([listener = m_listener, value = *m_info] { listener->OnFirmwareInfoFetched(value); });
    else
        report([listener = m_timeoutListener] { listener->OnTimeout(); });
}

// --- PasswordChecker ----------------------------------------------------------------------------------

PasswordChecker::PasswordChecker(PasswordCheckerListener* listener)
    : m_listener(listener), m_badPasswordRecognizer(std::make_unique<RegExRecognizer>(PromptPattern)),
      m_passwordOkRecognizer(std::make_unique<StringRecognizer>("pwOK"))
{
}

wxString PasswordChecker::findPassword(const wxString& serialNumber)
{
    wxString password;
    if (PasswordHelper::checkPassword(serialNumber, &password) == PasswordHelper::PASSWORD_OK)
        return password + ".";
    return wxString();
}

void PasswordChecker::write(unsigned char* buffer, int& length)
{
    if (m_state == STATE_SEND_PROBE)
    {
        buffer[0] = '.';
        length = 1;
        m_state = STATE_WAIT_PROMPT;
    }
    else if (m_state == STATE_SEND_ANSWER)
    {
        const std::string bytes = m_passwordAnswer.ToStdString();
        put(buffer, length, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        m_state = STATE_WAIT_OK;
    }
    else
        return;
    // The prompt at a slow rate takes longer than the time-out itself: the wait counts from the moment
    // it could have arrived.
    m_answerBytes = 0;
    m_expirySeen = false;
    const bool confirming = m_state == STATE_WAIT_OK;
    m_timer.startAnswer(std::max(m_timeout, confirming ? ConfirmBudgetMs : PromptBudgetMs),
                        wireTimeMs(length + (confirming ? OkLength : PromptLength)));
    Logger::setTextAttrib(AnsiGreen);
    Logger::logf(LOG_MESSAGE, "m_timeout = %d", m_timeout);
}

void PasswordChecker::read(unsigned char* data, int length)
{
    if (m_state != STATE_WAIT_PROMPT && m_state != STATE_WAIT_OK)
        return;
    // A talkative line extends the wait no further than a prompt's length.
    if (length > 0 && ++m_answerBytes <= PromptLength)
        m_timer.byteReceived();
    if (length < 1)
    {
        sleepMs(m_sleepTime);
        // The worker reads the port only before this pass, and a sleep on a loaded machine may last
        // far past the wait while the answer arrives: an expiry seen now counts only when the next
        // pass, whose read comes after it, finds nothing either.
        const bool confirmed = m_expirySeen;
        m_expirySeen = m_timer.isTimedout();
        if (confirmed && m_expirySeen)
            giveUp();
        return;
    }
    m_expirySeen = false;
    if (m_state == STATE_WAIT_PROMPT)
    {
        if (m_badPasswordRecognizer->feed(static_cast<char>(data[0])))
        {
            std::unique_ptr<TxData> group(m_badPasswordRecognizer->getReceivedData());
            m_serial = textOf(group.get());
            m_passwordAnswer = findPassword(m_serial.Right(6));
            if (!m_passwordAnswer.empty())
                m_state = STATE_SEND_ANSWER;
            else
            {
                m_result = RESULT_NO_PASSWORD;
                m_state = STATE_FINISHED;
            }
            return;
        }
    }
    else if (m_passwordOkRecognizer->feed(static_cast<char>(data[0])))
    {
        m_result = RESULT_UNLOCKED;
        m_state = STATE_FINISHED;
        return;
    }
    // Tested on every byte too: a talkative line must not keep the checker waiting forever.
    if (m_timer.isTimedout())
        giveUp();
}

void PasswordChecker::giveUp()
{
    m_result = m_state == STATE_WAIT_PROMPT ? RESULT_NOT_LOCKED : RESULT_REFUSED;
    m_state = STATE_FINISHED;
}

void PasswordChecker::finish()
{
    if (m_result == RESULT_NOT_LOCKED || m_result == RESULT_UNLOCKED)
        report([listener = m_listener, value = m_serial] { listener->OnDeviceNotProtected(value); });
    else if (m_result == RESULT_REFUSED || m_result == RESULT_NO_PASSWORD)
        report([listener = m_listener, value = m_serial] { listener->OnDeviceProtected(value); });
}
