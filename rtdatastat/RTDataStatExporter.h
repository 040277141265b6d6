// RTDataStatExporterBase: writes what a log statistics window computed - its settings, the table's axes,
// the per-cell statistics and the table's current values - as one JSON line appended to
// "rts_<kind>_<date>.json" in the selected ECU's working folder. A subclass per kind gives the kind and
// how the table's values are read; RTDataStatVEExporter is the VE table's.
#pragma once

#include "common/Containers.h"
#include "loghistory/LogHistoryBase.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/dynarray.h>
#include <wx/string.h>

#include <functional>

class AccSetMatrix;
class SimpleIntMatrix;
class STDataMgrBase;
class SymbolMgr;

/// What an export reads of its statistics window, taken when the export starts.
struct RTDataStatSnapshot
{
    wxString expression, filter, lambdaDelay, filterInfo;
    /// The "Max. variance" spin control's value.
    long maxVarianceSpin = 0;
    long minCount = 0;
    long maxVariance = 0;
    wxArrayInt colValues, rowValues;
    const AccSetMatrix* stats = nullptr;
    const SimpleIntMatrix* filteredOut = nullptr;
    const SimpleIntMatrix* outliers = nullptr;
};

/// The statistics window as its exporter sees it.
class RTDataStatExportSource
{
public:
    virtual ~RTDataStatExportSource() = default;
    virtual RTDataStatSnapshot exportSnapshot() const = 0;
};

class RTDataStatExporterBase
{
public:
    RTDataStatExporterBase(const wxString& logName, SymbolMgr* symbols, STDataMgrBase* configData,
                           const wxString& tableName);
    virtual ~RTDataStatExporterBase() = default;

    /// Links the exporter to the window it reads (not owned).
    void setSource(const RTDataStatExportSource* source) { m_source = source; }
    /// Collects the entries from the linked window.
    void exportData();
    /// Collects the entries from a snapshot.
    void exportData(const RTDataStatSnapshot& snapshot);
    /// Appends the dated object as one line; an empty path is the default file. The written path, or empty
    /// with the reason in `error` when nothing could be written (an old file then stays as it was).
    wxString writeToFile(const wxString& path, wxString* error = nullptr) const;
    /// The dated object: "date_<stamp>" : { entries }; compact leaves out blanks and line feeds outside
    /// strings. Refreshes the date stamp.
    wxString getData(bool compact) const;
    void clearData() { m_data.clear(); }
    const wxString& dateStamp() const { return m_dateStamp; }

    void getTableData(wxArrayInt& values) const;
    void getTableData(DoubleArray& values) const;
    void getStatData(DoubleHashArray& cells, const wxArrayInt& table, const RTDataStatSnapshot& s) const;
    void getStatData(DoubleHashArray& cells, const DoubleArray& table, const RTDataStatSnapshot& s) const;

    void addHashValue(const wxString& key, const wxString& value);
    void addHashValue(const wxString& key, long value);
    void addHashValue(const wxString& key, double value);
    void addHashValue(const wxString& key, const wxArrayInt& value);
    void addHashValue(const wxString& key, const DoubleArray& value);
    void addHashValue(const wxString& key, const wxArrayString& value);
    void addHashValue(const wxString& key, const DoubleHashArray& value);
    void addHashValue(const wxString& key, const String2IntHash& value);
    void addHashValue(const wxString& key, const DoubleHash& value);
    void addHashValue(const wxString& key, const StringHash& value);

    /// A text as a JSON string body: backslash, quote and control characters escaped.
    static wxString escape(const wxString& text);
    /// A number as "%.2f", or null for what is not a finite number.
    static wxString number(double value);

    /// The time an export is stamped with (the local time unless a test sets another).
    std::function<wxDateTime()> m_clock;

protected:
    virtual void setupConstants() = 0;

    wxString m_kind;
    int m_tableValueMode = 0;

private:
    void append(const wxString& key, const wxString& valueText);

    wxString m_data;
    const RTDataStatExportSource* m_source = nullptr;
    wxString m_logName;
    SymbolMgr* m_symbols;
    STDataMgrBase* m_configData;
    wxString m_tableName;
    mutable wxString m_dateStamp;
};

class RTDataStatVEExporter : public RTDataStatExporterBase
{
public:
    using RTDataStatExporterBase::RTDataStatExporterBase;

protected:
    void setupConstants() override
    {
        m_kind = "ve";
        m_tableValueMode = 1;
    }
};

/// The ignition table's exporter (kind "spark"); the statistics window exports the VE kind only.
class RTDataStatIgnExporter : public RTDataStatExporterBase
{
public:
    using RTDataStatExporterBase::RTDataStatExporterBase;

protected:
    void setupConstants() override
    {
        m_kind = "spark";
        m_tableValueMode = 3;
    }
};
