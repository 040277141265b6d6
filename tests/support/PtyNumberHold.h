// Keeps the numbers of pulled pseudo-terminals taken. A pulled line's /dev/pts/N goes with its master,
// but the number is free again for any process once the last end of the pair is closed, and the tests
// run side by side: a port the program tries again after a pull (or a link still pointing there) would
// open the next test's device under that number. An end of the slave opened before the master goes keeps
// the number the kernel's until this hold is gone; it is hung up with the rest and reads nothing.
#pragma once

#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

class PtyNumberHold
{
public:
    PtyNumberHold() = default;
    PtyNumberHold(const PtyNumberHold&) = delete;
    PtyNumberHold& operator=(const PtyNumberHold&) = delete;
    ~PtyNumberHold() { release(); }

    /// Takes the number of the line at `slavePath`; to be called while its master is still open.
    void hold(const std::string& slavePath)
    {
        if (slavePath.empty())
            return;
        const int end = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (end >= 0)
            m_ends.push_back(end);
    }

    /// Gives every number held back, once nothing of the test opens those paths any more.
    void release()
    {
        for (int end : m_ends)
            ::close(end);
        m_ends.clear();
    }

private:
    std::vector<int> m_ends;
};
