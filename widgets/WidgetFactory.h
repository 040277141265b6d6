// Widget factories: a stored gauge record becomes a live dashboard item inside its carrier. The
// registry finds a factory by name; each factory routes a record by its gauge type to the creator that
// the widget's own subsystem fills in at start-up, and does the steps every item of its kind shares.
#pragma once

#include "common/Containers.h"
#include "loghistory/LogHistoryBase.h"
#include "widgets/GaugeGroupManagerIF.h"
#include "widgets/GaugeProperties.h"

#include <wx/hashmap.h>
#include <wx/object.h>

#include <functional>
#include <map>

class MTConfigData;
class QuorContext;
class QuorControlBase;
class QuorWidgetBase;
class RTDataMgrBase;
class STDataMgrBase;
class VEZADescriptor;
class VEZAPacket;

/// The services a factory fetches from its context for one creation.
struct WidgetServices
{
    GaugeDescManager* descs = nullptr;
    GaugeGroupManagerIF* groups = nullptr;
    STDataMgrBase* stData = nullptr;
    RTDataMgrBase* rtData = nullptr;
    LogHistoryBase* history = nullptr;
    LogHistoryBase* multigraphHistory = nullptr;
    /// The factory's ECU description (the configuration factories').
    MTConfigData* config = nullptr;
};

class WidgetFactoryBase : public wxObject
{
public:
    explicit WidgetFactoryBase(QuorContext* context = nullptr) : m_context(context) {}
    ~WidgetFactoryBase() override = default;

    /// The widget for the record inside the carrier, or null. The record takes the new window id (and
    /// what the factory changes in it) only when a widget was made.
    virtual QuorControlBase* CreateWidget(GaugeProperties& record, GaugeCarrierBaseDesc* carrier) = 0;

    QuorContext* GetContext() const { return m_context; }

protected:
    /// Each lookup by name, of the right type or absent.
    WidgetServices FetchServices() const;

    QuorContext* m_context;

    wxDECLARE_ABSTRACT_CLASS(WidgetFactoryBase);
};

/// Builds a realtime gauge: the carrier's parent window, the new window id, the record (the gauge takes
/// its own copy) and the services.
using RealtimeGaugeCreate =
    std::function<QuorWidgetBase*(wxWindow* parent, int id, GaugeProperties& record, const WidgetServices&)>;
/// A step on a made gauge that belongs to its own subsystem.
using RealtimeGaugeStep = std::function<void(QuorWidgetBase* widget, const WidgetServices&)>;

struct RealtimeGaugeCreator
{
    RealtimeGaugeCreate create;
    /// Runs right after construction (a flag gauge takes the group manager as its symbol saver; the
    /// grids register their configuration-viewer side).
    RealtimeGaugeStep afterCreate;
    /// Replaces the registration with the realtime manager (the multigraph registers with its history).
    RealtimeGaugeStep registerRealtime;
};

class QuorWidgetBaseFactory : public WidgetFactoryBase
{
public:
    explicit QuorWidgetBaseFactory(QuorContext* context = nullptr) : WidgetFactoryBase(context) {}

    QuorControlBase* CreateWidget(GaugeProperties& record, GaugeCarrierBaseDesc* carrier) override;

    /// Whether the type is one of the realtime gauge kinds.
    static bool IsRealtimeType(int type);
    /// Installs the creator of a realtime gauge type; the previous one is returned. An empty creator
    /// removes the type's entry.
    static RealtimeGaugeCreator SetCreator(int type, RealtimeGaugeCreator creator);
    static std::map<int, RealtimeGaugeCreator>& Creators();

    wxDECLARE_DYNAMIC_CLASS(QuorWidgetBaseFactory);
};

/// Builds a configuration editor (null when the record names nothing the description defines).
using ConfigEditorCreate = std::function<QuorControlBase*(
    wxWindow* parent, int id, GaugeProperties& record, const WidgetServices&, GaugeCarrierBaseDesc* carrier)>;

class UserConfigGaugeFactory : public WidgetFactoryBase
{
public:
    explicit UserConfigGaugeFactory(QuorContext* context = nullptr) : WidgetFactoryBase(context) {}

    QuorControlBase* CreateWidget(GaugeProperties& record, GaugeCarrierBaseDesc* carrier) override;
    /// With the extra property "useDefaultSymbol" true, the symbol name of the type's usual table.
    void SetDefaultSymbolIfNeeded(GaugeProperties& record);

    static bool IsEditorType(int type);
    /// The 3-D view a "table3d" item shows: `wanted` when the description has that 3-D view, else the
    /// k7's "veTableMap", the view of its VE table ("veTableTbl", then "veTable"), or the first 3-D view
    /// by name; `wanted` when the description has none at all.
    static wxString Table3DView(const MTConfigData* description, const wxString& wanted);
    /// Installs the creator of a configuration editor type (shared with the table-editor factory).
    static ConfigEditorCreate SetCreator(int type, ConfigEditorCreate creator);
    static std::map<int, ConfigEditorCreate>& Creators();

    MTConfigData* m_config = nullptr;

protected:
    QuorControlBase* Build(GaugeProperties& record, GaugeCarrierBaseDesc* carrier, bool defaultSymbols);

    wxDECLARE_DYNAMIC_CLASS(UserConfigGaugeFactory);
};

/// The log core context's twin of the configuration factory: no curve editor, no default symbols.
class TableEditorFactory : public UserConfigGaugeFactory
{
public:
    explicit TableEditorFactory(QuorContext* context = nullptr) : UserConfigGaugeFactory(context) {}

    QuorControlBase* CreateWidget(GaugeProperties& record, GaugeCarrierBaseDesc* carrier) override;

    wxDECLARE_DYNAMIC_CLASS(TableEditorFactory);
};

WX_DECLARE_STRING_HASH_MAP(WidgetFactoryBase*, WidgetFactoryBaseHash);

/// The factories by name; it never owns them.
class WidgetFactoryManager : public wxObject
{
public:
    WidgetFactoryManager() = default;
    ~WidgetFactoryManager() override = default;

    virtual void SetFactory(const wxString& name, WidgetFactoryBase* factory);
    virtual void SetFactory(WidgetFactoryBaseHash& factories);
    /// Under the factory's class name.
    virtual void SetFactory(WidgetFactoryBase* factory);
    virtual WidgetFactoryBase* GetFactory(const wxString& name);
    virtual WidgetFactoryBaseHash& GetFactories() { return m_factories; }

    /// The factory name a carrier asks for a record type.
    static wxString FactoryNameFor(int type);
    /// The factory for a record type from the context's registry; a missing registry or factory is
    /// logged, so that an item that cannot be made does not vanish unnoticed.
    static WidgetFactoryBase* FactoryFor(QuorContext* context, int type);
    /// Routes the record to its factory and makes the widget; null when nothing was added.
    static QuorControlBase* CreateWidgetFor(QuorContext* context, GaugeProperties& record,
                                            GaugeCarrierBaseDesc* carrier);

private:
    WidgetFactoryBaseHash m_factories;

    wxDECLARE_DYNAMIC_CLASS(WidgetFactoryManager);
};
