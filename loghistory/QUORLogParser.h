// Reader of tab-separated text logs into one table of numbers: the second line of the first file names
// the columns, and every line with as many fields becomes a row of doubles. Files of a folder are read in
// turn and their rows appended; columns of later files are matched by position.
#pragma once

#include "common/Containers.h"
#include "parsers/ParserBase.h"

#include <wx/arrstr.h>
#include <wx/dynarray.h>

/// Rows of a text log; the parser that filled them owns and deletes them.
WX_DEFINE_ARRAY_PTR(DoubleArray*, ECULogItemArray);

class QUORDataLogDesc
{
public:
    virtual ~QUORDataLogDesc() = default;

    ECULogItemArray& getQUORDataLog() { return m_dataLog; }
    wxArrayString& getQUORDataLogHeader() { return m_logHeader; }
    wxArrayString* getFilesArray() const { return m_filesArray; }
    void setFilesArray(wxArrayString* files) { m_filesArray = files; }

    wxArrayString m_logHeader;
    ECULogItemArray m_dataLog;
    wxArrayString* m_filesArray = nullptr;
};

class QUORLogParser : public ParserBase
{
public:
    /// The field counter of a line is 16 bits wide; a longer line is refused.
    static constexpr size_t MAX_FIELDS = 65535;

    QUORLogParser() = default;
    ~QUORLogParser() override;
    QUORLogParser(const QUORLogParser&) = delete;
    QUORLogParser& operator=(const QUORLogParser&) = delete;

    int parse(const wxString& path, bool parseAll) override;
    void parseLine() override;
    QUORDataLogDesc& getQuorDataLogDesc();

    /// One line per file that could not be read and per line that was refused; the rows of the other
    /// files and lines are kept.
    const wxArrayString& getErrors() const { return m_errors; }

    /// The decimal number that the field begins with (C locale), 0 when it begins with none.
    static double leadingNumber(const wxString& field);

private:
    QUORDataLogDesc m_desc;
    wxArrayString m_errors;
};
