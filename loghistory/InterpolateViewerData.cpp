// Records held back and spread between two reference points.
#include "loghistory/InterpolateViewerData.h"

// Spreads the values of chosen keys evenly over a group of held records; a record whose reference
// value is 0 is the end point of one group and then the first record of the next.
bool InterpolateViewerData::AddRecord(const DoubleHash& record)
{
    const auto ref = record.find(m_refKey);
    const bool closes = ref != record.end() && ref->second == 0;
    if (closes)
    {
        const size_t n = m_records.size();
        for (const wxString& key : m_keys)
        {
            const auto last = record.find(key);
            // A key missing at either end of the group is left as it was.
            if (n == 0 || last == record.end())
                continue;
            const auto first = m_records[0].find(key);
            if (first == m_records[0].end())
                continue;
            const double start = first->second;
            const double span = last->second - start;
            // The closing record stands at j = n: from 10 to 20 over 4 records gives 10, 12.5, 15,
            // 17.5.
            for (size_t j = 0; j < n; ++j)
                m_records[j][key] = start + static_cast<double>(j) * span / static_cast<double>(n);
        }
        interlaceStringLines();
        m_records.clear();
    }
    m_records.push_back(record);
    return closes;
}

void InterpolateViewerData::interlaceStringLines()
{
    m_lines.clear();
    if (!m_columns)
        return;
    for (const DoubleHash& record : m_records)
        m_lines << CSVConverter::getLine(*m_columns, record) << "\n";
}
