// Two-channel ignition signals for the spark tester's tests: a reference pulse train on the secondary
// (right) channel and a coil signal on the primary (left) channel that drops for the dwell and rises at the
// spark, as interleaved signed 16-bit frames, and a writer of 16-bit stereo PCM WAV files of them.
#pragma once

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

struct SparkSignal
{
    int period = 1764;        ///< reference period in frames
    int referencePulse = 200; ///< frames the reference stays high at the start of each period
    int dwell = 132;          ///< frames the primary stays low
    int sparkAfterFall = 441; ///< frames from the reference's falling edge to the spark (end of the dwell)
    bool primarySilent = false;
    int level = 16000; ///< both channels swing between -level and +level
    double noise = 0;  ///< uniform noise, as a fraction of full scale
    unsigned seed = 7;

    /// `periods` reference periods of interleaved frames, primary first.
    std::vector<int16_t> frames(int periods) const
    {
        std::vector<int16_t> out;
        out.reserve(size_t(periods) * size_t(period) * 2);
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> spread(-noise * 32767, noise * 32767);
        const auto clip = [](double v) { return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v); };
        const int sparkAt = referencePulse + sparkAfterFall;
        for (int p = 0; p < periods; ++p)
            for (int f = 0; f < period; ++f)
            {
                const bool dwelling = !primarySilent && f >= sparkAt - dwell && f < sparkAt;
                const double primary = primarySilent ? 0 : dwelling ? -level : level;
                const double secondary = f < referencePulse ? level : -level;
                out.push_back(clip(primary + (noise ? spread(random) : 0)));
                out.push_back(clip(secondary + (noise ? spread(random) : 0)));
            }
        return out;
    }
};

/// Writes interleaved stereo frames as a 16-bit PCM WAV file; `channels` and `bits` may be set otherwise
/// to build files the program must refuse (the samples are then written as they are).
inline bool writeWav(const std::string& path, const std::vector<int16_t>& samples, int rate, int channels = 2,
                     int bits = 16, int format = 1)
{
    std::ofstream out(path, std::ios::binary);
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.put(char((v >> (8 * i)) & 0xFF));
    };
    const auto u16 = [&](uint16_t v) {
        out.put(char(v & 0xFF));
        out.put(char(v >> 8));
    };
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(uint16_t(format));
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * channels * bits / 8));
    u16(uint16_t(channels * bits / 8));
    u16(uint16_t(bits));
    out.write("data", 4);
    u32(dataBytes);
    for (int16_t s : samples)
        u16(uint16_t(s));
    return bool(out);
}
