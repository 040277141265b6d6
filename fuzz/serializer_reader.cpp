// Feeds arbitrary bytes to the serializer's reader: every read either succeeds or ends in an error,
// never in a crash, a hang or an allocation larger than the input.
#include "common/wxSerialize.h"
#include "fuzz/FuzzFiles.h"

#include <wx/mstream.h>

#include <cstddef>
#include <cstdint>

// The program log stays silent: a line written per input would cost more than the reading.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    wxMemoryInputStream in(data, size);
    wxSerialize ser(in, 0, "");
    for (int step = 0; step < 256 && ser.IsOk(); ++step)
    {
        bool b;
        unsigned char u8;
        unsigned short u16;
        unsigned int u32;
        unsigned long long u64;
        int i;
        double d;
        wxString s;
        wxArrayString list;
        wxDateTime dt;
        wxSize sz;
        wxMemoryBuffer raw;
        switch (step % 14)
        {
        case 0:
            ser.EnterObject();
            break;
        case 1:
            ser.ReadInt(i);
            break;
        case 2:
            ser.ReadString(s);
            break;
        case 3:
            ser.ReadArrayString(list);
            break;
        case 4:
            ser.ReadBool(b);
            break;
        case 5:
            ser.ReadUint8(u8);
            break;
        case 6:
            ser.ReadUint16(u16);
            break;
        case 7:
            ser.ReadUint32(u32);
            break;
        case 8:
            ser.ReadUint64(u64);
            break;
        case 9:
            ser.ReadDouble(d);
            break;
        case 10:
            ser.ReadDateTime(dt);
            break;
        case 11:
            ser >> sz;
            break;
        case 12:
            ser.Read(raw);
            break;
        default:
            ser.LeaveObject();
            break;
        }
    }
    return 0;
}
