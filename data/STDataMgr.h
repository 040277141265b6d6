// The configuration viewers and the configuration-data manager: edited and device copies, write and burn
// queues, the refresh event, the offline shield and the confirmation of writes by read-back.
#pragma once
#include "common/OwnerThread.h"
#include "data/ConfigValidatorIF.h"
#include "data/STDataModel.h"
#include "data/symbols/Symbol.h"

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/hashmap.h>
#include <wx/hashset.h>
#include <wx/longlong.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class RPNParser;
class Symbol;
class STDataMgrBase;
class VEZAPacket;

/// Told after every burn the manager sends (the configuration backup writes one then).
class onBurnListenerIF
{
public:
    virtual ~onBurnListenerIF() = default;
    virtual void onBurn() = 0;
};

/// Everything that shows or edits configuration values.
class STDataViewerBase
{
public:
    /// Does not unregister the viewer; its owner does that first.
    virtual ~STDataViewerBase() = default;
    /// Refreshes what the viewer shows from the manager's edited copy.
    virtual void update() = 0;
    virtual void updateTable(const wxString& table, wxPoint cell) {}
    /// Adds the page of every symbol the viewer shows to the manager's m_pagesToRead.
    virtual void requestRead() = 0;
    /// Puts the values the viewer holds into the edited copy.
    virtual void updateModel() = 0;
    /// Asks the manager to write the viewer's elements.
    virtual void requestWrite() = 0;
    virtual wxString toString() { return "STDataViewerBase"; }
    virtual std::vector<Symbol*> getSymbols() { return {}; }
    /// True for the viewers that keep the two camshaft angle tables locked together.
    virtual bool isCamshaftLockViewer() const { return false; }
    /// The link to the ECU went: a viewer that started something on the ECU (a hand test of an output)
    /// ends it on its side. Called on the thread that reports the link state.
    virtual void onLinkLost() {}

    void SetDataMgr(STDataMgrBase* manager) { m_dataMgr = manager; }
    void unregisterViewer();

    STDataMgrBase* m_dataMgr = nullptr;
};

WX_DECLARE_HASH_SET(STDataViewerBase*, wxPointerHash, wxPointerEqual, STDataViewerBaseSet);
/// Symbol name to element indices (column + row × columns for an array, 0 otherwise).
WX_DECLARE_STRING_HASH_MAP(IntSet, StringToIntSetH);
WX_DECLARE_STRING_HASH_MAP(wxPoint, StringToPosition);

/// The event with which a manager defers its viewer refreshes to the event loop.
class QuorControlEvent : public wxEvent
{
public:
    explicit QuorControlEvent(int id = 0);
    wxEvent* Clone() const override { return new QuorControlEvent(*this); }

    wxDECLARE_DYNAMIC_CLASS(QuorControlEvent);
};

wxDECLARE_EVENT(wxEVT_QUOR_CONTROL, QuorControlEvent);

class STDataMgrBase : public wxEvtHandler
{
public:
    STDataMgrBase();
    ~STDataMgrBase() override;

    virtual void requestReadPage() = 0;
    virtual void requestBurn() = 0;
    virtual void updateRegisteredViewers() = 0;
    virtual void requestReadAllPage() = 0;
    virtual void requestWriteAllDirty() = 0;
    virtual void requestReadAllDirty() = 0;
    virtual void requestWriteDifferences(const IntToIntSetHash& list) = 0;
    virtual void requestWrite(const Symbol& symbol, unsigned row, unsigned col) = 0;
    virtual void setModelData(const Symbol& symbol, unsigned row, unsigned col, double value) = 0;
    /// The user's edit of one element, in one call: the edited copy takes the value, and on line it goes
    /// to the ECU at once (a value the ECU holds already only leaves the writing queue).
    void editData(const Symbol& symbol, unsigned row, unsigned col, double value)
    {
        setModelData(symbol, row, col, value);
        requestWrite(symbol, row, col);
    }
    /// The element's whole raw number, as STDataModelBase takes it; false when the model refused it.
    virtual bool setRawModelData(const Symbol& symbol, unsigned row, unsigned col, int64_t value) = 0;
    virtual int64_t getRawModelData(const Symbol& symbol, unsigned row, unsigned col) = 0;
    virtual void updateRawFromDeviceModel(const Symbol& symbol, unsigned row, unsigned col) = 0;
    virtual void updateFromDeviceModel(const Symbol& symbol) = 0;
    virtual void updateFromDeviceModel(const Symbol& symbol, unsigned row, unsigned col) = 0;
    virtual void requestWriteAll() = 0;
    virtual void requestWriteCamshaftLocker() = 0;
    /// The element's value as the ECU's flash holds it: the device copy where nothing written since the
    /// last burn changed it. A manager that writes nothing has no other flash than its device copy.
    virtual double getDataFromBurntModel(const Symbol& symbol, unsigned row, unsigned col)
    {
        return getDataFromDeviceModel(symbol, row, col);
    }
    /// Takes the burnt value back into the edited copy (an undo); it is queued when the ECU's RAM differs.
    virtual void updateFromBurntModel(const Symbol& symbol, unsigned row, unsigned col)
    {
        updateFromDeviceModel(symbol, row, col);
    }
    virtual void updateFromBurntModel(const Symbol& symbol) { updateFromDeviceModel(symbol); }

    void setModel(STDataModelBase* model) { m_model = model; }
    void setDeviceModel(STDataModelBase* model) { m_deviceModel = model; }
    void RegisterViewer(STDataViewerBase* viewer);
    void RegisterTableViewer(STDataViewerBase* viewer);
    /// Removes the viewer from both sets; its m_dataMgr stays as it was.
    void UnRegisterViewer(STDataViewerBase* viewer);
    /// With true destroys the viewers of m_viewers (m_tableViewers kept); with false empties both sets.
    void UnregisterAll(bool deleteViewers);
    int getRegisteredCount() const;

    /// True when the element's value agrees in the edited and the device copy (within 0.000001).
    bool wasDataWritten(const Symbol& symbol, unsigned row, unsigned col);
    bool wasDataWritten(const Symbol& symbol, unsigned index);
    bool wasDataWritten(const wxString& name, unsigned index);
    /// Evaluates a formula over the edited copy; each formula text is parsed once (GUI thread only).
    double calculate(const wxString& formula);
    /// Forgets the parsed formulas; called when the description changes under the same edited copy.
    void clearFormulaCache();
    double getDataFromViewerModel(const Symbol& symbol, unsigned row, unsigned col);
    double getDataFromDeviceModel(const Symbol& symbol, unsigned row, unsigned col);
    void setTablePosition(const wxString& table, const wxPoint& cell);
    /// The stored cursor of a table, (-1, -1) without one.
    wxPoint getTablePosition(const wxString& table) const;
    void updateTableViewers(STDataViewerBase* source, const wxString& table, wxPoint cell) {}
    void clearWritingQueue() { m_writingQueue.clear(); }
    void clearBurningQueue() { m_burningQueue.clear(); }
    /// The ECU's values win: the device copy goes into the edited copy and both queues are emptied.
    virtual void refreshViewerModel();

    /// While the link reads the ECU before it is told connected (a lend ends, a replug, the ECU back after a
    /// silent spell) what a window writes into the ECU's pages or burns waits for the read: `holds` says
    /// whether it would wait now, `hold` keeps the run under the window's name, says so and runs it once
    /// the link is connected to the same ECU (false when it may go now). `away` says the link looks for
    /// the ECU again after a pull and reads none: an edit given then is no command to wait, it stays in
    /// the edited copy unsent, as one made off line, for the question of the reconnection.
    struct WriteHold
    {
        std::function<bool()> holds;
        /// Holds `run` under `name`; `keptAsEdits` says, while it waits, whether all it would run is edits
        /// the configuration keeps unwritten.
        std::function<bool(const wxString& name, std::function<void()> run,
                           std::function<bool()> keptAsEdits)>
            hold;
        std::function<bool()> away;
        /// Tells a user's command on the ECU's pages `name` (the toolbar's Read, a window's Refresh, Send or
        /// Burn) that no link carries and nothing holds, where it was given; true when told. Run, a read
        /// would only put the pages last read over what was typed since, and a write would go nowhere.
        std::function<bool(const wxString& name)> notRun;
    };
    void setWriteHold(WriteHold hold) { m_writeHold = std::move(hold); }
    /// Whether a write or burn given now would wait for the link's read of the ECU.
    bool writesWaitForTheRead() const { return m_writeHold.holds && m_writeHold.holds(); }
    /// Whether an edit given now stays unsent for the reconnection's question (WriteHold::away).
    bool editsWaitForTheQuestion() const { return m_writeHold.away && m_writeHold.away(); }
    /// Holds `run` under `name` while the link reads the ECU; false when it may run now.
    bool holdForTheRead(const wxString& name, std::function<void()> run);
    /// A user's command on the ECU's pages (`name`: the command as given) with the copy off line and nothing
    /// holding it: told where it was given and true (WriteHold::notRun), false where it may run.
    bool tellNotRun(const wxString& name) const { return m_writeHold.notRun && m_writeHold.notRun(name); }
    /// Names the window whose writes and burns are given while it lives, for the wait's words (the
    /// outermost name stands).
    class Writer
    {
    public:
        Writer(STDataMgrBase* manager, const wxString& name);
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

    private:
        STDataMgrBase* m_manager;
        bool m_named = false;
    };

    STDataViewerBaseSet* m_viewers = nullptr;
    STDataViewerBaseSet* m_tableViewers = nullptr;
    STDataModelBase* m_model = nullptr;
    STDataModelBase* m_deviceModel = nullptr;
    StringToIntSetH m_writingQueue;
    StringToIntSetH m_burningQueue;
    bool m_connected = false;
    bool m_online = false;
    bool m_deviceOnly = false;
    StringToPosition m_tablePositions;
    IntSet m_pagesToRead;
    ConfigValidatorIF* m_validator = nullptr;

protected:
    /// True when `request`, a write or burn of the element or page named by `what`, waits for the link's
    /// read of the ECU: it joins the others the same window gave meanwhile, which go in their order after
    /// the read under the window's name (`what` where no window is named).
    /// `keptAsEdit`: the request writes an element the writing queue keeps unwritten until it is written,
    /// so that the wait's end without it loses nothing.
    bool heldForTheRead(const wxString& what, std::function<void()> request, bool keptAsEdit = false);
    /// An element write kept unsent as an edit while the link looks for the ECU (editsWaitForTheQuestion),
    /// given by the window named now (Writer): should that window's burn wait for the ECU, `request` goes
    /// with it, before it, so that what the held burn burns is what the window wrote, and the reconnection
    /// has nothing of it to ask about.
    void keptForTheWindowsBurn(std::function<void()> request);

private:
    struct HeldWrites
    {
        std::vector<std::function<void()>> requests;
        bool ran = false;
        /// Every request is the write of an element kept unwritten in the writing queue.
        bool editsOnly = true;
    };
    WriteHold m_writeHold;
    wxString m_writer;
    /// The writes of each name that wait: gone with the wait (ran, or dropped by the hold as not run).
    std::map<wxString, std::weak_ptr<HeldWrites>> m_heldWrites;
    /// The writes the window named now kept as edits (keptForTheWindowsBurn), forgotten with its name.
    std::vector<std::function<void()>> m_keptByTheWriter;
    /// Gone with the manager: a held write of a manager that went does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    // The conditions of every open dialog are evaluated on each refresh of its viewers; parsing them
    // afresh each time cost more than all the rest of a refresh. The parsed forms name the copy they
    // read, so a change of edited copy starts a new cache.
    std::unique_ptr<RPNParser> m_formulaParser;
    STDataModelBase* m_formulaSource = nullptr;

    wxDECLARE_ABSTRACT_CLASS(STDataMgrBase);
};

/// Mirrors one configuration value (element 0, 0) into a name-to-value table.
class STDataViewerHash : public STDataViewerBase
{
public:
    explicit STDataViewerHash(DoubleHash* hash) : m_hash(hash) {}
    void update() override;
    void requestRead() override {}
    void updateModel() override {}
    void requestWrite() override {}
    wxString toString() override;
    unsigned getBitValue(unsigned raw) const;

    DoubleHash* m_hash;
    /// The viewer's own copy of the symbol it mirrors, filled by its creator.
    Symbol m_symbol;
};

class STDataMgrFacade : public STDataMgrBase
{
public:
    /// How long a written element may stay unconfirmed before its page is read back.
    static constexpr long WRITE_CONFIRM_TIMEOUT_MS = 3000;
    /// How long a page refresh may keep the viewer refreshes switched off without its end marker.
    static constexpr long REFRESH_SUSPEND_TIMEOUT_MS = 30000;

    STDataMgrFacade();
    ~STDataMgrFacade() override;

    /// The thread that alone may change this manager once it is bound (the program's managers are the
    /// window thread's); its mutators check it.
    OwnerThread& owner() { return m_owner; }

    void setInput(STDataIOBase* io) { m_input = io; }
    /// No edit is left: the bytes shielded from replayed pages for the edits go with them.
    void refreshViewerModel() override;
    /// Another ECU than the one the copies were filled from is on line: its pages replace the edited copy,
    /// and the flash bytes kept for the first ECU's unburnt writes say nothing of this one's.
    void takeAnotherEcu();
    /// The edited copy takes the device copy's bytes except where the user changed one: a configuration
    /// that came from elsewhere (a log's, a file's) is no edit of the user's and is not offered for writing.
    void takeDevicePagesKeepingUserEdits();
    /// The symbols with edits the user made and has not sent to the ECU, sorted by name.
    wxArrayString getUnsentSymbols() const;
    /// An upload writes a whole tune into the ECU's RAM: the writes sent and not yet confirmed are
    /// superseded by its bytes, which follow them on the line, and no edit is left to send over it. The
    /// edited copy takes the device copy, and the pages the upload's read-back brings are taken whole, by
    /// the device copy as the ECU holds them and by the edited copy alike. The positions the upload writes
    /// are unburnt from then on, as any written byte is, until a burn covers them; page 30's, which go to
    /// the ECU's EEPROM, are not.
    void handOverToUpload(const std::vector<std::pair<int, int>>& written = {});
    /// The ECU carried out an upload's table stores, which burn its whole RAM into its flash as table A or
    /// B: nothing it holds is unburnt any more.
    void takeStoresBurnt();
    /// The bytes the ECU's RAM holds unburnt (differing from the flash byte kept for them), leaving out the
    /// positions `besides`.
    size_t unburntBytesBesides(const std::set<std::pair<int, int>>& besides) const;
    /// An upload the link ended: its bytes go into the edited copy as the user's own changes, so that
    /// those the ECU did not take are offered for writing when it is back, as any unsent change is.
    void keepUploadUnsent(const std::vector<std::pair<int, int>>& positions,
                          const std::vector<unsigned char>& bytes);
    /// Byte positions (page, offset) the user changed in the edited copy since it last came whole from a
    /// source (the ECU, a log, a file); what is offered for writing is decided on them.
    const std::set<std::pair<int, int>>& getUserEdits() const { return m_userEdits; }
    /// The edited copy was just replaced whole by a source's bytes: none of them is the user's change.
    void forgetUserEdits() { m_userEdits.clear(); }
    /// What the program knows of the ECU's flash where it differs from the RAM: the flash byte of every
    /// position written since the last burn, keyed by (page, offset).
    const std::map<std::pair<int, int>, unsigned char>& getFlashBytes() const { return m_flashBytes; }
    /// Takes back such a record (kept over a close of the program): every position whose RAM byte is not
    /// the recorded flash byte is shown unburnt again and waits for a burn; the others are burnt.
    /// Returns how many positions were taken.
    size_t restoreFlashBytes(const std::map<std::pair<int, int>, unsigned char>& flash);
    /// The link went before the ECU confirmed the last `count` burns given (it tells them in the order
    /// given): what each took for burnt is unburnt again, as the ECU's RAM holds it and its flash may not.
    /// Returns how many positions wait for a burn again.
    size_t burnsNotConfirmed(size_t count);
    /// Called each time what is known of the flash changes (the first write of a byte since the last
    /// burn, a burn, a record taken back, the copies emptied or given to another ECU), so its keeper can
    /// write it down while the program runs: a program that ends without closing leaves it current.
    void setFlashBytesListener(std::function<void()> listener) { m_flashBytesListener = std::move(listener); }
    void setBurnListener(onBurnListenerIF* listener) { m_burnListener = listener; }
    /// Sets the link flags; any change of link ends a page refresh left without its end marker.
    void setLinkState(bool connected, bool online);
    /// Sets or clears the device-only flag of a reconnect; either ends a dangling page refresh.
    void setDeviceOnly(bool deviceOnly);

    void process(const VEZAPacket& packet);
    void updateViewers() { sendEvent(); }
    void updateRegisteredViewers() override { sendEvent(); }
    /// Empties the queues, both images, the offline shield and the unconfirmed writes.
    void clear();

    void requestReadPage() override;
    void requestBurn() override;
    void requestReadAllPage() override;
    void requestWriteAllDirty() override;
    void requestReadAllDirty() override;
    void requestWriteDifferences(const IntToIntSetHash& list) override;
    void requestWrite(const Symbol& symbol, unsigned row, unsigned col) override;
    void setModelData(const Symbol& symbol, unsigned row, unsigned col, double value) override;
    bool setRawModelData(const Symbol& symbol, unsigned row, unsigned col, int64_t value) override;
    int64_t getRawModelData(const Symbol& symbol, unsigned row, unsigned col) override;
    void updateRawFromDeviceModel(const Symbol& symbol, unsigned row, unsigned col) override;
    void updateFromDeviceModel(const Symbol& symbol) override;
    void updateFromDeviceModel(const Symbol& symbol, unsigned row, unsigned col) override;
    void requestWriteAll() override;
    void requestWriteCamshaftLocker() override;
    double getDataFromBurntModel(const Symbol& symbol, unsigned row, unsigned col) override;
    void updateFromBurntModel(const Symbol& symbol, unsigned row, unsigned col) override;
    void updateFromBurntModel(const Symbol& symbol) override;

    void addToWritingQueue(const Symbol& symbol, unsigned row, unsigned col);
    void removeFromWritingQueue(const Symbol& symbol, unsigned row, unsigned col);
    void addToBurningQueue(const Symbol& symbol, unsigned row, unsigned col);
    void removeFromBurningQueue(const Symbol& symbol, unsigned row, unsigned col);
    void removeRefreshedFromWritingQueue();
    void removeRefreshedIndiciesFromWritingQueue(const wxString& name, IntSet& indices);

    /// The ECU answered the write of `value` at this byte position: it holds it. A write whose every byte
    /// was answered so is confirmed; the writes still unanswered get a new time, as the link is taking
    /// them in their turn.
    void confirmWrite(int page, int offset, unsigned char value);
    /// Reads back the pages of writes left unconfirmed too long and ends a page refresh whose end marker
    /// never came; run by the manager's timer, callable with any time for tests.
    void checkTimeouts(wxLongLong nowMs);
    /// How many reads of all pages have ended (their end marker processed); a read asked after a request
    /// ends only after the ECU took that request.
    unsigned getReadEnds() const { return m_readEnds; }
    /// Whether the viewer refresh after a packet is on (off between the markers of a page refresh).
    bool isUpdateEnabled() const { return m_updateEnabled; }
    /// Elements written and not yet confirmed by a read-back of their page.
    const StringToIntSetH& getUnconfirmedWrites() const { return m_unconfirmedQueue; }
    const ModelFilter& getFilter() const { return m_filter; }

    onBurnListenerIF* m_burnListener = nullptr;
    STDataIOBase* m_input = nullptr;
    ModelFilter m_filter;

private:
    struct PendingWrite
    {
        std::vector<std::pair<int, int>> positions;
        /// The bytes sent, one per position.
        std::vector<unsigned char> bytes;
        /// The device copy's bytes before the write: what the ECU is known to hold if the link goes
        /// before the write is confirmed.
        std::vector<unsigned char> before;
        /// Per position, whether the ECU answered the write of the byte now in `bytes`.
        std::vector<bool> answered;
        wxLongLong deadline;
        /// False for the listed bytes of a whole-image write, which belong to no element and no queue;
        /// those are keyed by an empty name and their page.
        bool element = true;
        /// Whether the ECU answered the write of every byte: it holds them. Such a write is kept a while
        /// only so that a page read before it, arriving late, does not undo it.
        bool isAnswered() const;
        /// A read of its page was asked after the write was sent, so the next page without its bytes
        /// shows the ECU refused it; before that such a page may have been read before the write.
        bool readBackAsked = false;
    };

    void sendEvent();
    void OnUpdateViewers(QuorControlEvent& event);
    void OnTimer(wxTimerEvent& event);
    void updateTimer();
    void resumeRefresh();
    /// Byte positions (page, offset) of one element: one byte of an array, every byte of a scalar.
    static std::vector<std::pair<int, int>> elementPositions(const Symbol& symbol, unsigned index);
    /// The byte positions a page read online must not change in the edited copy: the user's unsent
    /// changes and the written bytes not yet confirmed.
    ModelFilter onlineShield() const;
    void confirmWrites(const IntSet& pages);
    /// Records what the ECU should now hold at these positions in the other unconfirmed writes.
    void updateSharedBytes(const PendingWrite& latest);
    /// The device copy takes bytes as they are sent; the flash keeps the bytes it had before the first
    /// write after a burn.
    void storeSent(const std::vector<std::pair<int, int>>& positions,
                   const std::vector<unsigned char>& bytes);
    /// Whether every position lies on a page of the ECU's description, inside that page.
    static bool insideEcuPages(const std::vector<std::pair<int, int>>& positions);
    /// Why the link cannot write one of `positions` (empty when it can write them all).
    wxString whyNotWritten(const std::vector<std::pair<int, int>>& positions) const;
    /// Tells in one box the edits refused since the last box (m_notCarried), once the given ones are in.
    void tellNotCarried();
    void flashBytesChanged();
    static void addIndex(StringToIntSetH& queue, const wxString& name, unsigned index);
    static void removeIndex(StringToIntSetH& queue, const wxString& name, unsigned index);

    bool m_updateEnabled = true;
    unsigned m_readEnds = 0;
    /// A refresh asked for by a write is posted and not yet delivered.
    bool m_writeRefreshPending = false;
    wxLongLong m_suspendedSince = -1;
    /// Written elements keyed by symbol name and index; their bytes are shielded in the edited copy
    /// until the ECU's page shows whether the write was taken.
    std::map<std::pair<wxString, unsigned>, PendingWrite> m_pendingWrites;
    StringToIntSetH m_unconfirmedQueue;
    /// The flash bytes of positions written since the last burn, keyed by (page, offset). A position
    /// whose device byte equals its flash byte is burnt again.
    std::map<std::pair<int, int>, unsigned char> m_flashBytes;
    /// What m_flashBytes held as each of the latest burns was given, the latest last.
    std::vector<std::map<std::pair<int, int>, unsigned char>> m_flashBeforeBurns;
    static constexpr size_t FlashBeforeBurnsKept = 16;
    std::function<void()> m_flashBytesListener;
    std::set<std::pair<int, int>> m_userEdits;
    /// Elements the link cannot write, by symbol name, with the reason: a Send of a whole table is
    /// refused in one box, not one per cell.
    std::map<wxString, wxString> m_notCarried;
    wxTimer m_timer;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(STDataMgrFacade);

    OwnerThread m_owner;
};
