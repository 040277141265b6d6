/*
 * Evaluates a table call by looking up a number in a process-wide registry, which is filled from
 * the configuration folder on first use. The public methods take the registry's lock and hand over
 * to the Locked helpers, which expect it to be held. A loaded table stays until doRead replaces it
 * or clearTables drops it, so later changes to the file go unnoticed.
 */
#include "common/TableFunction.h"

#include "common/TableFile.h"

#include <wx/log.h>
#include <wx/tokenzr.h>

#include <cmath>
#include <mutex>
#include <unordered_map>

namespace {
/// The tables of every TableFunction, by the file name as spelled in the call. Evaluations may run on
/// several threads, so look-up and load go under one lock.
struct Registry
{
    std::mutex lock;
    std::unordered_map<wxString, DoubleArray, wxStringHash, wxStringEqual> tables;
};

Registry& registry()
{
    static Registry r;
    return r;
}

double getLocked(Registry& r, const wxString& name, unsigned short index)
{
    // Looks up without loading. A table may itself contain -1, so the result alone does not prove
    // a failure.
    auto it = r.tables.find(name);
    if (it == r.tables.end())
    {
        wxLogError("table not found!");
        return -1;
    }
    if (index < it->second.GetCount())
    {
        return it->second.Item(index);
    }
    wxLogError("invalid key!");
    return -1;
}

bool readLocked(Registry& r, const wxString& name)
{
    std::vector<double> read;
    if (TableFile::read(name, read) != TableFile::Result::Ok)
    {
        return false;
    }
    DoubleArray values;
    for (double value : read)
    {
        values.Add(value);
    }
    // Stored only after a successful read, so a failed reload keeps the earlier table.
    r.tables[name] = values;
    return true;
}
} // namespace

wxArrayString TableFunction::parseLine(const wxString& line)
{
    return wxStringTokenize(line, " ;\t", wxTOKEN_STRTOK);
}

bool TableFunction::doRead(const wxString& name)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return readLocked(r, name);
}

double TableFunction::get(const wxString& name, unsigned short index)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return getLocked(r, name, index);
}

void TableFunction::clearTables()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.tables.clear();
}

double TableFunction::exec()
{
    if (m_texts.size() != 1 || m_numbers.GetCount() != 1)
    {
        wxLogError("parameter error!");
        return -1;
    }
    const wxString& name = m_texts[0];
    double number = m_numbers.Item(0);
    // Truncated toward zero, then taken modulo 2^16: -1 reads index 65535.
    long long truncated = std::isfinite(number) && std::fabs(number) < 9e18 ? (long long)(number) : 0;
    // 2.9 gives index 2 and 65538 wraps to 2 as well; infinite, NaN or huge numbers were set to 0
    // above.
    unsigned short index = static_cast<unsigned short>(truncated & 0xFFFF);
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Look-up and load share one lock, so two threads cannot load the same table at once. The
    // helpers are called because std::mutex must not be locked again by its holder. A failed load
    // is not remembered: the next call tries the file again.
    if (r.tables.find(name) == r.tables.end() && !readLocked(r, name))
    {
        wxLogError("file read error!");
        return -1;
    }
    return getLocked(r, name, index);
}
