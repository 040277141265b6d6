// A WAV reader for tests, made from the RIFF/WAVE format itself: it walks the chunks (so it does not
// trust a fixed 44-byte layout), reads the "fmt " fields and the 16-bit samples of "data".
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct WavContent
{
    bool ok = false;
    std::string error;
    uint32_t riffSize = 0;
    uint16_t format = 0, channels = 0, blockAlign = 0, bitsPerSample = 0;
    uint32_t sampleRate = 0, byteRate = 0, dataSize = 0;
    std::vector<int16_t> samples; // interleaved

    size_t frames() const { return channels ? samples.size() / channels : 0; }
    int16_t at(size_t frame, unsigned channel) const { return samples[frame * channels + channel]; }
};

inline WavContent readWav(const std::string& bytes)
{
    WavContent w;
    const auto u16 = [&](size_t at) { return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
    const auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    {
        w.error = "no RIFF/WAVE";
        return w;
    }
    w.riffSize = u32(4);
    bool haveFmt = false;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const std::string id = bytes.substr(at, 4);
        const uint32_t size = u32(at + 4);
        const size_t body = at + 8;
        if (body + size > bytes.size())
        {
            w.error = "chunk " + id + " runs past the end";
            return w;
        }
        if (id == "fmt " && size >= 16)
        {
            w.format = u16(body);
            w.channels = u16(body + 2);
            w.sampleRate = u32(body + 4);
            w.byteRate = u32(body + 8);
            w.blockAlign = u16(body + 12);
            w.bitsPerSample = u16(body + 14);
            haveFmt = true;
        }
        else if (id == "data")
        {
            w.dataSize = size;
            w.samples.resize(size / 2);
            for (size_t i = 0; i < w.samples.size(); ++i)
                w.samples[i] = int16_t(u16(body + 2 * i));
        }
        at = body + size + (size & 1);
    }
    w.ok = haveFmt && w.format == 1 && w.bitsPerSample == 16;
    if (!w.ok)
        w.error = "no 16-bit PCM format chunk";
    return w;
}
