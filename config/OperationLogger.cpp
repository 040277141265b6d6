// Operations log and the start-up check of unfinished operations.
#include "config/OperationLogger.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/TextChars.h"
#include "config/CommunicationConfig.h"
#include "config/ConfigHelper2.h"
#include "config/ErrorPresenter.h"
#include "config/FileListHistory.h"
#include "config/wxSqliteHelper.h"

#include <atomic>
#include <unistd.h>

const char* const OperationChecker::SCAN_COMPORT_ADVICE =
    "Scanning or testing communication port process in the ECU Configuration dialog failed\n"
    "Maybe the settings are invalid, so the ECU Communication is now disabled\n\n"
    "Please re-enable it in the Preferences/ECU Communication dialog and check settings!";

struct OperationState
{
    wxString m_path;
    wxString m_currentDbFilename;
    InsertionOrderHash<wxString, wxString> m_errors;
};

namespace {
OperationState s_programState;
OperationState* s_state = &s_programState;
std::atomic<uint32_t> s_idCounter{0};

FileListHistoryManager history(int keep = 5)
{
    return FileListHistoryManager(s_state->m_path, "operations-", "db", keep);
}

// Unique within the process and across runs: the process id in the high bits, a counter below.
int64_t processUniqueId()
{
    return (static_cast<int64_t>(getpid()) << 24) | (++s_idCounter & 0xFFFFFF);
}
} // namespace

void OperationLoggerHelper::Init(const wxString& folder)
{
    s_state->m_path = folder;
}

wxString OperationLoggerHelper::GetNewDbFilename()
{
    if (s_state->m_currentDbFilename.empty())
        s_state->m_currentDbFilename = history().GetNewFilename();
    return s_state->m_currentDbFilename;
}

wxString OperationLoggerHelper::GetCurrentDbFilename()
{
    return s_state->m_currentDbFilename;
}

size_t OperationLoggerHelper::GetDbFileHistory(wxArrayString& list)
{
    return history().GetFileHistory(list);
}

bool OperationLoggerHelper::ManageHistory(int keep)
{
    if (keep < 1 || keep > 10)
        return false;
    return history(keep).ManageHistory();
}

wxString OperationLoggerHelper::GetPreviousDbFilename()
{
    wxArrayString files;
    GetDbFileHistory(files);
    return files.size() < 2 ? wxString() : files[files.size() - 2];
}

OperationLogger::OperationLogger() : m_db(std::make_unique<wxSQLite3Database>())
{
    const wxString file = OperationLoggerHelper::GetCurrentDbFilename();
    if (file.empty())
    {
        Logger::log(0, "OperationLogger: no operations file for this run");
        return;
    }
    wxSqliteHelper::OpenConnection(*m_db, file);
    checkDB();
}

OperationLogger::~OperationLogger()
{
    if (m_db->IsOpen())
    {
        try
        {
            m_db->Close();
        }
        catch (wxSQLite3Exception&)
        {
        }
    }
}

void OperationLogger::checkDB()
{
    ColumnDescArray columns;
    columns.Add(ColumnDesc("opdescr", "VARCHAR(55)"));
    columns.Add(ColumnDesc("status", "VARCHAR(10)", wxVariant("unknown")));
    columns.Add(ColumnDesc("pid", "integer", wxVariant("0")));
    columns.Add(ColumnDesc("otime", "integer"));
    ColumnDescArrayHash tables;
    tables["operations"] = columns;
    wxSqliteHelper::DatabaseCheck(*m_db, tables, wxEmptyString);
}

void OperationLogger::start(const wxString& name, int64_t id)
{
    m_name = name;
    m_id = id != 0 ? id : processUniqueId();
    try
    {
        wxSQLite3Statement st = m_db->PrepareStatement(
            "INSERT INTO operations (opdescr, status, pid, otime) VALUES (?, 'started', ?, ?);");
        st.Bind(1, name);
        st.Bind(2, wxLongLong(m_id));
        st.Bind(3, wxLongLong(FileListHistoryManager::Now()));
        st.ExecuteUpdate();
    }
    catch (wxSQLite3Exception&)
    {
        Logger::log(0, "OperationLogger::start() sql exception catched");
    }
}

void OperationLogger::stop()
{
    try
    {
        wxSQLite3Statement st =
            m_db->PrepareStatement("UPDATE operations SET status = 'stopped' WHERE opdescr = ? AND pid = ?;");
        st.Bind(1, m_name);
        st.Bind(2, wxLongLong(m_id));
        st.ExecuteUpdate();
    }
    catch (wxSQLite3Exception&)
    {
        Logger::log(0, "OperationLogger::stop() sql exception catched");
    }
}

void OperationChecker::CheckOperations()
{
    OperationLoggerHelper::Init(DirHelper::GetPath(DH_LOGS, true));
    OperationLoggerHelper::GetNewDbFilename();
    OperationLogger logger;
    OperationLoggerHelper::ManageHistory(5);
    const wxString previous = OperationLoggerHelper::GetPreviousDbFilename();
    if (!previous.empty())
    {
        wxSQLite3Database db;
        try
        {
            // Read only: a damaged previous file is reported, never rewritten.
            wxSqliteHelper::Open(db, previous, WXSQLITE_OPEN_READONLY);
            db.SetBusyTimeout(wxSqliteHelper::BUSY_TIMEOUT_MS);
            wxSQLite3ResultSet rs = db.ExecuteQuery(
                "SELECT otime, opdescr FROM operations WHERE status = 'started' ORDER BY otime ASC;");
            while (rs.NextRow())
                handleError(rs.IsNull(1) ? wxString() : wxSqliteHelper::Text(rs, 1),
                            rs.IsNull(0) ? 0 : rs.GetInt64(0).GetValue());
        }
        catch (wxSQLite3Exception&)
        {
            Logger::log(0, "OperationChecker::CheckOperations() sql exception");
        }
    }
    if (!s_state->m_errors.empty())
        showErrorDialog();
}

void OperationChecker::handleError(const wxString& name, int64_t)
{
    if (name != "scan_comport")
        return;
    s_state->m_errors[name] = SCAN_COMPORT_ADVICE;
    CommunicationConfig comm;
    ConfigMgrCommunication mgr(ConfigHelper2::getConfig(0));
    mgr.load(&comm);
    comm.comm_enabled = 0;
    if (!mgr.save(&comm))
        Logger::log(0, "OperationChecker: the ECU link could not be disabled in the settings file");
}

wxString OperationChecker::GetErrorText()
{
    wxString text = "The following operation did not completed successfully";
    for (const auto& entry : s_state->m_errors)
        text += wxString("\n") + TextChars::fromUtf8("\xE2\x80\xA2") + " " + entry.second;
    return text;
}

const InsertionOrderHash<wxString, wxString>& OperationChecker::GetErrors()
{
    return s_state->m_errors;
}

namespace {
OperationChecker::ErrorDialogShower& errorDialogShower()
{
    static OperationChecker::ErrorDialogShower shower;
    return shower;
}
} // namespace

void OperationChecker::SetErrorDialogShower(ErrorDialogShower shower)
{
    errorDialogShower() = std::move(shower);
}

void OperationChecker::showErrorDialog()
{
    if (errorDialogShower())
        errorDialogShower()(s_state->m_errors);
    else
        ErrorPresenter::get().showError("Error", GetErrorText());
}

OperationChecker::Scope::Scope() : InstanceScope(s_state) {}

OperationChecker::Scope::~Scope() = default;
