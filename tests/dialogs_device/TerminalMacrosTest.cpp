// The terminal's macros: the dialog's text and hex syntax, "qct_macros.xml" read back with the file's
// list syntax and its damaged forms, the written file, and the macro dialog's rows saving into it.
#include "dialogs/device/TerminalMacros.h"
#include "dialogs/device/DeviceBoxes.h"
#include "dialogs/device/QuorCommTerminal.h"

#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include <sys/stat.h>

#include <vector>

namespace {
std::vector<int> values(const wxArrayInt& list)
{
    return std::vector<int>(list.begin(), list.end());
}

std::string macroFile(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body;
}

/// Records the boxes the dialog shows.
struct BoxRecorder
{
    BoxRecorder()
    {
        previous =
            DeviceBoxes::SetShower([this](const wxString& text, const wxString& caption, long, wxWindow*) {
                shown.push_back(caption + ": " + text);
                return wxOK;
            });
    }
    ~BoxRecorder() { DeviceBoxes::SetShower(previous); }
    DeviceBoxes::Shower previous;
    std::vector<wxString> shown;
};

void click(wxButton* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}
} // namespace

TEST(TerminalMacroSyntax, TextAndHexEntries)
{
    struct Case
    {
        const char* text;
        bool hex;
        bool ok;
        std::vector<int> bytes;
    } cases[] = {
        {"AT", false, true, {0x41, 0x54}},
        {"", false, true, {}},
        {"0d0a", true, true, {0x0D, 0x0A}},
        {"41540D", true, true, {0x41, 0x54, 0x0D}},
        {"", true, true, {}},
        {"0D0", true, false, {}},  // odd length
        {"0G", true, false, {}},   // not a hex digit
        {"0x41", true, false, {}}, // the first pair is not two hex digits
        {"41 54", true, false, {}},
    };
    for (const Case& c : cases)
    {
        wxArrayInt out;
        out.Add(99);
        EXPECT_EQ(QuorCommTerminalMacros::parseMacroString(c.text, c.hex, out), c.ok) << c.text;
        EXPECT_EQ(values(out), c.bytes) << c.text;
    }
    // A character above 0xFF keeps its low byte.
    wxArrayInt out;
    QuorCommTerminalMacros::parseMacroString(wxString(wxUniChar(0x0141)), false, out);
    EXPECT_EQ(values(out), std::vector<int>{0x41});
}

TEST(TerminalMacroFile, ListsAndDamagedFilesReadAsTheirUsableParts)
{
    struct Case
    {
        const char* name;
        std::string file;
        std::vector<int> macro1;
        wxString name1;
    } cases[] = {
        {"blanks and prefix",
         macroFile("<macros><macro num=\"1\">0x41, 0x42 ,43</macro></macros>"),
         {0x41, 0x42, 0x43},
         "M1"},
        {"empty piece",
         macroFile("<macros><macro num=\"1\">0x41,,0x42</macro></macros>"),
         {0x41, 0, 0x42},
         "M1"},
        {"trailing comma", macroFile("<macros><macro num=\"1\">0x41,</macro></macros>"), {0x41}, "M1"},
        {"digits then junk", macroFile("<macros><macro num=\"1\">4z,zz</macro></macros>"), {4, 0}, "M1"},
        {"two elements of one number",
         macroFile("<macros><macro num=\"1\">0x01</macro><macro num=\"1\" name=\"Go\">0x02</macro></macros>"),
         {1, 2},
         "Go"},
        {"numbers out of range",
         macroFile("<macros><macro num=\"7\">0x01</macro><macro num=\"10\">0x02</macro>"
                   "<macro num=\"0\">0x03</macro><macro num=\"x\">0x04</macro></macros>"),
         {},
         "M1"},
        {"another root",
         macroFile("<other><macro num=\"1\" name=\"Hi\">0x0D</macro><m num=\"1\">1</m></other>"),
         {0x0D},
         "Hi"},
        {"not XML", "this is no XML at all <<<", {}, "M1"},
        {"cut short", macroFile("<macros><macro num=\"1\">0x41"), {}, "M1"},
        {"empty file", "", {}, "M1"},
    };
    for (const Case& c : cases)
    {
        TempDir temp;
        const wxString path = temp.write("qct_macros.xml", c.file);
        QuorCommTerminalMacros macros(path);
        EXPECT_EQ(values(macros.getMacro(1)), c.macro1) << c.name;
        EXPECT_EQ(macros.getMacroName(1), c.name1) << c.name;
        EXPECT_EQ(macros.getMacroName(6), "M6") << c.name;
    }
    QuorCommTerminalMacros none(TempDir().file("missing.xml"));
    EXPECT_TRUE(none.getMacro(0).empty());
    EXPECT_TRUE(none.getMacro(7).empty());
    EXPECT_EQ(none.getMacroName(0), "");
    EXPECT_EQ(none.getMacroName(7), "");
}

TEST(TerminalMacroFile, ASavedSetIsWrittenWholeAndReadsBack)
{
    TempDir temp;
    const wxString path = temp.file("qct_macros.xml");
    QuorCommTerminalMacros macros(path);
    wxArrayInt at;
    QuorCommTerminalMacros::parseMacroString("AT\r", false, at);
    ASSERT_TRUE(macros.saveMacro(1, at, "Attention"));
    wxArrayInt r;
    r.Add(0x52);
    ASSERT_TRUE(macros.saveMacro(2, r, ""));
    EXPECT_FALSE(macros.saveMacro(7, r, "x"));

    const std::string file = TempDir::read(path);
    EXPECT_NE(file.find("<macro num=\"1\" name=\"Attention\">0x41,0x54,0x0D</macro>"), std::string::npos)
        << file;
    EXPECT_NE(file.find("<macro num=\"2\">0x52</macro>"), std::string::npos) << file;
    EXPECT_NE(file.find("<macro num=\"6\"></macro>"), std::string::npos) << file;
    EXPECT_EQ(file.find("M2"), std::string::npos) << "a default name is not written: " << file;

    QuorCommTerminalMacros again(path);
    EXPECT_EQ(values(again.getMacro(1)), (std::vector<int>{0x41, 0x54, 0x0D}));
    EXPECT_EQ(again.getMacroName(1), "Attention");
    EXPECT_EQ(values(again.getMacro(2)), std::vector<int>{0x52});
    EXPECT_EQ(again.getMacroName(2), "M2");
}

TEST(TerminalMacroFile, AFileThatCannotBeWrittenIsToldAndKeepsTheOldFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder";
    TempDir temp;
    const wxString path =
        temp.write("ro/qct_macros.xml", macroFile("<macros><macro num=\"1\">0x31</macro></macros>"));
    ::chmod(temp.file("ro").c_str(), 0555);
    QuorCommTerminalMacros macros(path);
    wxArrayInt two;
    two.Add(0x32);
    wxString error;
    EXPECT_FALSE(macros.saveMacro(1, two, "", &error));
    EXPECT_FALSE(error.empty());
    ::chmod(temp.file("ro").c_str(), 0755);
    EXPECT_NE(TempDir::read(path).find("0x31"), std::string::npos);
}

TEST(TerminalMacroDialog, RowsSaveTheirTextOrHexAndRefuseBadHex)
{
    TempDir temp;
    const wxString path = temp.file("qct_macros.xml");
    QuorCommTerminalMacros macros(path);
    BoxRecorder boxes;
    {
        QCT_MacroDialog dialog(nullptr, &macros);
        EXPECT_EQ(dialog.GetTitle(), "QuorTerminal Macro settings");
        dialog.valueField(1)->SetValue("0d0a");
        dialog.hexBox(1)->SetValue(true);
        dialog.nameField(1)->SetValue("CRLF");
        click(dialog.saveButton(1));
        dialog.valueField(2)->SetValue("AT");
        click(dialog.saveButton(2));
        dialog.valueField(3)->SetValue("0G");
        dialog.hexBox(3)->SetValue(true);
        dialog.nameField(3)->SetValue("Bad");
        click(dialog.saveButton(3));
        click(dialog.saveButton(1)); // a second save of the same row is listed once
        EXPECT_EQ(boxes.shown, std::vector<wxString>{"Error: Invalid text"});
        EXPECT_EQ(values(dialog.getModifiedMacros()), std::vector<int>{1});
    }
    EXPECT_EQ(values(macros.getMacro(1)), (std::vector<int>{0x0D, 0x0A}));
    EXPECT_EQ(values(macros.getMacro(2)), (std::vector<int>{0x41, 0x54}));
    EXPECT_TRUE(macros.getMacro(3).empty());
    EXPECT_EQ(macros.getMacroName(3), "M3");
    EXPECT_NE(TempDir::read(path).find("0x41,0x54"), std::string::npos);

    // Reopened: the hex-entered macro shows as its characters, "Hex?" unchecked.
    QCT_MacroDialog again(nullptr, &macros);
    EXPECT_EQ(again.getMacroValue(1), "\r\n");
    EXPECT_EQ(again.valueField(2)->GetValue(), "AT");
    EXPECT_FALSE(again.hexBox(1)->GetValue());
    EXPECT_EQ(again.nameField(1)->GetValue(), "CRLF");
}
