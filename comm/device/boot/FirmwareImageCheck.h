// The whole check a downloaded or opened firmware image passes before the device is switched or erased:
// every Intel HEX record sound, every page inside the device's flash, and the firmware identity the image
// carries equal to the version the user chose.
#pragma once

#include "comm/device/boot/FirmwareData.h"

#include <wx/string.h>

#include <memory>

class FirmwareImageCheck
{
public:
    /// The banner a k7 firmware answers with: it stands in its flash, followed by the version text.
    static const char* const IdentityMarker;
    /// The banner of the Zelta display's firmware, which it carries the same way.
    static const char* const ZeltaIdentityMarker;
    /// The banner an image for `device` carries; null for a device whose images carry none known.
    static const char* IdentityMarkerOf(ECUInfo::Device device);

    /// Reads and checks the Intel HEX file for `device`. The image when every check passed; null with
    /// the reason in `error` when the file cannot be read, a record is bad (its checksum, its form), a page
    /// lies outside the flash, or the image's identity is missing or not `chosenVersion` ("1.2.31").
    static std::unique_ptr<FirmwareData> Read(const wxString& path, ECUInfo::Device device,
                                              const wxString& chosenVersion, wxString& error);

    /// The version text after the identity marker of the image's device in its bytes (pages in address
    /// order, a gap between pages ends a text); false when the image carries no identity.
    static bool FindIdentity(const FirmwareData& image, wxString& version);
};
