// Shared test scaffolding of the settings tests: a scoped folder registry over a temp folder, a
// recording error presenter, and a recorder of the SQL statements a connection runs.
#pragma once
#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "config/ErrorPresenter.h"
#include "tests/support/TempDir.h"

#include <wx/wxsqlite3.h>

#include <sqlite3.h>
#include <string>
#include <vector>

/// A temp folder registered as the configuration and logs folders, with a fresh settings registry.
class ConfigFolders
{
public:
    ConfigFolders()
    {
        wxFileName::Mkdir(m_temp.file("config"));
        wxFileName::Mkdir(m_temp.file("logs"));
        DirHelper::SetPath(DH_CONFIG, m_temp.file("config"));
        DirHelper::SetPath(DH_LOGS, m_temp.file("logs"));
        ConfigHelper2::init();
    }
    wxString config(const wxString& name = wxEmptyString) const { return m_temp.file("config/" + name); }
    wxString logs(const wxString& name = wxEmptyString) const { return m_temp.file("logs/" + name); }
    const TempDir& temp() const { return m_temp; }

private:
    TempDir m_temp;
    DirHelper::Scope m_dirs;
    ConfigHelper2::Scope m_registry;
};

class RecordingPresenter : public ErrorPresenterIF
{
public:
    void showError(const wxString& caption, const wxString& text) override
    {
        errors.push_back(caption + "|" + text);
    }
    void showInfo(const wxString& caption, const wxString& text) override
    {
        infos.push_back(caption + "|" + text);
    }
    void userLog(int type, const wxString& text) override
    {
        lines.push_back(wxString::Format("%d|", type) + text);
    }
    void userMessage(const wxString& name, const std::map<wxString, wxString>& params) override
    {
        wxString line = name;
        for (const auto& p : params)
            line += "|" + p.first + "=" + p.second;
        messages.push_back(line);
    }
    std::vector<wxString> errors, infos, lines, messages;
};

/// A connection that records every statement it prepares once tracing is on (schema checks, inserts ...).
class TracedDatabase : public wxSQLite3Database
{
public:
    ~TracedDatabase() override { stopTrace(); }
    void startTrace()
    {
        statements.clear();
        sqlite3_trace_v2(static_cast<sqlite3*>(GetDatabaseHandle()), SQLITE_TRACE_STMT,
                         &TracedDatabase::callback, this);
    }
    void stopTrace()
    {
        if (IsOpen())
            sqlite3_trace_v2(static_cast<sqlite3*>(GetDatabaseHandle()), 0, nullptr, nullptr);
    }
    /// Recorded statements other than queries (the helper's PRAGMA and SELECT lookups).
    std::vector<std::string> changes() const
    {
        std::vector<std::string> out;
        for (const auto& s : statements)
        {
            std::string head = s.substr(0, 6);
            for (char& ch : head)
                ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
            if (head != "PRAGMA" && head != "SELECT")
                out.push_back(s);
        }
        return out;
    }
    std::vector<std::string> statements;

private:
    static int callback(unsigned, void* self, void* stmt, void*)
    {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        static_cast<TracedDatabase*>(self)->statements.push_back(sql ? sql : "");
        return 0;
    }
};
