// Helpers of the firmware configuration tests: folder registrations swapped for a test's life, test data
// paths, configuration files written into a temporary folder.
#pragma once

#include "common/DirHelper.h"
#include "tests/support/TempDir.h"

#include <wx/arrstr.h>

#include <initializer_list>
#include <string>

/// Points a DirHelper folder kind at another folder and restores the old one.
class ScopedFolder
{
public:
    ScopedFolder(int kind, const wxString& folder) : m_kind(kind), m_old(DirHelper::GetPath(kind, false))
    {
        DirHelper::SetPath(kind, folder);
    }
    ~ScopedFolder()
    {
        if (!m_old.empty())
            DirHelper::SetPath(m_kind, m_old);
    }
    ScopedFolder(const ScopedFolder&) = delete;
    ScopedFolder& operator=(const ScopedFolder&) = delete;

private:
    int m_kind;
    wxString m_old;
};

inline wxString firmwareTestData(const wxString& relative)
{
    return wxString(QUOR_TEST_DATA_DIR) + "/" + relative;
}

inline std::string joinLines(std::initializer_list<std::string> lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

inline wxArrayString oneFile(const wxString& path)
{
    wxArrayString files;
    files.Add(path);
    return files;
}
