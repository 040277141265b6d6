// Ring-buffer realtime inputs: blocks handed from a producer thread to the consumer that drives the
// realtime manager, deselection waking a consumer that waits for a block, and the signal input's speed
// from the pulse train.
#include "data/RTDataInputRingBuffer.h"
#include "comm/packets/VEZAPacket.h"
#include "common/RingBuffer.h"
#include "data/symbols/SymbolMgr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {
/// Every wait in these tests ends in a failure, not a hang, when a wake-up is lost.
constexpr auto BOUND = std::chrono::seconds(10);

class SeenViewer : public RTDataViewerBase
{
public:
    void SetValue(double) override {}
    void refresh(DoubleHash* values) override { seen.push_back((*values)["speed"]); }
    void require() override { m_mgr->registerSymbol("speed"); }
    void unregisterSymbols() override {}
    void SetValueIdx(int) override {}
    std::vector<double> seen;
};

class RingInputTest : public ::testing::Test
{
protected:
    RingInputTest() : ring(4, 8), input(&ring, &registry, &sync, nullptr)
    {
        auto* speed = new Symbol;
        speed->setBasic("speed", "", false, 0, 0);
        speed->setType(false, 2, false);
        speed->setFormat(1, 0, 0, 0, 0);
        registry.addSymbol(speed);
        mgr.SetInput(&input);
        viewer.m_mgr = &mgr;
        mgr.RegisterViewer(&viewer);
    }
    ~RingInputTest() override
    {
        registry.m_graph.clear();
        registry.clear();
    }
    /// The producer's cycle for one block.
    void produce(int value)
    {
        {
            std::unique_lock<std::mutex> lock(sync.m_mutexNotFull);
            sync.m_condNotFull.wait(lock, [this] { return !ring.isFull(); });
        }
        ring.getHeadPointer()[0] = static_cast<unsigned char>(value >> 8);
        ring.getHeadPointer()[1] = static_cast<unsigned char>(value);
        std::lock_guard<std::mutex> lock(sync.m_mutexNotEmpty);
        ring.nextHead();
        sync.m_condNotEmpty.notify_all();
    }

    class Input : public RTDataInputRingBufferSync
    {
    public:
        using RTDataInputRingBufferSync::RTDataInputRingBufferSync;
        int updateInputModel() override { return 0; }
        RTDataInputType getType() override { return 20; }
    };

    SymbolMgr registry;
    RingBuffer ring;
    SyncObj sync;
    Input input;
    RTDataMgrFacade mgr;
    SeenViewer viewer;
};
} // namespace

TEST_F(RingInputTest, ConsumerThreadDecodesEveryBlockInOrder)
{
    constexpr int BLOCKS = 50;
    auto consumer = std::async(std::launch::async, [this] {
        for (int i = 0; i < BLOCKS; ++i)
            mgr.updateViewers();
    });
    // The ring holds 3 blocks: the producer must wait for the consumer many times over.
    for (int i = 0; i < BLOCKS; ++i)
        produce(1000 + i);
    ASSERT_EQ(consumer.wait_for(BOUND), std::future_status::ready);
    ASSERT_EQ(viewer.seen.size(), static_cast<size_t>(BLOCKS));
    for (int i = 0; i < BLOCKS; ++i)
        EXPECT_EQ(viewer.seen[static_cast<size_t>(i)], 1000 + i);
    EXPECT_TRUE(ring.isEmpty());
}

TEST_F(RingInputTest, DeselectWakesAConsumerWaitingForABlock)
{
    std::promise<void> started;
    auto consumer = std::async(std::launch::async, [this, &started] {
        started.set_value();
        return input.updateViewerModel();
    });
    started.get_future().wait();
    EXPECT_NE(consumer.wait_for(std::chrono::milliseconds(50)), std::future_status::ready);
    input.setSelected(false);
    ASSERT_EQ(consumer.wait_for(BOUND), std::future_status::ready);
    EXPECT_EQ(consumer.get(), 0);

    // A deselected input leaves a queued block where it is.
    produce(7);
    EXPECT_EQ(input.updateViewerModel(), 0);
    EXPECT_FALSE(ring.isEmpty());
}

TEST(RTDataInputSignalgenTest, PulseTrainSpeedAnswersEveryName)
{
    RingBuffer ring(8, 16);
    SyncObj sync;
    RTDataMgrFacade mgr;
    RTDataInputSignalgen input(&ring, nullptr, &sync);
    mgr.SetInput(&input);
    input.setSelected(true);
    input.initSignalProcess();
    input.setTriggerType("x");
    EXPECT_EQ(input.getValue("anything"), 0.0);

    // Secondary rising edges 10000 time units apart.
    const std::vector<unsigned char> records = {0x00, 0x00, 0x00, 0x08, 0x00, 0x13,
                                                0x88, 0x00, 0x00, 0x27, 0x10, 0x08};
    VEZAPacket packet(1, VezaTypesHelper::VEZA_PULSE_TRAIN, static_cast<unsigned char>(records.size()),
                      records.data(), 0);
    input.processPulseTrainPacket(packet);
    EXPECT_EQ(input.getValue("rpm"), 1254.0);
    EXPECT_EQ(mgr.getValueTable()["rpm"], 1254.0);

    mgr.getValueTable()["other"] = 0;
    ring.nextHead();
    EXPECT_EQ(mgr.updateViewerModel(), 0);
    EXPECT_EQ(mgr.getValueTable()["other"], 1254.0);
    EXPECT_TRUE(ring.isEmpty());
}
