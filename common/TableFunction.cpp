#include "common/TableFunction.h"

#include "common/DirHelper.h"
#include "common/RPNFunctions.h"

#include <wx/ffile.h>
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

constexpr wxFileOffset MaxTableFileBytes = 4 * 1024 * 1024;

double getLocked(Registry& r, const wxString& name, unsigned short index)
{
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
    wxString folder = DirHelper::GetPath(DH_CONFIG, true);
    if (folder.empty() || !ExpressionFvTable::isSafeFileName(name))
    {
        return false;
    }
    wxFFile file;
    {
        wxLogNull quiet;
        if (!file.Open(folder + name, "rb"))
        {
            return false;
        }
    }
    wxFileOffset length = file.Length();
    if (length < 0 || length > MaxTableFileBytes)
    {
        return false;
    }
    std::string bytes(size_t(length), '\0');
    if (length > 0 && file.Read(&bytes[0], size_t(length)) != size_t(length))
    {
        return false;
    }
    DoubleArray values;
    wxStringTokenizer lines(wxString(bytes.data(), wxConvLibc, bytes.size()), "\r\n", wxTOKEN_STRTOK);
    while (lines.HasMoreTokens())
    {
        wxString line = lines.GetNextToken();
        line.Trim(false);
        if (line.empty() || line[0] == ';')
        {
            continue;
        }
        wxArrayString tokens = TableFunction::parseLine(line);
        if (tokens.size() == 4)
        {
            double value = 0;
            values.Add(tokens[1].ToCDouble(&value) ? value : 0.0);
        }
    }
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
    unsigned short index = static_cast<unsigned short>(truncated & 0xFFFF);
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (r.tables.find(name) == r.tables.end() && !readLocked(r, name))
    {
        wxLogError("file read error!");
        return -1;
    }
    return getLocked(r, name, index);
}
