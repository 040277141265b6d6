// The requests the application sends to a device and the interface of whatever accepts them; receivers
// tell the kinds apart by their run-time type, and ownership travels with the std::unique_ptr.
#pragma once
#include "common/TxData.h"

#include <wx/string.h>
#include <wx/thread.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

class QuorCommand
{
public:
    virtual ~QuorCommand() = default;
    /// The serial number of the ECU the user gave the command for (empty: the link's own requests, which
    /// go to whichever ECU answers): the link sends it to that ECU only, and tells it not run by `givenBy`
    /// when another one answers.
    wxString unit;
    /// The command as the user knows it ("Tools > Ignition Lock > Send").
    wxString givenBy;
    /// One of the link's own requests (its read of the pages as it connects): it goes to whichever ECU
    /// answers, and no scope of a command open as it is made gives it that command's unit.
    bool linksOwn = false;
    /// A command the ECU must get even when the link is being set up again (the release of a lock): it
    /// then waits, as page writes do, and goes out once the ECU is back.
    bool keepAcrossReconnect = false;
    /// A write of an operation that its owner takes back when the link goes (an upload): it is not kept
    /// for the ECU's return, so nothing the user did not choose again goes out after a replug.
    bool dropOnLinkLoss = false;
    /// Made by the program itself, not given by the user (the read-back of a write the ECU did not confirm):
    /// a link that cannot carry it logs it and tells the user nothing, as it is no command of theirs.
    bool programsOwn = false;
};

/// Read one configuration page, numbered as the ECU description numbers its pages.
class ReadPageCommand : public QuorCommand
{
public:
    explicit ReadPageCommand(int page) : page(page) {}
    int page;
};

/// Write one byte of one page.
class WritePageCommand : public QuorCommand
{
public:
    WritePageCommand(unsigned int page, unsigned int offset, unsigned char value)
        : page(page), offset(offset), value(value)
    {
    }
    unsigned int page;
    unsigned int offset;
    unsigned char value;
};

/// Read every page the ECU description declares.
class ReadAllPageCommand : public QuorCommand
{
};

/// Make the written pages permanent in the ECU.
class BurnCommand : public QuorCommand
{
};

/// Send a text command; the link pauses sleepAfterWrite milliseconds after it and acknowledges it
/// with a packet when sendAck is set.
class StringCommand : public QuorCommand
{
public:
    StringCommand(const wxString& text, unsigned int sleepAfterWrite, bool sendAck)
        : text(text), sleepAfterWrite(sleepAfterWrite), sendAck(sendAck)
    {
    }
    wxString text;
    unsigned int sleepAfterWrite;
    bool sendAck;
};

/// Send the bytes unchanged.
class RawCommand : public QuorCommand
{
public:
    explicit RawCommand(const TxData& bytes) : bytes(bytes) {}
    TxData bytes;
};

/// Writes of an operation (QuorCommand::dropOnLinkLoss) counted by where they go: page writes into the ECU's
/// RAM, writes into its EEPROM (page 30), and stores or burns.
struct OperationWrites
{
    size_t ram = 0;
    size_t eeprom = 0;
    size_t stores = 0;
    size_t total() const { return ram + eeprom + stores; }
    OperationWrites& operator+=(const OperationWrites& more)
    {
        ram += more.ram;
        eeprom += more.eeprom;
        stores += more.stores;
        return *this;
    }
};

/// What a link that went took of the running operation's writes, stores and burns: those it had not sent,
/// and those on the line that the ECU had not answered when it went, which it may have taken or not.
/// `requests` counts every request of the operation it dropped, its reads too.
struct OperationLoss
{
    OperationWrites unsent;
    OperationWrites unanswered;
    size_t requests = 0;
};

/// The burns a window gave (BurnCommand, no operation's) that a link which went had not seen confirmed: those
/// it had not sent, and those it had sent that the ECU did not confirm (it may have burnt or not). None of
/// them is sent again.
struct BurnLoss
{
    size_t unsent = 0;
    size_t unanswered = 0;
    size_t total() const { return unsent + unanswered; }
    BurnLoss& operator+=(const BurnLoss& more)
    {
        unsent += more.unsent;
        unanswered += more.unanswered;
        return *this;
    }
};

/// Where the main thread dispatches events now: the event loop that runs (a modal box runs one of its own)
/// and whether it yields.
struct DispatchLevel
{
    const void* loop = nullptr;
    bool yielding = false;
    bool operator==(const DispatchLevel& other) const
    {
        return loop == other.loop && yielding == other.yielding;
    }
};

/// The ECU a user's command is given for while it is handed to the link on this thread: every request the
/// link takes meanwhile, as a command or as the frames of an operation it starts (the SD card's), carries
/// it, unless it names its own. Scopes nest; the innermost holds.
///
/// A scope holds on the event loop it was opened on only: a modal box, a file chooser or a wxYield inside the
/// command runs a nested loop, and what that loop delivers meanwhile (the link's reads of the ECU, another
/// window's edits) was given by nobody in the command; the command's own requests after the box is answered
/// carry its unit again. The window side tells where events are dispatched (followDispatchLevel); until it
/// does, as in a program without windows, a scope holds wherever it is asked. A scope with no unit
/// (LinksOwnRequests) holds what is made in it as the link's own, whatever scope is open around it.
class GivenForUnit
{
public:
    GivenForUnit(const wxString& unit, const wxString& givenBy)
        : unit(unit.ToStdString()), givenBy(givenBy.ToStdString()), m_outer(innermost())
    {
        // Only the main thread runs event loops; another thread's scope holds wherever it is asked.
        if (wxThread::IsMain() && level())
            m_level = level()();
        innermost() = this;
    }
    ~GivenForUnit() { innermost() = m_outer; }
    GivenForUnit(const GivenForUnit&) = delete;
    GivenForUnit& operator=(const GivenForUnit&) = delete;

    /// The scope that holds here on this thread, null when none does: none is open, the innermost is the
    /// link's own, or it was opened on another event loop than the one dispatching now (or outside a yield
    /// that runs now).
    static const GivenForUnit* current()
    {
        const GivenForUnit* scope = innermost();
        if (!scope || scope->unit.empty() || !scope->holdsHere())
            return nullptr;
        return scope;
    }
    /// Gives `command` the unit of the scope open on this thread when it names none of its own.
    static void stamp(QuorCommand& command)
    {
        if (const GivenForUnit* scope = current(); scope && command.unit.empty() && !command.linksOwn)
        {
            command.unit = wxString(scope->unit);
            command.givenBy = wxString(scope->givenBy);
        }
    }

    /// Where the main thread dispatches events now, as the window side tells it; set once, before any
    /// scope opens.
    using LevelOfDispatch = DispatchLevel (*)();
    static void followDispatchLevel(LevelOfDispatch where) { level() = where; }

    const std::string unit;
    const std::string givenBy;

private:
    bool holdsHere() const { return !wxThread::IsMain() || !level() || level()() == m_level; }
    static LevelOfDispatch& level()
    {
        static LevelOfDispatch where = nullptr;
        return where;
    }
    static const GivenForUnit*& innermost()
    {
        thread_local const GivenForUnit* scope = nullptr;
        return scope;
    }
    const GivenForUnit* m_outer;
    DispatchLevel m_level;
};

/// The link's own requests (its search for the ECU, the identity, the page reads, the realtime records):
/// they go to whichever ECU answers, and no command's scope open around them gives them its unit.
class LinksOwnRequests : public GivenForUnit
{
public:
    LinksOwnRequests() : GivenForUnit(wxString(), wxString()) {}
};

/// Anything that accepts requests: the device controller, a client, a test recorder.
class CommandRequestBase
{
public:
    virtual ~CommandRequestBase() = default;
    /// Takes the request over; the receiver deletes it once carried out.
    virtual void request(std::unique_ptr<QuorCommand> command) = 0;
};

/// The ECU a user's command was given for, kept by the operation the command starts: taken once, as the
/// command is given (the menu item, the window's button), and handed to every request the operation makes
/// and every client it registers, in whatever later event it makes it (after its chooser or summary, from
/// its timers and answer handlers). A scope (GivenForUnit) no longer holds by then, and the ECU on the line
/// may be another one: the device controller sends none of its requests and runs none of its clients while
/// another ECU answers, and tells the operation not run instead. There is no default: an operation that
/// does not say which ECU it works on, or that it is the link's own, does not compile.
class OperationUnit
{
public:
    /// `unit` and `givenBy` as the caller knows them: the ECU a window shows, a request's own.
    explicit OperationUnit(const wxString& unit, const wxString& givenBy) : m_unit(unit), m_givenBy(givenBy)
    {
    }

    /// The ECU of the command being given now. Where a scope is open (GivenForUnit), its ECU and its name
    /// win: they are the command as the user gave it (the menu item, the window's button); `givenBy` names
    /// it only where the scope has no name. Where none is (a wizard's step, a test, a command given through
    /// no menu), `unit` (the ECU the caller knows the command is for, the one on the line as it is given)
    /// and `givenBy`.
    static OperationUnit given(const wxString& unit = wxString(), const wxString& givenBy = wxString())
    {
        if (const GivenForUnit* scope = GivenForUnit::current())
            return OperationUnit(wxString(scope->unit),
                                 scope->givenBy.empty() ? givenBy : wxString(scope->givenBy));
        return OperationUnit(unit, givenBy);
    }
    /// An operation of the link's own that works on whichever device answers (a firmware wizard that finds
    /// the device in its bootloader, which tells no serial number, and checks it itself).
    static OperationUnit linksOwn()
    {
        OperationUnit own{wxString(), wxString()};
        own.m_linksOwn = true;
        return own;
    }

    /// The serial number of the ECU; empty when none was known as the command was given.
    const wxString& unit() const { return m_unit; }
    /// The command as the user knows it ("Dev > Upload QuorCfg2"), as QuorCommand::givenBy.
    const wxString& givenBy() const { return m_givenBy; }
    bool isLinksOwn() const { return m_linksOwn; }
    bool empty() const { return m_unit.empty(); }
    /// Gives `command` this ECU when it names none of its own and is not one of the link's.
    void stamp(QuorCommand& command) const
    {
        if (!m_unit.empty() && command.unit.empty() && !command.linksOwn)
        {
            command.unit = m_unit;
            command.givenBy = m_givenBy;
        }
    }
    /// A new request of `Command` given for this ECU.
    template <class Command, class... Args> std::unique_ptr<Command> make(Args&&... args) const
    {
        auto command = std::make_unique<Command>(std::forward<Args>(args)...);
        stamp(*command);
        return command;
    }

private:
    wxString m_unit;
    wxString m_givenBy;
    bool m_linksOwn = false;
};

/// A window's or an operation's way to the link: every request handed on carries the ECU `unit` tells as
/// the request is made (the ECU whose pages the window shows, the one its command was given for), unless
/// it names its own.
class RequestsForUnit : public CommandRequestBase
{
public:
    using Unit = std::function<OperationUnit()>;
    /// `to` is not owned and must outlive this.
    RequestsForUnit(CommandRequestBase* to, Unit unit) : m_to(to), m_unit(std::move(unit)) {}
    void request(std::unique_ptr<QuorCommand> command) override
    {
        if (!command || !m_to)
            return;
        if (m_unit)
            m_unit().stamp(*command);
        m_to->request(std::move(command));
    }

private:
    CommandRequestBase* m_to;
    Unit m_unit;
};
