// The flag store: flags (ECU symbols whose whole-number value names a state) with their states and groups,
// read from a device's flag database ("flags", "states", "groups"), and the two built-in states for values
// no flag state matches and for values that are not valid.
#pragma once

#include "common/wxVariantHash.h"
#include "config/wxSqliteHelper.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/string.h>

#include <map>
#include <memory>
#include <vector>

/// One state of a flag: its value, text and colours, with an optional second colour pair to flash between.
/// Colours are colour values (constructors, setters) or texts as the database holds them (names,
/// "#RRGGBB", "rgb(...)", "rgba(...)"); a NULL column is a key holding the null value.
class QuorFlagStateDesc
{
public:
    /// Value 0, text "text", white on black.
    QuorFlagStateDesc();
    QuorFlagStateDesc(long value, const wxString& text);
    /// A state read from a "states" row: every column by name.
    explicit QuorFlagStateDesc(const wxVariantHash& props) : m_props(props) {}
    virtual ~QuorFlagStateDesc() = default;
    QuorFlagStateDesc(const QuorFlagStateDesc&) = default;
    QuorFlagStateDesc& operator=(const QuorFlagStateDesc&) = default;

    wxString GetText() const { return text("text"); }
    /// "value" as a whole number (a decimal text is read as its number); 0 when it has none.
    long GetValue() const;
    bool SetText(const wxString& text);
    bool SetValue(long value);
    /// Only a text that is a decimal whole number throughout; false, nothing changed, otherwise.
    bool SetValue(const wxString& value);

    wxColour GetForegroundColor() const { return colour("fgcolor"); }
    wxColour GetBackgroundColor() const { return colour("bgcolor"); }
    wxColour GetForegroundColor2() const { return colour("fgcolor2"); }
    wxColour GetBackgroundColor2() const { return colour("bgcolor2"); }
    /// The framework's colour syntax (names, "#RRGGBB", "rgb(r,g,b)"); false, the old colour kept, for
    /// any other text.
    bool SetForegroundColor(const wxString& colour) { return setColour("fgcolor", colour); }
    bool SetBackgroundColor(const wxString& colour) { return setColour("bgcolor", colour); }
    /// Turns every colour text into its colour value, as the flag editor shows them.
    void ParseColors();

    /// A second colour of either kind that is not NULL makes the state flash (an empty text too).
    bool IsFlash() const { return held("fgcolor2") || held("bgcolor2"); }
    /// Milliseconds between the two colour pairs; 500 when the state gives none, 0 or less.
    int GetFlashInterval() const;

    /// The bitmap under "image"; the null bitmap when there is none. States carry no images of their own.
    wxBitmap GetImage() const;
    bool SetImage(const wxString&) { return true; }

    wxVariantHash m_props;

private:
    bool held(const wxString& key) const;
    wxString text(const wxString& key) const;
    wxColour colour(const wxString& key) const;
    bool setColour(const wxString& key, const wxString& text);
};

/// Whole-number value to its state; lookups are exact.
using QuorFlagStateDescHash = std::map<int, QuorFlagStateDesc>;

/// One flag: "id", "name" (the symbol it shows), "title", "group_title", "autosize", optional
/// "help_file", and its states.
class QuorFlagDesc : public wxVariantHash
{
public:
    QuorFlagDesc() = default;
    /// "id", "name" and "autosize" 0; no states.
    QuorFlagDesc(int id, const wxString& name);
    virtual ~QuorFlagDesc() = default;
    QuorFlagDesc(const QuorFlagDesc&) = default;
    QuorFlagDesc& operator=(const QuorFlagDesc&) = default;

    long GetLong(const wxString& key, long fallback = 0) const;
    wxString GetText(const wxString& key) const;

    QuorFlagStateDescHash m_states;
};

using QuorFlagDescArray = std::vector<const QuorFlagDesc*>;

/// Orders two flags by "title", ignoring case (a negative, zero or positive result).
int flag_compare_function_title(const QuorFlagDesc* a, const QuorFlagDesc* b);

class QuorFlagDescManager
{
public:
    QuorFlagDescManager();
    QuorFlagDescManager(const QuorFlagDescManager&) = delete;
    QuorFlagDescManager& operator=(const QuorFlagDescManager&) = delete;
    virtual ~QuorFlagDescManager() = default;

    /// A store holding only its built-in descriptor and states, for gauges whose descriptor store has no
    /// flag store.
    static QuorFlagDescManager& Builtin();

    /// Adds a group row; the list stays in ascending title order.
    void AddGroup(const wxString& title);
    /// Adds (or, for a known name, replaces) a flag; the store keeps its own copy.
    void AddFlag(const QuorFlagDesc& flag);
    /// Drops every flag and group, as a reload does before it fills the store again.
    void Clear();

    /// Reads every flag with its states and the groups from a flag database, creating missing tables and
    /// columns. The file is read aside: on any failure (empty path, no database, an SQLite error, logged)
    /// the store keeps what it held and false is returned. Flags whose group is missing are not loaded;
    /// of two flags with one name the last by group title, then title, wins.
    bool LoadDescriptorFromFile(const wxString& filePath);
    /// The file of the last successful load; empty before.
    const wxString& GetFilePath() const { return m_filePath; }
    /// The tables of a flag database as declared columns.
    static ColumnDescArrayHash FlagTables();

    /// The flag of that name, else the built-in "nulldesc".
    const QuorFlagDesc* GetQuorFlagDesc(const wxString& name) const;
    /// The flag with that "id", else the built-in "nulldesc".
    const QuorFlagDesc* GetQuorFlagDesc(int id) const;
    const QuorFlagStateDescHash& GetQuorFlagDescStates(const wxString& name) const
    {
        return GetQuorFlagDesc(name)->m_states;
    }
    /// Appends every flag of the store (not the built-in one), in the order they were added; the number of
    /// flags the array then holds.
    int GetAllDesc(QuorFlagDescArray& array) const;
    /// The state with that row "id" among every flag's states, else the default state (-1, "default").
    const QuorFlagStateDesc& GetQuorFlagStateDescById(int id) const;

    // The flag editor writes the file itself and keeps the store in step: these hand out the stored
    // objects to change in place, null when there is none (the built-in ones are not to be changed).
    QuorFlagDesc* FindQuorFlagDesc(const wxString& name);
    QuorFlagStateDesc* FindQuorFlagStateDescById(int id);
    /// Drops the flag of that name; false when there is none.
    bool RemoveFlag(const wxString& name);

    /// For values that match no state: value -1, text "default".
    const QuorFlagStateDesc& DefaultQuorFlagStateDesc() const { return m_defaultState; }
    /// For values that are not valid: value -1, text "N/A", grey.
    const QuorFlagStateDesc& DisabledQuorFlagStateDesc() const { return m_disabledState; }

    /// One property hash per group, each with a "title".
    wxVariantHashArray m_flagGroups;

private:
    std::vector<std::unique_ptr<QuorFlagDesc>> m_flags;
    wxString m_filePath;
    QuorFlagDesc m_nullDesc;
    QuorFlagStateDesc m_defaultState;
    QuorFlagStateDesc m_disabledState;
};
