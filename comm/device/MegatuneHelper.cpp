#include "comm/device/MegatuneHelper.h"

#include "common/Math.h"

unsigned short MegatuneHelper::crcOf(const unsigned char* buffer, unsigned int length)
{
    unsigned short crc = 0xFFFF;
    for (unsigned i = 0; i < length; ++i)
        crc = Math::crc16_veza(crc, buffer[i]);
    return crc;
}

bool MegatuneHelper::checkCrc(const unsigned char* buffer, unsigned int length)
{
    if (length < 2)
        return false;
    const unsigned received = buffer[length - 2] + 256u * buffer[length - 1];
    return crcOf(buffer, length - 2) == received;
}
