// The hot keys of the value-history graphs and the help box that lists a widget's hot keys.
#pragma once

#include "common/wxVariantHash.h"
#include "widgets/HotKeyManager.h"

#include <wx/bitmap.h>
#include <wx/string.h>

#include <vector>

class OpenGLDrawer;

/// Installs the graphs' default profile (both value-history graphs share it under "QuorGraphWidgetAgg").
void RegisterGraphHotKeys();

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
