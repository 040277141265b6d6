// WavFormat: the canonical 44-byte RIFF/WAVE header of 16-bit stereo PCM, shared by every writer of
// two-channel trigger sound (the trigger log's export and the trigger-signal generator).
#pragma once

#include <array>
#include <cstdint>

namespace WavFormat {
constexpr unsigned HEADER_BYTES = 44;
constexpr unsigned BYTES_PER_FRAME = 4;
/// The frame count a header can announce: its RIFF size (frames x 4 + 36) is 32 bits.
constexpr int64_t MAX_FRAMES = (0xFFFFFFFFLL - 36) / BYTES_PER_FRAME;

/// The header of `frames` interleaved stereo frames of signed 16-bit samples at `rate` frames per second.
std::array<unsigned char, HEADER_BYTES> stereo16Header(uint32_t frames, uint32_t rate);
} // namespace WavFormat
