// One port that stays open while the ECU behind it changes: the program opens the relay's pty, and the relay
// carries the line's bytes to one simulated ECU and then, after a chosen silence, to another, as a USB serial
// adapter that stays plugged in while its cable goes from one car's ECU to the other's. The port never hangs
// up; the program sees only the silence and the other unit's answers.
#pragma once

#include "tests/support/PtyNumberHold.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SimK7Ecu;

class EcuRelay
{
public:
    /// `first` and `other` are on their ptys (startPty) before start(); neither is owned.
    EcuRelay(SimK7Ecu& first, SimK7Ecu& other);
    ~EcuRelay();
    EcuRelay(const EcuRelay&) = delete;
    EcuRelay& operator=(const EcuRelay&) = delete;

    /// Opens the port the program opens and joins it to the first ECU's line; false when a pty failed.
    bool start();
    /// The port the program opens.
    const std::string& slavePath() const { return m_slavePath; }
    /// The cable comes off the first ECU now: for `silenceMs` nothing passes either way (what the host sends
    /// then is lost, as on a cable between two plugs), then the other ECU is on the line. It runs in the mode
    /// and at the rate the first was left in, as a unit another laptop left so; a silence of 0 is a swap
    /// between two bytes. With `holdHostBytes` what the host sends during the silence is held instead, as by
    /// an adapter whose flow control stops its output with the cable out, and reaches the other ECU first.
    void swap(int silenceMs, bool holdHostBytes = false);
    /// The silence of a swap under way ends now: the other ECU is on the line from the next byte on.
    void endSilence();
    /// Whether the other ECU is on the line (its silence over).
    bool swapped() const { return m_onOther; }
    /// Host bytes dropped, and held, during the silence.
    long droppedBytes() const { return m_dropped; }
    long heldBytes() const { return m_heldCount; }
    void stop();

private:
    void run();
    /// Sets the line rate of the program's side on the ECUs' ends, as a real adapter's line carries it.
    void mirrorRate();
    /// Writes all of `data` to `fd`, waiting boundedly for a full buffer.
    static void writeAll(int fd, const unsigned char* data, size_t length);

    SimK7Ecu& m_first;
    SimK7Ecu& m_other;
    int m_master = -1;
    std::string m_slavePath;
    int m_ecuEnd[2] = {-1, -1};
    unsigned m_lastSpeed = 0;
    std::mutex m_lock;
    /// The silence of a swap under way ends then (m_lock held).
    bool m_swapPending = false;
    bool m_holdHostBytes = false;
    std::chrono::steady_clock::time_point m_silenceEnds{};
    std::atomic<bool> m_onOther{false};
    std::atomic<long> m_dropped{0};
    std::atomic<long> m_heldCount{0};
    /// The host's bytes held during a silence (relay thread only).
    std::vector<unsigned char> m_held;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
    PtyNumberHold m_number;
};
