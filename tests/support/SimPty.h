// A pseudo-terminal pair standing in for a serial device: the program opens the slave path as its
// port, the test plays the device on the master side and can "pull the cable" by closing the master.
#pragma once

#include "tests/support/PtyNumberHold.h"

#include <string>
#include <vector>

class SimPty
{
public:
    /// Opens a new pair; the slave side is closed again so the port under test can open it alone.
    SimPty();
    ~SimPty();
    SimPty(const SimPty&) = delete;
    SimPty& operator=(const SimPty&) = delete;

    bool ok() const { return m_master >= 0; }
    const std::string& slavePath() const { return m_slavePath; }
    int masterFd() const { return m_master; }

    /// Writes all bytes to the device side.
    bool write(const std::vector<unsigned char>& bytes);
    /// Reads what the port sent, waiting up to `timeoutMs` for `count` bytes.
    std::vector<unsigned char> read(size_t count, int timeoutMs = 2000);
    /// Closes the device side, as a pulled adapter does.
    void closeMaster();

private:
    int m_master = -1;
    std::string m_slavePath;
    // The line's number, taken from its pull until the pair goes.
    PtyNumberHold m_pulledNumber;
};
