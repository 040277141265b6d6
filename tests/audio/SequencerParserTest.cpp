// The sequencer step files: the step each kind of line gives, empty and blank files, and appending; the
// module's text files read with codes that are no character.
#include "audio/SequencerParser.h"
#include "audio/SignalGenWx.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>
#include <vector>

namespace {
TEST(SequencerParser, EachLineGivesAtMostOneStep)
{
    const struct
    {
        const char* line;
        const char* step;
    } cases[] = {
        {"[Pump on]   # start the pump", "Pump on"},
        {"  [ Valve 1 ]", " Valve 1 "},
        {"Step [A] rest", "A"},
        {"[B", "B"},
        {"C]", ""},
        {"[]", ""},
        {"# [D]", ""},
        {"[E] [F]", "E"},
        {"   ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SequencerParser::stepOf(c.line), c.step) << c.line;
}

TEST(SequencerParser, FilesAppendTheirStepsInOrder)
{
    TempDir dir;
    const wxString steps =
        dir.write("setseq.txt", "# normal mode\r\n[Pump on]\n\n[ Valve 1 ]\rnot a step\n[Fan]");
    SequencerConfig config;
    SequencerParser parser(&config);
    ASSERT_TRUE(parser.parse(steps));
    ASSERT_EQ(config.m_elements.size(), 3u);
    EXPECT_EQ(config.m_elements[0].m_name, "Pump on");
    EXPECT_EQ(config.m_elements[1].m_name, " Valve 1 ");
    EXPECT_EQ(config.m_elements[2].m_name, "Fan");
    ASSERT_TRUE(parser.parse(steps)); // appends again
    EXPECT_EQ(config.m_elements.size(), 6u);

    EXPECT_FALSE(parser.parse(dir.write("empty.txt", "")));
    EXPECT_FALSE(parser.parse(dir.file("missing.txt")));
    EXPECT_FALSE(parser.parse(dir.write("big.txt", std::string(SequencerParser::MAX_FILE_BYTES + 1, '\n'))));
    EXPECT_EQ(config.m_elements.size(), 6u);
    EXPECT_TRUE(parser.parse(dir.write("blank.txt", "\n  \n# only comments\n")));
    EXPECT_EQ(config.m_elements.size(), 6u);
}
} // namespace

// The toolkit decodes F4 90 80 80 to a code beyond U+10FFFF and ED A0 80 to a lone surrogate; the module's
// readers give such codes as U+FFFD, so the step names shown and the trigger words named in a refusal
// convert.
TEST(AudioTextFiles, CodesThatAreNoCharacterAreReadAsReplacementCharacters)
{
    TempDir dir;
    // The step files are read in the user's encoding: the program runs in a UTF-8 locale.
    const std::string before = setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const wxString mark(wxUniChar(0xFFFD));
    struct Case
    {
        const char* reader;
        std::string bytes;
        std::function<wxString(const wxString& path)> read;
        wxString expected;
    };
    const std::vector<Case> cases = {
        {"sequencer steps", "[Pump\xF4\x90\x80\x80 on]\n[Valve]\n",
         [](const wxString& path) {
             SequencerConfig config;
             SequencerParser parser(&config);
             wxString steps;
             if (parser.parse(path))
                 for (const SequenceElement& step : config.m_elements)
                     steps << step.m_name << '|';
             return steps;
         },
         "Pump" + mark + " on|Valve|"},
        {"signal generator trigger words", "signalgen m582 1000\xF4\x90\x80\x80 1 15 1000 1000\n",
         [](const wxString& path) {
             SignalGenWx gen;
             gen.generateWavFile(path);
             const wxString message = gen.lastMessage();
             const int list = message.Find("rpm list \"");
             return list == wxNOT_FOUND ? message : message.Mid(list + 10).BeforeFirst('"');
         },
         "1000" + mark},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reader);
        const wxString text = c.read(dir.write("file.txt", c.bytes));
        EXPECT_EQ(wxString::FromUTF8(text.utf8_str()), text);
        EXPECT_EQ(text, c.expected);
    }
    setlocale(LC_CTYPE, before.c_str());
}
