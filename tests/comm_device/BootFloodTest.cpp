// The S-flood over a pty: the bootloader that answers is reported to the observers once; a stopped
// flood reports nothing and closes the port; a second start begins afresh.
#include "comm/device/boot/SFloodProcess.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "config/SerialConfig.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HeldReadPort.h"
#include "tests/support/SimBootloader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {
class NotifyRecorder : public ObserverBase
{
public:
    void notify(int progress) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        values.push_back(progress);
    }
    std::vector<int> get()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return values;
    }

private:
    std::mutex m_lock;
    std::vector<int> values;
};
} // namespace

TEST(BootFlood, TheAnsweringBootloaderIsReportedOnce)
{
    for (char deviceChar : {'2', '3'})
    {
        SimPty pty;
        SimBootloader::Options options;
        options.deviceChar = deviceChar;
        if (deviceChar == '2')
            options.serial = std::string("r1.0\0\0\0\0\x01\x01\x01\x05", 12);
        SimBootloader boot(pty, options);
        SerialConfig config;
        config.setPortName(pty.slavePath());
        config.setBaudRate(19200);
        SerialPortHandlerSFile port(&config);
        NotifyRecorder observer;
        SFloodProcess flood(&port);
        flood.m_observers.Add(&observer);
        flood.start(0);
        ASSERT_TRUE(runEventLoopUntil([&] { return !observer.get().empty(); }, 20000));
        runEventLoopUntil([&] { return !flood.isRunning(); }, 2000);
        EXPECT_EQ(observer.get(),
                  std::vector<int>({deviceChar == '2' ? ECUInfo::DEVICE_ZELTA : ECUInfo::DEVICE_K7}));
        EXPECT_GE(boot.commands().size(), 1u);
        flood.stop();
        EXPECT_FALSE(port.IsOpen());
    }
}

TEST(BootFlood, StopReportsNothingAndAFreshStartFloodsAgain)
{
    SimPty pty;
    SimBootloader boot(pty, {});
    boot.setSilent(true);
    SerialConfig config;
    config.setPortName(pty.slavePath());
    config.setBaudRate(19200);
    SerialPortHandlerSFile port(&config);
    NotifyRecorder observer;
    SFloodProcess flood(&port);
    flood.m_observers.Add(&observer);

    flood.start(0);
    ASSERT_TRUE(runEventLoopUntil([&] { return boot.commands().size() >= 5; }, 20000));
    flood.start(0);
    const size_t before = boot.commands().size();
    ASSERT_TRUE(runEventLoopUntil([&] { return boot.commands().size() >= before + 5; }, 20000));
    flood.stop();
    runEventLoopFor(100);
    EXPECT_TRUE(observer.get().empty());
    EXPECT_FALSE(flood.isRunning());
    EXPECT_FALSE(port.IsOpen());

    boot.setSilent(false);
    flood.start(0);
    ASSERT_TRUE(runEventLoopUntil([&] { return !observer.get().empty(); }, 20000));
    EXPECT_EQ(observer.get(), std::vector<int>({ECUInfo::DEVICE_K7}));
    flood.stop();
}

// The search ended (the revival window closed, with or without its stop first) while its step is held in a
// port read that does not return: the end returns after its bound with the read still blocked and tells the
// user, and when the port lets go the step tells the gone search's observers nothing and the port is not
// destroyed under the read. The end waited for the read however long it took.
TEST(BootFlood, AnEndWhileThePortReadBlocksIsBoundedToldAndCallsNothingAfter)
{
    using quor_test::HeldReadPort;
    struct Case
    {
        const char* name;
        bool stopFirst; ///< the window's stop before the search goes
    };
    for (const Case& c : {Case{"the end alone", false}, Case{"a stop, then the end", true}})
    {
        SCOPED_TRACE(c.name);
        constexpr int Generous = 60000;
        HeldReadPort::Shared shared;
        auto port = std::make_shared<HeldReadPort>(shared, 19200);
        const std::weak_ptr<HeldReadPort> portLeft = port;
        SFloodProcess::setEndBound(300);
        quor_test::ToldErrors told;
        UserLog::Scoped log(&told);
        NotifyRecorder observer;
        auto* flood = new SFloodProcess(std::move(port));
        flood->m_observers.Add(&observer);
        flood->start(0);
        const auto reading = [&] {
            std::lock_guard<std::mutex> guard(shared.lock);
            return shared.reading > 0;
        };
        ASSERT_TRUE(runEventLoopUntil(reading, Generous)) << "the flood never read the port";

        // The last resort lets the port go, so that an end that waits for it fails instead of hanging.
        bool closed = false;
        std::thread lastResort([&] {
            std::unique_lock<std::mutex> guard(shared.lock);
            if (!shared.changed.wait_for(guard, std::chrono::milliseconds(Generous), [&] { return closed; }))
            {
                shared.hold = false;
                shared.changed.notify_all();
            }
        });
        if (c.stopFirst)
            flood->stop();
        delete flood;
        bool stillBlocked = false;
        {
            std::lock_guard<std::mutex> guard(shared.lock);
            closed = true;
            stillBlocked = shared.reading > 0;
            shared.hold = false;
            shared.changed.notify_all();
        }
        lastResort.join();
        EXPECT_TRUE(stillBlocked) << "the end waited until the port let go";
        ASSERT_EQ(told.errors.size(), 1u);
        EXPECT_TRUE(
            told.errors[0].Contains("port has not answered for 0.3 s; its end waited 0.3 s for it: the "
                                    "bootloader search is closed without waiting for it."))
            << told.errors[0];

        // The step lets go of the port once its read has returned.
        EXPECT_TRUE(runEventLoopUntil([&] { return portLeft.expired(); }, Generous));
        runEventLoopFor(100);
        {
            std::lock_guard<std::mutex> guard(shared.lock);
            EXPECT_FALSE(shared.destroyedUnderARead);
        }
        EXPECT_TRUE(observer.get().empty());
        SFloodProcess::setEndBound(0);
    }
}
