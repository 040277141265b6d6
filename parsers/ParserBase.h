// ParserBase: the base of the line-oriented text readers (the whole file read into lines, one call per
// line, progress to observers, abortable between lines) and ParserException, a bad line's error.
#pragma once

#include "common/Observable.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstddef>
#include <string>
#include <vector>

class ParserException
{
public:
    ParserException(const wxString& message, int lineIndex) : m_message(message), m_lineIndex(lineIndex) {}
    virtual ~ParserException() = default;

    /// "message in line :index" with the zero-based index.
    wxString toString() const { return wxString::Format("%s in line :%d", m_message, m_lineIndex); }

    wxString m_message;
    int m_lineIndex;
};

class ParserBase : public Observable
{
public:
    /// Files above this size are refused as unreadable: no text file of the program comes near it.
    static constexpr size_t MaxFileBytes = 64 * 1024 * 1024;

    ParserBase() = default;
    ~ParserBase() override = default;

    /// Reads the file and, with `parseAll`, hands every line to parseLine. 0 read, -1 empty path, -2
    /// unreadable.
    virtual int parse(const wxString& path, bool parseAll);
    /// As parse, on text already in memory (`name` stands for its file in messages); -2 when too large.
    int parseText(const wxString& name, const char* bytes, size_t size, bool parseAll);
    /// Parses every file below `dir` matching `fileSpec`; returns the number of files.
    virtual int parseDir(const wxString& dir, const wxString& fileSpec);
    /// Parses `files` first, then the other matches below `dir` that are not in `excluded`.
    virtual int parseDir(const wxString& dir, const wxArrayString& files, const wxString& fileSpec,
                         const wxArrayString& excluded);
    virtual void parseLine() = 0;
    virtual void Abort() { m_aborted = true; }
    virtual void init() {}

    bool IsAborted() const { return m_aborted; }
    void Resume() {}
    void Reset() { m_aborted = false; }

    int openFile(const wxString& path);
    /// Handles the next line of a file loaded by openFile or parse(path, false).
    bool parseNextLine();
    int closeFile();

    int getLineNumber() const { return m_lineNumber; }
    const wxString& getFileName() const { return m_fileName; }
    /// The first line (from 0) of the last file read whose UTF-16 or UTF-32 text held a code that is no
    /// character (beyond U+10FFFF, or half of a surrogate pair); such a code reads as U+FFFD. -1 when none.
    int firstNonTextLine() const { return m_firstNonTextLine; }

protected:
    int m_lineNumber = 0;
    int m_lineCount = 0;
    wxString m_line;
    wxArrayString m_fileList;
    wxString m_fileName;
    /// The loaded lines' characters one after another, and where each line ends in them: one buffer for
    /// the whole file instead of a string per line.
    std::wstring m_text;
    std::vector<size_t> m_lineEnds;
    bool m_loaded = false;
    size_t m_cursor = 0;
    bool m_parseAll = false;
    bool m_firstLine = true;

private:
    void splitLines(const wxString& text);
    /// Decodes `bytes` into the lines, as openFile does with a file's contents.
    void loadBytes(const char* bytes, size_t size);
    void addLine(const wchar_t* chars, size_t length);
    /// Copies line `index` into m_line (reusing its storage).
    void takeLine(size_t index);
    void parseLoaded();

    bool m_aborted = false;
    int m_firstNonTextLine = -1;
};
