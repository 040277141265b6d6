#pragma once

// The log graph's descriptor and theme profiles, held in memory: lanes of symbol entries, and named
// theme properties. The stores that load and save them build on these.

#include "common/wxVariantHash.h"

#include <wx/colour.h>

#include <map>
#include <memory>
#include <vector>

class MultiGraphDescNode
{
public:
    wxVariantHash props; // "flagdisplayratio" among others
    std::vector<wxVariantHash> symbols;
};

class MultiGraphDesc
{
public:
    unsigned id = 0;
    wxString title;
    std::vector<MultiGraphDescNode> nodes;

    // The first entry whose `key` equals `value` (and `key2` equals `value2` unless key2 is empty).
    const wxVariantHash* FindBy(const wxVariant& value, const wxString& key,
                                const wxVariant& value2 = wxVariant(),
                                const wxString& key2 = wxString()) const;
};

class MultiGraphTheme
{
public:
    unsigned id = 0;
    wxString title;
    std::map<wxString, wxVariant> props;

    wxColour GetColor(const wxString& name, const wxColour& fallback) const;
    double GetDouble(const wxString& name, double fallback) const;
    long GetInt(const wxString& name, long fallback) const;
    wxString GetString(const wxString& name, const wxString& fallback) const;
};

class MultiGraphDescManager
{
public:
    void AddDesc(std::unique_ptr<MultiGraphDesc> desc);
    void AddTheme(std::unique_ptr<MultiGraphTheme> theme);

    // Null when no profile of that id is loaded.
    const MultiGraphDesc* GetMultiGraphDesc(unsigned id) const;
    const MultiGraphTheme* GetMultiGraphTheme(unsigned id) const;

    // Replaces the entry of profile `descId` that has the same "id" by `entry` as it is (keys it lacks are
    // gone from the stored entry); false when the profile or the entry is not there.
    bool UpdateSymbol(unsigned descId, const wxVariantHash& entry);

    // Loaded profiles as (id, title), ordered by title; the popup menu lists them.
    std::vector<std::pair<unsigned, wxString>> GetMultiGraphDescProfiles() const;
    std::vector<std::pair<unsigned, wxString>> GetMultiGraphThemeProfiles() const;

    // What the graph draws with: the profile of the id, else profile 1, else an empty built-in profile,
    // with one log line when it falls back. A stored id can outlive its profile.
    const MultiGraphDesc& ResolveDesc(unsigned id) const;
    const MultiGraphTheme& ResolveTheme(unsigned id) const;

private:
    std::map<unsigned, std::unique_ptr<MultiGraphDesc>> m_descs;
    std::map<unsigned, std::unique_ptr<MultiGraphTheme>> m_themes;
    MultiGraphDesc m_defaultDesc;
    MultiGraphTheme m_defaultTheme;
};
