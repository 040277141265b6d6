// Builds the hot-key folder's databases from the input and loads, lists and looks up the profile in use:
// damaged, foreign or hostile databases (wrong types, nulls, names that leave the folder) must leave the
// manager without bindings or with bindings of the folder's own files, and never crash; the profile
// menu's read of the targets table gives titles or says why it gave none, and so does the profile editor's
// opening of a profile with its events.
//
// The input is four parts cut at "=====" lines: targets.db, profiles.db, the events database
// "events.db" and the profile database "mine.db". A part starting with "SQL\n" is a script run on a new
// database (failing statements skipped); any other part is the file's bytes.
#include "common/DirHelper.h"
#include "common/TextChars.h"
#include "config/wxSqliteHelper.h"
#include "fuzz/FuzzFiles.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/HotKeyStore.h"

#include <wx/event.h>
#include <wx/filefn.h>
#include <wx/tokenzr.h>
#include <wx/wxsqlite3.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

namespace {
void make(const wxString& path, const std::string& part)
{
    if (wxFileExists(path))
        wxRemoveFile(path);
    if (part.compare(0, 4, "SQL\n") != 0)
    {
        fuzzfiles::put(path, part);
        return;
    }
    try
    {
        wxSQLite3Database db;
        db.Open(path);
        // The script as the program's texts come to the database: characters only.
        wxStringTokenizer statements(TextChars::charactersOnly(TextChars::fromUtf8(part.substr(4).c_str())),
                                     ";");
        while (statements.HasMoreTokens())
        {
            const wxString sql = statements.GetNextToken();
            try
            {
                if (!sql.Strip(wxString::both).empty())
                    db.ExecuteUpdate(sql);
            }
            catch (wxSQLite3Exception&)
            {
            }
        }
        db.Close();
    }
    catch (wxSQLite3Exception&)
    {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const wxString folder = [] {
        const wxString made = fuzzfiles::folder("hotkeys");
        DirHelper::SetPath(DH_HOTKEYS, made);
        return made + "/";
    }();
    const std::vector<std::string> parts = fuzzfiles::split(data, size, 4);
    const char* names[] = {"targets.db", "profiles.db", "events.db", "mine.db"};
    wxSQLite3DbManager::cleanUp();
    for (size_t i = 0; i < 4; ++i)
        make(folder + names[i], parts[i]);

    wxHotKeyManager keys("FuzzGrid");
    // Whatever was loaded names files of the folder only.
    for (const wxString& file : {keys.GetProfileDbFile(), keys.GetEventsDbFile()})
        if (!file.empty() && (!file.StartsWith(folder) || file.Mid(folder.size()).Contains("/")))
            abort();
    for (int code : {int('E'), int('K'), int(WXK_NUMPAD0), int(WXK_F1), int(WXK_SHIFT)})
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetControlDown(code == 'K');
        keys.GetEvent(event, "");
        keys.GetEvent(event, "Ctrl+");
    }
    HotKeyDescArray list;
    keys.GetHotKeyList(list);
    wxArrayString leaveOut;
    leaveOut.Add("INC");
    keys.GetHotKeyList(list, &leaveOut);
    keys.GetHotKeyStringBySymbol("INC");
    keys.GetHotKeyTitleBySymbol("INC");
    keys.RefreshHotKeys();

    wxArrayString titles;
    wxString error;
    if (!HotKeyStore::ReadTargetTitles(folder, titles, error) && (error.empty() || !titles.empty()))
        abort();

    // The profile editor opens "mine.db" with the events attached: a refusal names its reason and lists
    // no command.
    wxSQLite3Database profile;
    wxArrayString commands;
    wxString refused;
    if (!HotKeyStore::OpenProfile(profile, folder + "mine.db", folder + "events.db", commands, refused) &&
        (refused.empty() || !commands.empty()))
        abort();
    return 0;
}
