// A link client's way to its owner (ReportHandle), through a gate the owner's end closes (ReportGate): a
// report is handed to the owner's thread (the program's loop) and runs there unless the end came first, so
// no owner's code runs on the link's worker and none after the owner's end.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

/// The owner's side of its clients' reports. Reports run on the program's loop, the thread every owner lives
/// on; the owner's end closes the gate, and a report not yet run then is dropped there instead of reaching
/// the owner. A worker held in its port or a client's code holds nothing the end waits for.
class ReportGate
{
public:
    ReportGate();
    /// Closes the gate.
    ~ReportGate();
    ReportGate(const ReportGate&) = delete;
    ReportGate& operator=(const ReportGate&) = delete;

    /// Drops every report from now on, those already handed to the loop among them. On the loop's thread it
    /// waits for nothing (a report that ends its owner closes the gate from inside itself); off it, for a
    /// report the loop is running.
    void close();
    bool isClosed() const;

    struct State
    {
        // Held by the loop across a report, and by close().
        std::recursive_mutex running;
        std::atomic<bool> closed{false};
    };
    std::shared_ptr<State> state() const { return m_state; }

private:
    std::shared_ptr<State> m_state;
};

/// A client's way to its owner. A handle made without a gate always reports, at once and on the caller's
/// thread (a client driven by a test, a client's own sub-client reporting to it). The handle keeps the
/// gate's state alive, never the owner.
class ReportHandle
{
public:
    ReportHandle() = default;
    explicit ReportHandle(const ReportGate& gate) : m_state(gate.state()) {}

    /// Hands `report` to the owner's thread, where it runs unless the owner's end has closed the gate first
    /// (on that thread it runs at once); false when it is dropped already. The report runs after the
    /// client's step has gone on, maybe after the client is gone: it takes what it uses by value, never
    /// the client.
    template <class Report> bool report(Report&& report) const
    {
        if (!m_state)
        {
            report();
            return true;
        }
        return hand(m_state, std::function<void()>(std::forward<Report>(report)), {});
    }
    /// The same, and `dropped` runs instead of `report` when the report is dropped, now or on the owner's
    /// thread (it frees what the report would have handed over).
    template <class Report, class Dropped> void report(Report&& report, Dropped&& dropped) const
    {
        if (!m_state)
        {
            report();
            return;
        }
        std::function<void()> drop(std::forward<Dropped>(dropped));
        if (!hand(m_state, std::function<void()>(std::forward<Report>(report)), drop))
            drop();
    }
    /// Whether a report would be dropped now.
    bool isClosed() const { return m_state && m_state->closed; }

private:
    static bool hand(const std::shared_ptr<ReportGate::State>& state, std::function<void()> report,
                     std::function<void()> dropped);

    std::shared_ptr<ReportGate::State> m_state;
};
