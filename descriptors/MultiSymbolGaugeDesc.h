// Profiles of the gauges that show several symbols at once (differential and columns gauges): one
// profile is a named value range with symbol rows; one store holds every profile of a SQLite file and
// falls back to its built-in default profile. Also the older differential-gauge store.
#pragma once

#include "common/wxVariantHash.h"
#include "config/wxSqliteHelper.h"

#include <wx/hashmap.h>
#include <wx/wxsqlite3.h>

class MultiSymbolGaugeDesc
{
public:
    MultiSymbolGaugeDesc() = default;
    explicit MultiSymbolGaugeDesc(const wxVariantHash& properties);
    MultiSymbolGaugeDesc(long id, const wxString& name);
    explicit MultiSymbolGaugeDesc(wxSQLite3ResultSet& row);

    int GetId() const;
    wxString GetName() const;
    /// The first symbol row with that "id" (or "symbol_name"); the profile's empty row when none.
    wxVariantHash* GetSymbol(int id);
    wxVariantHash* GetSymbol(const wxString& symbolName);
    bool SetPropW(const wxString& name, const wxVariant& value);
    /// The property, a null one included; `fallback` only when the profile lacks it.
    wxVariant GetPropW(const wxString& name, const wxVariant& fallback) const;

    wxVariantHash m_properties;
    wxVariantHashArray m_symbols;
    wxVariantHash m_emptySymbol;
};

WX_DECLARE_HASH_MAP(int, MultiSymbolGaugeDesc, wxIntegerHash, wxIntegerEqual, Int2MultiSymbolGaugeDescHash);

class MultiSymbolGaugeDescMgr
{
public:
    MultiSymbolGaugeDescMgr(MultiSymbolGaugeDesc defaultProfile, ColumnDescArrayHash tables);
    virtual ~MultiSymbolGaugeDescMgr() = default;

    /// Creates missing tables and columns; false when no file is open.
    bool CheckDB();
    /// Replaces the profiles by the file's. An open error is logged and thrown on; a connection that
    /// stays closed is reported to the user (with `settingsKey`) and gives false.
    bool LoadFromFile(const wxString& fileName, const wxString& settingsKey);
    MultiSymbolGaugeDesc* GetProfile(int id);
    MultiSymbolGaugeDesc* GetProfile(const wxString& name);
    bool IsProfileExists(int id) const;
    bool IsProfileExists(const wxString& name) const;

    ColumnDescArrayHash m_tables;
    wxSQLite3Database m_db;
    Int2MultiSymbolGaugeDescHash m_profiles;
    MultiSymbolGaugeDesc m_defaultProfile;
    wxString m_fileName;
};

/// The schema both multi-symbol stores use ("profiles" and "symbols").
ColumnDescArrayHash MultiSymbolGaugeTables();
/// The stores the descriptor manager creates: differential gauges and columns gauges.
MultiSymbolGaugeDescMgr* CreateDiffGaugeDescMgr();
MultiSymbolGaugeDescMgr* CreateColsGaugeDescMgr();

/// Unused placeholder of a multi-symbol gauge manager.
class MultiSymbolGaugeMgr
{
public:
    virtual ~MultiSymbolGaugeMgr() = default;
};

/// A profile of the older differential-gauge store.
class DiffGaugeDesc
{
public:
    DiffGaugeDesc() = default;
    DiffGaugeDesc(long id, const wxString& name, double minValue, double maxValue);
    explicit DiffGaugeDesc(wxSQLite3ResultSet& row);

    int GetId();
    wxString GetName();
    double GetMinValue();
    double GetMaxValue();
    wxVariantHash* GetSymbol(int id);
    bool SetPropW(const wxString& name, const wxVariant& value);

    wxVariantHash m_properties;
    wxVariantHashArray m_symbols;
    wxVariantHash m_emptySymbol;
};

WX_DECLARE_HASH_MAP(int, DiffGaugeDesc, wxIntegerHash, wxIntegerEqual, Int2DiffGaugeDescHash);

/// The older differential-gauge store with its fixed schema (no "custom_symbol_title") and default.
class DiffGaugeDescManager
{
public:
    DiffGaugeDescManager();
    virtual ~DiffGaugeDescManager() = default;

    bool LoadFromFile(const wxString& fileName);
    bool CheckDB();
    DiffGaugeDesc* GetProfile(const wxString& name);
    DiffGaugeDesc* GetProfile(int id);
    bool IsProfileExists(const wxString& name) const;
    bool IsProfileExists(int id) const;

    wxSQLite3Database m_db;
    Int2DiffGaugeDescHash m_profiles;
    DiffGaugeDesc m_defaultProfile;
    wxString m_fileName;
};
