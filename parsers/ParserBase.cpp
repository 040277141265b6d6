#include "parsers/ParserBase.h"

#include <wx/convauto.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/log.h>

#include <vector>

int ParserBase::openFile(const wxString& path)
{
    closeFile();
    if (path.empty())
        return -1;
    wxFFile file;
    {
        wxLogNull quiet;
        if (!file.Open(path, "rb"))
            return -2;
    }
    const wxFileOffset size = file.Length();
    if (size < 0 || size_t(size) > MaxFileBytes)
        return -2;
    std::vector<char> bytes(size_t(size) + 1, 0);
    if (size > 0 && file.Read(bytes.data(), size_t(size)) != size_t(size))
        return -2;
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t start = 0;
    const bool utf16or32 =
        size >= 2 && ((raw[0] == 0xFF && raw[1] == 0xFE) || (raw[0] == 0xFE && raw[1] == 0xFF) ||
                      (size >= 4 && raw[0] == 0 && raw[1] == 0 && raw[2] == 0xFE && raw[3] == 0xFF));
    if (utf16or32)
    {
        wxConvAuto conv;
        splitLines(wxString(bytes.data(), conv, size_t(size)));
    }
    else
    {
        if (size >= 3 && raw[0] == 0xEF && raw[1] == 0xBB && raw[2] == 0xBF)
            start = 3;
        // Each line is UTF-8 when it decodes as such, else Latin-1: one stray byte costs one line's
        // accents, never the file.
        size_t lineStart = start;
        const size_t end = size_t(size);
        for (size_t i = start; i <= end; ++i)
        {
            if (i < end && raw[i] != '\n' && raw[i] != '\r')
                continue;
            if (i < end || i > lineStart)
            {
                const char* p = bytes.data() + lineStart;
                const size_t n = i - lineStart;
                wxString line = wxString::FromUTF8(p, n);
                if (line.empty() && n > 0)
                    line = wxString(p, wxConvISO8859_1, n);
                m_lines.Add(line);
            }
            if (i < end && raw[i] == '\r' && i + 1 < end && raw[i + 1] == '\n')
                ++i;
            lineStart = i + 1;
        }
    }
    m_loaded = true;
    m_cursor = 0;
    return 0;
}

void ParserBase::splitLines(const wxString& text)
{
    wxString line;
    const size_t length = text.length();
    for (size_t i = 0; i < length; ++i)
    {
        const wxUniChar ch = text[i];
        if (ch == '\n' || ch == '\r')
        {
            m_lines.Add(line);
            line.clear();
            if (ch == '\r' && i + 1 < length && text[i + 1] == '\n')
                ++i;
        }
        else
            line += ch;
    }
    if (!line.empty())
        m_lines.Add(line);
}

int ParserBase::closeFile()
{
    m_lines.Clear();
    m_loaded = false;
    m_cursor = 0;
    return 0;
}

int ParserBase::parse(const wxString& path, bool parseAll)
{
    init();
    m_parseAll = parseAll;
    const int result = openFile(path);
    m_fileName = path;
    if (!parseAll || result != 0)
        return result;
    m_lineCount = int(m_lines.GetCount());
    if (m_lineCount == 0)
    {
        closeFile();
        return result;
    }
    for (m_cursor = 0; m_cursor < m_lines.GetCount() && !IsAborted(); ++m_cursor)
    {
        m_line = m_lines[m_cursor];
        m_lineNumber = int(m_cursor);
        parseLine();
        notifyObservers(m_lineNumber, m_lineCount);
    }
    closeFile();
    return result;
}

bool ParserBase::parseNextLine()
{
    const size_t count = m_lines.GetCount();
    if (m_cursor >= count)
    {
        closeFile();
        return false;
    }
    if (m_firstLine)
    {
        m_firstLine = false;
        m_cursor = 0;
        m_line = m_lines[0];
    }
    else
    {
        ++m_cursor;
        m_line = m_cursor < count ? m_lines[m_cursor] : wxString();
    }
    m_lineNumber = int(m_cursor);
    parseLine();
    return true;
}

int ParserBase::parseDir(const wxString& dir, const wxString& fileSpec)
{
    m_fileList.Clear();
    if (wxDir::Exists(dir))
        wxDir::GetAllFiles(dir, &m_fileList, fileSpec, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    for (size_t i = 0; i < m_fileList.GetCount(); ++i)
        parse(m_fileList[i], true);
    return int(m_fileList.GetCount());
}

int ParserBase::parseDir(const wxString& dir, const wxArrayString& files, const wxString& fileSpec,
                         const wxArrayString& excluded)
{
    m_fileList = files;
    wxArrayString found;
    if (wxDir::Exists(dir))
        wxDir::GetAllFiles(dir, &found, fileSpec, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    found.Sort();
    for (const wxString& file : found)
        if (m_fileList.Index(file, true) == wxNOT_FOUND && excluded.Index(file, true) == wxNOT_FOUND)
            m_fileList.Add(file);
    for (size_t i = 0; i < m_fileList.GetCount(); ++i)
        parse(m_fileList[i], true);
    return int(m_fileList.GetCount());
}
