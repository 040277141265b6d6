/*
 * Turns a log statistics snapshot into JSON text and appends it to an export file. exportData lets
 * the subclass set the kind and value mode, then builds the entries in m_data through the
 * addHashValue overloads, which end in append. getData wraps that text in a dated object and
 * renews the date stamp; writeToFile puts the compact form behind the lines an existing file
 * holds. Collecting has to come before writing, because writeToFile works from what m_data and
 * m_kind hold at that moment. Table values run from the table's last row down, the order of the
 * statistics cells, so one index means the same cell in both.
 */
#include "rtdatastat/RTDataStatExporter.h"

#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "config/LogDirManager.h"
#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"
#include "data/symbols/SymbolMgr.h"
#include "rtdatastat/AccSetMatrix.h"

#include <wx/filename.h>

#include <cmath>
#include <cstdint>

namespace {
/// An old export file larger than this is not read back: the export fails instead of dropping lines.
const size_t MaxExportFileBytes = 256u * 1024 * 1024;

// The caller's item function turns each element into finished JSON text, so quoting or number
// formatting is its job; the integers 1 and 2 give "[ 1, 2 ]".
template <typename List, typename Item> wxString listText(const List& list, Item item)
{
    wxString text = "[ ";
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (i)
            text += ", ";
        text += item(list[i]);
    }
    return text + " ]";
}

// Keys go out between quotes without escaping, so they must already be valid JSON string bodies;
// only the values pass through the item function.
template <typename Map, typename Item> wxString mapText(const Map& map, Item item)
{
    wxString text = "{\n";
    bool first = true;
    for (const auto& entry : map)
    {
        if (!first)
            text += ",\n";
        first = false;
        text += "\"" + entry.first + "\" : " + item(entry.second);
    }
    return text + "\n}";
}

wxString quoted(const wxString& text)
{
    return "\"" + RTDataStatExporterBase::escape(text) + "\"";
}

/// Whether a folder name taken from the ECU list stays a single folder below the base folder.
bool safeFolderName(const wxString& name)
{
    // An empty name passes too: writeToFile then puts the file straight into the base folder.
    return name != "." && name != ".." && name.find('/') == wxString::npos &&
           name.find('\\') == wxString::npos && name.find('\0') == wxString::npos;
}
} // namespace

RTDataStatExporterBase::RTDataStatExporterBase(const wxString& logName, SymbolMgr* symbols,
                                               STDataMgrBase* configData, const wxString& tableName)
    : m_logName(logName), m_symbols(symbols), m_configData(configData), m_tableName(tableName)
{
}

// Works on whole characters, not bytes, so text outside ASCII stays as it is and becomes UTF-8
// only when writeToFile converts the line.
wxString RTDataStatExporterBase::escape(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (wxUniChar ch : text)
    {
        const wxUint32 c = ch.GetValue();
        switch (c)
        {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (c < 0x20)
                out += wxString::Format("\\u%04x", static_cast<unsigned>(c));
            else
                out += ch;
        }
    }
    return out;
}

wxString RTDataStatExporterBase::number(double value)
{
    // JSON has no notation for NaN or infinity, and a bare "nan" would make the whole line
    // unreadable to a parser.
    if (!std::isfinite(value))
        return "null";
    // FromCDouble writes a decimal point in every locale; a decimal comma would split the number
    // in two for a JSON reader. 3.14159 becomes 3.14.
    return wxString::FromCDouble(value, 2);
}

void RTDataStatExporterBase::append(const wxString& key, const wxString& valueText)
{
    // The separator goes in front of each entry but the first, so m_data never ends in a comma.
    // Empty m_data is what marks the first entry, which is why exportData clears it. The enclosing
    // braces are added by getData.
    if (!m_data.empty())
        m_data += ",\n";
    m_data += "\"" + key + "\" : " + valueText;
}

void RTDataStatExporterBase::addHashValue(const wxString& key, const wxString& value)
{
    append(key, quoted(value));
}

void RTDataStatExporterBase::addHashValue(const wxString& key, long value)
{
    append(key, wxString::Format("%ld", value));
}

void RTDataStatExporterBase::addHashValue(const wxString& key, double value)
{
    append(key, number(value));
}

void RTDataStatExporterBase::addHashValue(const wxString& key, const wxArrayInt& value)
{
    append(key, listText(value, [](int v) { return wxString::Format("%d", v); }));
}

void RTDataStatExporterBase::addHashValue(const wxString& key, const DoubleArray& value)
{
    append(key, listText(value, [](double v) { return number(v); }));
}

void RTDataStatExporterBase::addHashValue(const wxString& key, const wxArrayString& value)
{
    append(key, listText(value, [](const wxString& v) { return quoted(v); }));
}

// The array holds pointers and each one is dereferenced here, so none may be null. The maps stay
// the caller's; once this returns their contents are copied into m_data as text.
void RTDataStatExporterBase::addHashValue(const wxString& key, const DoubleHashArray& value)
{
    wxString text = "[ ";
    for (size_t i = 0; i < value.size(); ++i)
    {
        if (i)
            text += ",\n";
        text += mapText(*value[i], [](double v) { return number(v); });
    }
    append(key, text + " ]");
}

void RTDataStatExporterBase::addHashValue(const wxString& key, const String2IntHash& value)
{
    append(key, mapText(value, [](int v) { return wxString::Format("%d", v); }));
}

void RTDataStatExporterBase::addHashValue(const wxString& key, const DoubleHash& value)
{
    append(key, mapText(value, [](double v) { return number(v); }));
}

void RTDataStatExporterBase::addHashValue(const wxString& key, const StringHash& value)
{
    append(key, mapText(value, [](const wxString& v) { return quoted(v); }));
}

void RTDataStatExporterBase::exportData()
{
    // Without a linked window an empty snapshot is exported: the settings and statistics come out
    // blank, while the table values are still read from the configuration.
    exportData(m_source ? m_source->exportSnapshot() : RTDataStatSnapshot());
}

void RTDataStatExporterBase::exportData(const RTDataStatSnapshot& s)
{
    // Cleared before the check below, so a refused export leaves no entries of an earlier one
    // behind.
    m_data.clear();
    // The kind and mode come from a virtual method, which could not reach the subclass from the
    // base constructor, so they are set at the start of each export.
    setupConstants();
    if (m_kind.empty() || m_tableValueMode == 0)
    {
        Logger::logf(LOG_MESSAGE, "Could not export data!");
        return;
    }
    double delay = 0;
    {
        // The leading numeric part of the text, as the list shows it.
        const std::string text = s.lambdaDelay.ToStdString();
        // "250 ms" gives 250. Text without a leading number leaves end at the start and counts as
        // 0, as do "inf" and "nan", which strtod accepts.
        char* end = nullptr;
        delay = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || !std::isfinite(delay))
            delay = 0;
    }
    addHashValue("type", m_kind);
    addHashValue("logname", m_logName);
    addHashValue("expression", s.expression);
    addHashValue("filter", s.filter);
    addHashValue("lambdadelay", delay);
    addHashValue("variance_multiplier", s.maxVarianceSpin);
    addHashValue("filterinfo", s.filterInfo);
    addHashValue("mindata", s.minCount);
    addHashValue("maxvariance", s.maxVariance);
    addHashValue("x_axis", s.colValues);
    addHashValue("y_axis", s.rowValues);
    DoubleHashArray cells;
    // Modes 1 and 2 export integers, mode 3 exports doubles. The table is read before the
    // statistics because each cell's "current" value is taken from it.
    if (m_tableValueMode == 1 || m_tableValueMode == 2)
    {
        wxArrayInt table;
        getTableData(table);
        getStatData(cells, table, s);
        addHashValue("statistics", cells);
        addHashValue("tabledata", table);
    }
    else if (m_tableValueMode == 3)
    {
        DoubleArray table;
        getTableData(table);
        getStatData(cells, table, s);
        addHashValue("statistics", cells);
        addHashValue("tabledata", table);
    }
    // statData allocated these maps with new. They can go now because addHashValue has already
    // turned them into text.
    for (DoubleHash* map : cells)
        delete map;
}

// Leaves the array empty when the table's symbol or the configuration is missing; the statistics
// are then exported without "current" values. The mode decides how a value is narrowed: mode 1 to
// a byte, otherwise to 32 bits.
void RTDataStatExporterBase::getTableData(wxArrayInt& values) const
{
    Symbol* table = m_symbols ? m_symbols->getSymbol(m_tableName) : nullptr;
    if (!table || !m_configData)
        return;
    const int cols = table->m_shape[0], rows = table->m_shape[1];
    // The last table row comes first, matching the statistics, whose row 0 has the highest axis
    // value.
    for (int r = rows - 1; r >= 0; --r)
        for (int c = 0; c < cols; ++c)
        {
            const double v = m_configData->getDataFromViewerModel(*table, r, c);
            // Fractions are cut toward zero and a value that is not finite counts as 0, since
            // converting NaN or infinity to an integer is undefined.
            const double t = std::isfinite(v) ? std::trunc(v) : 0;
            if (m_tableValueMode == 1)
            {
                // Readers take the low byte of the 16-bit value.
                const long long wide = t > 1e15 || t < -1e15 ? 0 : static_cast<long long>(t);
                // The result is 0 to 255: 300 becomes 44 and -1 becomes 255.
                values.Add(static_cast<int>(static_cast<uint16_t>(static_cast<int16_t>(wide)) & 0xFF));
            }
            else
            {
                // Limited before the cast, as a double outside the target range has no defined
                // conversion: 3e9 becomes 2147483647.
                const long long wide = t > INT32_MAX   ? INT32_MAX
                                       : t < INT32_MIN ? INT32_MIN
                                                       : static_cast<long long>(t);
                values.Add(static_cast<int>(wide));
            }
        }
}

// Same cell order as the integer version, but values stay unrounded here; number later writes two
// decimals, or null for what is not finite.
void RTDataStatExporterBase::getTableData(DoubleArray& values) const
{
    Symbol* table = m_symbols ? m_symbols->getSymbol(m_tableName) : nullptr;
    if (!table || !m_configData)
        return;
    const int cols = table->m_shape[0], rows = table->m_shape[1];
    for (int r = rows - 1; r >= 0; --r)
        for (int c = 0; c < cols; ++c)
            values.Add(m_configData->getDataFromViewerModel(*table, r, c));
}

namespace {
// One body for integer and double tables. The maps it adds belong to the caller, which has to
// delete them.
template <typename Table>
void statData(DoubleHashArray& cells, const Table& table, const RTDataStatSnapshot& s)
{
    if (!s.stats)
        return;
    for (unsigned i = 0; i < s.stats->size(); ++i)
    {
        auto* map = new DoubleHash;
        // Added before the checks, so a cell without samples still gets an empty object. Leaving
        // it out would shift later cells and break the match with "tabledata" by index.
        cells.Add(map);
        const AccSet* acc = s.stats->getData(i);
        if (!acc || accset::count(*acc) == 0)
            continue;
        (*map)["min"] = accset::min(*acc);
        (*map)["max"] = accset::max(*acc);
        (*map)["calculated"] = accset::mean(*acc);
        // A cell beyond the table's values (a table that could not be read) has no "current".
        if (i < table.size())
            (*map)["current"] = table[i];
        (*map)["num"] = accset::count(*acc);
        (*map)["dropped"] = s.filteredOut ? s.filteredOut->get(i) : 0;
        (*map)["outliers"] = s.outliers ? s.outliers->get(i) : 0;
        // Readers take this as the spread, under its old name.
        (*map)["variance"] = accset::spread(*acc);
    }
}
} // namespace

void RTDataStatExporterBase::getStatData(DoubleHashArray& cells, const wxArrayInt& table,
                                         const RTDataStatSnapshot& s) const
{
    statData(cells, table, s);
}

void RTDataStatExporterBase::getStatData(DoubleHashArray& cells, const DoubleArray& table,
                                         const RTDataStatSnapshot& s) const
{
    statData(cells, table, s);
}

// Const although it changes m_dateStamp, which is mutable: each call takes the time anew, so two
// calls can give different stamps.
wxString RTDataStatExporterBase::getData(bool compact) const
{
    const wxDateTime now = m_clock ? m_clock() : wxDateTime::Now();
    wxString stamp = now.Format("%Y-%m-%d") + "_" + now.Format("%H:%M:%S");
    // Colons are not allowed in Windows file names and the stamp becomes part of one; 14:07:09
    // turns into 14_07_09.
    stamp.Replace(":", "_");
    stamp.Replace("-", "_");
    m_dateStamp = stamp;
    const wxString text = "\"date_" + stamp + "\" : {" + m_data + "\n}";
    if (!compact)
        return text;
    wxString out;
    out.reserve(text.length());
    bool inString = false, escaped = false;
    for (wxUniChar ch : text)
    {
        // Blanks inside a string belong to its value and must stay. The escaped flag covers the
        // character after a backslash, so in "a\" b" the inner quote does not end the string and
        // the blank behind it is kept.
        if (inString)
        {
            out += ch;
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
            continue;
        }
        if (ch == ' ' || ch == '\n')
            continue;
        if (ch == '"')
            inString = true;
        out += ch;
    }
    return out;
}

wxString RTDataStatExporterBase::writeToFile(const wxString& given, wxString* error) const
{
    // Built before the path, because getData sets the m_dateStamp used in the default file name.
    // The compact form has no raw line feed: those between entries are dropped and those in values
    // were escaped, so one export is one line.
    const wxString text = "{" + getData(true) + " }";
    wxString path = given;
    if (path.empty())
    {
        const wxString ecu = LogDirManager::selectedECU();
        if (!safeFolderName(ecu))
        {
            if (error)
                *error = "The ECU folder name \"" + ecu + "\" leaves the working folder";
            return wxString();
        }
        path = DirHelper::GetPath(DH_WORKDIR_BASE, true);
        if (!ecu.empty())
            path += ecu + DirHelper::Separ();
        path += "rts_" + m_kind + "_" + m_dateStamp + ".json";
    }
    std::string bytes;
    // The old content is read and written back together with the new line, so a failed read must
    // end the export; going on would replace the old lines with the new one alone.
    if (wxFileName::FileExists(path))
    {
        if (!AtomicFile::readAll(path, bytes, MaxExportFileBytes, error))
            return wxString();
        // Every kept line ends in a line feed, also the last one of a file written elsewhere.
        if (!bytes.empty() && bytes.back() != '\n')
            bytes += '\n';
    }
    bytes += text.ToStdString(wxConvUTF8);
    bytes += '\n';
    if (!AtomicFile::write(path, bytes, error))
        return wxString();
    return path;
}
