// Observers, the fan-out of one event to a set of handlers and the repaint rate limiter.
#include "common/EventHandlerContainer.h"
#include "common/Observable.h"
#include "common/RefreshRateLimiter.h"
#include "common/wxVariantHash.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>
#include <wx/event.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

class RecordingObserver : public ObserverBase
{
public:
    RecordingObserver(std::vector<std::string>& log, const std::string& name) : m_log(log), m_name(name) {}
    void notify(int progress) override { add("int " + std::to_string(progress)); }
    void notify(int current, int total) override
    {
        add("pair " + std::to_string(current) + "/" + std::to_string(total));
    }
    void notify(const wxString& message) override { add("text " + message.ToStdString()); }
    void notify(int code, void* data) override
    {
        add("code " + std::to_string(code) + (data ? " data" : ""));
    }
    void notify(wxVariantHash&) override { add("bag"); }
    void Init(const wxString& title, const wxString&, int range) override
    {
        add("init " + title.ToStdString() + " " + std::to_string(range));
    }

private:
    void add(const std::string& what) { m_log.push_back(m_name + ": " + what); }
    std::vector<std::string>& m_log;
    std::string m_name;
};

class TextOnlyObserver : public ObserverBase
{
public:
    void notify(const wxString& message) override { m_texts.push_back(message); }
    std::vector<wxString> m_texts;
};

// A job-like subject that tells its observers everything once.
class Subject : public Observable
{
public:
    void run()
    {
        wxVariantHash bag;
        int data = 0;
        initObservers("Loading", "please wait", 10);
        notifyObservers(5);
        notifyObservers(3, 10);
        notifyObservers(wxString("half"));
        notifyObservers(7, &data);
        notifyObservers(bag);
    }
    void tell(int progress) { notifyObservers(progress); }
};

} // namespace

TEST(Observable, NotifiesEveryObserverInOrderOfAddingAndOnlyThroughOverriddenOperations)
{
    std::vector<std::string> log;
    RecordingObserver first(log, "a");
    RecordingObserver second(log, "b");
    TextOnlyObserver textOnly;
    Subject subject;

    subject.run(); // no observers: nobody is told, nothing breaks
    EXPECT_TRUE(log.empty());

    subject.m_observers.Add(&first);
    subject.m_observers.Add(&textOnly);
    subject.m_observers.Add(&second);
    subject.m_observers.Add(&first); // added twice: told twice
    subject.run();

    const std::vector<std::string> kinds = {"init Loading 10", "int 5",       "pair 3/10",
                                            "text half",       "code 7 data", "bag"};
    std::vector<std::string> expected;
    for (const std::string& kind : kinds)
        for (const char* name : {"a", "b", "a"})
            expected.push_back(std::string(name) + ": " + kind);
    EXPECT_EQ(log, expected);
    EXPECT_EQ(textOnly.m_texts, std::vector<wxString>{"half"});

    log.clear();
    subject.m_observers.RemoveAt(subject.m_observers.Index(&first));
    subject.m_observers.RemoveAt(subject.m_observers.Index(&second));
    subject.tell(1);
    EXPECT_EQ(log, std::vector<std::string>{"a: int 1"});
}

namespace {

// Records which handler received which posted copy, in the order the event loop delivered them.
struct Delivery
{
    wxEvtHandler* handler;
    wxString payload;
};

class RecordingHandler : public wxEvtHandler
{
public:
    explicit RecordingHandler(std::vector<Delivery>& deliveries) : m_deliveries(deliveries)
    {
        Bind(wxEVT_THREAD, [this](wxThreadEvent& e) { m_deliveries.push_back({this, e.GetString()}); });
    }

private:
    std::vector<Delivery>& m_deliveries;
};

} // namespace

TEST(EventHandlerContainer, PostsOneCopyPerDistinctHandlerInAddressOrder)
{
    std::vector<Delivery> deliveries;
    std::vector<std::unique_ptr<RecordingHandler>> handlers;
    for (int i = 0; i < 3; ++i)
        handlers.push_back(std::make_unique<RecordingHandler>(deliveries));
    RecordingHandler stranger(deliveries);

    EventHandlerContainer container;
    wxThreadEvent event;
    event.SetString("uploaded");
    container.SendEvent(event); // empty: posts nothing
    runEventLoopFor(20);
    EXPECT_TRUE(deliveries.empty());

    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
        EXPECT_TRUE(container.AddEvtHandler(it->get()));
    EXPECT_TRUE(container.AddEvtHandler(handlers[1].get())); // already there: still true, still once
    EXPECT_FALSE(container.RemoveEvtHandler(&stranger));

    container.SendEvent(event);
    event.SetString("changed after sending"); // the posted copies are independent of the original
    ASSERT_TRUE(runEventLoopUntil([&] { return deliveries.size() >= 3; }, 20000));
    runEventLoopFor(20);
    std::vector<wxEvtHandler*> expectedOrder;
    for (auto& h : handlers)
        expectedOrder.push_back(h.get());
    std::sort(expectedOrder.begin(), expectedOrder.end());
    ASSERT_EQ(deliveries.size(), 3u);
    for (size_t i = 0; i < deliveries.size(); ++i)
    {
        EXPECT_EQ(deliveries[i].handler, expectedOrder[i]);
        EXPECT_EQ(deliveries[i].payload, "uploaded");
    }

    deliveries.clear();
    EXPECT_TRUE(container.RemoveEvtHandler(handlers[0].get()));
    EXPECT_FALSE(container.RemoveEvtHandler(handlers[0].get()));
    container.SendEvent(event);
    ASSERT_TRUE(runEventLoopUntil([&] { return deliveries.size() >= 2; }, 20000));
    runEventLoopFor(20);
    EXPECT_EQ(deliveries.size(), 2u);
    for (const Delivery& d : deliveries)
        EXPECT_NE(d.handler, handlers[0].get());
}

namespace {

// Stands in for a window: counts repaints and remembers how it was asked.
struct FakeWindow
{
    int repaints = 0;
    bool erased = true;
    const void* rect = &repaints;
    void Refresh(bool eraseBackground, const void* area)
    {
        ++repaints;
        erased = eraseBackground;
        rect = area;
    }
};

} // namespace

TEST(RefreshRateLimiter, RepaintsAtMostOncePerTickAndNeverSoonerThanTheInterval)
{
    FakeWindow window;
    RefreshRateLimiter limiter(&window, 100);

    limiter.refresh(); // stopped: ticks do nothing, the request waits for start
    limiter.tick(1000);
    EXPECT_EQ(window.repaints, 0);
    limiter.start();
    limiter.tick(1000); // first tick after construction always finds the interval elapsed
    EXPECT_EQ(window.repaints, 1);
    EXPECT_FALSE(window.erased);
    EXPECT_EQ(window.rect, nullptr);

    struct Step
    {
        int refreshes; // requests before the tick
        long long at;  // clock of the tick
        int repaints;  // total repaints after the tick
    };
    const Step steps[] = {
        {3, 1100, 2}, // three requests between two ticks: one repaint
        {0, 1200, 2}, // no request: no repaint
        {1, 1290, 2}, // 90 ms after the previous tick: stays pending
        {0, 1390, 3}, // the next tick takes it
        {0, 1490, 3},
    };
    for (const Step& s : steps)
    {
        for (int i = 0; i < s.refreshes; ++i)
            limiter.refresh();
        limiter.tick(s.at);
        EXPECT_EQ(window.repaints, s.repaints) << "tick at " << s.at;
    }

    limiter.refresh();
    limiter.stop();
    limiter.tick(2000);
    EXPECT_EQ(window.repaints, 3);
}

TEST(RefreshRateLimiter, ItsOwnTimerPerformsAPendingRepaint)
{
    int repaints = 0;
    RefreshRateLimiter limiter([&] { ++repaints; }, 10);
    limiter.start();
    limiter.refresh();
    EXPECT_TRUE(runEventLoopUntil([&] { return repaints == 1; }, 20000));
    runEventLoopFor(50);
    EXPECT_EQ(repaints, 1);
}
