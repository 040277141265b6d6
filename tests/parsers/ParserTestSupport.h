// Helpers of the parser tests: folder registrations swapped for the life of a test, and an ini text
// parsed from a temporary file.
#pragma once

#include "common/DirHelper.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "tests/support/TempDir.h"

#include <string>

/// Points a DirHelper folder kind at another folder and restores the old one.
class ScopedDirPath
{
public:
    ScopedDirPath(int kind, const wxString& folder) : m_kind(kind), m_old(DirHelper::GetPath(kind, false))
    {
        DirHelper::SetPath(kind, folder);
    }
    ~ScopedDirPath()
    {
        if (!m_old.empty())
            DirHelper::SetPath(m_kind, m_old);
    }

private:
    int m_kind;
    wxString m_old;
};

inline wxString testData(const wxString& relative)
{
    return wxString(QUOR_TEST_DATA_DIR) + "/" + relative;
}

/// One ini text parsed into its own description, includes looked up in the same temporary folder.
struct ParsedIni
{
    explicit ParsedIni(const std::string& text, BoolHash* flags = nullptr) : parser(&data, flags)
    {
        parser.setIncludeDir(dir.path());
        parser.parse(dir.write("main.ini", text), true);
    }
    const wxArrayString& problems() const { return parser.getProblems(); }

    TempDir dir;
    MTConfigData data;
    K7iniParser parser;
};
