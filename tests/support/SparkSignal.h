// Two-channel ignition signals for the spark tester's tests: a reference pulse train on the secondary
// (right) channel and a coil signal on the primary (left) channel that drops for the dwell and rises at the
// spark, as interleaved signed 16-bit frames, a writer of 16-bit stereo PCM WAV files of them, and the
// noisy copy of such a file that sox makes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

    /// `periods` reference periods of interleaved frames, primary first.
    std::vector<int16_t> frames(int periods) const
    {
        std::vector<int16_t> out;
        out.reserve(size_t(periods) * size_t(period) * 2);
        const int sparkAt = referencePulse + sparkAfterFall;
        for (int p = 0; p < periods; ++p)
            for (int f = 0; f < period; ++f)
            {
                const bool dwelling = !primarySilent && f >= sparkAt - dwell && f < sparkAt;
                out.push_back(int16_t(primarySilent ? 0 : dwelling ? -level : level));
                out.push_back(int16_t(f < referencePulse ? level : -level));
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

/// Writes `clean` with white noise of sox at `fraction` of full scale added on both channels into
/// `noisy` (the same length, rate and format; repeatable and undithered); false when sox fails.
inline bool addNoiseWithSox(const std::string& clean, const std::string& noisy, double fraction)
{
    const std::string noise = noisy + ".noise.wav";
    const std::string make =
        "sox -R -D -q '" + clean + "' '" + noise + "' synth whitenoise vol " + std::to_string(fraction);
    const std::string mix = "sox -R -D -q -m -v 1 '" + clean + "' -v 1 '" + noise + "' '" + noisy + "'";
    const bool made = std::system(make.c_str()) == 0 && std::system(mix.c_str()) == 0;
    std::remove(noise.c_str());
    return made;
}
