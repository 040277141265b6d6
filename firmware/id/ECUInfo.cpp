#include "firmware/id/ECUInfo.h"

wxString ECUInfo::getStateAsString(int mode)
{
    switch (mode)
    {
    case MODE_BOOT:
        return "Boot";
    case MODE_MEGATUNE:
        return "Megatune";
    case MODE_MAN:
        return "Man";
    case MODE_M168BLS:
        return "M168BLS";
    case MODE_AIM:
        return "Aim";
    case MODE_VEZA:
        return "VEZA";
    case MODE_TRIGGER_FRAME:
        return "TRIGGER_FRAME";
    default:
        return "UNKNOWN";
    }
}

wxString ECUInfo::getDeviceAsString(int device)
{
    switch (device)
    {
    case DEVICE_INIT:
        return "Init";
    case DEVICE_K7:
        return "K7";
    case DEVICE_ZELTA:
        return "Zelta";
    case DEVICE_ARM:
        return "Arm";
    default:
        return "UNKNOWN";
    }
}

wxString ECUInfo::getBootStateAsString(int state)
{
    switch (state)
    {
    case '2':
        return "From Fw (old)";
    case '3':
        return "Bad marker (old)";
    case '4':
        return "Bad marker";
    case '5':
    case '6':
        return "From Fw";
    case '7':
        return "Loopback";
    case '8':
        return "Sflood";
    case 'P':
        return "Page loader";
    case 'r':
        return "Old chex2";
    case 'v':
        return "BOOTLOADER 2011-03-01";
    default:
        return "unknown";
    }
}

wxString ECUInfo::getBootTypeAsString(int type)
{
    static const char* const names[] = {"BOOT_HEX",  "BOOT_CHEX", "BOOT_CHEX2", "BOOT_UHEX",
                                        "BOOT_SHEX", "BOOT_LHEX", "BOOT_VHEX",  "BOOT_UNKNOWN"};
    if (type < 0 || type > BOOT_UNKNOWN)
        return "BOOT_INVALID";
    return names[type];
}
