// A port whose reads block until the test lets them go (a driver that never returns), for the tests of a
// link closed while its worker is held in such a read: the errors told to the user and an owner that notes
// what reaches it after the close.
#pragma once

#include "comm/link/CommunicationBase.h"
#include "config/UserLog.h"

#include <wx/event.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace quor_test {

/// A port whose reads block until `Shared::hold` is cleared; it notes the reads and sends begun, and whether
/// it was destroyed while a read was inside it.
class HeldReadPort : public CommunicationBase
{
public:
    struct Shared
    {
        std::mutex lock;
        std::condition_variable changed;
        bool hold = true;
        int reading = 0;
        int calls = 0;
        bool destroyedUnderARead = false;
        /// Rate changes under way in a HeldRatePort.
        int settingRate = 0;
    };
    HeldReadPort(Shared& shared, int rate)
        : CommunicationBase(PORT_KIND_OTHER), m_shared(shared), m_rate(rate)
    {
    }
    ~HeldReadPort() override
    {
        std::lock_guard<std::mutex> guard(m_shared.lock);
        if (m_shared.reading > 0)
            m_shared.destroyedUnderARead = true;
    }
    int SendString(const unsigned char*, unsigned length) override
    {
        std::lock_guard<std::mutex> guard(m_shared.lock);
        ++m_shared.calls;
        return static_cast<int>(length);
    }
    int Read(unsigned char*, unsigned) override
    {
        Shared& shared = m_shared;
        std::unique_lock<std::mutex> guard(shared.lock);
        ++shared.calls;
        ++shared.reading;
        shared.changed.notify_all();
        shared.changed.wait(guard, [&] { return !shared.hold; });
        --shared.reading;
        return 0;
    }
    int ReadString(unsigned char* buffer, unsigned length) override { return Read(buffer, length); }
    void setBaudRate(int rate) override { m_rate = rate; }
    int getBaudRate() override { return m_rate; }
    void setPortName(const wxString&) override {}
    wxString getPortName() const override { return "silent"; }
    int open() override { return 0; }
    void close() override {}
    int clear() override { return 0; }
    bool IsOpen() override { return true; }

private:
    Shared& m_shared;
    int m_rate;
};

/// A line whose rate changes block until `Shared::hold` is cleared (a driver that never returns from setting
/// the rate); every other call goes to the line it wraps and is counted in `Shared::calls`.
class HeldRatePort : public CommunicationBase
{
public:
    HeldRatePort(HeldReadPort::Shared& shared, CommunicationBase& line)
        : CommunicationBase(PORT_KIND_OTHER), m_shared(shared), m_line(line)
    {
    }
    void setBaudRate(int rate) override
    {
        {
            HeldReadPort::Shared& shared = m_shared;
            std::unique_lock<std::mutex> guard(shared.lock);
            ++shared.settingRate;
            shared.changed.notify_all();
            shared.changed.wait(guard, [&] { return !shared.hold; });
            --shared.settingRate;
            shared.changed.notify_all();
        }
        m_line.setBaudRate(rate);
    }
    bool settingRate() const
    {
        std::lock_guard<std::mutex> guard(m_shared.lock);
        return m_shared.settingRate > 0;
    }
    int SendString(const unsigned char* data, unsigned length) override
    {
        count();
        return m_line.SendString(data, length);
    }
    int Read(unsigned char* buffer, unsigned length) override
    {
        count();
        return m_line.Read(buffer, length);
    }
    int ReadString(unsigned char* buffer, unsigned length) override
    {
        count();
        return m_line.ReadString(buffer, length);
    }
    void waitForInput(unsigned ms) override { m_line.waitForInput(ms); }
    int getBaudRate() override { return m_line.getBaudRate(); }
    void setPortName(const wxString& name) override { m_line.setPortName(name); }
    wxString getPortName() const override { return m_line.getPortName(); }
    int open() override { return m_line.open(); }
    void close() override { m_line.close(); }
    int clear() override { return m_line.clear(); }
    bool IsOpen() override { return m_line.IsOpen(); }

private:
    void count()
    {
        std::lock_guard<std::mutex> guard(m_shared.lock);
        ++m_shared.calls;
    }

    HeldReadPort::Shared& m_shared;
    CommunicationBase& m_line;
};

/// The error lines told to the user.
class ToldErrors : public UserLogSinkIF
{
public:
    void PutLog(UserLogType type, const wxString& html, UserLogLineSize, ShowPolicy) override
    {
        if (type == UL_ERROR)
            errors.push_back(html);
    }
    std::vector<wxString> errors;
};

/// The link's owner; what reaches it after the close is a call of a gone owner.
struct ClosedOwner : wxEvtHandler
{
    void QueueEvent(wxEvent* event) override
    {
        note();
        delete event;
    }
    void AddPendingEvent(const wxEvent&) override { note(); }
    void note()
    {
        if (closed)
            ++toldAfterTheClose;
    }
    std::atomic<bool> closed{false};
    std::atomic<int> toldAfterTheClose{0};
};

} // namespace quor_test
