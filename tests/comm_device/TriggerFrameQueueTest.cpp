// The trigger-frame request queue driven with its own clock: one request in flight, resends and the
// deadline, EEPROM polling after a burn, error answers, CRC errors, time-outs that lose nothing
// unreported, and the trigger-log requests that go out past a pending request.
#include "comm/device/tframe/TriggerFrameCommunicationController.h"
#include "tests/comm_device/TriggerFrameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
struct QueueFixture : ::testing::Test
{
    QueueFixture()
    {
        queue.setClock([this] { return now; });
    }

    /// The body of the frame sent now, empty when nothing goes out.
    Body send()
    {
        TriggerFrameExPtr frame;
        if (!queue.poll(frame))
            return {};
        return bodyOf(*frame);
    }

    long now = 0;
    EventRecorder owner;
    TriggerFrameCommunicationController queue{&owner};
};

TriggerFrameRequest requestOf(const Body& body, unsigned timeout = 0, unsigned tries = 0)
{
    return TriggerFrameRequest(frameOf(body), timeout, tries);
}
} // namespace

TEST_F(QueueFixture, ResendsOnceAfterTheDeadlineThenTimesOut)
{
    queue.request(requestOf({0xA0}));
    EXPECT_EQ(send(), Body({0xA0}));
    EXPECT_EQ(send(), Body());
    now = 1000;
    EXPECT_TRUE(queue.onIdle());
    EXPECT_EQ(send(), Body());
    now = 1001;
    EXPECT_TRUE(queue.onIdle());
    EXPECT_EQ(send(), Body({0xA0}));
    now = 2001;
    EXPECT_TRUE(queue.onIdle());
    now = 2002;
    EXPECT_FALSE(queue.onIdle());
    queue.timeout();
    const auto events = owner.take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, TriggerFrameEvent::FRAME_TIMEOUT);
    EXPECT_EQ(bodyOf(*events[0].frame), Body({0xA0}));
}

TEST_F(QueueFixture, TryCountAndOwnTimeout)
{
    queue.request(requestOf({0x03, 0xF2}, 200, 2));
    int sends = 0;
    for (now = 0; now < 5000 && queue.onIdle(); now += 50)
        sends += !send().empty();
    EXPECT_EQ(sends, 4);
    EXPECT_EQ(now, 1000);
}

TEST_F(QueueFixture, OneRequestInFlightAndAnswersMatchByType)
{
    queue.request(requestOf({0x03, 0xF2}));
    queue.request(requestOf({0xFF, 0x05, 0xF4}));
    EXPECT_EQ(send(), Body({0x03, 0xF2}));
    EXPECT_EQ(send(), Body());
    queue.onReceiveTriggerFrame(frameOf({0x01, 0x74}));
    EXPECT_EQ(send(), Body());
    queue.onReceiveTriggerFrame(frameOf({0x41, 0x03, 0x72}));
    EXPECT_EQ(send(), Body({0xFF, 0x05, 0xF4}));
    const auto events = owner.take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, TriggerFrameEvent::FRAME_RECEIVED);
    EXPECT_EQ(bodyOf(*events[0].frame), Body({0x41, 0x03, 0x72}));
}

TEST_F(QueueFixture, TimeoutKeepsTheRequestsNotYetSent)
{
    // A write queued behind a request that times out is still sent on the next link.
    queue.request(requestOf({0xA0}));
    queue.request(requestOf({0x11, 0x02, 0xFF, 0x05, 0xFB}));
    EXPECT_EQ(send(), Body({0xA0}));
    for (int i = 0; i < 5; ++i)
        send();
    now = 5000;
    while (queue.onIdle())
    {
        send();
        now += 2000;
    }
    queue.timeout();
    EXPECT_EQ(queue.queuedCount(), 1u);
    EXPECT_EQ(send(), Body({0x11, 0x02, 0xFF, 0x05, 0xFB}));
}

TEST_F(QueueFixture, ALostLinkDropsItsOperationsWritesInFlightAndQueuedButNoOtherRequest)
{
    // The link goes with an upload's write sent and unanswered, either still within its deadline or with
    // its resend already waiting: on the link's return neither that write nor the next one queued goes
    // out, and a request of no such operation is sent.
    for (const bool resendWaiting : {false, true})
    {
        SCOPED_TRACE(resendWaiting ? "resend waiting" : "in flight");
        TriggerFrameCommunicationController link{&owner};
        long clock = 0;
        link.setClock([&clock] { return clock; });
        TriggerFrameRequest first = requestOf({0x11, 0x02, 0x00, 0x25, 0xFB});
        TriggerFrameRequest second = requestOf({0x11, 0x02, 0x11, 0x2A, 0xFB});
        first.dropOnLinkLoss = second.dropOnLinkLoss = true;
        link.request(first);
        link.request(second);
        link.request(requestOf({0x03, 0xF2}));
        TriggerFrameExPtr frame;
        ASSERT_TRUE(link.poll(frame));
        EXPECT_EQ(bodyOf(*frame), Body({0x11, 0x02, 0x00, 0x25, 0xFB}));
        if (resendWaiting)
        {
            clock = 1001;
            EXPECT_TRUE(link.onIdle());
        }
        EXPECT_EQ(link.dropOperationRequests().requests, 1u);
        clock = 1001;
        EXPECT_TRUE(link.onIdle());
        ASSERT_TRUE(link.poll(frame));
        EXPECT_EQ(bodyOf(*frame), Body({0x03, 0xF2}));
        EXPECT_FALSE(link.poll(frame));
        EXPECT_EQ(link.queuedCount(), 0u);
    }
}

TEST_F(QueueFixture, ALostLinkCountsTheOperationsWritesItDropsUnsentAndThoseOnTheLineUnanswered)
{
    // An upload's two writes and its store: the link goes with none sent, with the first answered and the
    // second on the line, with both answered and the store's EEPROM polls not yet told ready, and with the
    // store told ready (a read of no operation on the line then). The link's counts of what it dropped are
    // what the ECU was sent and did not answer, and what it was never sent.
    struct Row
    {
        const char* what;
        int answered; ///< requests of the operation the ECU answered before the loss (the store last)
        bool onLine;  ///< the next one is on the line, unanswered
        OperationWrites unsent;
        OperationWrites unanswered;
    };
    const auto counts = [](size_t ram, size_t stores) {
        OperationWrites c;
        c.ram = ram;
        c.stores = stores;
        return c;
    };
    const Row rows[] = {
        {"none sent", 0, false, counts(2, 1), counts(0, 0)},
        {"the second write on the line", 1, true, counts(0, 1), counts(1, 0)},
        {"the store polled", 2, true, counts(0, 0), counts(0, 1)},
        {"the store told ready", 3, false, counts(0, 0), counts(0, 0)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        TriggerFrameCommunicationController link{&owner};
        long clock = 0;
        link.setClock([&clock] { return clock; });
        TriggerFrameRequest first = requestOf({0x11, 0x02, 0x00, 0x25, 0xFB});
        TriggerFrameRequest second = requestOf({0x12, 0x03, 0x00, 0x25, 0xFB});
        TriggerFrameRequest store = requestOf({0x05, 0xEF});
        first.dropOnLinkLoss = second.dropOnLinkLoss = store.dropOnLinkLoss = true;
        link.request(first);
        link.request(second);
        link.request(store);
        link.request(requestOf({0x03, 0xF2}));
        TriggerFrameExPtr frame;
        const std::vector<Body> answers = {
            {0x02, 0x00, 0x01, 0x7B}, {0x03, 0x00, 0x01, 0x7B}, {0x01, 0x03, 0x6F}};
        for (int i = 0; i < row.answered; ++i)
        {
            ASSERT_TRUE(link.poll(frame));
            if (i == 2)
            {
                // The store is polled: not ready, then ready.
                ASSERT_TRUE(link.poll(frame));
                link.onReceiveTriggerFrame(frameOf({0x02, 0x03, 0x6F}));
                ASSERT_TRUE(link.poll(frame));
            }
            link.onReceiveTriggerFrame(frameOf(answers[size_t(i)]));
        }
        if (row.onLine)
        {
            ASSERT_TRUE(link.poll(frame));
            if (row.answered == 2)
            {
                // The store's poll: not ready yet.
                ASSERT_TRUE(link.poll(frame));
                link.onReceiveTriggerFrame(frameOf({0x02, 0x03, 0x6F}));
            }
        }
        const OperationLoss loss = link.dropOperationRequests();
        EXPECT_EQ(row.unsent.ram, loss.unsent.ram);
        EXPECT_EQ(row.unsent.stores, loss.unsent.stores);
        EXPECT_EQ(row.unanswered.ram, loss.unanswered.ram);
        EXPECT_EQ(row.unanswered.stores, loss.unanswered.stores);
        // Taken once.
        EXPECT_EQ(0u, link.dropOperationRequests().unanswered.total());
        owner.take();
    }
}

TEST_F(QueueFixture, AnOperationsWriteParkedForTheEcusIdentityIsDroppedWhenTheLinkEndsAgain)
{
    // An upload's write in flight when the link went waits for the ECU's identity; the link then ends on a
    // silence before anyone matched it: the same ECU back gets the other request, not the write.
    TriggerFrameRequest write = requestOf({0x11, 0x02, 0x00, 0x25, 0xFB});
    write.dropOnLinkLoss = true;
    queue.request(write);
    queue.request(requestOf({0xFF, 0x05, 0xF4}));
    EXPECT_EQ(send(), Body({0x11, 0x02, 0x00, 0x25, 0xFB}));
    queue.awaitIdentity();
    EXPECT_EQ(send(), Body());
    queue.dropOperationRequests();
    queue.identityMatched();
    EXPECT_EQ(send(), Body({0xFF, 0x05, 0xF4}));
}

TEST_F(QueueFixture, BurnIsPolledUntilReadyAndAnUnconfirmedBurnIsReported)
{
    queue.request(requestOf({0x04, 0xEF}));
    EXPECT_EQ(send(), Body({0x04, 0xEF}));
    EXPECT_EQ(send(), Body({0x03, 0xEF}));
    queue.onReceiveTriggerFrame(frameOf({0x02, 0x03, 0x6F}));
    EXPECT_EQ(send(), Body({0x03, 0xEF}));
    queue.onReceiveTriggerFrame(frameOf({0x01, 0x03, 0x6F}));
    EXPECT_EQ(send(), Body());
    owner.take();

    queue.request(requestOf({0x04, 0xEF}));
    send();
    send();
    now = 10000;
    while (queue.onIdle())
    {
        send();
        now += 2000;
    }
    queue.timeout();
    const auto events = owner.take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(bodyOf(*events[0].frame), Body({0x03, 0xEF}));
}

TEST_F(QueueFixture, ErrorAnswers)
{
    // ECU-reported CRC errors keep the request; an unhandled error ends it and reports it: first the
    // ECU's answer (why), then the request that it ended.
    queue.request(requestOf({0x11, 0x02, 0xFF, 0x05, 0xFB}));
    send();
    queue.onReceiveTriggerFrame(frameOf({0x02, 0x7F}));
    EXPECT_TRUE(owner.take().size() == 1);
    queue.onReceiveTriggerFrame(frameOf({0x02, 0x0A, 0x7F}));
    const auto events = owner.take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, TriggerFrameCommunicationController::EVENT_REQUEST_REFUSED);
    EXPECT_EQ(bodyOf(*events[0].frame), Body({0x02, 0x0A, 0x7F}));
    EXPECT_EQ(events[1].id, TriggerFrameCommunicationController::EVENT_REQUEST_DROPPED);
    EXPECT_EQ(bodyOf(*events[1].frame), Body({0x11, 0x02, 0xFF, 0x05, 0xFB}));
    EXPECT_TRUE(queue.onIdle());
    queue.timeout();
    EXPECT_TRUE(owner.take().empty());
}

TEST_F(QueueFixture, ThirdCrcErrorAfterASendEndsTheLink)
{
    queue.request(requestOf({0xA0}));
    send();
    EXPECT_TRUE(queue.onCRCError());
    EXPECT_TRUE(queue.onCRCError());
    EXPECT_FALSE(queue.onCRCError());
    EXPECT_EQ(owner.take().size(), 3u);
}

TEST_F(QueueFixture, TriggerLogSwitchBypassesAPendingRequest)
{
    queue.setTriggerLogMode(true);
    queue.request(requestOf({0xA0}));
    EXPECT_EQ(send(), Body({0xA0}));
    queue.request(requestOf({0x40, 0x03, 0xF7}));
    EXPECT_EQ(send(), Body({0x40, 0x03, 0xF7}));
    queue.request(requestOf({0x05, 0x03, 0xF7}));
    EXPECT_EQ(send(), Body());
    // A switch queued behind a request that is not one still gets through.
    queue.request(requestOf({0x00, 0x03, 0xF7}));
    EXPECT_EQ(send(), Body({0x00, 0x03, 0xF7}));

    // Trigger-log frames go straight to the owner; silence is reported after three requests.
    queue.onReceiveTriggerFrame(frameOf({0x01, 0x02, 0x01}));
    for (int i = 0; i < 3; ++i)
        queue.onTriggerLogNoData();
    queue.onReceiveTriggerFrame(frameOf({0x00, 0x77}));
    const auto events = owner.take();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].id, TriggerFrameEvent::FRAME_RECEIVED);
    EXPECT_EQ(events[1].text, "TLOG_NODATA");
    EXPECT_EQ(events[1].value, 1);
    EXPECT_EQ(events[2].text, "TLOG_NODATA");
    EXPECT_EQ(events[2].value, 0);
}

namespace {
size_t doubtsIn(const std::vector<EventRecorder::Record>& events)
{
    return static_cast<size_t>(
        std::count_if(events.begin(), events.end(), [](const EventRecorder::Record& e) {
            return e.text == TriggerFrameCommunicationController::IdentityInDoubt;
        }));
}
} // namespace

TEST_F(QueueFixture, AReadOfWhoAnswersThatMeetsATimeOutIsSentAgainAndNothingElseLeavesBeforeItsAnswer)
{
    // The running link's request goes unanswered past its time: who answers is in doubt, once. The read of
    // the ECU's identity that follows goes unanswered too: it is sent again as any request (no second doubt,
    // which would end the link), and the request held for it and a write queued meanwhile wait for its
    // answer.
    queue.identityMatched("v1.1_u482913");
    queue.request(requestOf({0xA0}, 1000, 1));
    EXPECT_EQ(send(), Body({0xA0}));
    now = 1001;
    EXPECT_TRUE(queue.onIdle());
    EXPECT_EQ(doubtsIn(owner.take()), 1u);
    queue.request(requestOf({0x11, 0x02, 0x00, 0x25, 0xFB}));
    queue.request(requestOf({0x03, 0xF2}, 1000, 1));
    EXPECT_EQ(send(), Body({0x03, 0xF2}));
    now = 2002;
    EXPECT_TRUE(queue.onIdle());
    EXPECT_EQ(send(), Body({0x03, 0xF2})) << "the identity read was not sent again first";
    EXPECT_EQ(doubtsIn(owner.take()), 0u) << "the identity read's own time-out was taken for a second gap";
    queue.onReceiveTriggerFrame(frameOf({'x', 0x03, 0x72}));
    EXPECT_EQ(send(), Body()) << "a request went out before the owner knew who answers";
    queue.identityMatched("v1.1_u482913");
    EXPECT_EQ(send(), Body({0xA0}));
    queue.onReceiveTriggerFrame(frameOf({0x01, 0x20}));
    EXPECT_EQ(send(), Body({0x11, 0x02, 0x00, 0x25, 0xFB}));
}

TEST_F(QueueFixture, ARequestHeldForTheIdentityAgainAndAgainIsSentNoMoreOftenThanItsTries)
{
    // Each time-out of the request puts who answers in doubt; the same ECU answers each identity read. The
    // request still ends the link after its own sends (the first and its two resends), never more.
    queue.identityMatched("v1.1_u482913");
    queue.request(requestOf({0xA0}, 1000, 1));
    int sends = 0;
    bool linkEnded = false;
    for (int round = 0; round < 20 && !linkEnded; ++round)
    {
        if (send() == Body({0xA0}))
            ++sends;
        now += 1001;
        linkEnded = !queue.onIdle();
        if (doubtsIn(owner.take()) > 0)
            queue.identityMatched("v1.1_u482913");
    }
    EXPECT_TRUE(linkEnded) << "the held request was sent " << sends << " times and the link never ended";
    EXPECT_EQ(sends, 3);
}

TEST_F(QueueFixture, ARecordingsEndPutsTheEcuInDoubtOnceItsSwitchOffIsAnswered)
{
    // The logger streams on until its switch-off reaches it: the switch-off leaves first, and who answers
    // is read once the ECU answered it; a write queued meanwhile waits for that.
    queue.setTriggerLogMode(true);
    queue.identityMatched("v1.1_u482913");
    queue.setTriggerLogMode(false);
    queue.request(requestOf({0x00, 0x03, 0xF7}));
    queue.request(requestOf({0x11, 0x02, 0x00, 0x25, 0xFB}));
    EXPECT_EQ(send(), Body({0x00, 0x03, 0xF7})) << "the recording's switch-off was held";
    EXPECT_EQ(doubtsIn(owner.take()), 0u);
    queue.onReceiveTriggerFrame(frameOf({0x01, 0x02, 0x01}));
    queue.onReceiveTriggerFrame(frameOf({0x00, 0x77}));
    EXPECT_EQ(doubtsIn(owner.take()), 1u);
    EXPECT_EQ(send(), Body()) << "the write went before the owner knew who answers";
    queue.identityMatched("v1.1_u482913");
    EXPECT_EQ(send(), Body({0x11, 0x02, 0x00, 0x25, 0xFB}));
}

TEST_F(QueueFixture, ARecordingSwitchedOffTwiceStillPutsTheEcuInDoubt)
{
    // The window's stop and then the link's resume both switch the logger off: the second, with the logger
    // off already, leaves the recording's end to be told when the ECU answers the switch-off.
    queue.setTriggerLogMode(true);
    queue.identityMatched("v1.1_u482913");
    queue.setTriggerLogMode(false);
    queue.request(requestOf({0x00, 0x03, 0xF7}));
    queue.setTriggerLogMode(false);
    queue.request(requestOf({0x11, 0x02, 0x00, 0x25, 0xFB}));
    EXPECT_EQ(send(), Body({0x00, 0x03, 0xF7}));
    queue.onReceiveTriggerFrame(frameOf({0x00, 0x77}));
    EXPECT_EQ(doubtsIn(owner.take()), 1u) << "the recording's end was forgotten by the second switch-off";
    EXPECT_EQ(send(), Body()) << "the write went before the owner knew who answers";
    queue.identityMatched("v1.1_u482913");
    EXPECT_EQ(send(), Body({0x11, 0x02, 0x00, 0x25, 0xFB}));
}
