// ConfigReadError: what a reader of configuration text, MSQ or key-value files found wrong, with the file
// and line, so that a refused file can be named to the user and nothing of it reaches the ECU.
#pragma once

#include <wx/string.h>

#include <vector>

struct ConfigReadError
{
    enum Kind
    {
        UNREADABLE_FILE,  // missing, unreadable or too large
        MALFORMED_NUMBER, // a value, mask, index or cell that is no number of its format
        OUT_OF_RANGE,     // a number the target cannot hold
        MISSING_PART,     // a part the file must have is absent (header, description, axis)
        BAD_LINE,         // a line of none of the format's forms
        OTHER_DEVICE,     // the file belongs to another kind of device
        GIVEN_TWICE       // a byte or a row two lines of the file give
    };

    ConfigReadError(Kind kind, const wxString& file, int line, const wxString& text)
        : m_kind(kind), m_file(file), m_line(line), m_text(text)
    {
    }

    static const char* kindName(Kind kind);
    /// "<file>:<line>: <kind>: <text>", without the line for a finding about the whole file (line 0), and
    /// without a place for one of no file (a value no line gives).
    wxString toString() const;

    Kind m_kind;
    wxString m_file;
    /// 1-based; 0 for the whole file.
    int m_line;
    wxString m_text;
};

/// The words of a key (a line's name, a cell, or a whole line) as a file writes it, for every told line:
/// each control character shown as "\xNN" (a NUL too, which would end the words where it stands, and a
/// control byte the box would not show at all), and at most MaxKeyShown characters of it, an ellipsis after
/// a longer one (a key of a megabyte would fill the box past the screen).
wxString configKeyText(const wxString& key);
constexpr size_t MaxKeyShown = 60;

/// The findings of one read. Keeps the first MaxKept in full and counts the rest, so a file of garbage
/// cannot make the list grow without bound.
class ConfigReadErrors
{
public:
    static constexpr size_t MaxKept = 100;

    void add(ConfigReadError::Kind kind, const wxString& file, int line, const wxString& text);
    void append(const ConfigReadErrors& other);
    void clear();
    bool empty() const { return m_total == 0; }
    size_t total() const { return m_total; }
    const std::vector<ConfigReadError>& kept() const { return m_kept; }
    /// One finding per line, and a last line with the count of those not kept.
    wxString toString() const;

private:
    std::vector<ConfigReadError> m_kept;
    size_t m_total = 0;
};
