// The bootloader's wire vocabulary shared by the upload, verify, patch-check and boot-state clients:
// the acknowledgement, the marker page and how a page is addressed.
#pragma once

#include <cstdint>

namespace BootloaderProtocol {
/// Single-byte acknowledgement of addresses, erases and page writes.
constexpr unsigned char Ack = 0x0D;
/// Answer to a page write whose checksum did not match.
constexpr unsigned char ChecksumRefused = 'N';
/// Answer to a marker-page erase that did not happen.
constexpr unsigned char NotErased = 'n';
/// The last page an image may fill; its last two bytes hold the marker word.
constexpr unsigned MarkerPage = 503;
/// Follows "D" to erase the addressed page, so that no stray byte can erase flash.
constexpr unsigned char MarkerEraseGuard[4] = {0xE5, 0x7A, 0x3C, 0x96};

/// Whether the page's word address fits the 16 bits of the address command; a page beyond would
/// wrap round onto the first pages of the flash.
inline bool hasWordAddress(unsigned page, unsigned pageSize)
{
    return uint64_t(page) * pageSize / 2 <= 0xFFFF;
}

/// The 16-bit word address of a page, most significant byte first.
inline void wordAddress(unsigned page, unsigned pageSize, unsigned char out[2])
{
    const uint32_t product = uint32_t(page) * pageSize;
    out[0] = static_cast<unsigned char>(product >> 9);
    out[1] = static_cast<unsigned char>(product >> 1);
}
} // namespace BootloaderProtocol
