// MTConfigData: the parsed ECU description — symbols, memory layout texts, editor, dialog and menu
// definitions, datalog columns, user data, params — and the index from symbols to the dialogs editing them.
#pragma once

#include "comm/packets/VEZADescriptor.h"
#include "common/Containers.h"
#include "common/Descriptors.h"
#include "data/symbols/SymbolMgr.h"
#include "parsers/EditorDescs.h"
#include "parsers/ExpressionGridDescriptor.h"
#include "parsers/UserDialogs.h"

#include <wx/arrstr.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

class UserDataDesc
{
public:
    wxString m_symbolName;
    wxString m_bytes;
};

class MTConfigData
{
public:
    MTConfigData();
    virtual ~MTConfigData();
    MTConfigData(const MTConfigData&) = delete;
    MTConfigData& operator=(const MTConfigData&) = delete;

    /// Registers the symbol (the registry owns it); returns the registered object.
    Symbol* addSymbol(Symbol* symbol) { return m_symbolMgr.addSymbol(symbol); }
    Symbol* getSymbol(const wxString& name) const { return m_symbolMgr.getSymbol(name); }
    int getSymbolPage(const wxString& name) const { return m_symbolMgr.getSymbolPage(name); }
    wxString getSymbolType(const wxString& name) const { return m_symbolMgr.getSymbolType(name); }
    void addGroup(const wxString& name) { m_symbolMgr.addGroup(name); }
    void setGroupOffset(const wxString& name, int offset) { m_symbolMgr.setGroupOffset(name, offset); }
    SymbolGroup* getGroup(const wxString& name) const { return m_symbolMgr.getGroup(name); }
    Symbol* getCfgSymbol(const wxString& name) const;
    SymbolMgr& getSymbolMgr() { return m_symbolMgr; }
    SymbolTable& getSymbolTable() { return m_symbolMgr.m_allSymbols; }
    BoolHash& getParams() { return m_params; }
    VEZADescriptor& getVEZADescriptor() { return m_vezaDescriptor; }
    /// The [SRAM] settings a description starts with, before its section changes them.
    static SramSection defaultSramSection();

    void addDataLogEntry(wxString symbol, wxString label, wxString type, wxString format);
    /// The first grid of that name, or null.
    ExpressionGridDescriptor* getExpressionGridDescriptor(const wxString& name) const;
    bool isRawLambdaUsed() const;

    /// Records that `dialogName` edits the bits of `symbolName`; unknown symbols are ignored.
    void fillDialogNamesBySymbol(const wxString& dialogName, const wxString& symbolName);
    /// The dialogs editing the symbol's page, offset and bit mask, or null.
    const StringSet* getDialogNamesBySymbol(const Symbol& symbol) const;
    void fillMenuAndDialogNamesByDialogId(const wxString& dialogId, const wxString& text);
    wxString getMenuAndDialogNameByDialogId(const wxString& dialogId) const;

    /// Enters a definition into the editor registry under `name`, replacing an earlier entry.
    void registerEditor(const wxString& name, const wxString& kind, wxObject* object);
    /// Deletes every definition and symbol; the description is empty afterwards.
    void clear();

    std::vector<std::unique_ptr<ExpressionGridDescriptor>> m_expressionGrids;
    InterpolationWidgetDescH m_interpolationWidgets;
    std::vector<UserDataDesc> m_userData;
    TblMapDescHash m_tableMappers;
    StringHash m_helpTexts;
    Int2IntHashBase m_maxUsedPageOffsets;
    int maxUsedRealtimeOffset = -1;
    UserConfigGaugeDescHash m_userConfigGaugeDescs;
    StringHash m_globalToIniSymbolMap;
    SramSection m_sramSection;
    SymbolMgr m_symbolMgr;
    QuorTableDescH m_tableEditors;
    SuperTableDescriptorH m_superTables;
    QuorCurveDialogDescH m_curveEditors;
    SuperCurveDescriptorH m_superCurves;
    /// The data-log columns; owned here (deleted by clear()).
    DataLogEntryArray m_dataLogEntries;
    UserMenuList* m_userMenus;
    UserDialogList* m_userDialogs;
    wxString m_signature;
    wxString m_iniVersion;
    /// Memory and packet layout of the [VEZA] section, with the burn command.
    VEZADescriptor m_vezaDescriptor;
    /// The realtime read command of the [OutputChannels] "ochGetCommand" line.
    wxString m_realtimeReadCommand;
    BoolHash m_params;
    std::map<int, std::map<int, std::map<unsigned, StringSet>>> m_dialogNamesBySymbol;
    StringHash m_menuAndDialogNames;
    bool m_valid = false;
    /// Set when the last load found the description but could not read it: nothing may be sent to the ECU
    /// on its behalf until a description loads.
    bool m_failed = false;
    /// Problems of the last load: bad lines, unknown flags, missing includes, broken nesting.
    wxArrayString m_problems;

private:
    void deleteEditors();

    /// The name objects of special dialogs, owned through their registry entries.
    std::set<wxObject*> m_nameObjects;
};
