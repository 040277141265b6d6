// The operations log: long operations (the port scan) write "started" before and "stopped" after into
// this run's "operations-<seconds>.db"; the next start finds what a crash interrupted and undoes the
// setting that led to it.
#pragma once

#include "common/InsertionOrderHash.h"
#include "common/InstanceScope.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>

class wxSQLite3Database;

class OperationLoggerHelper
{
public:
    static void Init(const wxString& folder);
    /// This run's file, fixed by the first call.
    static wxString GetNewDbFilename();
    static wxString GetCurrentDbFilename();
    static size_t GetDbFileHistory(wxArrayString& list);
    /// Keeps the newest `keep` files (1..10); false and nothing deleted otherwise.
    static bool ManageHistory(int keep);
    /// The newest file before this run's; empty when there is none.
    static wxString GetPreviousDbFilename();
};

class OperationLogger
{
public:
    OperationLogger();
    ~OperationLogger();
    OperationLogger(const OperationLogger&) = delete;
    OperationLogger& operator=(const OperationLogger&) = delete;

    /// Records `name` as started; id 0 asks for a process-unique id.
    void start(const wxString& name, int64_t id);
    /// Marks the operation last started as stopped.
    void stop();
    int64_t currentId() const { return m_id; }

private:
    void checkDB();

    std::unique_ptr<wxSQLite3Database> m_db;
    wxString m_name;
    int64_t m_id = 0;
};

class OperationChecker
{
public:
    /// The start-up check: fixes this run's file, prunes to five files, applies the remedy of every
    /// operation the previous run left "started" and shows the advice once.
    static void CheckOperations();
    static void handleError(const wxString& name, int64_t startTime);
    static void showErrorDialog();
    /// Who shows the advice: the window layer installs its dialog; without one the error presenter
    /// shows the text.
    using ErrorDialogShower = std::function<void(const InsertionOrderHash<wxString, wxString>& errors)>;
    static void SetErrorDialogShower(ErrorDialogShower shower);
    /// The heading and one bullet line per advice text.
    static wxString GetErrorText();
    static const InsertionOrderHash<wxString, wxString>& GetErrors();

    static const char* const SCAN_COMPORT_ADVICE;

    /// Fresh static state of the helper and the checker for its lifetime (a new program run).
    class Scope : public InstanceScope<struct OperationState>
    {
    public:
        Scope();
        ~Scope();
    };
};
