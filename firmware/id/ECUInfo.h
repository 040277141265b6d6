// Device kinds, ECU modes, bootloader states and bootloader types with their display texts.
// Kept low (with the firmware identity) because the firmware record, the description loader and the
// device controller all speak it.
#pragma once

#include <wx/string.h>

class ECUInfo
{
public:
    /// The value of the description symbol "pw_comm_lock0" with which the firmware arms its communication
    /// lock (after a restart); 0 disarms it.
    static constexpr int COMM_LOCK_ON = 0xA5;
    /// The prohibit word ("prohibit_h", "prohibit_l") that a configuration stores when its firmware safety
    /// stamp check is switched off (FirmwareInfo::getProhibit gives the stamp of a firmware).
    static constexpr int NO_PROHIBIT_CODE = 0xFFFF;

    enum Device
    {
        DEVICE_INIT = -2,
        DEVICE_NONE = -1,
        DEVICE_K7 = 1,
        DEVICE_ZELTA = 2,
        DEVICE_ARM = 3,
        DEVICE_AIM = 4,
        DEVICE_MODBUS = 5
    };

    enum EcuMode
    {
        MODE_UNKNOWN = -1,
        MODE_BOOT = 11,
        MODE_MEGATUNE = 12,
        MODE_MAN = 13,
        MODE_M168BLS = 14,
        MODE_AIM = 15,
        MODE_VEZA = 16,
        MODE_GPS = 17,
        MODE_TRIGGER_FRAME = 18
    };

    enum BootType
    {
        BOOT_HEX = 0,
        BOOT_CHEX = 1,
        BOOT_CHEX2 = 2,
        BOOT_UHEX = 3,
        BOOT_SHEX = 4,
        BOOT_LHEX = 5,
        BOOT_VHEX = 6,
        BOOT_UNKNOWN = 7
    };

    static wxString getStateAsString(int mode);
    static wxString getDeviceAsString(int device);
    /// Text of a bootloader state character given by its code ('5' is 53).
    static wxString getBootStateAsString(int state);
    static wxString getBootTypeAsString(int type);

    ECUInfo() = delete;
};
