// The realtime side: the viewers of live values, the realtime data manager with its value table of the
// names the viewers need, and the inputs that fill that table.
#pragma once
#include "common/Containers.h"
#include "common/Observable.h"
#include "common/OwnerThread.h"

#include <wx/object.h>
#include <wx/stopwatch.h>
#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class RTDataMgrBase;
class RT2ViewerConverter;
class SymbolMgr;
class SymbolMgrBase;
class VEZAPacket;

/// Input kinds: 0 none, 11 the signal input, 12 the VEZA packet input.
using RTDataInputType = int;

/// Every gauge, analyzer and writer of live values.
class RTDataViewerBase
{
public:
    virtual ~RTDataViewerBase() = default;
    virtual void SetValue(double value) = 0;
    /// Called with the manager's value table after it has been filled.
    virtual void refresh(DoubleHash* values) = 0;
    /// Registers each needed name with the manager once (until unregisterSymbols).
    virtual void require() = 0;
    virtual void unregisterSymbols() = 0;
    virtual void SetValueIdx(int index) = 0;
    /// Called by the viewer's owners, never by the manager.
    virtual void onUnRegisterviewer() {}
    /// The live values stopped coming (the link went, realtime was switched off): a viewer that shows a
    /// value shows that it is no longer live, until its next refresh.
    virtual void dataStopped() {}
    /// For a viewer whose refresh shows nothing new while these values stay as they were (no clock, no
    /// count of refreshes): the names of the table it reads. The manager then skips its refresh while
    /// each of them is bit for bit what it was, or absent as it was, at its last refresh. Null (the
    /// default) refreshes it every time. Such a viewer only reads the table.
    virtual const std::vector<wxString>* refreshNames() const { return nullptr; }

    double m_value = 0.0;
    RTDataMgrBase* m_mgr = nullptr;
    bool m_registered = false;
};

/// A source that fills a realtime manager's value table.
class RTDataInputBase : public Observable
{
public:
    ~RTDataInputBase() override = default;
    virtual void refreshDependency() = 0;
    /// 0 when done, negative on failure.
    virtual int updateViewerModel() = 0;
    virtual int updateInputModel() = 0;
    virtual double getValue(const wxString& name) = 0;
    virtual bool isExist(const wxString& name) = 0;
    virtual bool isValid() = 0;
    virtual RTDataInputType getType() = 0;
    virtual void reset() = 0;

    void setMgr(RTDataMgrBase* manager) { m_mgr = manager; }
    void setValueTable(DoubleHash* values) { m_values = values; }
    /// Inputs read on another thread override it to wake that thread when they are deselected.
    virtual void setSelected(bool selected) { m_selected = selected; }
    bool isSelected() const { return m_selected; }

protected:
    DoubleHash* m_values = nullptr;
    RTDataMgrBase* m_mgr = nullptr;
    /// Set on the GUI thread, read by the consumer thread of a ring-buffer input.
    std::atomic<bool> m_selected{false};
};

/// The input of ECU packets, decoded by its own packet decoder.
class RTDataInputVEZA : public RTDataInputBase
{
public:
    static constexpr RTDataInputType TYPE = 12;

    /// Neither the registry nor the variable table is owned; without a table the decoder makes its own.
    RTDataInputVEZA(SymbolMgr* registry, DoubleHash* variables);
    ~RTDataInputVEZA() override;

    void refreshDependency() override;
    void convert(const VEZAPacket& packet);
    void convert(unsigned char* data, int length);
    /// Empties the decoder's variable table and formula cache.
    void reset() override;
    double getValue(const wxString& name) override { return -1.0; }
    int updateViewerModel() override { return 0; }
    int updateInputModel() override { return 0; }
    bool isExist(const wxString& name) override { return true; }
    bool isValid() override { return true; }
    RTDataInputType getType() override { return TYPE; }
    RT2ViewerConverter& getConverter() { return *m_converter; }

private:
    std::unique_ptr<RT2ViewerConverter> m_converter;
};

class RTDataMgrBase : public wxObject
{
public:
    /// The registry (not owned, may be null) only decides which names can be registered.
    explicit RTDataMgrBase(SymbolMgrBase* symbols = nullptr);
    ~RTDataMgrBase() override = default;

    virtual int updateInputModel() = 0;
    virtual bool isExist(const wxString& name) = 0;
    virtual void reset() {}
    virtual int updateViewerModel() = 0;
    virtual double getValue(const wxString& name) = 0;

    /// Appends the viewer (twice registered is twice refreshed); the caller sets the viewer's manager.
    void RegisterViewer(RTDataViewerBase* viewer);
    /// Empties the viewer's entry: 0 for null, -1 when not registered, else the entry's index.
    int UnRegisterViewer(RTDataViewerBase* viewer);
    void UnregisterAll();
    /// Unregisters every viewer and clears its manager, so that viewers outliving the manager leave it
    /// alone when they go.
    void ReleaseAll();
    /// List entries, emptied ones included until the next rebuild.
    int getRegisteredCount() const { return static_cast<int>(m_viewers.size()); }
    void requireChanged() { m_requireChanged = true; }
    void registerSymbol(const wxString& name);
    void unregisterSymbol(const wxString& name);
    /// Rebuilds the value table from the viewers' needs when they changed.
    void getRequiredSymbols();
    void notifyViewers();
    /// Tells every viewer that the live values stopped (`RTDataViewerBase::dataStopped`).
    void notifyStopped();
    /// notifyViewers at most once per minimum interval.
    void filteredNotifyViewers();
    /// Rebuild, fill from the input and notify; the failure code of the input otherwise.
    int updateViewers();

    DoubleHash& getValueTable() { return m_values; }
    const String2IntHash& getCounts() const { return m_counts; }
    bool isRequireChanged() const { return m_requireChanged; }

    /// Milliseconds between throttled notifications; 0 or less notifies every time.
    int m_minNotifyInterval = 0;

protected:
    /// True when the minimum interval has passed (and the stopwatch restarted).
    bool intervalPassed();
    /// Whether the values the viewer of list entry `index` declares are those of its last refresh (see
    /// refreshNames).
    bool unchangedFor(size_t index);
    void setRequestedSymbols();

    /// Held while the viewer list is walked or changed: the spark tester's consumer thread refreshes the
    /// viewers while the GUI thread registers and unregisters them. Recursive, since a viewer may
    /// unregister itself (or another) from its refresh.
    std::recursive_mutex m_viewerLock;
    std::vector<RTDataViewerBase*> m_viewers;
    /// Per list entry: what its viewer's refreshNames held at its last refresh (whether each is in the
    /// table, and its value's bits); empty while it declares no names or has not been refreshed since.
    std::vector<std::vector<std::pair<bool, uint64_t>>> m_seen;
    std::vector<std::pair<bool, uint64_t>> m_now; // unchangedFor's scratch, kept for its capacity
    DoubleHash m_values;
    String2IntHash m_counts;
    std::atomic<bool> m_requireChanged{true};
    wxStopWatch m_notifyWatch;
    SymbolMgrBase* m_symbols;

    wxDECLARE_ABSTRACT_CLASS(RTDataMgrBase);
};

/// What the owner of a record adds to the values decoded from it: what the decoder cannot know (the
/// record's time, its rates over the records before it).
class RTRecordValuesIF
{
public:
    virtual ~RTRecordValuesIF() = default;
    /// Before the record is decoded: values its formulas may read.
    virtual void beforeDecode(DoubleHash& values) = 0;
    /// After it, before the viewers are told.
    virtual void afterDecode(DoubleHash& values) = 0;
};

class RTDataMgrFacade : public RTDataMgrBase
{
public:
    explicit RTDataMgrFacade(SymbolMgrBase* symbols = nullptr);
    /// The registered inputs are not deleted; their creators own them.
    ~RTDataMgrFacade() override = default;

    /// The thread that alone may change this manager once it is bound (the program's managers are the
    /// window thread's); its mutators check it.
    OwnerThread& owner() { return m_owner; }

    double getValue(const wxString& name) override;
    int updateInputModel() override;
    int updateInputModel(RTDataInputType type);
    bool isExist(const wxString& name) override;
    bool isValid();
    RTDataInputType getInputType();
    void reset() override;
    int updateViewerModel() override;

    /// Stores the input under its type (destroying another input of that type), makes it current and
    /// hands it the value table, which is emptied; null makes no input current.
    void registerInput(RTDataInputBase* input);
    void selectInput(RTDataInputType type);
    void selectInput(const wxString& name) {}
    void SetInput(RTDataInputBase* input);
    RTDataInputBase* getCurrentInput() const { return m_currInput; }

    /// Decodes one ECU packet of a realtime kind through the current VEZA input; false for other kinds
    /// or when no VEZA input is current.
    bool process(const VEZAPacket& packet);
    /// process at most once per minimum interval; false when the packet was skipped.
    bool filteredProcess(const VEZAPacket& packet);
    /// One record of the input, the whole of its way through the manager: decoded (process), completed by
    /// `values` when given, shown to the viewers at most once per minimum interval. False when it was not
    /// decoded: then only `values->beforeDecode` ran, and the viewers are not told.
    bool takeRecord(const VEZAPacket& packet, RTRecordValuesIF* values = nullptr);

private:
    RTDataInputBase* m_currInput = nullptr;
    std::map<RTDataInputType, RTDataInputBase*> m_inputs;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(RTDataMgrFacade);

    OwnerThread m_owner;
};
