#include "audio/RpmFromFile.h"

#include "common/Logger.h"
#include "common/TextChars.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/textfile.h>

#include <cmath>
#include <cstdlib>

namespace {
/// The cells of a line: runs of tabs are one separator, tabs at either end make no cell. A byte sequence
/// the reader decoded to no character at all (beyond U+10FFFF, or half a surrogate pair) becomes U+FFFD,
/// so that the cell can still be read as a number and named in a message.
std::vector<wxString> cellsOf(const wxString& line, size_t limit)
{
    std::vector<wxString> cells;
    wxString cell;
    for (wxUniChar c : line)
    {
        if (!TextChars::isCharacter(c.GetValue()))
            c = wxUniChar(0xFFFD);
        if (c == '\t')
        {
            if (!cell.empty())
                cells.push_back(cell);
            cell.clear();
            if (cells.size() > limit)
                return cells;
        }
        else
            cell += c;
    }
    if (!cell.empty())
        cells.push_back(cell);
    return cells;
}
} // namespace

bool RpmFromFile::refuse(const wxString& text)
{
    m_error = text;
    m_values.clear();
    Logger::log(LOG_MESSAGE, "rpmfromfile: " + text);
    return false;
}

bool RpmFromFile::load(const wxString& path)
{
    m_values.clear();
    m_playIndex = 0;
    m_error.clear();
    wxTextFile file;
    if (!wxFileExists(path) || !file.Open(path))
        return refuse("The rpm file \"" + path + "\" cannot be read.");
    if (file.GetLineCount() > MAX_ROWS + 2)
        return refuse(wxString::Format("The rpm file \"%s\" has more than %zu rows.", path, MAX_ROWS));
    if (file.GetLineCount() < 2)
        return refuse("The rpm file \"" + path + "\" has no line of column names (line 2).");
    const std::vector<wxString> header = cellsOf(file[1], MAX_FIELDS);
    if (header.size() > MAX_FIELDS)
        return refuse(
            wxString::Format("The rpm file \"%s\" has more than %zu columns in line 2.", path, MAX_FIELDS));
    size_t column = header.size();
    for (size_t i = 0; i < header.size(); ++i)
        if (header[i] == "rpm")
            column = i;
    if (column == header.size())
        return refuse("The rpm file \"" + path + "\" has no \"rpm\" column in line 2.");
    for (size_t n = 2; n < file.GetLineCount(); ++n)
    {
        const std::vector<wxString> cells = cellsOf(file[n], MAX_FIELDS);
        if (cells.size() > MAX_FIELDS)
            return refuse(wxString::Format("Line %zu of the rpm file \"%s\" has more than %zu fields.", n + 1,
                                           path, MAX_FIELDS));
        if (cells.size() != header.size())
            continue;
        // As far as the cell forms a number, "." the decimal point, cut toward zero.
        const wxScopedCharBuffer text = cells[column].utf8_str();
        const double value = std::strtod(text.data(), nullptr);
        if (!(value >= 0 && value <= MAX_RPM))
            return refuse(
                wxString::Format("Line %zu of the rpm file \"%s\": the rpm \"%s\" is not from 0 to %d.",
                                 n + 1, path, cells[column], MAX_RPM));
        const int rpm = static_cast<int>(std::trunc(value));
        Logger::logf(LOG_MESSAGE, "rpmfromfile::parseLine(): rpmidx=%d rpm value:%d",
                     static_cast<int>(column), rpm);
        m_values.push_back(rpm);
    }
    return true;
}

void RpmFromFile::refresh()
{
    if (m_playIndex >= m_values.size())
        return;
    const int rpm = m_values[m_playIndex++];
    if (m_setRpm)
        m_setRpm(rpm);
}
