// The S-flood over a pty: the bootloader that answers is reported to the observers once; a stopped
// flood reports nothing and closes the port; a second start begins afresh.
#include "comm/device/boot/SFloodProcess.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "config/SerialConfig.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimBootloader.h"

#include <gtest/gtest.h>

#include <mutex>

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
