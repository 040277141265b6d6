/*
 * Shows one table out of a named group and moves to another when the group's conditions come out
 * differently. init() looks the group up, registers the widget as a data viewer and hands the
 * table picked by getTableName() to the base editor, which builds the controller. Later update()
 * repeats the pick and ApplyMenuChoice() swaps the whole group; both use that controller and bring
 * m_tableName along. The group's name, not the picked table's, is saved, because the creator looks
 * groups up by it.
 */
#include "widgets/table/SuperTable.h"

#include "common/Logger.h"
#include "common/RPNParser.h"
#include "parsers/EditorDescs.h"
#include "parsers/MTConfigData.h"
#include "widgets/GaugeGroupManagerIF.h"
#include "widgets/WidgetFactory.h"
#include "widgets/table/TableEditorController.h"

#include <wx/menu.h>
#include <wx/sizer.h>

namespace {
struct SuperTableRegistration
{
    // Runs during static initialization, so the creators are installed without a call from
    // elsewhere.
    SuperTableRegistration() { SuperTable::RegisterCreators(); }
} superTableRegistration;
} // namespace

void SuperTable::RegisterCreators()
{
    for (int type : {52, 53})
        UserConfigGaugeFactory::SetCreator(
            type,
            [](wxWindow* parent, int id, GaugeProperties& record, const WidgetServices& services,
               GaugeCarrierBaseDesc*) -> QuorControlBase* {
                // These checks come before the window is constructed, so an unknown group leaves
                // no half-built child in the parent.
                if (!services.config)
                    return nullptr;
                auto it = services.config->m_superTables.find(record.m_symbolName);
                if (it == services.config->m_superTables.end() || !it->second)
                    return nullptr;
                auto* table = new SuperTable(parent, id, services.groups, services.descs, record, false);
                table->init(record.m_symbolName, services.stData, services.rtData, services.config);
                return table;
            });
}

SuperTable::SuperTable(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
                       GaugeProperties& record, bool option)
    : TableEditor(parent, id, groups, descs, record)
{
}

SuperTable::~SuperTable()
{
    // Unregistering comes first, so that the manager is not left with this viewer while its parts
    // are taken down.
    if (STDataViewerBase::m_dataMgr)
        STDataViewerBase::m_dataMgr->UnRegisterViewer(static_cast<STDataViewerBase*>(this));
    // Released while the object is still a whole SuperTable; once the base destructor runs, the
    // overrides and m_descriptor are gone.
    m_controller.reset();
    m_menuTables.clear();
}

void SuperTable::init(const wxString& superTableName, STDataMgrBase* st, RTDataMgrBase* rt,
                      MTConfigData* desc)
{
    setController(st);
    m_rtDataMgr = rt;
    m_configData = desc;
    init(superTableName);
}

void SuperTable::init(const wxString& superTableName)
{
    // The longer overload sets m_configData before it calls this one. If a first call returns
    // early, there is no controller and update() does nothing.
    if (!m_configData)
        return;
    auto it = m_configData->m_superTables.find(superTableName);
    if (it == m_configData->m_superTables.end() || !it->second)
        return;
    m_descriptor = it->second;
    m_superTableName = superTableName;
    if (STDataMgrBase* mgr = getController())
    {
        SetDataMgr(mgr);
        mgr->RegisterViewer(static_cast<STDataViewerBase*>(this));
    }
    const wxString chosen = getTableName();
    Logger::log(0, chosen);
    // The qualified call matters: a plain init(chosen) would come back to this class's own init
    // and look the table name up among the super tables.
    TableEditor::init(chosen);
}

SuperTable* SuperTable::newInstance(wxWindow* parent, const wxString& superTableName, STDataMgrBase* st,
                                    RTDataMgrBase* rt, MTConfigData* desc, GaugeGroupManagerIF* groups,
                                    GaugeDescManager* descs, DialogStepperIF* dialogs)
{
    GaugeProperties record;
    record.m_symbolName = superTableName;
    record.m_id = -1;
    auto* table = new SuperTable(parent, wxID_ANY, groups, descs, record, false);
    // Unlike the creator above, this still yields a window for an unknown group, just one without
    // a controller.
    table->init(superTableName, st, rt, desc);
    table->setDialogName(superTableName);
    table->setUserDialogManager(dialogs);
    table->SetInitialSize(wxSize(400, 300));
    if (parent)
    {
        parent->Bind(wxEVT_KEY_DOWN, &TableEditor::OnKeyDownGrid, static_cast<TableEditor*>(table));
        if (parent->GetSizer())
            parent->GetSizer()->Add(table, 1, wxEXPAND);
    }
    return table;
}

wxString SuperTable::getTableName()
{
    if (!m_descriptor || m_descriptor->records.IsEmpty())
        return wxString();
    const SuperTableRecordArray& records = m_descriptor->records;
    STDataMgrBase* mgr = getController();
    const SuperTableRecord* chosen = nullptr;
    // The first non-zero result ends the loop. With results 0, 2, 1 for three records, index 1 is
    // chosen; with 0, 0, 0 chosen stays null and index 2 is taken below.
    for (size_t i = 0; i < records.GetCount() && !chosen; ++i)
    {
        const SuperTableRecord& record = records[i];
        // A record without a condition is passed over here and can be picked just as the last one,
        // which lets it serve as the group's default.
        if (record.m_condition.empty() || !mgr)
            continue;
        RPNParser parser;
        parser.setVariableData(mgr->m_model);
        double result = 0;
        if (!parser.calculate(record.m_condition, result))
        {
            // Not silently: a condition that cannot be evaluated would otherwise hide its table for good.
            Logger::log(1, "Super table " + m_superTableName + ": condition '" + record.m_condition +
                               "' of table " + record.m_table + " cannot be evaluated");
            continue;
        }
        if (result != 0)
            chosen = &record;
    }
    if (!chosen)
        chosen = &records[records.GetCount() - 1];
    return m_descriptor->is3D ? getTableName3D(chosen->m_table) : chosen->m_table;
}

wxString SuperTable::getTableName3D(const wxString& tableName) const
{
    // An empty result makes update() keep the table that is on display.
    if (!m_configData)
        return wxString();
    auto it = m_configData->m_tableEditors.find(tableName);
    return it == m_configData->m_tableEditors.end() || !it->second ? wxString() : it->second->twinName;
}

QuorTableDesc* SuperTable::getCurrentTableDesc() const
{
    return m_controller ? m_controller->GetTableDesc() : nullptr;
}

void SuperTable::update()
{
    const wxString name = getTableName();
    if (!name.empty() && m_controller)
    {
        m_controller->changeToTable(name);
        // Has to follow the controller, since is3D() and GetTableName() answer from it.
        m_tableName = name;
    }
}

void SuperTable::AppendPopupMenu(wxMenu& menu)
{
    if (!IsEditMode())
        return;
    m_menuTables.clear();
    if (!m_configData || !m_descriptor)
        return;
    menu.SetTitle(m_gaugeProperties.m_groupName);
    wxArrayString names;
    // Leaves out the current group and those of the other dimension, so a 2-D widget stays 2-D.
    for (const auto& entry : m_configData->m_superTables)
        if (entry.second && entry.first != m_descriptor->name && entry.second->is3D == m_descriptor->is3D)
            names.Add(entry.first);
    names.Sort();
    if (!names.IsEmpty())
    {
        auto* sub = new wxMenu();
        for (const wxString& name : names)
        {
            const int id = wxNewId();
            m_menuTables[id] = name;
            sub->Append(id, name);
            sub->Bind(wxEVT_MENU, &TableEditor::OnPopupMenuChangeTable, static_cast<TableEditor*>(this), id);
        }
        menu.AppendSubMenu(sub, "Change Table To");
        menu.AppendSeparator();
    }
    menu.AppendSubMenu(GetAddSubMenu(), "add");
    menu.Append(GetRemoveMenu(&menu));
    menu.Append(GetSaveMenu(&menu));
}

void SuperTable::ApplyMenuChoice(const wxString& text)
{
    if (!m_configData)
        return;
    auto it = m_configData->m_superTables.find(text);
    if (it == m_configData->m_superTables.end() || !it->second)
        return;
    // Must be set before getTableName(), which evaluates the conditions of m_descriptor.
    m_descriptor = it->second;
    m_superTableName = text;
    if (m_controller)
    {
        const wxString name = getTableName();
        m_controller->changeToTable(name);
        m_tableName = name;
    }
    m_gaugeProperties.m_symbolName = text;
    if (m_groupManager)
        m_groupManager->SaveSymbolname(m_gaugeProperties.m_id, text);
}
