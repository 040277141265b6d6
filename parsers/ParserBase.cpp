/*
 * Reads a text file whole, splits it into lines and feeds them to the derived class's parseLine().
 * The lines lie end to end in m_text without their breaks, and m_lineEnds tells where each one
 * stops. parse() and parseText() reset the derived state with init(), load the bytes and, when
 * asked, run through all lines at once; otherwise the lines stay loaded for parseNextLine() to
 * step through. The text is released at the end of either path.
 */
#include "parsers/ParserBase.h"

#include "common/FileHelper.h"
#include "common/QuietWxLog.h"
#include "common/TextChars.h"

#include <wx/convauto.h>
#include <wx/dir.h>
#include <wx/file.h>
#include <wx/log.h>

#include <algorithm>
#include <vector>

namespace {
// A line of bytes 1-127 only (the common case) is its own wide text; widening it directly skips the
// UTF-8 decoder, which costs a buffer and a copy per line and gives the same characters.
bool isPlainAscii(const char* p, size_t n)
{
    // One unsigned comparison covers both ends: byte 0 wraps round to a huge value and 0x80
    // becomes 0x7F, so both are refused, while 0x7F becomes 0x7E and passes.
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) - 1u >= 0x7Fu)
            return false;
    return true;
}
} // namespace

// Gives 0 when loaded, -1 for an empty path and -2 for a file that cannot be opened, is too large
// or reads short. The previous text is dropped first, so after a failure no old lines remain.
int ParserBase::openFile(const wxString& path)
{
    closeFile();
    if (path.empty())
        return -1;
    wxFile file;
    {
        QuietWxLog quiet;
        if (!file.Open(path, wxFile::read))
            return -2;
    }
    const wxFileOffset size = file.Length();
    if (size < 0 || size_t(size) > MaxFileBytes)
        return -2;
    std::vector<char> bytes(static_cast<size_t>(size));
    if (size > 0 && file.Read(bytes.data(), size_t(size)) != ssize_t(size))
        return -2;
    loadBytes(bytes.data(), bytes.size());
    return 0;
}

// Appends to m_text and m_lineEnds without clearing them, so closeFile() must have run before;
// both callers see to that.
void ParserBase::loadBytes(const char* bytes, size_t size)
{
    m_firstNonTextLine = -1;
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(bytes);
    size_t start = 0;
    // The mark FF FE also begins the little-endian UTF-32 mark, FF FE 00 00, so only the
    // big-endian UTF-32 form needs a test of its own.
    const bool utf16or32 =
        size >= 2 && ((raw[0] == 0xFF && raw[1] == 0xFE) || (raw[0] == 0xFE && raw[1] == 0xFF) ||
                      (size >= 4 && raw[0] == 0 && raw[1] == 0 && raw[2] == 0xFE && raw[3] == 0xFF));
    if (utf16or32)
    {
        wxConvAuto conv;
        const wxString text(bytes, conv, size);
        // The decoder gives nothing at all for a text with one half of a surrogate pair.
        const size_t bom = raw[0] == 0 || (size >= 4 && raw[2] == 0 && raw[3] == 0) ? 4 : 2;
        // A file holding nothing but its mark is simply empty. Only when bytes follow the mark
        // does an empty result mean that decoding failed.
        if (text.empty() && size > bom)
            m_firstNonTextLine = 0;
        splitLines(text);
    }
    else
    {
        if (size >= 3 && raw[0] == 0xEF && raw[1] == 0xBB && raw[2] == 0xBF)
            start = 3;
        m_lineEnds.reserve(size_t(std::count(bytes + start, bytes + size, '\n')) + 1);
        m_text.reserve(size - start);
        // Each line is UTF-8 when it decodes as such, else Latin-1: one stray byte costs one line's
        // accents, never the file.
        size_t lineStart = start;
        // The index runs one past the last byte so that a final line without a break is still
        // stored. "a\nb" and "a\nb\n" both give two lines, while "a\n\nb" gives three, the middle
        // one empty.
        for (size_t i = start; i <= size; ++i)
        {
            if (i < size && raw[i] != '\n' && raw[i] != '\r')
                continue;
            if (i < size || i > lineStart)
            {
                const char* p = bytes + lineStart;
                const size_t n = i - lineStart;
                if (isPlainAscii(p, n))
                {
                    m_text.append(p, p + n);
                    m_lineEnds.push_back(m_text.size());
                }
                else
                {
                    // The decoder also passes four-byte codes beyond U+10FFFF and encoded surrogates,
                    // which are no UTF-8 either.
                    wxString line = wxString::FromUTF8(p, n);
                    // Latin-1 gives every byte a character, so this second reading cannot fail.
                    if ((line.empty() && n > 0) || !TextChars::allCharacters(line))
                        line = wxString(p, wxConvISO8859_1, n);
                    addLine(line.wc_str(), line.length());
                }
            }
            if (i < size && raw[i] == '\r' && i + 1 < size && raw[i + 1] == '\n')
                ++i;
            lineStart = i + 1;
        }
    }
    m_loaded = true;
    m_cursor = 0;
}

void ParserBase::addLine(const wchar_t* chars, size_t length)
{
    m_text.append(chars, length);
    m_lineEnds.push_back(m_text.size());
}

void ParserBase::takeLine(size_t index)
{
    const size_t begin = index == 0 ? 0 : m_lineEnds[index - 1];
    m_line.assign(m_text.data() + begin, m_lineEnds[index] - begin);
}

void ParserBase::splitLines(const wxString& text)
{
    wxString line;
    const size_t length = text.length();
    for (size_t i = 0; i < length; ++i)
    {
        wxUniChar ch = text[i];
        // No character, so no encoding (UTF-8 for the logs and the databases) can take it.
        const wxUint32 code = ch.GetValue();
        if (!TextChars::isCharacter(code))
        {
            // The count of lines stored so far is the zero-based number of the line being built.
            if (m_firstNonTextLine < 0)
                m_firstNonTextLine = int(m_lineEnds.size());
            ch = wxUniChar(0xFFFD);
        }
        if (ch == '\n' || ch == '\r')
        {
            addLine(line.wc_str(), line.length());
            line.clear();
            if (ch == '\r' && i + 1 < length && text[i + 1] == '\n')
                ++i;
        }
        else
            line += ch;
    }
    if (!line.empty())
        addLine(line.wc_str(), line.length());
}

// The current line, its number and m_firstNonTextLine are left alone, so they can still be read
// after a parse.
int ParserBase::closeFile()
{
    m_text.clear();
    m_lineEnds.clear();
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
    if (parseAll && result == 0)
        parseLoaded();
    return result;
}

int ParserBase::parseText(const wxString& name, const char* bytes, size_t size, bool parseAll)
{
    init();
    m_parseAll = parseAll;
    closeFile();
    m_fileName = name;
    if (size > MaxFileBytes)
        return -2;
    loadBytes(bytes, size);
    if (parseAll)
        parseLoaded();
    return 0;
}

void ParserBase::parseLoaded()
{
    m_lineCount = int(m_lineEnds.size());
    // An abort takes effect between lines: the one in progress is finished and its observers are
    // told.
    for (m_cursor = 0; m_cursor < m_lineEnds.size() && !IsAborted(); ++m_cursor)
    {
        takeLine(m_cursor);
        m_lineNumber = int(m_cursor);
        parseLine();
        notifyObservers(m_lineNumber, m_lineCount);
    }
    closeFile();
}

bool ParserBase::parseNextLine()
{
    const size_t count = m_lineEnds.size();
    if (m_cursor >= count)
    {
        closeFile();
        return false;
    }
    if (m_firstLine)
    {
        m_firstLine = false;
        m_cursor = 0;
        takeLine(0);
    }
    else
    {
        ++m_cursor;
        if (m_cursor < count)
            takeLine(m_cursor);
        else
            m_line.clear();
    }
    m_lineNumber = int(m_cursor);
    parseLine();
    return true;
}

// The result counts the files found, including those that could not be opened.
int ParserBase::parseDir(const wxString& dir, const wxString& fileSpec)
{
    m_fileList.Clear();
    if (wxDir::Exists(dir))
        FileHelper::GetAllFiles(dir, &m_fileList, fileSpec, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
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
        FileHelper::GetAllFiles(dir, &found, fileSpec, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    // Sorted so that the order does not depend on the file system. The files passed in come first
    // and keep their own order; `excluded` applies only to the ones found here.
    found.Sort();
    for (const wxString& file : found)
        if (m_fileList.Index(file, true) == wxNOT_FOUND && excluded.Index(file, true) == wxNOT_FOUND)
            m_fileList.Add(file);
    for (size_t i = 0; i < m_fileList.GetCount(); ++i)
        parse(m_fileList[i], true);
    return int(m_fileList.GetCount());
}
