// WAV files of the trigger-signal generator: the header by offset, what sox reads, the frame count of the
// rpm segments, the file name, the inverted primary, a 60-2 wheel read back, the ini file, and inputs that
// are refused without writing anything.
#include "audio/SignalGenWx.h"
#include "tests/audio/Arguments.h"
#include "tests/support/TempDir.h"
#include "tests/support/WavReader.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {
// Runs soxi through the shell and returns its standard output with the trailing line ends cut, so
// "2\n" compares equal to "2". The exit status is dropped: a pipe that fails to open, or a command
// that prints nothing, gives an empty string, which then fails the caller's comparison. The path
// stands in single quotes, so it must not contain one itself.
std::string soxi(const wxString& option, const wxString& path)
{
    const std::string command =
        "soxi " + std::string(option.utf8_str()) + " '" + std::string(path.utf8_str()) + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "";
    std::string out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// GetAllFiles also descends into subfolders and counts hidden files by default, so a leftover
// under another name or in a nested folder shows up in the count too.
size_t filesIn(const TempDir& dir)
{
    wxArrayString names;
    return wxDir::GetAllFiles(dir.path(), &names);
}

// Reads four bytes, lowest first. Each char goes through uint8_t because a plain char may be
// signed, and a byte such as 0xAC would otherwise spread its sign bit over the upper bytes. The
// bytes 44 AC 00 00 give 0x44 + (0xAC << 8) = 44100. The index is not checked: at + 3 must lie
// inside the string.
uint32_t le32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

TEST(SignalGenWav, DialogDefaultsWriteANamedFileThatSoxReads)
{
    TempDir dir;
    SignalGenWx gen;
    ASSERT_EQ(gen.generateWavFile(wavArguments({"m582", "1000", "1", "15", "1000", "1000"}), dir.path()), 0)
        << gen.lastMessage();
    EXPECT_EQ(gen.lastMessage(), "WAV file created in " + dir.path());
    const wxString path = dir.file("m582_1000_1_15_1000_1000.wav");
    ASSERT_TRUE(wxFileExists(path));
    EXPECT_EQ(filesIn(dir), 1u); // no temporary left beside it

    const std::string b = TempDir::read(path);
    // One second is 44100 frames of 4 bytes, 176400 bytes, behind a header of 44, so 176444 in
    // all. This is an ASSERT because the reads below index into the string at fixed offsets.
    ASSERT_EQ(b.size(), 44u + 44100u * 4);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes of the file, its own tag and the size field:
    // 176444 - 8 = 176436, which is the data plus 36.
    EXPECT_EQ(le32(b, 4), 44100u * 4 + 36);
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(b, 16), 16u);
    // Two neighbouring 16-bit fields are read as one 32-bit number, the first in the low half and
    // the second in the high half: 1 + (2 << 16) = 131073. The check at offset 32 works the same
    // way.
    EXPECT_EQ(le32(b, 20), 1u | 2u << 16); // PCM, 2 channels
    EXPECT_EQ(le32(b, 24), 44100u);
    EXPECT_EQ(le32(b, 28), 44100u * 4);
    EXPECT_EQ(le32(b, 32), 4u | 16u << 16); // 4 bytes per frame, 16 bits
    EXPECT_EQ(b.substr(36, 4), "data");
    EXPECT_EQ(le32(b, 40), 44100u * 4);

    EXPECT_EQ(soxi("-c", path), "2");
    EXPECT_EQ(soxi("-b", path), "16");
    EXPECT_EQ(soxi("-r", path), "44100");
    EXPECT_EQ(soxi("-s", path), "44100");
}

TEST(SignalGenWav, FrameCountIsTheRpmSegmentsTimesTheirLength)
{
    struct
    {
        const char* rpm;
        const char* seconds;
        // Each pair of neighbouring rpm values is one segment, also when both are equal, as in
        // 200-200. The segments share the frames of a second by whole-number division: four values
        // make three segments of 44100 / 3 = 14700. Twelve values make eleven of 4009, and 11 *
        // 4009 = 44099 frames, because the remainder of the division is dropped.
        unsigned frames;
    } cases[] = {
        {"140-200-200-3000", "1", 3 * 14700},
        {"180-1740", "2", 2 * 44100},
        {"1-2-3-4-5-6-7-8-9-10-11-12", "1", 11 * (44100 / 11)}, // a few frames short of the second
    };
    for (const auto& c : cases)
    {
        TempDir dir;
        SignalGenWx gen;
        ASSERT_EQ(
            gen.generateWavFile(wavArguments({"c001", c.rpm, c.seconds, "15", "1000", "1000"}), dir.path()),
            0)
            << c.rpm;
        // The name is the six argument words joined by underscores, with the dashes of the rpm
        // list kept as they are.
        const wxString path = dir.file(wxString("c001_") + c.rpm + "_" + c.seconds + "_15_1000_1000.wav");
        EXPECT_EQ(soxi("-s", path), std::to_string(c.frames)) << c.rpm;
        // soxi and the test's own reader both have to arrive at the frame count, so one tool's
        // reading of the file is not the sole evidence.
        EXPECT_EQ(readWav(TempDir::read(path)).frames(), c.frames) << c.rpm;
    }
}

TEST(SignalGenWav, UpperCaseCodeInvertsThePrimaryOnly)
{
    TempDir dir;
    // Both generators write into the same folder and their file names differ only in the case of
    // the first letter, so the test needs a file system that tells m582 from M582. Otherwise the
    // second file would replace the first.
    SignalGenWx lower, upper;
    ASSERT_EQ(lower.generateWavFile(wavArguments({"m582", "1000", "1", "15", "1000", "1000"}), dir.path()),
              0);
    ASSERT_EQ(upper.generateWavFile(wavArguments({"M582", "1000", "1", "15", "1000", "1000"}), dir.path()),
              0);
    const WavContent a = readWav(TempDir::read(dir.file("m582_1000_1_15_1000_1000.wav")));
    const WavContent b = readWav(TempDir::read(dir.file("M582_1000_1_15_1000_1000.wav")));
    ASSERT_TRUE(a.ok && b.ok);
    ASSERT_EQ(a.frames(), b.frames());
    for (size_t i = 0; i < a.frames(); ++i)
    {
        // ASSERT ends the test at the first differing frame; an EXPECT here could print a failure
        // for each of the 44100 frames.
        ASSERT_EQ(b.at(i, 0), -a.at(i, 0)) << i;
        ASSERT_EQ(b.at(i, 1), a.at(i, 1)) << i;
    }
}

TEST(SignalGenWav, SixtyMinusTwoWheelReadsBackWithItsGapAndCamPulse)
{
    TempDir dir;
    SignalGenWx gen;
    ASSERT_EQ(gen.generateWavFile(wavArguments({"m582", "1000", "1", "15", "1000", "1000"}), dir.path()), 0);
    const WavContent w = readWav(TempDir::read(dir.file("m582_1000_1_15_1000_1000.wav")));
    ASSERT_TRUE(w.ok) << w.error;
    ASSERT_EQ(w.channels, 2);

    // 1000 rpm at 44100 frames per second: 2646 frames per revolution, 44 per tooth position.
    std::vector<size_t> rises, gaps;
    // Length of the current run of negative primary frames. A frame at zero or above ends the run,
    // and if the frame before it was negative it is stored as the rising edge of a tooth.
    size_t lowRun = 0;
    for (size_t i = 1; i < w.frames(); ++i)
    {
        if (w.at(i, 0) < 0)
            ++lowRun;
        else if (w.at(i - 1, 0) < 0)
        {
            // The gap is stored before its edge is appended, so the value is the index in rises of
            // the first tooth after the gap, and the index one lower is the last tooth before it.
            // Pushing in the other order would shift both and break the span check below.
            if (lowRun > 66) // longer than one and a half tooth periods: the gap
                gaps.push_back(rises.size());
            rises.push_back(i);
            lowRun = 0;
        }
    }
    // 1000 rpm is 16.7 revolutions in the one second written, so ten gaps leave ample margin for
    // an incomplete revolution at either end. The check also keeps the loops below from passing on
    // an empty list.
    ASSERT_GE(gaps.size(), 10u);
    for (size_t g = 1; g < gaps.size(); ++g)
        EXPECT_EQ(gaps[g] - gaps[g - 1], 58u) << "teeth between gaps " << g;
    for (size_t g = 1; g < gaps.size(); ++g)
    {
        // Starts at the second gap: the first may sit at index 0, where subtracting one would wrap
        // around. Later entries are larger than the first, so a tooth before them exists. The
        // expected span is 3 * 44.1 = 132.3 frames, with 4 allowed for rounding to whole frames.
        const size_t span = rises[gaps[g]] - rises[gaps[g] - 1];
        EXPECT_NEAR(double(span), 3 * 44.1, 4.0) << "a two-tooth gap spans three tooth periods";
    }

    // The cam pulse: once per cycle of two revolutions, rising from the secondary position (15 degrees).
    const double positionsPerFrame = 1000 * 546.13 / 44100;
    // The search covers the first cycle, 2 * 2646 = 5292 frames. The strict comparison keeps the
    // earliest of equal maxima, so a flat top reports its first frame.
    size_t peak = 0;
    for (size_t i = 0; i < 5292; ++i)
        if (w.at(i, 1) > w.at(peak, 1))
            peak = i;
    // Frame 0 counts as one step already taken, hence the + 1. A step is 1000 * 546.13 / 44100 =
    // 12.38 positions, so the window below, 1699 to 1929, admits peaks at frames 137 to 154.
    const double position = (peak + 1) * positionsPerFrame;
    EXPECT_GT(position, 15 * 91 + 364 - 30);
    EXPECT_LT(position, 15 * 91 + 364 + 200);
    EXPECT_GT(w.at(peak, 1), 20000);
    // Counts upward crossings of 20000, so a pulse that stays high for many frames adds one. 44100
    // / 5292 = 8.33 cycles, and the tolerance of one covers the cycle cut off at the end.
    int pulses = 0;
    for (size_t i = 1; i < w.frames(); ++i)
        pulses += w.at(i, 1) > 20000 && w.at(i - 1, 1) <= 20000;
    EXPECT_NEAR(pulses, 8, 1); // 8.3 cycles in one second
}

TEST(SignalGenWav, RefusedInputsNameTheirStepAndWriteNothing)
{
    struct
    {
        std::initializer_list<const char*> words;
        // Apart from the first row, which is one word short, each row has a single bad word among
        // otherwise accepted ones, so the expected code can be traced to that word.
        int step;
    } cases[] = {
        {{"m582", "1000", "1", "15", "1000"}, SignalGenWx::TOO_FEW},
        {{"m5/2", "1000", "1", "15", "1000", "1000"}, SignalGenWx::BAD_CODE},
        {{"../x", "1000", "1", "15", "1000", "1000"}, SignalGenWx::BAD_CODE},
        {{"m000", "1000", "1", "15", "1000", "1000"}, SignalGenWx::BAD_CODE},
        {{"h005", "1000", "1", "15", "1000", "1000"}, SignalGenWx::BAD_CODE},
        {{"m582", "1000/..", "1", "15", "1000", "1000"}, SignalGenWx::BAD_RPM},
        {{"m582", "100--200", "1", "15", "1000", "1000"}, SignalGenWx::BAD_RPM},
        {{"m582", "1000", "-5", "15", "1000", "1000"}, SignalGenWx::BAD_LENGTH},
        {{"m582", "1000", "0", "15", "1000", "1000"}, SignalGenWx::BAD_LENGTH},
        {{"m582", "1000", "x", "15", "1000", "1000"}, SignalGenWx::BAD_LENGTH},
        {{"m582", "1000", "99999999", "15", "1000", "1000"}, SignalGenWx::BAD_LENGTH}, // past 4 GiB of data
        {{"m582", "1000", "1", " 15", "1000", "1000"}, SignalGenWx::BAD_SECONDARY},
        {{"m582", "1000", "1", "15", "", "1000"}, SignalGenWx::BAD_AMPLITUDE},
        {{"m582", "1000", "1", "15", "1000", "1e3"}, SignalGenWx::BAD_NORMAL_TOOTH},
    };
    for (const auto& c : cases)
    {
        TempDir dir;
        SignalGenWx gen;
        EXPECT_EQ(gen.generateWavFile(wavArguments(c.words), dir.path()), c.step) << *(c.words.begin() + 1);
        EXPECT_NE(gen.lastMessage().Find(wxString::Format("(step %d)", c.step)), wxNOT_FOUND)
            << gen.lastMessage();
        // Each case has its own folder, so a file left by one refusal cannot hide behind, or be
        // blamed on, another.
        EXPECT_EQ(filesIn(dir), 0u);
    }

    SignalGenWx gen;
    // All six words are good here, so what fails is creating the file. Ordinary files cannot be
    // created under /proc even by root, so the result does not depend on the user running the
    // test.
    EXPECT_EQ(
        gen.generateWavFile(wavArguments({"m582", "1000", "1", "15", "1000", "1000"}), "/proc/no-such-dir"),
        SignalGenWx::NO_FILE);
    EXPECT_NE(gen.lastMessage().Find("cannot be created"), wxNOT_FOUND);
}

TEST(SignalGenWav, EightArgumentsIgnoreTheEighth)
{
    TempDir dir;
    SignalGenWx gen;
    // Six words are enough; the seventh in this list is the surplus one. It is neither refused nor
    // made part of the file name.
    EXPECT_EQ(
        gen.generateWavFile(wavArguments({"c001", "1000", "1", "15", "1000", "1000", "junk"}), dir.path()),
        0);
    EXPECT_TRUE(wxFileExists(dir.file("c001_1000_1_15_1000_1000.wav")));
}

TEST(SignalGenWav, IniFileWordsMayBeSpreadOverLines)
{
    // Two folders are needed because equal words give equal WAV names. The second ini file mixes
    // line feeds, CR LF, a tab and double blanks, and ends without a line end.
    TempDir one, many;
    const wxString a = one.write("trigger.ini", "signalgen c004 180-1740 1 15-30 1000 1000\n");
    const wxString b = many.write("trigger.ini", "signalgen\nc004  180-1740\r\n1\n\t15-30 1000\n1000");
    SignalGenWx first, second;
    // Called with the ini path alone, the generator puts the WAV into the folder of that ini file,
    // which is where the reads below look for it.
    ASSERT_EQ(first.generateWavFile(a), 0) << first.lastMessage();
    ASSERT_EQ(second.generateWavFile(b), 0) << second.lastMessage();
    const std::string fa = TempDir::read(one.file("c004_180-1740_1_15-30_1000_1000.wav"));
    const std::string fb = TempDir::read(many.file("c004_180-1740_1_15-30_1000_1000.wav"));
    EXPECT_EQ(fa.size(), 44u + 44100u * 4);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two binary strings of 176444
    // bytes.
    EXPECT_TRUE(fa == fb);
}

TEST(SignalGenWav, BadIniFilesNameTheFileAndWriteNoWav)
{
    TempDir dir;
    SignalGenWx gen;
    EXPECT_EQ(gen.generateWavFile(dir.file("trigger.ini")), SignalGenWx::NO_INI);
    EXPECT_NE(gen.lastMessage().Find("trigger.ini"), wxNOT_FOUND);

    // One byte over the limit, the smallest size that must be refused. A missing file gives the
    // same NO_INI code, so the message text is what tells the two refusals apart.
    const wxString big = dir.write("big.ini", std::string(SignalGenWx::MAX_INI_BYTES + 1, ' '));
    EXPECT_EQ(gen.generateWavFile(big), SignalGenWx::NO_INI);
    EXPECT_NE(gen.lastMessage().Find("larger than"), wxNOT_FOUND);

    const wxString shortIni = dir.write("short.ini", "signalgen m582 1000 1\n");
    EXPECT_EQ(gen.generateWavFile(shortIni), SignalGenWx::TOO_FEW);
    EXPECT_NE(gen.lastMessage().Find("short.ini"), wxNOT_FOUND);

    const wxString badArg = dir.write("bad.ini", "signalgen m582 1000 1 15 abc 1000\n");
    EXPECT_EQ(gen.generateWavFile(badArg), SignalGenWx::BAD_AMPLITUDE);
    EXPECT_NE(gen.lastMessage().Find("abc"), wxNOT_FOUND);
    EXPECT_EQ(filesIn(dir), 3u); // the three ini files, no WAV
}
} // namespace
