// Font lookup: the fonts folder first, then the fixed family table, never fontconfig's own guess.
#include "drawing/FontFiles.h"

#include "common/DirHelper.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>

TEST(FontFiles, FontsFolderThenFixedTable)
{
    DirHelper::Scope scope;
    TempDir fonts;
    DirHelper::SetPath(DH_FONTS, fonts.path());

    // Nothing in the folder: the table's DejaVu faces stand in.
    const wxString regular = FontFiles::Resolve("arial.ttf");
    ASSERT_FALSE(regular.empty());
    EXPECT_TRUE(wxFileName(regular).GetName().StartsWith("DejaVuSans")) << regular;
    const wxString bold = FontFiles::Resolve(fonts.path() + "/arialbd.ttf");
    EXPECT_TRUE(wxFileName(bold).GetName().Contains("Bold")) << bold;
    EXPECT_NE(regular, bold);

    // The display pictures' seven-segment face.
    EXPECT_TRUE(wxFileName(FontFiles::Resolve("LED.ttf")).GetName().StartsWith("DSEG7Classic"))
        << FontFiles::Resolve("LED.ttf");

    // The map gauge's face, not shipped: the table's plain sans.
    EXPECT_EQ(FontFiles::Resolve("HFutura2.ttf"), regular);

    // A name the table does not know and no file of that name: missing.
    EXPECT_TRUE(FontFiles::Resolve("NoSuchFace.ttf").empty());
    EXPECT_TRUE(FontFiles::Resolve("").empty());

    // A file in the fonts folder wins, by bare name or full path.
    const wxString own = fonts.path() + "/HFutura2.ttf";
    wxFFile(own, "wb").Write(wxString("not really a face"));
    EXPECT_EQ(FontFiles::Resolve("HFutura2.ttf"), own);
    EXPECT_EQ(FontFiles::Resolve(own), own);
}
