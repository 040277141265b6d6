// The records the gauge store and the dashboard share: one stored dashboard item, a gauge descriptor,
// a symbol's index entry, and the store's interface as the widget framework sees it.
#pragma once

#include "common/wxVariantHash.h"
#include "drawing/WidgetThemes.h"
#include "widgets/QUORGaugeDesc.h"

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/object.h>
#include <wx/string.h>

class GaugeGroupManagerIF;
class MTConfigData;
class QuorFlagDescManager;
class MultiGraphDescManager;

/// The stored record of one dashboard item. Copies are deep (the extra properties included).
class GaugeProperties
{
public:
    GaugeProperties() = default;
    virtual ~GaugeProperties() = default;

    /// Database id; -1 when the item is not stored in a gauge group.
    int m_id = -1;
    int m_winId = -1;
    int m_x = -1;
    int m_y = -1;
    int m_width = -1;
    int m_height = -1;
    wxString m_symbolName = "rpm";
    wxString m_descName;
    /// Gauge type number (GaugeType).
    int m_type = -1;
    wxString m_groupName;
    int m_flags = 0;
    wxString m_themeName;
    /// The hot key of the item's group.
    wxString m_hotKey;
    /// "windowStyle" (long), "showBorder", "useDefaultSymbol", "hasTitleBar" (bool) and the like.
    wxVariantHash m_properties;

    /// The extra property as a long; `fallback` when it is missing or holds no number.
    long GetLongProperty(const wxString& key, long fallback = 0) const;
    bool GetBoolProperty(const wxString& key, bool fallback = false) const;
};

/// The process-wide default record.
extern GaugeProperties DefaultGaugeProperties;

/// The index entry of one symbol.
class SymbolGaugeDesc
{
public:
    SymbolGaugeDesc() = default;
    SymbolGaugeDesc(const wxString& typeName, const wxString& symbolName, const wxString& title,
                    const wxString& group = wxString())
        : m_typeName(typeName), m_symbolName(symbolName), m_title(title), m_group(group)
    {
    }
    /// Orders entries by title, ignoring case.
    static int compare_function(SymbolGaugeDesc* a, SymbolGaugeDesc* b)
    {
        return a->m_title.CmpNoCase(b->m_title);
    }
    wxString m_typeName;
    wxString m_symbolName;
    wxString m_title;
    /// Title of the symbol's group.
    wxString m_group;
};

/// Symbol name to its owned index entry.
WX_DECLARE_STRING_HASH_MAP(SymbolGaugeDesc*, String2SymbolGaugeDescHash);

WX_DECLARE_OBJARRAY(SymbolGaugeDesc, SymbolGaugeDescArray);

/// The descriptor store, registered in a context under "GaugeDescManager".
class GaugeDescManager : public wxObject
{
    // Stores register under this class name, whatever their own class.
    wxDECLARE_ABSTRACT_CLASS(GaugeDescManager);

public:
    ~GaugeDescManager() override = default;

    virtual WidgetThemeTableArray* GetWidgetThemes() = 0;
    virtual MTConfigData* getMTConfigData() = 0;
    /// The symbol's descriptor type name and title from the symbol index; empty when not indexed.
    virtual wxString GetGaugeSymbolType(const wxString& symbol) = 0;
    virtual wxString GetGaugeSymbolTitle(const wxString& symbol) = 0;
    /// All indexed symbols that exist in the ECU description, sorted.
    virtual void GetSymbolDescs(SymbolGaugeDescArray& out) = 0;
    /// The indexed symbols of one group, sorted by title ignoring case.
    virtual void GetSymbolDescs(const wxString& group, SymbolGaugeDescArray& out) = 0;
    virtual void GetSymbolGroupListM(wxSortedArrayString& out) = 0;
    /// Settings of one stored gauge in the gauge-settings database; each returns the store's status.
    virtual int GetGaugeSettings(wxString typeName, int gaugeId, wxVariantHash& settings) = 0;
    virtual int SaveGaugeSettings(wxString typeName, int gaugeId, wxVariantHash& settings) = 0;

    // The descriptor database's operations. The defaults answer as a store whose database is closed.
    virtual void LoadDescriptors(int /*device*/) {}
    virtual bool LoadDescriptors(const wxString& /*file*/) { return false; }
    virtual bool SaveGaugeDescriptors(const wxString& /*file*/) { return true; }
    virtual bool SaveGaugeDescriptor(QUORGaugeDesc* /*desc*/) { return false; }
    /// On success the store owns `desc`.
    virtual bool AddGaugeDescriptor(QUORGaugeDesc* /*desc*/) { return false; }
    virtual wxString GetType() { return wxString(); }
    /// op 5118 inserts `area`, 5038 deletes it; -2 for any other op.
    virtual short ManageColoredArea(short /*op*/, ColoredArea* /*area*/, int /*descId*/) { return 0; }
    virtual void GetTypeList(wxArrayString& /*list*/) {}
    virtual void GetSymbolGroupList(wxArrayString& /*list*/) {}
    virtual bool AddSymbolDesc(const wxString& /*name*/, const wxString& /*type*/, const wxString& /*title*/,
                               const wxString& /*group*/)
    {
        return false;
    }
    virtual wxVariant GetGaugeDescFieldBySymbolName(const wxString& /*symbol*/, const wxString& /*field*/)
    {
        return wxVariant();
    }
    virtual wxVariant GetGaugeDescFieldByAnyField(const wxString& /*field*/, const wxVariant& /*value*/,
                                                  const wxString& /*resultField*/)
    {
        return wxVariant();
    }
    virtual wxVariant GetSymbolFieldBySymbolName(const wxString& /*symbol*/, const wxString& /*field*/)
    {
        return wxVariant();
    }
    virtual bool GetColoredAreasBySymbolName(const wxString& /*symbol*/, ColoredAreaRefArray& /*areas*/)
    {
        return false;
    }
    virtual bool GetColoredAreaByAnyField(const wxString& /*field*/, const wxVariant& /*value*/,
                                          ColoredAreaRefArray& /*areas*/)
    {
        return false;
    }

    /// Every gauge descriptor; the store owns them.
    QUORGaugeDescArray m_gaugeDescs;
    /// The main gauge-group manager, set by the main window at start-up.
    GaugeGroupManagerIF* m_groupManager = nullptr;
    /// The flag store the flag-state gauges take at construction; not owned here, null when there is none
    /// (the gauges then fall back to the built-in flag).
    QuorFlagDescManager* m_flagDescs = nullptr;
    /// The log graph's profile store the graphs of this store's windows draw from; not owned here, null
    /// when there is none (the graphs then take the program's own).
    MultiGraphDescManager* m_multiGraphDescs = nullptr;
    /// The symbol index; the store owns the entries.
    String2SymbolGaugeDescHash m_symbolDescs;
    /// Primary SQLite result code and message of the store's last failure; 0 and empty when none.
    int m_lastErrorCode = 0;
    wxString m_lastErrorMsg;
};
