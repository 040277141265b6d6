// The records the gauge store and the dashboard share: one stored dashboard item, a gauge descriptor,
// a symbol's index entry, and the store's interface as the widget framework sees it.
#pragma once

#include "common/wxVariantHash.h"
#include "drawing/WidgetThemes.h"

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/object.h>
#include <wx/string.h>

/// Element key to an entry of named values (the font sizes of a gauge's text elements, for one).
WX_DECLARE_STRING_HASH_MAP(wxVariantHash, wxVariantHashHash);

class GaugeGroupManagerIF;
class MTConfigData;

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

/// A single-symbol gauge descriptor: a bag of named properties.
class QUORGaugeDesc : public wxVariantHash
{
public:
    QUORGaugeDesc() = default;
    ~QUORGaugeDesc() override = default;

    wxString GetType() const { return GetText("type"); }
    wxString GetName() const { return GetText("name"); }
    /// Recomputes the scale number texts; the descriptor store's descriptors fill this in.
    virtual void SetGaugeNumbers() {}

private:
    wxString GetText(const wxString& key) const;
};

WX_DEFINE_ARRAY_PTR(QUORGaugeDesc*, QUORGaugeDescArray);

/// The index entry of one symbol.
class SymbolGaugeDesc
{
public:
    SymbolGaugeDesc() = default;
    SymbolGaugeDesc(const wxString& typeName, const wxString& symbolName, const wxString& title)
        : m_typeName(typeName), m_symbolName(symbolName), m_title(title)
    {
    }
    wxString m_typeName;
    wxString m_symbolName;
    wxString m_title;
};

WX_DECLARE_OBJARRAY(SymbolGaugeDesc, SymbolGaugeDescArray);

/// The descriptor store, registered in a context under "GaugeDescManager".
class GaugeDescManager : public wxObject
{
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

    /// Every gauge descriptor; the store owns them.
    QUORGaugeDescArray m_gaugeDescs;
    /// The main gauge-group manager, set by the main window at start-up.
    GaugeGroupManagerIF* m_groupManager = nullptr;
};
