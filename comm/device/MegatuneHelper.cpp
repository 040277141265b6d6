/*
 * Compares the CRC in the last two bytes with one computed over the rest; under two bytes it fails
 * before subtracting.
 */
#include "comm/device/MegatuneHelper.h"

#include "common/Math.h"

unsigned short MegatuneHelper::crcOf(const unsigned char* buffer, unsigned int length)
{
    return Math::crc16_veza(0xFFFF, buffer, length);
}

bool MegatuneHelper::checkCrc(const unsigned char* buffer, unsigned int length)
{
    if (length < 2)
        return false;
    const unsigned received = buffer[length - 2] + 256u * buffer[length - 1];
    return crcOf(buffer, length - 2) == received;
}
