// A simulated NMEA 0183 receiver on a pseudo-terminal: it sends its sentences at its own line rate,
// paced as the wire would; while the port's rate differs from its own the port reads only garbled bytes,
// as a UART at the wrong rate does. Sentences are written from the NMEA format itself ('$', fields, '*',
// the XOR of the characters between them in hex, CR LF).
#pragma once

#include "tests/support/PtyNumberHold.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SimNmeaGps
{
public:
    /// What the receiver sends in each one-second cycle (or faster, see setCycleMs).
    enum Sentence
    {
        RMC,          ///< $GPRMC with the mode field
        GGA,          ///< $GPGGA
        GSV,          ///< satellites in view: noise the link must skip
        BAD_CHECKSUM, ///< a GGA whose checksum is off by one
        OLD_RMC       ///< $GPRMC of the older form, without the mode field
    };

    SimNmeaGps();
    ~SimNmeaGps();
    SimNmeaGps(const SimNmeaGps&) = delete;
    SimNmeaGps& operator=(const SimNmeaGps&) = delete;

    /// The body between '$' and '*' followed by its checksum and CR LF.
    static std::string frame(const std::string& body);
    static std::string body(Sentence kind);

    void setBaudRate(int rate) { m_rate = rate; }
    void setSentences(const std::vector<Sentence>& cycle);
    void setCycleMs(int ms) { m_cycleMs = ms; }
    /// Silence: the receiver keeps the line but sends nothing.
    void setSilent(bool silent) { m_silent = silent; }

    /// Opens the pty and starts sending; false when no pty could be opened.
    bool start();
    void stop();
    /// Closes the device side, as a pulled adapter does.
    void pullCable();
    const std::string& slavePath() const { return m_slavePath; }
    /// Sentences sent whole so far.
    int sentencesSent() const { return m_sent; }
    /// Garbled bytes sent while the rates differed.
    int garbledSent() const { return m_garbled; }

private:
    void run();
    int lineRate() const;
    bool put(char c);

    std::atomic<int> m_rate{4800};
    std::atomic<int> m_cycleMs{200};
    std::atomic<bool> m_silent{false};
    std::atomic<bool> m_running{false};
    std::atomic<int> m_sent{0};
    std::atomic<int> m_garbled{0};
    mutable std::mutex m_lock; // guards m_master and m_cycle
    int m_master = -1;
    // The numbers of the lines pulled, taken until the receiver goes (under m_lock).
    PtyNumberHold m_pulledNumbers;
    std::vector<Sentence> m_cycle{RMC, GGA};
    std::string m_slavePath;
    std::thread m_thread;
};
