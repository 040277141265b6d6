// Fuzzes the byte-fed trigger-frame receivers, with and without a CRC-error limit, and the frames they
// complete as the link client hands them on.
#include "comm/packets/TriggerFrameReceiver.h"
#include "fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TriggerFrameFSMCRC unlimited;
    TriggerFrameFSMCRC limited;
    limited.m_crcErrorLimit = 3;
    for (size_t i = 0; i < size; ++i)
    {
        if (unlimited.parse(data[i]))
        {
            TriggerFrameEx frame(unlimited.getFrame(), true);
            frame.getInfoString();
            frame.isSDCardErrorType();
            unsigned char bytes[4096];
            if (unlimited.getFrameSize() <= static_cast<int>(sizeof bytes))
                unlimited.intArrayToByte(bytes);
        }
        unlimited.getType();
        try
        {
            limited.parse(data[i]);
        }
        catch (const TriggerFrameFSMCRCException&)
        {
        }
    }
    return 0;
}
