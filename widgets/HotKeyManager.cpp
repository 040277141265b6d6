/*
 * Finds out which event symbol a key press runs for a given widget class. On construction load()
 * takes the user's stored profile from the hot-key databases or, failing that, the default profile
 * registered for the class. Either way the bindings end up as key strings such as "Ctrl+Shift+S",
 * and GetEvent spells the pressed key the same way and compares texts. Default profiles are copied
 * at construction, so a class must register its own before its manager is created.
 */
#include "widgets/HotKeyManager.h"

#include "config/wxSqliteHelper.h"
#include "common/DirHelper.h"
#include "common/Logger.h"

#include <wx/arrimpl.cpp>
#include <wx/event.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/object.h>
#include <wx/wxsqlite3.h>

#include <algorithm>
#include <map>

// Generates the array's code for copying and deleting elements; it needs the complete HotKeyDesc
// and the arrimpl.cpp include above.
WX_DEFINE_OBJARRAY(HotKeyDescArray);

namespace {

// Being local to the function, the map is built on first use, so a class may register its profile
// even during static initialisation.
std::map<wxString, std::vector<HotKeyBinding>>& profiles()
{
    static std::map<wxString, std::vector<HotKeyBinding>> registry;
    return registry;
}

// Names for codes that neither print as a character nor fall into a numbered range, null for the
// rest. These texts are compared with the key strings in stored profiles, so changing a spelling
// cuts off the bindings saved with it.
const char* namedKey(int code)
{
    switch (code)
    {
    case 8:
        return "Backspace";
    case 9:
        return "Tab";
    case 13:
        return "Enter";
    case 27:
        return "Esc";
    case 32:
        return "Space";
    case 127:
        return "Del";
    case 300:
        return "Start";
    case 305:
        return "Clear";
    case 309:
        return "Menu";
    case 310:
        return "Pause";
    case 311:
        return "CapsLock";
    case 312:
        return "End";
    case 313:
        return "Home";
    case 314:
        return "Left";
    case 315:
        return "Up";
    case 316:
        return "Right";
    case 317:
        return "Down";
    case 318:
        return "Select";
    case 319:
        return "Print";
    case 320:
        return "Executa";
    case 321:
        return "Snapshot";
    case 322:
        return "Insert";
    case 323:
        return "Help";
    case 334:
        return "Multiply";
    case 335:
        return "Add";
    case 336:
        return "Separator";
    case 337:
        return "Substract";
    case 338:
        return "Decimal";
    case 339:
        return "Divide";
    case 364:
        return "NumLock";
    case 365:
        return "Scroll";
    case 366:
        return "PageUp";
    case 367:
        return "PageDown";
    case 368:
        return "NUMPAD_SPACE";
    case 369:
        return "NUMPAD_TAB";
    case 370:
        return "NUMPAD_ENTER";
    case 375:
        return "NUMPAD_HOME";
    case 376:
        return "NUMPAD_LEFT";
    case 377:
        return "NUMPAD_UP";
    case 378:
        return "NUMPAD_RIGHT";
    case 379:
        return "NUMPAD_DOWN";
    case 380:
        return "NUMPAD_PAGEUP";
    case 381:
        return "NUMPAD_PAGEDOWN";
    case 382:
        return "NUMPAD_END";
    case 383:
        return "NUMPAD_BEGIN";
    case 384:
        return "NUMPAD_INSERT";
    case 385:
        return "NUMPAD_DELETE";
    case 386:
        return "NUMPAD_EQUAL";
    case 387:
        return "NUMPAD_MULTIPLY";
    case 388:
        return "NUMPAD_ADD";
    case 389:
        return "NUMPAD_SEPARATOR";
    case 390:
        return "NUMPAD_SUBTRACT";
    case 391:
        return "NUMPAD_DECIMAL";
    case 392:
        return "NUMPAD_DIVIDE";
    default:
        return nullptr;
    }
}

} // namespace

wxString wxHotKeyManager::KeyName(int keyCode)
{
    if (const char* name = namedKey(keyCode))
        return name;
    // The numbered ranges count from their first key: 326 gives "NUMPAD2", 344 gives "F5" and 372
    // gives "NUMPAD_F2".
    if (keyCode >= 324 && keyCode <= 333)
        return wxString::Format("NUMPAD%d", keyCode - 324);
    if (keyCode >= 340 && keyCode <= 363)
        return wxString::Format("F%d", keyCode - 339);
    if (keyCode >= 371 && keyCode <= 374)
        return wxString::Format("NUMPAD_F%d", keyCode - 370);
    // Space (32) and Del (127) lie just outside this range because they were already named above.
    if (keyCode > 32 && keyCode < 127)
        return wxString(wxUniChar(keyCode));
    return "???";
}

// The fixed order of the modifiers gives one combination one spelling, which the text comparison
// in GetEvent relies on. Code 83 with Shift and Control gives "Ctrl+Shift+S", whichever was
// pressed first.
wxString wxHotKeyManager::KeyString(int keyCode, int modifiers)
{
    wxString text;
    auto add = [&text](const wxString& part) {
        if (!text.empty())
            text += "+";
        text += part;
    };
    if (modifiers & wxMOD_CONTROL)
        add("Ctrl");
    if (modifiers & wxMOD_ALT)
        add("Alt");
    if (modifiers & wxMOD_SHIFT)
        add("Shift");
    add(KeyName(keyCode));
    return text;
}

// Affects only managers created afterwards; existing ones hold their own copies of the events and
// bindings.
void wxHotKeyManager::RegisterDefaultProfile(const wxString& className,
                                             const std::vector<HotKeyBinding>& events)
{
    profiles()[className] = events;
}

std::vector<HotKeyBinding> wxHotKeyManager::DefaultBindings(const wxString& className)
{
    const auto found = profiles().find(className);
    return found == profiles().end() ? std::vector<HotKeyBinding>() : found->second;
}

wxHotKeyManager::wxHotKeyManager(wxObject* target)
{
    // The class information is that of the object's actual class if it declares wx run-time
    // information, otherwise that of the nearest base that does. A null target leads to an empty
    // class name, for which no stored profile is searched.
    const wxClassInfo* info = target ? target->GetClassInfo() : nullptr;
    load(info ? wxString(info->GetClassName()) : wxString());
}

wxHotKeyManager::wxHotKeyManager(const wxString& className)
{
    load(className);
}

void wxHotKeyManager::load(const wxString& className)
{
    m_className = className;
    // A stored profile replaces the default one whole. The two are not merged, so an event the
    // stored profile leaves without a key does not get its default key back.
    if (loadStored(className))
        return;
    const auto found = profiles().find(m_className);
    if (found == profiles().end())
        return;
    for (const HotKeyBinding& b : found->second)
    {
        // The event is recorded even when it has no key, so its title can still be looked up.
        m_events.push_back(Event{b.symbol, wxString::FromUTF8(b.title)});
        if (b.keyCode != 0)
            m_bindings.push_back(Binding{b.symbol, KeyString(b.keyCode, b.modifiers)});
    }
}

namespace {
// A file name read from a hot-key database, as a path inside the hot-keys folder; empty when the name
// is absolute or climbs out of the folder.
wxString hotKeyStoreFile(const wxString& folder, const wxString& stored)
{
    if (stored.empty())
        return wxString();
    wxFileName name(stored);
    // A name ending in a separator, such as "keys/", has no file part and is refused as well.
    if (name.IsAbsolute() || name.GetFullName().empty())
        return wxString();
    // Looks at each directory part: "sub/a.db" passes, while "sub/../../a.db" is refused at its
    // first "..".
    for (const wxString& part : name.GetDirs())
        if (part == ".." || part == ".")
            return wxString();
    return folder + stored;
}
} // namespace

bool wxHotKeyManager::loadStored(const wxString& className)
{
    if (className.empty())
        return false;
    const wxString folder = DirHelper::GetPath(DH_HOTKEYS, true);
    const wxString profilesFile = folder + "profiles.db";
    const wxString targetsFile = folder + "targets.db";
    if (!wxFileExists(profilesFile) || !wxFileExists(targetsFile))
        return false;
    // Results are collected in locals and moved into the members only after everything has been
    // read. If a query fails halfway, the object is unchanged and load() can go on to the default
    // profile.
    std::vector<Event> events;
    std::vector<Binding> bindings;
    wxString profileFile;
    try
    {
        wxString eventsFile;
        {
            wxSQLite3Database db;
            wxSqliteHelper::Open(db, profilesFile, WXSQLITE_OPEN_READONLY);
            // Attaching the second database lets one query join profiles to their targets.
            wxSQLite3Statement attach = db.PrepareStatement("ATTACH DATABASE ? AS targetdb");
            attach.Bind(1, targetsFile);
            attach.ExecuteUpdate();
            // If several profiles of the class are marked as in use, the one with the lowest id
            // wins.
            wxSQLite3Statement query = db.PrepareStatement(
                "SELECT p.filename, t.symboltablefile FROM profiles p INNER JOIN targetdb.targets t ON "
                "p.target_id = t.id WHERE t.class_symbol = ? AND p.isuse = 1 ORDER BY p.id LIMIT 1");
            query.Bind(1, className);
            wxSQLite3ResultSet row = query.ExecuteQuery();
            if (row.NextRow())
            {
                profileFile = hotKeyStoreFile(folder, row.GetString(0, wxString()));
                eventsFile = hotKeyStoreFile(folder, row.GetString(1, wxString()));
            }
            row.Finalize();
            query.Finalize();
            db.Close();
        }
        if (profileFile.empty() || eventsFile.empty())
        {
            Logger::logf(0, "wxHotKeyManager: no stored hot-key profile in use for %s", className);
            return false;
        }
        if (!wxFileExists(profileFile) || !wxFileExists(eventsFile))
        {
            Logger::logf(0, "wxHotKeyManager: hot-key file missing for %s: %s", className,
                         wxFileExists(profileFile) ? eventsFile : profileFile);
            return false;
        }
        wxSQLite3Database db;
        // Opened without the read-only flag because the next statement may have to create the
        // table. A profile without that table then reads as one with no bindings instead of
        // raising an exception, and it still counts as loaded, so the defaults are not used.
        wxSqliteHelper::Open(db, profileFile);
        db.ExecuteUpdate("CREATE TABLE IF NOT EXISTS [hotkeys] ([id] INTEGER  NOT NULL PRIMARY KEY "
                         "AUTOINCREMENT,[event_id] INTEGER  NULL,[keystring] VARCHAR(64)  NULL);");
        wxSQLite3Statement attach = db.PrepareStatement("ATTACH DATABASE ? AS eventsdb");
        attach.Bind(1, eventsFile);
        attach.ExecuteUpdate();
        wxSQLite3ResultSet eventRows =
            db.ExecuteQuery("SELECT symbol, title FROM eventsdb.hotkeyevent ORDER BY event_id");
        while (eventRows.NextRow())
            events.push_back(Event{eventRows.GetString(0, wxString()), eventRows.GetString(1, wxString())});
        eventRows.Finalize();
        // In the order the bindings were added, so a key bound twice runs the event bound first.
        wxSQLite3ResultSet keyRows =
            db.ExecuteQuery("SELECT e.symbol, h.keystring FROM hotkeys h INNER JOIN eventsdb.hotkeyevent e ON "
                            "h.event_id = e.event_id ORDER BY h.id");
        while (keyRows.NextRow())
        {
            const wxString keyString = keyRows.GetString(1, wxString());
            // A row with a null or empty key string binds nothing; its event keeps its title in
            // the event list.
            if (!keyString.empty())
                bindings.push_back(Binding{keyRows.GetString(0, wxString()), keyString});
        }
        keyRows.Finalize();
        db.Close();
    }
    catch (wxSQLite3Exception& e)
    {
        // An exception from either database ends here, and the false result sends load() to the
        // default profile.
        Logger::logf(0, "wxHotKeyManager: hot-key profile of %s unreadable: %s", className, e.GetMessage());
        return false;
    }
    m_profileDbFile = profileFile;
    m_events = std::move(events);
    m_bindings = std::move(bindings);
    return true;
}

namespace {
// Letters come as their upper-case codes on key-down; a lower-case code is the same key.
int foldLetter(int code)
{
    // For example 's' (115) becomes 'S' (83); codes outside a to z pass unchanged.
    return code >= 'a' && code <= 'z' ? code - ('a' - 'A') : code;
}
} // namespace

wxString wxHotKeyManager::KeyString(const wxKeyEvent& event)
{
    return KeyString(foldLetter(event.GetKeyCode()), event.GetModifiers());
}

// Ignored modifiers are found by a case-sensitive substring test, so one text can name several.
// They are removed from the pressed key only, not from the bindings: with "Shift" ignored,
// pressing Shift+F5 runs what is bound to "F5", and a binding of "Shift+F5" cannot match.
wxString wxHotKeyManager::GetEvent(wxKeyEvent& event, const wxString& ignoredModifiers)
{
    int modifiers = event.GetModifiers();
    if (ignoredModifiers.Contains("Ctrl"))
        modifiers &= ~wxMOD_CONTROL;
    if (ignoredModifiers.Contains("Alt"))
        modifiers &= ~wxMOD_ALT;
    if (ignoredModifiers.Contains("Shift"))
        modifiers &= ~wxMOD_SHIFT;
    const wxString key = KeyString(foldLetter(event.GetKeyCode()), modifiers);
    // The first match wins, so the order of the bindings decides when a key is bound twice.
    for (const Binding& b : m_bindings)
        if (b.keyString == key)
            return b.symbol;
    return wxString();
}

wxString wxHotKeyManager::GetHotKeyTitleBySymbol(const wxString& symbol) const
{
    for (const Event& e : m_events)
        if (e.symbol == symbol)
            return e.title;
    return wxString();
}

wxString wxHotKeyManager::GetHotKeyStringBySymbol(const wxString& symbol) const
{
    wxString keys;
    for (const Binding& b : m_bindings)
        if (b.symbol == symbol)
            keys += (keys.empty() ? "" : ", ") + b.keyString;
    return keys;
}

// Rows are added to whatever `list` already holds. A binding whose symbol has no recorded event
// gets an empty title and therefore sorts to the front.
void wxHotKeyManager::GetHotKeyList(HotKeyDescArray& list, wxArrayString* onlySymbols) const
{
    std::vector<HotKeyDesc> rows;
    for (const Binding& b : m_bindings)
        if (!onlySymbols || onlySymbols->Index(b.symbol) != wxNOT_FOUND)
            rows.push_back(HotKeyDesc{GetHotKeyTitleBySymbol(b.symbol), b.keyString});
    // The stable sort keeps several keys of one title in binding order; titles compare
    // case-sensitively, so "Zoom" comes before "add".
    std::stable_sort(rows.begin(), rows.end(),
                     [](const HotKeyDesc& a, const HotKeyDesc& b) { return a.title < b.title; });
    for (const HotKeyDesc& row : rows)
        list.Add(row);
}
