/*
 * Appends the fields in file order at one running offset and splits numbers by shifts, so the
 * bytes come out little-endian on every host.
 */
#include "triggerlog/WavFormat.h"

#include <cstring>

namespace WavFormat {
std::array<unsigned char, HEADER_BYTES> stereo16Header(uint32_t frames, uint32_t rate)
{
    std::array<unsigned char, HEADER_BYTES> header{};
    size_t at = 0;
    const auto text = [&](const char* four) {
        std::memcpy(&header[at], four, 4);
        at += 4;
    };
    const auto put16 = [&](uint32_t value) {
        header[at++] = static_cast<unsigned char>(value & 0xFF);
        header[at++] = static_cast<unsigned char>((value >> 8) & 0xFF);
    };
    const auto put32 = [&](uint32_t value) {
        put16(value & 0xFFFF);
        put16(value >> 16);
    };
    // Unsigned 32-bit product: it would wrap above MAX_FRAMES. For 44100 frames it is 176400, and
    // the RIFF size written next is 176436.
    const uint32_t dataBytes = frames * BYTES_PER_FRAME;
    text("RIFF");
    put32(dataBytes + 36);
    text("WAVE");
    text("fmt ");
    put32(16);
    put16(1);
    put16(2);
    put32(rate);
    put32(rate * BYTES_PER_FRAME);
    put16(BYTES_PER_FRAME);
    put16(16);
    text("data");
    put32(dataBytes);
    return header;
}
} // namespace WavFormat
