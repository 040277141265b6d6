// Tests that drive the display's one pointer and keyboard (XTest) take turns: tests run side by side on
// one virtual display, and two of them moving the same pointer would steer each other's clicks.
#pragma once

class DisplayInputLock
{
public:
    /// Waits until no other process on this display holds the lock.
    DisplayInputLock();
    ~DisplayInputLock();

    DisplayInputLock(const DisplayInputLock&) = delete;
    DisplayInputLock& operator=(const DisplayInputLock&) = delete;

private:
    int m_fd = -1;
};
