// The identity clients of a connection: the k7 firmware version fetcher, the k7 and Zelta firmware
// information fetchers, and the password checker of the ECU's communication lock.
#pragma once

#include "comm/link/CommunicationControllerClient.h"
#include "comm/packets/Recognizers.h"
#include "firmware/id/FirmwareInfo.h"
#include "firmware/id/FirmwareVersion.h"

#include <memory>
#include <vector>

/// Bound, in ms, on a wait that keeps receiving bytes which never complete the awaited answer: the
/// answer budgets count only quiet passes, so a noisy line would otherwise hold the client forever.
constexpr int NoisyAnswerLimitMs = 3000;

class K7FirmwareVersionFetcher : public CommunicationControllerClient
{
public:
    enum State
    {
        STATE_SEND = 0,
        STATE_WAIT = 1,
        STATE_DONE = 2,
        STATE_TIMEOUT = 3
    };
    static constexpr const char* Command = "ManmdVbye.";
    static constexpr int AnswerTimeoutMs = 500;

    K7FirmwareVersionFetcher(FirmwareVersionFetcherListener* listener, TimeoutListener* timeoutListener);

    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    bool isFinished() override { return m_state == STATE_DONE || m_state == STATE_TIMEOUT; }
    void finish() override;

    const FirmwareVersion& getVersion() const { return m_version; }

private:
    FirmwareVersionFetcherListener* m_listener;
    TimeoutListener* m_timeoutListener;
    FirmwareVersion m_version;
    int m_state = STATE_SEND;
    FirmwareVersionRecognizer m_recognizer;
};

class K7FirmwareInfoFetcher : public CommunicationControllerClient
{
public:
    enum State
    {
        STATE_QUIET = 0,
        STATE_SEND = 1,
        STATE_WAIT = 2,
        STATE_DONE = 3,
        STATE_FAILED = 4
    };
    static constexpr int AnswerBudget = 100;

    K7FirmwareInfoFetcher(FirmwareInfoFetcherListener* listener, TimeoutListener* timeoutListener);
    ~K7FirmwareInfoFetcher() override;

    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    bool isFinished() override { return m_state == STATE_DONE || m_state == STATE_FAILED; }
    void finish() override;

    const FirmwareInfo& getInfo() const { return *m_info; }
    int getStep() const { return m_step; }

private:
    void budgetSpent(ResponseRecognizer& row);
    void answerComplete(ResponseRecognizer& row);
    void store(int step, const TxData* answer);
    void nextRow();

    /// The row whose answer is the serial number record.
    static constexpr int SerialRow = 3;

    int m_step = 0;
    int m_state = STATE_QUIET;
    /// Bytes of the current row's answer taken so far.
    unsigned m_answerBytes = 0;
    std::vector<std::unique_ptr<ResponseRecognizer>> m_commands;
    std::unique_ptr<FirmwareInfo> m_info;
    FirmwareInfoFetcherListener* m_listener;
    TimeoutListener* m_timeoutListener;
};

class ZeltaFirmwareInfoFetcher : public CommunicationControllerClient
{
public:
    enum State
    {
        SEND_BYE = 0,
        WAIT_BYE = 1,
        SEND_SIGNATURE = 2,
        WAIT_SIGNATURE = 3,
        SEND_MAN = 4,
        WAIT_MAN = 5,
        SEND_MCI = 6,
        WAIT_MCI = 7,
        SEND_SERIAL = 8,
        WAIT_SERIAL = 9,
        PAUSE = 10,
        DONE = 11,
        FAILED = 12
    };
    static constexpr int AnswerBudget = 100;

    ZeltaFirmwareInfoFetcher(FirmwareInfoFetcherListener* listener, TimeoutListener* timeoutListener,
                             ECUInfo::EcuMode mode);
    ~ZeltaFirmwareInfoFetcher() override;

    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    bool isFinished() override { return m_state == DONE || m_state == FAILED; }
    void finish() override;

    const FirmwareInfo& getInfo() const { return *m_info; }

private:
    void startPause(int next);
    void complete();
    void acceptSignature(const TxData* answer);

    std::unique_ptr<ResponseRecognizer> m_row;
    int m_state = PAUSE;
    int m_nextState = SEND_SIGNATURE;
    std::unique_ptr<FirmwareInfo> m_info;
    FirmwareInfoFetcherListener* m_listener;
    TimeoutListener* m_timeoutListener;
    int64_t m_pauseStart = 0;
    unsigned m_pauseLength = 150;
    bool m_leftMenu = false;
};

class PasswordChecker : public CommunicationControllerClient
{
public:
    enum State
    {
        STATE_SEND_PROBE = 0,
        STATE_SEND_ANSWER = 1,
        STATE_WAIT_PROMPT = 2,
        STATE_WAIT_OK = 3,
        STATE_FINISHED = 4
    };
    enum Result
    {
        RESULT_NOT_LOCKED = 0,
        RESULT_UNLOCKED = 1,
        RESULT_REFUSED = 2,
        RESULT_NO_PASSWORD = 3
    };
    static constexpr const char* PromptPattern = "BAD pw\r\n(\\w{1}\\d{1}.\\d{1}_\\w{1}\\d{6})";

    /// Bytes of the lock prompt ("BAD pw", CR LF and the 12-character serial) and of "pwOK".
    static constexpr int PromptLength = 20;
    static constexpr int OkLength = 4;
    /// The least wait for "pwOK" after a password was sent. A late confirmation taken for a refusal
    /// leaves the ECU locked and the link stopped, with the user told the password is missing; a
    /// confirmation that comes ends the wait at once, so the margin costs nothing on a sound line.
    static constexpr int ConfirmBudgetMs = 1000;
    /// The least wait for the lock prompt after the probe. A locked ECU whose prompt comes late is
    /// taken for an unlocked one: the next step then talks to an ECU that awaits its password and the
    /// connection attempt is lost (three such in a row end the link). An unlocked ECU never answers
    /// the probe, so this is paid once per connection; a prompt that comes ends the wait at once.
    static constexpr int PromptBudgetMs = 200;

    explicit PasswordChecker(PasswordCheckerListener* listener);

    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    bool isFinished() override { return m_state == STATE_FINISHED; }
    void finish() override;

    /// The answer for a six-digit serial number: the stored password's answer and ".", or empty.
    static wxString findPassword(const wxString& serialNumber);

    int getResult() const { return m_result; }
    const wxString& getSerial() const { return m_serial; }

private:
    /// The wait ended without the awaited answer: no prompt means no lock, no "pwOK" a refusal.
    void giveUp();

    PasswordCheckerListener* m_listener;
    int m_state = STATE_SEND_PROBE;
    int m_result = RESULT_NOT_LOCKED;
    std::unique_ptr<RegExRecognizer> m_badPasswordRecognizer;
    std::unique_ptr<StringRecognizer> m_passwordOkRecognizer;
    wxString m_passwordAnswer;
    wxString m_serial;
    CommunicationTimer m_noiseTimer;
    // Bytes received since the last request.
    int m_answerBytes = 0;
    // The wait was seen expired on a pass whose read found nothing (see read()).
    bool m_expirySeen = false;
};
