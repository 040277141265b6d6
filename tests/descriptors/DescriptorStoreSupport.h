// Shared pieces of the store tests: a config folder of their own, a descriptor database made from
// fixture SQL, and a user log that keeps what it is shown.
#pragma once

#include "common/DirHelper.h"
#include "config/UserLog.h"
#include "descriptors/GaugeDescManagerSQL.h"
#include "tests/support/TempDir.h"

#include <wx/wxsqlite3.h>

#include <memory>
#include <vector>

namespace descstest {

class KeptLog : public UserLogSinkIF
{
public:
    void vLog(const QuorMessage& message, UserLogLineSize, ShowPolicy) override { shown.push_back(message); }
    std::vector<QuorMessage> shown;
};

inline const char* const FixtureSchema[] = {
    "create table descriptors (id integer primary key autoincrement, name text unique, type text, numformat "
    "text, "
    "unit text, Lo float, Hi float, MajorDiv integer, MinorDiv integer, scale integer, StartAngle integer, "
    "EndAngle integer, VD integer, LD integer, TickTextRadius float)",
    "create table colored_areas (id integer primary key autoincrement, min float, max float, colorname text, "
    "desc_id integer)",
    "create table symbolgroups (id integer primary key, title text)",
    "create table symbols (id integer primary key, name text unique, type text, title text, group_id "
    "integer)",
};

inline void Execute(const wxString& file, std::initializer_list<const char*> statements)
{
    wxSQLite3Database db;
    db.Open(file);
    for (const char* sql : statements)
        db.ExecuteUpdate(sql);
    db.Close();
}

/// A store over a temp config folder with a fixture descriptor database "k7.db".
struct StoreFixture
{
    StoreFixture()
    {
        DirHelper::SetPath(DH_CONFIG, dir.path());
        GaugeDescManagerSQL::s_showMessage = [this](const wxString& text) { boxes.push_back(text); };
        descFile = dir.file("k7.db");
        wxSQLite3Database db;
        db.Open(descFile);
        for (const char* sql : FixtureSchema)
            db.ExecuteUpdate(sql);
        db.Close();
        store = std::make_unique<GaugeDescManagerSQL>(nullptr);
    }
    ~StoreFixture() { GaugeDescManagerSQL::s_showMessage = nullptr; }

    DirHelper::Scope dirs;
    TempDir dir;
    KeptLog log;
    UserLog::Scoped logScope{&log};
    std::vector<wxString> boxes;
    wxString descFile;
    std::unique_ptr<GaugeDescManagerSQL> store;
};

} // namespace descstest
