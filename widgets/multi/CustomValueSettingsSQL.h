// The stored records of the custom-value gauges: a title and a gauge text under a unique id the user
// chooses, kept in "customvaluegauge.db" of the configuration folder (table "customvalues"). One store
// serves the whole program; it holds every record in memory and writes each change to the file first.
#pragma once

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/string.h>
#include <wx/wxsqlite3.h>

class CustomValueDescr
{
public:
    CustomValueDescr();
    CustomValueDescr(const wxString& id, const wxString& title, const wxString& gaugeText);

    /// The gauge text of a record that is not stored: two lines asking for a configuration.
    static const wxString DefaultGaugeText;

    wxString m_id;
    wxString m_title;
    wxString m_gaugeText;
};

WX_DECLARE_OBJARRAY(CustomValueDescr, CustomValueDescrA);

class CustomValueSettingsSQL
{
public:
    CustomValueSettingsSQL() = delete;

    /// Opens the file (creating it and its table when missing) and loads the records, once. A file that
    /// cannot be opened is logged once and leaves the store empty and unopened: look-ups give the
    /// default record and saves fail.
    static void Init();
    static void checkDB();
    static void getDescriptorsFromSQL();
    /// Adds or updates the record; false (nothing changed) for an empty id or a failed write.
    static bool saveDescriptor(const wxString& id, const wxString& title, const wxString& gaugeText);
    /// Deletes the record; false for an unknown id or a failed delete.
    static bool removeDescriptor(const wxString& id);
    /// A copy of the record, or the default record for an empty or unknown id.
    static CustomValueDescr findDescriptorById(const wxString& id);
    static wxArrayString& getAllIds() { return m_indices; }
    static CustomValueDescrA& getAllDescriptors() { return m_descriptors; }
    /// The position of the id; -1 for an empty or unknown one.
    static int getDescrPosition(const wxString& id);
    static bool IsOpen() { return m_db.IsOpen(); }
    /// Closes the file and forgets the records, so the next Init reads the configuration folder anew.
    static void Reset();

    static CustomValueDescrA m_descriptors;
    static wxArrayString m_indices;
    static bool m_init;
    static wxString m_dbName;
    static wxSQLite3Database m_db;
};
