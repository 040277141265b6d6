// Helpers of the firmware configuration tests: folder registrations swapped for a test's life, test data
// paths, configuration files written into a temporary folder.
#pragma once

#include "common/DirHelper.h"
#include "tests/support/ScopedFolder.h"
#include "tests/support/TempDir.h"

#include <wx/arrstr.h>

#include <initializer_list>
#include <string>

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
