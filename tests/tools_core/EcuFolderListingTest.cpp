// The ECU folders found in a base working folder holding names the system decodes to a code that is no
// character: such a name opens no folder again, and listing a folder that held one raised an assertion.
#include "tests/support/TempDir.h"
#include "tools/EcuFolderDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(EcuFolderListing, NamesThatDecodeToNoCharacterAreNoEcusFolder)
{
    const struct
    {
        const char* what;
        std::string entry; // made below the base folder
    } cases[] = {
        {"a folder of a name beyond U+10FFFF", "car\xF4\x90\x80\x80-12/x"},
        {"a folder of a name with a lone surrogate", "car\xED\xA0\x80-12/x"},
        {"a file of a name beyond U+10FFFF", "\xF4\x90\x80\x80-12"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir root;
        root.write("base/my-car-A123/x", "");
        root.write("base/b-7/x", "");
        root.writeNamedBytes("base/" + c.entry, "");
        const wxArrayString found = ecufolders::FindFolders(root.file("base"));
        EXPECT_EQ(std::vector<wxString>(found.begin(), found.end()),
                  (std::vector<wxString>{"b-7", "my-car-A123"}));
    }
}
