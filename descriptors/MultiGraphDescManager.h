#pragma once

// The store of the log graph's profiles: descriptor profiles in "MultiGraphDesc.db" (tables "profiles",
// "nodes", "symbols") and themes in "MultiGraphTheme.db" ("profiles", "properties", "tvalues"), loaded into
// memory as MultiGraphDesc and MultiGraphTheme objects that the graph draws from and the editors change in
// place. Profiles handed out are the stored objects; they stay valid until the next load or delete.
//
// Loading reads aside and swaps on success: after a failure the profiles, connections and paths held
// before stay. Every write runs in one transaction that is rolled back on any failure; the failure is
// thrown as wxSQLite3Exception and the profile keeps its changes.

#include "common/Containers.h"
#include "descriptors/GUIDescItems.h"
#include "descriptors/MultiGraphDesc.h"

#include <wx/wxsqlite3.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class MultiGraphDescManager
{
public:
    /// Temporary (negative) id of a node or entry to the row id a save gave it.
    using IdMap = std::map<int, int>;

    MultiGraphDescManager();
    virtual ~MultiGraphDescManager();
    MultiGraphDescManager(const MultiGraphDescManager&) = delete;
    MultiGraphDescManager& operator=(const MultiGraphDescManager&) = delete;

    /// Opens (creating) both databases, adds missing tables and columns, fills empty ones from the
    /// default scripts and loads every profile. An empty path selects the file of that name in the config
    /// folder. Throws wxSQLite3Exception naming the file; the store then holds what it held before.
    void InitMgr(const wxString& descPath, const wxString& themePath);

    /// Fills the editor form's fields of a symbol entry (`m_descStruct`): 13 items.
    void CreateMGDescStruct();

    /// The profile built from the database of the open store, owned by the caller; null when closed.
    std::unique_ptr<MultiGraphDesc> LoadMultiGraphDescProfile(int profileId);
    std::unique_ptr<MultiGraphTheme> LoadMultiGraphThemeProfile(int profileId);

    // ---- readers ----
    /// The profile of the id, else profile 1, else a store-owned empty one (logged once per id). Never null.
    MultiGraphDesc* GetMultiGraphDesc(unsigned id);
    MultiGraphTheme* GetMultiGraphTheme(unsigned id);
    /// Null when no profile of that id is loaded.
    MultiGraphDesc* FindMultiGraphDesc(unsigned id) const;
    MultiGraphTheme* FindMultiGraphTheme(unsigned id) const;
    /// What the graph draws with: as GetMultiGraphDesc.
    const MultiGraphDesc& ResolveDesc(unsigned id) { return *GetMultiGraphDesc(id); }
    const MultiGraphTheme& ResolveTheme(unsigned id) { return *GetMultiGraphTheme(id); }

    /// Loaded profiles as (id, title), ordered by title; the graph's pop-up menu lists them.
    std::vector<std::pair<unsigned, wxString>> GetMultiGraphDescProfiles() const;
    std::vector<std::pair<unsigned, wxString>> GetMultiGraphThemeProfiles() const;
    /// The database's profile rows ("id", "title") by title, appended to `list`.
    void GetMultiGraphDescProfiles(wxVariantHashArray& list);
    void GetMultiGraphThemeProfiles(wxVariantHashArray& list);

    /// Copies `source` into the stored profile of the id (the editor's restore); the stored object stays
    /// the one graphs hold. False, nothing changed, for an id not loaded.
    bool SetMultiGraphDesc(const MultiGraphDesc& source, unsigned id);
    bool SetMultiGraphTheme(const MultiGraphTheme& source, unsigned id);

    // ---- writers ----
    /// Inserts one entry under the node; the new row id. Throws on a database error.
    int InsertSymbol(const wxVariantHash& symbol, int nodeId);
    /// Inserts the node and its entries; the new node id. `renumbered` gets each temporary id.
    int InsertNode(const MultiGraphDescNode& node, int profileId, IdMap* renumbered = nullptr);
    void UpdateSymbol(const wxVariantHash& symbol);
    void UpdateNode(const MultiGraphDescNode& node, IdMap* renumbered = nullptr);
    /// The graph's pick of another symbol or descriptor: replaces the loaded entry with the same "id" and
    /// writes its row. False when the profile or entry is not loaded.
    bool UpdateSymbol(unsigned descId, const wxVariantHash& entry);

    /// Writes the loaded profile: new nodes and entries inserted, the others updated, removed ones deleted;
    /// then the saved items carry their row ids. False (nothing written) when the id is not loaded or the
    /// store is closed. `renumbered` gets temporary id to row id.
    bool SaveMultiGraphDesc(unsigned profileId, IdMap* renumbered = nullptr);
    /// Writes a changed theme's values into its existing rows; an unchanged theme writes nothing.
    bool SaveMultiGraphTheme(unsigned profileId);
    /// A new profile of that title holding a copy of the source's nodes; throws MultiValueGraphException
    /// MVGE_PROFILE_EXISTS when the title is taken. Null when the source is not loaded.
    MultiGraphDesc* SaveAsMultiGraphDesc(unsigned profileId, const wxString& title);
    /// A new theme (titles may repeat) with the source's values; null when the source is not loaded.
    MultiGraphTheme* SaveAsMultiGraphTheme(unsigned profileId, const wxString& title);

    wxString GetMultiGraphDescProfileTitle(unsigned profileId);
    bool SetMultiGraphDescProfileTitle(unsigned profileId, const wxString& title);
    wxString GetMultiGraphThemeProfileTitle(unsigned profileId);
    bool SetMultiGraphThemeProfileTitle(unsigned profileId, const wxString& title);
    /// Deletes the profile with its rows and drops the loaded object; false for an id not loaded.
    bool DelMultiGraphDescProfile(unsigned profileId);
    bool DelMultiGraphThemeProfile(unsigned profileId);

    /// Told before a reload or delete drops loaded profiles (0: all of them), so holders let go.
    int AddDropObserver(std::function<void(unsigned descId)> observer);
    void RemoveDropObserver(int handle);
    /// Told before a delete drops a loaded theme, with its id (a reload tells the drop observers, with 0).
    int AddThemeDropObserver(std::function<void(unsigned themeId)> observer);
    void RemoveThemeDropObserver(int handle);

    bool IsOpen() const { return m_descDB && m_descDB->IsOpen() && m_themeDB && m_themeDB->IsOpen(); }

    // Tests and the graph's own tests fill the store without a database.
    void AddDesc(std::unique_ptr<MultiGraphDesc> desc);
    void AddTheme(std::unique_ptr<MultiGraphTheme> theme);

    std::map<unsigned, std::unique_ptr<MultiGraphDesc>> m_descHash;
    std::map<unsigned, std::unique_ptr<MultiGraphTheme>> m_themeHash;
    wxString m_descFile;
    wxString m_themeFile;
    GUIDescStructItemArray m_descStruct;
    std::unique_ptr<wxSQLite3Database> m_descDB;
    std::unique_ptr<wxSQLite3Database> m_themeDB;
    MultiGraphThemePropertyArray m_themeProperties;
    String2IntHash m_themePropertyIds;

private:
    void notifyDrop(unsigned descId);
    void fallbackLogged(const char* kind, unsigned id, bool toFirst);

    MultiGraphDesc m_emptyDesc;
    MultiGraphTheme m_emptyTheme;
    std::set<std::pair<int, unsigned>> m_fallbackLogged;
    std::map<int, std::function<void(unsigned)>> m_dropObservers;
    std::map<int, std::function<void(unsigned)>> m_themeDropObservers;
    int m_nextObserver = 0;
};
