// The communication terminal's six byte macros and their button names, kept in "qct_macros.xml" in the
// base working folder; the macro text syntax of the macro dialog (plain characters or hex digit pairs).
// Window-free, so the file reader and the syntax can be exercised on their own.
#pragma once

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/string.h>

class QuorCommTerminalMacros
{
public:
    static constexpr unsigned Count = 6;

    /// Six empty macros with their default names, read from "qct_macros.xml" in the base working folder.
    QuorCommTerminalMacros();
    /// The same with the macro file at `fileName`.
    explicit QuorCommTerminalMacros(const wxString& fileName);

    /// The values of macro `n` (1 to 6); the empty list for any other number.
    const wxArrayInt& getMacro(unsigned n) const;
    /// The button name of macro `n`; empty for a number outside 1 to 6.
    wxString getMacroName(unsigned n) const;
    /// "M1" to "M6".
    static wxString defaultName(unsigned n);

    /// Adds what the file holds to the set; a missing or unreadable file leaves it as it is.
    void loadMacros();
    /// Rewrites the whole file (through a temporary file); false, with the reason, when it could not.
    bool saveMacros(wxString* error = nullptr);
    /// Replaces macro `n` (an empty name gives the default name) and rewrites the file; false when `n` is
    /// not 1 to 6 or the file could not be written.
    bool saveMacro(unsigned n, const wxArrayInt& values, const wxString& name, wxString* error = nullptr);

    /// "0x%02X" of each value, joined by ",".
    static wxString getValuesAsString(const wxArrayInt& values);
    /// The values as the macro dialog shows them: one character per value (its low 16 bits).
    static wxString valuesAsText(const wxArrayInt& values);
    /// The macro dialog's syntax: in text mode one value per character (its low byte); in hex mode an
    /// even number of hex digits, two per byte, nothing else. False, with `values` empty, when the hex
    /// text is not that.
    static bool parseMacroString(const wxString& text, bool hex, wxArrayInt& values);
    /// The file's list form: pieces cut at ",", blanks trimmed, each read as a hex number with or without
    /// "0x" (no digits: 0; trailing characters ignored); the empty piece after a trailing comma is none.
    static void parseFileValues(const wxString& text, wxArrayInt& values);

    const wxString& fileName() const { return m_fileName; }

private:
    wxArrayInt m_macroValues[Count];
    wxArrayInt m_noMacro;
    wxString m_fileName;
    wxArrayString m_names;
};
