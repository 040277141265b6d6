// Hot keys of a widget class: the bindings of its active profile (event symbol, title, key strings) and
// the help box that lists them. Until stored profiles exist the built-in default bindings of each known
// class are its profile.
#pragma once

#include "common/wxVariantHash.h"

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/string.h>

#include <vector>

class OpenGLDrawer;

struct HotKeyBinding
{
    wxString symbol;
    wxString title;
    /// Modifiers and key name, for example "Ctrl+L" or "F1".
    wxString keys;
};

class wxHotKeyManager
{
public:
    /// The profile of the widget's run-time class name.
    explicit wxHotKeyManager(wxObject* widget);
    explicit wxHotKeyManager(const wxString& className);

    /// The event symbol bound to the key event's key string, or an empty text. `modifierToStrip` (for
    /// example "Shift+") is removed from the key string before the look-up.
    wxString GetEvent(wxKeyEvent& event, const wxString& modifierToStrip);
    /// Every key string bound to the symbol, joined by ", ".
    wxString GetHotKeyStringBySymbol(const wxString& symbol) const;

    const wxString& GetClassName() const { return m_className; }
    const std::vector<HotKeyBinding>& GetBindings() const { return m_bindings; }

    /// The key string of a key event: "Ctrl+", "Alt+", "Shift+" as held, then the key's name.
    static wxString KeyString(const wxKeyEvent& event);
    /// The built-in bindings of a class; empty for a class without any.
    static std::vector<HotKeyBinding> DefaultBindings(const wxString& className);

private:
    wxString m_className;
    std::vector<HotKeyBinding> m_bindings;
};

class HotkeyHelper
{
public:
    /// The bindings (title and key strings, ordered by title) in a bordered box; the caller owns the
    /// bitmap. Null without a manager or bindings. Style keys: "font_size" (long), "fg", "bg", "border"
    /// (colour texts); an empty bag takes the defaults.
    static wxBitmap* DrawHotkeyHelp(wxHotKeyManager* manager, wxVariantHash style);
    /// The same box drawn with OpenGL, centred on (x, y).
    static void DrawHotkeyHelp_GL(OpenGLDrawer* drawer, double x, double y, wxHotKeyManager* manager,
                                  wxVariantHash style);
    /// The lines of the box, "title: keys", ordered by title.
    static std::vector<wxString> HelpLines(const wxHotKeyManager& manager);
};
