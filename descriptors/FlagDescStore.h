// The flag store: flags (ECU symbols whose whole-number value names a state) with their states and groups,
// read from a device's flag database ("flags", "states", "groups"), and the two built-in states for values
// no flag state matches and for values that are not valid.
#pragma once

#include "common/wxVariantHash.h"
#include "config/wxSqliteHelper.h"

#include <wx/colour.h>
#include <wx/string.h>

#include <map>
#include <memory>
#include <vector>

/// One state of a flag: its text and colours, with an optional second colour pair to flash between.
class QuorFlagStateDesc
{
public:
    QuorFlagStateDesc() = default;
    explicit QuorFlagStateDesc(const wxVariantHash& props) : m_props(props) {}

    wxString GetText() const { return text("text"); }
    wxColour GetForegroundColor() const { return colour("fgcolor"); }
    wxColour GetBackgroundColor() const { return colour("bgcolor"); }
    wxColour GetForegroundColor2() const { return colour("fgcolor2"); }
    wxColour GetBackgroundColor2() const { return colour("bgcolor2"); }
    /// A second colour of either kind makes the state flash.
    bool IsFlash() const { return !text("fgcolor2").empty() || !text("bgcolor2").empty(); }
    /// Milliseconds between the two colour pairs; 500 when the state does not say.
    int GetFlashInterval() const;

    wxVariantHash m_props;

private:
    wxString text(const wxString& key) const;
    wxColour colour(const wxString& key) const;
};

/// Whole-number value to its state; lookups are exact.
using QuorFlagStateDescHash = std::map<int, QuorFlagStateDesc>;

/// One flag: "id", "name" (the symbol it shows), "title", "group_title", "autosize", optional
/// "help_file", and its states.
class QuorFlagDesc : public wxVariantHash
{
public:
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
    /// Appends every flag of the store (not the built-in one), in the order they were added.
    void GetAllDesc(QuorFlagDescArray& array) const;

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
