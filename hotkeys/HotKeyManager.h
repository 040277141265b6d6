// Hot-key profiles of widget classes: which key string runs which event symbol. The user's profiles live
// in the hot-keys folder: "targets.db" (one target per widget class, with the file of its events),
// "profiles.db" (named profiles per target, one in use) and one database of bindings per profile. A
// widget makes a manager in its constructor; the manager loads the profile in use for the widget's class
// once and answers key lookups from memory.
#pragma once

#include "common/Containers.h"

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/string.h>

#include <vector>

class wxKeyEvent;
class wxObject;

/// One listed binding: the event's title and one key string bound to it.
struct HotKeyDesc
{
    wxString m_title;
    wxString m_keystring;
};
WX_DECLARE_OBJARRAY(HotKeyDesc, HotKeyDescArray);

/// One binding of a class's shipped profile; a key code of 0 names an event without a key. A modifier
/// key as the key code binds the modifier text alone.
struct HotKeyBinding
{
    const char* symbol;
    const char* title;
    int keyCode;
    /// wxKeyBind flags (the same values as wxMOD_ALT, wxMOD_CONTROL, wxMOD_SHIFT).
    int modifiers;
};

/// The keys every grid editor of the program shares, in this order: the four value steps, the moves, the
/// moves that copy the cell and the moves that widen the selection. Each symbol is `prefix` followed by
/// the key's own part ("INC_SMALL", "NAVIGATE_LEFT", ...), as the editors' stored profiles name them.
std::vector<HotKeyBinding> gridEditingKeys(const char* prefix);

class wxHotKeyManager
{
public:
    /// Loads the profile in use for the class the widget's run-time class information names.
    explicit wxHotKeyManager(wxObject* widget);
    /// Loads the profile in use for that class; lets a widget use another class's target.
    explicit wxHotKeyManager(const wxString& className);
    virtual ~wxHotKeyManager() = default;

    /// Finds the profile in use for the class and loads its bindings. Missing or unreadable files are
    /// told to the user log and leave the manager without bindings.
    void loadByClassName(const wxString& className);
    /// Loads the bindings of the profile database (empty: the one found before) into the map.
    void ParseConfigFile(const wxString& profileDbFile);
    /// Forgets the loaded bindings and reads the same profile again.
    void RefreshHotKeys();

    /// The event symbol bound to the event's key string after every occurrence of `remove` is taken out
    /// of it; empty when the key has no name or no binding.
    wxString GetEvent(wxKeyEvent& event, const wxString& remove);
    /// Appends title and key string of every binding of the profile database, by title; events whose
    /// symbol is in `leaveOut` are left out.
    void GetHotKeyList(HotKeyDescArray& list, const wxArrayString* leaveOut = nullptr);
    /// Every loaded key string bound to the symbol, in the order they were bound, joined by ", ".
    wxString GetHotKeyStringBySymbol(const wxString& symbol) const;
    /// The title of the symbol's event, or an empty text.
    wxString GetHotKeyTitleBySymbol(const wxString& symbol);

    /// The keypad name of a key code ("NumPad 7"), or an empty text.
    static wxString NumPadKeyStrokeToString(int keyCode);
    /// A new table of the 35 keypad key codes and their names.
    static Int2StringHash* InitNumpadKeyCodes();

    const wxString& GetClassName() const { return m_className; }
    const wxString& GetProfileDbFile() const { return m_profileDbFile; }
    const wxString& GetEventsDbFile() const { return m_eventsDbFile; }
    bool HasBindings() const { return !m_order.empty(); }

    /// Registers the profile a class ships with, under a target title for the menus; the installation
    /// of the hot-keys folder writes it (HotKeyStore). A second registration replaces the first.
    static void RegisterDefaultProfile(const wxString& className, const std::vector<HotKeyBinding>& events,
                                       const wxString& title = wxString());
    /// The registered shipped profile of a class; empty for a class without one.
    static std::vector<HotKeyBinding> DefaultBindings(const wxString& className);
    /// The registered target title of a class (the class name when none was given).
    static wxString DefaultTitle(const wxString& className);
    /// Every class with a registered profile, in name order.
    static wxArrayString RegisteredClasses();

private:
    wxString m_className;
    wxString m_profileDbFile;
    wxString m_eventsDbFile;
    StringHash m_hotkeys;
    /// The loaded key strings in the order they were bound (the map's own order is arbitrary).
    std::vector<wxString> m_order;
    static Int2StringHash* m_numpadKeycodes;
};
