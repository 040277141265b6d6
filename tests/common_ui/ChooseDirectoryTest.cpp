// Choosing a folder: cancel gives nothing, a choice comes back absolute with one trailing separator, and
// only with the offer and a base folder is the user asked whether to keep it relative.
#include "common/ui/Helper.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

TEST(ChooseDirectory, AnswersGiveTheFolderAbsoluteOrRelativeWithOneSeparator)
{
    const wxString sep = wxFileName::GetPathSeparator();
    const wxString base = sep + "fw" + sep + "teszt";
    struct Case
    {
        wxString chosen;
        wxString base;
        bool offer;
        bool yes;
        wxString expected;
        int questions;
    };
    const Case cases[] = {
        {"", base, true, true, "", 0},
        {base + sep + "maps", base, false, true, base + sep + "maps" + sep, 0},
        {base + sep + "maps" + sep, "", true, true, base + sep + "maps" + sep, 0},
        {base + sep + "maps", base, true, false, base + sep + "maps" + sep, 1},
        {base + sep + "maps", base, true, true, "maps" + sep, 1},
        {base, base, true, true, "." + sep, 1},
    };
    for (const Case& c : cases)
    {
        wxString started;
        int questions = 0;
        Helper::SetDirectoryDialog([&](wxWindow*, const wxString& title, const wxString& start) {
            EXPECT_EQ(title, "Pick");
            started = start;
            return c.chosen;
        });
        Helper::SetQuestion([&](wxWindow*, const wxString& text, const wxString& caption) {
            EXPECT_EQ(text, "Keep this as a relative path?");
            EXPECT_EQ(caption, "Question");
            ++questions;
            return c.yes;
        });
        EXPECT_EQ(Helper::ChooseDirectory(nullptr, "Pick", base, c.base, c.offer, false), c.expected)
            << c.chosen;
        EXPECT_EQ(started, base);
        EXPECT_EQ(questions, c.questions) << c.chosen;
    }
    Helper::SetDirectoryDialog(nullptr);
    Helper::SetQuestion(nullptr);
}
