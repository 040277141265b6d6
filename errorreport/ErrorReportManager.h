// The store of sent error reports ("reports.db"): one row per report the support service accepted, with its
// link, key, sending time and the state values last stored. Safe to use from the GUI thread and the status
// checker's worker at once.
#pragma once

#include "common/wxVariantHash.h"
#include "config/wxSqliteHelper.h"

#include <wx/datetime.h>
#include <wx/object.h>
#include <wx/string.h>
#include <wx/variant.h>

#include <functional>
#include <mutex>

class ErrorReportManagerIF : public wxObject
{
public:
    /// Opens (or creates) the store's file and brings its table up to date; throws wxSQLite3Exception.
    virtual void LoadFile(const wxString& fileName) = 0;
    /// Adds a row for a report the service accepted.
    virtual void AddReport(const wxString& url, const wxDateTime& time, const wxVariant& key) = 0;
    /// Appends the links, newest first; the number of rows read.
    virtual size_t GetReportUrlList(wxArrayString& urls) = 0;
    /// Appends one record per row in the order of `sortColumn`; the number of rows read.
    virtual size_t GetReportList(wxVariantHashArray& list, wxString sortColumn, bool ascending) = 0;
    /// Fills the map from report key to record (a later row replaces an earlier one of the same key).
    virtual size_t GetReportList(wxVariantHashHash& list, wxString sortColumn, bool ascending) = 0;
    /// Sets the named columns of the row with this id.
    virtual void UpdateReport(int id, const wxVariantHash& values) = 0;
    /// Several rows in one transaction.
    virtual void UpdateReports(const Int2wxVariantHashHash& values) = 0;

private:
    wxDECLARE_ABSTRACT_CLASS(ErrorReportManagerIF);
};

class ErrorReportManager : public ErrorReportManagerIF
{
public:
    ErrorReportManager();
    ~ErrorReportManager() override;

    void LoadFile(const wxString& fileName) override;
    void AddReport(const wxString& url, const wxDateTime& time, const wxVariant& key) override;
    size_t GetReportUrlList(wxArrayString& urls) override;
    size_t GetReportList(wxVariantHashArray& list, wxString sortColumn, bool ascending) override;
    size_t GetReportList(wxVariantHashHash& list, wxString sortColumn, bool ascending) override;
    void UpdateReport(int id, const wxVariantHash& values) override;
    void UpdateReports(const Int2wxVariantHashHash& values) override;

    /// The declared columns of "reports", in their order.
    static ColumnDescArray Columns();
    /// Seconds since 1970 of a moment; -1 before 1970 or from 2038-01-19 03:14:07 UTC on.
    static long long TimeToStored(const wxDateTime& time);

private:
    /// Runs the query and calls `onRow` per row; the row count, 0 (logged) when the query fails.
    size_t eachRow(const wxString& query, const std::function<void(wxSQLite3ResultSet&)>& onRow);
    void updateLocked(int id, const wxVariantHash& values);
    wxString listQuery(const wxString& sortColumn, bool ascending) const;

    // One operation at a time on the one connection, whichever thread calls.
    std::recursive_mutex m_lock;
    wxSQLite3Database m_db;

    wxDECLARE_DYNAMIC_CLASS(ErrorReportManager);
};
