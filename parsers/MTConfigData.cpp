/*
 * Holds the parsed description and owns most of what its tables point to. Definitions are kept as
 * raw pointers in tables by name and are freed in clear(), which also returns the object to a
 * state ready for another load. The editor registry points at definitions owned elsewhere, except
 * for name objects, which m_nameObjects tracks so that they are deleted exactly once.
 */
#include "parsers/MTConfigData.h"

MTConfigData::MTConfigData()
    : m_sramSection(defaultSramSection()), m_userMenus(new UserMenuList()),
      m_userDialogs(new UserDialogList())
{
}

SramSection MTConfigData::defaultSramSection()
{
    SramSection section;
    section.readRealtimeEnabled = false;
    section.maxVezaPacketLength = 128;
    section.maxReadSramLength = 16;
    section.maxReadSramTryCunt = 4;
    return section;
}

MTConfigData::~MTConfigData()
{
    // clear() still uses the menu and dialog lists, so they are deleted after it.
    clear();
    delete m_userMenus;
    delete m_userDialogs;
}

Symbol* MTConfigData::getCfgSymbol(const wxString& name) const
{
    auto it = m_symbolMgr.m_cfgTable.find(name);
    return it == m_symbolMgr.m_cfgTable.end() ? nullptr : it->second;
}

void MTConfigData::addDataLogEntry(wxString symbol, wxString label, wxString type, wxString format)
{
    m_dataLogEntries.Add(new DataLogEntry(symbol, label, type, format));
}

ExpressionGridDescriptor* MTConfigData::getExpressionGridDescriptor(const wxString& name) const
{
    for (const auto& grid : m_expressionGrids)
        if (grid->m_name == name)
            return grid.get();
    return nullptr;
}

bool MTConfigData::isRawLambdaUsed() const
{
    // A flag missing from the table counts as false; find() avoids adding it.
    auto it = m_params.find("USE_RAW_LAMBDA_TABLE");
    return it != m_params.end() && it->second;
}

void MTConfigData::fillDialogNamesBySymbol(const wxString& dialogName, const wxString& symbolName)
{
    const Symbol* symbol = getSymbol(symbolName);
    if (!symbol)
        return;
    // Keyed by location, not by symbol name: a symbol on page 1, offset 20, mask 0x0F files the
    // dialog under [1][20][0x0F]. Two symbols with the same three values share one set, while mask
    // 0xF0 at that offset has its own.
    m_dialogNamesBySymbol[symbol->m_pageNo][symbol->getOffset()][symbol->getBitMask()].insert(dialogName);
}

// Looks up level by level with find(), so a query adds no empty entries. The returned set belongs
// to the index and is gone after clear().
const StringSet* MTConfigData::getDialogNamesBySymbol(const Symbol& symbol) const
{
    auto page = m_dialogNamesBySymbol.find(symbol.m_pageNo);
    if (page == m_dialogNamesBySymbol.end())
        return nullptr;
    auto offset = page->second.find(symbol.getOffset());
    if (offset == page->second.end())
        return nullptr;
    auto mask = offset->second.find(symbol.getBitMask());
    return mask == offset->second.end() ? nullptr : &mask->second;
}

void MTConfigData::fillMenuAndDialogNamesByDialogId(const wxString& dialogId, const wxString& text)
{
    m_menuAndDialogNames[dialogId] = text;
}

wxString MTConfigData::getMenuAndDialogNameByDialogId(const wxString& dialogId) const
{
    auto it = m_menuAndDialogNames.find(dialogId);
    return it == m_menuAndDialogNames.end() ? wxString() : it->second;
}

void MTConfigData::registerEditor(const wxString& name, const wxString& kind, wxObject* object)
{
    // Creates an empty record for a new name, so first entry and replacement take the same path.
    UserConfigGaugeDesc& record = m_userConfigGaugeDescs[name];
    // A special dialog's name object belongs to its registry entry.
    auto owned = m_nameObjects.find(record.m_object);
    // An earlier name object is freed here because the overwritten record was its registry link.
    // Registering the same object again must not delete it, hence the comparison.
    if (owned != m_nameObjects.end() && record.m_object != object)
    {
        delete record.m_object;
        m_nameObjects.erase(owned);
    }
    record.m_kind = kind;
    record.m_object = object;
    // Only StringObject instances become owned; other objects are left to the tables that hold
    // them.
    if (dynamic_cast<StringObject*>(object))
        m_nameObjects.insert(object);
}

void MTConfigData::deleteEditors()
{
    for (wxObject* object : m_nameObjects)
        delete object;
    m_nameObjects.clear();
    m_userConfigGaugeDescs.clear();
}

void MTConfigData::clear()
{
    for (auto& entry : m_interpolationWidgets)
        delete entry.second;
    m_interpolationWidgets.clear();
    m_userData.clear();
    for (auto& entry : m_curveEditors)
        delete entry.second;
    m_curveEditors.clear();
    for (auto& entry : m_superCurves)
        delete entry.second;
    m_superCurves.clear();
    m_symbolMgr.clear();
    for (auto& entry : m_tableEditors)
        delete entry.second;
    m_tableEditors.clear();
    for (auto& entry : m_superTables)
        delete entry.second;
    m_superTables.clear();
    for (auto& entry : m_tableMappers)
        delete entry.second;
    m_tableMappers.clear();
    for (DataLogEntry* entry : m_dataLogEntries)
        delete entry;
    m_dataLogEntries.Clear();
    m_symbolMgr.m_graph.clear();
    m_userDialogs->clear();
    m_userMenus->clear();
    m_signature.clear();
    m_vezaDescriptor.clear();
    m_realtimeReadCommand.clear();
    m_params.clear();
    m_menuAndDialogNames.clear();
    maxUsedRealtimeOffset = -1;
    m_maxUsedPageOffsets.clear();
    m_dialogNamesBySymbol.clear();
    m_expressionGrids.clear();
    m_helpTexts.clear();
    // The registry may still hold pointers to definitions deleted above; deleteEditors() deletes
    // only the tracked name objects and drops the rest without touching them.
    deleteEditors();
    m_sramSection = defaultSramSection();
    m_problems.Clear();
    m_failed = false;
}
