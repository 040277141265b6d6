// The live analyzer's settings file: the bytes it writes, what a reader makes of cut and broken files,
// and a save that fails.
#include "common/AtomicFile.h"
#include "rtdatastat/RTLiveAnalyzerSettingsFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using V = RTLiveAnalyzerSettingsValues;
namespace F = RTLiveAnalyzerSettingsFile;

namespace {
// Pins the byte layout of the settings file and what decode keeps when those bytes are damaged.
// This helper builds one integer record by hand, so encode is compared with bytes it did not
// produce. The damaged inputs are edited copies of a good encoding, cut or changed at offsets
// computed from the 9 bytes in front and 6 bytes per record. The last test takes the same values
// through save and load on disk.
std::string record(int value)
{
    std::string r = "i\x04";
    // The highest byte goes first: 100 becomes 00 00 00 64 and -1 becomes FF FF FF FF.
    for (int shift = 24; shift >= 0; shift -= 8)
        r += char((unsigned(value) >> shift) & 0xFF);
    return r;
}
} // namespace

TEST(SettingsFile, TheInitialValuesMake219BytesInTheSerializersLayout)
{
    const std::string bytes = F::encode(V());
    // 9 bytes in front, 11 records of 6, 5 bytes before the notice, 69 characters of 2 bytes and
    // the closing mark: 9 + 66 + 5 + 138 + 1 = 219.
    ASSERT_EQ(bytes.size(), 219u);
    // The explicit length is needed because the literal starts with zero bytes, which would
    // otherwise end the string at once.
    std::string expected("\0\0\0\0\0\0\0\x01<", 9);
    for (int v : {-1, -1, -1, -1, 100, 100, 15, 0, 3, 10, 10})
        expected += record(v);
    expected += std::string("s\0\0\0\x45", 5);
    for (const wchar_t* c = F::NOTICE; *c; ++c)
        expected += std::string(1, '\0') + char(*c);
    expected += ">";
    EXPECT_EQ(bytes, expected);

    V changed;
    changed[V::MIN_RPM] = 12;
    changed[V::PRECISION] = -3;
    changed[V::TUNE_AHEAD] = 5;
    V read;
    wxString error;
    EXPECT_EQ(F::decode(F::encode(changed), read, &error), 11);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(read.values, changed.values);
}

TEST(SettingsFile, ABrokenFileKeepsTheSettingsBeforeItsErrorAndReportsOnce)
{
    // The values 20 to 30 differ from all initial values, so a setting that was read can be told
    // from one that kept its default.
    V stored;
    for (int i = 0; i < V::COUNT; ++i)
        stored.values[size_t(i)] = 20 + i;
    const std::string good = F::encode(stored);
    std::string wrongTag = good;
    // Offset 21 is the tag of the third record, so two settings are read before the error; the
    // width byte follows at offset 22.
    wrongTag[9 + 6 * 2] = 's';
    std::string badWidth = good;
    badWidth[10 + 6 * 2] = 3;
    std::string longHeader = good;
    longHeader[0] = 0x10;
    std::string negatives = std::string("\0\0\0\0\0\0\0\x01<", 9) + record(-1) + record(-7) + record(30) +
                            record(40) + record(50) + record(60) + record(0) + ">";
    const struct
    {
        const char* name;
        std::string bytes;
        int read;
        const char* error; // empty: none
    } cases[] = {
        {"whole", good, 11, ""},
        {"cut inside the eighth record", good.substr(0, 9 + 6 * 7 + 3), 7,
         "End of stream error while reading!"},
        {"early end of object", std::string(good, 0, 9 + 6 * 4) + ">", 4, ""},
        {"wrong tag", wrongTag, 2, "Expected chunk item of type"},
        {"width 3", badWidth, 2, "unknown size (need 1, 2, 4 or 8)"},
        {"header length past the end", longHeader, 0, "End of stream error while reading!"},
        {"end before start", std::string("\0\0\0\0\0\0\0\x01>", 9), 0, "Illegal LeaveObject()"},
        {"negative limits and no Min. data", negatives, 7, ""},
    };
    for (const auto& c : cases)
    {
        V loaded;
        wxString error;
        EXPECT_EQ(F::decode(c.bytes, loaded, &error), c.read) << c.name;
        if (*c.error)
            EXPECT_NE(error.find(c.error), wxString::npos) << c.name << ": " << error;
        else
            EXPECT_TRUE(error.empty()) << c.name << ": " << error;
        const V initial;
        if (std::string(c.name) == "negative limits and no Min. data")
        {
            // The stored -7 is read as -1, and a minimum of 0 samples falls back to the initial
            // 15, while the plain value 30 passes unchanged.
            EXPECT_EQ(loaded[V::MIN_RPM], -1);
            EXPECT_EQ(loaded[V::MAX_RPM], -1);
            EXPECT_EQ(loaded[V::MIN_Y], 30);
            EXPECT_EQ(loaded[V::MIN_SAMPLES], 15);
            continue;
        }
        for (int i = 0; i < V::COUNT; ++i)
            EXPECT_EQ(loaded.values[size_t(i)],
                      i < c.read ? stored.values[size_t(i)] : initial.values[size_t(i)])
                << c.name << " setting " << i;
    }
}

TEST(SettingsFile, AFailedSaveIsReportedAndLeavesTheOldFile)
{
    TempDir dir;
    const wxString path = dir.file(F::FILE_NAME);
    V first;
    first[V::MIN_RPM] = 800;
    wxString error;
    ASSERT_TRUE(F::save(path, first, &error)) << error;
    // The second set keeps the initial -1 for MIN_RPM, so the 800 loaded below can only come from
    // the first save.
    V second;
    {
        AtomicFile::ScopedFault fault([](AtomicFile::Stage s) { return s == AtomicFile::STAGE_RENAME; });
        EXPECT_FALSE(F::save(path, second, &error));
        EXPECT_FALSE(error.empty());
    }
    V loaded;
    ASSERT_TRUE(F::load(path, loaded, &error)) << error;
    EXPECT_EQ(loaded[V::MIN_RPM], 800);
    EXPECT_FALSE(F::load(dir.file("missing.dat"), loaded, &error));
    EXPECT_EQ(error, "Settings not found");
}
