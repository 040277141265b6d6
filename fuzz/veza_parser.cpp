// Feeds arbitrary bytes to the VEZA parser one at a time and in bulk; both must agree, and every frame
// reported good must rebuild into a packet with a valid CRC.
#include "comm/packets/VEZAParser.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer initializer;
    wxLog::EnableLogging(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VEZAParser single;
    VEZAParser bulk;
    size_t at = 0;
    for (size_t i = 0; i < size; ++i)
    {
        const char result = single.feed(data[i]);
        if (result != VEZAParser::FRAME_OK && result != VEZAParser::FRAME_BAD_CRC)
            continue;
        size_t used = 0;
        const char bulkResult = bulk.feed(data + at, i + 1 - at, used);
        if (bulkResult != result || at + used != i + 1 || bulk.m_length != single.m_length ||
            std::memcmp(bulk.m_data, single.m_data, single.m_length) != 0)
            std::abort();
        at = i + 1;
        if (result == VEZAParser::FRAME_OK)
        {
            const VEZAPacket packet = single.toPacket();
            if (!packet.isCRCValid() || packet.size() != single.m_length || packet.getType() != single.m_type)
                std::abort();
            single.toString();
        }
    }
    return 0;
}
