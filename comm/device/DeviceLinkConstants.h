// Fixed values of the device link that the ECU and the program must agree on: the guard items of the
// bootloader-entry commands and the bounds of the receive buffers. The simulated ECU of the tests
// includes this header, so both sides name the same values.
#pragma once

namespace DeviceLink {
/// The text menu's reboot-into-bootloader command is this guard text followed by ".".
constexpr const char* MenuRebootGuard = "rBoOt7";
/// The text menu's command that hands the device to the page loader, the loader that rewrites the
/// bootloader's own flash pages; the loader then reports boot state PageLoaderBootState.
constexpr const char* MenuPageLoaderRequest = "mpL";
constexpr char PageLoaderBootState = 'P';
/// The display's reboot-into-bootloader command: these two bytes followed by ".".
constexpr unsigned char DisplayRebootGuard[2] = {0xB7, 0x3C};
/// Subtype byte of the go-to-bootloader trigger frame (type 246).
constexpr unsigned char GoBootloaderParam = 0xA5;

/// Type of the trigger frame with which an ECU in trigger-frame mode rejects an unknown command.
constexpr int TriggerFrameErrorType = 127;
/// Single byte asking for the page size and CRC table; answered by a frame of this response type.
constexpr unsigned char PageTableQuery = 0xF8;
constexpr int PageTableResponseType = 120;

/// Receive buffers of the MegaTune-style clients.
constexpr int RxBufferSize = 512;
/// The first three bytes of the connected client's buffer carry the realtime packet's head.
constexpr int RxAnswerCapacity = RxBufferSize - 3;
/// Longest trigger frame the link's receivers collect before they drop it as garbage.
constexpr int MaxFrameLength = 1024;

/// The one-byte divisor with which the ECU is told a new line rate ("mcB%02X" in the text menu, the
/// baud frame in trigger-frame mode): the table rates exactly, else 1000000 / rate - 1. -1 when no
/// command can set the rate: rate 0 or below, a divisor of 0 (above 500000 baud) or above 255
/// (3891 baud and below), which a byte would silently truncate.
constexpr int baudDivisor(int rate)
{
    switch (rate)
    {
    case 9600:
        return 104;
    case 19200:
        return 52;
    case 38400:
        return 26;
    case 57600:
        return 16;
    case 115200:
        return 8;
    default:
        break;
    }
    if (rate <= 0)
        return -1;
    const int divisor = 1000000 / rate - 1;
    return divisor <= 0 || divisor > 255 ? -1 : divisor;
}
} // namespace DeviceLink
