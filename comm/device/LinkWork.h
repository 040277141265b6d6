// LinkWork: what one window, wizard step or operation controller starts on a device controller's link,
// with one end. Its clients report to their owner through the work's report handle, on the owner's thread,
// and the end closes it: a report not run by then is dropped, whatever the client's step was doing.
#pragma once

#include "comm/link/CommunicationController2.h"
#include "comm/link/ReportHandle.h"
#include "data/QuorCommand.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class CommunicationControllerClient;
class CommunicationController2;
class wxString;
class QuorDeviceControllerBase;

/// The owner starts every client whose listener it is through run(), which hands each the work's report
/// handle (reports()), and its destructor calls end() before anything those clients call is destroyed.
/// end() closes that handle first (a report handed to the owner's thread and not yet run is dropped), so
/// nothing of the clients reaches the owner afterwards, clean end or not. Then, while
/// one of its clients is the link's, the worker is stopped and waited for, up to EndBoundMs, until it has let
/// go of it, and the link goes back to the device controller, which finds and connects the device anew
/// (resume). A worker still in its pass after the bound (a port call that blocks, the worker's own or a
/// client's) is cut off from the owner's clients at once: it calls none of them again, the device controller
/// keeps them until the worker has let go, the user is told, and the resume runs once the port lets go. When
/// the owner's client was replaced since, a pass of a replaced client still running is waited for and cut off
/// the same way. A worker in a client's own pause is cut off at once, without waiting for the bound: the
/// pause ends there and the step goes no further. After end(), run() starts nothing.
class LinkWork
{
public:
    /// How long end() waits for the worker to end its pass unless set otherwise (a read of the port is far
    /// shorter).
    static constexpr int EndBoundMs = 20000;
    /// Sets that wait for the whole process (tests shorten it); 0 or less restores EndBoundMs.
    static void setEndBound(int ms);
    /// How long a cut-off waits for a call into a client under way to return (its own code, never the
    /// port): the device controller's close cuts its worker off the same way.
    static constexpr int CutOffBoundMs = 1000; // the worker's own CutOffBoundMs
    /// Cuts `worker`, whose pass outlasted a wait of `waitedMs`, off from every client registered so far,
    /// and tells the user and the log so; `after` says what becomes of the link, `who` prefixes the log
    /// lines. The one cut-off of a window's end and of the device controller's close. Whether no call into a
    /// client was still under way after CutOffBoundMs (else that client's own code runs on until it returns
    /// or calls the port, and is not called after).
    static bool leaveBehind(CommunicationController2& worker, int waitedMs, const char* who,
                            const wxString& after);
    /// The same, with what the worker was in taken before the cut-off (`hold`); the words say it.
    static bool leaveBehind(CommunicationController2& worker, const CommunicationController2::Hold& hold,
                            int waitedMs, const char* who, const wxString& after);

    /// `controller` may go before the work does (it is not used after it has gone). `unit` is the ECU the
    /// owner's operation was given for: every client run here carries it.
    LinkWork(QuorDeviceControllerBase* controller, OperationUnit unit);
    ~LinkWork();
    LinkWork(const LinkWork&) = delete;
    LinkWork& operator=(const LinkWork&) = delete;

    void setController(QuorDeviceControllerBase* controller);

    /// Makes `client` the link's client (the device controller owns it from now on) and starts the worker
    /// unless `start` is false. After end(), without a controller, or when another ECU answers than the
    /// work's unit (QuorDeviceControllerBase::admitsOperation, which tells the user) the client is deleted
    /// unrun; false then, and the owner's operation ends.
    bool run(CommunicationControllerClient* client, bool start = true);
    /// Whether the link would run a client of the work now (admitsOperation: told when not).
    bool admitted();
    const OperationUnit& unit() const { return m_unit; }
    /// Starts the worker on the link's client, unless ended.
    void start();
    /// Whether the link's client now is the last one run here (no client was registered after it).
    bool holdsLink() const;
    /// The handle through which the clients run here report to the owner; closed by end().
    ReportHandle reports() const { return ReportHandle(m_reports); }
    /// See the class. Safe to call again; on the worker itself (a client's step ending its owner) it only
    /// stops further runs, as the worker cannot wait for itself. Whether it ended clean: no pass of the
    /// owner's clients was cut off while in the port or in a client's own code (the first call's answer; a
    /// later call answers true).
    bool end();
    bool isEnded() const;

private:
    /// The controller while it exists, else null (m_lock held).
    QuorDeviceControllerBase* liveController() const;
    /// end() of work whose last client was replaced since: a pass of a replaced client that still blocks
    /// in the port after the bound is cut off like the link's own.
    bool endReplacedPass();
    /// What end() tells of the link after a cut-off.
    static wxString linkLooksAgain();

    static std::atomic<int> s_endBoundMs;

    QuorDeviceControllerBase* m_controller;
    std::weak_ptr<const bool> m_controllerLifetime;
    const OperationUnit m_unit;
    // Held across a run's registration and start, so that end() sees every client a report registers
    // before it, and none after. Taken before the device controller's and the worker's locks.
    mutable std::mutex m_lock;
    /// The device controller's number of the last registration made here; 0 before the first.
    std::uint64_t m_registration = 0;
    bool m_ended = false;
    ReportGate m_reports;
};
