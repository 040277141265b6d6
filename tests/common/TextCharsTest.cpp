// Files of outside text read through the one decoder: UTF-8 with a byte order mark left out, codes that are
// no character as U+FFFD, bytes that are no UTF-8 and files too large refused.
#include "common/TextChars.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(TextChars, AFileOfTextIsReadAsUtf8OrRefused)
{
    TempDir dir;
    struct Case
    {
        const char* name;
        std::string bytes;
        size_t maxBytes;
        bool read;
        wxString text;
    };
    const std::vector<Case> cases = {
        {"plain text", "a=1\nb=2\n", 100, true, "a=1\nb=2\n"},
        {"an empty file", "", 100, true, wxString()},
        {"a byte order mark", "\xEF\xBB\xBFx", 100, true, "x"},
        {"only a byte order mark", "\xEF\xBB\xBF", 100, true, wxString()},
        {"a code beyond U+10FFFF", "a\xF4\x90\x80\x80z", 100, true, wxString("a") + wxUniChar(0xFFFD) + "z"},
        {"bytes that are no UTF-8", "a\xFF\xFEz", 100, false, wxString()},
        {"a file over its bound", std::string(101, 'x'), 100, false, wxString()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString path = dir.write("text.txt", c.bytes);
        wxString text = "before";
        EXPECT_EQ(TextChars::readUtf8File(path, text, c.maxBytes), c.read);
        EXPECT_EQ(text, c.text);
    }
    wxString text;
    EXPECT_FALSE(TextChars::readUtf8File(dir.file("missing.txt"), text));
}
