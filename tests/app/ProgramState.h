// What the tests that start the program object in a folder of their own share: the process-wide state a
// start changes, kept and put back; the window closed as the user closes it; the start-up layout database.
#pragma once

#include "app/FileCommandServices.h"
#include "app/QuorDeskController.h"
#include "app/ResourcesLogger.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "config/ConfigHelper2.h"
#include "config/ErrorPresenter.h"
#include "config/FileListHistory.h"
#include "config/LogDirManager.h"
#include "config/QDPreferences.h"
#include "config/RecentQuorFiles.h"
#include "config/wxSqliteHelper.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/wxsqlite3.h>

/// A fresh context, QUORDIR_RW unset and the working folder kept while it lives; at its end the modules the
/// controller retains, the program log, the error presenter, the resource log and the recent files are let
/// go of, and the earlier context, QUORDIR_RW and working folder are back.
class ProgramStateScope
{
public:
    ProgramStateScope() : m_previousContext(QuorContextHelper::setContext(nullptr))
    {
        m_hadRw = wxGetEnv("QUORDIR_RW", &m_rw);
        wxUnsetEnv("QUORDIR_RW");
        m_cwd = wxFileName::GetCwd();
    }
    ~ProgramStateScope()
    {
        QuorDeskController::releaseRetainedModules();
        Logger::closeLog();
        ErrorPresenter::install(nullptr);
        ResourcesLoggerHelper::Reset();
        FileListHistoryHelper::Clear();
        delete QuorContextHelper::setContext(m_previousContext);
        if (m_hadRw)
            wxSetEnv("QUORDIR_RW", m_rw);
        wxFileName::SetCwd(m_cwd);
    }
    ProgramStateScope(const ProgramStateScope&) = delete;
    ProgramStateScope& operator=(const ProgramStateScope&) = delete;

private:
    QuorContext* m_previousContext;
    wxString m_rw;
    bool m_hadRw = false;
    wxString m_cwd;
};

/// What a start sets up through the helpers and is put back at the end: the folders, the settings, the
/// preferences, the working folders and the recent files.
struct ProgramScopes
{
    DirHelper::Scope dirs;
    ConfigHelper2::Scope settings;
    QDPreferences::Scope preferences;
    LogDirManager::Scope workingDirs;
    RecentQuorFiles::Scope recent;
};

/// While it lives, the file chooser answers `path`, as when the user picks that file.
class ChosenFile
{
public:
    explicit ChosenFile(const wxString& path) : m_scope(answering(path)) {}

private:
    static FileCommandServices answering(const wxString& path)
    {
        FileCommandServices services;
        services.chooseFile = [path](wxWindow*, const wxString&, const wxString&, const wxString&,
                                     const wxString&, bool, wxString& chosen) {
            chosen = path;
            return true;
        };
        return services;
    }

    FileCommandServices::Scope m_scope;
};

/// Closes `frame` (when it is still up) as the user closes it and waits (20 s at most) until it is gone, so
/// that the next test looking for windows by id does not find it.
inline void CloseAndWait(wxWindow* frame)
{
    auto alive = [frame] { return frame && wxTopLevelWindows.Find(frame); };
    if (alive())
        frame->Close(true);
    EXPECT_TRUE(runEventLoopUntil([&] { return !alive(); }, 20000));
}

/// Fills the layout database `file` from the application tests' schema and start-up scripts.
inline ::testing::AssertionResult FillStartLayout(const wxString& file)
{
    wxSQLite3Database db;
    db.Open(file);
    for (const char* script : {"schema.sql", "start.sql"})
        if (!wxSqliteHelper::ExecuteFromFile(&db, QUOR_TEST_DATA_DIR "/layout/" + wxString(script)))
            return ::testing::AssertionFailure() << "the layout script " << script << " failed";
    db.Close();
    return ::testing::AssertionSuccess();
}
