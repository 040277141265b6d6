// A group of records held back until the next record whose reference value is 0 closes it; the values
// of the listed keys are then spread evenly over the group, and the group's text lines are built.
#pragma once

#include "common/Containers.h"
#include "common/Descriptors.h"

#include <wx/arrstr.h>

#include <vector>

class InterpolateViewerData
{
public:
    /// The columns are not owned and must outlive the holder.
    explicit InterpolateViewerData(const DataLogEntryArray* columns) : m_columns(columns) {}

    void SetRefKey(const wxString& key) { m_refKey = key; }
    void SetValues(const wxArrayString& keys) { m_keys = keys; }

    /// Holds a copy of the record. When its reference value is 0, the group held so far is interpolated
    /// towards it, its lines built and the group emptied before the record is held: then true.
    bool AddRecord(const DoubleHash& record);
    /// The lines built last: per record its columns, each followed by a tab, and a line feed.
    const wxString& getLines() const { return m_lines; }
    /// Builds the lines of the held records as they are.
    void interlaceStringLines();
    void clearDoubleHashArray() { m_records.clear(); }
    size_t getHeldCount() const { return m_records.size(); }

private:
    const DataLogEntryArray* m_columns;
    wxString m_refKey;
    wxArrayString m_keys;
    std::vector<DoubleHash> m_records;
    wxString m_lines;
};
