// Worker-thread base: lifecycle and hook order, the bounded cooperative stop, pause, the step-running
// templates, and results crossing to the main thread as deep-copied event clones.
#include "common/ProcessBase.h"
#include "common/Logger.h"
#include "common/ThreadProcess.h"
#include "common/wxVariantHash.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/event.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr auto Patience = std::chrono::seconds(10);

// Sends the program log to a temporary file for the test's lifetime.
class LogFile
{
public:
    LogFile() : m_path(m_dir.file("test.log")) { Logger::initLog(m_path); }

    // Lines containing `text`.
    int count(const std::string& text) const
    {
        std::istringstream in(TempDir::read(m_path));
        int n = 0;
        for (std::string line; std::getline(in, line);)
            n += line.find(text) != std::string::npos;
        return n;
    }

private:
    TempDir m_dir;
    wxString m_path;
};

// What happened to a job, in order, from whichever thread it happened on.
class Journal
{
public:
    void add(const std::string& entry)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_entries.push_back(entry);
        m_changed.notify_all();
    }
    std::vector<std::string> entries()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_entries;
    }
    // Waits until `entry` has been added `times` times.
    bool waitFor(const std::string& entry, int times = 1)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(
            guard, Patience, [&] { return std::count(m_entries.begin(), m_entries.end(), entry) >= times; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_entries;
};

// Holds a step until the test lets it go.
class Gate
{
public:
    void open()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_changed.wait(guard, [this] { return m_open; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

// A job whose step the test chooses; it journals its hooks.
class Job : public ProcessBase
{
public:
    Job(Journal& journal, std::function<bool(Job&)> step) : m_journal(journal), m_step(std::move(step)) {}
    ~Job() override { stopForDestruction(); }

    bool process() override
    {
        m_journal.add("step");
        return m_step(*this);
    }
    void reset() override { m_journal.add("reset"); }
    void finished() override { m_journal.add(isRunning() ? "finished while running" : "finished"); }
    void setStopped(bool stopped) { m_stopped = stopped; }

private:
    Journal& m_journal;
    std::function<bool(Job&)> m_step;
};

using Entries = std::vector<std::string>;

// The calling thread's time slice in nanoseconds as the scheduler reports it (its runtime attribute); 0
// where the kernel reports none.
unsigned long long ownSliceNs()
{
    struct
    {
        uint32_t size;
        uint32_t policy;
        uint64_t flags;
        int32_t nice;
        uint32_t priority;
        uint64_t runtime;
        uint64_t deadline;
        uint64_t period;
    } attributes{};
    if (syscall(SYS_sched_getattr, 0, &attributes, static_cast<unsigned>(sizeof(attributes)), 0u) != 0)
        return 0;
    return attributes.runtime;
}

} // namespace

TEST(ProcessBase, AStepThatIsDoneAtOnceRunsOnceThenTheJobIsIdleAgain)
{
    Journal journal;
    Job job(journal, [](Job&) { return false; });
    job.start(50);
    ASSERT_TRUE(journal.waitFor("finished"));
    EXPECT_FALSE(job.isRunning());
    EXPECT_EQ(journal.entries(), (Entries{"reset", "step", "finished"}));

    job.start(50); // may be started anew
    ASSERT_TRUE(journal.waitFor("finished", 2));
    EXPECT_EQ(journal.entries(), (Entries{"reset", "step", "finished", "reset", "step", "finished"}));
}

TEST(ProcessBase, StartRunsOneThreadAndTheLogCountsRunningWorkers)
{
    LogFile log;
    Journal journal1, journal2;
    Gate gate;
    Job job1(journal1, [&](Job&) {
        gate.wait();
        return true;
    });
    Job job2(journal2, [&](Job&) {
        gate.wait();
        return true;
    });

    job1.start(50);
    job1.start(50); // already running: nothing
    ASSERT_TRUE(journal1.waitFor("step"));
    EXPECT_EQ(log.count("CommunicationThread Entry THREAD COUNT=1"), 1);
    job2.start(50);
    ASSERT_TRUE(journal2.waitFor("step"));
    EXPECT_EQ(log.count("CommunicationThread Entry THREAD COUNT=2"), 1);
    EXPECT_EQ(ProcessBase::s_threadCount, 2);

    gate.open();
    job1.stop();
    job2.stop();
    EXPECT_FALSE(job1.isRunning());
    EXPECT_EQ(ProcessBase::s_threadCount, 0);
    EXPECT_EQ(log.count("ProcessBase::stop() FINISH"), 2);
    const Entries entries = journal1.entries();
    ASSERT_GE(entries.size(), 4u);
    EXPECT_EQ(entries.front(), "reset");
    // The teardown clears the thread, then finished(), then the stop resets.
    EXPECT_EQ(Entries(entries.end() - 2, entries.end()), (Entries{"finished", "reset"}));
}

TEST(ProcessBase, StartWhileStoppedAndStopOrKillWhileIdleDoNothing)
{
    LogFile log;
    Journal journal;
    Job job(journal, [](Job&) { return false; });
    job.setStopped(true);
    job.start(50);
    EXPECT_FALSE(job.isRunning());
    job.stop();
    job.kill();
    EXPECT_TRUE(journal.entries().empty());
    EXPECT_EQ(log.count("ProcessBase::stop() thread already stopped!"), 1);
    EXPECT_EQ(log.count("ProcessBase::kill() thread already stopped!"), 1);
    EXPECT_EQ(log.count("CommunicationThread Entry"), 0);
}

TEST(ProcessBase, AStepThatOutlastsTheBoundedWaitEndsOnItsOwnAndIsNeverKilled)
{
    struct Case
    {
        void (ProcessBase::*end)();
        const char* who;
        const char* gaveUp;
    };
    const Case cases[] = {
        {&ProcessBase::stop, "ProcessBase::stop()", "ProcessBase::stop() thread still in its step"},
        {&ProcessBase::kill, "ProcessBase::kill()", "ProcessBase::kill() Can't kill the thread!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.who);
        LogFile log;
        Journal journal;
        Gate gate;
        std::atomic<bool> stepDone{false};
        Job job(journal, [&](Job&) {
            gate.wait();
            stepDone = true;
            return true;
        });
        job.start(50);
        ASSERT_TRUE(journal.waitFor("step"));

        (job.*c.end)();
        EXPECT_EQ(log.count(std::string(c.who) + " WAIT TO thread destroy"), 100);
        EXPECT_EQ(log.count(c.gaveUp), 1);
        EXPECT_TRUE(job.isRunning()); // still in its step, which nothing interrupts
        EXPECT_FALSE(stepDone);
        job.start(50); // the old thread is still there: no second one
        EXPECT_EQ(log.count("CommunicationThread Entry"), 1);

        gate.open();
        // The step returns, the thread sees the request and tears down: finished(), then the reset
        // that the stop could not do.
        ASSERT_TRUE(journal.waitFor("reset", 2));
        EXPECT_EQ(journal.entries(), (Entries{"reset", "step", "finished", "reset"}));
        EXPECT_FALSE(job.isRunning());
    }
}

TEST(ProcessBase, AStopFromTheJobsOwnStepEndsItAfterThatStep)
{
    LogFile log;
    Journal journal;
    int calls = 0;
    Job job(journal, [&](Job& self) {
        if (++calls == 3)
            self.stop();
        return true;
    });
    job.start(50);
    ASSERT_TRUE(journal.waitFor("reset", 2));
    EXPECT_EQ(journal.entries(), (Entries{"reset", "step", "step", "step", "finished", "reset"}));
    EXPECT_EQ(log.count("WAIT TO thread destroy"), 0);
}

TEST(ProcessBase, APausedJobHoldsBetweenStepsAndStillStopsPromptly)
{
    LogFile log;
    Journal journal;
    Gate paused;
    std::atomic<int> steps{0};
    Job job(journal, [&](Job& self) {
        if (++steps == 2)
        {
            self.pause();
            paused.open();
        }
        return true;
    });
    job.start(50);
    paused.wait();
    job.pause(); // already held
    EXPECT_EQ(log.count("ProcessBase::Pause() an't pause the thread!"), 1);
    job.resume();
    ASSERT_TRUE(journal.waitFor("step", 5));

    job.pause();
    job.stop();
    EXPECT_FALSE(job.isRunning());
    EXPECT_EQ(log.count("ProcessBase::stop() FINISH"), 1);
    EXPECT_EQ(log.count("it ends on its own"), 0);
}

TEST(ProcessBase, AStopDuringTheTeardownReturnsOnlyAfterFinished)
{
    // The thread is cleared before finished() runs, so a caller that sees the job idle and stops it
    // in order to destroy it must still not return while finished() is running.
    struct SlowFinish : ProcessBase
    {
        ~SlowFinish() override { stopForDestruction(); }
        bool process() override { return false; }
        void finished() override
        {
            entered.open();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            done = true;
        }
        Gate entered;
        std::atomic<bool> done{false};
    };
    SlowFinish job;
    job.start(50);
    job.entered.wait();
    EXPECT_FALSE(job.isRunning());
    job.stop();
    EXPECT_TRUE(job.done);
}

TEST(ProcessBase, AJobStartedAgainFromItsFinishedHasEndedOnlyOnceThatFinishedHasReturnedToo)
{
    // A report from the worker's finished() may start the next worker before it returns (a client whose
    // listener registers and starts the next client): whoever waits for the job to let go of what those
    // reports call waits for both threads, whichever ends first.
    struct Chain : ProcessBase
    {
        ~Chain() override { stopForDestruction(); }
        bool process() override { return false; }
        void finished() override
        {
            if (restarted.exchange(true))
            {
                secondFinished.open();
                return;
            }
            start(50);
            tail.wait();
        }
        std::atomic<bool> restarted{false};
        Gate secondFinished;
        Gate tail;
    };
    Chain job;
    job.start(50);
    job.secondFinished.wait();
    // The second worker ends at once; the first is still in its finished(), so the bounded wait runs out.
    EXPECT_FALSE(job.stopAndAwaitEnd(1000));
    EXPECT_FALSE(job.hasEnded());
    job.tail.open();
    EXPECT_TRUE(job.stopAndAwaitEnd(10000));
    EXPECT_TRUE(job.hasEnded());
}

// A start that comes while the last worker's teardown is held (its finished() in a port call that does not
// return): no thread starts beside the held one; that worker starts the next once its finished() has
// returned, unless a stop comes after the start (a stop before it, as an owner's end makes before the
// link's resume, calls nothing off).
TEST(ProcessBase, AStartWhileTheTeardownIsHeldRunsTheNextWorkerOnlyAfterIt)
{
    struct HeldEnd : ProcessBase
    {
        ~HeldEnd() override { stopForDestruction(); }
        bool process() override
        {
            if (steps++ == 0)
                return false;
            stepBesideTheEnd = stepBesideTheEnd || inFinished;
            secondStep.open();
            return false;
        }
        void finished() override
        {
            if (ends++ > 0)
                return;
            inFinished = true;
            entered.open();
            tail.wait();
            inFinished = false;
        }
        std::atomic<int> steps{0};
        std::atomic<int> ends{0};
        std::atomic<bool> inFinished{false};
        std::atomic<bool> stepBesideTheEnd{false};
        Gate entered;
        Gate tail;
        Gate secondStep;
    };
    enum Stop
    {
        NO_STOP,
        STOP_BEFORE_THE_START, ///< the owner's end stopped the job, then its resume starts it again
        STOP_AFTER_THE_START
    };
    for (const Stop stop : {NO_STOP, STOP_BEFORE_THE_START, STOP_AFTER_THE_START})
    {
        SCOPED_TRACE(stop == NO_STOP                 ? "no stop"
                     : stop == STOP_BEFORE_THE_START ? "a stop before the start"
                                                     : "a stop after the start");
        const bool stopAfter = stop == STOP_AFTER_THE_START;
        HeldEnd job;
        job.start(50);
        job.entered.wait();
        if (stop == STOP_BEFORE_THE_START)
            job.stop();
        job.start(50);
        EXPECT_FALSE(job.isRunning()) << "a second thread runs beside the held teardown";
        if (stopAfter)
            job.stop();
        job.tail.open();
        if (stopAfter)
        {
            EXPECT_TRUE(job.stopAndAwaitEnd(10000));
            EXPECT_EQ(job.steps, 1) << "the start called off by the stop ran";
            continue;
        }
        job.secondStep.wait();
        EXPECT_TRUE(job.stopAndAwaitEnd(10000));
        EXPECT_EQ(job.steps, 2);
        EXPECT_FALSE(job.stepBesideTheEnd);
    }
}

namespace {

// A job whose step waits at a gate; its state tells how far the worker got.
class GatedJob : public ProcessBase
{
public:
    GatedJob(Gate& gate, std::atomic<int>& state) : m_gate(&gate), m_state(&state) {}
    ~GatedJob() override { stopForDestruction(); }
    bool process() override
    {
        *m_state = 1;
        m_gate->wait();
        *m_state = 2;
        return true;
    }
    void finished() override { *m_state = 3; }

private:
    Gate* m_gate;
    std::atomic<int>* m_state;
};

} // namespace

TEST(ProcessBase, DestroyingARunningJobEndsItsThreadWithoutHooks)
{
    Gate gate;
    std::atomic<int> state{0};
    auto* job = new GatedJob(gate, state);
    job->start(50);
    while (state != 1)
        std::this_thread::yield();
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.open();
    });
    delete job;
    EXPECT_EQ(state, 2); // the step had left the job before its memory went; no finished() after
    opener.join();
    for (int i = 0; i < 1000 && ProcessBase::s_threadCount != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ProcessBase::s_threadCount, 0);
    EXPECT_EQ(state, 2);
}

TEST(ProcessBase, AJobMayDeleteItselfFromFinished)
{
    struct SelfDeleting : ProcessBase
    {
        explicit SelfDeleting(Gate& done) : m_done(done) {}
        ~SelfDeleting() override { stopForDestruction(); }
        bool process() override { return false; }
        void finished() override
        {
            Gate& done = m_done;
            delete this;
            done.open();
        }
        Gate& m_done;
    };
    Gate done;
    (new SelfDeleting(done))->start(50);
    done.wait();
    for (int i = 0; i < 1000 && ProcessBase::s_threadCount != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ProcessBase::s_threadCount, 0);
}

namespace {

class StepOwner
{
public:
    bool process() { return ++m_plainCalls < 3; }
    bool plain() { return ++m_plainCalls < 3; }
    bool withBag(const wxVariantHash& bag)
    {
        m_seen.push_back(bag.find("n") != bag.end() ? bag.find("n")->second.GetLong() : -1);
        return m_seen.size() < 3;
    }
    std::atomic<int> m_plainCalls{0};
    std::vector<long> m_seen;
};

template <class JobType> void runToEnd(JobType& job, int priority = 50)
{
    job.start(priority);
    for (int i = 0; i < 2000 && job.isRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(job.isRunning());
}

} // namespace

TEST(ThreadProcess, RunsTheOwnersStepWithTheStoredBagOrWithout)
{
    StepOwner owner;
    ThreadProcess<StepOwner> own(&owner);
    runToEnd(own, 10); // a lower priority needs no privilege
    EXPECT_EQ(owner.m_plainCalls, 3);

    owner.m_plainCalls = 0;
    ThreadProcessFunc<StepOwner> plain(&owner, &StepOwner::plain);
    runToEnd(plain);
    EXPECT_EQ(owner.m_plainCalls, 3);
    EXPECT_TRUE(owner.m_seen.empty());

    wxVariantHash bag;
    bag["n"] = 42L;
    ThreadProcessFunc<StepOwner> withBag(&owner, &StepOwner::withBag, bag);
    bag["n"] = 7L; // the process holds its own copy
    runToEnd(withBag);
    EXPECT_EQ(owner.m_seen, (std::vector<long>{42, 42, 42}));
}

TEST(Interruptable, ResetClearsAnAbortAndResumeChangesNothing)
{
    struct Loop : Interruptable
    {
        void Abort() override { m_aborted = true; }
    };
    Loop loop;
    EXPECT_FALSE(loop.IsAborted());
    loop.Abort();
    loop.Resume();
    EXPECT_TRUE(loop.IsAborted());
    loop.Reset();
    EXPECT_FALSE(loop.IsAborted());
}

namespace {

// A result event whose clone carries its own deep copy of the bag, as every cross-thread event must.
class BagEvent : public wxEvent
{
public:
    BagEvent(wxEventType type, const wxVariantHash& bag) : wxEvent(0, type), m_bag(bag) {}
    wxEvent* Clone() const override { return new BagEvent(*this); }
    wxVariantHash m_bag;
};

wxDEFINE_EVENT(EVT_TEST_BAG, BagEvent);

// Posts `count` results, each a bag of its own values (nested ones included), then keeps polling for
// work until it is stopped.
class Producer : public ProcessBase
{
public:
    Producer(wxEvtHandler* target, int count) : m_target(target), m_count(count) {}
    ~Producer() override { stopForDestruction(); }

    bool process() override
    {
        if (m_next >= m_count)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return true;
        }
        const long i = m_next++;
        wxVariantHash inner;
        inner["index"] = i;
        inner["tag"] = wxString::Format("inner-%ld", i);
        wxVariantHash bag;
        bag["index"] = i;
        bag["name"] = wxString::Format("item-%ld", i);
        bag["half"] = i * 0.5;
        wxVariant nested;
        nested << inner;
        bag["inner"] = nested;
        BagEvent event(EVT_TEST_BAG, bag);
        m_target->AddPendingEvent(event);
        m_posted = m_next;
        return true;
    }
    void finished() override { m_finished = true; }

    std::atomic<bool> m_finished{false};
    std::atomic<int> m_posted{0}; // results whose posting (queue and wake-up) is complete

private:
    wxEvtHandler* m_target;
    int m_count;
    int m_next = 0;
};

} // namespace

TEST(ProcessBase, ResultsCrossToTheMainThreadAsCopiesThatCarryExactlyTheirOwnValues)
{
    LogFile log;
    constexpr int Count = 4000;
    wxEvtHandler handler;
    std::set<long> seen;
    int wrong = 0;
    handler.Bind(EVT_TEST_BAG, [&](BagEvent& event) {
        wxVariantHash& bag = event.m_bag;
        const long i = bag["index"].GetLong();
        const wxVariantHash inner(bag["inner"]);
        const bool ok = bag.size() == 4 && bag["name"].GetString() == wxString::Format("item-%ld", i) &&
                        bag["half"].GetDouble() == i * 0.5 && inner.size() == 2 &&
                        inner.find("index")->second.GetLong() == i &&
                        inner.find("tag")->second.GetString() == wxString::Format("inner-%ld", i);
        wrong += !ok;
        // The handler owns its copy: changing it must not reach any other event or the sender.
        bag["name"] = "handled";
        bag.erase("inner");
        seen.insert(i);
    });

    std::atomic<bool> chatting{true};
    std::thread chatter([&] {
        for (int n = 0; chatting; ++n)
        {
            wxVariantHash noise;
            noise["n"] = static_cast<long>(n);
            Logger::logf(LOG_MESSAGE, "chatter %d %s", n, noise.ToString());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    Producer producer(&handler, Count);
    producer.start(50);
    // The loop also waits for the last wake-up to be done: it belongs to this loop, which goes away
    // on return.
    const bool allArrived = runEventLoopUntil(
        [&] { return static_cast<int>(seen.size()) >= Count && producer.m_posted == Count; }, 60000);
    producer.stop();
    chatting = false;
    chatter.join();

    EXPECT_TRUE(allArrived);
    EXPECT_EQ(static_cast<int>(seen.size()), Count);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), Count - 1);
    EXPECT_EQ(wrong, 0);
    // The stop ended the worker inside its bound: it did not have to leave it running.
    EXPECT_FALSE(producer.isRunning());
    EXPECT_TRUE(producer.m_finished);
    EXPECT_EQ(log.count("ProcessBase::stop() FINISH"), 1);
    EXPECT_EQ(log.count("it ends on its own"), 0);
    EXPECT_GT(log.count("chatter"), 0);
}

TEST(ProcessBase, AJobOfShortStepsRunsOnShortTimeSlicesAndOtherJobsOnTheUsualOnes)
{
    const unsigned long long usual = ownSliceNs();
    if (usual == 0)
        GTEST_SKIP() << "the kernel reports no time slices";
    for (const bool shortSteps : {false, true})
    {
        SCOPED_TRACE(shortSteps ? "short steps" : "ordinary steps");
        Journal journal;
        std::atomic<unsigned long long> slice{0};
        Job job(journal, [&](Job&) {
            slice = ownSliceNs();
            return false;
        });
        job.setShortSteps(shortSteps);
        job.start(50);
        ASSERT_TRUE(journal.waitFor("finished"));
        if (shortSteps)
            EXPECT_EQ(slice.load(), 100000u);
        else
            EXPECT_EQ(slice.load(), usual);
    }
    // The thread that started them keeps its own.
    EXPECT_EQ(ownSliceNs(), usual);
}
