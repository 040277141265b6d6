// Helpers of the parser tests: folder registrations swapped for the life of a test, and an ini text
// parsed from a temporary file.
#pragma once

#include "common/DirHelper.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "tests/support/ScopedFolder.h"
#include "tests/support/TempDir.h"

#include <string>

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
