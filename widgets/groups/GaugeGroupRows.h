// The rows the group editor works on, without its window: the groups file's groups (names, short names,
// themes, hotkeys and flags) on a connection of its own, and the copies and removals of their gauges in the
// gauges file.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/wxsqlite3.h>

#include <cstdint>

class GaugeGroupRows
{
public:
    /// The flag columns of the groups table.
    static constexpr const char* FlagColumns[6] = {
        "sticked", "show_on_startup",   "show_on_startup_offline_cfg", "show_on_startup_online",
        "floated", "dont_use_mincorner"};

    /// What the editor shows and saves of one group.
    struct Properties
    {
        wxString name;
        wxString shortName;
        wxString theme;
        wxString hotkey;
        bool flags[6] = {false, false, false, false, false, false};
    };

    GaugeGroupRows() = default;
    ~GaugeGroupRows();
    GaugeGroupRows(const GaugeGroupRows&) = delete;
    GaugeGroupRows& operator=(const GaugeGroupRows&) = delete;

    /// Opens the groups file; false (nothing opened) when it does not exist. Throws wxSQLite3Exception.
    bool Open(const wxString& groupsFile);
    bool IsOpen() const { return m_groups.IsOpen(); }

    /// The group names in ascending order. The calls below throw wxSQLite3Exception.
    wxArrayString GroupNames();
    /// The group that has this hotkey; empty when none has.
    wxString HotkeyOwner(const wxString& hotkey);
    /// The properties of the first group of that name; false when there is none.
    bool ReadProperties(const wxString& group, Properties& properties);
    /// Writes the properties over every group named `group`.
    void SaveProperties(const wxString& group, const Properties& properties);
    /// The id of the first group of that name, -1 when there is none. Ids are the file's 64-bit row ids.
    int64_t FindId(const wxString& group);
    /// Adds a group `name` with the theme and flags of `source` (none when there is no such group) and
    /// copies the gauges of `source` in the gauges file to it, all of them or none. The new group's id.
    int64_t Duplicate(const wxString& source, const wxString& name, const wxString& gaugesFile);
    /// Removes the group and its gauges in the gauges file.
    void Remove(int64_t id, const wxString& gaugesFile);

private:
    wxSQLite3Database m_groups;
};
