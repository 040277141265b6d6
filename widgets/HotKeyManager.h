// Hot-key profiles of widget classes: which key string runs which event symbol, and the symbols' titles.
// Each class has a default profile registered by the class itself; the profile in use that the user keeps
// in the hot-keys folder ("profiles.db", "targets.db", the target's events and profile databases) takes
// its place when there is one. The profile is found by the class name of the target's run-time class
// information.
#pragma once

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/string.h>

#include <vector>

class wxKeyEvent;
class wxObject;

struct HotKeyDesc
{
    wxString title;
    wxString keyString;
};
WX_DECLARE_OBJARRAY(HotKeyDesc, HotKeyDescArray);

/// One event of a default profile; a key code of 0 binds no key.
struct HotKeyBinding
{
    const char* symbol;
    const char* title;
    int keyCode;
    int modifiers;
};

class wxHotKeyManager
{
public:
    explicit wxHotKeyManager(wxObject* target);
    /// The default profile registered under a class name; for widgets that share another class's keys.
    explicit wxHotKeyManager(const wxString& className);

    /// The symbol bound to the event's key string (without the modifiers named in ignoredModifiers),
    /// or an empty text.
    wxString GetEvent(wxKeyEvent& event, const wxString& ignoredModifiers);
    wxString GetHotKeyTitleBySymbol(const wxString& symbol) const;
    /// Every key string bound to the symbol, joined by ", ".
    wxString GetHotKeyStringBySymbol(const wxString& symbol) const;
    /// One record per binding, ordered by title; with onlySymbols, just the bindings of those symbols.
    void GetHotKeyList(HotKeyDescArray& list, wxArrayString* onlySymbols) const;

    const wxString& GetProfileClassName() const { return m_className; }
    const wxString& GetClassName() const { return m_className; }
    /// Whether any event of the profile has a key.
    bool HasBindings() const { return !m_bindings.empty(); }

    /// Installs the default profile of a class; a second registration of the same class replaces it.
    static void RegisterDefaultProfile(const wxString& className, const std::vector<HotKeyBinding>& events);
    /// "Ctrl", "Alt", "Shift" (in this order) and the key name, joined by "+"; the Meta bit is not shown.
    static wxString KeyString(int keyCode, int modifiers);
    /// The name of a key code; a printable character is itself, anything unknown "???".
    static wxString KeyName(int keyCode);
    /// The key string of a key event (letters taken as their upper-case keys).
    static wxString KeyString(const wxKeyEvent& event);
    /// The registered default profile of a class; empty for a class without one.
    static std::vector<HotKeyBinding> DefaultBindings(const wxString& className);

    /// The stored profile's database in use, empty while the default profile is used.
    const wxString& GetProfileDbFile() const { return m_profileDbFile; }

private:
    void load(const wxString& className);
    /// Replaces the default profile by the stored profile in use for the class; false (defaults kept)
    /// when the hot-keys folder holds none or it cannot be read.
    bool loadStored(const wxString& className);

    struct Event
    {
        wxString symbol;
        wxString title;
    };
    struct Binding
    {
        wxString symbol;
        wxString keyString;
    };

    wxString m_className;
    wxString m_profileDbFile;
    std::vector<Event> m_events;
    std::vector<Binding> m_bindings;
};
