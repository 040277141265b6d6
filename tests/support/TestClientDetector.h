// A minimal detection client for scanner tests: sends "Q" once, then waits up to its time-out for an
// answer; an answer starting with 'A' is an AIM dash, any other a k7 ECU, silence no device.
#pragma once

#include "comm/link/CommunicationControllerClient.h"

#include <thread>

class TestClientDetector : public CommunicationControllerClient
{
public:
    TestClientDetector(DeviceDetectorListener* listener, unsigned timeoutMs) : m_listener(listener)
    {
        m_timeout = static_cast<int>(timeoutMs);
    }

    void write(unsigned char* buffer, int& length) override
    {
        if (m_sent)
            return;
        buffer[0] = 'Q';
        length = 1;
        m_sent = true;
        m_timer.start(m_timeout);
    }
    void read(unsigned char* data, int length) override
    {
        if (length > 0 && m_answer == 0)
            m_answer = data[0];
        else if (length == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool isFinished() override { return m_answer != 0 || m_timer.isExpired(); }
    void finish() override
    {
        if (m_answer == 'A')
            m_listener->OnAIMDeviceFound();
        else if (m_answer != 0)
            m_listener->OnDeviceFound(ECUInfo::DEVICE_K7, ECUInfo::MODE_MEGATUNE);
        else
            m_listener->OnDeviceNotFound();
    }

private:
    DeviceDetectorListener* m_listener;
    bool m_sent = false;
    unsigned char m_answer = 0;
};
