// Fills a fresh flag database with rows chosen by the input (typed values, NULLs, bad ids, long texts; see
// FuzzStores.h) and loads it twice, reading every flag and state as the flag gauge and the editor do:
// no crash, and both loads read the same.
#include "descriptors/FlagDescStore.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzStores.h"

#include <wx/filefn.h>
#include <wx/wxsqlite3.h>

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

namespace {
std::string read(QuorFlagDescManager& store)
{
    std::string out;
    QuorFlagDescArray all;
    store.GetAllDesc(all);
    for (const QuorFlagDesc* flag : all)
    {
        out +=
            (flag->GetText("name") + "|" + flag->GetText("title") + "|" + flag->GetText("group_title") + "\n")
                .ToStdString();
        for (const auto& entry : flag->m_states)
        {
            QuorFlagStateDesc state = entry.second;
            out +=
                (state.GetText() + "|" + state.GetForegroundColor().GetAsString() + "|" +
                 state.GetBackgroundColor2().GetAsString() + "|" +
                 wxString::Format("%d %d %ld\n", state.IsFlash(), state.GetFlashInterval(), state.GetValue()))
                    .ToStdString();
            state.ParseColors();
            state.GetImage();
            const auto id = state.m_props.find("id");
            long stateId = 0;
            if (id != state.m_props.end() && id->second.Convert(&stateId))
                store.GetQuorFlagStateDescById(static_cast<int>(stateId)).GetText();
        }
        store.GetQuorFlagDesc(static_cast<int>(flag->GetLong("id")));
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const wxString file = fuzzfiles::folder("flagstore") + "/flags.db";
    if (wxFileExists(file))
        wxRemoveFile(file);
    {
        wxSQLite3Database db;
        db.Open(file);
        ColumnDescArrayHash tables = QuorFlagDescManager::FlagTables();
        wxSqliteHelper::DatabaseCheck(db, tables, wxString());
        db.Close();
    }
    try
    {
        fuzzstores::fillRows(file,
                             fuzzstores::fields(std::string(reinterpret_cast<const char*>(data), size)));
    }
    catch (const wxSQLite3Exception&)
    {
        // A row the table refuses ends the filling; the rows before it stay.
    }
    QuorFlagDescManager store;
    if (!store.LoadDescriptorFromFile(file))
        return 0;
    const std::string first = read(store);
    if (!store.LoadDescriptorFromFile(file) || read(store) != first)
        abort();
    return 0;
}
