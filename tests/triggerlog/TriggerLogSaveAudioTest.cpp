// The sound export: header bytes, the pulse, pulse spacing, and files that sox reads as it should.
#include "triggerlog/TriggerLogSaveAudio.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include <wx/filefn.h>

namespace {
// Each byte goes through uint8_t first, so a char of 0x80 or more is not sign-extended into the
// higher bits. The top byte is widened to uint32_t before its shift by 24, which could otherwise
// reach the sign bit of an int. The caller must have at + 3 inside the string.
uint32_t le32(const std::string& b, size_t at)
{
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
// The result is signed because it also reads samples: the bytes CC 0C give 3276, and FF FF give
// -1.
int16_t le16(const std::string& b, size_t at)
{
    return int16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}
DoubleArray list(std::initializer_list<double> values)
{
    DoubleArray out;
    for (double v : values)
        out.Add(v);
    return out;
}
// Returns what the command printed, or an empty string when popen fails. A caller searching the
// text then fails with an empty message, and the exit status is not looked at.
std::string run(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r"))
    {
        char buf[256];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}
} // namespace

TEST(TriggerLogSaveAudio, PulseIsTheFirmwareShape)
{
    wxArrayShort pulse;
    TriggerLogSaveAudio::createSinusoid(pulse);
    ASSERT_EQ(pulse.size(), 40u);
    // Four straight ramps of ten samples: up to the peak at 9, down to 0 at 19, on to the trough
    // at 29, and back to -1 at 39. The halves are not exact mirrors (29491 against -29492), so the
    // integers are compared exactly.
    EXPECT_EQ(pulse[0], 3276);
    EXPECT_EQ(pulse[9], 32767);
    EXPECT_EQ(pulse[10], 29491);
    EXPECT_EQ(pulse[19], 0);
    EXPECT_EQ(pulse[20], -3276);
    EXPECT_EQ(pulse[29], -32767);
    EXPECT_EQ(pulse[30], -29492);
    EXPECT_EQ(pulse[39], -1);
}

TEST(TriggerLogSaveAudio, WavHeaderCountsAndPulseSpacing)
{
    TempDir dir;
    DoubleArray primary = list({0.0, 10.0, 20.0, 20.5});
    DoubleArray secondary;
    TriggerLogSaveAudio audio(&primary, &secondary);
    const wxString path = dir.file("log.wav");
    ASSERT_TRUE(audio.saveToWaw(path)) << audio.getError();
    const std::string b = TempDir::read(path);
    // 20.5 ms at 44.1 frames per ms is 904.05, rounded up to 905, plus the frame at time 0: 906
    // frames. At 4 bytes a frame the file is 44 + 3624 = 3668 bytes.
    const int64_t frames = static_cast<int64_t>(std::ceil(20.5 / (1000.0 / 44100))) + 1;
    ASSERT_EQ(audio.getSampleCount(), frames);
    ASSERT_EQ(b.size(), 44u + 4u * frames);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 3668 - 8 = 3660.
    EXPECT_EQ(le32(b, 4), frames * 4 + 36);
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(b, 16), 16u);
    EXPECT_EQ(le16(b, 20), 1);
    EXPECT_EQ(le16(b, 22), 2);
    EXPECT_EQ(le32(b, 24), 44100u);
    EXPECT_EQ(le32(b, 28), 176400u);
    EXPECT_EQ(le16(b, 32), 4);
    EXPECT_EQ(le16(b, 34), 16);
    EXPECT_EQ(b.substr(36, 4), "data");
    EXPECT_EQ(le32(b, 40), frames * 4);

    std::vector<int64_t> starts;
    for (int64_t f = 0; f < frames; ++f)
    {
        EXPECT_EQ(le16(b, 44 + 4 * f + 2), 0) << "right channel stays silent";
        // 3276 is the pulse's first sample and so marks a start. The count of four below holds
        // only while no later sample of the pulse has that value.
        if (le16(b, 44 + 4 * f) == 3276)
            starts.push_back(f);
    }
    ASSERT_EQ(starts.size(), 4u);
    EXPECT_EQ(starts[0], 0);
    // 10 ms is 441 frames; the tolerance of 1 covers rounding a time to a frame.
    EXPECT_NEAR(starts[1] - starts[0], 441, 1);
    EXPECT_NEAR(starts[2] - starts[1], 441, 1);
    // 0.5 ms later, well inside the pulse: the pulse restarts.
    EXPECT_NEAR(starts[3] - starts[2], 22, 1);
    // With a restart after 22 frames, the frame before it is sample 21 of the cut pulse, and the
    // negative half begins at sample 20.
    EXPECT_LT(le16(b, 44 + 4 * (starts[3] - 1)), 0) << "the first pulse was cut in its second half";

    const std::string info = run("soxi '" + std::string(path.utf8_str()) + "' 2>&1");
    EXPECT_NE(info.find("Channels       : 2"), std::string::npos) << info;
    EXPECT_NE(info.find("Sample Rate    : 44100"), std::string::npos) << info;
    EXPECT_NE(info.find(std::to_string(frames) + " samples"), std::string::npos) << info;
}

TEST(TriggerLogSaveAudio, OneEventNoListsRawAndFailures)
{
    TempDir dir;
    DoubleArray one = list({0.0});
    TriggerLogSaveAudio single(&one, nullptr);
    // A single event at 0 gives one frame, so the 40-sample pulse is cut to its first sample, and
    // the raw file is 4 bytes with no header.
    EXPECT_EQ(single.getSampleCount(), 1);
    ASSERT_TRUE(single.saveToRaw(dir.file("one.raw")));
    const std::string raw = TempDir::read(dir.file("one.raw"));
    ASSERT_EQ(raw.size(), 4u);
    EXPECT_EQ(le16(raw, 0), 3276);

    TriggerLogSaveAudio none(nullptr, nullptr);
    EXPECT_FALSE(none.saveToWaw(dir.file("none.wav")));
    EXPECT_FALSE(wxFileExists(dir.file("none.wav")));

    // A file that cannot be made is reported, and a target that cannot be replaced keeps what it was.
    EXPECT_FALSE(single.saveToWaw(dir.file("no/such/folder.wav")));
    EXPECT_FALSE(single.getError().empty());
    // A folder under the target's name cannot be replaced by a file. The export must fail, leave
    // the folder alone and leave no ".part" file beside it.
    const wxString folder = dir.path() + "/taken.wav";
    ASSERT_EQ(mkdir(folder.utf8_str(), 0755), 0);
    EXPECT_FALSE(single.saveToWaw(folder));
    EXPECT_TRUE(wxDirExists(folder));
    EXPECT_FALSE(wxFileExists(folder + ".part"));

    // A log longer than a WAV header can hold is refused for WAV.
    DoubleArray endless = list({0.0, 1000.0 * 3600 * 7});
    // Seven hours are 25200 s * 44100 + 1 = 1,111,320,001 frames, about 4.45 GB of samples, more
    // than the header's 32-bit size field can count.
    TriggerLogSaveAudio longOne(&endless, nullptr);
    EXPECT_GT(longOne.getSampleCount(), TriggerLogSaveAudio::MAX_WAV_FRAMES);
    EXPECT_FALSE(longOne.saveToWaw(dir.file("long.wav")));
    EXPECT_NE(longOne.getError().find("too long"), wxString::npos);
    EXPECT_FALSE(wxFileExists(dir.file("long.wav")));
}
