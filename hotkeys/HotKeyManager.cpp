#include "hotkeys/HotKeyManager.h"

#include "common/Logger.h"
#include "common/QuorException.h"
#include "common/QuorMessage.h"
#include "config/UserLog.h"
#include "config/wxSqliteHelper.h"
#include "hotkeys/HotKeyStore.h"
#include "hotkeys/KeyBind.h"

#include <wx/arrimpl.cpp>
#include <wx/event.h>
#include <wx/filefn.h>
#include <wx/object.h>

#include <map>
#include <memory>
#include <string>

WX_DEFINE_OBJARRAY(HotKeyDescArray);

Int2StringHash* wxHotKeyManager::m_numpadKeycodes = wxHotKeyManager::InitNumpadKeyCodes();

namespace {
struct Registered
{
    wxString title;
    std::vector<HotKeyBinding> events;
};

std::map<wxString, Registered>& registry()
{
    static std::map<wxString, Registered> profiles;
    return profiles;
}

void missingFile(const wxString& path)
{
    StringHash values;
    values["filename"] = path;
    UserLog::vLog(QuorMessageHashHelper::GetQuorMsg("db_file_not_exists", &values));
}
} // namespace

void wxHotKeyManager::RegisterDefaultProfile(const wxString& className,
                                             const std::vector<HotKeyBinding>& events, const wxString& title)
{
    registry()[className] = Registered{title.empty() ? className : title, events};
}

std::vector<HotKeyBinding> wxHotKeyManager::DefaultBindings(const wxString& className)
{
    const auto found = registry().find(className);
    return found == registry().end() ? std::vector<HotKeyBinding>() : found->second.events;
}

wxString wxHotKeyManager::DefaultTitle(const wxString& className)
{
    const auto found = registry().find(className);
    return found == registry().end() ? className : found->second.title;
}

wxArrayString wxHotKeyManager::RegisteredClasses()
{
    wxArrayString names;
    for (const auto& entry : registry())
        names.Add(entry.first);
    return names;
}

Int2StringHash* wxHotKeyManager::InitNumpadKeyCodes()
{
    auto* table = new Int2StringHash;
    for (int code = WXK_NUMPAD_SPACE; code <= WXK_NUMPAD_DIVIDE; ++code)
        (*table)[code] = wxKeyBind::NumPadKeyStrokeToString(code);
    for (int code = WXK_NUMPAD0; code <= WXK_NUMPAD9; ++code)
        (*table)[code] = wxString::Format("NumPad %i", code - WXK_NUMPAD0);
    return table;
}

wxString wxHotKeyManager::NumPadKeyStrokeToString(int keyCode)
{
    const auto found = m_numpadKeycodes->find(keyCode);
    return found == m_numpadKeycodes->end() ? wxString() : found->second;
}

wxHotKeyManager::wxHotKeyManager(wxObject* widget)
{
    const wxClassInfo* info = widget ? widget->GetClassInfo() : nullptr;
    loadByClassName(info && info->GetClassName() ? wxString(info->GetClassName()) : wxString());
}

wxHotKeyManager::wxHotKeyManager(const wxString& className)
{
    loadByClassName(className);
}

void wxHotKeyManager::loadByClassName(const wxString& className)
{
    m_className = className;
    const wxString folder = HotKeyStore::Folder();
    // A class that ships a profile finds it installed on first use of a fresh hot-keys folder.
    if (!DefaultBindings(className).empty())
        HotKeyStore::EnsureInstalled(folder, className);
    const wxString profilesFile = folder + "profiles.db";
    const wxString targetsFile = folder + "targets.db";
    if (!wxFileExists(profilesFile))
    {
        missingFile(profilesFile);
        return;
    }
    if (!wxFileExists(targetsFile))
    {
        missingFile(targetsFile);
        return;
    }
    try
    {
        wxSQLite3Database* db = wxSQLite3DbManager::Open(profilesFile);
        if (!db)
            return;
        wxSqliteHelper::AttachDB(db, "targetdb", targetsFile);
        // Two profiles in use for one class: the oldest one counts.
        wxSQLite3Statement query = db->PrepareStatement(
            "SELECT profiles.filename, targets.symboltablefile FROM profiles INNER JOIN "
            "targets ON profiles.target_id = targets.id WHERE targets.class_symbol = ? AND "
            "profiles.isuse = 1 ORDER BY profiles.id, targets.id");
        query.Bind(1, className);
        wxSQLite3ResultSet row = query.ExecuteQuery();
        if (!row.NextRow() || row.IsNull(0))
        {
            UserLog::uLog(UL_ERROR, "Cant find any hotkey profile this class.");
            return;
        }
        const wxString profileName = wxSqliteHelper::Text(row, 0, wxString());
        const wxString eventsName = wxSqliteHelper::Text(row, 1, wxString());
        row.Finalize();
        // The databases name files of the hot-keys folder; anything else is not followed.
        if (!HotKeyStore::IsBareFileName(profileName) || !HotKeyStore::IsBareFileName(eventsName))
        {
            UserLog::uLog(UL_ERROR, "The hot-key profile of " + className +
                                        " names a file outside the hot-keys "
                                        "folder: " +
                                        profileName + ", " + eventsName);
            return;
        }
        m_eventsDbFile = folder + eventsName;
        m_profileDbFile = folder + profileName;
    }
    catch (wxSQLite3Exception& e)
    {
        // One damaged file must not break every widget of the class: no bindings, one line.
        UserLog::uLog(UL_ERROR, e.GetMessage());
        return;
    }
    catch (...)
    {
        Logger::log(0, "wxHotKeyManager: the hot-key profile of " + className + " cannot be read from " +
                           profilesFile + ": " + DescribeCurrentException());
        return;
    }
    ParseConfigFile(wxString());
}

void wxHotKeyManager::ParseConfigFile(const wxString& profileDbFile)
{
    if (!profileDbFile.empty())
        m_profileDbFile = profileDbFile;
    if (!wxFileExists(m_profileDbFile))
    {
        missingFile(m_profileDbFile);
        return;
    }
    if (!wxFileExists(m_eventsDbFile))
    {
        missingFile(m_eventsDbFile);
        return;
    }
    try
    {
        wxSQLite3Database* db = wxSQLite3DbManager::Open(m_profileDbFile);
        if (!db)
            return;
        if (!db->TableExists("hotkeys"))
            db->ExecuteUpdate(HotKeyStore::HotKeysTableSql());
        wxSqliteHelper::AttachDB(db, "eventsdb", m_eventsDbFile);
        // In the order the keys were bound: a key bound to two events runs the one bound first.
        wxSQLite3ResultSet rows =
            db->ExecuteQuery("SELECT hotkeyevent.symbol, hotkeys.keystring FROM hotkeys INNER "
                             "JOIN hotkeyevent ON hotkeys.event_id = hotkeyevent.event_id "
                             "ORDER BY hotkeys.id");
        while (rows.NextRow())
        {
            const wxString key = wxSqliteHelper::Text(rows, 1, wxString());
            if (key.empty() || m_hotkeys.find(key) != m_hotkeys.end())
                continue;
            m_hotkeys[key] = wxSqliteHelper::Text(rows, 0, wxString());
            m_order.push_back(key);
        }
    }
    catch (wxSQLite3Exception& e)
    {
        UserLog::uLog(UL_ERROR, e.GetMessage());
    }
    catch (...)
    {
        Logger::log(0, "wxHotKeyManager: the hot keys cannot be read from " + m_profileDbFile + ": " +
                           DescribeCurrentException());
    }
}

void wxHotKeyManager::RefreshHotKeys()
{
    m_hotkeys.clear();
    m_order.clear();
    ParseConfigFile(wxString());
}

wxString wxHotKeyManager::GetEvent(wxKeyEvent& event, const wxString& remove)
{
    wxString key = wxKeyBind::EventText(event);
    if (key.empty())
        return key;
    if (!remove.empty())
        key.Replace(remove, wxString());
    const auto found = m_hotkeys.find(key);
    return found == m_hotkeys.end() ? wxString() : found->second;
}

void wxHotKeyManager::GetHotKeyList(HotKeyDescArray& list, const wxArrayString* leaveOut)
{
    // A manager that found no profile told the user once; help panels painted from it list nothing.
    if (m_profileDbFile.empty())
        return;
    try
    {
        wxSQLite3Database* db = wxSQLite3DbManager::Open(m_profileDbFile);
        if (!db)
            return;
        wxSqliteHelper::AttachDB(db, "eventsdb", m_eventsDbFile);
        wxSQLite3ResultSet rows = db->ExecuteQuery(
            "SELECT hotkeyevent.symbol, hotkeyevent.title, hotkeys.keystring FROM hotkeys INNER JOIN "
            "hotkeyevent ON hotkeys.event_id = hotkeyevent.event_id ORDER BY hotkeyevent.title, "
            "hotkeys.id");
        while (rows.NextRow())
        {
            if (leaveOut && leaveOut->Index(wxSqliteHelper::Text(rows, 0, wxString()), true) != wxNOT_FOUND)
                continue;
            list.Add(HotKeyDesc{wxSqliteHelper::Text(rows, 1, wxString()),
                                wxSqliteHelper::Text(rows, 2, wxString())});
        }
    }
    catch (wxSQLite3Exception& e)
    {
        UserLog::uLog(UL_ERROR, e.GetMessage());
    }
}

wxString wxHotKeyManager::GetHotKeyStringBySymbol(const wxString& symbol) const
{
    wxString keys;
    for (const wxString& key : m_order)
        if (m_hotkeys.find(key)->second == symbol)
            keys += key + ", ";
    return keys.empty() ? keys : keys.RemoveLast(2);
}

wxString wxHotKeyManager::GetHotKeyTitleBySymbol(const wxString& symbol)
{
    if (m_eventsDbFile.empty())
        return wxString();
    try
    {
        wxSQLite3Database* db = wxSQLite3DbManager::Open(m_eventsDbFile);
        if (!db)
            return wxString();
        wxSQLite3Statement query = db->PrepareStatement("SELECT title FROM hotkeyevent WHERE symbol = ?");
        query.Bind(1, symbol);
        wxSQLite3ResultSet row = query.ExecuteQuery();
        return row.NextRow() ? wxSqliteHelper::Text(row, 0, wxString()) : wxString();
    }
    catch (wxSQLite3Exception& e)
    {
        UserLog::uLog(UL_ERROR, e.GetMessage());
    }
    catch (...)
    {
        Logger::log(0, "wxHotKeyManager: the title of the hot-key event " + symbol + " cannot be read from " +
                           m_eventsDbFile + ": " + DescribeCurrentException());
    }
    return wxString();
}

std::vector<HotKeyBinding> gridEditingKeys(const char* prefix)
{
    static const HotKeyBinding shared[] = {
        {"INC_SMALL", "Increase value (small step)", 'E', 0},
        {"INC_LARGE", "Increase value (large step)", 'R', 0},
        {"DEC_SMALL", "Decrease value (small step)", 'W', 0},
        {"DEC_LARGE", "Decrease value (large step)", 'Q', 0},
        {"NAVIGATE_LEFT", "Move left", WXK_LEFT, 0},
        {"NAVIGATE_RIGHT", "Move right", WXK_RIGHT, 0},
        {"NAVIGATE_UP", "Move up", WXK_UP, 0},
        {"NAVIGATE_DOWN", "Move down", WXK_DOWN, 0},
        {"NAVIGATE_AND_COPY_LEFT", "Move left and copy", WXK_LEFT, wxMOD_SHIFT},
        {"NAVIGATE_AND_COPY_RIGHT", "Move right and copy", WXK_RIGHT, wxMOD_SHIFT},
        {"NAVIGATE_AND_COPY_UP", "Move up and copy", WXK_UP, wxMOD_SHIFT},
        {"NAVIGATE_AND_COPY_DOWN", "Move down and copy", WXK_DOWN, wxMOD_SHIFT},
        {"NAVIGATE_AND_HIGHLIGHT_LEFT", "Select to the left", WXK_LEFT, wxMOD_CONTROL},
        {"NAVIGATE_AND_HIGHLIGHT_RIGHT", "Select to the right", WXK_RIGHT, wxMOD_CONTROL},
        {"NAVIGATE_AND_HIGHLIGHT_UP", "Select upwards", WXK_UP, wxMOD_CONTROL},
        {"NAVIGATE_AND_HIGHLIGHT_DOWN", "Select downwards", WXK_DOWN, wxMOD_CONTROL},
    };
    // The bindings point at their symbols: the full names live as long as the program, one set a prefix.
    static std::map<std::string, std::vector<std::string>> names;
    std::vector<std::string>& full = names[prefix];
    if (full.empty())
        for (const HotKeyBinding& key : shared)
            full.push_back(std::string(prefix) + key.symbol);
    std::vector<HotKeyBinding> keys;
    for (size_t i = 0; i < full.size(); ++i)
        keys.push_back({full[i].c_str(), shared[i].title, shared[i].keyCode, shared[i].modifiers});
    return keys;
}
