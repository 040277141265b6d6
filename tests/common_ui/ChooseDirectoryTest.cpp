// Choosing a folder: cancel gives nothing, a choice comes back absolute with one trailing separator, and
// only with the offer and a base folder is the user asked whether to keep it relative.
#include "common/ui/Helper.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

// Runs each row through Helper::ChooseDirectory with the folder dialog and the question replaced
// by lambdas, so no window opens and the row decides both answers.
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
        // How often the question must come up: 0 where the dialog was cancelled, the offer is off
        // or the base is empty, else 1.
        int questions;
    };
    // With base /fw/teszt, choosing /fw/teszt/maps gives maps/ on yes and /fw/teszt/maps/ on no; a
    // separator already ending the choice or the base is not doubled.
    const Case cases[] = {
        {"", base, true, true, "", 0},
        {base + sep + "maps", base, false, true, base + sep + "maps" + sep, 0},
        {base + sep + "maps" + sep, "", true, true, base + sep + "maps" + sep, 0},
        {base + sep + "maps", base, true, false, base + sep + "maps" + sep, 1},
        {base + sep + "maps", base, true, true, "maps" + sep, 1},
        {base + sep + "maps" + sep + "2014", base + sep, true, true, "maps" + sep + "2014" + sep, 1},
        // The chosen folder's own name is the name part: the base itself is its parent's child.
        {base, base, true, true, ".." + sep + "teszt" + sep, 1},
    };
    for (const Case& c : cases)
    {
        // Fresh for each row, so a match with the base below proves the dialog was asked in this
        // pass.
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
        // The dialog starts at the outer base in every row; c.base is only what the answer is made
        // relative to, and may be empty.
        EXPECT_EQ(Helper::ChooseDirectory(nullptr, "Pick", base, c.base, c.offer), c.expected) << c.chosen;
        EXPECT_EQ(started, base);
        EXPECT_EQ(questions, c.questions) << c.chosen;
    }
    // The lambdas hold references to the loop's locals, which have ended, so they must not stay
    // set for a later test.
    Helper::SetDirectoryDialog(nullptr);
    Helper::SetQuestion(nullptr);
}

TEST(ChooseDirectory, PathRuleAsAPlainFunction)
{
    const wxString sep = wxFileName::GetPathSeparator();
    const wxString base = sep + "data";
    struct Case
    {
        wxString chosen;
        bool relative;
        wxString expected;
    };
    // A cancelled choice stays empty instead of becoming a lone separator, and the root keeps its
    // single one. Against /data, /other/x climbs one level: ../other/x/.
    const Case cases[] = {
        {"", true, ""},
        {"", false, ""},
        {base + sep + "logs" + sep + "2014", false, base + sep + "logs" + sep + "2014" + sep},
        {base + sep + "logs" + sep + "2014", true, "logs" + sep + "2014" + sep},
        {base, true, ".." + sep + "data" + sep},
        {sep + "other" + sep + "x", true, ".." + sep + "other" + sep + "x" + sep},
        {sep, false, sep},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Helper::ChosenFolderText(c.chosen, base, c.relative), c.expected) << c.chosen;
}
