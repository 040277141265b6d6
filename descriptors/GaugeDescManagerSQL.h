// The gauge descriptor store on SQLite: the per-device descriptor database (descriptors, coloured
// ranges, symbol index), "GaugesSettings.db" with the own settings of placed gauges, the descriptor
// editor layout "GDDesc.xml" and the two multi-symbol gauge profile stores.
#pragma once

#include "descriptors/FlagDescStore.h"
#include "descriptors/MultiGraphDescManager.h"
#include "descriptors/MultiSymbolGaugeDesc.h"
#include "widgets/GaugeProperties.h"

#include <wx/wxsqlite3.h>
#include <wx/xml/xml.h>

#include <functional>
#include <memory>
#include <vector>

using IntArray = wxArrayInt;

/// One row of the descriptor editor layout.
class GDDesc
{
public:
    wxString m_name;
    wxString m_title;
    int m_min = 0;
    int m_max = 0;
    int m_factor = 0;
    wxString m_page;
    wxString m_type;
    /// Gauge type numbers the row is shown for; empty means every type.
    IntArray m_validTypes;
};

WX_DECLARE_STRING_HASH_MAP(SymbolGaugeDescArray, SymbolGaugeDescArrayHash);

class GaugeDescManagerSQL : public GaugeDescManager
{
public:
    /// Opens "GaugesSettings.db" in the config folder; an open failure is logged and thrown on.
    explicit GaugeDescManagerSQL(MTConfigData* config);
    ~GaugeDescManagerSQL() override;
    GaugeDescManagerSQL(const GaugeDescManagerSQL&) = delete;
    GaugeDescManagerSQL& operator=(const GaugeDescManagerSQL&) = delete;

    /// Themes, editor layout and the profile stores; no database is opened.
    void Init();

    // The symbol index and listings.
    WidgetThemeTableArray* GetWidgetThemes() override;
    MTConfigData* getMTConfigData() override { return m_mtConfigData; }
    wxString GetGaugeSymbolType(const wxString& symbol) override;
    wxString GetGaugeSymbolTitle(const wxString& symbol) override;
    void GetSymbolDescs(SymbolGaugeDescArray& out) override;
    void GetSymbolDescs(const wxString& group, SymbolGaugeDescArray& out) override;
    void GetSymbolGroupListM(wxSortedArrayString& out) override;
    void GetGrouppedSymbolDescs(SymbolGaugeDescArrayHash& out);
    bool CheckSymbolName(const wxString& symbol);
    static void CheckConfigFile(const wxString& fileName, const wxString& defaultFileName);
    static void GetGaugeTypesFromStr(const wxString& text, IntArray& types, const wxString& separators);
    /// Appends the rows of the editor layout file; a missing, malformed or foreign file adds none.
    void LoadGDDs(const wxString& fileName);
    /// The same from the bytes of a layout document.
    void LoadGDDsFromString(const wxString& xml);
    void LoadGDDs(const wxXmlDocument& doc);

    // The descriptor database.
    void LoadDescriptors(int device) override;
    bool LoadDescriptors(const wxString& file) override;
    bool SaveGaugeDescriptors(const wxString& file) override { return true; }
    bool SaveGaugeDescriptor(QUORGaugeDesc* desc) override;
    bool AddGaugeDescriptor(QUORGaugeDesc* desc) override;
    wxString GetType() override { return "SQL"; }
    short ManageColoredArea(short op, ColoredArea* area, int descId) override;
    void GetTypeList(wxArrayString& list) override;
    void GetSymbolGroupList(wxArrayString& list) override;
    bool AddSymbolDesc(const wxString& name, const wxString& type, const wxString& title,
                       const wxString& group) override;
    /// The number format a descriptor made new for `symbol` starts with: the format of the symbol's
    /// data-log column when it writes a real number, whole numbers for an integer column, else the digits
    /// the description gives the symbol.
    wxString DescriptionNumberFormat(const wxString& symbol) const;
    wxVariant GetGaugeDescFieldBySymbolName(const wxString& symbol, const wxString& field) override;
    wxVariant GetGaugeDescFieldByAnyField(const wxString& field, const wxVariant& value,
                                          const wxString& resultField) override;
    wxVariant GetSymbolFieldBySymbolName(const wxString& symbol, const wxString& field) override;
    bool GetColoredAreasBySymbolName(const wxString& symbol, ColoredAreaRefArray& areas) override;
    bool GetColoredAreaByAnyField(const wxString& field, const wxVariant& value,
                                  ColoredAreaRefArray& areas) override;

    // Own settings of placed gauges.
    int GetGaugeSettings(wxString typeName, int gaugeId, wxVariantHash& settings) override;
    int SaveGaugeSettings(wxString typeName, int gaugeId, wxVariantHash& settings) override;
    bool CreateGSTable(wxSQLite3Database* db, const wxString& typeName, wxVariantHash& settings);
    /// The stored text of a setting: "@wxColor@#rrggbb" for a colour, else the variant's text.
    static wxString EncodeSetting(const wxVariant& value);
    /// The setting a stored text stands for: a colour for "@wxColor@" texts, else the text.
    static wxVariant DecodeSetting(const wxString& text);

    void SetLastError(const wxSQLite3Exception& error);
    bool IsDescDbOpen() const { return m_descDb && m_descDb->IsOpen(); }

    /// Shows a refusal the user must acknowledge; tests replace it so that no modal box waits.
    static std::function<void(const wxString&)> s_showMessage;

    MTConfigData* m_mtConfigData;
    wxString m_settingsFileName;
    wxString m_descFileName;
    std::unique_ptr<wxSQLite3Database> m_descDb;
    wxSQLite3Database m_settingsDb;
    std::vector<GDDesc> m_gdds;
    MultiSymbolGaugeDescMgr* m_diffGaugeDescMgr = nullptr;
    /// The flag store Init creates and every device load refills; m_flagDescs points at it.
    std::unique_ptr<QuorFlagDescManager> m_ownFlagDescs;
    /// The log graph's profile store Init creates and every device load refills; m_multiGraphDescs points
    /// at it.
    std::unique_ptr<MultiGraphDescManager> m_ownMultiGraphDescs;
    MultiSymbolGaugeDescMgr* m_colsGaugeDescMgr = nullptr;

private:
    void ClearDescriptors(QUORGaugeDescArray& descs, String2SymbolGaugeDescHash& symbols);
    wxArrayString DescriptorColumns();
    wxVariant FirstValue(const wxString& query, const std::function<void(wxSQLite3Statement&)>& bind,
                         const char* where, bool resetError);
    bool ReadColoredAreas(const wxString& query, const std::function<void(wxSQLite3Statement&)>& bind,
                          ColoredAreaRefArray& areas, const char* where);
    bool TableExists(wxSQLite3Database& db, const wxString& table);
};

/// The store of the process-wide registry, or null.
class GaugeDescHelper
{
public:
    virtual ~GaugeDescHelper() = default;
    static GaugeDescManager* GetGDMgr();
};
