/*
 * Turns gauge records into live widgets in two steps: the registry maps a gauge type to a factory
 * name, then that factory looks up a creator for the type in a static map. Creators must therefore
 * be installed before the first record of their type arrives. Both creation paths check services,
 * carrier and size first, work on a copy of the record, enter the finished widget in the carrier
 * under its new window id, and write the copy back at the end. A null result leaves the caller's
 * record as it was.
 */
#include "widgets/WidgetFactory.h"

#include "common/Logger.h"
#include "common/QuorContext.h"
#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"
#include "parsers/MTConfigData.h"
#include "widgets/GaugeType.h"
#include "widgets/QuorWidgetBase.h"

#include <wx/nonownedwnd.h>
#include <wx/sizer.h>

// The class names registered here also serve as registry keys: SetFactory(factory) files a factory
// under its class name, and FactoryNameFor returns two of these names as text. Renaming a class
// means changing both.
wxIMPLEMENT_ABSTRACT_CLASS(WidgetFactoryBase, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(QuorWidgetBaseFactory, WidgetFactoryBase);
wxIMPLEMENT_DYNAMIC_CLASS(UserConfigGaugeFactory, WidgetFactoryBase);
wxIMPLEMENT_DYNAMIC_CLASS(TableEditorFactory, UserConfigGaugeFactory);
wxIMPLEMENT_DYNAMIC_CLASS(WidgetFactoryManager, wxObject);

namespace {
constexpr long SunkenBorder = 0x08000000;
constexpr long NoBorder = 0x00200000;

// Without a context each lookup gives null, so a default-constructed factory refuses to create
// anything instead of crashing.
template <class T> T* lookUp(QuorContext* context, const wxString& name)
{
    return context ? context->getObjectAs<T>(name) : nullptr;
}

// The property has to be present and read as false. A record that lacks "showBorder" keeps
// whatever window style it already has.
bool borderOff(const GaugeProperties& record)
{
    return record.m_properties.find("showBorder") != record.m_properties.end() &&
           !record.GetBoolProperty("showBorder", true);
}

// Only top-level windows can take a shape; for another kind of window the call does nothing.
void shapeFrame(wxWindow* frame, const wxRegion& region)
{
    if (auto* shaped = dynamic_cast<wxNonOwnedWindow*>(frame))
        shaped->SetShape(region);
}
} // namespace

WidgetServices WidgetFactoryBase::FetchServices() const
{
    // The config member stays null here; Build fills it from the factory's own m_config.
    WidgetServices services;
    services.descs = lookUp<GaugeDescManager>(m_context, "GaugeDescManager");
    services.groups = lookUp<GaugeGroupManagerIF>(m_context, "GaugeGroupManager");
    services.stData = lookUp<STDataMgrBase>(m_context, "STDataMgrBase");
    services.rtData = lookUp<RTDataMgrBase>(m_context, "RTDataMgrBase");
    services.history = lookUp<LogHistoryBase>(m_context, "LogHistoryBase");
    services.multigraphHistory = lookUp<LogHistoryBase>(m_context, "LogHistoryMultigraph");
    return services;
}

// ---------------------------------------------------------------------------------------------------
// Realtime gauges

std::map<int, RealtimeGaugeCreator>& QuorWidgetBaseFactory::Creators()
{
    // A function-local static exists from the first call on, so a creator can be installed during
    // static initialisation, whatever the order of the source files.
    static std::map<int, RealtimeGaugeCreator> creators;
    return creators;
}

RealtimeGaugeCreator QuorWidgetBaseFactory::SetCreator(int type, RealtimeGaugeCreator creator)
{
    auto& creators = Creators();
    RealtimeGaugeCreator previous;
    const auto it = creators.find(type);
    if (it != creators.end())
    {
        previous = it->second;
        creators.erase(it);
    }
    // The old entry is already erased, so a creator without a create function leaves the type
    // unregistered, even if its other steps are set. Passing the returned value back to SetCreator
    // restores the former state.
    if (creator.create)
        creators[type] = std::move(creator);
    return previous;
}

bool QuorWidgetBaseFactory::IsRealtimeType(int type)
{
    switch (type)
    {
    case GaugeType::QuorGauge:
    case GaugeType::Digital:
    case GaugeType::Text:
    case GaugeType::Graph:
    case GaugeType::Flag:
    case GaugeType::ArcBar:
    case GaugeType::MultiGraph:
    case GaugeType::Differ:
    case GaugeType::ExpressionGrid:
    case GaugeType::Compass:
    case GaugeType::GpsRoute:
    case GaugeType::ColumnsGauge:
    case GaugeType::CustomValue:
    case GaugeType::GraphHWA:
        return true;
    default:
        return false;
    }
}

QuorControlBase* QuorWidgetBaseFactory::CreateWidget(GaugeProperties& record, GaugeCarrierBaseDesc* carrier)
{
    const WidgetServices services = FetchServices();
    if (!services.groups)
    {
        Logger::log(LOG_MESSAGE, "QuorWidgetBaseFactory::CreateWidget groupMgr is NULL!!");
        return nullptr;
    }
    if (!services.history || !services.rtData || !carrier || !carrier->m_parent)
        return nullptr;
    if (record.m_width < 1 || record.m_height < 1)
    {
        Logger::logf(LOG_MESSAGE, "QuorWidgetBaseFactory::CreateWidget size below 1 => %dx%d ",
                     record.m_width, record.m_height);
        return nullptr;
    }

    // The caller's record changes only when a gauge was made.
    GaugeProperties work = record;
    const int id = wxNewId();
    work.m_winId = id;
    // This comes before the Text and Flag case below, which overwrites the same property. A Text
    // gauge with "showBorder" false thus carries SunkenBorder in its record, while the window
    // itself loses its border further down, after creation.
    if (borderOff(work))
        work.m_properties["windowStyle"] = NoBorder;
    const int type = work.m_type;
    if (!IsRealtimeType(type))
    {
        Logger::logf(LOG_MESSAGE, "QuorWidgetBaseFactory::CreateWidget wrong gaugetype! => type=%d ", type);
        return nullptr;
    }
    if (type == GaugeType::Text || type == GaugeType::Flag)
        work.m_properties["windowStyle"] = SunkenBorder;
    // These kinds need a service the other gauges can do without, so it is checked only for them,
    // and before a window is made.
    if ((type == GaugeType::ExpressionGrid || type == GaugeType::ColumnsGauge) && !services.stData)
        return nullptr;
    if (type == GaugeType::MultiGraph && !services.multigraphHistory)
        return nullptr;
    const auto found = Creators().find(type);
    if (found == Creators().end())
    {
        Logger::logf(LOG_MESSAGE, "QuorWidgetBaseFactory::CreateWidget no gauge of type=%d is available ",
                     type);
        return nullptr;
    }
    // This reference points into the static map and is used until registration is done, so no
    // creator step may call SetCreator for the same type: that erases the entry.
    const RealtimeGaugeCreator& creator = found->second;
    // The creator gets the working copy by reference, so anything it changes there reaches the
    // caller's record at the end.
    QuorWidgetBase* widget = creator.create(carrier->m_parent, id, work, services);
    if (!widget)
        return nullptr;
    if (type == GaugeType::QuorGauge)
        carrier->m_type = type;
    if (creator.afterCreate)
        creator.afterCreate(widget, services);

    widget->m_gaugeProperties.m_id = work.m_id;
    widget->SetOwnTarget(!carrier->m_floating);
    // The key is the window id, the same number now held in the record's m_winId.
    carrier->m_widgets[id] = widget;
    widget->m_hotKey = work.m_hotKey;
    widget->SetEditorHook(std::make_unique<QuorWidgetBaseEditor>(widget));

    if (borderOff(work))
        widget->SetWindowStyleFlag(NoBorder);
    widget->SetGaugeBySymbolName(work.m_symbolName);
    widget->SetGaugeDescByName(work.m_descName);

    // A gauge with its own registration step skips the whole default branch, so that step also has
    // to take care of m_mgr if the gauge needs it.
    if (creator.registerRealtime)
    {
        creator.registerRealtime(widget, services);
    }
    else
    {
        services.rtData->RegisterViewer(widget);
        widget->m_mgr = services.rtData;
        services.rtData->requireChanged();
    }

    // The size is settled before the shape is read, because the shape decides the parent's size or
    // the carrier's region below.
    widget->UpdateSize();
    wxRegion shape = widget->GetShape();
    widget->Show(carrier->m_showAtInit || carrier->m_onlyOneGauge);
    if (carrier->m_onlyOneGauge)
    {
        const wxRect box = shape.GetBox();
        // The parent shrinks or grows to the gauge's bounding box and stays where it is: a 200x100
        // box gives a 200x100 parent. The shape is then read again, since resizing the parent can
        // change the gauge.
        carrier->m_parent->SetSize(-1, -1, box.width, box.height, wxSIZE_USE_EXISTING);
        wxRegion own = widget->GetShape();
        own.Offset(2, 2);
        if (carrier->m_frame)
            shapeFrame(carrier->m_frame, own);
    }
    else
    {
        // The shape starts in the gauge's own coordinates and is shifted to its place in the
        // carrier. With m_x=30 and m_y=20, a 100x50 box at the origin covers x 30 to 129 and y 20
        // to 69. The union keeps the areas of gauges added earlier, so the frame stays visible
        // under all of them.
        shape.Offset(work.m_x, work.m_y);
        carrier->m_region.Union(shape);
        if (carrier->m_frame)
            shapeFrame(carrier->m_frame, carrier->m_region);
    }
    widget->InitGauge();
    record = work;
    return widget;
}

// ---------------------------------------------------------------------------------------------------
// Configuration editors

std::map<int, ConfigEditorCreate>& UserConfigGaugeFactory::Creators()
{
    static std::map<int, ConfigEditorCreate> creators;
    return creators;
}

ConfigEditorCreate UserConfigGaugeFactory::SetCreator(int type, ConfigEditorCreate creator)
{
    auto& creators = Creators();
    ConfigEditorCreate previous;
    const auto it = creators.find(type);
    if (it != creators.end())
    {
        previous = it->second;
        creators.erase(it);
    }
    // An empty function only removes the entry, as in the realtime map.
    if (creator)
        creators[type] = std::move(creator);
    return previous;
}

bool UserConfigGaugeFactory::IsEditorType(int type)
{
    // A "table3d" item is a table editor on a 3-D view: it has no realtime widget of its own.
    return type == GaugeType::Table || type == GaugeType::Curve || type == GaugeType::Table3DHWA ||
           type == GaugeType::SuperTable || type == GaugeType::SuperTable3D || type == GaugeType::Table3D;
}

wxString UserConfigGaugeFactory::Table3DView(const MTConfigData* description, const wxString& wanted)
{
    if (!description)
        return wanted;
    const QuorTableDescH& tables = description->m_tableEditors;
    // A name counts only if its entry exists, is not null and is marked 3-D, so a twin name that
    // leads nowhere is passed over and the search goes on.
    auto isView = [&](const wxString& name) {
        const auto found = tables.find(name);
        return found != tables.end() && found->second && found->second->is3D;
    };
    for (const wxString& name : {wanted, wxString("veTableMap")})
        if (isView(name))
            return name;
    for (const char* table : {"veTableTbl", "veTable"})
    {
        const auto found = tables.find(table);
        if (found != tables.end() && found->second && isView(found->second->twinName))
            return found->second->twinName;
    }
    // Comparing names makes the choice independent of the order in which the container is walked:
    // with 3-D views "boostMap" and "afrMap" the result is "afrMap" each time.
    wxString first;
    for (const auto& entry : tables)
        if (entry.second && entry.second->is3D && (first.empty() || entry.first < first))
            first = entry.first;
    return first.empty() ? wanted : first;
}

void UserConfigGaugeFactory::SetDefaultSymbolIfNeeded(GaugeProperties& record)
{
    // A missing property counts as false, so the record's own symbol name stands. When it is true,
    // the name is replaced even if one was set.
    if (!record.GetBoolProperty("useDefaultSymbol", false))
        return;
    switch (record.m_type)
    {
    case GaugeType::Table:
    case GaugeType::Table3DHWA:
        record.m_symbolName = "veTableTbl";
        break;
    case GaugeType::Table3D:
        record.m_symbolName = "veTableMap";
        break;
    case GaugeType::Curve:
        record.m_symbolName = "AccelEnrichCurve2";
        break;
    case GaugeType::SuperTable:
        record.m_symbolName = "veTable";
        break;
    case GaugeType::SuperTable3D:
        record.m_symbolName = "veTable3D";
        break;
    default:
        break;
    }
}

QuorControlBase* UserConfigGaugeFactory::CreateWidget(GaugeProperties& record, GaugeCarrierBaseDesc* carrier)
{
    return Build(record, carrier, true);
}

QuorControlBase* TableEditorFactory::CreateWidget(GaugeProperties& record, GaugeCarrierBaseDesc* carrier)
{
    // Curves must be refused here because Build accepts them: IsEditorType includes the type and
    // the creator map is shared with the base factory.
    if (record.m_type == GaugeType::Curve)
        return nullptr;
    return Build(record, carrier, false);
}

QuorControlBase* UserConfigGaugeFactory::Build(GaugeProperties& record, GaugeCarrierBaseDesc* carrier,
                                               bool defaultSymbols)
{
    WidgetServices services = FetchServices();
    services.config = m_config;
    if (!services.rtData || !services.stData || !carrier || !carrier->m_parent)
        return nullptr;
    if (record.m_width < 1 || record.m_height < 1)
    {
        Logger::logf(LOG_MESSAGE, "UserConfigGaugeFactory::CreateWidget size below 1 => %dx%d ",
                     record.m_width, record.m_height);
        return nullptr;
    }
    GaugeProperties work = record;
    const int id = wxNewId();
    work.m_winId = id;
    // Saved before the creator runs, as it receives the working record by reference and may change
    // it; the size applied below is the one the caller asked for.
    const int width = work.m_width;
    const int height = work.m_height;
    if (defaultSymbols)
        SetDefaultSymbolIfNeeded(work);
    if (!IsEditorType(work.m_type))
        return nullptr;
    const auto found = Creators().find(work.m_type);
    if (found == Creators().end())
        return nullptr;
    QuorControlBase* editor = found->second(carrier->m_parent, id, work, services, carrier);
    if (!editor)
        return nullptr;
    if (carrier->m_frame)
        carrier->m_frame->SetLabel(editor->GetLabel());
    if (carrier->m_onlyOneGauge)
    {
        // SetInitialSize also sets the minimum size, and the next call applies the record's size:
        // an 800x600 record gives an 800x600 parent that has a 300x300 minimum. The sizer then
        // keeps the editor filling the parent.
        carrier->m_parent->SetInitialSize(wxSize(300, 300));
        carrier->m_parent->SetSize(-1, -1, width, height, wxSIZE_USE_EXISTING);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(editor, 1, wxEXPAND, 0);
        carrier->m_parent->SetSizer(sizer, true);
        editor->SetFocus();
    }
    else
    {
        editor->SetSize(width, height);
    }
    // Only this editor type is shown and initialised here; for the others, visibility is left to
    // their creator.
    if (work.m_type == GaugeType::Table3DHWA)
    {
        editor->Show(carrier->m_showAtInit || carrier->m_onlyOneGauge);
        if (auto* gauge = dynamic_cast<QuorWidgetBase*>(editor))
            gauge->InitGauge();
    }
    carrier->m_widgets[id] = editor;
    record = work;
    return editor;
}

// ---------------------------------------------------------------------------------------------------
// Registry

void WidgetFactoryManager::SetFactory(const wxString& name, WidgetFactoryBase* factory)
{
    // An entry of the same name is replaced but not deleted, so its owner still has to free it.
    m_factories[name] = factory;
}

void WidgetFactoryManager::SetFactory(WidgetFactoryBaseHash& factories)
{
    // Merges into the registry: names not in the argument keep their factories.
    for (const auto& entry : factories)
        m_factories[entry.first] = entry.second;
}

void WidgetFactoryManager::SetFactory(WidgetFactoryBase* factory)
{
    wxClassInfo* info = factory ? factory->GetClassInfo() : nullptr;
    // A TableEditorFactory lands under its own class name, which FactoryNameFor never returns. To
    // receive routed records it has to be registered by name as "UserConfigGaugeFactory".
    SetFactory(info ? wxString(info->GetClassName()) : wxString(), factory);
}

WidgetFactoryBase* WidgetFactoryManager::GetFactory(const wxString& name)
{
    // Looking up with find keeps a miss from adding a null entry, which operator[] would do.
    const auto it = m_factories.find(name);
    return it == m_factories.end() ? nullptr : it->second;
}

wxString WidgetFactoryManager::FactoryNameFor(int type)
{
    // Every type that is not an editor goes to the realtime factory, unknown ones included; that
    // factory logs and rejects them.
    return UserConfigGaugeFactory::IsEditorType(type) ? "UserConfigGaugeFactory" : "QuorWidgetBaseFactory";
}

WidgetFactoryBase* WidgetFactoryManager::FactoryFor(QuorContext* context, int type)
{
    auto* registry = context ? context->getObjectAs<WidgetFactoryManager>("WidgetFactoryManager") : nullptr;
    if (!registry)
    {
        Logger::logf(LOG_MESSAGE, "WidgetFactoryManager: no factory registry for gauge type=%d ", type);
        return nullptr;
    }
    const wxString name = FactoryNameFor(type);
    WidgetFactoryBase* factory = registry->GetFactory(name);
    if (!factory)
        Logger::log(LOG_MESSAGE,
                    wxString::Format("WidgetFactoryManager: no %s for gauge type=%d ", name, type));
    return factory;
}

QuorControlBase* WidgetFactoryManager::CreateWidgetFor(QuorContext* context, GaugeProperties& record,
                                                       GaugeCarrierBaseDesc* carrier)
{
    // The context passed in only selects the registry. The factory fetches its services from the
    // context it was constructed with.
    WidgetFactoryBase* factory = FactoryFor(context, record.m_type);
    return factory ? factory->CreateWidget(record, carrier) : nullptr;
}
