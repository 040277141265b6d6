#pragma once

// The log graph's descriptor and theme profiles, held in memory: lanes (nodes) of symbol entries with the
// bookkeeping that lets the profile store write back only what changed, and themes of named colours and
// sizes. MultiGraphDescManager (descriptors/MultiGraphDescManager.h) loads, owns and saves them.

#include "common/wxVariantHash.h"

#include <wx/colour.h>

#include <vector>

/// One lane: "id" (negative until saved), "profile_id", "ordernum", optional "title", "flagdisplayratio";
/// its symbol entries in display order. Optional entry properties are absent keys, never null values.
class MultiGraphDescNode
{
public:
    wxVariantHash m_props;
    std::vector<wxVariantHash> m_symbols;
};

using MultiGraphDescNodeArray = std::vector<MultiGraphDescNode>;

class MultiGraphDesc
{
public:
    MultiGraphDesc() = default;
    /// A deep copy; the title stays empty, `m_changed` false.
    MultiGraphDesc(const MultiGraphDesc& source);
    MultiGraphDesc& operator=(const MultiGraphDesc&) = delete;

    /// Becomes a deep copy of `source` (nodes, removed ids, id and temporary-id counter); the title is
    /// kept and `m_changed` cleared.
    void Set(const MultiGraphDesc* source);

    /// Appends the "name" of every entry, nodes then entries in order.
    void GetSymbolNameList(wxArrayString& names) const;
    /// The first entry of the first node that has one, the last entry of the last such node; empty nodes
    /// are skipped, "" when there is no entry.
    wxString GetFirstSymbol() const;
    wxString GetLastSymbol() const;

    /// The first entry whose `key` equals `value`, skipping entries that lack `exceptKey` or whose
    /// `exceptKey` equals `exceptValue`; a null `exceptValue` excludes nothing. Null when none.
    wxVariantHash* FindBy(const wxVariant& value, const wxString& key,
                          const wxVariant& exceptValue = wxVariant(), const wxString& exceptKey = wxString());
    const wxVariantHash* FindBy(const wxVariant& value, const wxString& key,
                                const wxVariant& exceptValue = wxVariant(),
                                const wxString& exceptKey = wxString()) const;

    /// The next temporary id of an unsaved node or entry: -1, -2, ... unique within this object's life.
    int GetNewItemID() { return --m_newItemId; }

    MultiGraphDescNodeArray m_nodes;
    int m_id = 0;
    wxString m_title;
    bool m_changed = false;
    std::vector<int> m_deletedSymbolIds;
    std::vector<int> m_deletedNodeIds;
    int m_newItemId = 0;
};

/// A theme profile: property name to value, plus "id" (the profile id). A name containing "color" holds a
/// colour, any other a real number when its text reads as one, else the text.
class MultiGraphTheme
{
public:
    MultiGraphTheme() = default;
    /// Copies every value ("id" included); the copy's `m_changed` is false.
    MultiGraphTheme(const MultiGraphTheme& source) : m_values(source.m_values), m_title(source.m_title) {}
    MultiGraphTheme& operator=(const MultiGraphTheme&) = delete;

    unsigned GetId() const { return static_cast<unsigned>(GetInt("id", 0)); }

    // The getters never add a value: an absent name gives the caller's default.
    wxColour GetColor(const wxString& name, const wxColour& def) const;
    double GetDouble(const wxString& name, double def) const;
    int GetInt(const wxString& name, int def) const;
    wxString GetString(const wxString& name, const wxString& def) const;

    /// The value as the store keeps it: a colour as "#RRGGBB" when opaque, else "rgba(r,g,b,a)"; "" when
    /// absent.
    wxString MakeString(const wxString& name) const;
    /// Stores the value a text stands for (see the class comment); a colour text that does not parse
    /// stores an invalid colour.
    void SetByString(const wxString& name, const wxString& text);

    static bool IsColorName(const wxString& name) { return name.Find("color") != wxNOT_FOUND; }

    wxVariantHash m_values;
    bool m_changed = false;
    /// The profile row's title, set by the store's loader; a copy keeps it.
    wxString m_title;
};

/// One row of the theme database's "properties" table.
class MultiGraphThemeProperty
{
public:
    int m_id = 0;
    wxString m_name;
    wxString m_title;
};

using MultiGraphThemePropertyArray = std::vector<MultiGraphThemeProperty>;
