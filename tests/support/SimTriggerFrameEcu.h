// A simulated ECU in trigger-frame mode on the device side of a pty: it cuts the port's bytes into
// frames (escape 0x7D, end 0x7E, CRC-16/MODBUS low byte first) and answers ECU details, realtime
// records, the page list, SRAM page reads from its page images, SRAM and EEPROM writes (applied to its
// images), EEPROM control and the SD-card commands and block reads on a simulated card; switches
// inject CRC errors, error answers and silence. Its framing is its own, kept apart from the program's
// encoder so that a test cannot agree with a bug there.
#pragma once

#include "tests/support/SimEepromAnswer.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SimSdCard;

class SimTriggerFrameEcu
{
public:
    using Bytes = std::vector<uint8_t>;

    /// Serves the pty's device side from a thread of its own until destroyed.
    explicit SimTriggerFrameEcu(int masterFd);
    ~SimTriggerFrameEcu();
    SimTriggerFrameEcu(const SimTriggerFrameEcu&) = delete;
    SimTriggerFrameEcu& operator=(const SimTriggerFrameEcu&) = delete;

    /// The wire form of a body: escaped body, escaped CRC low and high byte, 0x7E.
    static Bytes wire(const Bytes& body);
    /// The same with a given CRC (a wrong one to test receivers).
    static Bytes wire(const Bytes& body, uint16_t crc);
    static uint16_t crc(const Bytes& body);

    // Set-up, before or while serving.
    void setPage(int ecuPageId, const Bytes& bytes);
    Bytes page(int ecuPageId) const;
    void setEeprom(const Bytes& bytes);
    Bytes eeprom() const;
    /// The 64 KiB memory that reads at a plain address are answered from; until set such reads get no
    /// answer.
    void setSram(const Bytes& bytes);
    void setSerialNumber(const std::string& serial) { m_serial = serial; }
    /// The layout of the EEPROM read answers (64 bytes and the byte address by default).
    void setEepromAnswer(SimEepromAnswer layout) { m_eepromAnswer = layout; }
    /// EEPROM polls answered "busy" after each burn or load/save before "ready".
    void setBusyPolls(int polls) { m_busyPollsAfterBurn = polls; }

    /// The trigger-log bytes the ECU streams after the test-tools request that switches its logger on.
    void setTriggerLogStream(const Bytes& bytes);
    bool triggerLogRunning() const { return m_triggerLogRunning; }

    /// The card the SD-card requests are served from (not owned; null: those requests get no answer):
    /// commands 250 (status 1, start 2, stop 3, erase 4) answered by 122, block reads 243 by 115 with
    /// the 514-byte block, the block number and the type.
    void setSdCard(SimSdCard* card);
    bool cardLogging() const { return m_cardLogging; }
    void setCardLogging(bool logging) { m_cardLogging = logging; }
    /// Paces the answers at the line rate (baud / 10 bytes a second), the rate following each baud
    /// change the ECU answers.
    void setPaced(bool paced, int baudRate = 115200)
    {
        m_baudRate = baudRate;
        m_paced = paced;
    }
    int baudRate() const { return m_baudRate; }

    // Card faults.
    std::atomic<int> sdBusyPolls{0};         ///< the next N status answers say "busy" (0xFC)
    std::atomic<bool> sdStartFails{false};   ///< a start leaves card logging off
    std::atomic<bool> sdKeepSector0{false};  ///< an erase leaves the index sector
    std::atomic<int> sdBadCrcs{0};           ///< the next N blocks go out with a wrong block CRC
    std::atomic<int> sdZeroBlocks{0};        ///< the next N blocks are 512 zero bytes (with their CRC)
    std::atomic<bool> sdSilentBlocks{false}; ///< block reads are not answered; commands still are
    /// Block reads answered so far.
    std::atomic<int> sdBlocksServed{0};

    // Faults.
    /// Whether a baud-rate change request is answered (it is by default).
    void setAnswerBaudChange(bool answer) { m_answerBaudChange = answer; }
    /// The next n answers go out with a CRC one too high.
    void injectCrcErrors(int n) { m_crcErrors = n; }
    /// The next `times` requests of this type are answered by an error frame with this code instead.
    void injectErrorAnswer(int requestType, int code, int times = 1);
    /// While silent nothing is answered (requests are still recorded).
    void setSilent(bool silent) { m_silent = silent; }

    // What happened.
    int burnCount() const { return m_burns; }
    /// Unescaped bodies of the requests received with a good CRC, in order.
    std::vector<Bytes> requests() const;
    size_t countRequests(int type) const;
    /// Every answer's wire bytes, in the order sent.
    Bytes answerStream() const;
    uint8_t realtimeCounter() const { return m_tps; }

private:
    void run();
    void onByte(uint8_t byte);
    void onFrame(const Bytes& frame);
    void answer(const Bytes& request);
    void send(const Bytes& body);
    void sendRaw(const Bytes& bytes);
    void answerSdCommand(uint8_t code);
    void answerSdBlock(const Bytes& request);

    int m_fd;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    Bytes m_frame;
    bool m_escape = false;
    std::map<int, Bytes> m_pages;
    Bytes m_eeprom = Bytes(4096, 0);
    std::atomic<SimEepromAnswer> m_eepromAnswer{SimEepromAnswer::BYTE_ADDRESS};
    Bytes m_sram;
    std::string m_serial = "v7.1_u012345";
    std::atomic<int> m_busyPollsAfterBurn{1};
    int m_busyLeft = 0;
    std::atomic<int> m_crcErrors{0};
    /// Request type to the error code and how many more requests get it.
    std::map<int, std::pair<int, int>> m_errorAnswers;
    std::atomic<bool> m_silent{false};
    std::atomic<bool> m_answerBaudChange{true};
    std::atomic<bool> m_triggerLogRunning{false};
    Bytes m_triggerLogStream;
    std::atomic<int> m_burns{0};
    std::atomic<uint8_t> m_tps{0};
    SimSdCard* m_card = nullptr;
    std::atomic<bool> m_cardLogging{false};
    std::atomic<bool> m_paced{false};
    std::atomic<int> m_baudRate{115200};
    std::vector<Bytes> m_requests;
    Bytes m_answers;
    std::thread m_thread;
};
