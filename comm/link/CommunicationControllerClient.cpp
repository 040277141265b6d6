#include "comm/link/CommunicationControllerClient.h"

#include "comm/link/CommunicationController2.h"

#include "common/Logger.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <typeinfo>

namespace {
std::mutex s_clockLock;
CommunicationClock::NowFunction s_now;
CommunicationClock::SleepFunction s_sleep;
} // namespace

int64_t CommunicationClock::nowMs()
{
    {
        std::lock_guard<std::mutex> guard(s_clockLock);
        if (s_now)
            return s_now();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void CommunicationClock::sleepMs(unsigned ms)
{
    SleepFunction sleep;
    {
        std::lock_guard<std::mutex> guard(s_clockLock);
        sleep = s_sleep;
    }
    if (sleep)
        sleep(ms);
    else if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void CommunicationClock::install(NowFunction now, SleepFunction sleep)
{
    std::lock_guard<std::mutex> guard(s_clockLock);
    s_now = std::move(now);
    s_sleep = std::move(sleep);
}

bool CommunicationClock::hasOwnSleep()
{
    std::lock_guard<std::mutex> guard(s_clockLock);
    return static_cast<bool>(s_sleep);
}

void CommunicationControllerClient::sleepMs(unsigned ms)
{
    CommunicationController2::pause(ms);
}

void CommunicationControllerClient::request(std::unique_ptr<QuorCommand> command)
{
    if (command)
        Logger::log(LOG_WARNING, wxString("request refused: this client carries out no requests (") +
                                     typeid(*this).name() + ")");
}

void CommunicationControllerClient::reportEvent(wxEvtHandler* handler, const wxEvent& event) const
{
    std::shared_ptr<const wxEvent> copy(event.Clone());
    report([handler, copy] { handler->AddPendingEvent(*copy); });
}

void CommunicationControllerClient::reportQueued(wxEvtHandler* handler, wxEvent* event) const
{
    std::shared_ptr<const wxEvent> owned(event);
    report([handler, owned] { handler->AddPendingEvent(*owned); });
}

void CommunicationControllerClient::put(unsigned char* buffer, int& length, const unsigned char* bytes,
                                        size_t count)
{
    if (count > static_cast<size_t>(MaxWriteLength))
    {
        Logger::logf(LOG_ERROR, "command of %d bytes refused: the send buffer holds %d",
                     static_cast<int>(count), MaxWriteLength);
        length = 0;
        return;
    }
    if (count > 0)
        std::memcpy(buffer, bytes, count);
    length = static_cast<int>(count);
}
