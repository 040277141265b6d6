// The sequencer step files: the step each kind of line gives, empty and blank files, and appending.
#include "audio/SequencerParser.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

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
