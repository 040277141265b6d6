// The face of the device controller that operation controllers, wizards and dialogs hold: the record
// of the device on the link, its worker, port and running client, the timings every client gets, and
// the operations the concrete controller implements.
#pragma once

#include "comm/device/DeviceInfo.h"
#include "comm/link/CommunicationControllerClient.h"
#include "data/QuorCommand.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CommunicationBase;
class CommunicationController2;

class QuorDeviceControllerBase : public wxEvtHandler, public CommandRequestBase
{
public:
    QuorDeviceControllerBase();
    ~QuorDeviceControllerBase() override;

    virtual void start(int flags) = 0;
    virtual void stop(int flags) = 0;
    virtual void resume(int) = 0;
    virtual void resumeToMode(ECUInfo::EcuMode mode, int) = 0;
    /// Hands the link back from an operation that stopped it and held the port itself, whose line went: the
    /// link goes on as after a pulled cable, the ECU that answers asked who it is and compared with the
    /// one that went. A link that cannot look for its ECU so starts again.
    virtual void lineLostUnderOperation() { start(0); }
    /// While the link is stopped for an operation that holds its port between its steps (the SD card's
    /// menu, where the ECU answers nothing unasked) and no worker reads it: whether that port's device has
    /// gone. If so the port is closed, counted as an end of the link (linkEnds), and the link goes on as
    /// after a pull under the operation (lineLostUnderOperation).
    virtual bool heldPortGone() { return false; }
    virtual void timeout() {}
    /// Hands the link to an operation controller (a firmware transfer) that registers its own clients:
    /// the controller's own steps (a resume or a detection under way, a connected client's reports) start
    /// no client until the link is given back by start, resume or timeout. When it cannot tell the mode the
    /// device is in (a resume or a detection was under way), the device's record reads unknown after it.
    virtual void lendLink() {}
    virtual bool isConnected() const = 0;
    /// Why the link to the ECU connected now cannot carry `command`, in the words the user is told; empty
    /// when it can (or nothing is known against it). A command given anyway is told not sent by the link.
    virtual wxString whyNotCarried(const QuorCommand& command) const
    {
        (void)command;
        return wxString();
    }
    virtual void changeBaudRate(unsigned int baudRate) = 0;
    /// The writes, stores and burns of the running operation (QuorCommand::dropOnLinkLoss) that wait for the
    /// line: the link sends each once the ECU answered the one before, so they count down as it answers.
    virtual OperationWrites queuedOperationWrites() { return {}; }
    /// The running operation ended (done, failed, timed out): those still waiting are taken back and never
    /// sent, so none reaches the ECU after its end is told; the one on the line goes on. What was taken back,
    /// with what a link that went dropped unsent since the last call.
    virtual OperationWrites withdrawOperationWrites() { return {}; }
    /// Those a link that went since the last call dropped when they were on the line and the ECU had not
    /// answered them: it may have taken them or not.
    virtual OperationWrites takeUnansweredOperationWrites() { return {}; }
    /// Whether an operation given for `given` goes on now (QuorDeviceController tells it not run when
    /// another ECU answers); a link that knows no ECU's identity lets every one go on.
    virtual bool goesOnFor(const OperationUnit& given) { return true; }

    ECUInfo::Device getDevice() const { return static_cast<ECUInfo::Device>(m_deviceInfo.m_deviceKind); }
    ECUInfo::EcuMode getDeviceMode() const { return static_cast<ECUInfo::EcuMode>(m_deviceInfo.m_ecuMode); }
    wxString getDeviceAsString() const { return ECUInfo::getDeviceAsString(m_deviceInfo.m_deviceKind); }
    const FirmwareInfo& getFirmwareInfo() const { return m_deviceInfo.m_firmwareInfo; }
    const std::vector<int>& getSupportedBaudrates() const { return m_supportedBaudrates; }
    const DeviceInfo& getDeviceInfo() const { return m_deviceInfo; }
    CommunicationBase* getCommunicationBase() const { return m_commBase; }
    bool isK7() const { return m_deviceInfo.m_deviceKind == ECUInfo::DEVICE_K7; }
    bool isZelta() const { return m_deviceInfo.m_deviceKind == ECUInfo::DEVICE_ZELTA; }
    bool isBootMode() const { return m_deviceInfo.m_ecuMode == ECUInfo::MODE_BOOT; }
    bool isManMode() const { return m_deviceInfo.m_ecuMode == ECUInfo::MODE_MAN; }

    void setInterWriteDelay(unsigned int ms) { m_interWriteDelay = ms; }
    void setTimeout(unsigned int ms) { m_timeout = ms; }
    void setBaseTimeout(unsigned int ms) { m_baseTimeout = ms; }
    void setEventHandler(wxEvtHandler* handler) { m_eventHandler = handler; }
    void SetDeviceMode(ECUInfo::EcuMode mode) { m_deviceInfo.m_ecuMode = mode; }
    void SetSupportedBaudrates(const std::vector<int>& rates) { m_supportedBaudrates = rates; }

    /// Makes `client`, a client of the operation given for `unit`, the worker's client, with this
    /// controller's timings. The replaced client may be the one whose report is calling this right now, so
    /// it is deleted later, on the GUI thread; what it still owes the ECU is kept first (keepUnsentWrites).
    /// Returns the registration's number (see isCurrentRegistration); 0 when the link does not run the
    /// operation's clients (admitsOperation), and `client` is deleted unrun.
    std::uint64_t registerClient(CommunicationControllerClient* client, const OperationUnit& unit);
    /// Whether the link runs the clients of an operation given for `unit` now: the ECU it was given for is
    /// the one on the line. When it is not, the operation is told not run (once for that ECU) and the link
    /// keeps its own client. Every operation asks it as its clients are registered, and may ask it before
    /// (before its summary is shown). Here, with no line to know, always.
    virtual bool admitsOperation(const OperationUnit& unit)
    {
        (void)unit;
        return true;
    }
    /// Whether the link has lost the ECU an operation given for `unit` was given for and looks for one: the
    /// operation, which sends nothing then, tells its own end, and the link tells nothing of it.
    virtual bool looksForTheEcuOf(const OperationUnit& unit) const
    {
        (void)unit;
        return false;
    }
    /// The ECU a command given now is given for (OperationUnit::given), `name` the command's own
    /// name when it comes through no menu.
    virtual OperationUnit unitGivenNow(const wxString& name) const
    {
        return OperationUnit::given(wxString(), name);
    }
    /// Whether the client of the registration numbered `registration` is the link's client still: no client
    /// was registered since. Numbers are never reused, unlike the addresses of deleted clients.
    bool isCurrentRegistration(std::uint64_t registration) const
    {
        std::lock_guard<std::mutex> guard(m_clientLock);
        return registration != 0 && registration == m_registrations;
    }
    /// Starts the worker's thread (nothing when it runs).
    void startCommControllerNow();
    CommunicationControllerClient* getClient() const
    {
        std::lock_guard<std::mutex> guard(m_clientLock);
        return m_client;
    }
    /// Expires when this controller is destroyed: what holds the controller without owning it (LinkWork)
    /// tells from it whether the controller is still there.
    std::weak_ptr<const bool> lifetime() const { return m_lifetime; }
    /// Calls Abort() on the current client when it is Interruptable; returns whether it was. Safe on
    /// the GUI thread while the worker registers the next client: the pointer is read under the lock
    /// that guards its replacement, and replaced clients are deleted only on the GUI thread.
    bool abortClient();
    /// How often the link's port ended under its worker (a pulled cable, a vanished adapter) so far, GUI
    /// thread: an operation holding the link compares it with what it was at its start, so a loss is not
    /// missed however soon the link finds an ECU again.
    unsigned linkEnds() const { return m_linkEnds; }

    DeviceInfo m_deviceInfo;
    CommunicationController2* m_commController = nullptr;
    CommunicationBase* m_commBase = nullptr;
    CommunicationControllerClient* m_client = nullptr;
    CommunicationControllerClient* m_previousClient = nullptr;
    std::vector<int> m_supportedBaudrates;
    wxEvtHandler* m_eventHandler = nullptr;
    unsigned m_interWriteDelay = 0;
    unsigned m_timeout = 0;
    unsigned m_baseTimeout = 0;

protected:
    /// Counted where the worker's lost-port event is taken (linkEnds).
    unsigned m_linkEnds = 0;

    /// Replaces the current client pointer under the lock abortClient() reads it with; returns the
    /// previous one (not deleted), and the new registration's number in `registration` when given.
    CommunicationControllerClient* exchangeClient(CommunicationControllerClient* client,
                                                  std::uint64_t* registration = nullptr);

    /// Takes from a client that is being replaced the writes and burns it has not carried through, so
    /// that they reach the ECU after the operation that replaced it; nothing here.
    virtual void keepUnsentWrites(CommunicationControllerClient*) {}

    /// Deletes the replaced clients the link's worker no longer uses (GUI thread); one it still uses (a pass
    /// blocked in the port) is looked at again every RetiredRetryMs until the worker has let go of it. With
    /// no worker (it is gone), every one.
    void deleteRetiredClients();
    /// Keeps a replaced client until the next deletion on the GUI thread (null is ignored).
    void retire(CommunicationControllerClient* client);
    /// Hands over every replaced client not yet deleted: for a controller destroyed while its worker still
    /// blocks in the port, whose clients must outlive it (PassHolder keeps them).
    std::vector<std::unique_ptr<CommunicationControllerClient>> takeRetiredClients();

public:
    static constexpr int RetiredTimerId = 5106;
    static constexpr int RetiredRetryMs = 50;
    /// Replaced clients not yet deleted.
    size_t retiredCount();

private:
    void onDeleteRetired(wxThreadEvent&);
    void onRetiredTimer(wxTimerEvent&);

    std::shared_ptr<const bool> m_lifetime = std::make_shared<const bool>(true);
    mutable std::mutex m_clientLock;
    /// Registrations so far (guarded by m_clientLock).
    std::uint64_t m_registrations = 0;
    std::mutex m_retiredLock;
    std::vector<std::unique_ptr<CommunicationControllerClient>> m_retired;
    wxTimer m_retiredTimer{this, RetiredTimerId};
    bool m_keptTold = false;
};
