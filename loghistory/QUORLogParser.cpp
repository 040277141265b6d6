// Tab-separated text logs read into rows of numbers.
#include "loghistory/QUORLogParser.h"

#include <string>

// The array holds bare pointers to rows allocated in parseLine, so each row is deleted here before
// the array is cleared.
QUORLogParser::~QUORLogParser()
{
    for (DoubleArray* row : m_desc.m_dataLog)
        delete row;
    m_desc.m_dataLog.clear();
}

int QUORLogParser::parse(const wxString& path, bool parseAll)
{
    // Failures are only noted here; the base's result goes back to the caller unchanged, also when
    // a line was not text.
    const int result = ParserBase::parse(path, parseAll);
    if (result != 0)
        m_errors.Add("Cannot read the file: " + path);
    else if (firstNonTextLine() >= 0)
        m_errors.Add(wxString::Format("Line %d of %s is not text: it holds a code that is no character",
                                      firstNonTextLine() + 1, path));
    return result;
}

// Takes the longest decimal prefix after leading white space: "12.5abc" gives 12.5, "-.5" gives
// -0.5 and "abc" gives 0.
double QUORLogParser::leadingNumber(const wxString& field)
{
    // Scans the decimal prefix by hand: the C library would also take hexadecimal, "inf" and "nan", and
    // would follow the process locale's decimal point.
    // Only ASCII can belong to a number: anything else ends the scan (and needs no conversion).
    std::string text;
    text.reserve(field.length());
    for (const wxUniChar c : field)
        text.push_back(c.IsAscii() ? char(c.GetValue()) : '\x7F');
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    const size_t start = i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9')
        ++i, ++digits;
    if (i < n && text[i] == '.')
    {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E'))
    {
        // The exponent is looked ahead with j and taken only when a digit follows, so "3e+" still
        // reads as 3.
        size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < n && text[j] >= '0' && text[j] <= '9')
        {
            while (j < n && text[j] >= '0' && text[j] <= '9')
                ++j;
            i = j;
        }
    }
    double value = 0;
    wxString(text.substr(start, i - start)).ToCDouble(&value);
    return value;
}

void QUORLogParser::parseLine()
{
    if (m_lineNumber == 0)
        return;
    wxArrayString fields;
    const wxString::const_iterator end = m_line.end();
    wxString::const_iterator it = m_line.begin();
    while (it != end)
    {
        // Tabs in a row act as one separator, so two values with two tabs between them give two
        // fields, and a leading or trailing tab adds none.
        while (it != end && *it == '\t')
            ++it;
        if (it == end)
            break;
        const wxString::const_iterator from = it;
        while (it != end && *it != '\t')
            ++it;
        // Checked before adding, so 65535 fields pass and one more drops the whole line.
        if (fields.GetCount() == MAX_FIELDS)
        {
            m_errors.Add(wxString::Format("Line %d of %s has more than %u fields", m_lineNumber + 1,
                                          m_fileName, static_cast<unsigned>(MAX_FIELDS)));
            return;
        }
        fields.Add(wxString(from, it));
    }
    wxArrayString& header = m_desc.m_logHeader;
    // Later files do not replace the header, which stays as first set.
    if (m_lineNumber == 1 && header.IsEmpty())
        header = fields;
    // A line with another field count is dropped without an error entry.
    if (fields.GetCount() != header.GetCount())
        return;
    auto* row = new DoubleArray;
    row->Alloc(fields.GetCount());
    for (const wxString& field : fields)
        row->Add(leadingNumber(field));
    m_desc.m_dataLog.Add(row);
}

// The result refers to the parser's own table and file list, so it must not be used after the
// parser is destroyed.
QUORDataLogDesc& QUORLogParser::getQuorDataLogDesc()
{
    m_desc.setFilesArray(&m_fileList);
    return m_desc;
}
