// The trigger-log graph's display settings and the vocabulary of event kinds: per kind a name, a colour
// and a vertical offset, the display order, and the background, scope and text colours; read from and
// written to "graphcolors.xml".
#pragma once

#include "common/Containers.h"

#include <wx/colour.h>
#include <wx/dynarray.h>
#include <wx/hashmap.h>

WX_DECLARE_HASH_MAP(int, wxColour, wxIntegerHash, wxIntegerEqual, Int2wxColorHash);

class TriggerLogSettingsHelper
{
public:
    static constexpr const char* FILE_NAME = "graphcolors.xml";
    /// Settings files are small; a larger "graphcolors.xml" is not one.
    static constexpr size_t MAX_FILE_BYTES = 1024 * 1024;

    TriggerLogSettingsHelper() { setDefaults(); }

    static void setDefaults();
    /// Writes the whole store; false (the old file untouched) when it cannot be written.
    static bool saveSettings(const wxString& fileName);
    /// Reads the file into the store; a missing or broken file, or another root, changes nothing.
    static void loadSettings(const wxString& fileName);
    /// Reads settings from a document in memory, as loadSettings does from a file.
    static void loadSettingsFromBytes(const std::string& bytes);

    static Int2StringHash tLogNames;
    static Int2wxColorHash tLogColors;
    static Int2DoubleHash tLogVerticalOffsets;
    static wxArrayInt tLogEventsOrder;
    static wxColour tLog_bg;
    static wxColour tLog_scope;
    static wxColour tLog_text;
};
