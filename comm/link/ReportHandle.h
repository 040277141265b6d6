// A link client's way to its owner (ReportHandle), through a gate the owner's end closes (ReportGate): a
// report after the end is dropped, and one under way as the end comes is waited for, so no report reaches
// an owner that is gone.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

/// The owner's side of its clients' reports: the owner's end closes it, and from then on a report is
/// dropped instead of reaching the owner. A report under way as the end closes it is waited for (a bounded
/// time), so that none runs on into an owner whose destructor has returned.
class ReportGate
{
public:
    /// How long close() waits for a report under way (a post, a listener's call: its own code, not the
    /// port's).
    static constexpr int CloseBoundMs = 1000;

    ReportGate();
    /// Closes the gate.
    ~ReportGate();
    ReportGate(const ReportGate&) = delete;
    ReportGate& operator=(const ReportGate&) = delete;

    /// Drops every report from now on; true when no report was still under way after CloseBoundMs (or
    /// the report under way is the caller's own: a report that ends its owner).
    bool close();
    bool isClosed() const;

    struct State
    {
        std::recursive_mutex reporting;
        std::atomic<bool> closed{false};
    };
    std::shared_ptr<State> state() const { return m_state; }

private:
    std::shared_ptr<State> m_state;
};

/// A client's way to its owner. A handle made without a gate always reports (a client driven by a test,
/// or one whose owner outlives every worker). The handle keeps the gate's state alive, never the owner.
class ReportHandle
{
public:
    ReportHandle() = default;
    explicit ReportHandle(const ReportGate& gate) : m_state(gate.state()) {}

    /// Runs `report` unless the owner's end has closed the gate; whether it ran.
    template <class Report> bool report(Report&& report) const
    {
        if (!m_state)
        {
            report();
            return true;
        }
        // Taken by trying, as the gate's close takes it. A report holds it across its owner's calls, and
        // those may reach the port through the worker, which takes the worker's client lock again while the
        // report holds this one, where a step's report is made under that client lock. Reports are made on
        // the link's worker, and a close gives up after its bound, so no thread holds the client lock while
        // it waits here: taken by trying, the lock orders no other.
        while (!m_state->reporting.try_lock())
        {
            if (m_state->closed)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::lock_guard<std::recursive_mutex> guard(m_state->reporting, std::adopt_lock);
        if (m_state->closed)
            return false;
        report();
        return true;
    }
    /// Whether a report would be dropped now.
    bool isClosed() const { return m_state && m_state->closed; }

private:
    std::shared_ptr<ReportGate::State> m_state;
};
